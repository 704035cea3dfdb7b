// The older train flow's search of 100 pages against loket-sim: from "CEK JADWAL" to the last
// row in the grid and one paint of it (the pages asked one per turn of the event loop, each row
// put into the grid as it comes), beside the same 100 frames replayed raw to a fresh simulator.
// The last lines give the client's own time (rows, paint, turns) against the round trips.

#include "travel/oldTrainLink.h"
#include "travel/u_keretaApi.h"

#include "host/serviceEntries.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTableWidget>

#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"
#include "runShare.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Pages = 100;

testsupport::CashierFixture *cashier = nullptr;
Tf_kai *screen = nullptr;

QJsonObject world()
{
    QJsonObject w = testsupport::demoWorld();
    QJsonArray trains;
    for (int i = 1; i <= Pages; ++i)
        trains.append(QJsonObject{{"number", QString::number(1000 + i)},
                                  {"name", QString("KERETA JADWAL %1").arg(i)},
                                  {"class", i % 3 == 0 ? "B" : "E"},
                                  {"subclass", "A"},
                                  {"seats", i % 7 == 0 ? 0 : 20 + i},
                                  {"adult_fare", 150000 + 1000 * i},
                                  {"child_fare", 0},
                                  {"infant_fare", 75000},
                                  {"departure", "0800"},
                                  {"arrival", "1100"}});
    w.insert("old_train_schedules",
             QJsonArray{QJsonObject{{"origin", "GMR"}, {"destination", "BD"}, {"fee", 7500},
                                    {"trains", trains}}});
    return w;
}

// One search to the last page: the rows as the cashier sees them, then one paint of the grid.
bool searchAll(QImage &Shown)
{
    screen->btncekJadwal->click();
    while (screen->paging())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    screen->AdvStringGrid1->render(&Shown);
    return screen->rows().size() == Pages && screen->rows().last().has_value();
}

void BM_Search100Pages(benchmark::State &state)
{
    QImage shown(screen->AdvStringGrid1->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (!searchAll(shown)) {
            state.SkipWithError("the search did not fill 100 rows");
            break;
        }
    }
}
BENCHMARK(BM_Search100Pages)->Unit(benchmark::kMillisecond);

// Of which: the 100 pages' steps through the data module alone, without the screen.
void BM_PageSteps(benchmark::State &state)
{
    const QByteArray route = routePart("BD", "GMR");
    const QDate day = testsupport::FixedNow.date().addDays(2);
    for (auto _ : state) {
        for (int page = 1; page <= Pages; ++page) {
            const TStepResult r = oldTrainSteps().page(
                schedulePagePayload(route, day, page == 1 ? 0 : page, page == 1 ? "000" : "100"));
            if (!r.accepted()) {
                state.SkipWithError("a page was not answered");
                return;
            }
        }
    }
}
BENCHMARK(BM_PageSteps)->Unit(benchmark::kMillisecond);

// The same 100 page frames, replayed raw to a fresh simulator.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    QImage shown(screen->AdvStringGrid1->size(), QImage::Format_ARGB32_Premultiplied);
    const int mark = cashier->mark();
    if (!searchAll(shown)) {
        state.SkipWithError("the search did not fill 100 rows");
        return;
    }
    QList<QJsonObject> pages;
    for (const QJsonObject &request : cashier->requests(mark)) {
        if (request.value("mti").toString() == "0601")
            pages.append(request);
    }
    benchReplay(state, world(), pages, Pages, {ServiceEntry::OldTrain},
                "the pages did not go to the train host");
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_oldtrainschedule", {.world = world(), .entry = ServiceEntry::OldTrain}))
        return 1;
    cashier = &bench.fixture;
    Tf_kai form;
    form.resize(1000, 560);
    form.show();
    form.Datepicker->setDate(testsupport::FixedNow.date().addDays(2));
    form.cbxSTAwal->setCurrentText("GMR-GAMBIR");
    form.cbxSTAkhir->setCurrentText("BD-BANDUNG");
    screen = &form;

    bench.run();

    if (const auto share = clientShare(bench.reporter, "BM_Search100Pages")) {
        std::printf("search %.3f ms, round trips %.3f ms, client's own %.3f ms: %.1f%% of the "
                    "round trips (goal <= 20%%)\n",
                    share->run, share->trips, share->own, 100.0 * share->own / share->trips);
        printPerExchange(*share, "page", Pages);
    }
    return 0;
}
