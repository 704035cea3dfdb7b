// The printed collective lists walked through the built program at LKTCBR001 on the demo world:
// the electricity collector's list and the labour collector's, each shown, printed from the
// viewer and closed.

#include "demoRun.h"

#include "simFixture.h"

#include <QTest>

namespace
{

QStringList printed(const QString &Screen, const QString &Collector)
{
    return {"choose " + Screen + "/cbxTambahAnggota " + Collector,
            "click " + Screen + "/btnCetakDaftar",
            "write F_Laporan/me",
            "click F_Laporan/BitBtn3",
            "click F_Laporan/BitBtn2"};
}

} // namespace

class TestWalkPrintedLists : public QObject
{
    Q_OBJECT

private slots:
    void electricityAndLabourLists()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.point = "LKTCBR001"}), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps();
        steps << "menu actKolektif";
        steps << printed("Tf_Kolektif", "LKTCBR001001");
        steps << "menu actBPJSTK";
        steps << printed("Tf_KolektifBPPJSTK", "LKTCBR001601");
        steps << "click F_MenuUtama/buKeluar"
              << "click F_Logout/buIstirahat";
        QVERIFY2(run.walk(steps, 40000), qPrintable(run.errorString()));

        // The echo on entry 1, then each electricity member asked twice; on entry 21 each labour
        // member checked twice and SITI AMINAH's open contribution asked once.
        QByteArrayList order;
        for (const QJsonObject &request : run.requests()) {
            const int entry = request.value("entry").toInt();
            if (entry != 1 && entry != 21)
                continue;
            const QByteArray data = SimFixture::field(request, 48);
            if (request.value("mti").toString() == "0800")
                order.append(QByteArray::number(entry) + ":echo " + SimFixture::field(request, 70));
            else
                order.append(QByteArray::number(entry) + ":" + data.left(6) + " " +
                             data.mid(7, 20).trimmed() + " " + data.mid(27, 2));
        }
        QCOMPARE(order, (QByteArrayList{"1:echo 001",
                                        "1:100301 512345678901 00",
                                        "1:100301 512345678901 00",
                                        "1:100301 512345678902 00",
                                        "1:100301 512345678902 00",
                                        "21:echo 001",
                                        "21:999991 3201010101850003 06",
                                        "21:999991 3201010101850003 06",
                                        "21:999981 800202 08",
                                        "21:999991 3201010101900002 06",
                                        "21:999991 3201010101900002 06"}));

        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 2);
        QVERIFY(jobs[0].bytes.contains("TOTAL SUKSES :        2 DARI        2"));
        // The member the host refuses at its check is in neither part, nor counted.
        QVERIFY(jobs[1].bytes.contains("TOTAL SUKSES :        1 DARI        1"));
        QVERIFY(jobs[1].bytes.contains("TOTAL GAGAL  :        0 DARI        1"));
        QVERIFY(jobs[1].bytes.contains("SITI AMINAH"));
        QVERIFY(!jobs[1].bytes.contains("3201010101900002"));

        const QStringList shown = run.texts("F_Laporan/me");
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0].contains("DAFTAR PELANGGAN & TAGIHAN REKENING LISTRIK PLN"));
        QVERIFY(shown[1].contains("DAFTAR PELANGGAN & TAGIHAN BPJS KETENAGAKERJAAN"));
        QVERIFY(run.boxes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWalkPrintedLists)
#include "tst_collectivePrintedLists.moc"
