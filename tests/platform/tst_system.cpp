/*
 * Checks the platform layer: the program's folder and name, volume serials, Windows version
 * classes, the program clock, opening files through the shell, and the restart. The clock,
 * LOKET_HOME and the restart hooks are state of the whole process, so a cleanup step puts them
 * back between tests. The restart is checked once inside the test process, with launcher and exit
 * replaced by hooks that record the order, and once with real processes. For the latter main takes
 * a second role when LOKET_TEST_RESTART_DIR is set, and the copies pass their results on through
 * files in that folder.
 */
#include "platform/uMachineProbe.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "vkunit/vkUtility.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdlib>

namespace
{

// The restart check runs this program as a child: the first copy holds a lock, releases it in a
// before-restart handler and restarts; the second copy reports whether it could take the lock
// while the first is still alive, and with which arguments it was started.
constexpr const char *RestartDirVariable = "LOKET_TEST_RESTART_DIR";

// Both copies run this function; the number in the file "generation" tells them apart. Return
// values 2 to 5 each name the step that failed, and the test expects 0 from the first copy.
int runRestartChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = qEnvironmentVariable(RestartDirVariable);
    QFile generationFile(dir + QStringLiteral("/generation"));
    int generation = 0;
    // No file yet means the first copy: the count stays 0 and becomes 1 below. The second copy
    // reads 1 and becomes 2.
    if (generationFile.open(QIODevice::ReadOnly))
        generation = generationFile.readAll().toInt();
    generationFile.close();
    ++generation;
    if (!generationFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    generationFile.write(QByteArray::number(generation));
    // Closing writes the count out before RestartProgram starts the new copy, which would
    // otherwise not find the 1 and would take itself for the first.
    generationFile.close();

    QLockFile lock(dir + QStringLiteral("/instance.lock"));
    if (generation == 1) {
        if (!lock.tryLock(0))
            return 3;
        // Capturing the lock by reference holds because RestartProgram runs the handler while this
        // function is still active.
        AddBeforeRestartHandler([&lock] { lock.unlock(); });
        // Stay alive a while after the new copy starts, so a lock left held would be seen
        // as held and not as stale.
        SetRestartExit([](int code) {
            QThread::msleep(1500);
            // _Exit runs no destructors, so the handler alone accounts for the lock being free.
            std::_Exit(code);
        });
        // When the restart goes through, the exit hook ends the first copy inside this call, and
        // the lines below are the second copy's.
        RestartProgram();
    }
    // Written aside and renamed, so the test never reads half a result.
    QFile result(dir + QStringLiteral("/result.part"));
    if (!result.open(QIODevice::WriteOnly))
        return 4;
    // A timeout of 0 does not wait, so a lock the first copy still holds gives "held" instead of
    // turning free once that copy ends.
    result.write(lock.tryLock(0) ? "free\n" : "held\n");
    // The program name is dropped. The bars keep an empty argument visible: "-child", "two words"
    // and "" become "-child|two words|".
    result.write(QCoreApplication::arguments().mid(1).join(QLatin1Char('|')).toUtf8());
    result.close();
    return result.rename(dir + QStringLiteral("/result")) ? 0 : 5;
}

// The exit hook of the in-process restart check: gets back into the test.
struct RestartExited {
    int code;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name without the ending.
class TestSystem : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failed one. The restart hooks capture
    // local variables of a test by reference, so they must be gone before another test could call
    // them.
    void cleanup()
    {
        ResetProgramClock();
        qunsetenv("LOKET_HOME");
        ClearBeforeRestartHandlers();
        SetRestartLauncher({});
        SetRestartExit({});
    }

    void exeFolderFromLoketHome()
    {
        QTemporaryDir tmp;
        // Neither "not" nor "yet" exists: asking for the folder has to create both levels, which
        // the last check of this test confirms.
        const QString home = tmp.path() + QStringLiteral("/not/yet");
        qputenv("LOKET_HOME", home.toLocal8Bit());
        QCOMPARE(ExeFolder(), home + QLatin1Char('/'));
        QVERIFY(QFileInfo(home).isDir());
    }

    void exeFolderIsProgramFolder()
    {
        // The build folder is writable.
        qunsetenv("LOKET_HOME");
        QCOMPARE(ExeFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        // The name of the built test program; renaming the build target means changing it here
        // too.
        QCOMPARE(ExeFileName(), QStringLiteral("platform_tst_system"));
    }

    // The rows together fix the rule: dashes dropped, the first 8 hex digits in upper case, zeros
    // in front when there are fewer. So "1234-abcd" gives 1234ABCD and "ab" gives 000000AB. An
    // empty or non-hex value gives eight zeros, not an error.
    void volumeSerialFromUuid_data()
    {
        QTest::addColumn<QByteArray>("uuid");
        QTest::addColumn<QByteArray>("serial");
        QTest::newRow("serial 255") << QByteArray("0000-00FF") << QByteArray("000000FF");
        QTest::newRow("FAT") << QByteArray("1234-abcd") << QByteArray("1234ABCD");
        QTest::newRow("ext4") << QByteArray("3f1c2a4b-5d6e-4f70-8192-a3b4c5d6e7f8")
                              << QByteArray("3F1C2A4B");
        QTest::newRow("short") << QByteArray("ab") << QByteArray("000000AB");
        QTest::newRow("unknown") << QByteArray() << QByteArray("00000000");
        QTest::newRow("not hex") << QByteArray("12zz-0000") << QByteArray("00000000");
    }

    void volumeSerialFromUuid()
    {
        QFETCH(QByteArray, uuid);
        QFETCH(QByteArray, serial);
        // The leading :: is needed because the slot of the same name hides the function under
        // test.
        QCOMPARE(::volumeSerialFromUuid(uuid), serial);
    }

    // For platform 1 and major 4 the minor number decides: 0 and 9 give 1, 10 and 89 give 2, 90
    // gives 3. Major 3 with minor 95 still gives 1, so the minor may not be looked at alone. For
    // platform 2, major 10 falls into the same class 4 as NT4.
    void windowsVersionClass_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("expected");
        QTest::newRow("Win32s") << 0 << 3 << 1 << 0;
        QTest::newRow("9x major 3") << 1 << 3 << 95 << 1;
        QTest::newRow("95") << 1 << 4 << 0 << 1;
        QTest::newRow("95 4.9") << 1 << 4 << 9 << 1;
        QTest::newRow("98") << 1 << 4 << 10 << 2;
        QTest::newRow("98 SE") << 1 << 4 << 89 << 2;
        QTest::newRow("Me") << 1 << 4 << 90 << 3;
        QTest::newRow("2000") << 2 << 5 << 0 << 5;
        QTest::newRow("XP") << 2 << 5 << 1 << 6;
        QTest::newRow("2003") << 2 << 5 << 2 << 6;
        QTest::newRow("Vista") << 2 << 6 << 0 << 6;
        QTest::newRow("7") << 2 << 6 << 1 << 6;
        QTest::newRow("NT4") << 2 << 4 << 0 << 4;
        QTest::newRow("10") << 2 << 10 << 0 << 4;
        QTest::newRow("other") << 3 << 1 << 0 << 11;
    }

    void windowsVersionClass()
    {
        QFETCH(int, platform);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, expected);
        QCOMPARE(WindowsVersionClassOf(platform, major, minor), expected);
    }

    void nativeLinux()
    {
        // 11 is also what the table above expects for a platform number it does not know.
        QCOMPARE(WindowsVersionClass(), 11);
        QCOMPARE(RunningUnderWine(), false);
    }

    void programClockFollowsSystemTime()
    {
        QDateTime system(QDate(2024, 3, 5), QTime(10, 0, 0), Qt::LocalTime);
        // The source reads the local variable by reference, so changing the variable moves the
        // system time.
        SetSystemTimeSource([&system] { return system; });
        QCOMPARE(ProgramNow(), system);

        SetLocalClock(2024, 3, 6, 12, 30, 15, 250);
        const QDateTime server(QDate(2024, 3, 6), QTime(12, 30, 15, 250), Qt::LocalTime);
        QCOMPARE(ProgramNow(), server);
        QCOMPARE(ProgramClockOffsetMs(), system.msecsTo(server));
        // vkunit's date helpers read the same clock.
        QCOMPARE(clockNow(), server);

        // What is kept is the offset, not the server's instant: five seconds more on the system
        // clock are five more on the program clock.
        system = system.addSecs(5);
        QCOMPARE(ProgramNow(), server.addSecs(5));

        SetLocalClock(2024, 3, 5, 9, 0, 0, 0);
        // The system stands at 10:00:05 and the server at 9:00:00, hence minus one hour and five
        // seconds. The earlier offset is replaced, not added to.
        QCOMPARE(ProgramClockOffsetMs(), qint64(-3600000 - 5000));
    }

    // Two kinds of refusal: 65536, 70000 and -1 are range errors, while values such as month 13 or
    // second 60 pass the range check and fail as a date or time that does not exist.
    void invalidServerTime_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<bool>("rangeError");
        QTest::newRow("month 13") << QList<int>{2024, 13, 1, 0, 0, 0, 0} << false;
        QTest::newRow("30 February") << QList<int>{2024, 2, 30, 0, 0, 0, 0} << false;
        QTest::newRow("29 February 2023") << QList<int>{2023, 2, 29, 0, 0, 0, 0} << false;
        QTest::newRow("hour 24") << QList<int>{2024, 3, 5, 24, 0, 0, 0} << false;
        QTest::newRow("second 60") << QList<int>{2024, 3, 5, 10, 0, 60, 0} << false;
        QTest::newRow("month 0") << QList<int>{2024, 0, 5, 10, 0, 0, 0} << false;
        QTest::newRow("year 0") << QList<int>{0, 3, 5, 10, 0, 0, 0} << false;
        QTest::newRow("day 65536") << QList<int>{2024, 3, 65536, 10, 0, 0, 0} << true;
        QTest::newRow("millisecond 70000") << QList<int>{2024, 3, 5, 10, 0, 0, 70000} << true;
        QTest::newRow("negative minute") << QList<int>{2024, 3, 5, 10, -1, 0, 0} << true;
    }

    void invalidServerTime()
    {
        QFETCH(QList<int>, parts);
        QFETCH(bool, rangeError);
        SetProgramClockForTest(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime));
        // Sets an offset other than 0 first, so that a refused time which reset the offset would
        // be noticed.
        SetLocalClock(2024, 3, 5, 11, 0, 0, 0);
        const qint64 before = ProgramClockOffsetMs();
        QCOMPARE(before, qint64(3600000));
        bool range = false;
        bool conversion = false;
        try {
            SetLocalClock(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
        } catch (const ClockRangeError &) {
            range = true;
        } catch (const ClockConversionError &) {
            conversion = true;
        }
        QCOMPARE(range, rangeError);
        // Together with the line above this also fails when nothing was thrown, since one of the
        // two flags has to be set.
        QCOMPARE(conversion, !rangeError);
        QCOMPARE(ProgramClockOffsetMs(), before);
    }

    void fixedInstantForTests()
    {
        const QDateTime instant(QDate(2023, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime);
        SetProgramClockForTest(instant);
        QCOMPARE(ProgramNow(), instant);
        QCOMPARE(ProgramClockOffsetMs(), qint64(0));
        ResetProgramClock();
        QVERIFY(qAbs(ProgramNow().msecsTo(QDateTime::currentDateTime())) < 5000);
    }

    void shellOpenRefusesParameters()
    {
        // Parameters are refused whatever the file, and so is an empty file name below.
        QCOMPARE(ShellOpen(QStringLiteral("/tmp/x.txt"), QStringLiteral("-p")), false);
        QCOMPARE(ShellOpen(QString()), false);
    }

    void restartOrder()
    {
        QStringList events;
        AddBeforeRestartHandler([&] { events << "release lock"; });
        // A handler that throws must stop neither the handlers after it nor the start of the new
        // copy.
        AddBeforeRestartHandler([&] {
            events << "failing handler";
            throw std::runtime_error("handler failed");
        });
        AddBeforeRestartHandler([&] { events << "second handler"; });
        QString startedProgram;
        QStringList startedArguments;
        SetRestartLauncher([&](const QString &program, const QStringList &arguments) {
            events << "start";
            startedProgram = program;
            startedArguments = arguments;
            return true;
        });
        SetRestartExit([&](int code) {
            events << QStringLiteral("exit %1").arg(code);
            // Throwing is the way out of RestartProgram without ending the test process.
            throw RestartExited{code};
        });
        bool exited = false;
        try {
            RestartProgram();
        } catch (const RestartExited &e) {
            exited = e.code == 0;
        }
        QVERIFY(exited);
        // The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(events, (QStringList{"release lock", "failing handler", "second handler", "start",
                                      "exit 0"}));
        QCOMPARE(startedProgram, QCoreApplication::applicationFilePath());
        QCOMPARE(startedArguments, QCoreApplication::arguments().mid(1));
    }

    void restartReleasesLockAndKeepsArguments()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(RestartDirVariable, dir.path());
        first.setProcessEnvironment(env);
        // An argument with a blank and an empty one at the end are those that get lost when
        // arguments are joined into one command line.
        const QStringList arguments{"-child", "two words", ""};
        first.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);

        const QString resultPath = dir.filePath(QStringLiteral("result"));
        // The second copy is not this test's own QProcess, so its end can't be waited for; the
        // test polls for the file, which the rename makes appear complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(resultPath), 20000);
        QFile result(resultPath);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readLine(), QByteArray("free\n"));
        QCOMPARE(QString::fromUtf8(result.readAll()), arguments.join(QLatin1Char('|')));
    }
};

int main(int argc, char **argv)
{
    // Must come before the tests: a child that ran them would start children of its own.
    if (qEnvironmentVariableIsSet(RestartDirVariable))
        return runRestartChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSystem test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_system.moc"
