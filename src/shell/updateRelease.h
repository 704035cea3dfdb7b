// Replacing the running program with a verified release, and starting it: the installer keeps
// the old program beside the new one and never leaves the program file missing; the start
// check lets the new copy take over only once it has shown it runs, and otherwise puts the old
// program back and starts it again.
#pragma once

#include "products/updateRelease.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The program file the installer replaces: the running program's own path
// (QCoreApplication::applicationFilePath(), read at the first call). Tests point it at a
// stand-in; empty restores the running program.
QString updateProgramPath();
void setUpdateProgramPath(const QString &Path);

// The installer's steps, in order, for tests that make one of them fail.
enum class InstallStep {
    WriteNew,   // the release written beside the program under a temporary name
    SyncNew,    // that file forced to the disk
    KeepOld,    // the old program kept under its backup name
    Replace,    // the new file renamed over the program
    SyncFolder, // the folder forced to the disk
};
// Called at each step; a non-empty text fails the step with that reason. Empty: no faults.
void setInstallStepFault(std::function<QString(InstallStep)> Fault);

// One file the installation put in place: the program or a module beside it.
struct InstalledFile {
    QString path;       // where it is
    QString backupPath; // where the file it replaced is kept; empty when there was none
    bool removed = false; // a module of the old release that the new one does not have
};

struct InstallResult {
    bool ok = false;
    QString reason;        // why it failed, for the log
    QString cashierReason; // the same for the box: in the box's language, without a path
    QString programPath;   // the program file replaced
    QString backupPath;    // where the old program is kept
    QList<InstalledFile> files; // every file put in place or taken away, the program last
};

// Installs Release beside updateProgramPath() (already verified: these are the bytes written):
// the program over it and each module under its name beside it; an own module
// (ownModuleNames()) that the release does not have is taken away, so that the new program
// never loads a module of the old one. Each new file is written beside its place with the
// program's permissions and synced, each old one kept under
// backupFileName(ProgramNow(), RunningVersion, its name) as a hard link (a synced copy where the
// filesystem has none), then each goes in place by one rename (a module taken away by one
// removal, its backup kept), and the folder is synced. A failed step puts back every file already
// replaced, removes what the install made and leaves the folder as it was.
InstallResult installRelease(const ReleasePackage &Release, const QByteArray &RunningVersion);

// Puts back what Installed replaced: each old file by one rename over the new one, a file that
// was new removed. True when every file is back.
bool putBackRelease(const InstallResult &Installed);

// The environment variable that names the new copy's confirmation file.
inline constexpr char UpdateConfirmVariable[] = "LOKET_UPDATE_CONFIRM";

// How long the old copy waits for the new one's confirmation (default 30 s; tests shorten it).
int updateConfirmWaitMs();
void setUpdateConfirmWaitMs(int Ms);

// Starts the installed program and waits for it, with the event loop running. The
// before-restart handlers run first (the single-instance lock goes); the new copy gets
// UpdateConfirmVariable naming a file in TempFolder(). When that file appears the old copy logs
// "UPDATE SELESAI " + Version and ends with exit code 0. When the new copy ends without it or
// the wait runs out, the new copy is stopped by its pid, the old files go back (logged with
// why), the take-back handlers run (the lock comes back before any box), OnFallback gets the
// reason (the caller's box) and RestartProgram starts the old version again; when another copy
// took the lock meanwhile, this one ends without a box. Either way nothing returns.
[[noreturn]] void startInstalledRelease(const InstallResult &Installed, const QByteArray &Version,
                                        const std::function<void(const QString &)> &OnFallback);

// In the new copy, once it holds the single-instance lock: writes the file that
// UpdateConfirmVariable names (if any) and clears the variable, so that a later restart of
// this copy does not confirm again.
void confirmUpdateStart();
