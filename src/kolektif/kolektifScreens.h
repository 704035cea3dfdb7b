// The work screens of src/kolektif made available to their menu actions: the collective list and pay-all screens.
// main() calls this once, through RegisterAllScreens (src/app/screens.h).
#pragma once

void RegisterKolektifScreens();
