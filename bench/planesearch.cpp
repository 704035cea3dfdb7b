// The plane search on its screen against loket-sim started here by the cashier fixture, a world
// of its own: one way with 60 offers (one poll each: the simulator marks the end on the last
// offer), and a round trip with 30 offers each way, its return grid filtered and its summary
// built; each next
// to the same frames replayed raw over loopback to a fresh simulator (its signature checks
// relaxed: the frames carry the first simulator's session). A 1 ms timer measures the longest
// stretch the GUI thread stays away from its event loop during a search. The parts of the
// client's own time per poll follow: packing a poll, unpacking its answer, reading the offer
// and adding its row with the columns fitted.

#include "travel/u_pesawat.h"

#include "host/classIsoZUV.h"

#include "common/dialogHook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "rawReplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace
{

constexpr int OneWayOffers = 60;
constexpr int LegOffers = 30;

QJsonObject flight(const char *From, const char *To, int I)
{
    return QJsonObject{{"origin", From},
                       {"destination", To},
                       {"airline", I % 2 ? "GA" : "JT"},
                       {"flight", QString("F-%1").arg(I + 1)},
                       {"departure", QString("%1:%2").arg(5 + I % 15, 2, 10, QChar('0')).arg(I % 60, 2, 10, QChar('0'))},
                       {"arrival", QString("%1:45").arg(7 + I % 15, 2, 10, QChar('0'))},
                       {"fare", 450000 + 5000 * I},
                       {"admin", 10000},
                       {"pair", QString("P%1").arg(I % 5)}};
}

QJsonObject world()
{
    QJsonArray flights;
    for (int i = 0; i < OneWayOffers; ++i)
        flights.append(flight("CGK", "DPS", i));
    for (int i = 0; i < LegOffers; ++i) {
        flights.append(flight("CGK", "SUB", i));
        flights.append(flight("SUB", "CGK", i));
    }
    return QJsonObject{
        {"payment_points",
         QJsonArray{QJsonObject{
             {"id", "LKT00001"},
             {"partner_code", "MITRA01"},
             {"balance", 900000000.0},
             {"terminal_id", "LKT00101"},
             {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}}}}},
        {"flights", flights}};
}

class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &) override { return MessageButton::OK; }
    DialogAnswer standardDialog(const DialogRequest &) override { return {QMessageBox::Ok, {}}; }
};

testsupport::CashierFixture *cashier = nullptr;
Tf_pesawat *screen = nullptr;
double longestAwayMs = 0;

// One search to its end; the longest gap between two ticks of a 1 ms timer is kept.
bool runSearch(const QString &Destination, bool RoundTrip, int Offers)
{
    screen->cbbAsal->setCurrentIndex(screen->cbbAsal->findText("Jakarta - Cengkareng - CGK"));
    screen->cbbTujuan->setCurrentIndex(screen->cbbTujuan->findText(Destination));
    screen->chkPulang->setChecked(RoundTrip);
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestAwayMs = std::max(longestAwayMs, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    tick.start(1);
    screen->btnCekJadwal->click();
    // The search runs in this loop's turns, as it does in the program's own.
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!screen->searching())
            loop.quit();
    });
    done.start(1);
    loop.exec();
    tick.stop();
    const qsizetype shown = RoundTrip ? screen->outboundOffers().size() + screen->returnOffers().size()
                                      : screen->oneWayOffers().size();
    return shown == Offers && (!RoundTrip || screen->summary().size() == 2);
}

void BM_OneWaySearch(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runSearch("Bali,Denpasar - DPS", false, OneWayOffers)) {
            state.SkipWithError("the search did not bring every offer");
            break;
        }
    }
}
BENCHMARK(BM_OneWaySearch)->Unit(benchmark::kMillisecond);

void BM_RoundTripSearch(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runSearch("Surabaya - SUB", true, 2 * LegOffers)) {
            state.SkipWithError("the search did not bring every offer");
            break;
        }
    }
}
BENCHMARK(BM_RoundTripSearch)->Unit(benchmark::kMillisecond);

// The polls of one search, replayed to a fresh simulator.
void replay(benchmark::State &state, const QString &Destination, bool RoundTrip, int Offers)
{
    const int mark = cashier->mark();
    if (!runSearch(Destination, RoundTrip, Offers)) {
        state.SkipWithError("the search did not bring every offer");
        return;
    }
    const QList<QJsonObject> polls = cashier->transactions("370000", mark);
    QJsonObject relaxed = world();
    relaxed.insert("check_auth", false);
    SimFixture fresh;
    if (polls.isEmpty() || !fresh.startWithWorld(relaxed)) {
        state.SkipWithError("no request log or no second simulator");
        return;
    }
    ReplayFrames frames;
    for (const QJsonObject &poll : polls)
        frames.append({fresh.entryPort(26), SimFixture::rawBytes(poll)});
    state.counters["polls"] = double(frames.size());
    for (auto _ : state) {
        if (!replayAll(frames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
    }
}

void BM_OneWayReplay(benchmark::State &state)
{
    replay(state, "Bali,Denpasar - DPS", false, OneWayOffers);
}
BENCHMARK(BM_OneWayReplay)->Unit(benchmark::kMillisecond);

void BM_RoundTripReplay(benchmark::State &state)
{
    replay(state, "Surabaya - SUB", true, 2 * LegOffers);
}
BENCHMARK(BM_RoundTripReplay)->Unit(benchmark::kMillisecond);

// --- Parts of one poll -----------------------------------------------------------------------

const QByteArray Offer = "CGK|DPS|1|7|P1|0|0|GA-402|GA|Garuda|2024-03-18 06:00|2024-03-18 08:55|Y|"
                         "0|0|1260000|10000";

QByteArray answerBody()
{
    TIsoZUV m;
    for (const auto &[n, v] : std::initializer_list<std::pair<int, QByteArray>>{
             {2, "00"}, {3, "370000"}, {7, "0315102030"}, {11, "151020"}, {12, "102030"},
             {13, "0315"}, {18, "5111"}, {32, "MITRA01"}, {35, "KASIR01"}, {37, "000000000000"},
             {39, "00"}, {41, "LKT00101"}, {42, "LKT00001"},
             {48, "3073210CGKDPS1001803202400000000GA001"}, {62, Offer}, {92, "00"},
             {120, "000001000"}})
        m.SetBit(n, v);
    return m.Pack(0, "0210").mid(2);
}

void BM_PackPoll(benchmark::State &state)
{
    const QByteArray body = answerBody();
    for (auto _ : state) {
        TIsoZUV m;
        m.Unpack(body);
        m.SetBit(3, "370000");
        m.SetBit(4, "0");
        m.SetBit(120, "000001000");
        benchmark::DoNotOptimize(m.Pack(1, "0200"));
    }
}
BENCHMARK(BM_PackPoll)->Unit(benchmark::kMicrosecond);

void BM_UnpackAnswer(benchmark::State &state)
{
    const QByteArray body = answerBody();
    for (auto _ : state) {
        const THostAnswer answer("XX" + body);
        benchmark::DoNotOptimize(answer.field(62));
    }
}
BENCHMARK(BM_UnpackAnswer)->Unit(benchmark::kMicrosecond);

void BM_ParseOffer(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseOffer(Offer));
}
BENCHMARK(BM_ParseOffer)->Unit(benchmark::kMicrosecond);

// One row added to a grid already holding 30, the columns fitted.
void BM_AddOfferRow(benchmark::State &state)
{
    const PlaneOffer offer{ParseOffer(Offer).first(), answerBody()};
    for (auto _ : state) {
        state.PauseTiming();
        screen->btnClearClick();
        for (int i = 0; i < 30; ++i)
            screen->AddOfferRow(Tf_pesawat::GridData, offer);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        screen->AddOfferRow(Tf_pesawat::GridData, offer);
    }
}
// The untimed refill is thirty times the timed row: a fixed count keeps the run short.
BENCHMARK(BM_AddOfferRow)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::CashierFixture fixture;
    if (!fixture.setUp(&app) || !fixture.start({.world = world(), .entry = ServiceEntry::Plane})) {
        std::fprintf(stderr, "bench_planesearch: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    setDialogHook(&hook);

    Tf_pesawat form;
    form.resize(1160, 700);
    form.show();
    screen = &form;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const int polls = int(reporter.counter("BM_OneWayReplay", "polls"));
    for (const auto &[search, trips, label] :
         {std::tuple{"BM_OneWaySearch", "BM_OneWayReplay", "one way, 60 offers"},
          std::tuple{"BM_RoundTripSearch", "BM_RoundTripReplay", "round trip, 30 + 30 offers"}}) {
        const double whole = reporter.time(search, 0);
        const double raw = reporter.time(trips, 0);
        const int n = int(reporter.counter(trips, "polls"));
        if (whole > 0 && raw > 0 && n > 0)
            std::printf("%s: search %.2f ms, %d polls replayed raw %.2f ms, client's own %.2f ms "
                        "(%.1f%% of the round trips; goal at most 20%%), per poll %.3f ms\n",
                        label, whole, n, raw, whole - raw, 100.0 * (whole - raw) / raw,
                        (whole - raw) / n);
    }
    std::printf("per poll: pack %.1f us, unpack %.1f us, ParseOffer %.1f us, AddOfferRow with "
                "columns fitted %.1f us (%d polls one way)\n",
                reporter.time("BM_PackPoll", 0), reporter.time("BM_UnpackAnswer", 0),
                reporter.time("BM_ParseOffer", 0), reporter.time("BM_AddOfferRow", 0), polls);
    std::printf("longest stretch away from the event loop during a search: %.2f ms (goal at "
                "most 50 ms)\n",
                longestAwayMs);
    return 0;
}
