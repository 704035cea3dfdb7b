// The security login against loket-sim: the "get" results and the form they lead to, the checks
// of fields 42 and 45, the change with "set", its refusals, "TERMINATE" and the restart.

#include "shell/u_ManajemenUser.h"

#include "common/uSharedState.h"
#include "host/u_DM.h"
#include "platform/registry.h"
#include "platform/uSystem.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testHome.h"
#include "testLogs.h"
#include "testSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// The two spaces at each end belong to the text: it is compared byte for byte with the text of the
// message box.
constexpr char CheckFailed[] = "  GAGAL MEMPROSES RESPONSE  ";
// Expected on the form itself, in txtInfo and in red, when the status is 2. It is not a message
// box, so no answer is queued for it.
constexpr char DefaultNotice[] =
    "Sistem mendeteksi Password Anda masih DEFAULT.\r\nSilahkan Manajemen Password Anda !";
constexpr char ExpiredNotice[] =
    "Sistem mendeteksi Password Anda sudah EXPIRED.\r\nSilahkan Manajemen Password Anda !";
// Text of the one box shown after an accepted change, once the form is closed and before the
// program restarts.
constexpr char RestartNotice[] =
    "Proses Update Manajemen Security Login Berhasil\r\nAplikasi Akan di Restart Ulang.";

// The security object holds the values the simulator reports for this cashier. In an answer they
// stand in field 62, joined by "|" in the order status, last update, expiry, schedule,
// auto-logoff.
QJsonObject cashier(const char *id, const char *password, const QJsonObject &security)
{
    return {{"id", id}, {"password", password}, {"security", security}};
}

// The simulator is started with this world once for the whole run, so whatever a test changes in
// it is still there for later tests. The ids must agree with what init() puts into PaymentPointId
// and PartnerCode.
QJsonObject world()
{
    // The status decides the course of a login: 1 passes, 2 is the default password, 3 an expired
    // one, 1000 a refusal with its reason. auto_logoff is given once as a number and once as a
    // string, and both must reach the form alike.
    const QJsonArray cashiers{
        cashier("kasir01", "kasir123",
                {{"status", 1},
                 {"last_update", "2024-01-02"},
                 {"expired", "2024-02-01"},
                 {"schedule", 1},
                 {"auto_logoff", 7}}),
        cashier("kasir02", "kasir123",
                {{"status", 2},
                 {"last_update", "2024-03-04"},
                 {"expired", "2024-04-03"},
                 {"schedule", 2},
                 {"auto_logoff", "10"}}),
        cashier("kasir03", "kasir123", {{"status", 3}}),
        cashier("kasir04", "kasir123", {{"status", 1000}, {"reason", "USER ANDA DIBLOKIR"}}),
        // Each change test gets a cashier of its own: a change lasts for the run.
        cashier("kasir05", "kasir123", {{"status", 2}}),
        cashier("kasir06", "kasir123", {{"status", 3}}),
        cashier("kasir07", "kasir123", {{"status", 2}}),
    };
    return {{"name", "security"},
            {"endpoint_timeout", 5},
            {"payment_points", QJsonArray{QJsonObject{{"id", "LKT00001"},
                                                      {"partner_code", "MITRA01"},
                                                      {"balance", 1000000},
                                                      {"cashiers", cashiers}}}}};
}

// The exit of RestartProgram in these tests: back into the test instead of ending it.
struct RestartExit {
    // The code handed to the exit function. It travels with the exception out of SecurityLogin to
    // the test that catches it.
    int code;
};

// Runs an action on the password form once SecurityLogin shows it; a form the action leaves
// open is closed, so a failed check cannot hang the test.
class FormDriver
{
public:
    // Has to be built before SecurityLogin is called, because that call does not return while the
    // form is open. The timer fires from within it, finds the form through the global pointer and
    // runs the action there. If the form never appears, the timer just keeps looking until the
    // driver is destroyed, and shown stays false.
    explicit FormDriver(std::function<void(Tf_ManajemenUser &)> action)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, action] {
            // Read anew on each tick: the pointer is null until SecurityLogin has made the form,
            // and null again after it returns.
            Tf_ManajemenUser *form = f_ManajemenUser;
            if (!form || !form->isVisible())
                return;
            // Stopped before the action runs, because the action can process events itself, for
            // instance while a click waits for the simulator. A further tick would then start the
            // action a second time on the same form.
            timer.stop();
            // Set before the action, so that a check failing inside it, which only returns from
            // the lambda, still leaves the form counted as shown.
            shown = true;
            action(*form);
            // The pointers are compared first because the action may have ended the form; only a
            // form that is still the current one is asked whether it is visible.
            if (f_ManajemenUser == form && form->isVisible()) {
                leftOpen = true;
                // Ends the form so that SecurityLogin can return; leftOpen tells the test that its
                // action did not do so.
                form->done(99);
            }
        });
        timer.start();
    }

    bool shown = false;
    bool leftOpen = false;

private:
    // Owned by the driver, so the connection, whose lambda holds the driver's address, ends
    // together with it.
    QTimer timer;
};

// Goes through the button because neither Escape nor close() ends this form.
void closeForm(Tf_ManajemenUser &form)
{
    QTest::mouseClick(form.buClose, Qt::LeftButton);
}

// Reads the colour from the label's palette, where the tests expect red for notices and failures
// and blue for success.
QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// Each test sets the login globals, queues an answer for each message box it expects, builds a
// FormDriver and calls SecurityLogin. It then compares the result with what the simulator
// received, the boxes shown and the registry. Qt Test runs init() and cleanup() around each data
// row, while the simulator and its record of requests live for the whole run.
class TestSecurity : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    SimFixture sim;
    TDM *dm = nullptr;
    // Raised by the hook that init() installs in place of the real end of the program.
    int programEnds = 0;
    // The program comes first and its arguments follow in the same list, so first() is the program
    // and mid(1) the arguments.
    QList<QString> launched;
    // Keeps the order of the restart steps: the handlers have to run before the launch.
    QList<QString> events;

    QList<QByteArray> activityLines() const { return testsupport::activityLines(home.path()); }

    // Sets only the globals a finished login would leave behind and sends nothing. The password is
    // the one each cashier of the world starts with.
    void logIn(const QByteArray &user)
    {
        UserId = user;
        UserPassword = "kasir123";
    }

    // The "505" requests the simulator received since `from`.
    QList<QByteArray> securityRequests(int from) const
    {
        // The record of requests is never emptied between tests, so a caller notes its size
        // beforehand and passes it as the start. The order of sending is kept: the "get" is at 0
        // and any "set" follows.
        QList<QByteArray> data;
        const QList<QJsonObject> all = sim.requests();
        for (int i = from; i < all.size(); ++i) {
            if (SimFixture::field(all.at(i), 70) == "505")
                data.append(SimFixture::field(all.at(i), 48));
        }
        return data;
    }

    // Types key by key, so whatever the edits do with typed characters takes effect, which setText
    // would bypass. Typing adds to the text already there, so the three edits must be empty
    // beforehand.
    void fillChange(Tf_ManajemenUser &form, const QString &oldPassword, const QString &newPassword,
                    const QString &confirm)
    {
        QTest::keyClicks(form.txtOldPassword, oldPassword);
        QTest::keyClicks(form.txtNewPassword, newPassword);
        QTest::keyClicks(form.txtConfirmPassword, confirm);
    }

private slots:
    void initTestCase()
    {
        // Comes before the simulator and the data module are set up, so that logs and registry
        // values go to the temporary directory.
        QVERIFY(testsupport::usePrivateHome(home));
        // A failure here makes Qt Test skip all the tests, since none can run without the
        // simulator.
        QVERIFY2(sim.startWithWorld(world()), qPrintable(sim.errorString()));
        dm = new TDM(this);
    }

    void init()
    {
        // Comes first, because it would otherwise undo the assignments that follow.
        ResetSharedState();
        // Must be the id used in world(): an answer is accepted only if its field 42 agrees with
        // it.
        PaymentPointId = "LKT00001";
        PartnerCode = "MITRA01";
        AdminEndpoint = sim.endpoint(0, 5);
        ReportEndpoint = AdminEndpoint;
        MessageScript::clear();
        // A test that stopped early may have left a fault unused, which would then spoil the first
        // answer of the next one.
        QVERIFY(sim.clearFaults());
        // With the old logs gone, activityLines() returns only what the current row has written.
        QDir(home.filePath("logging")).removeRecursively();
        programEnds = 0;
        launched.clear();
        events.clear();
        setSecurityLoginEndProgram([this] { ++programEnds; });
        // Without this the handlers would pile up from row to row and "before-restart" would be
        // recorded several times.
        ClearBeforeRestartHandlers();
        AddBeforeRestartHandler([this] { events.append("before-restart"); });
        // Reports success without starting anything, so the restart goes on to its exit.
        SetRestartLauncher([this](const QString &program, const QStringList &arguments) {
            events.append("launch");
            launched.append(program);
            launched.append(arguments);
            return true;
        });
        // The real exit does not come back to its caller. Throwing has the same effect: nothing
        // after it in SecurityLogin runs, and the test goes on in its catch block.
        SetRestartExit([](int code) { throw RestartExit{code}; });
    }

    void cleanup()
    {
        // Catches a box that a test expected but that never came: its queued answer would still be
        // waiting here.
        QCOMPARE(MessageScript::pending(), 0);
        setSecurityLoginEndProgram({});
        SetRestartLauncher({});
        SetRestartExit({});
        ClearBeforeRestartHandlers();
    }

    void getAnswerFromWorld_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("force");
        // What SecurityLogin returns: 1 when the login goes on without the form, 2 when the host
        // refuses the user, 3 after the form was shown. A failed "get" also gives 3, so formShown
        // is checked separately.
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("formShown");
        QTest::addColumn<QByteArray>("notice");

        QTest::newRow("1 fine") << QByteArray("kasir01") << false << 1 << false << QByteArray();
        QTest::newRow("1 fine, form forced")
            << QByteArray("kasir01") << true << 3 << true << QByteArray();
        QTest::newRow("2 default password")
            << QByteArray("kasir02") << false << 3 << true << QByteArray(DefaultNotice);
        QTest::newRow("3 expired")
            << QByteArray("kasir03") << true << 3 << true << QByteArray(ExpiredNotice);
        // A refusal outweighs force: no form appears although it was asked for.
        QTest::newRow("1000 refused")
            << QByteArray("kasir04") << true << 2 << false << QByteArray();
    }

    void getAnswerFromWorld()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, force);
        QFETCH(int, expected);
        QFETCH(bool, formShown);
        QFETCH(QByteArray, notice);

        logIn(user);
        // Given a value beforehand, so that the empty result at the end proves it was removed and
        // not merely never written.
        QVERIFY(writeRegistryValue("Software\\security\\" + user, "count", "2"));
        // Only the refusal brings up a box. An answer queued for the other rows would stay pending
        // and fail cleanup().
        if (expected == 2)
            MessageScript::queue(MessageButton::OK);
        const int before = int(sim.requests().size());

        QByteArray info;
        QColor infoColour;
        FormDriver driver([&](Tf_ManajemenUser &form) {
            // Copied out because the form is gone once SecurityLogin returns.
            info = form.txtInfo->text().toLatin1();
            infoColour = textColour(form.txtInfo);
            QCOMPARE(form.windowTitle(), QString("Manajemen Security Login"));
            QCOMPARE(form.txtUsername->text().toLatin1(), user);
            QVERIFY(!form.txtUsername->isEnabled());
            QCOMPARE(form.focusWidget(), form.txtOldPassword);
            QVERIFY(!form.Changed);
            // With no date of its own in the answer, the picker starts one month from today.
            QCOMPARE(form.dtUserDefined->date(), QDate::currentDate().addMonths(1));
            // The other cashiers have no such values in the world, so there is nothing to compare
            // for them.
            if (user == "kasir01") {
                QCOMPARE(form.txtLastUpdate->text(), QString("2024-01-02"));
                QCOMPARE(form.txtExpired->text(), QString("2024-02-01"));
                QCOMPARE(form.scheduleIndex(), 1);
                // The picker belongs to schedule 2 alone; with schedule 1 it stays hidden.
                QVERIFY(form.dtUserDefined->isHidden());
                QCOMPARE(form.txtAutoLogoff->text(), QString("7"));
            } else if (user == "kasir02") {
                QCOMPARE(form.scheduleIndex(), 2);
                QVERIFY(!form.dtUserDefined->isHidden());
                QCOMPARE(form.txtAutoLogoff->text(), QString("10"));
            }
            closeForm(form);
        });
        // When this returns, the action has already run and its copies are filled.
        QCOMPARE(SecurityLogin(user, "kasir123", force), expected);
        QCOMPARE(driver.shown, formShown);
        QVERIFY(!driver.leftOpen);
        QCOMPARE(f_ManajemenUser, nullptr);
        if (formShown) {
            QCOMPARE(info, notice);
            if (!notice.isEmpty())
                QCOMPARE(infoColour, QColor(Qt::red));
        }
        if (expected == 2) {
            QCOMPARE(MessageScript::shown().size(), 1);
            QCOMPARE(MessageScript::last().label, QByteArray("U09:I-RR:00"));
            // The reason given in the world reaches the box unchanged.
            QCOMPARE(MessageScript::last().text, QByteArray("USER ANDA DIBLOKIR"));
        } else {
            QCOMPARE(MessageScript::shown().size(), 0);
        }

        // Every accepted answer clears the counters, and the request is the "get".
        QCOMPARE(readRegistryValue("Software\\security\\" + user, "count"), QByteArray());
        // Exactly one request: closing the form without a change sends no "set".
        QCOMPARE(securityRequests(before), QList<QByteArray>{"get|" + user + "|kasir123"});
        const QJsonObject request = sim.lastRequest();
        QCOMPARE(request.value("mti").toString(), QString("0800"));
        QCOMPARE(SimFixture::field(request, 42).trimmed(), QByteArray("LKT00001"));
        QCOMPARE(SimFixture::field(request, 35), user);

        const QList<QByteArray> log = activityLines();
        QVERIFY(log.contains("cek Info security login"));
        // The closing line is written in every row, the refused one included.
        QCOMPARE(log.last(), QByteArray("end-cek Info security login"));
    }

    void answerItems_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("formShown");
        QTest::addColumn<int>("idleMinutes");
        // Compared only in rows that show the form; elsewhere the 0 is a filler.
        QTest::addColumn<int>("schedule");

        QTest::newRow("auto-logoff 0") << QByteArray("1|a|b|0|0") << false << 1 << false << 0 << 0;
        QTest::newRow("auto-logoff 2") << QByteArray("1|a|b|0|2") << false << 1 << false << 2 << 0;
        // Text that is no number, like an item that is missing, counts as 0 minutes.
        QTest::newRow("auto-logoff no number")
            << QByteArray("1|a|b|0|lima") << false << 1 << false << 0 << 0;
        QTest::newRow("auto-logoff missing")
            << QByteArray("1|a|b") << false << 1 << false << 0 << 0;
        // Only exactly 1000 is a refusal; 1001 passes as status 1 does, and its 15 minutes are
        // taken over.
        QTest::newRow("above 1000 like 1")
            << QByteArray("1001|a|b|1|15") << false << 1 << false << 15 << 0;
        // A status with no meaning of its own shows the form even without force, but with no
        // notice.
        QTest::newRow("other status shows the form")
            << QByteArray("7|a|b|0|9") << false << 3 << true << 9 << 0;
        QTest::newRow("status no number shows the form")
            << QByteArray("x|a|b|2|9") << false << 3 << true << 9 << 2;
        // The list ends at index 2, so 5 is brought down to 2.
        QTest::newRow("schedule past the list")
            << QByteArray("2|a|b|5|9") << false << 3 << true << 9 << 2;
        // A negative index is not raised to 0: no button is chosen and scheduleIndex() gives -1.
        QTest::newRow("schedule negative: none chosen")
            << QByteArray("2|a|b|-1|9") << false << 3 << true << 9 << -1;
    }

    void answerItems()
    {
        QFETCH(QByteArray, field62);
        QFETCH(bool, force);
        QFETCH(int, expected);
        QFETCH(bool, formShown);
        QFETCH(int, idleMinutes);
        QFETCH(int, schedule);

        logIn("kasir01");
        // A value that no row expects, so that a result of 0 proves it was assigned.
        IdleLockMinutes = 99;
        // Replaces field 62 in the next answer only, whatever the world holds for this cashier.
        QVERIFY(sim.addFault({{"code", "505"},
                              {"count", 1},
                              {"set_fields", QJsonObject{{"62", QString::fromLatin1(field62)}}}}));
        // Differs from -1, which is a valid result in one of the rows.
        int shownSchedule = -2;
        QString notice;
        FormDriver driver([&](Tf_ManajemenUser &form) {
            shownSchedule = form.scheduleIndex();
            notice = form.txtInfo->text();
            closeForm(form);
        });
        QCOMPARE(SecurityLogin("kasir01", "kasir123", force), expected);
        QCOMPARE(driver.shown, formShown);
        QCOMPARE(IdleLockMinutes, idleMinutes);
        if (formShown) {
            QCOMPARE(shownSchedule, schedule);
            QCOMPARE(notice, QString(field62.startsWith("2|") ? DefaultNotice : ""));
        }
    }

    void getNotAccepted_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        // The labels of all boxes in order. U09 boxes come from the login's own checks, U03 from
        // the exchange below it.
        QTest::addColumn<QByteArrayList>("labels");
        QTest::addColumn<QByteArray>("text");

        const QByteArray failed(CheckFailed);
        QTest::newRow("wrong field 42")
            << QJsonObject{{"set_fields", QJsonObject{{"42", "LKT00002"}}}}
            << QByteArrayList{"U09:I-TR:10"} << failed;
        // The comparison with PaymentPointId is case-sensitive.
        QTest::newRow("field 42 in other case")
            << QJsonObject{{"set_fields", QJsonObject{{"42", "lkt00001"}}}}
            << QByteArrayList{"U09:I-TR:10"} << failed;
        QTest::newRow("wrong field 45")
            << QJsonObject{{"set_fields", QJsonObject{{"45", QString(32, '0')}}}}
            << QByteArrayList{"U09:I-TR:10"} << failed;
        QTest::newRow("field 45 missing") << QJsonObject{{"set_fields", QJsonObject{{"45", ""}}}}
                                          << QByteArrayList{"U09:I-TR:10"} << failed;
        QTest::newRow("refused with a text")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", "USER SEDANG AKTIF"}}}}
            << QByteArrayList{"U09:I-TR:10"} << QByteArray("USER SEDANG AKTIF");
        // With no text from the host the program shows one of its own, under another label than a
        // refusal that brings its text.
        QTest::newRow("refused without text")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}}
            << QByteArrayList{"U09:I-RR:00"} << QByteArray("Ada kegagalan saat Ganti Password");
        // One failure, one box: the exchange's.
        QTest::newRow("closed without an answer")
            << QJsonObject{{"no_answer", true}} << QByteArrayList{"U03:W-TR:99"}
            << QByteArray(testsupport::AdminFailureBox);
        QTest::newRow("answer cut short")
            << QJsonObject{{"cut_bytes", 10}} << QByteArrayList{"U03:W-TR:99"}
            << QByteArray(testsupport::AdminFailureBox);
    }

    void getNotAccepted()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, labels);
        QFETCH(QByteArray, text);

        logIn("kasir01");
        // This and the counter below must come through unchanged, since a rejected answer may not
        // touch either.
        IdleLockMinutes = 42;
        QVERIFY(writeRegistryValue("Software\\security\\kasir01", "count", "1"));
        fault.insert("code", "505");
        fault.insert("count", 1);
        QVERIFY(sim.addFault(fault));
        // One answer for each expected box: one too many fails cleanup().
        for (int i = 0; i < labels.size(); ++i)
            MessageScript::queue(MessageButton::OK);

        FormDriver driver([](Tf_ManajemenUser &form) { closeForm(form); });
        // Returns 3 although force is set and no form appears; only driver.shown tells this from a
        // form that was closed.
        QCOMPARE(SecurityLogin("kasir01", "kasir123", true), 3);
        QVERIFY(!driver.shown);
        QByteArrayList shown;
        for (const ShownMessage &m : MessageScript::shown())
            shown.append(m.label);
        QCOMPARE(shown, labels);
        QCOMPARE(MessageScript::last().text, text);
        // Nothing of a refused answer is taken.
        QCOMPARE(IdleLockMinutes, 42);
        QCOMPARE(readRegistryValue("Software\\security\\kasir01", "count"), QByteArray("1"));
    }

    void changeAcceptedRestartsTheProgram()
    {
        logIn("kasir05");
        const int before = int(sim.requests().size());
        // The same 20 days as in chosenText(), which the second login below compares with the
        // expiry date.
        const QDate chosen = QDate::currentDate().addDays(20);
        QString info;
        QColor infoColour;
        bool applyEnabled = true;
        MessageScript::queue(MessageButton::OK);
        FormDriver driver([&](Tf_ManajemenUser &form) {
            // The old password typed with capitals, as the login would have taken it.
            fillChange(form, "Kasir123", "Rahasia9", "rahasia9");
            // The third button, index 2, is the schedule with a date of one's own, and choosing it
            // reveals the picker.
            QTest::mouseClick(form.rgNextUpdate->findChildren<QRadioButton *>().at(2),
                              Qt::LeftButton);
            QVERIFY(form.dtUserDefined->isVisible());
            form.dtUserDefined->setDate(chosen);
            form.txtAutoLogoff->setText("12");
            // The click returns only when the exchange is over, so the lines below already see its
            // result.
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            info = form.txtInfo->text();
            infoColour = textColour(form.txtInfo);
            applyEnabled = form.buUbah->isEnabled();
            // The passwords are put into lower case before they are compared, so "Rahasia9" and
            // "rahasia9" agree and the edit shows what was sent.
            QCOMPARE(form.txtNewPassword->text(), QString("rahasia9"));
            QVERIFY(form.Changed);
            // The change alone restarts nothing; that waits until the form is closed.
            QVERIFY(events.isEmpty());
            closeForm(form);
        });

        bool restarted = false;
        // The throw from the restart exit leaves SecurityLogin here, so there is no return value
        // to check.
        try {
            SecurityLogin("kasir05", "kasir123", true);
        } catch (const RestartExit &exit) {
            restarted = true;
            QCOMPARE(exit.code, 0);
        }
        QVERIFY(restarted);
        QVERIFY(driver.shown);
        QCOMPARE(f_ManajemenUser, nullptr);
        QCOMPARE(info, QString("1::Update Manajemen Security Login Berhasil !"));
        QCOMPARE(infoColour, QColor(Qt::blue));
        QVERIFY(!applyEnabled);
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().label, QByteArray("F26:W-TR:10"));
        QCOMPARE(MessageScript::last().text, QByteArray(RestartNotice));
        QCOMPARE(events, (QList<QString>{"before-restart", "launch"}));
        QCOMPARE(launched.first(), QCoreApplication::applicationFilePath());
        // The first argument is the program's own name, which the launcher already gets
        // separately.
        QCOMPARE(launched.mid(1), QCoreApplication::arguments().mid(1));

        // The parts of a "set" are user, old password, new password, schedule, date as yyyyMMdd
        // and auto-logoff. The old password, typed as "Kasir123", goes out in lower case too.
        QCOMPARE(securityRequests(before),
                 (QList<QByteArray>{"get|kasir05|kasir123",
                                    "set|kasir05|kasir123|rahasia9|2|" +
                                        chosen.toString("yyyyMMdd").toLatin1() + "|12"}));
        QCOMPARE(activityLines().mid(activityLines().size() - 2),
                 (QList<QByteArray>{"set security login", "end-set security login"}));

        // The new password lasts for the run; the old one is refused now.
        MessageScript::clear();
        FormDriver again([](Tf_ManajemenUser &form) {
            // After the change the host no longer reports a default password, so the notice is
            // gone, and the values chosen above come back.
            QCOMPARE(form.txtInfo->text(), QString());
            QCOMPARE(form.scheduleIndex(), 2);
            QCOMPARE(form.txtAutoLogoff->text(), QString("12"));
            QCOMPARE(form.txtExpired->text(), chosenText(form));
            closeForm(form);
        });
        UserPassword = "rahasia9";
        QCOMPARE(SecurityLogin("kasir05", "rahasia9", true), 3);
        QVERIFY(again.shown);
        UserPassword = "kasir123";
        // The old password is now refused by the simulator, which brings up one box.
        MessageScript::queue(MessageButton::OK);
        QCOMPARE(SecurityLogin("kasir05", "kasir123", true), 3);
        QCOMPARE(MessageScript::last().label, QByteArray("U09:I-TR:10"));
    }

    void refusedChangeKeepsTheFormOpen()
    {
        logIn("kasir06");
        const int before = int(sim.requests().size());
        QList<QString> infos;
        // Answers are used in the order they are queued, so the refusal has to come before the
        // restart notice.
        MessageScript::queue(MessageButton::OK); // the refusal
        MessageScript::queue(MessageButton::OK); // the restart notice
        FormDriver driver([&](Tf_ManajemenUser &form) {
            fillChange(form, "salah", "baru123", "baru123");
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            infos.append(form.txtInfo->text());
            // After a refusal the form stays usable, so the cashier can correct the entry and try
            // again.
            QVERIFY(!form.Changed);
            QVERIFY(form.buUbah->isEnabled());
            QCOMPARE(textColour(form.txtInfo), QColor(Qt::red));
            QCOMPARE(MessageScript::last().label, QByteArray("U09:I-TR:10"));
            QCOMPARE(MessageScript::last().text, QByteArray("PASSWORD LAMA SALAH"));

            // Replaces the wrong password; the two new ones are still in their edits and go out
            // again with the second click.
            form.txtOldPassword->setText("kasir123");
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            infos.append(form.txtInfo->text());
            closeForm(form);
        });
        bool restarted = false;
        try {
            SecurityLogin("kasir06", "kasir123", true);
        } catch (const RestartExit &) {
            restarted = true;
        }
        QVERIFY(restarted);
        QCOMPARE(infos, (QList<QString>{"0::Gagal Update Manajemen Security Login !",
                                        "1::Update Manajemen Security Login Berhasil !"}));
        // A restart does not pass through the hook that ends the program; the two ways are
        // separate.
        QCOMPARE(programEnds, 0);
        const QList<QByteArray> sent = securityRequests(before);
        // The "get", the refused "set" and the accepted one.
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent.at(1).startsWith("set|kasir06|salah|baru123|"));
        QVERIFY(sent.at(2).startsWith("set|kasir06|kasir123|baru123|"));
    }

    void passwordsThatDifferSendNothing()
    {
        logIn("kasir01");
        const int before = int(sim.requests().size());
        QString info;
        QColor colour;
        FormDriver driver([&](Tf_ManajemenUser &form) {
            // They differ in the last digit and not just in case, because case alone would be
            // evened out.
            fillChange(form, "kasir123", "Baru123", "BARU124");
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            info = form.txtInfo->text();
            colour = textColour(form.txtInfo);
            // The edits are changed to lower case even when the comparison then fails.
            QCOMPARE(form.txtNewPassword->text(), QString("baru123"));
            QCOMPARE(form.txtConfirmPassword->text(), QString("baru124"));
            QVERIFY(!form.Changed);
            // A "|" would split the password into further fields of the request.
            form.txtNewPassword->setText("ab|1");
            form.txtConfirmPassword->setText("ab|1");
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            QVERIFY(form.txtInfo->text().startsWith("0::"));
            QVERIFY(!form.Changed);
            // Escape and the window's close do not end the form; "&Close" does.
            QTest::keyClick(&form, Qt::Key_Escape);
            // close() returns false when the form rejects the close event.
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
            QVERIFY(!form.Closing);
            closeForm(form);
            // The form can still be read here: SecurityLogin has not returned while the action
            // runs.
            QVERIFY(form.Closing);
        });
        QCOMPARE(SecurityLogin("kasir01", "kasir123", true), 3);
        QVERIFY(driver.shown);
        QCOMPARE(info, QString("0::Input Password Baru tidak sesuai !"));
        QCOMPARE(colour, QColor(Qt::red));
        QCOMPARE(securityRequests(before).size(), 1); // the "get" only
        QVERIFY(launched.isEmpty());
    }

    void separatorInAnyValueSendsNothing_data()
    {
        // The object name of the edit, by which the test finds it on the form.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("info");
        QTest::newRow("old password") << "txtOldPassword"
                                      << "0::Password Lama tidak boleh mengandung karakter | !";
        QTest::newRow("auto logoff") << "txtAutoLogoff"
                                     << "0::Waktu auto-Logoff tidak boleh mengandung karakter | !";
    }

    // Typed, the "|" never gets in; set, it stops the request with the focus on its edit.
    void separatorInAnyValueSendsNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, info);
        logIn("kasir01");
        const int before = int(sim.requests().size());
        QString typedInfo, setInfo;
        FormDriver driver([&](Tf_ManajemenUser &form) {
            auto *edit = form.findChild<QLineEdit *>(field);
            fillChange(form, "kasir123", "baru123", "baru123");
            // The edit already holds text, either typed by fillChange or taken from the answer,
            // and the typed "5" must stand alone.
            edit->clear();
            QTest::keyClicks(edit, "5|");
            QCOMPARE(edit->text(), QString("5"));
            QTRY_COMPARE(form.txtInfo->text(), info);
            typedInfo = form.txtInfo->text();
            // setText passes by the handling of typed keys, so here the check behind the button
            // has to find the "|".
            edit->setText("5|");
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            setInfo = form.txtInfo->text();
            QVERIFY(!form.Changed);
            QCOMPARE(form.focusWidget(), edit);
            closeForm(form);
        });
        QCOMPARE(SecurityLogin("kasir01", "kasir123", true), 3);
        QCOMPARE(typedInfo, info);
        QCOMPARE(setInfo, info);
        QCOMPARE(securityRequests(before).size(), 1); // the "get" only
    }

    void setRequestCarriesTheFormValues()
    {
        // A cashier code longer than the password edits is sent whole; schedule 0 still sends
        // the date of the picker.
        const QByteArray longUser = "kasir.cabang.utara01";
        UserId = longUser;
        UserPassword = "kasir123";
        // The simulator has no such cashier, so the fault turns its refusal of the "get" into an
        // accepted answer. It counts for one request, so the "set" meets the real refusal.
        QVERIFY(sim.addFault({{"code", "505"},
                              {"count", 1},
                              {"set_fields", QJsonObject{{"39", "00"}, {"62", "1|a|b|0|5"}}}}));
        MessageScript::queue(MessageButton::OK);
        const int before = int(sim.requests().size());
        FormDriver driver([&](Tf_ManajemenUser &form) {
            QCOMPARE(form.txtUsername->text().toLatin1(), longUser);
            fillChange(form, "lama", "baru", "baru");
            // The form does not check that this is a number; it is sent as it stands.
            form.txtAutoLogoff->setText("abc");
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            closeForm(form);
        });
        QCOMPARE(SecurityLogin(longUser, "kasir123", true), 3);
        const QList<QByteArray> sent = securityRequests(before);
        QCOMPARE(sent.size(), 2);
        // Schedule 0 hides the picker, yet its starting date, one month from today, is part of the
        // request.
        QCOMPARE(sent.at(1), "set|" + longUser + "|lama|baru|0|" +
                                 QDate::currentDate().addMonths(1).toString("yyyyMMdd").toLatin1() +
                                 "|abc");
        // The simulator does not know this cashier.
        QCOMPARE(MessageScript::last().text, QByteArray("USER TIDAK TERDAFTAR"));
    }

    void setNotAccepted_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("text");
        // How often the hook for ending the program must have been called: 1 for "TERMINATE",
        // otherwise 0.
        QTest::addColumn<int>("ends");
        QTest::addColumn<int>("expected");

        QTest::newRow("TERMINATE ends the program")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", "USER TERMINATE"}}}}
            << QByteArray("USER TERMINATE") << 1 << 3;
        // The word is looked for in capitals only.
        QTest::newRow("terminate in lower case does not")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", "user terminate"}}}}
            << QByteArray("user terminate") << 0 << 3;
        QTest::newRow("wrong field 45")
            << QJsonObject{{"set_fields", QJsonObject{{"45", QString(32, 'f')}}}}
            << QByteArray(CheckFailed) << 0 << 3;
        // One digit short: a value that merely begins alike does not pass.
        QTest::newRow("wrong field 42")
            << QJsonObject{{"set_fields", QJsonObject{{"42", "LKT0000"}}}}
            << QByteArray(CheckFailed) << 0 << 3;
        // The same empty refusal has another text here than after a "get".
        QTest::newRow("refused without text")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}}
            << QByteArray("GAGAL MENDAPAT RESPONSE DARI HOST") << 0 << 3;
    }

    void setNotAccepted()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, text);
        QFETCH(int, ends);
        QFETCH(int, expected);

        logIn("kasir07");
        fault.insert("code", "505");
        fault.insert("count", 1);
        MessageScript::queue(MessageButton::OK);
        QString info;
        bool closedByEnd = false;
        FormDriver driver([&](Tf_ManajemenUser &form) {
            // The simulator still books a change it answers wrongly: the password stays.
            fillChange(form, "kasir123", "kasir123", "kasir123");
            // The fault applies to the "set" only: the "get" has been answered already.
            QVERIFY(sim.addFault(fault));
            QTest::mouseClick(form.buUbah, Qt::LeftButton);
            info = form.txtInfo->text();
            // On "TERMINATE" the form goes away by itself within the click; in the other rows it
            // is still open and has to be closed below.
            closedByEnd = !form.isVisible();
            if (form.isVisible())
                closeForm(form);
        });
        QCOMPARE(SecurityLogin("kasir07", "kasir123", true), expected);
        QVERIFY(driver.shown);
        QCOMPARE(programEnds, ends);
        QCOMPARE(closedByEnd, ends == 1);
        // The form reports the failed change in the same words whatever the cause; only the box
        // tells them apart.
        QCOMPARE(info, QString("0::Gagal Update Manajemen Security Login !"));
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().label, QByteArray("U09:I-TR:10"));
        QCOMPARE(MessageScript::last().text, text);
        QVERIFY(launched.isEmpty());
    }

private:
    // The form shows dates with hyphens, while the request carries them without. The 20 days must
    // stay equal to those in changeAcceptedRestartsTheProgram().
    static QString chosenText(const Tf_ManajemenUser &)
    {
        return QDate::currentDate().addDays(20).toString("yyyy-MM-dd");
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSecurity)
#include "tst_security.moc"
