#pragma once

// Shared by the request and simulator-answer tests: the cashier world (worlds/cashier.json),
// its cashier as the login state, the instant the program clock is fixed at, and each case's
// fresh start against the simulator.

#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "platform/uProgramClock.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testSupport.h"

#include <QDateTime>

inline const QDateTime FixedNow(QDate(2024, 3, 15), QTime(10, 20, 30));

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

// Shared state, dialogs and faults cleared, the clock at FixedNow, the cashier set and the
// endpoints at the simulator. False when the simulator does not clear its faults.
inline bool startCase(SimFixture &sim, TDM &dm, const QByteArray &receiptGrouping)
{
    ResetSharedState();
    MessageScript::clear();
    if (!sim.clearFaults())
        return false;
    SetProgramClockForTest(FixedNow);
    setCashier(receiptGrouping);
    AdminEndpoint = sim.endpoint(0, 5);
    ReportEndpoint = AdminEndpoint;
    dm.SelectHost(sim.endpoint(1, 5));
    return true;
}
