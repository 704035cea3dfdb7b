// MULTIPAYMENT walked through the built program on the demo world: an electricity, a telecom and
// a water customer inquired into one list, each under its category and product, then paid in one
// run from the cash field with two Enters and "Cetak Rekening ?", each inquiry and payment on its
// product's host in the multipayment form, and the result window read and closed.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_multipayment/");
const QByteArrayList Customers{"512345678901", "0227654321", "110012345"};
const QList<int> Entries{1, 4, 5};
const QList<qint64> Totals{155000, 247500, 87000};

QStringList inquiry(const QString &category, const QString &product, const QByteArray &id)
{
    return {"choose " + Screen + "cbxkategori " + category,
            "choose " + Screen + "cbxProduk " + product,
            "type " + Screen + "txtIdpel " + QString::fromLatin1(id),
            "click " + Screen + "btnProses",
            "wait " + Screen + "sgPerorangan " + QString::fromLatin1(id)};
}

} // namespace

class TestWalkMultipayment : public QObject
{
    Q_OBJECT

private slots:
    void threeProductsPaidInOneRun()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps() + QStringList{"menu mnMultiPayment"};
        steps << inquiry("PLN", "PLN POSTPAID", Customers[0])
              << inquiry("TELKOMUNIKASI", "TELKOM", Customers[1])
              << inquiry("PDAM", "PDAM KOTA BOGOR", Customers[2])
              << QStringList{"write " + Screen + "txtTotal",
                             "grab F_MenuUtama " + run.folder() + "/multipayment.png",
                             "type " + Screen + "txtBayar 500000",
                             "key " + Screen + "txtBayar Enter",
                             "key " + Screen + "txtBayar Enter",
                             "answer OK", // "Cetak Rekening ?"
                             "write f_infoMultiPayment/lblInfo",
                             "grab f_infoMultiPayment " + run.folder() + "/result.png",
                             "click f_infoMultiPayment/btnBooking",
                             "write " + Screen + "sgPerorangan"};
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        QCOMPARE(run.texts(Screen + "txtTotal"), QStringList{"489.500"});
        QCOMPARE(run.texts(Screen + "sgPerorangan"), QStringList());
        QCOMPARE(run.boxes(), QByteArrayList{"Cetak Rekening ?"});
        const QStringList info = run.texts("f_infoMultiPayment/lblInfo");
        QCOMPARE(info.size(), 1);
        qsizetype at = 0;
        for (const QByteArray &id : Customers) {
            const qsizetype next = info[0].indexOf(QString::fromLatin1(id), at);
            QVERIFY2(next > at, qPrintable(info[0]));
            at = next;
        }
        QVERIFY(info[0].contains("BERHASIL"));
        QVERIFY(!info[0].contains("GAGAL"));

        for (int i = 0; i < 3; ++i) {
            QList<QJsonObject> inquiries;
            QList<QJsonObject> payments;
            for (const QJsonObject &r : run.requests(0, Customers[i])) {
                QCOMPARE(r.value("entry").toInt(), Entries[i]);
                QCOMPARE(SimFixture::field(r, 18), QByteArray("0001"));
                (SimFixture::field(r, 3) == "380000" ? inquiries : payments).append(r);
            }
            QCOMPARE(inquiries.size(), 1);
            QCOMPARE(SimFixture::field(inquiries[0], 37), QByteArray("000000000001"));
            QCOMPARE(payments.size(), 1);
            QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), Totals[i]);
        }
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(jobs[i].bytes.contains(Customers[i]));
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkMultipayment)
#include "tst_multipayment.moc"
