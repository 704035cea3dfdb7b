/*
 * Pays a list's units from a screen, one run at a time, and tells the user what stayed unpaid.
 * pay() holds the run lock, the busy window and the repaint limit around PaymentRun, hands it
 * callbacks for stopping and for progress, and shows the summary once those are released. An event
 * filter on the screen brings up the notice of runs left open when the screen is shown outside a
 * run.
 */
#include "shell/paymentRunScreen.h"

#include "common/uLoginState.h"
#include "host/u_ProsesThread.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "shell/repaintThrottle.h"
#include "shell/runLock.h"
#include "shell/runSummaryWindow.h"

#include <QEvent>

namespace
{

// The busy window says "Sedang Proses ..." again once the run ends, however it ends.
struct RunPositionShown {
    RunPositionShown() = default;
    // A copy's destructor would clear the position while the run still goes on.
    RunPositionShown(const RunPositionShown &) = delete;
    RunPositionShown &operator=(const RunPositionShown &) = delete;
    ~RunPositionShown()
    {
        if (F_ProsesThread)
            F_ProsesThread->clearRunPosition();
    }
};

} // namespace

TPaymentRunScreen::TPaymentRunScreen(QWidget *Screen) : QObject(Screen), m_screen(Screen)
{
    Screen->installEventFilter(this);
}

std::optional<PaymentRunReport> TPaymentRunScreen::pay(PaymentList &List, UnitPayer &Payer,
                                                       qint64 Cash,
                                                       const PaymentRunOptions &Options)
{
    // held() also refuses a run while another holder has the lock; m_running goes on refusing
    // during the summary, when this run's lock is already released.
    if (m_running || TRunLock::held())
        return std::nullopt;
    m_running = true;
    std::optional<PaymentRunReport> report;
    {
        // Locals end in reverse order: the position is cleared while the busy scope still stands,
        // and the lock goes last.
        TRunLock lock(m_controls);
        PaymentJournal own(paymentJournalRoot(), [] { return ProgramNow(); });
        PaymentJournal &journal = Options.journal ? *Options.journal : own;
        const PaymentRunHeader header{UserId, PaymentPointId, TerminalId, Cash};
        // One busy window from the first payment to the last, rather than one per exchange.
        const BusyWindowScope busy;
        // A run is a loop of exchanges whoever starts it: its window paints under the limit.
        const RepaintThrottle repaints(m_screen ? m_screen->window() : nullptr);
        const RunPositionShown position;
        report = PaymentRun(List, journal, Payer)
                     .run(
                         header,
                         [this, &Options] {
                             // The screen's state is tested first, so keepGoing is not asked once
                             // the screen is hidden.
                             return m_screen && m_screen->isVisible() &&
                                    (!Options.keepGoing || Options.keepGoing());
                         },
                         [](int Position, int Count, const PaymentUnit &Unit) {
                             if (F_ProsesThread)
                                 F_ProsesThread->showRunPosition(Position, Count,
                                                                 Unit.key.customerId);
                         });
    }
    if (Options.summaryWindow && !everyUnitPaid(report->units)) {
        QByteArray text = runSummaryText(report->units, Cash);
        if (report->journalFailed)
            text = "JURNAL PEMBAYARAN TIDAK DAPAT DITULIS, PEMBAYARAN DIHENTIKAN.\r\n\r\n" + text;
        TRunSummaryWindow::show(RunSummaryTitle, text, m_screen ? m_screen->window() : nullptr);
    }
    // Reset only after the summary, so a Show event of the screen before that does not start the
    // notice of open runs.
    m_running = false;
    return report;
}

bool TPaymentRunScreen::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_screen && Event->type() == QEvent::Show && !m_running)
        reportLeftOpenRuns(m_screen->window());
    return QObject::eventFilter(Watched, Event);
}

QString paymentJournalRoot()
{
    // Joined without a separator, so ExeFolder() has to end with one.
    return ExeFolder() + QStringLiteral("logging/");
}

void reportLeftOpenRuns(QWidget *Parent)
{
    // Being static, the flag is shared by all screens: a second one shown meanwhile reports
    // nothing.
    static bool reporting = false; // the window's own showing must not report twice
    if (reporting)
        return;
    reporting = true;
    for (const JournalRun &run : PaymentJournal::leftOpen(paymentJournalRoot())) {
        // Shown before it is closed, so a run whose notice never came up stays open for the next
        // report.
        TRunSummaryWindow::show(LeftOpenTitle, leftOpenNotice(run), Parent);
        PaymentJournal::closeLeftOpen(run, ProgramNow());
    }
    reporting = false;
}
