// The agent's own administration on the administration server: the mobile-app registration
// "614" (what the server knows of the point, "001", and the registration, "002"; both answers
// signed), the deposit ticket "619" (the total to transfer and the ticket's expiry; not signed)
// and the profile "620" (the location and contact, "001", not signed; a contact change in one
// step or two, "002" and "003", signed, the second giving the cashier a new session). Each asks
// for the caller's session.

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
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"mobile_app", "deposit_ticket", "contact",
                                                       "contact_change", "confirm_code"});

QString key(const char *Name)
{
    return QLatin1String(Name);
}

// Gives a world value as the bytes of a field, whether the world holds it as a number or as a
// string. A number loses any fraction, and a missing key or another type gives empty bytes. A
// value with a leading zero, such as a phone number, has to be a string in the world, as JSON
// numbers cannot keep the zero.
QByteArray text(const QJsonObject &Object, const char *Name)
{
    const QJsonValue value = Object.value(key(Name));
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.toString().toLatin1();
}

// Signs the answer while it holds only its code and what answerTo put there. The callers add their
// texts and data afterwards, so simSignAnswer does not see those fields.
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
// The sub-code and three fixed columns: 3 + 15 + 50 + 20 = 88 characters.
constexpr int RegistrationLength = 3 + AppNumberWidth + MaidenNameWidth + CardWidth;

// The order is the order of the items in field 62; moving a name here shifts what the client reads
// at each position.
const char *const MobileItems[] = {"village", "district", "regency",  "province", "phone",
                                   "contact", "maiden_name", "app_number", "card"};

// Answers "88" for a point already registered and "00" for one that is not. A point without a
// "mobile_app" object counts as not registered and still gets all nine items, empty, so the number
// of separators stays the same.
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

// Stores the registration in the point's world entry, where the next "001" finds it. Only the
// total length is checked: blank columns are stored as empty text, and a repeated registration
// replaces the earlier one.
SimReply mobileRegistration(SimContext &Context, const SimRequest &Request,
                            const SimPaymentPoint &Point)
{
    const QByteArray data = Request.field(48);
    if (data.size() != RegistrationLength)
        return simRefusal(Request, "30", "FORMAT DATA SALAH");
    // The columns are cut by position: the number is at 3 to 17, the name at 18 to 67 and the card
    // at 68 to 87, each without its padding.
    const QByteArray number = data.mid(3, AppNumberWidth).trimmed();
    const QByteArray name = data.mid(3 + AppNumberWidth, MaidenNameWidth).trimmed();
    const QByteArray card = data.mid(3 + AppNumberWidth + MaidenNameWidth).trimmed();
    simUpdatePointJson(Context.world(), Point, [&](QJsonObject &o) {
        // The object is a copy, changed and then put back whole, so that the items not sent here,
        // such as the village, are kept.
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
    // Hashing the point with the date gives the same code for every ticket of that day without
    // storing anything.
    const QByteArray digest = QCryptographicHash::hash(
        Point.id + Day.toString(QStringLiteral("yyyyMMdd")).toLatin1(), QCryptographicHash::Sha1);
    // Two digest bytes give 0 to 65535, and the remainder by 900 brings that to 0 to 899. Bytes
    // 0x12 and 0x34 make 4660, the remainder is 160 and the code 260.
    const quint32 value = (quint8(digest[0]) << 8) | quint8(digest[1]);
    return 100 + value % 900;
}

// Checks the request first, then lets the point's "deposit_ticket" object in the world override
// the code, the total or the expiry, each on its own; whatever it leaves out is computed.
SimReply depositTicket(SimContext &Context, const SimRequest &Request,
                       const SimPaymentPoint &Point)
{
    const QByteArray data = Request.field(48);
    const QByteArray digits = data.mid(3);
    // A valid field is "001" and twelve digits, so "001000000050000" asks for 50000. Twelve digits
    // always fit in a qint64, so the conversion below cannot overflow.
    if (data.size() != TicketLength || !data.startsWith("001") || !IsAllDigits(digits))
        return simRefusal(Request, "30", "FORMAT DATA SALAH");
    const qint64 amount = digits.toLongLong();
    // Whole thousands leave the last three digits of the total free for the ticket code: 50000
    // with code 260 is to be transferred as 50260.
    if (amount < MinimumDeposit || amount % 1000 != 0)
        return simRefusal(Request, "30", "NOMINAL SETORAN TIDAK SESUAI");
    const QJsonObject script =
        simPointJson(Context.world(), Point).value(key("deposit_ticket")).toObject();
    // Without a scripted code the ticket is granted; any code but "00" refuses it with the
    // scripted text.
    const QByteArray code = script.contains(key("code")) ? text(script, "code") : "00";
    if (code != "00")
        return simRefusal(Request, code, text(script, "text"));
    // Read once, so that the ticket code and the expiry belong to the same day even around
    // midnight.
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

// --- "620" ----------------------------------------------------------------------------------

constexpr int PhoneWidth = 13;
constexpr int EmailWidth = 50;
constexpr int ConfirmCodeWidth = 10;
// The phone change is 3 + 13 + 50 + 1 + 13 = 80 characters and the e-mail change 3 + 13 + 50 + 1 +
// 50 = 117. The two must stay different, because the length tells which change was sent.
constexpr int PhoneChangeLength = 3 + PhoneWidth + EmailWidth + 1 + PhoneWidth;
constexpr int EmailChangeLength = 3 + PhoneWidth + EmailWidth + 1 + EmailWidth;

QJsonObject contactOf(const QJsonObject &Point)
{
    return Point.value(key("contact")).toObject();
}

// Field 62 carries five location items, then the phone and the e-mail, in this fixed order; an
// item the world lacks goes out empty but keeps its place.
SimReply profile(SimContext &Context, const SimRequest &Request, const SimPaymentPoint &Point)
{
    const QJsonObject o = simPointJson(Context.world(), Point);
    const QJsonObject location = o.value(key("location")).toObject();
    const QJsonObject contact = contactOf(o);
    QByteArrayList items;
    for (const char *item : {"province", "regency", "district", "village", "address"})
        items << text(location, item);
    items << text(contact, "phone") << text(contact, "email");
    SimReply reply = SimReply::answerTo(Request);
    reply.fields[39] = "00";
    reply.fields[62] = items.join('|');
    return reply;
}

// A contact change's data after its sub-code (and after the code of a step 2): the stored number
// and e-mail, then the change item. Nullopt when its length or the stored values are not the
// point's.
struct ContactChangeData {
    // True when value is a new e-mail address, false when it is a new phone number.
    bool email = false;
    QByteArray value;
};
std::optional<ContactChangeData> contactChangeData(const QByteArray &Data, const QJsonObject &Point)
{
    // The callers have already cut off the sub-code, hence the 3 less: 77 characters for a phone,
    // 114 for an e-mail.
    if (Data.size() != PhoneChangeLength - 3 && Data.size() != EmailChangeLength - 3)
        return std::nullopt;
    const QJsonObject contact = contactOf(Point);
    // Both sides are trimmed, so padding does not count. A stored e-mail longer than its 50
    // columns can never match.
    if (Data.left(PhoneWidth).trimmed() != text(contact, "phone").trimmed() ||
        Data.mid(PhoneWidth, EmailWidth).trimmed() != text(contact, "email").trimmed())
        return std::nullopt;
    const QByteArray item = Data.mid(PhoneWidth + EmailWidth);
    const bool email = Data.size() == EmailChangeLength - 3;
    // The letter before the new value must agree with the length: "P" with 77 characters, "E" with
    // 114.
    if (item.left(1) != (email ? "E" : "P"))
        return std::nullopt;
    return ContactChangeData{email, item.mid(1).trimmed()};
}

// Replaces either the phone or the e-mail and keeps the rest of the contact. From then on a change
// request has to quote the new value as the stored one.
void applyContactChange(SimContext &Context, const SimPaymentPoint &Point,
                        const ContactChangeData &Change)
{
    simUpdatePointJson(Context.world(), Point, [&Change](QJsonObject &o) {
        QJsonObject contact = contactOf(o);
        contact.insert(key(Change.email ? "email" : "phone"), QString::fromLatin1(Change.value));
        o.insert(key("contact"), contact);
    });
}

// With "contact_change" set to "info" the change is made at once and field 63 says so. Otherwise
// nothing is stored: the client is asked for a code and has to send the whole change again in step
// 2.
SimReply contactStep1(SimContext &Context, const SimRequest &Request, const SimPaymentPoint &Point)
{
    const QJsonObject o = simPointJson(Context.world(), Point);
    const std::optional<ContactChangeData> change = contactChangeData(Request.field(48).mid(3), o);
    if (!change)
        return simRefusal(Request, "30", "DATA KONTAK TIDAK SESUAI");
    SimReply reply = signedAnswer(Context, Request, "00");
    if (o.value(key("contact_change")).toString() == QLatin1String("info")) {
        applyContactChange(Context, Point, *change);
        reply.fields[63] = "INFO";
        reply.fields[62] = "PERUBAHAN DITERIMA|DATA AKAN DIPERBAHARUI";
        return reply;
    }
    reply.fields[63] = "CONFIRM";
    reply.fields[48] = "KODE VERIFIKASI";
    reply.fields[62] = "MASUKKAN KODE VERIFIKASI";
    return reply;
}

// Takes the sub-code, ten columns of code and then the same data as step 1, so 90 or 127
// characters in all. It keeps no memory of step 1 and checks the stored values anew.
SimReply contactStep2(SimContext &Context, const SimRequest &Request, const SimCaller &Caller)
{
    const QJsonObject o = simPointJson(Context.world(), *Caller.point);
    const QByteArray data = Request.field(48);
    const std::optional<ContactChangeData> change =
        contactChangeData(data.mid(3 + ConfirmCodeWidth), o);
    if (!change)
        return simRefusal(Request, "30", "DATA KONTAK TIDAK SESUAI");
    const QByteArray expected =
        o.contains(key("confirm_code")) ? text(o, "confirm_code") : QByteArray("123456");
    // Compared before the change is applied, so a wrong code leaves the contact as it was.
    if (data.mid(3, ConfirmCodeWidth).trimmed() != expected)
        return simRefusal(Request, "55", "KODE VERIFIKASI SALAH");
    applyContactChange(Context, *Caller.point, *change);
    SimReply reply = signedAnswer(Context, Request, "00");
    reply.fields[62] = "PERUBAHAN KONTAK BERHASIL";
    reply.fields[35] = Request.field(35);
    // A new session replaces the one the request carried.
    reply.fields[61] = simIssueSession(Context.world(), *Caller.point, Request.field(35));
    return reply;
}

} // namespace

// The caller is checked before the data, and simCaller fills in the refusal when there is none.
// "001" must be the whole field, while "002" is only a prefix because the registration follows it.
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

// There is no choice by sub-code here; the function called checks the "001" itself.
SIM_HANDLER(depositTicket, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "619", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    return depositTicket(context, request, *caller->point);
}

// Step 2 gets the whole caller and the other two only the point. Data with no known sub-code is
// refused with "30".
SIM_HANDLER(agentProfile, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "620", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray data = request.field(48);
    if (data == "001")
        return profile(context, request, *caller->point);
    if (data.startsWith("002"))
        return contactStep1(context, request, *caller->point);
    if (data.startsWith("003"))
        return contactStep2(context, request, *caller);
    return simRefusal(request, "30", "FORMAT DATA SALAH");
}
