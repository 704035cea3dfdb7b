// What the tests of the electricity prepaid screen share: the cashier fixture on the demo world
// with the token screen's transaction entry selected, and the demo world's customers.
#pragma once

#include "billers/u_plnprepaidvx.h"

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "platform/uProgramClock.h"

#include "cashierFixture.h"

#include <QJsonObject>
#include <QTest>

namespace prepaid
{

using testsupport::FixedNow;
using testsupport::shownTexts;
using testsupport::type;

// Customers of the demo world.
inline constexpr char AgusMeter[] = "14012345678"; // unsold token of 20.000
inline constexpr char AgusIdpel[] = "532100000001";
inline constexpr char DewiMeter[] = "14012345679"; // payment answered "16", advice wanted
inline constexpr char RudiMeter[] = "14012345680"; // payment booked, never answered
inline constexpr char Registration[] = "5392211000123";
inline constexpr char Registration2[] = "5392211000124";

class Fixture : public testsupport::CashierFixture
{
public:
    bool setUpOnce(QObject *owner) { return setUp(owner); }

    // A fresh simulator and a logged-in cashier; the transaction entry of the token screen is
    // selected with the read timeout given.
    bool start(int timeoutSeconds = 5, int entry = ServiceEntry::ElectricityPrepaid)
    {
        if (!CashierFixture::start({.entry = entry, .timeoutSeconds = timeoutSeconds})) {
            qWarning("%s", qPrintable(errorString()));
            return false;
        }
        return true;
    }
};

} // namespace prepaid
