// The demo's work period from the login to the logout, as the built programs run it: the probe
// logs the demo cashier in, presses the exit button and "&TUTUP"; the client sends one "612"
// with its terminal identity and ends with exit code 0. Everything on loopback and in a
// temporary folder.

#include "testSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Covers the whole demo script, from starting the programs to the end of the client after the
// logout.
constexpr int RunTimeoutMs = 90000;

// A file that cannot be opened reads as empty, so the checks on its content fail rather than the
// read itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when every byte was taken; a partial write counts as failed.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The execute bit is needed because the demo script starts the written file as a program.
bool writeExecutable(const QString &path, const QByteArray &text)
{
    return writeFile(path, text) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

} // namespace

// The one test runs the real demo script against a build folder made of links and wrappers, then
// judges the run by its exit code, the probe's file and the simulator's request log.
class TestLogout : public QObject
{
    Q_OBJECT

private:
    // Declared before the process so that it is destroyed after it: the folder must not vanish
    // under a running demo.
    QTemporaryDir m_dir;
    QProcess m_demo;

    // The script makes its run folder below TMPDIR, which the test points at "tmp"; the result is
    // empty as long as there is none.
    QString runFolder() const
    {
        const QStringList runs =
            QDir(m_dir.filePath("tmp")).entryList({"loket-demo.*"}, QDir::Dirs);
        return runs.isEmpty() ? QString() : m_dir.filePath("tmp/" + runs.first());
    }

    // The administration requests of the run, field 70 and field 48 by request.
    QList<QPair<QByteArray, QByteArray>> adminRequests() const
    {
        QList<QPair<QByteArray, QByteArray>> found;
        // The log holds one JSON object per line. The empty piece after the last newline parses to
        // an empty object, has no role and is skipped.
        for (const QByteArray &line : readAll(runFolder() + "/requests.jsonl").split('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            if (request.value("role").toString() != "admin")
                continue;
            const QJsonObject fields = request.value("fields").toObject();
            found.append({fields.value("70").toString().toLatin1(),
                          fields.value("48").toString().toLatin1()});
        }
        return found;
    }

private slots:
    void cleanup()
    {
        // Matters when a check ended the test early: the demo gets 20 seconds to finish by itself
        // before it is killed.
        if (m_demo.state() != QProcess::NotRunning && !m_demo.waitForFinished(20000)) {
            m_demo.kill();
            m_demo.waitForFinished(5000);
        }
    }

    void loginThenLogout()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath("tmp"));
        QVERIFY(QDir(m_dir.path()).mkpath("build/src/app"));
        QVERIFY(QDir(m_dir.path()).mkpath("build/sim"));
        const QString build = testsupport::buildDir();
        QVERIFY(QFile::link(build + "/sim/loket-sim", m_dir.filePath("build/sim/loket-sim")));
        // The wrapper sets LD_PRELOAD for the client alone, so that bash and the simulator run
        // without the probe. With exec the client replaces the shell, and its exit code reaches
        // the script unchanged.
        QVERIFY(writeExecutable(m_dir.filePath("build/src/app/loket"),
                                "#!/bin/sh\nexport LD_PRELOAD='" LOKET_WINDOW_PROBE "'\nexec '" +
                                    QFile::encodeName(build) + "/src/app/loket' \"$@\"\n"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_dir.filePath("tmp"));
        // The requests are read after the script has ended, so its run folder has to outlive it.
        env.insert("LOKET_DEMO_KEEP", "1");
        env.insert("LOKET_DEMO_BUILD_DIR", m_dir.filePath("build"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LOKET_PROBE_FILE", m_dir.filePath("probe.txt"));
        env.insert("LOKET_PROBE_ANSWER", "1");
        // One step per line, carried out in this order; the file must exist before the demo
        // starts.
        QVERIFY(writeFile(m_dir.filePath("steps.txt"),
                          "type F_LoginUSER/txtUserID KASIR01\n"
                          "type F_LoginUSER/txtPasswordID kasir123\n"
                          "click F_LoginUSER/buOK\n"
                          "click F_MenuUtama/buKeluar\n"
                          "click F_Logout/buIstirahat\n"));
        env.insert("LOKET_PROBE_STEPS", m_dir.filePath("steps.txt"));
        m_demo.setProcessEnvironment(env);
        m_demo.setProcessChannelMode(QProcess::ForwardedChannels);
        m_demo.start("bash", {testsupport::sourceDir() + "/scripts/demo"});
        QVERIFY(m_demo.waitForStarted(10000));
        QVERIFY(m_demo.waitForFinished(RunTimeoutMs));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(m_demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_demo.exitCode(), 0);

        const QByteArray probe = readAll(m_dir.filePath("probe.txt"));
        QVERIFY2(probe.contains("F_Logout"), probe.constData());
        // A "box " line would mean that a message box came up, and this walk expects none.
        QVERIFY2(!probe.contains("box "), probe.constData());
        QByteArray identity;
        int logouts = 0;
        for (const auto &[code, data48] : adminRequests()) {
            // The log is in order of arrival, so the login's 501 supplies the identity before the
            // 612 is compared with it.
            if (code == "501")
                identity = data48;
            if (code == "612") {
                ++logouts;
                QCOMPARE(data48, identity);
            }
        }
        // Without this, two empty fields would pass as equal identities.
        QVERIFY(!identity.isEmpty());
        QCOMPARE(logouts, 1);
    }
};

QTEST_GUILESS_MAIN(TestLogout)
#include "tst_logout.moc"
