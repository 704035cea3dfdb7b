// The walk fixture across a copy that restarts itself: leaving the configuration mode starts the
// program again; the fixture follows the new copy, whose probe goes on with the next step (the
// login), and ends it by its pid.

#include "demoRun.h"

#include "simFixture.h"

#include <QTest>

class TestWalkRestart : public QObject
{
    Q_OBJECT

private slots:
    void theRestartedCopyTakesTheRemainingSteps()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(run.launch(QStringList{"click F_LoginUSER/buSeting", "click F_MenuUtama/buKeluar"} +
                            run.loginSteps()),
                 qPrintable(run.errorString()));
        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));
        // Both copies fetched the profile; only the second logged in.
        int profiles = 0;
        int logins = 0;
        for (const QJsonObject &request : run.requests()) {
            const QString role = request.value("role").toString();
            profiles += role == "config";
            logins += role == "admin" && SimFixture::field(request, 70) == "001";
        }
        QVERIFY(profiles >= 2);
        QCOMPARE(logins, 1);
        const qint64 copy = run.pid();
        QVERIFY(copy > 0);
        QVERIFY2(run.kill(), qPrintable(run.errorString()));
        QCOMPARE(run.pid(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWalkRestart)
#include "tst_walkRestart.moc"
