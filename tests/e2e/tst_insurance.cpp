// BPJS KESEHATAN and ASURANSI walked through the built program on the demo world: a health
// contribution for three months for a VA whose host asks for a phone number, then a stand-alone
// travel insurance bought for one person at the demo point's premium.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Health = QStringLiteral("Tf_BPJSKesehatan/");
const QString Insurance = QStringLiteral("Tf_Asuransi/");
const QByteArray Va = "0001234500033";
const QByteArray Phone = "081399998888";
const QByteArray Ktp = "3201010101900077";
const QByteArray Mobile = "081277776666";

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
};

QTEST_GUILESS_MAIN(TestWalkInsurance)
#include "tst_insurance.moc"
