// The built program started as a process, offscreen, with homes of its own: start-up against
// the simulator and without a configuration server, start-up without a payment point, and a
// second copy started while the first runs. A probe loaded into the program (windowProbe.cpp)
// reports its windows and answers its message boxes.

#include "platform/registry.h"
#include "platform/singleInstance.h"
#include "simFixture.h"
#include "testSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// The second-copy test builds its own SingleInstance under this name, so it has to match the name
// the program locks; otherwise that test would be looking at some other lock.
const char MutexName[] = "KAVO-BANK-VNQv2";
// Window entries are compared whole, in the form the probe writes them. A minimised window carries
// ":min" after its name and therefore does not equal this text.
const char LoginWindow[] = "TF_LoginUSER:F_LoginUSER";
const char SplashWindow[] = "TF_Splash:F_Splash";
constexpr int StartTimeoutMs = 30000;

QString programPath()
{
    return testsupport::buildDir() + QStringLiteral("/src/app/loket");
}

// The folders one installation of the client uses, and its registry values.
class ClientHome
{
public:
    // m_dir is a member, so the temporary folder already exists when this body creates the four
    // folders inside it.
    ClientHome()
    {
        for (const QString &name : {home(), config(), data(), runtime()})
            QDir().mkpath(name);
        // The runtime folder must be private, or Qt refuses it.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString runtime() const { return m_dir.filePath(QStringLiteral("run")); }
    // Copies started from one ClientHome share all its folders, so each needs a report file of its
    // own, or their lines would mix.
    QString probeFile(const QString &copy) const
    {
        return m_dir.filePath(QStringLiteral("probe-%1.txt").arg(copy));
    }

    // Writes one value into the ini file that the program finds through XDG_CONFIG_HOME. The key
    // is built with the functions of platform/registry.h, so the tests need not know how a
    // registry path maps to a settings key. Writing the same path again replaces the value.
    void setValue(const QByteArray &valuePath, const QByteArray &text)
    {
        // A local object, so its destructor has written the file by the time the method returns
        // and a program started next can read it.
        QSettings ini(config() + QStringLiteral("/loket/loket.ini"), QSettings::IniFormat);
        const RegistryValuePath path = splitRegistryValuePath(valuePath);
        ini.setValue(registrySettingsKey(path.keyPath, path.name), QString::fromLatin1(text));
    }

    // The demo world's payment point, configuration server 1 "localhost" on ConfigPort.
    void writeSettings(quint16 ConfigPort, bool WithPaymentPoint = true)
    {
        // The profile request is later checked for this value in field 32, and for the payment
        // point in field 42.
        setValue("Software\\Microsoft\\Windows Script\\caidv2", "MITRA01");
        if (WithPaymentPoint)
            setValue("Software\\Microsoft\\CTF\\ppv2", "LKT00001");
        setValue("Software\\Microsoft\\Shared Tools\\Outlook\\primary", "localhost");
        setValue("Software\\Microsoft\\PeerNet\\port", QByteArray::number(ConfigPort));
    }

    // Every file under the program's folder with its size.
    QMap<QString, qint64> files() const
    {
        // Keyed by path with the size as value, so comparing two of these maps shows a file that
        // was added, removed or resized in between.
        QMap<QString, qint64> sizes;
        QDirIterator it(home(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            sizes.insert(it.filePath(), it.fileInfo().size());
        }
        return sizes;
    }

    // One copy of the program, its windows reported to probeFile(Copy).
    std::unique_ptr<QProcess> start(const QString &Copy, const QStringList &ProbeFlags = {}) const
    {
        // Starts from the test's own environment and replaces only what ties the program to this
        // home; inherited values under the same names are overwritten.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LOKET_WINDOW_PROBE));
        env.insert(QStringLiteral("LOKET_HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("LOKET_PROBE_FILE"), probeFile(Copy));
        env.insert(QStringLiteral("LOKET_PROBE_ANSWER"), QStringLiteral("1"));
        // Each flag is the name of an environment variable, set to "1" for this copy only.
        for (const QString &flag : ProbeFlags)
            env.insert(flag, QStringLiteral("1"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setWorkingDirectory(home());
        // Returns before the program runs, so callers check waitForStarted() first. The caller
        // owns the process, and destroying the QProcess kills a program still running. The tests
        // declare it after the ClientHome, so it goes before the folders do.
        process->start(programPath(), QStringList());
        return process;
    }

    // Reads the whole file anew on each call. A file that cannot be opened, as before the probe
    // has created it, gives an empty list, which lets waitForWindow() simply try again.
    QList<QByteArray> probeLines(const QString &Copy) const
    {
        QFile file(probeFile(Copy));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().split('\n');
    }

    // The windows lines of a copy, each as its list of "CLASS:NAME[:min]".
    QList<QList<QByteArray>> windowLines(const QString &Copy) const
    {
        QList<QList<QByteArray>> result;
        for (const QByteArray &line : probeLines(Copy)) {
            // Drops the 8 characters of "windows " and splits the rest: "windows A:B C:D:min"
            // gives "A:B" and "C:D:min". A line that names no window gives a list holding one
            // empty string, not an empty list.
            if (line.startsWith("windows "))
                result.append(line.mid(8).split(' '));
        }
        return result;
    }

    // Polls the report until its latest windows line holds exactly Entry, and returns false after
    // TimeoutMs. Earlier lines do not count, since a window they name may have closed or changed
    // since.
    bool waitForWindow(const QString &Copy, const QByteArray &Entry,
                       int TimeoutMs = StartTimeoutMs) const
    {
        return QTest::qWaitFor(
            [&] {
                const QList<QList<QByteArray>> lines = windowLines(Copy);
                // The check for an empty list comes first because last() must not be called on
                // one.
                return !lines.isEmpty() && lines.last().contains(Entry);
            },
            TimeoutMs);
    }

    QList<QByteArray> boxes(const QString &Copy) const
    {
        QList<QByteArray> result;
        for (const QByteArray &line : probeLines(Copy)) {
            if (line.startsWith("box "))
                result.append(line.mid(4));
        }
        return result;
    }

private:
    QTemporaryDir m_dir;
};

// Kills the program if it still runs and does nothing if it has ended. The tests call it before
// their checks, because a failing QVERIFY returns from the test at once, and so that the report no
// longer grows while it is read.
void stopProcess(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reachesLoginForm_data();
    void reachesLoginForm();
    void missingPaymentPointEndsWithoutLogin();
    void secondCopyBringsFirstToFront();
};

// A skip or a failure here keeps the other tests from running, so a missing program or probe is
// reported once instead of as a timeout in each test.
void TestStartup::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("the window probe is loaded with LD_PRELOAD");
#endif
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    QVERIFY2(QFileInfo::exists(QStringLiteral(LOKET_WINDOW_PROBE)), LOKET_WINDOW_PROBE);
}

// Each row is one run of reachesLoginForm(). All three must reach the login form; they differ in
// whether a box comes up on the way and what it says.
void TestStartup::reachesLoginForm_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QByteArray>("point"); // the installation's payment point
    QTest::addColumn<QByteArray>("box");   // what the one box says; empty: none
    QTest::newRow("profile fetched") << true << QByteArray("LKT00001") << QByteArray();
    QTest::newRow("configuration server down")
        << false << QByteArray("LKT00001") << QByteArray("Koneksi Ke S/W Mengalami Gangguan.");
    QTest::newRow("a point the server does not know")
        << true << QByteArray("LKT00009")
        << QByteArray("KODE PP LKT00009 TIDAK DIKENAL OLEH SERVER KONFIGURASI.");
}

void TestStartup::reachesLoginForm()
{
    QFETCH(bool, serverUp);
    QFETCH(QByteArray, point);
    QFETCH(QByteArray, box);
    SimFixture sim;
    // This port stays in the settings when the row wants no server; otherwise the simulator's port
    // replaces it.
    quint16 port = testsupport::closedPort();
    if (serverUp) {
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        port = sim.configPort();
    }
    ClientHome client;
    client.writeSettings(port);
    // Replaces the payment point that writeSettings() has just stored under the same path.
    client.setValue("Software\\Microsoft\\CTF\\ppv2", point);

    const auto process = client.start(QStringLiteral("a"));
    QVERIFY2(process->waitForStarted(5000), qPrintable(process->errorString()));
    const bool reached = client.waitForWindow(QStringLiteral("a"), LoginWindow);
    stopProcess(*process);
    QVERIFY2(reached, client.probeLines(QStringLiteral("a")).join('\n').constData());

    // The splash came first and was gone before the login form showed.
    const QList<QList<QByteArray>> windows = client.windowLines(QStringLiteral("a"));
    // Goes through the reports in order up to the first one with the login form. That one must not
    // hold the splash, and an earlier one must have: splash, then no window, then login passes,
    // while both on one line fails.
    bool splashSeen = false;
    for (const QList<QByteArray> &line : windows) {
        if (line.contains(LoginWindow)) {
            QVERIFY(!line.contains(SplashWindow));
            break;
        }
        splashSeen = splashSeen || line.contains(SplashWindow);
    }
    QVERIFY(splashSeen);

    const QList<QByteArray> boxes = client.boxes(QStringLiteral("a"));
    if (serverUp && box.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), boxes.join('\n').constData());
        QList<QJsonObject> config;
        for (const QJsonObject &request : sim.requests()) {
            if (request.value(QLatin1String("role")).toString() == QLatin1String("config"))
                config.append(request);
        }
        // Exactly one profile request: a repeated one would fail here too.
        QCOMPARE(config.size(), 1);
        QCOMPARE(config[0].value(QLatin1String("mti")).toString(), QStringLiteral("0800"));
        QCOMPARE(SimFixture::field(config[0], 32), QByteArray("MITRA01"));
        // Trimmed, so blanks that pad the field do not count.
        QCOMPARE(SimFixture::field(config[0], 42).trimmed(), QByteArray("LKT00001"));
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("U03:W-TR"), boxes[0].constData());
        QVERIFY2(boxes[0].contains(box), boxes[0].constData());
        // The server did answer in this row, so the text about a broken connection would be the
        // wrong one.
        if (serverUp)
            QVERIFY2(!boxes[0].contains("Koneksi"), boxes[0].constData());
    }
}

// With no payment point stored, the program has to show one box and end by itself with exit code
// 0, without opening the login form.
void TestStartup::missingPaymentPointEndsWithoutLogin()
{
    ClientHome client;
    client.writeSettings(testsupport::closedPort(), false);

    const auto process = client.start(QStringLiteral("a"));
    QVERIFY2(process->waitForStarted(5000), qPrintable(process->errorString()));
    // The result is kept before stopProcess(), which would end a hanging program and so hide that
    // it had not ended by itself.
    const bool ended = process->waitForFinished(StartTimeoutMs);
    stopProcess(*process);
    QVERIFY(ended);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);

    const QList<QByteArray> boxes = client.boxes(QStringLiteral("a"));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith("F19:W-TR"), boxes[0].constData());
    QVERIFY2(boxes[0].contains("Inisialisasi lokasi(ID Payment Point,KODE MITRA) tidak valid !!!"),
             boxes[0].constData());
    for (const QList<QByteArray> &line : client.windowLines(QStringLiteral("a")))
        QVERIFY(!line.contains(LoginWindow));
}

// Runs three copies on one home: the second must give way to the first, and the third must start
// normally once the first has been killed.
void TestStartup::secondCopyBringsFirstToFront()
{
    SimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    ClientHome client;
    client.writeSettings(sim.configPort());

    // The first copy's probe minimises its login form, so that coming to the front shows.
    const auto first = client.start(QStringLiteral("a"), {QStringLiteral("LOKET_PROBE_MINIMIZE")});
    QVERIFY2(first->waitForStarted(5000), qPrintable(first->errorString()));
    QVERIFY2(client.waitForWindow(QStringLiteral("a"), QByteArray(LoginWindow) + ":min"),
             client.probeLines(QStringLiteral("a")).join('\n').constData());
    // Taken once the first copy has reached its login form, so its start-up files are already
    // counted and a difference later points to the second copy's start.
    const QMap<QString, qint64> filesBefore = client.files();

    const auto second = client.start(QStringLiteral("b"));
    QVERIFY2(second->waitForStarted(5000), qPrintable(second->errorString()));
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Each report of the second copy must name no window, which windowLines() gives as a list of
    // one empty string.
    for (const QList<QByteArray> &line : client.windowLines(QStringLiteral("b")))
        QCOMPARE(line, QList<QByteArray>{QByteArray()});
    QVERIFY(client.boxes(QStringLiteral("b")).isEmpty());
    QCOMPARE(client.files(), filesBefore);

    // The first copy was restored, and it names the window it raised to whoever asks.
    QVERIFY2(client.waitForWindow(QStringLiteral("a"), LoginWindow, 10000),
             client.probeLines(QStringLiteral("a")).join('\n').constData());
    // The test itself now acts as another copy, with the same name and folders. Its tryLock() must
    // fail while the first copy runs, and the reply to its request is the name part of
    // LoginWindow.
    SingleInstance asking(QString::fromLatin1(MutexName), client.runtime(), client.config());
    QVERIFY(!asking.tryLock());
    QCOMPARE(asking.requestActivation(5000), QByteArray("F_LoginUSER"));

    // A first copy that crashed leaves its lock behind; the next start takes it over.
    first->kill();
    // The first copy must be gone before the third starts, or the third could still meet a living
    // holder of the lock.
    QVERIFY(first->waitForFinished(5000));
    const auto third = client.start(QStringLiteral("c"));
    QVERIFY2(third->waitForStarted(5000), qPrintable(third->errorString()));
    const bool reached = client.waitForWindow(QStringLiteral("c"), LoginWindow);
    stopProcess(*third);
    QVERIFY2(reached, client.probeLines(QStringLiteral("c")).join('\n').constData());
}

// The windows belong to the started programs, so the test process needs only a core application
// and no display.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
