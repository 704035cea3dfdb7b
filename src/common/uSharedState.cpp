#include "common/uSharedState.h"

void ResetSharedState()
{
    ResetLoginState();
    ResetStatusState();
    ResetSettingsState();
    ResetConnectionState();
    ResetSharedLists();
    ResetTravelState();
    ResetSlipState();
}
