/*
 * Checks a cashier's password policy with the host and lets the cashier change password, renewal
 * schedule and idle-lock time. SecurityLogin asks for the policy with a "get" request, stores the
 * idle-lock minutes and, depending on the returned status, answers at once or shows the form
 * modally. The form's apply button checks the typed values and sends them through SecurityLoginSet
 * as a "set" request; its close button leaves the form, and after a successful change ShowModal
 * restarts the program. The file-wide programEnding flag carries a host-ordered end from
 * SecurityLoginSet back to the open form, which then closes itself.
 */
#include "shell/u_ManajemenUser.h"

#include "shell/registrySettings.h"

#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "common/typedText.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/adminCodes.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "platform/registry.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

constexpr int PasswordLength = 15;
// Modal results of the form: 1 means closed after a stored change, 3 means closed without one.
// ShowModal restarts only on the first.
constexpr int ModalOk = 1;
constexpr int ModalClosed = 3;

// The position in this list is the button id, and so the schedule number sent to the host: 0, 1 or
// 2.
const QByteArray scheduleTexts[] = {"Bulanan ( 30 hari)", "Harian",
                                    "Menentukan sendiri (User Defined, max :  2 bulan)"};

std::function<void()> &endProgramHook()
{
    static std::function<void()> hook;
    return hook;
}

bool programEnding = false;

void endProgram()
{
    // Raised before the hook runs, because the form's apply handler looks at it once
    // SecurityLoginSet has returned.
    programEnding = true;
    if (endProgramHook())
        endProgramHook()();
    else
        QCoreApplication::exit(0);
}

// A colour in the form's own notation: 0x00BBGGRR.
QColor bgrColour(int value)
{
    // Red sits in the lowest byte. The form's 16244694 is 0x00F7DFD6, which gives red 214, green
    // 223 and blue 247.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// An answer of "505": fields 39 and 62, "99" when an accepted code failed the checks of fields
// 42 and 45; both empty when nothing came back.
AdminReply readSecurityAnswer(const QByteArray &answer)
{
    return readAdminReply(answer, AdminCode::SecurityLogin);
}

// The answer; *Shown says whether the exchange has shown a box for its failure already.
QByteArray sendSecurityRequest(const QByteArray &data48, bool *Shown)
{
    QByteArray answer;
    *Shown = TDM::AdminFailureShown(
        dataModule().SendAdminRequest(data48, AdminCode::SecurityLogin, true, answer));
    return answer;
}

QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

} // namespace

void setSecurityLoginEndProgram(std::function<void()> EndProgram)
{
    // Moving in an empty function restores the default exit, and the flag is cleared so an end
    // recorded earlier does not carry over.
    endProgramHook() = std::move(EndProgram);
    programEnding = false;
}

void ResetSecurityCounters()
{
    deleteRegistryKey(RegistryPath::SecurityKey);
}

// Splits the accepted answer's text at its pipes. Only the status becomes a number here; the other
// four stay as text, because the form shows or converts them itself.
SecurityPolicy securityPolicyOf(const QByteArray &Field62)
{
    return {ToInt(GetPipeField(Field62, 1)), GetPipeField(Field62, 2), GetPipeField(Field62, 3),
            GetPipeField(Field62, 4), GetPipeField(Field62, 5)};
}

// Returns Failed when the host does not accept the request, Refused for status 1000, Nothing when
// no form is needed, and otherwise the modal result of the form. ForceForm opens the form even for
// status 1 or above 1000, but it does not override 1000, which is tested first.
int SecurityLogin(const QByteArray &UserId, const QByteArray &Password, bool ForceForm)
{
    LogActivity("cek Info security login");
    int result = SecurityLoginResult::Failed;

    bool shown = false;
    const AdminReply reply =
        readSecurityAnswer(sendSecurityRequest("get|" + UserId + "|" + Password, &shown));
    if (reply.code != "00") {
        // Without an answer the exchange's box has said it, when the exchange failed.
        if (reply.answered || !shown) {
            if (!reply.text.trimmed().isEmpty())
                ShowMessageCode("U09:I-TR", 100, reply.text);
            else
                ShowMessageCode("U09:I-RR", 0, "Ada kegagalan saat Ganti Password");
        }
        LogActivity("end-cek Info security login");
        return result;
    }

    // Done for every accepted answer before the status is looked at, so status 1000 clears the
    // stored counters too.
    ResetSecurityCounters();
    const SecurityPolicy policy = securityPolicyOf(reply.text);
    const int status = policy.status;
    const QByteArray &lastUpdate = policy.lastUpdate;
    const QByteArray &expired = policy.expired;
    const QByteArray &schedule = policy.schedule;
    const QByteArray &autoLogoff = policy.autoLogoff;
    // Stored before the branches below, so the host's idle-lock time takes effect even when the
    // form is not shown.
    IdleLockMinutes = ToInt(autoLogoff);

    if (status == 1000) {
        // For this status the last-update field is shown as the message to the cashier, not
        // treated as a date.
        ShowMessageCode("U09:I-RR", 0, lastUpdate);
        result = SecurityLoginResult::Refused;
    } else if ((status == 1 || status > 1000) && !ForceForm) {
        result = SecurityLoginResult::Nothing;
    } else {
        Tf_ManajemenUser form;
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, bgrColour(16244694));
        form.setPalette(palette);
        form.txtUsername->setText(QString::fromLatin1(UserId));
        form.txtLastUpdate->setText(QString::fromLatin1(lastUpdate));
        form.txtExpired->setText(QString::fromLatin1(expired));
        form.setScheduleIndex(ToInt(schedule));
        // A starting value one month ahead on the program's own clock. The field is hidden unless
        // schedule 2 is chosen, yet its date is sent with every schedule.
        form.dtUserDefined->setDate(ProgramNow().date().addMonths(1));
        form.txtAutoLogoff->setText(QString::fromLatin1(autoLogoff));
        form.txtInfo->clear();
        if (status == 2)
            form.ShowInfo("Sistem mendeteksi Password Anda masih DEFAULT.\r\nSilahkan Manajemen "
                          "Password Anda !",
                          Qt::red);
        else if (status == 3)
            form.ShowInfo("Sistem mendeteksi Password Anda sudah EXPIRED.\r\nSilahkan Manajemen "
                          "Password Anda !",
                          Qt::red);
        // Reset however the showing ends (a restart in a test returns by throwing).
        struct Current {
            explicit Current(Tf_ManajemenUser *form) { f_ManajemenUser = form; }
            // The guard is declared after the form and so is destroyed first; the global pointer
            // is cleared while the form still exists.
            ~Current() { f_ManajemenUser = nullptr; }
        } current(&form);
        result = form.ShowModal();
    }

    LogActivity("end-cek Info security login");
    return result;
}

// Returns 1 when the host answers "00" and 0 otherwise. The values are joined by pipes in a fixed
// order without escaping, so the caller must keep "|" out of them; the apply handler does this for
// the typed ones.
int SecurityLoginSet(const QByteArray &UserId, const QByteArray &OldPassword,
                     const QByteArray &NewPassword, const QByteArray &Schedule,
                     const QByteArray &Date, const QByteArray &AutoLogoff)
{
    LogActivity("set security login");
    int result = 0;
    bool shown = false;
    const AdminReply reply = readSecurityAnswer(
        sendSecurityRequest("set|" + UserId + "|" + OldPassword + "|" + NewPassword + "|" +
                                Schedule + "|" + Date + "|" + AutoLogoff,
                            &shown));
    if (reply.code == "00") {
        result = 1;
    } else if (!reply.answered && shown) {
        // The exchange's box says it; the form stays for another try.
    } else {
        // An empty refusal gets a fixed text, so the box is not blank.
        const QByteArray text =
            reply.text.isEmpty() ? QByteArray("GAGAL MENDAPAT RESPONSE DARI HOST") : reply.text;
        ShowMessageCode("U09:I-TR", 100, text);
        // The host can end the program through its refusal text: "TERMINATE" anywhere in it, in
        // capitals, is enough. The end is only requested here; the function still returns 0 to the
        // form.
        if (text.contains("TERMINATE"))
            endProgram();
    }
    LogActivity("end-set security login");
    return result;
}

// The window flags ask for a title bar without a close button. Together with the empty reject()
// and the ignored close event, this leaves the form's own handlers as the way out.
Tf_ManajemenUser::Tf_ManajemenUser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("f_ManajemenUser"));
    setWindowTitle(QStringLiteral("Manajemen Security Login"));
    setModal(true);

    // Makes the three password fields alike: masked, and limited to 15 characters as they are
    // typed.
    auto passwordEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(PasswordLength);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };

    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    // Never typed in: a length limit here would cut a longer cashier code that is set into it.
    txtUsername->setEnabled(false);
    txtOldPassword = passwordEdit("txtOldPassword");
    txtNewPassword = passwordEdit("txtNewPassword");
    txtConfirmPassword = passwordEdit("txtConfirmPassword");
    txtLastUpdate = new QLineEdit(this);
    txtLastUpdate->setObjectName(QStringLiteral("txtLastUpdate"));
    txtLastUpdate->setEnabled(false);
    txtExpired = new QLineEdit(this);
    txtExpired->setObjectName(QStringLiteral("txtExpired"));
    txtExpired->setEnabled(false);

    rgNextUpdate = new QGroupBox(QStringLiteral("Jadwal Perubahan Password berikutnya"), this);
    rgNextUpdate->setObjectName(QStringLiteral("rgNextUpdate"));
    scheduleButtons = new QButtonGroup(this);
    auto *scheduleLayout = new QVBoxLayout(rgNextUpdate);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(scheduleTexts[i]), rgNextUpdate);
        // The explicit id makes checkedId() return the list position, which is what the host
        // receives.
        scheduleButtons->addButton(button, i);
        scheduleLayout->addWidget(button);
    }
    // idClicked comes from a user's click, not from setChecked(), so setScheduleIndex calls the
    // handler itself.
    connect(scheduleButtons, &QButtonGroup::idClicked, this, &Tf_ManajemenUser::rgNextUpdateClick);
    dtUserDefined = new QDateEdit(this);
    dtUserDefined->setObjectName(QStringLiteral("dtUserDefined"));
    dtUserDefined->setCalendarPopup(true);
    dtUserDefined->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    scheduleLayout->addWidget(dtUserDefined);

    auto *logoffGroup = new QGroupBox(QStringLiteral("Auto Logoff"), this);
    txtAutoLogoff = new QLineEdit(logoffGroup);
    txtAutoLogoff->setObjectName(QStringLiteral("txtAutoLogoff"));
    auto *logoffLayout = new QHBoxLayout(logoffGroup);
    logoffLayout->addWidget(new QLabel(QStringLiteral("Waktu auto-Logoff (Menit)"), logoffGroup));
    logoffLayout->addWidget(txtAutoLogoff);
    logoffLayout->addWidget(new QLabel(QStringLiteral("default : 5 menit"), logoffGroup));

    txtInfo = new QLabel(this);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    buUbah = new QPushButton(QStringLiteral("A&pply"), this);
    buUbah->setObjectName(QStringLiteral("buUbah"));
    // Neither button takes the Enter key as the dialog's default, so pressing Enter in a text
    // field does not apply or close.
    buUbah->setAutoDefault(false);
    buClose = new QPushButton(QStringLiteral("&Close"), this);
    buClose->setObjectName(QStringLiteral("buClose"));
    buClose->setAutoDefault(false);
    connect(buUbah, &QPushButton::clicked, this, &Tf_ManajemenUser::buUbahClick);
    connect(buClose, &QPushButton::clicked, this, &Tf_ManajemenUser::buCloseClick);
    for (const TypedField &field : typedFields())
        guardTypedText(field.edit, field.name, infoReport(), {.refused = field.refused});

    auto *account = new QFormLayout;
    account->addRow(QStringLiteral("Kode Petugas"), txtUsername);
    account->addRow(QStringLiteral("Password Lama"), txtOldPassword);
    auto *changeGroup = new QGroupBox(QStringLiteral("Perubahan Password"), this);
    auto *change = new QFormLayout(changeGroup);
    change->addRow(QStringLiteral("Password Baru"), txtNewPassword);
    change->addRow(QStringLiteral("Ketik Ulang Password Baru"), txtConfirmPassword);
    auto *dates = new QFormLayout;
    dates->addRow(QStringLiteral("Tgl Terakhir perubahan password (Lastupdate)"), txtLastUpdate);
    dates->addRow(QStringLiteral("Tgl Password berakhir (Expired)"), txtExpired);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buUbah);
    buttons->addWidget(buClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(account);
    layout->addWidget(changeGroup);
    layout->addLayout(dates);
    layout->addWidget(rgNextUpdate);
    layout->addWidget(logoffGroup);
    layout->addWidget(txtInfo);
    layout->addLayout(buttons);

    FormCreate();
}

void Tf_ManajemenUser::FormCreate()
{
    Closing = false;
}

// Gives -1 when no button is checked.
int Tf_ManajemenUser::scheduleIndex() const
{
    return scheduleButtons->checkedId();
}

void Tf_ManajemenUser::setScheduleIndex(int Index)
{
    // Keeps the host's value within the buttons that exist: 7 becomes 2, and -5 becomes -1,
    // meaning no choice.
    Index = qBound(-1, Index, 2);
    if (Index < 0) {
        // An exclusive group keeps one button checked; none is a valid choice here.
        scheduleButtons->setExclusive(false);
        for (QAbstractButton *button : scheduleButtons->buttons())
            button->setChecked(false);
        scheduleButtons->setExclusive(true);
    } else {
        scheduleButtons->button(Index)->setChecked(true);
    }
    // Brings the date field into line with the new choice, since checking a button from code does
    // not trigger the click signal.
    rgNextUpdateClick();
}

// Runs the form in the middle of the primary screen and returns its modal result. A restart needs
// all three marks: the close button was used, a change was stored, and the result is ModalOk.
int Tf_ManajemenUser::ShowModal()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Fits the window to its contents first, because the centring below depends on the final
        // size.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    // The flag outlives a single form. Left over from an earlier showing, it would close this one
    // after the first apply.
    programEnding = false;
    const int result = exec();
    // The restart comes after the modal loop has ended, so nothing of this showing runs on.
    if (Closing && Changed && result == ModalOk)
        RestartProgram();
    return result;
}

void Tf_ManajemenUser::FormShow()
{
    txtOldPassword->setFocus();
    rgNextUpdateClick();
    // Each showing starts without a stored change, so closing at once does not restart the
    // program.
    Changed = false;
}

void Tf_ManajemenUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow for them would forget a change that was already stored.
    if (!event->spontaneous())
        FormShow();
}

void Tf_ManajemenUser::rgNextUpdateClick()
{
    // Only schedule 2, the user-defined one, needs a date from the cashier.
    dtUserDefined->setVisible(scheduleIndex() == 2);
}

void Tf_ManajemenUser::ShowInfo(const QByteArray &Text, const QColor &Colour)
{
    txtInfo->setText(QString::fromLatin1(Text));
    QPalette palette = txtInfo->palette();
    palette.setColor(QPalette::WindowText, Colour);
    txtInfo->setPalette(palette);
}

// One list serves both the guards set up in the constructor and the check before sending, so a
// field added here gets both. The two new-password fields share a name, so a message reads the
// same for either.
QList<TypedField> Tf_ManajemenUser::typedFields() const
{
    return {{txtOldPassword, QStringLiteral("Password Lama"), u"|"},
            {txtNewPassword, QStringLiteral("Password Baru"), u"|"},
            {txtConfirmPassword, QStringLiteral("Password Baru"), u"|"},
            {txtAutoLogoff, QStringLiteral("Waktu auto-Logoff"), u"|"}};
}

TypedTextReport Tf_ManajemenUser::infoReport()
{
    // The report captures the form itself and must not be called after the form is gone.
    return [this](const QByteArray &message) { ShowInfo("0::" + message, Qt::red); };
}

// An exact comparison, also true when both fields are empty; the apply handler folds the case of
// both texts first.
bool Tf_ManajemenUser::PasswordsMatch() const
{
    return txtNewPassword->text() == txtConfirmPassword->text();
}

// Works in a fixed order: fold the new password, compare it with its repetition, check the typed
// fields for refused characters, and only then ask the host. A failed step shows its message in
// red and leaves Changed false, so closing does not restart.
void Tf_ManajemenUser::buUbahClick()
{
    // Folded in the fields themselves, so "Abc" and "abC" count as equal and the text sent is the
    // text compared.
    txtNewPassword->setText(txtNewPassword->text().toLower());
    txtConfirmPassword->setText(txtConfirmPassword->text().toLower());
    txtInfo->clear();
    if (!PasswordsMatch()) {
        ShowInfo("0::Input Password Baru tidak sesuai !", Qt::red);
        Changed = false;
        return;
    }
    // A "|" would split a value into further fields of the request, and the stored password
    // would not be the one typed.
    if (!checkTypedText(typedFields(), infoReport())) {
        Changed = false;
        return;
    }
    // The login sends the password folded to lower case, so the host knows it that way.
    const int result =
        SecurityLoginSet(latin1(txtUsername->text()), latin1(txtOldPassword->text().toLower()),
                         latin1(txtConfirmPassword->text()), QByteArray::number(scheduleIndex()),
                         latin1(dtUserDefined->date().toString(QStringLiteral("yyyyMMdd"))),
                         latin1(txtAutoLogoff->text()));
    // Only a result of 1 leaves Changed true, which makes the close button announce the restart.
    Changed = result != 0;
    if (result == 1) {
        ShowInfo(QByteArray::number(result) + "::Update Manajemen Security Login Berhasil !",
                 Qt::blue);
        // With the button off, no later attempt in this showing can set Changed back to false
        // after a success.
        buUbah->setEnabled(false);
    } else {
        ShowInfo("0::Gagal Update Manajemen Security Login !", Qt::red);
    }
    // The program is ending: the modal loop ends with it, without a change.
    if (programEnding)
        done(ModalClosed);
}

void Tf_ManajemenUser::buCloseClick()
{
    // Must be set before done(), because ShowModal reads it as soon as the modal loop has ended.
    Closing = true;
    if (Changed) {
        // Shown while the form is still open; once done(ModalOk) lets the modal loop end,
        // ShowModal restarts the program.
        ShowMessageCode("F26:W-TR", 100,
                        "Proses Update Manajemen Security Login Berhasil\r\nAplikasi Akan di "
                        "Restart Ulang.");
        done(ModalOk);
    } else {
        done(ModalClosed);
    }
}

// QDialog calls this on Escape. Doing nothing keeps the form open, so the cashier has to use the
// close button.
void Tf_ManajemenUser::reject() {}

void Tf_ManajemenUser::closeEvent(QCloseEvent *event)
{
    // Refuses a close asked for by the window system; the handlers above leave through done()
    // instead.
    event->ignore();
}
