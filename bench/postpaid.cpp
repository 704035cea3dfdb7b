// One payment run on the electricity postpaid list screen: 50 customers, each with two follow-up
// sheets (150 transaction exchanges and one balance refresh), every receipt to a "file:"
// printer, against loket-sim started here by the cashier fixture; next to the same 151 frames
// replayed as raw frames over loopback, each on its own connection, to a fresh simulator of the
// same world (its signature checks relaxed: the frames carry the first simulator's session).
// The last lines give the client's own share of the run and its time per request by part.

#include "billers/u_plnPostpaidVX.h"

#include "common/dialogHook.h"
#include "host/u_ProsesThread.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"
#include "listScreen.h"
#include "runShare.h"
#include "screenBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Customers = 50;
constexpr int Sheets = 3; // the payment's own receipt and two follow-up sheets
constexpr int Exchanges = Customers * Sheets + 1;

QByteArray customer(int i)
{
    return "5300000" + QByteArray::number(10000 + i);
}

// Fifty bills that never become paid, so that every run pays them again.
QJsonObject world()
{
    QJsonArray bills;
    for (int i = 0; i < Customers; ++i) {
        bills.append(QJsonObject{{"product", "100301"},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(customer(i))}},
                                 {"name", QStringLiteral("PELANGGAN %1").arg(i)},
                                 {"amount", 97500 + i},
                                 {"admin_fee", 2500},
                                 {"reference1", "REF1"},
                                 {"reference2", "R1|900|3"},
                                 {"periods", "JAN24, FEB24, MAR24"},
                                 {"sheets", Sheets},
                                 {"repeatable", true}});
    }
    return QJsonObject{{"payment_points", QJsonArray{benchPoint()}}, {"bills", bills}};
}

// One of the run's receipts, for the breakdown.
constexpr char Receipt[] =
    "CNSTRUK PEMBAYARAN LEMBAR 2/3|IDPEL       : 530000010000|NAMA        : PELANGGAN 0|"
    "REF         : 700000000001|[*-*]IDPEL : 530000010000|LEMBAR : 2/3|";

MainThreadCpu runCpu;

testsupport::CashierFixture *cashier = nullptr;
Tf_pln_postpaidvx *screen = nullptr;
AnswerAll *answers = nullptr;

bool fillList()
{
    nextDay();
    for (int i = 0; i < Customers; ++i) {
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnInqPostpaid->click();
    }
    return screen->list().size() == Customers;
}

// The run as the cashier starts it, by the button: the screen's handler runs in its handler
// scope. The confirmation and "TRANSAKSI SELESAI", nothing else.
bool payRun()
{
    const int before = answers->boxes;
    screen->txtBayar->SetNumerik(currencyFromRupiah(screen->list().total()));
    screen->btnBayar->click();
    return answers->boxes - before == 2 && screen->lastRun() &&
           screen->lastRun()->sent == Customers;
}

void BM_PostpaidRun(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const bool filled = fillList();
        state.ResumeTiming();
        const bool paid = runCpu.measure([filled] { return filled && payRun(); });
        if (!paid) {
            state.SkipWithError("the run did not go through");
            break;
        }
    }
}
BENCHMARK(BM_PostpaidRun)->Unit(benchmark::kMillisecond);

// The run's frames (payments, sheets, balance), replayed to a fresh simulator.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    if (!fillList() || !payRun()) {
        state.SkipWithError("the run did not go through");
        return;
    }
    const QList<QJsonObject> all = cashier->sim->requests();
    benchReplay(state, world(), all.mid(std::max<qsizetype>(0, all.size() - Exchanges)),
                Exchanges);
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    // The busy window around the exchanges, as a cashier gets it.
    F_ProsesThread = new TF_ProsesThread();

    if (!bench.start("bench_postpaid",
                     {.world = world(), .entry = ServiceEntry::ElectricityPostpaid}))
        return 1;
    cashier = &bench.fixture;
    AnswerAll hook;
    answers = &hook;
    bench.answerWith(&hook);

    Tf_pln_postpaidvx form;
    form.show();
    screen = &form;

    registerClientParts(Receipt,
                        PaymentUnit{1, {"100301", customer(0)}, {}, {}, {0}, 100000, {}});
    bench.run();
    const PerIterationReporter &reporter = bench.reporter;

    if (runCpu.runs > 0) {
        const double user = runCpu.userPerRun(), kernel = runCpu.kernelPerRun();
        std::printf("main thread's CPU per run: %.1f ms in user space, %.1f ms in the kernel "
                    "(%.0f%%)\n",
                    user, kernel, user + kernel > 0 ? 100 * kernel / (user + kernel) : 0.0);
    }
    if (const auto share = clientShare(reporter, "BM_PostpaidRun")) {
        printClientShare(*share);
        // Every payment and sheet prints a receipt; a payment's later lines are its outcome, the
        // receipt, each sheet and the end of its completion.
        printClientParts(reporter, *share,
                         {.each = "request", .exchanges = Exchanges, .receipts = Exchanges - 1,
                          .payments = Customers, .laterLines = 1 + Sheets + 1, .goalPercent = 0});
    }
    return 0;
}
