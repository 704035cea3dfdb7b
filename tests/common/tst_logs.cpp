// The daily logs: file and folder names from the program clock, the line format, the
// scrambled activity lines, the debug copy, and that logging never fails its caller or
// leaves its folder.

#include "common/SystemConstants.h"
#include "common/uLoginState.h"
#include "common/uScrambler.h"
#include "common/vkLogging.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <ctime>

namespace
{

// Two seconds before the end of a day and of a month, so that a small step of the clock changes
// both the file's name and its folder.
const QDateTime Jan31(QDate(2024, 1, 31), QTime(23, 59, 58, 123));

// The lines of a log file without their CR LF; a line end other than CR LF, or a last line
// without one, shows up as a line that no test expects.
QByteArrayList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = file.readAll();
    // Equal counts mean that each LF has its CR: "a\nb\r\n" has two LF but one CR LF and is
    // refused. An existing but empty file fails the second test, while a file that cannot be
    // opened gives an empty list above.
    if (all.count("\r\n") != all.count('\n') || !all.endsWith("\r\n"))
        return {"<bad line ends>"};
    all.replace("\r\n", "\n");
    // Without the last LF split() gives no empty element at the end: "a\nb\n" would give three
    // parts, "a\nb" gives two. A line that is empty in the file still counts.
    all.chop(1);
    return all.split('\n');
}

// The text of a line: after the 23-character stamp and the blank.
QByteArray textOf(const QByteArray &line)
{
    return line.mid(24);
}

} // namespace

// Each test gets its own temporary home, a frozen clock and the same two ids, so the names of the
// log files are known beforehand. The tests move the clock or change the ids and then read the
// files back with linesOf and textOf.
class TestLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void activityLinesAppendToOneDailyFile();
    void newDayAndNewMonth();
    void debugTextGoesToBothLogs();
    void scrambledLineLengthAndReadableStamp();
    void programAndNamedLogs();
    void programLogBaseName_data();
    void programLogBaseName();
    void foldersCreated();
    void unwritableFolderLosesLineSilently();
    void idsCannotLeaveLogFolder();
    void twoWritersDoNotInterleave();
    void lineAfterItsFolderWentIsWritten_data();
    void lineAfterItsFolderWentIsWritten();
    void stampIsLocalTime_data();
    void stampIsLocalTime();

private:
    QString home() const { return dir->path(); }
    // Builds the path alone and creates nothing. The ids in it are those that init() sets, so it
    // does not fit a test that changes them.
    QString activityFile(const QString &month, const QString &day) const
    {
        return home() + "/logging/" + month + "/transaction_activities_PP01_T7_" + day + ".log";
    }
    // Held by pointer, so that init() can give each test a new folder and cleanup() can delete it
    // with its logs; config stays for the whole run.
    std::unique_ptr<QTemporaryDir> dir;
    QTemporaryDir config;
};

// Anything that looks up the user's settings or data through these two variables lands in a
// temporary folder, and the user's own files stay out of the tests.
void TestLogs::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", config.path().toLocal8Bit());
}

void TestLogs::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The home has to be set before the first line is logged, since the paths of the log files are
    // made from it.
    qputenv("LOKET_HOME", home().toLocal8Bit());
    SetProgramClockForTest(Jan31);
    PaymentPointId = "PP01";
    TerminalId = "T7";
}

void TestLogs::cleanup()
{
    ResetProgramClock();
    PaymentPointId.clear();
    TerminalId.clear();
    qunsetenv("LOKET_HOME");
    dir.reset();
}

void TestLogs::activityLinesAppendToOneDailyFile()
{
    LogActivity("Inquiry id.123 nm.ANI pc.PLN");
    // One hour back is still the same day: the line goes to the same file and is appended behind
    // the later one, not sorted by its time.
    SetProgramClockForTest(Jan31.addSecs(-3600));
    LogActivity("payment Resp 0210");

    const QByteArrayList lines = linesOf(activityFile("202401", "20240131"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith("2024-01-31 23:59:58:123 "));
    QVERIFY(lines[1].startsWith("2024-01-31 22:59:58:123 "));
    QCOMPARE(DecodeFixedKey(textOf(lines[0])), QByteArray("Inquiry id.123 nm.ANI pc.PLN"));
    QCOMPARE(DecodeFixedKey(textOf(lines[1])), QByteArray("payment Resp 0210"));
    QVERIFY(!textOf(lines[0]).contains("Inquiry"));
    // A line without the debug prefix makes no debug file at all.
    QVERIFY(!QFile::exists(home() + "/logging/202401/DEBUG_20240131.log"));
}

void TestLogs::newDayAndNewMonth()
{
    LogActivity("one");
    SetProgramClockForTest(Jan31.addSecs(2)); // 2024-02-01 00:00:00
    LogActivity("two");
    // The clock also goes back, over a day and a month: the file is chosen by the clock's date at
    // each line, not by the latest date seen.
    SetProgramClockForTest(QDateTime(QDate(2024, 1, 30), QTime(8, 0)));
    LogActivity("three");

    QCOMPARE(linesOf(activityFile("202401", "20240131")).size(), 1);
    QCOMPARE(linesOf(activityFile("202401", "20240130")).size(), 1);
    const QByteArrayList feb = linesOf(activityFile("202402", "20240201"));
    QCOMPARE(feb.size(), 1);
    QVERIFY(feb[0].startsWith("2024-02-01 00:00:00:123 "));
    QCOMPARE(DecodeFixedKey(textOf(feb[0])), QByteArray("two"));
    // The two January days share one folder; a third folder would show a wrong month.
    QCOMPARE(QDir(home() + "/logging").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"202401", "202402"}));
}

void TestLogs::debugTextGoesToBothLogs()
{
    LogActivity("DEBUG field48=ABC");
    // Neither a shorter prefix nor lower case counts as debug text: of the three lines one is
    // copied to the debug log, while the activity log takes all three.
    LogActivity("DEBU not quite");
    LogActivity("debug lower case");

    const QByteArrayList debug = linesOf(home() + "/logging/202401/DEBUG_20240131.log");
    QCOMPARE(debug.size(), 1);
    // The copy is clear text with its prefix kept; the activity line of the same text is
    // scrambled, as the last check shows.
    QCOMPARE(debug[0], QByteArray("2024-01-31 23:59:58:123 DEBUG field48=ABC"));

    const QByteArrayList activity = linesOf(activityFile("202401", "20240131"));
    QCOMPARE(activity.size(), 3);
    QCOMPARE(DecodeFixedKey(textOf(activity[0])), QByteArray("DEBUG field48=ABC"));
    QVERIFY(!activity[0].contains("DEBUG"));
}

void TestLogs::scrambledLineLengthAndReadableStamp()
{
    LogActivity("0123456789");
    const QByteArrayList lines = linesOf(activityFile("202401", "20240131"));
    QCOMPARE(lines.size(), 1);
    const QByteArray line = lines[0];
    QCOMPARE(line.size(), 23 + 1 + 21); // stamp, blank, 1 + 2 x 10
    // Parsing the stamp back gives the clock's time to the millisecond, so no part of it is
    // scrambled or rounded.
    QCOMPARE(QDateTime::fromString(QString::fromLatin1(line.left(23)), "yyyy-MM-dd hh:mm:ss:zzz"),
             Jan31);
    QCOMPARE(line.at(23), ' ');
    const QByteArray text = textOf(line);
    QCOMPARE(text.size(), 21);
    // One filler in front, then the code characters with none between them.
    QCOMPARE(DecodeFixedKey(text.mid(1)), QByteArray("0123456789"));
    // The fixed-key decoder must agree with the general one when that is given the same key.
    QCOMPARE(DecodeWithKey(text.mid(1), SystemConstants::ScramblerFixedKey()),
             QByteArray("0123456789"));
    // The filler is no character of the key. The text decodes the same with it, as in
    // activityLinesAppendToOneDailyFile, and without it, as here.
    QVERIFY(!SystemConstants::ScramblerFixedKey().contains(text.at(0)));
}

void TestLogs::programAndNamedLogs()
{
    WriteLog("cecking version ..");
    WriteNamedLog("x", "UPD");
    // An empty text is still a line, of the stamp and the blank behind it; hence the second UPD
    // line below ends in a blank.
    WriteNamedLog("", "UPD");
    WriteDebugLog("clear text");

    // The program log is named after the executable, so this test depends on the name under which
    // it is built.
    const QString base = QFileInfo(ExeFileName()).fileName();
    QCOMPARE(base, QStringLiteral("common_tst_logs")); // no extension to cut on Linux
    QCOMPARE(linesOf(home() + "/logging/202401/common_tst_logs_20240131.log"),
             QByteArrayList{"2024-01-31 23:59:58:123 cecking version .."});
    QCOMPARE(linesOf(home() + "/logging/202401/UPD_20240131.log"),
             (QByteArrayList{"2024-01-31 23:59:58:123 x", "2024-01-31 23:59:58:123 "}));
    // WriteDebugLog writes to the same daily file that takes the debug copies of LogActivity.
    QCOMPARE(linesOf(home() + "/logging/202401/DEBUG_20240131.log"),
             QByteArrayList{"2024-01-31 23:59:58:123 clear text"});
}

void TestLogs::programLogBaseName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("base");
    QTest::newRow("windows") << "client.exe"
                             << "client";
    QTest::newRow("linux") << "loket"
                           << "loket";
    // Only the last extension is cut, so "loket.v2.exe" keeps its ".v2".
    QTest::newRow("two dots") << "loket.v2.exe"
                              << "loket.v2";
    // The leading dot starts no extension; a cut there would leave an empty base name.
    QTest::newRow("dot file") << ".loket"
                              << ".loket";
}

void TestLogs::programLogBaseName()
{
    QFETCH(QString, file);
    QFETCH(QString, base);
    // The :: is needed because the test method has the same name and would hide the function.
    QCOMPARE(::programLogBaseName(file), base);
}

void TestLogs::foldersCreated()
{
    // Nothing was logged before, so asking for a folder is enough to create it. LogFolder() and
    // TempFolder() end in a slash and LoggingFolder() does not, so a caller adds one for the last
    // alone.
    QCOMPARE(LogFolder(), home() + "/logging/202401/");
    QCOMPARE(LoggingFolder(), home() + "/logging/202401");
    QVERIFY(QFileInfo(home() + "/logging/202401").isDir());
    QCOMPARE(TempFolder(), home() + "/temp/");
    QVERIFY(QFileInfo(home() + "/temp").isDir());
}

void TestLogs::unwritableFolderLosesLineSilently()
{
    // A file where the folder should be: no folder can be made, whoever runs the test.
    QFile blocker(home() + "/logging");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile blockTemp(home() + "/temp");
    QVERIFY(blockTemp.open(QIODevice::WriteOnly));
    blockTemp.close();

    LogActivity("lost");
    LogActivity("DEBUG lost");
    WriteLog("lost");
    // The blocking file is still empty, so the lost lines were not written into it, and the
    // listing below shows that nothing else was made beside it.
    QCOMPARE(QFileInfo(home() + "/logging").size(), 0);
    QCOMPARE(QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"logging", "temp"}));
    // The root and the current folder are what the folder functions fall back to below; a lost
    // line must not turn up in either of them.
    QVERIFY(!QFile::exists(QDir::rootPath() + "transaction_activities_PP01_T7_20240131.log"));
    QVERIFY(!QFile::exists(QDir::currentPath() + "/transaction_activities_PP01_T7_20240131.log"));

    // The fallbacks differ: the root for LogFolder(), the current folder without a slash for
    // LoggingFolder() and with one for TempFolder().
    QCOMPARE(LogFolder(), QDir::rootPath());
    QCOMPARE(LoggingFolder(), QDir::currentPath());
    QCOMPARE(TempFolder(), QDir::currentPath() + "/");

    // An existing file that cannot be opened for writing: a folder in its place.
    QVERIFY(blocker.remove());
    // mkpath on the log file's own path makes a folder of that name, which cannot be opened for
    // writing by any user.
    QVERIFY(QDir().mkpath(activityFile("202401", "20240131")));
    LogActivity("lost too");
    QVERIFY(QFileInfo(activityFile("202401", "20240131")).isDir());
}

void TestLogs::idsCannotLeaveLogFolder()
{
    // Slashes and backslashes in the ids become underscores and the dots stay: "../../x" gives
    // ".._.._x" and "a\..\b/c" gives "a_.._b_c". The result is one plain file name inside the
    // month's folder.
    PaymentPointId = "../../x";
    TerminalId = "a\\..\\b/c";
    LogActivity("inside");
    WriteNamedLog("inside", "../escape");

    const QString folder = home() + "/logging/202401";
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Sorted by character code, so the name that starts with a dot comes before the one that
    // starts with "t", whatever order the folder listing uses.
    files.sort();
    QCOMPARE(files, (QStringList{".._escape_20240131.log",
                                 "transaction_activities_.._.._x_a_.._b_c_20240131.log"}));
    // A name that got out would show one level up in the logging folder or two levels up in the
    // home, so both are listed, hidden entries included.
    QCOMPARE(QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"logging"});
    QCOMPARE(
        QDir(home() + "/logging").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"202401"});
}

void TestLogs::twoWritersDoNotInterleave()
{
    // Lines longer than a file buffer, written from two threads at once.
    constexpr int Lines = 200;
    const QByteArray a(40000, 'a');
    const QByteArray b(40000, 'b');
    QThread *other = QThread::create([&] {
        for (int i = 0; i < Lines; ++i)
            WriteNamedLog(b, "MIX");
    });
    other->start();
    for (int i = 0; i < Lines; ++i)
        WriteNamedLog(a, "MIX");
    // The other thread must be done before its object is deleted and before the file is read; it
    // also uses b, which lives on this function's stack.
    QVERIFY(other->wait(60000));
    delete other;

    const QByteArrayList lines = linesOf(home() + "/logging/202401/MIX_20240131.log");
    // Both halves must be there in full, 400 lines. A broken line end would make linesOf return
    // its single marker line and fail here too.
    QCOMPARE(lines.size(), 2 * Lines);
    int as = 0;
    for (const QByteArray &line : lines) {
        const QByteArray text = textOf(line);
        QVERIFY2(text == a || text == b, "a line was cut or mixed with another");
        as += text == a;
    }
    // With 200 lines of a among the 400, and each line being a or b, the other 200 are b: no line
    // replaced another.
    QCOMPARE(as, Lines);
}

void TestLogs::lineAfterItsFolderWentIsWritten_data()
{
    QTest::addColumn<QString>("gone"); // under the home
    QTest::newRow("the file") << "logging/202401/GONE_20240131.log";
    QTest::newRow("the month's folder") << "logging/202401";
    QTest::newRow("the log folder") << "logging";
    QTest::newRow("the whole home") << "";
}

void TestLogs::lineAfterItsFolderWentIsWritten()
{
    // The file stays open between lines; what was removed meanwhile is made again, and the line
    // after it is not written into the removed file.
    QFETCH(QString, gone);
    // Both logs get a line first, so that each has a file in use when the folder goes.
    WriteNamedLog("one", "GONE");
    LogActivity("first");
    const QString path = home() + "/" + gone;
    // The rows name a file or a folder, and each needs its own way of removal; the check also
    // fails if nothing was there to remove.
    QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    QVERIFY(!QFile::exists(home() + "/logging/202401/GONE_20240131.log"));

    WriteNamedLog("two", "GONE");
    WriteNamedLog("three", "GONE");
    LogActivity("second");
    // "one" went with the old file, so the new one starts at "two"; "three" shows that the file
    // made again stays in use.
    QCOMPARE(linesOf(home() + "/logging/202401/GONE_20240131.log"),
             (QByteArrayList{"2024-01-31 23:59:58:123 two", "2024-01-31 23:59:58:123 three"}));
    const QByteArrayList activity = linesOf(activityFile("202401", "20240131"));
    // Removing the one GONE file leaves the activity log alone, with "first" and "second" in it;
    // each of the other rows removes that log too, and only "second" is left.
    QCOMPARE(activity.size(), gone.startsWith("logging/202401/GONE") ? 2 : 1);
    QCOMPARE(DecodeFixedKey(textOf(activity.last())), QByteArray("second"));
}

void TestLogs::stampIsLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC0");
    // A POSIX zone counts its offset westward, so "WIB-7" lies seven hours east of UTC.
    QTest::newRow("7 hours east") << QByteArray("WIB-7");
    QTest::newRow("5:45 east") << QByteArray("NPT-5:45");
    // Summer time runs from the third Sunday of October to the third Sunday of February, so the
    // end of January falls within it: two hours west instead of three.
    QTest::newRow("west, in summer time") << QByteArray("BRT3BRST,M10.3.0/0,M2.3.0/0");
}

void TestLogs::stampIsLocalTime()
{
    // Stamps and file names in the zone the machine has, the frozen clock's and the system's.
    QFETCH(QByteArray, zone);
    // qgetenv gives an empty array both for an unset and for an empty variable; hadZone keeps the
    // two apart for the way back.
    const QByteArray before = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    ::tzset();
    // Made after the zone is set, as a local time in it. The expected stamp is therefore
    // 22:30:05:007 in each row, with the 7 ms padded to three digits.
    const QDateTime instant(QDate(2024, 1, 31), QTime(22, 30, 5, 7), Qt::LocalTime);
    SetProgramClockForTest(instant);
    WriteNamedLog("frozen", "ZONE");

    ResetProgramClock();
    // Taken before and after the line is written, the two times enclose its stamp.
    const QString earliest = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss:zzz");
    WriteNamedLog("running", "ZONE");
    const QDateTime latest = QDateTime::currentDateTime();

    // The zone is put back before the checks, since a failing check leaves the function at once
    // and later tests would run in the wrong zone.
    if (hadZone)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ::tzset();

    // Either side of a midnight.
    QByteArrayList running;
    QStringList days{earliest.left(10).remove('-'), latest.toString("yyyyMMdd")};
    // Normally both days are the same and the file must be read once; twice would count its line
    // twice. If midnight passed in between, the day without a line has no file and adds nothing.
    days.removeDuplicates();
    for (const QString &day : days)
        running += linesOf(home() + "/logging/" + day.left(6) + "/ZONE_" + day + ".log");
    QCOMPARE(running.size(), 1);
    const QString stamp = QString::fromLatin1(running[0].left(23));
    // The stamps compare as text because the fields have fixed widths and go from the year down to
    // the millisecond, so text order is time order.
    QVERIFY2(earliest <= stamp && stamp <= latest.toString("yyyy-MM-dd hh:mm:ss:zzz"),
             qPrintable(stamp + " not between " + earliest + " and " + latest.toString()));
    QCOMPARE(linesOf(home() + "/logging/202401/ZONE_20240131.log"),
             QByteArrayList{"2024-01-31 22:30:05:007 frozen"});
}

QTEST_GUILESS_MAIN(TestLogs)
#include "tst_logs.moc"
