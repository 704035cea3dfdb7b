// The token purchase walked through the built program on the demo world: the cashier logs in,
// opens PLN PREPAID, asks for meter 14012345678, buys 20.000 and takes the unsold token the host
// offers. The host got one inquiry and one payment, booked once; one receipt came out, on a file
// printer or as the run's first page print; the screen showed the customer and the boxes, and is
// empty again afterwards.

#include "demoRun.h"

#include "simFixture.h"
#include "testPdf.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QByteArray Meter = "14012345678";

// A box text as the probe writes it: each line break ("\r\n" too) as "|".
QByteArray flat(QByteArray text)
{
    return text.replace("\r\n", "\n").replace('\r', '|').replace('\n', '|');
}

} // namespace

class TestWalkToken : public QObject
{
    Q_OBJECT

private slots:
    void tokenWithItsUnsoldToken_data()
    {
        QTest::addColumn<bool>("pagePrinter");
        QTest::newRow("file printer") << false;
        // The program links no page printing: its first page print loads the module for it.
        QTest::newRow("page printer, the first print of the run") << true;
    }

    void tokenWithItsUnsoldToken()
    {
        QFETCH(bool, pagePrinter);
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start({.pagePrinter = pagePrinter}), qPrintable(run.errorString()));
        const QString screen = QStringLiteral("TF_plnprepaidvx/");
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{
                              "menu actPLNPrepaidVX 1",
                              "type " + screen + "txtNoMeterSmart " + Meter,
                              "key " + screen + "txtNoMeterSmart Enter",
                              "wait " + screen + "txtResponseSmart TOKEN UNSOLD",
                              "write " + screen + "txtResponseSmart",
                              "write " + screen + "txtTotalPrepaid",
                              "choose " + screen + "cmbNominalVoucher 20.000",
                              "type " + screen + "txtBayarPrepaid 25000",
                              "click " + screen + "buBayarSmart",
                              "answer Ya", // the confirmation
                              "answer Ya", // the unsold token
                              "answer OK", // done
                              "write " + screen + "txtResponseSmart",
                          }),
                 qPrintable(run.errorString()));

        // What the screen showed: the customer's record, then the boxes of the purchase.
        const QStringList memo = run.texts(screen + "txtResponseSmart");
        QCOMPARE(memo.size(), 2);
        QCOMPARE(memo[0], QString("NO METER     : 14012345678\nIDPEL        : 532100000001\n"
                                  "NAMA         : AGUS SETIAWAN\nTARIF/DAYA   : R1M/1300 VA\n"
                                  "TOKEN UNSOLD : Rp 20.000"));
        QCOMPARE(memo[1], QString());
        QCOMPARE(run.texts(screen + "txtTotalPrepaid"), QStringList{"22.500"});
        const QByteArrayList boxes = run.boxes();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0],
                 "U02:C-TR:10 " +
                     flat("Yakin Akan melakukan transaksi Pembelian Voucher Prepaid PLN:\r\n\r\n"
                          "No.Meter/Idpel : 14012345678\r\nNominal                : 20.000"
                          "\r\n\r\nPastikan KERTAS STRUK sudah terpasang ?"));
        QVERIFY2(boxes[1].endsWith(" Apakah Ingin membeli UNSOLD TOKEN ?"), boxes[1]);
        QCOMPARE(boxes[2], "U02:I-TR:64 " + flat("\r\nTRANSAKSI SELESAI\r\n"));

        // On the wire: the inquiry, then one payment of 20.000 and its fee that takes the token.
        const QList<QJsonObject> requests = run.requests(0, Meter);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(SimFixture::field(requests[0], 3), QByteArray("380000"));
        QCOMPARE(SimFixture::field(requests[1], 3), QByteArray("180000"));
        QCOMPARE(SimFixture::field(requests[1], 4), QByteArray("000000022500"));
        QCOMPARE(SimFixture::field(requests[1], 48).mid(47, 2), QByteArray("11"));

        // Booked once, for the point's cashier; the receipt is the booking's.
        const QJsonArray ledger = run.ledger();
        QCOMPARE(ledger.size(), 1);
        const QJsonObject booking = ledger[0].toObject();
        QCOMPARE(booking.value("amount").toInteger(), 22500);
        QCOMPARE(booking.value("point").toString(), QString("LKT00001"));
        QCOMPARE(booking.value("cashier").toString(), QString("KASIR01"));
        const QByteArray reference = booking.value("reference").toString().toLatin1();
        QVERIFY(!reference.isEmpty());

        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QByteArray receipt;
        if (pagePrinter) {
            QVERIFY(jobs.isEmpty());
            const testsupport::PdfText pdf = testsupport::readPdf(run.path("receipts.pdf"));
            QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
            QCOMPARE(testsupport::pdfInfoField(pdf.info, "Title"), QByteArray("STRUK"));
            QCOMPARE(testsupport::pdfInfoField(pdf.info, "Pages"), QByteArray("1"));
            receipt = pdf.text.simplified();
        } else {
            QCOMPARE(jobs.size(), 1);
            receipt = jobs[0].bytes;
        }
        for (const QByteArray &line :
             QByteArrayList{"STRUK PEMBELIAN LISTRIK PRABAYAR", "NO METER     : 14012345678",
                            "NO REF       : " + reference, "TOTAL BAYAR  : Rp 22.500",
                            "UNSOLD TOKEN : YA", "STROOM/TOKEN : "}) {
            const QByteArray shown = pagePrinter ? line.simplified() : line;
            QVERIFY2(receipt.contains(shown), qPrintable(shown + "\n" + receipt));
        }
        qInfo("walk took %lld ms", clock.elapsed());
    }

    // The probe holds a step back while an exchange runs, as the program holds back a click: the
    // memo is written after the slow inquiry's answer, though no step waits for it.
    void noStepDuringAnExchange()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change =
                                [](QJsonObject &world) {
                                    world.insert("faults",
                                                 QJsonArray{QJsonObject{{"code", "380000"},
                                                                        {"customer", "14012345678"},
                                                                        {"delay_ms", 1500}}});
                                }}),
                 qPrintable(run.errorString()));
        const QString screen = QStringLiteral("TF_plnprepaidvx/");
        QVERIFY2(run.walk(run.loginSteps() + QStringList{
                                                 "menu actPLNPrepaidVX 1",
                                                 "type " + screen + "txtNoMeterSmart " + Meter,
                                                 "key " + screen + "txtNoMeterSmart Enter",
                                                 "write " + screen + "txtResponseSmart",
                                             }),
                 qPrintable(run.errorString()));
        const QStringList memo = run.texts(screen + "txtResponseSmart");
        QCOMPARE(memo.size(), 1);
        QVERIFY2(memo[0].startsWith("NO METER     : 14012345678\n"), qPrintable(memo[0]));
    }
};

QTEST_GUILESS_MAIN(TestWalkToken)
#include "tst_walkToken.moc"
