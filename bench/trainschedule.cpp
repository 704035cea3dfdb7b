// A round-trip train search with 60 class offers each way: the client's work from the "00"
// answer's file to painted grids (parse, cells, order buttons, rows, and a paint of each grid
// at its size on a 1366 x 768 screen) against the simulator's round trip for the search and the
// FTP fetch of the same file. The last line gives the client's share of the whole wait.

#include "travel/uKeretaApi.h"
#include "travel/u_KeretaApiBaru.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"

#include "vkunit/vkStrings.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QTableWidget>

#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace
{

constexpr int Trains = 10;
constexpr int OffersPerTrain = 6; // 60 offers each way
const QByteArray Payload = PadRight(QByteArray("LKT00001"), 20) + "00";
const QByteArray Data120 = "2024031620240317GMR BD  2100";

testsupport::CashierFixture *cashier = nullptr;
Tf_kaiBaru *screen = nullptr;
QByteArray scheduleFile;

QJsonArray trains(const QString &prefix)
{
    const char classes[] = {'E', 'E', 'B', 'B', 'K', 'K'};
    QJsonArray list;
    for (int t = 0; t < Trains; ++t) {
        QJsonArray offers;
        for (int o = 0; o < OffersPerTrain; ++o) {
            const int departure = 500 + t * 150 + o * 5; // hhmm, all before 21:00
            offers.append(QJsonObject{{"class", QString(QChar(classes[o]))},
                                      {"subclass", QString(QChar('A' + o))},
                                      {"seats", o == 5 ? 0 : 20 + t + o},
                                      {"adult_fare", 150000 + 5000 * t + 1000 * o},
                                      {"infant_fare", 75000},
                                      {"departure", QString::number(departure).rightJustified(4, '0')},
                                      {"arrival", QString::number(departure + 300).rightJustified(4, '0')}});
        }
        list.append(QJsonObject{{"name", prefix + QString::number(t)},
                                {"number", QString::number(100 + t)},
                                {"offers", offers}});
    }
    return list;
}

void sixtyOffersEachWay(QJsonObject &world)
{
    world.insert("train_schedules",
                 QJsonArray{QJsonObject{{"origin", "GMR"}, {"destination", "BD"},
                                        {"trains", trains("ARGO JADWAL ")}},
                            QJsonObject{{"origin", "BD"}, {"destination", "GMR"},
                                        {"trains", trains("PULANG JADWAL ")}}});
}

// The search as the screen sends it; the answer's field 62 names the file.
QByteArray searchAnswer()
{
    QByteArray raw;
    cashier->dm->SendInquiry(Payload, TrainProduct, Data120, QByteArray(), raw);
    return raw;
}

// A grid painted whole (frame, header, rows, scroll bar) at its size on the screen, after the
// rows' layout the event loop would run first.
void paintGrid(QTableWidget *Grid, QImage &Image)
{
    Grid->doItemsLayout();
    Grid->render(&Image);
}

// The outbound grid as the file leaves it, then the return grid in its place as the screen shows
// it once an outbound offer is chosen. (A hidden grid is not painted: rendering it lays the
// screen out as if it were shown.)
void paintGrids(QImage &Outbound, QImage &Return)
{
    paintGrid(screen->gridPergi, Outbound);
    screen->gridPergi->setVisible(false);
    screen->gridPulang->setVisible(true);
    paintGrid(screen->gridPulang, Return);
}

// The outbound grid shown again, and what the last paint posted (the layout, the window's
// repaint) done.
void showOutbound()
{
    screen->gridPulang->setVisible(false);
    screen->gridPergi->setVisible(true);
    QCoreApplication::sendPostedEvents();
}

// Everything the client does once the file is here, until the cashier sees the grids. Not
// inlined, so that a callgrind run can count it alone (--toggle-collect='*showAndPaint*').
[[gnu::noinline]] void showAndPaint(QImage &Outbound, QImage &Return)
{
    screen->ShowSchedule(scheduleFile);
    paintGrids(Outbound, Return);
}

QImage gridImage()
{
    return QImage(screen->gridPergi->size(), QImage::Format_ARGB32_Premultiplied);
}

void clearGrids()
{
    screen->buClearClick();
    showOutbound();
}

bool gridsFull()
{
    return screen->gridPergi->rowCount() == Trains * OffersPerTrain + 1 &&
           screen->gridPulang->rowCount() == Trains * OffersPerTrain + 1;
}

void BM_ShowSchedule(benchmark::State &state)
{
    QImage outbound = gridImage();
    QImage inbound = gridImage();
    for (auto _ : state) {
        state.PauseTiming();
        clearGrids();
        state.ResumeTiming();
        showAndPaint(outbound, inbound);
    }
    if (!gridsFull())
        state.SkipWithError("the grids do not hold 60 offers each way");
}
BENCHMARK(BM_ShowSchedule)->Unit(benchmark::kMillisecond);

// Of which: the file cut into trains and offers, the grids filled without a paint, and the
// paint of the filled grids.
void BM_ParseScheduleFile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseScheduleFile(scheduleFile, true));
}
BENCHMARK(BM_ParseScheduleFile)->Unit(benchmark::kMillisecond);

void BM_FillGrids(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearGrids();
        state.ResumeTiming();
        screen->ShowSchedule(scheduleFile);
    }
}
BENCHMARK(BM_FillGrids)->Unit(benchmark::kMillisecond);

void BM_PaintGrids(benchmark::State &state)
{
    clearGrids();
    screen->ShowSchedule(scheduleFile);
    QImage outbound = gridImage();
    QImage inbound = gridImage();
    for (auto _ : state) {
        state.PauseTiming();
        showOutbound();
        state.ResumeTiming();
        paintGrids(outbound, inbound);
    }
}
BENCHMARK(BM_PaintGrids)->Unit(benchmark::kMillisecond);

// The simulator writes the file for both directions and names it.
void BM_SimulatorRoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        if (testsupport::answerField(searchAnswer(), 39) != "00") {
            state.SkipWithError("the simulator refused the search");
            break;
        }
    }
}
BENCHMARK(BM_SimulatorRoundTrip)->Unit(benchmark::kMillisecond);

void BM_FtpFetch(benchmark::State &state)
{
    const QByteArray name = testsupport::answerField(searchAnswer(), 62).trimmed();
    for (auto _ : state) {
        QByteArray text;
        if (!cashier->dm->DownloadReportFile(name, text) || text != scheduleFile) {
            state.SkipWithError("the fetched file is not the schedule");
            break;
        }
    }
}
BENCHMARK(BM_FtpFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_trainschedule",
                     {.change = sixtyOffersEachWay, .entry = ServiceEntry::NewTrain}))
        return 1;
    cashier = &bench.fixture;
    testsupport::CashierFixture &fixture = bench.fixture;
    const QByteArray name = testsupport::answerField(searchAnswer(), 62).trimmed();
    if (name.isEmpty() || !fixture.dm->DownloadReportFile(name, scheduleFile) ||
        scheduleFile.count('|') != 2 * Trains * OffersPerTrain) {
        std::fprintf(stderr, "bench_trainschedule: no schedule file of 60 offers each way\n");
        return 1;
    }

    // The screen as a search leaves it just before the file is shown.
    auto form = std::make_unique<Tf_kaiBaru>();
    form->show();
    ResetTrainBooking();
    KeretaApi.Origin = QByteArray("GMR-GAMBIR");
    KeretaApi.Destination = QByteArray("BD-BANDUNG");
    KeretaApi.RoundTrip = true;
    KeretaApi.DepartDate = QDateTime(QDate(2024, 3, 16), QTime(0, 0));
    KeretaApi.ReturnDate = QDateTime(QDate(2024, 3, 17), QTime(0, 0));
    KeretaApi.Adults = 1;
    screen = form.get();
    // The screen at 1366 x 768, laid out; the hidden return grid takes the outbound grid's place
    // as it does when shown.
    screen->resize(1366, 768);
    QCoreApplication::processEvents();
    screen->gridPulang->setGeometry(screen->gridPergi->geometry());

    bench.run();
    const PerIterationReporter &reporter = bench.reporter;

    const auto client = reporter.perIteration.find("BM_ShowSchedule");
    const auto trip = reporter.perIteration.find("BM_SimulatorRoundTrip");
    const auto fetch = reporter.perIteration.find("BM_FtpFetch");
    if (client != reporter.perIteration.end() && trip != reporter.perIteration.end() &&
        fetch != reporter.perIteration.end()) {
        const double whole = client->second + trip->second + fetch->second;
        std::printf("60 offers each way: grids %.2f ms, search round trip %.2f ms, FTP fetch "
                    "%.2f ms, client's share %.0f%%\n",
                    client->second, trip->second, fetch->second, 100.0 * client->second / whole);
    }

    // With LOKET_SCREENSHOT set, the screen at 1366 x 768 with the schedule shown and a row
    // selected goes to that file, and with the return grid in its place to the same name ending
    // in "-pulang.png": the grids' look, to compare before and after a change.
    const QString picture = qEnvironmentVariable("LOKET_SCREENSHOT");
    if (!picture.isEmpty()) {
        screen->buClearClick();
        screen->ShowSchedule(scheduleFile);
        screen->gridPergi->selectRow(2);
        QCoreApplication::processEvents();
        const QPixmap shown = screen->grab();
        QString returnPicture = picture;
        if (returnPicture.endsWith(QLatin1String(".png")))
            returnPicture.chop(4);
        returnPicture += QLatin1String("-pulang.png");
        screen->gridPergi->setVisible(false);
        screen->gridPulang->setVisible(true);
        screen->gridPulang->selectRow(3);
        QCoreApplication::processEvents();
        const QPixmap returnShown = screen->grab();
        if (!shown.save(picture) || !returnShown.save(returnPicture))
            std::fprintf(stderr, "bench_trainschedule: could not write %s\n", qPrintable(picture));
    }
    screen = nullptr;
    return 0;
}
