// The world file, for every screen: payment points, cashiers and balances, typed.

#include "simWorld.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace
{

QByteArray latin1(const QJsonValue &value)
{
    return value.toString().toLatin1();
}

} // namespace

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

bool SimWorld::loadJson(const QJsonObject &json, QString *error)
{
    m_json = json;
    m_points.clear();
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
        point.balance = qint64(o.value(QLatin1String("balance")).toDouble());
        for (const QJsonValue &c : o.value(QLatin1String("cashiers")).toArray()) {
            const QJsonObject co = c.toObject();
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

SimPaymentPoint *SimWorld::paymentPoint(const QByteArray &id)
{
    const QByteArray wanted = id.trimmed();
    for (SimPaymentPoint &p : m_points) {
        if (p.id == wanted)
            return &p;
    }
    return nullptr;
}
