// The banner server, for the main window's banner picture: HTTP/1.0 GET from the world.

#include "simWorld.h"
#include "simHttp.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"banners"});

// Limits only a request whose blank line has not arrived yet; once this many bytes are buffered
// without one, the answer is 400.
constexpr int MaxRequestBytes = 8192;
// Counted from the moment the connection is accepted, so a reply still being sent when it runs out
// is cut off too.
constexpr int RequestTimeoutMs = 5000;

// Gives a copy, so a caller that changes it must insert it into the world again. Without a
// "banners" object the result is empty and each path gets 404.
QJsonObject banners(SimContext &context)
{
    return context.world().json().value(QLatin1String("banners")).toObject();
}

// A world entry may set any status; one without a case here still gets a valid line, such as
// "HTTP/1.0 503 Status".
QByteArray statusLine(int status)
{
    switch (status) {
    case 200:
        return "HTTP/1.0 200 OK";
    case 400:
        return "HTTP/1.0 400 Bad Request";
    case 404:
        return "HTTP/1.0 404 Not Found";
    case 500:
        return "HTTP/1.0 500 Internal Server Error";
    }
    return "HTTP/1.0 " + QByteArray::number(status) + " Status";
}

// The announced length is separate from the body so that a reply can promise more bytes than it
// carries.
QByteArray response(int status, const QByteArray &contentType, const QByteArray &body,
                    qsizetype announced)
{
    return statusLine(status) + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(announced) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

SimHttpServer::SimHttpServer(SimContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Takes all the connections that wait. Each socket is the context of its own timer, so a
        // socket deleted after disconnecting is not touched when the timeout comes.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            // A client that never finishes its request is dropped.
            QTimer::singleShot(RequestTimeoutMs, socket, [socket] { socket->abort(); });
        }
    });
}

bool SimHttpServer::listen(const QByteArray &address, quint16 port, QString *error)
{
    // Takes a numeric address only; a host name gives a null address and is reported as an error,
    // since nothing is looked up here.
    const QHostAddress host(QString::fromLatin1(address));
    if (host.isNull() || !m_server->listen(host, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(QString::fromLatin1(address))
                     .arg(port)
                     .arg(m_server->errorString());
        return false;
    }
    return true;
}

quint16 SimHttpServer::port() const
{
    // The port really bound, which differs from the one asked for when that was 0.
    return m_server->serverPort();
}

// Runs on each arrival of data. The bytes so far wait in the socket's "request" property until the
// blank line comes, and "answered" makes sure that only one reply is written.
void SimHttpServer::answer(QTcpSocket *socket)
{
    // Bytes after the answered request are read and dropped; without this they would start a
    // second reply.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0 && request.size() < MaxRequestBytes) {
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("answered", true);

    QByteArray reply;
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // The order matters: the word count is checked before the words are indexed.
    if (end < 0 || words.size() != 3 || words[0] != "GET" || !words[2].startsWith("HTTP/1.")) {
        reply = response(400, "text/plain", "bad request\n", 12);
    } else {
        // The target is looked up exactly as sent, without decoding or removing a query, so
        // "/b.jpg?x=1" does not find "/b.jpg".
        const QString path = QString::fromLatin1(words[1]);
        const QJsonValue entry = banners(m_context).value(path);
        if (entry.isUndefined()) {
            reply = response(404, "text/plain", "not found\n", 10);
        } else if (entry.isString()) {
            const QByteArray body = entry.toString().toLatin1();
            reply = response(200, "text/plain", body, body.size());
        } else {
            // A value that is neither string nor object becomes an empty object here, hence status
            // 200 with an empty image/jpeg body.
            const QJsonObject o = entry.toObject();
            const QByteArray body =
                o.contains(QLatin1String("base64"))
                    ? QByteArray::fromBase64(o.value(QLatin1String("base64")).toString().toLatin1())
                    : o.value(QLatin1String("text")).toString().toLatin1();
            const int status = o.value(QLatin1String("status")).toInt(200);
            const QByteArray type = o.value(QLatin1String("content_type"))
                                        .toString(QStringLiteral("image/jpeg"))
                                        .toLatin1();
            // cut_bytes: the whole length is announced, but the connection closes after
            // that many bytes of the body.
            const int cut = o.value(QLatin1String("cut_bytes")).toInt(-1);
            // With a body of 5000 bytes and cut_bytes 2000, Content-Length says 5000 and 2000
            // bytes follow. A cut of 0 sends the headers alone; one beyond the body sends it
            // whole.
            const QByteArray sent = cut >= 0 ? body.left(cut) : body;
            reply = response(status, type, sent, body.size());
        }
    }
    socket->write(reply);
    // Closes only after the pending reply bytes are written, which abort() would discard.
    socket->disconnectFromHost();
}

bool startSimHttp(QObject *owner, SimContext &context, const QByteArray &address, quint16 port,
                  quint16 *bound, QString *error)
{
    auto *server = new SimHttpServer(context, owner);
    if (!server->listen(address, port, error)) {
        // The owner would otherwise keep a server that does not listen; *bound stays untouched in
        // this case.
        delete server;
        return false;
    }
    *bound = server->port();
    return true;
}

namespace
{

// {"cmd": "http_put", "path": "/b.jpg", "base64": ..., "status": ..., "cut_bytes": ...}: adds
// or replaces a banner, with the keys of a "banners" entry.
[[maybe_unused]] const bool putRegistered =
    registerSimControl("http_put", [](SimContext &context, const QJsonObject &command) {
        const QString path = command.value(QLatin1String("path")).toString();
        if (!path.startsWith(u'/'))
            return QJsonObject{{"ok", false}, {"error", "http_put needs a path beginning \"/\""}};
        // What remains of the command after the two removals is the entry itself, so its keys need
        // no list here.
        QJsonObject entry = command;
        entry.remove(QLatin1String("cmd"));
        entry.remove(QLatin1String("path"));
        QJsonObject all = banners(context);
        all.insert(path, entry);
        context.world().json().insert(QLatin1String("banners"), all);
        return QJsonObject();
    });

} // namespace
