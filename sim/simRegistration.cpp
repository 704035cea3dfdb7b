// A new payment point's administration requests, all sent before any login: the registration
// "618" "001" (a new point joins the world with its first cashier), the password reset "618" "002" (a cashier found by
// phone and code) and the terminal enrolment "613" "001" (the identity kept for the point; the
// control command "enrolments" gives them back). They carry no cashier, so the checks of fields
// 55 and 56 leave them here, and no session is asked.

#include "simDispatch.h"
#include "simLedger.h"

#include <QJsonArray>

namespace
{

[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"registration", "enrolment"}) &&
    registerSimWorldKeys(SimWorldScope::Cashier, {"phone"});

constexpr int RegistrationLength = 113;
constexpr int ResetLength = 43;
constexpr int IdentityLength = 32;
// The id a host sends in field 42: blank-padded to this width.
constexpr int SentIdWidth = 15;

const QLatin1String RegistrationKey("registration");
const QLatin1String EnrolmentKey("enrolment");
// What the handlers keep in the world: the enrolments by point, whether the first was refused.
const QLatin1String EnrolmentsKey("_enrolments");
const QLatin1String FirstRefusedKey("_enrolment_refused");

QByteArray latin1(const QJsonValue &value)
{
    return value.toString().toLatin1();
}

QByteArray slice(const QByteArray &data, int at, int width)
{
    return data.mid(at, width).trimmed();
}

// The partner code and five digits, the first such id no point has.
QByteArray newPointId(SimWorld &world, const QByteArray &partner)
{
    for (int n = 1;; ++n) {
        const QByteArray id = partner + QByteArray::number(n).rightJustified(5, '0');
        if (!simFindPoint(world, id))
            return id;
    }
}

// A registered point's first cashier: this code, and the last six digits of the phone given at
// the registration as the password; the answer's text names both.
constexpr char FirstCashierId[] = "KASIR01";
constexpr int FirstPasswordDigits = 6;

QByteArray firstPassword(const QByteArray &phone)
{
    QByteArray digits;
    for (char c : phone) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits.right(FirstPasswordDigits);
}

// The point joins the world as the rule's "new_point" says (balance, rights, names ...), with
// its id, its partner and its first cashier.
void addPoint(SimWorld &world, const QJsonObject &rule, const QByteArray &id,
              const QByteArray &partner, const QByteArray &name, const QByteArray &phone)
{
    QJsonObject json = rule.value(QLatin1String("new_point")).toObject();
    json.insert(QLatin1String("id"), QString::fromLatin1(id));
    json.insert(QLatin1String("partner_code"), QString::fromLatin1(partner));
    if (!json.contains(QLatin1String("location_name")))
        json.insert(QLatin1String("location_name"), QString::fromLatin1(name.toUpper()));
    const QByteArray password = firstPassword(phone);
    json.insert(QLatin1String("cashiers"),
                QJsonArray{QJsonObject{{"id", FirstCashierId},
                                       {"password", QString::fromLatin1(password)},
                                       {"phone", QString::fromLatin1(phone)}}});

    SimPaymentPoint point;
    point.id = id;
    point.partnerCode = partner;
    point.balance = qint64(json.value(QLatin1String("balance")).toDouble());
    point.cashiers.append({FirstCashierId, password});
    world.paymentPoints().append(point);
    QJsonArray points = world.json().value(QLatin1String("payment_points")).toArray();
    points.append(json);
    world.json().insert(QLatin1String("payment_points"), points);
}

} // namespace

SIM_HANDLER(registration, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "618", "001"}))
{
    const QByteArray data = request.field(48);
    if (data.size() != RegistrationLength || slice(data, 3, 30).size() < 3 ||
        slice(data, 33, 20).size() < 9)
        return simRefusal(request, "30", "DATA REGISTRASI TIDAK LENGKAP");
    const QJsonObject rule = context.world().json().value(RegistrationKey).toObject();
    if (rule.contains(QLatin1String("refuse")))
        return simRefusal(request, "05", latin1(rule.value(QLatin1String("refuse"))));

    const QByteArray partner = request.field(32).trimmed().toUpper();
    const QByteArray sent = rule.contains(QLatin1String("id"))
                                ? latin1(rule.value(QLatin1String("id")))
                                : newPointId(context.world(), partner).leftJustified(SentIdWidth);
    const QByteArray name = slice(data, 3, 30);
    const QByteArray phone = slice(data, 33, 20);
    QByteArray text = "REGISTRASI BERHASIL, ID PP " + sent.trimmed();
    if (!sent.trimmed().isEmpty() && !simFindPoint(context.world(), sent)) {
        addPoint(context.world(), rule, sent.trimmed(), partner, name, phone);
        text += ", KODE PETUGAS " + QByteArray(FirstCashierId) + ", PASSWORD " +
                firstPassword(phone);
    }
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    reply.fields[42] = sent;
    reply.fields[62] = text;
    return reply;
}

SIM_HANDLER(passwordReset, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "618", "002"}))
{
    const QByteArray data = request.field(48);
    if (data.size() != ResetLength)
        return simRefusal(request, "30", "DATA RESET TIDAK LENGKAP");
    const QByteArray phone = slice(data, 3, 20);
    const QByteArray cashierId = slice(data, 23, 20);
    const SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    if (point && !phone.isEmpty()) {
        const QJsonObject pointJson = simPointJson(context.world(), *point);
        for (const QJsonValue &c : pointJson.value(QLatin1String("cashiers")).toArray()) {
            const QJsonObject cashier = c.toObject();
            if (latin1(cashier.value(QLatin1String("id"))).trimmed().compare(
                    cashierId, Qt::CaseInsensitive) == 0 &&
                latin1(cashier.value(QLatin1String("phone"))).trimmed().compare(
                    phone, Qt::CaseInsensitive) == 0) {
                SimReply reply = SimReply::answerTo(request);
                reply.fields[39] = "00";
                reply.fields[62] = "PASSWORD BARU TELAH DIKIRIM KE NO HP ANDA";
                return reply;
            }
        }
    }
    return simRefusal(request, "14", "DATA TIDAK DITEMUKAN");
}

SIM_HANDLER(terminalEnrolment, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "613", "001"}))
{
    const QByteArray identity = request.field(48).mid(3);
    bool hex = identity.size() == IdentityLength;
    for (char c : identity)
        hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    if (!hex)
        return simRefusal(request, "30", "ID TERMINAL TIDAK VALID");
    QJsonObject &world = context.world().json();
    if (world.value(EnrolmentKey).toObject().value(QLatin1String("refuse_first")).toBool() &&
        !world.value(FirstRefusedKey).toBool()) {
        world.insert(FirstRefusedKey, true);
        return simRefusal(request, "05", "TERMINAL GAGAL DIDAFTARKAN");
    }
    QJsonObject enrolments = world.value(EnrolmentsKey).toObject();
    const QString point = QString::fromLatin1(request.field(42).trimmed());
    QJsonArray identities = enrolments.value(point).toArray();
    if (!identities.contains(QString::fromLatin1(identity)))
        identities.append(QString::fromLatin1(identity));
    enrolments.insert(point, identities);
    world.insert(EnrolmentsKey, enrolments);
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    reply.fields[62] = "TERMINAL BERHASIL DIDAFTARKAN";
    return reply;
}

namespace
{

// {"cmd": "enrolments"}: {"enrolments": {point: [identity, ...]}}.
[[maybe_unused]] const bool controlRegistered =
    registerSimControl("enrolments", [](SimContext &context, const QJsonObject &) {
        return QJsonObject{{"enrolments", context.world().json().value(EnrolmentsKey).toObject()}};
    });

} // namespace
