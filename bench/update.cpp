// A 40 MB release: its fetch from loket-sim with ftpDownload, against what the updater adds
// before it can start the new version: reading the release and its signature, verifying them
// and installing the bytes beside a stand-in program (written, synced, the old one kept, one
// rename, the folder synced). The one fsync of the release is reported apart. Then the updater
// dialog's own fetch of the same file (its size asked first, callbacks, labels and gauge)
// against the raw fetch, with how often its labels were painted.

#include "shell/u_update.h"
#include "shell/updateRelease.h"

#include "host/fileTransfer.h"
#include "products/releaseSignature.h"
#include "products/updateRelease.h"

#include "benchReporter.h"
#include "simFixture.h"
#include "simReleaseKey.h"
#include "testHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr qint64 ReleaseBytes = 40LL * 1024 * 1024;
constexpr char Version[] = "9.0.0.0";

SimFixture *sim = nullptr;
QTemporaryDir *work = nullptr;

filetransfer::FtpAccount account()
{
    const UpdateAccount update = partnerAccount("MITRA01");
    return {"127.0.0.1", QByteArray::number(sim->ready().value("ftp").toInt()), update.user,
            update.password()};
}

bool fetch(const QByteArray &name, const QString &to)
{
    QString error;
    return filetransfer::ftpDownload(account(), partnerAccount("MITRA01").folder, name, to,
                                     &error);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_RawFetch(benchmark::State &state)
{
    const QString to = work->filePath("fetched");
    for (auto _ : state) {
        if (!fetch("loket", to)) {
            state.SkipWithError("the release did not come");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * ReleaseBytes);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read, verify, install: from the downloaded files to the new program in place.
void BM_VerifyAndInstall(benchmark::State &state)
{
    const QString program = work->filePath("program/loket");
    setUpdateProgramPath(program);
    QElapsedTimer clock;
    qint64 syncStart = 0;
    double syncMs = 0;
    setInstallStepFault([&](InstallStep step) {
        // The release's fsync lies between these two steps (with the link, which is cheap).
        if (step == InstallStep::SyncNew)
            syncStart = clock.nsecsElapsed();
        else if (step == InstallStep::KeepOld)
            syncMs += (clock.nsecsElapsed() - syncStart) / 1e6;
        return QString();
    });
    for (auto _ : state) {
        state.PauseTiming();
        QDir(work->filePath("program")).removeRecursively();
        QDir().mkpath(work->filePath("program"));
        QFile old(program);
        if (!old.open(QIODevice::WriteOnly) || old.write("#!/bin/sh\nexit 0\n") <= 0) {
            state.SkipWithError("no stand-in program");
            break;
        }
        old.close();
        old.setPermissions(old.permissions() | QFile::ExeOwner);
        clock.start();
        state.ResumeTiming();

        const QByteArray bytes = readAll(work->filePath("fetched"));
        const QByteArray signature = readAll(work->filePath("fetched.sig"));
        if (verifyRelease(SimReleasePublicKeyHex, Version, bytes, signature) != ReleaseRefusal::None) {
            state.SkipWithError("the release does not verify");
            break;
        }
        const std::optional<ReleasePackage> package = unpackRelease(bytes);
        if (!package) {
            state.SkipWithError("the release is no package");
            break;
        }
        const InstallResult installed = installRelease(*package, "1.0.0.1");
        if (!installed.ok) {
            state.SkipWithError(qPrintable(installed.reason));
            break;
        }
    }
    setInstallStepFault({});
    setUpdateProgramPath({});
    state.counters["fsync_ms"] = benchmark::Counter(syncMs / double(state.iterations()));
}
BENCHMARK(BM_VerifyAndInstall)->Unit(benchmark::kMillisecond)->UseRealTime();

// Of which: the signature check alone over the bytes in memory.
void BM_Verify(benchmark::State &state)
{
    const QByteArray bytes = readAll(work->filePath("fetched"));
    const QByteArray signature = readAll(work->filePath("fetched.sig"));
    for (auto _ : state) {
        if (verifyRelease(SimReleasePublicKeyHex, Version, bytes, signature) != ReleaseRefusal::None) {
            state.SkipWithError("the release does not verify");
            break;
        }
    }
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dialog's fetch: GetFile with its transfer display, as a click runs it.
void BM_DialogFetch(benchmark::State &state)
{
    Tf_update dialog;
    dialog.show();
    const QString to = work->filePath("dialog");
    int paints = 0;
    double seconds = 0;
    for (auto _ : state) {
        const int before = dialog.paints();
        QElapsedTimer clock;
        clock.start();
        if (!dialog.GetFile("loket", to)) {
            state.SkipWithError("the dialog did not fetch the release");
            break;
        }
        seconds += clock.nsecsElapsed() / 1e9;
        paints += dialog.paints() - before;
    }
    // Paints per second of fetching: at most ten (every 100 ms) plus the transfer's edges.
    state.counters["paints_per_s"] = benchmark::Counter(seconds > 0 ? paints / seconds : 0);
    state.SetBytesProcessed(state.iterations() * ReleaseBytes);
}
BENCHMARK(BM_DialogFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    QTemporaryDir folder;
    if (!testsupport::usePrivateHome(home) || !folder.isValid()) {
        std::fprintf(stderr, "bench_update: no temporary folder\n");
        return 1;
    }
    work = &folder;
    QByteArray release(ReleaseBytes, Qt::Uninitialized);
    QRandomGenerator random(57);
    random.fillRange(reinterpret_cast<quint32 *>(release.data()), release.size() / 4);
    QFile file(folder.filePath("release"));
    if (!file.open(QIODevice::WriteOnly) || file.write(release) != release.size()) {
        std::fprintf(stderr, "bench_update: cannot write the release\n");
        return 1;
    }
    file.close();

    SimFixture simulator;
    if (!simulator.startWithWorld({{"payment_points", QJsonArray()}}) ||
        !simulator.control({{"cmd", "update_set"},
                            {"folder", "kavo_mitra_lain"},
                            {"version", Version},
                            {"path", file.fileName()}})
             .value("ok")
             .toBool()) {
        std::fprintf(stderr, "bench_update: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    sim = &simulator;
    // The dialog reaches the simulator's update server through the client's settings.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
    settings.setValue("System/UpdateHost", "127.0.0.1");
    settings.setValue("System/UpdatePort", simulator.ready().value("ftp").toInt());
    settings.sync();
    if (!fetch("loket", folder.filePath("fetched")) ||
        !fetch("loket.sig", folder.filePath("fetched.sig"))) {
        std::fprintf(stderr, "bench_update: the release cannot be fetched\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto raw = reporter.perIteration.find("BM_RawFetch");
    const auto install = reporter.perIteration.find("BM_VerifyAndInstall");
    if (raw != reporter.perIteration.end() && install != reporter.perIteration.end()) {
        const double sync = reporter.counter("BM_VerifyAndInstall", "fsync_ms");
        std::printf("40 MB release: fetch %.1f ms; read, verify and install %.1f ms (of which "
                    "the fsync %.1f ms): %.2fx the fetch (goal <= 1.0x)\n",
                    raw->second, install->second, sync, install->second / raw->second);
    }
    const auto dialog = reporter.perIteration.find("BM_DialogFetch");
    if (raw != reporter.perIteration.end() && dialog != reporter.perIteration.end())
        std::printf("the dialog's fetch %.1f ms: %.2fx the raw fetch (goal <= 1.1x), %.1f paints "
                    "per second\n",
                    dialog->second, dialog->second / raw->second,
                    reporter.counter("BM_DialogFetch", "paints_per_s"));
    sim = nullptr;
    return 0;
}
