// BPJS > BPJS KETENAGAKERJAAN walked through the built program on the demo world: BUDI SANTOSO
// registered with his first contribution, SITI AMINAH's open contribution paid, DEWI ANGGRAINI's
// contribution calculated and paid, and SITI AMINAH's receipt printed again. Then an open
// contribution without an answer and a calculated one approved for another amount, each of
// unknown outcome and not sent again when the cashier takes the same steps once more.

#include "demoRun.h"

#include "simFixture.h"

#include <QJsonArray>
#include <QTest>

namespace
{

const QString S = QStringLiteral("Tf_BPJSKetenagakerjaan/");

// Each payment and the reprint start with this check; it shows up in the recorded order as one
// 38:999991:06.
QStringList checkNik(const QString &Nik)
{
    return {"type " + S + "txtNik " + Nik, "click " + S + "btnCekNik"};
}

// Period, income, work province, job location and job type of a panel ("" or "Pay").
QStringList contributionEntries(const QString &Pay, const QString &Income, const QString &Job)
{
    // The two panels name their income field with different stems, so the suffix cannot simply be
    // appended as for the other fields: "" gives txtJmlPenghasilan and "Pay" gives
    // txtJumlahPenghasilanPay.
    const QString income = Pay.isEmpty() ? QStringLiteral("txtJmlPenghasilan")
                                         : QStringLiteral("txtJumlahPenghasilanPay");
    // The order matters: the job locations depend on the province chosen before them, so the wait
    // for KAB BOGOR must stand between the two choices, or the location could be picked from a
    // list that does not hold it yet.
    return {"choose " + S + "cbxPeriodeProgram" + Pay + " 01 BULAN",
            "type " + S + income + " " + Income,
            "choose " + S + "cbxProvinsiPekerjaan" + Pay + " JAWA BARAT",
            "wait " + S + "cbxLokasiPekerjaan" + Pay + " KAB BOGOR",
            "choose " + S + "cbxLokasiPekerjaan" + Pay + " KAB BOGOR",
            "type " + S + "txtJenisPekerjaan" + Pay + " " + Job};
}

const QString Siti = QStringLiteral("3201010101850003"); // 150.000 open
const QString Dewi = QStringLiteral("3201010101850005"); // 17.700 calculated as below

// Counts boxes, not occurrences: a box that holds the text twice still adds one.
int boxesHolding(const QByteArrayList &Boxes, const QByteArray &Text)
{
    int n = 0;
    for (const QByteArray &box : Boxes)
        n += box.contains(Text) ? 1 : 0;
    return n;
}

// The two-digit step sits at offset 27 of field 48, after the six-digit product the field starts
// with. A field too short for it yields an empty or cut text, which then fails the comparison with
// the expected steps.
QByteArray stepOf(const QJsonObject &Request)
{
    return SimFixture::field(Request, 48).mid(27, 2);
}

} // namespace

// Both tests start their own DemoRun and so share no requests, boxes or print jobs. The first
// compares the whole traffic of a good day at the counter; the second runs once per data row and
// looks only at what happens to the payment.
class TestWalkLabour : public QObject
{
    Q_OBJECT

private slots:
    // The whole walk is put together as one list of steps and run in one go; the checks afterwards
    // read what the run recorded: requests, print jobs, boxes and the texts saved by "write".
    void registeredPaidAndCopied()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({}), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps();
        steps << "menu actBPJSKetenagakerjaan"
              << "type " + S + "txtNoeKTP 3201010101900001"
              << "type " + S + "txtNamaLengkap BUDI SANTOSO"
              << "type " + S + "txtNoHandphone 081234567890"
              << "click " + S + "btnProses"
              << "wait " + S + "txtNoKtp 3201010101900001"
              << "type " + S + "txtNotifikasi 482913"
              << "click " + S + "dxButton1";
        steps << contributionEntries({}, "3500000", "PEDAGANG");
        // "write" saves the grid's text while the calculation is on screen; the TOTAL BAYAR check
        // after the walk reads it back through run.texts.
        steps << "click " + S + "btnHitungIuran"
              << "write " + S + "AdvStringGrid1"
              << "click " + S + "dxButton2"
              << "choose " + S + "cbxProvinsi JAWA BARAT"
              << "wait " + S + "cbxKota KABUPATEN BOGOR"
              << "choose " + S + "cbxKota KABUPATEN BOGOR"
              << "wait " + S + "cbxcabang KANTOR CABANG BOGOR"
              << "choose " + S + "cbxcabang KANTOR CABANG BOGOR"
              << "click " + S + "btnDaftar"
              << "answer Ya"
              << "answer OK"
              << "tab " + S + "PageControl1 PEMBAYARAN BPJS-TK";
        steps << checkNik("3201010101850003");
        // The wait holds back the pay button until the detail answer shows the total of 150.000.
        steps << "click " + S + "btnDetail"
              << "wait " + S + "txtResponse TOTAL : Rp 150.000"
              << "write " + S + "txtResponse"
              << "click " + S + "dxButton5"
              << "answer Ya"
              << "answer OK";
        steps << checkNik("3201010101850005");
        // For this member there is no open total to wait for: the contribution is entered in the
        // "Pay" panel and calculated before it can be paid.
        steps << "click " + S + "btnDetail";
        steps << contributionEntries("Pay", "3500000", "OJEK");
        steps << "click " + S + "btnHitungIuranPay"
              << "write " + S + "AdvStringGrid2"
              << "click " + S + "btnBayar"
              << "answer Ya"
              << "answer OK";
        // The member paid earlier in this walk is checked again, since the reprint needs a payment
        // to copy. It sends no 18 request, so the payments stay at three while the print jobs rise
        // to four.
        steps << checkNik("3201010101850003");
        steps << "click " + S + "btnCetakUlang"
              << "click F_MenuUtama/buKeluar"
              << "click F_Logout/buIstirahat";
        QVERIFY2(run.walk(steps, 40000), qPrintable(run.errorString()));

        // The steps in the order the cashier took them, on entry 21.
        QByteArrayList order;
        QList<QJsonObject> payments;
        for (const QJsonObject &request : run.requests()) {
            const QByteArray code = SimFixture::field(request, 3);
            // Traffic of other entries and the 0800 network messages would break the exact
            // comparison of the order below, as their number and place are not part of the
            // cashier's steps.
            if (request.value("entry").toInt() != 21 || request.value("mti").toString() == "0800")
                continue;
            // Code 380000 with a field 48 that starts with 999991 and has 06 at offset 27 becomes
            // "38:999991:06"; 38 marks an inquiry and 18 a payment.
            order.append(code.left(2) + ":" + SimFixture::field(request, 48).left(6) + ":" +
                         stepOf(request));
            if (code == "180000")
                payments.append(request);
        }
        // Read in four groups: six requests for the registration ending in payment 01, three for
        // the open contribution ending in payment 08, four for the calculated one ending in
        // payment 02, and two for the reprint.
        QCOMPARE(order, (QByteArrayList{
                            "38:999991:00", "38:999991:01", "38:999991:04", "38:999991:09",
                            "38:999991:03", "18:999991:01", "38:999991:06", "38:999981:08",
                            "18:999981:08", "38:999991:06", "38:999991:01", "38:999981:04",
                            "18:999981:02", "38:999991:06", "38:999991:07"}));
        QCOMPARE(payments.size(), 3);

        QList<testsupport::PrintedJob> jobs = run.printedJobs();
        // One original for each of the three payments, then the reprint, which has to be marked as
        // a copy.
        QCOMPARE(jobs.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY(jobs[i].bytes.contains("ASLI"));
        QVERIFY(jobs[3].bytes.contains("COPY"));

        // Three payments with two boxes each, the confirmation and the end box, make six; the
        // reprint brings up none.
        QCOMPARE(run.boxes().size(), 6);
        int done = 0;
        for (const QByteArray &box : run.boxes()) {
            // A box must be one of these two kinds, so an unexpected message fails here with its
            // own text in the log.
            if (box.startsWith("F02:I-TR")) {
                QVERIFY2(box.contains("TRANSAKSI SELESAI"), box.constData());
                ++done;
            } else {
                QVERIFY2(box.startsWith("F02:C-TR") && box.contains("YAKIN AKAN MELAKUKAN"),
                         box.constData());
            }
        }
        QCOMPARE(done, 3);
        // The tab stands between label and amount in one grid row. Both members have the same
        // income and period, yet the registration comes to 22.700 and the later contribution to
        // 17.700.
        QVERIFY(run.texts(S + "AdvStringGrid1").join('\n').contains("TOTAL BAYAR\t22.700"));
        QVERIFY(run.texts(S + "AdvStringGrid2").join('\n').contains("TOTAL BAYAR\t17.700"));
    }

    void unknownContributionIsNotSentAgain_data()
    {
        // The steps stop before the confirmation is answered, because the test adds "answer Ya"
        // and "answer OK" itself in each round.
        QTest::addColumn<QStringList>("steps"); // from CEK NIK to the confirmation
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<bool>("answered"); // an answer came, not this payment's
        // Closed before the host sees it: it still offers the contribution.
        QTest::newRow("open contribution without an answer")
            << (checkNik(Siti) + QStringList{"click " + S + "btnDetail",
                                             "wait " + S + "txtResponse TOTAL : Rp 150.000",
                                             "click " + S + "dxButton5"})
            << QJsonObject{{"product", "999981"}, {"close_unhandled", true}} << QByteArray("08")
            << false;
        // 17.700 calculated; the approval names 117.700.
        QTest::newRow("calculated contribution approved for another amount")
            << (checkNik(Dewi) + QStringList{"click " + S + "btnDetail"} +
                contributionEntries("Pay", "3500000", "OJEK") +
                QStringList{"click " + S + "btnHitungIuranPay", "click " + S + "btnBayar"})
            << QJsonObject{{"customer", Dewi}, {"set_fields", QJsonObject{{"4", "000000117700"}}}}
            << QByteArray("02") << true;
    }

    // The same steps again after a payment of unknown outcome: the inquiries go, the payment
    // does not; no receipt and no end box.
    void unknownContributionIsNotSentAgain()
    {
        QFETCH(QStringList, steps);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, step);
        QFETCH(bool, answered);
        // The fault is tied to the payment code, so the inquiries before it are answered as usual,
        // and to a single use, so that nothing but the client's own hold keeps a second payment
        // from going through.
        fault.insert("code", "180000");
        fault.insert("count", 1);
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change = [&](QJsonObject &World) {
                     World.insert("faults", QJsonArray{fault});
                 }}),
                 qPrintable(run.errorString()));
        QStringList walk = run.loginSteps();
        walk << "menu actBPJSKetenagakerjaan"
             << "tab " + S + "PageControl1 PEMBAYARAN BPJS-TK";
        // BATAL first, as for the next member after a held payment.
        for (int round = 0; round < 2; ++round)
            walk << "click " + S + "buClear" << steps << "answer Ya" << "answer OK";
        // In both rounds "answer Ya" confirms the payment; "answer OK" then closes the
        // unknown-outcome box in the first round and the held-payment box in the second.
        QVERIFY2(run.walk(walk, 30000), qPrintable(run.errorString()));

        QByteArrayList payments;
        for (const QJsonObject &request : run.requests()) {
            if (request.value("entry").toInt() == 21 &&
                SimFixture::field(request, 3) == "180000")
                payments.append(stepOf(request));
        }
        // Comparing the whole list checks two things at once: the payment went out in the expected
        // step, and it went out once although it was confirmed twice.
        QCOMPARE(payments, QByteArrayList{step});
        const QByteArrayList boxes = run.boxes();
        QCOMPARE(boxesHolding(boxes, "STATUS TRANSAKSI BELUM DIKETAHUI"), 1);
        QCOMPARE(boxesHolding(boxes, "PEMBAYARAN TIDAK DIKIRIM"), 1);
        QCOMPARE(boxesHolding(boxes, "TRANSAKSI SELESAI"), 0);
        QCOMPARE(run.printedJobs().size(), 0);
        // The mismatch line has to appear for the approval of 117.700 and has to be absent when
        // the connection closed without an answer.
        QCOMPARE(run.activity().join('\n').contains(
                     "[Conn S/W] Answer does not match the request 180000"),
                 answered);
    }
};

QTEST_GUILESS_MAIN(TestWalkLabour)
#include "tst_labourScreen.moc"
