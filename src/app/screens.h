// Every screen folder's register function, each called once: main() runs this before the login,
// and the registered-actions test runs the same.
#pragma once

#include "billers/billerScreens.h"
#include "kolektif/kolektifScreens.h"
#include "shell/shellScreens.h"
#include "travel/travelScreens.h"

inline void RegisterAllScreens()
{
    RegisterShellScreens();
    RegisterBillerScreens();
    RegisterKolektifScreens();
    RegisterTravelScreens();
}
