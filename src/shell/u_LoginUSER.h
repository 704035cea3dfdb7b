// The login form: the application's main form for the whole run. It runs the login sequence
// against the administration server (version gate, security login, login, clock, login profile,
// balance, location check), turns into the location-entry form when the host asks for the
// payment point's location, and opens the main window modally.
#pragma once

#include "products/updateRelease.h" // compareVersions
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QByteArray>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Partner id offered by the registration and reset fields; set when the form is created.
inline QByteArray DefaultPartnerId;

// The instant a login answer's field 7 ("MMDDhhmmss") names, in the year nearest to Now, with
// Now's milliseconds. Empty when the text is not ten digits or names no real date and time.
std::optional<QDateTime> hostClockInstant(const QByteArray &Field7, const QDateTime &Now);

// A date "y<sep>m<sep>d" (the grace date of the version gate); invalid when it is not one.
QDate graceDate(const QByteArray &Text, char Separator);

// The login profile: the items of a login answer's field 62 (two characters, the items joined
// by "|", three characters); storeLoginProfile puts them into the shared state; item 0, the
// insurance value, is a whole number of rupiah when it is digits only, else 0.
TExplodeArray loginProfileItems(const QByteArray &Field62);
void storeLoginProfile(const TExplodeArray &Items);
Currency insuranceValueOf(const QByteArray &Item);

// The grace period of the version gate, from the "503" answer's field 60 ("date|1" asks for it).
struct VersionGrace {
    enum Kind {
        None,       // no grace period is given: the login goes on
        Unreadable, // the date is not one: the click stops
        Expired,    // no day is left: refused
        Warning     // days are left: the warning Text is shown and the login goes on
    };
    Kind kind = None;
    qint64 days = 0;
    QByteArray notice; // VersionGraceNotice: "1|<days>|<recommended>"
    QByteArray text;
};
VersionGrace versionGrace(const QByteArray &RecommendedVersion, const QByteArray &GraceText,
                          char Separator, const QDate &Today);

// A label that is clicked like a link.
class TLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLinkLabel(const QString &Text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TF_LoginUSER : public QWidget
{
    Q_OBJECT
public:
    explicit TF_LoginUSER(QWidget *parent = nullptr);

    // Both texts are non-blank after trimming.
    static bool CheckFilled(const QByteArray &UserText, const QByteArray &PasswordText);
    // The grace-period warning of the version gate; false when the click must stop.
    bool cek_warning_cli(const QByteArray &RecommendedVersion, const QByteArray &GraceText);

    // The main window was opened from "&Setting".
    bool SettingsOpened = false;

    QLabel *lblPetugas;
    QLabel *lblPassword;
    QLineEdit *txtUserID;
    QLineEdit *txtPasswordID;
    QPushButton *buOK;
    QPushButton *buKeluar;
    QPushButton *buSeting;
    TLinkLabel *Label1;
    TLinkLabel *lblLupaPasswd;
    QPushButton *btndaftar;

    QLabel *lblInputData;
    QLabel *lblProvinsi;
    QLabel *lblKabupaten;
    QLabel *lblKecamatan;
    QLabel *lblDesa;
    QComboBox *cbxProvinsi;
    QComboBox *cbxkabupaten;
    QComboBox *cbxKecamatan;
    QComboBox *cbxDesa;
    QPlainTextEdit *txtAlamat;

    QLineEdit *txtNama;
    QLineEdit *txtNoHp;
    QLineEdit *txtEmail;
    QLineEdit *txtIDMitra;
    QLabel *Label9;
    QLabel *Label10;
    QLabel *Label11;
    QLabel *Label12;

public slots:
    void buOKClick();
    void bukeluarClick();
    void Label1Click();
    void buSetingClick();
    void cbxProvinsiChange();
    void cbxkabupatenChange();
    void cbxKecamatanChange();
    // "&Daftar" shows the registration fields, "Simpan" registers the payment point, "GANTI
    // PASSWORD" asks for a new password; "Lupa Password ?" shows the reset fields.
    void btndaftarClick();
    void lblLupaPasswdClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void txtUserIDKeyPress();
    void txtPasswordIDKeyPress();

    void runLogin();
    void showAddressStep();
    void sendLocation();
    void openMainWindow(bool AfterLocationSend);
    void showRegistrationLayout();
    void registerPaymentPoint();
    void resetPassword();

    // What btndaftar does; its caption follows. A layout stays until the program restarts.
    enum class DaftarStep { Offer, Register, Reset };
    DaftarStep daftarStep = DaftarStep::Offer;

    bool clickRunning = false; // guards "&OK" and btndaftar against a second run meanwhile
    QByteArray locationInfo;   // field 63 of the last accepted "611"
    QPointer<QDialog> mainWindow;
};

// Made by the start-up after the splash.
inline TF_LoginUSER *F_LoginUSER = nullptr;

// Makes the main window for its owner, the login form (default: a new TF_MenuUtama). The form
// shows it modally and frees it when it returns. Tests put a stand-in here; empty restores the
// default.
using MainWindowFactory = std::function<QDialog *(QWidget *Owner)>;
void setMainWindowFactory(MainWindowFactory Factory);

// How the login form ends the program (default: every event loop is told to quit, so the run
// ends once the current handler returns). Tests put a recorder here; empty restores the default.
void setLoginEndProgram(std::function<void()> EndProgram);
