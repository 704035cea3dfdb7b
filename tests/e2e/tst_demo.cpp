// scripts/demo across a restart of the client: leaving the configuration mode restarts the
// program; the simulator stays while the new copy runs, the new copy reaches it, and it stops
// once no copy runs. Everything on loopback and in a temporary folder.

#include "testSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace
{

constexpr int StepTimeoutMs = 60000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

bool listens(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool ok = socket.waitForConnected(2000);
    socket.abort();
    return ok;
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_demo;
    qint64 m_copy = 0; // the restarted client, which this test brought about

    QString runFolder() const
    {
        const QStringList runs =
            QDir(m_dir.filePath("tmp")).entryList({"loket-demo.*"}, QDir::Dirs);
        return runs.isEmpty() ? QString() : m_dir.filePath("tmp/" + runs.first());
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

private slots:
    void cleanup()
    {
        if (m_copy > 0 && ::kill(pid_t(m_copy), 0) == 0)
            ::kill(pid_t(m_copy), SIGTERM);
        if (m_demo.state() != QProcess::NotRunning && !m_demo.waitForFinished(20000)) {
            m_demo.kill();
            m_demo.waitForFinished(5000);
        }
    }

    void restartInConfigurationModeKeepsTheSimulator()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath("tmp"));
        QVERIFY(QDir(m_dir.path()).mkpath("build/src/app"));
        QVERIFY(QDir(m_dir.path()).mkpath("build/sim"));
        // The demo runs the built programs; the client with the window probe loaded, which
        // clicks "&Setting" on the login form and then leaves the configuration mode.
        const QString build = testsupport::buildDir();
        QVERIFY(QFile::link(build + "/sim/loket-sim", m_dir.filePath("build/sim/loket-sim")));
        QVERIFY(writeExecutable(m_dir.filePath("build/src/app/loket"),
                                "#!/bin/sh\nexport LD_PRELOAD='" LOKET_WINDOW_PROBE "'\nexec '" +
                                    QFile::encodeName(build) + "/src/app/loket' \"$@\"\n"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_dir.filePath("tmp"));
        env.insert("LOKET_DEMO_KEEP", "1");
        env.insert("LOKET_DEMO_BUILD_DIR", m_dir.filePath("build"));
        env.insert("LOKET_DEMO_RESTART_GRACE", "10");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LOKET_PROBE_FILE", m_dir.filePath("probe.txt"));
        env.insert("LOKET_PROBE_ANSWER", "1");
        env.insert("LOKET_PROBE_CLICKS", "F_LoginUSER/buSeting F_MenuUtama/buKeluar");
        env.insert("LOKET_PROBE_CLICKS_DONE", m_dir.filePath("clicked"));
        m_demo.setProcessEnvironment(env);
        m_demo.setProcessChannelMode(QProcess::ForwardedChannels);
        m_demo.start("bash", {testsupport::sourceDir() + "/scripts/demo"});
        QVERIFY(m_demo.waitForStarted(10000));

        // The first copy fetched its profile, went into the configuration mode and restarted.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath("clicked")), StepTimeoutMs);
        const QJsonObject ready =
            QJsonDocument::fromJson(readAll(runFolder() + "/ready.json")).object();
        const quint16 configPort = quint16(ready.value("config").toInt());
        QVERIFY(configPort != 0);

        // The new copy holds the lock and reaches the simulator, which the script kept.
        QTRY_VERIFY_WITH_TIMEOUT(configRequests() >= 2, StepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT((m_copy = lockHolder()) > 0, StepTimeoutMs);
        QCOMPARE(m_demo.state(), QProcess::Running);
        QVERIFY(listens(configPort));

        // With no copy left the script stops the simulator and ends.
        QCOMPARE(::kill(pid_t(m_copy), SIGTERM), 0);
        QVERIFY(m_demo.waitForFinished(StepTimeoutMs));
        QCOMPARE(m_demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_demo.exitCode(), 0);
        QVERIFY(!listens(configPort));
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
