// One batch multipayment run: 100 customers of five products on five entries (electricity 100301
// on 1, TELKOM 520011 on 4, multifinance 204111 on 9, water 400411 on 5 and 400431 on 6), each
// one row with two receipt sheets, inquired into the list (100 inquiries) and paid in one run
// (100 payments, 100 sheets, one balance refresh), every receipt to a "file:" printer, against
// loket-sim started here by the cashier fixture; next to the same 301 frames replayed as raw
// frames over loopback, each on its own connection, to a fresh simulator of the same world (its
// signature checks relaxed). The last lines give the client's own share, its time per exchange by
// part and the time to fill the grid.

#include "billers/u_Multipayment.h"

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
#include <QWidget>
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

constexpr int PerProduct = 20;
constexpr int Products = 5;
constexpr int Customers = PerProduct * Products;
constexpr int Sheets = 2;
constexpr int Inquiries = Customers;
constexpr int Exchanges = Inquiries + Customers * Sheets + 1; // and the balance at the end
// Category, code.
const std::pair<int, const char *> Kinds[Products] = {
    {0, "100301"}, {2, "520011"}, {1, "204111"}, {4, "400411"}, {4, "400431"}};

QByteArray customer(int i)
{
    return "5600" + QByteArray::number(100000 + i);
}

// A cashier enters one product's customers one after another.
int kindOf(int i)
{
    return i / PerProduct;
}

// A hundred bills that never become paid, so that every run pays them again.
QJsonObject world()
{
    QJsonArray bills;
    for (int i = 0; i < Customers; ++i) {
        const QString code = QString::fromLatin1(Kinds[kindOf(i)].second);
        QJsonObject bill{{"product", code},
                         {"unique_numbers", QJsonArray{QString::fromLatin1(customer(i))}},
                         {"name", QStringLiteral("PELANGGAN %1").arg(i)},
                         {"amount", 50000 + i},
                         {"admin_fee", 2500},
                         {"reference1", "0BKJ210Z8Q7Y6X5W4V3U2T1S0R9P8O7N"},
                         {"reference2", "R1|900|2"},
                         {"sheets", Sheets},
                         {"repeatable", true}};
        if (code.startsWith('4')) {
            bill.insert("reference1", "");
            bill.insert("reference2", "");
        }
        bills.append(bill);
    }
    return QJsonObject{
        {"payment_points",
         QJsonArray{QJsonObject{
             {"id", "LKT00001"},
             {"partner_code", "MITRA01"},
             {"balance", 900000000000.0},
             {"terminal_id", "LKT00101"},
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
Tf_multipayment *screen = nullptr;
AnswerAll *answers = nullptr;
double fillMs = 0; // the last run's inquiries, the grid filled

void choose(int category, const QByteArray &code)
{
    if (screen->cbxkategori->currentIndex() != category) {
        screen->cbxkategori->setCurrentIndex(category);
        screen->cbxkategoriChange(category);
    }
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
        choose(Kinds[kindOf(i)].first, Kinds[kindOf(i)].second);
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnProsesClick();
    }
    fillMs = double(clock.nsecsElapsed()) / 1e6;
    return screen->list().size() == Customers && screen->list().units().size() == Customers;
}

void enter()
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(screen->txtBayar, &key);
}

// The result window is closed as soon as it shows.
class CloseResultWindow : public QObject
{
protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show &&
            Watched->objectName() == QLatin1String("f_infoMultiPayment"))
            QMetaObject::invokeMethod(Watched, "close", Qt::QueuedConnection);
        return false;
    }
};

// The run from the cash field: the change, then "Cetak Rekening ?", then the result window.
bool payRun()
{
    const int dialogs = answers->dialogs;
    screen->txtBayar->SetNumerik(currencyFromRupiah(screen->list().total()));
    enter();
    enter();
    return answers->dialogs - dialogs == 1 && screen->lastRun() &&
           screen->lastRun()->sent == Customers && screen->lastLines().size() == Customers &&
           screen->lastLines().last().startsWith("SUKSES");
}

bool wholeRun()
{
    nextDay();
    return fillList() && payRun();
}

void BM_MultipaymentRun(benchmark::State &state)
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
BENCHMARK(BM_MultipaymentRun)->Unit(benchmark::kMillisecond);

// The run's frames (inquiries, payments, sheets and the balance), replayed to a fresh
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
    if (entries != QSet<int>{1, 4, 5, 6, 9}) {
        state.SkipWithError("the requests did not go to the five products' hosts");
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
    const QByteArray text = "CNSTRUK PEMBAYARAN|IDPEL       : 5600100000|NAMA        : "
                            "PELANGGAN 0|ADMIN       : Rp. 2.500|TOTAL BAYAR : Rp. 52.500|"
                            "REF         : 700000000001|";
    benchReceiptToFilePrinter(state, text);
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

void BM_JournalRecord(benchmark::State &state, UnitState what)
{
    benchJournalRecord(state, PaymentUnit{1, {"520011", customer(0)}, {}, {}, {0}, 52500, {}},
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
        !fixture.start({.world = world(), .entry = ServiceEntry::ElectricityPrepaid})) {
        std::fprintf(stderr, "bench_multipayment: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    setDialogHook(&hook);
    PdamMask = "11";
    PlnMenuMask = "111";
    TelecomMask = "111111";
    MultifinanceMask = "1111111111";

    CloseResultWindow closer;
    app.installEventFilter(&closer);
    Tf_multipayment form;
    form.show();
    screen = &form;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const auto whole = reporter.perIteration.find("BM_MultipaymentRun");
    const auto trips = reporter.perIteration.find("BM_SimulatorRoundTrips");
    if (whole != reporter.perIteration.end() && trips != reporter.perIteration.end() &&
        whole->second > 0) {
        const double own = whole->second - trips->second;
        std::printf("run %.3f ms (the last run's grid of 100 rows filled in %.3f ms), round trips %.3f ms, client's "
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
