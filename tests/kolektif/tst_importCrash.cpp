// The legacy import stores each file's rows exactly once, whatever step it is killed at: the
// child (this executable with "--import-and-die STEP FILE DIR") kills itself with SIGKILL at
// that step, and the next start's import must finish or redo the work, never repeat it.

#include "common/uLoginState.h"
#include "kolektif/legacyBankFiles.h"
#include "kolektif/localTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

// Runs the legacy import in a child process that kills itself at a chosen step, then runs it again
// in this process and counts the rows. main decides which role the executable plays: with the
// special arguments it imports and dies, otherwise it runs the tests. The parent writes both
// legacy files, starts the child on the directory, checks that no table is half filled, and then
// imports twice to show that the rows arrive once and stay so.
constexpr int Members = 5000;
constexpr int Collectors = 40;
const QByteArray Point = "ABC123456";

// A fixed-size text slot: one length byte, the text, then zeros. The text may have at most size -
// 1 bytes, since a longer one would make the slot grow and shift the fields after it.
QByteArray slot(const QByteArray &text, int size)
{
    QByteArray s(size, '\0');
    s[0] = char(text.size());
    s.replace(1, text.size(), text);
    return s;
}

// Each record has 16 + 13 + 31 + 7 + 1 + 4 = 72 bytes. The numbers from 531100000000 upwards make
// every member distinct, which verifyOnce relies on; the collectors repeat every 40 records, 125
// members each.
QByteArray memberFile()
{
    QByteArray out;
    for (int i = 0; i < Members; ++i) {
        const QByteArray collector = Point + QByteArray::number(i % Collectors).rightJustified(3, '0');
        out += slot(collector, 16) + slot(QByteArray::number(531100000000 + i), 13) +
               slot("NAMA" + QByteArray::number(i), 31) + slot("100301", 7) + char(0) +
               QByteArray(4, '\0');
    }
    return out;
}

// Each record has 16 + 31 + 7 + 2 + 4 = 60 bytes. Index 7 gives the id ABC123456007, matching the
// collector ids in the member file.
QByteArray collectorFile()
{
    QByteArray out;
    for (int i = 0; i < Collectors; ++i)
        out += slot(Point + QByteArray::number(i).rightJustified(3, '0'), 16) +
               slot("KOLEKTOR" + QByteArray::number(i), 31) + slot("100301", 7) +
               QByteArray(2, '\0') + QByteArray(4, '\0');
    return out;
}

// The hook receives just the step and the file, so the place to die is passed to it through these
// two variables. They are set in the child only.
LegacyImportStep DieAt = LegacyImportStep::Staged;
QByteArray DieIn;

void dieHere(LegacyImportStep step, const QByteArray &file)
{
    // SIGKILL can't be caught: no destructor runs and no buffer is flushed, as in a real kill.
    if (step == DieAt && file == DieIn)
        std::raise(SIGKILL);
}

int importAndDie(const QByteArray &step, const QByteArray &file, const QString &dir)
{
    PaymentPointId = Point;
    DieAt = LegacyImportStep(step.toInt());
    DieIn = file;
    setLegacyImportStepHook(dieHere);
    ImportLegacyBankFiles(dir);
    // A normal exit, which the parent's check for CrashExit reports as a failure.
    return 3; // the step was never reached
}

} // namespace

Q_DECLARE_METATYPE(LegacyImportStep)

class TestImportCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAtEachStep_data();
    void killedAtEachStep();

private:
    static void verifyOnce(const QString &dir);
};

// Two files times three steps. The file matters too, because a kill in one can leave the other not
// yet imported or already done.
void TestImportCrash::killedAtEachStep_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<LegacyImportStep>("step");
    for (const char *file : {LegacyMemberFileName, LegacyCollectorFileName}) {
        QTest::addRow("%s staged", file) << QByteArray(file) << LegacyImportStep::Staged;
        QTest::addRow("%s deleted", file) << QByteArray(file) << LegacyImportStep::LegacyDeleted;
        QTest::addRow("%s committed", file) << QByteArray(file) << LegacyImportStep::Committed;
    }
}

void TestImportCrash::verifyOnce(const QString &dir)
{
    const QList<QByteArray> members = MembersWithStatus(0, dir);
    QCOMPARE(members.size(), Members);
    // The row count alone would miss one member stored twice while another is lost; the set has
    // the full size only if all rows differ.
    QCOMPARE(QSet<QByteArray>(members.begin(), members.end()).size(), Members);
    QCOMPARE(CollectorsWithStatus(0, dir).size(), Collectors);
    // Neither the legacy files nor staged import files may remain, or a later start could import
    // them again.
    const QStringList left = QDir(dir).entryList({"BANK_VNQ_*", "*.import"}, QDir::Files);
    QCOMPARE(left, QStringList());
}

void TestImportCrash::killedAtEachStep()
{
    QFETCH(QByteArray, file);
    QFETCH(LegacyImportStep, step);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Set before the child starts, because the child inherits this environment.
    qputenv("LOKET_HOME", dir.path().toLocal8Bit());
    CreateLocalTables(dir.path());
    for (const auto &[name, bytes] : {std::pair{LegacyMemberFileName, memberFile()},
                                      std::pair{LegacyCollectorFileName, collectorFile()}}) {
        QFile f(QDir(dir.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--import-and-die", QString::number(int(step)), QString::fromLatin1(file),
                        dir.path()});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    QVERIFY(child.waitForFinished(60000));
    // Proves that the child was killed by its signal; without this, a step that never occurs would
    // pass unnoticed.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Before the next start a table holds none of a file's rows or all of them.
    QVERIFY(QList<qsizetype>({0, Members}).contains(MembersWithStatus(0, dir.path()).size()));
    QVERIFY(QList<qsizetype>({0, Collectors}).contains(CollectorsWithStatus(0, dir.path()).size()));

    // The next start.
    PaymentPointId = Point;
    ImportLegacyBankFiles(dir.path());
    verifyOnce(dir.path());
    // And the one after it changes nothing.
    ImportLegacyBankFiles(dir.path());
    verifyOnce(dir.path());
    // The id is global to the process, so it is cleared for the next row.
    PaymentPointId.clear();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before Qt Test sees the arguments, which it would take for its own options. The
    // count of 5 is the program name, the switch and its three values.
    if (argc == 5 && qstrcmp(argv[1], "--import-and-die") == 0)
        return importAndDie(argv[2], argv[3], QString::fromLocal8Bit(argv[4]));
    TestImportCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importCrash.moc"
