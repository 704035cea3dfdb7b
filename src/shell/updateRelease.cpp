#include "shell/updateRelease.h"

#include "common/ownModule.h"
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

InstallResult failed(InstallResult Result, const QString &Why, const QString &CashierWhy)
{
    Result.ok = false;
    Result.reason = Why;
    Result.cashierReason = CashierWhy;
    Result.files.clear();
    return Result;
}

// One file of an installation on its way into place.
struct Placing {
    QString target;
    QString name;
    const QByteArray *bytes = nullptr; // nullptr: an old module taken away
    QString fresh;                     // the new bytes beside the target, until renamed
    QString backup;                    // the old file's second name; empty when there was none
    bool done = false;                 // in place (or taken away)
};

Placing placing(const QString &Target, const QString &Name, const QByteArray *Bytes)
{
    Placing file;
    file.target = Target;
    file.name = Name;
    file.bytes = Bytes;
    return file;
}

// Undoes the placing: each file in place goes back (its old one renamed over it, or removed
// when it was new), every backup of a file not replaced and every fresh file goes. Why gets
// what could not be put back.
void undo(QList<Placing> &Files, QString *Why)
{
    for (qsizetype i = Files.size() - 1; i >= 0; --i) {
        Placing &file = Files[i];
        if (file.done) {
            const bool back = file.backup.isEmpty()
                                  ? QFile::remove(file.target) || !QFileInfo::exists(file.target)
                                  : renameOver(file.backup, file.target);
            if (!back && Why)
                *Why += QStringLiteral("; %1 stays as %2").arg(file.target, file.backup);
            file.done = false;
        } else if (!file.backup.isEmpty()) {
            QFile::remove(file.backup);
        }
        if (!file.fresh.isEmpty())
            QFile::remove(file.fresh);
    }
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

InstallResult installRelease(const ReleasePackage &Release, const QByteArray &RunningVersion)
{
    InstallResult result;
    result.programPath = updateProgramPath();
    const QFileInfo program(result.programPath);
    if (!program.isFile())
        return failed(result, QStringLiteral("program file %1 not found").arg(result.programPath),
                      QStringLiteral("File aplikasi tidak ditemukan"));
    const QString folder = program.absolutePath();
    QString why;

    // The modules first, the program last; an own module the release lacks is taken away.
    QList<Placing> files;
    QStringList names;
    for (const ReleaseModule &module : Release.modules) {
        if (module.name == program.fileName() || names.contains(module.name))
            return failed(result, QStringLiteral("the release's module %1 is named twice").arg(module.name),
                          QStringLiteral("Paket rilis tidak utuh"));
        names.append(module.name);
        files.append(placing(folder + u'/' + module.name, module.name, &module.bytes));
    }
    for (const QString &own : ownModuleNames()) {
        if (!names.contains(own) && own != program.fileName() &&
            QFileInfo::exists(folder + u'/' + own))
            files.append(placing(folder + u'/' + own, own, nullptr));
    }
    files.append(placing(result.programPath, program.fileName(), &Release.program));

#ifdef Q_OS_UNIX
    struct stat old = {};
    if (::stat(QFile::encodeName(result.programPath).constData(), &old) != 0)
        return failed(result, QStringLiteral("cannot read %1: %2").arg(result.programPath, systemError()),
                      QStringLiteral("File aplikasi tidak dapat dibaca"));
#endif

    // 1. Each new file beside its place, under a name of its own. Removed by hand: once
    //    renamed, its temporary name must not take the file with it.
    const QString cannotWrite = QStringLiteral("File baru tidak dapat ditulis di folder aplikasi");
    for (Placing &file : files) {
        if (!file.bytes)
            continue;
        QTemporaryFile fresh(folder + QStringLiteral("/.") + file.name + QStringLiteral(".new-XXXXXX"));
        fresh.setAutoRemove(false);
        if (!fresh.open()) {
            why = QStringLiteral("cannot write a file in %1: %2").arg(folder, fresh.errorString());
            break;
        }
        file.fresh = fresh.fileName();
        why = faultAt(InstallStep::WriteNew);
        if (why.isEmpty() && fresh.write(*file.bytes) != file.bytes->size())
            why = QStringLiteral("cannot write %1: %2").arg(file.fresh, fresh.errorString());
#ifdef Q_OS_UNIX
        if (why.isEmpty() && ::fchmod(fresh.handle(), old.st_mode & 07777) != 0)
            why = QStringLiteral("cannot give %1 the program's permissions: %2")
                      .arg(file.fresh, systemError());
#endif
        if (why.isEmpty())
            why = faultAt(InstallStep::SyncNew);
        if (why.isEmpty() && !syncFile(fresh))
            why = QStringLiteral("cannot write %1 to the disk: %2").arg(file.fresh, systemError());
        fresh.close();
        if (!why.isEmpty())
            break;
    }
    if (!why.isEmpty()) {
        undo(files, nullptr);
        return failed(result, why, cannotWrite);
    }

    // 2. Each old file under its backup name.
    QString cashierWhy;
    for (Placing &file : files) {
        if (!QFileInfo::exists(file.target))
            continue;
        const QString backup = folder + u'/' + backupFileName(ProgramNow(), RunningVersion, file.name);
        if (QFileInfo::exists(backup)) {
            why = QStringLiteral("%1 exists already").arg(backup);
            cashierWhy = QStringLiteral("Nama simpanan aplikasi lama sudah terpakai");
            break;
        }
        if (!keepOld(file.target, backup, &why)) {
            cashierWhy = QStringLiteral("Aplikasi lama tidak dapat disimpan");
            break;
        }
        file.backup = backup;
        why = faultAt(InstallStep::KeepOld);
        if (!why.isEmpty()) {
            cashierWhy = QStringLiteral("Aplikasi lama tidak dapat disimpan");
            break;
        }
    }
    if (!why.isEmpty()) {
        undo(files, nullptr);
        return failed(result, why, cashierWhy);
    }

    // 3. One rename puts each new file in place (one removal takes an old module away); then
    //    the folder goes to the disk.
    const QString cannotReplace = QStringLiteral("File aplikasi tidak dapat diganti");
    for (Placing &file : files) {
        why = faultAt(InstallStep::Replace);
        if (why.isEmpty()) {
            if (file.bytes && !renameOver(file.fresh, file.target))
                why = QStringLiteral("cannot replace %1: %2").arg(file.target, systemError());
            else if (!file.bytes && !QFile::remove(file.target))
                why = QStringLiteral("cannot take %1 away").arg(file.target);
        }
        if (!why.isEmpty())
            break;
        file.fresh.clear();
        file.done = true;
    }
    if (why.isEmpty()) {
        why = faultAt(InstallStep::SyncFolder);
        if (why.isEmpty() && !syncFolder(folder))
            why = QStringLiteral("cannot write the folder %1 to the disk: %2").arg(folder, systemError());
    }
    if (!why.isEmpty()) {
        // The old files go back the way the new ones came: by one rename each.
        undo(files, &why);
        syncFolder(folder);
        return failed(result, why, cannotReplace);
    }
    for (const Placing &file : files)
        result.files.append({file.target, file.backup, !file.bytes});
    result.backupPath = files.last().backup;
    result.ok = true;
    return result;
}

bool putBackRelease(const InstallResult &Installed)
{
    bool all = true;
    for (qsizetype i = Installed.files.size() - 1; i >= 0; --i) {
        const InstalledFile &file = Installed.files.at(i);
        const bool back = file.backupPath.isEmpty()
                              ? QFile::remove(file.path) || !QFileInfo::exists(file.path)
                              : renameOver(file.backupPath, file.path);
        all = all && back;
    }
    if (!Installed.programPath.isEmpty())
        syncFolder(QFileInfo(Installed.programPath).absolutePath());
    return all;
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
    if (putBackRelease(Installed)) {
        line += "; aplikasi lama " + QFile::encodeName(Installed.programPath) + " dipasang kembali";
    } else {
        line += "; aplikasi lama tetap di";
        for (const InstalledFile &file : Installed.files) {
            if (!file.backupPath.isEmpty() && QFileInfo::exists(file.backupPath))
                line += ' ' + QFile::encodeName(file.backupPath);
        }
    }
    WriteLog(line);
    // The lock comes back before any box: no second copy starts while the cashier reads it.
    if (!RunTakeBackHandlers()) {
        WriteLog("UPDATE GAGAL DIJALANKAN " + Version.trimmed() +
                 ": aplikasi lain sudah berjalan, aplikasi ini berhenti");
        EndProgramNow(0);
    }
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
