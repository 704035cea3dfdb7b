// What the agent-administration screen tests share: the demo world's first payment point with
// keys of its own, and a fault on one administration code (and sub-code).
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace agentadmincases
{

inline std::function<void(QJsonObject &)> pointKeys(const QJsonObject &Keys)
{
    return [Keys](QJsonObject &World) {
        QJsonArray points = World.value("payment_points").toArray();
        QJsonObject point = points.first().toObject();
        for (auto it = Keys.begin(); it != Keys.end(); ++it)
            point.insert(it.key(), it.value());
        points[0] = point;
        World.insert("payment_points", points);
    };
}

inline QJsonObject adminFault(const char *Code, const char *SubCode, const QJsonObject &Effect)
{
    QJsonObject fault{{"role", "admin"}, {"code", Code}};
    if (SubCode)
        fault.insert("product", SubCode);
    for (auto it = Effect.begin(); it != Effect.end(); ++it)
        fault.insert(it.key(), it.value());
    return fault;
}

} // namespace agentadmincases
