// Electricity postpaid, product 100301 on entry 1 (Tf_pln_postpaidvx, Tf_pln_postpaidvxDetail):
// the generic bill inquiry, with the bill periods in field 62 (the bill's "periods", else the
// month of the servers' clock, "MAR24"). Reference2 is the bill's "tariff|power|sheets", with a
// fourth piece "JPA" where the host counts the sheets in arrears. Payment, follow-up sheets and
// "payment_outcome" are the shared ones (simProducts.cpp, simSheets.cpp).

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QLocale>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"periods"});

constexpr int PostpaidEntry = 1;

} // namespace

SIM_HANDLER(postpaidInquiry, (SimRoute{SimRole::Host, PostpaidEntry, {}, "380000", "100301"}))
{
    std::optional<SimBill> bill;
    SimReply reply = simBillInquiry(context, request, &bill);
    if (!bill)
        return reply;
    QByteArray periods =
        simBillJson(context.world(), *bill).value(QLatin1String("periods")).toString().toLatin1();
    if (periods.isEmpty())
        periods = QLocale::c().toString(simNow(context.world()), QStringLiteral("MMMyy")).toUpper().toLatin1();
    reply.fields[62] = periods;
    return reply;
}
