#pragma once

// The simulator's servers: the configuration server, the administration server and the 36
// transaction hosts on loopback, plus a control port for tests. It frames and translates
// requests, logs them, hands them to the registered handlers and sends the answers through
// the scripted faults.

#include "simDispatch.h"
#include "simFaults.h"
#include "simWorld.h"

#include <QFile>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

struct SimOptions {
    QString worldPath;
    QByteArray listenAddress = "127.0.0.1";
    int portBase = 0; // 0: free ports
    QString readyFile;
    QString requestLog;
};

class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(QObject *parent = nullptr);
    ~Simulator() override;

    // Loads the world, opens every server and writes the ready file.
    bool start(const SimOptions &options, QString *error);

    const SimPorts &ports() const { return m_ports; }
    SimWorld &world() { return m_world; }
    SimFaults &faults() { return m_faults; }
    SimContext &context() { return m_context; }

    // Port offsets from --port-base.
    static constexpr int ConfigOffset = 0;
    static constexpr int AdminOffset = 1; // entries follow: entry k at AdminOffset + k
    static constexpr int FtpOffset = 38;
    static constexpr int HttpOffset = 39;
    static constexpr int ControlOffset = 40;

private:
    struct Connection;

    QTcpServer *listen(quint16 port, QString *error);
    void acceptFramed(QTcpServer *server, SimRole role, int entry);
    void acceptControl(QTcpServer *server);
    void readFramed(Connection *connection);
    void handleFrame(Connection *connection, const QByteArray &frame);
    QByteArray wireAnswer(const SimRequest &request, SimReply reply, const SimFault *fault);
    void send(QTcpSocket *socket, const QByteArray &bytes, const SimFault *fault, bool closeAfter);
    void logLine(const QJsonObject &line);
    bool writeReadyFile(const QString &path, QString *error) const;

    SimWorld m_world;
    SimPorts m_ports;
    SimFaults m_faults;
    SimContext m_context;
    QFile m_requestLog;
    quint64 m_nextConnection = 1;
    quint64 m_nextSeq = 1;
};
