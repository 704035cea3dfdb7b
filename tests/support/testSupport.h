#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport
{

// Folder of the build tree (set by CTest), for finding built programs like loket-sim.
QString buildDir();
// Folder of the source tree (set by CTest), for fixtures and worlds.
QString sourceDir();
// Points page printing at the built page-printing module, which the program finds beside
// itself; false when the module is not built.
bool usePagePrintingModule();
// Bytes written as "F0 F2 F0 F0" or "f0f2f0f0".
QByteArray fromHex(const char *hex);
// A loopback port that nothing listens on, for a connection that must be refused.
quint16 closedPort();
// A network-management request (0800) with management code `code` in field 70, packed with the
// length header as the data module sends it; "001" is the echo.
QByteArray echoMessage(const QByteArray &code = "001");
// The text of the box an exchange with the administration server shows when it fails, a server
// that closes without answering among them.
inline constexpr char AdminFailureBox[] =
    "Ada kegagalan proses sistem\rPenyebab --> Gagal Koneksi Ke Server Adminitrasi\r\rUlangi "
    "sekali lagi !";
// The same for the reporting server (the list files and the paid-bill reports).
inline constexpr char ReportingFailureBox[] =
    "Ada kegagalan proses sistem\rPenyebab --> Gagal Koneksi Ke Server Reporting\r\rUlangi "
    "sekali lagi !";

} // namespace testsupport
