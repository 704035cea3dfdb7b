#include "shell/updateRelease.h"

#include "common/vkLogging.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "products/updateRelease.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

QString &programPathOverride()
{
    static QString path;
    return path;
}

std::function<QString(InstallStep)> &installFault()
{
    static std::function<QString(InstallStep)> fault;
    return fault;
}

int &confirmWaitMs()
{
    static int ms = 30000;
    return ms;
}

// Turn of the wait for the new copy: how often the confirmation and the process are looked at.
constexpr int PollMs = 100;
constexpr int StopWaitMs = 2000;

QString faultAt(InstallStep Step)
{
    return installFault() ? installFault()(Step) : QString();
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool syncFile(QFile &File)
{
    if (!File.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(File.handle()) == 0;
#else
    return true;
#endif
}

bool syncFolder(const QString &Folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#else
    Q_UNUSED(Folder);
    return true;
#endif
}

// One rename that replaces To when it exists: at no instant is To missing.
bool renameOver(const QString &From, const QString &To)
{
    return std::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) ==
           0;
}

// The old program under its backup name: a second name for the same file, or a synced copy
// where the filesystem has no links.
bool keepOld(const QString &Program, const QString &Backup, QString *Why)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(Backup).constData()) == 0)
        return true;
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP &&
        errno != EOPNOTSUPP) {
        *Why = QStringLiteral("cannot keep the old program as %1: %2").arg(Backup, systemError());
        return false;
    }
#endif
    if (!QFile::copy(Program, Backup)) {
        *Why = QStringLiteral("cannot copy the old program to %1").arg(Backup);
        return false;
    }
    QFile copy(Backup);
    if (!copy.open(QIODevice::ReadWrite) || !syncFile(copy)) {
        copy.close();
        QFile::remove(Backup);
        *Why = QStringLiteral("cannot write the old program's copy %1 to the disk").arg(Backup);
        return false;
    }
    return true;
}

bool processRuns(qint64 Pid)
{
#ifdef Q_OS_UNIX
    if (Pid <= 0 || ::kill(pid_t(Pid), 0) != 0)
        return false;
    // A copy that ended but was not reaped yet (no init that reaps) counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
#else
    Q_UNUSED(Pid);
    return false;
#endif
}

// Only ever the process this copy started.
void stopProcess(qint64 Pid)
{
#ifdef Q_OS_UNIX
    if (!processRuns(Pid))
        return;
    ::kill(pid_t(Pid), SIGTERM);
    const QDeadlineTimer deadline(StopWaitMs);
    while (processRuns(Pid) && !deadline.hasExpired())
        QThread::msleep(20);
    if (processRuns(Pid))
        ::kill(pid_t(Pid), SIGKILL);
#else
    Q_UNUSED(Pid);
#endif
}

InstallResult failed(InstallResult Result, const QString &Why)
{
    Result.ok = false;
    Result.reason = Why;
    return Result;
}

} // namespace

QString updateProgramPath()
{
    if (!programPathOverride().isEmpty())
        return programPathOverride();
    // Read once: after the replacement the running program's own link names the deleted file.
    static const QString running = QCoreApplication::applicationFilePath();
    return running;
}

void setUpdateProgramPath(const QString &Path)
{
    programPathOverride() = Path;
}

void setInstallStepFault(std::function<QString(InstallStep)> Fault)
{
    installFault() = std::move(Fault);
}

int updateConfirmWaitMs()
{
    return confirmWaitMs();
}

void setUpdateConfirmWaitMs(int Ms)
{
    confirmWaitMs() = Ms > 0 ? Ms : 30000;
}

InstallResult installRelease(const QByteArray &Bytes, const QByteArray &RunningVersion)
{
    InstallResult result;
    result.programPath = updateProgramPath();
    const QFileInfo program(result.programPath);
    if (!program.isFile())
        return failed(result, QStringLiteral("program file %1 not found").arg(result.programPath));
    const QString folder = program.absolutePath();
    const QString name = program.fileName();
    QString why;

    // 1. The new program beside the old one, under a name of its own. Removed by hand:
    //    once renamed, its temporary name must not take the program with it.
    QTemporaryFile fresh(folder + QStringLiteral("/.") + name + QStringLiteral(".new-XXXXXX"));
    fresh.setAutoRemove(false);
    if (!fresh.open())
        return failed(result, QStringLiteral("cannot write a file in %1: %2")
                                  .arg(folder, fresh.errorString()));
    const QString freshPath = fresh.fileName();
    const auto dropFresh = [&] {
        fresh.close();
        QFile::remove(freshPath);
    };
    why = faultAt(InstallStep::WriteNew);
    if (why.isEmpty() && fresh.write(Bytes) != Bytes.size())
        why = QStringLiteral("cannot write %1: %2").arg(freshPath, fresh.errorString());
#ifdef Q_OS_UNIX
    struct stat old = {};
    if (why.isEmpty() && (::stat(QFile::encodeName(result.programPath).constData(), &old) != 0 ||
                          ::fchmod(fresh.handle(), old.st_mode & 07777) != 0))
        why = QStringLiteral("cannot give %1 the program's permissions: %2")
                  .arg(freshPath, systemError());
#endif
    if (why.isEmpty())
        why = faultAt(InstallStep::SyncNew);
    if (why.isEmpty() && !syncFile(fresh))
        why = QStringLiteral("cannot write %1 to the disk: %2").arg(freshPath, systemError());
    if (!why.isEmpty()) {
        dropFresh();
        return failed(result, why);
    }
    fresh.close();

    // 2. The old program under its backup name.
    result.backupPath = folder + u'/' + backupFileName(ProgramNow(), RunningVersion, name);
    if (QFileInfo::exists(result.backupPath)) {
        why = QStringLiteral("%1 exists already").arg(result.backupPath);
    } else if (keepOld(result.programPath, result.backupPath, &why)) {
        why = faultAt(InstallStep::KeepOld);
        if (!why.isEmpty())
            QFile::remove(result.backupPath);
    }
    if (!why.isEmpty()) {
        dropFresh();
        return failed(result, why);
    }

    // 3. One rename puts the new program in place; then the folder goes to the disk.
    why = faultAt(InstallStep::Replace);
    if (why.isEmpty() && !renameOver(freshPath, result.programPath))
        why = QStringLiteral("cannot replace %1: %2").arg(result.programPath, systemError());
    if (!why.isEmpty()) {
        QFile::remove(result.backupPath);
        dropFresh();
        return failed(result, why);
    }
    why = faultAt(InstallStep::SyncFolder);
    if (why.isEmpty() && !syncFolder(folder))
        why = QStringLiteral("cannot write the folder %1 to the disk: %2").arg(folder, systemError());
    if (!why.isEmpty()) {
        // The old program goes back the way the new one came: by one rename.
        if (!renameOver(result.backupPath, result.programPath))
            why += QStringLiteral("; the old program stays as %1").arg(result.backupPath);
        return failed(result, why);
    }
    result.ok = true;
    return result;
}

void startInstalledRelease(const InstallResult &Installed, const QByteArray &Version,
                           const std::function<void(const QString &)> &OnFallback)
{
    const QString confirmation = TempFolder() + QStringLiteral("update_confirm_%1.txt")
                                                    .arg(QCoreApplication::applicationPid());
    QFile::remove(confirmation);
    RunBeforeRestartHandlers();

    QProcess launcher;
    launcher.setProgram(Installed.programPath);
    launcher.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(UpdateConfirmVariable), confirmation);
    launcher.setProcessEnvironment(environment);
    qint64 pid = 0;
    QString why;
    bool confirmed = false;
    if (!launcher.startDetached(&pid)) {
        why = QStringLiteral("cannot start %1: %2").arg(Installed.programPath, launcher.errorString());
    } else {
        // The message loop keeps running (the caller's progress line repaints); input waits.
        const QDeadlineTimer deadline(updateConfirmWaitMs());
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (QFileInfo::exists(confirmation)) {
                confirmed = true;
            } else if (!processRuns(pid)) {
                confirmed = QFileInfo::exists(confirmation);
                if (!confirmed)
                    why = QStringLiteral("the new version ended without starting");
            } else if (deadline.hasExpired()) {
                why = QStringLiteral("the new version did not start within %1 s")
                          .arg(updateConfirmWaitMs() / 1000.0);
            } else {
                return;
            }
            loop.quit();
        });
        poll.start(PollMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (confirmed) {
        QFile::remove(confirmation);
        WriteLog("UPDATE SELESAI " + Version.trimmed());
        EndProgramNow(0);
    }

    stopProcess(pid);
    QFile::remove(confirmation);
    QByteArray line = "UPDATE GAGAL DIJALANKAN " + Version.trimmed() + ": " + why.toLocal8Bit();
    if (renameOver(Installed.backupPath, Installed.programPath))
        line += "; aplikasi lama " + QFile::encodeName(Installed.programPath) + " dipasang kembali";
    else
        line += "; aplikasi lama tetap di " + QFile::encodeName(Installed.backupPath);
    WriteLog(line);
    if (OnFallback)
        OnFallback(why);
    RestartProgram();
}

void confirmUpdateStart()
{
    const QString path = qEnvironmentVariable(UpdateConfirmVariable);
    if (path.isEmpty())
        return;
    qunsetenv(UpdateConfirmVariable);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        file.commit();
    }
}
