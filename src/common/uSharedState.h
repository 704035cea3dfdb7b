// Every group of the program-wide state in one include.
#pragma once

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uSharedLists.h"
#include "common/uSlipState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"

// Runs every Reset... function of the groups (tests call it between cases).
void ResetSharedState();
