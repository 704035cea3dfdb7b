#pragma once

// Parts of the client's own time per payment that the paying screens' benchmarks break down
// alike: one receipt laid out and written to the "file:" printer, and field 56 of one request.

#include "common/uReceipt.h"
#include "host/uHostAuth.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

inline void benchReceiptToFilePrinter(benchmark::State &state, const QByteArray &text)
{
    for (auto _ : state) {
        if (!PrintReceipt(text, "ASLI", "151020", "700000000001", true)) {
            state.SkipWithError("the receipt did not print");
            break;
        }
    }
}

inline void benchTerminalFingerprint(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TerminalFingerprint());
}
