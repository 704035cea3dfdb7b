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

namespace
{

QMutex writeLock;

QString monthFolder(const QDateTime &now)
{
    return ExeFolder() + QStringLiteral("logging/") + now.toString(QStringLiteral("yyyyMM"));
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

void appendLine(const QByteArray &text, const QString &name)
{
    const QDateTime now = ProgramNow();
    const QString folder = ensureMonthFolder(now);
    if (folder.isEmpty())
        return; // not in the root folder either: the line is lost
    const QString path = folder + u'/' + safeName(name) + u'_' +
                         now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");

    QByteArray line = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")).toLatin1();
    line += ' ';
    line += text;
    line += "\r\n";

    // One unbuffered append per line, under one lock, so that lines never interleave.
    QMutexLocker locker(&writeLock);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    file.write(line);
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
