// The airtime, WIFI ID and game-voucher hosts (entries 11, 29 and 27): every phone number
// beginning "08" is a customer, and a product code is priced by the world's `airtime_prices`.
// The inquiry "380000" gives the price in field 4; the purchase "180000" must pay that price and
// is booked through simBook; a number listed in `airtime_pending` is answered "16" with its
// receipt, booked all the same. On entry 29 the status check "170000" of "5XXX01" answers the
// number's last WIFI ID booking, debiting nothing. A code without a price on these entries is
// left to the hosts of bills.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace
{

[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"airtime_prices", "airtime_pending"});

constexpr char PricesKey[] = "airtime_prices";
constexpr char PendingKey[] = "airtime_pending";
constexpr char WifiBookingsKey[] = "_airtime_wifi"; // number -> reference of its last booking
constexpr int AirtimeEntry = 11;
constexpr int GameEntry = 27;
constexpr int WifiEntry = 29;
constexpr int NumberWidth = 20;

// The code's price, or nullopt for a code the world gives no price.
std::optional<qint64> priceOf(const SimWorld &world, const QByteArray &code)
{
    const QJsonValue price =
        world.json().value(QLatin1String(PricesKey)).toObject().value(QString::fromLatin1(code));
    if (!price.isDouble())
        return std::nullopt;
    return qint64(price.toDouble());
}

// The phone number of field 48: the 20 characters after the product code and "0".
QByteArray numberOf(const SimRequest &request)
{
    return request.field(48).mid(7, NumberWidth).trimmed();
}

bool pending(const SimWorld &world, const QByteArray &number)
{
    for (const QJsonValue &listed : world.json().value(QLatin1String(PendingKey)).toArray()) {
        if (listed.toString().toLatin1() == number)
            return true;
    }
    return false;
}

// A purchase is a repeatable bill of its code for that number.
SimBill purchaseOf(const QByteArray &code, const QByteArray &number, qint64 price)
{
    SimBill bill;
    bill.product = code;
    bill.uniqueNumbers = {number};
    bill.name = number;
    bill.amount = price;
    bill.repeatable = true;
    return bill;
}

SimReply inquiry(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const std::optional<qint64> price = priceOf(world, request.product());
    if (!price)
        return simBillInquiry(context, request);
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    const QByteArray number = numberOf(request);
    if (!number.startsWith("08"))
        return simRefusal(request, "14", "NOMOR HANDPHONE TIDAK DIKENAL");
    SimReply reply = simInquiryAnswer(world, request, *price);
    reply.fields[48] = request.field(48);
    reply.fields[62] = "NO HP : " + number + "|PRODUK : " + request.product() +
                       "|HARGA : " + simRupiahText(*price) + "|";
    return reply;
}

SimReply purchase(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const std::optional<qint64> price = priceOf(world, request.product());
    if (!price)
        return simBillPayment(context, request);
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray number = numberOf(request);
    if (!number.startsWith("08"))
        return simRefusal(request, "14", "NOMOR HANDPHONE TIDAK DIKENAL");
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    if (!ok || amount != *price)
        return simRefusal(request, "13", "HARGA TIDAK SESUAI");
    const SimBill bill = purchaseOf(request.product(), number, *price);
    const std::optional<SimBooking> booking =
        simBook(context, request, *caller, bill, amount, &refusal);
    if (!booking)
        return refusal;
    if (request.entry == WifiEntry) {
        QJsonObject wifi = world.json().value(QLatin1String(WifiBookingsKey)).toObject();
        wifi.insert(QString::fromLatin1(number), QString::fromLatin1(booking->reference));
        world.json().insert(QLatin1String(WifiBookingsKey), wifi);
    }
    const bool held = pending(world, number);
    SimReply reply = simPaymentAnswer(request, booking->reference, held ? "16" : "00");
    reply.fields[62] = "CNSTRUK PEMBELIAN|NO HP   : " + number + "|PRODUK  : " +
                       request.product() + "|HARGA   : " + simRupiahText(amount) +
                       "|SN      : " + booking->reference + "|";
    return simSendBooking(world, *booking, bill, reply);
}

} // namespace

SIM_HANDLER(airtimeInquiry, (SimRoute{SimRole::Host, AirtimeEntry, {}, "380000", {}}))
{
    return inquiry(context, request);
}

SIM_HANDLER(wifiInquiry, (SimRoute{SimRole::Host, WifiEntry, {}, "380000", {}}))
{
    return inquiry(context, request);
}

SIM_HANDLER(gameInquiry, (SimRoute{SimRole::Host, GameEntry, {}, "380000", {}}))
{
    return inquiry(context, request);
}

SIM_HANDLER(airtimePurchase, (SimRoute{SimRole::Host, AirtimeEntry, {}, "180000", {}}))
{
    return purchase(context, request);
}

SIM_HANDLER(wifiPurchase, (SimRoute{SimRole::Host, WifiEntry, {}, "180000", {}}))
{
    return purchase(context, request);
}

SIM_HANDLER(gamePurchase, (SimRoute{SimRole::Host, GameEntry, {}, "180000", {}}))
{
    return purchase(context, request);
}

// The status of the number's last WIFI ID purchase: its receipt again, nothing debited.
SIM_HANDLER(wifiStatus, (SimRoute{SimRole::Host, WifiEntry, {}, "170000", "5XXX01"}))
{
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    const SimWorld &world = context.world();
    const QByteArray number = numberOf(request);
    const QByteArray reference = world.json()
                                     .value(QLatin1String(WifiBookingsKey))
                                     .toObject()
                                     .value(QString::fromLatin1(number))
                                     .toString()
                                     .toLatin1();
    const std::optional<SimBooking> booking = simBookingByReference(world, reference);
    if (reference.isEmpty() || !booking)
        return simRefusal(request, "14", "TRANSAKSI TIDAK DITEMUKAN");
    SimReply reply = simPaymentAnswer(request, booking->reference);
    reply.fields[62] = booking->receipt;
    return reply;
}
