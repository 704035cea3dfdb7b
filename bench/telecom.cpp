// One payment run on the telecom postpaid screen: 20 customers of two products (TELKOM on
// entry 4, TELKOMSEL HALO on entry 16), each paid on its own product's host and followed by a
// balance refresh (40 exchanges), every receipt to a "file:" printer, against loket-sim started
// here by the cashier fixture; next to the same 40 frames replayed as raw frames over loopback,
// each on its own connection, to a fresh simulator of the same world (its signature checks
// relaxed: the frames carry the first simulator's session). The last lines give the client's
// own share of the run and its time per request by part.

#include "billers/u_telkomunikasi.h"

#include "common/uSharedState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"
#include "listScreen.h"
#include "runShare.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Customers = 20;
constexpr int Exchanges = Customers * 2; // each payment and the balance after it
const char *const Products[] = {"520011", "520021"};

QByteArray customer(int i)
{
    return "08110" + QByteArray::number(10000 + i);
}

QByteArray productOf(int i)
{
    return Products[i % 2];
}

// Twenty bills of two products that never become paid, so that every run pays them again.
QJsonObject world()
{
    QJsonArray bills;
    for (int i = 0; i < Customers; ++i) {
        bills.append(QJsonObject{{"product", QString::fromLatin1(productOf(i))},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(customer(i))}},
                                 {"name", QStringLiteral("PELANGGAN %1").arg(i)},
                                 {"amount", 97500 + i},
                                 {"admin_fee", 2500},
                                 {"reference1", "1"},
                                 {"repeatable", true}});
    }
    return QJsonObject{{"payment_points", QJsonArray{benchPoint()}}, {"bills", bills}};
}

// One of the run's receipts, for the breakdown.
constexpr char Receipt[] =
    "CNSTRUK PEMBAYARAN|IDPEL       : 0811010000|NAMA        : PELANGGAN 0|"
    "ADMIN       : Rp. 2.500|TOTAL BAYAR : Rp. 100.000|"
    "REF         : 700000000001|";

testsupport::CashierFixture *cashier = nullptr;
Tf_Telkomunikasi *screen = nullptr;
ConfirmAll *answers = nullptr;

bool fillList()
{
    nextDay();
    for (int i = 0; i < Customers; ++i) {
        chooseProduct(*screen, productOf(i));
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnProses->click();
    }
    return screen->list().size() == Customers;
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

void BM_TelecomRun(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const bool filled = fillList();
        state.ResumeTiming();
        if (!filled || !payRun()) {
            state.SkipWithError("the run did not go through");
            break;
        }
    }
}
BENCHMARK(BM_TelecomRun)->Unit(benchmark::kMillisecond);

// The run's frames (payments and balance refreshes), replayed to a fresh simulator.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    if (!fillList() || !payRun()) {
        state.SkipWithError("the run did not go through");
        return;
    }
    const QList<QJsonObject> all = cashier->sim->requests();
    benchReplay(state, world(), all.mid(std::max<qsizetype>(0, all.size() - Exchanges)), Exchanges,
                {4, 16}, "the payments did not go to both products' hosts");
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_telecom", {.world = world(), .entry = ServiceEntry::Telecom}))
        return 1;
    cashier = &bench.fixture;
    ConfirmAll hook;
    answers = &hook;
    bench.answerWith(&hook);
    TelecomMask = "111111";

    Tf_Telkomunikasi form;
    form.show();
    screen = &form;

    registerClientParts(Receipt,
                        PaymentUnit{1, {"520011", customer(0)}, {}, {}, {0}, 100000, {}});
    bench.run();

    if (const auto share = clientShare(bench.reporter, "BM_TelecomRun")) {
        printClientShare(*share);
        // A payment's later lines: its outcome, the receipt, the end of its completion.
        printClientParts(bench.reporter, *share,
                         {.each = "request", .exchanges = Exchanges, .receipts = Customers,
                          .payments = Customers, .laterLines = 3, .goalPercent = 10});
    }
    return 0;
}
