// The updater's pieces below its dialog: partner accounts, the version file, the version rule,
// the backup name, the installer (each step failing in turn) and the start check with a
// stand-in program started for real in a temporary folder.

#include "shell/updateRelease.h"

#include "products/updateRelease.h"

#include "common/vkLogging.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include "testHome.h"

#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace
{

// Backup names in these tests start with 260307_0905, taken from this time; the seconds do not
// show in them.
const QDateTime Now(QDate(2026, 3, 7), QTime(9, 5, 41));
const QByteArray OldProgram = "#!/bin/sh\n# the running version\nexit 0\n";

// Each call makes a new object on the same file. QSettings objects on one file share their values
// within a process, so a value set through one is seen by the next at once.
QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
}

QByteArray readAll(const QString &path)
{
    // The marker keeps a file that cannot be opened apart from an empty one, and makes a
    // comparison fail with a readable text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeProgram(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    // The chain stops at the first failure, so true means opened, written in full and given its
    // permissions.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.setPermissions(permissions);
}

// The program log's lines, oldest first.
QByteArrayList programLog(const QString &home)
{
    QByteArrayList lines;
    const QString stem = programLogBaseName(ExeFileName());
    // Looks through the subfolders too. With no logging folder the list stays empty, and logHolds
    // then finds nothing.
    QDirIterator it(home + "/logging", {stem + "_*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        lines += readAll(it.next()).split('\n');
    return lines;
}

// Matches a part of a line, so callers need not know what else the log writes around the text.
bool logHolds(const QByteArrayList &lines, const QByteArray &text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QByteArray &line) { return line.contains(text); });
}

// A release without modules, for tests in which only the program file matters.
ReleasePackage programOnly(const QByteArray &bytes)
{
    return {QStringLiteral("loket"), bytes, {}};
}

// What the exit hook throws to get back into the test.
struct Ended {
    // The code given to the exit hook; startCheck compares it after catching this.
    int code;
};

} // namespace

// Needed for these enums to be used as data columns.
Q_DECLARE_METATYPE(UpdatePasswordSetting)
Q_DECLARE_METATYPE(ReleaseVersion)
Q_DECLARE_METATYPE(InstallStep)

class TestUpdateRelease : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // The folder the installer works in. init empties it before each row, so its path stays but
    // its contents do not.
    QTemporaryDir programDir;
    QString program; // the stand-in for the running program file
    // Paths handed to the restart launcher, one for each restart asked for; nothing is started.
    QStringList restarts;

    // Hidden files are listed as well, so comparing with an exact list also catches temporary
    // files and backups left behind. Sorting by name gives the expected lists a fixed order.
    QStringList folderFiles() const
    {
        return QDir(programDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first use of settings() and of the log, which init touches before
        // each row.
        QVERIFY(testsupport::usePrivateHome(home));
        QVERIFY(programDir.isValid());
    }

    void init()
    {
        // Drops the host, port and password set by accountsReadTheirSettings, so each test starts
        // from the defaults.
        settings().remove("System");
        SetProgramClockForTest(Now);
        // Removes backups, modules and pid files of the row before; the folder is then made again
        // under the same path.
        QDir(programDir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(programDir.path()));
        // Log lines of an earlier row could satisfy a search or break the check that a line is
        // absent.
        QDir(home.filePath("logging")).removeRecursively();
        program = programDir.filePath("loket");
        // The permissions amount to 0755. The installer tests rely on the old program being
        // executable, since the new one must take over its permissions.
        QVERIFY(writeProgram(program, OldProgram,
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                 QFile::ExeOther));
        setUpdateProgramPath(program);
        // The fault set by failingStepLeavesTheProgram refers to a local counter there, so it must
        // not be called once that function has returned.
        setInstallStepFault({});
        restarts.clear();
        // Reports success without starting anything, so the code under test carries on to its
        // exit.
        SetRestartLauncher([this](const QString &path, const QStringList &) {
            restarts.append(path);
            return true;
        });
        // A real exit would end the test process. The throw leaves the code under test at the same
        // point, so nothing after the exit call runs, and startCheck catches it.
        SetRestartExit([](int code) { throw Ended{code}; });
    }

    // The launcher holds a pointer to this object, so the hooks are taken out before it goes.
    void cleanupTestCase()
    {
        setUpdateProgramPath({});
        SetRestartLauncher({});
        SetRestartExit({});
        ResetProgramClock();
    }

    // --- accounts ----------------------------------------------------------------------------

    void partners_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<UpdatePasswordSetting>("password");
        QTest::newRow("TMA") << QByteArray("TMA") << QByteArray("/kavo_tuma/")
                             << QByteArray("kavo@tuma") << UpdatePasswordSetting::A;
        QTest::newRow("HXL") << QByteArray("HXL") << QByteArray("/kavo_hxl/")
                             << QByteArray("kavo@hxl") << UpdatePasswordSetting::A;
        QTest::newRow("PQN") << QByteArray("PQN") << QByteArray("/kavo_pqn/")
                             << QByteArray("kavo@pqn") << UpdatePasswordSetting::B;
        // Blanks around the partner and its letter case do not matter: " hxl" finds the same
        // account as "HXL".
        QTest::newRow("lower case") << QByteArray(" hxl") << QByteArray("/kavo_hxl/")
                                    << QByteArray("kavo@hxl") << UpdatePasswordSetting::A;
        // A partner without an account of its own shares a common one; an empty partner gets the
        // same in the next row.
        QTest::newRow("any other") << QByteArray("MITRA01") << QByteArray("/kavo_mitra_lain/")
                                   << QByteArray("kavo@mitra") << UpdatePasswordSetting::A;
        QTest::newRow("none") << QByteArray() << QByteArray("/kavo_mitra_lain/")
                              << QByteArray("kavo@mitra") << UpdatePasswordSetting::A;
    }

    void partners()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, user);
        QFETCH(UpdatePasswordSetting, password);
        const UpdateAccount account = partnerAccount(partner);
        QCOMPARE(account.folder, folder);
        QCOMPARE(account.user, user);
        QCOMPARE(account.passwordSetting, password);
    }

    void accountsReadTheirSettings()
    {
        // Read before anything is set, so these four are the built-in defaults; init has just
        // removed the System group.
        QCOMPARE(partnerAccount("PQN").password(), QByteArray("mahakam3delta"));
        QCOMPARE(partnerAccount("TMA").password(), QByteArray("rinjani8pasir"));
        QCOMPARE(partnerAccount("TMA").host(), QByteArray("update.loket.invalid"));
        QCOMPARE(partnerAccount("TMA").port(), QByteArray("59240"));
        // Only the B setting changes, so PQN gets the new value while HXL, which uses A, keeps its
        // default below.
        settings().setValue("System/UpdatePasswordB", "lain");
        settings().setValue("System/UpdateHost", "127.0.0.1");
        settings().setValue("System/UpdatePort", "2121");
        QCOMPARE(partnerAccount("PQN").password(), QByteArray("lain"));
        QCOMPARE(partnerAccount("HXL").password(), QByteArray("rinjani8pasir"));
        QCOMPARE(partnerAccount("HXL").host(), QByteArray("127.0.0.1"));
        QCOMPARE(partnerAccount("HXL").port(), QByteArray("2121"));
    }

    // --- version file --------------------------------------------------------------------------

    void versionFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        // Ends its lines with CR LF; the expected values show that the CR is not taken into the
        // value.
        const QByteArray plain = "[application]\r\nversion=1.0.0.2\r\ninfo=Perbaikan\r\nfile=loket\r\n";
        QTest::newRow("version") << plain << QByteArray("version") << QByteArray("1.0.0.2");
        QTest::newRow("file") << plain << QByteArray("file") << QByteArray("loket");
        // Section and key are found whatever their letter case, and blanks around the equals sign
        // and at the line's end are dropped.
        QTest::newRow("other case")
            << QByteArray("[Application]\nVERSION = 1.0.0.3 \n") << QByteArray("version")
            << QByteArray("1.0.0.3");
        // Only the first equals sign divides key from value; the rest belongs to the value.
        QTest::newRow("= inside the value")
            << QByteArray("[application]\ninfo=a=b, c\n") << QByteArray("info")
            << QByteArray("a=b, c");
        // QSettings would read an INI value with commas as a list; here the line must come back as
        // one text.
        QTest::newRow("comma in the info")
            << QByteArray("[application]\ninfo=Perbaikan struk, laporan, dan login\n")
            << QByteArray("info") << QByteArray("Perbaikan struk, laporan, dan login");
        QTest::newRow("first of two keys")
            << QByteArray("[application]\nversion=1.0.0.4\nversion=9.9.9.9\n")
            << QByteArray("version") << QByteArray("1.0.0.4");
        QTest::newRow("key of another section")
            << QByteArray("[other]\nversion=9.9.9.9\n[application]\nfile=x\n")
            << QByteArray("version") << QByteArray("0.0.0.0");
        QTest::newRow("missing version") << QByteArray("[application]\ninfo=x\n")
                                         << QByteArray("version") << QByteArray("0.0.0.0");
        QTest::newRow("missing info") << QByteArray("[application]\n") << QByteArray("info")
                                      << QByteArray("no New Version Available..!");
        QTest::newRow("missing file") << QByteArray() << QByteArray("file")
                                      << QByteArray("nothing");
        // The byte E9 comes back as it was, neither turned into UTF-8 nor replaced.
        QTest::newRow("Latin-1 kept") << QByteArray("[application]\ninfo=Caf\xe9\n")
                                      << QByteArray("info") << QByteArray("Caf\xe9");
        QTest::newRow("comment line") << QByteArray("[application]\n;version=9\nversion=2\n")
                                      << QByteArray("version") << QByteArray("2");
    }

    void versionFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        // The expected texts of the "missing" rows are written out in the table, so these rows
        // also pin the values of the three fallback constants.
        const QByteArray fallback = key == "version" ? NoVersion : key == "info" ? NoInfo : NoFile;
        QCOMPARE(readVersionFile(text, VersionSection, key, fallback), expected);
    }

    // --- version rule --------------------------------------------------------------------------

    void versionRule_data()
    {
        QTest::addColumn<QByteArray>("release");
        QTest::addColumn<QByteArray>("running");
        QTest::addColumn<ReleaseVersion>("verdict");
        QTest::newRow("equal") << QByteArray("1.0.0.9") << QByteArray("1.0.0.9")
                               << ReleaseVersion::NotNewer;
        // Parts are compared as numbers: 9 is below 10, although as text "9" sorts after "10".
        QTest::newRow("older build") << QByteArray("1.0.0.9") << QByteArray("1.0.0.10")
                                     << ReleaseVersion::NotNewer;
        QTest::newRow("newer build") << QByteArray("1.0.0.10") << QByteArray("1.0.0.9")
                                     << ReleaseVersion::Newer;
        // The first differing part decides: 10 is above 9, and the zeros after it no longer count
        // against the nines.
        QTest::newRow("10 above 9") << QByteArray("10.0.0.0") << QByteArray("9.9.9.9")
                                    << ReleaseVersion::Newer;
        QTest::newRow("9 below 10") << QByteArray("9.9.9.9") << QByteArray("10.0.0.0")
                                    << ReleaseVersion::NotNewer;
        // All zeros has a verdict of its own, apart from NotNewer, because it is also what a
        // version file without a version yields.
        QTest::newRow("all zeros") << QByteArray("0.0.0.0") << QByteArray("1.0.0.1")
                                   << ReleaseVersion::NothingToUpdate;
        QTest::newRow("blanks") << QByteArray(" 1.0.0.2 ") << QByteArray("1.0.0.1")
                                << ReleaseVersion::Newer;
        QTest::newRow("empty") << QByteArray("") << QByteArray("1.0.0.1")
                               << ReleaseVersion::NotAVersion;
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("1.0.0.1")
                             << ReleaseVersion::NotAVersion;
        // An empty part between two dots makes the whole text invalid; it is not read as zero.
        QTest::newRow("empty part") << QByteArray("1..2") << QByteArray("1.0.0.1")
                                    << ReleaseVersion::NotAVersion;
        QTest::newRow("letter part") << QByteArray("1.2.x") << QByteArray("1.0.0.1")
                                     << ReleaseVersion::NotAVersion;
        // Qt's own number parsing would take "+2" as 2, so the rule has to turn down signs itself.
        QTest::newRow("sign") << QByteArray("+2.0") << QByteArray("1.0.0.1")
                              << ReleaseVersion::NotAVersion;
    }

    void versionRule()
    {
        QFETCH(QByteArray, release);
        QFETCH(QByteArray, running);
        QFETCH(ReleaseVersion, verdict);
        QCOMPARE(judgeReleaseVersion(release, running), verdict);
    }

    void backupName()
    {
        // 7 March 2026, 09:05 gives 260307_0905; then come the version without its blanks and the
        // file name.
        QCOMPARE(backupFileName(Now, " 1.0.0.1 ", "loket"), QString("260307_0905_v.1.0.0.1_loket"));
    }

    // --- installer -----------------------------------------------------------------------------

    void installReplacesAndKeepsTheOld()
    {
        const QByteArray fresh = "#!/bin/sh\n# the new version\nexit 0\n";
        const InstallResult result = installRelease(programOnly(fresh), "1.0.0.1");
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(readAll(program), fresh);
        QCOMPARE(result.backupPath, programDir.filePath("260307_0905_v.1.0.0.1_loket"));
        QCOMPARE(readAll(result.backupPath), OldProgram);
        // The backup still has the old file's permissions, so equality shows that the new file
        // took them over.
        QCOMPARE(QFileInfo(program).permissions(), QFileInfo(result.backupPath).permissions());
        QVERIFY(QFileInfo(program).isExecutable());
        // Exactly two files: nothing temporary is left after a good install.
        QCOMPARE(folderFiles(), QStringList({"260307_0905_v.1.0.0.1_loket", "loket"}));
    }

    void failingStepLeavesTheProgram_data()
    {
        QTest::addColumn<InstallStep>("step");
        QTest::newRow("write") << InstallStep::WriteNew;
        QTest::newRow("sync the file") << InstallStep::SyncNew;
        QTest::newRow("keep the old") << InstallStep::KeepOld;
        QTest::newRow("rename") << InstallStep::Replace;
        QTest::newRow("sync the folder") << InstallStep::SyncFolder;
    }

    void failingStepLeavesTheProgram()
    {
        QFETCH(InstallStep, step);
        // The modules start without execute permission, unlike the program.
        const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(writeProgram(programDir.filePath("libloket_printing.so"), "old printing", plain));
        QVERIFY(writeProgram(programDir.filePath("libloket_webpage.so"), "old web page", plain));
        // The step fails at its third file, after others went through it (the folder's sync,
        // once for all).
        int calls = 0;
        // The counter moves only when the chosen step is reached. Three new files (loket,
        // printing, extra) and three old ones (loket, printing, webpage) give the per-file steps a
        // third call to fail at; SyncFolder fails at its first. An empty string lets the step go
        // on.
        setInstallStepFault([step, &calls](InstallStep at) {
            const bool fails = at == step && (++calls == 3 || at == InstallStep::SyncFolder);
            return fails ? QStringLiteral("disk full") : QString();
        });
        ReleasePackage release = programOnly("new bytes");
        release.modules = {{"libloket_printing.so", "new printing"}, {"libloket_extra.so", "extra"}};
        const InstallResult result = installRelease(release, "1.0.0.1");
        QVERIFY(!result.ok);
        // There are two reasons: this one names the cause, while the one for the cashier must show
        // neither the folder's path nor the raw error.
        QVERIFY2(result.reason.contains("disk full"), qPrintable(result.reason));
        QVERIFY(!result.cashierReason.isEmpty());
        QVERIFY2(!result.cashierReason.contains(programDir.path()) &&
                     !result.cashierReason.contains("disk full"),
                 qPrintable(result.cashierReason));
        // From here on the folder must look untouched, even where some files had already been
        // replaced when the step failed.
        QCOMPARE(readAll(program), OldProgram);
        QVERIFY(QFileInfo(program).isExecutable());
        QCOMPARE(readAll(programDir.filePath("libloket_printing.so")), QByteArray("old printing"));
        QCOMPARE(readAll(programDir.filePath("libloket_webpage.so")), QByteArray("old web page"));
        // No backup, no temporary file and no libloket_extra.so, which only the release brought.
        QCOMPARE(folderFiles(),
                 QStringList({"libloket_printing.so", "libloket_webpage.so", "loket"}));
    }

    // Modules are replaced with the program, a module the release lacks is taken away, one it
    // brings is added, and the fall-back puts the folder back as it was.
    void modulesGoWithTheProgram()
    {
        const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(writeProgram(programDir.filePath("libloket_printing.so"), "old printing", plain));
        QVERIFY(writeProgram(programDir.filePath("libloket_webpage.so"), "old web page", plain));
        ReleasePackage release = programOnly("#!/bin/sh\n# new\nexit 0\n");
        release.modules = {{"libloket_printing.so", "new printing"}, {"libloket_extra.so", "extra"}};
        const InstallResult result = installRelease(release, "1.0.0.1");
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(readAll(program), release.program);
        QCOMPARE(readAll(programDir.filePath("libloket_printing.so")), QByteArray("new printing"));
        QCOMPARE(readAll(programDir.filePath("libloket_extra.so")), QByteArray("extra"));
        QVERIFY(!QFileInfo::exists(programDir.filePath("libloket_webpage.so")));
        // A replaced module and a removed one are both kept under the program's backup prefix, so
        // either can be put back.
        QCOMPARE(readAll(programDir.filePath("260307_0905_v.1.0.0.1_libloket_printing.so")),
                 QByteArray("old printing"));
        QCOMPARE(readAll(programDir.filePath("260307_0905_v.1.0.0.1_libloket_webpage.so")),
                 QByteArray("old web page"));
        // Printing replaced, extra added, webpage removed and the program itself: a removed module
        // has an entry too.
        QCOMPARE(result.files.size(), 4);
        // The program comes after its modules in the list; keep that order when changing the
        // installer.
        QCOMPARE(result.files.last().path, program);
        QCOMPARE(result.backupPath, programDir.filePath("260307_0905_v.1.0.0.1_loket"));
        // Every file of the release has the program's permissions.
        for (const char *name : {"libloket_printing.so", "libloket_extra.so"})
            QCOMPARE(QFileInfo(programDir.filePath(name)).permissions(),
                     QFileInfo(program).permissions());

        // Works from the result of the install, so the caller has to keep that result until the
        // new program has proved itself.
        QVERIFY(putBackRelease(result));
        QCOMPARE(readAll(program), OldProgram);
        QCOMPARE(readAll(programDir.filePath("libloket_printing.so")), QByteArray("old printing"));
        QCOMPARE(readAll(programDir.filePath("libloket_webpage.so")), QByteArray("old web page"));
        // Putting back uses up the backups and deletes the added module, so the folder holds its
        // first three files again.
        QCOMPARE(folderFiles(),
                 QStringList({"libloket_printing.so", "libloket_webpage.so", "loket"}));
    }

    // --- the release package -------------------------------------------------------------------

    void packageRoundTrip()
    {
        // The length is given because the bytes begin with a NUL, which would otherwise end the
        // text at once: 1 + 7 + 1 + 10 + 1 = 20.
        ReleasePackage release = programOnly(QByteArray("\0program\nwith lines\n", 20));
        // The first module's bytes look like the closing line of a package, so the reader has to
        // go by the stated size and not search for the end. The second shows that a size of zero
        // is allowed.
        release.modules = {{"libloket_printing.so", "end\n"}, {"libloket_webpage.so", ""}};
        const QByteArray packed = packRelease(release);
        QVERIFY(packed.startsWith("LOKET-RELEASE 1\nprogram loket 20\n"));
        const std::optional<ReleasePackage> back = unpackRelease(packed);
        // Checked before the dereferences below; an empty optional ends the test here.
        QVERIFY(back);
        QCOMPARE(back->programName, QString("loket"));
        QCOMPARE(back->program, release.program);
        QCOMPARE(back->modules.size(), 2);
        QCOMPARE(back->modules.at(0).name, QString("libloket_printing.so"));
        QCOMPARE(back->modules.at(0).bytes, QByteArray("end\n"));
        QCOMPARE(back->modules.at(1).bytes, QByteArray());
    }

    void packageNotWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray head = "LOKET-RELEASE 1\n";
        // The literal is split because E and F are hex digits and would be read as part of the \x
        // escape.
        QTest::newRow("a bare program") << QByteArray("\x7f" "ELF and more");
        QTest::newRow("empty") << QByteArray();
        // The three bytes are all there, but the closing line is missing.
        QTest::newRow("no end") << head + "program loket 3\nabc";
        // 30 bytes are announced and only 8 follow, closing line included.
        QTest::newRow("cut") << head + "program loket 30\nabc\nend\n";
        // No line break stands between the bytes and "end", as in a well-formed package; only the
        // x after it is wrong.
        QTest::newRow("bytes after the end") << head + "program loket 3\nabcend\nx";
        QTest::newRow("no program") << head + "module libloket_printing.so 1\nxend\n";
        QTest::newRow("two programs") << head + "program a 1\nxprogram b 1\nyend\n";
        // The program and a module may not share a name, since both would be written to the same
        // file in the folder.
        QTest::newRow("a name twice")
            << head + "program loket 1\nxmodule loket 1\nyend\n";
        // Joined to the program folder, this name would lead to a file outside it.
        QTest::newRow("a folder in the name") << head + "program ../loket 1\nxend\n";
        QTest::newRow("unknown kind") << head + "script loket 1\nxend\n";
        // Here and in the next row the number could be parsed, but a size must be plain digits
        // without sign or leading zero.
        QTest::newRow("signed size") << head + "program loket +1\nxend\n";
        QTest::newRow("leading zero") << head + "program loket 01\nxend\n";
        // Both parts are valid and only their order is wrong: the program has to come first.
        QTest::newRow("module before the program")
            << head + "module libloket_printing.so 1\nxprogram loket 1\nyend\n";
    }

    void packageNotWhole()
    {
        QFETCH(QByteArray, bytes);
        QString why;
        // A refusal must also say why; each row checks that the reason was filled in.
        QVERIFY(!unpackRelease(bytes, &why));
        QVERIFY(!why.isEmpty());
    }

    void missingProgramIsRefused()
    {
        setUpdateProgramPath(programDir.filePath("gone"));
        const InstallResult result = installRelease(programOnly("new bytes"), "1.0.0.1");
        QVERIFY(!result.ok);
        QVERIFY(result.reason.contains("gone"));
        // The file from init is alone in the folder, so nothing was written before the missing
        // program was noticed.
        QCOMPARE(folderFiles(), QStringList({"loket"}));
    }

    // --- start check ---------------------------------------------------------------------------

    void startCheck_data()
    {
        QTest::addColumn<QByteArray>("standIn");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<QByteArray>("why");
        // Confirms as a real new copy does: by creating the file whose path it finds in the
        // environment variable.
        QTest::newRow("confirms")
            << QByteArray("#!/bin/sh\necho started > \"$LOKET_UPDATE_CONFIRM\"\nexit 0\n") << true
            << QByteArray();
        QTest::newRow("exits 1") << QByteArray("#!/bin/sh\nexit 1\n") << false
                                 << QByteArray("ended without starting");
        // exec keeps the process id, so the number written down is that of the sleep. Its 60
        // seconds far outlast the wait set below.
        QTest::newRow("never confirms")
            << QByteArray("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/standin.pid\"\nexec sleep 60\n")
            << false << QByteArray("did not start within");
    }

    void startCheck()
    {
        QFETCH(QByteArray, standIn);
        QFETCH(bool, confirms);
        QFETCH(QByteArray, why);
        // The script really becomes the program file here, and OldProgram its backup, so the start
        // check has something to fall back to.
        const InstallResult installed = installRelease(programOnly(standIn), "1.0.0.1");
        QVERIFY2(installed.ok, qPrintable(installed.reason));
        bool lockReleased = false;
        bool lockBack = false;
        // Leaves only the two handlers added below, so the flags tell the whole story.
        ClearBeforeRestartHandlers();
        AddBeforeRestartHandler([&] {
            lockReleased = true;
            // Cleared on release, so a later true can only come from taking the lock back
            // afterwards.
            lockBack = false;
        });
        AddTakeBackHandler([&] {
            lockBack = true;
            return true;
        });
        // Holds the state at the moment the reason is shown: the lock must be back by then, not
        // merely at the end.
        bool lockBackAtBox = false;
        setUpdateConfirmWaitMs(1500);
        QString fallback;
        // Stays -1 if the exit hook is never reached, which the check for 0 then reports.
        int exitCode = -1;
        try {
            startInstalledRelease(installed, "1.0.0.2", [&](const QString &reason) {
                fallback = reason;
                lockBackAtBox = lockBack;
            });
        } catch (const Ended &ended) {
            exitCode = ended.code;
        }
        // The handlers refer to locals of this function. They are removed before the first check,
        // because a failed check returns at once and would leave them in place.
        ClearBeforeRestartHandlers();
        setUpdateConfirmWaitMs(0);

        // Both outcomes end this process with 0: after a confirmed start the new copy takes over,
        // after a failed one the restarted program.
        QCOMPARE(exitCode, 0);
        QVERIFY(lockReleased);
        const QByteArrayList log = programLog(home.path());
        if (confirms) {
            QCOMPARE(readAll(program), standIn);
            QCOMPARE(readAll(installed.backupPath), OldProgram);
            QVERIFY(fallback.isEmpty());
            // The new copy is already running, so no second start through the launcher may follow.
            QVERIFY(restarts.isEmpty());
            QVERIFY(logHolds(log, "UPDATE SELESAI 1.0.0.2"));
            return;
        }
        QCOMPARE(readAll(program), OldProgram);
        QVERIFY(!QFileInfo::exists(installed.backupPath));
        QVERIFY2(fallback.contains(QString::fromLatin1(why)), qPrintable(fallback));
        QVERIFY(lockBackAtBox);
        // The path restarted is that of the running test program, not the script's file, and it is
        // asked for exactly once.
        QCOMPARE(restarts, QStringList{QCoreApplication::applicationFilePath()});
        QVERIFY(!logHolds(log, "UPDATE SELESAI"));
        // The log must carry the same reason that was shown, together with the version that
        // failed.
        QVERIFY(logHolds(log, "UPDATE GAGAL DIJALANKAN 1.0.0.2: " + fallback.toLatin1()));
        QVERIFY(logHolds(log, "dipasang kembali"));
        const QString pidFile = programDir.filePath("standin.pid");
        // Only the script that never confirms writes this file; the other failing row skips the
        // check.
        if (QFileInfo::exists(pidFile)) {
            // Stopped by its pid, which the stand-in wrote down.
            const qint64 pid = readAll(pidFile).trimmed().toLongLong();
            QVERIFY(pid > 0);
            // Signal 0 sends nothing and only asks whether the process exists. An ended process
            // not yet collected by its parent still answers, so state Z in its stat file counts as
            // stopped too. The check is repeated for a while because the end may come late.
            QTRY_VERIFY(::kill(pid_t(pid), 0) != 0 ||
                        readAll(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z"));
        }
    }

    void newCopyConfirmsOnce()
    {
        const QString path = QDir(home.path()).filePath("confirm.txt");
        qputenv(UpdateConfirmVariable, QFile::encodeName(path));
        confirmUpdateStart();
        QVERIFY(QFileInfo::exists(path));
        // Emptied after use, so that a program started later does not inherit it and confirm in
        // its turn.
        QVERIFY(qEnvironmentVariableIsEmpty(UpdateConfirmVariable));
        // With the file gone, a second confirmation would show by creating it again.
        QFile::remove(path);
        confirmUpdateStart();
        QVERIFY(!QFileInfo::exists(path));
    }
};

// startCheck asks for applicationFilePath, which needs the application object made here.
QTEST_MAIN(TestUpdateRelease)
#include "tst_updateRelease.moc"
