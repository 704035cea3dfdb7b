#include "host/hostChannel.h"

#include "host/ebcdic.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <optional>

#include <poll.h>

namespace hostchannel
{

namespace
{

// A local loop with its deadline timer, listening to one socket. Its signals end a wait only
// while one runs.
class Waiter : public QObject
{
public:
    Waiter()
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, &Waiter::wake);
    }

    void listenTo(QTcpSocket &socket)
    {
        if (socket_ == &socket)
            return;
        if (socket_)
            socket_->disconnect(this);
        socket_ = &socket;
        connect(&socket, &QTcpSocket::readyRead, this, &Waiter::wake);
        connect(&socket, &QTcpSocket::bytesWritten, this, &Waiter::wake);
        connect(&socket, &QTcpSocket::stateChanged, this, &Waiter::wake);
        connect(&socket, &QTcpSocket::errorOccurred, this, &Waiter::wake);
    }

    void wake()
    {
        if (waiting)
            loop.quit();
    }

    QEventLoop loop;
    QTimer timer;
    bool waiting = false;

private:
    QPointer<QTcpSocket> socket_;
};

// Exchanges are one at a time and mostly on the data module's one socket, so one waiter made
// once serves them, listening on; a wait inside a wait, or off the GUI thread, has its own.
Waiter *sharedWaiter()
{
    static Waiter *shared = nullptr;
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread())
        return nullptr;
    if (!shared)
        shared = new Waiter; // lives as long as the program
    return shared->waiting ? nullptr : shared;
}

// Runs a local loop until done() holds or the deadline passes; false on the deadline. Nothing
// is set up when done() holds already.
template <typename Done>
bool waitUntil(QTcpSocket &socket, const QDeadlineTimer &deadline, Done done)
{
    if (done())
        return true;
    std::optional<Waiter> own;
    Waiter *shared = sharedWaiter();
    Waiter &w = shared ? *shared : own.emplace();
    w.listenTo(socket);
    struct Stop {
        Waiter &w;
        ~Stop()
        {
            w.waiting = false;
            w.timer.stop();
        }
    } stop{w};
    w.waiting = true;
    do {
        if (deadline.hasExpired())
            return false;
        if (!deadline.isForever())
            w.timer.start(std::max<qint64>(deadline.remainingTime(), 0));
        w.loop.exec(QEventLoop::ExcludeUserInputEvents);
    } while (!done());
    return true;
}

QDeadlineTimer deadlineIn(int ms)
{
    return ms > 0 ? QDeadlineTimer(ms) : QDeadlineTimer(QDeadlineTimer::Forever);
}

// A connection under way that is made or refused already (its descriptor is writable) is told
// so now, as the event loop's next turn would tell it: through the notifier its socket waits
// on. The socket gives its descriptor only once connected.
void settleNow(QTcpSocket &socket)
{
    for (QSocketNotifier *notifier : socket.findChildren<QSocketNotifier *>()) {
        if (notifier->type() != QSocketNotifier::Write || !notifier->isEnabled())
            continue;
        pollfd p{int(notifier->socket()), POLLOUT, 0};
        if (::poll(&p, 1, 0) == 1) {
            QEvent activated(QEvent::SockAct);
            QCoreApplication::sendEvent(notifier, &activated);
        }
        return;
    }
}

bool exchangeHeld = false;

} // namespace

ExchangeLock::ExchangeLock() : m_acquired(!exchangeHeld)
{
    exchangeHeld = true;
}

ExchangeLock::~ExchangeLock()
{
    if (m_acquired)
        exchangeHeld = false;
}

bool ExchangeLock::held()
{
    return exchangeHeld;
}

QByteArray frame(const QByteArray &asciiBody)
{
    const qsizetype length = asciiBody.size() + 2;
    QByteArray out;
    out.reserve(length);
    out.append(char((length >> 8) & 0xFF));
    out.append(char(length & 0xFF));
    out.append(AsciiToEbcdic(asciiBody));
    return out;
}

int headerLength(const QByteArray &header)
{
    if (header.size() < 2)
        return -1;
    return (quint8(header[0]) << 8) | quint8(header[1]);
}

EndpointParts splitEndpoint(const QByteArray &endpoint)
{
    const QList<QByteArray> parts = endpoint.split(':');
    EndpointParts p;
    p.host = parts.value(0).trimmed();
    p.port = parts.value(1).trimmed();
    p.timeout = parts.value(2).trimmed();
    return p;
}

bool parsePort(const QByteArray &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

bool connectSocket(QTcpSocket &socket, const QByteArray &host, const QByteArray &port,
                   int timeoutMs, QString *error)
{
    quint16 number = 0;
    if (!parsePort(port, &number)) {
        *error = QStringLiteral("'%1' is not a valid port number").arg(QString::fromLatin1(port));
        return false;
    }
    if (host.isEmpty()) {
        *error = QStringLiteral("Host not found");
        return false;
    }
    socket.abort();
    // The program sets no proxy; saying so spares the proxy lookup of every connection.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QString::fromLatin1(host), number);
    // A connection made at once (loopback, a near host) is taken without a turn of the event
    // loop.
    if (socket.state() == QAbstractSocket::ConnectingState)
        settleNow(socket);
    const bool inTime = waitUntil(socket, deadlineIn(timeoutMs), [&] {
        return socket.state() == QAbstractSocket::ConnectedState ||
               socket.state() == QAbstractSocket::UnconnectedState;
    });
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    *error = inTime ? socket.errorString() : QString::fromLatin1(ConnectTimedOut);
    socket.abort();
    return false;
}

ExchangeFailure writeAll(QTcpSocket &socket, const QByteArray &bytes, int timeoutMs, QString *error)
{
    if (socket.write(bytes) != bytes.size()) {
        *error = socket.errorString();
        return ExchangeFailure::Closed;
    }
    // Hands the bytes to the system now when it takes them, instead of on a later loop turn.
    socket.flush();
    const bool inTime = waitUntil(socket, deadlineIn(timeoutMs), [&] {
        return socket.bytesToWrite() == 0 || socket.state() != QAbstractSocket::ConnectedState;
    });
    if (socket.bytesToWrite() == 0)
        return ExchangeFailure::None;
    if (!inTime) {
        *error = QString::fromLatin1(WriteTimedOut);
        return ExchangeFailure::TimedOut;
    }
    *error = socket.errorString();
    return ExchangeFailure::Closed;
}

ExchangeFailure readFrame(QTcpSocket &socket, int timeoutMs, QByteArray *body, QString *error)
{
    QByteArray data;
    int length = -1;
    const auto done = [&] {
        data += socket.readAll();
        length = headerLength(data);
        if (length >= 0 && (length < 2 || data.size() >= length))
            return true;
        return socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0;
    };
    const bool inTime = waitUntil(socket, deadlineIn(timeoutMs), done);
    body->clear();
    if (length >= 0 && length < 2) {
        *error = QString::fromLatin1(BadLengthHeader);
        return ExchangeFailure::Cut;
    }
    if (length >= 2 && data.size() >= length) {
        *body = data.mid(2, length - 2);
        return ExchangeFailure::None;
    }
    if (!inTime) {
        *error = QString::fromLatin1(ReadTimedOut);
        return ExchangeFailure::TimedOut;
    }
    if (data.isEmpty()) {
        *error = QString::fromLatin1(ClosedWithoutAnswer);
        return ExchangeFailure::Closed;
    }
    *error = QString::fromLatin1(ClosedEarly);
    return ExchangeFailure::Cut;
}

LineEnd readLine(QTcpSocket &socket, int byteTimeoutMs, int deadlineMs, int maxBytes,
                 QByteArray *line)
{
    line->clear();
    const QDeadlineTimer deadline = deadlineIn(deadlineMs);
    bool sawCr = false;
    for (;;) {
        if (line->size() >= maxBytes || deadline.hasExpired())
            return LineEnd::Cut;
        QDeadlineTimer byteDeadline = deadlineIn(byteTimeoutMs);
        if (!deadline.isForever() && deadline.deadline() < byteDeadline.deadline())
            byteDeadline = deadline;
        const bool inTime = waitUntil(socket, byteDeadline, [&] {
            return socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState;
        });
        char c = 0;
        if (!socket.getChar(&c)) {
            if (!inTime && deadline.hasExpired())
                return LineEnd::Cut;
            return LineEnd::Ended;
        }
        line->append(c);
        if (c == '\n' && sawCr)
            return LineEnd::Complete;
        if (c == '\r')
            sawCr = true;
    }
}

} // namespace hostchannel
