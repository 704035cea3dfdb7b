// One batch multipayment run: 100 customers of five products on five entries (electricity 100301
// on 1, TELKOM 520011 on 4, multifinance 204111 on 9, water 400411 on 5 and 400431 on 6), each
// one row with two receipt sheets, inquired into the list (100 inquiries) and paid in one run
// (100 payments, 100 sheets, one balance refresh), every receipt to a "file:" printer, against
// loket-sim started here by the cashier fixture; next to the same 301 frames replayed as raw
// frames over loopback, each on its own connection, to a fresh simulator of the same world (its
// signature checks relaxed). The last lines give the client's own share, its time per exchange by
// part and the time to fill the grid.

#include "billers/u_Multipayment.h"

#include "common/uSharedState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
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
        {"payment_points", QJsonArray{benchPoint()}},
        {"catalogues",
         QJsonObject{{"616", QJsonObject{{"file", "LIST616.txt"},
                                         {"text", "PDAM KOTA BOGOR|400411#PDAM KAB BANDUNG|400431#CHK"}}}}},
        {"bills", bills}};
}

// One of the run's receipts, for the breakdown.
constexpr char Receipt[] =
    "CNSTRUK PEMBAYARAN|IDPEL       : 5600100000|NAMA        : "
    "PELANGGAN 0|ADMIN       : Rp. 2.500|TOTAL BAYAR : Rp. 52.500|"
    "REF         : 700000000001|";

testsupport::CashierFixture *cashier = nullptr;
Tf_multipayment *screen = nullptr;
ConfirmAll *answers = nullptr;
double fillMs = 0; // the last run's inquiries, the grid filled

void choose(int category, const QByteArray &code)
{
    if (screen->cbxkategori->currentIndex() != category) {
        screen->cbxkategori->setCurrentIndex(category);
        screen->cbxkategoriChange(category);
    }
    chooseProduct(*screen, code);
}

bool fillList()
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Customers; ++i) {
        choose(Kinds[kindOf(i)].first, Kinds[kindOf(i)].second);
        screen->txtIdpel->setText(QString::fromLatin1(customer(i)));
        screen->btnProses->click();
    }
    fillMs = double(clock.nsecsElapsed()) / 1e6;
    return screen->list().size() == Customers && screen->list().units().size() == Customers;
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
    pressEnter(screen->txtBayar);
    pressEnter(screen->txtBayar);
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
    benchReplay(state, world(), cashier->sim->requests().mid(mark), Exchanges, {1, 4, 5, 6, 9},
                "the requests did not go to the five products' hosts");
}
BENCHMARK(BM_SimulatorRoundTrips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    if (!bench.start("bench_multipayment",
                     {.world = world(), .entry = ServiceEntry::ElectricityPrepaid}))
        return 1;
    cashier = &bench.fixture;
    ConfirmAll hook;
    answers = &hook;
    bench.answerWith(&hook);
    PdamMask = "11";
    PlnMenuMask = "111";
    TelecomMask = "111111";
    MultifinanceMask = "1111111111";

    CloseResultWindow closer;
    bench.app().installEventFilter(&closer);
    Tf_multipayment form;
    form.show();
    screen = &form;

    registerClientParts(Receipt,
                        PaymentUnit{1, {"520011", customer(0)}, {}, {}, {0}, 52500, {}});
    bench.run();

    if (const auto share = clientShare(bench.reporter, "BM_MultipaymentRun")) {
        printClientShare(*share, "the last run's grid of 100 rows filled in " +
                                     QByteArray::number(fillMs, 'f', 3).toStdString() + " ms");
        // A payment's later lines: its outcome, one per printed sheet, the end of its completion.
        printClientParts(bench.reporter, *share,
                         {.each = "exchange", .exchanges = Exchanges,
                          .receipts = Customers * Sheets, .payments = Customers,
                          .laterLines = 1 + Sheets + 1, .goalPercent = 10});
    }
    return 0;
}
