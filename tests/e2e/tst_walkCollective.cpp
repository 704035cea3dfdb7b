// The collective road at LKTCBR001 walked through the built program on the demo world: the new
// terminal's first list screen synchronises its empty tables with the host by itself, the
// cashier synchronises once more with the button and reads how it ended, then
// BAYAR MUDAH PLN pays the electricity collector's open bills and BAYAR MUDAH BPJS-TK the labour
// collector's open contribution, each in one run with its receipts and summary.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Pln = QStringLiteral("Tf_PaymentKolektifPLN/");
const QString Labour = QStringLiteral("Tf_PaymentKolektifBPJSTK/");

QList<QJsonObject> managementOf(const testsupport::DemoRun &run, const QByteArray &code,
                                const QByteArray &subCode, int since = 0)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : run.requests(since)) {
        if (request.value("mti").toString() == "0800" && SimFixture::field(request, 70) == code &&
            SimFixture::field(request, 48).startsWith(subCode))
            found.append(request);
    }
    return found;
}

} // namespace

class TestWalkCollective : public QObject
{
    Q_OBJECT

private slots:
    void synchronisedThenBothCollectorsPaid()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start({.point = "LKTCBR001"}), qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{
                              // KOLEKTIF > PLN POSTPAID fills its lists from the host on
                              // its first load; then "SINKRONISASI &DATA".
                              "menu actKolektif",
                              "wait Tf_Kolektif/cbxTambahAnggota LKTCBR001001",
                              "click Tf_Kolektif/dxButton1",
                              "answer OK",
                              "click Tf_Kolektif/BitBtn2",
                              "menu actBayarMudahPLN",
                              "choose " + Pln + "cbxTambahAnggota LKTCBR001001",
                              "wait " + Pln + "gridPelanggan 512345678901",
                              "write " + Pln + "gridPelanggan",
                              "click " + Pln + "btnBayarKolektif",
                              "answer Ya",
                              "wait " + Pln + "txtSummary CETAK SUKSES",
                              "write " + Pln + "txtSummary",
                              "write " + Pln + "gridPelanggan",
                              "menu actBayarMudahBPJSTK",
                              "choose " + Labour + "cbxTambahAnggota LKTCBR001601",
                              "wait " + Labour + "gridPelanggan 3201010101850003",
                              "write " + Labour + "gridPelanggan",
                              "click " + Labour + "btnBayarKolektif",
                              "answer Ya",
                              "wait " + Labour + "txtSummary CETAK SUKSES",
                              "write " + Labour + "txtSummary",
                          }, 40000),
                 qPrintable(run.errorString()));
        // The first load and the button each brought the host's collectors and labour members.
        QCOMPARE(managementOf(run, "510", "001").size(), 2);
        QCOMPARE(managementOf(run, "510", "010").size(), 2);

        // BAYAR MUDAH PLN: both members' open bills, each paid once for its total.
        const QStringList plnRows = run.texts(Pln + "gridPelanggan");
        QCOMPARE(plnRows.size(), 8);
        QCOMPARE(plnRows[1], QString("1\t512345678901\tBUDI SANTOSO\t155.000\t"));
        QCOMPARE(plnRows[2], QString("2\t512345678902\tSITI AMINAH\t89.850\t"));
        QCOMPARE(plnRows[3], QString("\t\t\t244.850\t"));
        const QJsonArray ledger = run.ledger();
        QCOMPARE(ledger.size(), 3);
        const QList<QJsonObject> sent = run.transactions("180000");
        QCOMPARE(sent.size(), 3);
        const QList<QPair<QByteArray, qint64>> paid{
            {"512345678901", 155000}, {"512345678902", 89850}, {"800202", 150000}};
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(run.requests(0, paid[i].first).contains(sent[i]));
            QCOMPARE(SimFixture::field(sent[i], 4).toLongLong(), paid[i].second);
            const QJsonObject booking = ledger[i].toObject();
            QCOMPARE(booking.value("amount").toInteger(), paid[i].second);
            QVERIFY(jobs[i].bytes.contains(booking.value("reference").toString().toLatin1()));
        }
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(plnRows[5 + i].endsWith("\tLUNAS, REF " +
                                             ledger[i].toObject().value("reference").toString()),
                     qPrintable(plnRows[5 + i]));
        }
        const QStringList summaries = run.texts(Pln + "txtSummary") + run.texts(Labour + "txtSummary");
        QCOMPARE(summaries.size(), 2);
        QVERIFY2(summaries[0].contains("CETAK SUKSES :      2 Lbr      Rp.      244.850,-"),
                 qPrintable(summaries[0]));
        QVERIFY2(summaries[0].contains("BLM DIKETAHUI:      0 Lbr"), qPrintable(summaries[0]));

        // BAYAR MUDAH BPJS-TK: the member with an open contribution, sent back as the host gave it.
        QCOMPARE(run.texts(Labour + "gridPelanggan").value(1),
                 QString("1\t3201010101850003\tSITI AMINAH\t150.000\t"));
        QVERIFY2(summaries[1].contains("CETAK SUKSES :      1 Lbr      Rp.      150.000,-"),
                 qPrintable(summaries[1]));
        QCOMPARE(run.boxes(), (QByteArrayList{"F20:I-TR:10 SINKRONISASI DATA KOLEKTIF SELESAI.",
                                              "F20:C-TR:10 Yakin akan melakukan pembayaran KOLEKTIF ?",
                                              "F20:C-TR:10 Yakin akan melakukan pembayaran KOLEKTIF ?"}));
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkCollective)
#include "tst_walkCollective.moc"
