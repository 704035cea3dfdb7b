// The seat map of a train of 15 wagons of 120 seats: the client's work from the "03" answer's
// file to the shown map (a new map form, the file read, the 120 seat buttons and the wagon strip
// made, the summary and one paint), and one wagon switch with its paint, against the FTP fetch
// of the same file. Goals: loading at most 1 x the fetch, a switch at most 0.5 x the fetch.

#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPISeatMap.h"
#include "travel/u_Seat.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"

#include "products/seatFile.h"

#include "vkunit/vkStrings.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>

#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{

// Used to build the train, to check the file in main and to wrap the wagon number in
// BM_SwitchWagon. The message texts spell out 15 and do not follow it.
constexpr int Wagons = 15;
const QByteArray Payload = PadRight(QByteArray("LKT00001"), 20) + "03";
// The "021" here has to match the key under which fullTrain files its wagons, or the inquiry would
// be about another train.
const QByteArray Data120 = "20240317GMR BD  021 A";

// Set in main before the benchmarks run. The file fetched there is both the input of the map
// benchmarks and what BM_FtpFetch compares its copies with.
testsupport::CashierFixture *cashier = nullptr;
QByteArray seatFile;
QByteArray fileName;

// Changes the simulator's world before it starts: 24 rows of seats A to E make 120 a wagon, 1800
// in all.
void fullTrain(QJsonObject &world)
{
    QJsonArray wagons;
    for (int w = 1; w <= Wagons; ++w) {
        QJsonArray seats, taken;
        for (int row = 1; row <= 24; ++row) {
            for (char letter = 'A'; letter <= 'E'; ++letter) {
                const QString seat = QString::number(row) + QLatin1Char(letter);
                seats.append(seat);
                // Takes a third of the seats, 40 a wagon, in a pattern that moves with the wagon
                // number. In row 1 of wagon 1 only C is taken (1 + 67 + 1 = 69); in wagon 2 it is
                // B and E. A switch therefore has different seats to show.
                if ((row + letter + w) % 3 == 0)
                    taken.append(seat);
            }
        }
        wagons.append(QJsonObject{{"number", QString::number(w)},
                                  {"code", QStringLiteral("EKS-%1").arg(w)},
                                  {"seats", seats},
                                  {"taken", taken}});
    }
    // The object is a copy, so it is put back after the change; other trains in it stay as they
    // were.
    QJsonObject all = world.value("train_wagons").toObject();
    all.insert("021", QJsonObject{{"wagons", wagons}});
    world.insert("train_wagons", all);
}

// Everything the client does once the file is here, until the cashier sees the map.
void BM_ShowMap(benchmark::State &state)
{
    // Made once, outside the time. No form exists yet to ask for its size, so the size is written
    // out here, while the benchmarks below take it from their map.
    QImage shown(QSize(995, 545), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto map = std::make_unique<Tf_KeretaApiSeatMap>();
        map->setLeg(seatFile, SeatJourneyText(true));
        LoadSeatMap(*map, true);
        map->render(&shown);
        const bool whole = map->Seats.wagonCount() == Wagons;
        // The map goes when the cashier leaves it: not part of showing it.
        state.PauseTiming();
        // The wagon count was read before this, as the map is gone afterwards. Timing is resumed
        // before the check, so the loop is left with the clock running.
        map.reset();
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the map does not hold 15 wagons");
            break;
        }
    }
}
BENCHMARK(BM_ShowMap)->Unit(benchmark::kMillisecond);

// Of which: the file read, the form made (without a file), and one paint of a loaded map.
void BM_ParseSeatFile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseSeatFile(seatFile));
}
BENCHMARK(BM_ParseSeatFile)->Unit(benchmark::kMillisecond);

void BM_NewForm(benchmark::State &state)
{
    // The form is also destroyed within the round, so its time covers both, unlike BM_ShowMap,
    // which leaves the destruction out.
    for (auto _ : state) {
        Tf_KeretaApiSeatMap map;
        benchmark::DoNotOptimize(&map);
    }
}
BENCHMARK(BM_NewForm)->Unit(benchmark::kMillisecond);

void BM_SetLeg(benchmark::State &state)
{
    // One form takes the same leg again and again, so making it is not in the time.
    Tf_KeretaApiSeatMap map;
    for (auto _ : state)
        map.setLeg(seatFile, SeatJourneyText(true));
}
BENCHMARK(BM_SetLeg)->Unit(benchmark::kMillisecond);

void BM_LoadOnly(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new form for each round, so that every timed load is a first one and not a reload over
        // buttons already there. Only LoadSeatMap runs with the clock on.
        auto map = std::make_unique<Tf_KeretaApiSeatMap>();
        map->setLeg(seatFile, SeatJourneyText(true));
        state.ResumeTiming();
        LoadSeatMap(*map, true);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

void BM_PaintMap(benchmark::State &state)
{
    Tf_KeretaApiSeatMap map;
    map.setLeg(seatFile, SeatJourneyText(true));
    LoadSeatMap(map, true);
    // The map is loaded before the loop; each round paints the same wagon over the same image.
    QImage shown(map.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        map.render(&shown);
}
BENCHMARK(BM_PaintMap)->Unit(benchmark::kMillisecond);

void BM_SwitchWagon(benchmark::State &state)
{
    Tf_KeretaApiSeatMap map;
    map.setLeg(seatFile, SeatJourneyText(true));
    LoadSeatMap(map, true);
    QImage shown(map.size(), QImage::Format_ARGB32_Premultiplied);
    int wagon = 1;
    for (auto _ : state) {
        // Steps through 2, 3 and so on to 15, then 15 % 15 + 1 gives 1 again. The number stays
        // within 1 to 15 and differs from the round before, so no round asks for the same wagon
        // twice running.
        wagon = wagon % Wagons + 1;
        SwitchWagon(map, wagon);
        map.render(&shown);
    }
}
BENCHMARK(BM_SwitchWagon)->Unit(benchmark::kMillisecond);

void BM_FtpFetch(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray text;
        // Comparing the bytes is part of the timed round; a short or different file stops the
        // benchmark, so its time is not taken for a fetch.
        if (!cashier->dm->DownloadReportFile(fileName, text) || text != seatFile) {
            state.SkipWithError("the fetched file is not the seat file");
            break;
        }
    }
}
BENCHMARK(BM_FtpFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_seatmap", {.change = fullTrain, .entry = ServiceEntry::NewTrain}))
        return 1;
    cashier = &bench.fixture;
    testsupport::CashierFixture &fixture = bench.fixture;
    QByteArray raw;
    // The result is not looked at here: a failed inquiry shows in the check below, as a missing
    // file name or a file without the 1800 seats.
    fixture.dm->SendInquiry(Payload, TrainProduct, Data120, QByteArray(), raw);
    fileName = testsupport::answerField(raw, 62).trimmed();
    // The order matters: no download without a name, and the seats are counted only once the file
    // is in. The count relies on one '*' per seat, 15 * 120 = 1800.
    if (fileName.isEmpty() || !fixture.dm->DownloadReportFile(fileName, seatFile) ||
        seatFile.count('*') != Wagons * 120) {
        std::fprintf(stderr, "bench_seatmap: no seat file of 15 wagons of 120 seats\n");
        return 1;
    }
    // The reset comes before the journey is filled in, so the values below are set on a cleared
    // booking. Origin and destination are the GMR and BD of the inquiry.
    ResetTrainBooking();
    KeretaApi.Origin = QByteArray("GMR-GAMBIR");
    KeretaApi.Destination = QByteArray("BD-BANDUNG");
    KeretaApi.Adults = 1;

    bench.run();
    const PerIterationReporter &reporter = bench.reporter;

    const auto show = reporter.perIteration.find("BM_ShowMap");
    const auto swap = reporter.perIteration.find("BM_SwitchWagon");
    const auto fetch = reporter.perIteration.find("BM_FtpFetch");
    // A benchmark filter can leave any of the three out; the ratios need them all.
    if (show != reporter.perIteration.end() && swap != reporter.perIteration.end() &&
        fetch != reporter.perIteration.end()) {
        // With a fetch of 15 ms, a map of 12 ms is 0.80x and a switch of 6 ms is 0.40x, both
        // within their goals. The goals are only printed: missing one does not change the exit
        // code.
        std::printf("15 wagons of 120 seats (%lld bytes): map %.2f ms (%.2fx the fetch, goal <= 1), "
                    "switch %.2f ms (%.2fx, goal <= 0.5), FTP fetch %.2f ms\n",
                    qlonglong(seatFile.size()), show->second, show->second / fetch->second,
                    swap->second, swap->second / fetch->second, fetch->second);
    }
    return 0;
}
