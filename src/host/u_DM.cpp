#include "host/u_DM.h"

#include "host/ebcdic.h"
#include "host/hostChannel.h"
#include "host/u_ProsesThread.h"

#include "common/uConnectionState.h"
#include "common/uSettingsState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include <QTcpSocket>

#include <algorithm>
#include <optional>

using namespace hostchannel;

namespace
{

constexpr char WarningCode[] = "U03:W-TR";
constexpr quint8 FailureNumber = 99;

void logFailure(const QString &error)
{
    LogActivity("[Conn S/W] " + error.toLatin1());
}

void showFailure(const char *text)
{
    ShowMessageCode(WarningCode, FailureNumber, text);
}

// An endpoint's read timeout in seconds as milliseconds; 0 or less would wait for ever and
// gets the default instead.
int readTimeoutMs(int seconds)
{
    constexpr int MaxSeconds = 24 * 3600;
    if (seconds <= 0)
        return DefaultReadTimeoutMs;
    return std::min(seconds, MaxSeconds) * 1000;
}

// SelectHost reads a timeout that is no number as 0.
int readTimeoutMs(const QByteArray &seconds)
{
    return readTimeoutMs(seconds.toInt());
}

int effectiveReadTimeout(int ms)
{
    return ms > 0 ? ms : DefaultReadTimeoutMs;
}

// Writes the message's body as a frame and reads the answer frame back: "XX" + body.
bool exchangeFrame(QTcpSocket &socket, const QByteArray &message, int timeoutMs, QByteArray *answer,
                   QString *error)
{
    if (!writeAll(socket, frame(message.mid(2)), timeoutMs, error))
        return false;
    QByteArray body;
    if (!readFrame(socket, timeoutMs, &body, error))
        return false;
    *answer = "XX" + EbcdicToAscii(body);
    return true;
}

void closeSocket(QTcpSocket &socket)
{
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
}

// A kept connection that the peer has closed meanwhile, or that holds stray bytes, is of no
// use for the next frame.
void dropStaleConnection(QTcpSocket &socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    socket.waitForReadyRead(0);
    if (socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState)
        socket.abort();
}

} // namespace

TDM::TDM(QObject *parent) : QObject(parent), cliSock(new QTcpSocket(this))
{
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

QByteArray TDM::AsciiToEbcdic(const QByteArray &Text)
{
    return ::AsciiToEbcdic(Text);
}

QByteArray TDM::EbcdicToAscii(const QByteArray &Text)
{
    return ::EbcdicToAscii(Text);
}

bool TDM::exchangeRunning()
{
    return ExchangeLock::held();
}

namespace
{
std::function<bool()> &collectiveRoutine()
{
    static std::function<bool()> routine;
    return routine;
}
} // namespace

void TDM::setCollectiveRoutine(std::function<bool()> Routine)
{
    collectiveRoutine() = std::move(Routine);
}

bool TDM::ProcessCollective()
{
    const std::function<bool()> &routine = collectiveRoutine();
    return routine ? routine() : false;
}

void TDM::SelectHost(const QByteArray &Endpoint)
{
    ExchangeLock lock;
    if (!lock.acquired()) {
        logFailure(QString::fromLatin1(ExchangeRefused));
        return;
    }
    const EndpointParts parts = splitEndpoint(Endpoint);
    ReadTimeoutMs = readTimeoutMs(parts.timeout);
    if (CurrentHost.isEmpty()) {
        CurrentHost = parts.host;
        CurrentPort = parts.port;
    }
    if (parts.host != CurrentHost || parts.port != CurrentPort) {
        CurrentHost = parts.host;
        CurrentPort = parts.port;
        cliSock->abort();
    }

    std::optional<BusyWindowScope> busy(std::in_place);
    dropStaleConnection(*cliSock);
    if (cliSock->state() == QAbstractSocket::ConnectedState)
        return;
    QString error;
    if (connectSocket(*cliSock, CurrentHost, CurrentPort, SelectConnectTimeoutMs, &error))
        return;
    busy.reset();
    logFailure(error);
    showFailure("Gagal Koneksi Ke Server\r\rUlangi sekali lagi !");
}

void TDM::SendToHost(const QByteArray &Message, bool ShowBusy, bool TimeoutBox, QByteArray &Answer)
{
    ExchangeLock lock;
    if (!lock.acquired()) {
        Answer = QByteArray("ERROR") + ExchangeRefused;
        logFailure(QString::fromLatin1(ExchangeRefused));
        return;
    }
    std::optional<BusyWindowScope> busy;
    if (ShowBusy)
        busy.emplace();

    const int timeoutMs = effectiveReadTimeout(ReadTimeoutMs);
    dropStaleConnection(*cliSock);
    if (cliSock->state() != QAbstractSocket::ConnectedState) {
        QString ignored;
        connectSocket(*cliSock, CurrentHost, CurrentPort, timeoutMs, &ignored);
    }
    if (cliSock->state() != QAbstractSocket::ConnectedState) {
        Answer = "ERROR";
        closeSocket(*cliSock);
        return;
    }

    QString error;
    QByteArray answer;
    const bool ok = exchangeFrame(*cliSock, Message, timeoutMs, &answer, &error);
    closeSocket(*cliSock);
    busy.reset();
    if (ok) {
        Answer = answer;
        return;
    }
    Answer = "ERROR" + error.toLatin1();
    logFailure(error);
    if (TimeoutBox && Message.mid(2, 4) != "0800")
        showFailure("Proses Timeout.\r\rUlangi sekali lagi !");
}

bool TDM::exchangeWithServer(const QByteArray &host, const QByteArray &port,
                             const QByteArray &timeoutSeconds, const QByteArray &message,
                             QByteArray *answer, QString *error)
{
    bool ok = false;
    const int seconds = timeoutSeconds.toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("'%1' is not a valid integer value")
                     .arg(QString::fromLatin1(timeoutSeconds));
        return false;
    }
    const int timeoutMs = readTimeoutMs(seconds);
    QTcpSocket socket;
    if (!connectSocket(socket, host, port, 0, error))
        return false;
    ok = exchangeFrame(socket, message, timeoutMs, answer, error);
    closeSocket(socket);
    return ok;
}

void TDM::SendToAdmin(const QByteArray &Message, bool ShowBusy, QByteArray &Answer)
{
    ExchangeLock lock;
    if (!lock.acquired()) {
        logFailure(QString::fromLatin1(ExchangeRefused));
        return;
    }
    const EndpointParts parts = splitEndpoint(AdminEndpoint);
    std::optional<BusyWindowScope> busy;
    if (ShowBusy)
        busy.emplace();
    QString error;
    QByteArray answer;
    if (exchangeWithServer(parts.host, parts.port, parts.timeout, Message, &answer, &error)) {
        Answer = answer;
        return;
    }
    busy.reset();
    logFailure(error);
    showFailure("Gagal Koneksi Ke Server Adminitrasi\r\rUlangi sekali lagi !");
}

void TDM::SendToReporting(const QByteArray &Message, const QByteArray &Host, const QByteArray &Port,
                          const QByteArray &TimeoutSeconds, QByteArray &Answer)
{
    Answer.clear();
    ExchangeLock lock;
    if (!lock.acquired()) {
        logFailure(QString::fromLatin1(ExchangeRefused));
        return;
    }
    std::optional<BusyWindowScope> busy(std::in_place);
    QString error;
    QByteArray answer;
    if (exchangeWithServer(Host.trimmed(), Port.trimmed(), TimeoutSeconds.trimmed(), Message,
                           &answer, &error)) {
        Answer = answer;
        return;
    }
    busy.reset();
    logFailure(error);
    showFailure("Gagal Koneksi Ke Server Reporting\r\rUlangi sekali lagi !");
}
