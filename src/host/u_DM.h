#pragma once

// The data module shared by every form (one instance, DM): the exchanges with the transaction
// hosts, the administration and reporting servers and the configuration server. Each exchange
// is a plain blocking call for its caller: connect, write one framed message, read one answer,
// disconnect. Failures are shown and logged here; callers get the answer "XX" + body, or the
// failure form of each routine.

#include <QByteArray>
#include <QObject>

class QTcpSocket;

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Byte-by-byte translation between ISO 8859-1 and IBM code page 1047.
    static QByteArray AsciiToEbcdic(const QByteArray &Text);
    static QByteArray EbcdicToAscii(const QByteArray &Text);

    // Chooses the transaction host of "host:port:timeout" and opens a first connection to it;
    // a live connection to the same host and port is kept.
    void SelectHost(const QByteArray &Endpoint);
    // Message is the packed text with its 2-byte header. Answer: "XX" + the answer body, or
    // "ERROR" (no connection) or "ERROR" + the failure's text.
    void SendToHost(const QByteArray &Message, bool ShowBusy, bool TimeoutBox, QByteArray &Answer);
    // Exchanges with AdminEndpoint; Answer is left as it was after a failure.
    void SendToAdmin(const QByteArray &Message, bool ShowBusy, QByteArray &Answer);
    // Exchanges with the given server; Answer is empty after a failure.
    void SendToReporting(const QByteArray &Message, const QByteArray &Host, const QByteArray &Port,
                         const QByteArray &TimeoutSeconds, QByteArray &Answer);

    // Fetches the connection profile into the endpoints (connectionProfile.cpp). False after
    // a failure, which has been shown.
    bool LoadConnectionProfile(bool UpdateAdmin);

    // True while an exchange waits; timer handlers that would send skip their turn.
    static bool exchangeRunning();

    // The one TCP client for transaction hosts; connected only from SelectHost to the end of
    // the next SendToHost.
    QTcpSocket *cliSock;

private:
    bool exchangeWithServer(const QByteArray &host, const QByteArray &port,
                            const QByteArray &timeoutSeconds, const QByteArray &message,
                            QByteArray *answer, QString *error);
};

// Made at start-up; set by the constructor of the first TDM.
inline TDM *DM = nullptr;
