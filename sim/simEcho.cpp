// Answers every server gives before a handler of its own exists: the echo of network
// management, and a refusal of transactions nobody handles yet.

#include "simDispatch.h"

namespace
{

SimReply echo(const SimRequest &request)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    return reply;
}

SimReply unhandled(const SimRequest &request)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "12"; // invalid transaction
    return reply;
}

} // namespace

SIM_HANDLER(hostEcho, (SimRoute{SimRole::Host, SimAnyEntry, "0800", {}, {}}))
{
    return echo(request);
}

SIM_HANDLER(adminEcho, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", {}, {}}))
{
    return echo(request);
}

SIM_HANDLER(hostUnhandled, (SimRoute{SimRole::Host, SimAnyEntry, {}, {}, {}}))
{
    return unhandled(request);
}

SIM_HANDLER(adminUnhandled, (SimRoute{SimRole::Admin, SimAnyEntry, {}, {}, {}}))
{
    return unhandled(request);
}
