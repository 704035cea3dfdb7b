#include "host/hostChannel.h"

#include "host/ebcdic.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <optional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hostchannel
{

namespace
{

// The deadline timer of a wait. A wait turns the event loop itself, one batch of events at a
// time and waiting for more when none is due, so that no loop has to be stopped when it ends.
struct Waiter {
    Waiter() { timer.setSingleShot(true); }

    QTimer timer;
    bool waiting = false;
};

// Exchanges are one at a time, so one waiter made once serves them; a wait inside a wait, or
// off the GUI thread, has its own.
Waiter *sharedWaiter()
{
    static Waiter *shared = nullptr;
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread())
        return nullptr;
    if (!shared)
        shared = new Waiter; // lives as long as the program
    return shared->waiting ? nullptr : shared;
}

// Turns the event loop until done() holds or the deadline passes; false on the deadline.
// begin() runs before the first turn, end() after the last.
template <typename Done, typename Begin, typename End>
bool waitUntil(const QDeadlineTimer &deadline, Done done, Begin begin, End end)
{
    if (done())
        return true;
    if (deadline.hasExpired())
        return false;
    std::optional<Waiter> own;
    Waiter *shared = sharedWaiter();
    Waiter &w = shared ? *shared : own.emplace();
    begin();
    // What was posted before the wait (a queued call, a repaint) is delivered in it, as a loop
    // started here would deliver it, even though no new event comes to wake the loop.
    QCoreApplication::sendPostedEvents();
    struct Stop {
        Waiter &w;
        End &end;
        ~Stop()
        {
            w.waiting = false;
            w.timer.stop();
            end();
        }
    } stop{w, end};
    w.waiting = true;
    do {
        if (deadline.hasExpired())
            return false;
        // Started again when it fired a little early, as a coarse timer may.
        if (!deadline.isForever() && !w.timer.isActive())
            w.timer.start(std::max<qint64>(deadline.remainingTime(), 0));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    } while (!done());
    return true;
}

QDeadlineTimer deadlineIn(int ms)
{
    return ms > 0 ? QDeadlineTimer(ms) : QDeadlineTimer(QDeadlineTimer::Forever);
}

QDeadlineTimer earlier(const QDeadlineTimer &a, const QDeadlineTimer &b)
{
    if (a.isForever())
        return b;
    if (b.isForever())
        return a;
    return a.deadline() <= b.deadline() ? a : b;
}

// The texts a failed connect gave from the start, by the system's error.
QString connectErrorText(int error)
{
    switch (error) {
    case ECONNREFUSED:
    case EINVAL:
        return QStringLiteral("Connection refused");
    case ETIMEDOUT:
        return QStringLiteral("Connection timed out");
    case EHOSTUNREACH:
        return QStringLiteral("Host unreachable");
    case ENETUNREACH:
        return QStringLiteral("Network unreachable");
    case EADDRINUSE:
    case EADDRNOTAVAIL:
        return QStringLiteral("The bound address is already in use");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
        return QStringLiteral("Protocol type not supported");
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return QStringLiteral("Out of resources");
    default:
        return QStringLiteral("Connection refused");
    }
}

enum class Attempt { Made, Failed, TimedOut };

} // namespace

// The steps on a socket's descriptor.
struct SocketIo {
    static QSocketNotifier &notifier(ExchangeSocket &s, QSocketNotifier::Type type)
    {
        std::unique_ptr<QSocketNotifier> &slot =
            type == QSocketNotifier::Read ? s.m_readable : s.m_writable;
        if (!slot) {
            slot = std::make_unique<QSocketNotifier>(type);
            slot->setEnabled(false);
            QObject::connect(slot.get(), &QSocketNotifier::activated, slot.get(),
                             [&s] { s.m_ready = true; });
        }
        if (slot->socket() != s.m_fd)
            slot->setSocket(s.m_fd); // leaves it disabled
        return *slot;
    }

    // Waits until the descriptor is ready for type (or broken) or the deadline passes; false on
    // the deadline. Only the wait runs the event loop; its notifier is off outside it.
    static bool waitFor(ExchangeSocket &s, QSocketNotifier::Type type,
                        const QDeadlineTimer &deadline)
    {
        QSocketNotifier &n = notifier(s, type);
        s.m_ready = false;
        return waitUntil(
            deadline, [&] { return s.m_ready; },
            [&] { n.setEnabled(true); }, [&] { n.setEnabled(false); });
    }

    // Reads what the system holds for the socket into its buffer. A peer that closed or broke
    // the connection leaves it unconnected, with what came before still to be taken.
    static void receive(ExchangeSocket &s, qsizetype wanted)
    {
        if (s.m_taken == s.m_received.size()) {
            s.m_received.clear();
            s.m_taken = 0;
        }
        // A small read goes through the stack, so that the buffer takes only what came; a frame
        // known to be long is read in place.
        for (;;) {
            char small[4096];
            const bool inPlace = wanted > qsizetype(sizeof(small));
            const qsizetype had = s.m_received.size();
            if (inPlace)
                s.m_received.resize(had + wanted);
            const size_t room = inPlace ? size_t(wanted) : sizeof(small);
            const ssize_t n = ::recv(s.m_fd, inPlace ? s.m_received.data() + had : small, room, 0);
            if (inPlace)
                s.m_received.resize(had + std::max<ssize_t>(n, 0));
            else if (n > 0)
                s.m_received.append(small, n);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                s.m_connected = false;
            // A full read may have left more behind.
            if (n != ssize_t(room))
                return;
            wanted = 0;
        }
    }

    static qsizetype buffered(const ExchangeSocket &s) { return s.m_received.size() - s.m_taken; }

    static QByteArray takeAll(ExchangeSocket &s)
    {
        QByteArray bytes = s.m_taken == 0 ? std::move(s.m_received) : s.m_received.mid(s.m_taken);
        s.m_received.clear();
        s.m_taken = 0;
        return bytes;
    }

    static bool takeChar(ExchangeSocket &s, char *c)
    {
        if (buffered(s) == 0)
            return false;
        *c = s.m_received[s.m_taken++];
        return true;
    }

    static ssize_t send(ExchangeSocket &s, const char *bytes, qsizetype size)
    {
        return ::send(s.m_fd, bytes, size_t(size), MSG_NOSIGNAL);
    }

    // One address: a socket of its family, its connect, and a wait while the connect is under
    // way, up to the deadline or the address's own limit.
    static Attempt connectTo(ExchangeSocket &s, const QHostAddress &address, quint16 port,
                             const QDeadlineTimer &deadline, QString *error)
    {
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            const Q_IPV6ADDR ip = address.toIPv6Address();
            memcpy(&in6->sin6_addr, &ip, sizeof(ip));
            in6->sin6_scope_id = address.scopeId().toUInt();
            length = sizeof(sockaddr_in6);
        } else {
            auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            in4->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        }
        s.m_fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s.m_fd < 0) {
            *error = connectErrorText(errno);
            return Attempt::Failed;
        }
        const auto *target = reinterpret_cast<const sockaddr *>(&storage);
        const auto connectOnce = [&] {
            int result = ::connect(s.m_fd, target, length);
            while (result < 0 && errno == EINTR)
                result = ::connect(s.m_fd, target, length);
            return result == 0 ? 0 : errno;
        };
        const auto underWay = [](int result) { return result == EINPROGRESS || result == EALREADY; };
        int result = connectOnce();
        // Asked again at once, the connect tells a connection already made (loopback, a near
        // host) without a turn of the event loop.
        if (underWay(result))
            result = connectOnce();
        const QDeadlineTimer limit(AddressConnectTimeoutMs);
        const QDeadlineTimer until = earlier(deadline, limit);
        for (;;) {
            if (result == 0 || result == EISCONN) {
                s.m_connected = true;
                return Attempt::Made;
            }
            if (!underWay(result)) {
                *error = connectErrorText(result);
                s.abort();
                return Attempt::Failed;
            }
            if (!waitFor(s, QSocketNotifier::Write, until)) {
                s.abort();
                if (!limit.hasExpired())
                    return Attempt::TimedOut;
                *error = QStringLiteral("Connection timed out");
                return Attempt::Failed;
            }
            result = connectOnce();
        }
    }

    // The addresses of a name, looked up by Qt while the loop runs; false on the deadline.
    static bool lookUp(const QString &name, const QDeadlineTimer &deadline,
                       QList<QHostAddress> *addresses)
    {
        std::optional<QHostInfo> found;
        QObject context;
        const int id = QHostInfo::lookupHost(name, &context,
                                             [&](const QHostInfo &info) { found = info; });
        const bool inTime = waitUntil(
            deadline, [&] { return found.has_value(); }, [] {}, [] {});
        if (!inTime) {
            QHostInfo::abortHostLookup(id);
            return false;
        }
        if (found->error() == QHostInfo::NoError)
            *addresses = found->addresses();
        return true;
    }
};

ExchangeSocket::ExchangeSocket() = default;

ExchangeSocket::~ExchangeSocket()
{
    abort();
}

void ExchangeSocket::abort()
{
    // Notifiers are off outside a wait, so none watches the descriptor that closes here.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connected = false;
    m_received.clear();
    m_taken = 0;
}

bool ExchangeSocket::idle()
{
    if (m_connected)
        SocketIo::receive(*this, 0);
    return m_connected && SocketIo::buffered(*this) == 0;
}

bool ExchangeSocket::adopt(int descriptor)
{
    abort();
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    m_fd = descriptor;
    m_connected = true;
    return true;
}

namespace
{

quint16 portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    return 0;
}

} // namespace

quint16 ExchangeSocket::localPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return portOf(address);
}

quint16 ExchangeSocket::peerPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return portOf(address);
}

namespace
{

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

bool connectSocket(ExchangeSocket &socket, const QByteArray &host, const QByteArray &port,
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
    const QDeadlineTimer deadline = deadlineIn(timeoutMs);
    QList<QHostAddress> addresses;
    // A dotted IPv4 address is taken as it stands, any other text as Qt reads it (an address of
    // another form, or else a name to look up).
    in_addr dotted{};
    QHostAddress literal;
    if (::inet_pton(AF_INET, host.constData(), &dotted) == 1) {
        addresses.append(QHostAddress(quint32(ntohl(dotted.s_addr))));
    } else if (literal.setAddress(QString::fromLatin1(host))) {
        addresses.append(literal);
    } else if (!SocketIo::lookUp(QString::fromLatin1(host), deadline, &addresses)) {
        *error = QString::fromLatin1(ConnectTimedOut);
        return false;
    }
    // Each address in the order of the lookup, the last one's failure told.
    *error = QStringLiteral("Host not found");
    for (const QHostAddress &address : std::as_const(addresses)) {
        const Attempt attempt = deadline.hasExpired()
                                    ? Attempt::TimedOut
                                    : SocketIo::connectTo(socket, address, number, deadline, error);
        if (attempt == Attempt::Made)
            return true;
        if (attempt == Attempt::TimedOut) {
            *error = QString::fromLatin1(ConnectTimedOut);
            return false;
        }
    }
    return false;
}

ExchangeFailure writeAll(ExchangeSocket &socket, const QByteArray &bytes, int timeoutMs,
                         QString *error)
{
    if (!socket.connected()) {
        *error = QStringLiteral("Socket is not connected");
        return ExchangeFailure::Closed;
    }
    const QDeadlineTimer deadline = deadlineIn(timeoutMs);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = SocketIo::send(socket, bytes.constData() + sent, bytes.size() - sent);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            socket.abort();
            return ExchangeFailure::None;
        }
        if (!SocketIo::waitFor(socket, QSocketNotifier::Write, deadline)) {
            *error = QString::fromLatin1(WriteTimedOut);
            return ExchangeFailure::TimedOut;
        }
    }
    return ExchangeFailure::None;
}

ExchangeFailure readFrame(ExchangeSocket &socket, int timeoutMs, QByteArray *body, QString *error)
{
    const QDeadlineTimer deadline = deadlineIn(timeoutMs);
    QByteArray data = SocketIo::takeAll(socket);
    int length = -1;
    bool inTime = true;
    for (;;) {
        length = headerLength(data);
        if (length >= 0 && (length < 2 || data.size() >= length))
            break;
        if (!socket.connected())
            break;
        if (!SocketIo::waitFor(socket, QSocketNotifier::Read, deadline)) {
            inTime = false;
            break;
        }
        SocketIo::receive(socket, length >= 2 ? length - data.size() : 0);
        data += SocketIo::takeAll(socket);
    }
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

LineEnd readLine(ExchangeSocket &socket, int byteTimeoutMs, int deadlineMs, int maxBytes,
                 QByteArray *line)
{
    line->clear();
    const QDeadlineTimer deadline = deadlineIn(deadlineMs);
    bool sawCr = false;
    for (;;) {
        if (line->size() >= maxBytes || deadline.hasExpired())
            return LineEnd::Cut;
        bool inTime = true;
        if (SocketIo::buffered(socket) == 0) {
            const QDeadlineTimer byteDeadline = earlier(deadlineIn(byteTimeoutMs), deadline);
            while (SocketIo::buffered(socket) == 0 && socket.connected()) {
                if (!SocketIo::waitFor(socket, QSocketNotifier::Read, byteDeadline)) {
                    inTime = false;
                    break;
                }
                SocketIo::receive(socket, 0);
            }
        }
        char c = 0;
        if (!SocketIo::takeChar(socket, &c)) {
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
