#include "shell/shellScreens.h"

#include "shell/formHost.h"

void RegisterShellScreens()
{
    // Each shell screen of the menu adds its RegisterWorkForm line here.
}
