#pragma once

// The simulator's world: what the servers know (payment points, cashiers, balances, scripted
// faults). The whole file stays available as JSON so that answer handlers can read keys of
// their own; the parts every server needs are typed here.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Where a world key stands: the world itself, a payment point, a cashier of a point, a bill.
enum class SimWorldScope { World, PaymentPoint, Cashier, Bill };

// Declares keys a handler reads in a scope; returns true so that it can initialise a static. A
// world naming a key that no handler declared is refused at load, so that a misspelt key fails
// at once instead of passing for the wrong reason. Keys starting with "_" are what handlers
// keep in the world of their own; "note" is free text anywhere.
bool registerSimWorldKeys(SimWorldScope scope, std::initializer_list<const char *> keys);
// The keys of a world that no handler declared, as "bills[3].sheet", in file order.
QStringList simUndeclaredWorldKeys(const QJsonObject &world);

// A world value as the host's text: a number without decimals, anything else its string in
// Latin-1.
QByteArray simWorldText(const QJsonValue &value);

struct SimCashier {
    QByteArray id;
    QByteArray password;
};

struct SimPaymentPoint {
    QByteArray id;
    QByteArray partnerCode;
    qint64 balance = 0; // rupiah
    QList<SimCashier> cashiers;

    const SimCashier *cashier(const QByteArray &cashierId) const;
};

class SimWorld
{
public:
    // Reads a world file; false with a reason when it is not a usable world.
    bool load(const QString &path, QString *error);
    bool loadJson(const QJsonObject &json, QString *error);
    // The world as it was loaded, before any handler changed it.
    QJsonObject loaded() const { return m_loaded; }

    // The world as read; handlers may keep state of their own in it.
    QJsonObject &json() { return m_json; }
    const QJsonObject &json() const { return m_json; }

    QList<SimPaymentPoint> &paymentPoints() { return m_points; }
    // The point with this id (compared trimmed), nullptr when unknown.
    SimPaymentPoint *paymentPoint(const QByteArray &id);

    // Read timeout, in seconds, that the connection profile gives every endpoint.
    int endpointTimeoutSeconds() const { return m_endpointTimeout; }
    // Faults scripted in the file, in file order.
    QJsonArray faults() const { return m_json.value(QLatin1String("faults")).toArray(); }

private:
    QJsonObject m_json;
    QJsonObject m_loaded;
    QList<SimPaymentPoint> m_points;
    int m_endpointTimeout = 30;
};
