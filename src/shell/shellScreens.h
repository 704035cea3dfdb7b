// The work screens of src/shell made available to their menu actions (the shell's own windows
// open without the menu's screen table).
// main() calls this once, through RegisterAllScreens (src/app/screens.h).
#pragma once

void RegisterShellScreens();
