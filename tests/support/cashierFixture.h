#pragma once

// One logged-in cashier against loket-sim, for the tests of screens and of the host link: a world
// (the demo world unless the test names another) with the test's changes, the servers' clock and
// the program clock fixed, a private home, a "file:" printer, every endpoint at the simulator,
// and readers of what a case left behind. The fixture owns no screen; tests drive their own.
//
//     testsupport::CashierFixture fx;                     // a member of the test object
//     initTestCase(): QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
//     init():         QVERIFY2(fx.start(), qPrintable(fx.errorString()));
//     cleanup():      fx.finish();
//
//     fx.start({.entry = ServiceEntry::ElectricityNonBill, .timeoutSeconds = 2});
//     fx.start({.point = testsupport::SecondPointId});          // the nine-character point
//     fx.start({.change = [](QJsonObject &world) { ... }});     // the demo world, changed
//     fx.start({.worldFile = "...", .keepSimulator = true, .login = false});
//     fx.start({.keepSimulator = true, .keepLogs = true});     // a restart: ledger, journals stay
//
//     const int mark = fx.mark();  ...  fx.requests(mark, "14012345678");   // by customer
//     fx.transactions("180000", mark); fx.management("200", mark);
//     fx.activity(); fx.printedJobs(); fx.printed(); fx.simBalance();
//
// start() sets the login state from the world's payment point and its first cashier, points
// AdminEndpoint, ReportEndpoint and ServiceEndpoints[1..36] at the simulator as its connection
// profile does (entry 14 its FTP server) and the configuration server at its configuration port,
// selects the options' entry and logs in with SendLogin (SessionText from the answer). Beside
// it: type, pay, shownTexts and answerField; for the local collective tables' rows with their
// statuses, testsupport::Rows (tableRows.h).

#include "host/serviceEntries.h"

#include "common/uSharedState.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testLogs.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QAbstractButton;
class QObject;
class QProcess;
class QWidget;
class TDM;

namespace testsupport
{

// The instant both clocks stand at.
inline const QDateTime FixedNow(QDate(2024, 3, 15), QTime(10, 20, 30));

// The demo world's payment points: the first, which tests use unless told otherwise, and one with
// a nine-character id (its collector ids fit twelve characters).
inline constexpr char FirstPointId[] = "LKT00001";
inline constexpr char SecondPointId[] = "LKTCBR001";

// sim/worlds/demo.json with the servers' clock at FixedNow.
QJsonObject demoWorld();

// Who is logged in, as a login leaves it; for tests of the checks' arithmetic, which need no
// simulator.
struct CashierLogin {
    QByteArray partner;
    QByteArray point;
    QByteArray user;
    QByteArray password;
    QByteArray session;
};
void setLoginState(const CashierLogin &cashier);

// The kill tests' hand-over to a child copy of the test program: the parent's cashier and
// endpoints travel in the environment variable Variable; the child takes them over and logs in
// against the same simulator through Dm (kept alive by the child). False without a session.
void startChildCashier(QProcess &Child, const char *Variable);
bool loginAsParentCashier(const QJsonObject &State, TDM &Dm);

struct CashierOptions {
    QJsonObject world = {};                         // empty: worldFile, else the demo world
    QString worldFile = {};                         // read when world is empty
    std::function<void(QJsonObject &)> change = {}; // the test's changes to the world
    QByteArray point = FirstPointId;           // the payment point; its first cashier logs in
    int entry = ServiceEntry::None;            // the transaction entry selected (None: none)
    int timeoutSeconds = 5;                    // read timeout of every endpoint
    bool keepSimulator = false; // the running simulator stays as it is, its faults cleared
    bool login = true;          // false: the state is set, nothing is sent
    bool keepLogs = false;      // the logging folder (activity logs, journals) stays: a restart
};

class CashierFixture
{
public:
    QTemporaryDir home;
    std::unique_ptr<SimFixture> sim;
    TDM *dm = nullptr; // DM while the fixture lives

    CashierFixture();
    ~CashierFixture();

    // Once per test program: the private home (HOME too, for CUPS's lpoptions) and the data
    // module, a child of owner.
    bool setUp(QObject *owner);
    // Each case: shared state, scripted boxes, logs and printer file cleared, then as above. The
    // simulator of the case before is reset to this case's world ("reset") rather than started
    // again; requests() and the like see this case's requests only.
    bool start(const CashierOptions &options = {});
    // The program clock back to the machine's; the simulator stops only when told to.
    void finish(bool stopSimulator = false);
    QString errorString() const { return m_error; }

    // SendLogin with loginText(); SessionText from the answer. False when refused.
    bool login();
    // "user|password|version|address|key|SOCKET|point|" from the login state.
    static QByteArray loginText();
    // The world the simulator runs, as written.
    QJsonObject world() const { return m_world; }

    // --- The request log ---------------------------------------------------------------------
    int mark() const;
    // The requests since a mark; with a customer, only the product requests whose field 48 names
    // it after the product head (as a whole word: "1401234567" does not match "14012345678").
    QList<QJsonObject> requests(int since = 0, const QByteArray &customer = {}) const;
    // Transaction requests (not 0800) with this processing code since a mark.
    QList<QJsonObject> transactions(const QByteArray &processingCode, int since = 0) const;
    // Network-management requests (0800) with this field-70 code since a mark.
    QList<QJsonObject> management(const QByteArray &code, int since = 0) const;

    // --- What the client wrote ---------------------------------------------------------------
    // The activity log's lines in clear, oldest first.
    QByteArrayList activity() const;
    QString printerFile() const;
    // Points the printer at another "file:" path (a missing folder makes it fail).
    void usePrinter(const QString &path);
    // Every job printed since start(), oldest first, and all their bytes as one.
    QList<PrintedJob> printedJobs() const;
    QByteArray printed() const;
    // The point's balance as the administration server tells it (RefreshBalance).
    qint64 simBalance();

private:
    bool fail(const QString &why);
    bool applyPoint(const QByteArray &pointId);

    QJsonObject m_world;
    int m_caseStart = 0; // the request log's length when the case started
    QString m_printer;
    QString m_error;
};

// --- Driving a screen -------------------------------------------------------------------------

// Types into a field the way the cashier does (focus, then keys).
void type(QWidget *widget, const QString &text);
// Queues the answers of the boxes that follow, then clicks the button.
void pay(QAbstractButton *button, const QList<quint8> &answers);
// The texts of the message boxes shown so far.
QByteArrayList shownTexts();
// Field n of an exchange answer ("XX" + body).
QByteArray answerField(const QByteArray &answer, int n);

} // namespace testsupport
