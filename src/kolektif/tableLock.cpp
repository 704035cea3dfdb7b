#include "kolektif/tableLock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

qint64 TableLock::ownerOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool TableLock::writeOwnFile()
{
    // An unnamed file first: a writer killed while writing it leaves nothing behind. Where the
    // file system has no unnamed files, a private name beside the lock serves.
    const QByteArray folder = nativeName(QFileInfo(m_path).absolutePath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    m_privateName.clear();
    if (fd < 0) {
        m_privateName = m_path + u'.' + QString::number(::getpid()) + QStringLiteral(".new");
        fd = ::open(nativeName(m_privateName).constData(),
                    O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            m_privateName.clear();
            return false;
        }
    }
    // Held from here until unlock(); the system releases it when this process ends.
    if (!writeAll(fd, QByteArray::number(qint64(::getpid())) + '\n') ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (!m_privateName.isEmpty())
            ::unlink(nativeName(m_privateName).constData());
        m_privateName.clear();
        return false;
    }
    m_fd = fd;
    return true;
}

bool TableLock::takeOverIfDead()
{
    const QByteArray name = nativeName(m_path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // gone meanwhile: try again
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // a living owner
        return false;
    }
    // Nobody holds it: its writer died, or was killed before or after writing it. Move it aside
    // and make sure what was moved is the file just found, not a lock another writer made since.
    const QByteArray aside =
        nativeName(m_path + u'.' + QString::number(::getpid()) + QStringLiteral(".dead"));
    bool retry = false;
    if (::rename(name.constData(), aside.constData()) == 0) {
        struct stat found{}, moved{};
        const bool same = ::fstat(fd, &found) == 0 && ::stat(aside.constData(), &moved) == 0 &&
                          sameFile(found, moved);
        if (!same)
            ::link(aside.constData(), name.constData()); // put the other writer's lock back
        ::unlink(aside.constData());
        retry = same;
    } else {
        retry = errno == ENOENT;
    }
    ::close(fd);
    return retry;
}

TableLock::Attempt TableLock::tryOnce()
{
    const QByteArray name = nativeName(m_path);
    for (int round = 0; round < 2; ++round) {
        const int linked =
            m_privateName.isEmpty()
                ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(m_fd)).constData(),
                           AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
                : ::link(nativeName(m_privateName).constData(), name.constData());
        if (linked == 0) {
            if (!m_privateName.isEmpty())
                ::unlink(nativeName(m_privateName).constData());
            m_privateName.clear();
            return Attempt::Locked;
        }
        if (errno != EEXIST)
            return Attempt::Failed;
        if (!takeOverIfDead())
            return Attempt::Held;
    }
    return Attempt::Held;
}

TableLock::Result TableLock::lock(int timeoutMs)
{
    if (m_locked)
        return Result::Locked;
    if (!writeOwnFile())
        return Result::Failed;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (tryOnce()) {
        case Attempt::Locked:
            m_locked = true;
            return Result::Locked;
        case Attempt::Failed:
            release();
            return Result::Failed;
        case Attempt::Held:
            break;
        }
        if (waited.elapsed() >= timeoutMs) {
            release();
            return Result::Busy;
        }
        // Short, even retries: a writer that locks again at once still lets others in.
        QThread::msleep(5);
    }
}

void TableLock::unlock()
{
    if (m_locked) {
        // Remove the lock only while its name is still ours.
        const QByteArray name = nativeName(m_path);
        struct stat own{}, named{};
        if (::fstat(m_fd, &own) == 0 && ::stat(name.constData(), &named) == 0 &&
            sameFile(own, named))
            ::unlink(name.constData());
        m_locked = false;
    }
    release();
}

void TableLock::release()
{
    if (!m_privateName.isEmpty())
        ::unlink(nativeName(m_privateName).constData());
    m_privateName.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
