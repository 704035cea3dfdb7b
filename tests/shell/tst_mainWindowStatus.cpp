// The main window's own work against loket-sim: the first filling and the status refresh
// ("501", "504", the connection profile, "500", "200"), the blocking and deposit-slip checks,
// the information ticker, the status line and the balance labels.

#include "shell/menuBar.h"
#include "shell/menuTable.h"
#include "platform/registry.h"
#include "shell/registrySettings.h"
#include "shell/u_LoginUSER.h"
#include "shell/u_MenuUtama.h"
#include "transaction/hostAnswer.h"

#include "common/uSharedState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include "cashierFixture.h"
#include "testSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>
#include <optional>

namespace
{

using testsupport::FixedNow;

// Thrown by the restart-exit hook in place of ending the process. It unwinds out of the window's
// code, so nothing after the restart runs, and the case that expects a restart catches it.
struct RestartExited {
};

QByteArray field(const QJsonObject &request, int n)
{
    return SimFixture::field(request, n);
}

// The point's keys of the demo world's first payment point.
void setPointKeys(QJsonObject &world, const QJsonObject &keys)
{
    // Qt's JSON getters return copies, so editing the point alone would not change the world. The
    // point has to go back into the array, and the array back into the world.
    QJsonArray points = world.value("payment_points").toArray();
    QJsonObject point = points.first().toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        point.insert(it.key(), it.value());
    points[0] = point;
    world.insert("payment_points", points);
}

// What the window sent since a mark: "501", "504", "config", ... in order.
QByteArrayList sentCodes(const QList<QJsonObject> &requests)
{
    QByteArrayList codes;
    // The role is tested before the message type, so a profile fetch appears as "config" and an
    // 0800 message as its field 70. Requests of any other kind are left out, so the list does not
    // prove that nothing else was sent.
    for (const QJsonObject &request : requests) {
        if (request.value("role").toString() == "config")
            codes.append("config");
        else if (request.value("mti").toString() == "0800")
            codes.append(field(request, 70));
    }
    return codes;
}

// The program log's lines of this run.
QByteArray programLog()
{
    QByteArray text;
    const QDir folder(LoggingFolder());
    const QString base = programLogBaseName(ExeFileName());
    // The wildcard can match several files, and their contents are joined in the order listed. A
    // file that cannot be opened is skipped.
    for (const QString &name : folder.entryList({base + "_*.log"}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

// Each item of a bar as S (shown, enabled), D (shown, disabled) or H (hidden).
QByteArray itemStates(TMenuBar *bar)
{
    QByteArray states;
    for (int i = 0; i < bar->itemCount(); ++i) {
        const TMenuBarItem *item = bar->item(i);
        // Hidden is tested first, so a hidden item gives H even when it is disabled as well.
        // isHidden() also works in a window that was never shown, where isVisible() would be false
        // for each item.
        states += item->isHidden() ? 'H' : item->isEnabled() ? 'S' : 'D';
    }
    return states;
}

// Set as the terminal identity by loggedIn() and expected back in field 48 of "501".
constexpr char Identity[] = "0123456789ABCDEF0123456789ABCDEF";
// The texts are compared whole, so the leading blanks and the \r\n breaks are part of what is
// checked.
constexpr char BlockedText[] =
    " Loket sedang DIBLOKIR !!\r\n Silahkan menyelesaikan\r\n kekurangan setor PP anda.";
constexpr char LockedText[] = " Loket TERKUNCI, karena\r\n gagal proses info server.\r\n "
                              "[Hubungi petugas OPERATOR]";

} // namespace

// Each case starts from init(), which brings up the fixture and the login globals, and ends in
// cleanup(), which drops the window first. A case gets its window from show(), which runs the
// first filling, or from make(), which leaves it idle so that one method can be called alone.
// Results are read from the widgets, the shared globals, the requests the simulator recorded after
// fx.mark(), and the boxes that MessageScript collected. Answers to expected boxes must be queued
// before the call that raises them.
class TestMainWindowStatus : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that on destruction the window goes first and the fixture
    // outlives it.
    testsupport::CashierFixture fx;
    std::unique_ptr<TF_MenuUtama> window;
    // Counted by the launcher hook and set back to 0 before each case.
    int restarts = 0;
    bool worldChanged = false; // the next case starts a simulator of the demo world again

    // The login state a demo login leaves, as far as the window reads it.
    static void loggedIn()
    {
        // These are globals, so init() calls this after starting the fixture, and the cases that
        // start it again with a changed world repeat the call. "1|5" makes the slip check due and
        // gives the ticker five minutes.
        LoggedIn = true;
        TerminalIdentityCode = Identity;
        BlockState = "0";
        SlipPrintSettings = "1|5";
        OperatorName = "OPERATOR";
    }

    // Shown: the first filling runs once the window is on screen.
    TF_MenuUtama *show()
    {
        // show() alone returns before queued work has run; processEvents() gives the first filling
        // its turn before the case looks at the window.
        window = std::make_unique<TF_MenuUtama>();
        window->show();
        QCoreApplication::processEvents();
        return window.get();
    }

    TF_MenuUtama *make()
    {
        // Without show() the first filling does not start, so the requests after a mark come from
        // the method under test alone.
        window = std::make_unique<TF_MenuUtama>();
        return window.get();
    }

    bool fault(const QByteArray &code, const QJsonObject &effect)
    {
        // The effect says what goes wrong; the three keys added here select the admin message it
        // applies to. They go in last, so they win over equal names in the effect. The result
        // tells whether the simulator took the fault, so callers check it.
        QJsonObject fault = effect;
        fault.insert("role", "admin");
        fault.insert("mti", "0800");
        fault.insert("code", QString::fromLatin1(code));
        return fx.sim->addFault(fault);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        // The launcher starts no process: it counts the attempt and reports success, so the
        // program goes on to its exit step.
        SetRestartLauncher([this](const QString &, const QStringList &) {
            ++restarts;
            return true;
        });
        // A hook that returned would let the window's code run on after the restart, which the
        // real exit never does.
        SetRestartExit([](int) { throw RestartExited{}; });
    }

    void cleanupTestCase()
    {
        // The launcher captures this, so the hooks are emptied before the test object goes away.
        SetRestartLauncher({});
        SetRestartExit({});
    }

    void init()
    {
        restarts = 0;
        // The running simulator is kept unless the case before changed its world. The flag is
        // cleared only after a successful start, so after a failed one the next case asks for a
        // fresh simulator again.
        QVERIFY2(fx.start({.keepSimulator = !worldChanged}), qPrintable(fx.errorString()));
        worldChanged = false;
        loggedIn();
    }

    void cleanup()
    {
        // The window is destroyed while the fixture it talks to is still up.
        window.reset();
        // An answer left in the queue means that a box the case expected never came up.
        QCOMPARE(MessageScript::pending(), 0);
        fx.finish(false);
    }

    // --- The main road ----------------------------------------------------------------------

    void firstFillingAsksInOrderAndShowsTheAnswers()
    {
        // Plays the host of the picture in the information text: if the text browser fetched the
        // picture, a connection would be pending here.
        QTcpServer pictures;
        QVERIFY(pictures.listen(QHostAddress::LocalHost));
        const QByteArray html = "<b>Selamat datang</b><img src=\"http://127.0.0.1:" +
                                QByteArray::number(pictures.serverPort()) + "/x\">";
        // The simulator's clock leads the program clock by an hour; LAKU PANDAI is taken away and
        // ASURANSI disabled by the rights.
        QVERIFY(fault("504", {{"set_fields", QJsonObject{{"62", QString::fromLatin1(html)}}}}));
        // Field 62 is cut at "|" into date, time, product masks joined by "#", the slip deadline
        // and the menu rights.
        QVERIFY(fault("501",
                      {{"set_fields", QJsonObject{{"62", "2024-03-15|11:20:30|1#1#1#1#1#1|15032024|"
                                                         "11111,0111111111111,11111,11111111,1111,"
                                                         "11111,11,1111,1,0"}}}}));
        SetProgramClockForTest(FixedNow.addSecs(-3600));
        const int mark = fx.mark();
        TF_MenuUtama *w = show();

        // The order matters as well as the set: status, information text, connection profile,
        // deposit id, balance.
        const QList<QJsonObject> sent = fx.requests(mark);
        QCOMPARE(sentCodes(sent), QByteArrayList({"501", "504", "config", "500", "200"}));
        QCOMPARE(field(sent[0], 48), QByteArray(Identity));
        QCOMPARE(field(sent[1], 48), QByteArray("||"));
        QCOMPARE(field(sent[3], 48), QByteArray("."));

        // The clock was set to 09:20:30 and the answer says 11:20:30. FixedNow is 10:20:30, so an
        // hour past it can only come from the "501" answer.
        QCOMPARE(ProgramNow(), FixedNow.addSecs(3600));
        QVERIFY(w->containerlakuPandai->isHidden());
        QCOMPARE(itemStates(w->mnMultibil).left(3), QByteArray("DSS"));
        // An image leaves an object replacement character in the plain text; it is removed so that
        // only the words are compared.
        QCOMPARE(w->txtMsgInfo->toPlainText().remove(QChar::ObjectReplacementCharacter),
                 QString("Selamat datang"));
        // A fetch would connect asynchronously, so the event loop gets a moment before the absence
        // of a connection counts.
        QTest::qWait(50);
        QVERIFY(!pictures.hasPendingConnections());
        QCOMPARE(w->txtSisaPlafon->text(), QString("2.500.000"));
        QVERIFY(w->pkiri->isEnabled());
        // The progress bar is hidden and the left column enabled only once the refresh has run to
        // its end.
        QVERIFY(w->Gauge1->isHidden());
        QVERIFY(TransactionsEnabled);
        QCOMPARE(MessageScript::shown().size(), 0);
    }

    void demoRightsHideTheBlankItems()
    {
        TF_MenuUtama *w = show();
        QCOMPARE(itemStates(w->mnLaporan), QByteArray("HHSS"));
        QVERIFY(itemStates(w->mnMultibil).endsWith("HH"));
        // Both paid-bill reports: the daily list is reachable too.
        QCOMPARE(ReportKindRight, QByteArray("2"));
        // A hidden item takes no room: the bar is as tall as its two shown items.
        w->mnLaporan->expand();
        // adjustSize() brings the height up to date before each reading, so the two heights differ
        // by item 0 alone.
        w->mnLaporan->adjustSize();
        const int shown = w->mnLaporan->height();
        w->mnLaporan->item(0)->show();
        w->mnLaporan->adjustSize();
        QVERIFY(w->mnLaporan->height() > shown);
    }

    void worldKeysReachTheWindow()
    {
        // Set before the start, so that the next case gets the demo world back even if this one
        // stops early.
        worldChanged = true;
        // init() has already started the demo world; this starts again with the point's keys
        // replaced, which shows that the window takes its values from the answers.
        QVERIFY2(fx.start({.change =
                               [](QJsonObject &world) {
                                   setPointKeys(world, {{"product_masks",
                                                         QJsonArray{"0", "1", "0", "1", "0", "11"}},
                                                        {"slip_deadline", "20032024"},
                                                        {"menu_rights", "0,1,1,1,1,1,1,1,1,0"},
                                                        {"info_text", "<i>Info</i>"},
                                                        {"slip_due_amount", 75000},
                                                        {"deposit_id", "DS77"}});
                               }}),
                 qPrintable(fx.errorString()));
        loggedIn();
        TF_MenuUtama *w = show();
        // The six masks joined: 0, 1, 0, 1, 0 and 11 give "0101011". A mask may be longer than one
        // digit.
        QCOMPARE(MultifinanceMask + PdamMask + PayTvMask + TelecomMask + GameVoucherMask +
                     InsuranceMask,
                 QByteArray("0101011"));
        QCOMPARE(ServerDateText, QByteArray("20032024"));
        QCOMPARE(PlnMenuMask, QByteArray("0,1,1,1,1,1,1,1,1,0"));
        // The rights string begins with 0, and the whole PLN group is gone.
        QVERIFY(w->containerPLN->isHidden());
        QCOMPARE(w->txtMsgInfo->toPlainText(), QString("Info"));
        QCOMPARE(DepositId, QByteArray("DS77"));
        QCOMPARE(w->KetBlok->text(), QString(" ")); // due, but not a partner that must print first
        QCOMPARE(MessageScript::shown().size(), 0);
    }

    void refreshAgainFromTheMenu_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::newRow("REFRESH") << QByteArray("acRefreshBlokPP");
        QTest::newRow("KONEKSI 2") << QByteArray("actKoneksi2");
    }

    void refreshAgainFromTheMenu()
    {
        QFETCH(QByteArray, action);
        // The second connection needs an address of its own; the loopback address leads it to the
        // same simulator.
        ConfigServer2 = "127.0.0.1";
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        w->runAction(action);
        // Both menu actions must go through the complete refresh, not a part of it.
        QCOMPARE(sentCodes(fx.requests(mark)),
                 QByteArrayList({"501", "504", "config", "500", "200"}));
        QCOMPARE(MessageScript::shown().size(), 0);
        // The UTILITY bar still expands.
        w->mnUtility->header()->click();
        QVERIFY(!w->mnUtility->isCollapsed());
    }

    // A connection whose profile cannot be fetched leaves every endpoint as it was: the status
    // line and the stored choice keep the connection in effect.
    void failedConnectionLeavesTheOneInEffect()
    {
        ConfigServer4 = "127.0.0.1";
        // The choice is stored counting from 0 and shown counting from 1: "0" appears as KONEKSI:1
        // and "3" as KONEKSI:4.
        writeRegistryString(RegistryPath::ConnectionChoice, "0");
        ConnectionChoice = "0";
        const QByteArray before = ConnectionChoice;
        TF_MenuUtama *w = make();
        // Requests for the profile stay unanswered until clearFaults() below, which makes the same
        // action succeed the second time.
        QVERIFY(fx.sim->addFault({{"role", "config"}, {"no_answer", true}}));
        MessageScript::queue(MessageButton::OK);
        w->runAction("actKoneksi4");
        QVERIFY2(MessageScript::last().text.contains("Koneksi Ke S/W Mengalami Gangguan."),
                 MessageScript::last().text.constData());
        // The status line is rebuilt on the timer's tick; calling the tick by hand avoids waiting
        // for it.
        w->Timer2Timer();
        QVERIFY2(w->txtTgl->text().endsWith(" KONEKSI:1"), qPrintable(w->txtTgl->text()));
        QCOMPARE(ConnectionChoice, before);
        QCOMPARE(readRegistryString(RegistryPath::ConnectionChoice), before);

        // A connection that answers is taken.
        QVERIFY(fx.sim->clearFaults());
        w->runAction("actKoneksi4");
        w->Timer2Timer();
        QVERIFY2(w->txtTgl->text().endsWith(" KONEKSI:4"), qPrintable(w->txtTgl->text()));
        // On success the choice is also written to the registry, where the failed attempt had left
        // "0".
        QCOMPARE(readRegistryString(RegistryPath::ConnectionChoice), QByteArray("3"));
    }

    void statusLineOfTheDemoCashier()
    {
        TF_MenuUtama *w = make();
        w->Timer2Timer();
        QCOMPARE(w->txtTgl->text(),
                 QString("TGL :15-03-2024 (10:20:30) | PETUGAS: KASIR01 | PP : [ LKT00001-LOKET : "
                         "LKT00101 ] LOKET DEMO SUKAMAJU  KONEKSI:1"));
        // The deposit note is inserted between the point's name and the connection, and choice "2"
        // reads as KONEKSI:3.
        DepositSystem = true;
        ConnectionChoice = "2";
        w->Timer2Timer();
        QVERIFY(w->txtTgl->text().endsWith("LOKET DEMO SUKAMAJU | SISTEM DEPOSIT KONEKSI:3"));
    }

    void balanceLabelsFollowTheStoredValues()
    {
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        DepositBalance = currencyFromRupiah(1250000);
        LowBalance = true;
        LowBalanceNotice = "PEMBERITAHUAN";
        // Ticks 1 to 59 must leave the label at 0 although the stored balance has changed; the
        // 60th copies it and sets the counter back to 0.
        for (int tick = 1; tick < 60; ++tick)
            w->Timer2Timer();
        QCOMPARE(w->txtSisaPlafon->text(), QString("0"));
        w->Timer2Timer(); // the 60th
        QCOMPARE(w->txtSisaPlafon->text(), QString("1.250.000"));
        QVERIFY(!w->pInfoPlafon->isHidden());
        QCOMPARE(w->txtInfoPlafon->text(), QString("PEMBERITAHUAN"));
        QCOMPARE(w->StatusTicks, 0);
        // The sixty ticks show stored values only and ask the server for nothing.
        QCOMPARE(fx.requests(mark).size(), 0);

        // A balance answer, whoever asked, is shown at once.
        fx.dm->RefreshBalance();
        // The simulator's balance replaces the 1.250.000 set above, without waiting for a 60th
        // tick, and the low-balance panel goes away.
        QCOMPARE(w->txtSisaPlafon->text(), QString("2.500.000"));
        QVERIFY(w->pInfoPlafon->isHidden());
        w->labelInfoPlafonClick();
        // One request from RefreshBalance() and one from the click on the label.
        QCOMPARE(fx.management("200", mark).size(), 2);
    }

    void noTimerInConfigurationMode()
    {
        // Not logged in and in configuration mode, neither the shown window nor a direct slip
        // check may start a timer, although "1|5" would otherwise give the ticker five minutes.
        LoggedIn = false;
        ConfigurationMode = true;
        SlipPrintSettings = "1|5";
        TF_MenuUtama *w = show();
        w->proses_cek_blokir("cetak_bs", "2024-03-15");
        // findChildren() searches the whole tree, so timers owned by child widgets are covered
        // too.
        for (const QTimer *timer : w->findChildren<QTimer *>())
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    }

    // --- The status answer ------------------------------------------------------------------

    void statusAnswer_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<QJsonObject>("setFields");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QDateTime>("clock");
        QTest::addColumn<QByteArray>("masks");
        QTest::addColumn<QByteArray>("deadline");

        // Appended after the first rights group, so each row spells out only the parts it varies.
        const QByteArray rights = ",1111,1111,1111,1111,1111,1111,1111,1,1111";
        QTest::newRow("all five items")
            << QByteArray("2024-03-15|08:00:05|0#1#0#1#0#1|16032024|1111" + rights) << QJsonObject()
            << true << QDateTime(QDate(2024, 3, 15), QTime(8, 0, 5)) << QByteArray("010101")
            << QByteArray("16032024");
        // Only two masks arrive: the first two are overwritten with 0 and the other four keep the
        // K that the test put there.
        QTest::newRow("short masks keep the others")
            << QByteArray("2024-03-15|10:20:30|0#0|16032024|1111" + rights) << QJsonObject() << true
            << FixedNow << QByteArray("00KKKK") << QByteArray("16032024");
        // 30 February does not exist, so the clock stays where the test set it, a minute before
        // FixedNow. The masks and the deadline of the same answer are still taken.
        QTest::newRow("bad date keeps the clock")
            << QByteArray("2024-02-30|10:20:30|0#0#0#0#0#0|01032024|1111" + rights) << QJsonObject()
            << true << FixedNow.addSecs(-60) << QByteArray("000000") << QByteArray("01032024");
        QTest::newRow("time out of range keeps the clock")
            << QByteArray("2024-03-15|99:99:99|0#0#0#0#0#0|01032024|1111" + rights) << QJsonObject()
            << true << FixedNow.addSecs(-60) << QByteArray("000000") << QByteArray("01032024");
        // An answer with a foreign field 42 or 45 is refused as a whole: the clock, the masks and
        // the deadline all keep their marks.
        QTest::newRow("wrong field 42")
            << QByteArray() << QJsonObject{{"42", "LKT99999"}} << false << FixedNow.addSecs(-60)
            << QByteArray("KKKKKK") << QByteArray("KEPT");
        QTest::newRow("wrong field 45")
            << QByteArray() << QJsonObject{{"45", "000000"}} << false << FixedNow.addSecs(-60)
            << QByteArray("KKKKKK") << QByteArray("KEPT");
    }

    void statusAnswer()
    {
        QFETCH(QByteArray, field62);
        QFETCH(QJsonObject, setFields);
        QFETCH(bool, accepted);
        QFETCH(QDateTime, clock);
        QFETCH(QByteArray, masks);
        QFETCH(QByteArray, deadline);

        // Only rows that bring a text replace field 62; the refused rows change just the field
        // they name.
        if (!field62.isEmpty())
            setFields.insert("62", QString::fromLatin1(field62));
        QVERIFY(fault("501", {{"set_fields", setFields}}));
        // A minute off, so that a clock taken from the answer can be told from one left alone.
        SetProgramClockForTest(FixedNow.addSecs(-60));
        // Marks that no answer here contains, so an untouched mask shows up as K.
        for (QByteArray *mask : {&MultifinanceMask, &PdamMask, &PayTvMask, &TelecomMask,
                                 &GameVoucherMask, &InsuranceMask})
            *mask = "K";
        ServerDateText = "KEPT";
        PlnMenuMask = "KEPT";
        if (!accepted)
            MessageScript::queue(MessageButton::OK);
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        w->acRefreshBlokPPExecute();

        QCOMPARE(ProgramNow(), clock);
        QCOMPARE(MultifinanceMask + PdamMask + PayTvMask + TelecomMask + GameVoucherMask +
                     InsuranceMask,
                 masks);
        QCOMPARE(ServerDateText, deadline);
        // The progress bar must not stay behind after a refusal either.
        QVERIFY(w->Gauge1->isHidden());
        if (accepted) {
            QCOMPARE(MessageScript::shown().size(), 0);
            // The balance request is the last step, so its presence shows that the refresh ran
            // through.
            QCOMPARE(sentCodes(fx.requests(mark)).last(), QByteArray("200"));
            QVERIFY(w->pkiri->isEnabled());
        } else {
            QCOMPARE(MessageScript::last().label, QByteArray("F02:I-TR:10"));
            QCOMPARE(MessageScript::last().text, QByteArray("  GAGAL MEMPROSES RESPONSE  "));
            QCOMPARE(PlnMenuMask, QByteArray("KEPT"));
            // After a refused status answer the refresh stops: no information text, profile,
            // deposit id or balance is asked for.
            QCOMPARE(sentCodes(fx.requests(mark)), QByteArrayList({"501"}));
        }
    }

    void statusWithoutTheRightsPartRestarts()
    {
        // Four parts instead of five: the menu rights are missing, and this ends in a restart
        // where a wrong field 42 ends only in a box.
        QVERIFY(fault("501", {{"set_fields",
                               QJsonObject{{"62", "2024-03-15|10:20:30|1#1#1#1#1#1|15032024"}}}}));
        MessageScript::queue(MessageButton::OK);
        TF_MenuUtama *w = make();
        bool exited = false;
        // The exit hook's exception passes through the window's method and is caught here; without
        // the catch it would end the test run.
        try {
            w->acRefreshBlokPPExecute();
        } catch (const RestartExited &) {
            exited = true;
        }
        QVERIFY(exited);
        // One launch for one bad answer.
        QCOMPARE(restarts, 1);
        QCOMPARE(MessageScript::last().label, QByteArray("F02:I-TR:10"));
    }

    // --- Blocking ---------------------------------------------------------------------------

    void blockCheck_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("goesOn");

        // goesOn is the return value. States 1 and 2 block the counter, yet the refresh goes on;
        // any state other than 0, 1 or 2, the empty one included, locks it and ends the refresh.
        QTest::newRow("0") << QByteArray("0") << QString() << false << true;
        QTest::newRow("1") << QByteArray("1") << QString(BlockedText) << true << true;
        QTest::newRow("2") << QByteArray("2") << QString(BlockedText) << true << true;
        QTest::newRow("x") << QByteArray("x") << QString(LockedText) << true << false;
        QTest::newRow("empty") << QByteArray() << QString(LockedText) << true << false;
    }

    void blockCheck()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, text);
        QFETCH(bool, blocked);
        QFETCH(bool, goesOn);

        BlockState = state;
        TF_MenuUtama *w = make();
        w->Gauge1->hide(); // as a refresh before left it
        // With an old text in place, state 0 shows that the label is really cleared and not just
        // never filled.
        w->KetBlok->setText("OLD");
        QCOMPARE(w->proses_cek_blokir("blok_pp", "2024-03-15"), goesOn);
        QCOMPARE(w->KetBlok->text(), text);
        QCOMPARE(CounterBlocked, blocked);
        // Being blocked and being able to sell are two globals that must stay opposite here.
        QCOMPARE(TransactionsEnabled, !blocked);

        // In a refresh the menu reflects it; an unknown state leaves the column disabled.
        w->acRefreshBlokPPExecute();
        QCOMPARE(w->pkiri->isEnabled(), goesOn);
        if (state == "2") {
            // In state 2 the items stay on show but disabled, so no transaction bar may contain an
            // S.
            QCOMPARE(itemStates(w->mnPLN), QByteArray("DDDDD"));
            QVERIFY(!itemStates(w->mnBPJS).contains('S'));
            QVERIFY(!itemStates(w->mnMultibil).contains('S'));
            // The utility bar is no transaction bar: all of it but SPANDUK (the partner has no
            // picture for it).
            QCOMPARE(itemStates(w->mnUtility), QByteArray("SDSSSSSS"));
            QVERIFY(!itemStates(w->mnKolektif).contains('D'));
        }
    }

    void unknownBlockStateAfterLoginSellsNothing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("unknown") << QString("x");
        QTest::newRow("empty") << QString();
    }

    // Through the login: the profile's block state reaches the first filling, which leaves the
    // left column disabled, so no screen opens and nothing is sent.
    void unknownBlockStateAfterLoginSellsNothing()
    {
        QFETCH(QString, state);
        worldChanged = true;
        QVERIFY2(fx.start({.change =
                               [state](QJsonObject &world) {
                                   // Item 17 of the login profile carries the block state; it is
                                   // the value compared with BlockState below.
                                   setPointKeys(world, {{"login_profile", QJsonObject{{"17", state}}}});
                               }}),
                 qPrintable(fx.errorString()));
        // The login answer's profile, stored as the login form stores it.
        QByteArray answer;
        // The login is sent directly, without the form, and its field 62 then goes through the
        // same two functions that split and store the profile.
        DM->SendLogin(testsupport::CashierFixture::loginText(), answer);
        THostAnswer login(answer);
        QCOMPARE(login.field(39), QByteArray("00"));
        storeLoginProfile(loginProfileItems(login.field(62)));
        QCOMPARE(BlockState, state.toLatin1());
        // loggedIn() sets BlockState to "0", which would hide the case, so the value from the
        // login is kept aside and put back.
        const QByteArray fromLogin = BlockState;
        loggedIn();
        BlockState = fromLogin;
        SessionText = login.field(61);
        const int mark = fx.mark();
        TF_MenuUtama *w = show();
        // Waits for the refresh to end; before that the left column would be disabled anyway and
        // prove nothing.
        QTRY_VERIFY(w->Gauge1->isHidden());
        QCOMPARE(w->KetBlok->text(), QString(LockedText));
        QVERIFY(!w->pkiri->isEnabled());
        QVERIFY(!TransactionsEnabled);
        // Admin and profile requests are expected here; only a request with the role host would be
        // a transaction.
        for (const QJsonObject &r : fx.requests(mark))
            QCOMPARE(r.value("role").toString() == "host", false);
    }

    void passwordNoticeWhenNothingElseIsSaid()
    {
        // With block state 0 there is no block text, so the notice gets the label.
        PasswordNoticeDue = true;
        TF_MenuUtama *w = make();
        w->proses_cek_blokir("blok_pp", "2024-03-15");
        QCOMPARE(w->KetBlok->text(),
                 QString(" * PASSWORD USER :\r\n   \"KASIR01\" -> EXPIRED !!!\r\r\n * SETING "
                         "PASSWORD :\r\n   Utility - Seting Keamanan"));
        // The label has room for one message, and a block outranks the password notice.
        BlockState = "1";
        w->proses_cek_blokir("blok_pp", "2024-03-15");
        QCOMPARE(w->KetBlok->text(), QString(BlockedText));
    }

    void versionNotice()
    {
        // The second part fills the days left, "3 HARI", and the third the recommended version.
        VersionGraceNotice = "1|3|2.0.0.1";
        LoggedIn = false; // the first filling without its refresh
        TF_MenuUtama *w = show();
        QCOMPARE(w->Ket->text(), QString("Peringatan !!! "));
        QCOMPARE(w->KetBlok->text(), QString(" Tenggang waktu penggantian\r\n Aplikasi \"3 HARI\" "
                                             "lagi!!\r\n Rekomendasi Aplikasi :\r\n [ versi "
                                             "2.0.0.1 ]"));
    }

    // --- Deposit-slip check -----------------------------------------------------------------

    void slipSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<bool>("due");
        QTest::addColumn<int>("interval");

        // Without any settings the cashier is told by a box, yet the check still counts as due, so
        // missing data does not skip the slip.
        QTest::newRow("empty") << QByteArray() << true
                               << QByteArray("gagal proses akses info Blokir PP dari server")
                               << true << 0;
        // The first part says whether the check is due, the second gives minutes: 5 x 60000 =
        // 300000 milliseconds.
        QTest::newRow("1|5") << QByteArray("1|5") << false << QByteArray() << true << 300000;
        // The two parts are independent: the check is not due, but the ticker still gets its five
        // minutes.
        QTest::newRow("0|5") << QByteArray("0|5") << false << QByteArray() << false << 300000;
        // Zero, a non-number and a negative interval are treated alike: logged, and the ticker
        // stays stopped.
        QTest::newRow("1|0") << QByteArray("1|0") << false << QByteArray("Interval info") << true
                             << 0;
        QTest::newRow("1|x") << QByteArray("1|x") << false << QByteArray("Interval info") << true
                             << 0;
        QTest::newRow("1|-5") << QByteArray("1|-5") << false << QByteArray("Interval info") << true
                              << 0;
        // Capped at 1440 minutes, one day or 86400000 milliseconds. Uncapped, 99999 minutes would
        // be 5999940000, more than the 32-bit interval of a QTimer can hold.
        QTest::newRow("1|99999") << QByteArray("1|99999") << false << QByteArray() << true
                                 << 1440 * 60000;
    }

    void slipSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, box);
        QFETCH(QByteArray, logged);
        QFETCH(bool, due);
        QFETCH(int, interval);

        SlipPrintSettings = settings;
        if (box)
            MessageScript::queue(MessageButton::OK);
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        w->proses_cek_blokir("cetak_bs", "2024-03-15");
        QCOMPARE(SlipCheckDue, due);
        QCOMPARE(w->updateMsgInfo->interval(), interval);
        // Interval 0 has to mean stopped, since a running QTimer with interval 0 fires on each
        // pass of the event loop.
        QCOMPARE(w->updateMsgInfo->isActive(), interval > 0);
        // The deposit id is requested only when the check is due.
        QCOMPARE(fx.management("500", mark).size(), due ? 1 : 0);
        if (box) {
            QCOMPARE(MessageScript::last().label, QByteArray("F02:I-TR:10"));
            QCOMPARE(MessageScript::last().text,
                     QByteArray("\r\nGagal mendapatkan info Blokir PP dari server\r\nSilahkan "
                                "login ulang atau hubungi petugas OPERATOR."));
        }
        if (!logged.isEmpty())
            QVERIFY(programLog().contains(logged));
    }

    void depositIdAnswer_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QJsonObject>("effect");
        QTest::addColumn<QByteArrayList>("boxes"); // their texts: one box per failure
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("printFirst");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("depositId");

        // Field 62 of "500" holds four items cut at "|"; the second is the amount due and the
        // fourth the deposit id.
        const auto answer = [](const char *field62) {
            return QJsonObject{{"set_fields", QJsonObject{{"62", field62}}}};
        };
        // For this partner an amount above 0 blocks selling until the slip is printed, and the
        // amount is appended to the text as it came, without separators.
        QTest::newRow("due, TMA") << QByteArray("TMA") << answer("LKT00001|150000|15032024|DS01")
                                  << QByteArrayList()
                                  << QString(" Menu Transaksi akan Aktif,\r\n setelah anda "
                                             "mencetak\r\n bukti setor.150000")
                                  << true << false << QByteArray("DS01");
        // The same answer for another partner leaves a blank in the label and transactions
        // enabled; only the deposit id is taken alike.
        QTest::newRow("due, other partner")
            << QByteArray("MITRA01") << answer("LKT00001|150000|15032024|DS01") << QByteArrayList()
            << QString(" ") << false << true << QByteArray("DS01");
        // Amount 0 lifts the block: the text is cleared, the print duty dropped and transactions
        // enabled.
        QTest::newRow("nothing due") << QByteArray("TMA") << answer("LKT00001|0|15032024|DS02")
                                     << QByteArrayList() << QString() << false << true << QByteArray("DS02");
        // An unreadable amount changes neither the text nor the two flags, so a block in force
        // stays, while the deposit id is still taken.
        QTest::newRow("amount no number")
            << QByteArray("TMA") << answer("LKT00001|abc|15032024|DS03") << QByteArrayList() << QString("OLD")
            << true << false << QByteArray("DS03");
        // A missing fourth item leaves the deposit id empty instead of keeping the old one; the
        // amount counts as usual.
        QTest::newRow("no item 4") << QByteArray("TMA") << answer("LKT00001|0|15032024") << QByteArrayList()
                                   << QString() << false << true << QByteArray();
        // A refusal with code 05 shows the server's own text and leaves the text, both flags and
        // the deposit id untouched.
        QTest::newRow("refused") << QByteArray("TMA")
                                 << QJsonObject{{"set_fields",
                                                 QJsonObject{{"39", "05"}, {"62", "DITOLAK"}}}}
                                 << QByteArrayList{"DITOLAK"} << QString("OLD") << true << false
                                 << QByteArray("KEPT");
        QTest::newRow("refused without a text")
            << QByteArray("TMA") << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}}
            << QByteArrayList{"GAGAL MENERIMA RESPONSE DARI SERVER ADMINISTRASI"} << QString("OLD")
            << true << false << QByteArray("KEPT");
        // The exchange's box alone: the window adds none, and never an empty one.
        for (const char *closing : {"no_answer", "close_unhandled"})
            QTest::newRow(closing) << QByteArray("TMA") << QJsonObject{{closing, true}}
                                   << QByteArrayList{testsupport::AdminFailureBox}
                                   << QString("OLD") << true << false << QByteArray("KEPT");
    }

    void depositIdAnswer()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QJsonObject, effect);
        QFETCH(QByteArrayList, boxes);
        QFETCH(QString, text);
        QFETCH(bool, printFirst);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, depositId);

        // Only rows with a partner other than MITRA01 need a changed world, which spares the rest
        // a new simulator.
        if (partner != "MITRA01") {
            // The answers are signed with the point's partner.
            worldChanged = true;
            QVERIFY2(
                fx.start(
                    {.change =
                         [&partner](QJsonObject &world) {
                             setPointKeys(world, {{"partner_code", QString::fromLatin1(partner)}});
                         }}),
                qPrintable(fx.errorString()));
            loggedIn();
        }
        // The start is a counter that may not sell. Rows expecting it enabled prove that the
        // answer lifted the block, and the failure rows prove that nothing did.
        DepositId = "KEPT";
        SlipPrintRequired = true;
        TransactionsEnabled = false;
        // Added after the possible restart above, so that it reaches the simulator that will
        // answer.
        QVERIFY(fault("500", effect));
        for (qsizetype i = 0; i < boxes.size(); ++i)
            MessageScript::queue(MessageButton::OK);
        TF_MenuUtama *w = make();
        w->KetBlok->setText("OLD");
        w->proses_cek_blokir("cetak_bs", "2024-03-15");
        QCOMPARE(w->KetBlok->text(), text);
        QCOMPARE(SlipPrintRequired, printFirst);
        QCOMPARE(TransactionsEnabled, enabled);
        QCOMPARE(DepositId, depositId);
        // Compares the number of boxes as well as their texts, so an additional box fails the row.
        QCOMPARE(testsupport::shownTexts(), boxes);
        // The label is checked only for a box the window raises itself, not for the one from the
        // exchange.
        if (!boxes.isEmpty() && boxes.first() != testsupport::AdminFailureBox)
            QCOMPARE(MessageScript::last().label, QByteArray("F02:I-TR:10"));
    }

    void blockedCounterAsksNoDepositId()
    {
        // The settings are still "1|5", which alone would ask for the deposit id; the block takes
        // precedence.
        CounterBlocked = true;
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        w->proses_cek_blokir("cetak_bs", "2024-03-15");
        QCOMPARE(fx.management("500", mark).size(), 0);
    }

    void slipWindow_data()
    {
        QTest::addColumn<QByteArray>("deadline");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("due");

        const QByteArray today = "15032024";
        const QByteArray yesterday = "14032024";
        const QByteArray invalid = "31022024";
        // The four times sit on the edges of a window from 23:50:00 on the deadline day to
        // 00:15:00 the day after. Both ends belong to it; one second earlier or later does not.
        const QTime times[] = {QTime(23, 49, 59), QTime(23, 50, 0), QTime(0, 15, 0),
                               QTime(0, 15, 1)};
        const bool dueToday[] = {false, true, false, false};
        // An unreadable deadline, such as 31 February, behaves like yesterday's: due at 00:15:00
        // but not at 23:50:00.
        const bool dueAfter[] = {false, false, true, false};
        for (int i = 0; i < 4; ++i) {
            const QByteArray at = times[i].toString("HH:mm:ss").toLatin1();
            QTest::addRow("today %s", at.constData()) << today << times[i] << dueToday[i];
            QTest::addRow("yesterday %s", at.constData()) << yesterday << times[i] << dueAfter[i];
            QTest::addRow("invalid %s", at.constData()) << invalid << times[i] << dueAfter[i];
        }
    }

    void slipWindow()
    {
        QFETCH(QByteArray, deadline);
        QFETCH(QTime, time);
        QFETCH(bool, due);
        // The rule is checked alone first, then through the ticker, so a failure shows which of
        // the two is wrong.
        QCOMPARE(slipCheckDue(deadline, QDateTime(FixedNow.date(), time)), due);

        // The ticker's run asks for the deposit id only inside the window.
        ServerDateText = deadline;
        SetProgramClockForTest(QDateTime(FixedNow.date(), time));
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        w->updateMsgInfoTimer();
        QCOMPARE(fx.management("500", mark).size(), due ? 1 : 0);
        // The run reads the deadline and must not change it.
        QCOMPARE(ServerDateText, deadline);
    }

    // --- The ticker -------------------------------------------------------------------------

    void tickerStaysStoppedUntilASlipCheckGivesAnInterval()
    {
        TF_MenuUtama *w = make();
        QVERIFY(!w->updateMsgInfo->isActive());
        ServerDateText = "15032024"; // outside the slip window at 10:20
        w->updateMsgInfoTimer();
        QVERIFY(!w->updateMsgInfo->isActive());
        // The settings "1|5" give the interval here; a run of the ticker by itself neither starts
        // it, as shown above, nor stops it, as shown below.
        w->proses_cek_blokir("cetak_bs", "2024-03-15");
        QVERIFY(w->updateMsgInfo->isActive());
        QCOMPARE(w->updateMsgInfo->interval(), 300000);
        w->updateMsgInfoTimer();
        QVERIFY(w->updateMsgInfo->isActive());
    }

    void refusedInformationTextIsCleared()
    {
        // Field 42 names another counter, so the text in the answer must not be shown even though
        // it is readable.
        QVERIFY(
            fault("504", {{"set_fields", QJsonObject{{"42", "LKT99999"}, {"62", "<b>X</b>"}}}}));
        TF_MenuUtama *w = make();
        w->txtMsgInfo->setPlainText("OLD");
        w->updateMsgInfoTimer();
        // The old text goes too, and no box appears: the ticker runs unasked and must not
        // interrupt the cashier.
        QCOMPARE(w->txtMsgInfo->toPlainText(), QString());
        QCOMPARE(MessageScript::shown().size(), 0);
    }

    void slowInformationTextIsAskedOnce()
    {
        // Only the first "504" is held back; later ones would be answered at once.
        QVERIFY(fault("504", {{"delay_ms", 600}, {"count", 1}}));
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        // Stays -1 until the single shot has run, which the wait below relies on.
        int asked = -1;
        bool waiting = false;
        // Three turns of the ticker later, while the answer still waits.
        QTimer::singleShot(400, [&] {
            // At 400 ms the ticker has come round several times at its 100 ms interval, while the
            // first answer is not due until about 700 ms.
            asked = int(fx.management("504", mark).size());
            waiting = TDM::exchangeRunning();
            w->updateMsgInfo->stop();
        });
        w->updateMsgInfo->setInterval(100);
        w->updateMsgInfo->start();
        QTRY_VERIFY(asked >= 0);
        // Without this the count of 1 could come from an exchange that was already over.
        QVERIFY(waiting);
        QCOMPARE(asked, 1);
        // Lets the held-back answer arrive before cleanup() destroys the window.
        QTRY_VERIFY(!TDM::exchangeRunning());
        w->updateMsgInfo->stop();
    }

    void tickerWaitsForTheCashier_data()
    {
        QTest::addColumn<bool>("box"); // a box is up, else a screen's handler (a payment) runs
        QTest::newRow("a box") << true;
        QTest::newRow("a payment") << false;
    }

    // A turn that comes while the cashier answers a box or a payment runs asks nothing then
    // (its busy window would come over the box) and asks once they are over.
    void tickerWaitsForTheCashier()
    {
        QFETCH(bool, box);
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        QList<int> asked; // while it is up, after it
        {
            TF_EMessage shown;
            // Filled only in the payment row, since constructing the hold is what marks a payment
            // as running.
            std::optional<BusyWindowHold> payment;
            if (box) {
                shown.MessageCode = "U02:I-TR:10";
                shown.MessageText = "STATUS TRANSAKSI BELUM DIKETAHUI";
                shown.open();
                QVERIFY(shown.isVisible());
            } else {
                payment.emplace();
            }
            w->updateMsgInfoTimer();
            QTest::qWait(800); // past its next try
            asked << int(fx.management("504", mark).size());
        }
        // The turn was put off, not dropped: it asks by itself once the cashier is free, with no
        // further call from here.
        QTRY_COMPARE(int(fx.management("504", mark).size()), 1);
        // Waits past another try, to show that the postponed turn asks once and does not repeat.
        QTest::qWait(800);
        asked << int(fx.management("504", mark).size());
        QCOMPARE(asked, (QList<int>{0, 1}));
    }

    void tickerSkipsWhileAnExchangeRuns()
    {
        // The balance answer takes 500 ms and the ticker turns every 50 ms, so several turns fall
        // inside the one exchange.
        QVERIFY(fault("200", {{"delay_ms", 500}, {"count", 1}}));
        TF_MenuUtama *w = make();
        w->txtMsgInfo->setPlainText("OLD");
        const int mark = fx.mark();
        w->updateMsgInfo->setInterval(50);
        w->updateMsgInfo->start();
        // Returns only when the answer is in; the ticker's turns come while it waits. Stopping the
        // ticker right after keeps a later turn from sending a "504" of its own.
        fx.dm->RefreshBalance();
        w->updateMsgInfo->stop();
        // A turn that ran would have found no answer and cleared the text.
        QCOMPARE(sentCodes(fx.requests(mark)), QByteArrayList({"200"}));
        QCOMPARE(w->txtMsgInfo->toPlainText(), QString("OLD"));
    }
};

int main(int argc, char *argv[])
{
    // Has to be set before the QApplication is built, since its constructor picks the platform
    // plugin. Offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMainWindowStatus test;
    // The exit code is 0 only if no case failed, which is what a test runner reads.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainWindowStatus.moc"
