// Commands of the control port that scripting tests use at run time.

#include "simDispatch.h"
#include "simFaults.h"
#include "simLedger.h"

#include <QJsonArray>

namespace
{

[[maybe_unused]] const bool pingRegistered =
    registerSimControl("ping", [](SimContext &, const QJsonObject &) { return QJsonObject(); });

// {"cmd": "fault", "fault": {...}}: adds a fault behind those already scripted.
[[maybe_unused]] const bool faultRegistered =
    registerSimControl("fault", [](SimContext &context, const QJsonObject &command) {
        SimFault fault;
        QString error;
        if (!SimFault::fromJson(command.value(QLatin1String("fault")).toObject(), &fault, &error))
            return QJsonObject{{"ok", false}, {"error", error}};
        context.faults().add(fault);
        return QJsonObject{{"faults", context.faults().count()}};
    });

// {"cmd": "reset"}: the world as it was loaded, its faults, and every handler's own state as at
// the start; with "world": {...} that world instead, from then on. The request log goes on.
[[maybe_unused]] const bool resetRegistered =
    registerSimControl("reset", [](SimContext &context, const QJsonObject &command) {
        const QJsonValue given = command.value(QLatin1String("world"));
        if (!given.isUndefined() && !given.isObject())
            return QJsonObject{{"ok", false}, {"error", "reset: 'world' must be an object"}};
        SimWorld world;
        QString error;
        if (!world.loadJson(given.isObject() ? given.toObject() : context.world().loaded(),
                            &error))
            return QJsonObject{{"ok", false}, {"error", error}};
        if (!context.faults().replaceWith(world.faults(), &error))
            return QJsonObject{{"ok", false}, {"error", error}};
        context.world() = world;
        runSimResets();
        return QJsonObject();
    });

[[maybe_unused]] const bool clearRegistered =
    registerSimControl("clear_faults", [](SimContext &context, const QJsonObject &) {
        context.faults().clear();
        return QJsonObject{{"faults", 0}};
    });

// {"cmd": "ledger"}: every booked payment, oldest first, as {"bookings": [...]}.
[[maybe_unused]] const bool ledgerRegistered =
    registerSimControl("ledger", [](SimContext &context, const QJsonObject &) {
        QJsonArray bookings;
        for (const SimBooking &booking : simLedger(context.world()))
            bookings.append(booking.toJson());
        return QJsonObject{{"bookings", bookings}};
    });

// {"cmd": "bill_amount", "product": "100301", "customer": "...", "amount": 99000}: the bill's
// amount (before its admin fee) changes, as a host's bill may between two inquiries.
[[maybe_unused]] const bool billAmountRegistered =
    registerSimControl("bill_amount", [](SimContext &context, const QJsonObject &command) {
        const QByteArray product = command.value(QLatin1String("product")).toString().toLatin1();
        const QByteArray customer = command.value(QLatin1String("customer")).toString().toLatin1();
        const QJsonValue amount = command.value(QLatin1String("amount"));
        if (!amount.isDouble())
            return QJsonObject{{"ok", false}, {"error", "bill_amount needs a number 'amount'"}};
        const std::optional<SimBill> bill = simFindBill(context.world(), product, {customer});
        if (!bill)
            return QJsonObject{{"ok", false}, {"error", "no bill of that product and customer"}};
        QJsonObject json = simBillJson(context.world(), *bill);
        json.insert(QLatin1String("amount"), amount.toInteger());
        simSetBillJson(context.world(), *bill, json);
        return QJsonObject{{"bill", bill->index}};
    });

// {"cmd": "deposit", "point": "LKT00001", "amount": 500000}: the point's balance rises, as after
// a deposit the cashier made meanwhile.
[[maybe_unused]] const bool depositRegistered =
    registerSimControl("deposit", [](SimContext &context, const QJsonObject &command) {
        const QByteArray id = command.value(QLatin1String("point")).toString().toLatin1();
        const QJsonValue amount = command.value(QLatin1String("amount"));
        if (!amount.isDouble() || amount.toInteger() <= 0)
            return QJsonObject{{"ok", false}, {"error", "deposit needs a positive 'amount'"}};
        SimPaymentPoint *point = simFindPoint(context.world(), id);
        if (!point)
            return QJsonObject{{"ok", false}, {"error", "no such point"}};
        point->balance += amount.toInteger();
        return QJsonObject{{"balance", double(point->balance)}};
    });

} // namespace
