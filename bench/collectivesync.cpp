// The collective synchronisation's local work against the simulator's: a push of 500 added
// members (500 "004" round trips and the status changes) next to the push's own frames replayed
// raw to a simulator of the same world, the pull's parse and the tables' replacement in one step
// for 500 and for 5,000 members (with 500 labour members), one "510" round trip and the "001"
// request with its file transfer. The last lines give the push against its frames, the pull's
// growth from 500 to 5,000 rows and its share of the whole pull.

#include "kolektif/collectiveLists.h"
#include "kolektif/collectiveSync.h"
#include "kolektif/localTables.h"

#include "host/u_DM.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "replayBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Collectors = 10;
constexpr int LabourMembers = 500;
constexpr int StoredMembers = 5000;

testsupport::CashierFixture *cashier = nullptr;

QByteArray collectorId(int i)
{
    return "LKTCBR001" + QByteArray::number(i % Collectors + 1).rightJustified(3, '0');
}

QByteArray memberRow(int i)
{
    return collectorId(i) + "|5" + QByteArray::number(i).rightJustified(11, '0') +
           "|PELANGGAN NOMOR " + QByteArray::number(i) + "|100301|reserved_1";
}

QByteArray labourRow(int i)
{
    return "LKTCBR001010|32010101" + QByteArray::number(i).rightJustified(8, '0') +
           "|PEKERJA " + QByteArray::number(i) + "|TRUE|1|3500000|32|3201|08:00|16:00|PEDAGANG";
}

// The "001" and "010" files of a host with that many members.
QByteArray memberFile(int members)
{
    QByteArray text;
    for (int c = 0; c < Collectors; ++c)
        text += collectorId(c) + "|KOLEKTOR " + QByteArray::number(c) + "|100301#";
    text += "+";
    for (int i = 0; i < members; ++i)
        text += memberRow(i) + "#\r\n";
    return text;
}

QByteArray labourFile()
{
    QByteArray text;
    for (int i = 0; i < LabourMembers; ++i)
        text += labourRow(i) + "#\r\n";
    return text;
}

// Parse and replace: what the pull does with the files once it has them.
void pullApply(benchmark::State &state, int memberCount)
{
    const QByteArray members = memberFile(memberCount);
    const QByteArray labour = labourFile();
    DeleteLocalTables();
    for (auto _ : state) {
        // As the synchronisation stores them: the three tables in one step.
        const CollectorMemberLists lists = parseCollectorMemberList(members);
        CollectiveLists pulled;
        pulled.collectors = lists.collectors;
        pulled.members = lists.members;
        pulled.labour = parseLabourMemberList(labour);
        if (!ReplaceCollectiveTables(pulled)) {
            state.SkipWithError("the tables cannot be written");
            break;
        }
    }
    state.counters["rows"] = double(memberCount + LabourMembers);
}

void BM_Pull500(benchmark::State &state)
{
    pullApply(state, 500);
}
BENCHMARK(BM_Pull500)->Unit(benchmark::kMillisecond);

void BM_Pull5000(benchmark::State &state)
{
    pullApply(state, 5000);
}
BENCHMARK(BM_Pull5000)->Unit(benchmark::kMillisecond);

constexpr int Pushed = 500;
testsupport::CashierOptions options;

// The 500 members added here, and the simulator's world and the login as at the start, so that
// every push meets the same host.
bool preparePush()
{
    if (!cashier->start(options))
        return false;
    DeleteLocalTables();
    CreateLocalTables();
    for (int i = 0; i < Pushed; ++i) {
        const QList<QByteArray> f = memberRow(StoredMembers + i).split('|');
        AddMember(f[0], f[1], f[2], f[3], f[4], false, StatusAdded);
    }
    return true;
}

// 500 members added here, sent one by one and set in step.
void BM_Push500(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!preparePush()) {
            state.SkipWithError(qPrintable(cashier->errorString()));
            return;
        }
        state.ResumeTiming();
        PushCollectiveChanges();
    }
    if (!MembersWithStatus(StatusAdded).isEmpty())
        state.SkipWithError("rows left unsent");
}
BENCHMARK(BM_Push500)->Unit(benchmark::kMillisecond)->Iterations(3);

// The push's own frames, replayed as they were sent.
void BM_PushFrames(benchmark::State &state)
{
    if (!preparePush()) {
        state.SkipWithError(qPrintable(cashier->errorString()));
        return;
    }
    const int mark = cashier->mark();
    PushCollectiveChanges();
    benchReplay(state, cashier->world(), cashier->requests(mark), Pushed);
}
BENCHMARK(BM_PushFrames)->Unit(benchmark::kMillisecond);

// One "510" round trip with the simulator.
void BM_RoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray answer;
        cashier->dm->SendAdminRequest("009", "510", true, answer);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

// The "001" request and the fetch of the 5,000 members' file (and the 500 the push added).
void BM_RequestAndFetch(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray answer;
        cashier->dm->SendReportRequest("001", "510", answer);
        QByteArray text;
        cashier->dm->DownloadReportFile(testsupport::answerField(answer, 62), text);
        if (text.count('#') < StoredMembers + Collectors) {
            state.SkipWithError("the simulator's file is not the 5,000 members");
            break;
        }
    }
}
BENCHMARK(BM_RequestAndFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::CashierFixture fixture;
    const auto store = [](QJsonObject &world) {
        QJsonArray collectors, members, labour;
        for (int c = 0; c < Collectors; ++c)
            collectors.append(QJsonObject{{"id", QString(collectorId(c))},
                                          {"name", "KOLEKTOR " + QString::number(c)},
                                          {"category", "100301"}});
        for (int i = 0; i < StoredMembers; ++i) {
            const QList<QByteArray> f = memberRow(i).split('|');
            members.append(QJsonObject{{"collector", QString(f[0])},
                                       {"customer_id", QString(f[1])},
                                       {"name", QString(f[2])},
                                       {"product", QString(f[3])},
                                       {"reserved", QString(f[4])}});
        }
        QJsonArray points = world.value("payment_points").toArray();
        for (int p = 0; p < points.size(); ++p) {
            QJsonObject point = points[p].toObject();
            if (point.value("id").toString() != testsupport::SecondPointId)
                continue;
            point.insert("collective",
                         QJsonObject{{"collectors", collectors}, {"members", members}});
            points[p] = point;
        }
        world.insert("payment_points", points);
    };
    options = {.change = store, .point = testsupport::SecondPointId};
    if (!fixture.setUp(&app) || !fixture.start(options)) {
        std::fprintf(stderr, "bench_collectivesync: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto push = reporter.perIteration.find("BM_Push500");
    const auto frames = reporter.perIteration.find("BM_PushFrames");
    if (push != reporter.perIteration.end() && frames != reporter.perIteration.end())
        std::printf("push of %d members against its frames: %.2f times (%.2f ms against %.2f ms)\n",
                    Pushed, push->second / frames->second, push->second, frames->second);
    const auto small = reporter.perIteration.find("BM_Pull500");
    const auto large = reporter.perIteration.find("BM_Pull5000");
    const auto fetch = reporter.perIteration.find("BM_RequestAndFetch");
    if (small != reporter.perIteration.end() && large != reporter.perIteration.end()) {
        std::printf("pull of 5,000 members against 500: %.1f times (%.2f ms against %.2f ms)\n",
                    large->second / small->second, large->second, small->second);
        if (fetch != reporter.perIteration.end())
            std::printf("5,000 members: tables %.2f ms, request and fetch %.2f ms, tables' share "
                        "%.0f%%\n",
                        large->second, fetch->second,
                        100.0 * large->second / (large->second + fetch->second));
    }
    return 0;
}
