// The work screens of src/billers made available to their menu actions: the product screens.
// main() calls this once, through RegisterAllScreens (src/app/screens.h).
#pragma once

void RegisterBillerScreens();
