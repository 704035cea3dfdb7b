/*
 * Takes the cashier from the start window to the main window. buOKClick picks its step from which
 * controls are hidden: runLogin passes the version gate, an optional security login, the login
 * itself, the host clock, the profile and the location check; when the host asks for location
 * data, the next clicks go to showAddressStep and sendLocation. openMainWindow then runs the main
 * window modally. The steps hand their results on through shared variables such as UserId and
 * PaymentPointId, so their order matters. btndaftar carries registration and password reset,
 * chosen by daftarStep, and clickRunning keeps these and the login steps from overlapping.
 */
#include "shell/u_LoginUSER.h"

#include "shell/u_ManajemenUser.h"
#include "shell/u_MenuUtama.h"
#include "shell/u_update.h"
#include "shell/paymentRunScreen.h"
#include "shell/adminStep.h"
#include "shell/registrySettings.h"
#include "shell/widgetKit.h"

#include "common/uFormatSettings.h"
#include "common/typedText.h"
#include "common/uSharedState.h"
#include "common/uTerminalIdentity.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/adminCodes.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "platform/localAddress.h"
#include "platform/registry.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "products/locationRequest.h"
#include "products/registration.h"
#include "vkunit/vkUtility.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>

#include <exception>

namespace
{

constexpr char MessageCode[] = "F01:I-TR";
constexpr char VersionRefusedText[] =
    "\r\nAplikasi yang anda pakai tidak direkomendasikan !!!\r\r\nSilahkan untuk mengupdate versi "
    "client terbaru.\r\nTerimakasih.";
constexpr char NoResponseText[] = "TIDAK MENDAPATKAN RESPONSE DARI HOST";
constexpr int AddressMaxLength = 300;
// The largest whole rupiah a Currency holds.
constexpr qint64 MaxRupiah = 922337203685477LL;

// The hook is a function-local static, made on the first call, so it can be set at any point of
// the start-up. While it is empty, makeMainWindow builds a TF_MenuUtama.
MainWindowFactory &factoryHook()
{
    static MainWindowFactory hook;
    return hook;
}

std::function<void()> &endProgramHook()
{
    static std::function<void()> hook;
    return hook;
}

// QCoreApplication::exit only tells the event loop to stop and then returns, so a caller has to
// leave its own method afterwards, as runLogin does.
void endProgram()
{
    if (endProgramHook())
        endProgramHook()();
    else
        QCoreApplication::exit(0);
}

// The caller owns the result: openMainWindow and buSetingClick both delete it once exec() has
// returned.
QDialog *makeMainWindow(QWidget *owner)
{
    if (factoryHook())
        return factoryHook()(owner);
    return new TF_MenuUtama(owner);
}

// Edits that take lower-case input only.
class LowerCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // QLineEdit takes the changed input back into the field, so capitals turn into small letters
    // instead of being refused. The answer has to be Acceptable, because returnPressed is not
    // emitted for input the validator holds incomplete.
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

// The reply, and in *Shown whether the exchange has shown a box for a failure already.
AdminReply adminRequest(const QByteArray &data48, const QByteArray &code, bool *Shown = nullptr)
{
    QByteArray answer;
    const ExchangeFailure failure = dataModule().SendAdminRequest(data48, code, true, answer);
    if (Shown)
        *Shown = TDM::AdminFailureShown(failure);
    return readAdminReply(answer, code);
}

QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

// Letter case does not matter but the whole item must match: "True" counts, while "1" or "true "
// with a trailing space does not.
bool isTrue(const QByteArray &item)
{
    return item.toUpper() == "TRUE";
}

} // namespace

// Gives 0 for an empty item, for anything but digits and for an amount above MaxRupiah: "1500"
// becomes 1500 rupiah, "-5" and "922337203685478" become 0. A real "0" gives the same result, so
// runLogin looks at the item text itself to tell a failure from a true zero.
Currency insuranceValueOf(const QByteArray &item)
{
    if (item.isEmpty() || !IsAllDigits(item))
        return 0;
    bool ok = false;
    const qint64 rupiah = item.toLongLong(&ok);
    if (!ok || rupiah > MaxRupiah)
        return 0;
    return currencyFromRupiah(rupiah);
}

// Spreads the profile items over the shared variables by position, so moving one index changes the
// meaning of that setting for the whole program. The list may be shorter than 24 items: runLogin
// asks for only two.
void storeLoginProfile(const TExplodeArray &items)
{
    // An index past the end gives an empty item instead of an out-of-range access, so the flags of
    // a short profile become false and its texts become empty.
    const auto item = [&items](int i) { return i < items.size() ? items.at(i) : QByteArray(); };
    MerchantType = "5111";
    InsuranceValue = insuranceValueOf(item(0));
    InquiryLimit = ToInt(item(1));
    // This item is compared exactly, so only lower-case "true" sets the flag, unlike items 3, 14
    // and 21, which go through isTrue.
    CollectiveSyncPending = item(2) == "true";
    InsuranceOffer = isTrue(item(3));
    BannerImageName = item(4);
    RegionName = item(5);
    PaymentPointId = item(6);
    LocationName = item(7);
    LoginProfileItem8 = item(8);
    LoginProfileItem9 = item(9);
    DepositAccountNumber = item(10);
    DepositAccountName = item(11);
    LoginProfileItem12 = item(12);
    SlipCodePrefix = item(13);
    LoginProfileFlag14 = isTrue(item(14));
    TerminalId = item(15);
    LoginProfileItem16 = item(16);
    BlockState = item(17);
    // A "|" inside an item would have split it in two, so this one carries "#" between its parts:
    // "1#0#2" is stored as "1|0|2".
    SlipPrintSettings = ReplaceAll(item(18), "#", "|");
    DepositSystem = item(19) == "2";
    PointBalance = item(20);
    LoginProfileFlag21 = isTrue(item(21));
    InfoPageUrl = item(22).trimmed();
    EditionCode = item(23);
    // A limit of zero is not kept: a profile with "0" in item 1 ends up with InquiryLimit 5.
    if (InquiryLimit == 0)
        InquiryLimit = 5;
}

// Drops the first two and the last three bytes of the field before splitting: "00A|B|CXYZ" has 10
// bytes, mid(2, 5) keeps "A|B|C", and the items are A, B and C. A field of five bytes or fewer has
// nothing between the two ends and is treated as an empty profile.
TExplodeArray loginProfileItems(const QByteArray &Field62)
{
    const QByteArray profile =
        Field62.size() > 5 ? Field62.mid(2, Field62.size() - 5) : QByteArray();
    return Explode("|", profile);
}

namespace
{

// The search goes through all levels below root and finds widgets only. A null root or an unknown
// name is passed over silently, so a main window from the factory need not have every control
// named here; a renamed control simply stops being switched.
void setVisibleByName(QObject *root, const char *name, bool visible)
{
    if (!root)
        return;
    if (QWidget *widget = root->findChild<QWidget *>(QString::fromLatin1(name)))
        widget->setVisible(visible);
}

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// --- helpers ---------------------------------------------------------------------------------

std::optional<QDateTime> hostClockInstant(const QByteArray &Field7, const QDateTime &Now)
{
    // The field is read as MMDDhhmmss: "0102000530" is 2 January, 00:05:30. The length and digit
    // check comes first because part() cuts at fixed offsets and would turn other text into zeros.
    if (Field7.size() != 10 || !IsAllDigits(Field7))
        return std::nullopt;
    const auto part = [&Field7](int at) { return Field7.mid(at, 2).toInt(); };
    // The host sends no milliseconds, so those of Now are kept. An impossible time such as hour 25
    // makes the QTime invalid and gives no result.
    const QTime time(part(4), part(6), part(8), Now.time().msec());
    if (!time.isValid())
        return std::nullopt;
    // The host gives no year: the one that puts the instant nearest to our own date, so a login
    // across New Year does not move the clock by a year.
    std::optional<QDateTime> best;
    // With Now at 31 December 2024, 23:59:00 and the field "0101000100", the candidates fall on 1
    // January of 2023, 2024 and 2025; the last is two minutes away and wins.
    for (int year = Now.date().year() - 1; year <= Now.date().year() + 1; ++year) {
        const QDate date(year, part(0), part(2));
        // 29 February exists only in leap years, so other years are skipped. If none of the three
        // is a leap year, as around 2026, the result stays empty.
        if (!date.isValid())
            continue;
        const QDateTime candidate(date, time);
        if (!best || qAbs(candidate.msecsTo(Now)) < qAbs(best->msecsTo(Now)))
            best = candidate;
    }
    return best;
}

// Expects year, month and day in that order: with "-" as separator "2024-3-9" is 9 March 2024,
// while "09-03-2024" asks for day 2024 and comes back invalid. A two-digit year is taken
// literally, with no century added. Callers must test isValid(), since every failure returns a
// null or invalid date.
QDate graceDate(const QByteArray &Text, char Separator)
{
    const QList<QByteArray> parts = Text.trimmed().split(Separator);
    if (parts.size() != 3)
        return QDate();
    for (const QByteArray &p : parts) {
        // Four digits at most per part, which leaves room for a year and keeps toInt() far from
        // overflow.
        if (p.isEmpty() || p.size() > 4 || !IsAllDigits(p))
            return QDate();
    }
    return QDate(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
}

// Works out what a recommended version newer than the running one means on the day Today. It shows
// nothing and stores nothing, so the outcome depends on the arguments alone; cek_warning_cli does
// the showing and storing.
VersionGrace versionGrace(const QByteArray &RecommendedVersion, const QByteArray &GraceText,
                          char Separator, const QDate &Today)
{
    VersionGrace grace;
    const TExplodeArray parts = Explode("|", GraceText);
    // The text has the form "date|1". Without a second item, or with one other than "1", no grace
    // period is in force and the result goes back untouched.
    if (parts.size() < 2 || parts.at(1) != "1")
        return grace;
    const QDate until = graceDate(parts.at(0), Separator);
    if (!until.isValid()) {
        grace.kind = VersionGrace::Unreadable;
        return grace;
    }
    // Julian day numbers make this a count of whole calendar days, also across months: until 2
    // March 2024 from 28 February 2024 gives 3, because of the leap day.
    grace.days = until.toJulianDay() - Today.toJulianDay();
    grace.notice = "1|" + QByteArray::number(grace.days) + "|" + RecommendedVersion;
    // The last day itself no longer counts: with until equal to Today, days is 0 and the version
    // has expired. The notice is already filled in above, so Expired and Warning both carry it.
    if (grace.days <= 0) {
        grace.kind = VersionGrace::Expired;
        return grace;
    }
    grace.kind = VersionGrace::Warning;
    grace.text = "\r\nAplikasi yang anda pakai sudah expired (kadaluarsa) !!\r\r\nKami beri "
                 "tenggang waktu \"" +
                 QByteArray::number(grace.days) +
                 " HARI\" lagi\r\nuntuk dapat mengupdate dengan aplikasi versi "
                 "terbaru\r\n(versi " +
                 RecommendedVersion + ")\r\r\nTerimakasih.";
    return grace;
}

void setMainWindowFactory(MainWindowFactory Factory)
{
    factoryHook() = std::move(Factory);
}

void setLoginEndProgram(std::function<void()> EndProgram)
{
    endProgramHook() = std::move(EndProgram);
}

TLinkLabel::TLinkLabel(const QString &Text, QWidget *parent) : QLabel(Text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
}

// Acts like a button: pressing on the text and letting go outside it, or using another mouse
// button, emits nothing.
void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// --- the form --------------------------------------------------------------------------------

TF_LoginUSER::TF_LoginUSER(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_LoginUSER"));
    setWindowTitle(QStringLiteral("User Login"));
    setFixedSize(420, 300);

    const auto lowerEdit = [this](const char *name, int maxLength) {
        auto *edit = named(new QLineEdit(this), name);
        edit->setMaxLength(maxLength);
        edit->setValidator(new LowerCaseValidator(edit));
        return edit;
    };

    lblPetugas = named(new QLabel(QStringLiteral("Kode Petugas"), this), "lblPetugas");
    lblPassword = named(new QLabel(QStringLiteral("Password"), this), "lblPassword");
    txtUserID = lowerEdit("txtUserID", 37);
    txtPasswordID = named(new QLineEdit(this), "txtPasswordID");
    txtPasswordID->setMaxLength(15);
    txtPasswordID->setEchoMode(QLineEdit::Password);
    // Qt takes the masking character as a character number; 42 is "*".
    txtPasswordID->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Both go into the "|"-separated login text; a cashier code pasted with a line break or tab
    // keeps its characters without them.
    guardTypedText(txtUserID, QStringLiteral("Kode Petugas"), messageBoxReport(MessageCode),
                   {.refused = u"|", .dropControls = true});
    guardTypedText(txtPasswordID, QStringLiteral("Password"), messageBoxReport(MessageCode),
                   {.refused = u"|"});

    buOK = named(new QPushButton(QStringLiteral("&OK"), this), "buOK");
    buKeluar = named(new QPushButton(QStringLiteral("K&eluar"), this), "buKeluar");
    buSeting = named(new QPushButton(QStringLiteral("&Setting"), this), "buSeting");
    Label1 = named(new TLinkLabel(QStringLiteral("Update"), this), "Label1");
    lblLupaPasswd = named(new TLinkLabel(QStringLiteral("Lupa Password ?"), this), "lblLupaPasswd");
    btndaftar = named(new QPushButton(QStringLiteral("&Daftar"), this), "btndaftar");
    // Stays hidden until FormCreate offers registration or lblLupaPasswdClick turns it into the
    // reset button.
    btndaftar->hide();

    lblInputData =
        named(new QLabel(QStringLiteral("INPUT DATA LOKASI PP :"), this), "lblInputData");
    lblProvinsi = named(new QLabel(QStringLiteral("PROVINSI"), this), "lblProvinsi");
    lblKabupaten = named(new QLabel(QStringLiteral("KABUPATEN"), this), "lblKabupaten");
    lblKecamatan = named(new QLabel(QStringLiteral("KECAMATAN"), this), "lblKecamatan");
    lblDesa = named(new QLabel(QStringLiteral("DESA"), this), "lblDesa");
    cbxProvinsi = named(new QComboBox(this), "cbxProvinsi");
    cbxkabupaten = named(new QComboBox(this), "cbxkabupaten");
    cbxKecamatan = named(new QComboBox(this), "cbxKecamatan");
    cbxDesa = named(new QComboBox(this), "cbxDesa");
    for (QComboBox *box : {cbxProvinsi, cbxkabupaten, cbxKecamatan, cbxDesa})
        widgetkit::showCodesInColumn(box);
    txtAlamat = named(new QPlainTextEdit(this), "txtAlamat");
    // The hidden state is also the form's record of its step. buOKClick asks isHidden() of
    // txtAlamat and cbxProvinsi, so both have to start hidden, or the first "&OK" would pass over
    // the login.
    for (QWidget *w : {static_cast<QWidget *>(lblInputData), static_cast<QWidget *>(lblProvinsi),
                       static_cast<QWidget *>(lblKabupaten), static_cast<QWidget *>(lblKecamatan),
                       static_cast<QWidget *>(lblDesa), static_cast<QWidget *>(cbxProvinsi),
                       static_cast<QWidget *>(cbxkabupaten), static_cast<QWidget *>(cbxKecamatan),
                       static_cast<QWidget *>(cbxDesa), static_cast<QWidget *>(txtAlamat)})
        w->hide();

    // Registration and reset fields sit beyond the visible area until that step moves them in.
    txtNama = lowerEdit("txtNama", 30);
    txtNoHp = lowerEdit("txtNoHp", 20);
    txtEmail = lowerEdit("txtEmail", 37);
    txtIDMitra = lowerEdit("txtIDMitra", 10);
    // The fixed-width registration and reset layouts have no separators to refuse.
    for (const auto &[edit, field] :
         {std::pair{txtNama, "Nama"}, std::pair{txtNoHp, "No Handphone"},
          std::pair{txtEmail, "E-mail"}, std::pair{txtIDMitra, "ID Mitra"}})
        guardTypedText(edit, QString::fromLatin1(field), messageBoxReport(MessageCode),
                       {.refused = u""});
    Label9 = named(new QLabel(QStringLiteral("Nama"), this), "Label9");
    Label10 = named(new QLabel(QStringLiteral("No Handphone"), this), "Label10");
    Label11 = named(new QLabel(QStringLiteral("E-mail*"), this), "Label11");
    Label12 = named(new QLabel(QStringLiteral("ID Mitra"), this), "Label12");
    // With the fixed width of 420 this is x = 820. The eight widgets are stacked there 30 apart,
    // from y = 0 to y = 210.
    const int offArea = width() + 400;
    int row = 0;
    for (QWidget *w : {static_cast<QWidget *>(Label9), static_cast<QWidget *>(txtNama),
                       static_cast<QWidget *>(Label10), static_cast<QWidget *>(txtNoHp),
                       static_cast<QWidget *>(Label11), static_cast<QWidget *>(txtEmail),
                       static_cast<QWidget *>(Label12), static_cast<QWidget *>(txtIDMitra)})
        place(w, offArea, 30 * row++, 180, 24);

    place(buOK, 155, 215, 80, 28);
    place(buKeluar, 245, 215, 80, 28);
    place(buSeting, 45, 215, 90, 28);
    place(btndaftar, 45, 250, 90, 28);
    place(lblLupaPasswd, 155, 190, 180, 18);
    place(Label1, 345, 270, 60, 18);
    place(lblInputData, 28, 85, 300, 20);
    place(lblProvinsi, 38, 132, 100, 20);
    place(lblKabupaten, 38, 152, 100, 20);
    place(lblKecamatan, 38, 172, 100, 20);
    place(lblDesa, 38, 192, 100, 20);
    place(cbxProvinsi, 140, 112, 250, 20);
    place(cbxkabupaten, 140, 137, 250, 20);
    place(cbxKecamatan, 140, 162, 250, 20);
    place(cbxDesa, 140, 187, 250, 20);
    place(txtAlamat, 28, 122, 364, 84);
    place(lblPetugas, 45, 120, 100, 24);
    place(lblPassword, 45, 162, 100, 24);

    connect(buOK, &QPushButton::clicked, this, &TF_LoginUSER::buOKClick);
    connect(buKeluar, &QPushButton::clicked, this, &TF_LoginUSER::bukeluarClick);
    connect(buSeting, &QPushButton::clicked, this, &TF_LoginUSER::buSetingClick);
    connect(Label1, &TLinkLabel::clicked, this, &TF_LoginUSER::Label1Click);
    connect(txtUserID, &QLineEdit::returnPressed, this, &TF_LoginUSER::txtUserIDKeyPress);
    connect(txtPasswordID, &QLineEdit::returnPressed, this, &TF_LoginUSER::txtPasswordIDKeyPress);
    connect(btndaftar, &QPushButton::clicked, this, &TF_LoginUSER::btndaftarClick);
    connect(lblLupaPasswd, &TLinkLabel::clicked, this, &TF_LoginUSER::lblLupaPasswdClick);
    connect(txtNama, &QLineEdit::returnPressed, this, [this] { txtNoHp->setFocus(); });
    connect(txtNoHp, &QLineEdit::returnPressed, this, [this] {
        // In the reset layout the e-mail and partner fields are still outside the window, so Enter
        // goes straight to the button there.
        if (daftarStep == DaftarStep::Reset)
            btndaftar->setFocus();
        else
            txtEmail->setFocus();
    });
    connect(txtEmail, &QLineEdit::returnPressed, this, [this] { txtIDMitra->setFocus(); });
    connect(txtIDMitra, &QLineEdit::returnPressed, this, [this] { btndaftar->setFocus(); });
    // Only the cashier's choice loads the lower lists, not the filling of a list.
    connect(cbxProvinsi, &QComboBox::activated, this, &TF_LoginUSER::cbxProvinsiChange);
    connect(cbxkabupaten, &QComboBox::activated, this, &TF_LoginUSER::cbxkabupatenChange);
    connect(cbxKecamatan, &QComboBox::activated, this, &TF_LoginUSER::cbxKecamatanChange);
    connect(txtAlamat, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no length limit of its own, so the text is cut back here.
        // setPlainText emits textChanged again, but the second pass finds exactly 300 characters
        // and changes nothing. It also puts the cursor at the start, which is why the cursor is
        // moved to the end.
        const QString text = txtAlamat->toPlainText();
        if (text.size() > AddressMaxLength) {
            txtAlamat->setPlainText(text.left(AddressMaxLength));
            txtAlamat->moveCursor(QTextCursor::End);
        }
    });

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Has to come after all widgets exist: it places the login fields, which have no geometry yet,
    // and may show or hide others.
    FormCreate();
}

void TF_LoginUSER::FormCreate()
{
    lblLupaPasswd->show();
    SettingsOpened = false;
    place(lblPetugas, 45, 120, 100, 24);
    place(lblPassword, 45, 162, 100, 24);
    place(txtUserID, 155, 120, 200, 24);
    place(txtPasswordID, 155, 162, 200, 24);
    // A terminal of this partner whose PaymentPointId does not begin with the partner code counts
    // as unregistered, an empty id included. It is offered registration, and the update and
    // password links go away.
    if (PartnerCode == "HXL" && !PaymentPointId.startsWith(PartnerCode)) {
        btndaftar->show();
        Label1->hide();
        lblLupaPasswd->hide();
    }
    DefaultPartnerId = "ATG7002";
    txtIDMitra->setText(QString::fromLatin1(DefaultPartnerId));
}

bool TF_LoginUSER::CheckFilled(const QByteArray &UserText, const QByteArray &PasswordText)
{
    return !UserText.trimmed().isEmpty() && !PasswordText.trimmed().isEmpty();
}

void TF_LoginUSER::buOKClick()
{
    // Exchanges keep the message loop running; a second "&OK" must not start another run.
    if (clickRunning)
        return;
    clickRunning = true;
    try {
        // The order of the tests is the order of the steps backwards. At first both controls are
        // hidden and the login runs; a "register" answer shows cbxProvinsi, so the next click
        // opens the address step; that shows txtAlamat, so the click after it sends. isHidden()
        // reports the widget's own state, whether or not the form itself is on screen.
        if (!txtAlamat->isHidden())
            sendLocation();
        else if (!cbxProvinsi->isHidden())
            showAddressStep();
        else
            runLogin();
    } catch (const std::exception &) {
        // A step that fails with an error ends the click without a message.
    }
    // Reached after a caught error too, so "&OK" works again. A successful login runs the main
    // window inside this click, so the flag stays set for as long as that window is open.
    clickRunning = false;
}

// Returns true when the login may go on, with or without a warning, and false when it has to stop.
// The date separator comes from FormatSettings, so the grace date must be written with the
// separator the program uses at that moment.
bool TF_LoginUSER::cek_warning_cli(const QByteArray &RecommendedVersion,
                                   const QByteArray &GraceText)
{
    const VersionGrace grace = versionGrace(RecommendedVersion, GraceText,
                                            FormatSettings.DateSeparator, ProgramNow().date());
    switch (grace.kind) {
    case VersionGrace::None:
        return true;
    case VersionGrace::Unreadable:
        return false;
    case VersionGrace::Expired:
        VersionGraceNotice = grace.notice;
        ShowMessageCode(MessageCode, 100, VersionRefusedText);
        return false;
    case VersionGrace::Warning:
        break;
    }
    VersionGraceNotice = grace.notice;
    ShowMessageCode(MessageCode, 100, grace.text);
    // mid(2) drops the line break at the start of the text, which is meant for the box and would
    // split the log entry.
    LogActivity("100 " + grace.text.mid(2));
    return true;
}

// Every failed step returns at once and leaves the form open for another try, except a version
// outside the accepted list and a refused or failed security login, which end the program. Values
// stored by earlier steps are not taken back.
void TF_LoginUSER::runLogin()
{
    LoggedIn = true;
    UserId = latin1(txtUserID->text());
    // Stored in lower case, so capitals make no difference at this login. The lock screen compares
    // its own field with this stored form as it stands.
    UserPassword = latin1(txtPasswordID->text()).toLower();
    if (!CheckFilled(UserId, UserPassword)) {
        ShowMessageCode(MessageCode, 16, "Kode Petugas / Password");
        LogActivity("16 Kode Petugas / Password");
        txtUserID->setFocus();
        return;
    }
    // A "|" left in either field would shift every later part of loginText, so the run stops
    // before anything is sent.
    if (!checkTypedText({{txtUserID, QStringLiteral("Kode Petugas"), u"|"},
                         {txtPasswordID, QStringLiteral("Password"), u"|"}},
                        messageBoxReport(MessageCode)))
        return;

    // Version gate.
    bool gateShown = false;
    const AdminReply gate = adminRequest(QByteArray(), AdminCode::LoginPreCheck, &gateShown);
    // Returns without a second box when the exchange has already shown one. A gate that went
    // unanswered with nothing shown goes on to the code checks below.
    if (!gate.answered && gateShown) {
        LogActivity("99 terjadi kegagalan saat login");
        return;
    }
    if (gate.code == "14") {
        ShowMessageCode(MessageCode, 99, gate.text);
        return;
    }
    if (gate.code == "15") {
        ShowMessageCode(MessageCode, 99, "  user tidak terdaftar  ");
        LogActivity("99 user tidak terdaftar");
        return;
    }
    if (gate.code != "00") {
        ShowMessageCode(MessageCode, 99,
                        gate.text.isEmpty() ? QByteArray("terjadi kegagalan saat login ")
                                            : gate.text);
        LogActivity("99 terjadi kegagalan saat login");
        return;
    }
    const QByteArray versions = gate.message.GetBit(48);
    const QByteArray graceText = gate.message.GetBit(60);
    // The last version in the list is the recommended one and the whole list is what may run. With
    // "1.0|1.1|1.2" and 1.1 running, 1.2 is newer, so cek_warning_cli decides; if it agrees, 1.1
    // is found in the list and the login continues. A version not in the list is refused even
    // within its grace period.
    const TExplodeArray accepted = Explode("|", versions);
    const QByteArray recommended = accepted.isEmpty() ? QByteArray() : accepted.last();
    const QByteArray running = ProgramVersion().trimmed();
    if (compareVersions(recommended, running) > 0 && !cek_warning_cli(recommended, graceText))
        return;
    if (!accepted.contains(running)) {
        LogActivity("versi sekarang : " + running + " - versi rekomendasi : " + versions);
        ShowMessageCode(MessageCode, 100, VersionRefusedText);
        endProgram();
        return;
    }

    // Security login, when the host asks for it.
    if (ToInt(GetPipeField(gate.text, 5)) == 0) {
        PasswordNoticeDue = true;
        // Only Refused and Failed stop the run here; with any other result the normal login below
        // still follows.
        const int result = SecurityLogin(UserId, UserPassword, true);
        if (result == SecurityLoginResult::Refused || result == SecurityLoginResult::Failed) {
            endProgram();
            return;
        }
    } else {
        PasswordNoticeDue = false;
    }

    BetaBuild = false;
    BetaNumber = "1";
    BetaLabel.clear();
    const QByteArray versionSuffix;

    // Login.
    const QByteArray loginText = UserId + "|" + UserPassword + "|" + VersionText + versionSuffix +
                                 "|" + LocalAddress() + "|" + TerminalIdentityCode + "|SOCKET|" +
                                 PaymentPointId + "|";
    QByteArray answer;
    const ExchangeFailure loginFailure = dataModule().SendLogin(loginText, answer);
    const AdminReply login = readAdminReply(answer, AdminCode::Login);
    if (!login.answered) {
        // The exchange has said why, when it failed; a request that never went says it here.
        if (!TDM::AdminFailureShown(loginFailure))
            ShowMessageCode(MessageCode, 99, "Proses Login gagal, silahkan ulangi Lagi");
        LogActivity("99 Proses Login gagal, silahkan ulangi Lagi");
        txtUserID->setFocus();
        return;
    }
    // The host's own text explains a refusal; the fixed text stands in when it sent none, so the
    // box is not empty.
    if (login.code != "00") {
        const QByteArray text = login.text.isEmpty() ? QByteArray(NoResponseText) : login.text;
        ShowMessageCode(MessageCode, 100, text);
        LogActivity(text);
        return;
    }
    // Kept before the clock and the profile are checked, so it holds the new value even when one
    // of those stops the login.
    SessionText = login.message.GetBit(61);

    // The program clock (never the machine's) from field 7.
    const std::optional<QDateTime> hostNow = hostClockInstant(login.message.GetBit(7), ProgramNow());
    // The clock is set only from a complete host time; without one the login stops before the
    // profile is stored.
    if (!hostNow)
        return;
    SetLocalClock(hostNow->date().year(), hostNow->date().month(), hostNow->date().day(),
                  hostNow->time().hour(), hostNow->time().minute(), hostNow->time().second(),
                  hostNow->time().msec());

    // Login profile.
    const QByteArray field62 = login.text;
    const TExplodeArray items = loginProfileItems(field62);
    // Both checks on the items come before storeLoginProfile, so a cut-off reply does not
    // overwrite the shared profile values with empty ones.
    if (items.size() < 2) {
        ShowMessageCode(MessageCode, 100, "Cek Informasi PP Belum benar !");
        LogActivity("Cek-Detil Informasi PP Belum benar !" + field62);
        return;
    }
    if (items.at(0).trimmed().isEmpty()) {
        ShowMessageCode(MessageCode, 100, "Cek-Detil Informasi PP Belum benar !");
        LogActivity("Cek-Detil Informasi PP Belum benar !" + field62);
        return;
    }
    storeLoginProfile(items);
    // insuranceValueOf gives 0 both for a true zero and for an unreadable amount, and the raw item
    // decides: "0" passes, while "12x" stops the login. The rest of the profile has been stored by
    // then.
    if (InsuranceValue == 0 && items.at(0) != "0") {
        ShowMessageCode(MessageCode, 100, "Gagal mengambil nilai asuransi");
        LogActivity("Gagal mengambil nilai asuransi !" + field62);
        return;
    }

    dataModule().RefreshBalance();

    // Location check.
    QByteArray locationAnswer;
    dataModule().SendAdminRequest("001", AdminCode::Location, true, locationAnswer);
    const AdminReply location = readAdminReply(locationAnswer, AdminCode::Location);
    if (!location.answered)
        return;
    if (location.code != "00") {
        ShowMessageCode(MessageCode, 100,
                        location.text.isEmpty() ? QByteArray("TIDAK MENDAPAT RESPONSE DARI HOST")
                                                : location.text);
        return;
    }
    // openMainWindow looks at the length of this text to decide whether the information panel is
    // shown.
    locationInfo = location.message.GetBit(63);
    if (location.text == "register") {
        ShowMessageCode(MessageCode, 100, "MOHON UNTUK MELENGKAPI DATA LOKASI PAYMENT POINT ANDA.");
        cbxProvinsi->blockSignals(true);
        cbxProvinsi->clear();
        for (const QByteArray &item : dataModule().LoadProvinces())
            cbxProvinsi->addItem(QString::fromLatin1(item));
        // Adding the first item to an empty combo box selects it. Taking the selection away leaves
        // the choice to the cashier, whose pick is what loads the regencies.
        cbxProvinsi->setCurrentIndex(-1);
        cbxProvinsi->blockSignals(false);
        for (QWidget *w :
             {static_cast<QWidget *>(lblInputData), static_cast<QWidget *>(lblProvinsi),
              static_cast<QWidget *>(lblKabupaten), static_cast<QWidget *>(lblKecamatan),
              static_cast<QWidget *>(lblDesa), static_cast<QWidget *>(cbxProvinsi),
              static_cast<QWidget *>(cbxkabupaten), static_cast<QWidget *>(cbxKecamatan),
              static_cast<QWidget *>(cbxDesa)})
            w->show();
        // buOK stays visible on purpose: its next two clicks lead through the address step and the
        // sending.
        for (QWidget *w : {static_cast<QWidget *>(lblLupaPasswd), static_cast<QWidget *>(txtUserID),
                           static_cast<QWidget *>(txtPasswordID), static_cast<QWidget *>(buSeting),
                           static_cast<QWidget *>(Label1), static_cast<QWidget *>(lblPetugas),
                           static_cast<QWidget *>(lblPassword)})
            w->hide();
        return;
    }
    openMainWindow(false);
}

// The combo boxes are hidden but keep their selection, because sendLocation still reads their
// texts. The label moves relative to its present place, so this step must run only once; it does,
// since buOKClick goes to sendLocation as soon as txtAlamat is shown.
void TF_LoginUSER::showAddressStep()
{
    txtAlamat->move(28, 122);
    txtAlamat->show();
    for (QWidget *w : {static_cast<QWidget *>(cbxProvinsi), static_cast<QWidget *>(cbxkabupaten),
                       static_cast<QWidget *>(cbxKecamatan), static_cast<QWidget *>(cbxDesa),
                       static_cast<QWidget *>(lblKabupaten), static_cast<QWidget *>(lblKecamatan),
                       static_cast<QWidget *>(lblDesa)})
        w->hide();
    lblProvinsi->setText(QStringLiteral("ALAMAT"));
    lblProvinsi->move(lblProvinsi->x() - 10, lblProvinsi->y() - 10);
    txtAlamat->setFocus();
}

void TF_LoginUSER::sendLocation()
{
    const QByteArray address = latin1(txtAlamat->toPlainText());
    if (!locationrequest::addressComplete(address)) {
        ShowMessageCode(MessageCode, 100, " LOKASI PAYMENT POINT HARUS DIISI DENGAN LENGKAP.");
        return;
    }
    const QByteArray data48 = locationrequest::locationData48(
        {latin1(cbxProvinsi->currentText()), latin1(cbxkabupaten->currentText()),
         latin1(cbxKecamatan->currentText()), latin1(cbxDesa->currentText())},
        address);
    QByteArray answer;
    dataModule().SendAdminRequest(data48, AdminCode::Location, true, answer);
    const AdminReply sent = readAdminReply(answer, AdminCode::Location);
    // On a refusal the address step stays on screen with its text, and the next "&OK" sends the
    // same data again.
    if (!sent.answered || sent.code != "00")
        return;
    locationInfo = sent.message.GetBit(63);
    openMainWindow(true);
}

void TF_LoginUSER::openMainWindow(bool AfterLocationSend)
{
    QDialog *window = makeMainWindow(this);
    mainWindow = window;
    for (const char *name : {"mnPLN", "mnLaporan", "mnUtility", "mnKolektif", "panelPlafon"})
        setVisibleByName(window, name, true);
    // For these two partners the panel appears only with more than 10 bytes of location
    // information, and the partner's picture only when the location has just been sent. For other
    // partners the panel is left as the window made it.
    if (PartnerCode == "TMA" || PartnerCode == "HXL") {
        setVisibleByName(window, "pnlInfo", false);
        if (locationInfo.size() > 10) {
            setVisibleByName(window, "pnlInfo", true);
            if (AfterLocationSend)
                setVisibleByName(window, PartnerCode == "TMA" ? "imgTuma" : "imgHXL", true);
        }
    }
    hide();
    if (QLabel *version = window->findChild<QLabel *>(QStringLiteral("HTMLabel1")))
        version->setText(version->text() + QString::fromLatin1(BetaLabel));
    // A payment run that a crash left open is told to whoever logs in next, over the main window.
    QTimer::singleShot(0, window, [window] { reportLeftOpenRuns(window); });
    // exec() runs its own event loop until the window closes. The zero timer above fires inside
    // that loop, once the window is shown, and is tied to the window, so it is dropped if the
    // window goes first.
    window->exec();
    delete window;
}

// All lower lists are emptied first, so no regency, district or village of the former province can
// stay selected. The province code is the last two characters of the entry: one ending in "32"
// loads the regencies of "32". An error while loading is caught here, before it can reach Qt's
// event handling, and leaves the list empty.
void TF_LoginUSER::cbxProvinsiChange()
{
    cbxkabupaten->clear();
    cbxKecamatan->clear();
    cbxDesa->clear();
    try {
        for (const QByteArray &item :
             dataModule().LoadRegencies(latin1(cbxProvinsi->currentText()).right(2)))
            cbxkabupaten->addItem(QString::fromLatin1(item));
    } catch (const std::exception &) {
    }
    cbxkabupaten->setCurrentIndex(-1);
}

// One level down the code is the last four characters of the entry, and only the district and
// village lists depend on it.
void TF_LoginUSER::cbxkabupatenChange()
{
    cbxKecamatan->clear();
    cbxDesa->clear();
    try {
        for (const QByteArray &item :
             dataModule().LoadDistricts(latin1(cbxkabupaten->currentText()).right(4)))
            cbxKecamatan->addItem(QString::fromLatin1(item));
    } catch (const std::exception &) {
    }
    cbxKecamatan->setCurrentIndex(-1);
}

// The district code is six characters long, again taken from the end of the entry; the villages
// are the last level, so no other list has to be emptied.
void TF_LoginUSER::cbxKecamatanChange()
{
    cbxDesa->clear();
    try {
        for (const QByteArray &item :
             dataModule().LoadVillages(latin1(cbxKecamatan->currentText()).right(6)))
            cbxDesa->addItem(QString::fromLatin1(item));
    } catch (const std::exception &) {
    }
    cbxDesa->setCurrentIndex(-1);
}

void TF_LoginUSER::buSetingClick()
{
    // Set before the window is made: its creation then takes the configuration-mode branch.
    LoggedIn = false;
    ConfigurationMode = true;
    QDialog *window = makeMainWindow(this);
    mainWindow = window;
    hide();
    // From here on FormCloseQuery no longer refuses outright but asks the main window.
    SettingsOpened = true;
    window->exec();
    delete window;
}

// Ends the program directly, without asking FormCloseQuery, so this button works where a plain
// close request is refused.
void TF_LoginUSER::bukeluarClick()
{
    endProgram();
}

void TF_LoginUSER::Label1Click()
{
    ShowUpdater();
}

namespace
{

// Holds the form's one-handler flag for a handler's life, also when it ends by an exception.
class ClickScope
{
public:
    // m_entered has to take the old value of the flag before the body sets it. Read afterwards it
    // would be false every time, and no handler would ever run.
    explicit ClickScope(bool &Running) : m_running(Running), m_entered(!Running)
    {
        m_running = true;
    }
    // Only the scope that found the flag free clears it. A nested press that was turned away
    // leaves it set for the handler still running.
    ~ClickScope()
    {
        if (m_entered)
            m_running = false;
    }
    ClickScope(const ClickScope &) = delete;
    ClickScope &operator=(const ClickScope &) = delete;
    bool entered() const { return m_entered; }

private:
    bool &m_running;
    bool m_entered;
};

void showText(const QByteArray &text)
{
    ShowMessageCode(MessageCode, 100, text);
}

// These requests come before any login and speak for no cashier: a login tried with a wrong
// password must not sign them.
void forgetCashier()
{
    UserId.clear();
    UserPassword.clear();
}

} // namespace

void TF_LoginUSER::btndaftarClick()
{
    // Exchanges keep the message loop running; a second press must not send again.
    const ClickScope scope(clickRunning);
    if (!scope.entered())
        return;
    // One button serves three steps. The first press in Offer only opens the registration fields,
    // the next one sends them; Reset is entered from lblLupaPasswdClick, never from here.
    switch (daftarStep) {
    case DaftarStep::Offer:
        showRegistrationLayout();
        break;
    case DaftarStep::Register:
        registerPaymentPoint();
        break;
    case DaftarStep::Reset:
        resetPassword();
        break;
    }
}

void TF_LoginUSER::showRegistrationLayout()
{
    for (QWidget *w : {static_cast<QWidget *>(lblPetugas), static_cast<QWidget *>(lblPassword),
                       static_cast<QWidget *>(txtUserID), static_cast<QWidget *>(txtPasswordID),
                       static_cast<QWidget *>(buSeting), static_cast<QWidget *>(buOK)})
        w->hide();
    daftarStep = DaftarStep::Register;
    btndaftar->move(203, btndaftar->y());
    btndaftar->setText(QStringLiteral("Simpan"));
    // The fields take the rows down to the exit button's: it moves beside "Simpan".
    buKeluar->move(btndaftar->x() - 10 - buKeluar->width(), btndaftar->y());
    // The four rows start at 100, 130, 160 and 190, so the last field ends at 214, above the two
    // buttons at 250.
    int top = 100;
    for (const auto &[label, edit] : {std::pair{Label9, txtNama}, std::pair{Label10, txtNoHp},
                                      std::pair{Label11, txtEmail}, std::pair{Label12, txtIDMitra}}) {
        place(label, 38, top + 5, 110, 20);
        place(edit, 150, top, 200, 24);
        label->show();
        edit->show();
        top += 30;
    }
    txtNama->setFocus();
}

void TF_LoginUSER::lblLupaPasswdClick()
{
    // Ignored while an exchange is running, since its handler still works with the present layout,
    // and once registration or reset has been opened.
    if (clickRunning || daftarStep != DaftarStep::Offer)
        return;
    lblLupaPasswd->hide();
    daftarStep = DaftarStep::Reset;
    btndaftar->setText(QStringLiteral("GANTI PASSWORD"));
    // The button grows to the left of "&OK": with buOK at 155 and a width of 90 it starts at 65
    // and is 180 wide, so it ends at 245, just where buKeluar begins.
    const int width = btndaftar->width();
    place(btndaftar, buOK->x() - width, buOK->y(), width * 2, btndaftar->height());
    btndaftar->show();
    for (QWidget *w : {static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(txtPasswordID),
                       static_cast<QWidget *>(buSeting), static_cast<QWidget *>(buOK)})
        w->hide();
    // The phone row takes over the exact place of the password row. The cashier code stays above
    // it, because the reset request needs both.
    Label10->setGeometry(lblPassword->geometry());
    txtNoHp->setGeometry(txtPasswordID->geometry());
    txtUserID->setFocus();
}

void TF_LoginUSER::registerPaymentPoint()
{
    using namespace registration;
    const TRegistrationFields fields{latin1(txtNama->text()), latin1(txtNoHp->text()),
                                     latin1(txtEmail->text()), latin1(txtIDMitra->text())};
    // Spaces around the text do not count towards the minimum length, yet the fields are passed on
    // as they were typed.
    if (fields.name.trimmed().size() < MinimumNameLength) {
        showText("NAMA MINIMAL 3 KARAKTER");
        txtNama->setFocus();
        return;
    }
    if (fields.phone.trimmed().size() < MinimumPhoneLength) {
        showText("NO HP MINIMAL 9 KARAKTER");
        txtNoHp->setFocus();
        return;
    }
    if (!checkTypedText({{txtNama, QStringLiteral("Nama"), u""},
                         {txtNoHp, QStringLiteral("No Handphone"), u""},
                         {txtEmail, QStringLiteral("E-mail"), u""},
                         {txtIDMitra, QStringLiteral("ID Mitra"), u""}},
                        messageBoxReport(MessageCode)))
        return;

    // Done only after the input checks, right before sending, so a press that is turned back for a
    // short name leaves the shared values alone.
    forgetCashier();
    const TStepResult step = adminExchangeStep(
        dmAdminLink(), registrationData48(fields, DefaultPartnerId), AdminCode::Registration);
    const TRegistration answer = readRegistration(step);
    if (answer.badId)
        LogActivity("REGISTRASI DITOLAK: ID PAYMENT POINT TIDAK VALID [" + answer.field42 + "]");
    // The answer text is shown only when the exchange has not already put up a box for the same
    // failure. The form stays open for another try.
    if (!answer.registered) {
        if (!adminFailureShown(step))
            showText(answer.text);
        return;
    }
    // Every later start reads the point from there; without it the restart would come back
    // as the unregistered point.
    if (!writeRegistryString(RegistryPath::PaymentPointId, answer.pointId)) {
        // The host has accepted the registration by now, so the new id is written into both the
        // box and the log. The program does not restart in this case.
        const QByteArray text = "ID PAYMENT POINT " + answer.pointId + " TIDAK DAPAT DISIMPAN.";
        LogActivity(text);
        showText(text);
        return;
    }
    PaymentPointId = answer.field42;
    // The identity is rebuilt from the partner code and the new id in capitals, "HXL" and "ab12"
    // giving "HXLAB12", before the enrolment below, which is made with it.
    TerminalIdentityCode = TerminalIdentity(PartnerCode + answer.pointId.toUpper());
    enrolAfterRegistration(dmAdminLink(), TerminalIdentityCode);
    showText(answer.text);
    RestartProgram();
}

void TF_LoginUSER::resetPassword()
{
    using namespace registration;
    const QByteArray phone = latin1(txtNoHp->text());
    if (phone.trimmed().size() < MinimumPhoneLength) {
        showText("NO HP MINIMAL 9 KARAKTER");
        txtNoHp->setFocus();
        return;
    }
    // The cashier code must not contain "|" here either, while the phone number has no refused
    // separator of its own.
    if (!checkTypedText({{txtUserID, QStringLiteral("Kode Petugas"), u"|"},
                         {txtNoHp, QStringLiteral("No Handphone"), u""}},
                        messageBoxReport(MessageCode)))
        return;
    forgetCashier();
    const TPasswordReset answer = readPasswordReset(
        adminExchangeStep(dmAdminLink(), resetData48(phone, latin1(txtUserID->text())),
                          AdminCode::Registration));
    // Only Done restarts the program. After Silent or Refused the form keeps its fields, and the
    // button can be pressed again.
    switch (answer.kind) {
    case TPasswordReset::Kind::Silent:
        return;
    case TPasswordReset::Kind::Refused:
        showText(answer.text);
        return;
    case TPasswordReset::Kind::Done:
        showText(answer.text);
        RestartProgram();
    }
}

void TF_LoginUSER::txtUserIDKeyPress()
{
    // A hidden "&OK" marks the reset layout, where the phone field stands in the place of the
    // password. In the registration layout this field is hidden itself, so Enter cannot come from
    // it.
    if (!buOK->isHidden())
        txtPasswordID->setFocus();
    else
        txtNoHp->setFocus();
}

void TF_LoginUSER::txtPasswordIDKeyPress()
{
    // Enter takes the same way as the button, so the check on clickRunning covers it as well.
    buOKClick();
}

bool TF_LoginUSER::FormCloseQuery()
{
    // Before the settings have been opened a close request is refused, and the exit button is the
    // way out.
    if (!SettingsOpened)
        return false;
    if (mainWindow) {
        // The main window's own exit button, not the one of this form.
        if (auto *exit = mainWindow->findChild<QAbstractButton *>(QStringLiteral("buKeluar")))
            exit->click();
    }
    // Read after the click, because click() runs the directly connected handlers before it returns
    // and their outcome should count here.
    return MayClose;
}

void TF_LoginUSER::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The main form: once it may close, the run ends.
    event->accept();
    endProgram();
}
