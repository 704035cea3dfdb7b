// Every group of the program-wide state in one include.
#pragma once

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uSharedLists.h"
#include "common/uSlipState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"

// Runs every Reset... function of the groups and every reset registered below (tests call it
// between cases).
void ResetSharedState();

// A screen unit with state of its own at namespace level registers how to clear it, so that
// ResetSharedState clears it too. Gives true, for use as an initialiser.
bool RegisterSharedStateReset(void (*Reset)());
