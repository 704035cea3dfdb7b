// A table stays whole when its writer dies in the middle of a pack, and a second writer's
// appends survive another process packing the same table. The writer is this executable
// started again with "--pack-loop PATH": it packs a large table over and over until killed.
// A lock left by a writer killed while writing it ("--lock-loop PATH") is taken over at once.

#include "kolektif/dbfTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace
{

const QList<DbfField> Fields{
    {"SEQ", 'N', 9}, {"OWNER", 'C', 1}, {"DATA", 'C', 100}, {"CHECK", 'C', 4}};
constexpr int OriginalRows = 20000;

QByteArray payload(qint64 seq)
{
    return QByteArray::number(seq * 7919).repeated(20).left(100);
}

QByteArray check(qint64 seq, char owner)
{
    const QByteArray text = QByteArray::number(seq) + owner + payload(seq);
    return QByteArray::number(qChecksum(text), 16).rightJustified(4, '0');
}

QList<QByteArray> row(qint64 seq, char owner)
{
    return {QByteArray::number(seq), QByteArray(1, owner), payload(seq), check(seq, owner)};
}

// The child: each round appends a filler row, marks it deleted and packs the table.
int packLoop(const QString &path)
{
    for (qint64 round = 0;; ++round) {
        {
            DbfTable table;
            if (table.openForWrite(path)) {
                const bool done = table.append(row(round, 'C')) &&
                                  table.markDeleted(table.recordCount() - 1) && table.pack();
                if (!done)
                    return 2;
            }
        }
        if (round == 0) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
        QThread::msleep(QRandomGenerator::global()->bounded(3));
    }
}

// The child: takes and drops the table's lock as fast as it can until killed.
int lockLoop(const QString &path)
{
    for (qint64 round = 0;; ++round) {
        {
            TableLock lock(DbfTable::lockPath(path));
            if (lock.lock(DbfTable::LockTimeoutMs) != TableLock::Result::Locked)
                return 2;
        }
        if (round == 0) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestTableCrash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void killedInTheMiddleOfPacks();
    void appendsSurviveConcurrentPacks();
    void killedWhileWritingTheLock();
    void leftLockTakenOver_data();
    void leftLockTakenOver();
    void livingWritersLockWaitedFor();

private:
    QString tablePath() const { return QDir(m_dir->path()).filePath("big.dat"); }
    void startChild(QProcess &child, const char *mode);
    // The lock is free for the taking: got at once, not after a wait for a stale lock to age.
    void verifyLockFree();
    // The table as a reader finds it: whole, every original row intact, Appended all present.
    void verifyWhole(int appended);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTableCrash::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("LOKET_HOME", m_dir->path().toLocal8Bit());
    QCOMPARE(DbfTable::create(tablePath(), Fields), DbfError::None);
    QList<QList<QByteArray>> rows;
    for (int i = 0; i < OriginalRows; ++i)
        rows.append(row(i, 'O'));
    DbfTable table;
    QVERIFY(table.openForWrite(tablePath()));
    QVERIFY(table.appendAll(rows));
}

void TestTableCrash::startChild(QProcess &child, const char *mode)
{
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(mode), tablePath()});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QVERIFY(child.waitForStarted());
    // The first round also proves that a lock left by a killed packer was taken over.
    QVERIFY(child.waitForReadyRead(20000));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
}

void TestTableCrash::verifyWhole(int appended)
{
    QFile file(tablePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    DbfTable table;
    QVERIFY(table.parse(image));
    // The header never promises a record that is not there.
    const quint32 promised = quint32(uchar(image[4])) | quint32(uchar(image[5])) << 8 |
                             quint32(uchar(image[6])) << 16 | quint32(uchar(image[7])) << 24;
    QCOMPARE(int(promised), table.recordCount());

    int original = 0;
    int fillers = 0;
    QList<qint64> mine;
    for (int r = 0; r < table.recordCount(); ++r) {
        const char flag = image[table.headerLength() + qsizetype(r) * table.recordLength()];
        QVERIFY(flag == ' ' || flag == '*');
        const qint64 seq = table.number(r, 0);
        const QByteArray owner = table.value(r, 1);
        QCOMPARE(table.value(r, 2), payload(seq));
        QCOMPARE(table.value(r, 3), check(seq, owner.at(0)));
        if (table.isDeleted(r))
            continue;
        if (owner == "O") {
            QCOMPARE(seq, qint64(original));
            ++original;
        } else if (owner == "P") {
            mine.append(seq);
        } else {
            ++fillers;
        }
    }
    QCOMPARE(original, OriginalRows);
    QVERIFY(fillers <= 1); // killed between a filler's append and its deletion
    QCOMPARE(mine.size(), appended);
    for (int i = 0; i < mine.size(); ++i)
        QCOMPARE(mine[i], qint64(i));
}

void TestTableCrash::killedInTheMiddleOfPacks()
{
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        startChild(child, "--pack-loop");
        QThread::msleep(QRandomGenerator::global()->bounded(20, 400));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        verifyWhole(0);
        if (QTest::currentTestFailed()) {
            qWarning("round %d", round);
            return;
        }
    }
    // Still writable afterwards: the dead packers' lock is not in the way.
    DbfTable table;
    QVERIFY(table.openForWrite(tablePath()));
    QVERIFY(table.pack());
}

void TestTableCrash::appendsSurviveConcurrentPacks()
{
    QProcess child;
    startChild(child, "--pack-loop");
    constexpr int Appends = 60;
    for (int i = 0; i < Appends; ++i) {
        DbfTable table;
        QVERIFY(table.openForWrite(tablePath()));
        QVERIFY(table.append(row(i, 'P')));
        table.close();
        QThread::msleep(QRandomGenerator::global()->bounded(5));
    }
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    verifyWhole(Appends);
}

void TestTableCrash::verifyLockFree()
{
    QElapsedTimer took;
    took.start();
    DbfTable table;
    QVERIFY(table.openForWrite(tablePath()));
    QVERIFY2(took.elapsed() < 1000, QByteArray::number(took.elapsed()) + " ms");
    table.close();
    QVERIFY(!QFile::exists(DbfTable::lockPath(tablePath())));
}

void TestTableCrash::killedWhileWritingTheLock()
{
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        startChild(child, "--lock-loop");
        QThread::msleep(QRandomGenerator::global()->bounded(1, 60));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        verifyLockFree();
        if (QTest::currentTestFailed()) {
            qWarning("round %d", round);
            return;
        }
    }
    // Nothing of the killed writers is left beside the table.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"big.dat"}));
}

void TestTableCrash::leftLockTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    // What a writer killed at some point of an older, non-atomic lock write could leave, and the
    // whole lock of a writer that died holding it (no process has that id: ids stop far below).
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("half of an id") << QByteArray("12");
    QTest::newRow("garbage") << QByteArray("\x01\xff lock");
    QTest::newRow("a dead writer's") << QByteArray("2147483600\n");
}

void TestTableCrash::leftLockTakenOver()
{
    QFETCH(QByteArray, content);
    QFile left(DbfTable::lockPath(tablePath()));
    QVERIFY(left.open(QIODevice::WriteOnly));
    QCOMPARE(left.write(content), content.size());
    left.close();
    verifyLockFree();
}

void TestTableCrash::livingWritersLockWaitedFor()
{
    TableLock held(DbfTable::lockPath(tablePath()));
    QCOMPARE(held.lock(100), TableLock::Result::Locked);
    QCOMPARE(TableLock::ownerOf(held.path()), qint64(QCoreApplication::applicationPid()));
    TableLock other(DbfTable::lockPath(tablePath()));
    QCOMPARE(other.lock(50), TableLock::Result::Busy);
    QVERIFY(held.isLocked());
    QVERIFY(QFile::exists(held.path()));
    held.unlock();
    QCOMPARE(other.lock(50), TableLock::Result::Locked);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--pack-loop") == 0)
        return packLoop(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--lock-loop") == 0)
        return lockLoop(QString::fromLocal8Bit(argv[2]));
    TestTableCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tableCrash.moc"
