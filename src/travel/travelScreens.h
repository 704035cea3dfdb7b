// The work screens of src/travel made available to their menu actions: train and plane booking.
// main() calls this once, through RegisterAllScreens (src/app/screens.h).
#pragma once

void RegisterTravelScreens();
