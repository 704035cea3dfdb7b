#pragma once

// The simulator's FTP server: a pyftpdlib child process (simftpd.py beside loket-sim) on
// loopback with the report account (folder "/reporting/"), the branchless-banking account
// (folder "/lakupandai/") and the four update accounts of the partners ("/kavo_tuma/", ...),
// whose names and passwords are the client's settings. Both homes lie
// in a temporary folder of the simulator's that goes with it. The child is stopped when the
// simulator ends; it also ends by itself when the simulator's side of its stdin closes.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SimFtpServer : public QObject
{
    Q_OBJECT
public:
    explicit SimFtpServer(QObject *parent = nullptr);
    ~SimFtpServer() override;

    // Starts the child on address:port (0: a free port) and waits until it listens.
    bool start(const QByteArray &address, quint16 port, QString *error);
    void stop();
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }

    // "report", "branchless" or an update folder ("kavo_mitra_lain"); the folder on disk behind
    // its FTP folder, empty for others.
    QString folder(const QByteArray &account) const;
    // A file of an account's FTP folder; name must be a plain file name.
    bool put(const QByteArray &account, const QByteArray &name, const QByteArray &data,
             QString *error);
    bool get(const QByteArray &account, const QByteArray &name, QByteArray *data,
             QString *error) const;
    // A command line for the child (see simftpd.py).
    bool command(const QJsonObject &command);

    // The running server of this simulator, nullptr when none runs.
    static SimFtpServer *instance();

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
};

// The interpreter that runs simftpd.py: $LOKET_SIM_PYTHON, else the system's python3 (where
// Debian installs pyftpdlib), else python3 from PATH.
QString simPythonProgram();

// Starts the FTP server owned by owner; its port, or 0 (with a warning on stderr) when it
// cannot run.
quint16 startSimFtp(QObject *owner, const QByteArray &address, quint16 port);
