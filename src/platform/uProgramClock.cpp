#include "platform/uProgramClock.h"

#include "vkunit/vkUtility.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace
{

std::atomic<qint64> g_offsetMs{0};
QMutex g_sourceMutex;
std::function<QDateTime()> g_systemTime; // empty: the real system time

} // namespace

QDateTime SystemNow()
{
    QMutexLocker lock(&g_sourceMutex);
    if (g_systemTime)
        return g_systemTime().toLocalTime();
    return QDateTime::currentDateTime();
}

QDateTime ProgramNow()
{
    return SystemNow().addMSecs(g_offsetMs.load());
}

qint64 ProgramClockOffsetMs()
{
    return g_offsetMs.load();
}

void SetProgramClockOffsetMs(qint64 OffsetMs)
{
    InstallProgramClock();
    g_offsetMs.store(OffsetMs);
}

void InstallProgramClock()
{
    SetClockSource(&ProgramNow);
}

void SetSystemTimeSource(std::function<QDateTime()> Source)
{
    InstallProgramClock();
    QMutexLocker lock(&g_sourceMutex);
    g_systemTime = std::move(Source);
}

void SetProgramClockForTest(const QDateTime &Instant)
{
    SetSystemTimeSource([Instant] { return Instant; });
    g_offsetMs.store(0);
}

void ResetProgramClock()
{
    SetSystemTimeSource({});
    g_offsetMs.store(0);
}
