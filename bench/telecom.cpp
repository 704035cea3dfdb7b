// One payment run on the telecom postpaid screen: 20 customers of two products (TELKOM on
// entry 4, TELKOMSEL HALO on entry 16), each paid on its own product's host and followed by a
// balance refresh (40 exchanges), every receipt to a "file:" printer, against loket-sim started
// here by the cashier fixture; next to the same 40 frames replayed as raw frames over loopback,
// each on its own connection, to a fresh simulator of the same world (its signature checks
// relaxed: the frames carry the first simulator's session). The last lines give the client's
// own share of the run and its time per request by part.

#include "billers/u_telkomunikasi.h"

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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>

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
    return QJsonObject{
        {"payment_points",
         QJsonArray{QJsonObject{
             {"id", "LKT00001"},
             {"partner_code", "MITRA01"},
             {"balance", 900000000000.0},
             {"terminal_id", "LKT00101"},
             {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}}}}},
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
Tf_Telkomunikasi *screen = nullptr;
AnswerAll *answers = nullptr;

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
    nextDay();
    for (int i = 0; i < Customers; ++i) {
        choose(productOf(i));
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnProsesClick();
    }
    return screen->list().size() == Customers;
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
    QList<QJsonObject> run = all.mid(std::max<qsizetype>(0, all.size() - Exchanges));
    QJsonObject relaxed = world();
    relaxed.insert("check_auth", false);
    SimFixture fresh;
    if (run.size() != Exchanges || !fresh.startWithWorld(relaxed)) {
        state.SkipWithError("no request log or no second simulator");
        return;
    }
    QList<std::pair<quint16, QByteArray>> frames;
    QSet<int> entries;
    for (const QJsonObject &request : std::as_const(run)) {
        const bool admin = request.value("role").toString() == "admin";
        const int entry = request.value("entry").toInt();
        if (!admin)
            entries.insert(entry);
        frames.append(
            {admin ? fresh.adminPort() : fresh.entryPort(entry), SimFixture::rawBytes(request)});
    }
    if (entries != QSet<int>{4, 16}) {
        state.SkipWithError("the payments did not go to both products' hosts");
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
// "file:" printer, and field 56 of one request.
void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    const QByteArray text = "CNSTRUK PEMBAYARAN|IDPEL       : 0811010000|NAMA        : PELANGGAN 0|"
                            "ADMIN       : Rp. 2.500|TOTAL BAYAR : Rp. 100.000|"
                            "REF         : 700000000001|";
    benchReceiptToFilePrinter(state, text);
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

// One journal line of a unit's new state as the run writes it: a payment about to leave (forced
// to the disk) or any later state (into the file only).
void BM_JournalRecord(benchmark::State &state, UnitState what)
{
    benchJournalRecord(state, PaymentUnit{1, {"520011", customer(0)}, {}, {}, {0}, 100000, {}},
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
        !fixture.start({.world = world(), .entry = ServiceEntry::Telecom})) {
        std::fprintf(stderr, "bench_telecom: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    setDialogHook(&hook);
    TelecomMask = "111111";

    Tf_Telkomunikasi form;
    form.show();
    screen = &form;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const auto whole = reporter.perIteration.find("BM_TelecomRun");
    const auto trips = reporter.perIteration.find("BM_SimulatorRoundTrips");
    if (whole != reporter.perIteration.end() && trips != reporter.perIteration.end() &&
        whole->second > 0) {
        const double own = whole->second - trips->second;
        std::printf("run %.3f ms, round trips %.3f ms, client's own %.3f ms (%.1f%% of the run, "
                    "%.1f%% of the round trips)\n",
                    whole->second, trips->second, own, 100.0 * own / whole->second,
                    100.0 * own / trips->second);
        std::printf("per request: client's own %.3f ms, round trip %.3f ms\n", own / Exchanges,
                    trips->second / Exchanges);
        // Every request carries a fingerprint; every payment prints a receipt. Each unit writes
        // four journal lines: sent (forced to the disk), then its outcome, the receipt and the
        // end of its completion.
        const auto receipt = reporter.perIteration.find("BM_ReceiptToFilePrinter");
        const auto fingerprint = reporter.perIteration.find("BM_TerminalFingerprint");
        const auto sent = reporter.perIteration.find("BM_JournalRecord/Sent");
        const auto answered = reporter.perIteration.find("BM_JournalRecord/Answered");
        if (receipt != reporter.perIteration.end() && fingerprint != reporter.perIteration.end() &&
            sent != reporter.perIteration.end() && answered != reporter.perIteration.end()) {
            const double printing = receipt->second * Customers / Exchanges;
            const double signing = fingerprint->second;
            const double syncs = sent->second * Customers / Exchanges;
            const double journaling = answered->second * 3 * Customers / Exchanges;
            std::printf("of which per request: receipt %.3f ms, fingerprint %.3f ms, journal sync "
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
