// The world's state behind every screen's answers: clock, points, sessions, bills and the
// ledger of booked payments.

#include "simLedger.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"clock", "check_auth", "bills"}) &&
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"minimum_balance"}) &&
    registerSimWorldKeys(SimWorldScope::Bill, {"product", "unique_numbers", "name", "amount", "admin_fee", "reference1", "reference2", "inquiry_text", "repeatable", "paid", "paid_reference", "language", "buy_flag", "pay_kind", "sheets", "payment_outcome", "minimum"});

const QLatin1String BillsKey("bills");
// The keys with an underscore hold state written while running: sessions by point and cashier, the
// reference counter and the bookings. They live in the world's JSON beside the data it was given.
const QLatin1String SessionsKey("_sessions");
const QLatin1String ReferenceKey("_next_reference");
const QLatin1String CheckAuthKey("check_auth");
const QLatin1String LedgerKey("_ledger");

QByteArray latin1(const QJsonValue &value)
{
    return value.toString().toLatin1();
}

// The cashier is trimmed and put in lower case, so "Kasir1 " and "kasir1" share one session. The
// point's id is used as stored, since simFindPoint has already matched it without regard to case.
QString sessionKey(const SimPaymentPoint &point, const QByteArray &cashierId)
{
    return QString::fromLatin1(point.id + '/' + cashierId.trimmed().toLower());
}

// Missing keys give empty texts, zero amounts and false flags. The index is the bill's place in
// the world's array, and simBillJson and simSetBillJson find the bill again by it, so it holds as
// long as the array keeps its order.
SimBill billFromJson(int index, const QJsonObject &o)
{
    SimBill bill;
    bill.index = index;
    bill.product = latin1(o.value(QLatin1String("product"))).trimmed();
    for (const QJsonValue &id : o.value(QLatin1String("unique_numbers")).toArray())
        bill.uniqueNumbers.append(latin1(id).trimmed());
    bill.name = latin1(o.value(QLatin1String("name")));
    bill.amount = qint64(o.value(QLatin1String("amount")).toDouble());
    bill.adminFee = qint64(o.value(QLatin1String("admin_fee")).toDouble());
    bill.reference1 = latin1(o.value(QLatin1String("reference1")));
    bill.reference2 = latin1(o.value(QLatin1String("reference2")));
    bill.inquiryText = latin1(o.value(QLatin1String("inquiry_text")));
    bill.repeatable = o.value(QLatin1String("repeatable")).toBool();
    bill.paid = o.value(QLatin1String("paid")).toBool();
    // These three items keep the defaults of SimBill when the key is missing or empty.
    for (auto [key, item] :
         {std::pair{"language", &bill.language}, std::pair{"buy_flag", &bill.buyFlag},
          std::pair{"pay_kind", &bill.payKind}}) {
        const QByteArray value = latin1(o.value(QLatin1String(key)));
        if (!value.isEmpty())
            *item = value;
    }
    // At least one sheet: a missing value, 0 and a negative number each give 1.
    bill.sheets = std::max(1, o.value(QLatin1String("sheets")).toInt(1));
    // An open bill: the record says so in its language item and gives the minimum as
    // reference 2; field 4 (the total) is the maximum.
    if (o.contains(QLatin1String("minimum"))) {
        // A minimum of 50000 makes the language item "1" and reference 2 "50000", unless the
        // world's data has its own value for either.
        bill.minimum = qint64(o.value(QLatin1String("minimum")).toDouble());
        if (!o.contains(QLatin1String("language")))
            bill.language = "1";
        if (!o.contains(QLatin1String("reference2")))
            bill.reference2 = QByteArray::number(*bill.minimum);
    }
    bill.paymentOutcome = latin1(o.value(QLatin1String("payment_outcome")));
    return bill;
}

void markPaid(SimWorld &world, const SimBill &bill, const QByteArray &rrn)
{
    // Read afresh and changed in two keys, so the bill's other keys are kept. The object is empty
    // when the index is outside the array; there is then nothing to mark.
    QJsonObject o = simBillJson(world, bill);
    if (o.isEmpty())
        return;
    o.insert(QLatin1String("paid"), true);
    o.insert(QLatin1String("paid_reference"), QString::fromLatin1(rrn));
    simSetBillJson(world, bill, o);
}

// The request's own reference, when it carries one; otherwise a new one.
QByteArray bookingReference(SimWorld &world, const SimRequest &request)
{
    const QByteArray given = request.field(37).trimmed();
    // A field filled with zeros counts as no reference: "000000000000" has twelve '0' in twelve
    // characters. "000000000123" is taken as it stands.
    const bool none = given.isEmpty() || given.count('0') == given.size();
    return none ? simNextReference(world) : given;
}

QJsonArray idsJson(const QList<QByteArray> &ids)
{
    QJsonArray a;
    for (const QByteArray &id : ids)
        a.append(QString::fromLatin1(id));
    return a;
}

// The ledger as last parsed, beside the array it was parsed from. Reprints and reports read the
// whole ledger at each request, and parsing it every time made a long-lived simulator slower with
// every booking. The array itself is the key: an array that is the same one (shared, compared at
// once) or equal to it parses to the same bookings, so whatever replaced the ledger (a reset, a
// world loaded, a handler or a command changing the world's JSON, another world) is seen at the
// next read.
struct ParsedLedger {
    QJsonArray source;
    QList<SimBooking> bookings;
};

ParsedLedger &parsedLedger()
{
    // One copy for each thread, so it needs no lock.
    thread_local ParsedLedger parsed;
    return parsed;
}

// Adds a booking or rewrites the one with the same number. seq counts from 1: with four entries,
// seq 5 lies past the end and is appended; stored again, when there are five, it replaces index 4.
// So a payment booked by simBook and completed by simSendBooking stays one entry.
void storeBooking(SimWorld &world, const SimBooking &booking)
{
    QJsonArray ledger = world.json().value(LedgerKey).toArray();
    ParsedLedger &parsed = parsedLedger();
    // Compared before the ledger changes: the parsed list may be carried forward only if it
    // matches the array as it was until now.
    const bool current = parsed.source == ledger;
    const QJsonObject json = booking.toJson();
    const qsizetype at =
        booking.seq >= 1 && booking.seq <= ledger.size() ? booking.seq - 1 : ledger.size();
    if (at < ledger.size())
        ledger.replace(at, json);
    else
        ledger.append(json);
    world.json().insert(LedgerKey, ledger);
    // A list parsed from some other array is left alone; simLedger sees the difference at the next
    // read and parses again.
    if (!current)
        return;
    // Kept as a read would parse it (the time to the second, say), not as given.
    const SimBooking kept = SimBooking::fromJson(json);
    if (at < parsed.bookings.size())
        parsed.bookings.replace(at, kept);
    else
        parsed.bookings.append(kept);
    // The source must move together with the list, or the next read would take the updated list
    // for an old one and parse the whole ledger.
    parsed.source = ledger;
}

} // namespace

// A valid ISO date in the world's "clock" stops the time at that moment, which makes answers
// repeatable. A missing or unreadable one gives the system's time.
QDateTime simNow(const SimWorld &world)
{
    const QString clock = world.json().value(QLatin1String("clock")).toString();
    if (!clock.isEmpty()) {
        const QDateTime fixed = QDateTime::fromString(clock, Qt::ISODate);
        if (fixed.isValid())
            return fixed;
    }
    return QDateTime::currentDateTime();
}

// The result points into the world's own list, so a change through it, such as the balance in
// simBook, changes the world. It must not be kept across a change of that list.
SimPaymentPoint *simFindPoint(SimWorld &world, const QByteArray &id)
{
    const QByteArray wanted = id.trimmed();
    // A blank id is no point, even if one in the list had an empty id.
    if (wanted.isEmpty())
        return nullptr;
    for (SimPaymentPoint &p : world.paymentPoints()) {
        if (p.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// A point exists as an object and as JSON; the two are joined by id, here with regard to case. An
// empty object means that no entry matched.
QJsonObject simPointJson(const SimWorld &world, const SimPaymentPoint &point)
{
    for (const QJsonValue &value : world.json().value(QLatin1String("payment_points")).toArray()) {
        const QJsonObject o = value.toObject();
        if (latin1(o.value(QLatin1String("id"))).trimmed() == point.id)
            return o;
    }
    return QJsonObject();
}

// Qt's JSON values are copies, so the changed object has to go back into the array and the array
// back into the world. The first entry with the id is changed; without one, change is not called.
void simUpdatePointJson(SimWorld &world, const SimPaymentPoint &point,
                        const std::function<void(QJsonObject &)> &change)
{
    QJsonArray points = world.json().value(QLatin1String("payment_points")).toArray();
    for (qsizetype i = 0; i < points.size(); ++i) {
        QJsonObject o = points.at(i).toObject();
        if (latin1(o.value(QLatin1String("id"))).trimmed() != point.id)
            continue;
        change(o);
        points.replace(i, o);
        world.json().insert(QLatin1String("payment_points"), points);
        return;
    }
}

qint64 simMinimumBalance(const SimWorld &world, const SimPaymentPoint &point)
{
    return qint64(simPointJson(world, point).value(QLatin1String("minimum_balance")).toDouble());
}

// A cashier has one session at a point. A new login overwrites the former one, and a request still
// carrying that gets "63" from simCaller while the checks are on. The value is a random UUID as 32
// hexadecimal digits in upper case.
QByteArray simIssueSession(SimWorld &world, const SimPaymentPoint &point,
                           const QByteArray &cashierId)
{
    const QByteArray session = QUuid::createUuid().toRfc4122().toHex().toUpper();
    QJsonObject sessions = world.json().value(SessionsKey).toObject();
    sessions.insert(sessionKey(point, cashierId), QString::fromLatin1(session));
    world.json().insert(SessionsKey, sessions);
    return session;
}

// Empty when the cashier has no session at this point.
QByteArray simSession(const SimWorld &world, const SimPaymentPoint &point,
                      const QByteArray &cashierId)
{
    return latin1(world.json().value(SessionsKey).toObject().value(sessionKey(point, cashierId)));
}

void simEndSession(SimWorld &world, const SimPaymentPoint &point, const QByteArray &cashierId)
{
    QJsonObject sessions = world.json().value(SessionsKey).toObject();
    sessions.remove(sessionKey(point, cashierId));
    world.json().insert(SessionsKey, sessions);
}

bool simAuthChecks(const SimWorld &world)
{
    // The checks are on unless the world turns them off; a missing or non-boolean value counts as
    // on.
    return world.json().value(CheckAuthKey).toBool(true);
}

void simSetAuthChecks(SimWorld &world, bool enabled)
{
    world.json().insert(CheckAuthKey, enabled);
}

SimReply simRefusal(const SimRequest &request, const QByteArray &code, const QByteArray &text)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = code;
    if (!text.isEmpty())
        reply.fields[62] = text;
    return reply;
}

// Tests point, cashier and session in this order, with "14", "15" and "63" as the refusals.
// *refusal is written only when the result is nullopt. On success the caller's point is the
// world's own, through which simBook changes the balance.
std::optional<SimCaller> simCaller(SimContext &context, const SimRequest &request,
                                   SimReply *refusal)
{
    SimCaller caller;
    caller.point = simFindPoint(context.world(), request.field(42));
    if (!caller.point) {
        *refusal = simRefusal(request, "14", "PAYMENT POINT TIDAK TERDAFTAR");
        return std::nullopt;
    }
    caller.cashier = caller.point->cashier(request.field(35));
    if (!caller.cashier) {
        *refusal = simRefusal(request, "15", "PETUGAS TIDAK TERDAFTAR");
        return std::nullopt;
    }
    if (simAuthChecks(context.world())) {
        const QByteArray session = simSession(context.world(), *caller.point, request.field(35));
        // The test for an empty session is needed: a cashier who has not logged in has an empty
        // one, and an empty field 61 would equal it.
        if (session.isEmpty() || request.field(61) != session) {
            *refusal = simRefusal(request, "63", "SESI TIDAK VALID, SILAHKAN LOGIN ULANG");
            return std::nullopt;
        }
    }
    return caller;
}

// True as soon as one bill has the product, whatever its numbers or state, so an unknown product
// can be told from an unknown customer.
bool simProductKnown(const SimWorld &world, const QByteArray &product)
{
    if (product.isEmpty())
        return false;
    for (const QJsonValue &value : world.json().value(BillsKey).toArray()) {
        if (latin1(value.toObject().value(QLatin1String("product"))).trimmed() == product)
            return true;
    }
    return false;
}

// The ids are alternatives: the first bill in array order that has one of them wins. Paid bills
// are found too, which lets simBook answer "88" for them. The result is a copy, so changes to it
// do not reach the world.
std::optional<SimBill> simFindBill(const SimWorld &world, const QByteArray &product,
                                   const QList<QByteArray> &ids)
{
    const QJsonArray bills = world.json().value(BillsKey).toArray();
    for (int i = 0; i < bills.size(); ++i) {
        const SimBill bill = billFromJson(i, bills.at(i).toObject());
        if (bill.product != product)
            continue;
        for (const QByteArray &id : ids) {
            const QByteArray wanted = id.trimmed();
            // Blank ids are passed over, or an unused field could match a bill listing an empty
            // number.
            if (!wanted.isEmpty() && bill.uniqueNumbers.contains(wanted))
                return bill;
        }
    }
    return std::nullopt;
}

// Gives the bill's present state in the world, which may be newer than the SimBill. An index
// outside the array gives an empty object.
QJsonObject simBillJson(const SimWorld &world, const SimBill &bill)
{
    return world.json().value(BillsKey).toArray().at(bill.index).toObject();
}

// Replaces the whole object, so the caller should start from simBillJson to keep the other keys. A
// bill with no place in the array is ignored.
void simSetBillJson(SimWorld &world, const SimBill &bill, const QJsonObject &object)
{
    QJsonArray bills = world.json().value(BillsKey).toArray();
    if (bill.index < 0 || bill.index >= bills.size())
        return;
    bills.replace(bill.index, object);
    world.json().insert(BillsKey, bills);
}

QByteArray simNextReference(SimWorld &world)
{
    // A world without the counter starts at 1: the first reference is "700000000001" and 2 is
    // stored for the next.
    const qint64 next = qint64(world.json().value(ReferenceKey).toDouble(1));
    world.json().insert(ReferenceKey, double(next + 1));
    // Above any reference a client would make up ("000000000001").
    return QByteArray::number(700000000000LL + next);
}

QJsonObject SimBooking::toJson() const
{
    QJsonObject fields;
    // JSON keys are texts, so field 39 is kept under "39"; fromJson turns it back into a number.
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it)
        fields.insert(QString::number(it.key()), QString::fromLatin1(it.value()));
    return {{"seq", seq},
            {"product", QString::fromLatin1(product)},
            {"bill", billIndex},
            {"customer_ids", idsJson(customerIds)},
            {"name", QString::fromLatin1(name)},
            {"amount", double(amount)},
            {"bill_amount", double(billAmount)},
            {"admin_fee", double(adminFee)},
            {"cashier", QString::fromLatin1(cashier)},
            {"point", QString::fromLatin1(point)},
            {"time", time.toString(Qt::ISODate)},
            {"reference", QString::fromLatin1(reference)},
            {"balance", double(balance)},
            {"receipt", QString::fromLatin1(receipt)},
            {"stub", QString::fromLatin1(stub)},
            {"answered", answered},
            {"answer", fields}};
}

SimBooking SimBooking::fromJson(const QJsonObject &o)
{
    SimBooking b;
    b.seq = o.value(QLatin1String("seq")).toInt();
    b.product = latin1(o.value(QLatin1String("product")));
    // A missing bill is -1, because 0 is the index of the first bill.
    b.billIndex = o.value(QLatin1String("bill")).toInt(-1);
    for (const QJsonValue &id : o.value(QLatin1String("customer_ids")).toArray())
        b.customerIds.append(latin1(id));
    b.name = latin1(o.value(QLatin1String("name")));
    b.amount = qint64(o.value(QLatin1String("amount")).toDouble());
    b.billAmount = qint64(o.value(QLatin1String("bill_amount")).toDouble());
    b.adminFee = qint64(o.value(QLatin1String("admin_fee")).toDouble());
    b.cashier = latin1(o.value(QLatin1String("cashier")));
    b.point = latin1(o.value(QLatin1String("point")));
    b.time = QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODate);
    b.reference = latin1(o.value(QLatin1String("reference")));
    b.balance = qint64(o.value(QLatin1String("balance")).toDouble());
    b.receipt = latin1(o.value(QLatin1String("receipt")));
    b.stub = latin1(o.value(QLatin1String("stub")));
    b.answered = o.value(QLatin1String("answered")).toBool();
    const QJsonObject fields = o.value(QLatin1String("answer")).toObject();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        b.answer.insert(it.key().toInt(), latin1(it.value()));
    return b;
}

// The refusals come before the first change, so a refused payment leaves balance, bill, reference
// counter and ledger untouched. The booking is stored still without its receipt and answer, which
// simSendBooking adds.
std::optional<SimBooking> simBook(SimContext &context, const SimRequest &request,
                                  const SimCaller &caller, const SimBill &bill, qint64 amount,
                                  SimReply *refusal)
{
    SimWorld &world = context.world();
    // The paid flag is read again from the world, since the bill passed in is a copy and may be
    // older than its last payment.
    if (!bill.repeatable && billFromJson(bill.index, simBillJson(world, bill)).paid) {
        *refusal = simRefusal(request, "88", "TAGIHAN SUDAH TERBAYAR");
        return std::nullopt;
    }
    // Three cases: an open bill takes from its minimum up to its total, a repeatable one leaves
    // the amount free, others need the exact total. With a minimum of 50000 and a total of 200000,
    // 120000 fits and 49999 gets "13".
    const bool amountFits = bill.minimum ? amount >= *bill.minimum && amount <= bill.total()
                                         : bill.repeatable || amount == bill.total();
    if (amount <= 0 || !amountFits) {
        *refusal = simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
        return std::nullopt;
    }
    // A credit adds to the deposit and so needs no funds. A payment may use up the deposit
    // exactly: 10000 from 10000 passes and leaves 0.
    if (!bill.credit && caller.point->balance < amount) {
        *refusal = simRefusal(request, "51", "SALDO DEPOSIT TIDAK MENCUKUPI");
        return std::nullopt;
    }

    // From 500000, a payment of 120000 leaves 380000, while a credit of 120000 gives 620000.
    caller.point->balance += bill.credit ? amount : -amount;
    SimBooking booking;
    // One more than the present entries, which makes storeBooking append it.
    booking.seq = int(world.json().value(LedgerKey).toArray().size()) + 1;
    booking.product = bill.product;
    booking.billIndex = bill.index;
    booking.customerIds = bill.uniqueNumbers;
    booking.name = bill.name;
    booking.amount = amount;
    booking.billAmount = bill.amount;
    booking.adminFee = bill.adminFee;
    booking.cashier = caller.cashier->id;
    booking.point = caller.point->id;
    booking.time = simNow(world);
    booking.reference = bookingReference(world, request);
    booking.balance = caller.point->balance;
    // The bill keeps the same reference as the booking. A repeatable bill is not marked, so it can
    // be paid again.
    if (!bill.repeatable)
        markPaid(world, bill, booking.reference);
    storeBooking(world, booking);
    return booking;
}

// Completes a booking with its receipt and answer and returns what goes out. For the outcome
// "no_answer" the payment stays booked with answered false, and none() is returned: the deposit
// has changed, but the client does not hear of it.
SimReply simSendBooking(SimWorld &world, const SimBooking &booking, const SimBill &bill,
                        SimReply reply)
{
    SimBooking kept = booking;
    if (reply.fields.value(39) == "00")
        reply.fields[120] = QByteArray::number(bill.sheets);
    // A receipt or stub already set on the booking is kept; only when both are empty are they
    // taken from fields 62 and 63.
    if (kept.receipt.isEmpty() && kept.stub.isEmpty()) {
        kept.receipt = reply.fields.value(62);
        kept.stub = reply.fields.value(63);
    }
    kept.answered = bill.paymentOutcome != "no_answer";
    if (kept.answered) {
        kept.answer = reply.fields;
        // The message type shares the map with the fields, under key 0.
        kept.answer.insert(0, reply.mti);
    }
    // The booking has its number by now, so this replaces the entry made by simBook.
    storeBooking(world, kept);
    return kept.answered ? reply : SimReply::none();
}

// Parses the ledger only when its array differs from the one last parsed on this thread. The
// returned list shares its data with the kept one until either is changed, so returning it costs
// little.
QList<SimBooking> simLedger(const SimWorld &world)
{
    const QJsonArray ledger = world.json().value(LedgerKey).toArray();
    ParsedLedger &parsed = parsedLedger();
    if (parsed.source != ledger) {
        QList<SimBooking> bookings;
        bookings.reserve(ledger.size());
        for (const QJsonValue &value : ledger)
            bookings.append(SimBooking::fromJson(value.toObject()));
        parsed = {ledger, bookings};
    }
    return parsed.bookings;
}

// Walks back from the newest entry, as a repeatable bill can have several bookings. The product is
// compared besides the index, so bookings of different products under one index stay apart.
std::optional<SimBooking> simLastBooking(const SimWorld &world, const SimBill &bill)
{
    const QList<SimBooking> bookings = simLedger(world);
    for (auto it = bookings.crbegin(); it != bookings.crend(); ++it) {
        if (it->billIndex == bill.index && it->product == bill.product)
            return *it;
    }
    return std::nullopt;
}

// Searches from the oldest entry. References sent by clients can repeat, and the first booking
// with the reference is then the one returned.
std::optional<SimBooking> simBookingByReference(const SimWorld &world, const QByteArray &reference)
{
    for (const SimBooking &booking : simLedger(world)) {
        if (booking.reference == reference.trimmed())
            return booking;
    }
    return std::nullopt;
}
