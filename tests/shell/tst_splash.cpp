// The splash and its start-up steps against the simulator, the program's own formats, the
// forms the start-up leaves behind and the answer to a second start.

#include "shell/uStartup.h"
#include "shell/u_LoginUSER.h"
#include "shell/u_Splash.h"

#include "common/uFormatSettings.h"
#include "common/uSharedState.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "platform/registry.h"
#include "scriptedDialogs.h"
#include "shell/registrySettings.h"
#include "simFixture.h"
#include "testHome.h"
#include "testLogs.h"
#include "testSupport.h"
#include "vkunit/vkUtility.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Opens the program's settings file on each call; init() uses it to empty the store, after
// initTestCase() has moved it to the private home.
QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
}

} // namespace

// The tests share one process and one data module. The login form and the busy window are global,
// so a test that makes the main forms has to free them again: mainForms() begins by expecting no
// busy window, and bringToFront() by expecting no window to raise.
class TestSplash : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Made once, after the private home is in place, with this test object as its parent; no test
    // deletes it.
    TDM *dataModule = nullptr;
    // Counts the calls of the hook for the local tables; init() sets it back, so a test sees just
    // its own.
    int tableSetups = 0;

    QString programFolder() const { return home.filePath("program"); }

    // Decoded activity lines, by log file name.
    QMap<QString, QByteArrayList> activityLog() const
    {
        return testsupport::activityLinesByFile(programFolder());
    }

    // Returns the log lines written under one payment point, or an empty list when there is no
    // such file. An empty ID finds the file used while the payment point is still unknown.
    QByteArrayList activityOf(const QByteArray &paymentPoint) const
    {
        const QMap<QString, QByteArrayList> files = activityLog();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // The two underscores close the ID: without them "LKT0" would also match the file of
            // LKT00001. For an empty ID the name begins with "transaction_activities___".
            if (it.key().startsWith("transaction_activities_" + paymentPoint + "__"))
                return it.value();
        }
        return {};
    }

    // Stores the least a load needs. Without the payment point the load fails at its location
    // check, before anything is sent.
    void writeSettings(quint16 configPort, bool withPaymentPoint)
    {
        writeRegistryString(RegistryPath::PartnerCode, "MITRA01");
        if (withPaymentPoint)
            writeRegistryString(RegistryPath::PaymentPointId, "LKT00001");
        // It has to be localhost: with another first server the load replaces the stored ones by
        // the built-in servers, and the start-up would not reach the simulator.
        writeRegistryString(RegistryPath::ConfigServer1, "localhost");
        writeRegistryString(RegistryPath::ConfigServerPort, QByteArray::number(configPort));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home, "program"));
        setLocalTableSetup([this] { ++tableSetups; });
        dataModule = new TDM(this);
    }

    void init()
    {
        QSettings s = store();
        s.clear();
        s.sync();
        // Log files outlive a test, and the checks below compare complete lists of lines, so the
        // old ones have to go.
        QDir(programFolder() + "/logging").removeRecursively();
        ResetSharedState();
        MessageScript::clear();
        tableSetups = 0;
    }

    void splashForm()
    {
        // Values that differ from the starting ones, so the checks below show that making the
        // splash sets them back.
        EditionCode = "7";
        PdamGroupCounter = 3;
        TF_Splash splash;
        QCOMPARE(splash.objectName(), QString("F_Splash"));
        QCOMPARE(splash.size(), QSize(494, 360));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(EditionCode, QByteArray("1"));
        QCOMPARE(PdamGroupCounter, 0);
        QCOMPARE(VersionText, ProgramVersion().trimmed());
        QCOMPARE(splash.txtVersiSplash->text(), "[ version " + QString(VersionText) + " ]");
        QCOMPARE(splash.gaProses->minimum(), 0);
        QCOMPARE(splash.gaProses->maximum(), 100);
        QCOMPARE(splash.gaProses->value(), 0);
        QCOMPARE(splash.laProses->alignment() & Qt::AlignRight, Qt::AlignRight);
        QVERIFY(splash.findChild<QLabel *>("Img_splash2"));

        // The version and the receipt font go to the activity log.
        QByteArrayList expected{"[ version " + VersionText + " ]"};
        // The font line depends on the machine the test runs on, so it is expected just where a
        // receipt font is found.
        if (!installedReceiptFont().isEmpty())
            expected.append("menggunakan " + installedReceiptFont());
        QCOMPARE(activityOf(""), expected);

        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(splash.Img_splash2->isVisible());
        // The picture covers the form: its gradient from top to bottom and the white title in
        // its band, under the gauge and labels drawn over it.
        const QImage shown = splash.grab().toImage();
        // Both points lie two pixels inside a corner: the form is 494 by 360, so its last pixel is
        // 493, 359 and the second point is 491, 357.
        QCOMPARE(shown.pixelColor(2, 2), QColor(0, 51, 102));
        QCOMPARE(shown.pixelColor(491, 357), QColor(0, 102, 153));
        // Counts the pure white pixels of the rows from top up to, but not including, bottom.
        // Blended pixels at the edges of letters do not count, so the title is held to a lower
        // bound and not to an exact number.
        const auto whiteIn = [&shown](int top, int bottom) {
            int white = 0;
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < shown.width(); ++x)
                    white += shown.pixelColor(x, y) == Qt::white;
            }
            return white;
        };
        QVERIFY(whiteIn(90, 150) > 500);
        QCOMPARE(whiteIn(0, 90), 0);
        QCOMPARE(whiteIn(150, 280), 0);
        // The splash refuses to be closed: close() returns false and the form stays on screen.
        QVERIFY(!splash.close());
        QVERIFY(splash.isVisible());
    }

    void runStartup_data()
    {
        QTest::addColumn<bool>("paymentPoint");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("lastPercent");
        QTest::addColumn<QByteArray>("lastStep");
        QTest::addColumn<QByteArray>("message");

        QTest::newRow("profile fetched")
            << true << true << true << 100 << QByteArray("Finish ...") << QByteArray();
        // A server that cannot be reached does not stop the start-up. The cashier sees one
        // message, the gauge stays at 68, and RunStartup still returns true.
        QTest::newRow("configuration server down")
            << true << false << true << 68 << QByteArray("Tes Koneksi ke Server...")
            << QByteArray("U03:W-TR");
        // The one case here that ends the start-up, at the 13 percent LoadSettings reports for an
        // invalid location.
        QTest::newRow("no payment point")
            << false << true << false << 13 << QByteArray("Invalid lokasi ...")
            << QByteArray("F19:W-TR");
    }

    void runStartup()
    {
        QFETCH(bool, paymentPoint);
        QFETCH(bool, serverUp);
        QFETCH(bool, result);
        QFETCH(int, lastPercent);
        QFETCH(QByteArray, lastStep);
        QFETCH(QByteArray, message);

        // Declared outside the condition so that it lives to the end of the test. A simulator that
        // was not started stays at hand, and the port then remains one on which nothing listens.
        SimFixture sim;
        quint16 port = testsupport::closedPort();
        if (serverUp) {
            QVERIFY2(sim.start(), qPrintable(sim.errorString()));
            port = sim.configPort();
        }
        writeSettings(port, paymentPoint);
        // The message box opens inside RunStartup, so its answer has to be waiting before the
        // call.
        if (!message.isEmpty())
            MessageScript::queue(MessageButton::OK);

        TF_Splash splash;
        splash.show();
        QCOMPARE(splash.RunStartup(), result);
        QCOMPARE(splash.laProses->text(), QString(lastStep));
        QCOMPARE(splash.gaProses->value(), lastPercent);

        const QList<ShownMessage> shown = MessageScript::shown();
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(shown[0].label.startsWith(message), shown[0].label.constData());

        // Every step is logged: the first before the payment point is known.
        const QByteArrayList early = activityOf("");
        // The version line, and perhaps a font line, come before this step in the same file, so
        // its place is searched for and not assumed.
        const qsizetype first = early.indexOf("Inisiasi ...");
        QVERIFY2(first >= 0, early.join('\n').constData());
        if (!paymentPoint) {
            QCOMPARE(early.value(first + 1), QByteArray("Invalid lokasi ..."));
            QCOMPARE(tableSetups, 0);
            QVERIFY(sim.requests().isEmpty());
            return;
        }
        // Once the payment point is known, nothing more may go to the early file: the first step
        // has to be its last line.
        QCOMPARE(early.size(), first + 1);
        QByteArrayList steps{"Retrieve kode pp LKT00001 ...",
                             "Retrieve konfig TCP - Socket Messaging", "Tes Koneksi ke Server..."};
        if (serverUp)
            steps.append("Finish ...");
        QCOMPARE(activityOf("LKT00001"), steps);
        QCOMPARE(tableSetups, 1);
        QCOMPARE(TerminalIdentityCode.size(), 32);
        if (serverUp) {
            QCOMPARE(sim.requests().size(), 1);
            // Shows that the profile was really used: the address matches the simulator's own, and
            // the reports go to the same one.
            QCOMPARE(AdminEndpoint, sim.endpoint(0, 30));
            QCOMPARE(ReportEndpoint, AdminEndpoint);
        }
    }

    // The missing payment point makes RunSplash return false after one message. On that path too,
    // no splash may be left among the top-level windows.
    void runSplashFreesTheSplash()
    {
        writeSettings(testsupport::closedPort(), false);
        MessageScript::queue(MessageButton::OK);
        QVERIFY(!RunSplash());
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(widget->objectName() != "F_Splash");
    }

    // A system writing decimals with "," still gets "." while the program runs, and its own
    // values back at the end, with the short date "dd/MM/yyyy".
    void programFormats_data()
    {
        // Both separators are the system's own. The date separator holds throughout, while the
        // decimal one gives way to "." until the formats are restored.
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<char>("dateSeparator");
        QTest::addColumn<char>("decimalSeparator");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << '.' << ',';
        QTest::newRow("Indonesian")
            << QLocale(QLocale::Indonesian, QLocale::Indonesia) << '/' << ',';
        QTest::newRow("US English")
            << QLocale(QLocale::English, QLocale::UnitedStates) << '/' << '.';
    }

    void programFormats()
    {
        QFETCH(QLocale, system);
        QFETCH(char, dateSeparator);
        QFETCH(char, decimalSeparator);
        // The default locale of the process, which the program's formats replace; it has to be
        // back after the restore, or later tests would format numbers differently.
        const QLocale before;
        QCOMPARE(SystemFormatSettings(system).DecimalSeparator, decimalSeparator);

        const SavedFormatSettings saved = ApplyProgramFormatSettings(system);
        QCOMPARE(FormatSettings.ShortDateFormat, QByteArray("yyyy-mm-dd"));
        QCOMPARE(FormatSettings.LongDateFormat, QByteArray("d MMMM yyyy"));
        QCOMPARE(FormatSettings.LongTimeFormat, QByteArray("HH:mm:ss"));
        QCOMPARE(FormatSettings.CurrencyString, QByteArray("Rp"));
        QCOMPARE(FormatSettings.DecimalSeparator, '.');
        QCOMPARE(FormatSettings.DateSeparator, dateSeparator);
        QVERIFY(!UpdateFormatSettings);
        // The default locale follows as well: a decimal point and no grouping, so 1234.5 becomes
        // "1234.5" and not "1,234.5", and the text reads back to the same number.
        QCOMPARE(QLocale().toString(1234.5, 'f', 1), QString("1234.5"));
        QCOMPARE(QLocale().toDouble(QString("1234.5")), 1234.5);

        RestoreFormatSettings(saved);
        QCOMPARE(FormatSettings.DecimalSeparator, decimalSeparator);
        QCOMPARE(FormatSettings.DateSeparator, dateSeparator);
        QCOMPARE(FormatSettings.ShortDateFormat, QByteArray("dd/MM/yyyy"));
        QCOMPARE(QLocale(), before);
        // Switched on again by hand for the tests that follow.
        UpdateFormatSettings = true;
    }

    void mainForms()
    {
        // The splash's exchange comes before the main forms: it shows no busy window.
        {
            // The scope object stands for one exchange, which ends at the closing brace. Before
            // the main forms exist it must leave F_ProsesThread null.
            const BusyWindowScope busy;
            QVERIFY(!F_ProsesThread);
        }

        CreateMainForms();
        QVERIFY(F_LoginUSER);
        QCOMPARE(F_LoginUSER->objectName(), QString("F_LoginUSER"));
        QCOMPARE(F_LoginUSER->windowTitle(), QString("User Login"));
        QVERIFY(F_LoginUSER->isVisible());
        // The first exchange after the login form makes the busy window and shows it; the
        // next ones show the same window.
        QVERIFY(!F_ProsesThread);
        // Remembers the window of the first round, so the second can prove that it was hidden in
        // between and not made anew.
        TF_ProsesThread *made = nullptr;
        for (int exchange = 0; exchange < 2; ++exchange) {
            const BusyWindowScope busy;
            QVERIFY(F_ProsesThread);
            if (!made)
                made = F_ProsesThread;
            QCOMPARE(F_ProsesThread, made);
            QCOMPARE(F_ProsesThread->objectName(), QString("F_ProsesThread"));
            QVERIFY(F_ProsesThread->isVisible());
        }
        QVERIFY(!F_ProsesThread->isVisible());
        FreeMainForms();
        QVERIFY(!F_LoginUSER);
        QVERIFY(!F_ProsesThread);

        // After the main forms are freed no exchange makes one again.
        const BusyWindowScope busy;
        QVERIFY(!F_ProsesThread);
    }

    // The name returned is that of the window brought up, and it is empty when there is none. The
    // test goes through the cases in order: no window, a minimized login form, an open modal
    // dialog, and another window while the login form is hidden.
    void bringToFront()
    {
        QCOMPARE(BringApplicationToFront(), QByteArray());

        CreateMainForms();
        QVERIFY(QTest::qWaitForWindowExposed(F_LoginUSER));
        F_LoginUSER->showMinimized();
        // The window system may report the new state later, so the check is repeated for a while
        // instead of made once.
        QTRY_VERIFY(F_LoginUSER->isMinimized());
        QCOMPARE(BringApplicationToFront(), QByteArray("F_LoginUSER"));
        QVERIFY(!F_LoginUSER->isMinimized());
        QVERIFY(F_LoginUSER->isVisible());

        // An open modal dialog is what the cashier must see first.
        QDialog box;
        box.setObjectName("F_EMessage");
        box.setModal(true);
        box.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &box);
        QCOMPARE(BringApplicationToFront(), QByteArray("F_EMessage"));
        // Ends the modal state, since an open modal dialog would be chosen ahead of the other
        // window below.
        box.hide();

        // The login form hidden behind another window: that window comes up.
        F_LoginUSER->hide();
        QWidget other;
        other.setObjectName("F_Other");
        other.show();
        QCOMPARE(BringApplicationToFront(), QByteArray("F_Other"));
        FreeMainForms();
    }

    // The hook points to this test object, so it is removed before the object is destroyed.
    void cleanupTestCase() { setLocalTableSetup({}); }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
