#pragma once

// The simulator's HTTP server for banner pictures: HTTP/1.0, one GET per connection, answered
// from the world's "banners" (see README.md) and closed.

#include "simDispatch.h"

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

class SimHttpServer : public QObject
{
    Q_OBJECT
public:
    SimHttpServer(SimContext &context, QObject *parent = nullptr);

    bool listen(const QByteArray &address, quint16 port, QString *error);
    quint16 port() const;

private:
    void answer(QTcpSocket *socket);

    SimContext &m_context;
    QTcpServer *m_server;
};

// Starts the banner server owned by owner; false with a reason when it cannot listen.
bool startSimHttp(QObject *owner, SimContext &context, const QByteArray &address, quint16 port,
                  quint16 *bound, QString *error);
