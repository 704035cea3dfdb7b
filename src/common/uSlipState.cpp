/*
 * Returns the slip texts, month sums and report labels to their starting values.
 */
#include "common/uSlipState.h"

void ResetSlipState()
{
    PaymentPointAddress.clear();
    PaymentPointLine3.clear();
    ShortfallSeen = false;
    CurrentShortfall = 0;
    LastMonthShortfall = 0;
    SlipComment.clear();
    OperatorName.clear();
    ReportCompanyName.clear();
}
