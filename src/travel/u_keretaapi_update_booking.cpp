/*
 * Collects the passengers for a train booking and sends them to the host as the second booking.
 * Each one goes from the entry fields through checkPassenger() into a slot of m_passengers, and
 * refresh() redraws the grids from there; the grids are never the source of the data. Insured
 * passengers are also appended to the shared InsuredPassengers, from which the payment screen
 * works out the premiums. setBookingAnswer() has to come before "B&ooking", because the booking
 * data is read from that first answer. An accepted answer leads through the insurance offer to the
 * payment screen.
 */
#include "travel/u_keretaapi_update_booking.h"

#include "travel/oldTrainLink.h"
#include "travel/u_asuransiConfirm.h"
#include "travel/u_keretaApi.h"
#include "travel/u_keretaapi_payment.h"

#include "shell/formHost.h"

#include "host/u_DM.h"

#include "shell/widgetKit.h"

#include "common/typedText.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "products/travelInsurance.h"

#include "platform/uProgramClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTcpSocket>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{

constexpr char InfoCode[] = "U03:I-TR";
constexpr char QuestionCode[] = "U03:C-DB";
constexpr quint8 PlainNumber = 100;
constexpr quint8 CancelQuestion = 41;

void showInfo(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, PlainNumber, Text);
}

// The characters an edit takes, in upper case when Upper.
class KeyRule : public QRegularExpressionValidator
{
public:
    KeyRule(const QString &Allowed, bool Upper, QObject *Parent)
        : QRegularExpressionValidator(QRegularExpression(Allowed), Parent), m_upper(Upper)
    {
    }
    // Input is changed in place before it is matched, so small letters pass a pattern that lists
    // only capitals: "budi" becomes "BUDI", fits [A-Z0-9 ]* and appears that way in the edit.
    State validate(QString &Input, int &Pos) const override
    {
        if (m_upper)
            Input = Input.toUpper();
        return QRegularExpressionValidator::validate(Input, Pos);
    }

private:
    bool m_upper;
};

// One row per passenger slot, so a row number is also a slot number; btnHapusClick() relies on
// that. Cells cannot be edited, as a change typed there would not reach m_passengers.
QTableWidget *grid(QWidget *Parent, const char *Name, const QStringList &Columns)
{
    auto *g = named(new QTableWidget(PassengerSlots, int(Columns.size()), Parent), Name);
    g->setHorizontalHeaderLabels(Columns);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 35);
    g->setColumnWidth(1, 220);
    return g;
}

// The fifth of March 1990 gives "1990-03-05"; an invalid date gives an empty cell.
QByteArray dashed(const QDate &Date)
{
    return Date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

} // namespace

// The controls come first: FormCreate() calls refresh(), which writes into both grids and the
// hidden trace memo.
Tf_kai_update_book::Tf_kai_update_book(QWidget *parent) : TWorkForm(parent)
{
    setObjectName(QStringLiteral("Tf_kai_update_book"));
    setWindowTitle(QStringLiteral("INPUT INFORMASI DATA PENUMPANG"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    // The form leaves through "&Batal Booking" or the booking, not "&TUTUP".
    closeButton()->setVisible(false);
    resize(900, 560);
    buildControls();
    FormCreate();
}

void Tf_kai_update_book::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 8);
    lblJudul = named(new QLabel(QStringLiteral(".:: Informasi Data Penumpang ::."), this), "lblJudul");
    QFont titleFont(QStringLiteral("Tahoma"), 10);
    titleFont.setBold(true);
    lblJudul->setFont(titleFont);
    layout->addWidget(lblJudul);

    auto *entries = new QGridLayout;
    layout->addLayout(entries);
    cmbUsia = named(new QComboBox(this), "cmbUsia");
    // kind() reads the choice by position, 0 for adult and 1 for infant, so the order of these
    // items must match it.
    cmbUsia->addItems({QStringLiteral("DEWASA"), QStringLiteral("BAYI")});
    // Qt selects the first item when an empty combo box is filled; -1 takes that back, so the
    // cashier has to choose. It happens before the connect because cmbUsiaChange() touches widgets
    // that are not built yet.
    cmbUsia->setCurrentIndex(-1);
    connect(cmbUsia, &QComboBox::currentIndexChanged, this, [this] { cmbUsiaChange(); });
    txtNama = named(new QLineEdit(this), "txtNama");
    txtNama->setMaxLength(30);
    txtNama->setValidator(new KeyRule(QStringLiteral("[A-Z0-9 ]*"), true, txtNama));
    dtBirth = named(new QDateEdit(this), "dtBirth");
    dtBirth->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtBirth->setCalendarPopup(true);
    txtTelp = named(new QLineEdit(this), "txtTelp");
    txtTelp->setMaxLength(15);
    keepDigitsOnly(txtTelp);
    txtID = named(new QLineEdit(this), "txtID");
    txtID->setMaxLength(16);
    txtID->setValidator(new KeyRule(QStringLiteral("[A-Z0-9 ./_-]*"), true, txtID));
    const TypedTextReport report = messageBoxReport(QByteArray(InfoCode));
    guardTypedText(txtNama, QStringLiteral("Nama"), report);
    guardTypedText(txtTelp, QStringLiteral("No.Telp"), report);
    guardTypedText(txtID, QStringLiteral("No.ID"), report);
    isAsuransi = named(new QCheckBox(QStringLiteral("Asuransi"), this), "isAsuransi");
    // Never shown to the cashier: FormShow() sets it, and dxButton2Click() reads it as the flag
    // for insuring a passenger.
    isAsuransi->setVisible(false);
    dxButton2 = named(new QPushButton(QStringLiteral("T&ambah"), this), "dxButton2");
    dxButton2->setDefault(true);
    dxButton2->setAutoDefault(true);
    connect(dxButton2, &QPushButton::clicked, this, guarded([this] { dxButton2Click(); }));
    // Enter in an entry adds the passenger, as the default button does.
    for (QLineEdit *edit : {txtNama, txtTelp, txtID})
        connect(edit, &QLineEdit::returnPressed, this, guarded([this] { dxButton2Click(); }));

    lblTelp = new QLabel(QStringLiteral("No.Telp"), this);
    lblID = new QLabel(QStringLiteral("No.ID"), this);
    entries->addWidget(new QLabel(QStringLiteral("Kriteria"), this), 0, 0);
    entries->addWidget(cmbUsia, 0, 1);
    entries->addWidget(new QLabel(QStringLiteral("Nama"), this), 0, 2);
    entries->addWidget(txtNama, 0, 3);
    entries->addWidget(new QLabel(QStringLiteral("Tgl Lahir"), this), 0, 4);
    entries->addWidget(dtBirth, 0, 5);
    entries->addWidget(lblTelp, 1, 0);
    entries->addWidget(txtTelp, 1, 1);
    entries->addWidget(lblID, 1, 2);
    entries->addWidget(txtID, 1, 3);
    entries->addWidget(dxButton2, 1, 5);
    entries->setColumnStretch(3, 1);

    GridDewasa = grid(this, "GridDewasa",
                      {"NO", "NAMA DEWASA", "TGL LAHIR", "NO TELP", "NO IDENTITAS"});
    GridBayi = grid(this, "GridBayi", {"NO", "NAMA BAYI", "TGL LAHIR"});
    GridBayi->setEnabled(false);
    GridAnak = grid(this, "GridAnak", {"NO", "NAMA ANAK", "TGL LAHIR"});
    // Kept hidden, and refresh() does not fill it; the form handles adults and infants only.
    GridAnak->setVisible(false);
    layout->addWidget(GridDewasa, 1);
    layout->addWidget(GridBayi, 1);

    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVisible(false);
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setVisible(false);

    auto *bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    auto *notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("Kriteria Umur :"), this));
    notes->addWidget(new QLabel(QStringLiteral("- Bayi ( Dibawah 3 Tahun )"), this));
    notes->addWidget(new QLabel(QStringLiteral("- Dewasa ( 3 TAHUN KE ATAS )"), this));
    bottom->addLayout(notes);
    bottom->addStretch();
    btnHapus = named(new QPushButton(QStringLiteral("&Hapus"), this), "btnHapus");
    // Its shortcut letter is the same as that of btnHapusAll. While this button is hidden, Alt+H
    // belongs to the other one.
    btnHapus->setVisible(false);
    btnHapusAll = named(new QPushButton(QStringLiteral("&Hapus Semua"), this), "btnHapusAll");
    btnBatal = named(new QPushButton(QStringLiteral("&Batal Booking"), this), "btnBatal");
    btnBooking = named(new QPushButton(QStringLiteral("B&ooking"), this), "btnBooking");
    for (QPushButton *button : {btnHapus, btnHapusAll, btnBatal, btnBooking})
        bottom->addWidget(button, 0, Qt::AlignBottom);
    connect(btnHapus, &QPushButton::clicked, this, guarded([this] { btnHapusClick(); }));
    connect(btnHapusAll, &QPushButton::clicked, this, guarded([this] { btnHapusAllClick(); }));
    connect(btnBatal, &QPushButton::clicked, this, guarded([this] { btnBatalClick(); }));
    connect(btnBooking, &QPushButton::clicked, this, guarded([this] { btnBookingClick(); }));
}

// m_firstAnswer is what the booking is built from. The memo holds a text copy that is not read
// back.
void Tf_kai_update_book::setBookingAnswer(const QByteArray &Answer)
{
    m_firstAnswer = Answer;
    Memo1->setPlainText(QString::fromLatin1(Answer));
}

void Tf_kai_update_book::FormCreate()
{
    setFooterVisible(false);
    cntHeaderPaint();
    refresh();
}

void Tf_kai_update_book::cntHeaderPaint()
{
    setTitle(QStringLiteral("Pemesanan Tiket Kereta Api"));
}

void Tf_kai_update_book::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    FormShow();
}

void Tf_kai_update_book::closeEvent(QCloseEvent *event)
{
    TWorkForm::closeEvent(event);
    setFooterVisible(true);
}

// Runs at each show, so the birth date goes back to twenty years before today and the insurance
// flag is worked out afresh. The flag needs both the older train flow's position in InsuranceMask
// and a departure that passes departsAfterOneDay().
void Tf_kai_update_book::FormShow()
{
    setFooterVisible(false);
    const QDateTime now = ProgramNow();
    dtBirth->setDate(now.date().addYears(-20));
    isAsuransi->setChecked(
        insuranceEnabled(InsuranceMask, InsuranceMaskPosition::OlderTrain) &&
        departsAfterOneDay(TravelDepartureDate.date(), TravelDepartureTime, now));
    txtNama->setFocus();
}

// Nothing chosen is index -1 and gives None, which the callers must stop before they use it to
// pick a passenger list.
PassengerKind Tf_kai_update_book::kind() const
{
    switch (cmbUsia->currentIndex()) {
    case 0:
        return PassengerKind::Adult;
    case 1:
        return PassengerKind::Infant;
    default:
        return PassengerKind::None;
    }
}

// Phone and identity number are open for adults only. With nothing chosen both grids are disabled.
// The typed text is cleared so that it does not carry over to a passenger of the other kind.
void Tf_kai_update_book::cmbUsiaChange()
{
    const bool adult = kind() == PassengerKind::Adult;
    for (QWidget *w : {static_cast<QWidget *>(txtTelp), static_cast<QWidget *>(txtID),
                       static_cast<QWidget *>(lblTelp), static_cast<QWidget *>(lblID),
                       static_cast<QWidget *>(GridDewasa)})
        w->setEnabled(adult);
    GridBayi->setEnabled(kind() == PassengerKind::Infant);
    txtNama->clear();
    txtTelp->clear();
    txtID->clear();
}

// The birth date and the chosen kind stay, ready for the next passenger.
void Tf_kai_update_book::reset_form()
{
    txtNama->clear();
    txtTelp->clear();
    txtID->clear();
    txtNama->setFocus();
}

void Tf_kai_update_book::refresh()
{
    // value() gives an empty array past the end of the list, so an empty list blanks the whole row
    // and a removed passenger disappears. setItem() takes ownership of the new item and deletes
    // the one it replaces.
    const auto put = [](QTableWidget *Grid, int Row, const QByteArrayList &Cells) {
        for (int column = 0; column < Grid->columnCount(); ++column) {
            auto *item = new QTableWidgetItem(QString::fromLatin1(Cells.value(column)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            Grid->setItem(Row, column, item);
        }
    };
    // Slot 0 is shown as number 1. An empty slot leaves its row blank and the passengers below do
    // not move up.
    for (int slot = 0; slot < PassengerSlots; ++slot) {
        const std::optional<TPassenger> &a = m_passengers.adults[slot];
        put(GridDewasa, slot,
            a ? QByteArrayList{QByteArray::number(slot + 1), a->name, dashed(a->birth), a->phone,
                               a->id}
              : QByteArrayList{});
        const std::optional<TPassenger> &i = m_passengers.infants[slot];
        put(GridBayi, slot,
            i ? QByteArrayList{QByteArray::number(slot + 1), i->name, dashed(i->birth)}
              : QByteArrayList{});
    }
    Memo2->setPlainText(QString::fromLatin1(m_trace.join('\n')));
}

// An occupied slot is overwritten without asking; dxButton2Click() passes a free one. None and
// slots outside 0 to PassengerSlots - 1 are ignored.
void Tf_kai_update_book::insert_data(PassengerKind Kind, int Slot, const TPassenger &Passenger)
{
    if (Kind == PassengerKind::None || Slot < 0 || Slot >= PassengerSlots)
        return;
    m_passengers.of(Kind)[Slot] = Passenger;
    refresh();
}

// Adds one passenger: the typed text is checked first, then the passenger against the rules and
// the list so far. Either failure leaves the entries as typed, so the cashier can correct them.
void Tf_kai_update_book::dxButton2Click()
{
    const TypedTextReport report = messageBoxReport(QByteArray(InfoCode));
    if (!checkTypedText({{txtNama, QStringLiteral("Nama")},
                         {txtTelp, QStringLiteral("No.Telp")},
                         {txtID, QStringLiteral("No.ID")}},
                        report))
        return;
    const PassengerKind k = kind();
    TPassenger passenger;
    passenger.name = txtNama->text().toLatin1().trimmed();
    passenger.birth = dtBirth->date();
    // For an infant both stay empty, in the list as well as in an insurance entry.
    if (k == PassengerKind::Adult) {
        passenger.phone = txtTelp->text().toLatin1().trimmed();
        passenger.id = txtID->text().toLatin1().trimmed();
    }
    if (const auto refusal = checkPassenger(k, passenger, ProgramNow().date(), m_passengers)) {
        // The focus goes to the field the refusal names; anything other than birth date or
        // identity number falls to the name.
        showInfo(refusal->text);
        using Focus = TAddRefusal::Focus;
        (refusal->focus == Focus::Birth ? static_cast<QWidget *>(dtBirth)
         : refusal->focus == Focus::Id  ? static_cast<QWidget *>(txtID)
                                        : static_cast<QWidget *>(txtNama))
            ->setFocus();
        return;
    }
    const std::optional<int> slot = m_passengers.freeSlot(k);
    // Returns before the insurance entry is appended, so no premium is charged for a passenger who
    // found no slot.
    if (k == PassengerKind::None || !slot)
        return;
    const QDate travel = TravelDepartureDate.date();
    // The flag covers the flow and the departure, insurable() the passenger, judged by birth date
    // and travel date. Someone who fails is still added to the booking, only without an insurance
    // entry.
    if (isAsuransi->isChecked() && insurable(passenger.birth, travel))
        InsuredPassengers += insuranceEntry({passenger.name, passenger.id, passenger.birth, travel,
                                             passenger.phone, TravelRouteText,
                                             TravelDepartureTime});
    insert_data(k, *slot, passenger);
    reset_form();
}

void Tf_kai_update_book::btnHapusClick()
{
    const PassengerKind k = kind();
    QTableWidget *shown = k == PassengerKind::Infant ? GridBayi : GridDewasa;
    // currentRow() is -1 when no row is current, and then no passenger is removed.
    const int row = shown->currentRow();
    if (k != PassengerKind::None && row >= 0 && row < PassengerSlots)
        m_passengers.of(k)[row].reset();
    // The entries of the others go too: they are not told apart.
    InsuredPassengers.clear();
    refresh();
}

void Tf_kai_update_book::btnHapusAllClick()
{
    m_passengers.clear();
    InsuredPassengers.clear();
    reset_form();
    refresh();
}

void Tf_kai_update_book::btnBatalClick()
{
    // Any reply but Ya keeps the form with its passengers and their insurance entries.
    if (ShowMessageCode(QuestionCode, CancelQuestion, QByteArray()) != MessageButton::Ya)
        return;
    InsuredPassengers.clear();
    tutup();
}

void Tf_kai_update_book::tutup()
{
    close();
    if (Tf_kai *search = oldTrainSearchForm())
        search->showAgain();
}

QByteArray Tf_kai_update_book::create_bit47() const
{
    // The leading :: picks the free function; without it the call would find this method again and
    // not match its parameters.
    return ::create_bit47(m_passengers);
}

std::optional<QByteArray> Tf_kai_update_book::create_bit48() const
{
    // The stored answer lacks its two exchange characters. "XX" fills their place, so the text
    // that was at position 0 is back at position 2, where THostAnswer is given it elsewhere.
    const std::optional<TFirstBooking> first = readFirstBooking(THostAnswer("XX" + m_firstAnswer));
    if (!first)
        return std::nullopt;
    return ::create_bit48(*first);
}

// Sends the second booking and sorts the result. An unreadable first answer ends in the search
// form; no answer or a refusal shows a text and keeps this form with its passengers; acceptance
// goes on to the payment screen.
void Tf_kai_update_book::btnBookingClick()
{
    const QPointer<Tf_kai_update_book> self(this);
    const std::optional<TFirstBooking> first = readFirstBooking(THostAnswer("XX" + m_firstAnswer));
    if (!first) {
        showInfo(IncompleteBookingText);
        tutup();
        return;
    }
    // Fields 120 and 4 are passed on from the first booking together with field 48; only the
    // passenger data is new.
    const TStepResult result = oldTrainSteps().SendTrainBooking(
        ::create_bit48(*first), create_bit47(), first->field120, first->field4);
    // The form may have been destroyed during the exchange, so no member is touched before this
    // check.
    if (!self)
        return;
    // Added before the answer is judged, so refused and empty answers show up in the trace too.
    m_trace.append(result.answer.body());
    refresh();
    // Stands before the refusal check, because an empty answer has no field 62 to take a text
    // from.
    if (result.noAnswer() || result.answer.body().trimmed().isEmpty()) {
        showInfo(NoBookingAnswerText);
        return;
    }
    if (!result.accepted()) {
        // abort() closes the socket at once and drops whatever is still waiting to be sent.
        dataModule().cliSock->abort();
        showInfo(refusalText(result.answer.field(62), InquiryTroubleText));
        return;
    }
    if (!InsuredPassengers.trimmed().isEmpty()) {
        // Skips the first 7 characters, takes up to 10 and trims the padding. A field of 7
        // characters or fewer gives an empty text.
        const QByteArray field48 = result.answer.field(48);
        showInsuranceOffer(field48.mid(7, 10).trimmed(), OfferLabelOlderTrain, this);
        if (!self)
            return;
    }
    toPayment(result.answer.body());
}

// InsuredPassengers is left filled on purpose, unlike in btnBatalClick(): the payment screen
// counts its entries for the premiums.
void Tf_kai_update_book::toPayment(const QByteArray &Answer)
{
    close();
    auto *payment = new Tf_kai_payment(parentWidget(), Answer);
    // The payment form deletes itself once closed; nothing here keeps a pointer to it.
    payment->setAttribute(Qt::WA_DeleteOnClose);
    placeFollowUpForm(payment);
}
