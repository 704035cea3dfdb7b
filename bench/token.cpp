// One token purchase on the prepaid screen (inquiry, payment, receipt to a "file:" printer,
// balance refresh), driven by the cashier's Enter keys, against loket-sim, started here by the
// cashier fixture, next to the same three requests sent as raw frames over loopback. The last
// lines give the client's own share of the purchase: what is left when the round trips are
// taken off.

#include "billers/u_plnprepaidvx.h"

#include "shell/shellStyle.h"

#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "common/dialogHook.h"
#include "common/uReceipt.h"
#include "common/uSharedState.h"

#include "vkunit/vkRupiahEdit.h"

#include "transaction/paymentJournal.h"

#include "platform/uProgramClock.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"
#include "cashierInput.h"
#include "clientParts.h"
#include "rawReplay.h"
#include "runShare.h"
#include "screenBench.h"
#include "tokenSale.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>

namespace
{

constexpr char Meter[] = "14012345678";
constexpr char World[] = R"({
  "payment_points": [{"id": "LKT00001", "partner_code": "MITRA01", "balance": 900000000000,
                      "terminal_id": "LKT00101",
                      "cashiers": [{"id": "KASIR01", "password": "kasir123"}]}],
  "bills": [{"product": "100302", "unique_numbers": ["532100000001", "14012345678"],
             "name": "AGUS SETIAWAN", "admin_fee": 2500, "reference1": "REF1",
             "reference2": "R1M|1300", "repeatable": true, "tariff": "R1M/1300 VA"}]
})";

// The frames of the last count requests, as the client sent them, with their ports.
QList<std::pair<quint16, QByteArray>> lastFrames(const SimFixture &sim, int count)
{
    const QList<QJsonObject> all = sim.requests();
    QList<std::pair<quint16, QByteArray>> frames;
    for (qsizetype i = std::max<qsizetype>(0, all.size() - count); i < all.size(); ++i)
        frames.append({quint16(all[i].value("port").toInt()), SimFixture::rawBytes(all[i])});
    return frames;
}

MainThreadCpu purchaseCpu;

testsupport::CashierFixture *cashier = nullptr;
TF_plnprepaidvx *screen = nullptr;
AnswerAll *answers = nullptr;

bool purchase()
{
    // A second on for each purchase, as at a counter: the clock standing still would give every
    // journal of the run the same instant, and each new one would look for a free name past all
    // those before it.
    static int purchases = 0;
    SetProgramClockForTest(testsupport::FixedNow.addSecs(++purchases));
    return buyToken(*screen, *answers, Meter);
}

void BM_TokenPurchase(benchmark::State &state)
{
    for (auto _ : state) {
        const bool bought = purchaseCpu.measure(purchase);
        if (!bought) {
            state.SkipWithError("the purchase did not go through");
            break;
        }
    }
}
BENCHMARK(BM_TokenPurchase)->Unit(benchmark::kMillisecond);

// The inquiry, payment and balance frames of one purchase, replayed as they were sent.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    purchase();
    const QList<std::pair<quint16, QByteArray>> frames = lastFrames(*cashier->sim, 3);
    if (frames.size() != 3) {
        state.SkipWithError("no request log");
        return;
    }
    for (auto _ : state) {
        if (!replayAll(frames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
    }
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

// Two parts of the client's own time, for the breakdown: the receipt of a purchase laid out and
// written to the "file:" printer, and field 56 of one request.
void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    const QByteArray text =
        "CNSTRUK PEMBELIAN LISTRIK PRABAYAR|LFNO METER     : 14012345678|LFIDPEL        : "
        "532100000001|LFNAMA         : AGUS SETIAWAN|LFTARIF/DAYA   : R1M/1300 VA|LFNOMINAL      "
        ": Rp 50.000|LFADMIN BANK   : Rp 2.500|LFTOTAL BAYAR  : Rp 52.500|CBSTROOM/TOKEN : 1234 "
        "5678 9012 3456 7890|[*-*]LFNO METER : 14012345678|LFTOTAL    : Rp 52.500|";
    benchReceiptToFilePrinter(state, text);
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

void BM_TerminalFingerprint(benchmark::State &state)
{
    benchTerminalFingerprint(state);
}
BENCHMARK(BM_TerminalFingerprint)->Unit(benchmark::kMillisecond);

// What is read of the day's journals before each payment, with range(0) payments already made
// today, in a month folder that also holds twenty earlier days of as many.
void BM_HeldToday(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/logging/");
    const QDateTime today(QDate(2026, 12, 21), QTime(7, 0));
    QDateTime now = today;
    PaymentUnit unit;
    unit.number = 1;
    unit.key = {"100302", "14012345678"};
    unit.amount = 52500;
    QString model;
    {
        PaymentJournal journal(root, [&now] { return now; });
        UnitResult paid;
        paid.state = UnitState::Paid;
        paid.reference = "0REF000000000001";
        if (!journal.begin("KASIR01", "LKT00001", "LKT00101", 0, {unit}) ||
            !journal.record(1, paid)) {
            state.SkipWithError("no journal");
            return;
        }
        model = journal.path();
    }
    model.replace(QStringLiteral(".open"), QStringLiteral(".log"));
    const QString folder = PaymentJournal::monthFolder(root, today.date());
    for (int day = 0; day <= 20; ++day) {
        for (int i = 0; i < state.range(0); ++i) {
            const QDateTime at = today.addDays(-day).addSecs(60 * (i + 1));
            const QString name = QStringLiteral("payment_journal_") +
                                 at.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")) +
                                 QStringLiteral(".log");
            if (!QFile::copy(model, folder + u'/' + name)) {
                state.SkipWithError("no copy");
                return;
            }
        }
    }
    const PaymentUnitKey other{"100302", "14099999999"};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PaymentJournal::heldToday(root, today.date(), other, SameDayRule::AfterKnown));
}
BENCHMARK(BM_HeldToday)->Arg(20)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    // The program's own style, as start-up sets it.
    InstallShellStyle();
    // The busy window start-up makes, shown around the exchanges as a cashier gets it.
    TF_ProsesThread busyWindow;
    F_ProsesThread = &busyWindow;

    // A private home, loket-sim (LOKET_SIM, else beside this program's build tree), a "file:"
    // printer and the cashier logged in on the token screen's entry.
    if (!bench.start("bench_token", {.world = QJsonDocument::fromJson(World).object(),
                                     .entry = ServiceEntry::ElectricityPrepaid}))
        return 1;
    cashier = &bench.fixture;
    AnswerAll hook;
    answers = &hook;
    bench.answerWith(&hook);

    MenuItemTag = 1;
    TF_plnprepaidvx form;
    form.show();
    screen = &form;

    bench.run();
    const PerIterationReporter &reporter = bench.reporter;
    F_ProsesThread = nullptr;

    if (purchaseCpu.runs > 0) {
        const double user = purchaseCpu.userPerRun();
        const double kernel = purchaseCpu.kernelPerRun();
        std::printf(
            "main thread's CPU per purchase: %.2f ms in user space, %.2f ms in the kernel\n", user,
            kernel);
    }
    const auto whole = reporter.perIteration.find("BM_TokenPurchase");
    const auto trips = reporter.perIteration.find("BM_SimulatorRoundTrips");
    if (whole != reporter.perIteration.end() && trips != reporter.perIteration.end() &&
        whole->second > 0) {
        const double own = whole->second - trips->second;
        std::printf("purchase %.3f ms, round trips %.3f ms, client's own %.3f ms (%.0f%%)\n",
                    whole->second, trips->second, own, 100.0 * own / whole->second);
        // Three requests carry a fingerprint, one receipt is printed.
        const auto receipt = reporter.perIteration.find("BM_ReceiptToFilePrinter");
        const auto fingerprint = reporter.perIteration.find("BM_TerminalFingerprint");
        if (receipt != reporter.perIteration.end() && fingerprint != reporter.perIteration.end())
            std::printf("of which receipt %.3f ms, 3 fingerprints %.3f ms\n", receipt->second,
                        3 * fingerprint->second);
    }
    return 0;
}
