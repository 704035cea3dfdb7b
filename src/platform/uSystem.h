// Small wrappers around the operating system: the program's folder and file name, the volume
// serial, the Windows version class, the program clock setter, shell open, restart and the Wine
// check.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// The folder for logs, local tables and temporary files, with a trailing "/": $LOKET_HOME when
// set; else the program's own folder when it is writable; else $XDG_DATA_HOME/loket. The folder
// is created when missing.
QString ExeFolder();

// The program file's name without its folder.
QString ExeFileName();

// The serial of the volume that holds Folder (default: ExeFolder()) as 8 upper-case hex digits:
// the first 32 bits of the filesystem UUID; "00000000" when it cannot be read.
QByteArray VolumeSerialHex();
QByteArray VolumeSerialHex(const QString &Folder);

// The serial text of a filesystem UUID ("0000-00FF", "3f1c...-...") as above.
QByteArray volumeSerialFromUuid(const QByteArray &Uuid);

// 0 to 11 from the platform id (0 Win32s, 1 9x family, 2 NT family, else other) and version.
int WindowsVersionClassOf(int PlatformId, int Major, int Minor);

// The class of the running system; 11 (other platform) everywhere but Windows.
int WindowsVersionClass();

// A clock part was 65536 or more (or negative).
class ClockRangeError : public std::out_of_range
{
public:
    using std::out_of_range::out_of_range;
};

// The parts do not make a real date and time.
class ClockConversionError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Sets the program clock (never the machine's) so that ProgramNow() shows this local time now.
// Throws ClockRangeError or ClockConversionError, leaving the clock unchanged.
void SetLocalClock(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond);

// Opens FileName (a local file or a URL) with the desktop's handler. Parameters cannot be
// passed to a desktop handler: a non-empty Parameters gives false. ShowCmd is accepted for the
// callers' sake and not used.
bool ShellOpen(const QString &FileName, const QString &Parameters = QString(), int ShowCmd = 1);

// Registers a callback that RestartProgram runs before it starts the new copy (the
// single-instance lock is released this way). Callbacks run in the order registered.
void AddBeforeRestartHandler(std::function<void()> Handler);
// Clears the take-back handlers below too.
void ClearBeforeRestartHandlers();

// Registers a callback that takes back what a before-restart handler gave up, for a caller whose
// new copy did not take over (the updater's fall-back); true when it could.
void AddTakeBackHandler(std::function<bool()> Handler);
// Runs them in the order registered; false when one could not take its part back.
bool RunTakeBackHandlers();

// Runs the before-restart handlers now, for a caller that starts the next copy itself (the
// updater). RestartProgram runs them again, so a handler must bear a second run.
void RunBeforeRestartHandlers();

// Ends this process at once with ExitCode through the exit hook below, as RestartProgram ends.
[[noreturn]] void EndProgramNow(int ExitCode);

// Runs the before-restart handlers, starts the program file again with the same arguments and
// ends this process at once with exit code 0 (no window is closed, nothing is saved).
[[noreturn]] void RestartProgram();

// Test hooks for RestartProgram: the launcher (default QProcess::startDetached) and the exit
// (default: flush and _Exit). The exit hook may throw to get back into a test; it must not
// return. Empty functions restore the defaults.
using RestartLauncher = std::function<bool(const QString &Program, const QStringList &Arguments)>;
void SetRestartLauncher(RestartLauncher Launcher);
void SetRestartExit(std::function<void(int ExitCode)> Exit);

// A native Linux run is never under Wine.
bool RunningUnderWine();
