/*
 * Takes one train booking from entry to its result. The constructor builds the widgets and one
 * group per passenger, so KeretaApi's counts must be set before it runs. Booking gathers the
 * fields into KeretaApi.Passengers and sends them; an accepted, readable answer goes into both
 * KeretaApi and m_booked, and refresh() decides from m_booked which widgets show. From the result,
 * saved seats or the payment button leave with KeretaApi.GoToPayment set, while cancelling leaves
 * with Rejected.
 */
#include "travel/u_KeretaAPIBooking.h"

#include "travel/bookingColumn.h"
#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPISeatMap.h"
#include "travel/u_Seat.h"

#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "host/u_DM.h"

#include "common/programSettings.h"
#include "common/typedText.h"
#include "common/uColors.h"
#include "common/uLoginState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include "platform/uProgramClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

using widgetkit::latin1;
using widgetkit::named;

namespace
{

constexpr char BoxCode[] = "U03:I-TR";
constexpr quint8 PlainNumber = 100;
constexpr int GroupWidth = 570;
constexpr int GroupHeight = 150;
// The group height of 150 plus a gap of 5. It also gives the container its height, so a taller
// group needs a larger step.
constexpr int GroupStep = 155;
constexpr int LabelRight = 155; // the labels end just before their fields
constexpr int PassengerNameLength = 50;
constexpr int IdNumberLength = 20;
constexpr int PassengerPhoneLength = 13;

constexpr char BookingFailedText[] = "PROSES BOOKING MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";

void showBox(const QByteArray &Text)
{
    ShowMessageCode(BoxCode, PlainNumber, Text);
}

// What a field's keys may type: the printable characters it takes and whether backspace, Enter,
// Ctrl+V and Ctrl+X pass. Keys that type nothing (arrows, Delete, Tab) always pass.
class KeyRule : public QObject
{
public:
    enum Kind { Letters, Digits };
    KeyRule(QObject *Parent, Kind Chars, bool Editing) : QObject(Parent), m_chars(Chars), m_editing(Editing) {}

protected:
    // Returning true swallows the key before the field sees it: for Digits an "a" gives true and a
    // "7" gives false. Only key presses are judged, so pasted or program-set text gets past this
    // filter and gather() checks the text again.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        const QString text = static_cast<QKeyEvent *>(Event)->text();
        if (text.isEmpty())
            return false;
        const QChar c = text.at(0);
        // Ctrl+V arrives as 0x16 and Ctrl+X as 0x18. They must be decided here, as the character
        // tests below would swallow them.
        if (c == u'\b' || c == u'\r' || c == QChar(0x16) || c == QChar(0x18))
            return !m_editing;
        if (m_chars == Digits)
            return !(c >= u'0' && c <= u'9');
        return !(c == u' ' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
    }

private:
    Kind m_chars;
    bool m_editing;
};

// The limit cuts pasted and program-set text as well as typed text.
QLineEdit *lineEdit(QWidget *Parent, const QByteArray &Name, int MaxLength)
{
    auto *edit = named(new QLineEdit(Parent), Name.constData());
    edit->setMaxLength(MaxLength);
    return edit;
}

// Right is where the text ends. The label is 170 wide but starts no further left than 2: Right 155
// gives left 2 and width 153, Right 325 gives left 155 and width 170.
QLabel *rightLabel(QWidget *Parent, const char *Text, int Right, int Top)
{
    auto *label = new QLabel(QString::fromLatin1(Text), Parent);
    QFont font = label->font();
    font.setPointSize(8);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int left = std::max(2, Right - 170);
    label->setGeometry(left, Top, Right - left, 21);
    return label;
}

// Pads the number for the widget names, so 0 gives "000" as in txt_nd_000.
QByteArray index3(int I)
{
    return QByteArray::number(I).rightJustified(3, '0');
}

QDateTime dayOf(const QDateEdit *Picker)
{
    return QDateTime(Picker->date(), QTime(0, 0));
}

} // namespace

Tf_KeretaApi_Booking::Tf_KeretaApi_Booking(QWidget *parent) : TTravelDialog(parent)
{
    setObjectName(QStringLiteral("Tf_KeretaApi_Booking"));
    setWindowTitle(QStringLiteral(".:: TIKET KERETA API - PROSES BOOKING ::."));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colorFromTColor(14801612));
    setPalette(colours);
    setAutoFillBackground(true);
    // The controls come first, because FormCreate() puts the passenger groups into the container
    // made there and its refresh() touches widgets of every part.
    buildControls();
    FormCreate();
}

// Lays out a scrolling column above a fixed row of buttons, then connects both. The buttons go
// through guarded(), so a click cannot start a second handler while the first waits in a message
// box or the seat map. The orderer's change handlers are connected directly.
void Tf_KeretaApi_Booking::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const BookingColumn body = addBookingColumn(this, layout, PageHeight, 0);
    scrollBox = body.box;
    wbInfo = body.page;
    QWidget *inside = body.inside;
    QVBoxLayout *column = body.column;

    grpKontak = named(new QGroupBox(QStringLiteral("INFORMASI PEMESAN"), inside), "grpKontak");
    auto *contact = new QGridLayout(grpKontak);
    cbbTitel = named(new QComboBox(grpKontak), "cbbTitel");
    // Must keep the same count and order as the adult groups' titles, since copyToFirstAdult()
    // carries the choice over by index.
    cbbTitel->addItems({"MR", "MRS", "MS"});
    cbbTitel->setCurrentIndex(0);
    txtNamaP = lineEdit(grpKontak, "txtNamaP", OrdererNameLength);
    txtAlamat = lineEdit(grpKontak, "txtAlamat", OrdererEmailLength);
    txtTelepon = lineEdit(grpKontak, "txtTelepon", OrdererPhoneLength);
    dtpTanggalLahir = named(new QDateEdit(grpKontak), "dtpTanggalLahir");
    dtpTanggalLahir->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtpTanggalLahir->setCalendarPopup(true);
    addCaptionRows(contact, grpKontak,
                   {{"TITLE", cbbTitel},
                    {"NAMA LENGKAP", txtNamaP},
                    {"EMAIL", txtAlamat},
                    {"NOMOR TELP/HP", txtTelepon},
                    {"TANGGAL LAHIR", dtpTanggalLahir}});
    column->addWidget(grpKontak);

    // It has no layout: the groups in it are placed by coordinates, so FormCreate() must set its
    // height.
    container = named(new QWidget(inside), "container");
    column->addWidget(container);
    column->addStretch();

    auto *bottom = new QWidget(this);
    auto *buttons = new QHBoxLayout(bottom);
    buttons->addStretch();
    btnPilihKursi = named(new QPushButton(QStringLiteral("&PILIH KURSI"), bottom), "btnPilihKursi");
    btnBayar = named(new QPushButton(QStringLiteral("P&EMBAYARAN"), bottom), "btnBayar");
    btnBooking = named(new QPushButton(QStringLiteral("B&OOKING"), bottom), "btnBooking");
    btnCancel = named(new QPushButton(QStringLiteral("&BATAL"), bottom), "btnCancel");
    for (QPushButton *b : {btnPilihKursi, btnBayar, btnBooking, btnCancel}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
        // could then press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnPilihKursi->hide();
    btnBayar->hide();
    layout->addWidget(bottom);

    connect(txtNamaP, &QLineEdit::textChanged, this, [this] { txtNamaPChange(); });
    connect(txtTelepon, &QLineEdit::textChanged, this, [this] { txtTeleponChange(); });
    connect(dtpTanggalLahir, &QDateEdit::dateChanged, this, [this] { dtpTanggalLahirChange(); });
    connect(cbbTitel, &QComboBox::currentIndexChanged, this, [this] { cbbTitelChange(); });
    connect(btnBooking, &QPushButton::clicked, this, guarded([this] { btnBookingClick(); }));
    connect(btnBayar, &QPushButton::clicked, this, guarded([this] { btnBayarClick(); }));
    connect(btnPilihKursi, &QPushButton::clicked, this,
            guarded([this] { btnPilihKursiClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));

    // Each filter is a child of the field it watches and is deleted with it. The e-mail box has
    // none, since neither kind lets "@" or a dot through.
    txtNamaP->installEventFilter(new KeyRule(txtNamaP, KeyRule::Letters, true));
    txtTelepon->installEventFilter(new KeyRule(txtTelepon, KeyRule::Digits, true));
    const TypedTextReport report = messageBoxReport(BoxCode);
    guardTypedText(txtNamaP, QStringLiteral("NAMA PEMESAN"), report);
    guardTypedText(txtAlamat, QStringLiteral("E-MAIL PEMESAN"), report);
    guardTypedText(txtTelepon, QStringLiteral("NO TELP/HANDPHONE PEMESAN"), report);
}

void Tf_KeretaApi_Booking::FormCreate()
{
    SameAsOrderer = false;
    buildPassengerGroups();
    const int people = int(adults.size() + infants.size());
    // Three adults and one infant make 4 groups and 620 pixels; without passengers the height is
    // 0.
    container->setFixedHeight(people * GroupStep);
    resize(571, 391 + GroupStep);
    refresh();
}

// One loop builds the adults and then the infants, with i giving the place and k the number within
// the kind. With 2 adults and 1 infant, i = 2 is the infant with k = 0: its names end in 000 and
// its group sits at y = 310.
void Tf_KeretaApi_Booking::buildPassengerGroups()
{
    const QDate today = ProgramNow().date();
    const QString defaultPhone =
        programSettings().value(QStringLiteral("Travel/DefaultPassengerPhone")).toString();
    const TypedTextReport report = messageBoxReport(BoxCode);
    // At most four of each kind, so gather() writes no Passengers entry above 8: the orderer at 0
    // and up to eight people after it.
    const int adultCount = std::clamp(KeretaApi.Adults, 0, 4);
    const int infantCount = std::clamp(KeretaApi.Infants, 0, 4);
    for (int i = 0; i < adultCount + infantCount; ++i) {
        const bool adult = i < adultCount;
        const int k = adult ? i : i - adultCount;
        const QByteArray n = index3(k);
        auto *group = new QGroupBox(container);
        group->setGeometry(4, i * GroupStep, GroupWidth - 20, GroupHeight);
        rightLabel(group, "TITLE", LabelRight, 20);
        rightLabel(group, "NAMA LENGKAP", LabelRight, 48);
        auto *title = new QComboBox(group);
        title->setGeometry(160, 20, 120, 21);
        auto *name = lineEdit(group, (adult ? "txt_nd_" : "txt_nb_") + n, PassengerNameLength);
        name->setGeometry(160, 48, 350, 21);
        name->installEventFilter(new KeyRule(name, KeyRule::Letters, false));
        auto *birth = new QDateEdit(group);
        birth->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        birth->setGeometry(160, 104, 120, 21);
        // Hidden but still in use: gather() tests this date and copies it into the record, so each
        // group must be given a fitting one below.
        birth->hide();
        rightLabel(group, "TGL LAHIR", LabelRight, 104)->hide();
        const QString who = QString::fromLatin1(adult ? "PENUMPANG DEWASA KE " : "PENUMPANG BAYI KE ") +
                            QString::number(k + 1);
        guardTypedText(name, "NAMA " + who, report);
        if (adult) {
            named(group, ("grp_d_" + n).constData())->setTitle(who);
            named(title, ("cbx_td_" + n).constData())->addItems({"MR", "MRS", "MISS"});
            rightLabel(group, "NO KTP/SIM/PASSPORT", LabelRight, 76);
            auto *id = lineEdit(group, "txt_kd_" + n, IdNumberLength);
            id->setGeometry(160, 76, 350, 21);
            guardTypedText(id, "NO IDENTITAS DEWASA KE " + QString::number(k + 1), report);
            // The default has to pass the adult age check unseen: 25 years back for the first
            // adult, 28 for the fourth. Only the first adult's date can change later, by taking
            // over the orderer's.
            named(birth, ("dtp_ld_" + n).constData())->setDate(today.addYears(-(25 + k)));
            rightLabel(group, "NO HP", 325, 104);
            auto *phone = lineEdit(group, "txt_hd_" + n, PassengerPhoneLength);
            phone->setGeometry(340, 104, 170, 21);
            phone->setText(defaultPhone);
            phone->installEventFilter(new KeyRule(phone, KeyRule::Digits, true));
            guardTypedText(phone, "NO HP " + who, report);
            adults.append({group, title, name, id, birth, phone});
            // Only the first adult can mirror the orderer. Without adults lbl_cbx1 stays null,
            // which sameAsOrdererClick() tests for.
            if (k == 0) {
                lbl_cbx1 = named(new QCheckBox(QStringLiteral("SAMA DENGAN DATA PEMESAN"), group),
                                 "lbl_cbx1");
                lbl_cbx1->setGeometry(300, 0, 300, 21);
                connect(lbl_cbx1, &QCheckBox::clicked, this, [this] { sameAsOrdererClick(); });
            }
        } else {
            named(group, ("grp_b_" + n).constData())->setTitle(who);
            named(title, ("txt_tb_" + n).constData())->addItems({"MR", "MISS"});
            // Today passes the infant age check for a departure less than three years ahead.
            named(birth, ("dtp_lb_" + n).constData())->setDate(today);
            infants.append({group, title, name, birth});
        }
        title->setCurrentIndex(0);
    }
}

// --- The orderer as the first adult ----------------------------------------------------------

void Tf_KeretaApi_Booking::copyToFirstAdult()
{
    // Without the tick nothing is touched and the adult's own entries stand. With it all four
    // values are copied at each change, so the change handlers need not say which field changed.
    if (!SameAsOrderer || adults.isEmpty())
        return;
    const AdultGroup &first = adults.first();
    first.name->setText(txtNamaP->text());
    first.phone->setText(txtTelepon->text());
    first.birth->setDate(dtpTanggalLahir->date());
    // By position: "MS" is "MISS" there.
    first.title->setCurrentIndex(cbbTitel->currentIndex());
}

// Ticking copies first and then locks the four fields, so that they follow the orderer's alone.
// Unticking unlocks them and leaves the copied values in place. The identity number is not copied
// and stays open for typing.
void Tf_KeretaApi_Booking::sameAsOrdererClick()
{
    if (!lbl_cbx1 || adults.isEmpty())
        return;
    SameAsOrderer = lbl_cbx1->isChecked();
    copyToFirstAdult();
    const AdultGroup &first = adults.first();
    for (QWidget *w : {static_cast<QWidget *>(first.name), static_cast<QWidget *>(first.phone),
                       static_cast<QWidget *>(first.birth), static_cast<QWidget *>(first.title)})
        w->setEnabled(!SameAsOrderer);
}

void Tf_KeretaApi_Booking::txtNamaPChange()
{
    copyToFirstAdult();
}

void Tf_KeretaApi_Booking::txtTeleponChange()
{
    copyToFirstAdult();
}

void Tf_KeretaApi_Booking::dtpTanggalLahirChange()
{
    copyToFirstAdult();
}

void Tf_KeretaApi_Booking::cbbTitelChange()
{
    copyToFirstAdult();
}

// --- Booking -----------------------------------------------------------------------------------

bool Tf_KeretaApi_Booking::gather()
{
    // True means the field is empty, and that the focus has already moved there and the message
    // has been shown. Text of blanks alone counts as filled.
    const auto empty = [](QLineEdit *Edit, const QByteArray &Text) {
        if (!Edit->text().isEmpty())
            return false;
        Edit->setFocus();
        showBox(Text);
        return true;
    };
    // The chain stops at the first empty field, so the user gets one message at a time, in the
    // order of the form.
    if (empty(txtNamaP, "NAMA PEMESAN MASIH KOSONG") ||
        empty(txtAlamat, "E-MAIL PEMESAN MASIH KOSONG") ||
        empty(txtTelepon, "NO TELP/HANDPHONE PEMESAN MASIH KOSONG"))
        return false;
    for (int i = 0; i < adults.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        if (empty(adults[i].name, "NAMA PENUMPANG DEWASA KE " + n + " MASIH KOSONG") ||
            empty(adults[i].id, "NO IDENTITAS DEWASA KE " + n + " MASIH KOSONG"))
            return false;
    }
    // A missing infant's name fails the booking, but the entries are still gathered.
    bool failed = false;
    for (int i = 0; i < infants.size(); ++i) {
        if (empty(infants[i].name, "NAMA PENUMPANG BAYI KE " + QByteArray::number(i + 1) +
                                       " MASIH KOSONG")) {
            failed = true;
            break;
        }
    }

    TKeretaPenumpang &orderer = KeretaApi.Passengers[0];
    // Starting from a blank entry leaves no earlier value in the members that are not set below,
    // such as IdNumber.
    orderer = TKeretaPenumpang();
    orderer.Title = cbbTitel->currentText().toLatin1();
    orderer.Name = latin1(txtNamaP);
    orderer.BirthDate = dayOf(dtpTanggalLahir);
    orderer.Phone = latin1(txtTelepon);
    orderer.Email = latin1(txtAlamat);
    orderer.Kind = 0;
    // Three years before departure, the day both age checks compare with. For a departure on
    // 10-06-2025 it is 10-06-2022: an adult born on 11-06-2022 passes and one born on 12-06-2022
    // is refused.
    const QDate limit = KeretaApi.DepartDate.date().addYears(-3);
    for (int i = 0; i < adults.size(); ++i) {
        const AdultGroup &g = adults.at(i);
        if (limit < g.birth->date().addDays(-1)) {
            showBox("USIA PENUMPANG DEWASA MINIMAL 3 TAHUN");
            // Ends only the adults' loop. The infants are still checked, so a second message can
            // follow.
            failed = true;
            break;
        }
        TKeretaPenumpang &p = KeretaApi.Passengers[1 + i];
        p.Title = g.title->currentText().toLatin1();
        p.Name = latin1(g.name);
        p.BirthDate = dayOf(g.birth);
        p.IdNumber = latin1(g.id);
        p.Phone = latin1(g.phone);
        p.Kind = 1;
    }
    for (int i = 0; i < infants.size(); ++i) {
        const InfantGroup &g = infants.at(i);
        // With the limit at 10-06-2022, an infant born on 11-06-2022 passes and one born on
        // 10-06-2022 is refused.
        if (limit > g.birth->date().addDays(-1)) {
            showBox("USIA PENUMPANG BAYI TIDAK BOLEH LEBIH 3 TAHUN");
            failed = true;
            break;
        }
        // Infants follow the last adult: with 2 adults the first infant is entry 3.
        TKeretaPenumpang &p = KeretaApi.Passengers[1 + adults.size() + i];
        p.Title = g.title->currentText().toLatin1();
        p.Name = latin1(g.name);
        p.BirthDate = dayOf(g.birth);
        // An infant's group has neither field, so whatever the entry held before is removed.
        p.IdNumber.clear();
        p.Phone.clear();
        p.Kind = 2;
    }
    // KeretaApi may be partly filled by now, but nothing has been sent, and the next attempt
    // writes the entries again.
    if (failed)
        return false;

    // Text that reached a field another way: the layout's separators would shift the data.
    QList<TypedField> typed{{txtNamaP, QStringLiteral("NAMA PEMESAN")},
                            {txtAlamat, QStringLiteral("E-MAIL PEMESAN")},
                            {txtTelepon, QStringLiteral("NO TELP/HANDPHONE PEMESAN")}};
    for (int i = 0; i < adults.size(); ++i) {
        const QString n = QString::number(i + 1);
        typed.append({adults[i].name, "NAMA PENUMPANG DEWASA KE " + n});
        typed.append({adults[i].id, "NO IDENTITAS DEWASA KE " + n});
        typed.append({adults[i].phone, "NO HP PENUMPANG DEWASA KE " + n});
    }
    for (int i = 0; i < infants.size(); ++i)
        typed.append({infants[i].name, "NAMA PENUMPANG BAYI KE " + QString::number(i + 1)});
    return checkTypedText(typed, messageBoxReport(BoxCode));
}

void Tf_KeretaApi_Booking::btnBookingClick()
{
    if (!gather())
        return;
    // Used here only for the log line, which takes the part before the first "#" and the total
    // length.
    const QByteArray data = bookingRequest120(KeretaApi);
    // Names, numbers, dates, phones and the e-mail stay out of the clear debug log.
    LogActivity("DEBUG booking 02 " + data.split('#').value(0) + " length " +
                QByteArray::number(data.size()));
    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).book(PaymentPointId, KeretaApi);
    // The form stays in its entry stage, so the user can change the fields and try again.
    if (result.refused()) {
        showBox(result.text);
        return;
    }
    // Field 62 is read only from an accepted step. Every other outcome becomes an empty answer, so
    // m_booked is not set by a failure.
    const std::optional<TBookingAnswer> answer =
        result.accepted() ? readBookingAnswer(result.answer.field(62)) : std::nullopt;
    if (!answer) {
        // No answer, a cut one, or an id that could be neither paid nor cancelled.
        showBox(BookingFailedText);
        return;
    }
    // Must come before the page is built, because bookingResultHtml() is given the record too, and
    // the seat, payment and cancel steps go on from KeretaApi.
    applyBookingAnswer(KeretaApi, *answer);
    m_booked = answer;
    m_page = bookingResultHtml(KeretaApi, *answer);
    // With m_booked set this hides the entry fields and the booking button, so the same form
    // cannot book twice.
    refresh();
}

void Tf_KeretaApi_Booking::btnPilihKursiClick()
{
    // Cleared first so that the tests below see only what this map does; ResetTrainBooking()
    // carries the flag over from an earlier booking.
    KeretaApi.SeatsSaved = false;
    QByteArray text;
    if (!FetchSeatFile(true, text))
        return;
    {
        // When exec() returns normally, the map is destroyed at the end of this block, before this
        // form closes.
        Tf_KeretaApiSeatMap map(this);
        map.setLeg(text, SeatJourneyText(true));
        try {
            map.exec();
        } catch (...) {
            // Seats the host has saved go on to the payment however the map ended.
            if (KeretaApi.SeatsSaved)
                btnBayarClick();
            throw;
        }
    }
    if (KeretaApi.SeatsSaved)
        btnBayarClick();
}

void Tf_KeretaApi_Booking::btnBayarClick()
{
    // The flag is in the shared record, so it outlasts this form.
    KeretaApi.GoToPayment = true;
    leave(Accepted);
}

// Reached in both stages, as btnCancel is the one button refresh() never hides. The form closes
// with Rejected whatever the step answers.
void Tf_KeretaApi_Booking::btnCancelClick()
{
    TransactionCore core(dmPorts());
    TrainBookingSteps(core).cancel(KeretaApi); // its answer is only logged
    leave(Rejected);
}

// --- Showing -----------------------------------------------------------------------------------

void Tf_KeretaApi_Booking::showPage(const QByteArray &Html)
{
    m_page = Html;
    refresh();
}

// Works from m_page and m_booked alone, so it can be repeated at any time. A booking grows the
// page from 177 to 252 pixels while the entry fields are hidden.
void Tf_KeretaApi_Booking::refresh()
{
    TDM::ShowHtml(wbInfo, m_page);
    const bool booked = m_booked.has_value();
    wbInfo->setFixedHeight(PageHeight + (booked ? ResultGrowth : 0));
    grpKontak->setVisible(!booked);
    container->setVisible(!booked);
    btnBooking->setVisible(!booked);
    btnPilihKursi->setVisible(booked);
    btnBayar->setVisible(booked);
}
