#pragma once

// What the servers know beyond the typed world: the simulator's clock, the payment points'
// further keys, the sessions handed out at login and the bills by product and customer. Every
// change is kept in the world itself, so it lasts for the simulator's run.

#include "simDispatch.h"
#include "simWorld.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// The servers' "now": the world's "clock" (a fixed local time, "yyyy-MM-ddTHH:mm:ss") or the
// machine's time.
QDateTime simNow(const SimWorld &world);

// The point whose id is the trimmed text, in any case (transaction requests upper-case it).
SimPaymentPoint *simFindPoint(SimWorld &world, const QByteArray &id);
// The point's own object of the world file (for keys the typed world does not read).
QJsonObject simPointJson(const SimWorld &world, const SimPaymentPoint &point);
// The point's "minimum_balance" in rupiah.
qint64 simMinimumBalance(const SimWorld &world, const SimPaymentPoint &point);

// Sessions (field 61 of the login answer), one per payment point and cashier.
QByteArray simIssueSession(SimWorld &world, const SimPaymentPoint &point,
                           const QByteArray &cashierId);
QByteArray simSession(const SimWorld &world, const SimPaymentPoint &point,
                      const QByteArray &cashierId);

// Whether the servers check fields 55, 56 and the session: the world's "check_auth" (default
// true), changed at run time by the control command "auth_checks".
bool simAuthChecks(const SimWorld &world);
void simSetAuthChecks(SimWorld &world, bool enabled);

// An answer to the request with field 39 and, when given, field 62.
SimReply simRefusal(const SimRequest &request, const QByteArray &code,
                    const QByteArray &text = QByteArray());

// The point and cashier of a request (fields 42 and 35) whose session (field 61) is the one the
// login gave; otherwise the refusal to send. With the checks relaxed the session is not asked.
struct SimCaller {
    SimPaymentPoint *point = nullptr;
    const SimCashier *cashier = nullptr;
};
std::optional<SimCaller> simCaller(SimContext &context, const SimRequest &request,
                                   SimReply *refusal);

// One bill of the world's "bills".
struct SimBill {
    int index = -1; // in the world's list
    QByteArray product;
    QList<QByteArray> uniqueNumbers; // customer id, meter number ...
    QByteArray name;
    qint64 amount = 0; // rupiah, without the admin fee
    qint64 adminFee = 0;
    QByteArray reference1;
    QByteArray reference2;
    QByteArray inquiryText;  // field 62 of the inquiry answer; empty: a text of its own
    bool repeatable = false; // prepaid products: every purchase is a new one
    bool paid = false;

    qint64 total() const { return amount + adminFee; }
};

// Whether the world has bills of the product.
bool simProductKnown(const SimWorld &world, const QByteArray &product);
// The first bill of the product that one of the ids (compared trimmed) names.
std::optional<SimBill> simFindBill(const SimWorld &world, const QByteArray &product,
                                   const QList<QByteArray> &ids);
void simMarkPaid(SimWorld &world, const SimBill &bill, const QByteArray &rrn);

// A new 12-digit reference number.
QByteArray simNextReference(SimWorld &world);
