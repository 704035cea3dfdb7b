// The security login: the password policy that the administration server keeps for each
// cashier ("505" get and set), and the password-management form that shows and changes it.
#pragma once

#include "common/typedText.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>

#include <functional>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Results of SecurityLogin. A successful change restarts the program, so it has no result.
namespace SecurityLoginResult
{
inline constexpr int Nothing = 1; // nothing to do
inline constexpr int Refused = 2; // refused by the host (status 1000)
inline constexpr int Failed = 3;  // the request failed, or the form closed without a change
} // namespace SecurityLoginResult

// The policy of an accepted "get" answer's field 62: status, last change, expiry, schedule and
// auto-logoff minutes, "|"-separated; a missing part is empty (a status that is no number, 0).
struct SecurityPolicy {
    int status = 0;
    QByteArray lastUpdate;
    QByteArray expired;
    QByteArray schedule;
    QByteArray autoLogoff;
};
SecurityPolicy securityPolicyOf(const QByteArray &Field62);

// Asks the host for the cashier's password policy and, when the host or the caller wants it,
// shows the password-management form. Sets IdleLockMinutes from an accepted answer.
int SecurityLogin(const QByteArray &UserId, const QByteArray &Password, bool ForceForm);

// Sends the change: 1 accepted, 0 refused (after a message). A refusal whose text holds
// "TERMINATE" ends the program.
int SecurityLoginSet(const QByteArray &UserId, const QByteArray &OldPassword,
                     const QByteArray &NewPassword, const QByteArray &Schedule,
                     const QByteArray &Date, const QByteArray &AutoLogoff);

// Deletes the current user's registry key "Software\security".
void ResetSecurityCounters();

// How the security login ends the program (default: every event loop is told to quit, so the
// run ends once the current handler returns). Tests put a recorder here; empty restores the
// default.
void setSecurityLoginEndProgram(std::function<void()> EndProgram);

class Tf_ManajemenUser : public QDialog
{
    Q_OBJECT
public:
    explicit Tf_ManajemenUser(QWidget *parent = nullptr);

    // The schedule radio group's item index: -1 (none) to 2; other values are clamped.
    int scheduleIndex() const;
    void setScheduleIndex(int Index);

    // Shows the form modally and returns its modal result; after an accepted change closed
    // with "&Close" the program restarts instead.
    int ShowModal();

    void FormCreate();
    void FormShow();
    void ShowInfo(const QByteArray &Text, const QColor &Colour);
    bool PasswordsMatch() const;

    bool Changed = false; // a change was accepted in this showing
    bool Closing = false; // "&Close" was pressed

    QLineEdit *txtUsername;
    QLineEdit *txtOldPassword;
    QLineEdit *txtNewPassword;
    QLineEdit *txtConfirmPassword;
    QLineEdit *txtLastUpdate;
    QLineEdit *txtExpired;
    QGroupBox *rgNextUpdate;
    QDateEdit *dtUserDefined;
    QLineEdit *txtAutoLogoff;
    QLabel *txtInfo;
    QPushButton *buUbah;
    QPushButton *buClose;

public slots:
    void rgNextUpdateClick();
    void buUbahClick();
    void buCloseClick();
    void reject() override; // Escape does not close: "&Close" is the only way out

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The typed values of the "set" request, each refusing "|".
    QList<TypedField> typedFields() const;
    TypedTextReport infoReport();

    QButtonGroup *scheduleButtons;
};

// The form while SecurityLogin shows it, else nullptr.
inline Tf_ManajemenUser *f_ManajemenUser = nullptr;
