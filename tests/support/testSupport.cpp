#include "testSupport.h"

namespace testsupport {

QString buildDir() { return qEnvironmentVariable("LOKET_BUILD_DIR"); }

QString sourceDir() { return qEnvironmentVariable("LOKET_SOURCE_DIR"); }

QByteArray fromHex(const char *hex)
{
    QByteArray clean(hex);
    clean.replace(' ', QByteArray());
    return QByteArray::fromHex(clean);
}

} // namespace testsupport
