// The world file, for every screen: payment points, cashiers and balances, typed.

#include "simWorld.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QJsonDocument>
#include <QJsonParseError>

namespace
{

// A missing key or a value that is not a string gives an empty result, so an id written as a
// number counts as no id.
QByteArray latin1(const QJsonValue &value)
{
    return value.toString().toLatin1();
}

// A function-local static is built on the first call. Registrations run while the statics of other
// source files are initialised, in no fixed order between files, so a plain global set might not
// exist yet.
QMap<SimWorldScope, QSet<QString>> &declaredKeys()
{
    static QMap<SimWorldScope, QSet<QString>> keys;
    return keys;
}

// registerSimWorldKeys returns true, so the && chain runs every registration. "bills" is not
// declared here: a world that has it loads only when other code declares that key.
[[maybe_unused]] const bool ownKeys =
    registerSimWorldKeys(SimWorldScope::World, {"name", "endpoint_timeout", "payment_points",
                                                "faults"}) &&
    registerSimWorldKeys(SimWorldScope::PaymentPoint,
                         {"id", "partner_code", "balance", "cashiers"}) &&
    registerSimWorldKeys(SimWorldScope::Cashier, {"id", "password"});

// Looks at key names only, never at their values, and appends to what the caller has already
// found.
void undeclared(const QJsonObject &object, SimWorldScope scope, const QString &where,
                QStringList *found)
{
    // For a scope in which nothing was declared, operator[] inserts an empty set, and each
    // ordinary key is then reported.
    const QSet<QString> &known = declaredKeys()[scope];
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        if (!key.startsWith(u'_') && key != QLatin1String("note") && !known.contains(key))
            found->append(where.isEmpty() ? key : where + u'.' + key);
    }
}

// A value that is not a list counts as an empty one, and an item that is not an object has no
// keys, so neither reports anything here.
void undeclaredInList(const QJsonValue &list, SimWorldScope scope, const QString &where,
                      QStringList *found)
{
    const QJsonArray items = list.toArray();
    for (qsizetype i = 0; i < items.size(); ++i)
        undeclared(items[i].toObject(), scope, QStringLiteral("%1[%2]").arg(where).arg(i), found);
}

} // namespace

bool registerSimWorldKeys(SimWorldScope scope, std::initializer_list<const char *> keys)
{
    // The keys form a set, so two handlers may declare the same one.
    for (const char *key : keys)
        declaredKeys()[scope].insert(QString::fromLatin1(key));
    return true;
}

// Collects the world's own keys, then each point followed by its cashiers, then the bills. Objects
// nested deeper, such as the entries of a bill's "periods", are not checked.
QStringList simUndeclaredWorldKeys(const QJsonObject &world)
{
    QStringList found;
    undeclared(world, SimWorldScope::World, QString(), &found);
    const QJsonArray points = world.value(QLatin1String("payment_points")).toArray();
    for (qsizetype p = 0; p < points.size(); ++p) {
        const QString where = QStringLiteral("payment_points[%1]").arg(p);
        const QJsonObject point = points[p].toObject();
        undeclared(point, SimWorldScope::PaymentPoint, where, &found);
        undeclaredInList(point.value(QLatin1String("cashiers")), SimWorldScope::Cashier,
                         where + QStringLiteral(".cashiers"), &found);
    }
    undeclaredInList(world.value(QLatin1String("bills")), SimWorldScope::Bill,
                     QStringLiteral("bills"), &found);
    return found;
}

// Ignores case and blanks around the given id; the first match wins. The pointer refers into the
// cashiers list and must not be kept across a change to it.
const SimCashier *SimPaymentPoint::cashier(const QByteArray &cashierId) const
{
    for (const SimCashier &c : cashiers) {
        if (c.id.compare(cashierId.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

bool SimWorld::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error =
                QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    return loadJson(doc.object(), error);
}

// The key check precedes every assignment, so a world with undeclared keys leaves the present one
// untouched.
bool SimWorld::loadJson(const QJsonObject &json, QString *error)
{
    const QStringList unknown = simUndeclaredWorldKeys(json);
    if (!unknown.isEmpty()) {
        if (error)
            *error = QStringLiteral("world keys that no handler reads: %1")
                         .arg(unknown.join(QStringLiteral(", ")));
        return false;
    }
    m_json = json;
    // A copy by value: what handlers later write through json() does not reach it.
    m_loaded = json;
    m_points.clear();
    // A missing or non-numeric timeout becomes 30 seconds; 0 is accepted.
    m_endpointTimeout = json.value(QLatin1String("endpoint_timeout")).toInt(30);
    if (m_endpointTimeout < 0) {
        if (error)
            *error = QStringLiteral("endpoint_timeout must not be negative");
        return false;
    }
    const QJsonArray points = json.value(QLatin1String("payment_points")).toArray();
    for (const QJsonValue &value : points) {
        const QJsonObject o = value.toObject();
        SimPaymentPoint point;
        point.id = latin1(o.value(QLatin1String("id"))).trimmed();
        point.partnerCode = latin1(o.value(QLatin1String("partner_code"))).trimmed();
        // A missing balance is 0, and the cast cuts off decimals.
        point.balance = qint64(o.value(QLatin1String("balance")).toDouble());
        for (const QJsonValue &c : o.value(QLatin1String("cashiers")).toArray()) {
            const QJsonObject co = c.toObject();
            // The id is trimmed because cashier() trims what it looks for; the password keeps its
            // blanks.
            point.cashiers.append({latin1(co.value(QLatin1String("id"))).trimmed(),
                                   latin1(co.value(QLatin1String("password")))});
        }
        if (point.id.isEmpty()) {
            if (error)
                *error = QStringLiteral("a payment point has no id");
            return false;
        }
        m_points.append(point);
    }
    return true;
}

// Unlike a cashier's id, a point's id must match in case. The pointer is valid only until m_points
// is reloaded or resized.
SimPaymentPoint *SimWorld::paymentPoint(const QByteArray &id)
{
    const QByteArray wanted = id.trimmed();
    for (SimPaymentPoint &p : m_points) {
        if (p.id == wanted)
            return &p;
    }
    return nullptr;
}

QByteArray simWorldText(const QJsonValue &value)
{
    // The cast cuts decimals off instead of rounding: 12.9 gives "12". A boolean or null falls
    // through to the string case and gives empty text.
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.toString().toLatin1();
}
