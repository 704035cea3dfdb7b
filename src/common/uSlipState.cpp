#include "common/uSlipState.h"

void ResetSlipState()
{
    PaymentPointAddress.clear();
    PaymentPointLine3.clear();
    ShortfallSeen = false;
    OperatorName.clear();
    ReportCompanyName.clear();
}
