// MULTIPAYMENT walked through the built program on the demo world: an electricity, a telecom and
// two water customers (one of three pages whose first page names only two, the last page
// growing on the second) inquired into one list, each under its category and product, then paid in one
// run from the cash field with two Enters and "Cetak Rekening ?", each inquiry and payment on its
// product's host in the multipayment form, and the result window read and closed.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_multipayment/");
const QByteArrayList Customers{"512345678901", "0227654321", "110012345", "220033333"};
const QList<int> Entries{1, 4, 5, 6};
const QList<qint64> Totals{155000, 247500, 87000, 389500};
const QList<int> Inquiries{1, 1, 1, 3};

// The three-page bill's first page announces two pages: the second names the third.
void lastPageGrows(QJsonObject &World)
{
    QJsonArray bills = World.value("bills").toArray();
    for (QJsonValueRef bill : bills) {
        QJsonObject b = bill.toObject();
        if (b.value("unique_numbers").toArray().first().toString() == QLatin1String("220033333")) {
            b.insert("first_mark_last", 2);
            bill = b;
        }
    }
    World.insert("bills", bills);
}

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
        QVERIFY2(run.start({.change = lastPageGrows}), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps() + QStringList{"menu mnMultiPayment"};
        steps << inquiry("PLN", "PLN POSTPAID", Customers[0])
              << inquiry("TELKOMUNIKASI", "TELKOM", Customers[1])
              << inquiry("PDAM", "PDAM KOTA BOGOR", Customers[2])
              << inquiry("PDAM", "PDAM KAB BANDUNG", Customers[3])
              << QStringList{"write " + Screen + "txtTotal",
                             "grab F_MenuUtama " + run.folder() + "/multipayment.png",
                             "type " + Screen + "txtBayar 900000",
                             "key " + Screen + "txtBayar Enter",
                             "key " + Screen + "txtBayar Enter",
                             "answer OK", // "Cetak Rekening ?"
                             "write f_infoMultiPayment/lblInfo",
                             "grab f_infoMultiPayment " + run.folder() + "/result.png",
                             "click f_infoMultiPayment/btnBooking",
                             "write " + Screen + "sgPerorangan"};
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        QCOMPARE(run.texts(Screen + "txtTotal"), QStringList{"879.000"});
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

        for (int i = 0; i < 4; ++i) {
            QList<QJsonObject> inquiries;
            QList<QJsonObject> payments;
            for (const QJsonObject &r : run.requests(0, Customers[i])) {
                QCOMPARE(r.value("entry").toInt(), Entries[i]);
                QCOMPARE(SimFixture::field(r, 18), QByteArray("0001"));
                (SimFixture::field(r, 3) == "380000" ? inquiries : payments).append(r);
            }
            QCOMPARE(int(inquiries.size()), Inquiries[i]);
            QCOMPARE(SimFixture::field(inquiries[0], 37), QByteArray("000000000001"));
            if (i == 3) {
                // Each page asked with the nine-character mark the answer before it gave.
                QCOMPARE(SimFixture::field(inquiries[1], 120), QByteArray("001000002"));
                QCOMPARE(SimFixture::field(inquiries[2], 120), QByteArray("002000003"));
            }
            QCOMPARE(payments.size(), 1);
            QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), Totals[i]);
        }
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(jobs[i].bytes.contains(Customers[i]));
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkMultipayment)
#include "tst_multipayment.moc"
