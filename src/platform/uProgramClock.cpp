#include "platform/uProgramClock.h"

#include "vkunit/vkUtility.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <optional>

namespace
{

std::atomic<qint64> g_offsetMs{0};
QMutex g_sourceMutex;
std::function<QDateTime()> g_systemTime; // empty: the real system time
// The frozen instant of SetProgramClockForTest as milliseconds since the epoch, so that a stamp
// under the test clock does not turn local time into UTC again at every line.
std::optional<qint64> g_frozenMs;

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
    const qint64 offset = g_offsetMs.load();
    {
        QMutexLocker lock(&g_sourceMutex);
        if (g_systemTime) {
            const QDateTime now = g_systemTime().toLocalTime();
            return offset == 0 ? now : now.addMSecs(offset);
        }
    }
    // One turn into local time (each reads the zone file's state again) instead of three: the
    // system time's, and addMSecs's there and back.
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offset,
                                          Qt::LocalTime);
}

qint64 ProgramNowMSecs()
{
    const qint64 offset = g_offsetMs.load();
    QMutexLocker lock(&g_sourceMutex);
    if (g_frozenMs)
        return *g_frozenMs + offset;
    if (g_systemTime)
        return g_systemTime().toMSecsSinceEpoch() + offset;
    return QDateTime::currentMSecsSinceEpoch() + offset;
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
    g_frozenMs.reset();
}

void SetProgramClockForTest(const QDateTime &Instant)
{
    SetSystemTimeSource([Instant] { return Instant; });
    g_offsetMs.store(0);
    const qint64 ms = Instant.toMSecsSinceEpoch();
    QMutexLocker lock(&g_sourceMutex);
    g_frozenMs = ms;
}

void ResetProgramClock()
{
    SetSystemTimeSource({});
    g_offsetMs.store(0);
}
