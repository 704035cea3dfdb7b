/*
 * Runs the updater dialog from the cashier's click to the start of the new version. The first
 * showing loads the partner's account and the running version, which the click then relies on.
 * buUpdateClick takes CheckVersion, DownloadRelease, releaseRefusal and ReplaceAndRestart in that
 * order, each working on what the steps before left in the members or in TempFolder(). The
 * transfers report through callbacks that fill view, and refresh() or refreshSoon() carries view
 * to the widgets. clickRunning spans the whole click and keeps a second click, closing and Escape
 * from cutting in.
 */
#include "shell/u_update.h"

#include "shell/updateRelease.h"
#include "shell/widgetKit.h"

#include "common/SystemConstants.h"
#include "common/standardDialogs.h"
#include "common/uLoginState.h"
#include "common/vkLogging.h"
#include "host/fileTransfer.h"
#include "host/u_ProsesThread.h"
#include "products/releaseSignature.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>

namespace
{

constexpr char Caption[] = " :: Q-DEX :: ManualUpdater upd.x.1";
// Goes into the cashier's messages only; the transfers do not read it.
constexpr char Protocol[] = "FTP";
// The labels repaint at most this often while bytes come.
constexpr qint64 PaintEveryMs = 100;

// Returned by reference, so setUpdaterRunningVersion writes the same static that FormShow reads.
// Empty means that no override is set.
QByteArray &runningVersionOverride()
{
    static QByteArray version;
    return version;
}

QString kb(double bytes)
{
    return QString::number(bytes / 1024.0, 'f', 2);
}

// Pads but never cuts: 7 gives "07" and 123 stays "123".
QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// 3725 seconds give "01:02:05". With wrapDay the hours start again after a day: 90000 seconds give
// "01:00:00", without it "25:00:00".
QString clockText(qint64 seconds, bool wrapDay)
{
    const qint64 hours = seconds / 3600;
    return twoDigits(wrapDay ? hours % 24 : hours) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60);
}

// Leaves out account.folder, which the callers hand to the transfer functions separately.
filetransfer::FtpAccount ftpAccount(const UpdateAccount &account)
{
    return {account.host(), account.port(), account.user, account.password()};
}

} // namespace

// The speed is the average since the transfer began, not the momentary one. For 512000 of 1024000
// bytes after 2000 ms: 500 KB in 2 s is 250 KB/s, the other 500 KB need 2 s more, so timeLeft is
// "00:00:02" and received is "500.00 KB (50% )".
TransferDisplay transferDisplay(qint64 Count, qint64 Maximum, qint64 ExpectedSize,
                                qint64 ElapsedMs, double Speed)
{
    TransferDisplay d;
    const double elapsed = double(ElapsedMs) / 1000.0;
    d.speedKBs = elapsed > 0 ? double(Count) / 1024.0 / elapsed : Speed;
    // Nothing announced and no size known: no share and no time left, rather than a division
    // by zero.
    if (d.speedKBs > 0 && Maximum > 0) {
        // The max with 0 keeps the time left from going negative when more bytes come than Maximum
        // says. The fraction of a second is then cut, so 0.9 s left already shows "00:00:00".
        const double left = double(std::max<qint64>(0, Maximum - Count)) / 1024.0 / d.speedKBs;
        d.timeLeft = clockText(qint64(left), false);
    }
    // Multiplied before dividing, as integer division would otherwise give 0 until the end. It
    // rounds down: 999 of 1000 bytes is 99 %.
    const qint64 percent = Maximum > 0 ? Count * 100 / Maximum : 0;
    d.fileSize = kb(double(ExpectedSize)) + QStringLiteral(" KB");
    d.received = kb(double(Count)) + QStringLiteral(" KB (") + QString::number(percent) +
                 QStringLiteral("% )");
    d.speed = QString::number(d.speedKBs, 'f', 2) + QStringLiteral(" KB/s");
    d.elapsed = clockText(ElapsedMs / 1000, true);
    return d;
}

Tf_update::Tf_update(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    using widgetkit::named;
    using widgetkit::plainLabel;
    setObjectName(QStringLiteral("f_update"));
    // The dialog must therefore be created with new, and its pointer must not be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = plainLabel(this, "Label1", QStringLiteral("UPDATER "));
    Label1->setStyleSheet(QStringLiteral("font: bold 14pt; color: #1e3f7a;"));
    Label2 = plainLabel(this, "Label2", QStringLiteral("System Manager ..."));
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    tsInfo = named(new QWidget(PageControl1), "tsInfo");
    PageControl1->addTab(tsInfo, QStringLiteral("Info"));

    pb = named(new QProgressBar(tsInfo), "pb");
    pb->setTextVisible(false);
    gb1 = named(new QGroupBox(tsInfo), "gb1");
    txtFile = plainLabel(gb1, "txtFile");
    // A long path must not widen the dialog.
    txtFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *fileLayout = new QVBoxLayout(gb1);
    fileLayout->addWidget(txtFile);

    gb2 = named(new QGroupBox(tsInfo), "gb2");
    auto *grid = new QGridLayout(gb2);
    // Adds one line of the grid, caption, colon and value, and returns the value label so that the
    // caller can keep it for refresh().
    const auto row = [&](int at, const char *caption, const char *name) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), gb2), at, 0);
        grid->addWidget(new QLabel(QStringLiteral(":"), gb2), at, 1);
        QLabel *value = plainLabel(gb2, name);
        grid->addWidget(value, at, 2);
        return value;
    };
    txtFileSize = row(0, "File Size", "txtFileSize");
    txtByteReceived = row(1, "Byte Received", "txtByteReceived");
    txtAverageSpeed = row(2, "Average Speed", "txtAverageSpeed");
    txtTimeLeft = row(3, "Time Left ", "txtTimeLeft");
    txtTimeElapsed = row(4, "Time Elapsed", "txtTimeElapsed");
    grid->setColumnStretch(2, 1);

    auto *info = new QVBoxLayout(tsInfo);
    info->addWidget(pb);
    info->addWidget(gb1);
    info->addWidget(gb2);

    buUpdate = named(new QPushButton(QStringLiteral("&Update Now .."), this), "buUpdate");
    buClose = named(new QPushButton(QStringLiteral("&Close"), this), "buClose");
    // Push buttons in a QDialog are auto-default, which lets Enter press one of them. Switched
    // off, a stray Enter does not start an update.
    buUpdate->setAutoDefault(false);
    buClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buUpdate);
    buttons->addWidget(buClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    setFixedSize(460, 360);

    connect(buUpdate, &QPushButton::clicked, this, &Tf_update::buUpdateClick);
    connect(buClose, &QPushButton::clicked, this, &Tf_update::buCloseClick);
    // Must run before FormCreate, whose refresh() already reads this clock.
    paintClock.start();
    // One shot for each delayed paint; refreshSoon starts it again when the next one is due.
    paintTimer.setSingleShot(true);
    connect(&paintTimer, &QTimer::timeout, this, &Tf_update::refresh);
    FormCreate();
}

// Called last in the constructor, because refresh() writes to the widgets and they must all exist
// by then.
void Tf_update::FormCreate()
{
    PageControl1->setCurrentWidget(tsInfo);
    ResetProgressLabels();
    refresh();
}

// The set-up runs at the first show only. A later show event finds activated set and leaves the
// account, the versions, the position and the state of a running click alone.
void Tf_update::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (activated)
        return;
    FormShow();
    // Centred on the screen, like a dialog placed "screen centre".
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}

void Tf_update::FormShow()
{
    LoadPartnerAccount();
    // An override wins over the program's own version. CheckVersion and releaseRefusal both
    // compare against this value, so it has to be set before a click.
    RunningVersion = runningVersionOverride().isEmpty() ? ProgramVersion().trimmed()
                                                        : runningVersionOverride().trimmed();
    // Only the name without its folder: DownloadRelease puts it behind TempFolder(), so the
    // download is stored under the running program's name, whatever the server calls the file.
    ProgramFileName = QFileInfo(updateProgramPath()).fileName();
}

// Once, when the dialog first becomes active: the boxes of a click must not reset its state.
void Tf_update::FormActivate()
{
    activated = true;
    UpdateResult = "0";
    ShowReleaseInfo = false;
    view.updateEnabled = true;
    view.caption = QString::fromLatin1(Caption);
    refresh();
}

void Tf_update::LoadPartnerAccount()
{
    account = partnerAccount(PartnerCode);
}

// Changes view alone; nothing shows until a refresh() follows, as in FormCreate.
void Tf_update::ResetProgressLabels()
{
    view.fileCaption = QStringLiteral("Download To : ");
    view.progressCaption = QStringLiteral("Progress ->");
    view.file = QStringLiteral("..");
    view.fileSize = QStringLiteral("0 KB");
    view.received = QStringLiteral("0 KB");
    view.speed = QStringLiteral("0 KB/s");
    view.timeLeft = QStringLiteral("00:00:00");
    view.elapsed = QStringLiteral("00:00:00");
    view.gaugeMax = 0;
    view.gaugeValue = 0;
}

void Tf_update::refresh()
{
    setWindowTitle(view.caption);
    gb1->setTitle(view.fileCaption);
    gb2->setTitle(view.progressCaption);
    txtFile->setText(view.file);
    txtFileSize->setText(view.fileSize);
    txtByteReceived->setText(view.received);
    txtAverageSpeed->setText(view.speed);
    txtTimeLeft->setText(view.timeLeft);
    txtTimeElapsed->setText(view.elapsed);
    // The gauge counts in KB so that a file above 2 GB still fits its int range; with no
    // maximum it stands empty rather than busy.
    const qint64 maximum = (view.gaugeMax + 1023) / 1024;
    // Rounded up to whole KB, so 1500 bytes give a maximum of 2. A maximum of 0 would turn the bar
    // into a busy indicator, hence the lower bound of 1.
    pb->setMaximum(int(std::clamp<qint64>(maximum, 1, std::numeric_limits<int>::max())));
    // QProgressBar ignores a value above its maximum, so the value is held at it instead.
    pb->setValue(int(std::min<qint64>(view.gaugeValue / 1024, pb->maximum())));
    buUpdate->setEnabled(view.updateEnabled);
    buClose->setEnabled(view.closeEnabled);
    // Notes the time of this paint for refreshSoon and stops a waiting one, which would only paint
    // the same state again.
    lastPaintMs = paintClock.elapsed();
    paintTimer.stop();
    ++m_paints;
}

void Tf_update::refreshSoon()
{
    // The buttons follow at once: only the texts and the gauge wait.
    buUpdate->setEnabled(view.updateEnabled);
    buClose->setEnabled(view.closeEnabled);
    // With the last paint 30 ms ago the timer is set to the remaining 70 ms. Calls made meanwhile
    // leave a running timer alone: restarting it would put the paint off for as long as bytes keep
    // coming.
    const qint64 since = paintClock.elapsed() - lastPaintMs;
    if (since >= PaintEveryMs)
        refresh();
    else if (!paintTimer.isActive())
        paintTimer.start(int(PaintEveryMs - since));
}

// The log gets each text, while the caption may skip some: of several texts within one paint
// interval, the last is the one shown.
void Tf_update::ShowProgress(const QByteArray &Text)
{
    view.progressCaption = QStringLiteral("Progress ->") + QString::fromLatin1(Text);
    WriteLog(Text);
    refreshSoon();
}

void Tf_update::IdFTP1Status(const QString &Text)
{
    ShowProgress("FTP: " + Text.toLatin1());
}

void Tf_update::IdFTP1Disconnected()
{
    ShowProgress("FTP: Disconnected.");
}

// Starts the clock afresh for each file, so the speed and the elapsed time belong to that file
// alone.
void Tf_update::IdFTP1WorkBegin(qint64 Announced)
{
    StartTime.start();
    // GetFile has set ExpectedSize before the transfer, so the gauge has a maximum even when the
    // transfer announces no length.
    view.gaugeMax = Announced > 0 ? Announced : ExpectedSize;
    view.gaugeValue = 0;
    TransferSpeed = 0;
    view.updateEnabled = false;
    transferBegun = true;
    refreshSoon();
}

// Count is the total received so far, not the size of the last block. The speed is kept for the
// next call, which reuses it if no time has passed.
void Tf_update::IdFTP1Work(qint64 Count)
{
    const TransferDisplay d =
        transferDisplay(Count, view.gaugeMax, ExpectedSize, StartTime.elapsed(), TransferSpeed);
    TransferSpeed = d.speedKBs;
    view.gaugeValue = Count;
    view.fileSize = d.fileSize;
    view.received = d.received;
    view.speed = d.speed;
    view.timeLeft = d.timeLeft;
    view.elapsed = d.elapsed;
    // The last bytes always show; before them, a paint at most every PaintEveryMs.
    if (view.gaugeMax > 0 && Count >= view.gaugeMax)
        refresh();
    else
        refreshSoon();
}

// Clears ExpectedSize, so GetFile must compare the sizes before it calls this. The closing
// ShowProgress also brings the changed view to the widgets.
void Tf_update::IdFTP1WorkEnd()
{
    transferBegun = false;
    ExpectedSize = 0;
    view.gaugeValue = 0;
    TransferSpeed = 0;
    // Within a click both buttons stay off until its end: the version file's end must not
    // offer a second update while the release is still to come.
    view.updateEnabled = !clickRunning;
    ShowProgress("FTP: Transfer complete.");
}

// No session is kept for later: GetFile hands the account over again for each request. This call
// finds out early whether the server and the folder can be reached.
bool Tf_update::ConnectFtp()
{
    QString why;
    const bool connected =
        filetransfer::ftpLogin(ftpAccount(account), account.folder, &why,
                               [this](const QString &text) { IdFTP1Status(text); });
    // Told after success and failure alike, and before the reason, so that the reason is what
    // stays on the progress line.
    IdFTP1Disconnected();
    if (!connected)
        ShowProgress(why.toLatin1());
    return connected;
}

// A file that is not there counts as deleted. A failed removal is shown and logged, but the caller
// is not told and goes on.
void Tf_update::deleteLocal(const QString &Path)
{
    QFile file(Path);
    if (file.exists() && !file.remove())
        ShowProgress("try DELETE : " + QFile::encodeName(Path) + " " + "\r" +
                     file.errorString().toLatin1());
}

bool Tf_update::GetFile(const QByteArray &Name, const QString &Local)
{
    const QByteArray remote = account.folder + Name;
    const filetransfer::FtpAccount ftp = ftpAccount(account);
    QString why;
    // A negative size means the request failed, and why then holds the reason. A size of 0 passes
    // as an existing, empty file.
    ExpectedSize = filetransfer::ftpFileSize(ftp, account.folder, Name, &why);
    bool ok = ExpectedSize >= 0;
    if (ok) {
        filetransfer::DownloadOptions options;
        options.resume = false;
        options.status = [this](const QString &text) { IdFTP1Status(text); };
        // The first report of a file opens the display through transferBegun. If no report comes,
        // it stays false and IdFTP1WorkEnd is not called either.
        options.progress = [this](qint64 received, qint64 announced) {
            if (!transferBegun)
                IdFTP1WorkBegin(announced);
            IdFTP1Work(received);
        };
        ok = filetransfer::ftpDownload(ftp, account.folder, Name, Local, options, &why);
        // What came must be what the server announced: a cut or padded file is no release.
        const qint64 came = QFileInfo(Local).size();
        // If the server said 1000 bytes and 900 are on disk, the file is removed and the call
        // fails, even though the transfer itself reported success.
        if (ok && came != ExpectedSize) {
            ok = false;
            why = QStringLiteral("%1 bytes came, the server announced %2").arg(came).arg(ExpectedSize);
            QFile::remove(Local);
        }
        if (transferBegun)
            IdFTP1WorkEnd();
    }
    IdFTP1Disconnected();
    if (!ok)
        ShowProgress("TRY GET FILE : " + remote + "\r\n" + why.toLatin1());
    return ok;
}

// The one place that forms this path, so fetching, reading and deleting mean the same file. No
// separator is added between the folder and the name.
QString Tf_update::versionFilePath() const
{
    return TempFolder() + QString::fromLatin1(VersionFileName);
}

// Opens the file anew on each call and looks at its first 65536 bytes at most. A file that cannot
// be opened gives Default, just like a missing key, so the caller cannot tell the two apart.
QByteArray Tf_update::ReadVersionFile(const QByteArray &Section, const QByteArray &Key,
                                      const QByteArray &Default) const
{
    QFile file(versionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return Default;
    return readVersionFile(file.read(64 * 1024), Section, Key, Default);
}

// False stands for a failure as well as for no newer version, and the caller answers both with the
// same "no update" box. On success the version file stays in TempFolder(), where DownloadRelease
// reads it again.
bool Tf_update::CheckVersion()
{
    ShowProgress("cecking version ..");
    const QByteArray host = account.host();
    if (!ConnectFtp()) {
        showWarning(QByteArray("Gagal melakukan koneksi ke ") + Protocol + " Server: " + host +
                    "\r" + "Proses di batalkan !");
        return false;
    }
    const QString local = versionFilePath();
    // A copy left from an earlier click goes first, so that what is read below was fetched by this
    // one.
    deleteLocal(local);
    if (!GetFile(VersionFileName, local)) {
        showWarning(QByteArray("Gagal Mendapatkan Info Control Versioning Server(CSV) di ") +
                    Protocol + " Server: " + host + "\r" + "Proses dibatalkan !");
        return false;
    }
    if (!QFileInfo::exists(local))
        return false;
    const QByteArray version = ReadVersionFile(VersionSection, VersionKey, NoVersion);
    const QByteArray info = ReadVersionFile(VersionSection, InfoKey, NoInfo);
    const ReleaseVersion verdict = judgeReleaseVersion(version, RunningVersion);
    if (verdict == ReleaseVersion::NotAVersion)
        WriteLog("versi rilis '" + version + "' di " + account.folder + VersionFileName +
                 " bukan nomor versi: tidak ada update");
    if (verdict != ReleaseVersion::Newer)
        return false;
    if (ShowReleaseInfo)
        showInformation(">>Informasi Release Aplikasi <<\r\n------------------------\r\n"
                        "Release Version : \r\n" +
                        version + "\r\n" + "Release Info    : " + "\r\n" + info);
    PageControl1->setCurrentWidget(tsInfo);
    return true;
}

// False means a failed download, after which the caller offers a retry. A missing signature still
// returns true with signatureText empty, leaving the verdict to releaseRefusal. signatureText is
// emptied on each run, so a retry cannot pair a new release with an old signature.
bool Tf_update::DownloadRelease()
{
    ShowProgress("get release version ..");
    if (!ConnectFtp())
        return false;
    // Kept in a member because releaseRefusal judges and verifies exactly this version, and the
    // start of the installed release gets it too.
    releaseVersion = ReadVersionFile(VersionSection, VersionKey, NoVersion).trimmed();
    releaseFile = ReadVersionFile(VersionSection, FileKey, NoFile);
    if (releaseFile == NoFile)
        return false;
    // The name comes out of the fetched version file and is about to be requested from the server,
    // so anything but a plain file name stops here.
    if (!IsPlainFileName(releaseFile)) {
        ShowProgress("TRY GET FILE : " + account.folder + releaseFile + "\r\n" +
                     "not a plain file name");
        return false;
    }
    DownloadedFile = TempFolder() + ProgramFileName;
    deleteLocal(DownloadedFile);
    // The old signature goes together with the old release, so the two on disk do not come from
    // different downloads.
    deleteLocal(DownloadedFile + QStringLiteral(".sig"));
    WriteLog("TRY Send realease App ON: " + QFile::encodeName(DownloadedFile));
    view.file = DownloadedFile;
    refresh();
    if (!GetFile(releaseFile, DownloadedFile))
        return false;

    // The signature beside it; one the server does not have is a refusal, not a failed
    // download.
    signatureText.clear();
    const QByteArray signatureName = releaseFile + ".sig";
    const QString signaturePath = DownloadedFile + QStringLiteral(".sig");
    if (filetransfer::ftpFileSize(ftpAccount(account), account.folder, signatureName) >= 0) {
        if (!GetFile(signatureName, signaturePath))
            return false;
        // A signature that was fetched but cannot be opened also leaves signatureText empty and
        // goes on to releaseRefusal.
        QFile signature(signaturePath);
        if (signature.open(QIODevice::ReadOnly))
            signatureText = signature.read(64 * 1024);
    }
    // Read once: these bytes are checked and these bytes are installed.
    QFile release(DownloadedFile);
    if (!release.open(QIODevice::ReadOnly))
        return false;
    releaseBytes = release.readAll();
    return true;
}

// Compares the version again, because DownloadRelease read it anew after CheckVersion. The version
// then goes into verifyRelease along with the bytes and the signature. An empty result is the
// caller's go-ahead to install.
QString Tf_update::releaseRefusal() const
{
    if (judgeReleaseVersion(releaseVersion, RunningVersion) != ReleaseVersion::Newer)
        return QStringLiteral("versi rilis tidak lebih baru dari ") +
               QString::fromLatin1(RunningVersion);
    const ReleaseRefusal refusal = verifyRelease(SystemConstants::ReleasePublicKey(),
                                                 releaseVersion, releaseBytes, signatureText);
    return releaseRefusalText(refusal);
}

// Setting the result back to "0" makes buUpdateClick drop the downloads and skip the installation.
void Tf_update::refuse(const QString &Why)
{
    WriteLog("UPDATE DITOLAK " + releaseFile + " versi " + releaseVersion + ": " + Why.toLatin1());
    UpdateResult = "0";
}

void Tf_update::dropDownloads()
{
    releaseBytes.clear();
    // Empty until DownloadRelease has come as far as choosing a path, for example when there was
    // no newer version. Without this check the second call would be for a file named just ".sig"
    // in the working directory.
    if (!DownloadedFile.isEmpty()) {
        deleteLocal(DownloadedFile);
        deleteLocal(DownloadedFile + QStringLiteral(".sig"));
    }
    deleteLocal(versionFilePath());
}

// Each turn of the loop is one full attempt. UpdateResult becomes "1" only when the download
// worked and releaseRefusal found nothing, and that value alone leads to the installation; the
// other paths set "0" and drop what was fetched.
void Tf_update::buUpdateClick()
{
    // The message boxes run their own event loop, so another click could arrive while this one is
    // still on the stack.
    if (clickRunning)
        return;
    clickRunning = true;
    for (;;) {
        view.updateEnabled = false;
        view.closeEnabled = false;
        ShowReleaseInfo = true;
        refresh();
        if (!CheckVersion()) {
            showInformation("Informasi Update Aplikasi tidak ada .. !");
            UpdateResult = "0";
        } else if (DownloadRelease()) {
            const QString why = releaseRefusal();
            if (why.isEmpty()) {
                UpdateResult = "1";
            } else {
                showWarning("Update Aplikasi DITOLAK !!\r\nFile rilis tidak bertanda tangan atau "
                            "sudah diubah.\r\nAplikasi tidak diganti.");
                refuse(why);
            }
        } else {
            UpdateResult = "0";
            const QMessageBox::StandardButton answer = askAbortRetryIgnore(
                "Gagal Download Update Aplikasi yang terbaru...\r\nRetry -> Ulangi\r\n"
                "Ignore -> Abaikan [setting ulang koneksi]..\r\nAbort -> Tutup updater..");
            // Retry starts over at CheckVersion, so the version file is fetched again as well.
            if (answer == QMessageBox::Retry)
                continue;
        }
        break;
    }
    // What was fetched and will not be installed goes.
    if (UpdateResult != "1")
        dropDownloads();
    // Clicks queued while the transfers ran reach the buttons still disabled, and start nothing.
    QCoreApplication::processEvents();
    // Only after the queued clicks are used up; enabled earlier, the buttons would act on them.
    view.updateEnabled = true;
    view.closeEnabled = true;
    refresh();
    // Still one click while the new version is installed and started.
    if (UpdateResult == "1")
        ReplaceAndRestart();
    clickRunning = false;
}

// Unpacks the bytes held in memory, not the file on disk. On failure, reason is the detail for the
// log, and cashierReason appears both in the log and in the box.
void Tf_update::ReplaceAndRestart()
{
    QString why;
    const std::optional<ReleasePackage> package = unpackRelease(releaseBytes, &why);
    InstallResult installed;
    if (package) {
        installed = installRelease(*package, RunningVersion);
    } else {
        installed.reason = why;
        installed.cashierReason =
            QStringLiteral("File rilis bukan paket aplikasi dan modulnya yang utuh");
    }
    if (!installed.ok) {
        // Signed and whole, yet not installed: told apart from a refused signature.
        WriteLog("UPDATE GAGAL DIPASANG " + releaseFile + " versi " + releaseVersion + ": " +
                 installed.cashierReason.toLatin1() + " (" + installed.reason.toLocal8Bit() + ")");
        showWarning("Update Aplikasi GAGAL DIPASANG !!\r\n" + installed.cashierReason.toLatin1() +
                    ".\r\nAplikasi tidak diganti.");
        UpdateResult = "0";
        // buUpdateClick skipped its own clean-up because the result was still "1", so the
        // downloads are dropped here.
        dropDownloads();
        return;
    }
    view.updateEnabled = false;
    view.closeEnabled = false;
    ShowProgress("menunggu aplikasi versi baru ..");
    refresh();
    std::optional<BusyWindowScope> busy;
    busy.emplace();
    // The callback holds busy by reference, so it must run before this function returns. It ends
    // the busy scope first, then clears the downloads and shows its box.
    startInstalledRelease(installed, releaseVersion, [this, &busy](const QString &) {
        busy.reset();
        dropDownloads();
        showWarning("Update Aplikasi GAGAL DIJALANKAN !!\r\nAplikasi versi sebelumnya dipakai "
                    "kembali.");
    });
}

void Tf_update::buCloseClick()
{
    close();
}

// Closing deletes the dialog, and buUpdateClick would go on with members that no longer exist.
void Tf_update::closeEvent(QCloseEvent *event)
{
    // Nothing closes the dialog while a click runs.
    if (clickRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// QDialog answers Escape with reject(), which does not pass through closeEvent, so the guard there
// would not catch it.
void Tf_update::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the dialog in the middle of a click.
    if (event->key() == Qt::Key_Escape && clickRunning)
        return;
    QDialog::keyPressEvent(event);
}

// Without an active modal widget the dialog gets no parent. exec() returns only once the dialog
// has closed.
void ShowUpdater()
{
    auto *form = new Tf_update(QApplication::activeModalWidget());
    form->exec(); // deletes itself when it closes
}

// Read when the dialog is first shown, so it must be set before ShowUpdater; an open dialog keeps
// the version it took.
void setUpdaterRunningVersion(const QByteArray &Version)
{
    runningVersionOverride() = Version;
}
