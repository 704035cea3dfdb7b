/*
 * Hands RegisterWorkForm one factory for each of three action names, two for trains and one for
 * planes. Each factory builds a new screen on the parent it is given.
 */
#include "travel/travelScreens.h"

#include "travel/u_KeretaApiBaru.h"
#include "travel/u_keretaApi.h"
#include "travel/u_pesawat.h"

#include "shell/formHost.h"

void RegisterTravelScreens()
{
    // Each booking screen adds its RegisterWorkForm line here.
    RegisterWorkForm("actKAI", [](QWidget *parent) -> QWidget * { return new Tf_kai(parent); });
    RegisterWorkForm("actKAISeat", [](QWidget *parent) -> QWidget * {
        return new Tf_kaiBaru(parent);
    });
    RegisterWorkForm("actTiketPesawat", [](QWidget *parent) -> QWidget * {
        return new Tf_pesawat(parent);
    });
}
