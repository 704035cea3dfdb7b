// One running copy per user: a lock file in the runtime folder (an flock on it, its first line
// the holder's pid) stands in for the named mutex, and a local socket beside it lets a second
// copy ask the first one to come to the front.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The folder that holds the lock and the socket: the user's runtime folder, else the temporary
// folder.
QString singleInstanceFolder();

// The file name stem for a mutex name: the name (characters outside letters, digits, "-", "_"
// and "." replaced by "_") and 16 hex digits of a hash of ConfigFolder (default: the user's
// configuration location), so that copies using other settings do not meet.
QString singleInstanceStem(const QString &MutexName, const QString &ConfigFolder = QString());

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // Folder empty: singleInstanceFolder(); ConfigFolder empty: the configuration location.
    explicit SingleInstance(const QString &MutexName, const QString &Folder = QString(),
                            const QString &ConfigFolder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    QString lockPath() const { return m_lockPath; }
    // Beside the lock, or in the temporary folder when that path is too long for a socket.
    QString serverPath() const { return m_serverPath; }

    // Takes the lock. False only when another live copy holds it; a lock left by a copy that
    // died is taken over. When the lock cannot be made at all (folder not writable) the program
    // runs unguarded rather than not at all, so this gives true.
    bool tryLock();
    bool isLocked() const { return m_lockFd >= 0; }

    // The first copy listens for activation requests (needs the application object). The
    // handler brings the program to the front and gives the name of the window it raised, which
    // goes back to the asking copy.
    void setActivationHandler(std::function<QByteArray()> Handler);
    bool listen();

    // A second copy asks the first one to come to the front and waits up to TimeoutMs for its
    // answer: the raised window's name, or empty when none came.
    QByteArray requestActivation(int TimeoutMs = 3000) const;

    // Stops listening and removes the lock (also done by the destructor).
    void release();
    // Has RestartProgram release the lock before it starts the new copy, and RunTakeBackHandlers
    // take it (and the activation requests) back when that copy did not take over, while this
    // object lives.
    void releaseBeforeRestart();

    // The request a second copy sends and the most the first copy reads of one.
    static constexpr char ActivationRequest[] = "raise\n";
    static constexpr int MaxRequestBytes = 64;

private:
    void serve(QLocalSocket *Socket);

    QString m_lockPath;
    QString m_serverPath;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    bool m_served = false; // listen() was called: a take-back listens again
    std::function<QByteArray()> m_handler;
};
