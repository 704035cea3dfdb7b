/*
 * Reads back what a test run wrote, as values a test can compare. Both log readers go through one
 * pass over the logging folder, which cuts off each line's stamp and decodes the rest; they differ
 * in whether the lines stay grouped by file name. The print reader is separate and cuts the
 * printer's file into jobs by the offsets and lengths in its index.
 */
#include "testLogs.h"

#include "common/uScrambler.h"
#include "platform/cupsSpooler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>

#include <utility>

namespace testsupport
{

namespace
{

// "yyyy-MM-dd hh:mm:ss:zzz " before the scrambled text.
constexpr int StampLength = 24;

// Each log file's name and unscrambled lines, in the order the folders list them.
QList<std::pair<QString, QByteArrayList>> readActivityLogs(const QString &programFolder)
{
    QList<std::pair<QString, QByteArrayList>> files;
    QDirIterator it(QDir(programFolder).filePath("logging"), {"transaction_activities_*.log"},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArrayList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // Skips blank lines, such as the empty piece after the last newline, and lines that
            // hold no more than a stamp.
            if (trimmed.size() > StampLength)
                lines.append(DecodeFixedKey(trimmed.mid(StampLength)));
        }
        files.append({it.fileName(), lines});
    }
    return files;
}

} // namespace

QMap<QString, QByteArrayList> activityLinesByFile(const QString &programFolder)
{
    QMap<QString, QByteArrayList> byName;
    // Adds instead of assigning, so files of the same name in different month folders end up
    // joined under one key.
    for (const auto &[name, lines] : readActivityLogs(programFolder))
        byName[name] += lines;
    return byName;
}

QByteArrayList activityLines(const QString &programFolder)
{
    QByteArrayList all;
    for (const auto &file : readActivityLogs(programFolder))
        all += file.second;
    return all;
}

} // namespace testsupport

namespace testsupport
{

QList<PrintedJob> printedJobs(const QString &path)
{
    QList<PrintedJob> jobs;
    QFile file(path);
    QFile index(fileDestinationIndexPath(path));
    if (!file.open(QIODevice::ReadOnly) || !index.open(QIODevice::ReadOnly))
        return jobs;
    const QByteArray bytes = file.readAll();
    for (const QByteArray &line : index.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        // The empty piece after the index's last newline has one part and is dropped here.
        if (parts.size() < 3)
            continue;
        PrintedJob job;
        // A title may hold tabs itself: "0\t120\tA\tB" is offset 0, length 120, title "A\tB".
        job.title = parts.mid(2).join('\t');
        job.bytes = bytes.mid(parts[0].toLongLong(), parts[1].toLongLong());
        jobs.append(job);
    }
    return jobs;
}

} // namespace testsupport
