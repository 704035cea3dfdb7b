/*
 * Collects the orderer's and the passengers' data for one chosen flight offer, checks it and sends
 * the booking to the plane host. The constructor builds the contact box and one group per
 * passenger kind, and the booking button then runs the typed-text check, gather, a question and
 * the host step in that order. gather turns the fields into text lines for the request and adds
 * the insured passengers to the shared InsuredPassengers text, which the payment form reads later.
 * The shared travel values, such as TravelDepartureTime, must be set before the form is created,
 * because they decide the insurance boxes while the groups are built. An accepted booking replaces
 * the stored offer answer with the host's answer, so the opener can go on from it.
 */
#include "travel/u_pesawat_order.h"

#include "travel/bookingColumn.h"
#include "travel/u_pesawat.h"

#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "products/planeSearch.h"
#include "products/travelInsurance.h"

#include "common/typedText.h"
#include "common/uColors.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QVBoxLayout>

using widgetkit::latin1;
using widgetkit::named;

namespace
{

constexpr char BoxCode[] = "U03:I-TR";
constexpr char QuestionCode[] = "U03:C-DB";
constexpr quint8 PlainNumber = 100;
constexpr quint8 BookQuestion = 40;
constexpr quint8 CancelQuestion = 41;
constexpr int NameLength = 30;
constexpr int EmailLength = 50;
constexpr int OrdererPhoneLength = 15;
constexpr int IdLength = 20;
constexpr int PhoneLength = 14;
// Used twice: as the height of the summary page in the column and as its share of the window
// height in FormShow. The two must stay the same value.
constexpr int PageHeight = 150;
constexpr int MaxHeight = 518;

void showBox(const QByteArray &Text)
{
    ShowMessageCode(BoxCode, PlainNumber, Text);
}

// What differs between the passenger kinds: the start of the control names, the word in the group
// title, the titles to choose from, the caption of the identity field and the age, in months, that
// the birth date starts from.
struct KindSpec {
    const char *prefix;
    const char *word;
    QStringList titles;
    const char *idLabel;
    int birthMonths;
};

// The months give a starting date only: 660 is 55 years, 84 is 7 years and 7 is seven months
// before the departure. Whether an age is accepted is decided by ageAccepted in gather.
KindSpec specOf(PlanePassengerKind Kind)
{
    switch (Kind) {
    case PlanePassengerKind::Adult: return {"dws", "Dewasa", {"MR", "MRS", "MS"}, "KTP/SIM/PASPOR", 660};
    case PlanePassengerKind::Child: return {"ank", "Anak", {"MSTR", "MISS"}, "NIS/NISN", 84};
    case PlanePassengerKind::Infant: return {"byi", "Bayi", {"INF"}, "NO. ORTU/WALI", 7};
    }
    return {};
}

// Letters and digits are compared with their ASCII ranges, so an accented letter is refused in a
// name. The e-mail kind works the other way round: it lets through whatever is not an apostrophe.
bool allowedKey(PassengerKeys Keys, QChar C)
{
    const bool letter = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
    const bool digit = C >= u'0' && C <= u'9';
    switch (Keys) {
    case PassengerKeys::Name: return letter || C == u'.' || C == u',' || C == u'`' || C == u' ';
    case PassengerKeys::Digits: return digit || C == u'.' || C == u'-';
    case PassengerKeys::Identity: return letter || digit || C == u' ' || C == u'.' || C == u',';
    case PassengerKeys::Email: return C != u'\'';
    }
    return false;
}

// The next control that takes the focus by Tab, past the field's own inner widgets.
void SendTabKey(QWidget *Field)
{
    // The focus chain is a ring, so coming back to Field ends the walk when nothing else can take
    // the focus. Controls hidden on purpose, such as the insurance boxes, fail the isVisibleTo
    // test and are stepped over.
    QWidget *next = Field->nextInFocusChain();
    while (next && next != Field &&
           (Field->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
            !next->isVisibleTo(Field->window()) || !next->isEnabled()))
        next = next->nextInFocusChain();
    if (next && next != Field)
        next->setFocus(Qt::TabFocusReason);
}

// Every key typed in a passenger field: true when the key is dropped.
bool FilterPassengerKey(QObject *Watched, QKeyEvent *Key, PassengerKeys Keys)
{
    auto *field = qobject_cast<QWidget *>(Watched);
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
        if (field)
            SendTabKey(field);
        // Enter is reported as handled even when there is no next control, so neither the field
        // nor the window around it acts on it.
        return true;
    }
    // Null for the date pickers and title boxes, which share this filter. They get the character
    // check, but not the select-all and upper-case handling below.
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    if (Key->matches(QKeySequence::SelectAll) && edit) {
        edit->selectAll();
        return true;
    }
    const QString text = Key->text();
    // Keys that carry no text, such as the arrows, go on to the widget untouched.
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    const ushort code = c.unicode();
    // Control characters have the letter's place in the alphabet as their code, so Ctrl+C arrives
    // as 3 and Ctrl+V as 22. They must pass before allowedKey, which would drop them for the name,
    // digit and identity kinds.
    if (code == 1 || code == 3 || code == 8 || code == 22 || code == 24)
        return false;
    if (!allowedKey(Keys, c))
        return true;
    if (c >= u'a' && c <= u'z' && edit && edit->property("Tag").toInt() != 1) {
        // The capital goes in through insert, which replaces a selection and respects the maximum
        // length. The key itself is then dropped, or typing "b" would give "Bb".
        edit->insert(QString(c.toUpper()));
        return true;
    }
    return false;
}

// Remembers the key kind of one field and hands its key presses to FilterPassengerKey; other
// events take the normal way.
class PassengerKeyFilter : public QObject
{
public:
    PassengerKeyFilter(QObject *Parent, PassengerKeys Keys) : QObject(Parent), m_keys(Keys) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        return FilterPassengerKey(Watched, static_cast<QKeyEvent *>(Event), m_keys);
    }

private:
    PassengerKeys m_keys;
};

QLineEdit *lineEdit(QWidget *Parent, const QByteArray &Name, int MaxLength, PassengerKeys Keys)
{
    auto *edit = named(new QLineEdit(Parent), Name.constData());
    edit->setMaxLength(MaxLength);
    attachPassengerKeys(edit, Keys);
    return edit;
}

QDateEdit *datePicker(QWidget *Parent, const QByteArray &Name)
{
    auto *picker = named(new QDateEdit(Parent), Name.constData());
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    picker->setCalendarPopup(true);
    // The digit kind also lets "-" through, which the dd-MM-yyyy format uses as its separator.
    attachPassengerKeys(picker, PassengerKeys::Digits);
    return picker;
}

QByteArray comboText(const QComboBox *Box)
{
    return Box->currentText().toLatin1();
}

} // namespace

void attachPassengerKeys(QWidget *Field, PassengerKeys Keys)
{
    // The filter is a child of the field and is deleted with it, so callers have nothing to keep
    // or free.
    Field->installEventFilter(new PassengerKeyFilter(Field, Keys));
}

// The controls must exist before the page is shown and the groups are built, since the groups go
// into the container made by buildControls. The departure date is kept because the starting birth
// dates and the later age checks are both counted from it.
Tf_pesawat_order::Tf_pesawat_order(QWidget *parent, const QByteArray &OfferAnswer,
                                   const QByteArray &Page, const QDate &Departure, int Adults,
                                   int Children, int Infants)
    : TTravelDialog(parent), m_offerAnswer(OfferAnswer), m_departure(Departure)
{
    setObjectName(QStringLiteral("Tf_pesawat_order"));
    setWindowTitle(QStringLiteral(".:: TIKET PESAWAT - PROSES BOOKING ::."));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colorFromTColor(14801612));
    setPalette(colours);
    setAutoFillBackground(true);
    resize(542, 412);
    buildControls();
    ShowPlaneHtml(wbInfo, Page);
    // This change already fires the copy to the first adult. No group exists yet and chkSama is
    // null, so the copy returns at once.
    dtpTanggalLahir->setDate(ProgramNow().date().addYears(-30));
    // Infants, children, then adults, each group at the top: the adults show first.
    BuildPassengerGroup(PlanePassengerKind::Infant, Infants, Adults + Children);
    // The last argument is the count of passengers numbered before this group. With 2 adults, 1
    // child and 1 infant, the adults get 1 and 2, the child 3 and the infant 4.
    BuildPassengerGroup(PlanePassengerKind::Child, Children, Adults);
    BuildPassengerGroup(PlanePassengerKind::Adult, Adults, 0);
    // The groups were built in reverse, so the list is put back into adults, children, infants;
    // the stable sort keeps the numbering inside each kind. gather relies on this order: it counts
    // the adults before it checks an infant's parent number, and it hands a phone on from one
    // passenger to the next. The copy from the orderer takes the first entry as the first adult.
    std::stable_sort(passengers.begin(), passengers.end(),
                     [](const Passenger &a, const Passenger &b) { return a.kind < b.kind; });
}

// The summary page, the contact box and the passenger groups share one column inside the scroll
// box. The two buttons sit below it, in the form's own layout, and so do not scroll away with a
// long passenger list.
void Tf_pesawat_order::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const BookingColumn body = addBookingColumn(this, layout, PageHeight, 4);
    scrollBox = body.box;
    wbInfo = body.page;
    QWidget *inside = body.inside;
    QVBoxLayout *column = body.column;

    grpKontak = named(new QGroupBox(QStringLiteral("INFORMASI PEMESAN"), inside), "grpKontak");
    auto *contact = new QGridLayout(grpKontak);
    cbbTitel = named(new QComboBox(grpKontak), "cbbTitel");
    cbbTitel->addItems({"MR", "MRS", "MS"});
    txtNama = lineEdit(grpKontak, "txtNama", NameLength, PassengerKeys::Name);
    txtAlamat = lineEdit(grpKontak, "txtAlamat", EmailLength, PassengerKeys::Email);
    // Tag 1 keeps the key filter from upper-casing what is typed in the e-mail field.
    txtAlamat->setProperty("Tag", 1);
    txtTelepon = lineEdit(grpKontak, "txtTelepon", OrdererPhoneLength, PassengerKeys::Digits);
    dtpTanggalLahir = datePicker(grpKontak, "dtpTanggalLahir");
    addCaptionRows(contact, grpKontak,
                   {{"TITLE", cbbTitel},
                    {"NAMA LENGKAP", txtNama},
                    {"EMAIL", txtAlamat},
                    {"NOMOR TELP/HP", txtTelepon},
                    {"TANGGAL LAHIR", dtpTanggalLahir}});
    column->addWidget(grpKontak);
    // These four connections keep the first adult equal to the orderer while the "same as orderer"
    // box is ticked; otherwise the copy returns without doing anything. The e-mail has no
    // connection because a passenger has no such field.
    connect(cbbTitel, &QComboBox::currentIndexChanged, this, [this] { copyOrdererToFirstAdult(); });
    connect(txtNama, &QLineEdit::textChanged, this, [this] { copyOrdererToFirstAdult(); });
    connect(txtTelepon, &QLineEdit::textChanged, this, [this] { copyOrdererToFirstAdult(); });
    connect(dtpTanggalLahir, &QDateEdit::dateChanged, this, [this] { copyOrdererToFirstAdult(); });

    // Holds the passenger groups and nothing else, so a new group can be put at index 0 and
    // FormShow can add up the heights of the boxes it finds here.
    container = named(new QWidget(inside), "container");
    auto *groups = new QVBoxLayout(container);
    groups->setContentsMargins(0, 0, 0, 0);
    column->addWidget(container);
    column->addStretch();

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 6);
    bar->addStretch();
    btnBooking = named(new QPushButton(QStringLiteral("&BOOKING"), this), "btnBooking");
    btnCancel = named(new QPushButton(QStringLiteral("&BATAL"), this), "btnCancel");
    bar->addWidget(btnBooking);
    bar->addWidget(btnCancel);
    layout->addLayout(bar);
    connect(btnBooking, &QPushButton::clicked, this, guarded([this] { btnBookingClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));

    const TypedTextReport report = messageBoxReport(BoxCode);
    guardTypedText(txtNama, QStringLiteral("NAMA PEMESAN"), report);
    guardTypedText(txtAlamat, QStringLiteral("EMAIL PEMESAN"), report);
    guardTypedText(txtTelepon, QStringLiteral("NOMOR TELP/HP PEMESAN"), report);
}

// Builds the box for one passenger kind, adds its passengers to the list and puts the box on top
// of the container. A count of zero builds nothing, so no empty box shows. Offset is the number of
// passengers counted before this group.
void Tf_pesawat_order::BuildPassengerGroup(PlanePassengerKind Kind, int Count, int Offset)
{
    if (Count <= 0)
        return;
    const KindSpec spec = specOf(Kind);
    const QByteArray prefix = spec.prefix;
    auto *group = named(new QGroupBox(QStringLiteral("Data Penumpang ") + spec.word, container),
                        ("grp" + QByteArray(spec.word)).constData());
    group->setProperty("Tag", Count);
    group->setToolTip(QString::fromLatin1(prefix));
    auto *grid = new QGridLayout(group);
    const TypedTextReport report = messageBoxReport(BoxCode);
    // Insured when the plane insurance is on and the flight leaves more than a day from now.
    const bool insure = insuranceEnabled(InsuranceMask, InsuranceMaskPosition::Plane) &&
                        TravelDepartureTime.size() >= 12 &&
                        departsAfterOneDay(QDate::fromString(QString::fromLatin1(
                                                                 TravelDepartureTime.left(8)),
                                                             QStringLiteral("yyyyMMdd")),
                                           TravelDepartureTime.mid(8, 4), ProgramNow());
    int row = 0;
    for (int n = 1; n <= Count; ++n) {
        const QByteArray index = QByteArray::number(n);
        // Joins the prefix, the role and the number within the group, so the second child's name
        // field is "anktxtNama2". With an empty role it gives the short "ank2" that the messages
        // below use to say which passenger is meant.
        const auto name = [&](const char *role) { return prefix + role + index; };
        if (n > 1) {
            auto *line = named(new QFrame(group), name("garis").constData());
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, row++, 0, 1, 2);
        }
        Passenger p;
        p.kind = Kind;
        p.group = group;
        // Only the first adult can take over the orderer's data. In a booking without adults
        // chkSama stays null, and the methods that use it test for that.
        if (Kind == PlanePassengerKind::Adult && n == 1) {
            chkSama = named(new QCheckBox(QStringLiteral("SAMA DG. DATA PEMESAN"), group),
                            name("chkSama").constData());
            connect(chkSama, &QCheckBox::toggled, this, [this] { SameAsOrdererClick(); });
            grid->addWidget(chkSama, row++, 0, 1, 2);
        }
        p.title = named(new QComboBox(group), name("cbbTitel").constData());
        p.title->addItems(spec.titles);
        // A title is chosen, not typed, but the filter still makes Enter move on to the next field
        // here.
        attachPassengerKeys(p.title, PassengerKeys::Name);
        p.number = named(new QLabel(QStringLiteral("        NOMOR URUT [ %1 ]").arg(Offset + n), group),
                         name("lblNo").constData());
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(p.title);
        titleRow->addWidget(p.number);
        titleRow->addStretch();
        grid->addWidget(new QLabel(QStringLiteral("TITLE"), group), row, 0);
        grid->addLayout(titleRow, row++, 1);
        p.name = lineEdit(group, name("txtNama"), NameLength, PassengerKeys::Name);
        grid->addWidget(new QLabel(QStringLiteral("NAMA LENGKAP"), group), row, 0);
        grid->addWidget(p.name, row++, 1);
        // An infant's field holds the number of a parent or guardian instead of an identity
        // number, so it takes the digit keys. gather checks it against the number of adults.
        p.id = lineEdit(group, name("txtId"), IdLength,
                        Kind == PlanePassengerKind::Infant ? PassengerKeys::Digits
                                                           : PassengerKeys::Identity);
        grid->addWidget(new QLabel(QString::fromLatin1(spec.idLabel), group), row, 0);
        grid->addWidget(p.id, row++, 1);
        p.birth = datePicker(group, name("dtpTanggalLahir"));
        // A child on a flight of 15-08-2025 starts with 15-08-2018, which is 84 months earlier.
        p.birth->setDate(m_departure.addMonths(-spec.birthMonths));
        grid->addWidget(new QLabel(QStringLiteral("TANGGAL LAHIR"), group), row, 0);
        grid->addWidget(p.birth, row++, 1);
        // The phone pointer stays null for children and infants, so it has to be tested before
        // use, as gather and btnBookingClick do.
        if (Kind == PlanePassengerKind::Adult) {
            p.phone = lineEdit(group, name("txtTelp"), PhoneLength, PassengerKeys::Digits);
            grid->addWidget(new QLabel(QStringLiteral("NOMOR TELP/HP"), group), row, 0);
            grid->addWidget(p.phone, row++, 1);
            guardTypedText(p.phone, "NOMOR TELP/HP " + QString::fromLatin1(name("")), report);
        }
        p.insured = named(new QCheckBox(QStringLiteral("ASURANSI PERJALANAN"), group),
                          name("chkAsr").constData());
        // The departure text is read as date and time: "202508150730" gives 15-08-2025 and "0730".
        // A text shorter than 12 characters leaves the box unticked.
        p.insured->setChecked(insure);
        // The box is hidden and serves as a stored flag: the cashier does not see it, and gather
        // reads it to decide on the insurance entry.
        p.insured->setVisible(false);
        grid->addWidget(p.insured, row++, 1);
        guardTypedText(p.name, "NAMA PENUMPANG " + QString::fromLatin1(name("")), report);
        guardTypedText(p.id, "NO IDENTITAS " + QString::fromLatin1(name("")), report);
        passengers.append(p);
    }
    // Each group joins at the top: the one built last shows first.
    static_cast<QVBoxLayout *>(container->layout())->insertWidget(0, group);
}

void Tf_pesawat_order::showEvent(QShowEvent *event)
{
    TTravelDialog::showEvent(event);
    FormShow();
}

// Prepares the form each time it is shown. Unticking the box runs SameAsOrdererClick only if it
// was ticked before, so a first showing leaves the starting values alone.
void Tf_pesawat_order::FormShow()
{
    m_bookingCode.clear();
    if (chkSama)
        chkSama->setChecked(false);
    // The heights come from the size hints, so the window fits one adult closely and grows with
    // each further group until MaxHeight. Beyond that the scroll box takes over, and the width
    // stays as it was.
    int groups = 0;
    for (QGroupBox *group : container->findChildren<QGroupBox *>())
        groups += group->sizeHint().height();
    const int wanted = grpKontak->sizeHint().height() + btnBooking->sizeHint().height() + 12 +
                       groups + PageHeight + 8;
    resize(width(), std::min(wanted, MaxHeight));
}

bool Tf_pesawat_order::sameAsOrderer() const
{
    return chkSama && chkSama->isChecked();
}

// Ticking copies the orderer's data and locks the copied fields; unticking empties title, name and
// phone and unlocks them. The identity field stays open in both cases, because the orderer's box
// has none to copy from.
void Tf_pesawat_order::SameAsOrdererClick()
{
    if (passengers.isEmpty() || passengers.first().kind != PlanePassengerKind::Adult)
        return;
    const Passenger &first = passengers.first();
    const bool same = sameAsOrderer();
    if (same) {
        copyOrdererToFirstAdult();
    } else {
        first.title->setCurrentIndex(0);
        first.name->clear();
        first.phone->clear();
        // The birth date cannot be emptied, so it goes back to the orderer's date, not to the 55
        // years it was built with.
        first.birth->setDate(dtpTanggalLahir->date());
    }
    for (QWidget *control : std::initializer_list<QWidget *>{first.title, first.name, first.phone,
                                                             first.birth})
        control->setEnabled(!same);
}

void Tf_pesawat_order::copyOrdererToFirstAdult()
{
    if (!sameAsOrderer())
        return;
    // A ticked box means that the adult group was built, so the list is not empty here and its
    // first entry is that adult.
    const Passenger &first = passengers.first();
    // The index carries over because both boxes list MR, MRS and MS in the same order. The limit
    // keeps it inside the passenger's list should that ever be shorter.
    first.title->setCurrentIndex(std::min(cbbTitel->currentIndex(), first.title->count() - 1));
    first.name->setText(txtNama->text());
    first.phone->setText(txtTelepon->text());
    first.birth->setDate(dtpTanggalLahir->date());
}

// Checks the orderer first and then the passengers in list order, stopping at the first refusal.
// InsuredPassengers grows during the loop, so the caller must empty it before each run.
bool Tf_pesawat_order::gather()
{
    // Returns false so that a check can show its text, set the focus and leave gather in one
    // statement.
    const auto refuse = [](const QByteArray &Text, QWidget *Focus) {
        showBox(Text);
        if (Focus)
            Focus->setFocus();
        return false;
    };
    const QByteArray orderer = latin1(txtNama).trimmed();
    if (orderer.isEmpty())
        return refuse("MAAF, NAMA BELUM DIISI!", txtNama);
    if (orderer.size() == 1)
        return refuse("MAAF, PANJANG NAMA DEPAN MINIMAL 2 KARAKTER!", txtNama);
    if (latin1(txtAlamat).trimmed().isEmpty())
        return refuse("MAAF, ALAMAT EMAIL BELUM DIISI!", txtAlamat);
    if (latin1(txtTelepon).trimmed().isEmpty())
        return refuse("MAAF, NO. TELEPON BELUM DIISI!", txtTelepon);

    BookedPassengerCount = 0;
    QByteArrayList lines;
    // Complete by the time the first infant is reached, because the adults stand first in the
    // list.
    int adults = 0;
    QByteArray carried; // the phone a child's or infant's insurance entry carries
    for (Passenger &p : passengers) {
        const QDate birth = p.birth->date();
        const QByteArray name = latin1(p.name);
        if (name.trimmed().isEmpty())
            return refuse("MAAF, NAMA PENUMPANG BELUM DIISI!", p.name);
        if (name.trimmed().size() == 1)
            return refuse("MAAF, PANJANG NAMA DEPAN PENUMPANG MINIMAL 2 KARAKTER!", p.name);
        QByteArray id = latin1(p.id);
        if (p.kind == PlanePassengerKind::Adult) {
            ++adults;
            if (id.trimmed().isEmpty())
                return refuse("MAAF, NO KTP/SIM/PASPORT PENUMPANG BELUM DIISI!", p.id);
        } else if (p.kind == PlanePassengerKind::Infant) {
            // The field is set from id after the check and before a refusal is shown, so the
            // cashier sees the number as the check left it. A child's identity number is not
            // checked in this method.
            const std::optional<QByteArray> refusal = infantParentRefusal(id, adults);
            p.id->setText(QString::fromLatin1(id));
            if (refusal)
                return refuse(*refusal, p.id);
        }
        // The age counts on the day of departure, not on the day of booking.
        if (!ageAccepted(p.kind, birth, m_departure))
            return refuse(ageRefusalText(p.kind), p.birth);
        const QByteArray phone = p.phone ? latin1(p.phone).trimmed() : QByteArray();
        ++BookedPassengerCount;
        lines.append(passengerLine(p.kind, comboText(p.title), name, id, birth, phone));
        // An adult's entry has the adult's own phone; the others use the one carried so far. With
        // adults on 0811 and 0812, an insured child's entry gets 0812.
        const QByteArray entryPhone = p.kind == PlanePassengerKind::Adult ? phone : carried;
        carried = entryPhone;
        // Two conditions must hold: the flag set when the group was built, and an age at departure
        // that the insurance takes.
        if (p.insured->isChecked() && insurable(birth, m_departure)) {
            InsuredPassengers += insuranceEntry({name, id, birth, TravelDepartureDate.date(),
                                                 entryPhone, TravelRouteText,
                                                 TravelDepartureTime});
        } else if (p.kind != PlanePassengerKind::Adult) {
            // A child or infant without an entry ends the carrying, so those after it get an empty
            // phone. An adult without an entry still passes the phone on.
            carried.clear();
        }
    }
    // The orderer's line goes first but is made last, because it holds the passenger count that is
    // known only after the loop.
    lines.prepend(ordererLine(comboText(cbbTitel), latin1(txtNama), latin1(txtAlamat),
                              latin1(txtTelepon), dtpTanggalLahir->date(), BookedPassengerCount));
    // Replaced only when all checks have passed; after a refusal the lines of the previous run are
    // still there.
    PassengerLines = lines;
    return true;
}

// The form may be gone after a message box or the host step, so self is tested before members are
// used again. Except for the cases that call leave, the form stays open with its data for another
// try.
void Tf_pesawat_order::btnBookingClick()
{
    const QPointer<Tf_pesawat_order> self(this);
    // gather appends to this text, so without the clearing a second press would enter the same
    // passengers twice.
    InsuredPassengers.clear();
    QList<TypedField> typed{{txtNama, QStringLiteral("NAMA PEMESAN")},
                            {txtAlamat, QStringLiteral("EMAIL PEMESAN")},
                            {txtTelepon, QStringLiteral("NOMOR TELP/HP PEMESAN")}};
    for (const Passenger &p : std::as_const(passengers)) {
        typed.append({p.name, QStringLiteral("NAMA PENUMPANG")});
        typed.append({p.id, QStringLiteral("NO IDENTITAS PENUMPANG")});
        if (p.phone)
            typed.append({p.phone, QStringLiteral("NOMOR TELP/HP PENUMPANG")});
    }
    // The typed-text check comes first, and gather does not run when it fails.
    if (!checkTypedText(typed, messageBoxReport(BoxCode)) || !gather())
        return;
    if (ShowMessageCode(QuestionCode, BookQuestion, {}) != MessageButton::Ya || !self)
        return;
    const TStepResult result =
        planeStep(dmPorts(), planeBookingRequest(m_offerAnswer, PassengerLines));
    if (!self)
        return;
    if (result.accepted()) {
        // An accepted answer without a readable code counts as a failed booking. The offer's
        // answer is left unchanged then, so a new try is built on the same offer.
        const std::optional<QByteArray> code = planeBookingCode(result.answer.field(48));
        if (!code) {
            showBox("PROSES BOOKING GAGAL");
            return;
        }
        // Both values are stored before the box and before leave, since the opener reads them once
        // the form has closed.
        m_offerAnswer = result.answer.body();
        m_bookingCode = *code;
        showBox("PROSES BOOKING BERHASIL");
        if (self)
            leave(Accepted);
        return;
    }
    // Neither accepted nor refused means there is no host text to show, so a fixed one is used.
    if (!result.refused()) {
        showBox(PlaneFailedText);
        return;
    }
    const QByteArray text = result.answer.field(62).trimmed();
    if (text.isEmpty()) {
        showBox("PROSES BOOKING GAGAL");
        return;
    }
    showBox(text);
    // Only a refusal whose whole trimmed text is "23" closes the form as rejected. After other
    // refusals the cashier can correct the data and press the button again.
    if (self && text == "23")
        leave(Rejected);
}

// Leaves without a word to the host, since nothing has been booked at this point.
void Tf_pesawat_order::btnCancelClick()
{
    if (ShowMessageCode(QuestionCode, CancelQuestion, {}) == MessageButton::Ya)
        leave(Rejected);
}
