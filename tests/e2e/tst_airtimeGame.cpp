// Airtime, WIFI ID and game vouchers walked through the built program on the demo world: airtime
// of another provider bought (the host's text shown, nothing printed), a WIFI ID purchase still
// in process and then found by CEK TRANSAKSI, and a game voucher bought at the host's price.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Air = QStringLiteral("Tf_praindosat/");
const QString Game = QStringLiteral("Tf_VoucherGame/");

QStringList boughtAirtime(const QString &Provider, const QString &Number)
{
    return {"choose " + Air + "cbx_provider " + Provider,
            "type " + Air + "EMsisdn " + Number,
            "click " + Air + "dxButton2",
            "enabled " + Air + "dxButton3",
            "click " + Air + "dxButton3",
            "answer Ya", // the confirmation
            "answer OK"}; // the host's text, or what became of it
}

} // namespace

class TestWalkAirtimeGame : public QObject
{
    Q_OBJECT

private slots:
    void airtimeWifiAndGame()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps();
        steps << "menu actPulsaPrabayar";
        steps << boughtAirtime("XL AXIATA", "08123456789");
        steps << boughtAirtime("WIFI ID", "081299990000");
        steps << "tab " + Air + "PageControl1 CEK TRANSAKSI"
              << "type " + Air + "txtmsisdnCekTRX 081299990000"
              << "click " + Air + "dxButton6"
              << "answer Ya"
              << "answer OK";
        steps << "menu actVoucherGame"
              << "type " + Game + "txtIdpel 08123456789"
              << "click " + Game + "btnInqPostpaid"
              << "wait " + Game + "txtInfoDetail HARGA"
              << "type " + Game + "txtBayar 20000"
              << "click " + Game + "buBayarSmart"
              << "answer Ya"
              << "answer OK";
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        int lists = 0;
        for (const QJsonObject &request : run.requests(0)) {
            if (request.value("mti").toString() == "0800" &&
                SimFixture::field(request, 70) == "615")
                ++lists;
        }
        QCOMPARE(lists, 1);
        const QList<QJsonObject> payments = run.transactions("180000");
        QCOMPARE(payments.size(), 3);
        const QList<int> entries{11, 29, 27};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(payments[i].value("entry").toInt(), entries[i]);
        const QList<QJsonObject> status = run.transactions("170000");
        QCOMPARE(status.size(), 1);
        QVERIFY(SimFixture::field(status[0], 48).startsWith("5XXX010081299990000"));

        // The pending WIFI ID purchase, the status check and the game voucher.
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 3);
        QVERIFY(jobs[0].bytes.contains("081299990000"));
        QVERIFY(jobs[1].bytes.contains("081299990000"));
        QVERIFY(jobs[2].bytes.contains("610010"));
        const QByteArrayList boxes = run.boxes();
        const auto shown = [&boxes](const QByteArray &text) {
            for (const QByteArray &box : boxes) {
                if (box.contains(text))
                    return true;
            }
            return false;
        };
        QVERIFY(shown("TRANSAKSI SEDANG DI PROSES"));
        QVERIFY(shown("TRANSAKSI SUKSES"));
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_MAIN(TestWalkAirtimeGame)
#include "tst_airtimeGame.moc"
