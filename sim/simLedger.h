#pragma once

// What the servers know beyond the typed world: the simulator's clock, the payment points'
// further keys, the sessions handed out at login, the bills by product and customer, and the
// ledger of booked payments, where simBook is the one place a balance moves. Every change is
// kept in the world itself, so it lasts for the simulator's run.

#include "simDispatch.h"
#include "simWorld.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

// The servers' "now": the world's "clock" (a fixed local time, "yyyy-MM-ddTHH:mm:ss") or the
// machine's time.
QDateTime simNow(const SimWorld &world);

// The point whose id is the trimmed text, in any case (transaction requests upper-case it).
SimPaymentPoint *simFindPoint(SimWorld &world, const QByteArray &id);
// The point's own object of the world file (for keys the typed world does not read).
QJsonObject simPointJson(const SimWorld &world, const SimPaymentPoint &point);
// The point's object of the world file changed in place, so that the change lasts for the run.
void simUpdatePointJson(SimWorld &world, const SimPaymentPoint &point,
                        const std::function<void(QJsonObject &)> &change);
// The point's "minimum_balance" in rupiah.
qint64 simMinimumBalance(const SimWorld &world, const SimPaymentPoint &point);

// Sessions (field 61 of the login answer), one per payment point and cashier.
QByteArray simIssueSession(SimWorld &world, const SimPaymentPoint &point,
                           const QByteArray &cashierId);
QByteArray simSession(const SimWorld &world, const SimPaymentPoint &point,
                      const QByteArray &cashierId);
// The logout: the session is gone, so later requests that carry it are refused.
void simEndSession(SimWorld &world, const SimPaymentPoint &point, const QByteArray &cashierId);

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
    // Items of the private-data record ("0" unless the bill says otherwise).
    QByteArray language = "0";
    QByteArray buyFlag = "0";
    QByteArray payKind = "0";
    int sheets = 1;            // receipt sheets the payment answer announces (field 120)
    QByteArray paymentOutcome; // "no_answer": booked, never answered; products add their own
    // An open bill: any amount from the minimum to the total is booked as it is.
    std::optional<qint64> minimum;
    // A credit (a cash withdrawal the point paid out): the point's balance rises by the amount.
    bool credit = false;

    qint64 total() const { return amount + adminFee; }
};

// Whether the world has bills of the product.
bool simProductKnown(const SimWorld &world, const QByteArray &product);
// The first bill of the product that one of the ids (compared trimmed) names.
std::optional<SimBill> simFindBill(const SimWorld &world, const QByteArray &product,
                                   const QList<QByteArray> &ids);
// A bill's own object of the world file (for a product's own keys), and writing it back.
QJsonObject simBillJson(const SimWorld &world, const SimBill &bill);
void simSetBillJson(SimWorld &world, const SimBill &bill, const QJsonObject &object);

// A new 12-digit reference number.
QByteArray simNextReference(SimWorld &world);

// A payment the host booked, as the ledger keeps it for later reports, reprints and advices.
struct SimBooking {
    int seq = 0; // 1, 2, ... in booking order
    QByteArray product;
    int billIndex = -1;
    QList<QByteArray> customerIds; // the bill's unique numbers
    QByteArray name;
    qint64 amount = 0; // what the point paid (field 4)
    qint64 billAmount = 0;
    qint64 adminFee = 0;
    QByteArray cashier;
    QByteArray point;
    QDateTime time; // the servers' clock
    QByteArray reference;
    qint64 balance = 0; // the point's balance after it
    // The booking's receipt (fields 62 and 63), also when the answer sent said otherwise.
    QByteArray receipt;
    QByteArray stub;
    // The answer sent (0: the MTI); empty, with answered false, when none went out.
    QMap<int, QByteArray> answer;
    bool answered = false;

    QJsonObject toJson() const;
    static SimBooking fromJson(const QJsonObject &json);
};

// Books a payment of amount for the bill: the point's balance falls (rises for a credit), a bill
// that is not repeatable becomes paid, and the ledger keeps the booking. Refused (the answer in
// *refusal): "88" a bill paid already; "13" an amount that is not positive or, for a bill that
// is not repeatable, not its total (for an open bill: outside its minimum and total); "51" more
// than the balance (a debit). The reference is the request's field 37 when it carries one (not
// blank, not all zeros), otherwise a new one.
std::optional<SimBooking> simBook(SimContext &context, const SimRequest &request,
                                  const SimCaller &caller, const SimBill &bill, qint64 amount,
                                  SimReply *refusal);

// What goes out for a booking: reply is the answer (for an approved one, field 120 gets the
// bill's sheets); the ledger keeps it, and the receipt (reply's 62 and 63 unless the booking
// names one). A bill whose "payment_outcome" is "no_answer" gets no answer at all.
SimReply simSendBooking(SimWorld &world, const SimBooking &booking, const SimBill &bill,
                        SimReply reply);

// The ledger, oldest first; the last booking of a bill; the booking of a reference.
QList<SimBooking> simLedger(const SimWorld &world);
std::optional<SimBooking> simLastBooking(const SimWorld &world, const SimBill &bill);
std::optional<SimBooking> simBookingByReference(const SimWorld &world, const QByteArray &reference);
