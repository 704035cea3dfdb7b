// A pull killed at any moment leaves every table whole: the old rows or the new ones, and the
// rows the host has not confirmed exactly once either way. The puller is this executable started
// again with "--pull-loop FOLDER": it stores two large list files in turn until killed.

#include "tableRows.h"

#include "kolektif/collectiveLists.h"
#include "kolektif/dbfTable.h"
#include "kolektif/localTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using testsupport::Rows;

namespace
{

constexpr int Members = 4000;
constexpr int LabourMembers = 400;

// The host's "001" and "010" files, edition 'A' or 'B' (the names differ).
QByteArray memberFile(char edition)
{
    QByteArray text;
    for (int c = 1; c <= 20; ++c)
        text += "LKTCBR001" + QByteArray::number(c).rightJustified(3, '0') + "|KOLEKTOR " +
                edition + QByteArray::number(c) + "|100301#";
    text += "+";
    for (int i = 0; i < Members; ++i)
        text += "LKTCBR001" + QByteArray::number(i % 20 + 1).rightJustified(3, '0') + "|5" +
                QByteArray::number(i).rightJustified(11, '0') + "|PELANGGAN " + edition +
                QByteArray::number(i) + "|100301|reserved_1#\r\n";
    return text;
}

QByteArray labourFile(char edition)
{
    QByteArray text;
    for (int i = 0; i < LabourMembers; ++i)
        text += "LKTCBR001020|32010101" + QByteArray::number(i).rightJustified(8, '0') +
                "|PEKERJA " + edition + QByteArray::number(i) +
                "|TRUE|1|3500000|32|3201|08:00|16:00|PEDAGANG#";
    return text;
}

bool pull(char edition, const QString &folder)
{
    const CollectorMemberLists lists = parseCollectorMemberList(memberFile(edition));
    CollectiveLists all;
    all.collectors = lists.collectors;
    all.members = lists.members;
    all.labour = parseLabourMemberList(labourFile(edition));
    return ReplaceCollectiveTables(all, folder);
}

// Changes the host has not confirmed, in every table; a host row shares each one's key.
Rows pending()
{
    Rows r;
    r.collectors = {"LKTCBR001003|KOLEKTOR DIHAPUS|100301|2", "LKTCBR001099|KOLEKTOR BARU|100301|1"};
    r.members = {"LKTCBR001005|500000000004|TAMBAHAN|100301|False|1|RESERVED_1",
                 "LKTCBR001009|500000000008|DIHAPUS|100301|False|2|RESERVED_1"};
    r.labour = {"LKTCBR001020|3201010100000007|DIHAPUS|True|1|3500000|32|3201|08:00|16:00|X|2"};
    return r;
}

int pullLoop(const QString &folder)
{
    for (int round = 0;; ++round) {
        if (!pull(round % 2 ? 'A' : 'B', folder))
            return 2;
        if (round == 0) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestCollectiveSyncCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedInTheMiddleOfPulls();
    void stopAfterTheCommitMarkIsCompletedAtStart();

private:
    // The tables as a pull of that edition leaves them over the pending rows.
    Rows expected(char edition);

    QTemporaryDir m_dir;
    Rows m_a, m_b;
};

Rows TestCollectiveSyncCrash::expected(char edition)
{
    QTemporaryDir scratch;
    [&] {
        QVERIFY(pending().write(scratch.path()));
        QVERIFY(pull(edition, scratch.path()));
    }();
    return Rows::read(scratch.path());
}

void TestCollectiveSyncCrash::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("LOKET_HOME", m_dir.path().toLocal8Bit());
    m_a = expected('A');
    m_b = expected('B');
    QCOMPARE(m_a.members.size(), Members); // two pending rows in place of the host's two
    QCOMPARE(m_a.collectors.size(), 21);
    QVERIFY(m_a.members != m_b.members);
    QVERIFY(pending().write(m_dir.path()));
    QVERIFY(pull('A', m_dir.path()));
}

void TestCollectiveSyncCrash::killedInTheMiddleOfPulls()
{
    for (int round = 0; round < 10; ++round) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--pull-loop"), m_dir.path()});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        QThread::msleep(QRandomGenerator::global()->bounded(1, 300));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The next start: what the kill cut short is completed or dropped.
        RecoverLocalTables(m_dir.path());
        QStringList stale = QDir(m_dir.path()).entryList({"DATA_00?.dat.*"}, QDir::Files);
        stale.removeIf([](const QString &Name) { return Name.endsWith(".lock"); });
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(' ')));

        for (const char *name : {CollectorTableName, MemberTableName, LabourMemberTableName}) {
            QFile file(QDir(m_dir.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            DbfTable table;
            QVERIFY2(table.parse(file.readAll()), name);
        }
        const Rows now = Rows::read(m_dir.path());
        // The three tables of one pull, never one new beside another old.
        QVERIFY2(now == m_a || now == m_b, testsupport::toString(now));
        if (QTest::currentTestFailed()) {
            qWarning("round %d", round);
            return;
        }
    }
    // The killed pullers' locks are not in the way of the next pull.
    QVERIFY(pull('B', m_dir.path()));
    QCOMPARE(Rows::read(m_dir.path()), m_b);
}

// A pull stopped between its commit mark and the renames leaves the old tables in use; the next
// start puts every new one in place, and takes away copies that stopped writes left.
void TestCollectiveSyncCrash::stopAfterTheCommitMarkIsCompletedAtStart()
{
    QTemporaryDir dir;
    QVERIFY(pending().write(dir.path()));
    QVERIFY(pull('A', dir.path()));
    struct Stop {};
    setTableCommitHook([] { throw Stop{}; });
    bool stopped = false;
    try {
        pull('B', dir.path());
    } catch (const Stop &) {
        stopped = true;
    }
    setTableCommitHook({});
    QVERIFY(stopped);
    QCOMPARE(Rows::read(dir.path()), m_a);
    QFile stale(QDir(dir.path()).filePath("DATA_002.dat.Xy12Ab"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    RecoverLocalTables(dir.path());
    QCOMPARE(Rows::read(dir.path()), m_b);
    QVERIFY(!stale.exists());
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath("DATA_001.dat.sync")));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--pull-loop") == 0)
        return pullLoop(QString::fromLocal8Bit(argv[2]));
    TestCollectiveSyncCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_collectiveSyncCrash.moc"
