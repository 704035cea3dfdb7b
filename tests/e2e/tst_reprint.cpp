// UTILITY > CETAK ULANG walked through the built program on the demo world: the cashier buys a
// token, finds that day's payment of the customer by the IDPEL and prints its receipt again; the
// copy is the purchase's receipt line for line but its header, and the list is empty after it.

#include "demoRun.h"
#include "walkSteps.h"

#include "simFixture.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Token = QStringLiteral("TF_plnprepaidvx/");
const QString Screen = QStringLiteral("TF_cekpelunasan/");
const QByteArray Idpel = "532100000001";

} // namespace

class TestWalkReprint : public QObject
{
    Q_OBJECT

private slots:
    void tokenBoughtAndReprinted()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{
                              "menu actPLNPrepaidVX 1",
                              "type " + Token + "txtNoMeterSmart 14012345678",
                              "click " + Token + "buProsesSmart",
                              "wait " + Token + "txtResponseSmart NO METER",
                              "type " + Token + "txtBayarPrepaid 50000",
                              "click " + Token + "buBayarSmart",
                              "answer Ya", // the confirmation
                              "answer Ya", // the unsold token
                              "answer OK", // done
                              "menu acCekPelunasan",
                              "type " + Screen + "txtKodePembayaran " + QString::fromLatin1(Idpel),
                              "click " + Screen + "dxProses",
                              "write " + Screen + "sgMulti",
                              "click " + Screen + "dxCetak",
                              "answer OK",
                              "write " + Screen + "sgMulti",
                              "click F_MenuUtama/buKeluar",
                              "click F_Logout/buIstirahat",
                          }),
                 qPrintable(run.errorString()));
        QVERIFY2(run.waitUntil([&run] { return walks::sentLogout(run); }, 30000, "the logout"),
                 qPrintable(run.errorString()));

        // The count query with the request's own date, then record 1 with the count's token.
        QList<QJsonObject> lookups;
        for (const QJsonObject &request : run.requests()) {
            if (request.value("mti").toString() == "0800" &&
                SimFixture::field(request, 70) == "502")
                lookups << request;
        }
        QCOMPARE(lookups.size(), 2);
        // Administration requests carry their date in field 7 (MMddhhmmss), not in 13.
        const QByteArray monthDay = SimFixture::field(lookups[0], 7).left(4);
        const QByteArray date = monthDay.mid(2, 2) + monthDay.left(2) +
                                QByteArray::number(QDate::currentDate().year());
        QCOMPARE(SimFixture::field(lookups[0], 48),
                 "000000000" + Idpel.leftJustified(20) + date);
        const QByteArray record = SimFixture::field(lookups[1], 48);
        QCOMPARE(record.left(3), QByteArray("001"));
        QCOMPARE(record.mid(3, 3), QByteArray("001"));     // the count
        QCOMPARE(record.mid(9), Idpel.leftJustified(20) + date);

        // The purchase's receipt and its copy: equal but the header line.
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 2);
        const QByteArrayList original = jobs[0].bytes.split('\n');
        const QByteArrayList copy = jobs[1].bytes.split('\n');
        QCOMPARE(copy.size(), original.size());
        QByteArrayList differing;
        for (int i = 0; i < copy.size(); ++i) {
            if (copy[i] != original[i])
                differing << copy[i];
        }
        QCOMPARE(differing.size(), 1);
        QVERIFY2(differing[0].contains("*** COPY/"), differing[0].constData());
        QVERIFY(jobs[1].bytes.contains("STRUK PEMBELIAN LISTRIK PRABAYAR"));

        QVERIFY(run.activity().contains("siap cetak cek pelunasan: " + Idpel));
        const QByteArrayList boxes = run.boxes();
        QVERIFY2(!boxes.isEmpty() && boxes.last().startsWith("F20:I-TR") &&
                     boxes.last().endsWith(" PROSES CETAK ULANG SELESAI"),
                 boxes.join('\n').constData());
        // The grid's two writes: the found row, then nothing, as the printed list is emptied.
        const QStringList grid = run.texts(Screen + "sgMulti");
        QVERIFY2(grid.size() == 1 && grid[0].contains("AGUS SETIAWAN") &&
                     grid[0].contains(QString::fromLatin1(Idpel)),
                 qPrintable(grid.join('\n')));
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkReprint)
#include "tst_reprint.moc"
