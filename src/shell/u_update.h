// The updater dialog "f_update": checks the partner's folder on the update server for a newer
// release ("cvs.ini"), shows its notes, downloads it with its signature, and installs it only
// when the version is newer and the signature verifies under the release key; then the new
// version must show that it starts, or the old one comes back. Opened modally by ShowUpdater
// from the login form's "Update" and the main window's "UPDATE SISTEM".
#pragma once

#include "products/updateRelease.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

// What the transfer display shows for Count bytes of a transfer whose gauge runs to Maximum
// (0: nothing announced), of a file the server sized at ExpectedSize, ElapsedMs into it.
// Speed is the last one computed (KB/s); it stays when no time has passed yet.
struct TransferDisplay {
    QString fileSize;  // "12.34 KB"
    QString received;  // "6.17 KB (50% )"; 0 % when Maximum is 0
    QString speed;     // "1.23 KB/s"
    QString timeLeft;  // "hh:mm:ss", empty without a speed or a maximum
    QString elapsed;   // "hh:mm:ss"
    double speedKBs = 0;
};
TransferDisplay transferDisplay(qint64 Count, qint64 Maximum, qint64 ExpectedSize,
                                qint64 ElapsedMs, double Speed);

class Tf_update : public QDialog
{
    Q_OBJECT
public:
    explicit Tf_update(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QTabWidget *PageControl1;
    QWidget *tsInfo;
    QProgressBar *pb;
    QGroupBox *gb1;
    QLabel *txtFile;
    QGroupBox *gb2;
    QLabel *txtFileSize;
    QLabel *txtByteReceived;
    QLabel *txtAverageSpeed;
    QLabel *txtTimeLeft;
    QLabel *txtTimeElapsed;
    QPushButton *buUpdate;
    QPushButton *buClose;

    // The dialog's state, which refresh() puts on the widgets.
    QByteArray RunningVersion;
    QString ProgramFileName;
    QString DownloadedFile;
    qint64 ExpectedSize = 0;
    QElapsedTimer StartTime;
    bool ShowReleaseInfo = false;
    QByteArray UpdateResult = "0";
    double TransferSpeed = 0;

    struct View {
        QString caption;
        QString fileCaption;
        QString progressCaption;
        QString file;
        QString fileSize;
        QString received;
        QString speed;
        QString timeLeft;
        QString elapsed;
        qint64 gaugeMax = 0;
        qint64 gaugeValue = 0;
        bool updateEnabled = true;
        bool closeEnabled = true;
    };
    View view;
    // Puts the state on the widgets now; refreshSoon() at most every 100 ms, the last state
    // always painted.
    void refresh();
    void refreshSoon();

    void buUpdateClick();
    void buCloseClick();

    // The transfer's callbacks.
    void IdFTP1Status(const QString &Text);
    void IdFTP1Disconnected();
    void IdFTP1WorkBegin(qint64 Announced);
    void IdFTP1Work(qint64 Count);
    void IdFTP1WorkEnd();

    void LoadPartnerAccount();
    void ResetProgressLabels();
    // gb2's caption "Progress ->" + Text, and Text to the program log.
    void ShowProgress(const QByteArray &Text);
    // Logs in and reaches the partner's folder; a failure shows why on the progress line.
    bool ConnectFtp();
    // Name from the partner's folder into Local, whole: the server's size first (ExpectedSize),
    // no resume, and what came must be that size.
    bool GetFile(const QByteArray &Name, const QString &Local);
    // A key of the version file fetched into TempFolder().
    QByteArray ReadVersionFile(const QByteArray &Section, const QByteArray &Key,
                               const QByteArray &Default) const;
    bool CheckVersion();
    // The release into DownloadedFile, then its signature beside it; the bytes read once.
    bool DownloadRelease();
    // installRelease with the verified bytes, then the start check; returns only when the
    // installation failed (its box shown).
    void ReplaceAndRestart();

    // How often refresh() has put the state on the widgets.
    int paints() const { return m_paints; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();

    // The release check between the download and the installation: why it is refused, or
    // empty when the version is newer and the signature verifies.
    QString releaseRefusal() const;
    void refuse(const QString &Why);
    // Removes what the click fetched into TempFolder(): the release, its signature and the
    // version file.
    void dropDownloads();
    void deleteLocal(const QString &Path);
    QString versionFilePath() const;

    UpdateAccount account;
    bool activated = false;
    bool clickRunning = false; // from the click to its end; a second click starts nothing
    bool transferBegun = false;
    qint64 lastPaintMs = -1000;
    QElapsedTimer paintClock;
    QTimer paintTimer;
    QByteArray releaseVersion;
    QByteArray releaseFile;
    QByteArray releaseBytes; // read once; verified, then what the installer writes
    QByteArray signatureText;
    int m_paints = 0;
};

// Shows the updater modally (owner: the application); it deletes itself when it closes.
void ShowUpdater();

// Tests: the version the updater takes for the running one (empty: ProgramVersion()).
void setUpdaterRunningVersion(const QByteArray &Version);
