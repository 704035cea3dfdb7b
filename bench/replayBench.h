#pragma once

// The simulator's share of a client's run as a benchmark: the run's requests replayed raw, in
// order, to a fresh simulator of the same world with its signature checks relaxed (the frames
// carry the first simulator's session), one replay an iteration, the world reset after each.

#include "rawReplay.h"
#include "simFixture.h"

#include <QJsonObject>
#include <QList>
#include <QSet>

#include <benchmark/benchmark.h>

// Each request goes to the server it reached (the administration server or its entry). With
// Exchanges given, the run must hold that many requests; with Hosts, its transaction requests
// must have gone to exactly those entries (else WrongHosts).
inline void benchReplay(benchmark::State &state, QJsonObject world,
                        const QList<QJsonObject> &requests, qsizetype exchanges = -1,
                        const QSet<int> &hosts = {}, const char *wrongHosts = "")
{
    if (exchanges >= 0 && requests.size() != exchanges) {
        state.SkipWithError("no request log of the whole run");
        return;
    }
    world.insert("check_auth", false);
    SimFixture fresh;
    if (!fresh.startWithWorld(world)) {
        state.SkipWithError("no second simulator");
        return;
    }
    ReplayFrames frames;
    QSet<int> entries;
    for (const QJsonObject &request : requests) {
        const bool admin = request.value("role").toString() == "admin";
        const int entry = request.value("entry").toInt();
        if (!admin)
            entries.insert(entry);
        frames.append(
            {admin ? fresh.adminPort() : fresh.entryPort(entry), SimFixture::rawBytes(request)});
    }
    if (!hosts.isEmpty() && entries != hosts) {
        state.SkipWithError(wrongHosts);
        return;
    }
    for (auto _ : state) {
        if (!replayAll(frames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
        // Each replay meets the world as the run did: a ledger that grew with every iteration
        // would slow the later ones.
        state.PauseTiming();
        const bool reset = fresh.reset();
        state.ResumeTiming();
        if (!reset) {
            state.SkipWithError("the second simulator did not reset");
            return;
        }
    }
}
