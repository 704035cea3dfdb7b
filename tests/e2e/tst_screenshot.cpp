// The main window as the demo cashier sees it after the login, on a 1366 x 768 screen: the
// README's picture. With LOKET_SCREENSHOT set the picture is also saved there:
//
//     LOKET_SCREENSHOT=$PWD/docs/screenshot-main.png ctest --preset dev -R e2e/tst_screenshot

#include "demoRun.h"

#include <QFile>
#include <QImage>
#include <QTest>

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowAfterTheLogin()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QString picture = run.path("main.png");
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"grab F_MenuUtama " + picture}),
                 qPrintable(run.errorString()));
        const QImage image(picture);
        QCOMPARE(image.size(), QSize(1366, 768));
        const QString wanted = qEnvironmentVariable("LOKET_SCREENSHOT");
        if (!wanted.isEmpty()) {
            QFile::remove(wanted);
            QVERIFY(QFile::copy(picture, wanted));
        }
    }
};

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
