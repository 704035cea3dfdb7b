/*
 * Passes the older train flow's requests to SendTrainRequest, with one link and one set of payment
 * ports shared by every caller and built on first use.
 */
#include "travel/oldTrainLink.h"

#include "shell/dmPorts.h"

#include "host/trainRequests.h"

#include "common/uLoginState.h"

HostReply DmOldTrainLink::send(const TrainRequest &Request)
{
    HostReply reply;
    reply.failure = SendTrainRequest(Request.mti, Request.processingCode, Request.fields,
                                     Request.timeoutBox, reply.answer, &reply.notSent);
    return reply;
}

OldTrainLink &dmOldTrainLink()
{
    static DmOldTrainLink link;
    return link;
}

OldTrainPaymentPorts &oldTrainPaymentPorts()
{
    // PartnerCode and LocationName are read whenever the ports call this, not when they are built.
    static OldTrainPaymentPorts ports(dmPorts(), dmOldTrainLink(), [] {
        return OldTrainPoint{PartnerCode, LocationName};
    });
    return ports;
}

OldTrainSteps oldTrainSteps()
{
    return OldTrainSteps(dmPorts(), dmOldTrainLink());
}
