// The configuration server, for the start-up screen: the connection profile it hands out.

#include "simConfig.h"

QByteArray simProfileText(const SimPorts &ports, int timeoutSeconds)
{
    QByteArrayList entries;
    for (int entry = 0; entry <= SimEntryCount; ++entry)
        entries.append("0:" + QByteArray::number(ports.profilePort(entry)) + ':' +
                       QByteArray::number(timeoutSeconds));
    return ports.listenAddress + '#' + entries.join('$');
}

// Only payment points of the world, under their own partner code, get a profile; the others
// get "ERR|" and the server's words, so that the client can say it is the point.
SIM_HANDLER(connectionProfile, (SimRoute{SimRole::Config, SimAnyEntry, "0800", {}, {}}))
{
    const SimPaymentPoint *point = context.world().paymentPoint(request.field(42));
    if (!point || point->partnerCode.compare(request.field(32).trimmed(), Qt::CaseInsensitive) != 0)
        return SimReply::withBody("ERR|PAYMENT POINT TIDAK TERDAFTAR");
    return SimReply::withBody(
        simProfileText(context.ports(), context.world().endpointTimeoutSeconds()));
}
