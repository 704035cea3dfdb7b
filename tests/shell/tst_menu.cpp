// The main window against loket-sim: menu rights, screens opened in the work area (freed,
// hidden, placed, each on its transaction entry), configuration mode, the connection items,
// the partner pictures and the banner fetched over HTTP. The screen is 1280 x 800 so that
// screens marked to fill the work area do; tst_menuNarrow covers the 800-pixel desktop.
//
// LOKET_SCREENSHOT=PATH makes screenshotOfDemoLogin save the window after a demo-like login.

#include "shell/formHost.h"
#include "shell/gradientLabel.h"

#include "common/uColors.h"
#include "shell/menuBar.h"
#include "shell/menuTable.h"
#include "shell/registrySettings.h"
#include "shell/u_MenuUtama.h"
#include "shell/workForm.h"

#include "common/uSharedState.h"
#include "host/classIsoZUV.h"
#include "host/u_DM.h"
#include "platform/registry.h"
#include "platform/uSystem.h"
#include "vkunit/vkStrings.h"

#include "modalWindow.h"
#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testHome.h"
#include "testSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace
{

// Thrown by the exit hook that initTestCase installs, at the point where a restart would end the
// process. The throw unwinds out of CekMenuUtama or the leave button's click, so code after that
// point does not run and the test can catch it and check the restart count.
struct RestartExited {
};

using BarStates = QMap<int, QByteArray>;

// JPEG is lossy, so a filled colour comes back slightly changed. Tests that read such a picture
// back must compare within limits, as banner() does, and not for equality.
QByteArray jpegOf(QColor colour, QSize size = QSize(392, 157))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// Ten parts: the given ones first, then parts of ones (the multipayment part "1").
QByteArray rights(const QList<QByteArray> &first)
{
    // rights({"12019"}) gives "12019", seven parts of thirteen ones, "1" as the ninth part and
    // thirteen ones as the tenth. Index 8 is special because the multipayment right counts only
    // when it is exactly "1". A list that already has ten parts is joined as it stands.
    QList<QByteArray> parts = first;
    while (parts.size() < 10)
        parts.append(parts.size() == 8 ? "1" : "1111111111111");
    return parts.join(',');
}

// Each item of a bar as S (shown, enabled), D (shown, disabled) or H (hidden).
QByteArray itemStates(TMenuBar *bar)
{
    QByteArray states;
    for (int i = 0; i < bar->itemCount(); ++i) {
        const TMenuBarItem *item = bar->item(i);
        // isHidden() reads the item's own flag, so the result also holds in a window that was
        // never shown, where isVisible() would be false for each item. Hidden is tested first: an
        // item both hidden and disabled gives H.
        states += item->isHidden() ? 'H' : item->isEnabled() ? 'S' : 'D';
    }
    return states;
}

// What a picture label paints itself, its children left out.
QImage painted(QWidget *picture)
{
    // The black fill matches the one in drawn(), so pixels a picture leaves unpainted compare
    // equal. Empty render flags leave out the widget's window background as well as its children.
    QImage image(picture->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    picture->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The gradient as designed, drawn straight onto a picture of that size.
QImage drawn(QSize size, const GradientDesign &design)
{
    // Uses the format and start colour of painted(), which makes an exact image comparison between
    // the two possible.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintGradient(painter, image.rect(), design);
    return image;
}

} // namespace

// Takes the place of the browser. QDesktopServices calls the slot by its name, "open", for each
// http address, which is why this is a QObject with a public slot. init() empties the list between
// tests.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// One simulator and one TDM serve the whole run, while each test builds its own main window. The
// program's settings are globals, so a test sets them before the step that reads them, and init()
// puts them back before the next test.
class TestMenu : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the window and the simulator that may still use
    // files in it.
    QTemporaryDir home;
    SimFixture sim;
    // Null until initTestCase makes it. It is shared by the tests, so init() aborts its socket to
    // keep a connection left by one test from serving the next.
    TDM *dm = nullptr;
    std::unique_ptr<TF_MenuUtama> window;
    UrlRecorder urls;
    // Raised by the launcher hook, which starts nothing; init() sets it back to 0.
    int restarts = 0;

    // Globals the window reads while it is built must be set before this call. With show false the
    // window is built but not shown, which suits tests of flags and texts; those reading
    // isVisible() or laid-out geometry need it shown.
    TF_MenuUtama *makeWindow(bool show = true)
    {
        // The new window is complete before the assignment destroys an old one, so a second call
        // would have two alive for a moment. Tests call this once each, and cleanup() drops the
        // window.
        window = std::make_unique<TF_MenuUtama>();
        if (show) {
            window->show();
            // Handles the pending show and layout events, so that sizes read next are the final
            // ones.
            QCoreApplication::processEvents();
        }
        return window.get();
    }

    // Carries out deletions queued by deleteLater(). A test function does not return to an event
    // loop, so without this call they would stay queued and a QPointer to a replaced screen would
    // not turn null in time for the check.
    static void freeDeferred()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Bars go by Tag, from 1, and items by position, from 0: click(w, 1, 0) is the first item of
    // the bar with Tag 1. A negative item clicks the bar's header, for a bar that has no items.
    void click(TF_MenuUtama *w, int barTag, int item)
    {
        if (item < 0)
            w->bar(barTag)->header()->click();
        else
            w->bar(barTag)->item(item)->click();
    }

    // Logs the demo world's cashier in; the login profile's banner address (item 4).
    QByteArray demoLogin(SimFixture &demo)
    {
        // The globals come first because the login text below copies the user and payment point
        // from them. They stay set after the return, so a caller wanting another partner must set
        // PartnerCode after this call.
        AdminEndpoint = demo.endpoint(0, 5);
        PartnerCode = "MITRA01";
        PaymentPointId = "LKT00001";
        UserId = "KASIR01";
        UserPassword = "kasir123";
        TerminalId = "LKT00101";
        const QByteArray text = UserId + '|' + UserPassword + "|1.0.0.1|127.0.0.1|" +
                                QByteArray(32, 'A') + "|SOCKET|" + PaymentPointId + '|';
        QByteArray answer;
        dm->SendLogin(text, answer);
        TIsoZUV reply;
        // The answer carries two bytes ahead of the message; Unpack has to start behind them.
        reply.Unpack(answer.mid(2));
        // A refusal comes back as text in place of the address, so the caller's comparison fails
        // with the response code and the host's message in its output.
        if (reply.GetBit(39) != "00")
            return "refused " + reply.GetBit(39) + " " + reply.GetBit(62);
        const QByteArray profile = reply.GetBit(62);
        // Two bytes at the front and three at the end of the profile do not belong to its fields:
        // of 105 bytes, the 100 from index 2 to 101 are kept. The field is then picked out of that
        // middle part.
        return GetPipeField(profile.mid(2, profile.size() - 5), 5);
    }

    quint16 httpPort() const { return quint16(sim.ready().value("http").toInt()); }
    QByteArray bannerUrl(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(httpPort()) + path;
    }
    // The entry says what is served: "base64" or "text" for the body, "content_type", and
    // "cut_bytes" for an answer that breaks off. Command and path are inserted last and so win
    // over equal keys in the entry. False means the simulator did not confirm.
    bool serve(const QByteArray &path, const QJsonObject &entry)
    {
        QJsonObject command = entry;
        command.insert("cmd", "http_put");
        command.insert("path", QString::fromLatin1(path));
        return sim.control(command).value("ok").toBool();
    }

private slots:
    // The private home is set up first, so that settings and files used from here on lie there and
    // not in the user's own folders. A failure in this function makes Qt Test skip the test
    // functions.
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home, "exe"));
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        dm = new TDM(this);
        // Answering true reports a started copy, so the restart goes on to the exit hook, which
        // throws instead of ending the test program.
        SetRestartLauncher([this](const QString &, const QStringList &) {
            ++restarts;
            return true;
        });
        SetRestartExit([](int) { throw RestartExited{}; });
        QDesktopServices::setUrlHandler("http", &urls, "open");
        // Shows that the screen file written by main() took effect. On a narrower screen the tests
        // of fitted screens would fail one by one for a reason that is hard to see.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), 1280);
    }

    // The launcher hook captures this object and the URL handler points at its member, so both are
    // taken away before the object goes.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("http");
        SetRestartLauncher({});
        SetRestartExit({});
    }

    void init()
    {
        ResetSharedState();
        clearMenuRegistrations();
        MessageScript::clear();
        restarts = 0;
        urls.urls.clear();
        dm->cliSock->abort();
        // Entries count from 1, and the entry number is the index. Refilling the whole range also
        // undoes a test that pointed an entry elsewhere, as failingSelectionStillOpensTheScreen
        // does with entry 32.
        for (int entry = 1; entry <= ServiceEndpointCount; ++entry)
            ServiceEndpoints[std::size_t(entry)] = sim.endpoint(entry, 5);
    }

    void cleanup()
    {
        // Runs after each test, failed ones included. Destroying the window must leave the global
        // F_MenuUtama null, and a scripted answer still pending means that a message box the test
        // expected did not appear.
        window.reset();
        freeDeferred();
        QCOMPARE(F_MenuUtama, nullptr);
        QCOMPARE(MessageScript::pending(), 0);
    }

    // --- Menu rights ------------------------------------------------------------------------

    void rightsPartReading_data()
    {
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<bool>("zero");
        QTest::newRow("one") << QByteArray("1") << false;
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("zeros") << QByteArray("0000") << true;
        QTest::newRow("empty") << QByteArray() << true;
        // The dots go first and the rest is read as one number: "1.0" becomes "10", which is not
        // zero, while "0.0.0" becomes "000", which is.
        QTest::newRow("dot removed") << QByteArray("1.0") << false;
        QTest::newRow("dotted zero") << QByteArray("0.0.0") << true;
        // A part that is not purely digits counts as zero, whatever ones it holds, and so hides
        // its bar.
        QTest::newRow("letter") << QByteArray("11a11") << true;
        QTest::newRow("blank inside") << QByteArray("1 1") << true;
        // Sixty digits fit no 64-bit integer, which holds at most twenty. A conversion that failed
        // on overflow and gave 0 would hide a bar that has rights.
        QTest::newRow("longer than any integer") << QByteArray(60, '1') << false;
        QTest::newRow("long run ending in one") << QByteArray(40, '0') + "1" << false;
        QTest::newRow("long run of zeros") << QByteArray(40, '0') << true;
        QTest::newRow("sign only") << QByteArray("-") << true;
    }

    void rightsPartReading()
    {
        QFETCH(QByteArray, part);
        QFETCH(bool, zero);
        QCOMPARE(menutable::rightsPartIsZero(part), zero);
    }

    void menuRights_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("transactions");
        QTest::addColumn<BarStates>("bars"); // Tag -> item states, "-" hidden
        QTest::addColumn<bool>("multipaymentEnabled");

        using Bars = BarStates;
        // Part n belongs to the bar with Tag n, and its k-th digit to that bar's k-th item: 1 is
        // enabled, 0 disabled. "11011" for bar 1 gives SSDSS, and the "0" as third part hides bar
        // 3 altogether.
        const QByteArray example = "11011,1111111111111,0,11111111,1111,11111,11,1111,1,11";
        // The utility bar's SPANDUK (its second item) stays disabled: the partner has no
        // picture for it.
        QTest::newRow("example, transactions on")
            << example << true << Bars{{1, "SSDSS"},    {2, "SSSSSSSSSSSSS"}, {3, "-"},
                                       {4, "SDSSSSSS"}, {8, "SSSS"},          {9, ""},
                                       {10, "SS"}}
            << true;
        // With transactions off, the items of bars 1, 2 and 8 are shown but disabled whatever
        // their digits say, and so is the multipayment bar. Bars 4, 5 and 10 still follow their
        // own digits.
        QTest::newRow("example, transactions off")
            << example << false << Bars{{1, "DDDDD"}, {2, "DDDDDDDDDDDDD"}, {4, "SDSSSSSS"},
                                        {5, "SSSS"},  {8, "DDDD"},          {10, "SS"}}
            << false;
        // Read digit by digit: 1 S, 2 H, 0 D, 1 S, 9 H.
        QTest::newRow("digits other than 0 and 1 hide")
            << rights({"12019"}) << true << Bars{{1, "SHDSH"}} << true;
        // Bar 1 has five items and two digits, so three items are hidden. Bar 6 is the opposite
        // case: thirteen digits for five items, with the surplus ignored.
        QTest::newRow("short part hides the rest")
            << rights({"10"}) << true << Bars{{1, "SDHHH"}, {6, "SSSSS"}} << true;
        QTest::newRow("part with a letter hides the bar")
            << rights({"11a11", "1", "1", "1", "1", "1", "1", "x1"}) << true
            << Bars{{1, "-"}, {8, "-"}, {2, "SHHHHHHHHHHHH"}} << true;
        // Whether the bar shows is decided on "1011", without the dot, but the items are read from
        // the text as sent. The dot therefore takes the second item's place and hides it: S, H, D,
        // S, S.
        QTest::newRow("dots removed for the number only")
            << rights({"1.011"}) << true << Bars{{1, "SHDSS"}} << true;
        // The single 1 at the end makes the first part non-zero, so its bar is shown, yet the five
        // items read the leading zeros and are disabled.
        QTest::newRow("very long part does not overflow")
            << rights({QByteArray(40, '0') + "1", QByteArray(80, '1')}) << true
            << Bars{{1, "DDDDD"}, {2, "SSSSSSSSSSSSS"}} << true;
        QTest::newRow("zero parts hide their bars")
            << QByteArray("0,0,0,0,0,0,0,0,0,0") << true
            << Bars{{1, "-"}, {2, "-"}, {3, "-"}, {4, "-"}, {5, "-"},
                    {6, "-"}, {7, "-"}, {8, "-"}, {9, "-"}, {10, "-"}}
            << true;
        // Both "11" and "01" are non-zero, so the bar is shown, but the text is compared as a
        // whole and enables it only for "1". The bar has no items, hence the empty state string.
        QTest::newRow("multipayment needs exactly 1")
            << rights({"1", "1", "1", "1", "1", "1", "1", "1", "11"}) << true << Bars{{9, ""}}
            << false;
        QTest::newRow("multipayment 01 shown, disabled")
            << rights({"1", "1", "1", "1", "1", "1", "1", "1", "01"}) << true << Bars{{9, ""}}
            << false;
        QTest::newRow("design-disabled report items follow the rights")
            << rights({"1", "1", "1011"}) << true << Bars{{3, "SDSS"}} << true;
    }

    void menuRights()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, transactions);
        QFETCH(BarStates, bars);
        QFETCH(bool, multipaymentEnabled);

        TF_MenuUtama *w = makeWindow(false);
        // The globals are set after the window is built because CekMenuUtama reads them when it is
        // called. MenuRightsLoaded starts false, so finding it true proves that the call ran to
        // its end.
        PlnMenuMask = text;
        TransactionsEnabled = transactions;
        MenuRightsLoaded = false;
        w->CekMenuUtama();
        QVERIFY(MenuRightsLoaded);
        QCOMPARE(restarts, 0);
        // Bars a row does not list are not checked; a row names those that matter for its case.
        for (auto it = bars.constBegin(); it != bars.constEnd(); ++it) {
            const QByteArray where = "bar " + QByteArray::number(it.key());
            if (it.value() == "-") {
                QVERIFY2(w->container(it.key())->isHidden(), where.constData());
                continue;
            }
            QVERIFY2(!w->container(it.key())->isHidden(), where.constData());
            QCOMPARE(itemStates(w->bar(it.key())), it.value());
        }
        QCOMPARE(w->mnMultiPayment->isEnabled(), multipaymentEnabled);
    }

    void reportKindRightIsTheCharacterAfterTheReportItems()
    {
        TF_MenuUtama *w = makeWindow(false);
        // The report bar has four items, which use the first four characters. In "00117" the fifth
        // is the 7; "0011" has no fifth, and the second call must replace the old "7" with an
        // empty value instead of leaving it.
        PlnMenuMask = rights({"1", "1", "00117"});
        w->CekMenuUtama();
        QCOMPARE(ReportKindRight, QByteArray("7"));
        PlnMenuMask = rights({"1", "1", "0011"});
        w->CekMenuUtama();
        QCOMPARE(ReportKindRight, QByteArray());
    }

    void reportAndUtilityBarsAreNeverShownByTheRights()
    {
        TF_MenuUtama *w = makeWindow(false);
        // Three containers are hidden by hand and given full rights. The collective bar comes
        // back, while the report and utility bars stay hidden although the states of their items
        // are still brought up to date.
        w->containerLap->hide();
        w->containerUtility->hide();
        w->containerKolektif->hide();
        PlnMenuMask = rights({});
        w->CekMenuUtama();
        QVERIFY(w->containerLap->isHidden());
        QVERIFY(w->containerUtility->isHidden());
        QVERIFY(!w->containerKolektif->isHidden());
        QCOMPARE(itemStates(w->mnUtility), QByteArray("SDSSSSSS")); // SPANDUK: no partner picture
    }

    void tooFewRightsPartsRestart_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("nine parts") << QByteArray("1,1,1,1,1,1,1,1,1");
        QTest::newRow("one part") << QByteArray("11111");
        QTest::newRow("empty") << QByteArray();
    }

    void tooFewRightsPartsRestart()
    {
        QFETCH(QByteArray, text);
        TF_MenuUtama *w = makeWindow(false);
        PlnMenuMask = text;
        // The message box comes before the restart and needs its answer ready in advance, since
        // the call under test does not return until the box is closed.
        MessageScript::queue(MessageButton::OK);
        bool exited = false;
        try {
            w->CekMenuUtama();
        } catch (const RestartExited &) {
            exited = true;
        }
        QVERIFY(exited);
        QCOMPARE(restarts, 1);
        // The flag stays false because the restart leaves CekMenuUtama before the rights count as
        // loaded.
        QVERIFY(!MenuRightsLoaded);
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().code, QByteArray("F02:I-TR"));
        QCOMPARE(MessageScript::last().number, 100);
        QCOMPARE(MessageScript::last().text,
                 QByteArray("SAAT INI APLIKASI ANDA SEDANG DI SETTING SECARA OTOMATIS,MOHON "
                            "TUNGGU SEKITAR 5 MENIT"));
    }

    void depositLabels_data()
    {
        QTest::addColumn<bool>("depositSystem");
        QTest::newRow("deposit system") << true;
        QTest::newRow("no deposit system") << false;
    }

    void depositLabels()
    {
        QFETCH(bool, depositSystem);
        // Shown, unlike in the other rights tests, because the label positions checked at the end
        // depend on the layout.
        TF_MenuUtama *w = makeWindow();
        DepositSystem = depositSystem;
        DepositId = "DS0001";
        DepositAccountNumber = "1234567890";
        // Holds the characters that mean something in rich text, to show that they are escaped
        // when the name is put into the label's markup.
        DepositAccountName = "PT <b>MAJU</b> & CO";
        PlnMenuMask = rights({});
        w->CekMenuUtama();
        if (!depositSystem) {
            QCOMPARE(LowBalanceNotice,
                     QByteArray("PEMBERITAHUAN :\rPlafon Anda sudah mencapai Limit Minimum.\r"
                                "Segera lakukan penyetoran hasil Transaksi Untuk Menambah "
                                "Plafon\r\rTerima Kasih"));
            QVERIFY(w->HTMLabel2->isHidden());
            QVERIFY(w->lblSetoran->isHidden());
            // Without the deposit system the label keeps its design text, which shows that the
            // account data was not filled in behind the hidden label either.
            QCOMPARE(w->HTMLabel2->text(), QString("ID SETOR : XXXXX"));
            return;
        }
        QCOMPARE(LowBalanceNotice,
                 QByteArray("PEMBERITAHUAN :\rPlafon Anda sudah mencapai Limit Minimum.\r"
                            "Segera lakukan penyetoran untuk Menambah Plafon Anda\r\r"
                            "Terima Kasih"));
        QCOMPARE(w->HTMLabel2->text(), QString("<B><FONT color=\"#FFFFFF\">ID SETOR : </FONT><FONT "
                                               "color=\"#FFFF00\">DS0001</FONT> </B>"));
        const QString setoran = w->lblSetoran->text();
        QVERIFY(setoran.contains("1234567890"));
        // The row of zeros and NAMA_REKENING are placeholders in the label's text; neither may be
        // left once number and name are in.
        QVERIFY(!setoran.contains("000000000000000"));
        QVERIFY(!setoran.contains("NAMA_REKENING"));
        // The host's name is shown as text, never as markup.
        QVERIFY(setoran.contains("PT &lt;b&gt;MAJU&lt;/b&gt; &amp; CO"));
        QVERIFY(!w->HTMLabel2->isHidden());
        QVERIFY(!w->lblSetoran->isHidden());
        // QRect::right() is x + width - 1, so adding 1 gives the true edge. The labels are set
        // from the right with gaps of 10: in a caption 1024 wide the first ends at 1014, and the
        // second ends 10 before the first one begins.
        QCOMPARE(w->HTMLabel2->geometry().right() + 1, w->ImCaption->width() - 10);
        QCOMPARE(w->lblSetoran->geometry().right() + 1, w->HTMLabel2->x() - 10);
    }

    // --- Opening screens ------------------------------------------------------------------------

    void actionsSelectTheirEntry_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("item");  // -1: the bar itself
        QTest::addColumn<int>("entry"); // 0: none
        QTest::addColumn<QByteArray>("screen");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("itemTag"); // MenuItemTag afterwards; 99: left as it was

        const auto row = [](const char *name, int bar, int item, int entry, const char *screen,
                            bool footer, bool fit, int itemTag) {
            QTest::newRow(name) << bar << item << entry << QByteArray(screen) << footer << fit
                                << itemTag;
        };
        row("pln postpaid", 1, 0, 1, "Tf_pln_postpaidvx", true, true, 0);
        // Three actions share the class TF_plnprepaidvx and are told apart by MenuItemTag 1, 2 and
        // 3. The other rows of bars 1 and 2 set it to 0, and the bars from 3 on leave it alone,
        // which shows as the 99 set by the test.
        row("pln prepaid, Tag 1", 1, 1, 2, "TF_plnprepaidvx", true, false, 1);
        row("pln nontaglis, Tag 2", 1, 2, 3, "TF_plnprepaidvx", true, false, 2);
        row("pln postpaid detail", 1, 3, 1, "Tf_pln_postpaidvxDetail", true, false, 0);
        row("bayar mudah pln", 1, 4, 0, "Tf_PaymentKolektifPLN", false, true, 0);
        row("asuransi", 2, 0, 32, "Tf_Asuransi", false, false, 0);
        row("multi finance", 2, 1, 9, "Tf_MultiFinance", true, false, 0);
        row("pdam", 2, 2, 0, "Tf_pdam", false, true, 0);
        row("pulsa", 2, 3, 11, "Tf_praindosat", false, false, 0);
        row("televisi", 2, 4, 25, "Tf_Televisi", true, false, 0);
        row("telekomunikasi", 2, 5, 4, "Tf_Telkomunikasi", false, true, 0);
        row("bayar mudah multibill", 2, 6, 0, "Tf_PaymentKolektifMB", false, true, 0);
        row("kereta api", 2, 7, 18, "Tf_kai", false, true, 0);
        row("kereta api seat", 2, 8, 13, "Tf_kaiBaru", false, true, 0);
        row("voucher game", 2, 9, 27, "Tf_VoucherGame", true, false, 0);
        row("pesawat", 2, 10, 26, "Tf_pesawat", false, true, 0);
        row("blank multibiller item, Tag 3", 2, 11, 35, "TF_plnprepaidvx", true, false, 3);
        row("pelunasan", 3, 2, 0, "Tf_LapMultibillerFTP", false, false, 99);
        row("cetak ulang", 4, 0, 0, "TF_cekpelunasan", false, false, 99);
        row("cetak bukti setor", 4, 6, 0, "TF_InputBuktiSetorFtp", false, false, 99);
        row("tiket deposit", 4, 7, 0, "Tf_TiketDeposit", true, false, 99);
        row("kolektif pln", 5, 0, 0, "Tf_Kolektif", false, true, 99);
        row("kolektif multibiller", 5, 1, 0, "Tf_KolektifPDAM", false, true, 99);
        row("kolektif bpjs kes", 5, 2, 0, "Tf_KolektifBPJSKes", false, true, 99);
        row("kolektif bpjs tk", 5, 3, 0, "Tf_KolektifBPPJSTK", false, true, 99);
        row("konfigurasi pp", 6, 0, 0, "Tf_konfigClient", false, false, 99);
        row("niva mobile", 7, 0, 0, "Tf_RegistrasiMobile", true, false, 99);
        row("edit profil", 7, 1, 0, "Tf_EditProfile", true, false, 99);
        row("bpjs kesehatan", 8, 0, 33, "Tf_BPJSKesehatan", false, false, 99);
        row("bpjs ketenagakerjaan", 8, 1, 21, "Tf_BPJSKetenagakerjaan", true, false, 99);
        row("bayar mudah bpjs kes", 8, 2, 0, "Tf_PaymentKolektifBPJSKes", false, true, 99);
        row("bayar mudah bpjs tk", 8, 3, 0, "Tf_PaymentKolektifBPJSTK", false, true, 99);
        row("multipayment bar", 9, -1, 0, "Tf_multipayment", false, true, 99);
        row("tabungan", 10, 0, 36, "Tf_SavingAccount", false, false, 99);
        row("transfer", 10, 1, 36, "Tf_TransferUang", false, false, 99);
    }

    void followUpFormsJoinTheWorkArea()
    {
        // A payment form after its search: placed as the screens are, never fitted.
        TF_MenuUtama *w = makeWindow();
        // The work area becomes its parent and so its owner, which is why the test does not delete
        // it; resetting the window below destroys it too.
        auto *form = new QWidget;
        form->resize(400, 300);
        placeFollowUpForm(form);
        QCOMPARE(form->parentWidget(), static_cast<QWidget *>(w->pUtama));
        QVERIFY(form->isVisible());
        QCOMPARE(form->y(), 2);
        QCOMPARE(form->width(), 400);
        QCOMPARE(TWorkArea::align(form), TWorkArea::Align::None);
        QCOMPARE(form->palette().color(QPalette::Window), workFormColor());
        window.reset();
        // Without a main window it shows by itself.
        QWidget alone;
        placeFollowUpForm(&alone);
        QVERIFY(alone.isVisible());
        QVERIFY(alone.isWindow());
    }

    void actionsSelectTheirEntry()
    {
        QFETCH(int, bar);
        QFETCH(int, item);
        QFETCH(int, entry);
        QFETCH(QByteArray, screen);
        QFETCH(bool, footer);
        QFETCH(bool, fit);
        QFETCH(int, itemTag);

        TF_MenuUtama *w = makeWindow();
        // Each value starts as something the action must change or must leave: the footer hidden,
        // the tag 99, and port 1, which none of the simulator's entries uses. An action without an
        // entry has to leave the port as it was.
        w->pBawah->hide();
        MenuItemTag = 99;
        CurrentHost = "127.0.0.1";
        CurrentPort = "1";
        click(w, bar, item);

        QWidget *form = w->form(screen);
        QVERIFY(form);
        QVERIFY(form->isVisible());
        // QCOMPARE needs the same type on both sides, hence the cast of the panel to QWidget.
        QCOMPARE(form->parentWidget(), static_cast<QWidget *>(w->pUtama));
        QCOMPARE(w->pBawah->isHidden(), !footer);
        QCOMPARE(TWorkArea::align(form) == TWorkArea::Align::Client, fit);
        QCOMPARE(MenuItemTag, itemTag);
        QCOMPARE(TrainMenuFlag, screen == "Tf_kai" || screen == "Tf_kaiBaru");
        QCOMPARE(MessageScript::shown().size(), 0);
        if (entry == 0) {
            QCOMPARE(CurrentPort, QByteArray("1"));
            return;
        }
        QCOMPARE(CurrentPort, QByteArray::number(sim.entryPort(entry)));
        // The next exchange reaches the selected host.
        const int before = int(sim.requests().size());
        QByteArray answer;
        dm->SendToHost(testsupport::echoMessage(), false, false, answer);
        QVERIFY2(answer.startsWith("XX"), answer.constData());
        QVERIFY(sim.waitForRequests(before + 1));
        QCOMPARE(sim.lastRequest().value("entry").toInt(), entry);
    }

    void prepaidEntryFollowsTheItemTag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("entry");
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("2") << 2 << 3;
        QTest::newRow("3") << 3 << 35;
        QTest::newRow("other") << 7 << 0;
    }

    void prepaidEntryFollowsTheItemTag()
    {
        QFETCH(int, tag);
        QFETCH(int, entry);
        TF_MenuUtama *w = makeWindow(false);
        CurrentHost = "127.0.0.1";
        CurrentPort = "1";
        MenuItemTag = tag;
        // Triggered directly, because a click on the menu item would set MenuItemTag itself and
        // replace the value under test. Tag 7 belongs to no entry: the port stays "1", but the
        // screen opens all the same.
        w->action("actPLNPrepaidVX")->trigger();
        QCOMPARE(CurrentPort, entry ? QByteArray::number(sim.entryPort(entry)) : QByteArray("1"));
        QVERIFY(w->form("TF_plnprepaidvx"));
    }

    void failingSelectionStillOpensTheScreen()
    {
        TF_MenuUtama *w = makeWindow();
        // Nothing listens on the closed port, so selecting the host fails with one message box.
        // The screen must open after it, since the failure does not cancel the action.
        ServiceEndpoints[32] = "127.0.0.1:" + QByteArray::number(testsupport::closedPort()) + ":1";
        MessageScript::queue(MessageButton::OK);
        click(w, 2, 0);
        QCOMPARE(MessageScript::shown().size(), 1);
        QVERIFY(w->form("Tf_Asuransi"));
        QVERIFY(w->form("Tf_Asuransi")->isVisible());
    }

    void reopeningFreesTheFirstInstance()
    {
        int made = 0;
        // The factory replaces the default frame and counts its calls. It refers to a local
        // variable, so it may not run after this test; the window is gone by then and init()
        // clears the registrations.
        RegisterWorkForm("actPLNPostpaidVX", [&made](QWidget *parent) {
            ++made;
            auto *form = new TWorkForm(parent, QStringLiteral("PEMBAYARAN REKENING LISTRIK"));
            form->resize(600, 400);
            return form;
        });
        TF_MenuUtama *w = makeWindow();
        click(w, 1, 0);
        QPointer<QWidget> first = w->form("Tf_pln_postpaidvx");
        QVERIFY(first);
        QCOMPARE(made, 1);

        click(w, 1, 0);
        // The old screen is deleted later, not at once, so the queue has to be emptied before the
        // pointer can be expected to be null.
        freeDeferred();
        QCOMPARE(made, 2);
        QVERIFY(first.isNull());
        QPointer<QWidget> second = w->form("Tf_pln_postpaidvx");
        QVERIFY(second);
        QVERIFY(second->isVisible());
        // Direct children only, so that this counts screens in the work area and nothing nested
        // inside them.
        QCOMPARE(w->pUtama->findChildren<TWorkForm *>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    void otherScreensStayAliveHidden()
    {
        TF_MenuUtama *w = makeWindow();
        click(w, 2, 2); // PDAM
        QPointer<QWidget> pdam = w->form("Tf_pdam");
        click(w, 2, 4); // TELEVISI
        // Empties the queue so that a deletion wrongly queued for the PDAM screen would take
        // effect here and show up in the check below.
        freeDeferred();
        QPointer<QWidget> tv = w->form("Tf_Televisi");
        QVERIFY(pdam);
        QVERIFY(pdam->isHidden());
        QVERIFY(tv->isVisible());

        // Closed by its own button: hidden, still alive.
        auto *frame = qobject_cast<TWorkForm *>(tv.data());
        QVERIFY(frame);
        frame->closeButton()->click();
        freeDeferred();
        QVERIFY(tv);
        QVERIFY(tv->isHidden());

        // PDAM again: the old PDAM goes, the closed television screen stays.
        click(w, 2, 2);
        freeDeferred();
        QVERIFY(pdam.isNull());
        QVERIFY(tv);
        QVERIFY(tv->isHidden());
        QVERIFY(w->form("Tf_pdam")->isVisible());
        // The panels the work area keeps are not hidden by opening a screen.
        QVERIFY(!w->pBawah->isHidden());
    }

    void screensSharingAClassShareTheirVariable()
    {
        TF_MenuUtama *w = makeWindow(false);
        // Two different actions, one class. The screen is kept per class, so opening it through
        // the second action frees the instance made by the first, just as reopening through the
        // same action does.
        w->action("actPLNPrepaidVX")->trigger();
        QPointer<QWidget> prepaid = w->form("TF_plnprepaidvx");
        w->action("actPLNNonTaglisVX")->trigger();
        freeDeferred();
        QVERIFY(prepaid.isNull());
        QVERIFY(w->form("TF_plnprepaidvx"));
    }

    void screenIsPlacedInTheWorkArea()
    {
        // The information panel is shown for TMA and HXL only, and the fitted area below is
        // measured from its lower edge.
        PartnerCode = "TMA";
        TF_MenuUtama *w = makeWindow();
        // Not "fit": its own size, top 2, centred in the centre panel, the work colour.
        click(w, 2, 0);
        QWidget *form = w->form("Tf_Asuransi");
        QCOMPARE(form->size(), QSize(684, 524));
        QCOMPARE(form->pos(), QPoint((w->ptengah->width() - 684) / 2, 2));
        QCOMPARE(form->palette().color(QPalette::Window), QColor(0xD6, 0xDF, 0xF7));
        QVERIFY(form->autoFillBackground());
        // A TColor keeps red in its lowest byte: 16244694 is 0xF7DFD6, so red is 0xD6 = 214, green
        // 0xDF = 223 and blue 0xF7 = 247.
        QCOMPARE(colorFromTColor(16244694), QColor(214, 223, 247));

        // "Fit": the area between the information panel and the footer.
        click(w, 2, 1); // multi finance shows the footer
        click(w, 2, 2); // PDAM fills
        QWidget *pdam = w->form("Tf_pdam");
        QVERIFY(!w->pnlInfo->isHidden());
        QVERIFY(!w->pBawah->isHidden());
        QCOMPARE(pdam->geometry(), QRect(0, w->pnlInfo->height(), w->pUtama->width(),
                                         w->pBawah->y() - w->pnlInfo->height()));
        QCOMPARE(w->pnlInfo->geometry().topLeft(), QPoint(0, 0));

        // The footer going away gives the screen the room.
        w->pBawah->hide();
        // QRect::bottom() is y + height - 1, so a screen reaching the lower edge of a work area
        // 600 high has its bottom at 599.
        QCOMPARE(pdam->geometry().bottom(), w->pUtama->height() - 1);
        // A bigger window keeps it filling.
        w->resize(w->width(), w->height() - 100);
        QCoreApplication::processEvents();
        QCOMPARE(pdam->geometry().bottom(), w->pUtama->height() - 1);
    }

    void screenOfAnUnfinishedActionIsAnEmptyFrame()
    {
        TF_MenuUtama *w = makeWindow();
        // init() cleared the registrations, so this action has no factory and gets the plain
        // TWorkForm with its title and close button.
        click(w, 2, 5);
        auto *frame = qobject_cast<TWorkForm *>(w->form("Tf_Telkomunikasi"));
        QVERIFY(frame);
        QCOMPARE(frame->title(), QString("TELEKOMUNIKASI"));
        QCOMPARE(frame->closeButton()->text(), QString("&TUTUP"));
    }

    void registeredCommandsRunAndOthersDoNothing()
    {
        int updates = 0;
        RegisterMenuCommand("acUpdateSistem", [&updates](TF_MenuUtama &) { ++updates; });
        TF_MenuUtama *w = makeWindow(false);
        click(w, 4, 4); // UPDATE SISTEM
        QCOMPARE(updates, 1);
        click(w, 2, 12); // the blank item without an action
        click(w, 3, 0);  // disabled at design
        QCOMPARE(w->pUtama->findChildren<TWorkForm *>().size(), 0);
    }

    void freeingWaitsForAPendingExchange()
    {
        // A screen whose request waits is only hidden; the next opening frees it.
        TF_MenuUtama *w = makeWindow(false);
        click(w, 2, 2);
        QPointer<QWidget> first = w->form("Tf_pdam");
        // The answer from entry 5 is held back 800 ms and the timer fires after 200 ms, so the
        // second opening falls inside the wait in SendToHost. Freeing the first screen at that
        // moment could pull it from under the code still waiting.
        QVERIFY(sim.addFault({{"entry", 5}, {"count", 1}, {"delay_ms", 800}}));
        QTimer::singleShot(200, w, [w] { w->action("actPDAM")->trigger(); });
        dm->SelectHost(sim.endpoint(5, 5));
        QByteArray answer;
        dm->SendToHost(testsupport::echoMessage(), false, false, answer);
        QVERIFY(answer.startsWith("XX"));
        freeDeferred();
        // The deferred deletions have been run, so a screen still alive here was not even queued
        // for deletion during the exchange.
        QVERIFY(first);
        QVERIFY(first->isHidden());
        QVERIFY(w->form("Tf_pdam") != first);

        // Opening a different screen is enough: with no exchange pending any more, the PDAM screen
        // kept back earlier is freed.
        click(w, 2, 4);
        freeDeferred();
        QVERIFY(first.isNull());
        QVERIFY(sim.clearFaults());
    }

    // --- Bars ---------------------------------------------------------------------------------

    void barClickExpandsOnlyItsBar()
    {
        TF_MenuUtama *w = makeWindow(false);
        // LAKU PANDAI starts collapsed so that its later expanding shows a change. The loops run
        // to 9 because the bar with Tag 10 takes no part in the collapsing.
        w->mnLakuPandai->collapse();
        w->mnUtility->header()->click();
        for (int tag = 1; tag <= 9; ++tag)
            QCOMPARE(w->bar(tag)->isCollapsed(), tag != 4);
        // LAKU PANDAI is not among the bars a click collapses.
        w->mnLakuPandai->header()->click();
        QVERIFY(!w->mnLakuPandai->isCollapsed());
        w->mnPLN->header()->click();
        QVERIFY(!w->mnLakuPandai->isCollapsed());
        QVERIFY(!w->mnPLN->isCollapsed());

        // A bar whose Tag was taken away expands nothing.
        w->mnUtility->setTag(0);
        w->mnUtility->header()->click();
        for (int tag = 1; tag <= 9; ++tag)
            QVERIFY(w->bar(tag)->isCollapsed());
    }

    void collapseMenus()
    {
        TF_MenuUtama *w = makeWindow(false);
        w->CollapseMenus(false);
        QVERIFY(!w->pkiri->isEnabled());
        // These bars are closed while the left panel is disabled. The bars with Tags 6, 7, 8 and
        // 10 are left as they are, and the call with true gives the panel back.
        for (int tag : {1, 2, 3, 4, 5, 9})
            QVERIFY(w->bar(tag)->isCollapsed());
        for (int tag : {6, 7, 8, 10})
            QVERIFY(!w->bar(tag)->isCollapsed());
        w->CollapseMenus(true);
        QVERIFY(w->pkiri->isEnabled());
    }

    // --- Creation and configuration mode
    // ----------------------------------------------------------

    void normalCreation()
    {
        // Version and login state are set before the window is built, because the captions and
        // timers checked here are set up during creation.
        VersionText = "1.0.0.1";
        LoggedIn = true;
        TF_MenuUtama *w = makeWindow(false);
        QVERIFY(w->Timer2->isActive());
        QVERIFY(w->timerIdle->isActive());
        QVERIFY(!w->updateMsgInfo->isActive());
        QCOMPARE(w->txtVersi2->text(), QString("KAVO CLIENT v.1.0.0.1"));
        QVERIFY(!w->HTMLabel1->isHidden());
        QCOMPARE(w->HTMLabel1->text(), "<B><FONT color=\"#FFFFFF\">V." +
                                           QString::fromLatin1(ProgramVersion()) + "</FONT></B>");
        QCOMPARE(w->buKeluar->text(), QString("K &E L U A R"));
    }

    void configurationMode()
    {
        LoggedIn = false;
        ConfigurationMode = true;
        TF_MenuUtama *w = makeWindow();
        // Searches all descendants, so a timer added to the window later is covered too; the
        // timer's name appears in the failure text.
        for (const QTimer *timer : w->findChildren<QTimer *>())
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        QCOMPARE(w->txtVersi2->text(), QString("KAVO CLIENT KONFIGURASI"));
        QVERIFY(w->HTMLabel1->isHidden());
        QVERIFY(!w->containerSetting->isHidden());
        // Of the settings bar just the first item is left, the one opening the settings screen.
        // The connection items are hidden.
        QCOMPARE(itemStates(w->mnSetting), QByteArray("SHHHH"));
        for (int tag : {1, 2, 3, 4, 5, 7, 8, 9, 10}) {
            QVERIFY(w->container(tag)->isHidden());
            QVERIFY(!itemStates(w->bar(tag)).contains('S'));
        }
        for (QWidget *hidden :
             {static_cast<QWidget *>(w->panelPlafon), static_cast<QWidget *>(w->pInfoPlafon),
              w->pnlInfo, static_cast<QWidget *>(w->Gauge1)})
            QVERIFY(hidden->isHidden());

        // The rights change nothing here.
        PlnMenuMask = rights({});
        // The flag still turns true, so the rights count as loaded, but full rights must not bring
        // back a bar hidden for this mode.
        MenuRightsLoaded = false;
        w->CekMenuUtama();
        QVERIFY(MenuRightsLoaded);
        QVERIFY(w->containerPLN->isHidden());

        // The settings screen opens in the work area.
        w->mnSetting->item(0)->click();
        QVERIFY(w->form("Tf_konfigClient")->isVisible());

        // Leaving without a login restarts the program, without a question.
        bool exited = false;
        try {
            // With no login there is no logout to confirm: the button goes straight to the restart
            // hooks, and the check on shown messages proves that no box came up.
            w->buKeluar->click();
        } catch (const RestartExited &) {
            exited = true;
        }
        QVERIFY(exited);
        QCOMPARE(restarts, 1);
        QCOMPARE(MessageScript::shown().size(), 0);
    }

    void closingNeedsTheLogoutAnswer()
    {
        TF_MenuUtama *w = makeWindow();
        // While logged in, neither close() nor Escape may close the window; the way out is the
        // button with its logout question.
        LoggedIn = true;
        w->close();
        QVERIFY(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());

        // "&KEMBALI" keeps the window; "&TUTUP" is the logout tests' (it sends "612").
        testsupport::ModalWindow logout("F_Logout");
        // Set up before the click, because the click does not return until the modal logout window
        // has been answered.
        logout.click("buBatal");
        w->buKeluar->click();
        QVERIFY2(logout.wait(), qPrintable(logout.errorString()));
        QVERIFY(!MayClose);
        QVERIFY(w->isVisible());
    }

    void partnerRules_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<bool>("info");
        QTest::addColumn<bool>("balance");
        // TMA and HXL get the information panel with its banner, other partners only the balance
        // fields, and QJV neither.
        QTest::newRow("TMA") << QByteArray("TMA") << true << true;
        QTest::newRow("HXL") << QByteArray("HXL") << true << true;
        QTest::newRow("other") << QByteArray("PQN") << false << true;
        QTest::newRow("QJV") << QByteArray("QJV") << false << false;
    }

    void partnerRules()
    {
        QFETCH(QByteArray, partner);
        QFETCH(bool, info);
        QFETCH(bool, balance);
        PartnerCode = partner;
        TF_MenuUtama *w = makeWindow(false);
        QCOMPARE(!w->pnlInfo->isHidden(), info);
        QCOMPARE(!w->imgBanner->isHidden(), info);
        for (QWidget *part :
             {static_cast<QWidget *>(w->panelPlafon), static_cast<QWidget *>(w->shapePlafon),
              static_cast<QWidget *>(w->lblSisaPlafon), static_cast<QWidget *>(w->txtSisaPlafon),
              static_cast<QWidget *>(w->Ket), static_cast<QWidget *>(w->KetBlok)})
            QCOMPARE(!part->isHidden(), balance);
        if (!balance) {
            // The login shows the panel again; what it holds stays hidden.
            w->panelPlafon->show();
            QVERIFY(w->txtSisaPlafon->isHidden());
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<bool>("stretched");
        QTest::newRow("caption") << "ImCaption" << QSize(1024, 56) << QColor(0x12, 0x2f, 0x6b)
                                 << QColor(0x3b, 0x78, 0xd0) << true;
        QTest::newRow("head") << "imHead1" << QSize(260, 76) << QColor(0xf7, 0xdf, 0xd6)
                              << QColor(0x9d, 0xb6, 0xdf) << false;
        QTest::newRow("head banner") << "imgBanner" << QSize(220, 76) << QColor(0x3b, 0x78, 0xd0)
                                     << QColor(0x12, 0x2f, 0x6b) << false;
        QTest::newRow("TMA banner") << "imgTuma" << QSize(785, 314) << QColor(0xd6, 0x6a, 0x1e)
                                    << QColor(0xf7, 0xc2, 0x4a) << false;
        QTest::newRow("HXL banner") << "imgHXL" << QSize(785, 314) << QColor(0x1e, 0x7a, 0x4f)
                                    << QColor(0x8f, 0xd6, 0x6a) << false;
        QTest::newRow("edition 6 caption")
            << "imgBannerLumo" << QSize(1024, 56) << QColor(0x0b, 0x5a, 0x52)
            << QColor(0x2f, 0xb5, 0x9a) << false;
    }

    // Each picture paints its gradient as designed, takes the room a picture of that size took,
    // and is kept as no picture at all.
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(bool, stretched);
        PartnerCode = "TMA";
        TF_MenuUtama *w = makeWindow();
        auto *picture = w->findChild<QLabel *>(name);
        QVERIFY(picture);
        QVERIFY(picture->pixmap().isNull());
        QCOMPARE(picture->sizeHint(), size);
        // The layout sets the caption's width, so that picture is compared at the size it has. The
        // others are brought to their design size first.
        if (!stretched)
            picture->resize(size);
        QCOMPARE(painted(picture), drawn(picture->size(), {size, from, to}));
    }

    void editionSixTakesTheOtherHeader()
    {
        const GradientDesign lumo{QSize(1024, 56), QColor(0x0b, 0x5a, 0x52),
                                  QColor(0x2f, 0xb5, 0x9a)};
        EditionCode = "6";
        TF_MenuUtama *w = makeWindow();
        QCOMPARE(painted(w->ImCaption), drawn(w->ImCaption->size(), lumo));
        // The header is chosen when a window is built, so the first one keeps its picture after
        // the edition changes. The second is given the same size, so that a difference in the
        // pictures comes from the colours and not from the dimensions.
        EditionCode = "1";
        auto other = std::make_unique<TF_MenuUtama>();
        other->resize(w->size());
        other->show();
        QCoreApplication::processEvents();
        QCOMPARE(other->ImCaption->size(), w->ImCaption->size());
        QVERIFY(painted(other->ImCaption) != drawn(other->ImCaption->size(), lumo));
    }

    // --- Connection items -----------------------------------------------------------------------

    void connectionChoice_data()
    {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= 4; ++n)
            QTest::newRow(qPrintable(QString("KONEKSI %1").arg(n))) << n;
    }

    void connectionChoice()
    {
        QFETCH(int, n);
        ConfigServer1 = "konfig-a.test";
        ConfigServer2 = "konfig-b.test";
        ConfigServer3 = "konfig-c.test";
        ConfigServer4 = "konfig-d.test";
        // Copied before the click, so the expected addresses do not depend on anything the handler
        // may change.
        const QByteArray servers[] = {ConfigServer1, ConfigServer2, ConfigServer3, ConfigServer4};
        TF_MenuUtama *w = makeWindow(false);
        QCOMPARE(w->mnSetting->item(n)->text(), QString("KONEKSI %1").arg(n));
        // The status refresh follows; with no administration server it fails with one box, the
        // exchange's.
        MessageScript::queue(MessageButton::OK);
        w->mnSetting->item(n)->click();
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().label, QByteArray("U03:W-TR:99"));
        // Item 0 of the settings bar opens the settings screen, so the connections are items 1 to
        // 4, but they are stored from 0: KONEKSI 1 is kept as "0". The choice and its server go
        // both to the registry and to the globals in use.
        QCOMPARE(readRegistryString(RegistryPath::ConnectionChoice), QByteArray::number(n - 1));
        QCOMPARE(readRegistryString(RegistryPath::ConfigServerAddress), servers[n - 1]);
        QCOMPARE(ConnectionChoice, QByteArray::number(n - 1));
        QCOMPARE(ConfigServerAddress, servers[n - 1]);
    }

    // --- Partner pictures, pages and the banner
    // ------------------------------------------------------

    void partnerPicture_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QString>("page");
        QTest::newRow("TMA") << QByteArray("TMA") << QString("http://127.0.0.1:9/unduh-a");
        QTest::newRow("HXL") << QByteArray("HXL") << QString("http://127.0.0.1:9/unduh-b");
        QTest::newRow("other") << QByteArray("PQN") << QString();
    }

    void partnerPicture()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QString, page);
        {
            // The inner block ends the QSettings object, which writes the values out before the
            // window is made.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
            settings.setValue("System/DownloadPage1", "http://127.0.0.1:9/unduh-a");
            settings.setValue("System/DownloadPage2", "http://127.0.0.1:9/unduh-b");
        }
        PartnerCode = partner;
        TF_MenuUtama *w = makeWindow();
        // Offered to the partners with a picture, disabled for the others, also once the
        // menu rights have enabled every item of the bar.
        PlnMenuMask = "11111,1111111111122,22112,11111111,1111,11111,11,1111,1,11";
        w->CekMenuUtama();
        QCOMPARE(w->mnUtility->item(1)->isEnabled(), !page.isEmpty());
        QVERIFY(w->mnUtility->item(2)->isEnabled());
        click(w, 4, 1); // SPANDUK
        QCOMPARE(w->mnUtility->item(1)->toolTip(), QString("klik untuk download spanduk"));
        QVERIFY(w->imgIklan->isHidden());
        if (page.isEmpty()) {
            for (QWidget *hidden :
                 {static_cast<QWidget *>(w->imgTuma), static_cast<QWidget *>(w->imgHXL),
                  static_cast<QWidget *>(w->imgDownload), static_cast<QWidget *>(w->imgBanner)})
                QVERIFY(hidden->isHidden());
            return;
        }
        QLabel *picture = partner == "TMA" ? w->imgTuma : w->imgHXL;
        QVERIFY(!picture->isHidden());
        const int width = w->pnlInfo->width();
        // Halves are rounded, not cut: in a panel 1000 wide, (1000 - 785) / 2.0 is 107.5 and gives
        // 108, where integer division would give 107. The download picture follows at 50 + 314 =
        // 364.
        QCOMPARE(picture->geometry(), QRect(qRound((width - 785) / 2.0), 50, 785, 314));
        QVERIFY(!w->imgDownload->isHidden());
        QCOMPARE(w->imgDownload->y(), 50 + 314);
        QCOMPARE(w->imgDownload->x(), qRound((width - w->imgDownload->width()) / 2.0));
        QVERIFY(!w->imgBanner->isHidden());

        QTest::mouseClick(w->imgDownload, Qt::LeftButton);
        QCOMPARE(urls.urls, QList<QUrl>{QUrl(page)});
    }

    void webReport_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QString>("page");
        QTest::newRow("HXL") << QByteArray("HXL")
                             << QString("http://laporan2.loket.invalid/rpt_sa/");
        QTest::newRow("other") << QByteArray("TMA")
                               << QString("http://laporan1.loket.invalid/rpt_sa/");
    }

    void webReport()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QString, page);
        PartnerCode = partner;
        TF_MenuUtama *w = makeWindow(false);
        click(w, 3, 3); // PELUNASAN VIA WEB
        QCOMPARE(urls.urls, QList<QUrl>{QUrl(page)});
        QVERIFY(MessageScript::shown().isEmpty());

        // Where no browser takes the page (the offscreen platform opens none), a box names it.
        QDesktopServices::unsetUrlHandler("http");
        MessageScript::queue(MessageButton::OK);
        click(w, 3, 3);
        QDesktopServices::setUrlHandler("http", &urls, "open");
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().code, QByteArray("F02:I-TR"));
        QCOMPARE(MessageScript::last().text,
                 "HALAMAN TIDAK DAPAT DIBUKA: TIDAK ADA BROWSER.\r\nSilahkan buka alamat ini di "
                 "browser:\r\n" + page.toLatin1());
        // Still the one address from the first click, so the second did not reach the recorder.
        QCOMPARE(urls.urls.size(), 1);
    }

    void banner_data()
    {
        QTest::addColumn<QString>("served"); // picture, text, missing, cut
        QTest::addColumn<QString>("cached"); // none, picture, garbage
        QTest::addColumn<QString>("shown");  // red (served), blue (cached), none
        QTest::newRow("fetched") << "picture"
                                 << "none"
                                 << "red";
        // Red is on the server and blue in the kept file, so the colour shown tells which was
        // used: a readable kept file wins over the server's picture.
        QTest::newRow("kept file used") << "picture"
                                        << "picture"
                                        << "blue";
        QTest::newRow("kept file no picture") << "picture"
                                              << "garbage"
                                              << "red";
        QTest::newRow("not found") << "missing"
                                   << "none"
                                   << "none";
        QTest::newRow("answer no picture") << "text"
                                           << "none"
                                           << "none";
        QTest::newRow("cut off") << "cut"
                                 << "none"
                                 << "none";
        // The kept file is no picture and the new download breaks off, so nothing is shown and the
        // bad file must be gone as well.
        QTest::newRow("cut off, garbage kept") << "cut"
                                               << "garbage"
                                               << "none";
    }

    void banner()
    {
        QFETCH(QString, served);
        QFETCH(QString, cached);
        QFETCH(QString, shown);

        // Each row gets an address of its own, and with it its own kept file, so rows cannot feed
        // each other. "cut off, garbage kept" becomes /banner/cut-off-garbage-kept.jpg. For
        // "missing" nothing is put there.
        const QByteArray path =
            "/banner/" + QByteArray(QTest::currentDataTag()).replace(' ', '-').replace(',', "") +
            ".jpg";
        const QByteArray red = jpegOf(Qt::red);
        if (served == "picture")
            QVERIFY(serve(path, {{"base64", QString::fromLatin1(red.toBase64())}}));
        else if (served == "text")
            QVERIFY(serve(path, {{"text", "<html>maaf</html>"}, {"content_type", "text/html"}}));
        else if (served == "cut")
            QVERIFY(
                serve(path, {{"base64", QString::fromLatin1(red.toBase64())}, {"cut_bytes", 40}}));

        PartnerCode = "TMA";
        BannerImageName = bannerUrl(path);
        const QString file = bannerFileName(BannerImageName);
        QVERIFY(file.startsWith(ExeFolder()));
        // The name is the MD5 of the whole address, so another address means another file and a
        // new download.
        QVERIFY(file.endsWith(QString::fromLatin1(Md5Hex(BannerImageName)) + ".jpg"));
        QFile::remove(file);
        if (cached != "none") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The broken file begins like a GIF but holds no image, so a check of its first bytes
            // alone would accept it.
            f.write(cached == "picture" ? jpegOf(Qt::blue) : QByteArray("GIF89a broken"));
        }

        // Address and kept file must be in place by now, because the window gets its banner while
        // it is being made and shown.
        TF_MenuUtama *w = makeWindow();
        QCOMPARE(w->imgIklan->geometry(),
                 QRect(qRound((w->pnlInfo->width() - 785) / 2.0), 50, 785, 314));
        QVERIFY(!w->imgIklan->isHidden());
        QVERIFY(w->pnlInfo->rect().contains(w->imgIklan->geometry()));
        const QPixmap picture = w->imgIklan->pixmap();
        if (shown == "none") {
            QVERIFY(picture.isNull());
            // What could not be read as a picture must not stay on disk, or the next start would
            // find it as the kept file.
            QVERIFY(!QFile::exists(file));
            return;
        }
        QVERIFY(!picture.isNull());
        // One pixel from the middle is enough for a plain picture. The limits of 200 and 60 leave
        // room for JPEG loss and still keep red and blue apart.
        const QColor centre =
            picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
        if (shown == "red")
            QVERIFY2(centre.red() > 200 && centre.blue() < 60, qPrintable(centre.name()));
        else
            QVERIFY2(centre.blue() > 200 && centre.red() < 60, qPrintable(centre.name()));
        QImage kept;
        QVERIFY(kept.load(file));
    }

    void noBannerAddressNoFile()
    {
        PartnerCode = "HXL";
        BannerImageName.clear();
        // The rows of banner() leave their files in this folder. Without clearing them the empty
        // listing at the end would say nothing about this window.
        for (const QString &name : QDir(ExeFolder()).entryList({"*.jpg"}, QDir::Files))
            QFile::remove(ExeFolder() + name);
        TF_MenuUtama *w = makeWindow();
        QVERIFY(!w->imgIklan->isHidden());
        QVERIFY(w->imgIklan->pixmap().isNull());
        QCOMPARE(QDir(ExeFolder()).entryList({"*.jpg"}, QDir::Files), QStringList());
    }

    void demoLoginPointsAtTheDemoBanner()
    {
        // A simulator of its own, apart from the shared one, so the login meets the demo data as
        // it is at the start.
        SimFixture demo;
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        const QByteArray url = demoLogin(demo);
        QCOMPARE(url, "http://127.0.0.1:" + QByteArray::number(demo.ready().value("http").toInt()) +
                          "/banner/demo.jpg");
        const QString file = home.filePath("demo.jpg");
        QVERIFY(dm->DownloadHttpFile(url, file));
        QImage picture;
        QVERIFY(picture.load(file));
        // The size of the banner label, so the demo picture fits it without scaling.
        QCOMPARE(picture.size(), QSize(785, 314));
    }

    // --- Screenshot -------------------------------------------------------------------------

    void screenshotOfDemoLogin()
    {
        const QString target = qEnvironmentVariable("LOKET_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("LOKET_SCREENSHOT not set");
        // What the demo world's login gives, with its banner served by the simulator.
        SimFixture demo;
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        BannerImageName = demoLogin(demo);
        LoggedIn = true;
        // Replaces the partner code that demoLogin() set, because the panel holding the banner is
        // shown for TMA and HXL only.
        PartnerCode = "TMA";
        PaymentPointId = "LKT00001";
        TerminalId = "LKT00101";
        UserId = "KASIR01";
        LocationName = "LOKET DEMO SUKAMAJU";
        VersionText = ProgramVersion();
        DepositSystem = true;
        DepositId = "DS2403150001";
        DepositAccountNumber = "1234567890";
        DepositAccountName = "PT LOKET DEMO";
        TransactionsEnabled = true;
        // The third part gives the report bar two disabled and two enabled items, with its fifth
        // character as the report kind. The parts not given are filled with ones.
        PlnMenuMask = rights({"11111", "1111111111111", "00111"});
        // A kept file would be used in place of a download, so it is removed to make the picture
        // come from the simulator.
        QFile::remove(bannerFileName(BannerImageName));

        TF_MenuUtama *w = makeWindow();
        w->CekMenuUtama();
        w->CollapseMenus(true);
        w->mnPLN->header()->click();
        w->txtSisaPlafon->setText("2.500.000");
        w->Ket->clear();
        w->txtTgl->setText("TGL :15-03-2024 (10:20:30) | PETUGAS: KASIR01 | PP : [ LKT00001-LOKET "
                           ": LKT00101 ] LOKET DEMO SUKAMAJU | SISTEM DEPOSIT KONEKSI:1");
        w->txtMsgInfo->setHtml("<b>Selamat datang di loket demo.</b>");
        w->Gauge1->hide();
        QTest::qWait(100); // the bars' new heights reach the scroll box
        QVERIFY(!w->imgIklan->pixmap().isNull());
        QVERIFY(w->grab().save(target));
    }
};

int main(int argc, char *argv[])
{
    // A desktop wider than 800 pixels, where screens marked "fit" fill the work area.
    QTemporaryDir screens;
    QFile config(screens.filePath("screens.json"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": 1280, "height": 800,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing writes the text out; the platform plugin reads the file when the application object
    // is built.
    config.close();
    // Has to be set before QApplication is constructed, since that is when Qt picks its platform.
    // It overrides a value given from outside, so the tests run offscreen at this size in any
    // environment.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    // Made after the application and destroyed before it, because the widgets the test object may
    // still hold need a living QApplication.
    TestMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menu.moc"
