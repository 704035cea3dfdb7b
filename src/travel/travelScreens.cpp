#include "travel/travelScreens.h"

#include "shell/formHost.h"

void RegisterTravelScreens()
{
    // Each booking screen adds its RegisterWorkForm line here.
}
