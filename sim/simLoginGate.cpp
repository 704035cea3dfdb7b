// The administration server's gates around the login: the pre-check "503" (which client
// versions it accepts, the grace period of an old one, whether the cashier must run the
// security login first) and the payment point's location "611" (the check, "001", and the
// registration of the location, "002"). Accepted answers are signed in fields 42 and 45.

#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"

#include "vkunit/vkUtility.h"

#include <QJsonArray>
#include <QStringList>


namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"login_gate"}) &&
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"located", "location", "location_info"});

const QLatin1String GateKey("login_gate");
// Field 48 of a location registration: "002", four region codes of 10, the address.
constexpr int RegionCodeWidth = 10;
constexpr int RegistrationHeader = 3 + 4 * RegionCodeWidth;
constexpr int MinimumAddressLength = 11;

SimReply signedAnswer(SimContext &context, const SimRequest &request, const QByteArray &text)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    simSignAnswer(context, request, reply);
    if (!text.isEmpty())
        reply.fields[62] = text;
    return reply;
}

// The accepted versions: the gate's "accepted_versions" (a list, or one text with "|"), by
// default the version of this build, so the client built with it is accepted.
QByteArray acceptedVersions(const QJsonObject &gate)
{
    const QJsonValue value = gate.value(QLatin1String("accepted_versions"));
    if (value.isArray()) {
        QStringList versions;
        for (const QJsonValue &v : value.toArray())
            versions.append(v.toString());
        return versions.join(QLatin1Char('|')).toLatin1();
    }
    if (value.isString())
        return value.toString().toLatin1();
    return ProgramVersion();
}

bool located(const QJsonObject &point)
{
    return point.value(QLatin1String("located")).toBool(true) ||
           point.contains(QLatin1String("location"));
}

SimReply registerLocation(SimContext &context, const SimRequest &request,
                          const SimPaymentPoint &point)
{
    const QByteArray data = request.field(48);
    if (data.size() < RegistrationHeader + MinimumAddressLength)
        return simRefusal(request, "30", "DATA LOKASI TIDAK LENGKAP");
    QJsonObject location;
    const char *names[] = {"province", "regency", "district", "village"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray code = data.mid(3 + i * RegionCodeWidth, RegionCodeWidth).trimmed();
        if (code.isEmpty() || !IsAllDigits(code))
            return simRefusal(request, "30", "DATA LOKASI TIDAK LENGKAP");
        location.insert(QLatin1String(names[i]), QString::fromLatin1(code));
    }
    location.insert(QLatin1String("address"), QString::fromLatin1(data.mid(RegistrationHeader)));
    simUpdatePointJson(context.world(), point, [&location](QJsonObject &o) {
        o.insert(QLatin1String("location"), location);
        o.insert(QLatin1String("located"), true);
    });
    SimReply reply = signedAnswer(context, request, "DATA LOKASI BERHASIL DISIMPAN");
    reply.fields[63] = simPointJson(context.world(), point)
                           .value(QLatin1String("location_info"))
                           .toString()
                           .toLatin1();
    return reply;
}

} // namespace

SIM_HANDLER(loginPreCheck, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "503", {}}))
{
    SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    if (!point)
        return simRefusal(request, "14", "PAYMENT POINT TIDAK TERDAFTAR");
    const SimCashier *cashier = point->cashier(request.field(35));
    if (!cashier)
        return simRefusal(request, "15", "USER TIDAK TERDAFTAR");

    const QJsonObject gate = context.world().json().value(GateKey).toObject();
    const QByteArray versions = acceptedVersions(gate);
    // Part 5 of field 62 is "0" when the cashier must run the security login first.
    const bool securityLogin = gate.value(QLatin1String("security_login")).toBool(false);
    const QByteArray text = cashier->id + '|' + point->id + '|' + point->partnerCode + '|' +
                            versions.split('|').last() + '|' + (securityLogin ? "0" : "1");
    SimReply reply = signedAnswer(context, request, text);
    reply.fields[48] = versions;
    const QByteArray grace = gate.value(QLatin1String("grace")).toString().toLatin1();
    if (!grace.isEmpty())
        reply.fields[60] = grace;
    return reply;
}

SIM_HANDLER(location, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "611", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const SimPaymentPoint &point = *caller->point;
    const QByteArray data = request.field(48);
    if (data == "001") {
        const QJsonObject o = simPointJson(context.world(), point);
        SimReply reply =
            signedAnswer(context, request, located(o) ? "LOKASI TERDAFTAR" : "register");
        reply.fields[63] = o.value(QLatin1String("location_info")).toString().toLatin1();
        return reply;
    }
    if (data.startsWith("002"))
        return registerLocation(context, request, point);
    return simRefusal(request, "30", "FORMAT DATA SALAH");
}
