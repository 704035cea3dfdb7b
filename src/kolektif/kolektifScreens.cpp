#include "kolektif/kolektifScreens.h"

#include "shell/formHost.h"

void RegisterKolektifScreens()
{
    // Each collective screen adds its RegisterWorkForm line here.
}
