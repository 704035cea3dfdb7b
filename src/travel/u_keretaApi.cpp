/*
 * Searches train schedules and turns a chosen row into a booking. A search checks the criteria,
 * fetches page 0 itself, makes room for the rows it announces and leaves the remaining pages to a
 * zero-interval timer, one page per turn. m_rows holds what the grid shows and m_paging whether
 * pages are still due; refresh() draws both, so a change to either needs it afterwards, or
 * setRow() for a single row. Host calls may let the form be destroyed, so a QPointer is tested
 * before members are touched again. Booking runs from a double click through the count dialog to
 * the passenger form.
 */
#include "travel/u_keretaApi.h"

#include "travel/oldTrainLink.h"
#include "travel/trainStations.h"
#include "travel/u_keretaApi_booking.h"
#include "travel/u_keretaapi_update_booking.h"

#include "shell/formHost.h"

#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "shell/widgetKit.h"

#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkUtility.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using widgetkit::named;

namespace
{

constexpr char InfoCode[] = "U02:I-TR";
constexpr quint8 PlainNumber = 100;
constexpr char SearchCaption[] = "CEK JADWAL";
constexpr char StopCaption[] = "STOP";

// Titles go to the columns by position, so a change in the order of the Ot... column numbers needs
// the same change here.
const QStringList ColumnTitles{"NO",         "KERETA",   "KELAS",    "BERANGKAT",
                               "TIBA",       "KURSI",    "HRG DEWASA", "HRG ANAK",
                               "HRG BAYI",   "msg",      "time1",    "time2"};

void showInfo(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, PlainNumber, Text);
}

// The station as Latin-1 bytes, the form in which the route text, the station codes and the search
// check take it.
QByteArray boxText(const QComboBox *Box)
{
    return Box->currentText().toLatin1();
}

QPointer<Tf_kai> &searchForm()
{
    // A QPointer turns null when the form is destroyed, so the passenger and payment forms get
    // null instead of a dangling pointer. A second form made later takes the place of the first.
    static QPointer<Tf_kai> form;
    return form;
}

// The busy window from the first page to the last.
std::unique_ptr<BusyWindowScope> &pagingBusy()
{
    static std::unique_ptr<BusyWindowScope> scope;
    return scope;
}

} // namespace

Tf_kai *oldTrainSearchForm()
{
    return searchForm();
}

Tf_kai::Tf_kai(QWidget *parent) : TWorkForm(parent), m_pageTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Tf_kai"));
    setWindowTitle(QStringLiteral("Request Schedule - ( Cek Jadwal )"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(900, 560);
    buildControls();
    // A turn of the paging once the events waiting have been handled (a "STOP" among them).
    m_pageTimer->setSingleShot(true);
    m_pageTimer->setInterval(0);
    connect(m_pageTimer, &QTimer::timeout, this, [this] { nextPage(); });
    searchForm() = this;
    // Comes after buildControls() because its refresh() writes to the grid and the search button.
    FormCreate();
}

Tf_kai::~Tf_kai()
{
    // The busy scope is held in a static, not in the form, so without this it would outlast a form
    // destroyed while pages are still coming.
    if (m_paging.running())
        pagingBusy().reset();
}

void Tf_kai::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);

    lblJudul = named(new QLabel(QStringLiteral("DAFTAR JADWAL KERETA API"), this), "lblJudul");
    QFont titleFont(QStringLiteral("Tahoma"), 10);
    titleFont.setBold(true);
    lblJudul->setFont(titleFont);
    layout->addWidget(lblJudul);

    auto *criteria = new QGridLayout;
    layout->addLayout(criteria);
    Datepicker = named(new QDateEdit(this), "Datepicker");
    Datepicker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    Datepicker->setCalendarPopup(true);
    cbxSTAwal = named(new QComboBox(this), "cbxSTAwal");
    cbxSTAkhir = named(new QComboBox(this), "cbxSTAkhir");
    // Both boxes get the same list and start at its first entry, so until the cashier changes one,
    // the start and the destination are the same station.
    for (QComboBox *box : {cbxSTAwal, cbxSTAkhir}) {
        box->addItems(trainStationList());
        box->setCurrentIndex(0);
        box->setMinimumWidth(200);
        box->setMaxVisibleItems(12);
    }
    btncekJadwal = named(new QPushButton(QString::fromLatin1(SearchCaption), this), "btncekJadwal");
    connect(btncekJadwal, &QPushButton::clicked, this, guarded([this] { btncekJadwalClick(); }));
    criteria->addWidget(new QLabel(QStringLiteral("TANGGAL"), this), 0, 0);
    criteria->addWidget(Datepicker, 0, 1);
    criteria->addWidget(new QLabel(QStringLiteral("DARI"), this), 0, 2);
    criteria->addWidget(cbxSTAwal, 0, 3);
    criteria->addWidget(new QLabel(QStringLiteral("KE"), this), 0, 4);
    criteria->addWidget(cbxSTAkhir, 0, 5);
    criteria->addWidget(btncekJadwal, 0, 6);
    criteria->setColumnStretch(7, 1);

    AdvStringGrid1 = named(new QTableWidget(1, OldTrainColumns, this), "AdvStringGrid1");
    AdvStringGrid1->setHorizontalHeaderLabels(ColumnTitles);
    AdvStringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    AdvStringGrid1->verticalHeader()->setVisible(false);
    // Rows as high as one line of the grid's font: the cells hold one line each, and sizing
    // every row to its contents again at each new row would cost more than the rows.
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(
        AdvStringGrid1->fontMetrics().height() + 6);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setToolTip(QStringLiteral("Double Klik : untuk Pemesanan Tiket !! ..."));
    // Hidden columns are still filled by showRow(), so their text can be read from the grid.
    for (int column : {OtChildFare, OtMsg, OtTime1, OtTime2})
        AdvStringGrid1->setColumnHidden(column, true);
    AdvStringGrid1->setColumnWidth(OtNo, 35);
    AdvStringGrid1->setColumnWidth(OtTrain, 260);
    AdvStringGrid1->setColumnWidth(OtClass, 120);
    // Qt counts grid lines from 0, this form from 1: the first line arrives as 0 and is passed on
    // as 1. When no cell is current Qt sends -1, which becomes 0, the value for no selection.
    connect(AdvStringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int Row, int, int, int) { AdvStringGrid1SelectCell(Row + 1); });
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int Row, int) { AdvStringGrid1DblClickCell(Row + 1); });
    layout->addWidget(AdvStringGrid1, 1);

    // Never shown; it keeps the body of the last search's first answer.
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVisible(false);

    auto *notes = new QGridLayout;
    layout->addLayout(notes);
    auto *fareNote = new QLabel(
        QStringLiteral("HARGA TIKET TERSEBUT DIATAS BELUM TERMASUK BIAYA ADMIN BANK."), this);
    notes->addWidget(fareNote, 0, 0, 3, 1, Qt::AlignTop);
    notes->addWidget(new QLabel(QStringLiteral("KRITERIA UMUR :"), this), 0, 1);
    notes->addWidget(new QLabel(QStringLiteral("- BAYI ( DIBAWAH 3 TAHUN )"), this), 1, 1);
    notes->addWidget(new QLabel(QStringLiteral("- DEWASA ( 3 TAHUN KEATAS)"), this), 2, 1);
    notes->setColumnStretch(0, 1);

    // Belongs to no layout; resizeEvent() places it beside the close button.
    buClear = named(new QPushButton(QStringLiteral("&HAPUS SEMUA"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));
}

void Tf_kai::FormCreate()
{
    setFooterVisible(false);
    cntHeaderPaint();
    refresh();
}

void Tf_kai::FormShow()
{
    setFooterVisible(false);
    // Runs at every show, so a date picked earlier is replaced by the day after the program's
    // date, also when the form comes back from a booking.
    Datepicker->setDate(ProgramNow().date().addDays(1));
}

void Tf_kai::cntHeaderPaint()
{
    setTitle(QStringLiteral("Pemesanan Tiket Kereta Api"));
}

void Tf_kai::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    FormShow();
}

void Tf_kai::closeEvent(QCloseEvent *event)
{
    TWorkForm::closeEvent(event);
    setFooterVisible(true);
    // A hidden form asks nothing more.
    if (m_paging.running())
        endPaging();
}

void Tf_kai::resizeEvent(QResizeEvent *event)
{
    TWorkForm::resizeEvent(event);
    const QRect close = closeButton()->geometry();
    // The two buttons end up 8 pixels apart whatever the width. With the close button at 700 and
    // 90 wide, this one starts at 572, is 120 wide and ends at 692.
    buClear->setGeometry(close.left() - close.width() - 38, close.top(), close.width() + 30,
                         close.height());
}

void Tf_kai::BitBtn2Click()
{
    dxButton1Click();
}

// --- Rows ----------------------------------------------------------------------------------------

void Tf_kai::clearRows()
{
    // The selection is an index into the rows, so it is dropped together with them. The grid is
    // left as it was; the callers follow with refresh().
    m_rows.clear();
    m_selected = 0;
}

void Tf_kai::refresh()
{
    AdvStringGrid1->setUpdatesEnabled(false);
    AdvStringGrid1->clearContents();
    // With no rows the grid still keeps one blank line, so a click can land on a line that has no
    // entry in m_rows.
    AdvStringGrid1->setRowCount(std::max<int>(1, int(m_rows.size())));
    for (int r = 1; r <= m_rows.size(); ++r)
        showRow(r);
    AdvStringGrid1->setUpdatesEnabled(true);
    // The caption follows m_paging alone, so paging has to be started or stopped before refresh()
    // is called.
    btncekJadwal->setText(QString::fromLatin1(m_paging.running() ? StopCaption : SearchCaption));
}

void Tf_kai::showRow(int Row)
{
    // Row must lie between 1 and the number of rows, which both callers see to. A slot whose page
    // has not come yet is empty and leaves its line blank.
    const std::optional<TScheduleRow> &values = m_rows.at(Row - 1);
    if (!values)
        return;
    const TScheduleCells cells = scheduleCells(Row, *values);
    for (int column = 0; column < OldTrainColumns; ++column) {
        auto *item = new QTableWidgetItem(QString::fromLatin1(cells.text[column]));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        switch (column) {
        case OtNo:
        case OtClass:
        case OtDeparture:
        case OtArrival:
            item->setTextAlignment(Qt::AlignCenter);
            break;
        case OtAdultFare:
        case OtChildFare:
        case OtInfantFare:
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case OtSeats:
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(cells.seatsFree ? QColor(Qt::green) : QColor(Qt::red));
            item->setForeground(cells.seatsFree ? QColor(Qt::black) : QColor(Qt::yellow));
            break;
        default:
            break;
        }
        // The table takes ownership of the item and deletes the one it replaces, so drawing a row
        // twice leaks nothing.
        AdvStringGrid1->setItem(Row - 1, column, item);
    }
}

void Tf_kai::setRow(int Row, const TScheduleRow &Values)
{
    // "HAPUS SEMUA" empties the rows without stopping the paging. A page that comes afterwards has
    // no slot any more and is dropped here instead of writing past the list.
    if (Row < 1 || Row > m_rows.size())
        return;
    m_rows[Row - 1] = Values;
    showRow(Row);
}

void Tf_kai::buClearClick()
{
    clearRows();
    refresh();
}

void Tf_kai::showAgain()
{
    clearRows();
    refresh();
    placeFollowUpForm(this);
}

// --- Search --------------------------------------------------------------------------------------

void Tf_kai::btncekJadwalClick()
{
    if (m_paging.running()) {
        // "STOP": nothing more is asked; a page in flight still gives its row.
        m_paging.stop();
        // Only the caption changes here. The busy window goes when nextPage() next finds the
        // paging stopped and calls endPaging().
        refresh();
        return;
    }
    const QPointer<Tf_kai> self(this);
    // What the previous booking left in the shared travel state is cleared before the criteria are
    // checked, so a refused search drops it too.
    TravelBookingCode.clear();
    InsuredPassengers.clear();
    const QByteArray from = boxText(cbxSTAwal);
    const QByteArray to = boxText(cbxSTAkhir);
    TravelRouteText = travelRouteText(from, to);
    TravelDepartureDate = QDateTime(Datepicker->date(), QTime(0, 0));
    // A refusal returns before the rows are touched, so the earlier schedule stays on the grid.
    if (const auto refusal = searchRefusal(Datepicker->date(), ProgramNow().date(), from, to)) {
        showInfo(*refusal);
        return;
    }

    // The destination code goes first, then the departure code. Route and date are kept in members
    // so that every later page asks for the same search, even if the boxes are changed meanwhile.
    m_route = routePart(StationCode(to), StationCode(from));
    m_date = Datepicker->date();
    m_paging = TSchedulePaging();
    clearRows();
    refresh();
    Memo1->clear();

    // The first page is asked for with "000" as the count, since the number of rows is not known
    // yet; later pages send the count text of the paging built from this answer.
    const TStepResult result =
        oldTrainSteps().page(schedulePagePayload(m_route, m_date, 0, "000"));
    if (!self)
        return;
    Memo1->setPlainText(QString::fromLatin1(result.answer.body()));
    const TFirstPage first = readFirstPage(result);
    switch (first.kind) {
    case TFirstPage::Kind::Refused:
    case TFirstPage::Kind::Unreadable:
        showInfo(first.text);
        return;
    // An empty schedule still carries the fee, so the fee is updated although no row is shown.
    case TFirstPage::Kind::NoSchedule:
        m_fee = GroupThousandsCurr(currencyFromRupiah(first.page.fee));
        clearRows();
        refresh();
        showInfo(first.text);
        return;
    case TFirstPage::Kind::Row:
        break;
    }
    m_fee = GroupThousandsCurr(currencyFromRupiah(first.page.fee));
    m_paging = TSchedulePaging(first.page);
    // One slot per announced row is made at once, so that later pages can be put in by row number.
    // With 12 rows, slot 0 is filled here and 11 lines stay blank until their pages come. At least
    // one slot is made, otherwise writing to slot 0 would fail for a count of 0.
    m_rows = QList<std::optional<TScheduleRow>>(std::max(1, m_paging.rows()));
    m_rows[0] = first.row;
    refresh();
    if (m_paging.running()) {
        // Made only when more pages are due; a schedule that fits in the first answer ends here
        // without a busy window.
        pagingBusy() = std::make_unique<BusyWindowScope>();
        m_pagingRepaints.emplace(window());
        m_pageTimer->start();
    }
}

void Tf_kai::nextPage()
{
    // The single-shot timer is started again only at the end of a turn, so one page is finished
    // before the next is asked for.
    const QPointer<Tf_kai> self(this);
    // A "STOP" pressed while a page waited is taken before the next page is asked for, and
    // while the paging still runs: it ends the search and starts none.
    TDM::deliverHeldInput();
    if (!self)
        return;
    if (!m_paging.running()) {
        endPaging();
        return;
    }
    const int page = m_paging.nextPage();
    const TStepResult result =
        oldTrainSteps().page(schedulePagePayload(m_route, m_date, page, m_paging.countText()));
    if (!self)
        return;
    // Input held while the page was on its way is handled before the answer is taken, so a "STOP"
    // counts when it is decided below whether to go on. That input may also close the form, hence
    // the second test.
    TDM::deliverHeldInput();
    if (!self)
        return;
    const TSchedulePaging::Turn turn = m_paging.take(result);
    if (turn.kind == TSchedulePaging::Turn::Kind::Row)
        setRow(turn.row, turn.values);
    if (turn.kind == TSchedulePaging::Turn::Kind::Failed) {
        endPaging(turn.text);
        return;
    }
    if (m_paging.running())
        m_pageTimer->start();
    else
        endPaging();
}

void Tf_kai::endPaging(const QByteArray &Text)
{
    // The paging is stopped before refresh(), which would otherwise leave "STOP" on the button.
    // The message comes last, once the busy window is gone. Each step can be repeated, so a second
    // call after the form was closed does no harm.
    m_pageTimer->stop();
    m_paging.stop();
    pagingBusy().reset();
    refresh();
    m_pagingRepaints.reset();
    if (!Text.isEmpty())
        showInfo(Text);
}

// --- Selection and booking -----------------------------------------------------------------------

void Tf_kai::AdvStringGrid1SelectCell(int Row)
{
    // The blank line of an empty grid gives Row 1 with no rows, which is out of range and counts
    // as no selection.
    m_selected = Row >= 1 && Row <= m_rows.size() ? Row : 0;
    if (m_selected && m_rows.at(m_selected - 1))
        TravelDepartureTime = m_rows.at(m_selected - 1)->departureTime;
}

void Tf_kai::AdvStringGrid1DblClickCell(int Row)
{
    if (m_paging.running()) {
        // The dialog never opens over a running paging: the double click stops it first, and
        // while a page is still on its way that is all it does.
        endPaging();
        if (TDM::exchangeRunning())
            return;
    }
    // The double click is connected without the guard the buttons have, so the guard is put around
    // the booking here and the stopping above stays outside it.
    guarded([this, Row] { book(Row); })();
}

void Tf_kai::book(int Row)
{
    const QPointer<Tf_kai> self(this);
    // Row only tells whether the clicked line holds a schedule; the data booked come from
    // m_selected.
    if (Row < 1 || Row > m_rows.size() || !m_rows.at(Row - 1)) {
        showInfo("DAFTAR SCHEDULE KOSONG !!!");
        return;
    }
    if (m_selected && m_rows.value(m_selected - 1) &&
        ToInt(m_rows.at(m_selected - 1)->seats) < 1) {
        showInfo("TEMPAT KURSI TIDAK TERSEDIA !!!");
        return;
    }
    // value() gives an empty slot for an index outside the list, where at() would not allow one.
    if (!m_selected || !m_rows.value(m_selected - 1)) {
        showInfo("DAFTAR SCHEDULE BELUM DIPILIH !!!");
        return;
    }
    // A copy, because the dialog below runs its own event loop and the rows may be cleared or
    // replaced before the payload is made.
    const TScheduleRow row = *m_rows.at(m_selected - 1);
    // A row cut short cannot make the booking's payload.
    if (row.raw.size() < 131) {
        showInfo("GAGAL PROSES BOOKING, SILAHKAN MENCOBA KEMBALI !!!");
        return;
    }
    TBookingChoice choice;
    {
        Tf_kai_book dialog(this);
        dialog.setSummary(bookingSummary(scheduleCells(m_selected, row), m_fee));
        // Set before exec(), since the dialog reads it when shown to decide whether the phone
        // field is visible.
        TrainMenuFlag = true;
        if (dialog.exec() != QDialog::Accepted || !self)
            return;
        // Read inside the block, while the dialog and its edits still exist; it is gone before the
        // host is asked.
        choice.phone = dialog.phone();
        choice.adults = dialog.adults();
        choice.children = dialog.children();
        choice.infants = dialog.infants();
    }
    choice.row = row;
    choice.arrivalCode = StationCode(boxText(cbxSTAkhir));
    choice.departureCode = StationCode(boxText(cbxSTAwal));
    choice.feeText = m_fee;
    const TStepResult result = oldTrainSteps().SendTrainInquiry(bookingPayload(choice));
    if (!self)
        return;
    // Nothing came: the exchange has said so.
    if (result.noAnswer() || result.answer.body().trimmed().isEmpty())
        return;
    if (!result.accepted()) {
        // Drops the connection at once, before the message box waits for the cashier.
        dataModule().cliSock->abort();
        showInfo(refusalText(result.answer.field(62), InquiryTroubleText));
        return;
    }
    proses_update_booking(result.answer.body());
}

void Tf_kai::proses_update_booking(const QByteArray &Answer)
{
    // Closing first lets closeEvent() bring the footer back before the passenger form is placed.
    close();
    auto *form = new Tf_kai_update_book(parentWidget());
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The answer is handed over before the form is placed, so its data are there when it appears.
    form->setBookingAnswer(Answer);
    placeFollowUpForm(form);
}
