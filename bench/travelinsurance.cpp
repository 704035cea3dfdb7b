// The insurance add-on after a paid ticket: four purchases of product 900011 on the insurance
// host, each journaled before it leaves and its receipt printed to a "file:" printer, against
// loket-sim started here by the cashier fixture; beside the same four frames replayed raw over
// loopback to a fresh simulator of the same world (its signature checks relaxed). The last
// lines give the client's own share beyond the one disk sync per purchase, and its parts.

#include "travel/u_asuransiConfirm.h"

#include "shell/productForm.h"

#include "transaction/paymentJournal.h"

#include "host/serviceEntries.h"
#include "host/uHostAuth.h"

#include "common/dialogHook.h"
#include "common/uLoginState.h"
#include "common/uReceipt.h"
#include "common/uTravelState.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "benchPoint.h"
#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"
#include "journalRecord.h"
#include "replayBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Purchases = 4;

QByteArray entries()
{
    QByteArray all;
    for (int i = 0; i < Purchases; ++i)
        all += insuranceEntry({"PENUMPANG " + QByteArray::number(i), "320101010190000" +
                               QByteArray::number(i), QDate(1990, 5, 1), QDate(2024, 3, 17),
                               "0812345678", "BD-BANDUNG", "08:00"});
    return all;
}

QJsonObject world()
{
    QJsonObject point = benchPoint();
    point.insert("insurance_value", "10000");
    return QJsonObject{{"payment_points", QJsonArray{point}}};
}

class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &) override
    {
        ++boxes;
        return MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override { return {QMessageBox::Ok, {}}; }
    int boxes = 0;
};

class PayingForm : public TProductForm
{
};

testsupport::CashierFixture *cashier = nullptr;
PayingForm *screen = nullptr;
AnswerAll *answers = nullptr;

// The simulator's request log is read outside the timed runs: it grows with every purchase.
int requestsSent()
{
    return int(cashier->sim->requests().size());
}

bool buyAll()
{
    InsuredPassengers = entries();
    // A booking of its own each time: the day's journal holds the policies of the last one.
    static int booking = 0;
    TravelBookingCode = "KAI24031500" + QByteArray::number(++booking).rightJustified(4, '0');
    buyTravelInsurance(screen, NewerTrainInsurance);
    return answers->boxes == 0;
}

void BM_FourPurchases(benchmark::State &state)
{
    const int before = requestsSent();
    for (auto _ : state) {
        if (!buyAll()) {
            state.SkipWithError("the purchases did not go through");
            return;
        }
    }
    if (requestsSent() - before != int(state.iterations()) * Purchases)
        state.SkipWithError("not every purchase reached the host");
}
BENCHMARK(BM_FourPurchases)->Unit(benchmark::kMillisecond);

void BM_SimulatorRoundTrips(benchmark::State &state)
{
    const int before = requestsSent();
    if (!buyAll() || requestsSent() - before != Purchases) {
        state.SkipWithError("the purchases did not go through");
        return;
    }
    const QList<QJsonObject> all = cashier->sim->requests();
    benchReplay(state, world(), all.mid(all.size() - Purchases));
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    const QByteArray text = "CNPOLIS ASURANSI PERJALANAN|LFKODE BOOKING  : KAI240315000001|"
                            "LFNAMA          : PENUMPANG 1|LFNO POLIS      : 700000000001|";
    for (auto _ : state) {
        if (!PrintReceipt(text, "ASLI", "151020", "700000000001", false)) {
            state.SkipWithError("the receipt did not print");
            break;
        }
    }
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

void BM_JournalRecord(benchmark::State &state, UnitState what)
{
    benchJournalRecord(state, PaymentUnit{1, {"900011", "KAI240315000001/1"}, {}, {}, {0}, 10000, {}}, what);
}
BENCHMARK_CAPTURE(BM_JournalRecord, Sent, UnitState::Sent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JournalRecord, Answered, UnitState::Paid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_travelinsurance", {.world = world(), .entry = ServiceEntry::NewTrain}))
        return 1;
    cashier = &bench.fixture;
    InsuranceValue = currencyFromRupiah(10000); // the point's, as the login sets it
    AnswerAll hook;
    answers = &hook;
    bench.answerWith(&hook);
    PayingForm form;
    form.show();
    screen = &form;

    bench.run();
    const PerIterationReporter &reporter = bench.reporter;

    const auto find = [&](const char *name) {
        const auto it = reporter.perIteration.find(name);
        return it == reporter.perIteration.end() ? -1.0 : it->second;
    };
    const double whole = find("BM_FourPurchases");
    const double trips = find("BM_SimulatorRoundTrips");
    const double sent = find("BM_JournalRecord/Sent");
    const double answered = find("BM_JournalRecord/Answered");
    const double receipt = find("BM_ReceiptToFilePrinter");
    if (whole > 0 && trips > 0 && sent >= 0 && answered >= 0 && receipt >= 0) {
        // Per purchase: the "sent" line forced to the disk, then its outcome and its receipt.
        const double syncs = sent * Purchases;
        const double own = whole - trips;
        std::printf("four purchases %.3f ms, round trips %.3f ms, client's own %.3f ms\n", whole,
                    trips, own);
        std::printf("beyond the %d disk syncs (%.3f ms): %.3f ms, %.1f%% of the round trips\n",
                    Purchases, syncs, own - syncs, 100.0 * (own - syncs) / trips);
        std::printf("per purchase: journal %.3f ms, receipt %.3f ms, the rest %.3f ms\n",
                    sent + 2 * answered, receipt,
                    own / Purchases - sent - 2 * answered - receipt);
    }
    return 0;
}
