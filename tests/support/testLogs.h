#pragma once

#include <QByteArrayList>
#include <QMap>
#include <QString>

namespace testsupport
{

// The transaction-activity logs under programFolder/logging (every month folder), their lines
// unscrambled and without the time stamp, oldest line first within a file; by file name.
QMap<QString, QByteArrayList> activityLinesByFile(const QString &programFolder);

// The same lines as one list, file after file.
QByteArrayList activityLines(const QString &programFolder);

} // namespace testsupport
