// loket-sim: the network's servers on loopback, for tests and the demo.

#include "simServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace
{

#ifdef Q_OS_UNIX

// Index 0 is the read end and index 1 the write end. They are at file scope because a signal
// handler is handed nothing but the signal number, and quitOnSignals fills them before it installs
// the handler.
int signalPipe[2] = {-1, -1};

// Qt calls are not async-signal-safe but write() is, so the handler only sends one byte and leaves
// the quitting to the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the servers close and the log is flushed.
bool quitOnSignals()
{
    if (::pipe(signalPipe) != 0)
        return false;
    // The notifier needs the application object, so quitOnSignals must run after QCoreApplication
    // is constructed; qApp then owns the notifier.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        // Taking the byte out keeps the notifier from firing again for the same signal; its value
        // does not matter.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}
#else
bool quitOnSignals()
{
    // No handlers are installed on other platforms; true lets main go on.
    return true;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("loket-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The payment network's servers on loopback."));
    parser.addHelpOption();
    const QCommandLineOption world(QStringLiteral("world"), QStringLiteral("World file (JSON)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to listen on."),
                                    QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portBase(QStringLiteral("port-base"),
                                      QStringLiteral("First port; 0 picks free ports."),
                                      QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption ready(QStringLiteral("ready-file"),
                                   QStringLiteral("Written with every port once listening."),
                                   QStringLiteral("PATH"));
    const QCommandLineOption requestLog(QStringLiteral("request-log"),
                                        QStringLiteral("One JSON line per decoded request."),
                                        QStringLiteral("PATH"));
    parser.addOptions({world, listen, portBase, ready, requestLog});
    parser.process(app);

    SimOptions options;
    options.worldPath = parser.value(world);
    options.listenAddress = parser.value(listen).toLatin1();
    bool ok = false;
    options.portBase = parser.value(portBase).toInt(&ok);
    // The base plus ControlOffset must still be a valid port, not only the base. Text that is no
    // number leaves ok false, while 0 passes and asks for free ports.
    if (!ok || options.portBase < 0 || options.portBase + Simulator::ControlOffset > 65535) {
        std::fprintf(stderr, "loket-sim: --port-base needs a port number\n");
        return 2;
    }
    options.readyFile = parser.value(ready);
    options.requestLog = parser.value(requestLog);
    if (options.worldPath.isEmpty()) {
        std::fprintf(stderr, "loket-sim: --world FILE is required\n");
        return 2;
    }
    // Installed before the servers start: a signal that comes during the start waits as a byte in
    // the pipe and ends the loop as soon as exec runs.
    if (!quitOnSignals()) {
        std::fprintf(stderr, "loket-sim: cannot install signal handlers\n");
        return 1;
    }

    // Declared after app, so it is destroyed first, while the application object still exists.
    Simulator simulator;
    QString error;
    if (!simulator.start(options, &error)) {
        std::fprintf(stderr, "loket-sim: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
