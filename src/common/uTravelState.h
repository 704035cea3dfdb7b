// State that the train and plane booking screens share. The new train flow's booking record
// lives with the travel screens.
#pragma once

#include <QByteArray>
#include <QDateTime>

inline QByteArray InsuredPassengers;
inline QByteArray TravelBookingCode;
inline QByteArray TravelRouteText;     // origin " - " destination
inline QByteArray TravelDepartureTime; // plane "yyyyMMddHHmm"; older train the time without ":"
inline QDateTime TravelDepartureDate;
inline bool TrainMenuFlag = false;
inline bool SameAsOrderer = false;

// Puts every variable above back to its start value.
void ResetTravelState();
