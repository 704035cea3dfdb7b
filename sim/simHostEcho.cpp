// The transaction hosts' echoes: "001" when a screen opens, and the branchless-banking "002",
// whose field 62 is the FTP server for the photos: the world's "branchless_ftp"
// ("host:port"), else the simulator's own FTP server once one runs.

#include "simDispatch.h"

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"branchless_ftp"});

} // namespace

SIM_HANDLER(hostEcho001, (SimRoute{SimRole::Host, SimAnyEntry, "0800", "001", {}}))
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    return reply;
}

SIM_HANDLER(hostEcho002, (SimRoute{SimRole::Host, SimAnyEntry, "0800", "002", {}}))
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    QByteArray endpoint =
        context.world().json().value(QLatin1String("branchless_ftp")).toString().toLatin1();
    if (endpoint.isEmpty() && context.ports().ftp != 0)
        endpoint = context.ports().listenAddress + ':' + QByteArray::number(context.ports().ftp);
    if (!endpoint.isEmpty())
        reply.fields[62] = endpoint;
    return reply;
}
