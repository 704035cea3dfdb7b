// The writers' lock beside a table: a file that appears whole or not at all (written under a
// private name, then linked to the lock's name, which fails when a lock is there) and holds the
// owner's process id. The owner keeps an advisory lock on it that the system drops when the
// owner dies, so a lock left by a dead or killed writer is taken over at once, whatever it holds.
#pragma once

#include <QString>

class TableLock
{
public:
    explicit TableLock(const QString &path) : m_path(path) {}
    ~TableLock() { unlock(); }
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;

    // Retries often (a writer holds the lock for one operation only) until TimeoutMs.
    // Busy: another living writer kept it; otherwise the lock could not be written at all.
    enum class Result { Locked, Busy, Failed };
    Result lock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_locked; }
    QString path() const { return m_path; }

    // The process id a lock file names; 0 when it names none.
    static qint64 ownerOf(const QString &path);

private:
    enum class Attempt { Locked, Held, Failed };
    Attempt tryOnce();
    bool writeOwnFile();
    bool takeOverIfDead();
    void release();

    QString m_path;
    int m_fd = -1;         // our lock file, advisory-locked from the moment it is written
    QString m_privateName; // its name before it is linked, where the system needs one
    bool m_locked = false;
};
