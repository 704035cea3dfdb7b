#include "app/screens.h"
#include "kolektif/collectiveSync.h"
#include "kolektif/localTables.h"
#include "shell/registrySettings.h"
#include "shell/uStartup.h"

int main(int argc, char *argv[])
{
    // The local tables sit above the shell, so their start-up step is handed down from here.
    setLocalTableSetup([] {
        CreateLocalTables();
        ImportLegacyBankFiles();
    });
    // The collective synchronisation lives above the data module that the idle lock calls.
    RegisterCollectiveSync();
    // Screens live above the main window; they register their menu actions here.
    RegisterAllScreens();
    return RunProgram(argc, argv);
}
