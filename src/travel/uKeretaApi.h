// The new train flow's booking record, KeretaApi, shared by its search, fare, booking, seat-map
// and payment screens. A search resets it, a choice of trains fills the keys and train fields,
// the later steps fill the rest. Its type and the requests built from it are widget-free
// (products/trainBooking.h).
#pragma once

#include "products/trainBooking.h"

#include "common/uSharedState.h"

inline TKeretaApi KeretaApi;

// Before a search and after a paid booking: every field but SeatsSaved back to its start, the
// dates to now. Every person entry is emptied, seats and wagon codes included, so a later seat
// choice cannot send an earlier booking's wagons.
void ResetTrainBooking();

// KeretaApi as at program start; ResetSharedState runs it too.
void ResetKeretaApi();
inline const bool KeretaApiReset = RegisterSharedStateReset(ResetKeretaApi);
