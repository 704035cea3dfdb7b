// BPJS > BPJS KETENAGAKERJAAN walked through the built program on the demo world: BUDI SANTOSO
// registered with his first contribution, SITI AMINAH's open contribution paid, DEWI ANGGRAINI's
// contribution calculated and paid, and SITI AMINAH's receipt printed again.

#include "demoRun.h"

#include "simFixture.h"

#include <QTest>

namespace
{

const QString S = QStringLiteral("Tf_BPJSKetenagakerjaan/");

QStringList checkNik(const QString &Nik)
{
    return {"type " + S + "txtNik " + Nik, "click " + S + "btnCekNik"};
}

// Period, income, work province, job location and job type of a panel ("" or "Pay").
QStringList contributionEntries(const QString &Pay, const QString &Income, const QString &Job)
{
    const QString income = Pay.isEmpty() ? QStringLiteral("txtJmlPenghasilan")
                                         : QStringLiteral("txtJumlahPenghasilanPay");
    return {"choose " + S + "cbxPeriodeProgram" + Pay + " 01 BULAN",
            "type " + S + income + " " + Income,
            "choose " + S + "cbxProvinsiPekerjaan" + Pay + " JAWA BARAT",
            "wait " + S + "cbxLokasiPekerjaan" + Pay + " KAB BOGOR",
            "choose " + S + "cbxLokasiPekerjaan" + Pay + " KAB BOGOR",
            "type " + S + "txtJenisPekerjaan" + Pay + " " + Job};
}

QByteArray stepOf(const QJsonObject &Request)
{
    return SimFixture::field(Request, 48).mid(27, 2);
}

} // namespace

class TestWalkLabour : public QObject
{
    Q_OBJECT

private slots:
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
        steps << "click " + S + "btnDetail"
              << "wait " + S + "txtResponse TOTAL : Rp 150.000"
              << "write " + S + "txtResponse"
              << "click " + S + "dxButton5"
              << "answer Ya"
              << "answer OK";
        steps << checkNik("3201010101850005");
        steps << "click " + S + "btnDetail";
        steps << contributionEntries("Pay", "3500000", "OJEK");
        steps << "click " + S + "btnHitungIuranPay"
              << "write " + S + "AdvStringGrid2"
              << "click " + S + "btnBayar"
              << "answer Ya"
              << "answer OK";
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
            if (request.value("entry").toInt() != 21 || request.value("mti").toString() == "0800")
                continue;
            order.append(code.left(2) + ":" + SimFixture::field(request, 48).left(6) + ":" +
                         stepOf(request));
            if (code == "180000")
                payments.append(request);
        }
        QCOMPARE(order, (QByteArrayList{
                            "38:999991:00", "38:999991:01", "38:999991:04", "38:999991:09",
                            "38:999991:03", "18:999991:01", "38:999991:06", "38:999981:08",
                            "18:999981:08", "38:999991:06", "38:999991:01", "38:999981:04",
                            "18:999981:02", "38:999991:06", "38:999991:07"}));
        QCOMPARE(payments.size(), 3);

        QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY(jobs[i].bytes.contains("ASLI"));
        QVERIFY(jobs[3].bytes.contains("COPY"));

        QCOMPARE(run.boxes().size(), 6);
        int done = 0;
        for (const QByteArray &box : run.boxes()) {
            if (box.startsWith("F02:I-TR")) {
                QVERIFY2(box.contains("TRANSAKSI SELESAI"), box.constData());
                ++done;
            } else {
                QVERIFY2(box.startsWith("F02:C-TR") && box.contains("YAKIN AKAN MELAKUKAN"),
                         box.constData());
            }
        }
        QCOMPARE(done, 3);
        QVERIFY(run.texts(S + "AdvStringGrid1").join('\n').contains("TOTAL BAYAR\t22.700"));
        QVERIFY(run.texts(S + "AdvStringGrid2").join('\n').contains("TOTAL BAYAR\t17.700"));
    }
};

QTEST_GUILESS_MAIN(TestWalkLabour)
#include "tst_labourScreen.moc"
