/*
 * Returns the shared booking state to its starting values; the departure date becomes a null
 * QDateTime.
 */
#include "common/uTravelState.h"

void ResetTravelState()
{
    InsuredPassengers.clear();
    TravelBookingCode.clear();
    TravelRouteText.clear();
    TravelDepartureTime.clear();
    TravelDepartureDate = QDateTime();
    TrainMenuFlag = false;
    SameAsOrderer = false;
}
