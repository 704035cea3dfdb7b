#pragma once

#include <QString>

class QTemporaryDir;

namespace testsupport
{

// Points LOKET_HOME (the program folder), XDG_CONFIG_HOME (settings) and XDG_DATA_HOME into dir,
// so that nothing the test runs reaches the user's own files. The program folder is
// dir/programFolder when one is named, else dir itself. Call it before the first QSettings,
// which keeps the folder it finds. False when dir could not be made.
bool usePrivateHome(const QTemporaryDir &dir, const QString &programFolder = QString());

} // namespace testsupport
