// The plane payment form against loket-sim started here by the cashier fixture, a world of its
// own with bookings waiting: per booking the inquiry (the page with the flights and four
// passengers), the two Enters and the ticket paid, journaled and printed to a "file:" printer;
// beside the same two frames replayed raw over loopback to a fresh simulator (its signature
// checks relaxed). The parts of the client's own time follow: the form made and shown, the page
// built from the answer, the receipt, the journal's lines and field 56.

#include "travel/u_pesawat_payment.h"

#include "products/planeBooking.h"
#include "products/planeOffer.h"

#include "host/serviceEntries.h"

#include "common/dialogHook.h"
#include "common/uTravelState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

#include "benchPoint.h"
#include "benchReporter.h"
#include "cashierBench.h"
#include "cashierFixture.h"
#include "cashierInput.h"
#include "clientParts.h"
#include "journalRecord.h"
#include "replayBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Bookings = 400;
constexpr int Payments = 100;
const QByteArray Offer = "CGK|DPS|4|1|GA1|0|0|GA-402|GA|Garuda|2024-03-18 06:00|2024-03-18 08:55|"
                         "Y|0|0|4010000|10000";

QByteArray code(int I)
{
    return "PNR" + QByteArray::number(I).rightJustified(12, '0');
}

QJsonArray passengers()
{
    return {"D|MR|BUDI SANTOSO|3201010101900001|18031969|0811",
            "D|MRS|SITI AMINAH|3201010101900002|15031994|0812",
            "A|MSTR|ANDI SANTOSO|NIS77|18032017|", "B|INF|BAYU SANTOSO|1|18072023|"};
}

QJsonObject world()
{
    QJsonArray bills;
    for (int i = 1; i <= Bookings; ++i)
        bills.append(QJsonObject{
            {"product", "307321"},
            {"unique_numbers", QJsonArray{QString::fromLatin1(code(i))}},
            {"name", "SITI AMINAH"},
            {"amount", 4010000},
            {"plane_booking", QJsonObject{{"offer", QString::fromLatin1(Offer)},
                                          {"passengers", passengers()}}}});
    return QJsonObject{{"payment_points", QJsonArray{benchPoint()}}, {"bills", bills}};
}

class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &Box) override
    {
        // "TRANSAKSI SELESAI" is the one box of a paid booking.
        if (Box.number != 64)
            ++others;
        return MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override { return {QMessageBox::Ok, {}}; }
    int others = 0;
};

testsupport::CashierFixture *cashier = nullptr;
AnswerAll *answers = nullptr;
int paid = 0;

// One booking through the form: inquiry, change, payment; true when it closed paid.
bool payOne()
{
    Tf_pesawat_payment form(nullptr, code(++paid), QByteArray());
    form.show();
    form.tmrLazy->stop();
    // The cashier's button and keys: each handler runs in its handler scope.
    form.btnProses->click();
    if (form.payState() != Tf_pesawat_payment::Due)
        return false;
    form.txtBayar->SetNumerik(currencyFromRupiah(5000000));
    pressEnter(form.txtBayar);
    pressEnter(form.txtBayar);
    return form.state().settled() && answers->others == 0;
}

void BM_PaidBooking(benchmark::State &state)
{
    for (auto _ : state) {
        if (!payOne()) {
            state.SkipWithError("the booking was not paid");
            break;
        }
    }
}
BENCHMARK(BM_PaidBooking)->Unit(benchmark::kMillisecond)->Iterations(Payments);

void BM_SimulatorRoundTrips(benchmark::State &state)
{
    if (!payOne()) {
        state.SkipWithError("the booking was not paid");
        return;
    }
    // The booking's inquiry and payment, the last two requests to the plane host.
    QList<QJsonObject> run;
    for (const QJsonObject &request : cashier->sim->requests()) {
        if (request.value("entry").toInt() == ServiceEntry::Plane)
            run.append(request);
    }
    // The same booking each time: the inquiry answers "00" once and "88" after, the payment is
    // booked once and "88" after; each still a whole round trip.
    benchReplay(state, world(), run.mid(run.size() - 2));
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

// The form made, shown and freed, with nothing asked.
void BM_FormShown(benchmark::State &state)
{
    for (auto _ : state) {
        Tf_pesawat_payment form(nullptr, QByteArray(), QByteArray());
        form.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FormShown)->Unit(benchmark::kMillisecond);

// The page of an accepted inquiry: the offer and four passengers read, the summary and the
// passenger table.
void BM_InquiryPage(benchmark::State &state)
{
    QByteArrayList people;
    for (const QJsonValue &p : passengers())
        people.append(p.toString().toLatin1());
    const QByteArray field62 = Offer + "#1|0|MR|BUDI SANTOSO|3201010101900001#2|0|MRS|SITI AMINAH|"
                                       "3201010101900002#3|1|MSTR|ANDI SANTOSO|NIS77#4|2|INF|BAYU|";
    for (auto _ : state) {
        const TPlaneBill bill = planeBill(field62);
        const TRows legs = ParseOffer(bill.offer);
        const auto summary = BookingSummaryHtml(legs, int(legs.size()) - 1, "PNR000000000001", {}, 0);
        benchmark::DoNotOptimize(summary.value_or(QByteArray()) + passengerTableHtml(bill.passengers));
    }
}
BENCHMARK(BM_InquiryPage)->Unit(benchmark::kMicrosecond);

void BM_ReceiptToFilePrinter(benchmark::State &state)
{
    benchReceiptToFilePrinter(state, "CETIKET PESAWAT|LFKODE BOOKING : PNR000000000001|LFPEMESAN "
                                     "     : SITI AMINAH|LFGA-402 CGK-DPS 2024-03-18 06:00|"
                                     "LFPENUMPANG 1  : BUDI SANTOSO|LFPENUMPANG 2  : SITI AMINAH|"
                                     "LFTOTAL        : Rp 4.010.000|LFREF          : 700000000001|");
}
BENCHMARK(BM_ReceiptToFilePrinter)->Unit(benchmark::kMillisecond);

void BM_JournalRecord(benchmark::State &state, UnitState what)
{
    benchJournalRecord(state, PaymentUnit{1, {"307321", "PNR000000000001"}, {}, {}, {0}, 4010000, {}},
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
    CashierBench bench(argc, argv);
    if (!bench.start("bench_planepayment", {.world = world(), .entry = ServiceEntry::Plane}))
        return 1;
    cashier = &bench.fixture;
    InsuredPassengers.clear();
    AnswerAll hook;
    answers = &hook;
    bench.answerWith(&hook);

    bench.run();
    const PerIterationReporter &reporter = bench.reporter;

    const double whole = reporter.time("BM_PaidBooking");
    const double trips = reporter.time("BM_SimulatorRoundTrips");
    const double sent = reporter.time("BM_JournalRecord/Sent");
    const double answered = reporter.time("BM_JournalRecord/Answered");
    const double receipt = reporter.time("BM_ReceiptToFilePrinter");
    const double page = reporter.time("BM_InquiryPage");
    const double shown = reporter.time("BM_FormShown");
    if (whole > 0 && trips > 0 && sent >= 0 && answered >= 0 && receipt >= 0 && page >= 0 &&
        shown >= 0) {
        const double own = whole - trips;
        std::printf("paid booking %.3f ms, round trips %.3f ms, client's own %.3f ms\n", whole,
                    trips, own);
        std::printf("its parts: the form made and shown %.3f ms, journal %.3f ms (the disk sync of "
                    "the sent line %.3f), receipt %.3f ms, page %.3f ms, the rest (the host's booking, "
                    "which the replay's \"88\" skips, the balance asked, the connections, the page "
                    "shown) %.3f ms\n",
                    shown, sent + 2 * answered, sent, receipt, page / 1000.0,
                    own - shown - sent - 2 * answered - receipt - page / 1000.0);
    }
    return 0;
}
