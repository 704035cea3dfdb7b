// Resident memory of the client against loket-sim: logged in with its main window shown, then
// with every registered screen opened once through the main window's menu action, each shown
// and painted before the next (the main window keeps a screen until the same item opens it
// again). Boxes a screen shows on opening are closed, windows it opens modally are rejected.
// The figures are of this one process, so they hold the benchmark's own code beside the
// client's. With LOKET_SCREEN_STEPS set, each screen's growth of the resident memory and of the
// heap in use is printed as it opens.

#include "app/screens.h"

#include "shell/formHost.h"
#include "shell/menuTable.h"
#include "shell/shellStyle.h"
#include "shell/u_MenuUtama.h"

#include "common/dialogHook.h"
#include "common/uSharedState.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "screenBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace
{

// Every box is closed with its "Tidak" or its OK, every standard dialog cancelled.
class CloseAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &content) override
    {
        return content.buttons.contains(MessageButton::Tidak) ? MessageButton::Tidak
                                                              : MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override { return {}; }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TF_MenuUtama *window = nullptr;

// The menu item's Tag that opens the action, as a click on it sets it.
int itemTag(const QByteArray &action)
{
    for (const menutable::MenuItemSpec &item : menutable::menuItems()) {
        if (item.action && action == item.action)
            return item.tag;
    }
    return 0;
}

// Opens every screen the first time it is asked: a second round (a repetition) would show the
// memory of screens opened twice.
struct Opened {
    double windowMb = 0;
    double screensMb = 0;
    int screens = 0;
};

const Opened &openEveryScreen()
{
    static const Opened opened = [] {
        Opened o;
        o.windowMb = residentMb();
        const bool steps = qEnvironmentVariableIsSet("LOKET_SCREEN_STEPS");
        for (const QByteArray &action : registeredWorkForms()) {
            MenuItemTag = itemTag(action);
            const double before = residentMb();
            const size_t heapBefore = mallinfo2().uordblks;
            window->runAction(action);
            settle();
            ++o.screens;
            if (steps)
                std::fprintf(stderr, "%-24s resident %+6.2f MB, heap %+7.1f KB\n",
                             action.constData(), residentMb() - before,
                             (double(mallinfo2().uordblks) - double(heapBefore)) / 1024.0);
        }
        o.screensMb = residentMb();
        return o;
    }();
    return opened;
}

void BM_EveryScreenOpened(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(openEveryScreen());
    state.counters["window_MB"] = openEveryScreen().windowMb;
    state.counters["screens_MB"] = openEveryScreen().screensMb;
    state.counters["screens"] = openEveryScreen().screens;
}
BENCHMARK(BM_EveryScreenOpened)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own style, as start-up sets it.
    InstallShellStyle();
    testsupport::CashierFixture fixture;
    if (!fixture.setUp(&app) || !fixture.start()) {
        std::fprintf(stderr, "bench_screens: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    CloseAll hook;
    setDialogHook(&hook);
    // A screen's own modal window would wait for a cashier.
    QTimer modals;
    QObject::connect(&modals, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    modals.start(50);
    RegisterAllScreens();

    auto main = std::make_unique<TF_MenuUtama>();
    main->resize(1366, 768);
    main->show();
    settle();
    window = main.get();

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("resident memory: %.1f MB with the main window, %.1f MB with %.0f screens opened\n",
                reporter.counter("BM_EveryScreenOpened", "window_MB"),
                reporter.counter("BM_EveryScreenOpened", "screens_MB"),
                reporter.counter("BM_EveryScreenOpened", "screens"));
    main.reset();
    setDialogHook(nullptr);
    fixture.finish();
    return 0;
}
