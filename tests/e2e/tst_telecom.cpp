// TELEKOMUNIKASI walked through the built program on the demo world: a TELKOM customer and a
// TELKOMSEL HALO customer inquired into one list with the keys a cashier uses (Enter in the
// number field, Enter on "&PROSES"), then paid in one run from the cash field with two Enters
// and "Cetak Rekening ?", each inquiry and payment on its own product's host.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_Telkomunikasi/");
const QByteArrayList Customers{"0227310001", "0811223344"};
const QList<int> Entries{4, 16};
const QList<qint64> Totals{187500, 250000};

QStringList inquiry(const QByteArray &id)
{
    return {"type " + Screen + "txtIdpel " + QString::fromLatin1(id),
            "key " + Screen + "txtIdpel Enter", "key " + Screen + "btnProses Enter",
            "wait " + Screen + "sgPerorangan " + QString::fromLatin1(id)};
}

} // namespace

class TestWalkTelecom : public QObject
{
    Q_OBJECT

private slots:
    void twoProductsPaidInOneRun()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps() + QStringList{"menu actTelkomunikasi"};
        steps << inquiry(Customers[0]) << "choose " + Screen + "cbxProduk TELKOMSEL HALO"
              << inquiry(Customers[1])
              << QStringList{"write " + Screen + "sgPerorangan",
                             "write " + Screen + "txtTotal",
                             "type " + Screen + "txtBayar 450000",
                             "key " + Screen + "txtBayar Enter",
                             "key " + Screen + "txtBayar Enter",
                             "answer OK", // "Cetak Rekening ?"
                             "answer OK", // done
                             "write " + Screen + "sgPerorangan",
                             "write " + Screen + "txtTotal"};
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        const QStringList rows = run.texts(Screen + "sgPerorangan");
        // Two rows before the run; the grid written after it has none.
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].contains(QString::fromLatin1(Customers[0])), qPrintable(rows[0]));
        QVERIFY2(rows[1].contains(QString::fromLatin1(Customers[1])), qPrintable(rows[1]));
        QCOMPARE(run.texts(Screen + "txtTotal"), (QStringList{"437.500", "0"}));
        QCOMPARE(run.boxes(),
                 (QByteArrayList{"Cetak Rekening ?", "U02:I-TR:64 |TRANSAKSI SELESAI|"}));

        for (int i = 0; i < 2; ++i) {
            QList<QJsonObject> inquiries;
            QList<QJsonObject> payments;
            for (const QJsonObject &r : run.requests(0, Customers[i])) {
                QCOMPARE(r.value("entry").toInt(), Entries[i]);
                const QByteArray code = SimFixture::field(r, 3);
                (code == "380000" ? inquiries : payments).append(r);
            }
            QCOMPARE(inquiries.size(), 1);
            QCOMPARE(payments.size(), 1);
            QCOMPARE(SimFixture::field(payments[0], 3), QByteArray("180000"));
            QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), Totals[i]);
        }
        const QJsonArray ledger = run.ledger();
        QCOMPARE(ledger.size(), 2);
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(jobs[i].bytes.contains(Customers[i]));
            QVERIFY(jobs[i].bytes.contains(
                ledger[i].toObject().value("reference").toString().toLatin1()));
        }
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkTelecom)
#include "tst_telecom.moc"
