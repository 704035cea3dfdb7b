#pragma once

// The simulator's share of a client's run as a benchmark: the run's requests replayed raw, in
// order, to a fresh simulator of the same world with its signature checks relaxed (the frames
// carry the first simulator's session), one replay an iteration.

#include "rawReplay.h"
#include "simFixture.h"

#include <QJsonObject>
#include <QList>

#include <benchmark/benchmark.h>

inline void benchReplay(benchmark::State &state, QJsonObject world,
                        const QList<QJsonObject> &requests)
{
    world.insert("check_auth", false);
    SimFixture fresh;
    if (!fresh.startWithWorld(world)) {
        state.SkipWithError("no second simulator");
        return;
    }
    ReplayFrames frames;
    for (const QJsonObject &request : requests)
        frames.append({fresh.entryPort(request.value("entry").toInt()),
                       SimFixture::rawBytes(request)});
    for (auto _ : state) {
        if (!replayAll(frames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
    }
}
