// "505", the security login: the password policy of a cashier ("get") and its change ("set").
// The policy starts from the cashier's "security" object in the world; a change lasts for the
// run and the new password is the one every later request must carry.

#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QDate>
#include <QHash>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Cashier, {"security"});

// One cashier's policy as getPolicy reports it and setPolicy rewrites it. A change sets each
// member except the reason, which is only sent with status 1000, and a change puts the status back
// to 1.
struct SecurityPolicy {
    int status = 1; // 1 fine, 2 default password, 3 expired, 1000 refused
    QByteArray reason;
    QByteArray lastUpdate;
    QByteArray expired;
    int schedule = 0;
    QByteArray autoLogoff = "5";
};

QByteArray dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

// Point ids must match in case while cashier ids may differ in it; both are trimmed first. When
// nothing matches the result is an empty object, and policyOf then falls back to its defaults.
QJsonObject cashierJson(SimWorld &world, const QByteArray &pointId, const QByteArray &cashierId)
{
    const QJsonArray points = world.json().value(QLatin1String("payment_points")).toArray();
    for (const QJsonValue &p : points) {
        const QJsonObject point = p.toObject();
        if (point.value(QLatin1String("id")).toString().toLatin1().trimmed() != pointId.trimmed())
            continue;
        for (const QJsonValue &c : point.value(QLatin1String("cashiers")).toArray()) {
            const QJsonObject cashier = c.toObject();
            if (cashier.value(QLatin1String("id"))
                    .toString()
                    .toLatin1()
                    .trimmed()
                    .compare(cashierId.trimmed(), Qt::CaseInsensitive) == 0)
                return cashier;
        }
    }
    return {};
}

// The policies of this run, by payment point and cashier; read from the world on first use.
QHash<QByteArray, SecurityPolicy> &securityPolicies()
{
    static QHash<QByteArray, SecurityPolicy> byCashier;
    return byCashier;
}

// After a reset the next request reads the policy from the world again, so no reference from
// policyOf may be kept across one.
[[maybe_unused]] const bool resetRegistered = registerSimReset([] { securityPolicies().clear(); });

// The result refers to the entry inside the hash, so writes through it last for the run. A later
// insert or a reset can invalidate it; use it before either happens.
SecurityPolicy &policyOf(SimWorld &world, const QByteArray &pointId, const QByteArray &cashierId)
{
    QHash<QByteArray, SecurityPolicy> &policies = securityPolicies();
    // The upper case matches the caseless cashier search, so one cashier has one entry: " p1" with
    // "kasir" and "p1" with "KASIR " both give "p1|KASIR".
    const QByteArray key = pointId.trimmed() + '|' + cashierId.trimmed().toUpper();
    auto it = policies.find(key);
    if (it != policies.end())
        return *it;

    const QJsonObject o =
        cashierJson(world, pointId, cashierId).value(QLatin1String("security")).toObject();
    const QDate today = simNow(world).date();
    SecurityPolicy policy;
    policy.status = o.value(QLatin1String("status")).toInt(1);
    policy.reason = o.value(QLatin1String("reason")).toString().toLatin1();
    // A key that is present but empty stays empty; only a missing one gets a computed date. With
    // today at 10 March the last update becomes 9 March and the expiry 8 April.
    policy.lastUpdate = o.contains(QLatin1String("last_update"))
                            ? o.value(QLatin1String("last_update")).toString().toLatin1()
                            : dateText(today.addDays(-1));
    policy.expired = o.contains(QLatin1String("expired"))
                         ? o.value(QLatin1String("expired")).toString().toLatin1()
                         : dateText(today.addDays(29));
    policy.schedule = o.value(QLatin1String("schedule")).toInt(0);
    // The world may give the time as a text or as a number; with anything else the "5" of the
    // struct stays.
    const QJsonValue logoff = o.value(QLatin1String("auto_logoff"));
    if (logoff.isString())
        policy.autoLogoff = logoff.toString().toLatin1();
    else if (logoff.isDouble())
        policy.autoLogoff = QByteArray::number(logoff.toInt());
    return *policies.insert(key, policy);
}

// An answer signed for the requesting point and cashier (fields 42 and 45), as the client's
// checks want it; a point the world does not know gets the request's own field 42.
SimReply answer(SimContext &context, const SimRequest &request, const QByteArray &code,
                const QByteArray &text)
{
    // simRefusal builds the "00" answers as well, so good and bad results leave through the same
    // signing.
    SimReply reply = simRefusal(request, code, text);
    simSignAnswer(context, request, reply);
    return reply;
}

// As at login: the client folds passwords to lower case.
bool samePassword(const QByteArray &stored, const QByteArray &given)
{
    return stored.toLower() == given.toLower();
}

bool isDigits(const QByteArray &text)
{
    // Without this check an empty text would pass, since the loop would find nothing wrong in it.
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Expects "get|user|password". A wrong password and a refused cashier still answer code "00"; the
// refusal is the 1000 that opens the text. Its two date parts become the reason and an empty part,
// and the schedule is empty too, so the auto-logoff stays the fifth part in both layouts.
SimReply getPolicy(SimContext &context, const SimRequest &request, const QList<QByteArray> &parts)
{
    // The split keeps empty parts, so "get|user|" still counts three and fails later as a wrong
    // password, while a password holding a "|" makes four and ends here.
    if (parts.size() != 3)
        return answer(context, request, "30", "FORMAT DATA SALAH");
    SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    const SimCashier *cashier = point ? point->cashier(parts.at(1)) : nullptr;
    if (!cashier)
        return answer(context, request, "15", "USER TIDAK TERDAFTAR");

    const SecurityPolicy &policy = policyOf(context.world(), point->id, cashier->id);
    // The password is checked before the status, so the reason of a refused cashier only goes to a
    // caller who knows the password.
    if (!samePassword(cashier->password, parts.at(2)))
        return answer(context, request, "00", "1000|PASSWORD ANDA SALAH|||" + policy.autoLogoff);
    if (policy.status == 1000)
        return answer(context, request, "00", "1000|" + policy.reason + "|||" + policy.autoLogoff);
    return answer(context, request, "00",
                  QByteArray::number(policy.status) + '|' + policy.lastUpdate + '|' +
                      policy.expired + '|' + QByteArray::number(policy.schedule) + '|' +
                      policy.autoLogoff);
}

SimReply setPolicy(SimContext &context, const SimRequest &request, const QList<QByteArray> &parts)
{
    // set|user|old|new|schedule|yyyymmdd|auto-logoff
    if (parts.size() != 7)
        return answer(context, request, "30", "FORMAT DATA SALAH");
    SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    SimCashier *cashier = nullptr;
    // The search yields a pointer that can be written through, because the new password is stored
    // in the world's cashier itself.
    if (point) {
        for (SimCashier &c : point->cashiers) {
            if (c.id.compare(parts.at(1).trimmed(), Qt::CaseInsensitive) == 0)
                cashier = &c;
        }
    }
    if (!cashier)
        return answer(context, request, "15", "USER TIDAK TERDAFTAR");
    if (!samePassword(cashier->password, parts.at(2)))
        return answer(context, request, "55", "PASSWORD LAMA SALAH");
    const QByteArray &newPassword = parts.at(3);
    if (newPassword.isEmpty())
        return answer(context, request, "55", "PASSWORD BARU TIDAK BOLEH KOSONG");

    const QByteArray &scheduleText = parts.at(4);
    // Compared as text because toInt() gives 0 for an empty or unreadable part, which would then
    // pass as schedule 0.
    if (scheduleText != "0" && scheduleText != "1" && scheduleText != "2")
        return answer(context, request, "30", "JADWAL PERUBAHAN PASSWORD TIDAK VALID");
    const int schedule = scheduleText.toInt();
    const QDate today = simNow(context.world()).date();
    // The date must be readable for every schedule, though only schedule 2 uses it.
    const QDate chosen =
        QDate::fromString(QString::fromLatin1(parts.at(5)), QStringLiteral("yyyyMMdd"));
    if (!chosen.isValid())
        return answer(context, request, "30", "TANGGAL TIDAK VALID");
    // Today itself is too early and the last day is included: on 10 March, 11 March to 10 May are
    // accepted. addMonths falls back to the month's end where the day does not exist.
    if (schedule == 2 && (chosen <= today || chosen > today.addMonths(2)))
        return answer(context, request, "30", "TANGGAL BERAKHIR MAKSIMAL 2 BULAN");
    if (!isDigits(parts.at(6)))
        return answer(context, request, "30", "WAKTU AUTO LOGOFF TIDAK VALID");

    // Every check is done by now and nothing has been written yet, so a refused change leaves both
    // the password and the policy as they were.
    SecurityPolicy &policy = policyOf(context.world(), point->id, cashier->id);
    cashier->password = newPassword;
    policy.status = 1;
    policy.lastUpdate = dateText(today);
    // Schedule 0 runs 30 days, schedule 1 ends tomorrow and schedule 2 ends on the chosen date:
    // from 10 March that is 9 April, 11 March or the date sent.
    policy.expired = dateText(schedule == 0   ? today.addDays(30)
                              : schedule == 1 ? today.addDays(1)
                                              : chosen);
    policy.schedule = schedule;
    policy.autoLogoff = parts.at(6);
    return answer(context, request, "00", "UPDATE BERHASIL");
}

} // namespace

SIM_HANDLER(securityLogin, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "505", {}}))
{
    // Splitting an empty text still gives one empty part, so first() is valid and the request ends
    // in the format error.
    const QList<QByteArray> parts = request.field(48).split('|');
    if (parts.first() == "get")
        return getPolicy(context, request, parts);
    if (parts.first() == "set")
        return setPolicy(context, request, parts);
    return answer(context, request, "30", "FORMAT DATA SALAH");
}
