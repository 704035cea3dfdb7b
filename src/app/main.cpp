#include "app/screens.h"
#include "shell/uStartup.h"

int main(int argc, char *argv[])
{
    // Screens live above the main window; they register their menu actions here.
    RegisterAllScreens();
    return RunProgram(argc, argv);
}
