/*
 * Takes the criteria of a train trip, fetches its schedule, lists the offers in one grid per
 * direction and carries the chosen offers through fares and booking to payment. A search first
 * empties the grids and resets the booking, then fills KeretaApi, which the later steps read and
 * add to. Each listed grid row has a twin at the same index in a button list, which the delegate
 * paints from, and in a row list, which a choice reads, so the three must change together. On a
 * round trip the outbound choice swaps the grids and the fares wait for the return choice. After
 * the fares step two timers empty the grids, whatever came of it.
 */
#include "travel/u_KeretaApiBaru.h"

#include "travel/trainGrid.h"
#include "travel/trainStations.h"
#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPIBooking.h"
#include "travel/u_asuransiConfirm.h"
#include "travel/u_keretaAPI_inquiry.h"
#include "travel/upDown.h"
#include "travel/workAreaFit.h"

#include "shell/dmPorts.h"
#include "shell/formHost.h"

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "common/U_TComboBox.h"
#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "products/travelInsurance.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace
{

constexpr char InfoCode[] = "U02:I-TR";
constexpr quint8 PlainNumber = 100;
constexpr int RowHeight = 45;

constexpr char SearchFailedText[] =
    "PROSES PENCARIAN JADWAL MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";
constexpr char FaresFailedText[] =
    "PROSES PENCARIAN JADWAL MENGALAMI GANGGUAN,\rSILAHKAN COBA KEMBALI.";
constexpr char ReturnTooEarlyText[] =
    "WAKTU BERANGKAT KERETA PULANG LIBIH AWAL DARI KERETA PERGI TIBA.";

// Both the cell delegate in makeGrid() and the button entries in appendRows() take these captions,
// so the text is kept in one place.
const QString OutboundCaption = QStringLiteral("PESAN TIKET PERGI");
const QString ReturnCaption = QStringLiteral("PESAN TIKET PULANG");

// Titles are set by position, so their order must follow the Col constants used in makeGrid() and
// appendRows(). The last one belongs to a column that stays hidden.
const QStringList ColumnTitles{"NO",         "KERETA",   "BERANGKAT", "TIBA",    "DURASI",
                               "HRG DEWASA", "HRG BAYI", "PESAN",     "TRAIN ID"};

// Returns the widget it was given, so that a control can be created, named and assigned in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void showInfo(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, PlainNumber, Text);
}

// Only the digits reach a count edit; every other typed character, backspace included, is
// dropped. Keys that type nothing (arrows, Delete, Tab) pass.
class DigitKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press, returning false lets the edit have it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // These keys carry a control character as their text, so they have to be let through by
        // key code before the text test below would drop them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->key() == Qt::Key_Delete)
            return false;
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        const QChar c = text.at(0);
        // Judged by the first character: "7" gives false and reaches the edit; "a", or the control
        // character of a Ctrl combination, gives true and is dropped.
        return !(c >= u'0' && c <= u'9');
    }
};

// The station boxes take upper case only.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Rewrites the input in place and accepts it whatever it is, so typing "abc" leaves "ABC".
        // Whether the text names a station is not decided here but by checkScheduleSearch().
        input = input.toUpper();
        return Acceptable;
    }
};

// The booking's fields are bytes, so the text is converted to Latin-1; characters outside that set
// do not survive.
QByteArray boxText(const QComboBox *Box)
{
    return Box->currentText().toLatin1();
}

QStringList boxItems(const QComboBox *Box)
{
    QStringList items;
    for (int i = 0; i < Box->count(); ++i)
        items.append(Box->itemText(i));
    return items;
}

} // namespace

// --- The form ------------------------------------------------------------------------------------

Tf_kaiBaru::Tf_kaiBaru(QWidget *parent)
    : TWorkForm(parent), m_lineLayouts(std::make_unique<TrainLineLayouts>())
{
    // The order matters: makeGrid(), called from buildControls(), hands *m_lineLayouts to the
    // delegates, so it is made in the initialiser list, and FormCreate() works on the station
    // boxes that buildControls() makes.
    setObjectName(QStringLiteral("Tf_kaiBaru"));
    setWindowTitle(QStringLiteral("Request Schedule - ( Cek Jadwal )"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    closeButton()->setObjectName(QStringLiteral("BitBtn2"));
    setTitle(QStringLiteral("PEMESANAN TIKET KERETA API"));
    // A widget not yet shown gets its resize event only when it is shown, so resizeEvent(), which
    // moves buClear, does not run before buildControls() has made that button.
    resize(900, 600);
    buildControls();
    FormCreate();
}

// Defined here because destroying the owned TrainLineLayouts needs its complete type.
Tf_kaiBaru::~Tf_kaiBaru() = default;

QTableWidget *Tf_kaiBaru::makeGrid(const char *name, bool Outbound)
{
    auto *grid = named(newTrainGrid(1, TrainGridColumns, this), name);
    grid->setHorizontalHeaderLabels(ColumnTitles);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->setVisible(false);
    // Every row 45 high, the new ones included.
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setToolTip(QStringLiteral("Double Klik : untuk Pemesanan Tiket !! ..."));
    // The delegate is given the form's own button list for this direction, not a row's data, so
    // clearing or refilling that list changes what the grid offers. A click comes back as a row
    // index; guarded() returns a callable, hence the call at the end of the lambda's line.
    grid->setItemDelegate(newTrainCellDelegate(
        grid, Outbound ? OutboundButtons : ReturnButtons,
        Outbound ? OutboundCaption : ReturnCaption, *m_lineLayouts, [this, Outbound](int Index) {
            guarded([this, Outbound, Index] { ChooseTrain(Outbound, Index); })();
        }));
    grid->setColumnWidth(ColNo, 30);
    grid->setColumnWidth(ColTrain, 170);
    grid->setColumnWidth(ColDeparture, 130);
    grid->setColumnWidth(ColArrival, 130);
    grid->setColumnWidth(ColDuration, 70);
    grid->setColumnWidth(ColAdultFare, 95);
    grid->setColumnWidth(ColInfantFare, 85);
    grid->setColumnWidth(ColOrder, OrderColumnWidth);
    // The offer's key is kept in the grid but not shown; ChooseTrain() takes the key from the row
    // list instead.
    grid->setColumnHidden(ColTrainId, true);
    return grid;
}

void Tf_kaiBaru::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    // Room for the header strip above and the button row below.
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);

    lblJudul = named(new QLabel(QStringLiteral("DAFTAR JADWAL KERETA API"), this), "lblJudul");
    QFont titleFont(QStringLiteral("Tahoma"), 10);
    titleFont.setBold(true);
    lblJudul->setFont(titleFont);
    layout->addWidget(lblJudul);

    auto *criteria = new QGridLayout;
    layout->addLayout(criteria);
    const auto label = [this](const char *text) {
        return new QLabel(QString::fromLatin1(text), this);
    };

    dtpPergi = named(new QDateEdit(this), "dtpPergi");
    dtpPulang = named(new QDateEdit(this), "dtpPulang");
    for (QDateEdit *picker : {dtpPergi, dtpPulang}) {
        picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        picker->setCalendarPopup(true);
    }
    // Set by hand to match "SEKALI JALAN", because the trip buttons are connected only after that
    // one has been checked.
    dtpPulang->setEnabled(false);
    connect(dtpPergi, &QDateEdit::dateChanged, this, [this] { dtpPergiChange(); });

    cbxSTAwal = named(new TComboBox(this), "cbxSTAwal");
    cbxSTAkhir = named(new TComboBox(this), "cbxSTAkhir");
    for (TComboBox *box : {cbxSTAwal, cbxSTAkhir}) {
        box->addItems(trainStationList());
        box->setValidator(new UpperCase(box));
        box->setMinimumWidth(170);
    }

    auto *tripBox = named(new QGroupBox(QStringLiteral("TIPE PERJALANAN"), this), "gbPerjalanan");
    auto *tripLayout = new QVBoxLayout(tripBox);
    rbSekaliJalan =
        named(new QRadioButton(QStringLiteral("SEKALI JALAN"), tripBox), "rbSekaliJalan");
    rbPulangPergi =
        named(new QRadioButton(QStringLiteral("PULANG PERGI"), tripBox), "rbPulangPergi");
    tripLayout->addWidget(rbSekaliJalan);
    tripLayout->addWidget(rbPulangPergi);
    rdPerjalanan = new QButtonGroup(tripBox);
    rdPerjalanan->setObjectName(QStringLiteral("rdPerjalanan"));
    // The ids carry meaning: rdPerjalananClick() and the search both read id 1 as a round trip.
    rdPerjalanan->addButton(rbSekaliJalan, 0);
    rdPerjalanan->addButton(rbPulangPergi, 1);
    rbSekaliJalan->setChecked(true);
    // A switch toggles two buttons, the one going off and the one coming on; the test on checked
    // makes the handler run once per switch.
    connect(rdPerjalanan, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rdPerjalananClick();
    });

    cbxKelas = named(new QComboBox(this), "cbxKelas");
    // The search sends the index of the chosen entry, not its text, so reordering or inserting
    // entries changes what is asked for.
    cbxKelas->addItems({"SEMUA", "EKSEKUTIF", "BISNIS", "EKONOMI"});
    cbxKelas->setCurrentIndex(0);

    txtDewasa = named(new TvkRupiahEdit(this), "txtDewasa");
    txtDewasa->setText(QStringLiteral("1"));
    UpDown1 = named(new TUpDown(this), "UpDown1");
    UpDown1->setAssociate(txtDewasa);
    UpDown1->setRange(1, 4);
    txtBayi = named(new TvkRupiahEdit(this), "txtBayi");
    txtBayi->setText(QStringLiteral("0"));
    UpDown2 = named(new TUpDown(this), "UpDown2");
    UpDown2->setAssociate(txtBayi);
    UpDown2->setRange(0, 4);
    // The arrows by name, as a walk clicks them.
    for (TUpDown *upDown : {UpDown1, UpDown2}) {
        upDown->upButton()->setObjectName(upDown->objectName() + QStringLiteral("Up"));
        upDown->downButton()->setObjectName(upDown->objectName() + QStringLiteral("Down"));
    }
    for (TvkRupiahEdit *edit : {txtDewasa, txtBayi}) {
        edit->setMaximumWidth(50);
        // Installing a filter does not pass ownership; the edit as parent is what frees it.
        edit->installEventFilter(new DigitKeys(edit));
    }
    const auto count = [this](QWidget *edit, QWidget *upDown) {
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(upDown);
        box->addStretch();
        return box;
    };

    btncekJadwal = named(new QPushButton(QStringLiteral("CEK JADWAL"), this), "btncekJadwal");
    connect(btncekJadwal, &QPushButton::clicked, this, guarded([this] { btncekJadwalClick(); }));

    // Three rows and a column for the trip type and the search, so that the screen fits the
    // work area of an 800-pixel display, where it is not stretched to fill it.
    criteria->addWidget(label("TGL PERGI"), 0, 0);
    criteria->addWidget(dtpPergi, 0, 1);
    criteria->addWidget(label("DARI"), 0, 2);
    criteria->addWidget(cbxSTAwal, 0, 3);
    criteria->addWidget(label("TGL PULANG"), 1, 0);
    criteria->addWidget(dtpPulang, 1, 1);
    criteria->addWidget(label("KE"), 1, 2);
    criteria->addWidget(cbxSTAkhir, 1, 3);
    criteria->addWidget(label("KELAS"), 2, 0);
    criteria->addWidget(cbxKelas, 2, 1);
    auto *counts = new QHBoxLayout;
    counts->addWidget(label("DEWASA"));
    counts->addLayout(count(txtDewasa, UpDown1));
    counts->addWidget(label("BAYI"));
    counts->addLayout(count(txtBayi, UpDown2));
    criteria->addLayout(counts, 2, 2, 1, 2);
    criteria->addWidget(tripBox, 0, 4, 2, 1);
    criteria->addWidget(btncekJadwal, 2, 4);
    criteria->setColumnStretch(5, 1);

    gridPergi = makeGrid("gridPergi", true);
    gridPulang = makeGrid("gridPulang", false);
    // Both grids share the layout with equal stretch, but only one is visible at a time and gets
    // the whole space. ChooseTrain() and buClearClick() do the swapping.
    gridPulang->setVisible(false);
    layout->addWidget(gridPergi, 1);
    layout->addWidget(gridPulang, 1);

    auto *notes = new QGridLayout;
    layout->addLayout(notes);
    QLabel *fareNote = label("HARGA TIKET TERSEBUT DIATAS BELUM TERMASUK BIAYA ADMINISTRASI");
    fareNote->setWordWrap(true);
    notes->addWidget(fareNote, 0, 0, 3, 1, Qt::AlignTop);
    notes->addWidget(label("KRITERIA UMUR :"), 0, 1);
    notes->addWidget(label("- BAYI ( DIBAWAH 3 TAHUN )"), 1, 1);
    notes->addWidget(label("- DEWASA ( 3 TAHUN KEATAS)"), 2, 1);
    notes->setColumnStretch(0, 1);

    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, [this] { buClearClick(); });

    tmrRemove = named(new QTimer(this), "tmrRemove");
    // Total delay before the clearing is ClearingDelayMs plus ClearingWaitMs: this timer's timeout
    // only starts the second one.
    tmrRemove->setInterval(ClearingDelayMs);
    m_clearingWait = named(new QTimer(this), "tmrRemoveWait");
    m_clearingWait->setInterval(ClearingWaitMs);
    m_clearingWait->setSingleShot(true);
    // The handler waits without blocking: a second timer runs the clearing.
    connect(tmrRemove, &QTimer::timeout, this, [this] {
        // The timer repeats by default; without the stop it would fire again and restart the wait.
        tmrRemove->stop();
        m_clearingWait->start();
    });
    connect(m_clearingWait, &QTimer::timeout, this, [this] { buClearClick(); });
}

void Tf_kaiBaru::FormCreate()
{
    // Hidden here and again at every show, because closeEvent() brings the footer back and the
    // form may be shown again after that.
    setFooterVisible(false);
    for (TComboBox *box : {cbxSTAwal, cbxSTAkhir}) {
        box->setMaxVisibleItems(7);
        // With an empty edit the complete list stays the box's items.
        const QStringList designed = boxItems(box);
        box->setCurrentIndex(-1);
        box->clearEditText();
        box->SetAllItems(designed);
        // Reset a second time so that the box ends with no selection and an empty edit, whatever
        // handing over the list left in it.
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void Tf_kaiBaru::FormShow()
{
    setFooterVisible(false);
    // Runs at each show, so both dates go back to tomorrow by the program's clock. The allowed
    // range, yesterday to 90 days ahead, is set first so that tomorrow lies inside it.
    const QDate today = ProgramNow().date();
    for (QDateEdit *picker : {dtpPergi, dtpPulang})
        picker->setDateRange(today.addDays(-1), today.addDays(90));
    dtpPergi->setDate(today.addDays(1));
    // Needed although dtpPergiChange() copies the outbound date: when the outbound date already
    // was tomorrow, setting it again signals no change and a return date picked earlier would
    // stay.
    dtpPulang->setDate(today.addDays(1));
}

void Tf_kaiBaru::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    // The form is fitted to the work area before FormShow() sets its dates.
    keepInsideWorkArea(this);
    FormShow();
}

void Tf_kaiBaru::closeEvent(QCloseEvent *event)
{
    TWorkForm::closeEvent(event);
    // Only a close brings the footer back. The hand-over to payment uses hide(), which sends no
    // close event and so does not come through here.
    setFooterVisible(true);
}

void Tf_kaiBaru::resizeEvent(QResizeEvent *event)
{
    TWorkForm::resizeEvent(event);
    // Read after the base class has handled the resize. "&BATAL" gets the close button's size and
    // sits 8 pixels to its left: with the close button at x 800 and 90 wide, it starts at 800 - 90
    // - 8 = 702.
    const QRect close = closeButton()->geometry();
    buClear->setGeometry(close.left() - close.width() - 8, close.top(), close.width(),
                         close.height());
}

void Tf_kaiBaru::rdPerjalananClick()
{
    dtpPulang->setEnabled(rdPerjalanan->checkedId() == 1);
}

void Tf_kaiBaru::dtpPergiChange()
{
    // The return date follows every change of the outbound date, also when a later return had been
    // picked: return on the 15th, outbound moved to the 12th, return becomes the 12th.
    dtpPulang->setDate(dtpPergi->date());
}

// --- Clearing ------------------------------------------------------------------------------------

void Tf_kaiBaru::clearGrid(QTableWidget *Grid, QList<TrainOrderButton> &Buttons,
                           QList<Row> &Rows)
{
    // The lists go together with the cells, so no button or row outlives its grid line. One empty
    // row is left on purpose: appendRows() starts filling at rowCount() - 1, which would be -1 in
    // a grid without rows.
    Buttons.clear();
    Rows.clear();
    Grid->clearContents();
    Grid->setRowCount(1);
}

// Brings the form back to its state before a search: no offers, the outbound grid in front, no
// remembered arrival. It serves the button, the start of a search and the end of the deferred
// clearing. The return grid is emptied only while KeretaApi.RoundTrip is set, so it must run
// before that flag is changed.
void Tf_kaiBaru::buClearClick()
{
    clearGrid(gridPergi, OutboundButtons, m_outboundRows);
    if (KeretaApi.RoundTrip)
        clearGrid(gridPulang, ReturnButtons, m_returnRows);
    // The layouts are shared by the delegates of both grids, so they are dropped once for both.
    m_lineLayouts->clear();
    gridPulang->setVisible(false);
    gridPergi->setVisible(true);
    m_outboundArrival = QDateTime();
    // Cancels a clearing still pending from an earlier fares request; otherwise it would fire
    // later and wipe the schedule a new search has just listed.
    tmrRemove->stop();
    m_clearingWait->stop();
}

void Tf_kaiBaru::startDeferredClearing()
{
    // Returns at once; the grids keep their rows until both timers have run, or until a search or
    // "&BATAL" clears them sooner.
    tmrRemove->start();
}

// --- Search --------------------------------------------------------------------------------------

void Tf_kaiBaru::searchFailed()
{
    showInfo(SearchFailedText);
}

void Tf_kaiBaru::btncekJadwalClick()
{
    // Becomes null when the form is destroyed. It is tested after the exchange and again after the
    // download, before any member is touched.
    const QPointer<Tf_kaiBaru> self(this);

    // The clearing still sees the last search's trip type, so a shown return grid goes too.
    buClearClick();
    InsuredPassengers.clear();
    ResetTrainBooking();
    KeretaApi.GoToPayment = false;

    TScheduleSearch search;
    search.origin = cbxSTAwal->currentText();
    search.destination = cbxSTAkhir->currentText();
    search.originItems = boxItems(cbxSTAwal);
    search.destinationItems = boxItems(cbxSTAkhir);
    search.departDate = dtpPergi->date();
    search.returnDate = dtpPulang->date();
    search.adults = rupiahFromCurrency(txtDewasa->GetNumerik());
    search.infants = rupiahFromCurrency(txtBayi->GetNumerik());
    // A refused search ends here with the grids already empty and the booking already reset;
    // nothing of the new criteria has been written to KeretaApi.
    if (const std::optional<TSearchRefusal> refusal = checkScheduleSearch(search)) {
        showInfo(refusal->text);
        if (refusal->focus == TSearchRefusal::Focus::Origin)
            cbxSTAwal->setFocus();
        else if (refusal->focus == TSearchRefusal::Focus::Destination)
            cbxSTAkhir->setFocus();
        return;
    }

    // From here on the booking holds the checked criteria. ShowSchedule(), ChooseTrain() and the
    // fares read them from KeretaApi and not from the controls, so changing a control after the
    // search does not alter the trip in hand.
    KeretaApi.Origin = boxText(cbxSTAwal);
    KeretaApi.Destination = boxText(cbxSTAkhir);
    KeretaApi.RoundTrip = rdPerjalanan->checkedId() == 1;
    KeretaApi.DepartDate = QDateTime(dtpPergi->date(), QTime(0, 0));
    KeretaApi.ReturnDate = QDateTime(dtpPulang->date(), QTime(0, 0));
    KeretaApi.Adults = ToInt(txtDewasa->text().toLatin1());
    KeretaApi.Infants = ToInt(txtBayi->text().toLatin1());

    // The return date is passed on a one-way trip too; the RoundTrip argument tells the two kinds
    // apart.
    const QByteArray data120 = scheduleRequest120(
        KeretaApi.DepartDate.date(), KeretaApi.ReturnDate.date(), StationCode(KeretaApi.Origin),
        StationCode(KeretaApi.Destination), KeretaApi.RoundTrip, KeretaApi.Adults,
        KeretaApi.Infants, cbxKelas->currentIndex());
    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).schedule(PaymentPointId, data120);
    if (!self)
        return;
    // Tested before accepted(), so that a refusal shows its own text and not the general failure
    // text. Each "|" in it becomes a line break, and a refusal without text ends silently.
    if (result.refused()) {
        const QByteArray text = ReplaceAll(result.text, "|", "\r");
        if (!text.isEmpty())
            showInfo(text);
        return;
    }
    // No answer: nothing, the exchange characters with no message behind them, or a message
    // cut short.
    if (!result.accepted()) {
        searchFailed();
        return;
    }
    // Field 62 of this answer names the schedule file; the schedule itself is downloaded
    // separately. With an empty name nothing is downloaded and the empty text lists no rows.
    const QByteArray fileName = result.answer.field(62).trimmed();
    QByteArray schedule;
    if (!fileName.isEmpty())
        dataModule().DownloadReportFile(fileName, schedule);
    if (!self)
        return;
    // A file that could not be fetched is an empty text: no rows, and no box (the failure
    // text belongs to an exchange that got no answer).
    ShowSchedule(schedule);
}

// --- Schedule ------------------------------------------------------------------------------------

void Tf_kaiBaru::ShowSchedule(const QByteArray &Text)
{
    // Whatever the file offers is shown, a direction without offers as no rows.
    const TScheduleFile file = parseScheduleFile(Text, KeretaApi.RoundTrip);
    // On a round trip both grids are filled now, the return grid while still hidden, so the
    // outbound choice only has to swap them.
    appendRows(gridPergi, OutboundButtons, m_outboundRows, file.outbound, true);
    if (KeretaApi.RoundTrip)
        appendRows(gridPulang, ReturnButtons, m_returnRows, file.inbound, false);
}

void Tf_kaiBaru::appendRows(QTableWidget *Grid, QList<TrainOrderButton> &Buttons,
                            QList<Row> &Rows, const QList<TScheduleTrain> &Trains, bool Outbound)
{
    // A return row runs the other way: for a trip from A to B it shows B under the departure and A
    // under the arrival, and counts its travel time from the return date.
    const QByteArray from = Outbound ? KeretaApi.Origin.text() : KeretaApi.Destination.text();
    const QByteArray to = Outbound ? KeretaApi.Destination.text() : KeretaApi.Origin.text();
    const QDate travelDate = (Outbound ? KeretaApi.DepartDate : KeretaApi.ReturnDate).date();
    const QString caption = Outbound ? OutboundCaption : ReturnCaption;

    Grid->setUpdatesEnabled(false);
    // The new rows take the place of the empty last row; one empty row stays behind them. The
    // grid grows once: row by row costs more than filling the cells.
    int row = Grid->rowCount() - 1;
    // After a clearing the grid has one row, so row is 0; three offers make it 0 + 3 + 1 = 4 rows,
    // with 0 to 2 filled and 3 left empty. This must come before the signals are blocked, or the
    // view would not learn of the new rows.
    Grid->setRowCount(row + TScheduleFile::offerCount(Trains) + 1);
    // Brings both lists to exactly the index of the first new row, so that the appends below land
    // at the same index as their grid row.
    Buttons.resize(row);
    Rows.resize(row);
    const int first = row;
    // The cells go into rows no one has seen yet: the grid hears of them once, below, instead of
    // once a cell.
    QAbstractItemModel *model = Grid->model();
    QSignalBlocker quiet(model);
    for (const TScheduleTrain &train : Trains) {
        for (const TTrainOffer &offer : train.offers) {
            // A full offer reads "PENUH" in red and gets a disabled button below; one with 12
            // seats reads "SISA 12 KURSI" in green.
            const QByteArray seats = offer.full()
                                         ? QByteArray("PENUH")
                                         : "SISA " + GroupThousands(offer.seats) + " KURSI";
            Grid->setItem(row, ColNo, gridCell({{QByteArray::number(row + 1)}}));
            Grid->setItem(row, ColTrain,
                          gridCell({{train.name + ' ' + train.number},
                                {classText(offer.classLetter), false},
                                {seats, false, offer.full() ? "#ff0000" : "#29a329"}}));
            Grid->setItem(row, ColDeparture,
                          gridCell({{clockText(offer.departure) + " WIB"}, {from, false}}));
            Grid->setItem(row, ColArrival,
                          gridCell({{clockText(offer.arrival) + " WIB"}, {to, false}}));
            Grid->setItem(row, ColDuration,
                          gridCell({{travelTimeText(travelDate, offer.departure, offer.arrivalDate,
                                                offer.arrival)}}));
            Grid->setItem(row, ColAdultFare, gridCell({{GroupThousands(offer.adultFare)}}, true));
            Grid->setItem(row, ColInfantFare, gridCell({{GroupThousands(offer.infantFare)}}, true));
            auto *id = new QTableWidgetItem(QString::fromLatin1(offer.key));
            // Enabled only: the cell can be neither edited nor selected.
            id->setFlags(Qt::ItemIsEnabled);
            Grid->setItem(row, ColTrainId, id);
            // The grid paints the row's button from these.
            Buttons.append(TrainOrderButton{caption, !offer.full()});
            Rows.append(Row{train.name, train.number, offer});
            ++row;
        }
    }
    // Must come before the emit, which would be swallowed while the model's signals are blocked.
    // With no offers row still equals first, and no signal is sent for an empty range.
    quiet.unblock();
    if (row > first)
        emit model->dataChanged(model->index(first, 0), model->index(row - 1, TrainGridColumns - 1));
    Grid->setUpdatesEnabled(true);
}

// --- Choice --------------------------------------------------------------------------------------

void Tf_kaiBaru::ChooseTrain(bool Outbound, int Index)
{
    // Writes the chosen offer into the booking and decides what comes next: fares at once on a
    // one-way trip, the return grid after the outbound choice of a round trip, and fares after a
    // return that leaves late enough.
    const bool outbound = Outbound;
    const QList<TrainOrderButton> &buttons = outbound ? OutboundButtons : ReturnButtons;
    const QList<Row> &rows = outbound ? m_outboundRows : m_returnRows;
    // Only a listed row's green button chooses: a full offer's takes no click, and a row the
    // clearing took has none.
    if (Index < 0 || Index >= buttons.size() || !buttons.at(Index).enabled || Index >= rows.size())
        return;
    const Row &chosen = rows.at(Index);
    const QByteArray key = chosen.offer.key;
    // The key's parts are used by position: 4 is the train number, 5 the class letter, 6 the
    // subclass. Unless part 5 is exactly one character that classWord() knows, word stays empty
    // and OutboundClass is left as it was.
    const QByteArray keyClass = trainKeyPart(key, 5);
    const std::optional<QByteArray> word =
        keyClass.size() == 1 ? classWord(keyClass.at(0)) : std::nullopt;
    if (outbound) {
        KeretaApi.OutboundKey = key;
        if (word)
            KeretaApi.OutboundClass = *word;
        KeretaApi.OutboundSubclass = trainKeyPart(key, 6);
        KeretaApi.OutboundTrainNo = trainKeyPart(key, 4);
        KeretaApi.OutboundTrain = chosen.train;
        KeretaApi.OutboundDeparture = clockText(chosen.offer.departure);
        KeretaApi.OutboundArrival = clockText(chosen.offer.arrival);
        // Kept in the form because a return chosen later is compared with it.
        m_outboundArrival = offerMoment(chosen.offer.arrivalDate, chosen.offer.arrival);
        if (!m_outboundArrival.isValid()) {
            // No readable arrival date: the arrival on the travel date, or the day after when
            // the train arrives at an earlier hour than it leaves.
            m_outboundArrival = offerMoment(KeretaApi.DepartDate.date(), chosen.offer.arrival);
            // Leaving at 21:30 and arriving at 05:10 puts the arrival on the day after the travel
            // date; leaving at 08:00 and arriving at 14:00 keeps it on the same day.
            if (m_outboundArrival.isValid() && chosen.offer.arrival < chosen.offer.departure)
                m_outboundArrival = m_outboundArrival.addDays(1);
        }
        // The outbound half is stored; the fares are not asked for until a return train has been
        // chosen as well.
        if (KeretaApi.RoundTrip) {
            gridPergi->setVisible(false);
            gridPulang->setVisible(true);
            return;
        }
    } else {
        KeretaApi.ReturnKey = key;
        KeretaApi.ReturnSubclass = trainKeyPart(key, 6);
        KeretaApi.ReturnTrainNo = trainKeyPart(key, 4);
        KeretaApi.ReturnTrain = chosen.train;
        KeretaApi.ReturnDeparture = clockText(chosen.offer.departure);
        KeretaApi.ReturnArrival = clockText(chosen.offer.arrival);
        // The class as the row shows it.
        KeretaApi.ReturnClass = classText(chosen.offer.classLetter);
        // The return fields are already written at this point. After the message the return grid
        // stays up, and another choice overwrites them.
        if (!returnLeavesAfterArrival(m_outboundArrival, KeretaApi.ReturnDate.date(),
                                      chosen.offer.departure)) {
            showInfo(ReturnTooEarlyText);
            return;
        }
    }
    RequestFares();
}

// --- Fares and the hand-over ---------------------------------------------------------------------

void Tf_kaiBaru::RequestFares()
{
    const QPointer<Tf_kaiBaru> self(this);
    // Whatever happens below, the grids are cleared afterwards.
    const struct Clearing {
        QPointer<Tf_kaiBaru> form;
        // Runs at every way out of RequestFares(), and on the longest one only after the booking
        // dialog and the payment hand-over. It holds its own guarded pointer because the form may
        // be gone by then.
        ~Clearing()
        {
            if (form)
                form->startDeferredClearing();
        }
    } clearing{self};

    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).fares(PaymentPointId, KeretaApi);
    if (!self)
        return;
    // The same three outcomes as in the search, told apart in the same order, but here the
    // refusal's text is shown even when it is empty.
    if (result.refused()) {
        showInfo(ReplaceAll(result.text, "|", "\r"));
        return;
    }
    if (!result.accepted()) {
        showInfo(FaresFailedText);
        return;
    }
    {
        // The dialog is modal and lives only in this block, so it is gone before the payment form
        // is made.
        Tf_KeretaApi_Booking booking(this);
        booking.showPage(farePageHtml(KeretaApi, result.answer.field(4), result.answer.field(62)));
        booking.exec();
    }
    // GoToPayment is set to false at the start of each search; unless it is true once the dialog
    // has closed, the flow ends here and only the clearing follows.
    if (self && KeretaApi.GoToPayment)
        handOverToPayment();
}

void Tf_kaiBaru::handOverToPayment()
{
    // Entries are appended below, so the list is emptied first; otherwise a second hand-over would
    // add to the passengers of the first.
    InsuredPassengers.clear();
    const QDate departs = KeretaApi.DepartDate.date();
    if (insuranceEnabled(InsuranceMask, InsuranceMaskPosition::NewerTrain) &&
        departsAfterOneDay(departs, KeretaApi.OutboundDeparture, ProgramNow())) {
        // Persons are numbered from 1 and infants count too: 2 adults and 1 infant give entries 1
        // to 3. The upper bound keeps the index inside the TrainPersonCount entries.
        const int people =
            std::clamp(KeretaApi.Adults + KeretaApi.Infants, 0, TrainPersonCount - 1);
        for (int i = 1; i <= people; ++i) {
            const TKeretaPenumpang &p = KeretaApi.Passengers[i];
            // Judged per person by birth date and day of departure; someone who does not qualify
            // is left out without stopping the others.
            if (!insurable(p.BirthDate.date(), departs))
                continue;
            InsuredPassengers +=
                insuranceEntry({p.Name, p.IdNumber, p.BirthDate.date(), departs, p.Phone,
                                KeretaApi.Destination, KeretaApi.OutboundDeparture});
        }
    }
    // The offer appears only when at least one passenger has been entered above, so a disabled
    // insurance or a departure too near skips it.
    if (!InsuredPassengers.trimmed().isEmpty())
        showInsuranceOffer(KeretaApi.BookingId.text().trimmed(), OfferLabelNewerTrain, this);
    // One payment form per booking; the one of an earlier booking goes.
    if (m_payment)
        m_payment->deleteLater();
    // Made a child of this form's parent, not of this form: hide() below would otherwise hide the
    // payment form as well.
    auto *payment =
        new Tf_KeretaAPI_inquiry(parentWidget(), KeretaApi.BookingId.text().trimmed(), this);
    m_payment = payment;
    hide();
    // The whole work area, as the search had it: the booking's details show whole.
    placeFollowUpForm(payment, true);
}
