#include "platform/singleInstance.h"

#include "platform/uSystem.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A unix socket path must fit sockaddr_un (108 bytes with its terminator).
constexpr int MaxSocketPathBytes = 100;

// A connection that sends nothing is dropped after this long.
constexpr int ServeTimeoutMs = 2000;

QString withoutTrailingSlash(const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    return path.isEmpty() ? QDir::tempPath() : path;
}

} // namespace

QString singleInstanceFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return withoutTrailingSlash(runtime);
    return withoutTrailingSlash(QDir::tempPath());
}

QString singleInstanceStem(const QString &MutexName, const QString &ConfigFolder)
{
    QString name = MutexName;
    for (QChar &c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        if (!plain)
            c = u'_';
    }
    const QString config =
        ConfigFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : ConfigFolder;
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(config).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return name + u'-' + QString::fromLatin1(hash);
}

SingleInstance::SingleInstance(const QString &MutexName, const QString &Folder,
                               const QString &ConfigFolder, QObject *parent)
    : QObject(parent)
{
    const QString folder = Folder.isEmpty() ? singleInstanceFolder() : withoutTrailingSlash(Folder);
    const QString stem = singleInstanceStem(MutexName, ConfigFolder);
    m_lockPath = folder + u'/' + stem + QStringLiteral(".lock");
    m_serverPath = folder + u'/' + stem + QStringLiteral(".sock");
    if (QFile::encodeName(m_serverPath).size() > MaxSocketPathBytes)
        m_serverPath =
            withoutTrailingSlash(QDir::tempPath()) + u'/' + stem + QStringLiteral(".sock");
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::tryLock()
{
    if (isLocked())
        return true;
    // The kernel drops an flock when its owner dies, so a dead copy's lock is free at once, and
    // nothing has to reach the disk (the pid line is for readers such as scripts/demo).
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return true; // no lock can be made here: run unguarded rather than not at all
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        // The file may have been removed by the copy that just let it go; a lock on a removed
        // file guards nothing, so take the one now at the path.
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        const QByteArray pidLine = QByteArray::number(qint64(::getpid())) + '\n';
        // A pid line that cannot be written leaves the lock standing; readers find no pid.
        const bool written =
            ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, pidLine.constData(), size_t(pidLine.size()), 0) == pidLine.size();
        Q_UNUSED(written);
        m_lockFd = fd;
        return true;
    }
    return true;
}

void SingleInstance::setActivationHandler(std::function<QByteArray()> Handler)
{
    m_handler = std::move(Handler);
}

bool SingleInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    m_served = true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left here belongs to a copy that died.
    QLocalServer::removeServer(m_serverPath);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return m_server->listen(m_serverPath);
}

void SingleInstance::serve(QLocalSocket *Socket)
{
    const QPointer<QLocalSocket> socket(Socket);
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    QTimer::singleShot(ServeTimeoutMs, Socket, [socket] {
        if (socket)
            socket->abort();
    });
    connect(Socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket)
            return;
        const QByteArray pending = socket->peek(MaxRequestBytes);
        const qsizetype end = pending.indexOf('\n');
        if (end < 0) {
            if (pending.size() >= MaxRequestBytes)
                socket->abort();
            return;
        }
        const QByteArray request = socket->read(end + 1);
        if (request != ActivationRequest) {
            socket->abort();
            return;
        }
        QByteArray answer = m_handler ? m_handler() : QByteArray();
        answer.replace('\n', ' ');
        if (socket) {
            socket->write(answer + '\n');
            socket->disconnectFromServer();
        }
    });
}

QByteArray SingleInstance::requestActivation(int TimeoutMs) const
{
    const QDeadlineTimer deadline(TimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return QByteArray();
    socket.write(ActivationRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return QByteArray();
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < MaxRequestBytes * 4) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    const qsizetype end = answer.indexOf('\n');
    return end < 0 ? QByteArray() : answer.left(end);
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        // Removed while still held, so that no copy takes a lock on a file about to go.
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void SingleInstance::releaseBeforeRestart()
{
    AddBeforeRestartHandler([guard = QPointer<SingleInstance>(this)] {
        if (guard)
            guard->release();
    });
    AddTakeBackHandler([guard = QPointer<SingleInstance>(this)] {
        if (!guard)
            return true;
        if (!guard->tryLock())
            return false;
        if (guard->m_served)
            guard->listen();
        return true;
    });
}
