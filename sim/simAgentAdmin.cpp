// The agent's own administration on the administration server: the mobile-app registration
// "614" (what the server knows of the point, "001", and the registration, "002"; both answers
// signed) and the deposit ticket "619" (the total to transfer and the ticket's expiry; not
// signed). Each asks for the caller's session.

#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"

#include "vkunit/vkStrings.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"mobile_app", "deposit_ticket"});

QString key(const char *Name)
{
    return QLatin1String(Name);
}

QByteArray text(const QJsonObject &Object, const char *Name)
{
    const QJsonValue value = Object.value(key(Name));
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.toString().toLatin1();
}

SimReply signedAnswer(SimContext &Context, const SimRequest &Request, const QByteArray &Code)
{
    SimReply reply = SimReply::answerTo(Request);
    reply.fields[39] = Code;
    simSignAnswer(Context, Request, reply);
    return reply;
}

// --- "614" ----------------------------------------------------------------------------------

constexpr int AppNumberWidth = 15;
constexpr int MaidenNameWidth = 50;
constexpr int CardWidth = 20;
constexpr int RegistrationLength = 3 + AppNumberWidth + MaidenNameWidth + CardWidth;

const char *const MobileItems[] = {"village", "district", "regency",  "province", "phone",
                                   "contact", "maiden_name", "app_number", "card"};

SimReply mobileInfo(SimContext &Context, const SimRequest &Request, const SimPaymentPoint &Point)
{
    const QJsonObject o = simPointJson(Context.world(), Point);
    const QJsonObject app = o.value(key("mobile_app")).toObject();
    const bool registered = app.value(key("registered")).toBool();
    SimReply reply = signedAnswer(Context, Request, registered ? "88" : "00");
    // Fixed at 40, padded with blanks as a location name always goes out.
    reply.fields[43] = PadRight(text(o, "location_name"), 40);
    QByteArrayList items;
    for (const char *item : MobileItems)
        items << text(app, item);
    reply.fields[62] = items.join('|');
    if (registered)
        reply.fields[63] = "PAYMENT POINT SUDAH TERDAFTAR DI NIVA MOBILE";
    return reply;
}

SimReply mobileRegistration(SimContext &Context, const SimRequest &Request,
                            const SimPaymentPoint &Point)
{
    const QByteArray data = Request.field(48);
    if (data.size() != RegistrationLength)
        return simRefusal(Request, "30", "FORMAT DATA SALAH");
    const QByteArray number = data.mid(3, AppNumberWidth).trimmed();
    const QByteArray name = data.mid(3 + AppNumberWidth, MaidenNameWidth).trimmed();
    const QByteArray card = data.mid(3 + AppNumberWidth + MaidenNameWidth).trimmed();
    simUpdatePointJson(Context.world(), Point, [&](QJsonObject &o) {
        QJsonObject app = o.value(key("mobile_app")).toObject();
        app.insert(key("app_number"), QString::fromLatin1(number));
        app.insert(key("maiden_name"), QString::fromLatin1(name));
        app.insert(key("card"), QString::fromLatin1(card));
        app.insert(key("registered"), true);
        o.insert(key("mobile_app"), app);
    });
    SimReply reply = signedAnswer(Context, Request, "00");
    reply.fields[62] = "REGISTRASI BERHASIL";
    return reply;
}

// --- "619" ----------------------------------------------------------------------------------

constexpr int TicketLength = 3 + 12;
constexpr qint64 MinimumDeposit = 10000;

// The ticket's own code, 100 to 999, the same for a point all day.
qint64 ticketCode(const SimPaymentPoint &Point, const QDate &Day)
{
    const QByteArray digest = QCryptographicHash::hash(
        Point.id + Day.toString(QStringLiteral("yyyyMMdd")).toLatin1(), QCryptographicHash::Sha1);
    const quint32 value = (quint8(digest[0]) << 8) | quint8(digest[1]);
    return 100 + value % 900;
}

SimReply depositTicket(SimContext &Context, const SimRequest &Request,
                       const SimPaymentPoint &Point)
{
    const QByteArray data = Request.field(48);
    const QByteArray digits = data.mid(3);
    if (data.size() != TicketLength || !data.startsWith("001") || !IsAllDigits(digits))
        return simRefusal(Request, "30", "FORMAT DATA SALAH");
    const qint64 amount = digits.toLongLong();
    if (amount < MinimumDeposit || amount % 1000 != 0)
        return simRefusal(Request, "30", "NOMINAL SETORAN TIDAK SESUAI");
    const QJsonObject script =
        simPointJson(Context.world(), Point).value(key("deposit_ticket")).toObject();
    const QByteArray code = script.contains(key("code")) ? text(script, "code") : "00";
    if (code != "00")
        return simRefusal(Request, code, text(script, "text"));
    const QDateTime now = simNow(Context.world());
    SimReply reply = SimReply::answerTo(Request);
    reply.fields[39] = "00";
    reply.fields[62] = script.contains(key("total"))
                           ? text(script, "total")
                           : QByteArray::number(amount + ticketCode(Point, now.date()));
    reply.fields[48] = script.contains(key("expiry"))
                           ? text(script, "expiry")
                           : now.addDays(1).toString(QStringLiteral("dd-MM-yyyy HH:mm")).toLatin1();
    return reply;
}

} // namespace

SIM_HANDLER(mobileAppRegistration, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "614", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray data = request.field(48);
    if (data == "001")
        return mobileInfo(context, request, *caller->point);
    if (data.startsWith("002"))
        return mobileRegistration(context, request, *caller->point);
    return simRefusal(request, "30", "FORMAT DATA SALAH");
}

SIM_HANDLER(depositTicket, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "619", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    return depositTicket(context, request, *caller->point);
}
