#include "simLedger.h"

#include <QJsonArray>
#include <QUuid>

namespace
{

const QLatin1String BillsKey("bills");
const QLatin1String SessionsKey("_sessions");
const QLatin1String ReferenceKey("_next_reference");
const QLatin1String CheckAuthKey("check_auth");

QByteArray latin1(const QJsonValue &value)
{
    return value.toString().toLatin1();
}

QString sessionKey(const SimPaymentPoint &point, const QByteArray &cashierId)
{
    return QString::fromLatin1(point.id + '/' + cashierId.trimmed().toLower());
}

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
    return bill;
}

} // namespace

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

SimPaymentPoint *simFindPoint(SimWorld &world, const QByteArray &id)
{
    const QByteArray wanted = id.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (SimPaymentPoint &p : world.paymentPoints()) {
        if (p.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

QJsonObject simPointJson(const SimWorld &world, const SimPaymentPoint &point)
{
    for (const QJsonValue &value : world.json().value(QLatin1String("payment_points")).toArray()) {
        const QJsonObject o = value.toObject();
        if (latin1(o.value(QLatin1String("id"))).trimmed() == point.id)
            return o;
    }
    return QJsonObject();
}

qint64 simMinimumBalance(const SimWorld &world, const SimPaymentPoint &point)
{
    return qint64(simPointJson(world, point).value(QLatin1String("minimum_balance")).toDouble());
}

QByteArray simIssueSession(SimWorld &world, const SimPaymentPoint &point,
                           const QByteArray &cashierId)
{
    const QByteArray session = QUuid::createUuid().toRfc4122().toHex().toUpper();
    QJsonObject sessions = world.json().value(SessionsKey).toObject();
    sessions.insert(sessionKey(point, cashierId), QString::fromLatin1(session));
    world.json().insert(SessionsKey, sessions);
    return session;
}

QByteArray simSession(const SimWorld &world, const SimPaymentPoint &point,
                      const QByteArray &cashierId)
{
    return latin1(world.json().value(SessionsKey).toObject().value(sessionKey(point, cashierId)));
}

bool simAuthChecks(const SimWorld &world)
{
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
        if (session.isEmpty() || request.field(61) != session) {
            *refusal = simRefusal(request, "63", "SESI TIDAK VALID, SILAHKAN LOGIN ULANG");
            return std::nullopt;
        }
    }
    return caller;
}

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
            if (!wanted.isEmpty() && bill.uniqueNumbers.contains(wanted))
                return bill;
        }
    }
    return std::nullopt;
}

void simMarkPaid(SimWorld &world, const SimBill &bill, const QByteArray &rrn)
{
    QJsonArray bills = world.json().value(BillsKey).toArray();
    if (bill.index < 0 || bill.index >= bills.size())
        return;
    QJsonObject o = bills.at(bill.index).toObject();
    o.insert(QLatin1String("paid"), true);
    o.insert(QLatin1String("paid_reference"), QString::fromLatin1(rrn));
    bills.replace(bill.index, o);
    world.json().insert(BillsKey, bills);
}

QByteArray simNextReference(SimWorld &world)
{
    const qint64 next = qint64(world.json().value(ReferenceKey).toDouble(1));
    world.json().insert(ReferenceKey, double(next + 1));
    // Above any reference a client would make up ("000000000001").
    return QByteArray::number(700000000000LL + next);
}
