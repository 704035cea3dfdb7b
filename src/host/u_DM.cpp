#include "host/u_DM.h"

#include <QCoreApplication>
#include <QTimer>
#include <QEventLoop>

#include "host/ebcdic.h"
#include "host/hostChannel.h"
#include "host/u_ProsesThread.h"

#include "common/uConnectionState.h"
#include "common/uSettingsState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include <algorithm>
#include <optional>

using namespace hostchannel;

namespace
{

constexpr char WarningCode[] = "U03:W-TR";
constexpr quint8 FailureNumber = 99;

// "[Conn S/W] " + the failure's text + its kind, so the log tells a timeout from a cut frame.
void logFailure(ExchangeFailure failure, const QString &error)
{
    LogActivity("[Conn S/W] " + error.toLatin1() + " (" + exchangeFailureName(failure) + ")");
}

ExchangeFailure refused()
{
    logFailure(ExchangeFailure::Refused, QString::fromLatin1(ExchangeRefused));
    return ExchangeFailure::Refused;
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

// Writes the message's body as a frame and reads the answer frame back: "XX" + body. A server
// that closed without a word gives "XX" alone beside Closed.
ExchangeFailure exchangeFrame(ExchangeSocket &socket, const QByteArray &message, int timeoutMs,
                              QByteArray *answer, QString *error)
{
    ExchangeFailure failure = writeAll(socket, frame(message.mid(2)), timeoutMs, error);
    if (failure != ExchangeFailure::None)
        return failure;
    QByteArray body;
    failure = readFrame(socket, timeoutMs, &body, error);
    if (failure == ExchangeFailure::None || failure == ExchangeFailure::Closed)
        *answer = "XX" + EbcdicToAscii(body);
    return failure;
}

// A kept connection that the peer has closed meanwhile, or that holds stray bytes, is of no
// use for the next frame.
void dropStaleConnection(ExchangeSocket &socket)
{
    if (socket.connected() && !socket.idle())
        socket.abort();
}

} // namespace

TDM &dataModule(const char *Caller, const char *File, int Line)
{
    if (!DM) {
        const QByteArray text = QByteArray("No data module: ") + Caller + " at " + File + ':' +
                                QByteArray::number(Line) + " needs one";
        WriteLog(text);
        qFatal("%s", text.constData());
    }
    return *DM;
}

TDM::TDM(QObject *parent) : QObject(parent), cliSock(std::make_unique<ExchangeSocket>())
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

void TDM::deliverHeldInput()
{
    if (exchangeRunning())
        return;
    QCoreApplication::sendPostedEvents();
    // A loop of its own, left at once: a loop runs timers after the input that is waiting,
    // where a bare turn of events may run a due timer first and leave the input queued.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

void TDM::SelectHost(const QByteArray &Endpoint)
{
    ExchangeLock lock;
    if (!lock.acquired()) {
        refused();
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
    if (cliSock->connected())
        return;
    QString error;
    if (connectSocket(*cliSock, CurrentHost, CurrentPort, SelectConnectTimeoutMs, &error))
        return;
    busy.reset();
    logFailure(ExchangeFailure::ConnectFailed, error);
    showFailure("Gagal Koneksi Ke Server\r\rUlangi sekali lagi !");
}

ExchangeFailure TDM::SendToHost(const QByteArray &Message, bool ShowBusy, bool TimeoutBox,
                                QByteArray &Answer)
{
    ExchangeLock lock;
    if (!lock.acquired()) {
        Answer = QByteArray("ERROR") + ExchangeRefused;
        return refused();
    }
    std::optional<BusyWindowScope> busy;
    if (ShowBusy)
        busy.emplace();

    const int timeoutMs = effectiveReadTimeout(ReadTimeoutMs);
    dropStaleConnection(*cliSock);
    if (!cliSock->connected()) {
        QString ignored;
        connectSocket(*cliSock, CurrentHost, CurrentPort, timeoutMs, &ignored);
    }
    if (!cliSock->connected()) {
        // Quiet here: the caller shows its own text, and the transaction core logs it.
        Answer = "ERROR";
        cliSock->abort();
        return ExchangeFailure::ConnectFailed;
    }

    QString error;
    QByteArray answer;
    const ExchangeFailure failure = exchangeFrame(*cliSock, Message, timeoutMs, &answer, &error);
    cliSock->abort();
    busy.reset();
    // A host that hangs up with no word gives "XX" alone; whoever sent it says what is missing.
    if (failure == ExchangeFailure::None || failure == ExchangeFailure::Closed) {
        Answer = answer;
        return failure;
    }
    Answer = "ERROR" + error.toLatin1();
    logFailure(failure, error);
    if (TimeoutBox && Message.mid(2, 4) != "0800")
        showFailure("Proses Timeout.\r\rUlangi sekali lagi !");
    return failure;
}

ExchangeFailure TDM::exchangeWithServer(const QByteArray &host, const QByteArray &port,
                                        const QByteArray &timeoutSeconds, const QByteArray &message,
                                        QByteArray *answer, QString *error)
{
    bool ok = false;
    const int seconds = timeoutSeconds.toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("'%1' is not a valid integer value")
                     .arg(QString::fromLatin1(timeoutSeconds));
        return ExchangeFailure::ConnectFailed;
    }
    const int timeoutMs = readTimeoutMs(seconds);
    ExchangeSocket socket;
    if (!connectSocket(socket, host, port, 0, error))
        return ExchangeFailure::ConnectFailed;
    return exchangeFrame(socket, message, timeoutMs, answer, error);
}

ExchangeFailure TDM::SendToAdmin(const QByteArray &Message, bool ShowBusy, QByteArray &Answer)
{
    ExchangeLock lock;
    if (!lock.acquired())
        return refused();
    const EndpointParts parts = splitEndpoint(AdminEndpoint);
    std::optional<BusyWindowScope> busy;
    if (ShowBusy)
        busy.emplace();
    QString error;
    QByteArray answer;
    const ExchangeFailure failure =
        exchangeWithServer(parts.host, parts.port, parts.timeout, Message, &answer, &error);
    // A server that hangs up without a word failed like one that cannot be reached: the
    // management requests have nothing in "XX" alone for their callers to read.
    if (failure == ExchangeFailure::None) {
        Answer = answer;
        return failure;
    }
    busy.reset();
    logFailure(failure, error);
    showFailure("Gagal Koneksi Ke Server Adminitrasi\r\rUlangi sekali lagi !");
    return failure;
}

ExchangeFailure TDM::SendToReporting(const QByteArray &Message, const QByteArray &Host,
                                     const QByteArray &Port, const QByteArray &TimeoutSeconds,
                                     QByteArray &Answer)
{
    Answer.clear();
    ExchangeLock lock;
    if (!lock.acquired())
        return refused();
    std::optional<BusyWindowScope> busy(std::in_place);
    QString error;
    QByteArray answer;
    const ExchangeFailure failure = exchangeWithServer(
        Host.trimmed(), Port.trimmed(), TimeoutSeconds.trimmed(), Message, &answer, &error);
    if (failure == ExchangeFailure::None) {
        Answer = answer;
        return failure;
    }
    busy.reset();
    logFailure(failure, error);
    showFailure("Gagal Koneksi Ke Server Reporting\r\rUlangi sekali lagi !");
    return failure;
}
