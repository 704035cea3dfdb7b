// The updater dialog against loket-sim's update folders, before any login: the main road to a
// restarted new version, every refusal (signatures and versions), the faults of the transfer
// and of the installation, the transfer display, the partners' folders and both openers. The
// program file is a stand-in script in a temporary folder.

#include "shell/u_update.h"

#include "shell/shellScreens.h"
#include "shell/updateRelease.h"
#include "shell/u_LoginUSER.h"
#include "shell/u_MenuUtama.h"
#include "shell/menuBar.h"

#include "common/uSharedState.h"
#include "common/vkLogging.h"
#include "host/fileTransfer.h"
#include "host/u_DM.h"
#include "products/updateRelease.h"
#include "platform/singleInstance.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include "modalWindow.h"
#include "scriptedDialogs.h"
#include "simFixture.h"
#include "simReleaseKey.h"
#include "testHome.h"

#include <QDirIterator>
#include <QGroupBox>
#include <QJsonArray>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

// Ends with 0 and does nothing else, so starting it has no side effect. Tests compare the program
// file with these bytes to tell an untouched or restored installation from a replaced one.
const QByteArray OldProgram = "#!/bin/sh\n# the running version\nexit 0\n";
constexpr char NoUpdate[] = "Informasi Update Aplikasi tidak ada .. !";
// Compared with the box text character for character, so the \r\n breaks count as well as the
// words.
constexpr char Refused[] = "Update Aplikasi DITOLAK !!\r\nFile rilis tidak bertanda tangan atau "
                           "sudah diubah.\r\nAplikasi tidak diganti.";
constexpr char FellBack[] =
    "Update Aplikasi GAGAL DIJALANKAN !!\r\nAplikasi versi sebelumnya dipakai kembali.";
// The modules are never loaded here, so plain text will do. It only has to differ from what a
// release brings, except where a row deliberately sends the same web-page bytes again.
const QByteArray OldPrinting = "the old page-printing module";
const QByteArray OldWebPage = "the old web-page module";
constexpr char FailedDownload[] =
    "Gagal Download Update Aplikasi yang terbaru...\r\nRetry -> Ulangi\r\nIgnore -> Abaikan "
    "[setting ulang koneksi]..\r\nAbort -> Tutup updater..";
// cleanup() searches the log and the boxes for these after each test. An entry may have at most 15
// characters, because the sixteenth byte holds the terminator.
constexpr char Passwords[][16] = {"rinjani8pasir", "mahakam3delta"};

// A release that is a shell script of some hundred KB: it confirms its start, or not.
QByteArray release(const QByteArray &body = "echo ok > \"$LOKET_UPDATE_CONFIRM\"\n")
{
    // The 200 KB of x stand behind a "#", so the shell skips them as a comment. They give the
    // transfer enough length to be cut at 50000 bytes and to move the progress bar. The result
    // depends on body alone, so a test can call release() again to get the expected bytes.
    return "#!/bin/sh\n" + body + "exit 0\n# " + QByteArray(200 * 1024, 'x') + "\n";
}

// A file that cannot be opened yields "<missing>" instead of an empty array, so a removed file and
// an empty one compare differently. releaseWithItsModules() uses that marker as an expected value.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A new object for each call is enough: QSettings objects on the same file within one process see
// each other's changes at once, without a sync.
QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
}

// Thrown by the restart exit hook and caught in click(). It unwinds out of the updater at the
// point where the real program would end, so no updater code after that point runs.
struct Ended {
    int code;
};

} // namespace

// Each test gets a new program folder, cleared logs and settings, reset update folders and an open
// dialog from init(). It then puts a release into the simulator with offer() or updateSet(),
// queues one answer for each expected box in order, and calls click(). The outcome is read from
// the program folder, the temp folder, the log, the recorded boxes, exitCode and restarts. An
// answer left in the queue fails the test in cleanup(), so the number of queued answers is itself
// a check.
class TestUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Stands for the installation folder. init() deletes and recreates it, so no backup or module
    // from one test reaches the next.
    QTemporaryDir programDir;
    SimFixture sim;
    TDM dm; // the main window listens to its balance
    QString program;
    // Paths handed to the restart launcher hook, which starts nothing. Empty after a successful
    // update as well; only the fall back to the old version adds an entry.
    QStringList restarts;
    // Becomes null when the dialog is destroyed, so verifyUntouched() can check that the updater
    // is still there, and deleting it twice does no harm.
    QPointer<Tf_update> dialog;
    // Stays -1 as long as the updater returned normally; any other value is the code the program
    // would have ended with.
    int exitCode = -1;

    // Takes entry by value because it adds the command and the folder to it. The default folder is
    // the one that init()'s partner, MITRA01, reads. The result is the simulator's "ok", left to
    // the caller's QVERIFY so that a refused command stops the test itself.
    bool updateSet(QJsonObject entry, const QString &folder = "kavo_mitra_lain")
    {
        entry.insert("cmd", "update_set");
        entry.insert("folder", folder);
        return sim.control(entry).value("ok").toBool();
    }

    // Offers a complete release: version, notes, program file and signature.
    bool offer(const QByteArray &version, const QByteArray &bytes = release(),
               const QString &signature = "good", const QJsonObject &more = {})
    {
        QJsonObject entry{{"version", QString::fromLatin1(version)},
                          {"info", "Perbaikan struk, laporan"},
                          {"file", "loket"},
                          {"base64", QString::fromLatin1(bytes.toBase64())},
                          {"signature", signature}};
        // Inserted last, so a key in more replaces the default of the same name; new keys such as
        // "modules" or "packed" are simply added.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            entry.insert(it.key(), it.value());
        return updateSet(entry);
    }

    // The installation's two modules beside the program.
    void installModules()
    {
        // The first pair is spelled out because it fixes the element type of the list; the second
        // can then be a plain braced pair.
        for (const auto &[name, bytes] :
             {std::pair{"libloket_printing.so", OldPrinting}, {"libloket_webpage.so", OldWebPage}}) {
            QFile module(programDir.filePath(name));
            QVERIFY(module.open(QIODevice::WriteOnly) && module.write(bytes) == bytes.size());
        }
    }

    // What the click fetched and did not install is gone from the temp folder.
    void verifyNoDownloadsLeft()
    {
        // The release, its signature and the version file are the three names a click can leave
        // there.
        for (const char *name : {"loket", "loket.sig", "cvs.ini"})
            QVERIFY2(!QFileInfo::exists(home.filePath("temp/") + name), name);
    }

    // A fresh dialog, which reads the partner and the running version when it is shown.
    void reopen()
    {
        // A test that changes PartnerCode or the running version must do so before calling this,
        // as an open dialog keeps what it read. Connections made to the former dialog are gone
        // afterwards.
        delete dialog;
        dialog = new Tf_update;
        dialog->show();
    }

    // The click as the cashier makes it; the exit hook brings the test back when the program
    // would end.
    void click()
    {
        // Reset for each click, so that -1 afterwards means this click did not end the program.
        exitCode = -1;
        try {
            // Called directly and not through a mouse event, because the exception from the exit
            // hook must not travel through Qt's event dispatch on its way to the catch below.
            dialog->buUpdateClick();
        } catch (const Ended &ended) {
            exitCode = ended.code;
        }
    }

    // Gathers the lines of all log files of this program, in subfolders too. The files come in no
    // fixed order, so tests ask whether and how often a line occurs, not where it stands.
    QByteArrayList programLog() const
    {
        QByteArrayList lines;
        QDirIterator it(home.filePath("logging"), {programLogBaseName(ExeFileName()) + "_*.log"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            lines += readAll(it.next()).split('\n');
        return lines;
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once. The figures
    // cover the current test alone because init() deletes the log folder.
    int logCount(const QByteArray &text) const
    {
        const QByteArrayList lines = programLog();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const QByteArray &l) { return l.contains(text); }));
    }

    // The texts of the boxes shown since init() cleared the script, in the order they appeared.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ShownDialog &d : DialogScript::shown())
            texts.append(d.text);
        return texts;
    }

    // Sorted by name, so a whole folder can be compared with a fixed list and an unexpected extra
    // file shows up too.
    QStringList programFolder() const
    {
        return QDir(programDir.path()).entryList(QDir::Files, QDir::Name);
    }

    // The state after a click that installed nothing: old program in place, no backup beside it,
    // no restart, and a dialog ready for another try. The folder must hold "loket" alone, so a
    // test that put modules or other files there has to remove them before calling this.
    void verifyUntouched()
    {
        QCOMPARE(readAll(program), OldProgram);
        QCOMPARE(programFolder(), QStringList{"loket"});
        QVERIFY(restarts.isEmpty());
        QCOMPARE(exitCode, -1);
        QVERIFY(dialog);
        QVERIFY(dialog->buUpdate->isEnabled());
        QVERIFY(dialog->buClose->isEnabled());
        QCOMPARE(dialog->UpdateResult, QByteArray("0"));
        verifyNoDownloadsLeft();
    }

private slots:
    // The private home comes first, so that nothing after it reads or writes the user's real
    // settings and logs.
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home));
        QVERIFY2(sim.startWithWorld({{"payment_points", QJsonArray()}}),
                 qPrintable(sim.errorString()));
        // Holds for the whole run, since init() does not set it again.
        filetransfer::transferTimeouts() = {3000, 5000, 3000};
    }

    // Rebuilds everything a test can change, so the tests and rows can run singly or in any order.
    void init()
    {
        ResetSharedState();
        // Set after the reset, which could otherwise undo it.
        PartnerCode = "MITRA01";
        // Removes the whole group with every key in it, including the wrong password that
        // connectionAndVersionFileFailures() stores.
        settings().remove("System");
        settings().setValue("System/UpdateHost", "127.0.0.1");
        settings().setValue("System/UpdatePort", sim.ready().value("ftp").toInt());
        settings().setValue("System/ReleasePublicKey", SimReleasePublicKeyHex);
        // The log tests compare exact counts, so lines of earlier tests must be gone.
        QDir(home.filePath("logging")).removeRecursively();
        QDir(home.filePath("temp")).removeRecursively();
        // Faults set by an earlier test must not hit this one's transfers.
        QVERIFY(sim.control({{"cmd", "ftp_clear_faults"}}).value("ok").toBool());
        // An empty entry puts the folder back to the simulator's defaults, so a version offered in
        // an earlier test is not found again.
        for (const char *folder : {"kavo_tuma", "kavo_hxl", "kavo_pqn", "kavo_mitra_lain"})
            QVERIFY(updateSet({}, folder));

        // This removes the folder itself as well as its contents, which is why it is created again
        // at once under the same path.
        QDir(programDir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(programDir.path()));
        program = programDir.filePath("loket");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(OldProgram) == OldProgram.size());
        // Closing writes out the buffered bytes; until then the file on disk may be shorter than
        // OldProgram.
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup));
        setUpdateProgramPath(program);
        setUpdaterRunningVersion("1.0.0.1");
        // installFailures() leaves its fault hook set and relies on this line to remove it.
        setInstallStepFault({});
        // Back to the longer wait after newVersionThatNeverStartsFallsBack(), which shortens it to
        // 1500 ms.
        setUpdateConfirmWaitMs(5000);
        ClearBeforeRestartHandlers();
        restarts.clear();
        // Returning true reports a successful launch, so the updater goes on to the exit hook
        // while no second program really starts.
        SetRestartLauncher([this](const QString &path, const QStringList &) {
            restarts.append(path);
            return true;
        });
        // The real exit would end the test run; throwing leaves the updater just as finally and
        // brings control back to click().
        SetRestartExit([](int code) { throw Ended{code}; });
        MessageScript::clear();
        DialogScript::clear();

        // Comes last, because the dialog picks up the partner and the running version set above
        // when it is shown.
        reopen();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    // Runs after failed tests too. The log files are still there at this point, as they are
    // deleted only by the next init().
    void cleanup()
    {
        // Setting SHOWLOG in the environment prints the program log of each test, which helps to
        // find out why a row failed.
        if (qEnvironmentVariableIsSet("SHOWLOG"))
            qDebug().noquote() << programLog().join("\n");
        delete dialog;
        // An answer left over means that an expected box did not appear.
        QCOMPARE(DialogScript::pending(), 0);
        // No log line and no text shown ever holds an account's password.
        for (const char *password : Passwords) {
            QCOMPARE(logCount(password), 0);
            QVERIFY(shownTexts().filter(password).isEmpty());
        }
    }

    // The two restart hooks belong to this test object, the launcher even holding its this
    // pointer, so they are taken out before the object goes.
    void cleanupTestCase()
    {
        setUpdateProgramPath({});
        setUpdaterRunningVersion({});
        SetRestartLauncher({});
        SetRestartExit({});
    }

    // The dialog before any click, with the name taken from the program path and the version that
    // init() set.
    void opening()
    {
        QCOMPARE(dialog->objectName(), QString("f_update"));
        QCOMPARE(dialog->windowTitle(), QString(" :: Q-DEX :: ManualUpdater upd.x.1"));
        QCOMPARE(dialog->gb1->title(), QString("Download To : "));
        QCOMPARE(dialog->gb2->title(), QString("Progress ->"));
        QCOMPARE(dialog->txtFile->text(), QString(".."));
        QCOMPARE(dialog->txtByteReceived->text(), QString("0 KB"));
        QCOMPARE(dialog->txtAverageSpeed->text(), QString("0 KB/s"));
        QCOMPARE(dialog->txtTimeLeft->text(), QString("00:00:00"));
        QCOMPARE(dialog->ProgramFileName, QString("loket"));
        QCOMPARE(dialog->RunningVersion, QByteArray("1.0.0.1"));
        QVERIFY(dialog->buUpdate->isEnabled());
        QCOMPARE(dialog->PageControl1->count(), 1); // no "Setting" page
    }

    // The whole way with a good release: one box with the notes, then download, replacement, start
    // of the new version and exit with code 0.
    void mainRoad()
    {
        const QByteArray bytes = release();
        QVERIFY(offer("1.0.0.2", bytes));
        qint64 highest = 0;
        QStringList received;
        // The label is read at every change of the bar, because only the sequence shows the
        // transfer; the final texts alone would not prove that it moved.
        connect(dialog->pb, &QProgressBar::valueChanged, dialog, [&](int value) {
            highest = std::max<qint64>(highest, value);
            received.append(dialog->txtByteReceived->text());
        });
        DialogScript::queue(QMessageBox::Ok);
        click();

        QCOMPARE(exitCode, 0);
        QCOMPARE(shownTexts(),
                 QStringList{">>Informasi Release Aplikasi <<\r\n------------------------\r\n"
                             "Release Version : \r\n1.0.0.2\r\nRelease Info    : \r\n"
                             "Perbaikan struk, laporan"});
        QCOMPARE(DialogScript::last().kind, DialogKind::Information);
        // The bar counts in KB: a release of slightly more than 204800 bytes has to bring it to at
        // least 200.
        QVERIFY(highest >= bytes.size() / 1024);
        // What comes is the release: the program packed alone.
        const qsizetype packed = packRelease({"loket", bytes, {}}).size();
        // The expected label is worked out from the packed size, not from the program's own size,
        // since the package is what travels.
        const QString whole = QString::number(packed / 1024.0, 'f', 2) + " KB (100% )";
        QVERIFY2(received.contains(whole), qPrintable(received.join(" | ")));
        QCOMPARE(readAll(program), bytes);
        QCOMPARE(programFolder().size(), 2);
        // The folder holds the program and one backup, and first() is the backup because its name
        // sorts before "loket". The next check confirms that.
        const QString backup = programFolder().first();
        QVERIFY2(backup.endsWith("_v.1.0.0.1_loket"), qPrintable(backup));
        QCOMPARE(readAll(programDir.filePath(backup)), OldProgram);
        // The new version was started and confirmed by the updater itself; the restart launcher is
        // not part of the successful road.
        QVERIFY(restarts.isEmpty());
        for (const char *line : {"cecking version ..", "get release version ..",
                                 "TRY Send realease App ON: ", "FTP: Transfer complete.",
                                 "menunggu aplikasi versi baru ..", "UPDATE SELESAI 1.0.0.2"})
            QVERIFY2(logCount(line) > 0, line);
        QCOMPARE(dialog->gb2->title(), QString("Progress ->menunggu aplikasi versi baru .."));
        QCOMPARE(dialog->txtFile->text(), home.filePath("temp/loket"));
    }

    // Two kinds of rows. Signature rows offer a newer version with a bad signature and expect a
    // refusal in the log. Version rows have a good signature but no version that counts as newer,
    // and end with "no update".
    void refusals_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QByteArray>("release");
        QTest::addColumn<QByteArray>("running");
        QTest::addColumn<QString>("cvs");
        QTest::addColumn<QByteArray>("logLine"); // empty: the version rows' "no update"
        QTest::newRow("no signature") << "none" << QByteArray("1.0.0.2") << QByteArray("1.0.0.1")
                                      << QString()
                                      << QByteArray("UPDATE DITOLAK loket versi 1.0.0.2: file "
                                                    "tanda tangan rilis tidak ada");
        QTest::newRow("altered") << "altered" << QByteArray("1.0.0.2") << QByteArray("1.0.0.1")
                                 << QString()
                                 << QByteArray("UPDATE DITOLAK loket versi 1.0.0.2: tanda tangan "
                                               "rilis tidak cocok");
        QTest::newRow("older version signed")
            << "old_version" << QByteArray("1.0.0.2") << QByteArray("1.0.0.1") << QString()
            << QByteArray("UPDATE DITOLAK loket versi 1.0.0.2: tanda tangan rilis tidak cocok");
        QTest::newRow("garbage") << "garbage" << QByteArray("1.0.0.2") << QByteArray("1.0.0.1")
                                 << QString()
                                 << QByteArray("UPDATE DITOLAK loket versi 1.0.0.2: file tanda "
                                               "tangan rilis bukan teks base64");
        QTest::newRow("another key")
            << "wrong_key" << QByteArray("1.0.0.2") << QByteArray("1.0.0.1") << QString()
            << QByteArray("UPDATE DITOLAK loket versi 1.0.0.2: tanda tangan rilis tidak cocok");
        QTest::newRow("equal") << "good" << QByteArray("1.0.0.1") << QByteArray("1.0.0.1")
                               << QString() << QByteArray();
        QTest::newRow("1.0.0.9 against 1.0.0.10") << "good" << QByteArray("1.0.0.9")
                                                  << QByteArray("1.0.0.10") << QString()
                                                  << QByteArray();
        QTest::newRow("all zeros") << "good" << QByteArray("0.0.0.0") << QByteArray("1.0.0.1")
                                   << QString() << QByteArray();
        // The only row with its own version file text: the file is there and readable but has no
        // version line.
        QTest::newRow("no version key")
            << "good" << QByteArray("1.0.0.2") << QByteArray("1.0.0.1")
            << "[application]\r\ninfo=baru\r\nfile=loket\r\n" << QByteArray();
        // A version row although it has a log line: a version that is no number is logged and then
        // treated as no update.
        QTest::newRow("abc") << "good" << QByteArray("abc") << QByteArray("1.0.0.1") << QString()
                             << QByteArray("versi rilis 'abc'");
    }

    // Runs both kinds of rows and ends in the same check that nothing was changed.
    void refusals()
    {
        QFETCH(QString, signature);
        QFETCH(QByteArray, release);
        QFETCH(QByteArray, running);
        QFETCH(QString, cvs);
        QFETCH(QByteArray, logLine);
        setUpdaterRunningVersion(running);
        reopen();
        // The "::" is needed because the fetched column named release hides the function here.
        QJsonObject entry{{"version", QString::fromLatin1(release)},
                          {"file", "loket"},
                          {"base64", QString::fromLatin1(::release().toBase64())},
                          {"signature", signature}};
        if (!cvs.isEmpty())
            entry.insert("cvs", cvs);
        QVERIFY(updateSet(entry));
        // Sorts the rows by their log line: empty or beginning with "versi" is a version row,
        // while the signature rows' lines begin with "UPDATE DITOLAK". A new row has to keep to
        // this, or the wrong number of answers is queued.
        const bool versionRow = logLine.isEmpty() || logLine.startsWith("versi");
        if (versionRow) {
            DialogScript::queue(QMessageBox::Ok);
        } else {
            DialogScript::queue(QMessageBox::Ok); // the release's notes
            DialogScript::queue(QMessageBox::Ok); // the refusal
        }
        click();

        const ShownDialog last = DialogScript::last();
        if (versionRow) {
            QCOMPARE(last.text, QString(NoUpdate));
            // The version is judged before anything else is fetched, so the release download must
            // not even have begun.
            QCOMPARE(logCount("get release version .."), 0);
        } else {
            QCOMPARE(last.kind, DialogKind::Warning);
            QCOMPARE(last.text, QString(Refused));
            QVERIFY(!QFileInfo::exists(home.filePath("temp/loket")));
            QVERIFY(!QFileInfo::exists(home.filePath("temp/loket.sig")));
        }
        if (!logLine.isEmpty())
            QCOMPARE(logCount(logLine), 1);
        // A refusal must not look like a broken transfer, which would offer the cashier a
        // pointless retry.
        QCOMPARE(shownTexts().filter(FailedDownload).size(), 0);
        verifyUntouched();
    }

    void tenAboveNine()
    {
        setUpdaterRunningVersion("9.9.9.9");
        reopen();
        QVERIFY(offer("10.0.0.0"));
        DialogScript::queue(QMessageBox::Ok);
        click();
        QCOMPARE(exitCode, 0);
        QCOMPARE(readAll(program), release());
        QCOMPARE(logCount("UPDATE SELESAI 10.0.0.0"), 1);
    }

    void connectionAndVersionFileFailures_data()
    {
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("warning");
        QTest::newRow("wrong password")
            << true << "Gagal melakukan koneksi ke FTP Server: 127.0.0.1\rProses di batalkan !";
        QTest::newRow("no cvs.ini")
            << false
            << "Gagal Mendapatkan Info Control Versioning Server(CSV) di FTP Server: "
               "127.0.0.1\rProses dibatalkan !";
    }

    // Both faults strike before a version is known, so each gives two boxes: the warning with its
    // cause, then the "no update" message.
    void connectionAndVersionFileFailures()
    {
        QFETCH(bool, wrongPassword);
        QFETCH(QString, warning);
        if (wrongPassword) {
            QVERIFY(offer("1.0.0.2"));
            // Stored after the dialog was opened, so the updater has to read the account settings
            // at the click for this to take effect.
            settings().setValue("System/UpdatePasswordA", "salah");
        } else {
            QVERIFY(updateSet({{"cvs", false}}));
        }
        DialogScript::queue(QMessageBox::Ok);
        DialogScript::queue(QMessageBox::Ok);
        click();
        QCOMPARE(shownTexts(), QStringList({warning, NoUpdate}));
        QCOMPARE(DialogScript::shown().first().kind, DialogKind::Warning);
        verifyUntouched();
    }

    // Only the first transfer is cut. Retry starts the whole road again, so the boxes are notes,
    // failed download, notes, and both the version check and the release fetch are logged twice.
    void cutReleaseRetriedInstalls()
    {
        QVERIFY(offer("1.0.0.2"));
        // With a count of 1 the fault is used up by the first attempt and the second gets the
        // whole file.
        QVERIFY(sim.control({{"cmd", "ftp_fault"}, {"name", "loket"}, {"cut_bytes", 50000},
                             {"count", 1}})
                    .value("ok")
                    .toBool());
        DialogScript::queue(QMessageBox::Ok);
        DialogScript::queue(QMessageBox::Retry);
        DialogScript::queue(QMessageBox::Ok);
        click();
        QCOMPARE(shownTexts().filter(FailedDownload).size(), 1);
        QCOMPARE(DialogScript::shown().at(1).kind, DialogKind::AbortRetryIgnore);
        QCOMPARE(logCount("cecking version .."), 2);
        QCOMPARE(logCount("get release version .."), 2);
        QCOMPARE(logCount("TRY GET FILE : /kavo_mitra_lain/loket"), 1);
        QCOMPARE(exitCode, 0);
        QCOMPARE(readAll(program), release());
    }

    // Covers a cut program, a cut signature and an announced size that differs from the bytes
    // sent, in either direction. Abort and Ignore are spread over the rows, as neither may change
    // the installation.
    void failedDownloadLeavesEverything_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("cut, abort")
            << QJsonObject{{"name", "loket"}, {"cut_bytes", 50000}} << QMessageBox::Abort;
        QTest::newRow("cut signature, ignore")
            << QJsonObject{{"name", "loket.sig"}, {"cut_bytes", 10}} << QMessageBox::Ignore;
        QTest::newRow("announced larger")
            << QJsonObject{{"name", "loket"}, {"size_delta", 16}} << QMessageBox::Abort;
        QTest::newRow("announced smaller")
            << QJsonObject{{"name", "loket"}, {"size_delta", -16}} << QMessageBox::Ignore;
        // The empty object marks the row without a transfer fault, where the version file names a
        // file that the folder does not have.
        QTest::newRow("nothing to fetch") << QJsonObject() << QMessageBox::Abort;
    }

    // Each row ends with two boxes, the notes and the failed download, and the dialog stays open
    // whichever answer was given.
    void failedDownloadLeavesEverything()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QMessageBox::StandardButton, answer);
        if (fault.isEmpty()) {
            QVERIFY(updateSet({{"version", "1.0.0.2"}})); // "file" stays "nothing"
        } else {
            QVERIFY(offer("1.0.0.2"));
            fault.insert("cmd", "ftp_fault");
            QVERIFY(sim.control(fault).value("ok").toBool());
        }
        DialogScript::queue(QMessageBox::Ok);
        DialogScript::queue(answer);
        click();
        QCOMPARE(shownTexts().size(), 2);
        QCOMPARE(shownTexts().last(), QString(FailedDownload));
        verifyUntouched();
        QVERIFY(dialog->isVisible());
    }

    // A release that is signed and whole but cannot be installed is no refused signature: its
    // own box and log line, the reason in the box's language without a path.
    void installFailures_data()
    {
        // Held as a plain int so that -1 can stand beside the enum's values.
        QTest::addColumn<int>("step"); // -1: no step fails
        QTest::addColumn<bool>("backupTaken");
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full at the rename") << int(InstallStep::Replace) << false << true
                                                 << "File aplikasi tidak dapat diganti";
        QTest::newRow("disk full writing") << int(InstallStep::WriteNew) << false << true
                                           << "File baru tidak dapat ditulis di folder aplikasi";
        QTest::newRow("folder not synced") << int(InstallStep::SyncFolder) << false << true
                                           << "File aplikasi tidak dapat diganti";
        QTest::newRow("backup name taken") << -1 << true << true
                                           << "Nama simpanan aplikasi lama sudah terpakai";
        QTest::newRow("not a package") << -1 << false << false
                                       << "File rilis bukan paket aplikasi dan modulnya yang utuh";
    }

    // The release passes the signature check in every row and fails only while being installed.
    // The old program and both old modules must then be exactly as before.
    void installFailures()
    {
        QFETCH(int, step);
        QFETCH(bool, backupTaken);
        QFETCH(bool, packed);
        QFETCH(QString, reason);
        installModules();
        // The packed rows bring a new printing module as well, so the check of the old module
        // below proves that it was not replaced on its own. The last row sends the program without
        // packing it.
        QVERIFY(offer("1.0.0.2", release(), "good",
                      packed ? QJsonObject{{"modules",
                                            QJsonObject{{"libloket_printing.so",
                                                         QJsonObject{{"text", "new printing"}}}}}}
                             : QJsonObject{{"packed", false}}));
        // A non-empty text makes that step fail and an empty one lets it go on. The step is
        // captured by value because the hook outlives this function, until the next init() clears
        // it.
        setInstallStepFault([step](InstallStep at) {
            return int(at) == step ? QStringLiteral("disk full") : QString();
        });
        QStringList taken;
        if (backupTaken) {
            // The minute may turn during the click: both minutes' names are taken.
            const QDateTime now = ProgramNow();
            // The backup's name carries the minute. If the test starts at 10:59 and the click
            // happens at 11:00, the second name is the one in the way.
            for (const QDateTime &at : {now, now.addSecs(60)})
                taken << programDir.filePath(backupFileName(at, "1.0.0.1", "loket"));
            for (const QString &path : taken) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write("taken") == 5);
            }
        }
        DialogScript::queue(QMessageBox::Ok);
        DialogScript::queue(QMessageBox::Ok);
        click();
        QCOMPARE(DialogScript::last().kind, DialogKind::Warning);
        QCOMPARE(DialogScript::last().text, "Update Aplikasi GAGAL DIPASANG !!\r\n" + reason +
                                                ".\r\nAplikasi tidak diganti.");
        QCOMPARE(logCount("UPDATE GAGAL DIPASANG loket versi 1.0.0.2: " + reason.toLatin1()), 1);
        // Logged as a failed installation and not as a refusal, so that the log tells a full disk
        // from a bad signature.
        QCOMPARE(logCount("UPDATE DITOLAK"), 0);
        // The files that blocked the backup must not have been overwritten. They are removed
        // afterwards, as are the modules below, because verifyUntouched() accepts nothing but
        // "loket" in the folder.
        for (const QString &path : taken) {
            QCOMPARE(readAll(path), QByteArray("taken"));
            QFile::remove(path);
        }
        QCOMPARE(readAll(programDir.filePath("libloket_printing.so")), OldPrinting);
        QCOMPARE(readAll(programDir.filePath("libloket_webpage.so")), OldWebPage);
        for (const char *name : {"libloket_printing.so", "libloket_webpage.so"})
            QFile::remove(programDir.filePath(name));
        verifyUntouched();
    }

    // The program and its modules are one release: replaced together, the old ones kept beside
    // them; an own module the release does not have goes with the old release.
    void releaseWithItsModules_data()
    {
        // The first row sends the web-page module with unchanged bytes and still expects a backup
        // of it. In the second it is absent from the release, so it leaves the folder but its
        // backup stays. In the third the extra module had no predecessor, so there are still three
        // backups.
        QTest::addColumn<QJsonObject>("modules");
        QTest::addColumn<QByteArray>("printing"); // "<missing>": taken away
        QTest::addColumn<QByteArray>("webPage");
        QTest::addColumn<QStringList>("kept");    // the backups, by their name's end
        const QJsonObject printing{{"text", "new printing"}};
        const QJsonObject webPage{{"text", QString::fromLatin1(OldWebPage)}};
        QTest::newRow("printing module changed")
            << QJsonObject{{"libloket_printing.so", printing}, {"libloket_webpage.so", webPage}}
            << QByteArray("new printing") << OldWebPage
            << QStringList{"_v.1.0.0.1_libloket_printing.so", "_v.1.0.0.1_libloket_webpage.so",
                           "_v.1.0.0.1_loket"};
        QTest::newRow("web-page module not in the release")
            << QJsonObject{{"libloket_printing.so", printing}} << QByteArray("new printing")
            << QByteArray("<missing>")
            << QStringList{"_v.1.0.0.1_libloket_printing.so", "_v.1.0.0.1_libloket_webpage.so",
                           "_v.1.0.0.1_loket"};
        QTest::newRow("a module the installation lacks")
            << QJsonObject{{"libloket_printing.so", printing},
                           {"libloket_webpage.so", webPage},
                           {"libloket_extra.so", QJsonObject{{"text", "extra"}}}}
            << QByteArray("new printing") << OldWebPage
            << QStringList{"_v.1.0.0.1_libloket_printing.so", "_v.1.0.0.1_libloket_webpage.so",
                           "_v.1.0.0.1_loket"};
    }

    // Checks both halves of the exchange: the files now in use, and the old contents under the
    // backup names.
    void releaseWithItsModules()
    {
        QFETCH(QJsonObject, modules);
        QFETCH(QByteArray, printing);
        QFETCH(QByteArray, webPage);
        QFETCH(QStringList, kept);
        installModules();
        QVERIFY(offer("1.0.0.2", release(), "good", {{"modules", modules}}));
        DialogScript::queue(QMessageBox::Ok);
        click();
        QCOMPARE(exitCode, 0);
        QCOMPARE(logCount("UPDATE SELESAI 1.0.0.2"), 1);
        QCOMPARE(readAll(program), release());
        QCOMPARE(readAll(programDir.filePath("libloket_printing.so")), printing);
        QCOMPARE(readAll(programDir.filePath("libloket_webpage.so")), webPage);
        if (modules.contains("libloket_extra.so"))
            QCOMPARE(readAll(programDir.filePath("libloket_extra.so")), QByteArray("extra"));
        QStringList backups;
        for (const QString &name : programFolder()) {
            // Cuts off the part before "_v.", which depends on the time of the click, so that what
            // remains can be compared with fixed names.
            if (name.contains("_v.1.0.0.1_"))
                backups << name.mid(name.indexOf("_v."));
        }
        // The folder was sorted with the leading time part; after the cut the names need their own
        // order to match the expected list.
        backups.sort();
        QCOMPARE(backups, kept);
        const QDir dir(programDir.path());
        for (const QString &name : programFolder()) {
            if (name.endsWith("_v.1.0.0.1_libloket_printing.so"))
                QCOMPARE(readAll(dir.filePath(name)), OldPrinting);
            if (name.endsWith("_v.1.0.0.1_libloket_webpage.so"))
                QCOMPARE(readAll(dir.filePath(name)), OldWebPage);
        }
    }

    // A new version that does not start: the old program and its modules come back, the lock
    // is this copy's again before the box shows, and nothing of the release stays in temp.
    void newVersionThatNeverStartsFallsBack_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Sleeps far longer than the 1500 ms wait. With exec the sleeping process is the started
        // one itself, so no child is left behind a shell. The second body ends without confirming,
        // the other way to fail.
        QTest::newRow("never confirms") << QByteArray("exec sleep 60\n");
        QTest::newRow("ends at once") << QByteArray("exit 1\n");
    }

    // Goes through a complete installation, lets the new version fail to confirm, and checks that
    // everything is undone. The lock and the temp folder are examined while the box is open, since
    // their state afterwards would not prove the order.
    void newVersionThatNeverStartsFallsBack()
    {
        QFETCH(QByteArray, body);
        installModules();
        QVERIFY(offer("1.0.0.2", release(body), "good",
                      {{"modules", QJsonObject{{"libloket_printing.so",
                                                QJsonObject{{"text", "new printing"}}},
                                               {"libloket_extra.so",
                                                QJsonObject{{"text", "extra"}}}}}}));
        setUpdateConfirmWaitMs(1500);
        QTemporaryDir lockDir;
        SingleInstance running("loket-updater-test", lockDir.path(), lockDir.path());
        QVERIFY(running.tryLock());
        QVERIFY(running.listen());
        // Gives the lock up for the restart, so that a new version could take it. The fall back
        // has to win it back for this copy.
        running.releaseBeforeRestart();
        // Starts with the value that fails the test, as holder does, so a callback that never ran
        // cannot pass as a success.
        bool otherCopyLocked = true;
        qint64 holder = 0;
        QStringList tempAtBox;
        DialogScript::whileShown([&](const ShownDialog &shown) {
            // The release notes box comes through here first and is skipped.
            if (shown.text != FellBack)
                return;
            SingleInstance other("loket-updater-test", lockDir.path(), lockDir.path());
            // Must fail: a second copy may not get in while the cashier is reading the message.
            otherCopyLocked = other.tryLock();
            holder = readAll(running.lockPath()).trimmed().toLongLong();
            tempAtBox = QDir(home.filePath("temp")).entryList(QDir::Files);
        });
        DialogScript::queue(QMessageBox::Ok);
        DialogScript::queue(QMessageBox::Ok);
        click();
        QCOMPARE(DialogScript::last().kind, DialogKind::Warning);
        QCOMPARE(DialogScript::last().text, QString(FellBack));
        QVERIFY(!otherCopyLocked);
        QCOMPARE(holder, QCoreApplication::applicationPid());
        for (const char *name : {"loket", "loket.sig", "cvs.ini"})
            QVERIFY2(!tempAtBox.contains(name), qPrintable(tempAtBox.join(", ")));
        QCOMPARE(readAll(program), OldProgram);
        QCOMPARE(readAll(programDir.filePath("libloket_printing.so")), OldPrinting);
        QCOMPARE(readAll(programDir.filePath("libloket_webpage.so")), OldWebPage);
        // The complete list also shows that the extra module and all backups are gone again.
        QCOMPARE(programFolder(),
                 QStringList({"libloket_printing.so", "libloket_webpage.so", "loket"}));
        // The copy started again is the running application's own file, here the test binary, not
        // the script in the program folder.
        QCOMPARE(restarts, QStringList{QCoreApplication::applicationFilePath()});
        QCOMPARE(exitCode, 0);
        QCOMPARE(logCount("UPDATE SELESAI"), 0);
        QCOMPARE(logCount("dipasang kembali"), 1);
        verifyNoDownloadsLeft();
        // Done before running goes out of scope, so that no handler is left that refers to it.
        ClearBeforeRestartHandlers();
    }

    // The version file's end must not offer a second update while the release is to come.
    void secondClickStartsNothing()
    {
        QVERIFY(offer("1.0.0.2"));
        int clicks = 0;
        QTimer clicker;
        // With an interval of 0 this fires on each pass of the event loop, so also while the
        // updater waits for its transfers. It counts the moments when Update was enabled and tries
        // both buttons, which must have no effect.
        connect(&clicker, &QTimer::timeout, dialog, [&] {
            if (dialog->buUpdate->isEnabled())
                ++clicks;
            QTest::mouseClick(dialog->buUpdate, Qt::LeftButton);
            QTest::mouseClick(dialog->buClose, Qt::LeftButton);
        });
        clicker.start(0);
        DialogScript::queue(QMessageBox::Ok);
        click();
        clicker.stop();
        QCOMPARE(clicks, 0);
        // One line each proves that no second run was started within the first.
        QCOMPARE(logCount("get release version .."), 1);
        QCOMPARE(logCount("cecking version .."), 1);
        QCOMPARE(exitCode, 0);
        // Guarded in itself too, not only by the disabled button.
        QVERIFY(dialog);
    }

    // The rows hold the edges of the calculation: no size, no time, a normal transfer, a time of
    // an hour or more, and more bytes than announced.
    void transferDisplay_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("timeLeft");
        QTest::addColumn<QString>("elapsed");
        // Without a total there is no share and no remaining time, so 0% and an empty text. The
        // speed still holds: 1 KB in 2 seconds is 0.50 KB/s.
        QTest::newRow("size 0") << qint64(1024) << qint64(0) << qint64(2000)
                                << "1.00 KB (0% )" << "0.50 KB/s" << "" << "00:00:02";
        QTest::newRow("elapsed 0") << qint64(0) << qint64(4096) << qint64(0) << "0.00 KB (0% )"
                                   << "0.00 KB/s" << "" << "00:00:00";
        // 512000 bytes are 500 KB, half of the total. At 512000 bytes per second the other half
        // takes one more second.
        QTest::newRow("halfway") << qint64(512000) << qint64(1024000) << qint64(1000)
                                 << "500.00 KB (50% )" << "500.00 KB/s" << "00:00:01"
                                 << "00:00:01";
        // 3600 KB are left at 1 KB per second, which is 3600 seconds. One of 3601 KB is shown as
        // 0%.
        QTest::newRow("one hour left") << qint64(1024) << qint64(1024 * 3601) << qint64(1000)
                                       << "1.00 KB (0% )" << "1.00 KB/s" << "01:00:00"
                                       << "00:00:01";
        // The share may pass 100%, but the remaining time stops at zero instead of becoming
        // negative.
        QTest::newRow("more than announced") << qint64(2048) << qint64(1024) << qint64(1000)
                                             << "2.00 KB (200% )" << "2.00 KB/s" << "00:00:00"
                                             << "00:00:01";
    }

    void transferDisplay()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, maximum);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, received);
        QFETCH(QString, speed);
        QFETCH(QString, timeLeft);
        QFETCH(QString, elapsed);
        // The "::" picks the function under test, not this method of the same name. The file size
        // is an argument of its own, 2048 in every row, so it reads "2.00 KB" whatever the maximum
        // is.
        const TransferDisplay d = ::transferDisplay(count, maximum, 2048, elapsedMs, 0);
        QCOMPARE(d.fileSize, QString("2.00 KB"));
        QCOMPARE(d.received, received);
        QCOMPARE(d.speed, speed);
        QCOMPARE(d.timeLeft, timeLeft);
        QCOMPARE(d.elapsed, elapsed);
    }

    void partnerFolders_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QString>("folder");
        QTest::newRow("TMA") << QByteArray("TMA") << "kavo_tuma";
        QTest::newRow("HXL") << QByteArray("HXL") << "kavo_hxl";
        // Given in lower case, so the choice of the folder must not depend on the case of the
        // code.
        QTest::newRow("PQN") << QByteArray("pqn") << "kavo_pqn";
        // A code that is none of the three above gets the shared folder.
        QTest::newRow("MITRA01") << QByteArray("MITRA01") << "kavo_mitra_lain";
    }

    // Each partner's account reads its own folder: its version is the one offered.
    void partnerFolders()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QString, folder);
        PartnerCode = partner;
        reopen();
        QVERIFY(updateSet({{"version", "3.0.0." + QString::number(folder.size())}}, folder));
        DialogScript::queue(QMessageBox::Ok);
        DialogScript::queue(QMessageBox::Ignore); // "nothing" to fetch
        click();
        // The line breaks on both sides make sure that the whole version is matched and not the
        // beginning of a longer one.
        QVERIFY2(shownTexts().first().contains("\r\n3.0.0." + QString::number(folder.size()) +
                                               "\r\n"),
                 qPrintable(shownTexts().join("|")));
        verifyUntouched();
    }

    void openers_data()
    {
        QTest::addColumn<bool>("fromLogin");
        QTest::newRow("login form's Update") << true;
        QTest::newRow("UPDATE SISTEM") << false;
    }

    // Opens the updater from each of its two places, closes it with its own button and checks that
    // no such window is left.
    void openers()
    {
        QFETCH(bool, fromLogin);
        // The dialog from init() has the same object name, so it must be gone before a window
        // named f_update is looked for.
        delete dialog;
        testsupport::ModalWindow updater("f_update");
        // Set up before the updater opens, because a modal window keeps its opener from going on
        // until it is closed.
        updater.click("buClose");
        if (fromLogin) {
            TF_LoginUSER login;
            login.show();
            // Emitted from the event loop, so that the updater opens while wait() is already
            // running.
            QTimer::singleShot(0, &login, [&] { login.Label1->clicked(); });
            QVERIFY2(updater.wait(), qPrintable(updater.errorString()));
        } else {
            // Cleared first, so that the screens are not registered on top of earlier entries.
            clearMenuRegistrations();
            RegisterShellScreens();
            TF_MenuUtama window;
            QTimer::singleShot(0, &window, [&] { window.bar(4)->item(4)->click(); });
            QVERIFY2(updater.wait(), qPrintable(updater.errorString()));
        }
        // A window closed with deleteLater() goes only when its delete event is delivered. Sending
        // those events now keeps an already closed updater out of the list below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != "f_update");
    }
};

// Creates the QApplication that the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
