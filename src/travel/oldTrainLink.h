// The older train flow's link onto the data module: its three train requests on the data
// module's envelope, and the payment screen's ports that send the payment as one of them.
#pragma once

#include "products/oldTrain.h"

class DmOldTrainLink : public OldTrainLink
{
public:
    HostReply send(const TrainRequest &Request) override;
};

// The one instances the flow's forms use.
OldTrainLink &dmOldTrainLink();
OldTrainPaymentPorts &oldTrainPaymentPorts();
// The flow's steps on the data module's ports.
OldTrainSteps oldTrainSteps();
