// The balance "200" of the administration server: the point's deposit balance and its minimum
// in field 62, grouped with ".".

#include "simDispatch.h"
#include "simLedger.h"

#include "vkunit/vkUtility.h"

namespace
{

QByteArray grouped(qint64 rupiah)
{
    const QByteArray digits = GroupThousands(QByteArray::number(rupiah < 0 ? -rupiah : rupiah));
    return rupiah < 0 ? "-" + digits : digits;
}

} // namespace

SIM_HANDLER(balance, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "200", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    // Two characters before "balance|minimum" and three behind, which the client drops.
    reply.fields[62] = "00" + grouped(caller->point->balance) + '|' +
                       grouped(simMinimumBalance(context.world(), *caller->point)) + "|00";
    return reply;
}
