// The routes of every screen's answers: which handler takes a request.

#include "simDispatch.h"

#include <QList>

#include <utility>

namespace
{

// Keeps the registered handlers, guards, control commands and reset callbacks, and picks which of
// them serves a request or command. Registration calls fill the function-local containers, and
// SIM_HANDLER makes such a call from a static initialiser. A request first passes the guards in
// order of registration; if none replies, the matching route with the highest specificity runs its
// handler. The clash check uses the same score to find pairs of routes where that choice would be
// a tie. Control commands go by name alone and meet neither guards nor routes.
struct RegisteredHandler {
    SimRoute route;
    SimHandler handler;
    const char *name;
};

// The list is built on the first call, so a static initialiser in another source file can register
// before this file's own statics are set up. A plain global list might not exist yet at that
// moment.
QList<RegisteredHandler> &handlers()
{
    static QList<RegisteredHandler> list;
    return list;
}

QMap<QByteArray, SimControlHandler> &controls()
{
    static QMap<QByteArray, SimControlHandler> map;
    return map;
}

bool isNetworkManagement(const QByteArray &mti)
{
    return mti.startsWith("08");
}

QList<std::function<void()>> &resets()
{
    static QList<std::function<void()>> list;
    return list;
}

// Both given and different: no request has both.
bool differ(const QByteArray &a, const QByteArray &b)
{
    // An empty value means any, so "" and "0800" do not differ, while "0200" and "0800" do.
    return !a.isEmpty() && !b.isEmpty() && a != b;
}

// A code this route names cannot stand in a request of the other route's MTI.
bool codeMissesMti(const SimRoute &coded, const SimRoute &other)
{
    if (coded.code.isEmpty() || other.mti.isEmpty())
        return false;
    // Code "200" has three digits and so needs an 08xx message: against MTI "0200" this gives
    // true, against "0800" false.
    return (coded.code.size() == 3) != isNetworkManagement(other.mti);
}

QString routeText(const RegisteredHandler &h)
{
    const SimRoute &r = h.route;
    return QStringLiteral("%1 (%2, entry %3, mti '%4', code '%5', product '%6')")
        .arg(QLatin1String(h.name), QString::fromLatin1(simRoleName(r.role)),
             r.entry == SimAnyEntry ? QStringLiteral("any") : QString::number(r.entry),
             QString::fromLatin1(r.mti), QString::fromLatin1(r.code),
             QString::fromLatin1(r.product));
}

} // namespace

QByteArray simRoleName(SimRole role)
{
    switch (role) {
    case SimRole::Config:
        return "config";
    case SimRole::Admin:
        return "admin";
    case SimRole::Host:
        break;
    }
    return "host";
}

bool parseSimRole(const QByteArray &name, SimRole *role)
{
    // Comparing through simRoleName keeps the spellings in one place, but a new role must be added
    // to this list too. On failure *role is left as it was.
    for (SimRole r : {SimRole::Config, SimRole::Admin, SimRole::Host}) {
        if (simRoleName(r) == name) {
            *role = r;
            return true;
        }
    }
    return false;
}

quint16 SimPorts::profilePort(int entry) const
{
    if (entry == 0)
        return admin;
    if (entry == 14 && ftp != 0)
        return ftp;
    // The bounds are checked before the array is indexed. Entry 14 also comes here while ftp is 0
    // and then gets its ordinary port.
    if (entry < 1 || entry > SimEntryCount)
        return 0;
    return entries[entry];
}

QByteArray SimRequest::code() const
{
    // An absent field reads as empty, so such a request matches only routes that leave the code
    // out.
    return isNetworkManagement(mti) ? field(70) : field(3);
}

QByteArray SimRequest::product() const
{
    return isNetworkManagement(mti) ? QByteArray() : field(48).left(6);
}

QByteArray SimRequest::head() const
{
    return isNetworkManagement(mti) ? field(48) : product();
}

SimReply SimReply::answerTo(const SimRequest &request)
{
    SimReply reply;
    reply.kind = Kind::Message;
    const bool management = isNetworkManagement(request.mti);
    reply.mti = management ? "0810" : "0210";
    for (int n : management ? QList<int>{7, 11, 70} : QList<int>{3, 7, 11}) {
        // Fields the request lacks stay absent from the reply instead of being added empty.
        if (request.fields.contains(n))
            reply.fields[n] = request.fields.value(n);
    }
    return reply;
}

SimReply SimReply::withBody(const QByteArray &body)
{
    SimReply reply;
    reply.kind = Kind::Body;
    reply.body = body;
    return reply;
}

bool matchesRequest(const SimRequest &request, int entry, const QByteArray &mti,
                    const QByteArray &code, const QByteArray &product)
{
    if (entry != SimAnyEntry && entry != request.entry)
        return false;
    if (!mti.isEmpty() && mti != request.mti)
        return false;
    if (!code.isEmpty() && code != request.code())
        return false;
    return product.isEmpty() || request.head().startsWith(product);
}

bool SimRoute::matches(const SimRequest &request) const
{
    return role == request.role && matchesRequest(request, entry, mti, code, product);
}

int SimRoute::specificity() const
{
    // A longer product prefix beats a shorter one; any product beats none.
    int score = 0;
    // The weights rank the parts: an entry alone (1000) beats MTI, code and a six-digit product
    // together (216). MTI and code weigh the same, so a route with only one ties with a route with
    // only the other.
    if (entry != SimAnyEntry)
        score += 1000;
    if (!mti.isEmpty())
        score += 100;
    if (!code.isEmpty())
        score += 100;
    if (!product.isEmpty())
        score += 10 + int(product.size());
    return score;
}

bool registerSimHandler(const SimRoute &route, const SimHandler &handler, const char *name)
{
    // Only the pointer to the name is stored, so the text must outlive the list, as a string
    // literal does.
    handlers().append({route, handler, name});
    return true;
}

bool simRoutesClash(const SimRoute &a, const SimRoute &b)
{
    if (a.role != b.role || a.specificity() != b.specificity())
        return false;
    if (a.entry != SimAnyEntry && b.entry != SimAnyEntry && a.entry != b.entry)
        return false;
    if (differ(a.mti, b.mti) || differ(a.code, b.code))
        return false;
    // MTI "0800" alone and code "200" alone both score 100 and can meet in one request, so they
    // clash. With MTI "0200" instead, no request fits both and they do not.
    if (codeMissesMti(a, b) || codeMissesMti(b, a))
        return false;
    return a.product.startsWith(b.product) || b.product.startsWith(a.product);
}

QStringList simClashingRoutes()
{
    QStringList clashes;
    const QList<RegisteredHandler> &all = handlers();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Starting at i + 1 reports each pair once and never compares a route with itself.
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            if (simRoutesClash(all[i].route, all[j].route))
                clashes.append(routeText(all[i]) + QStringLiteral(" and ") + routeText(all[j]));
        }
    }
    return clashes;
}

bool registerSimReset(const std::function<void()> &reset)
{
    resets().append(reset);
    return true;
}

void runSimResets()
{
    for (const std::function<void()> &reset : std::as_const(resets()))
        reset();
}

static QList<SimGuard> &guards()
{
    static QList<SimGuard> list;
    return list;
}

bool registerSimGuard(const SimGuard &guard)
{
    guards().append(guard);
    return true;
}

SimReply dispatchSimRequest(SimContext &context, const SimRequest &request)
{
    for (const SimGuard &guard : std::as_const(guards())) {
        // The first guard that replies wins, and the guards behind it do not run.
        if (std::optional<SimReply> refusal = guard(context, request))
            return *refusal;
    }
    const RegisteredHandler *best = nullptr;
    for (const RegisteredHandler &h : std::as_const(handlers())) {
        if (h.route.matches(request) &&
            (!best || h.route.specificity() > best->route.specificity()))
            best = &h;
    }
    return best ? best->handler(context, request) : SimReply::none();
}

bool registerSimControl(const QByteArray &name, const SimControlHandler &handler)
{
    // A second registration under the same name replaces the first, whereas handlers of equal
    // routes are both kept.
    controls().insert(name, handler);
    return true;
}

QJsonObject runSimControl(SimContext &context, const QJsonObject &command)
{
    const QByteArray name = command.value(QLatin1String("cmd")).toString().toLatin1();
    const auto it = controls().constFind(name);
    if (it == controls().constEnd())
        return {{"ok", false},
                {"error", QStringLiteral("unknown command '%1'").arg(QString::fromLatin1(name))}};
    QJsonObject result = it.value()(context, command);
    // A handler that sets "ok" itself, to report a failure say, keeps its value.
    if (!result.contains(QLatin1String("ok")))
        result.insert(QLatin1String("ok"), true);
    return result;
}
