// BPJS KESEHATAN and ASURANSI walked through the built program on the demo world: a health
// contribution for three months for a VA whose host asks for a phone number, then a stand-alone
// travel insurance bought for one person at the demo point's premium; and two purchases of
// unknown outcome (no answer, an approval for another amount) that no second BELI sends again,
// before and after a restart.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

namespace
{

const QString Health = QStringLiteral("Tf_BPJSKesehatan/");
const QString Insurance = QStringLiteral("Tf_Asuransi/");
const QByteArray Va = "0001234500033";
const QByteArray Phone = "081399998888";
const QByteArray Ktp = "3201010101900077";
const QByteArray Mobile = "081277776666";

// One BELI for a KTP on a fresh screen, up to its confirmation answered.
QStringList purchase(const QByteArray &Id)
{
    return {"click " + Insurance + "buClear", "type " + Insurance + "txtNama RINA LESTARI",
            "type " + Insurance + "txtNoKtp " + QString::fromLatin1(Id),
            "type " + Insurance + "txtNoHp " + QString::fromLatin1(Mobile),
            "click " + Insurance + "btnBeli", "answer Ya"};
}

int boxesHolding(const QByteArrayList &Boxes, const QByteArray &Text)
{
    int n = 0;
    for (const QByteArray &box : Boxes)
        n += box.contains(Text) ? 1 : 0;
    return n;
}

} // namespace

class TestWalkInsurance : public QObject
{
    Q_OBJECT

private slots:
    void healthThenTravelInsurance()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(
            run.walk(run.loginSteps() +
                     QStringList{
                         "menu actBPJSKesehatan",
                         "type " + Health + "txtIdpel " + QString::fromLatin1(Va),
                         "choose " + Health + "cbxPremi 03", "click " + Health + "btnInqPostpaid",
                         "wait " + Health + "txtInfoDetail UDIN SEDUNIA",
                         "type " + Health + "txtNoTelp " + QString::fromLatin1(Phone),
                         "type " + Health + "txtBayar 120000", "click " + Health + "buBayarSmart",
                         "answer Ya", // the confirmation
                         "answer OK", // done
                         "menu actAsuransi", "type " + Insurance + "txtNama RINA LESTARI",
                         "type " + Insurance + "txtNoKtp " + QString::fromLatin1(Ktp),
                         "type " + Insurance + "txtNoHp " + QString::fromLatin1(Mobile),
                         "click " + Insurance + "btnBeli",
                         "answer Ya",   // the purchase question
                         "answer OK"}), // done
            qPrintable(run.errorString()));

        const QList<QJsonObject> health = run.requests(0, Va);
        QCOMPARE(health.size(), 2);
        for (const QJsonObject &r : health)
            QCOMPARE(r.value("entry").toInt(), 33);
        QCOMPARE(SimFixture::field(health[0], 3), QByteArray("380000"));
        QVERIFY(SimFixture::field(health[0], 48).endsWith("03"));
        QCOMPARE(SimFixture::field(health[1], 3), QByteArray("180000"));
        QCOMPARE(SimFixture::field(health[1], 120), Phone);
        QCOMPARE(SimFixture::field(health[1], 4).toLongLong(), 35000 * 3 + 2500);

        const QList<QJsonObject> bought = run.requests(0, Ktp);
        QCOMPARE(bought.size(), 1);
        QCOMPARE(bought[0].value("entry").toInt(), 32);
        const QByteArray data48 = SimFixture::field(bought[0], 48);
        QCOMPARE(data48.size(), 171);
        QVERIFY(data48.startsWith("9000110" + Ktp));
        QVERIFY(data48.contains("STAND ALONE"));
        QVERIFY(SimFixture::field(bought[0], 120).startsWith("RINA LESTARI # " + Ktp + " # "));
        QVERIFY(SimFixture::field(bought[0], 120).endsWith(" # " + Mobile + " # "));

        QCOMPARE(run.printedJobs().size(), 2);
        int done = 0;
        for (const QByteArray &box : run.boxes())
            done += box.contains("TRANSAKSI SELESAI") ? 1 : 0;
        QCOMPARE(done, 2);
        qInfo("walk took %lld ms", clock.elapsed());
    }

    void unknownPurchaseIsNotSentAgain_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("answered"); // an answer came, not this purchase's
        QTest::newRow("without an answer") << QJsonObject{{"no_answer", true}} << false;
        // The demo premium is 10.000.
        QTest::newRow("approved for another amount")
            << QJsonObject{{"set_fields", QJsonObject{{"4", "000000110000"}}}} << true;
    }

    // A purchase of unknown outcome is held: the next BELI for that KTP shows the held text with
    // OK only and sends nothing, in the same run and after a restart.
    void unknownPurchaseIsNotSentAgain()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, answered);
        fault.insert("code", "180000");
        fault.insert("customer", QString::fromLatin1(Ktp));
        fault.insert("count", 1);
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change = [&](QJsonObject &World) {
                     World.insert("faults", QJsonArray{fault});
                 }}),
                 qPrintable(run.errorString()));
        const QStringList screen = purchase(Ktp);
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu actAsuransi"} + screen +
                              QStringList{"answer OK", // unknown
                                          "click " + Insurance + "btnBeli", "answer Ya",
                                          "answer OK"}, // held
                          30000),
                 qPrintable(run.errorString()));
        QVERIFY(run.kill());
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu actAsuransi"} + screen +
                              QStringList{"answer OK"},
                          30000),
                 qPrintable(run.errorString()));

        QCOMPARE(run.requests(0, Ktp).size(), 1);
        QCOMPARE(run.ledger().size(), 1); // the host booked it
        const QByteArrayList boxes = run.boxes();
        QCOMPARE(boxesHolding(boxes, "STATUS TRANSAKSI BELUM DIKETAHUI"), 1);
        QCOMPARE(boxesHolding(boxes, "PEMBAYARAN TIDAK DIKIRIM"), 2);
        QCOMPARE(boxesHolding(boxes, "TRANSAKSI SELESAI"), 0);
        QCOMPARE(boxesHolding(boxes, "LANJUTKAN"), 0);
        QCOMPARE(run.printedJobs().size(), 0);
        QCOMPARE(run.activity().join('\n').contains(
                     "[Conn S/W] Answer does not match the request 180000"),
                 answered);
    }
};

QTEST_GUILESS_MAIN(TestWalkInsurance)
#include "tst_insurance.moc"
