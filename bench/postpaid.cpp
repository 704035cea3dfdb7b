// One payment run on the electricity postpaid list screen: 50 customers, each with two follow-up
// sheets (150 transaction exchanges and one balance refresh), every receipt to a "file:"
// printer, against loket-sim started here by the cashier fixture; next to the same 151 frames
// replayed as raw frames over loopback, each on its own connection, to a fresh simulator of the
// same world (its signature checks relaxed: the frames carry the first simulator's session).
// The last lines give the client's own share of the run and its time per request by part.

#include "billers/u_plnPostpaidVX.h"

#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "transaction/paymentJournal.h"

#include "common/dialogHook.h"
#include "common/uReceipt.h"
#include "common/uSharedState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include "benchReporter.h"
#include "journalRecord.h"
#include "rawReplay.h"
#include "cashierFixture.h"
#include "clientParts.h"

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
    return QJsonObject{
        {"payment_points",
         QJsonArray{QJsonObject{{"id", "LKT00001"},
                                {"partner_code", "MITRA01"},
                                {"balance", 900000000000.0},
                                {"terminal_id", "LKT00101"},
                                {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"},
                                                                    {"password", "kasir123"}}}}}}},
        {"bills", bills}};
}

// Every question is answered "&Ya", every other box closed.
class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &content) override
    {
        ++boxes;
        return content.buttons.contains(MessageButton::Ya) ? MessageButton::Ya : MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override { return {QMessageBox::Ok, {}}; }
    int boxes = 0;
};

testsupport::CashierFixture *cashier = nullptr;
Tf_pln_postpaidvx *screen = nullptr;
AnswerAll *answers = nullptr;

bool fillList()
{
    for (int i = 0; i < Customers; ++i) {
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnInqPostpaidClick();
    }
    return screen->list().size() == Customers;
}

// The run: the confirmation and "TRANSAKSI SELESAI", nothing else.
bool payRun()
{
    const int before = answers->boxes;
    screen->txtBayar->SetNumerik(currencyFromRupiah(screen->list().total()));
    screen->btnBayarClick();
    return answers->boxes - before == 2 && screen->lastRun() &&
           screen->lastRun()->sent == Customers;
}

void BM_PostpaidRun(benchmark::State &state)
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
BENCHMARK(BM_PostpaidRun)->Unit(benchmark::kMillisecond);

// The run's frames (payments, sheets, balance), replayed to a fresh simulator.
void BM_SimulatorRoundTrips(benchmark::State &state)
{
    if (!fillList() || !payRun()) {
        state.SkipWithError("the run did not go through");
        return;
    }
    const QList<QJsonObject> all = cashier->sim->requests();
    QList<QJsonObject> run = all.mid(std::max<qsizetype>(0, all.size() - Exchanges));
    QJsonObject relaxed = world();
    relaxed.insert("check_auth", false);
    SimFixture fresh;
    if (run.size() != Exchanges || !fresh.startWithWorld(relaxed)) {
        state.SkipWithError("no request log or no second simulator");
        return;
    }
    QList<std::pair<quint16, QByteArray>> frames;
    for (const QJsonObject &request : std::as_const(run)) {
        const quint16 port = request.value("role").toString() == "admin"
                                 ? fresh.adminPort()
                                 : fresh.entryPort(request.value("entry").toInt());
        frames.append({port, SimFixture::rawBytes(request)});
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
// "file:" printer, and field 56 of one request.
void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    const QByteArray text =
        "CNSTRUK PEMBAYARAN LEMBAR 2/3|IDPEL       : 530000010000|NAMA        : PELANGGAN 0|"
        "REF         : 700000000001|[*-*]IDPEL : 530000010000|LEMBAR : 2/3|";
    benchReceiptToFilePrinter(state, text);
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

// One journal line of a unit's new state as the run writes it: a payment about to leave (forced
// to the disk) or any later state (into the file only).
void BM_JournalRecord(benchmark::State &state, UnitState what)
{
    benchJournalRecord(state, PaymentUnit{1, {"100301", customer(0)}, {}, {}, {0}, 100000, {}}, what);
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
        !fixture.start({.world = world(), .entry = ServiceEntry::ElectricityPostpaid})) {
        std::fprintf(stderr, "bench_postpaid: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    setDialogHook(&hook);

    Tf_pln_postpaidvx form;
    form.show();
    screen = &form;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const auto whole = reporter.perIteration.find("BM_PostpaidRun");
    const auto trips = reporter.perIteration.find("BM_SimulatorRoundTrips");
    if (whole != reporter.perIteration.end() && trips != reporter.perIteration.end() &&
        whole->second > 0) {
        const double own = whole->second - trips->second;
        std::printf("run %.3f ms, round trips %.3f ms, client's own %.3f ms (%.1f%%)\n",
                    whole->second, trips->second, own, 100.0 * own / whole->second);
        std::printf("per request: client's own %.3f ms, round trip %.3f ms\n", own / Exchanges,
                    trips->second / Exchanges);
        // Every request carries a fingerprint; every payment and sheet prints a receipt.
        // Each unit writes six journal lines: sent (forced to the disk), then its outcome, the
        // receipt, each sheet and the end of its completion.
        const auto receipt = reporter.perIteration.find("BM_ReceiptToFilePrinter");
        const auto fingerprint = reporter.perIteration.find("BM_TerminalFingerprint");
        const auto sent = reporter.perIteration.find("BM_JournalRecord/Sent");
        const auto answered = reporter.perIteration.find("BM_JournalRecord/Answered");
        if (receipt != reporter.perIteration.end() && fingerprint != reporter.perIteration.end() &&
            sent != reporter.perIteration.end() && answered != reporter.perIteration.end()) {
            const double printing = receipt->second * (Exchanges - 1) / Exchanges;
            const double signing = fingerprint->second;
            const double journaling =
                (sent->second + answered->second * (1 + Sheets + 1)) * Customers / Exchanges;
            std::printf("of which per request: receipt %.3f ms, fingerprint %.3f ms, journal "
                        "%.3f ms, the rest (packing, exchange, log, screen) %.3f ms\n",
                        printing, signing, journaling,
                        own / Exchanges - printing - signing - journaling);
        }
    }
    return 0;
}
