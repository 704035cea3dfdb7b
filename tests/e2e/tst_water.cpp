// PDAM walked through the built program on the demo world: the three-page customer (whose first
// page names only two, the last page growing on the second) and the
// three-sheet customer of the second water company, then the penalty customer of the first,
// inquired into one list and paid in one run from the cash field with two Enters and "Cetak
// Rekening ?": every page on its company's host, one payment per customer for its sum, every
// receipt sheet printed in order, the grid empty after the run.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_pdam/");
const QByteArrayList Customers{"220033333", "220044444", "110054321"};
const QList<int> Entries{6, 6, 5};
const QList<int> Inquiries{3, 1, 1};
const QList<qint64> Totals{389500, 143000, 163000};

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

QStringList inquiry(const QByteArray &id)
{
    return {"type " + Screen + "txtIdpel " + QString::fromLatin1(id),
            "click " + Screen + "btnProses",
            "wait " + Screen + "sgPerorangan " + QString::fromLatin1(id)};
}

} // namespace

class TestWalkWater : public QObject
{
    Q_OBJECT

private slots:
    void threeCustomersOfTwoCompaniesPaidInOneRun()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change = lastPageGrows}), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps() + QStringList{"menu actPDAM"};
        steps << "choose " + Screen + "cbxProduk PDAM KAB BANDUNG" << inquiry(Customers[0])
              << inquiry(Customers[1]) << "choose " + Screen + "cbxProduk PDAM KOTA BOGOR"
              << inquiry(Customers[2])
              << QStringList{"write " + Screen + "txtTotal",
                             "grab F_MenuUtama " + run.folder() + "/water.png",
                             "type " + Screen + "txtBayar 700000",
                             "key " + Screen + "txtBayar Enter",
                             "write " + Screen + "txtKembali",
                             "key " + Screen + "txtBayar Enter",
                             "answer OK", // "Cetak Rekening ?"
                             "answer OK", // done
                             "write " + Screen + "sgPerorangan",
                             "write " + Screen + "txtTotal"};
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        QCOMPARE(run.texts(Screen + "txtTotal"), (QStringList{"695.500", "0"}));
        QCOMPARE(run.texts(Screen + "txtKembali"), QStringList{"4.500"});
        // The grid written after the run has no row.
        QCOMPARE(run.texts(Screen + "sgPerorangan"), QStringList());
        QCOMPARE(run.boxes(),
                 (QByteArrayList{"Cetak Rekening ?", "U02:I-TR:64 |TRANSAKSI SELESAI|"}));

        for (int i = 0; i < 3; ++i) {
            QList<QJsonObject> inquiries;
            QList<QJsonObject> payments;
            QByteArrayList sheets;
            for (const QJsonObject &r : run.requests(0, Customers[i])) {
                QCOMPARE(r.value("entry").toInt(), Entries[i]);
                const QByteArray code = SimFixture::field(r, 3);
                if (code == "380000")
                    inquiries.append(r);
                else if (code == "180000")
                    payments.append(r);
                else
                    sheets << code + " " + SimFixture::field(r, 120);
            }
            QCOMPARE(int(inquiries.size()), Inquiries[i]);
            if (i == 0) {
                // Each page asked with the mark the answer before it gave.
                QCOMPARE(SimFixture::field(inquiries[1], 120), QByteArray("001002"));
                QCOMPARE(SimFixture::field(inquiries[2], 120), QByteArray("002003"));
            }
            QCOMPARE(payments.size(), 1);
            QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), Totals[i]);
            QCOMPARE(sheets, (i == 1 ? QByteArrayList{"170000 1", "170000 2"} : QByteArrayList{}));
        }
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 5);
        const QList<QByteArrayList> marks{{Customers[0], "TOTAL BAYAR"},
                                          {Customers[1], "TOTAL BAYAR"},
                                          {Customers[1], "LEMBAR 2/3"},
                                          {Customers[1], "LEMBAR 3/3"},
                                          {Customers[2], "TOTAL BAYAR"}};
        for (int j = 0; j < 5; ++j) {
            for (const QByteArray &m : marks[j])
                QVERIFY2(jobs[j].bytes.contains(m), jobs[j].bytes.constData());
        }
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkWater)
#include "tst_water.moc"
