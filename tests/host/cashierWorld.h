#pragma once

// Shared by the request and simulator-answer tests: the cashier fixture on the cashier world
// (worlds/cashier.json), one simulator for the whole program, and the cashier's login state in
// lower case, which shows the builders that upper-case it.

#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "cashierFixture.h"
#include "testSupport.h"

using testsupport::FixedNow;

inline QString worldFile()
{
    return testsupport::sourceDir() + "/tests/host/worlds/cashier.json";
}

inline void setCashier(const QByteArray &receiptGrouping)
{
    PartnerCode = "mitra01"; // lower case to show which builders upper-case it
    PaymentPointId = "lkt00001";
    UserId = "kasir01";
    UserPassword = "rahasia9";
    TerminalId = "LKT00101";
    MerchantType = "5111";
    LocationName = "LOKET UJI CIBIRU";
    ReceiptGrouping = receiptGrouping;
}

// Shared state, dialogs and faults cleared, the clock at FixedNow, every endpoint at the
// simulator (started by the first case) and entry 1 selected, the cashier set, nobody logged in.
inline bool startCase(testsupport::CashierFixture &fx, const QByteArray &receiptGrouping)
{
    if (!fx.start({.worldFile = worldFile(),
                   .point = "lkt00001",
                   .entry = 1,
                   .keepSimulator = true,
                   .login = false}))
        return false;
    setCashier(receiptGrouping);
    return true;
}
