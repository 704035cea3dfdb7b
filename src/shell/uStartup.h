// The program's entry sequence: one copy at a time, the program's formats, the data module,
// the splash and its steps, then the login form as the main form and the busy window.
#pragma once

#include <QByteArray>

// The single-instance lock's name, and the application's title.
inline constexpr char SingleInstanceMutexName[] = "KAVO-BANK-VNQv2";
inline constexpr char ApplicationTitle[] = "KAVO CLIENT";

// The whole run; its result is the process's exit code. A second copy asks the first one to
// come to the front and gives 0 at once, without a message or a log line.
int RunProgram(int &argc, char **argv);

// Shows the splash, runs its steps and frees it; false when the program must end without a
// login.
bool RunSplash();

// Makes the login form (the main form) and shows it; the busy window is made by the first
// exchange after it.
void CreateMainForms();
// Frees what CreateMainForms made.
void FreeMainForms();

// The first copy's answer to a second start: restores and raises the window the cashier works
// in (an open modal dialog, else the login form, else any visible window) and gives its object
// name; empty when no window is visible.
QByteArray BringApplicationToFront();
