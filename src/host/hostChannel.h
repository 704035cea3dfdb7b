#pragma once

// The blocking steps of one exchange on a TCP socket. Each step waits in a local event loop
// that excludes user input: windows repaint, timers run and the busy window moves, but clicks
// and keys wait until the exchange is over.

#include "host/exchangeFailure.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace hostchannel
{

// Read timeout used where an endpoint gives 0 or no number (0 would wait for ever).
inline constexpr int DefaultReadTimeoutMs = 60000;
// Connect timeout of SelectHost.
inline constexpr int SelectConnectTimeoutMs = 2000;

// Texts of the failures, as logged after "[Conn S/W] ".
inline constexpr char ReadTimedOut[] = "Read timed out.";
inline constexpr char ConnectTimedOut[] = "Connect timed out.";
inline constexpr char ClosedEarly[] = "Connection Closed Gracefully.";
inline constexpr char BadLengthHeader[] = "Invalid length header in answer.";
inline constexpr char ClosedWithoutAnswer[] = "Connection closed without an answer.";
inline constexpr char WriteTimedOut[] = "Write timed out.";

// The frame of a body: two length bytes (body length + 2, high byte first), then the body
// translated to EBCDIC. The length bytes are not translated.
QByteArray frame(const QByteArray &asciiBody);
// The 2-byte length of a frame header; -1 when fewer than two bytes are given.
int headerLength(const QByteArray &header);

// One exchange at a time, program-wide. An exchange asked for while another one waits (from a
// timer, say) is refused instead of nested.
class ExchangeLock
{
public:
    ExchangeLock();
    ~ExchangeLock();
    ExchangeLock(const ExchangeLock &) = delete;
    ExchangeLock &operator=(const ExchangeLock &) = delete;
    bool acquired() const { return m_acquired; }
    static bool held();

private:
    bool m_acquired;
};
inline constexpr char ExchangeRefused[] = "Another exchange is still running.";

// Splits "host:port:timeout" at ":"; each part trimmed, a missing part empty.
struct EndpointParts {
    QByteArray host;
    QByteArray port;
    QByteArray timeout;
};
EndpointParts splitEndpoint(const QByteArray &endpoint);
// A port number 1 to 65535, or false.
bool parsePort(const QByteArray &text, quint16 *port);

// A connection's own attempt at one address gives up after this long ("Connection timed out").
inline constexpr int AddressConnectTimeoutMs = 60000;

// One TCP connection of the exchanges: a non-blocking socket of the system, its bytes read and
// not yet taken, and the notifiers its waits listen to. An exchange makes a few system calls
// (the socket, its connect, a write, the reads, the close) and runs the event loop only while
// it waits for the peer.
class ExchangeSocket
{
public:
    ExchangeSocket();
    ~ExchangeSocket();
    ExchangeSocket(const ExchangeSocket &) = delete;
    ExchangeSocket &operator=(const ExchangeSocket &) = delete;

    // Connected from a made connection until the peer closes or breaks it, or abort().
    bool connected() const { return m_connected; }
    // Reads what has come, without waiting: true while nothing came and the peer is still there.
    bool idle();
    // Closes at once; what came and was not taken is dropped.
    void abort();
    // Takes a connected stream descriptor of the caller's (a socket pair, say).
    bool adopt(int descriptor);
    // The ports of the connection; 0 when there is none.
    quint16 localPort() const;
    quint16 peerPort() const;

private:
    friend struct SocketIo; // the steps below, in hostChannel.cpp

    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_received; // read from the system; the bytes before m_taken are taken
    qsizetype m_taken = 0;
    std::unique_ptr<QSocketNotifier> m_readable, m_writable; // on only while a wait runs
    bool m_ready = false;                                    // a notifier fired in the wait
};

// Connects; timeoutMs <= 0 sets no limit of its own (each address still gives up after
// AddressConnectTimeoutMs). A host that is no address literal is looked up by Qt on its own
// thread while the loop runs. The texts are those of the failures ("Connection refused", "Host
// not found", "Connect timed out." for timeoutMs, ...).
bool connectSocket(ExchangeSocket &socket, const QByteArray &host, const QByteArray &port,
                   int timeoutMs, QString *error);
// Writes all bytes and waits until the system has taken them: None, or TimedOut. A connection
// that breaks under the write is closed and gives None, so that the read finds it closed, as
// one the peer hung up.
ExchangeFailure writeAll(ExchangeSocket &socket, const QByteArray &bytes, int timeoutMs,
                         QString *error);

// Reads one answer frame until as many bytes have arrived as its header announces, all within
// timeoutMs. None gives the body after the header, untranslated. A peer that closes without
// sending anything is Closed (body empty); one that closes in the middle of a frame, or whose
// header counts fewer than its own two bytes, is Cut; no whole frame in time is TimedOut. Every
// failure comes with its text.
ExchangeFailure readFrame(ExchangeSocket &socket, int timeoutMs, QByteArray *body,
                          QString *error);

// How readLine ended.
enum class LineEnd {
    Complete, // a line feed arrived after a carriage return
    Ended,    // the peer closed or went silent for a byte's timeout: what came is kept
    Cut       // the deadline or the size cap came first
};
// Reads byte by byte until a line feed (0x0A) that follows a carriage return (0x0D) seen
// anywhere before it; each byte waits up to byteTimeoutMs, the whole line at most deadlineMs
// and maxBytes.
LineEnd readLine(ExchangeSocket &socket, int byteTimeoutMs, int deadlineMs, int maxBytes,
                 QByteArray *line);

} // namespace hostchannel
