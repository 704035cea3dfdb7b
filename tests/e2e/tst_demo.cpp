// scripts/demo across a restart of the client: leaving the configuration mode restarts the
// program; the simulator stays while the new copy runs, the new copy reaches it, and it stops
// once no copy runs. A client killed by a signal leaves the simulator up for a while, so that
// the client can be started again on the same settings. Everything on loopback and in a
// temporary folder.

#include "testSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace
{

constexpr int StepTimeoutMs = 60000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool writeExecutable(const QString &path, const QByteArray &text)
{
    return writeFile(path, text) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

bool listens(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool ok = socket.waitForConnected(2000);
    socket.abort();
    return ok;
}

const QByteArray LoginSteps = "type F_LoginUSER/txtUserID KASIR01\n"
                              "type F_LoginUSER/txtPasswordID kasir123\n"
                              "click F_LoginUSER/buOK\n";

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_demo;
    qint64 m_copy = 0; // a client this test started or brought about

    QString runFolder() const
    {
        const QStringList runs =
            QDir(m_dir->filePath("tmp")).entryList({"loket-demo.*"}, QDir::Dirs);
        return runs.isEmpty() ? QString() : m_dir->filePath("tmp/" + runs.first());
    }

    // The pid of the live copy holding the single-instance lock of the run, 0 when none.
    qint64 lockHolder() const
    {
        const QDir runtime(runFolder() + "/runtime");
        for (const QString &name : runtime.entryList({"*.lock"}, QDir::Files)) {
            const qint64 pid = readAll(runtime.filePath(name)).split('\n').value(0).toLongLong();
            if (pid > 0 && ::kill(pid_t(pid), 0) == 0)
                return pid;
        }
        return 0;
    }

    int configRequests() const
    {
        int count = 0;
        for (const QByteArray &line : readAll(runFolder() + "/requests.jsonl").split('\n')) {
            if (QJsonDocument::fromJson(line).object().value("role").toString() == "config")
                ++count;
        }
        return count;
    }

    quint16 configPort() const
    {
        const QJsonObject ready =
            QJsonDocument::fromJson(readAll(runFolder() + "/ready.json")).object();
        return quint16(ready.value("config").toInt());
    }

    // The environment the probe reads, taking the steps of steps.txt.
    QProcessEnvironment probeEnvironment(const QByteArray &steps) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LOKET_PROBE_FILE", m_dir->filePath("probe.txt"));
        env.insert("LOKET_PROBE_ANSWER", "1");
        const QString stepsFile = m_dir->filePath("steps.txt");
        writeFile(stepsFile, steps);
        QFile::remove(stepsFile + ".taken");
        env.insert("LOKET_PROBE_STEPS", stepsFile);
        return env;
    }

    int stepsTaken() const
    {
        return readAll(m_dir->filePath("steps.txt.taken")).trimmed().toInt();
    }

    // scripts/demo on the built programs, the client with the window probe loaded (or Client
    // in its place).
    bool startDemo(const QByteArray &steps, const QMap<QString, QString> &more,
                   const QByteArray &client = {})
    {
        if (!m_dir->isValid())
            return false;
        for (const char *folder : {"tmp", "build/src/app", "build/sim"})
            QDir(m_dir->path()).mkpath(QString::fromLatin1(folder));
        const QString build = testsupport::buildDir();
        if (!QFile::link(build + "/sim/loket-sim", m_dir->filePath("build/sim/loket-sim")) ||
            !writeExecutable(m_dir->filePath("build/src/app/loket"),
                             !client.isEmpty()
                                 ? client
                                 : "#!/bin/sh\nexport LD_PRELOAD='" LOKET_WINDOW_PROBE "'\nexec '" +
                                       QFile::encodeName(build) + "/src/app/loket' \"$@\"\n"))
            return false;
        QProcessEnvironment env = probeEnvironment(steps);
        env.insert("TMPDIR", m_dir->filePath("tmp"));
        env.insert("LOKET_DEMO_KEEP", "1");
        env.insert("LOKET_DEMO_BUILD_DIR", m_dir->filePath("build"));
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            env.insert(it.key(), it.value());
        m_demo->setProcessEnvironment(env);
        m_demo->setProcessChannelMode(QProcess::ForwardedChannels);
        m_demo->start("bash", {testsupport::sourceDir() + "/scripts/demo"});
        return m_demo->waitForStarted(10000);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_demo = std::make_unique<QProcess>();
        m_copy = 0;
    }

    void cleanup()
    {
        if (m_copy > 0 && ::kill(pid_t(m_copy), 0) == 0)
            ::kill(pid_t(m_copy), SIGTERM);
        if (m_demo->state() != QProcess::NotRunning && !m_demo->waitForFinished(20000)) {
            m_demo->kill();
            m_demo->waitForFinished(5000);
        }
    }

    void restartInConfigurationModeKeepsTheSimulator()
    {
        // The probe clicks "&Setting" on the login form and then leaves the configuration mode.
        QVERIFY(startDemo("click F_LoginUSER/buSeting\nclick F_MenuUtama/buKeluar\n",
                          {{"LOKET_DEMO_RESTART_GRACE", "10"}}));

        // The first copy fetched its profile, went into the configuration mode and restarted.
        QTRY_VERIFY_WITH_TIMEOUT(stepsTaken() == 2, StepTimeoutMs);
        const quint16 port = configPort();
        QVERIFY(port != 0);

        // The new copy holds the lock and reaches the simulator, which the script kept.
        QTRY_VERIFY_WITH_TIMEOUT(configRequests() >= 2, StepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT((m_copy = lockHolder()) > 0, StepTimeoutMs);
        QCOMPARE(m_demo->state(), QProcess::Running);
        QVERIFY(listens(port));

        // With no copy left the script stops the simulator and ends.
        QCOMPARE(::kill(pid_t(m_copy), SIGTERM), 0);
        QVERIFY(m_demo->waitForFinished(StepTimeoutMs));
        QCOMPARE(m_demo->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_demo->exitCode(), 0);
        QVERIFY(!listens(port));
    }

    // A copy that holds no lock but may still come back (one whose update's new version did
    // not start, showing why) keeps the simulator past the restart grace: a stand-in client
    // starts such a copy of itself and ends, the copy lives a few seconds without the lock.
    void copyWithoutTheLockKeepsTheSimulator()
    {
        const QByteArray standIn =
            "#!/bin/sh\n"
            "if [ -z \"$STANDIN_COPY\" ]; then STANDIN_COPY=1 \"$0\" & exit 0; fi\n"
            "echo $$ > \"$LOKET_HOME/copy.pid\"\n"
            "sleep 4\n";
        QVERIFY(startDemo({}, {{"LOKET_DEMO_RESTART_GRACE", "1"}}, standIn));
        QTRY_VERIFY_WITH_TIMEOUT(!runFolder().isEmpty() &&
                                     (m_copy = readAll(runFolder() + "/home/copy.pid")
                                                   .trimmed()
                                                   .toLongLong()) > 0,
                                 StepTimeoutMs);
        const quint16 port = configPort();
        QVERIFY(port != 0);
        QTest::qWait(2500);
        QVERIFY(::kill(pid_t(m_copy), 0) == 0);
        QCOMPARE(m_demo->state(), QProcess::Running);
        QVERIFY(listens(port));

        // Once the copy is gone, the simulator goes too.
        QVERIFY(m_demo->waitForFinished(StepTimeoutMs));
        QCOMPARE(m_demo->exitCode(), 0);
        QVERIFY(!listens(port));
    }

    // Killed by its pid after the login, the client can be started again with loket-again on
    // the same settings and simulator, past the restart grace.
    void crashKeepsTheSimulatorForAStartAgain()
    {
        QVERIFY(startDemo(LoginSteps + "enabled F_MenuUtama/buKeluar\n",
                          {{"LOKET_DEMO_RESTART_GRACE", "1"}, {"LOKET_DEMO_CRASH_GRACE", "60"}}));
        QTRY_VERIFY_WITH_TIMEOUT(stepsTaken() == 4, StepTimeoutMs);
        const qint64 first = lockHolder();
        QVERIFY(first > 0);
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        QTest::qWait(2500);
        QCOMPARE(m_demo->state(), QProcess::Running);
        const quint16 port = configPort();
        QVERIFY(listens(port));

        // The second copy logs in against the same simulator, then logs out.
        const int before = configRequests();
        QProcess again;
        again.setProcessEnvironment(probeEnvironment(
            LoginSteps + "click F_MenuUtama/buKeluar\nclick F_Logout/buIstirahat\n"));
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(runFolder() + "/loket-again", {});
        QVERIFY(again.waitForStarted(10000));
        m_copy = again.processId();
        QVERIFY(again.waitForFinished(StepTimeoutMs));
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(stepsTaken(), 5);
        QVERIFY(configRequests() > before);

        // Its end leaves no copy: the script stops the simulator, past the short grace.
        QVERIFY(m_demo->waitForFinished(StepTimeoutMs));
        QCOMPARE(m_demo->exitCode(), 128 + SIGKILL);
        QVERIFY(!listens(port));
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
