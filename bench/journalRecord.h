#pragma once

// One journal line of a unit's new state as a run writes it: a payment about to leave (forced to
// the disk) or any later state (into the file only). Benchmarks of paying screens register it
// for a unit of their own product.

#include "transaction/paymentJournal.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline void benchJournalRecord(benchmark::State &state, const PaymentUnit &unit, UnitState what)
{
    QTemporaryDir dir;
    PaymentJournal journal(dir.path(), [] { return QDateTime::currentDateTime(); });
    if (!journal.begin("KASIR01", "LKT00001", "LKT00101", unit.amount, {unit})) {
        state.SkipWithError("no journal");
        return;
    }
    UnitResult result;
    result.state = what;
    result.reference = "700000000001";
    for (auto _ : state) {
        if (!journal.record(unit.number, result)) {
            state.SkipWithError("the journal line was not written");
            break;
        }
    }
    journal.finish();
}
