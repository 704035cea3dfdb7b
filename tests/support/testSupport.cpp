/*
 * Small helpers for tests: the paths CTest passes in the environment, the choice of the
 * page-printing module, and ready-made bytes and ports for host connections.
 */
#include "testSupport.h"

#include "common/uReceipt.h"
#include "host/classIsoZUV.h"

#include <QFile>
#include <QTcpServer>

namespace testsupport
{

QString buildDir()
{
    return qEnvironmentVariable("LOKET_BUILD_DIR");
}

QString sourceDir()
{
    return qEnvironmentVariable("LOKET_SOURCE_DIR");
}

bool usePagePrintingModule()
{
    const QString file = buildDir() + QStringLiteral("/src/app/libloket_printing.so");
    setPagePrinterModuleFile(file);
    return QFile::exists(file);
}

QByteArray fromHex(const char *hex)
{
    QByteArray clean(hex);
    clean.replace(' ', QByteArray());
    return QByteArray::fromHex(clean);
}

quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free one. It must be read before close(), after which the
    // server reports 0.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QByteArray echoMessage(const QByteArray &code)
{
    TIsoZUV m;
    // Fixed field values, so that the same code packs the same message.
    m.SetBit(7, "0102030405");
    m.SetBit(11, "020304");
    m.SetBit(70, code);
    return m.Pack(11, QByteArray());
}

} // namespace testsupport
