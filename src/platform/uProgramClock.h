// The program clock. The program never sets the machine's clock: a server time sets an offset
// here instead, and every "now" the program uses (request fields, log stamps, daily codes, date
// checks) comes from ProgramNow(). Thread-safe.
#pragma once

#include <QDateTime>

#include <functional>

// The program's "now", in local time: the system time plus the offset that SetLocalClock set.
QDateTime ProgramNow();

// ProgramNow() as milliseconds since the epoch, for a caller that turns it into local time
// itself: no zone is looked at.
qint64 ProgramNowMSecs();

// The system time as the program sees it: the machine's local time, or the test source.
QDateTime SystemNow();

// Milliseconds that ProgramNow() runs ahead of the system time (negative: behind).
qint64 ProgramClockOffsetMs();
void SetProgramClockOffsetMs(qint64 OffsetMs);

// Makes vkunit's clockNow() (and so every no-argument date helper) read ProgramNow().
// Start-up calls it once; the setters below call it too.
void InstallProgramClock();

// --- Test hooks -----------------------------------------------------------------------------

// Replaces the system-time source (an empty function restores the real one). The offset stays.
void SetSystemTimeSource(std::function<QDateTime()> Source);

// Freezes the program clock at Instant: the system-time source returns Instant and the offset
// becomes 0, so ProgramNow() == Instant until the clock is set or reset.
void SetProgramClockForTest(const QDateTime &Instant);

// Back to the real system time with offset 0.
void ResetProgramClock();
