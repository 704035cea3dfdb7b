// What the tests of the agent's own screens in the main window share (administration, profile,
// deposit slips): a case started afresh with the cashier logged in as the main window expects,
// the demo world's first payment point with keys of its own, a fault on one administration code
// (and sub-code), and a logged request's field.
#pragma once

#include "common/uLoginState.h"
#include "common/uSlipState.h"

#include "cashierFixture.h"
#include "simFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace agentadmincases
{

// What a login leaves for the main window.
inline void loggedIn()
{
    LoggedIn = true;
    TerminalIdentityCode = "0123456789ABCDEF0123456789ABCDEF";
    BlockState = "0";
    SlipPrintSettings = "1|5";
    OperatorName = "OPERATOR";
    VersionText = "1.0.0.1";
}

// The last case finished and this one started with its own world: what one case records is not
// in the next.
inline bool startCase(testsupport::CashierFixture &Fx, const testsupport::CashierOptions &Options)
{
    Fx.finish();
    if (!Fx.start(Options))
        return false;
    loggedIn();
    return true;
}

inline QByteArray field(const QJsonObject &Request, int N)
{
    return SimFixture::field(Request, N);
}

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
