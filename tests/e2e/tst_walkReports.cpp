// LAPORAN > PELUNASAN walked through the built program on the demo world, both report kinds
// allowed: after a token purchase the cashier asks for the day's list and the month's recap,
// reads each in the viewer and prints it.

#include "demoRun.h"
#include "walkSteps.h"

#include "simFixture.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_LapMultibillerFTP/");

} // namespace

class TestWalkReports : public QObject
{
    Q_OBJECT

private slots:
    void dailyListAndMonthlyRecapPrinted()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        // Both report kinds allowed: the LAPORAN bar's rights end in "2".
        QVERIFY2(run.start({.change =
                                [](QJsonObject &world) {
                                    QJsonArray points = world.value("payment_points").toArray();
                                    QJsonObject point = points[0].toObject();
                                    QStringList rights =
                                        point.value("menu_rights").toString().split(u',');
                                    rights[2] = "22112";
                                    point.insert("menu_rights", rights.join(u','));
                                    points[0] = point;
                                    world.insert("payment_points", points);
                                }}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() + walks::tokenPurchase("14012345678", "20.000", "25000") +
                          QStringList{
                              "menu actRekapMultibillFTP",
                              "tick " + Screen + "rbDaftar",
                              "click " + Screen + "Button3",
                              "enabled F_Laporan/BitBtn3",
                              "write F_Laporan/me",
                              "click F_Laporan/BitBtn3",
                              "click F_Laporan/BitBtn2",
                              "tick " + Screen + "rbRekap",
                              "click " + Screen + "Button3",
                              "enabled F_Laporan/BitBtn3",
                              "write F_Laporan/me",
                              "click F_Laporan/BitBtn3",
                              "click F_Laporan/BitBtn2",
                          }),
                 qPrintable(run.errorString()));
        // The day's list and the month's recap asked for the day of the walk.
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
        QByteArrayList asked;
        for (const QJsonObject &request : run.requests()) {
            if (request.value("mti").toString() == "0800" && SimFixture::field(request, 70) == "509")
                asked.append(SimFixture::field(request, 48));
        }
        QCOMPARE(asked, (QByteArrayList{"001", "003" + today + '|' + today + "|0|SEMUA|SEMUA|SEMUA",
                                        "007" + today}));

        // What the viewer showed, then printed: the purchase in the list, and in the recap's day.
        const QStringList shown = run.texts("F_Laporan/me");
        QCOMPARE(shown.size(), 2);
        const QString purchase = QStringLiteral(
            "    1 100302 PLN PREPAID          532100000001         AGUS SETIAWAN                    "
            "1 %1          20.000      2.500          22.500 KASIR01").arg(QString(today));
        for (const QString &line : {QStringLiteral("DAFTAR PELUNASAN HARIAN"),
                                    QStringLiteral("TGL PELUNASAN      : ") + today, purchase})
            QVERIFY2(shown[0].contains(line), qPrintable(line));
        const QString day = QDate::currentDate().toString("dd-MM-yyyy");
        QVERIFY2(shown[1].contains("REKAP PELUNASAN HARIAN"), qPrintable(shown[1]));
        QVERIFY2(shown[1].contains(QRegularExpression(
                     day + "\\s+1\\s+20.000\\s+2.500\\s+22.500\n")),
                 qPrintable(shown[1]));
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 3); // the token's receipt, then both reports
        QVERIFY(jobs[1].bytes.contains("DAFTAR PELUNASAN HARIAN"));
        QVERIFY(jobs[1].bytes.contains(purchase.toLatin1()));
        QVERIFY(jobs[2].bytes.contains("REKAP PELUNASAN HARIAN"));
        QVERIFY(run.boxes().size() == 3); // the purchase's own
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkReports)
#include "tst_walkReports.moc"
