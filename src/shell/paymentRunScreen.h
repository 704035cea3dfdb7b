// A list screen's payment run on screen: the run lock over the controls that change the list or
// start a run, the run itself with its journal in the program folder, the summary window when
// not every unit was paid, and the notice of runs a crash left open when the screen is shown.
// The screen keeps its list, its cash gate and its own ending of a fully paid run.
#pragma once

#include "transaction/paymentRun.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// How a screen varies its run: a question of its own before each unit (false ends the run
// there), and its own summary instead of the summary window.
struct PaymentRunOptions {
    std::function<bool()> keepGoing;
    bool summaryWindow = true;
    // Open, the list's units already in it (journaled with a payment before them): the run goes
    // on in it instead of a journal of its own.
    PaymentJournal *journal = nullptr;
};

class TPaymentRunScreen : public QObject
{
    Q_OBJECT
public:
    explicit TPaymentRunScreen(QWidget *Screen);

    // Controls that change the list or start a run: disabled while a run runs.
    void lockDuring(const QList<QWidget *> &Controls) { m_controls = Controls; }

    // Pays the list's units never sent, Cash being the cash taken; nothing when a run is already
    // running. Shows the summary unless every unit was paid. The run stops before its next unit
    // once the screen is hidden.
    std::optional<PaymentRunReport> pay(PaymentList &List, UnitPayer &Payer, qint64 Cash,
                                        const PaymentRunOptions &Options = {});

    bool running() const { return m_running; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QPointer<QWidget> m_screen;
    QList<QWidget *> m_controls;
    bool m_running = false;
};

// The folder of the payment journals' month folders: the program folder's "logging/".
QString paymentJournalRoot();

// Each run a crash left open, shown in the summary window and then closed. After the login and
// whenever a run screen is shown.
void reportLeftOpenRuns(QWidget *Parent = nullptr);

// The title of the summary window.
inline constexpr char RunSummaryTitle[] = "RINGKASAN PEMBAYARAN";
inline constexpr char LeftOpenTitle[] = "PEMBAYARAN TERHENTI";
