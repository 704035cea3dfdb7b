#include "common/vkLogging.h"

#include "common/uLoginState.h"
#include "common/uScrambler.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "vkunit/vkStrings.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace
{

QMutex writeLock;

// The digits of a date or a stamp, without the locale machinery of QDateTime::toString and
// without snprintf's, which was a quarter of a log line.
QString dayText(const QDate &date)
{
    char text[16];
    if (PutDigits(text, date.year(), 4) && PutDigits(text + 4, date.month(), 2) &&
        PutDigits(text + 6, date.day(), 2))
        return QString::fromLatin1(text, 8);
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

QString monthFolder(const QDateTime &now)
{
    return ExeFolder() + QStringLiteral("logging/") + dayText(now.date()).left(6);
}

// The month's folder, created when missing; empty when it cannot be had.
QString ensureMonthFolder(const QDateTime &now)
{
    const QString folder = monthFolder(now);
    return QDir().mkpath(folder) && QFileInfo(folder).isDir() ? folder : QString();
}

// A name part may come from settings or a host answer; it must not lead out of the folder.
QString safeName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    return safe;
}

// A line's moment in local time. glibc's localtime_r turns it with the zone as last read (every
// QDateTime in local time reads it again, at least once an exchange), where QDateTime would look
// at the zone file again for this line too.
struct Moment {
    QDate date;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

Moment momentOf(qint64 msecs)
{
    qint64 secs = msecs / 1000;
    int msec = int(msecs % 1000);
    if (msec < 0) {
        msec += 1000;
        --secs;
    }
    const time_t t = time_t(secs);
    struct tm local {
    };
    if (qint64(t) == secs && ::localtime_r(&t, &local))
        return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), local.tm_hour,
                local.tm_min, local.tm_sec, msec};
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    const QTime time = now.time();
    return {now.date(), time.hour(), time.minute(), time.second(), time.msec()};
}

void putStamp(QByteArray &line, const Moment &m)
{
    AppendStamp(line, m.date.year(), m.date.month(), m.date.day(), m.hour, m.minute, m.second,
                m.msec);
}

// Log files stay open between lines, and their folder is made only when a file is opened: a
// line costs its write and one fstat, which sees the file removed (with its folder, by a cashier
// or a cleanup), so that the line is written again into a new one. Under writeLock.
struct OpenLog {
    QString name;
    qint64 day = 0;  // the Julian day
    QByteArray home; // LOKET_HOME when the file was opened
    std::unique_ptr<QFile> file;
};
std::vector<OpenLog> openLogs;
constexpr size_t MaxOpenLogs = 8;

OpenLog *openLog(const QString &name, const QDate &day, const QByteArray &home)
{
    const QString folder = ExeFolder() + QStringLiteral("logging/") + dayText(day).left(6);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return nullptr; // not in the root folder either: the line is lost
    auto file = std::make_unique<QFile>(folder + u'/' + safeName(name) + u'_' + dayText(day) +
                                        QStringLiteral(".log"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return nullptr;
    if (openLogs.size() >= MaxOpenLogs)
        openLogs.erase(openLogs.begin());
    openLogs.push_back({name, day.toJulianDay(), home, std::move(file)});
    return &openLogs.back();
}

bool removed(const QFile &file)
{
    struct stat info {
    };
    return ::fstat(file.handle(), &info) != 0 || info.st_nlink == 0;
}

void appendLine(const QByteArray &text, const QString &name)
{
    const Moment now = momentOf(ProgramNowMSecs());
    QByteArray line;
    line.reserve(23 + 1 + text.size() + 2);
    putStamp(line, now);
    line += ' ';
    line += text;
    line += "\r\n";
    // The tests give every case a home of its own.
    const QByteArray home = qgetenv("LOKET_HOME");
    const qint64 day = now.date.toJulianDay();

    // One unbuffered append per line, under one lock, so that lines never interleave.
    QMutexLocker locker(&writeLock);
    for (auto it = openLogs.begin(); it != openLogs.end(); ++it) {
        if (it->day != day || it->name != name || it->home != home)
            continue;
        // A file that went while it was open took the line with it: it goes into the file
        // made again.
        it->file->write(line);
        if (!removed(*it->file))
            return;
        openLogs.erase(it);
        break;
    }
    if (OpenLog *log = openLog(name, now.date, home))
        log->file->write(line);
}

} // namespace

void WriteNamedLog(const QByteArray &Text, const QString &Name)
{
    try {
        appendLine(Text, Name);
    } catch (...) {
        // Logging must never disturb the caller.
    }
}

void WriteDebugLog(const QByteArray &Text)
{
    WriteNamedLog(Text, QStringLiteral("DEBUG"));
}

QString programLogBaseName(const QString &programFileName)
{
    const int dot = programFileName.lastIndexOf(u'.');
    return dot > 0 ? programFileName.left(dot) : programFileName;
}

void WriteLog(const QByteArray &Text)
{
    try {
        WriteNamedLog(Text, programLogBaseName(ExeFileName()));
    } catch (...) {
    }
}

void LogActivity(const QByteArray &Text)
{
    try {
        if (Text.startsWith("DEBUG"))
            WriteDebugLog(Text);
        thread_local QByteArray point, terminal;
        thread_local QString name;
        if (name.isEmpty() || point != PaymentPointId || terminal != TerminalId) {
            point = PaymentPointId;
            terminal = TerminalId;
            name = QStringLiteral("transaction_activities_") + QString::fromLatin1(point) + u'_' +
                   QString::fromLatin1(terminal);
        }
        WriteNamedLog(EncodeFixedKey(Text, 1), name);
    } catch (...) {
    }
}

QString LogFolder()
{
    try {
        const QString folder = ensureMonthFolder(ProgramNow());
        if (!folder.isEmpty())
            return folder + u'/';
    } catch (...) {
    }
    return QDir::rootPath();
}

QString LoggingFolder()
{
    try {
        const QString folder = ensureMonthFolder(ProgramNow());
        if (!folder.isEmpty())
            return folder;
    } catch (...) {
    }
    return QDir::currentPath();
}

QString TempFolder()
{
    try {
        const QString folder = ExeFolder() + QStringLiteral("temp");
        if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
            return folder + u'/';
    } catch (...) {
    }
    return QDir::currentPath() + u'/';
}
