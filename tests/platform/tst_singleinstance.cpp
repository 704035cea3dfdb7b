// The single-instance layer: the lock, the request a second copy sends, and the lock's fate when
// the first copy ends or dies. The first copy is this test program run again as a child
// (LOKET_LOCK_HOLDER set), so that it can be killed like a crashed program.

#include "platform/singleInstance.h"
#include "platform/uSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{

const char MutexName[] = "KAVO-BANK-VNQv2";

// The child: takes the lock, says "locked" (or "refused"), answers activation requests with
// "holder-window" and says "activated" for each, and ends normally when the file "quit"
// appears in its folder.
int holdLock(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = qEnvironmentVariable("LOKET_LOCK_HOLDER");
    SingleInstance instance(QString::fromLatin1(MutexName), folder, folder + "/config");
    if (!instance.tryLock()) {
        std::fputs("refused\n", stdout);
        return 1;
    }
    instance.setActivationHandler([] {
        std::fputs("activated\n", stdout);
        std::fflush(stdout);
        return QByteArray("holder-window");
    });
    if (!instance.listen())
        std::fputs("not listening\n", stdout);
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    QTimer quitCheck;
    QObject::connect(&quitCheck, &QTimer::timeout, [&folder] {
        if (QFile::exists(folder + "/quit"))
            QCoreApplication::quit();
    });
    quitCheck.start(20);
    return app.exec();
}

qint64 lockHolderPid(const QString &lockPath)
{
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pid = lock.readLine().trimmed().toLongLong(&ok);
    return ok ? pid : -1;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lockIsExclusivePerConfiguration();
    void folderIsTheRuntimeFolder();
    void secondCopyReachesFirst_data();
    void secondCopyReachesFirst();
    void noFirstCopyNoAnswer();
    void lockFreedWhenFirstCopyEnds_data();
    void lockFreedWhenFirstCopyEnds();
    void restartFreesLockFirst();
    void takeBackWhenTheNewCopyDidNotTakeOver();

private:
    bool startHolder();
    QString config() const { return m_dir->path() + "/config"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_holder;
};

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSingleInstance::cleanup()
{
    if (m_holder && m_holder->state() != QProcess::NotRunning) {
        m_holder->kill();
        m_holder->waitForFinished(5000);
    }
    m_holder.reset();
    m_dir.reset();
}

bool TestSingleInstance::startHolder()
{
    m_holder = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOKET_LOCK_HOLDER", m_dir->path());
    m_holder->setProcessEnvironment(env);
    m_holder->start(QCoreApplication::applicationFilePath(), QStringList());
    if (!m_holder->waitForStarted(5000))
        return false;
    while (!m_holder->canReadLine()) {
        if (!m_holder->waitForReadyRead(10000))
            return false;
    }
    return m_holder->readLine() == "locked\n";
}

void TestSingleInstance::lockIsExclusivePerConfiguration()
{
    SingleInstance first(MutexName, m_dir->path(), config());
    QVERIFY(first.tryLock());
    QVERIFY(first.isLocked());
    QVERIFY(QFile::exists(first.lockPath()));
    QCOMPARE(QFileInfo(first.lockPath()).absolutePath(), m_dir->path());
    QVERIFY(QFileInfo(first.lockPath()).fileName().startsWith("KAVO-BANK-VNQv2-"));
    QCOMPARE(lockHolderPid(first.lockPath()), QCoreApplication::applicationPid());

    SingleInstance second(MutexName, m_dir->path(), config());
    QCOMPARE(second.lockPath(), first.lockPath());
    QVERIFY(!second.tryLock());
    QVERIFY(!second.isLocked());

    // Another user's configuration (a test's own XDG_CONFIG_HOME) is another lock.
    SingleInstance elsewhere(MutexName, m_dir->path(), m_dir->path() + "/other-config");
    QVERIFY(elsewhere.lockPath() != first.lockPath());
    QVERIFY(elsewhere.tryLock());

    first.release();
    QVERIFY(!QFile::exists(first.lockPath()));
    QVERIFY(second.tryLock());
}

void TestSingleInstance::folderIsTheRuntimeFolder()
{
    const QString runtime = m_dir->path() + "/run";
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString folder = singleInstanceFolder();
    SingleInstance instance(MutexName, QString(), config());
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(folder, runtime);
    QCOMPARE(QFileInfo(instance.lockPath()).absolutePath(), runtime);
    QCOMPARE(QFileInfo(instance.serverPath()).absolutePath(), runtime);
}

void TestSingleInstance::secondCopyReachesFirst_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("activation") << QByteArray("raise\n") << QByteArray("holder-window\n");
    QTest::newRow("unknown request") << QByteArray("raised\n") << QByteArray();
    QTest::newRow("endless line") << QByteArray(200, 'r') << QByteArray();
}

void TestSingleInstance::secondCopyReachesFirst()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QVERIFY(startHolder());

    SingleInstance second(MutexName, m_dir->path(), config());
    QVERIFY(!second.tryLock());

    QLocalSocket socket;
    socket.connectToServer(second.serverPath());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    QVERIFY(socket.waitForBytesWritten(5000));
    // The first copy answers and hangs up, or hangs up without an answer.
    QByteArray received;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000))
        received += socket.readAll();
    received += socket.readAll();
    QCOMPARE(received, answer);

    // The routine a second copy uses, on top; the first copy hears it once.
    QCOMPARE(second.requestActivation(5000), QByteArray("holder-window"));
    QVERIFY(QTest::qWaitFor([this] { return m_holder->bytesAvailable() > 0; }, 5000));
    QTest::qWait(100);
    const QByteArray heard = m_holder->readAll();
    QCOMPARE(heard.count("activated\n"), answer.isEmpty() ? 1 : 2);
}

void TestSingleInstance::noFirstCopyNoAnswer()
{
    SingleInstance alone(MutexName, m_dir->path(), config());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(alone.requestActivation(3000), QByteArray());
    QVERIFY(timer.elapsed() < 2000);
}

void TestSingleInstance::lockFreedWhenFirstCopyEnds_data()
{
    QTest::addColumn<bool>("crash");
    QTest::newRow("normal end") << false;
    QTest::newRow("crash") << true;
}

void TestSingleInstance::lockFreedWhenFirstCopyEnds()
{
    QFETCH(bool, crash);
    QVERIFY(startHolder());
    SingleInstance next(MutexName, m_dir->path(), config());
    QVERIFY(!next.tryLock());
    // The first line names the holder, as scripts/demo reads it to wait for a copy.
    QCOMPARE(lockHolderPid(next.lockPath()), m_holder->processId());

    if (crash) {
        m_holder->kill();
    } else {
        QFile quit(m_dir->path() + "/quit");
        QVERIFY(quit.open(QIODevice::WriteOnly));
    }
    QVERIFY(m_holder->waitForFinished(10000));
    QCOMPARE(m_holder->exitStatus(), crash ? QProcess::CrashExit : QProcess::NormalExit);
    // A crash leaves both files behind; only a normal end removes them.
    QCOMPARE(QFile::exists(next.lockPath()), crash);
    QCOMPARE(QFile::exists(next.serverPath()), crash);

    QVERIFY(next.tryLock());
    QVERIFY(next.listen());
    QCOMPARE(lockHolderPid(next.lockPath()), QCoreApplication::applicationPid());
}

void TestSingleInstance::restartFreesLockFirst()
{
    struct Exited {
        int code;
    };
    SingleInstance running(MutexName, m_dir->path(), config());
    QVERIFY(running.tryLock());
    QVERIFY(running.listen());
    running.releaseBeforeRestart();

    bool newCopyGotLock = false;
    bool launched = false;
    SetRestartLauncher([&](const QString &, const QStringList &) {
        SingleInstance newCopy(MutexName, m_dir->path(), config());
        newCopyGotLock = newCopy.tryLock() && newCopy.listen();
        launched = true;
        return true;
    });
    SetRestartExit([](int code) { throw Exited{code}; });
    int exitCode = -1;
    try {
        RestartProgram();
    } catch (const Exited &exited) {
        exitCode = exited.code;
    }
    SetRestartLauncher({});
    SetRestartExit({});
    ClearBeforeRestartHandlers();

    QVERIFY(launched);
    QVERIFY(newCopyGotLock);
    QCOMPARE(exitCode, 0);
    QVERIFY(!running.isLocked());
}

// The updater's fall-back: the new copy did not take over, so the running copy takes the lock
// and the activation requests back, unless another copy took the lock meanwhile.
void TestSingleInstance::takeBackWhenTheNewCopyDidNotTakeOver()
{
    SingleInstance running(MutexName, m_dir->path(), config());
    QVERIFY(running.tryLock());
    QVERIFY(running.listen());
    running.releaseBeforeRestart();

    RunBeforeRestartHandlers();
    QVERIFY(!running.isLocked());
    QVERIFY(!QFile::exists(running.serverPath()));
    QVERIFY(RunTakeBackHandlers());
    QVERIFY(running.isLocked());
    QCOMPARE(lockHolderPid(running.lockPath()), QCoreApplication::applicationPid());
    {
        SingleInstance second(MutexName, m_dir->path(), config());
        QVERIFY(!second.tryLock());
        // Listening again: a second copy's request reaches this one.
        QVERIFY(QFile::exists(running.serverPath()));
    }

    // Another copy took the lock while it was free: it stays that copy's.
    RunBeforeRestartHandlers();
    {
        SingleInstance other(MutexName, m_dir->path(), config());
        QVERIFY(other.tryLock());
        QVERIFY(!RunTakeBackHandlers());
        QVERIFY(!running.isLocked());
    }
    ClearBeforeRestartHandlers();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("LOKET_LOCK_HOLDER"))
        return holdLock(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
