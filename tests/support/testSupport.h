#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Folder of the build tree (set by CTest), for finding built programs like loket-sim.
QString buildDir();
// Folder of the source tree (set by CTest), for fixtures and worlds.
QString sourceDir();
// Bytes written as "F0 F2 F0 F0" or "f0f2f0f0".
QByteArray fromHex(const char *hex);

} // namespace testsupport
