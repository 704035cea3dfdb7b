// Start-up of the built program to its login window against loket-sim (started here as a child
// process), next to a bare Qt Widgets window with three widgets, all in one run: offscreen, and
// under a real X server (Xvfb, started here when it is installed). Each iteration starts loket
// and the bare window afresh, one after the other in alternating order, so that the two see the
// same load on a shared machine; a probe loaded with LD_PRELOAD (startup/startProbe.cpp) reports
// the time from the start of the process to the window's first expose, and the resident memory
// then (under X half a second later, when the window has settled). The counters give the
// medians and the median of the per-pair ratios. The bare window linked against Qt WebEngine
// Widgets is measured alone, offscreen, for what that library costs a program.

#include "platform/registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "benchReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

struct Simulator {
    QTemporaryDir dir;
    QProcess process;
    quint16 configPort = 0;

    bool start()
    {
        QString program = qEnvironmentVariable("LOKET_SIM");
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + "/../sim/loket-sim";
        const QString ready = dir.filePath("ready.json");
        const QString world = QStringLiteral(LOKET_SOURCE_DIR "/sim/worlds/demo.json");
        process.start(program, {"--world", world, "--port-base", "0", "--ready-file", ready});
        if (!process.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(ready)) {
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            process.waitForFinished(20);
        }
        QFile readyFile(ready);
        if (!readyFile.open(QIODevice::ReadOnly))
            return false;
        configPort =
            quint16(QJsonDocument::fromJson(readyFile.readAll()).object().value("config").toInt());
        return configPort != 0;
    }

    ~Simulator()
    {
        process.terminate(); // this child only
        process.waitForFinished(5000);
    }
};

Simulator *simulator = nullptr;

// One installation of the client: its folders and registry values, the demo world's payment
// point and configuration server 1 "localhost" on the simulator.
struct ClientHome {
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    bool prepare(quint16 configPort)
    {
        for (const char *name : {"home", "config/loket", "data", "run"})
            QDir().mkpath(path(name));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSettings ini(path("config/loket/loket.ini"), QSettings::IniFormat);
        const auto set = [&](const QByteArray &valuePath, const QByteArray &text) {
            const RegistryValuePath where = splitRegistryValuePath(valuePath);
            ini.setValue(registrySettingsKey(where.keyPath, where.name), QString::fromLatin1(text));
        };
        set("Software\\Microsoft\\Windows Script\\caidv2", "MITRA01");
        set("Software\\Microsoft\\CTF\\ppv2", "LKT00001");
        set("Software\\Microsoft\\Shared Tools\\Outlook\\primary", "localhost");
        set("Software\\Microsoft\\PeerNet\\port", QByteArray::number(configPort));
        ini.sync();
        return ini.status() == QSettings::NoError;
    }
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Starts program until its window named window is exposed: seconds and resident bytes, or
// nothing when it did not get there.
// The X server of the Xvfb measures, when there is one.
struct XServer {
    QProcess process;
    QString display;

    bool start()
    {
        display = QStringLiteral(":%1").arg(100 + QCoreApplication::applicationPid() % 800);
        process.start(QStringLiteral("Xvfb"),
                      {display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"});
        if (!process.waitForStarted(5000))
            return false;
        const QString socket = "/tmp/.X11-unix/X" + display.mid(1);
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(socket)) {
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            process.waitForFinished(20);
        }
        return true;
    }

    ~XServer()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate(); // this child only
        process.waitForFinished(5000);
    }
};

XServer *xserver = nullptr;

// Offscreen, or under the X server with the memory read once the window has settled; click: a
// button clicked in the window before the measured one.
struct Platform {
    bool x11 = false;
    QString click = {};
};

std::optional<std::pair<double, double>> startOnce(const QString &program, const QString &window,
                                                   const ClientHome &home,
                                                   const Platform &platform = {})
{
    const QString report = home.path("start.txt");
    QFile::remove(report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (platform.x11) {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", xserver->display);
        env.insert("LOKET_START_MEMORY_DELAY_MS", "500");
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    env.insert("LD_PRELOAD", LOKET_START_PROBE);
    if (!platform.click.isEmpty())
        env.insert("LOKET_START_CLICK", platform.click);
    env.insert("LOKET_START_WINDOW", window);
    env.insert("LOKET_START_FILE", report);
    env.insert("LOKET_HOME", home.path("home"));
    env.insert("XDG_CONFIG_HOME", home.path("config"));
    env.insert("XDG_DATA_HOME", home.path("data"));
    env.insert("XDG_RUNTIME_DIR", home.path("run"));
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path("home"));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = monotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        process.kill(); // this child only
        process.waitForFinished(5000);
        return std::nullopt;
    }
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    return std::make_pair((parts[0].toLongLong() - started) / 1e9, parts[1].toDouble());
}

void runStarts(benchmark::State &state, const QString &program, const QString &window)
{
    ClientHome home;
    if (!home.prepare(simulator->configPort)) {
        state.SkipWithError("no client home");
        return;
    }
    // The first start makes the local tables and settings; it is not counted.
    if (!startOnce(program, window, home)) {
        state.SkipWithError(qPrintable(program + " did not reach " + window));
        return;
    }
    double resident = 0;
    for (auto _ : state) {
        const auto run = startOnce(program, window, home);
        if (!run) {
            state.SkipWithError(qPrintable(program + " did not reach " + window));
            return;
        }
        state.SetIterationTime(run->first);
        resident += run->second;
    }
    state.counters["resident_MB"] =
        benchmark::Counter(resident / 1e6, benchmark::Counter::kAvgIterations);
}

QString besideBench(const char *name)
{
    return QCoreApplication::applicationDirPath() + '/' + QString::fromLatin1(name);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// loket and the bare window in turns; the iteration time is loket's.
void runPairs(benchmark::State &state, const Platform &platform)
{
    if (platform.x11 && !xserver) {
        state.SkipWithError("no X server (Xvfb) to start under");
        return;
    }
    const QString loket = besideBench("../src/app/loket");
    const QString bare = besideBench("bench_bare_window");
    ClientHome loketHome, bareHome;
    if (!loketHome.prepare(simulator->configPort) || !bareHome.prepare(simulator->configPort)) {
        state.SkipWithError("no client home");
        return;
    }
    // The first start makes the local tables and settings; it is not counted.
    if (!startOnce(loket, "F_LoginUSER", loketHome, platform) ||
        !startOnce(bare, "F_Bare", bareHome, platform)) {
        state.SkipWithError("a program did not reach its window");
        return;
    }
    std::vector<double> loketSeconds, bareSeconds, loketMb, bareMb, startRatios, memoryRatios;
    bool loketFirst = true;
    for (auto _ : state) {
        std::optional<std::pair<double, double>> l, b;
        if (loketFirst) {
            l = startOnce(loket, "F_LoginUSER", loketHome, platform);
            b = startOnce(bare, "F_Bare", bareHome, platform);
        } else {
            b = startOnce(bare, "F_Bare", bareHome, platform);
            l = startOnce(loket, "F_LoginUSER", loketHome, platform);
        }
        loketFirst = !loketFirst;
        if (!l || !b) {
            state.SkipWithError("a program did not reach its window");
            return;
        }
        state.SetIterationTime(l->first);
        loketSeconds.push_back(l->first);
        bareSeconds.push_back(b->first);
        loketMb.push_back(l->second / 1e6);
        bareMb.push_back(b->second / 1e6);
        startRatios.push_back(l->first / b->first);
        memoryRatios.push_back(l->second / b->second);
    }
    state.counters["loket_ms"] = median(loketSeconds) * 1e3;
    state.counters["bare_ms"] = median(bareSeconds) * 1e3;
    state.counters["loket_MB"] = median(loketMb);
    state.counters["bare_MB"] = median(bareMb);
    state.counters["start_ratio"] = median(startRatios);
    state.counters["memory_ratio"] = median(memoryRatios);
}

void BM_StartOffscreen(benchmark::State &state)
{
    runPairs(state, {});
}
BENCHMARK(BM_StartOffscreen)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_StartXvfb(benchmark::State &state)
{
    runPairs(state, {.x11 = true});
}
BENCHMARK(BM_StartXvfb)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The main window as the login form's "Setting" opens it, with its bars, panels and pictures:
// loket's resident memory when it is exposed, the median of the starts.
void runMainWindow(benchmark::State &state, Platform platform)
{
    if (platform.x11 && !xserver) {
        state.SkipWithError("no X server (Xvfb) to start under");
        return;
    }
    platform.click = QStringLiteral("buSeting");
    const QString loket = besideBench("../src/app/loket");
    ClientHome home;
    if (!home.prepare(simulator->configPort) || !startOnce(loket, "F_MenuUtama", home, platform)) {
        state.SkipWithError("loket did not reach its main window");
        return;
    }
    std::vector<double> resident;
    for (auto _ : state) {
        const auto run = startOnce(loket, "F_MenuUtama", home, platform);
        if (!run) {
            state.SkipWithError("loket did not reach its main window");
            return;
        }
        state.SetIterationTime(run->first);
        resident.push_back(run->second / 1e6);
    }
    state.counters["loket_MB"] = median(resident);
}

void BM_MainWindowOffscreen(benchmark::State &state)
{
    runMainWindow(state, {});
}
BENCHMARK(BM_MainWindowOffscreen)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_MainWindowXvfb(benchmark::State &state)
{
    runMainWindow(state, {.x11 = true});
}
BENCHMARK(BM_MainWindowXvfb)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_BareWindowWithWebEngine(benchmark::State &state)
{
    runStarts(state, besideBench("bench_bare_window_webengine"), "F_Bare");
}
BENCHMARK(BM_BareWindowWithWebEngine)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Simulator sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench_startup: loket-sim did not start (set LOKET_SIM)\n");
        return 1;
    }
    simulator = &sim;
    XServer x;
    if (x.start())
        xserver = &x;
    else
        std::fprintf(stderr, "bench_startup: no Xvfb, the measures under X are left out\n");

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char *name : {"BM_StartOffscreen", "BM_StartXvfb"}) {
        if (reporter.counter(name, "start_ratio") <= 0)
            continue;
        std::printf("%s: login window / bare window: start %.2f (%.0f / %.0f ms), resident memory "
                    "%.2f (%.1f / %.1f MB)\n",
                    name, reporter.counter(name, "start_ratio"), reporter.counter(name, "loket_ms"),
                    reporter.counter(name, "bare_ms"), reporter.counter(name, "memory_ratio"),
                    reporter.counter(name, "loket_MB"), reporter.counter(name, "bare_MB"));
    }
    return 0;
}
