// One whole run on the water screen: 20 customers of the two water companies (entries 5 and 6),
// each with three pages of three periods and three receipt sheets, fetched into the list (60
// inquiries) and paid in one run from the cash field (20 payments, 40 sheets, and the balance
// after each of the 60 printed sheets), every receipt to a "file:" printer, against loket-sim
// started here by the cashier fixture; next to the same 180 frames replayed as raw frames over
// loopback, each on its own connection, to a fresh simulator of the same world (its signature
// checks relaxed: the frames carry the first simulator's session). The last lines give the
// client's own share and its time per exchange by part.

#include "billers/u_pdam.h"

#include "common/uSharedState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

#include "cashierBench.h"
#include "listScreen.h"
#include "runShare.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Customers = 20;
constexpr int Pages = 3;
constexpr int Sheets = 3;
constexpr int Inquiries = Customers * Pages;
constexpr int Payments = Customers;
constexpr int FollowUps = Customers * (Sheets - 1);
constexpr int Refreshes = Customers * Sheets; // one after every printed sheet
constexpr int Exchanges = Inquiries + Payments + FollowUps + Refreshes;
const char *const Companies[] = {"400411", "400431"};

QByteArray customer(int i)
{
    return "3300" + QByteArray::number(10000 + i);
}

QByteArray companyOf(int i)
{
    return Companies[i % 2];
}

// Twenty bills that never become paid, so that every run pays them again.
QJsonObject world()
{
    const QStringList months{"JAN24", "FEB24", "MAR24", "APR24", "MEI24",
                             "JUN24", "JUL24", "AGU24", "SEP24"};
    QJsonArray bills;
    for (int i = 0; i < Customers; ++i) {
        QJsonArray periods;
        for (int p = 0; p < Pages * 3; ++p)
            periods.append(QJsonObject{{"period", months[p]}, {"bill", 40000 + 100 * p + i},
                                       {"penalty", p % 3 == 0 ? 2000 : 0}});
        bills.append(QJsonObject{{"product", QString::fromLatin1(companyOf(i))},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(customer(i))}},
                                 {"name", QStringLiteral("PELANGGAN %1").arg(i)},
                                 {"admin_fee", 2500},
                                 {"reference1", ""},
                                 {"reference2", ""},
                                 {"page_size", 3},
                                 {"periods", periods},
                                 {"sheets", Sheets},
                                 {"repeatable", true}});
    }
    QJsonObject point = benchPoint();
    point.insert("product_masks", "1#11#1#1#1#1");
    return QJsonObject{
        {"payment_points", QJsonArray{point}},
        {"catalogues",
         QJsonObject{{"616", QJsonObject{{"file", "LIST616.txt"},
                                         {"text", "PDAM KOTA BOGOR|400411#PDAM KAB BANDUNG|400431#CHK"}}}}},
        {"bills", bills}};
}

// One of the run's receipts, for the breakdown.
constexpr char Receipt[] =
    "CNSTRUK PEMBAYARAN PDAM|IDPEL       : 330010000|NAMA        : "
    "PELANGGAN 0|BL/TH       : JAN24,FEB24,MAR24,APR24,MEI24,JUN24,JUL24,"
    "AGU24,SEP24|ADMIN       : Rp. 7.500|TOTAL BAYAR : Rp. 380.000|"
    "REF         : 700000000001|IDPEL : 330010000|TOTAL : Rp. 380.000|";

testsupport::CashierFixture *cashier = nullptr;
Tf_pdam *screen = nullptr;
ConfirmAll *answers = nullptr;
double fillMs = 0; // the last run's inquiries

bool fillList()
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Customers; ++i) {
        chooseProduct(*screen, companyOf(i));
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnProses->click();
    }
    fillMs = double(clock.nsecsElapsed()) / 1e6;
    return screen->list().size() == Customers * Pages * 3 && screen->list().units().size() == Customers;
}

// The run from the cash field: the change, then "Cetak Rekening ?" and "TRANSAKSI SELESAI".
bool payRun()
{
    const int boxes = answers->boxes;
    const int dialogs = answers->dialogs;
    screen->txtBayar->SetNumerik(currencyFromRupiah(screen->list().total()));
    pressEnter(screen->txtBayar);
    pressEnter(screen->txtBayar);
    return answers->boxes - boxes == 1 && answers->dialogs - dialogs == 1 && screen->lastRun() &&
           screen->lastRun()->sent == Customers;
}

bool wholeRun()
{
    nextDay();
    return fillList() && payRun();
}

void BM_WaterRun(benchmark::State &state)
{
    double fills = 0;
    for (auto _ : state) {
        if (!wholeRun()) {
            state.SkipWithError("the run did not go through");
            break;
        }
        fills += fillMs;
    }
    state.counters["inquiries_ms"] =
        benchmark::Counter(fills, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WaterRun)->Unit(benchmark::kMillisecond);

// The run's frames (pages, payments, sheets and balance refreshes), replayed to a fresh
// simulator.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    const int mark = int(cashier->sim->requests().size());
    if (!wholeRun()) {
        state.SkipWithError("the run did not go through");
        return;
    }
    benchReplay(state, world(), cashier->sim->requests().mid(mark), Exchanges, {5, 6},
                "the requests did not go to both water hosts");
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_water", {.world = world(), .entry = ServiceEntry::WaterLow}))
        return 1;
    cashier = &bench.fixture;
    ConfirmAll hook;
    answers = &hook;
    bench.answerWith(&hook);
    PdamMask = "11";

    Tf_pdam form;
    form.show();
    screen = &form;

    registerClientParts(Receipt,
                        PaymentUnit{1, {"400411", customer(0)}, {}, {}, {0}, 380000, {}});
    bench.run();

    if (const auto share = clientShare(bench.reporter, "BM_WaterRun")) {
        printClientShare(*share, "the last run's inquiries " +
                                     QByteArray::number(fillMs, 'f', 3).toStdString() + " ms");
        // A payment's later lines: its outcome, one per printed sheet, the end of its completion.
        printClientParts(bench.reporter, *share,
                         {.each = "exchange", .exchanges = Exchanges,
                          .receipts = Customers * Sheets, .payments = Customers,
                          .laterLines = 1 + Sheets + 1, .goalPercent = 10});
    }
    return 0;
}
