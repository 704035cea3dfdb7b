// Pay all of one electricity collector against loket-sim (its own world: N bills under one
// collector, each answered at once): one loading and one run, every question "Ya", every
// receipt to a "file:" printer; beside it the same frames replayed raw over loopback. The last
// lines give the ratio of the two, the client's time per member in parts, and the peak memory
// after 100 and after 500 members.

#include "kolektif/localTables.h"
#include "kolektif/u_PaymentKolektifPLN.h"

#include "host/uHostAuth.h"
#include "host/u_ProsesThread.h"

#include "common/dialogHook.h"
#include "common/uReceipt.h"
#include "platform/uProgramClock.h"
#include "shell/paymentRunScreen.h"
#include "transaction/paymentJournal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableWidget>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "clientParts.h"
#include "rawReplay.h"
#include "screenBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace
{

constexpr char Collector[] = "LKTCBR001001";

QByteArray customer(int i)
{
    return "55" + QByteArray::number(i).rightJustified(10, '0');
}

// Bills that can be paid again, so that the replayed frames get the run's own answers.
QJsonObject world(int members)
{
    QJsonArray bills;
    for (int i = 0; i < members; ++i)
        bills.append(QJsonObject{{"product", "100301"},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(customer(i))}},
                                 {"name", QStringLiteral("ANGGOTA %1").arg(i)},
                                 {"amount", 100000 + i},
                                 {"admin_fee", 2500},
                                 {"reference2", "R1|900|1"},
                                 {"repeatable", true}});
    return QJsonObject{
        {"payment_points",
         QJsonArray{QJsonObject{{"id", "LKTCBR001"},
                                {"partner_code", "MITRA01"},
                                {"balance", 900000000000.0},
                                {"terminal_id", "LKT00201"},
                                {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"},
                                                                    {"password", "kasir123"}}}}}}},
        {"bills", bills}};
}

void storeMembers(int members)
{
    DeleteLocalTables();
    CreateLocalTables();
    AddCollector(Collector, "KOLEKTOR BENCH", "100301", StatusInStep);
    for (int i = 0; i < members; ++i)
        AddMember(Collector, customer(i), "ANGGOTA", "100301", "RESERVED_1", false, StatusInStep);
}

long statusKilobytes(const QByteArray &Field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(Field))
            return line.mid(Field.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

long peakKilobytes()
{
    return statusKilobytes("VmHWM:");
}

// The peak counts from here: the world of N bills and the member tables the fixture built
// before the run are the benchmark's, not the client's.
void restartPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

testsupport::CashierFixture *cashier = nullptr;
AnswerAll *answers = nullptr;
std::map<int, long> peaks;
std::map<int, long> before; // resident at the start of the run
std::map<int, int> requestsOfRun;
QList<std::pair<quint16, QByteArray>> runFrames;

bool start(int members)
{
    testsupport::CashierOptions options;
    options.world = world(members);
    options.point = testsupport::SecondPointId;
    if (!cashier->start(options))
        return false;
    storeMembers(members);
    return true;
}

// One loading and one run of the whole collector; false when not every member was paid.
bool payAll(int members)
{
    Tf_PaymentKolektifPLN form;
    form.show();
    form.cbxTambahAnggota->setCurrentIndex(0);
    if (form.rows().size() != members)
        return false;
    form.btnBayarKolektif->click();
    return form.counts().printed == members;
}

void BM_PayAll(benchmark::State &state)
{
    const int members = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!start(members)) {
            state.SkipWithError("the fixture did not start");
            return;
        }
        const int mark = cashier->mark();
        restartPeak();
        before[members] = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        if (!payAll(members)) {
            state.SkipWithError("not every member was paid");
            return;
        }
        state.PauseTiming();
        // Before the simulator's record of the run is read: that is the benchmark's, not the
        // client's, and grows with the members.
        peaks[members] = peakKilobytes();
        const QList<QJsonObject> all = cashier->sim->requests();
        requestsOfRun[members] = int(all.size()) - mark;
        runFrames.clear();
        for (qsizetype i = mark; i < all.size(); ++i)
            runFrames.append({quint16(all[i].value("port").toInt()), SimFixture::rawBytes(all[i])});
        state.ResumeTiming();
    }
    state.counters["members"] = members;
}
BENCHMARK(BM_PayAll)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 500-member run's frames (loading included), replayed as they were sent.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    if (runFrames.isEmpty()) {
        state.SkipWithError("no run to replay");
        return;
    }
    for (auto _ : state) {
        if (!replayAll(runFrames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
    }
}
BENCHMARK(BM_SimulatorRoundTrips)->Iterations(1)->Unit(benchmark::kMillisecond);

// The parts of the client's own time per member.
void BM_TerminalFingerprint(benchmark::State &state)
{
    benchTerminalFingerprint(state);
}
BENCHMARK(BM_TerminalFingerprint)->Unit(benchmark::kMillisecond);

void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    const QByteArray text = "CNSTRUK PEMBAYARAN|IDPEL       : 550000000001|NAMA        : ANGGOTA 1"
                            "|ADMIN       : Rp 2.500|TOTAL BAYAR : Rp 102.501|REF         : "
                            "700000000001|[*-*]IDPEL : 550000000001|TOTAL : Rp 102.501|";
    benchReceiptToFilePrinter(state, text);
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

// A unit's journal lines as a run writes them (sent, paid, receipt printed, final), each flushed
// to the disk.
void BM_JournalPerMember(benchmark::State &state)
{
    PaymentJournal journal(paymentJournalRoot(), [] { return ProgramNow(); });
    QList<PaymentUnit> units;
    for (int i = 1; i <= 500; ++i)
        units.append(PaymentUnit{i, {"100301", customer(i)}, "ANGGOTA", {}, {}, 100000, {}});
    journal.begin("KASIR01", "LKTCBR001", "LKT00201", 0, units);
    int n = 0;
    for (auto _ : state) {
        const int unit = 1 + (n++ % 500);
        UnitResult r;
        r.state = UnitState::Sent;
        journal.record(unit, r);
        r.state = UnitState::Paid;
        r.reference = "700000000001";
        journal.record(unit, r);
        r.receiptPrinted = true;
        journal.record(unit, r);
        journal.record(unit, r);
    }
    journal.finish();
}
BENCHMARK(BM_JournalPerMember)->Unit(benchmark::kMillisecond);

// The member table read once for 500 members, per member.
void BM_TableReadPerMember(benchmark::State &state)
{
    storeMembers(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(MembersOfCollector(Collector));
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_TableReadPerMember)->Unit(benchmark::kMillisecond);

// A grid row's cells set as loading and the run set them (four cells, the status three times).
void BM_GridRowUpdates(benchmark::State &state)
{
    QTableWidget grid(502, 5);
    grid.show();
    int row = 1;
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c)
            grid.setItem(row, c, new QTableWidgetItem(QStringLiteral("550000000001")));
        for (int k = 0; k < 3; ++k)
            grid.setItem(row, 4, new QTableWidgetItem(QStringLiteral("LUNAS, REF 700000000001")));
        row = row % 500 + 1;
    }
}
BENCHMARK(BM_GridRowUpdates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The busy window around the exchanges, as a cashier gets it.
    F_ProsesThread = new TF_ProsesThread();
    testsupport::CashierFixture fixture;
    if (!fixture.setUp(&app)) {
        std::fprintf(stderr, "bench_payall: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    setDialogHook(&hook);

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const double whole = reporter.time("BM_PayAll", 0);
    const double trips = reporter.time("BM_SimulatorRoundTrips", 0);
    if (whole > 0 && trips > 0) {
        const int requests = requestsOfRun[500];
        std::printf("pay all of 500: %.0f ms, the simulator's %d round trips %.0f ms, ratio %.2f\n",
                    whole, requests, trips, whole / trips);
        const double own = (whole - trips) / 500;
        const double perRequest = double(requests) / 500;
        std::printf("client's own per member %.3f ms: fingerprints (%.1f requests) %.3f ms, "
                    "receipt %.3f ms, journal %.3f ms, table read %.4f ms, grid %.4f ms\n",
                    own, perRequest, perRequest * reporter.time("BM_TerminalFingerprint", 0),
                    reporter.time("BM_ReceiptToFilePrinter", 0),
                    reporter.time("BM_JournalPerMember", 0),
                    reporter.time("BM_TableReadPerMember", 0) / 500,
                    reporter.time("BM_GridRowUpdates", 0));
    }
    std::printf("peak memory: after 100 members %ld kB, after 500 members %ld kB (resident at "
                "their start %ld and %ld kB)\n",
                peaks[100], peaks[500], before[100], before[500]);
    return 0;
}
