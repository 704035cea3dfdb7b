// UTILITY > CETAK BUKTI SETOR walked through the built program on the demo world: the cashier
// sees last month's shortfall, prints its mandatory slip on the dot-matrix printer, sees this
// month, deletes the slip just recorded and logs out.

#include "demoRun.h"
#include "walkSteps.h"

#include "simFixture.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTest>

namespace
{

// Ends in a slash so that a widget's name can be appended directly to form a step's target.
const QString Screen = QStringLiteral("TF_InputBuktiSetorFtp/");

} // namespace

// One slot, one run: the checks read what the walk left behind (requests, printed jobs, boxes,
// written texts), so a step added to the walk can shift the counts and positions they expect.
class TestWalkDepositSlips : public QObject
{
    Q_OBJECT

private slots:
    void lastMonthPrintedThenDeleted()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QDate today = QDate::currentDate();
        // Worked out before the slip exists, because the step that chooses it for deletion needs
        // it: on 5 March 2025 it is LKT00001.20250305.01.
        const QString number =
            "LKT00001." + today.toString(QStringLiteral("yyyyMMdd")) + ".01";
        // buCetakWajib is clicked twice: first it prints, and after the tab step to HAPUS BS it
        // asks to delete. The wait on txtInfoJumlahSetor holds the second click back until the
        // chosen slip's amount shows.
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{
                              "menu actSetorUangFtp",
                              "wait " + Screen + "lblKrngBlnLalu -100.000,-",
                              "write " + Screen + "lblKrngBlnLalu",
                              "type " + Screen + "txtTelpPenyetor 08123456789",
                              "click " + Screen + "buCetakWajib",
                              "answer Ya",
                              "answer OK",
                              "wait " + Screen + "lblKrngSetor 10.000,-",
                              "write " + Screen + "lblKrngSetor",
                              "tab " + Screen + "pg1 HAPUS BS",
                              "choose " + Screen + "txtListCN " + number,
                              "wait " + Screen + "txtInfoJumlahSetor 100.000",
                              "click " + Screen + "buCetakWajib",
                              "answer Ya",
                              "click F_MenuUtama/buKeluar",
                              "click F_Logout/buIstirahat",
                          }),
                 qPrintable(run.errorString()));
        // The walk's last step is only a click; without this wait the requests could be read
        // before the logout is among them.
        QVERIFY2(run.waitUntil([&run] { return walks::sentLogout(run); }, 30000, "the logout"),
                 qPrintable(run.errorString()));

        // The slip asked its number, recorded, checked by the main window; then deleted.
        QByteArrayList asked;
        QByteArray record;
        for (const QJsonObject &request : run.requests()) {
            if (request.value("mti").toString() != "0800")
                continue;
            const QByteArray code = SimFixture::field(request, 70);
            const QByteArray data48 = SimFixture::field(request, 48);
            // Labelled with the start of field 48, so data beginning with 005 is listed as "508
            // 005".
            if (code == "508") {
                // Eighteen bars mean nineteen fields; a 506 of another shape is left out of the
                // list.
                asked << "508 " + data48.left(3);
            } else if (code == "506" && data48.count('|') == 18) {
                asked << "506 record";
                record = data48;
            } else if ((code == "500" && !asked.isEmpty()) || code == "612") {
                // A 500 counts only once something is listed, which drops those sent before the
                // slip's first request.
                asked << code;
            }
        }
        // Above 0 rules out both a missing record (-1) and one with nothing before it. Neighbours
        // here are neighbours in the filtered list, not on the wire.
        const int recorded = asked.indexOf("506 record");
        QVERIFY2(recorded > 0 && asked[recorded - 1] == "508 005" && asked[recorded + 1] == "500",
                 asked.join(", ").constData());
        // Only the first three entries from the deletion's start are compared; what follows them
        // is free, up to the closing 612.
        const QByteArrayList deletion = asked.mid(asked.indexOf("508 001"));
        QCOMPARE(deletion.mid(0, 3), (QByteArrayList{"508 001", "508 002", "508 003"}));
        QVERIFY2(asked.endsWith("612"), asked.join(", ").constData()); // the logout
        QVERIFY2(record.startsWith("2|LKT00001|" + number.toLatin1() + "|" + number.toLatin1() +
                                   "|" + today.toString(Qt::ISODate).toLatin1() + "|"),
                 record.constData());
        // The bars on both sides make the amount a whole field: 1100000 would not match.
        QVERIFY2(record.contains("|100000|LOKET DEMO SUKAMAJU|"), record.constData());

        // One job: the slip's lines.
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        // Still one job after the second click, so deleting must print nothing.
        QCOMPARE(jobs.size(), 1);
        const QByteArray &slip = jobs[0].bytes;
        // The day is padded to two digits, so the 5th is looked for as "05".
        for (const QByteArray &text :
             {QByteArray("KOTA BANDUNG, ") + QByteArray::number(today.day()).rightJustified(2, '0'),
              number.toLatin1(), QByteArray("Telp. 08123456789"),
              QByteArray("SERATUS RIBU RUPIAH"), QByteArray("/wajib")})
            QVERIFY2(slip.contains(text), text.constData());

        // The boxes: the question with the name and amount, then the success.
        const QByteArrayList boxes = run.boxes();
        // Checked before the indexing below; further boxes are allowed.
        QVERIFY2(boxes.size() >= 3, boxes.join('\n').constData());
        QVERIFY(boxes[0].startsWith("F05:C-TR"));
        QVERIFY(boxes[0].contains("Nama Penyetor : LKT00001 / LOKET DEMO SUKAMAJU"));
        QVERIFY(boxes[0].contains("Rp. 100.000,-"));
        QVERIFY(boxes[1].contains("Cetak Struk Penyetoran berhasil dilakukan"));
        QVERIFY(boxes[2].contains("Yakin akan hapus entri setoran"));
        // One entry for the label's single write step, compared exactly, leading space included.
        QCOMPARE(run.texts(Screen + "lblKrngBlnLalu"), QStringList{" -100.000,-"});
        QCOMPARE(run.texts(Screen + "lblKrngSetor"), QStringList{" 10.000,-"});
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

// No GUI application is needed in the test process, since the screens belong to the program it
// starts.
QTEST_GUILESS_MAIN(TestWalkDepositSlips)
#include "tst_walkDepositSlips.moc"
