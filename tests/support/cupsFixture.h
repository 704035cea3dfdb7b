#pragma once

// A private CUPS server for one test process, and a loopback printer that its raw queues print to.
//
//     testsupport::CupsServer cups;            // first, before anything prints
//     if (!cups.start()) QSKIP(qPrintable(cups.reason()));
//     testsupport::AppSocketPrinter printer;
//     QVERIFY2(cups.addRawQueue("LX300", printer.port()), qPrintable(cups.reason()));
//     ... print a raw job on "LX300" ...
//     QCOMPARE(printer.waitForJob(), expected);
//
// The constructor points this process's CUPS client at the private server's socket (CUPS_SERVER,
// cupsSetServer) and away from the machine's client files and default printer (CUPS_SERVERROOT,
// HOME, LPDEST, PRINTER) and from the system bus (no network printer discovery), even when the
// server then does not start; so no test reaches the machine's CUPS. cupsd runs on a temporary
// folder of its own (configuration, spool, cache, state, logs, unix socket), so test programs can
// run side by side. The destructor stops it by its pid and puts the environment back.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace testsupport
{

class CupsServer
{
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    // Starts cupsd and waits until it answers; false with reason() when it cannot run here.
    bool start();
    bool isRunning() const;
    // Why the last step failed.
    QString reason() const { return m_reason; }
    QString folder() const;
    QString socketPath() const { return m_socket; }

    // A raw queue on the AppSocket device socket://127.0.0.1:Port, enabled and accepting jobs.
    // Where this CUPS refuses raw models the queue is made without one (it passes raw jobs
    // through all the same); rawModelRefused() then says so.
    bool addRawQueue(const QByteArray &Name, quint16 Port);
    bool rawModelRefused() const { return m_rawModelRefused; }
    // The queue stays but refuses new jobs.
    bool rejectJobs(const QByteArray &Name);
    bool setDefault(const QByteArray &Name);
    bool deleteQueue(const QByteArray &Name);
    // The jobs the server holds for a queue, finished or not, oldest first.
    struct Job {
        int id = 0;
        QByteArray title;
        QByteArray format;
        bool completed = false;
    };
    QList<Job> jobs(const QByteArray &Name) const;
    // The scheduler's log, to show when a test fails.
    QString errorLog() const;

private:
    bool runTool(const QString &Program, const QStringList &Args);
    void restoreEnvironment();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
    QProcess m_cupsd;
    QString m_reason;
    bool m_rawModelRefused = false;
    QList<QPair<QByteArray, QByteArray>> m_savedEnv; // name, value ("\0" marks unset)
};

// An AppSocket printer on 127.0.0.1 (any free port): every connection is one job, complete when
// the sender closes it.
class AppSocketPrinter
{
public:
    AppSocketPrinter();
    ~AppSocketPrinter();
    quint16 port() const { return m_server.serverPort(); }
    // The bytes of the next complete job; empty when none arrived within TimeoutMs.
    QByteArray waitForJob(int TimeoutMs = 20000);
    // Lets jobs in flight arrive for WaitMs and tells how many complete ones wait unread.
    int pendingJobs(int WaitMs = 0);

private:
    QTcpServer m_server;
    QList<QByteArray> m_done;
};

} // namespace testsupport
