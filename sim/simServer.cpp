// The servers' core, under every screen's answers: framing, translation, the request log,
// dispatch and the scripted faults on the way out.

#include "simServer.h"

#include "simFtp.h"
#include "simHttp.h"
#include "simUpdates.h"

#include "host/classIsoZUV.h"
#include "host/ebcdic.h"

#include "common/SystemConstants.h"
#include "common/uScrambler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

// Turns bytes from the client sockets into requests and the handlers' replies back into bytes.
// Each framed socket has a Connection that gathers its input; readFramed cuts whole frames from it
// and handleFrame decodes, logs and dispatches them. wireAnswer then builds the bytes and send
// plays them out on timers, with a scripted fault able to alter either step. The control port
// skips all this and exchanges lines of JSON. A Connection is freed when its socket disconnects,
// so nothing may hold it beyond that.
struct Simulator::Connection {
    QTcpSocket *socket = nullptr;
    SimRole role = SimRole::Host;
    int entry = 0;
    quint64 id = 0;
    QByteArray buffer;
};

namespace
{

QJsonObject fieldsJson(const QMap<int, QByteArray> &fields)
{
    QJsonObject o;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        o.insert(QString::number(it.key()), QString::fromLatin1(it.value()));
    return o;
}

// Two bytes, high byte first: 300 becomes 01 2C. The clamp keeps a length shifted by a fault from
// wrapping round.
QByteArray lengthHeader(int length)
{
    const int value = std::clamp(length, 0, 0xFFFF);
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// Decodes one request body into a SimRequest's MTI and fields.
void decodeBody(SimRequest &request)
{
    TIsoZUV message;
    message.Unpack(request.body);
    request.mti = request.body.left(4);
    const TBitElements &elements = message.Elements;
    // Starts at 2 because bit 1 of an ISO 8583 message only announces the second bitmap and
    // carries no data.
    for (int n = 2; n <= 128; ++n) {
        const TBitElement *e = elements.GetElement(n);
        if (e && e->Present)
            request.fields.insert(n, e->ElementValue);
    }
}

// Pieces of an answer, each with the wait before it.
using SendPlan = QList<QPair<int, QByteArray>>;

// Plays one piece and then calls itself for the next. The shared plan lives as long as a timer
// still holds it, and the guarded pointer turns the rest into nothing once the socket is gone.
void sendStep(QPointer<QTcpSocket> target, std::shared_ptr<const SendPlan> plan, int index,
              bool closeAfter)
{
    if (!target)
        return;
    // disconnectFromHost still lets bytes already written go out before the socket closes.
    if (index >= plan->size()) {
        if (closeAfter)
            target->disconnectFromHost();
        return;
    }
    // The socket is also the timer's context, so a pending step is dropped when the socket is
    // destroyed.
    QTimer::singleShot(plan->at(index).first, target, [target, plan, index, closeAfter] {
        if (!target)
            return;
        // An empty piece is a wait and nothing more.
        if (!plan->at(index).second.isEmpty()) {
            target->write(plan->at(index).second);
            // Flushing pushes this piece out before the next wait, so that the pieces are not
            // gathered into one write.
            target->flush();
        }
        sendStep(target, plan, index + 1, closeAfter);
    });
}

} // namespace

// The header declares m_context after the world, the ports and the faults, so those exist when it
// is built from them; keep that order.
Simulator::Simulator(QObject *parent) : QObject(parent), m_context(m_world, m_ports, m_faults) {}

Simulator::~Simulator() = default;

// The order matters: the world supplies the faults, the routes and the log are checked before a
// port opens, and the ready file comes last, so that its appearance means the ports in it are
// open. On failure the error text is set and servers already opened stay with this object.
bool Simulator::start(const SimOptions &options, QString *error)
{
    if (!m_world.load(options.worldPath, error))
        return false;
    if (!m_faults.replaceWith(m_world.faults(), error))
        return false;
    if (const QStringList clashes = simClashingRoutes(); !clashes.isEmpty()) {
        *error = QStringLiteral("routes of the same weight answer the same requests: %1")
                     .arg(clashes.join(QStringLiteral("; ")));
        return false;
    }
    if (!options.requestLog.isEmpty()) {
        m_requestLog.setFileName(options.requestLog);
        if (!m_requestLog.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = QStringLiteral("cannot open the request log %1: %2")
                         .arg(options.requestLog, m_requestLog.errorString());
            return false;
        }
    }
    // listen() reads the address from m_ports, so it has to be set before the first call.
    m_ports.listenAddress = options.listenAddress;
    // With a base of 7000 the configuration server gets 7000, administration 7001 and entry 3 gets
    // 7004. Without a base the port is 0 and the system picks a free one, which is why
    // serverPort() is read back after each listen.
    const auto portAt = [&](int offset) -> quint16 {
        return options.portBase > 0 ? quint16(options.portBase + offset) : 0;
    };

    QTcpServer *server = listen(portAt(ConfigOffset), error);
    if (!server)
        return false;
    m_ports.config = server->serverPort();
    acceptFramed(server, SimRole::Config, 0);

    if (!(server = listen(portAt(AdminOffset), error)))
        return false;
    m_ports.admin = server->serverPort();
    acceptFramed(server, SimRole::Admin, 0);

    for (int entry = 1; entry <= SimEntryCount; ++entry) {
        if (!(server = listen(portAt(AdminOffset + entry), error)))
            return false;
        m_ports.entries[entry] = server->serverPort();
        acceptFramed(server, SimRole::Host, entry);
    }

    if (!(server = listen(portAt(ControlOffset), error)))
        return false;
    m_ports.control = server->serverPort();
    acceptControl(server);

    // The FTP child and the banner server; without a usable FTP server "ftp" stays 0.
    m_ports.ftp = startSimFtp(this, m_ports.listenAddress, portAt(FtpOffset));
    if (!placeWorldUpdates(m_world, error))
        return false;
    if (!startSimHttp(this, m_context, m_ports.listenAddress, portAt(HttpOffset), &m_ports.http,
                      error))
        return false;

    return writeReadyFile(options.readyFile, error);
}

QTcpServer *Simulator::listen(quint16 port, QString *error)
{
    auto *server = new QTcpServer(this);
    const QHostAddress address(QString::fromLatin1(m_ports.listenAddress));
    // A text that is no numeric address, such as a host name, gives a null address and fails here.
    // A failed server is deleted at once; a good one belongs to this object.
    if (address.isNull() || !server->listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(QString::fromLatin1(m_ports.listenAddress))
                     .arg(port)
                     .arg(server->errorString());
        delete server;
        return nullptr;
    }
    return server;
}

void Simulator::acceptFramed(QTcpServer *server, SimRole role, int entry)
{
    connect(server, &QTcpServer::newConnection, this, [this, server, role, entry] {
        // One signal can stand for several waiting clients, so the queue is emptied each time.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            auto *c = new Connection{socket, role, entry, m_nextConnection++, {}};
            connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFramed(c); });
            connect(socket, &QTcpSocket::disconnected, this, [c] {
                // The socket is still emitting this signal, so it may only be deleted later; the
                // Connection can go now.
                c->socket->deleteLater();
                delete c;
            });
        }
    });
}

// TCP keeps no message borders: a read may bring part of a frame or several. What is incomplete
// stays in the buffer until more arrives.
void Simulator::readFramed(Connection *c)
{
    c->buffer += c->socket->readAll();
    while (c->buffer.size() >= 2) {
        // The configuration server's header is translated like the body.
        const QByteArray header =
            c->role == SimRole::Config ? EbcdicToAscii(c->buffer.left(2)) : c->buffer.left(2);
        // The length counts its own two bytes, so 00 0A means ten bytes with eight of body. The
        // unsigned casts keep bytes from 80 up from turning negative.
        const int length = (quint8(header[0]) << 8) | quint8(header[1]);
        // Less than 2 cannot even cover the header, and a 0 would take nothing from the buffer and
        // loop forever.
        if (length < 2) {
            logLine({{"role", QString::fromLatin1(simRoleName(c->role))},
                     {"entry", c->entry},
                     {"connection", qint64(c->id)},
                     {"error", "bad length header"},
                     {"raw_hex", QString::fromLatin1(c->buffer.toHex())}});
            c->buffer.clear();
            // abort() emits disconnected, whose slot deletes c, so c must not be touched after
            // this line.
            c->socket->abort();
            return;
        }
        if (c->buffer.size() < length)
            return;
        const QByteArray frame = c->buffer.left(length);
        c->buffer.remove(0, length);
        // Answers are only queued on timers here, so one that closes the socket cannot free c
        // while this loop still uses it.
        handleFrame(c, frame);
    }
}

// The fault is taken first so that the log line can name it, and the line is written before the
// handler runs, so a request that never gets an answer is logged too.
void Simulator::handleFrame(Connection *c, const QByteArray &frame)
{
    SimRequest request;
    request.role = c->role;
    request.entry = c->entry;
    request.port = c->socket->localPort();
    request.clientPort = c->socket->peerPort();
    request.connection = c->id;
    request.frame = frame;
    request.body = EbcdicToAscii(frame.mid(2));
    decodeBody(request);

    const std::optional<SimFault> fault = m_faults.take(request);

    QJsonObject line{{"seq", qint64(m_nextSeq++)},
                     {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                     {"role", QString::fromLatin1(simRoleName(request.role))},
                     {"entry", request.entry},
                     {"port", request.port},
                     {"client_port", request.clientPort},
                     {"connection", qint64(request.connection)},
                     {"mti", QString::fromLatin1(request.mti)},
                     {"fields", fieldsJson(request.fields)},
                     {"raw_hex", QString::fromLatin1(frame.toHex())}};
    if (fault)
        line.insert(QLatin1String("fault"), fault->source);
    logLine(line);

    if (fault && fault->closeUnhandled) {
        // The host never saw it: no handler runs, nothing is booked.
        send(c->socket, QByteArray(), &*fault, true);
        return;
    }
    // The handler runs even if the fault then withholds the answer: what it booked stands, as when
    // a reply is lost on the way.
    const SimReply reply = dispatchSimRequest(m_context, request);
    const QByteArray bytes = wireAnswer(request, reply, fault ? &*fault : nullptr);
    // A shortened answer also closes the connection, since the missing bytes will never follow.
    const bool cut = fault && fault->cutBytes > 0;
    if (fault && fault->noAnswer) {
        send(c->socket, QByteArray(), &*fault, true);
        return;
    }
    // The configuration server ends its conversation after its line.
    send(c->socket, bytes, fault ? &*fault : nullptr, cut || c->role == SimRole::Config);
}

// Works on its own copy of the reply. Raw bytes win over everything and go out with no
// translation, header or cut; after them a fault's body replaces the reply, and its fields are set
// last.
QByteArray Simulator::wireAnswer(const SimRequest &request, SimReply reply, const SimFault *fault)
{
    if (fault && fault->rawBytes)
        return *fault->rawBytes;
    if (fault && fault->body)
        reply = SimReply::withBody(*fault->body);
    if (fault && !fault->setFields.isEmpty()) {
        // A handler that gave no answer leaves nothing to put fields into, so a plain answer to
        // the request is made first.
        if (reply.kind == SimReply::Kind::None)
            reply = SimReply::answerTo(request);
        for (auto it = fault->setFields.constBegin(); it != fault->setFields.constEnd(); ++it) {
            // Key 0 stands for the message type, as no field has that number.
            if (it.key() == 0)
                reply.mti = it.value();
            else
                reply.fields[it.key()] = it.value();
        }
    }

    QByteArray body;
    switch (reply.kind) {
    case SimReply::Kind::None:
        return QByteArray();
    case SimReply::Kind::Body:
        body = reply.body;
        break;
    case SimReply::Kind::Message: {
        TIsoZUV message;
        for (auto it = reply.fields.constBegin(); it != reply.fields.constEnd(); ++it)
            message.SetBit(it.key(), it.value());
        // Pack's first two bytes are dropped because the length header is added below, after
        // translation.
        body = message.Pack(0, reply.mti).mid(2);
        break;
    }
    }

    QByteArray wire;
    if (request.role == SimRole::Config) {
        // One scrambled line; the line end goes out as raw CR LF bytes.
        wire = AsciiToEbcdic(EncodeWithKey(body, SystemConstants::ConfigAlphabet(), 0, 2)) + "\r\n";
    } else {
        const QByteArray translated = AsciiToEbcdic(body);
        const int delta = fault ? fault->headerDelta : 0;
        // The 2 is the header counting itself: a body of 100 bytes announces 102. A delta of 5
        // announces 107 and leaves the client waiting for bytes that do not exist.
        wire = lengthHeader(int(translated.size()) + 2 + delta) + translated;
    }
    // Cut after the header is made, so the header still announces the full length.
    if (fault && fault->cutBytes > 0)
        wire.chop(std::min<qsizetype>(fault->cutBytes, wire.size()));
    return wire;
}

void Simulator::send(QTcpSocket *socket, const QByteArray &bytes, const SimFault *fault,
                     bool closeAfter)
{
    // Pieces with their waits; the first wait is the fault's delay.
    SendPlan plan;
    const int delay = fault ? fault->delayMs : 0;
    // A fixed piece size wins over a number of pieces. The number is rounded up into a size: 10
    // bytes in 3 pieces gives 4, so 4, 4 and 2 are sent.
    int pieceSize = int(bytes.size());
    if (fault && fault->pieceBytes > 0)
        pieceSize = fault->pieceBytes;
    else if (fault && fault->pieces > 1)
        pieceSize = int((bytes.size() + fault->pieces - 1) / fault->pieces);
    pieceSize = std::max(pieceSize, 1);
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        plan.append(
            {plan.isEmpty() ? delay : (fault ? fault->pauseMs : 0), bytes.mid(at, pieceSize)});
    // With nothing to send, one empty step still makes the delay pass before the socket is closed.
    if (plan.isEmpty())
        plan.append({delay, QByteArray()});

    sendStep(QPointer<QTcpSocket>(socket), std::make_shared<const SendPlan>(plan), 0, closeAfter);
}

// Each line holds one JSON object and gets one line back, in order. canReadLine leaves a
// half-received line in the socket's buffer.
void Simulator::acceptControl(QTcpServer *server)
{
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    QJsonParseError parseError;
                    const QJsonDocument doc =
                        QJsonDocument::fromJson(socket->readLine().trimmed(), &parseError);
                    QJsonObject answer;
                    // Valid JSON that is not an object, such as a list, is turned down here as
                    // well.
                    if (!doc.isObject())
                        answer = {{"ok", false}, {"error", parseError.errorString()}};
                    else
                        answer = runSimControl(m_context, doc.object());
                    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
                }
            });
        }
    });
}

void Simulator::logLine(const QJsonObject &line)
{
    if (!m_requestLog.isOpen())
        return;
    m_requestLog.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
    // Flushed line by line, so a test can read the log while the simulator runs.
    m_requestLog.flush();
}

bool Simulator::writeReadyFile(const QString &path, QString *error) const
{
    if (path.isEmpty())
        return true;
    QJsonObject entries;
    for (int entry = 1; entry <= SimEntryCount; ++entry)
        entries.insert(QString::number(entry), m_ports.entries[entry]);
    const QJsonObject ready{{"pid", qint64(QCoreApplication::applicationPid())},
                            {"listen", QString::fromLatin1(m_ports.listenAddress)},
                            {"config", m_ports.config},
                            {"admin", m_ports.admin},
                            {"report", m_ports.admin},
                            {"entries", entries},
                            {"ftp", m_ports.ftp},
                            {"http", m_ports.http},
                            {"control", m_ports.control}};
    // Written whole under a temporary name, so a reader never sees half a file.
    QSaveFile file(path);
    // Only commit() puts the file in its place; if a step before it fails, the old file stays
    // untouched.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(ready).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot write the ready file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
