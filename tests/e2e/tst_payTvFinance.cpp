// Pay-TV and multifinance walked through the built program on the demo world: a fixed pay-TV
// bill, an ORANGE TV voucher bought by its voucher item, and an open FIF instalment paid with
// cash inside its bounds, each on its product's own host.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Tv = QStringLiteral("Tf_Televisi/");
const QString Mf = QStringLiteral("Tf_MultiFinance/");

// One bill of a screen: the product chosen, the number inquired, the cash typed and paid.
QStringList bought(const QString &Screen, const QString &Number, const QString &Name,
                   const QString &Cash)
{
    return {"type " + Screen + "txtIdpel " + Number,
            "click " + Screen + "btnInqPostpaid",
            "wait " + Screen + "txtInfoDetail " + Name,
            "type " + Screen + "txtBayar " + Cash,
            "click " + Screen + "buBayarSmart",
            "answer Ya", // the confirmation
            "answer OK"}; // done
}

} // namespace

class TestWalkPayTvFinance : public QObject
{
    Q_OBJECT

private slots:
    void threeBillsOnTheirHosts()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps();
        steps << "menu actTelevisi"
              << "choose " + Tv + "cbxProduct INDOVISION";
        steps << bought(Tv, "4011223344", "HENDRA WIJAYA", "250000");
        steps << "choose " + Tv + "cbxProduct ORANGE TV"
              << "choose " + Tv + "cbxKodeVoucer OV200";
        steps << bought(Tv, "4033445566", "SARI DEWI", "202000");
        steps << "menu actMultiFinance"
              << "choose " + Mf + "cbxProduct FIF";
        steps << bought(Mf, "8001112223", "DEDI KURNIAWAN", "400000");
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        const QList<QJsonObject> inquiries = run.transactions("380000");
        const QList<QJsonObject> payments = run.transactions("180000");
        QCOMPARE(inquiries.size(), 3);
        QCOMPARE(payments.size(), 3);
        const QList<int> entries{25, 15, 9};
        const QByteArrayList codes{"520031", "772001", "204111"};
        for (int i = 0; i < 3; ++i) {
            for (const QJsonObject &request : {inquiries[i], payments[i]}) {
                QCOMPARE(request.value("entry").toInt(), entries[i]);
                QVERIFY(SimFixture::field(request, 48).startsWith(codes[i]));
            }
        }
        QCOMPARE(SimFixture::field(payments[2], 4).toLongLong(), 400000);

        QCOMPARE(run.printedJobs().size(), 3);
        int done = 0;
        for (const QByteArray &box : run.boxes())
            done += box.contains("TRANSAKSI SELESAI") ? 1 : 0;
        QCOMPARE(done, 3);
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_MAIN(TestWalkPayTvFinance)
#include "tst_payTvFinance.moc"
