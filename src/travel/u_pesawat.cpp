/*
 * Runs the plane ticket screen, from search criteria through offers to booking, insurance and
 * payment. btnCekJadwalClick checks the input and creates m_search; tmrPoll then drives pollTurn,
 * which sends one poll, lists its offer and rearms itself until finishSearch closes the run.
 * Offers are kept in m_oneWay, m_outbound and m_return, and the row number a model gives under
 * Qt::UserRole leads from a sorted or filtered row back to its offer. m_layout is 0 for one way, 1
 * while a round trip is searched and 2 once its summary shows. Dialogs can let the form or the
 * search go, so callers check both afterwards.
 */
#include "travel/u_pesawat.h"

#include "travel/u_asuransiConfirm.h"
#include "travel/u_pesawat_order.h"
#include "travel/u_pesawat_payment.h"
#include "travel/upDown.h"
#include "travel/workAreaFit.h"

#include "shell/dmPorts.h"
#include "shell/formHost.h"

#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{

constexpr char InfoCode[] = "U02:I-TR";
constexpr quint8 PlainNumber = 100;

constexpr char SameAirportText[] = "TEMPAT TUJUAN DAN TEMPAT ASAL TIDAK BOLEH SAMA";
constexpr char PastDateText[] = "PEMESANAN TIDAK BOLEH UNTUK HARI SEBELUMNYA";
constexpr char ReturnBeforeText[] = "TANGGAL PULANG TIDAK BOLEH SEBELUM TANGGAL PERGI";
constexpr char NoTicketsText[] = "SILAHKAN ISI JUMLAH TIKET YANG AKAN DIPESAN";
constexpr char TooManyText[] = "JUMLAH TIKET YANG DIPESAN TIDAK BOLEH MELEBIHI 4";
constexpr char NothingFoundText[] = "JADWAL TIDAK TERSEDIA!";
constexpr char SearchDoneText[] = "PENCARIAN SELESAI!";
constexpr char EmptyListText[] = "DAFTAR SCHEDULE KOSONG !!!";
// The search button carries this caption while idle and StopCaption while a search runs; the
// ampersand marks the shortcut letter.
constexpr char SearchCaption[] = "CEK &JADWAL";
constexpr char StopCaption[] = "&SUDAHI PENCARIAN";
// The limit is on adults, children and infants together: 2 + 1 + 1 passes, 3 + 1 + 1 is refused.
constexpr int MaxTickets = 4;
constexpr int SummaryHeight = 82;

// headerData looks titles up by section number, so the order here must match the PlaneCol column
// numbers.
const QStringList ColumnTitles{"NO",    "MASKAPAI", "NO.PENERBANGAN", "BERANGKAT",
                               "TIBA",  "WKT.TEMPUH", "KELAS",        "TRANSIT",
                               "HARGA", "msg",      "time1",          "time2"};

// Hands the widget back, so that a control can be created, named and assigned in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void showInfo(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, PlainNumber, Text);
}

QByteArray itemText(const QComboBox *Box)
{
    return Box->currentText().toLatin1();
}

// A grouped number as a number, for sorting.
qint64 groupedNumber(const QString &Text)
{
    // As text "1.250.000" would sort before "900.000"; turned into numbers the larger price comes
    // last.
    return rupiahFromCurrency(DottedToInt(Text.toLatin1()));
}

// Widens the shown columns that the new row's cells would not fit; a column never narrows. The
// rows already shown fitted before, so only the new cells are measured.
void fitColumns(QTableView *View, const QByteArrayList &Cells)
{
    const QFontMetrics metrics(View->font());
    QHeaderView *header = View->horizontalHeader();
    const int margin = 2 * View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, View) + 8;
    for (int column = 0; column < Cells.size(); ++column) {
        // A hidden section reports size 0, so without this test it would look too narrow for any
        // text.
        if (View->isColumnHidden(column))
            continue;
        const int wanted = metrics.horizontalAdvance(QString::fromLatin1(Cells.at(column))) + margin;
        if (wanted > header->sectionSize(column))
            header->resizeSection(column, wanted);
    }
}

} // namespace

// --- The grids' models ---------------------------------------------------------------------------

// The rows a grid shows, as the form's state made them; one empty row stands for none unless the
// grid is emptied to its header.
class PlaneOfferModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat: a valid parent is a cell, and cells have no children.
        if (parent.isValid())
            return 0;
        // With no offers the count is still 1 while m_placeholder is set; the code below must
        // therefore expect a row that has no entry in m_rows.
        return m_rows.isEmpty() && m_placeholder ? 1 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : PlaneGridColumns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::BackgroundRole)
            return QColor(Qt::white);
        // The row number here is the position in the form's offer list. It passes through the
        // proxy unchanged, so callers can find the offer whatever the sorting; -1 marks the
        // placeholder row.
        if (role == Qt::UserRole)
            return index.row() < m_rows.size() ? index.row() : -1;
        if (role != Qt::DisplayRole || index.row() >= m_rows.size())
            return {};
        // value() yields an empty text when a row has fewer cells than the grid has columns.
        return QString::fromLatin1(m_rows.at(index.row()).value(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return ColumnTitles.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    void setRows(const QList<QByteArrayList> &Rows, bool Placeholder = true)
    {
        // A reset makes the view forget its current row and selection. After a refresh, chosen()
        // therefore falls back to the first row shown.
        beginResetModel();
        m_rows = Rows;
        m_placeholder = Placeholder;
        endResetModel();
    }
    // The empty row is filled first; later rows are added behind.
    void append(const QByteArrayList &Cells)
    {
        // The placeholder already counts as row 0, so the first offer changes that row's data and
        // the count stays 1. Announcing an insertion here would tell the proxy of a row that
        // rowCount does not add. The second offer is a true insertion at row 1.
        if (m_rows.isEmpty() && m_placeholder) {
            m_rows.append(Cells);
            emit dataChanged(index(0, 0), index(0, PlaneGridColumns - 1));
            return;
        }
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.append(Cells);
        endInsertRows();
    }

private:
    QList<QByteArrayList> m_rows;
    bool m_placeholder = true;
};

// Sorting (the number and price columns as numbers) and the return grid's pairing-key filter.
class PlaneOfferProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // An empty key switches the filter off. The filter must be invalidated, as the proxy would
    // otherwise keep the rows it accepted under the old key.
    void setPairKey(const QByteArray &Key)
    {
        m_key = QString::fromLatin1(Key);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (m_key.isEmpty())
            return true;
        // The key is read from a column hidden in the view; hiding a column leaves its data in the
        // model.
        const QModelIndex key = sourceModel()->index(row, PlaneColPairKey, parent);
        return key.data().toString() == m_key;
    }
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        // Both columns hold display text, where "10" would come before "2". The other columns keep
        // the base class's comparison.
        if (left.column() == PlaneColNo || left.column() == PlaneColPrice)
            return groupedNumber(left.data().toString()) < groupedNumber(right.data().toString());
        return QSortFilterProxyModel::lessThan(left, right);
    }

private:
    QString m_key;
};

// --- Unit state ----------------------------------------------------------------------------------

void ResetPlaneState()
{
    // These values are shared outside the form, so they do not vanish with it and have to be
    // cleared by hand. A null date stands for no departure chosen, and index 0 is the first
    // airport in the list.
    AdultCount = 0;
    ChildCount = 0;
    InfantCount = 0;
    OriginIndex = 0;
    DestinationIndex = 0;
    PlaneDepartureDate = QDateTime();
    SelectedOfferAnswer.clear();
}

void ShowPlaneHtml(QTextBrowser *Browser, const QByteArray &Html)
{
    TDM::ShowHtml(Browser, planePage(Html) + "\r\n");
}

// --- The form ------------------------------------------------------------------------------------

Tf_pesawat::Tf_pesawat(QWidget *parent) : TWorkForm(parent)
{
    setObjectName(QStringLiteral("Tf_pesawat"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    headerStrip()->installEventFilter(this);
    resize(923, 543);
    // The controls must exist before FormCreate, which sets their dates, fills the boxes and
    // refreshes the grids.
    buildControls();
    FormCreate();
}

// Payment forms are created with this form's parent, so Qt would not delete them along with it. A
// QPointer turns null when its form has already gone, and deleting null does nothing.
Tf_pesawat::~Tf_pesawat()
{
    // The payment forms live in the work area, but as long as the search that made them.
    for (const QPointer<QWidget> &payment : std::as_const(m_payments))
        delete payment.data();
}

// The grid becomes the parent of its model and proxy, so they are freed with it. The Grid number
// is the index into m_models and m_proxies and must agree with the view assigned by the caller.
QTableView *Tf_pesawat::makeGrid(const char *name, int Grid, const char *hint)
{
    auto *grid = named(new QTableView(this), name);
    m_models[Grid] = new PlaneOfferModel(grid);
    m_proxies[Grid] = new PlaneOfferProxy(grid);
    m_proxies[Grid]->setSourceModel(m_models[Grid]);
    m_proxies[Grid]->setSortRole(Qt::DisplayRole);
    grid->setModel(m_proxies[Grid]);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Enabling sorting sorts at once by the current indicator, so the indicator is set to no
    // column first. Offers then stay in order of arrival until a header is clicked.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    grid->setToolTip(QString::fromLatin1(hint));
    // Mouse events reach the viewport while key events reach the grid itself, so eventFilter has
    // to watch both.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    // The two leg grids share the width of one panel and hide the flight and duration columns as
    // well. The last three columns are hidden in each grid: they serve the code, not the reader.
    const bool leg = Grid != GridData;
    for (int column : leg ? QList<int>{PlaneColFlight, PlaneColDuration, PlaneColAnswer,
                                       PlaneColOffer, PlaneColPairKey}
                          : QList<int>{PlaneColAnswer, PlaneColOffer, PlaneColPairKey})
        grid->setColumnHidden(column, true);
    return grid;
}

void Tf_pesawat::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    // The top margin keeps the controls clear of the header strip. The bottom one leaves room for
    // the close and clear buttons, which lie outside this layout.
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);
    const auto label = [this](const char *text) {
        return new QLabel(QString::fromLatin1(text), this);
    };

    dtpTglPergi = named(new QDateEdit(this), "dtpTglPergi");
    dtpTglPulang = named(new QDateEdit(this), "dtpTglPulang");
    for (QDateEdit *picker : {dtpTglPergi, dtpTglPulang}) {
        picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        picker->setCalendarPopup(true);
    }
    // FormCreate sets the departure date through this same signal, so the return picker has to
    // exist by then.
    connect(dtpTglPergi, &QDateEdit::dateChanged, this, [this] { dtpTglPergiChange(); });
    chkPulang = named(new QCheckBox(QStringLiteral("TANGGAL PULANG"), this), "chkPulang");
    connect(chkPulang, &QCheckBox::toggled, this, [this] { chkPulangClick(); });

    cbbAsal = named(new QComboBox(this), "cbbAsal");
    cbbTujuan = named(new QComboBox(this), "cbbTujuan");
    cbbMaskapai = named(new QComboBox(this), "cbbMaskapai");
    for (QComboBox *box : {cbbAsal, cbbTujuan, cbbMaskapai})
        box->setMinimumWidth(220);

    btnCekJadwal = named(new QPushButton(QString::fromLatin1(SearchCaption), this), "btnCekJadwal");
    connect(btnCekJadwal, &QPushButton::clicked, this, [this] { btnCekJadwalClick(); });
    btnBayar = named(new QPushButton(QStringLiteral("&BAYAR PEMESANAN"), this), "btnBayar");
    // Stays hidden until a double click on the header strip shows it. Booking does not need it
    // visible, as openBooking calls btnBayarClick directly.
    btnBayar->setVisible(false);
    connect(btnBayar, &QPushButton::clicked, this, guarded([this] { btnBayarClick(); }));

    auto *people = named(new QGroupBox(QStringLiteral("CALON PENUMPANG"), this), "gbPenumpang");
    auto *peopleLayout = new QGridLayout(people);
    // The edit and spinner pointers are taken by reference, so each call below fills the form's
    // own members.
    const auto count = [&](TvkRupiahEdit *&edit, TUpDown *&upDown, const char *editName,
                           const char *upDownName, const char *caption, const char *start,
                           int column) {
        edit = named(new TvkRupiahEdit(people), editName);
        // One character matches the range 0 to 9 set on the spinner. The total over the three
        // boxes is checked only when a search starts.
        edit->setMaxLength(1);
        edit->setText(QString::fromLatin1(start));
        edit->setMaximumWidth(36);
        upDown = named(new TUpDown(people), upDownName);
        upDown->setAssociate(edit);
        upDown->setRange(0, 9);
        upDown->upButton()->setObjectName(upDown->objectName() + QStringLiteral("Up"));
        upDown->downButton()->setObjectName(upDown->objectName() + QStringLiteral("Down"));
        peopleLayout->addWidget(new QLabel(QString::fromLatin1(caption), people), 0, column, 1, 2);
        peopleLayout->addWidget(edit, 1, column);
        peopleLayout->addWidget(upDown, 1, column + 1);
    };
    count(txtDewasa, udDewasa, "txtDewasa", "udDewasa", "DEWASA", "1", 0);
    count(txtAnak, udAnak, "txtAnak", "udAnak", "ANAK-ANAK", "0", 2);
    count(txtBayi, udBayi, "txtBayi", "udBayi", "BAYI", "0", 4);

    auto *criteria = new QGridLayout;
    layout->addLayout(criteria);
    criteria->addWidget(label("TANGGAL PERGI"), 0, 0);
    criteria->addWidget(dtpTglPergi, 0, 1);
    criteria->addWidget(chkPulang, 1, 0);
    criteria->addWidget(dtpTglPulang, 1, 1);
    criteria->addWidget(label("DARI"), 0, 2);
    criteria->addWidget(cbbAsal, 0, 3);
    criteria->addWidget(label("KE"), 1, 2);
    criteria->addWidget(cbbTujuan, 1, 3);
    criteria->addWidget(label("MASKAPAI"), 2, 2);
    criteria->addWidget(cbbMaskapai, 2, 3);
    criteria->addWidget(people, 0, 4, 3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnCekJadwal);
    buttons->addWidget(btnBayar);
    buttons->addStretch();
    criteria->addLayout(buttons, 0, 5, 3, 1);
    criteria->setColumnStretch(6, 1);

    labelProses = named(new QLabel(QStringLiteral("DAFTAR JADWAL PENERBANGAN"), this),
                        "labelProses");
    labelProses->setAlignment(Qt::AlignCenter);
    labelProses->setFixedHeight(14);
    QFont titleFont = labelProses->font();
    titleFont.setBold(true);
    labelProses->setFont(titleFont);
    layout->addWidget(labelProses);

    grdData = makeGrid("grdData", GridData, "Double Klik : untuk Pemesanan Tiket !! ...");
    connect(grdData, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { grdDataDblClickCell(index); });
    // The selection model exists only once makeGrid has set the grid's model. Giving the grid
    // another model later would replace it and lose this connection.
    connect(grdData->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { grdDataSelectCell(); });
    layout->addWidget(grdData, 1);

    pnlPP = named(new QWidget(this), "pnlPP");
    auto *panel = new QHBoxLayout(pnlPP);
    panel->setContentsMargins(0, 0, 0, 0);
    splitter = named(new QSplitter(Qt::Horizontal, pnlPP), "Splitter1");
    grdPergi = makeGrid("grdPergi", GridPergi, "Silahkan klik tiket PERGI yang ingin dipesan!");
    grdPulang = makeGrid("grdPulang", GridPulang, "Silahkan klik tiket PULANG yang ingin dipesan!");
    splitter->addWidget(grdPergi);
    splitter->addWidget(grdPulang);
    panel->addWidget(splitter);
    layout->addWidget(pnlPP, 1);

    auto *notes = new QGridLayout;
    layout->addLayout(notes);
    QLabel *fareNote = label("HARGA TIKET TERSEBUT DI ATAS BELUM TERMASUK BIAYA ADMIN BANK.");
    fareNote->setWordWrap(true);
    notes->addWidget(fareNote, 0, 0, 4, 1, Qt::AlignTop);
    notes->addWidget(label("KRITERIA UMUR :"), 0, 1);
    notes->addWidget(label("- BAYI ( 3 BLN - 23 BLN )"), 1, 1);
    notes->addWidget(label("- ANAK - ANAK ( 2 S/D 12 TAHUN)"), 2, 1);
    notes->addWidget(label("- DEWASA ( DI ATAS 12 TAHUN )"), 3, 1);
    notes->setColumnStretch(0, 1);

    // Not added to a layout: resizeEvent places it beside the close button.
    btnClear = named(new QPushButton(QStringLiteral("&HAPUS SEMUA"), this), "btnClear");
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    closeButton()->setObjectName(QStringLiteral("btnTutup"));

    tmrPoll = named(new QTimer(this), "tmrPoll");
    // One shot only: each turn decides itself whether and when the next one comes, so turns do not
    // pile up while a poll waits for its answer.
    tmrPoll->setSingleShot(true);
    connect(tmrPoll, &QTimer::timeout, this, [this] { pollTurn(); });
}

void Tf_pesawat::FormCreate()
{
    // The footer is hidden for as long as this form is open; closeEvent brings it back.
    setFooterVisible(false);
    SetPlaneLayout(0);
    const QDate inThreeDays = ProgramNow().date().addDays(3);
    dtpTglPergi->setDate(inThreeDays);
    dtpTglPulang->setDate(inThreeDays);
    // The box starts unchecked and so sends no signal; the call hides the return date to match.
    chkPulangClick();
    setTitle(QStringLiteral("PEMESANAN TIKET PESAWAT"));
    btnCekJadwal->setText(QString::fromLatin1(SearchCaption));
    LoadAirports();
    LoadAirlines();
    refresh();
}

// An item's position equals its index in AirportCodes, which the search relies on. The code must
// also stay at the end of the text, because the route text is cut from there. Both boxes start on
// the same airport, so a search is refused until one of them is changed.
void Tf_pesawat::LoadAirports()
{
    QStringList items;
    for (int i = 0; i < OfferedAirportCount; ++i)
        items.append(QString::fromLatin1(AirportNames().at(i) + " - " + AirportCodes().at(i)));
    for (QComboBox *box : {cbbAsal, cbbTujuan}) {
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(0);
    }
}

void Tf_pesawat::LoadAirlines()
{
    cbbMaskapai->clear();
    const QChar dash(0x2014);
    // The entry for all airlines takes item 0, which shifts the rest by one: item 1 is
    // AirlineCodes entry 0.
    cbbMaskapai->addItem(dash + QStringLiteral(" SEMUA ") + dash);
    for (qsizetype i = 0; i < AirlineCodes().size(); ++i)
        cbbMaskapai->addItem(QString::fromLatin1(AirlineNames().at(i) + "  -  " + AirlineCodes().at(i)));
    cbbMaskapai->setCurrentIndex(0);
}

QByteArray Tf_pesawat::airlineCode() const
{
    const int item = cbbMaskapai->currentIndex();
    // Item 0 and an empty selection, which is -1, both give "00". The upper bound keeps item - 1
    // inside the code list.
    if (item <= 0 || item > AirlineCodes().size())
        return "00";
    return AirlineCodes().at(item - 1);
}

void Tf_pesawat::SetPlaneLayout(int Mode)
{
    // Mode 0 shows only the one-way grid, 1 only the two leg grids, 2 the summary above the legs.
    // This changes visibility, height and sorting but not the rows; callers refresh the grids
    // afterwards, since refreshGrid reads m_layout to choose what grdData shows.
    m_layout = Mode;
    pnlPP->setVisible(Mode != 0);
    grdData->setVisible(Mode != 1);
    // After a round trip's search the summary keeps a strip above the two leg grids.
    if (Mode == 2)
        grdData->setFixedHeight(SummaryHeight);
    else
        grdData->setMaximumHeight(QWIDGETSIZE_MAX), grdData->setMinimumHeight(0);
    // The summary is no list to sort: its merged price would land anywhere.
    grdData->setSortingEnabled(Mode == 0);
    // Switching sorting off leaves the last order in place. Sorting by column -1 restores the
    // source order, so the outbound leg is row 0 and the return leg row 1, as the merged price
    // cell needs.
    if (Mode != 0) {
        grdData->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        m_proxies[GridData]->sort(-1);
    }
    // Equal sizes split the panel in half. At least 1 is used, so a panel without a width yet does
    // not give two zero sizes.
    const int half = std::max(1, pnlPP->width() / 2);
    splitter->setSizes({half, half});
}

void Tf_pesawat::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    keepInsideWorkArea(this);
}

void Tf_pesawat::hideEvent(QHideEvent *event)
{
    TWorkForm::hideEvent(event);
    // Hidden by the program (closed, or another product opened), not by a minimised window.
    if (!event->spontaneous())
        abandonSearch();
}

void Tf_pesawat::closeEvent(QCloseEvent *event)
{
    TWorkForm::closeEvent(event);
    // Closing also hides the form, so the search may already have been abandoned by hideEvent; a
    // second call finds no search and returns.
    abandonSearch();
    setFooterVisible(true);
}

void Tf_pesawat::resizeEvent(QResizeEvent *event)
{
    TWorkForm::resizeEvent(event);
    const QRect close = closeButton()->geometry();
    const int width = std::max(close.width(), btnClear->sizeHint().width());
    // The button sits 8 pixels to the left of the close button at the same height. With the close
    // button at 800 and a width of 90, it runs from 702 to 792.
    btnClear->setGeometry(close.left() - width - 8, close.top(), width, close.height());
}

bool Tf_pesawat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == headerStrip() && event->type() == QEvent::MouseButtonDblClick) {
        cntHeaderDblClick();
        return true;
    }
    // The filter sees a release before the grid does. The handlers are therefore put off to the
    // next event loop turn, when the grid has dealt with it and its current row is up to date. Key
    // releases count too, so moving with the arrow keys also updates the choice. The timers end
    // with the form.
    const bool released =
        event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease;
    if (released && (watched == grdPergi || watched == grdPergi->viewport()))
        QTimer::singleShot(0, this, [this] { grdPergiMouseUp(); });
    else if (released && (watched == grdPulang || watched == grdPulang->viewport()))
        QTimer::singleShot(0, this, [this] { grdPulangMouseUp(); });
    return TWorkForm::eventFilter(watched, event);
}

void Tf_pesawat::cntHeaderDblClick()
{
    btnBayar->setVisible(!btnBayar->isVisible());
}

void Tf_pesawat::btnBayarClick()
{
    // The payment form opens for the code a booking put in the button's hint; until a booking
    // does, there is nothing to pay.
    const QByteArray code = btnBayar->toolTip().trimmed().toLatin1();
    if (code.isEmpty())
        return;
    // One form per booking; those of earlier bookings have closed.
    for (const QPointer<QWidget> &old : std::as_const(m_payments)) {
        // Deletion is deferred because a hidden form may still have a handler of its own on the
        // call stack.
        if (old && old->isHidden())
            old->deleteLater();
    }
    // Hidden forms leave the list in the same pass that schedules their deletion, so it keeps only
    // those still on show.
    m_payments.removeIf([](const QPointer<QWidget> &Form) { return !Form || Form->isHidden(); });
    auto *payment = new Tf_pesawat_payment(parentWidget(), code, SelectedOfferAnswer, this);
    m_payments.append(payment);
    // It covers the search form: nothing of the search is in reach while a booking is paid.
    placeFollowUpForm(payment, true);
    // The code is used up here; another press on the button finds an empty hint and opens nothing.
    btnBayar->setToolTip(QString());
    btnClearClick();
    // openBooking disables the search button before it calls this method. It comes back now,
    // unless a search is still running.
    btnCekJadwal->setEnabled(!m_search);
}

void Tf_pesawat::chkPulangClick()
{
    dtpTglPulang->setVisible(chkPulang->isChecked());
}

void Tf_pesawat::dtpTglPergiChange()
{
    // Moving the departure past the return drags the return along. The other direction is not
    // corrected here, so btnCekJadwalClick still compares the two dates.
    if (dtpTglPergi->date() > dtpTglPulang->date())
        dtpTglPulang->setDate(dtpTglPergi->date());
}

// --- Grids ---------------------------------------------------------------------------------------

void Tf_pesawat::btnClearClick()
{
    // The lists and the layout are reset before the refresh, because refreshGrid builds its rows
    // from both.
    m_oneWay.clear();
    m_outbound.clear();
    m_return.clear();
    m_summary.clear();
    m_returnFilter.clear();
    SetPlaneLayout(0);
    refresh();
}

void Tf_pesawat::refresh()
{
    for (int grid : {GridData, GridPergi, GridPulang})
        refreshGrid(grid);
}

void Tf_pesawat::refreshGrid(int Grid)
{
    QTableView *view = Grid == GridData ? grdData : Grid == GridPergi ? grdPergi : grdPulang;
    QList<QByteArrayList> rows;
    bool placeholder = true;
    if (Grid == GridData && m_layout != 0) {
        view->clearSpans();
        // The summary holds either both legs or nothing. With nothing, rows stays empty and the
        // grid shows its placeholder.
        if (m_summary.size() == 2) {
            // The numbers 1 and 2 are only fillers: the number column is overwritten with the
            // direction of the leg.
            QByteArrayList out = offerCells(m_summary[0].row, m_summary[0].answer, 1, true);
            QByteArrayList back = offerCells(m_summary[1].row, m_summary[1].answer, 2, true);
            out[PlaneColNo] = "PERGI";
            back[PlaneColNo] = "PULANG";
            for (QByteArrayList *cells : {&out, &back}) {
                const TRow &row = cells == &out ? m_summary[0].row : m_summary[1].row;
                (*cells)[PlaneColAirline] =
                    ReplaceAll((*cells)[PlaneColAirline], "[" + row.FlightNo + "]", "");
            }
            // The first row carries the price of both legs: 750.000 and 825.000 give 1.575.000,
            // shown once in a cell spanning the two rows.
            const Currency sum = DottedToInt(out[PlaneColPrice]) + DottedToInt(back[PlaneColPrice]);
            out[PlaneColPrice] = GroupThousandsCurr(sum);
            back[PlaneColPrice].clear(); // under the merged price
            rows = {out, back};
        }
        m_models[Grid]->setRows(rows);
        if (rows.size() == 2)
            view->setSpan(0, PlaneColPrice, 2, 1);
    } else {
        const QList<PlaneOffer> &offers =
            Grid == GridData ? m_oneWay : Grid == GridPergi ? m_outbound : m_return;
        for (int i = 0; i < offers.size(); ++i)
            rows.append(offerCells(offers[i].row, offers[i].answer, i + 1, Grid != GridData));
        // A return grid left with nothing to show is emptied to its header.
        placeholder = !(Grid == GridPulang && offers.isEmpty() && m_layout == 2);
        // The position in rows is the position in the offer list, which is what the model reports
        // under Qt::UserRole. Both must be built in the same order.
        m_models[Grid]->setRows(rows, placeholder);
    }
    if (Grid == GridPulang)
        m_proxies[Grid]->setPairKey(m_returnFilter);
    // The rows were replaced as a whole, so the columns are measured afresh and may also become
    // narrower, unlike in AddOfferRow.
    view->resizeColumnsToContents();
}

void Tf_pesawat::AddOfferRow(int Grid, const PlaneOffer &Offer)
{
    QList<PlaneOffer> &offers =
        Grid == GridData ? m_oneWay : Grid == GridPergi ? m_outbound : m_return;
    // The list and the model must grow together, since a row number from the model is used as an
    // index into this list. The number shown is the size after appending, so the first offer is 1.
    offers.append(Offer);
    QTableView *view = Grid == GridData ? grdData : Grid == GridPergi ? grdPergi : grdPulang;
    // The proxy puts the row in its sorted place; no row already shown is overwritten.
    const QByteArrayList cells = offerCells(Offer.row, Offer.answer, int(offers.size()), Grid != GridData);
    m_models[Grid]->append(cells);
    fitColumns(view, cells);
}

void Tf_pesawat::AddOfferFromAnswer(const THostAnswer &Answer)
{
    // Only the first row parsed from field 62 becomes an offer; an answer without one adds
    // nothing.
    const TRows rows = ParseOffer(Answer.field(62));
    if (rows.isEmpty())
        return;
    // The whole answer is kept beside the parsed row, because the booking later starts from it.
    const PlaneOffer offer{rows.first(), Answer.body()};
    // A one-way search ignores the direction. In a round trip "1" means the return leg and
    // anything else goes to the outbound grid.
    if (m_layout == 0)
        AddOfferRow(GridData, offer);
    else
        AddOfferRow(offer.row.Direction == "1" ? GridPulang : GridPergi, offer);
}

std::optional<int> Tf_pesawat::chosen(int Grid) const
{
    const QTableView *view = Grid == GridPergi ? grdPergi : grdPulang;
    const QList<PlaneOffer> &offers = Grid == GridPergi ? m_outbound : m_return;
    // Without a selected row the first one shown counts as chosen, which follows the present
    // sorting and filter. A round trip thus has a summary as soon as both grids hold an offer.
    QModelIndex index = view->selectionModel()->currentIndex();
    if (!index.isValid() || !view->selectionModel()->isRowSelected(index.row(), {}))
        index = view->model()->index(0, 0);
    if (!index.isValid())
        return std::nullopt;
    // The view row is turned into a list index here. The placeholder gives -1 and ends as no
    // choice.
    const int row = index.siblingAtColumn(0).data(Qt::UserRole).toInt();
    if (row < 0 || row >= offers.size())
        return std::nullopt;
    return row;
}

void Tf_pesawat::FilterReturnOffers()
{
    const std::optional<int> out = chosen(GridPergi);
    const QByteArray key = out ? m_outbound.at(*out).row.PairKey : QByteArray();
    // If the outbound offer has key A and the returns have A and B, only the A offers stay
    // visible. If the returns have only B and C, the key is dropped.
    const bool paired = std::any_of(m_return.cbegin(), m_return.cend(), [&](const PlaneOffer &o) {
        return o.row.PairKey == key;
    });
    // No return offer of that key: every return offer shows, so one can still be chosen.
    m_returnFilter = paired ? key : QByteArray();
    refreshGrid(GridPulang);
}

void Tf_pesawat::BuildRoundTripSummary()
{
    m_summary.clear();
    const std::optional<int> out = chosen(GridPergi);
    const std::optional<int> back = chosen(GridPulang);
    // The order is fixed: entry 0 is the outbound leg and entry 1 the return. refreshGrid and
    // openBooking rely on it.
    if (out && back)
        m_summary = {m_outbound.at(*out), m_return.at(*back)};
    refreshGrid(GridData);
}

void Tf_pesawat::grdPergiMouseUp()
{
    // The filter comes first: it refreshes the return grid and so moves the choice to its first
    // row, which the summary must then pick up.
    FilterReturnOffers();
    BuildRoundTripSummary();
}

void Tf_pesawat::grdPulangMouseUp()
{
    BuildRoundTripSummary();
}

void Tf_pesawat::grdDataSelectCell()
{
    QByteArray departure;
    // A round trip takes the departure of its outbound leg, whichever summary row is current. With
    // no offer at hand the departure passed on is empty.
    if (m_layout != 0) {
        if (!m_summary.isEmpty())
            departure = m_summary.first().row.Departure;
    } else {
        const QModelIndex index = grdData->selectionModel()->currentIndex();
        const int row = index.isValid() ? index.siblingAtColumn(0).data(Qt::UserRole).toInt() : -1;
        if (row >= 0 && row < m_oneWay.size())
            departure = m_oneWay.at(row).row.Departure;
    }
    TravelDepartureTime = departureDigits(departure);
}

void Tf_pesawat::grdDataDblClickCell(const QModelIndex &Index)
{
    const int row = Index.isValid() ? Index.siblingAtColumn(0).data(Qt::UserRole).toInt() : -1;
    // The booking never opens over a running search: the double click ends it first, and the
    // booking opens once the poll in flight is back.
    if (m_search) {
        // The list index is kept rather than the view's index, which may not outlast later
        // changes. One-way offers are only appended during a search, so the number still means the
        // same offer when finishSearch uses it.
        m_bookingAfterSearch = row;
        stopPress();
        return;
    }
    openBooking(row);
}

void Tf_pesawat::openBooking(int Row)
{
    // The order and insurance dialogs can run for long, and the form may be destroyed meanwhile.
    // The pointer is tested after each before a member is touched.
    const QPointer<Tf_pesawat> self(this);
    const bool roundTrip = m_layout != 0;
    // Both conditions also turn away the placeholder, whose row is -1.
    const bool listed = roundTrip ? m_summary.size() == 2 && Row >= 0 && Row < 2
                                  : Row >= 0 && Row < m_oneWay.size();
    if (!listed) {
        showInfo(EmptyListText);
        return;
    }
    QByteArray offerText;
    if (roundTrip) {
        // The two offer texts are joined so that ParseOffer returns the legs of the whole journey
        // in travel order. The double-clicked row only decides which leg's answer the combined one
        // is built from.
        offerText = m_summary[0].row.OfferText + "|" + m_summary[1].row.OfferText;
        SelectedOfferAnswer = roundTripOfferAnswer(m_summary[Row].answer,
                                                   m_summary[0].row.OfferText,
                                                   m_summary[1].row.OfferText);
    } else {
        offerText = m_oneWay[Row].row.OfferText;
        SelectedOfferAnswer = m_oneWay[Row].answer;
    }
    const TRows legs = ParseOffer(offerText);
    // No passenger of this booking is entered yet: none of an earlier sale is counted.
    InsuredPassengers.clear();
    const std::optional<QByteArray> page =
        BookingSummaryHtml(legs, int(legs.size()) - 1, {}, InsuredPassengers,
                           rupiahFromCurrency(InsuranceValue));
    // An offer whose price or admin fee is no amount cannot be booked.
    if (!page) {
        showInfo(PlaneFailedText);
        return;
    }
    // The insurance rule reads the departure of the offer booked, whatever row is selected.
    TravelDepartureTime = departureDigits(legs.first().Departure);
    QByteArray code;
    {
        // The inner block ends the order dialog before insurance or payment opens; the code and
        // the answer are copied out first.
        Tf_pesawat_order order(this, SelectedOfferAnswer, *page, PlaneDepartureDate.date(),
                               AdultCount, ChildCount, InfantCount);
        order.exec();
        if (!self)
            return;
        code = order.bookingCode();
        SelectedOfferAnswer = order.offerAnswer();
    }
    // An empty code means that no booking was made, so neither insurance nor payment follows.
    if (code.isEmpty())
        return;
    // The list was emptied before the order dialog opened, so names found in it now belong to this
    // booking.
    if (!InsuredPassengers.trimmed().isEmpty())
        showInsuranceOffer(code, OfferLabelPlane, this);
    if (!self)
        return;
    btnCekJadwal->setEnabled(false);
    // The hint is how the code reaches btnBayarClick, so it has to be set before the call.
    btnBayar->setToolTip(QString::fromLatin1(code));
    btnBayarClick();
}

// --- Search --------------------------------------------------------------------------------------

void Tf_pesawat::resetButton(bool Enabled)
{
    btnCekJadwal->setText(QString::fromLatin1(SearchCaption));
    btnCekJadwal->setEnabled(Enabled);
}

void Tf_pesawat::btnCekJadwalClick()
{
    SelectedOfferAnswer.clear();
    TravelDepartureDate = QDateTime(dtpTglPergi->date(), QTime(0, 0));
    // The last three characters of an item are taken as the airport code, so "NAME - ABC" adds ABC
    // to the route.
    TravelRouteText = itemText(cbbAsal).right(3) + " - " + itemText(cbbTujuan).right(3);
    // The same button starts and stops. While a search exists a press only asks it to end, and
    // none of the checks below apply.
    if (m_search) {
        stopPress();
        return;
    }
    // The passengers to insure are those of the booking to come.
    InsuredPassengers.clear();
    // Comparing positions is enough because both boxes are filled from the same list.
    if (cbbAsal->currentIndex() == cbbTujuan->currentIndex()) {
        showInfo(SameAirportText);
        return;
    }
    const QDate today = ProgramNow().date();
    if (dtpTglPergi->date() < today) {
        showInfo(PastDateText);
        return;
    }
    const bool roundTrip = chkPulang->isChecked();
    if (roundTrip && dtpTglPergi->date() > dtpTglPulang->date()) {
        showInfo(ReturnBeforeText);
        return;
    }
    OriginIndex = cbbAsal->currentIndex();
    DestinationIndex = cbbTujuan->currentIndex();
    const QByteArray airline = airlineCode();
    AdultCount = ToInt(txtDewasa->text().toLatin1());
    ChildCount = ToInt(txtAnak->text().toLatin1());
    InfantCount = ToInt(txtBayi->text().toLatin1());
    PlaneDepartureDate = QDateTime(dtpTglPergi->date(), QTime(0, 0));
    const int tickets = AdultCount + ChildCount + InfantCount;
    if (tickets <= 0) {
        showInfo(NoTicketsText);
        return;
    }
    if (tickets > MaxTickets) {
        showInfo(TooManyText);
        return;
    }

    // Old offers go only after the input has passed the checks, so a refused search leaves them on
    // screen. This must come before SetPlaneLayout(1), as clearing returns the layout to 0.
    btnClearClick();
    // The criteria take each count as one digit character, and an empty box counts as '0'.
    const auto first = [](const TvkRupiahEdit *Edit) {
        const QByteArray text = Edit->text().toLatin1();
        return text.isEmpty() ? '0' : text.at(0);
    };
    TPlaneSearchCriteria criteria;
    criteria.origin = AirportCodes().value(OriginIndex);
    criteria.destination = AirportCodes().value(DestinationIndex);
    criteria.adults = first(txtDewasa);
    criteria.children = first(txtAnak);
    criteria.infants = first(txtBayi);
    criteria.departure = dtpTglPergi->date();
    // The return date is set only for a round trip; otherwise it keeps its initial state.
    if (roundTrip)
        criteria.back = dtpTglPulang->date();
    if (roundTrip)
        SetPlaneLayout(1);
    const QByteArray request = BuildPlaneRequest(
        {PanValue, MerchantType, PartnerCode, UserId, TerminalId, PaymentPointId, SessionText,
         ProgramNow()},
        planeSearchPayload(criteria));
    if (request.isEmpty()) {
        showInfo(PlaneFailedText);
        return;
    }
    m_search.emplace(request, airline);
    // The number tells this search from earlier ones, so that an answer arriving late can be
    // recognised in pollTurn.
    ++m_generation;
    btnCekJadwal->setText(QString::fromLatin1(StopCaption));
    m_busy.emplace();
    m_repaints.emplace(window());
    // The first poll starts from the event loop, after this click has been handled.
    tmrPoll->start(0);
}

void Tf_pesawat::stopPress()
{
    if (!m_search)
        return;
    m_search->stop();
    // Nothing more is sent; the button waits for the poll in flight, whose ending enables it.
    resetButton(false);
    // A poll in flight notices the stop itself when it returns. Without one, the timer is
    // restarted at zero, which also cuts short a retry wait, and the next turn finishes the
    // search.
    if (!m_pollInFlight)
        tmrPoll->start(0);
}

void Tf_pesawat::pollTurn()
{
    if (!m_search)
        return;
    // Reached when the search was stopped between two polls.
    if (!m_search->running()) {
        finishSearch();
        return;
    }
    // Another exchange is under way, so this turn sends nothing and tries again after BusyRetryMs.
    if (TDM::exchangeRunning()) {
        tmrPoll->start(BusyRetryMs);
        return;
    }
    const QPointer<Tf_pesawat> self(this);
    // Events can be handled during the poll, so m_search may be a different search afterwards; its
    // presence alone proves nothing.
    const quint64 generation = m_generation;
    m_pollInFlight = true;
    const TStepResult result = planePoll(dmPorts(), *m_search);
    if (!self)
        return;
    // A stop pressed while the poll waited is taken now, before another poll is sent.
    TDM::deliverHeldInput();
    // The held input delivered just above may have closed or destroyed the form, so this is
    // checked a second time.
    if (!self)
        return;
    m_pollInFlight = false;
    // The form went away meanwhile, or a new search has begun: this answer is no one's.
    if (!m_search || generation != m_generation)
        return;
    // The search judges the result and says what to do: wait and poll again, list an offer, show a
    // message, or several of these in turn.
    const TPlaneTurn turn = m_search->take(result);
    if (turn.wait) {
        tmrPoll->start(BusyRetryMs);
        return;
    }
    // The offer is listed before the message, so the cashier sees it behind the box.
    if (turn.offer)
        AddOfferFromAnswer(*turn.offer);
    if (!turn.message.isEmpty()) {
        showInfo(turn.message);
        // The box lets events through; the search may have been abandoned or finished while it was
        // open.
        if (!self || !m_search)
            return;
    }
    if (m_search->running())
        tmrPoll->start(0);
    else
        finishSearch();
}

void Tf_pesawat::finishSearch()
{
    const QPointer<Tf_pesawat> self(this);
    tmrPoll->stop();
    // The busy window goes first: the closing boxes are the cashier's to answer, over the grid
    // as it now stands.
    m_busy.reset();
    m_repaints.reset();
    if (m_search->closingTexts()) {
        // For a round trip the outbound list alone decides: without an outbound offer nothing is
        // counted as found, even if returns came in.
        const bool nothing = m_layout == 0 ? m_oneWay.isEmpty() : m_outbound.isEmpty();
        if (nothing)
            showInfo(NothingFoundText);
        if (self && m_search)
            showInfo(SearchDoneText);
        if (!self || !m_search)
            return;
    }
    if (m_layout != 0) {
        // The layout changes first because the refreshes that follow read it. In layout 2 an empty
        // return grid shrinks to its header.
        SetPlaneLayout(2);
        FilterReturnOffers();
        BuildRoundTripSummary();
    }
    // The search must be gone before a booking opens, otherwise payment would leave the search
    // button disabled and a double click would count as a stop.
    m_search.reset();
    resetButton(true);
    // A double click that ended the search opens its booking now.
    if (const std::optional<int> row = std::exchange(m_bookingAfterSearch, std::nullopt))
        openBooking(*row);
}

// Ends a search silently when the form goes away: no closing texts, no summary and no waiting
// booking.
void Tf_pesawat::abandonSearch()
{
    if (!m_search)
        return;
    tmrPoll->stop();
    m_search.reset();
    m_bookingAfterSearch.reset();
    // A poll may still be waiting further up the call stack. The new number makes pollTurn drop
    // its answer even if another search has begun by then.
    ++m_generation;
    m_busy.reset();
    m_repaints.reset();
    resetButton(true);
}
