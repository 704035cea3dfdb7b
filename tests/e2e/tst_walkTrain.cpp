// The train search walked through the built program on the demo world: one way from GAMBIR to
// BANDUNG with a train chosen, and a round trip with a train chosen each way. The train host got
// one search, for the dates, stations and passengers on screen, and the grids showed its
// schedule; the choice asked for the fares once.

#include "demoRun.h"

#include "simFixture.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_kaiBaru/");

QByteArray day(const QDate &date)
{
    return date.toString("yyyyMMdd").toLatin1();
}

} // namespace

class TestWalkTrain : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<bool>("roundTrip");
        QTest::newRow("one way") << false;
        QTest::newRow("round trip") << true;
    }

    void search()
    {
        QFETCH(bool, roundTrip);
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QDate tomorrow = QDate::currentDate().addDays(1);
        QStringList steps = run.loginSteps() + QStringList{"menu actKAISeat",
                                                           "choose " + Screen + "cbxSTAwal GMR",
                                                           "choose " + Screen + "cbxSTAkhir BD"};
        if (roundTrip)
            steps << "tick " + Screen + "rbPulangPergi"
                  << "date " + Screen + "dtpPulang " + tomorrow.addDays(1).toString(Qt::ISODate);
        steps << "click " + Screen + "btncekJadwal"
              << "wait " + Screen + "gridPergi MALABAR"
              << "write " + Screen + "gridPergi";
        if (roundTrip)
            steps << "cell " + Screen + "gridPergi 0 7"
                  << "wait " + Screen + "gridPulang SERAYU"
                  << "write " + Screen + "gridPulang"
                  << "cell " + Screen + "gridPulang 1 7";
        else
            steps << "cell " + Screen + "gridPergi 4 7";
        // The choice asks for the fares and opens the booking form, left here by "&BATAL".
        steps << "click Tf_KeretaApi_Booking/btnCancel";
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));
        // One search on the train host for the dates, stations, trip and passengers on screen,
        // then one fare step.
        QList<QJsonObject> searches;
        QList<QJsonObject> fareSteps;
        for (const QJsonObject &request : run.transactions("380000")) {
            const QByteArray step = SimFixture::field(request, 48).right(2);
            if (step == "00")
                searches.append(request);
            if (step == "01")
                fareSteps.append(request);
        }
        QCOMPARE(searches.size(), 1);
        QCOMPARE(fareSteps.size(), 1);
        // The fares of the offers whose buttons were clicked.
        const QByteArray fares = SimFixture::field(fareSteps[0], 120);
        QCOMPARE(fares.left(30).trimmed(),
                 "KA-" + day(tomorrow) + (roundTrip ? "-GMRBD-021-E-A" : "-GMRBD-127-E-A"));
        QCOMPARE(fares.mid(30, 30).trimmed(),
                 roundTrip ? "KA-" + day(tomorrow.addDays(1)) + "-BDGMR-022-K-C" : QByteArray());
        QCOMPARE(searches[0].value("entry").toInt(), 13);
        QCOMPARE(SimFixture::field(searches[0], 48),
                 QByteArray("3073310") + "LKT00001" + QByteArray(12, ' ') + "00");
        QCOMPARE(SimFixture::field(searches[0], 120),
                 day(tomorrow) + day(roundTrip ? tomorrow.addDays(1) : tomorrow) + "GMR BD  " +
                     (roundTrip ? "2100" : "1100"));

        // The schedule as the cashier read it: six offers out, three back on a round trip.
        const QStringList out = run.texts(Screen + "gridPergi");
        QCOMPARE(out.size(), 7);
        QCOMPARE(out[4], QString("5\tMALABAR 127\nEKSEKUTIF\nSISA 8 KURSI\t22:30 WIB\nGMR-GAMBIR\t"
                                 "01:10 WIB\nBD-BANDUNG\t2 J 40 M\t175.000\t85.000\t"));
        const QStringList back = run.texts(Screen + "gridPulang");
        QCOMPARE(back.size(), roundTrip ? 4 : 0);
        if (roundTrip)
            QCOMPARE(back[1], QString("2\tARGO PARAHYANGAN 022\nEKONOMI\nSISA 50 KURSI\t15:00 WIB\n"
                                      "BD-BANDUNG\t18:00 WIB\nGMR-GAMBIR\t3 J \t80.000\t40.000\t"));
        QVERIFY(run.boxes().isEmpty());
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkTrain)
#include "tst_walkTrain.moc"
