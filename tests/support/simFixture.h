#pragma once

// Starts loket-sim for a test: free loopback ports, a world file, the ready file and the
// request log in a temporary folder. The simulator is stopped (SIGTERM to its pid) when the
// fixture goes.
//
//     SimFixture sim;
//     QVERIFY2(sim.start(), qPrintable(sim.errorString()));   // sim/worlds/demo.json
//     DM->SelectHost(sim.endpoint(1, 5));
//     ...
//     QCOMPARE(sim.lastRequest().value("mti").toString(), QString("0200"));
//     QCOMPARE(SimFixture::rawBytes(sim.lastRequest()).left(2), QByteArray("\x00\x98", 2));
//     sim.addFault({{"entry", 1}, {"delay_ms", 3000}, {"count", 1}});

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SimFixture
{
public:
    SimFixture();
    ~SimFixture();
    SimFixture(const SimFixture &) = delete;
    SimFixture &operator=(const SimFixture &) = delete;

    // Starts with a world file (empty: the demo world) and waits until every server listens.
    bool start(const QString &worldFile = QString());
    // Starts with a world given as JSON (written into the temporary folder).
    bool startWithWorld(const QJsonObject &world);
    void stop();
    bool running() const;
    QString errorString() const { return m_error; }
    qint64 pid() const;

    // The ready file as the simulator wrote it.
    QJsonObject ready() const { return m_ready; }
    quint16 configPort() const;
    quint16 adminPort() const;
    quint16 entryPort(int entry) const;
    quint16 controlPort() const;
    // "127.0.0.1:port:timeout" of a transaction entry, or of the administration server for 0.
    QByteArray endpoint(int entry, int timeoutSeconds = 30) const;
    // The endpoint the simulator's connection profile gives an entry: endpoint(), except that
    // entry 14 is its FTP server when it runs one.
    QByteArray profileEndpoint(int entry, int timeoutSeconds = 30) const;

    // Every line of the request log, oldest first.
    QList<QJsonObject> requests() const;
    // The requests after the first `since`; with a customer, only the product requests whose
    // field 48 names it after the product head (as a whole word: "1401234567" does not match
    // "14012345678").
    QList<QJsonObject> requests(int since, const QByteArray &customer = {}) const;
    // Transaction requests (not 0800) with this processing code after the first `since`.
    QList<QJsonObject> transactions(const QByteArray &processingCode, int since = 0) const;
    // Network-management requests (0800) with this field-70 code after the first `since`.
    QList<QJsonObject> management(const QByteArray &code, int since = 0) const;
    QJsonObject lastRequest() const;
    // Waits until the log holds at least count lines.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // A field of a logged request, as Latin-1 bytes.
    static QByteArray field(const QJsonObject &request, int n);
    // The bytes the simulator received for a logged request, header included.
    static QByteArray rawBytes(const QJsonObject &request);

    // Commands of the control port; false (with errorString) when the simulator refuses.
    QJsonObject control(const QJsonObject &command);
    bool addFault(const QJsonObject &fault);
    bool clearFaults();
    // The world as started (or this one), its faults and the handlers' state back as at the
    // start ("reset"); the request log goes on.
    bool reset(const QJsonObject &world = {});

    QString folder() const { return m_dir.path(); }
    QString requestLogPath() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_ready;
    QString m_error;
};
