// How the work period ends and how the terminal is locked, against loket-sim: the idle lock
// (with the collective synchronisation it hands over), the lock screen, "PENGUNCIAN SISTEM", the
// logout dialog of the exit button and of the lock screen, and "SETTING KEAMANAN".

#include "common/u_EMessage.h"
#include "shell/menuBar.h"
#include "shell/u_LockUSER.h"
#include "shell/u_Logout.h"
#include "shell/u_MenuUtama.h"

#include "common/collectiveWork.h"
#include "common/uSharedState.h"
#include "host/u_DM.h"
#include "platform/idleInput.h"
#include "platform/uSystem.h"

#include "cashierFixture.h"
#include "testSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{

// Thrown in place of leaving the process, so that the code after the exit call does not run and
// the test can catch it and carry on.
struct RestartExited {
};

constexpr char Identity[] = "0123456789ABCDEF0123456789ABCDEF";
// The tick source counts in milliseconds.
constexpr qint64 Minute = 60000;

// Runs Step once on the modal window of that name as soon as it is up (polled, since it opens
// inside the handler under test).
class WhenModal
{
public:
    // Create this before the call that opens the window, because that call does not return while
    // the window is up. The polling is then driven by the window's own event loop. The object must
    // stay alive until then; destroying it stops the timer.
    WhenModal(const QString &name, std::function<void(QWidget *)> step)
        : m_name(name), m_step(std::move(step))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }
    bool ran() const { return m_ran; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (m_ran || !modal || modal->objectName() != m_name)
            return;
        // Marked and stopped before the step, because the step may open another modal window whose
        // event loop would call poll() again.
        m_ran = true;
        m_timer.stop();
        m_step(modal);
    }

    QString m_name;
    std::function<void(QWidget *)> m_step;
    QTimer m_timer;
    bool m_ran = false;
};

// The field is emptied first, so a second attempt does not add to what an earlier one left.
void typePassword(QWidget *lock, const QString &password)
{
    auto *field = lock->findChild<QLineEdit *>("txtPasswordID");
    field->clear();
    QTest::keyClicks(field, password);
}

// Triggers the button as a user would, so it does nothing on a disabled one. If the handler opens
// a modal window, this returns only after that has closed.
void click(QWidget *window, const char *button)
{
    window->findChild<QPushButton *>(QString::fromLatin1(button))->click();
}

} // namespace

class TestLockLogout : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<TF_MenuUtama> window;
    // The test's clock, read by the program in place of the real one. It moves only when a test
    // moves it, so minutes of idling pass at once.
    qint64 tick = 0;
    int ends = 0;
    int restarts = 0;
    int syncRuns = 0;

    // The window stays owned by the member; the returned pointer is valid until cleanup() or the
    // next make().
    TF_MenuUtama *make()
    {
        window = std::make_unique<TF_MenuUtama>();
        return window.get();
    }

    void idleFor(qint64 minutes)
    {
        // Input is noted at the present tick and the clock moved afterwards, so the idle time is
        // exactly the minutes asked for. idleFor(4) leaves 240000 ms between the last input and
        // now.
        NoteInput();
        tick += minutes * Minute;
    }

    // The lock screen's "&OK" with the cashier's password, once it is up.
    std::unique_ptr<WhenModal> unlockWith(const QString &password = "kasir123")
    {
        // Keep the result in a variable: a discarded one is destroyed at once and nobody unlocks
        // the screen. Its ran() also tells whether the lock appeared at all.
        return std::make_unique<WhenModal>("F_LockUSER", [password](QWidget *lock) {
            typePassword(lock, password);
            click(lock, "buOK");
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        SetTickSourceForTest([this] { return tick; });
        setEndProgramHook([this] { ++ends; });
        // Reports a successful launch without starting anything, so the program goes on to the
        // exit step, which throws.
        SetRestartLauncher([this](const QString &, const QStringList &) {
            ++restarts;
            return true;
        });
        SetRestartExit([](int) { throw RestartExited{}; });
    }

    void cleanupTestCase()
    {
        // These hooks are global and several capture this object, so they are taken back before it
        // goes away.
        SetTickSourceForTest({});
        setEndProgramHook({});
        SetRestartLauncher({});
        SetRestartExit({});
        TF_MenuUtama::setCollectiveRoutine({});
    }

    void init()
    {
        QVERIFY2(fx.start({.keepSimulator = true}), qPrintable(fx.errorString()));
        LoggedIn = true;
        TerminalIdentityCode = Identity;
        ends = 0;
        restarts = 0;
        syncRuns = 0;
        setEndProgramHook([this] { ++ends; });
        TF_MenuUtama::setCollectiveRoutine({});
        // The clock starts well above zero, and input is noted only after it is set, so each test
        // begins with no idle time.
        tick = 1000 * Minute;
        NoteInput();
    }

    void cleanup()
    {
        // Goes before the pending check, which returns on failure, and before the fixture is taken
        // down.
        window.reset();
        CollectiveWorkFlag = false;
        QCOMPARE(MessageScript::pending(), 0);
        fx.finish(false);
    }

    // --- Idle lock --------------------------------------------------------------------------

    void idleMinutes_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("idle");
        QTest::addColumn<bool>("locks");

        // Settings 0 to 2 count as five minutes, while 3 stands as it is. The limit itself locks:
        // with 3, two idle minutes do not and three do.
        QTest::newRow("0 as 5, 4 idle") << 0 << 4 << false;
        QTest::newRow("0 as 5, 5 idle") << 0 << 5 << true;
        QTest::newRow("1 as 5, 4 idle") << 1 << 4 << false;
        QTest::newRow("2 as 5, 4 idle") << 2 << 4 << false;
        QTest::newRow("2 as 5, 5 idle") << 2 << 5 << true;
        QTest::newRow("3, 2 idle") << 3 << 2 << false;
        QTest::newRow("3, 3 idle") << 3 << 3 << true;
    }

    void idleMinutes()
    {
        QFETCH(int, setting);
        QFETCH(int, idle);
        QFETCH(bool, locks);

        IdleLockMinutes = setting;
        TF_MenuUtama *w = make();
        idleFor(idle);
        const auto unlock = unlockWith();
        // The handler is called directly instead of waiting for the timer. When the lock comes,
        // this returns only once the step has unlocked it.
        w->timerIdleTimer();
        QCOMPARE(unlock->ran(), locks);
        // The corrected value is written back to the setting, so 0 becomes 5 and 3 stays 3.
        QCOMPARE(IdleLockMinutes, setting <= 2 ? 5 : setting);
        QVERIFY(!TerminalLocked);
        QVERIFY(w->timerIdle->isActive());
    }

    void idleLockRunsThePendingSynchronisationOnce()
    {
        TF_MenuUtama::setCollectiveRoutine([this] {
            // Returning true reports that the synchronisation ran, which is what clears the
            // pending flag.
            ++syncRuns;
            return true;
        });
        CollectiveSyncPending = true;
        TF_MenuUtama *w = make();
        idleFor(5);
        const int mark = fx.mark();
        bool lockedWhileUp = false;
        bool idleTimerStopped = false;
        WhenModal lock("F_LockUSER", [&](QWidget *screen) {
            // Both values are recorded while the screen is up, because unlocking clears the flag
            // and starts the timer again.
            lockedWhileUp = TerminalLocked;
            idleTimerStopped = !w->timerIdle->isActive();
            w->timerIdleTimer(); // a later tick starts nothing
            typePassword(screen, "kasir123");
            click(screen, "buOK");
        });
        w->timerIdleTimer();
        QVERIFY(lock.ran());
        QVERIFY(lockedWhileUp);
        QVERIFY(idleTimerStopped);
        // One run although the handler was entered twice, the second time from inside the lock.
        QCOMPARE(syncRuns, 1);
        QVERIFY(!CollectiveSyncPending);
        const QList<QJsonObject> sync = fx.management("510", mark);
        QCOMPARE(sync.size(), 1);
        QCOMPARE(SimFixture::field(sync[0], 48), QByteArray("009"));
        QVERIFY(!TerminalLocked);
        QVERIFY(w->timerIdle->isActive());
        QVERIFY(w->Timer2->isActive());

        // The next idle lock has nothing to hand over.
        idleFor(5);
        const auto unlock = unlockWith();
        w->timerIdleTimer();
        QVERIFY(unlock->ran());
        QCOMPARE(syncRuns, 1);
        QCOMPARE(fx.management("510", mark).size(), 1);
    }

    void synchronisationThatDidNotRunStaysPending_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("boxUp");
        QTest::newRow("no routine") << false << false;
        QTest::newRow("routine did not run") << true << false;
        // Its requests wait for the cashier's box: the lock comes, the routine does not run.
        QTest::newRow("a box is up") << true << true;
    }

    void synchronisationThatDidNotRunStaysPending()
    {
        QFETCH(bool, registered);
        QFETCH(bool, boxUp);
        if (registered) {
            TF_MenuUtama::setCollectiveRoutine([this, boxUp] {
                ++syncRuns;
                // Without a box this returns false, a routine that was called but did not run.
                // With a box up it would return true, so a pending flag that survives shows it was
                // not called.
                return boxUp; // one that would run, under a box
            });
        }
        CollectiveSyncPending = true;
        TF_MenuUtama *w = make();
        // Declared outside the condition, so the box is still up when the lock opens. open()
        // returns at once, where exec() would hold the test here.
        TF_EMessage box;
        if (boxUp) {
            box.MessageCode = "U02:I-TR:10";
            box.open();
        }
        idleFor(5);
        const int mark = fx.mark();
        const auto unlock = unlockWith();
        w->timerIdleTimer();
        box.hide();
        QVERIFY(unlock->ran());
        // Only the row with a routine and no box calls it; the flag must stay set in all three
        // rows.
        QCOMPARE(syncRuns, registered && !boxUp ? 1 : 0);
        QVERIFY(CollectiveSyncPending);
        QCOMPARE(fx.management("510", mark).size(), 0);
    }

    void idleLockWaitsForASlowExchange()
    {
        QVERIFY(fx.sim->addFault(
            {{"role", "admin"}, {"code", "200"}, {"delay_ms", 600}, {"count", 1}}));
        TF_MenuUtama *w = make();
        // Ticks every 50 ms against an answer held back for 600 ms give about a dozen chances to
        // lock too early.
        w->timerIdle->setInterval(50);
        idleFor(5);
        bool openedDuringExchange = false;
        bool exchangeDone = false;
        WhenModal lock("F_LockUSER", [&](QWidget *screen) {
            // Two signs of a lock that came too early: an exchange still marked as running, or
            // RefreshBalance() not yet returned.
            openedDuringExchange = TDM::exchangeRunning() || !exchangeDone;
            typePassword(screen, "kasir123");
            click(screen, "buOK");
        });
        fx.dm->RefreshBalance();
        exchangeDone = true;
        // Keeps processing events until a later tick opens the lock, which shows that it was put
        // off and not lost.
        QTRY_VERIFY(lock.ran());
        QVERIFY(!openedDuringExchange);
        // Stops the fast ticks, so none of them can lock again during cleanup.
        w->timerIdle->stop();
    }

    void idleLockWaitsForCollectiveWork()
    {
        TF_MenuUtama *w = make();
        idleFor(5);
        // Has to be a named variable: the scope counts as running work until the test ends, while
        // a temporary would be over before the tick.
        const CollectiveWorkScope work;
        w->timerIdleTimer(); // would block in the lock screen if it opened
        QVERIFY(!TerminalLocked);
    }

    void noLockInConfigurationMode()
    {
        LoggedIn = false;
        ConfigurationMode = true;
        TF_MenuUtama *w = make();
        // Neither call may open the lock screen; nothing here would unlock it, and the test would
        // hang.
        w->acLockSistemExecute();
        w->LockTerminal();
        QVERIFY(!w->timerIdle->isActive());
    }

    // --- Lock screen ------------------------------------------------------------------------

    void menuLockKeepsTerminalLockedClear()
    {
        TF_MenuUtama *w = make();
        // Starts as true so that a step that never ran cannot pass for the expected false.
        bool lockedWhileUp = true;
        WhenModal lock("F_LockUSER", [&](QWidget *screen) {
            // The lock from the menu leaves the flag clear, unlike the idle lock, which sets it
            // while the screen is up.
            lockedWhileUp = TerminalLocked;
            auto *code = screen->findChild<QLineEdit *>("txtUserID");
            QVERIFY(!code->isEnabled());
            QCOMPARE(code->text(), QString("kasir01"));
            typePassword(screen, "kasir123");
            click(screen, "buOK");
        });
        w->runAction("acLockSistem");
        QVERIFY(lock.ran());
        QVERIFY(!lockedWhileUp);
        QVERIFY(w->timerIdle->isActive());
    }

    void wrongInputKeepsTheLock_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QByteArray>("text");

        // An empty code leaves the cashier's own in the field. The label tells the refusals apart:
        // 01 for the password, 00 for the code, 16 for missing input.
        QTest::newRow("capitals as at login")
            << QString() << "KASIR123" << QByteArray("F29:I-DB:01")
            << QByteArray("Password yang anda masukan salah");
        QTest::newRow("wrong password") << QString() << "kasir124" << QByteArray("F29:I-DB:01")
                                        << QByteArray("Password yang anda masukan salah");
        QTest::newRow("wrong code") << "kasir02"
                                    << "kasir123" << QByteArray("F29:I-DB:00")
                                    << QByteArray("User yang anda masukan salah");
        // Three blanks count as no input, so this is refused as missing rather than wrong.
        QTest::newRow("blank password") << QString() << "   " << QByteArray("F29:I-TR:16")
                                        << QByteArray("Kode Petugas/Password");
    }

    void wrongInputKeepsTheLock()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QByteArray, label);
        QFETCH(QByteArray, text);

        // The cashier logged in with capitals; the stored password is lower case.
        UserPassword = "kasir123";
        TF_MenuUtama *w = make();
        QString left;
        bool stayed = false;
        WhenModal lock("F_LockUSER", [&](QWidget *screen) {
            if (!code.isEmpty())
                screen->findChild<QLineEdit *>("txtUserID")->setText(code);
            typePassword(screen, password);
            MessageScript::queue(MessageButton::OK);
            click(screen, "buOK");
            // Read straight after the refusal, before the right password is typed over it.
            left = screen->findChild<QLineEdit *>("txtPasswordID")->text();
            stayed = screen->isVisible();
            // The right code and password go in afterwards, because the handler under test returns
            // only when the lock closes.
            screen->findChild<QLineEdit *>("txtUserID")->setText("kasir01");
            typePassword(screen, "kasir123");
            click(screen, "buOK");
        });
        w->acLockSistemExecute();
        QVERIFY(lock.ran());
        QVERIFY(stayed);
        // Exactly one box: the refusal shows it, and the successful unlock adds none.
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().label, label);
        QVERIFY2(MessageScript::last().text.contains(text), MessageScript::last().text.constData());
        // A wrong code or password empties the password field; the blank case is left out of this
        // check.
        if (label != "F29:I-TR:16")
            QCOMPARE(left, QString());
    }

    void enterInThePasswordUnlocks()
    {
        TF_MenuUtama *w = make();
        WhenModal lock("F_LockUSER", [](QWidget *screen) {
            typePassword(screen, "kasir123");
            QTest::keyClick(screen->findChild<QLineEdit *>("txtPasswordID"), Qt::Key_Return);
        });
        w->acLockSistemExecute();
        QVERIFY(lock.ran());
        QCOMPARE(MessageScript::shown().size(), 0);
    }

    void escapeDoesNotUnlock()
    {
        TF_MenuUtama *w = make();
        bool stayed = false;
        WhenModal lock("F_LockUSER", [&](QWidget *screen) {
            // Neither Escape nor a close request may take the screen down. Visibility is read
            // before the password is entered, since that closes it rightly.
            QTest::keyClick(screen, Qt::Key_Escape);
            screen->close();
            stayed = screen->isVisible();
            typePassword(screen, "kasir123");
            click(screen, "buOK");
        });
        w->acLockSistemExecute();
        QVERIFY(stayed);
    }

    void leavingTheLockBackKeepsIt()
    {
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        bool stayed = false;
        WhenModal lock("F_LockUSER", [&](QWidget *screen) {
            // The watcher for the inner dialog must exist before the click, which returns only
            // when that dialog has closed. The outer one has stopped polling by then.
            WhenModal logout("F_Logout", [](QWidget *dialog) { click(dialog, "buBatal"); });
            click(screen, "buKeluar");
            stayed = logout.ran() && screen->isVisible();
            typePassword(screen, "kasir123");
            click(screen, "buOK");
        });
        w->acLockSistemExecute();
        QVERIFY(stayed);
        QCOMPARE(ends, 0);
        QCOMPARE(fx.management("612", mark).size(), 0);
    }

    void closingFromTheLockEndsTheProgram_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("no answer") << false;
    }

    void closingFromTheLockEndsTheProgram()
    {
        QFETCH(bool, answered);
        if (!answered) {
            QVERIFY(fx.sim->addFault({{"role", "admin"}, {"code", "612"}, {"no_answer", true}}));
            // Without an answer the exchange shows its box, which needs an OK before the program
            // can end.
            MessageScript::queue(MessageButton::OK);
        }
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        // No password is typed here: the lock has to close by itself once the logout is confirmed,
        // or the call to the timer handler would never return.
        WhenModal lock("F_LockUSER", [](QWidget *screen) {
            WhenModal logout("F_Logout", [](QWidget *dialog) { click(dialog, "buIstirahat"); });
            click(screen, "buKeluar");
        });
        idleFor(5);
        w->timerIdleTimer();
        QVERIFY(lock.ran());
        // The hook only counts, so the program lives on for the checks. It must end once, whether
        // or not the logout was answered.
        QCOMPARE(ends, 1);
        const QList<QJsonObject> logout = fx.management("612", mark);
        QCOMPARE(logout.size(), 1);
        QCOMPARE(SimFixture::field(logout[0], 48), QByteArray(Identity));
        // Both timers stay stopped, in contrast to an unlock, after which they run again.
        QVERIFY(!w->timerIdle->isActive());
        QVERIFY(!w->Timer2->isActive());
        if (!answered)
            QCOMPARE(MessageScript::last().text, QByteArray(testsupport::AdminFailureBox));
    }

    // --- Exit button ------------------------------------------------------------------------

    void exitButtonLogsOut()
    {
        LoggedIn = false; // shown without its first filling
        TF_MenuUtama *w = make();
        w->show();
        QCoreApplication::processEvents();
        // Set back before the click, so that the exit button takes the path of a logged-in cashier
        // and asks for confirmation.
        LoggedIn = true;
        const int mark = fx.mark();
        WhenModal logout("F_Logout", [](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Konfirmasi"));
            click(dialog, "buIstirahat");
        });
        w->buKeluar->click();
        QVERIFY(logout.ran());
        // The window may close only with this flag set, and the logout sets it.
        QVERIFY(MayClose);
        QVERIFY(!w->isVisible());
        QCOMPARE(ends, 1);
        QCOMPARE(fx.management("612", mark).size(), 1);

        // The session is over: the servers refuse it from now on.
        QByteArray answer;
        // Sent under the same identity that has just logged out; 63 in field 39 is the refusal.
        fx.dm->SendAdminRequest(Identity, "501", false, answer);
        QCOMPARE(testsupport::answerField(answer, 39), QByteArray("63"));
    }

    void exitButtonInConfigurationModeRestarts()
    {
        LoggedIn = false;
        ConfigurationMode = true;
        TF_MenuUtama *w = make();
        QCOMPARE(w->buKeluar->text(), QString("K &E L U A R"));
        w->show();
        // The caption changes from the exit text to the return text during this first filling, so
        // the click has to wait for it.
        QCoreApplication::processEvents(); // the first filling enables the column
        QCOMPARE(w->buKeluar->text(), QString("K &E M B A L I"));
        const int mark = fx.mark();
        bool exited = false;
        // click() is called directly, so the exception passes through the button's handler to this
        // catch without crossing an event loop.
        try {
            w->buKeluar->click();
        } catch (const RestartExited &) {
            exited = true;
        }
        QVERIFY(exited);
        QCOMPARE(restarts, 1);
        // Going back restarts the program without a logout request and without the end hook.
        QCOMPARE(fx.management("612", mark).size(), 0);
        QCOMPARE(ends, 0);
    }

    // --- Security ---------------------------------------------------------------------------

    void securitySettingClosedUnchangedReturns()
    {
        TF_MenuUtama *w = make();
        const int mark = fx.mark();
        WhenModal form("f_ManajemenUser", [](QWidget *dialog) { click(dialog, "buClose"); });
        w->runAction("acGantiPass");
        QVERIFY(form.ran());
        // Opening the form costs one 505 request; closing it unchanged sends no second one.
        QCOMPARE(fx.management("505", mark).size(), 1);
        QCOMPARE(ends, 0);
    }

    void securitySettingRefusedEndsTheProgram()
    {
        QVERIFY(fx.sim->addFault({{"role", "admin"},
                                  {"code", "505"},
                                  {"set_fields", QJsonObject{{"62", "1000|DIBLOKIR|||5"}}}}));
        // Only a box is prepared and no watcher for the form: after a refusal the form must not
        // open, or runAction() would not return.
        MessageScript::queue(MessageButton::OK);
        TF_MenuUtama *w = make();
        w->runAction("acGantiPass");
        QCOMPARE(ends, 1);
    }
};

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after the application, so it and the widgets it owns are destroyed first.
    TestLockLogout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lockLogout.moc"
