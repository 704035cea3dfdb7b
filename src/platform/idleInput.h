// The tick count and the last input's tick, as the Windows calls for them give them: the tick
// count runs from the program's start in milliseconds, and an application event filter notes
// the tick of every key, mouse, wheel and touch event. Tests replace the tick source.
#pragma once

#include <QtGlobal>

#include <functional>

// Milliseconds since the program started (or the test source's value).
qint64 TickCount();

// Installs the input filter on the application once; false when there is no application yet.
// The last input's tick starts at the installation's tick.
bool InstallIdleDetection();
bool IdleDetectionInstalled();

// The tick of the last input event since the filter was installed.
qint64 LastInputTickCount();

// Notes an input now (what the filter does for every input event).
void NoteInput();

// Test hook: the tick source (an empty function restores the real one).
void SetTickSourceForTest(std::function<qint64()> Source);
