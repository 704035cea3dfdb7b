#include "common/vkLogging.h"

#include "common/uLoginState.h"
#include "common/uScrambler.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace
{

QMutex writeLock;

// Value as Width digits, zero-padded; false when it does not fit (then snprintf decides).
bool putDigits(char *Out, int Value, int Width)
{
    if (Value < 0)
        return false;
    for (int i = Width - 1; i >= 0; --i) {
        Out[i] = char('0' + Value % 10);
        Value /= 10;
    }
    return Value == 0;
}

// The digits of a date or a stamp, without the locale machinery of QDateTime::toString and
// without snprintf's, which was a quarter of a log line.
QString dayText(const QDate &date)
{
    char text[16];
    if (putDigits(text, date.year(), 4) && putDigits(text + 4, date.month(), 2) &&
        putDigits(text + 6, date.day(), 2))
        return QString::fromLatin1(text, 8);
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

QByteArray stampText(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    char text[32] = "0000-00-00 00:00:00:000";
    if (putDigits(text, date.year(), 4) && putDigits(text + 5, date.month(), 2) &&
        putDigits(text + 8, date.day(), 2) && putDigits(text + 11, time.hour(), 2) &&
        putDigits(text + 14, time.minute(), 2) && putDigits(text + 17, time.second(), 2) &&
        putDigits(text + 20, time.msec(), 3))
        return QByteArray(text, 23);
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d",
                                date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                time.second(), time.msec());
    return QByteArray(text, n);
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

// Log files stay open between lines: opening, appending and closing a file per line cost more
// than the rest of an exchange. A file removed meanwhile is opened anew. Under writeLock.
struct OpenLog {
    QString path;
    std::unique_ptr<QFile> file;
};
std::vector<OpenLog> openLogs;
constexpr size_t MaxOpenLogs = 8;

QFile *logFile(const QString &folder, const QString &path)
{
    for (auto it = openLogs.begin(); it != openLogs.end(); ++it) {
        if (it->path != path)
            continue;
        struct stat info {
        };
        if (::fstat(it->file->handle(), &info) == 0 && info.st_nlink > 0)
            return it->file.get();
        openLogs.erase(it);
        break;
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return nullptr; // not in the root folder either: the line is lost
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return nullptr;
    if (openLogs.size() >= MaxOpenLogs)
        openLogs.erase(openLogs.begin());
    openLogs.push_back({path, std::move(file)});
    return openLogs.back().file.get();
}

void appendLine(const QByteArray &text, const QString &name)
{
    const QDateTime now = ProgramNow();
    const QString folder = monthFolder(now);
    const QString path = folder + u'/' + safeName(name) + u'_' + dayText(now.date()) +
                         QStringLiteral(".log");

    QByteArray line = stampText(now);
    line += ' ';
    line += text;
    line += "\r\n";

    // One unbuffered append per line, under one lock, so that lines never interleave.
    QMutexLocker locker(&writeLock);
    if (QFile *file = logFile(folder, path))
        file->write(line);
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
        WriteNamedLog(EncodeFixedKey(Text, 1), QStringLiteral("transaction_activities_") +
                                                   QString::fromLatin1(PaymentPointId) + u'_' +
                                                   QString::fromLatin1(TerminalId));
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
