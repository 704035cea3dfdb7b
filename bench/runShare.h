#pragma once

// The client's own share of a paying run: the figures a benchmark prints after its runs (the run
// less the replay of its frames, benchReplay, per exchange and by the parts clientParts.h and
// journalRecord.h time), and the main thread's CPU in the timed runs.

#include "benchReporter.h"
#include "clientParts.h"
#include "journalRecord.h"
#include "replayBench.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include <sys/resource.h>

// The main thread's CPU in the timed runs (a run, a purchase), in user space and in the kernel.
struct MainThreadCpu {
    double userMs = 0;
    double kernelMs = 0;
    int runs = 0;

    // Runs one timed run and adds the calling thread's CPU in it; gives the run's result.
    template <typename Run> auto measure(Run &&run)
    {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const auto result = run();
        getrusage(RUSAGE_THREAD, &after);
        userMs += msOf(after.ru_utime) - msOf(before.ru_utime);
        kernelMs += msOf(after.ru_stime) - msOf(before.ru_stime);
        ++runs;
        return result;
    }

    double userPerRun() const { return runs > 0 ? userMs / runs : 0; }
    double kernelPerRun() const { return runs > 0 ? kernelMs / runs : 0; }

    static double msOf(const timeval &t)
    {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    }
};

struct ClientShare {
    double run = 0;
    double trips = 0; // the replay of the run's frames
    double own = 0;
};

// The run's time against its replay (BM_SimulatorRoundTrips); none unless both ran.
inline std::optional<ClientShare> clientShare(const PerIterationReporter &reporter,
                                              const std::string &run)
{
    const auto whole = reporter.perIteration.find(run);
    const auto trips = reporter.perIteration.find("BM_SimulatorRoundTrips");
    if (whole == reporter.perIteration.end() || trips == reporter.perIteration.end() ||
        whole->second <= 0 || trips->second <= 0)
        return std::nullopt;
    return ClientShare{whole->second, trips->second, whole->second - trips->second};
}

// The first line; a note (such as the inquiries' time) goes in brackets after the run's.
inline void printClientShare(const ClientShare &share, const std::string &note = {})
{
    std::printf("run %.3f ms%s, round trips %.3f ms, client's own %.3f ms (%.1f%% of the run, "
                "%.1f%% of the round trips)\n",
                share.run, note.empty() ? "" : (" (" + note + ")").c_str(), share.trips, share.own,
                100.0 * share.own / share.run, 100.0 * share.own / share.trips);
}

inline void printPerExchange(const ClientShare &share, const char *each, int exchanges)
{
    std::printf("per %s: client's own %.3f ms, round trip %.3f ms\n", each, share.own / exchanges,
                share.trips / exchanges);
}

// What one run does besides its exchanges: every request carries a fingerprint, every receipt
// prints, and each payment writes its "sent" line forced to the disk, then later lines into the
// file only (its outcome, the receipts, the end of its completion).
struct RunParts {
    const char *each; // what an exchange is called in the lines
    int exchanges;
    int receipts;
    int payments;
    int laterLines;  // journal lines of a payment after its "sent" line
    int goalPercent; // of the round trips, beyond the syncs (0: none given)
};

// The parts the breakdown reads, each timed alone: this run's receipt laid out and written to
// the "file:" printer, a journal line of one of its payments (sent, then answered), and field 56
// of one request. Registered after the benchmarks the program declares.
inline void registerClientParts(const QByteArray &receipt, const PaymentUnit &unit)
{
    benchmark::RegisterBenchmark("BM_ReceiptToFilePrinter", [receipt](benchmark::State &state) {
        benchReceiptToFilePrinter(state, receipt);
    })->Unit(benchmark::kMillisecond);
    for (const auto &[name, what] : {std::pair{"BM_JournalRecord/Sent", UnitState::Sent},
                                     std::pair{"BM_JournalRecord/Answered", UnitState::Paid}}) {
        benchmark::RegisterBenchmark(name, [unit, what = what](benchmark::State &state) {
            benchJournalRecord(state, unit, what);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_TerminalFingerprint", benchTerminalFingerprint)
        ->Unit(benchmark::kMillisecond);
}

// The per-exchange line, then the client's own time per exchange by part and, with a goal,
// beyond the syncs.
inline void printClientParts(const PerIterationReporter &reporter, const ClientShare &share,
                             const RunParts &parts)
{
    printPerExchange(share, parts.each, parts.exchanges);
    const auto receipt = reporter.perIteration.find("BM_ReceiptToFilePrinter");
    const auto fingerprint = reporter.perIteration.find("BM_TerminalFingerprint");
    const auto sent = reporter.perIteration.find("BM_JournalRecord/Sent");
    const auto answered = reporter.perIteration.find("BM_JournalRecord/Answered");
    if (receipt == reporter.perIteration.end() || fingerprint == reporter.perIteration.end() ||
        sent == reporter.perIteration.end() || answered == reporter.perIteration.end())
        return;
    const double printing = receipt->second * parts.receipts / parts.exchanges;
    const double signing = fingerprint->second;
    const double syncs = sent->second * parts.payments / parts.exchanges;
    const double journaling =
        answered->second * parts.laterLines * parts.payments / parts.exchanges;
    std::printf("of which per %s: receipt %.3f ms, fingerprint %.3f ms, journal sync %.3f ms, "
                "other journal lines %.3f ms, the rest (packing, exchange, log, screen) %.3f ms\n",
                parts.each, printing, signing, syncs, journaling,
                share.own / parts.exchanges - printing - signing - syncs - journaling);
    if (parts.goalPercent == 0)
        return;
    const double beyondSyncs = share.own - syncs * parts.exchanges;
    std::printf("client's own beyond the journal's syncs: %.3f ms, %.1f%% of the round trips "
                "(goal: at most %d%%)\n",
                beyondSyncs, 100.0 * beyondSyncs / share.trips, parts.goalPercent);
}
