#include "travel/travelScreens.h"

#include "travel/u_KeretaApiBaru.h"

#include "shell/formHost.h"

void RegisterTravelScreens()
{
    // Each booking screen adds its RegisterWorkForm line here.
    RegisterWorkForm("actKAISeat", [](QWidget *parent) -> QWidget * {
        return new Tf_kaiBaru(parent);
    });
}
