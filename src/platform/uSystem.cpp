/*
 * Finds the program's data folder and its volume serial, sets the program clock, opens files on
 * the desktop and replaces the running process. Without an argument, the serial is read for the
 * filesystem that ExeFolder() lies on. Setting the clock only stores an offset in the program
 * clock. A restart works through process-wide handler lists and two replaceable hooks: the
 * handlers give up what the next copy needs, the launcher starts that copy, and the exit hook or
 * _Exit ends this one.
 */
#include "platform/uSystem.h"

#include "platform/uMachineProbe.h"
#include "platform/uProgramClock.h"
#include "vkunit/vkStrings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>
#include <QUrl>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

QString withSlash(QString Path)
{
    if (!Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    return Path;
}

// This and the three accessors below hold function-local statics, built at first use, so a handler
// can be registered even from another file's static initialiser.
std::vector<std::function<void()>> &beforeRestartHandlers()
{
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

std::vector<std::function<bool()>> &takeBackHandlers()
{
    static std::vector<std::function<bool()>> handlers;
    return handlers;
}

RestartLauncher &restartLauncher()
{
    static RestartLauncher launcher;
    return launcher;
}

std::function<void(int)> &restartExit()
{
    static std::function<void(int)> exitFn;
    return exitFn;
}

} // namespace

// $LOKET_HOME is read again at each call and wins even over a writable program folder; a relative
// value is resolved against the current directory.
QString ExeFolder()
{
    const QString home = qEnvironmentVariable("LOKET_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return withSlash(QDir(home).absolutePath());
    }
    const QString own = QCoreApplication::applicationDirPath();
    if (!own.isEmpty() && QFileInfo(own).isWritable())
        return withSlash(own);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/loket");
    QDir().mkpath(data);
    return withSlash(data);
}

QString ExeFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Dashes are dropped and the first eight hex digits make the number: "3f1c-22ab-77" gives
// "3F1C22AB". A single other character voids the whole text, so no serial is made from part of it.
QByteArray volumeSerialFromUuid(const QByteArray &Uuid)
{
    QByteArray digits;
    for (char c : Uuid) {
        if (c == '-')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return "00000000";
        digits += c;
    }
    if (digits.isEmpty())
        return "00000000";
    bool ok = false;
    // Eight hex digits fill at most 32 bits, so this cannot overflow.
    const std::uint32_t value = digits.left(8).toUInt(&ok, 16);
    return IntToHexDigits(ok ? value : 0, 8);
}

QByteArray VolumeSerialHex(const QString &Folder)
{
    return volumeSerialFromUuid(machineProbe().filesystemUuid(Folder));
}

QByteArray VolumeSerialHex()
{
    return VolumeSerialHex(ExeFolder());
}

// Platform 1 with version 4.10 gives 2 and with 4.90 gives 3; platform 2 with 5.0 gives 5 and with
// 5.1 gives 6.
int WindowsVersionClassOf(int PlatformId, int Major, int Minor)
{
    switch (PlatformId) {
    case 0:
        return 0;
    case 1:
        if (Major != 4 || Minor < 10)
            return 1;
        return Minor < 90 ? 2 : 3;
    case 2:
        if (Major == 5)
            return Minor == 0 ? 5 : 6;
        return Major == 6 ? 6 : 4;
    default:
        return 11;
    }
}

int WindowsVersionClass()
{
#ifdef Q_OS_WIN
    const auto v = QOperatingSystemVersion::current();
    return WindowsVersionClassOf(2, v.majorVersion(), v.minorVersion());
#else
    return 11;
#endif
}

void SetLocalClock(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond)
{
    // Tested before the date is built: 65536 or -1 raises the range error, while month 13 passes
    // here and raises the conversion error.
    for (int part : {Year, Month, Day, Hour, Minute, Second, Millisecond}) {
        if (part < 0 || part > 65535)
            throw ClockRangeError("clock part out of range");
    }
    const QDate date(Year, Month, Day);
    const QTime time(Hour, Minute, Second, Millisecond);
    if (!date.isValid() || !time.isValid())
        throw ClockConversionError("invalid date or time");
    const QDateTime target(date, time, Qt::LocalTime);
    if (!target.isValid())
        throw ClockConversionError("invalid local time");
    // Measured from SystemNow(), not ProgramNow(), so an earlier offset does not count: system
    // time 10:00:00 and target 10:05:00 store 300000 whatever was set before.
    SetProgramClockOffsetMs(SystemNow().msecsTo(target));
}

bool ShellOpen(const QString &FileName, const QString &Parameters, int ShowCmd)
{
    Q_UNUSED(ShowCmd);
    if (!Parameters.isEmpty() || FileName.isEmpty())
        return false;
    // QDesktopServices needs a GUI application; under a plain QCoreApplication, or with none at
    // all, the answer is false.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(
        QUrl::fromUserInput(FileName, QString(), QUrl::AssumeLocalFile));
}

void AddBeforeRestartHandler(std::function<void()> Handler)
{
    if (Handler)
        beforeRestartHandlers().push_back(std::move(Handler));
}

void ClearBeforeRestartHandlers()
{
    beforeRestartHandlers().clear();
    takeBackHandlers().clear();
}

void AddTakeBackHandler(std::function<bool()> Handler)
{
    if (Handler)
        takeBackHandlers().push_back(std::move(Handler));
}

bool RunTakeBackHandlers()
{
    // Every handler runs, also after one that could not take its part back.
    bool all = true;
    for (const auto &handler : takeBackHandlers()) {
        try {
            // The handler stands left of && on purpose: the other way round, the first failure
            // would skip the calls that follow.
            all = handler() && all;
        } catch (...) {
            all = false;
        }
    }
    return all;
}

void SetRestartLauncher(RestartLauncher Launcher)
{
    restartLauncher() = std::move(Launcher);
}

void SetRestartExit(std::function<void(int)> Exit)
{
    restartExit() = std::move(Exit);
}

// A handler must not add or clear before-restart handlers, since the loop is walking that same
// vector.
void RunBeforeRestartHandlers()
{
    // A failing handler must not keep the old copy alive.
    for (const auto &handler : beforeRestartHandlers()) {
        try {
            handler();
        } catch (...) {
        }
    }
}

void EndProgramNow(int ExitCode)
{
    // A hook that throws leaves this function here; one that returns falls through to _Exit, so
    // the process ends all the same.
    if (restartExit())
        restartExit()(ExitCode);
    // _Exit runs no destructors or atexit functions, so buffered C output is flushed by hand
    // first.
    std::fflush(nullptr);
    std::_Exit(ExitCode);
}

void RestartProgram()
{
    // Must come before the launch, or the new copy could still find the single-instance lock
    // taken.
    RunBeforeRestartHandlers();
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (restartLauncher())
        restartLauncher()(program, arguments);
    else
        QProcess::startDetached(program, arguments);
    EndProgramNow(0);
}

bool RunningUnderWine()
{
    return false;
}
