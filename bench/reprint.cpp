// A customer with 100 payments on one day, found and printed again on the reprint screen: the
// lookup (the count and 100 records, 101 "502" exchanges) and the 100 copies to a "file:"
// printer, against loket-sim started here by the cashier fixture on a world of its own; next to
// the lookup's 101 frames replayed raw over loopback, each on its own connection, to a fresh
// simulator of the same world (its signature checks relaxed: the frames carry the first
// simulator's session). The last lines give the client's own share and its time per record by
// part: exchange, unpacking, grid and print.

#include "shell/dmPorts.h"
#include "shell/u_cekpelunasan.h"

#include "common/dialogHook.h"
#include "host/adminCodes.h"
#include "host/u_DM.h"
#include "transaction/transactionCore.h"

#include <QApplication>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonObject>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "rawReplay.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// The world, the row check in lookup() and the per-record division in main all use this number, so
// a change here keeps them in step. The literals of 100 in the file's texts do not follow it.
constexpr int Records = 100;
constexpr int Exchanges = Records + 1;
const QByteArray Customer = "990011223344";
const QDate Day = testsupport::FixedNow.date();

// Fixed-width text, 171 bytes in all: 7 + 20 (customer) + 2 + 8 (day) + 6 + 30 (name) + 12
// (amount) + 12 + 64 blanks + 10. Each part is padded to its width, so a longer name or customer
// would shift everything after it. Record 1 carries "PELANGGAN 1" padded to 30 and the amount
// 000000100001.
QByteArray privateData(int i)
{
    return "4000110" + Customer.leftJustified(20) + "00" + Day.toString("ddMMyyyy").toLatin1() +
           "102030" + ("PELANGGAN " + QByteArray::number(i)).leftJustified(30) +
           QByteArray::number(100000 + i).rightJustified(12, '0') + "000000002500" +
           QByteArray(64, ' ') + "0000000001";
}

QJsonObject paidRecord(int i)
{
    const QByteArray n = QByteArray::number(i);
    // The amount in field 48 plus its 2500: for record 1, 100001 + 2500 gives 000000102501. The
    // amount differs per record, while the receipt texts below show the same total on every copy.
    return {{"4", QString::fromLatin1(QByteArray::number(102500 + i).rightJustified(12, '0'))},
            {"11", QString::fromLatin1(n.rightJustified(6, '0'))},
            {"37", QString::fromLatin1("2403150" + n.rightJustified(5, '0'))},
            {"39", "00"},
            {"48", QString::fromLatin1(privateData(i))},
            {"62", QString::fromLatin1("CNSTRUK PEMBAYARAN AIR|LFIDPEL       : " + Customer +
                                       "|LFNAMA        : PELANGGAN " + n +
                                       "|LFADMIN       : Rp. 2.500|LFTOTAL BAYAR : Rp. 102.500|")},
            {"63", QString::fromLatin1("LFIDPEL : " + Customer + "|LFTOTAL : Rp. 102.500|")},
            {"102", "1"}};
}

// The records are filed under Day, which comes from the same FixedNow as the simulator's clock, so
// the lookup for Day finds them. BM_SimulatorRoundTrips builds this world a second time to get the
// same answers from another simulator.
QJsonObject world()
{
    QJsonArray day;
    for (int i = 1; i <= Records; ++i)
        day.append(paidRecord(i));
    return QJsonObject{
        {"clock", testsupport::FixedNow.toString(Qt::ISODate)},
        {"payment_points",
         QJsonArray{QJsonObject{
             {"id", "LKT00001"},
             {"partner_code", "MITRA01"},
             {"balance", 900000000.0},
             {"terminal_id", "LKT00101"},
             {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}},
             {"paid_records", QJsonObject{{Day.toString(Qt::ISODate), day}}}}}}};
}

class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &) override
    {
        // The count only grows. lookup() and print() compare it with its value before their step,
        // since that is how they notice a box without seeing its text.
        ++boxes;
        return MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override { return {QMessageBox::Ok, {}}; }
    int boxes = 0;
};

// These point at locals of main, set before the first lookup and valid until the benchmarks are
// over. The three values after them are filled from that first lookup and then only read.
testsupport::CashierFixture *cashier = nullptr;
TF_cekpelunasan *screen = nullptr;
AnswerAll *answers = nullptr;
QList<paidcheck::PaidBillRow> found; // the rows of one lookup
ReplayFrames lookupFrames;            // the first lookup's frames, as the client sent them
QByteArray recordAnswer;             // record 1 as it came ("XX" + body)

// True when no box came up and exactly 100 rows are listed. The screen is cleared first, so rows
// left by an earlier lookup cannot make up the number, and the boxes are counted after the
// clearing, so only one raised by the lookup itself fails it.
bool lookup()
{
    screen->buHapusClick(screen->buClear);
    const int boxes = answers->boxes;
    screen->LookupPaidBills(Customer, Day);
    return answers->boxes == boxes && screen->rows().size() == Records;
}

// Needs the rows already on the screen. Success is exactly one box, neither none nor two, and an
// empty list afterwards; the next round therefore has to look up or refill before it can print
// again.
bool print()
{
    const int boxes = answers->boxes;
    screen->dxCetak->click();
    return answers->boxes == boxes + 1 && screen->rows().isEmpty();
}

// Puts the rows of the first lookup back without any exchange. The grid is refreshed once after
// the last row, not per row.
void refill()
{
    for (const paidcheck::PaidBillRow &row : std::as_const(found))
        screen->AddPaidBillRow(row);
    screen->refresh();
}

void BM_LookupAndPrint(benchmark::State &state)
{
    for (auto _ : state) {
        // A failed lookup skips the print. SkipWithError does not leave the loop by itself, hence
        // the break.
        if (!lookup() || !print()) {
            state.SkipWithError("the lookup or the print did not go through");
            break;
        }
    }
}
BENCHMARK(BM_LookupAndPrint)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!lookup()) {
            state.SkipWithError("the lookup did not go through");
            break;
        }
    }
}
BENCHMARK(BM_Lookup)->Unit(benchmark::kMillisecond);

void BM_Print(benchmark::State &state)
{
    for (auto _ : state) {
        // Printing empties the list, so each round needs its rows again, and putting them back is
        // kept out of the time. The clearing matters too: BM_Lookup ends with its rows still
        // listed.
        state.PauseTiming();
        screen->buHapusClick(screen->buClear);
        refill();
        state.ResumeTiming();
        if (!print()) {
            state.SkipWithError("the copies did not print");
            break;
        }
    }
}
BENCHMARK(BM_Print)->Unit(benchmark::kMillisecond);

void BM_SimulatorRoundTrips(benchmark::State &state)
{
    QJsonObject relaxed = world();
    relaxed.insert("check_auth", false);
    SimFixture fresh;
    // Any number of frames but 101 would set the replay against a different amount of traffic than
    // the lookup's, so it is refused. The simulator starts before the timed loop and its start-up
    // is not counted.
    if (lookupFrames.size() != Exchanges || !fresh.startWithWorld(relaxed)) {
        state.SkipWithError("no request log or no second simulator");
        return;
    }
    ReplayFrames frames;
    // The recorded port belongs to the first simulator; each frame keeps its bytes and order and
    // only gets the fresh one's port.
    for (const auto &[port, frame] : std::as_const(lookupFrames))
        frames.append({fresh.adminPort(), frame});
    for (auto _ : state) {
        if (!replayAll(frames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
    }
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

// The parts of one record: its exchange as the client makes it, its unpacking into a row, the
// grid of 100 rows put up once (per record: a hundredth), and one copy printed.
void BM_RecordExchange(benchmark::State &state)
{
    // Built by hand before the loop, so that a round times one record's exchange without a count
    // exchange before it.
    const QByteArray count = "000100001" + Customer.leftJustified(20) + Day.toString("ddMMyyyy").toLatin1();
    for (auto _ : state) {
        // A new buffer each round: an answer left from the round before cannot pass the size check
        // below.
        QByteArray answer;
        dataModule().SendAdminRequest(paidcheck::recordQuery(1, count, Customer, Day),
                                      AdminCode::PaidBillLookup, false, answer);
        // Field 48 of a record is 171 bytes on its own, so anything under 100 cannot hold one.
        if (answer.size() < 100) {
            state.SkipWithError("no record came");
            break;
        }
    }
}
BENCHMARK(BM_RecordExchange)->Unit(benchmark::kMillisecond);

void BM_ReadRecord(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(paidcheck::readRecord(recordAnswer, Customer));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);

void BM_Grid(benchmark::State &state)
{
    // The rows are added once, outside the loop, so a round is one refresh of all 100; main
    // divides it by Records. The list is cleared again at the end.
    screen->buHapusClick(screen->buClear);
    for (const paidcheck::PaidBillRow &row : std::as_const(found))
        screen->AddPaidBillRow(row);
    for (auto _ : state)
        screen->refresh();
    screen->buHapusClick(screen->buClear);
}
BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond);

void BM_PrintCopy(benchmark::State &state)
{
    // Prints through the transaction core directly, without the screen. The answer is unpacked
    // once before the loop, so that work stays out of the print's time.
    TransactionCore core(dmPorts());
    const THostAnswer answer(recordAnswer);
    for (auto _ : state) {
        if (!core.printReceipt(answer, {ReceiptForm::WithStub, ReceiptFlagRule::One},
                               paidcheck::CopyName)) {
            state.SkipWithError("the copy did not print");
            break;
        }
    }
}
BENCHMARK(BM_PrintCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::CashierFixture fixture;
    if (!fixture.setUp(&app) || !fixture.start({.world = world()})) {
        std::fprintf(stderr, "bench_reprint: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    // Installed before the form exists, so a box raised while it opens is answered as well. The
    // hook is a local, so it is taken out again before main ends.
    setDialogHook(&hook);

    TF_cekpelunasan form;
    form.show();
    screen = &form;

    // One lookup first: its rows, its frames for the replay and record 1's answer.
    const int mark = fixture.mark();
    if (!lookup()) {
        std::fprintf(stderr, "bench_reprint: the first lookup did not list %d rows\n", Records);
        return 1;
    }
    // Copied now, because a print empties the screen's list. The lookup has just confirmed 100
    // rows, so first() below has one to give.
    found = form.rows();
    // Only the "502" requests since the mark, which makes them this lookup's. They are gathered
    // before the benchmarks send more of the same kind.
    for (const QJsonObject &request : fixture.management("502", mark))
        lookupFrames.append({fixture.sim->adminPort(), SimFixture::rawBytes(request)});
    recordAnswer = "XX" + found.first().body;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const double whole = reporter.time("BM_LookupAndPrint");
    const double trips = reporter.time("BM_SimulatorRoundTrips");
    if (whole > 0 && trips > 0) {
        // The replay holds the exchanges alone, so the printing counts wholly as the client's own.
        // With 55 ms for the whole and 50 ms for the round trips, its own is 5 ms, or 10.0%, just
        // within the goal.
        const double own = whole - trips;
        std::printf("lookup and print %.3f ms (lookup %.3f, print %.3f), round trips %.3f ms, "
                    "client's own %.3f ms: %.1f%% of the round trips (goal: at most 10%%)\n",
                    whole, reporter.time("BM_Lookup"), reporter.time("BM_Print"), trips, own,
                    100.0 * own / trips);
        // The round trips are divided by 101, as the count is an exchange too, and the grid by 100
        // rows. The other parts were timed for a single record already.
        std::printf("per record: exchange %.3f ms (round trip %.3f), unpacking %.4f ms, grid "
                    "%.4f ms, print %.3f ms\n",
                    reporter.time("BM_RecordExchange"), trips / Exchanges, reporter.time("BM_ReadRecord"),
                    reporter.time("BM_Grid") / Records, reporter.time("BM_PrintCopy"));
    }
    return 0;
}
