// loket-sim as a process: its ready file, its request log, scripted faults and its end.

#include "host/classIsoZUV.h"
#include "host/ebcdic.h"
#include "host/hostChannel.h"

#include "simFixture.h"
#include "simWire.h"
#include "testSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace
{

using simwire::answerFields;
using simwire::roundTrip;

// Gives a whole request frame for roundTrip. The first two bytes of Pack's result are dropped, as
// hostchannel::frame puts its own header in front. The simulator reads the MTI as "0800"; code
// goes into field 70, which the fault test matches on.
QByteArray echoFrame(const QByteArray &code)
{
    TIsoZUV m;
    m.SetBit(7, "0102030405");
    m.SetBit(11, "020304");
    m.SetBit(70, code);
    return hostchannel::frame(m.Pack(11, QByteArray()).mid(2));
}

} // namespace

// The tests share one simulator: frames go to its entry ports through roundTrip, while its log and
// faults are reached through SimFixture. Tests that need another world or command line start a
// process of their own.
class TestSim : public QObject
{
    Q_OBJECT

private:
    SimFixture sim;

private slots:
    void initTestCase() { QVERIFY2(sim.start(), qPrintable(sim.errorString())); }

    // Runs before each test function and each data row, so a fault whose count is not used up
    // cannot reach the next test.
    void init() { QVERIFY(sim.clearFaults()); }

    void readyFileListsEveryPort()
    {
        const QJsonObject ready = sim.ready();
        for (const char *key : {"config", "admin", "entries", "ftp", "http", "control", "pid"})
            QVERIFY2(ready.contains(key), key);
        QCOMPARE(ready.value("pid").toInteger(), sim.pid());
        // A set drops duplicates: 3 ports and 36 entries give 39 members only when no two are
        // alike. A single 0 would still count, so it is ruled out apart.
        QSet<int> ports{sim.configPort(), sim.adminPort(), sim.controlPort()};
        for (int k = 1; k <= 36; ++k)
            ports.insert(sim.entryPort(k));
        QCOMPARE(ports.size(), 39);
        QVERIFY(!ports.contains(0));
    }

    void requestLogHoldsEveryDecodedRequest()
    {
        const QByteArray frame = echoFrame("001");
        const QByteArray answer = roundTrip(sim.entryPort(12), frame);
        const QMap<int, QByteArray> fields = answerFields(answer);
        QCOMPARE(fields.value(0), QByteArray("0810"));
        QCOMPARE(fields.value(39), QByteArray("00"));
        QCOMPARE(fields.value(11), QByteArray("020304"));

        const QJsonObject request = sim.lastRequest();
        QCOMPARE(request.value("role").toString(), QString("host"));
        QCOMPARE(request.value("entry").toInt(), 12);
        QCOMPARE(request.value("port").toInt(), int(sim.entryPort(12)));
        QCOMPARE(request.value("mti").toString(), QString("0800"));
        const QJsonObject logged = request.value("fields").toObject();
        // QJsonObject gives its keys sorted as text, hence "11" before "7". The exact list also
        // shows that no empty field is logged.
        QCOMPARE(logged.keys(), (QStringList{"11", "7", "70"}));
        QCOMPARE(logged.value("70").toString(), QString("001"));
        QCOMPARE(SimFixture::rawBytes(request), frame);
        QVERIFY(request.value("client_port").toInt() > 0);
    }

    // A transaction the simulator does not handle still gets an answer, with its field 3 sent back
    // and "12" in field 39, and is logged all the same.
    void unhandledTransactionIsRefused()
    {
        TIsoZUV m;
        m.SetBit(3, "380000");
        m.SetBit(48, "9999990123");
        const QByteArray answer =
            roundTrip(sim.entryPort(20), hostchannel::frame(m.Pack(1).mid(2)));
        const QMap<int, QByteArray> fields = answerFields(answer);
        QCOMPARE(fields.value(0), QByteArray("0210"));
        QCOMPARE(fields.value(3), QByteArray("380000"));
        QCOMPARE(fields.value(39), QByteArray("12"));
        QCOMPARE(SimFixture::field(sim.lastRequest(), 48), QByteArray("9999990123"));
    }

    // A fault applies to the requests it matches, as often as its count says.
    void faultMatchAndCount()
    {
        // Entry, MTI and code must all match for the fault to apply. Key "0" in set_fields
        // replaces the answer's MTI, so "0830" comes instead of the usual "0810".
        QVERIFY(sim.addFault({{"role", "host"},
                              {"entry", 3},
                              {"mti", "0800"},
                              {"code", "002"},
                              {"count", 2},
                              {"set_fields", QJsonObject{{"39", "05"}, {"0", "0830"}}}}));
        const auto code39 = [](quint16 port, const QByteArray &code) {
            return answerFields(roundTrip(port, echoFrame(code)));
        };
        // Five requests trace the count: the first differs in code and the second in entry, so
        // neither uses it up; the third and fourth match and get "05", and the fifth finds the
        // count of 2 spent and gets "00".
        QCOMPARE(code39(sim.entryPort(3), "001").value(39), QByteArray("00"));
        QCOMPARE(code39(sim.entryPort(4), "002").value(39), QByteArray("00"));
        const QMap<int, QByteArray> first = code39(sim.entryPort(3), "002");
        QCOMPARE(first.value(39), QByteArray("05"));
        QCOMPARE(first.value(0), QByteArray("0830"));
        QVERIFY(sim.lastRequest().contains("fault"));
        QCOMPARE(code39(sim.entryPort(3), "002").value(39), QByteArray("05"));
        QCOMPARE(code39(sim.entryPort(3), "002").value(39), QByteArray("00"));
        QVERIFY(!sim.lastRequest().contains("fault"));
    }

    void closeWithoutAnswerStillHandles()
    {
        QVERIFY(sim.addFault({{"entry", 5}, {"count", 1}, {"no_answer", true}}));
        // An empty answer alone proves little, since roundTrip also gives one after a timeout. The
        // log growing by one shows that the request was taken in.
        const int before = int(sim.requests().size());
        QCOMPARE(roundTrip(sim.entryPort(5), echoFrame("001")), QByteArray());
        QCOMPARE(int(sim.requests().size()), before + 1);
    }

    void badLengthHeaderIsLoggedAndClosed()
    {
        // The length counts its own two bytes, so 1 is less than any frame can have. The size is
        // given to QByteArray because the text begins with a zero byte, at which it would
        // otherwise stop.
        QCOMPARE(roundTrip(sim.entryPort(6), QByteArray("\x00\x01", 2), 2000), QByteArray());
        QVERIFY(sim.waitForRequests(1));
        QCOMPARE(sim.lastRequest().value("error").toString(), QString("bad length header"));
    }

    void controlRefusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QJsonObject>("command");
        QTest::newRow("unknown command") << QJsonObject{{"cmd", "explode"}};
        QTest::newRow("unknown fault key")
            << QJsonObject{{"cmd", "fault"}, {"fault", QJsonObject{{"dealy_ms", 5}}}};
        QTest::newRow("bad role") << QJsonObject{{"cmd", "fault"},
                                                 {"fault", QJsonObject{{"role", "ftp"}}}};
        QTest::newRow("bad field number") << QJsonObject{
            {"cmd", "fault"}, {"fault", QJsonObject{{"set_fields", QJsonObject{{"x", "1"}}}}}};
    }

    void controlRefusesWhatItDoesNotKnow()
    {
        QFETCH(QJsonObject, command);
        const QJsonObject answer = sim.control(command);
        QCOMPARE(answer.value("ok").toBool(), false);
        QVERIFY(!answer.value("error").toString().isEmpty());
    }

    void worldFaultsApplyFromTheStart()
    {
        QFile demo(testsupport::sourceDir() + "/sim/worlds/demo.json");
        QVERIFY(demo.open(QIODevice::ReadOnly));
        QJsonObject world = QJsonDocument::fromJson(demo.readAll()).object();
        // The raw frame is six bytes by its own header: 00 06, then four more. The fault has no
        // count, so both requests below get it.
        world["faults"] = QJsonArray{QJsonObject{{"entry", 1}, {"raw_hex", "0006F0F0F0F0"}}};
        SimFixture other;
        QVERIFY2(other.startWithWorld(world), qPrintable(other.errorString()));
        QCOMPARE(roundTrip(other.entryPort(1), echoFrame("001")),
                 QByteArray("\x00\x06\xF0\xF0\xF0\xF0", 6));
        QCOMPARE(roundTrip(other.entryPort(1), echoFrame("001")),
                 QByteArray("\x00\x06\xF0\xF0\xF0\xF0", 6));
    }

    void badWorldIsRefused()
    {
        SimFixture other;
        QVERIFY(!other.startWithWorld({{"faults", QJsonArray{QJsonObject{{"mode", "x"}}}}}));
        QVERIFY(!other.running());
    }

    void portBaseGivesFixedPorts()
    {
        // A base whose 41 ports are free now; another program may take one meanwhile, so a
        // few bases are tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            // With port 0 the system picks a free port, and the base is the one after it: 45000
            // gives 45001 to 45041. Above 60000 the base comes from the attempt instead, 20000,
            // 20997 and so on, which keeps base + 40 a valid port.
            const int base =
                probe.serverPort() > 60000 ? 20000 + attempt * 997 : probe.serverPort() + 1;
            probe.close();
            // A new directory for each attempt, so no ready file of an earlier one is found.
            // Declared before the process, it is removed after QProcess's destructor has ended
            // that.
            QTemporaryDir dir;
            QProcess process;
            const QString ready = dir.filePath("ready.json");
            process.start(testsupport::buildDir() + "/sim/loket-sim",
                          {"--world", testsupport::sourceDir() + "/sim/worlds/demo.json",
                           "--port-base", QString::number(base), "--ready-file", ready});
            QVERIFY(process.waitForStarted());
            const QDeadlineTimer deadline(10000);
            // No event loop runs here, so waitForFinished does two jobs: it paces the loop and
            // lets QProcess notice that the program has ended.
            while (!QFile::exists(ready) && process.state() == QProcess::Running &&
                   !deadline.hasExpired())
                process.waitForFinished(20);
            if (process.state() != QProcess::Running)
                continue; // a port was taken
            QFile file(ready);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject ports = QJsonDocument::fromJson(file.readAll()).object();
            // The layout is fixed: config at the base, admin next, entry k at base + 1 + k, so 36
            // is at base + 37, and control at base + 40.
            QCOMPARE(ports.value("config").toInt(), base);
            QCOMPARE(ports.value("admin").toInt(), base + 1);
            QCOMPARE(ports.value("entries").toObject().value("1").toInt(), base + 2);
            QCOMPARE(ports.value("entries").toObject().value("36").toInt(), base + 37);
            QCOMPARE(ports.value("control").toInt(), base + 40);
            process.terminate();
            QVERIFY(process.waitForFinished(5000));
            return;
        }
        QSKIP("no free range of ports found");
    }

    void terminateEndsCleanly_data()
    {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("SIGTERM") << false;
        QTest::newRow("SIGINT") << true;
    }

    void terminateEndsCleanly()
    {
        QFETCH(bool, interrupt);
        QTemporaryDir dir;
        QProcess process;
        const QString ready = dir.filePath("ready.json");
        process.start(testsupport::buildDir() + "/sim/loket-sim",
                      {"--world", testsupport::sourceDir() + "/sim/worlds/demo.json", "--port-base",
                       "0", "--ready-file", ready});
        QVERIFY(process.waitForStarted());
        const QDeadlineTimer deadline(10000);
        // The signal must find a simulator that is up, so the ready file is awaited first.
        while (!QFile::exists(ready) && !deadline.hasExpired())
            process.waitForFinished(20);
        QVERIFY(QFile::exists(ready));
        // QProcess has terminate for SIGTERM but no call for SIGINT, which is therefore sent to
        // the process id.
        if (interrupt) {
#ifdef Q_OS_UNIX
            ::kill(pid_t(process.processId()), SIGINT);
#else
            QSKIP("no SIGINT here");
#endif
        } else {
            process.terminate();
        }
        QVERIFY(process.waitForFinished(5000));
        // Death by the signal itself would show as CrashExit; NormalExit with code 0 means the
        // program caught it and left in its own way.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
