// One whole run on the water screen: 20 customers of the two water companies (entries 5 and 6),
// each with three pages of three periods and three receipt sheets, fetched into the list (60
// inquiries) and paid in one run from the cash field (20 payments, 40 sheets, and the balance
// after each of the 60 printed sheets), every receipt to a "file:" printer, against loket-sim
// started here by the cashier fixture; next to the same 180 frames replayed as raw frames over
// loopback, each on its own connection, to a fresh simulator of the same world (its signature
// checks relaxed: the frames carry the first simulator's session). The last lines give the
// client's own share and its time per exchange by part.

#include "billers/u_pdam.h"

#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "transaction/paymentJournal.h"

#include "common/dialogHook.h"
#include "common/uReceipt.h"
#include "common/uSharedState.h"
#include "common/uStatusState.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "clientParts.h"
#include "journalRecord.h"
#include "rawReplay.h"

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
    return QJsonObject{
        {"payment_points",
         QJsonArray{QJsonObject{
             {"id", "LKT00001"},
             {"partner_code", "MITRA01"},
             {"balance", 900000000000.0},
             {"terminal_id", "LKT00101"},
             {"product_masks", "1#11#1#1#1#1"},
             {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}}}}},
        {"catalogues",
         QJsonObject{{"616", QJsonObject{{"file", "LIST616.txt"},
                                         {"text", "PDAM KOTA BOGOR|400411#PDAM KAB BANDUNG|400431#CHK"}}}}},
        {"bills", bills}};
}

// "Cetak Rekening ?" is confirmed, every box closed.
class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &) override
    {
        ++boxes;
        return MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override
    {
        ++dialogs;
        return {QMessageBox::Ok, {}};
    }
    int boxes = 0;
    int dialogs = 0;
};

testsupport::CashierFixture *cashier = nullptr;
Tf_pdam *screen = nullptr;
AnswerAll *answers = nullptr;
double fillMs = 0; // the last run's inquiries

void choose(const QByteArray &code)
{
    for (int i = 0; i < screen->cbxProduk->count(); ++i) {
        if (screen->cbxProduk->itemText(i).endsWith(QString::fromLatin1(code))) {
            screen->cbxProduk->setCurrentIndex(i);
            screen->cbxProdukChange(i);
            return;
        }
    }
}

// Every run pays on a day of its own: the day's journal holds a customer paid once.
void nextDay()
{
    static int day = 0;
    SetProgramClockForTest(testsupport::FixedNow.addDays(++day));
}

bool fillList()
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Customers; ++i) {
        choose(companyOf(i));
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnProsesClick();
    }
    fillMs = double(clock.nsecsElapsed()) / 1e6;
    return screen->list().size() == Customers * Pages * 3 && screen->list().units().size() == Customers;
}

void enter()
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(screen->txtBayar, &key);
}

// The run from the cash field: the change, then "Cetak Rekening ?" and "TRANSAKSI SELESAI".
bool payRun()
{
    const int boxes = answers->boxes;
    const int dialogs = answers->dialogs;
    screen->txtBayar->SetNumerik(currencyFromRupiah(screen->list().total()));
    enter();
    enter();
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
    const QList<QJsonObject> run = cashier->sim->requests().mid(mark);
    QJsonObject relaxed = world();
    relaxed.insert("check_auth", false);
    SimFixture fresh;
    if (run.size() != Exchanges || !fresh.startWithWorld(relaxed)) {
        state.SkipWithError("no request log or no second simulator");
        return;
    }
    ReplayFrames frames;
    QSet<int> entries;
    for (const QJsonObject &request : run) {
        const bool admin = request.value("role").toString() == "admin";
        const int entry = request.value("entry").toInt();
        if (!admin)
            entries.insert(entry);
        frames.append(
            {admin ? fresh.adminPort() : fresh.entryPort(entry), SimFixture::rawBytes(request)});
    }
    if (entries != QSet<int>{5, 6}) {
        state.SkipWithError("the requests did not go to both water hosts");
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

// Parts of the client's own time, for the breakdown: one receipt laid out and written to the
// "file:" printer, one journal line, and field 56 of one request.
void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    const QByteArray text = "CNSTRUK PEMBAYARAN PDAM|IDPEL       : 330010000|NAMA        : "
                            "PELANGGAN 0|BL/TH       : JAN24,FEB24,MAR24,APR24,MEI24,JUN24,JUL24,"
                            "AGU24,SEP24|ADMIN       : Rp. 7.500|TOTAL BAYAR : Rp. 380.000|"
                            "REF         : 700000000001|IDPEL : 330010000|TOTAL : Rp. 380.000|";
    benchReceiptToFilePrinter(state, text);
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

void BM_JournalRecord(benchmark::State &state, UnitState what)
{
    benchJournalRecord(state, PaymentUnit{1, {"400411", customer(0)}, {}, {}, {0}, 380000, {}},
                       what);
}
BENCHMARK_CAPTURE(BM_JournalRecord, Sent, UnitState::Sent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JournalRecord, Answered, UnitState::Paid)->Unit(benchmark::kMillisecond);

void BM_TerminalFingerprint(benchmark::State &state)
{
    benchTerminalFingerprint(state);
}
BENCHMARK(BM_TerminalFingerprint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::CashierFixture fixture;
    if (!fixture.setUp(&app) ||
        !fixture.start({.world = world(), .entry = ServiceEntry::WaterLow})) {
        std::fprintf(stderr, "bench_water: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    setDialogHook(&hook);
    PdamMask = "11";

    Tf_pdam form;
    form.show();
    screen = &form;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const auto whole = reporter.perIteration.find("BM_WaterRun");
    const auto trips = reporter.perIteration.find("BM_SimulatorRoundTrips");
    if (whole != reporter.perIteration.end() && trips != reporter.perIteration.end() &&
        whole->second > 0) {
        const double own = whole->second - trips->second;
        std::printf("run %.3f ms (the last run's inquiries %.3f ms), round trips %.3f ms, client's "
                    "own %.3f ms (%.1f%% of the run, %.1f%% of the round trips)\n",
                    whole->second, fillMs, trips->second, own, 100.0 * own / whole->second,
                    100.0 * own / trips->second);
        std::printf("per exchange: client's own %.3f ms, round trip %.3f ms\n", own / Exchanges,
                    trips->second / Exchanges);
        // Every request carries a fingerprint; every sheet prints a receipt. Each unit writes
        // its "sent" line forced to the disk, then its outcome, a line per printed sheet and the
        // end of its completion.
        const auto receipt = reporter.perIteration.find("BM_ReceiptToFilePrinter");
        const auto fingerprint = reporter.perIteration.find("BM_TerminalFingerprint");
        const auto sent = reporter.perIteration.find("BM_JournalRecord/Sent");
        const auto answered = reporter.perIteration.find("BM_JournalRecord/Answered");
        if (receipt != reporter.perIteration.end() && fingerprint != reporter.perIteration.end() &&
            sent != reporter.perIteration.end() && answered != reporter.perIteration.end()) {
            const double printing = receipt->second * Customers * Sheets / Exchanges;
            const double signing = fingerprint->second;
            const double syncs = sent->second * Customers / Exchanges;
            const double journaling = answered->second * (1 + Sheets + 1) * Customers / Exchanges;
            std::printf("of which per exchange: receipt %.3f ms, fingerprint %.3f ms, journal sync "
                        "%.3f ms, other journal lines %.3f ms, the rest (packing, exchange, log, "
                        "screen) %.3f ms\n",
                        printing, signing, syncs, journaling,
                        own / Exchanges - printing - signing - syncs - journaling);
            const double beyondSyncs = own - syncs * Exchanges;
            std::printf("client's own beyond the journal's syncs: %.3f ms, %.1f%% of the round "
                        "trips (goal: at most 10%%)\n",
                        beyondSyncs, 100.0 * beyondSyncs / trips->second);
        }
    }
    return 0;
}
