/*
 * Points the program's home, configuration and data folders into a test's temporary folder through
 * environment variables, which hold for the whole process.
 */
#include "testHome.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport
{

bool usePrivateHome(const QTemporaryDir &dir, const QString &programFolder)
{
    if (!dir.isValid())
        return false;
    // With no programFolder, the temporary folder itself is the program's home.
    const QString program = programFolder.isEmpty() ? dir.path() : dir.filePath(programFolder);
    qputenv("LOKET_HOME", QFile::encodeName(program));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    return true;
}

} // namespace testsupport
