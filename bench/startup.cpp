// Start-up of the built program to its login window, offscreen, against loket-sim (started here
// as a child process), next to a bare Qt Widgets window with three widgets, and the same window
// linked against Qt WebEngine Widgets, all in one run. Each iteration starts the program afresh:
// the time from the start of the process to the window's first expose, and the resident memory
// then, as reported by a probe loaded with LD_PRELOAD (startup/startProbe.cpp). The last lines
// give the ratios to the bare window.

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

#include <cstdio>
#include <ctime>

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
        configPort = quint16(QJsonDocument::fromJson(readyFile.readAll()).object().value("config").toInt());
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
std::optional<std::pair<double, double>> startOnce(const QString &program, const QString &window,
                                                   const ClientHome &home)
{
    const QString report = home.path("start.txt");
    QFile::remove(report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LD_PRELOAD", LOKET_START_PROBE);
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

void BM_LoketToLoginWindow(benchmark::State &state)
{
    runStarts(state, besideBench("../src/app/loket"), "F_LoginUSER");
}
BENCHMARK(BM_LoketToLoginWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BareWindow(benchmark::State &state)
{
    runStarts(state, besideBench("bench_bare_window"), "F_Bare");
}
BENCHMARK(BM_BareWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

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

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto loket = reporter.perIteration.find("BM_LoketToLoginWindow");
    const auto bare = reporter.perIteration.find("BM_BareWindow");
    if (loket != reporter.perIteration.end() && bare != reporter.perIteration.end() &&
        bare->second > 0) {
        std::printf("login window / bare window: start %.2f", loket->second / bare->second);
        const double loketMb = reporter.counter("BM_LoketToLoginWindow", "resident_MB");
        const double bareMb = reporter.counter("BM_BareWindow", "resident_MB");
        if (bareMb > 0)
            std::printf(", resident memory %.2f (%.0f MB / %.0f MB)", loketMb / bareMb, loketMb,
                        bareMb);
        std::printf("\n");
    }
    return 0;
}
