#pragma once

// Readers of what a test run leaves behind: the transaction-activity logs of a program folder
// and the jobs of a "file:" printer (its file and the job index beside it).

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QString>

namespace testsupport
{

// The transaction-activity logs under programFolder/logging (every month folder), their lines
// unscrambled and without the time stamp, oldest line first within a file; by file name.
QMap<QString, QByteArrayList> activityLinesByFile(const QString &programFolder);

// The same lines as one list, file after file.
QByteArrayList activityLines(const QString &programFolder);

struct PrintedJob {
    QByteArray title;
    QByteArray bytes;
};

// The jobs a "file:" printer appended to path, oldest first, split by its job index. An index
// line that points outside the file gives a job with what is there (a test then sees the cut).
QList<PrintedJob> printedJobs(const QString &path);

} // namespace testsupport
