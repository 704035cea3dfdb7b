// The connection profile from the configuration server (loket-sim) into the endpoints.

#include "host/connectionProfile.h"
#include "host/ebcdic.h"
#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testHome.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The whole box text with its \r line breaks. Tests compare it exactly, so a changed character in
// the program's message fails them.
const QByteArray failureText =
    "Ada kegagalan proses sistem\rPenyebab --> Koneksi Ke S/W Mengalami Gangguan.\r\r"
    "Ulangi sekali lagi !";

// Gives each endpoint its own recognisable value, so a test can tell an entry that was left alone
// from one that was overwritten. Entries count from 1; index 0 is not filled.
void fillOldEndpoints()
{
    AdminEndpoint = "old-admin:1:1";
    ReportEndpoint = "old-report:1:1";
    for (int k = 1; k <= ServiceEndpointCount; ++k)
        ServiceEndpoints[k] = "old-" + QByteArray::number(k) + ":1:1";
}

} // namespace

// Each test loads a profile through TDM, mostly from the simulator, and compares the global
// endpoints afterwards. init() puts known old values there first, so a refused profile can be
// shown to have changed nothing.
class TestProfile : public QObject
{
    Q_OBJECT

private:
    // Declared before the simulator, so it is destroyed after it: the directory is still there
    // while the simulator's fixture is torn down.
    QTemporaryDir home;
    SimFixture sim;
    TDM *dm = nullptr;

    // A failing QCOMPARE returns only from this helper. The row is marked as failed, but the
    // calling test goes on, so call it last or just before a return.
    void verifyUnchanged()
    {
        QCOMPARE(AdminEndpoint, QByteArray("old-admin:1:1"));
        QCOMPARE(ReportEndpoint, QByteArray("old-report:1:1"));
        for (int k = 1; k <= ServiceEndpointCount; ++k)
            QCOMPARE(ServiceEndpoints[k], "old-" + QByteArray::number(k) + ":1:1");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home));
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        dm = new TDM(this);
    }

    // Runs before every data row. The reset comes first so that it cannot undo the address, the
    // identifiers and the old endpoints set below it.
    void init()
    {
        ResetSharedState();
        ConfigServerAddress = "127.0.0.1";
        ConfigServerPort = QByteArray::number(sim.configPort());
        PartnerCode = "MITRA01";
        PaymentPointId = "LKT00001";
        fillOldEndpoints();
        // tricklingServerIsCutAtTheDeadline() shortens the deadline; without this line the tests
        // after it would inherit the 800 ms.
        connectionProfileLimits = ConnectionProfileLimits();
        MessageScript::clear();
        // A fault left unused by a failed row would otherwise answer the next row's request.
        QVERIFY(sim.clearFaults());
    }

    // A queued answer that no box consumed means an expected message never appeared, so the row
    // fails here.
    void cleanup() { QCOMPARE(MessageScript::pending(), 0); }

    void profilePointsAtTheSimulator_data()
    {
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("release") << false << QByteArray("1.0.0.1");
        QTest::newRow("beta") << true << QByteArray("1.0.0.1_beta_7");
    }

    void profilePointsAtTheSimulator()
    {
        QFETCH(bool, beta);
        BetaBuild = beta;
        // Set in both rows: the release row shows that the number stays out of the version unless
        // BetaBuild is true.
        BetaNumber = "7";
        QVERIFY(dm->LoadConnectionProfile(true));
        const QByteArray host = "127.0.0.1:";
        QCOMPARE(AdminEndpoint, host + QByteArray::number(sim.adminPort()) + ":30");
        QCOMPARE(ReportEndpoint, AdminEndpoint);
        // Entry 14 is the report FTP server's host and port.
        const int ftpPort = sim.ready().value("ftp").toInt();
        QVERIFY(ftpPort > 0);
        for (int k = 1; k <= ServiceEndpointCount; ++k) {
            const int port = k == 14 ? ftpPort : sim.entryPort(k);
            QCOMPARE(ServiceEndpoints[k], host + QByteArray::number(port) + ":30");
        }

        const QJsonObject request = sim.lastRequest();
        QCOMPARE(request.value("role").toString(), QString("config"));
        QCOMPARE(request.value("mti").toString(), QString("0800"));
        QCOMPARE(SimFixture::field(request, 32), QByteArray("MITRA01"));
        QCOMPARE(SimFixture::field(request, 42).trimmed(), QByteArray("LKT00001"));
        QTEST(SimFixture::field(request, 48), "version");
        QCOMPARE(SimFixture::field(request, 55).size(), 104);
        QVERIFY(!SimFixture::field(request, 56).isEmpty());
        QCOMPARE(SimFixture::field(request, 127), QByteArray("002"));
        const QJsonObject fields = request.value("fields").toObject();
        for (const char *absent : {"7", "11", "61", "70"})
            QVERIFY2(!fields.contains(absent), absent);

        // The length header went out translated with the body.
        const QByteArray raw = SimFixture::rawBytes(request);
        // The two header bytes hold the high and low byte of the whole size, themselves included.
        // A message of 300 bytes has 0x01 0x2C here before the translation to EBCDIC.
        QCOMPARE(raw.left(2),
                 AsciiToEbcdic(QByteArray(1, char(raw.size() >> 8)) + char(raw.size() & 0xFF)));
        // The message type 0800 in EBCDIC, where the digits 0 to 9 are 0xF0 to 0xF9.
        QCOMPARE(raw.mid(2, 4), QByteArray("\xF0\xF8\xF0\xF0"));
        QVERIFY(MessageScript::shown().isEmpty());
    }

    void reply_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("updateAdmin");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("admin");
        QTest::addColumn<QList<QByteArray>>("entries"); // 1, 2, ...; the rest keep theirs

        // Hosts stand before the hash, entries of host index, port and a last number after it. The
        // first entry, 1:5000:30, takes host 1 and gives the admin endpoint b:5000:30; the second,
        // 0:6000:60, gives service entry 1 as a:6000:60.
        const QByteArray example = "a$b#1:5000:30$0:6000:60";
        QTest::newRow("example") << example << true << true << QByteArray("b:5000:30")
                                 << QList<QByteArray>{"a:6000:60"};
        QTest::newRow("example, admin kept")
            << example << false << true << QByteArray("old-admin:1:1")
            << QList<QByteArray>{"a:6000:60"};
        // The index x ends the loop, so the valid 0:4:4 behind it is not used and entry 2 keeps
        // its old value.
        QTest::newRow("bad index stops the filling")
            << QByteArray("a$b#0:1:1$1:2:2$x:3:3$0:4:4") << true << true << QByteArray("a:1:1")
            << QList<QByteArray>{"b:2:2"};
        // There are only hosts 0 and 1, so index 2 stops the filling after service entries 1 and
        // 2.
        QTest::newRow("index without host stops the filling")
            << QByteArray("a$b#0:1:1$1:2:2$0:3:3$2:4:4$0:5:5") << true << true
            << QByteArray("a:1:1") << QList<QByteArray>{"b:2:2", "a:3:3"};
        // Index 5 has no host. When the admin endpoint is wanted, that rejects the whole profile,
        // including the usable second entry.
        QTest::newRow("entry 0 unusable")
            << QByteArray("a#5:1:1$0:2:2") << true << false << QByteArray() << QList<QByteArray>{};
        // The same text succeeds when the admin endpoint is to be kept: the first entry is passed
        // over and 0:2:2 still becomes service entry 1.
        QTest::newRow("entry 0 unusable, not needed")
            << QByteArray("a#5:1:1$0:2:2") << false << true << QByteArray("old-admin:1:1")
            << QList<QByteArray>{"a:2:2"};
        QTest::newRow("no hash") << QByteArray("a$b") << true << false << QByteArray()
                                 << QList<QByteArray>{};
        QTest::newRow("nothing") << QByteArray() << false << false << QByteArray()
                                 << QList<QByteArray>{};
    }

    void reply()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, updateAdmin);
        QFETCH(bool, result);
        QFETCH(QByteArray, admin);
        QFETCH(QList<QByteArray>, entries);
        QVERIFY(sim.addFault({{"role", "config"}, {"count", 1}, {"body", QString(text)}}));
        // Queued only for the failing rows, because cleanup() reports an answer that is left over.
        if (!result)
            MessageScript::queue(MessageButton::OK);

        QCOMPARE(dm->LoadConnectionProfile(updateAdmin), result);
        if (!result) {
            QCOMPARE(MessageScript::last().label, QByteArray("U03:W-TR:99"));
            QCOMPARE(MessageScript::last().text, failureText);
            verifyUnchanged();
            return;
        }
        QVERIFY(MessageScript::shown().isEmpty());
        QCOMPARE(AdminEndpoint, admin);
        // Holds for the kept admin endpoint too: the report endpoint then becomes old-admin:1:1
        // and loses its own old value.
        QCOMPARE(ReportEndpoint, AdminEndpoint);
        for (int k = 1; k <= ServiceEndpointCount; ++k) {
            // Service entry k is list element k - 1. With two expected entries, k = 3 must still
            // read old-3:1:1.
            const QByteArray expected =
                k <= entries.size() ? entries[k - 1] : "old-" + QByteArray::number(k) + ":1:1";
            QCOMPARE(ServiceEndpoints[k], expected);
        }
    }

    void serverClosingWithoutLineEndStillGivesProfile()
    {
        // The reply loses its last two bytes. Entry 36, the last one, must still come out whole.
        QVERIFY(sim.addFault({{"role", "config"}, {"count", 1}, {"cut_bytes", 2}}));
        QVERIFY(dm->LoadConnectionProfile(true));
        QCOMPARE(AdminEndpoint, "127.0.0.1:" + QByteArray::number(sim.adminPort()) + ":30");
        QCOMPARE(ServiceEndpoints[36],
                 "127.0.0.1:" + QByteArray::number(sim.entryPort(36)) + ":30");
    }

    void tricklingServerIsCutAtTheDeadline()
    {
        // At one byte every 40 ms only about 20 bytes arrive within 800 ms. A limit that started
        // again with each byte would never strike, so this shows that the deadline covers the
        // whole exchange.
        connectionProfileLimits.deadlineMs = 800;
        QVERIFY(
            sim.addFault({{"role", "config"}, {"count", 1}, {"piece_bytes", 1}, {"pause_ms", 40}}));
        MessageScript::queue(MessageButton::OK);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dm->LoadConnectionProfile(true));
        // The bounds are loose on both sides of 800 ms to allow for timer and scheduling
        // differences.
        QVERIFY2(clock.elapsed() < 2500, QByteArray::number(clock.elapsed()).constData());
        QVERIFY(clock.elapsed() >= 700);
        QCOMPARE(MessageScript::last().text, failureText);
        verifyUnchanged();
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("paymentPoint");
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QByteArray>("text");
        // A server that answers but does not know the point: the point is named, not the
        // connection.
        const auto unknown = [](const QByteArray &Point) {
            return "Ada kegagalan proses sistem\rPenyebab --> KODE PP " + Point +
                   " TIDAK DIKENAL OLEH SERVER KONFIGURASI.\r\rPeriksa KODE PP dan KODE MITRA "
                   "di SETTING KONEKSI > KONFIGURASI PP.";
        };
        QTest::newRow("unknown payment point")
            << QByteArray("LKT99999") << QByteArray("MITRA01") << true << unknown("LKT99999");
        // The point exists under MITRA01, so this shows that point and partner must match as a
        // pair.
        QTest::newRow("the point under another partner")
            << QByteArray("LKT00001") << QByteArray("HXL") << true << unknown("LKT00001");
        QTest::newRow("no server") << QByteArray("LKT00001") << QByteArray("MITRA01") << false
                                   << failureText;
    }

    void failures()
    {
        QFETCH(QByteArray, paymentPoint);
        QFETCH(QByteArray, partner);
        QFETCH(bool, serverUp);
        QFETCH(QByteArray, text);
        PaymentPointId = paymentPoint;
        PartnerCode = partner;
        if (!serverUp) {
            // Listening on port 0 picks a free port. The server closes at the end of this block,
            // so the number remains but nobody accepts the connection.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            ConfigServerPort = QByteArray::number(server.serverPort());
        }
        MessageScript::queue(MessageButton::OK);
        QVERIFY(!dm->LoadConnectionProfile(true));
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().text, text);
        verifyUnchanged();
    }

    void moreThan36EntriesAreIgnored()
    {
        // Makes 41 entries on one host. The first becomes the admin endpoint, the next 36 the
        // service endpoints, and ports 1037 to 1040 are dropped.
        QByteArrayList entries;
        for (int k = 0; k <= 40; ++k)
            entries.append("0:" + QByteArray::number(1000 + k) + ":9");
        const ConnectionProfile profile = parseConnectionProfile("h#" + entries.join('$'), true);
        QVERIFY(profile.valid);
        QCOMPARE(profile.adminEndpoint, QByteArray("h:1000:9"));
        QCOMPARE(profile.serviceEndpoints.size(), 36);
        QCOMPARE(profile.serviceEndpoints.last(), QByteArray("h:1036:9"));
    }
};

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
