#include "shell/uStartup.h"

#include "common/uFormatSettings.h"
#include "common/uSharedState.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "platform/registry.h"
#include "platform/singleInstance.h"
#include "platform/uMachineProbe.h"
#include "platform/uProgramClock.h"
#include "shell/registrySettings.h"
#include "shell/shellStyle.h"
#include "shell/u_LoginUSER.h"
#include "shell/u_Splash.h"
#include "shell/updateRelease.h"
#include "shell/widgetKit.h"

#include <QApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QThread>

namespace
{

// The configuration request's server is the one the last start wrote. Its name is looked up
// while the splash runs; Qt keeps the answer, so the request connects without waiting for a
// lookup thread. Another server chosen by the settings is looked up by the request as before.
void lookUpConfigServerAhead()
{
    const QString name =
        QString::fromLatin1(readRegistryString(RegistryPath::ConfigServerAddress).trimmed());
    if (name.isEmpty() || !QHostAddress(name).isNull())
        return;
    QHostInfo::lookupHost(name, qApp, [](const QHostInfo &) {});
}

} // namespace

int RunProgram(int &argc, char **argv)
{
    // The configuration request carries the fingerprint; read the machine for it while Qt
    // starts. This thread must be Qt's main thread before the reading one touches Qt.
    QThread::currentThread();
    const std::jthread machineAhead = readMachineAhead(FingerprintDriveCount);

    PartnerCode = readRegistryString(RegistryPath::PartnerCode);

    // The single-instance check talks over a local socket, which needs the application object;
    // a second copy still ends before any window or log line.
    QApplication app(argc, argv);

    SingleInstance instance(QString::fromLatin1(SingleInstanceMutexName));
    if (!instance.tryLock()) {
        instance.requestActivation();
        return 0;
    }
    // The program's path is read while it still names this file (an update renames over it).
    updateProgramPath();
    // An updater waits for this copy to hold the lock before it lets its old version go.
    confirmUpdateStart();
    instance.setActivationHandler(&BringApplicationToFront);
    instance.listen();
    // A restart's new copy must find the lock free.
    instance.releaseBeforeRestart();
    lookUpConfigServerAhead();

    ConfigurationMode = false;
    LoggedIn = false;
    InstallProgramClock();
    const SavedFormatSettings savedFormats = ApplyProgramFormatSettings();

    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ApplicationTitle));
    // The run ends on the program's own request (logout, exit, restart), not when the last
    // window closes: the login form stays hidden while the main window is up.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallShellStyle();
    widgetkit::keepWheelOffUnfocusedLists();
    auto *dataModule = new TDM(&app);

    int result = 0;
    if (RunSplash()) {
        CreateMainForms();
        result = app.exec();
        FreeMainForms();
    }

    RestoreFormatSettings(savedFormats);
    delete dataModule;
    return result;
}

bool RunSplash()
{
    auto *splash = new TF_Splash();
    splash->show();
    const bool started = splash->RunStartup();
    splash->hide();
    delete splash;
    return started;
}

void CreateMainForms()
{
    F_LoginUSER = new TF_LoginUSER();
    // The busy window comes after the login form: its first exchange makes it, so the login
    // form does not wait for a window nobody sees yet.
    makeBusyWindowOnFirstUse(true);
    F_LoginUSER->show();
}

void FreeMainForms()
{
    makeBusyWindowOnFirstUse(false);
    delete F_ProsesThread;
    F_ProsesThread = nullptr;
    delete F_LoginUSER;
    F_LoginUSER = nullptr;
}

QByteArray BringApplicationToFront()
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target && F_LoginUSER && F_LoginUSER->isVisible())
        target = F_LoginUSER;
    if (!target) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->isVisible()) {
                target = window;
                break;
            }
        }
    }
    if (!target)
        return QByteArray();
    target->setWindowState((target->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    target->show();
    target->raise();
    target->activateWindow();
    return target->objectName().toLatin1();
}
