#pragma once

// The frame of a benchmark program that drives the client against loket-sim: the application
// offscreen, the cashier fixture (a private home, the simulator on the program's world, a
// "file:" printer, the cashier logged in), the program's dialog hook while the benchmarks run,
// and a reporter that keeps each benchmark's time per iteration for the lines printed after.
//
//     int main(int argc, char **argv)
//     {
//         CashierBench bench(argc, argv);
//         if (!bench.start("bench_water", {.world = world(), .entry = ServiceEntry::WaterLow}))
//             return 1;
//         cashier = &bench.fixture;
//         ConfirmAll hook;
//         bench.answerWith(&hook);
//         ... the screen, shown ...
//         bench.run();
//         ... the lines from bench.reporter ...
//     }

#include "common/dialogHook.h"

#include <QApplication>

#include "benchReporter.h"
#include "cashierFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>

class CashierBench
{
    // First, so that the application outlives the fixture, whose data module is its child.
    int &m_argc;
    char **m_argv;
    QApplication m_app;

public:
    CashierBench(int &argc, char **argv) : m_argc(argc), m_argv(argv), m_app(offscreen(argc), argv)
    {
    }
    ~CashierBench() { setDialogHook(nullptr); }
    CashierBench(const CashierBench &) = delete;
    CashierBench &operator=(const CashierBench &) = delete;

    // The fixture set up and started; false after "program: why" on the standard error.
    bool start(const char *program, const testsupport::CashierOptions &options)
    {
        if (fixture.setUp(&m_app) && fixture.start(options))
            return true;
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(fixture.errorString()));
        return false;
    }

    // Every box and standard dialog of the runs goes to the hook until the benchmarks end.
    void answerWith(DialogHook *hook) { setDialogHook(hook); }

    // The benchmarks the command line chooses, each reported to the console and kept; the
    // dialog hook is taken off after them.
    void run()
    {
        benchmark::Initialize(&m_argc, m_argv);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        setDialogHook(nullptr);
    }

    QApplication &app() { return m_app; }

    testsupport::CashierFixture fixture;
    PerIterationReporter reporter;

private:
    static int &offscreen(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};
