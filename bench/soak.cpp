// A payment point's day in one process, against loket-sim: the main window with every screen
// registered, then cycles of token purchases on the prepaid screen, postpaid runs of three
// customers, openings of the other work screens through the menu and status refreshes, the clock
// a minute on for each. Printed: the resident memory and the live heap at the 100th operation
// and at the last, and the time of a purchase over the first hundred against the last hundred,
// so that what grows through a day shows. Boxes are answered by the hook (a question "&Ya",
// anything else OK), modal windows a screen opens are rejected.

#include "app/screens.h"

#include "billers/u_plnPostpaidVX.h"
#include "billers/u_plnprepaidvx.h"

#include "shell/formHost.h"
#include "shell/menuTable.h"
#include "shell/shellStyle.h"
#include "shell/u_MenuUtama.h"

#include "common/dialogHook.h"
#include "common/uSharedState.h"

#include "vkunit/vkRupiahEdit.h"

#include "platform/uProgramClock.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "benchPoint.h"
#include "cashierBench.h"
#include "cashierInput.h"
#include "screenBench.h"
#include "tokenSale.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace
{

constexpr int Cycles = 60;
constexpr int PurchasesPerCycle = 10;
constexpr int RunsPerCycle = 2;
constexpr int RunCustomers = 3;
constexpr int OpeningsPerCycle = 7;
constexpr char Meter[] = "14012345678";

QByteArray postpaidCustomer(int i)
{
    return "5300000" + QByteArray::number(10000 + i);
}

QJsonObject world()
{
    QJsonArray bills{QJsonObject{{"product", "100302"},
                                 {"unique_numbers", QJsonArray{"532100000001", Meter}},
                                 {"name", "AGUS SETIAWAN"},
                                 {"admin_fee", 2500},
                                 {"reference1", "REF1"},
                                 {"reference2", "R1M|1300"},
                                 {"repeatable", true},
                                 {"tariff", "R1M/1300 VA"}}};
    // A customer of its own for every run's row: a day pays each once.
    for (int i = 0; i < Cycles * RunsPerCycle * RunCustomers; ++i)
        bills.append(QJsonObject{{"product", "100301"},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(postpaidCustomer(i))}},
                                 {"name", QStringLiteral("PELANGGAN %1").arg(i)},
                                 {"amount", 97500 + i},
                                 {"admin_fee", 2500},
                                 {"reference1", "REF1"},
                                 {"reference2", "R1|900|1"},
                                 {"periods", "JAN24"},
                                 {"sheets", 1}});
    return QJsonObject{{"payment_points", QJsonArray{benchPoint()}}, {"bills", bills}};
}

double heapMb()
{
    return double(mallinfo2().uordblks) / 1e6;
}

// As when the program is back in its event loop: the forms a menu item freed are deleted too,
// and no longer found beside the new one.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int itemTag(const QByteArray &action)
{
    for (const menutable::MenuItemSpec &item : menutable::menuItems()) {
        if (item.action && action == item.action)
            return item.tag;
    }
    return 0;
}

TF_MenuUtama *window = nullptr;
AnswerAll *answers = nullptr;
QDateTime now;

// Each operation a minute after the one before, as through a day at a counter.
void tick()
{
    now = now.addSecs(60);
    SetProgramClockForTest(now);
}

template <class Form> Form *open(const QByteArray &action)
{
    MenuItemTag = itemTag(action);
    window->runAction(action);
    settle();
    return window->findChild<Form *>();
}

bool postpaidRun(Tf_pln_postpaidvx *screen, int run)
{
    for (int i = 0; i < RunCustomers; ++i) {
        screen->txtIdpel->setText(QString::fromLatin1(postpaidCustomer(run * RunCustomers + i)));
        screen->btnInqPostpaid->click();
    }
    if (screen->list().size() != RunCustomers)
        return false;
    screen->txtBayar->SetNumerik(currencyFromRupiah(screen->list().total()));
    screen->btnBayar->click();
    return screen->lastRun() && screen->lastRun()->sent == RunCustomers;
}

struct Day {
    int operations = 0;
    double residentAt100 = 0;
    double residentAtEnd = 0;
    double heapAt100 = 0;
    double heapAtEnd = 0;
    QList<double> purchaseMs;
    QString failure;
};

Day aDay()
{
    Day day;
    QList<QByteArray> others;
    for (const QByteArray &action : registeredWorkForms()) {
        if (action != "actPLNPrepaidVX" && action != "actPLNPostpaidVX")
            others.append(action);
    }
    int opening = 0;
    int run = 0;
    const bool steps = qEnvironmentVariableIsSet("LOKET_SOAK_STEPS");
    const auto done = [&day] {
        if (++day.operations == 100) {
            day.residentAt100 = residentMb();
            day.heapAt100 = heapMb();
        }
    };
    for (int cycle = 0; cycle < Cycles && day.failure.isEmpty(); ++cycle) {
        auto *token = open<TF_plnprepaidvx>("actPLNPrepaidVX");
        done();
        for (int p = 0; p < PurchasesPerCycle && token; ++p) {
            tick();
            QElapsedTimer clock;
            clock.start();
            if (!buyToken(*token, *answers, Meter)) {
                day.failure = QStringLiteral("purchase %1 did not go through").arg(day.purchaseMs.size() + 1);
                break;
            }
            day.purchaseMs.append(double(clock.nsecsElapsed()) / 1e6);
            done();
        }
        for (int r = 0; r < RunsPerCycle && day.failure.isEmpty(); ++r) {
            tick();
            auto *postpaid = open<Tf_pln_postpaidvx>("actPLNPostpaidVX");
            if (!postpaid || !postpaidRun(postpaid, run++))
                day.failure = QStringLiteral("postpaid run %1 did not go through").arg(run);
            done();
        }
        for (int o = 0; o < OpeningsPerCycle && day.failure.isEmpty(); ++o) {
            tick();
            const QByteArray &action = others.at(opening++ % others.size());
            if (steps)
                std::fprintf(stderr, "%d: %s\n", day.operations, action.constData());
            MenuItemTag = itemTag(action);
            window->runAction(action);
            settle();
            done();
        }
        tick();
        window->acRefreshBlokPPExecute();
        settle();
        done();
        if (!token)
            day.failure = QStringLiteral("no token screen");
    }
    day.residentAtEnd = residentMb();
    day.heapAtEnd = heapMb();
    return day;
}

double meanOf(const QList<double> &values, qsizetype from, qsizetype count)
{
    double sum = 0;
    for (qsizetype i = from; i < from + count; ++i)
        sum += values.at(i);
    return count > 0 ? sum / double(count) : 0;
}

Day result;

void BM_Day(benchmark::State &state)
{
    for (auto _ : state)
        result = aDay();
    if (!result.failure.isEmpty()) {
        state.SkipWithError(qPrintable(result.failure));
        return;
    }
    state.counters["operations"] = result.operations;
}
BENCHMARK(BM_Day)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    CashierBench bench(argc, argv);
    InstallShellStyle();
    if (!bench.start("bench_soak", {.world = world()}))
        return 1;
    AnswerAll hook;
    answers = &hook;
    bench.answerWith(&hook);
    // A screen's own modal window would wait for a cashier.
    QTimer modals;
    QObject::connect(&modals, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    modals.start(50);
    RegisterAllScreens();
    now = testsupport::FixedNow;

    auto main = std::make_unique<TF_MenuUtama>();
    main->resize(1366, 768);
    main->show();
    settle();
    window = main.get();

    bench.run();

    const qsizetype n = result.purchaseMs.size();
    if (result.failure.isEmpty() && n >= 200) {
        std::printf("%d operations (%lld purchases): resident %.1f MB at the 100th, %.1f MB at the "
                    "last (%+.1f%%); heap in use %.2f MB, %.2f MB (%+.1f KB an operation)\n",
                    result.operations, qlonglong(n), result.residentAt100, result.residentAtEnd,
                    100.0 * (result.residentAtEnd - result.residentAt100) / result.residentAt100,
                    result.heapAt100, result.heapAtEnd,
                    1000.0 * (result.heapAtEnd - result.heapAt100) / (result.operations - 100));
        const double first = meanOf(result.purchaseMs, 0, 100);
        const double last = meanOf(result.purchaseMs, n - 100, 100);
        std::printf("a purchase: %.2f ms over the first hundred, %.2f ms over the last (%.2fx)\n",
                    first, last, last / first);
    }
    main.reset();
    return 0;
}
