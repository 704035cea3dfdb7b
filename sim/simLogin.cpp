// The login "001" of the administration server: the login text of field 61 names the cashier
// and the password; the answer gives the server time (field 7), a new session (field 61) and
// the login profile (field 62), signed for the client's checks (fields 42 and 45).

#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QStringList>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"insurance_value", "inquiry_limit", "banner", "region_name", "location_name", "deposit_account_number", "deposit_account_name", "terminal_id", "login_profile"});

constexpr int ProfileItemCount = 24;

// The profile's items from the point's keys, then its "login_profile" overrides by item number.
QByteArray loginProfile(const SimWorld &world, const SimPorts &ports, const SimPaymentPoint &point)
{
    const QJsonObject o = simPointJson(world, point);
    const auto key = [&o](const char *name, const char *fallback = "") {
        const QJsonValue value = o.value(QLatin1String(name));
        return value.isString() ? value.toString() : QString::fromLatin1(fallback);
    };
    QStringList items(ProfileItemCount);
    items[0] = key("insurance_value", "0");
    items[1] = key("inquiry_limit", "5");
    items[2] = QStringLiteral("false");
    items[3] = QStringLiteral("false");
    // The banner's address on this run's HTTP server, whose port is known only now.
    const QString banner = key("banner");
    if (banner.startsWith(QLatin1Char('/')) && ports.http)
        items[4] = QStringLiteral("http://%1:%2%3")
                       .arg(QString::fromLatin1(ports.listenAddress))
                       .arg(ports.http)
                       .arg(banner);
    items[5] = key("region_name");
    items[6] = QString::fromLatin1(point.id);
    items[7] = key("location_name");
    items[10] = key("deposit_account_number");
    items[11] = key("deposit_account_name");
    items[14] = QStringLiteral("false");
    items[15] = key("terminal_id");
    items[17] = QStringLiteral("0");   // not blocked
    items[18] = QStringLiteral("0#5"); // no deposit-slip check due
    items[19] = QStringLiteral("1");
    items[20] = QStringLiteral("0");
    items[21] = QStringLiteral("false");
    items[23] = QStringLiteral("1");
    const QJsonObject overrides = o.value(QLatin1String("login_profile")).toObject();
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        bool ok = false;
        const int n = it.key().toInt(&ok);
        if (ok && n >= 0 && n < ProfileItemCount)
            items[n] = it.value().toString();
    }
    // Two characters before the items and three behind them, which the client drops.
    return "00" + items.join(QLatin1Char('|')).toLatin1() + "|00";
}

} // namespace

SIM_HANDLER(login, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "001", {}}))
{
    SimWorld &world = context.world();
    SimPaymentPoint *point = simFindPoint(world, request.field(42));
    const QList<QByteArray> loginText = request.field(61).split('|');
    const SimCashier *cashier = point ? point->cashier(request.field(35)) : nullptr;
    if (!cashier || loginText.value(0).trimmed().compare(cashier->id, Qt::CaseInsensitive) != 0)
        return simRefusal(request, "15", "KODE PETUGAS TIDAK TERDAFTAR");
    if (loginText.value(1).toLower() != cashier->password.toLower())
        return simRefusal(request, "55", "PASSWORD YANG ANDA MASUKKAN SALAH");

    const QDateTime now = simNow(world);
    SimReply reply = SimReply::answerTo(request);
    reply.fields[7] = now.toString(QStringLiteral("MMddHHmmss")).toLatin1();
    reply.fields[39] = "00";
    simSignAnswer(context, request, reply);
    reply.fields[61] = simIssueSession(world, *point, request.field(35));
    reply.fields[62] = loginProfile(world, context.ports(), *point);
    return reply;
}
