// One payment run over a list: a snapshot of the units never sent, paid one by one in list
// order, each journaled before its payment leaves and after every answer. A unit whose customer
// the day's journals show paid, or sent without an outcome, for its product is not sent. A unit once sent is
// never sent again (a retry on the same list sends only the units never sent), and the run
// stops before the next unit when told to (the screen was hidden) or when the journal cannot
// be written. A journal already open (begun by a payment with these units after its own) is
// gone on in.
#pragma once

#include "transaction/paymentJournal.h"
#include "transaction/paymentRunList.h"
#include "transaction/paymentRunSummary.h"

#include <functional>

// How one unit is paid: the screen's payment rules on the transaction core.
class UnitPayer
{
public:
    virtual ~UnitPayer() = default;
    // Sends the unit's payment on its template and gives the outcome of its answer. NotSent
    // when nothing left (no bill to pay on).
    virtual UnitResult pay(const PaymentUnit &Unit) = 0;
    // After an accepted payment: the receipt and the follow-up sheets. Progress runs after each
    // sheet's answer with the result as it stands.
    virtual void complete(const PaymentUnit &Unit, UnitResult &Result,
                          const std::function<void(const UnitResult &)> &Progress) = 0;
    // After a payment that was not accepted, once its outcome is on disk: the screen tells the
    // cashier.
    virtual void notPaid(const PaymentUnit &, const UnitResult &) {}
    // True for a payer that asks the host again before it pays (a fresh inquiry): the run then
    // leaves the unit's "sent" line to it, through sending, just before the payment leaves.
    // Otherwise the run writes it before pay().
    virtual bool asksBeforePaying() const { return false; }

    // Set by the run while pay() runs: writes the unit's "sent" line (once); false when it
    // cannot be written, and then nothing may be sent.
    std::function<bool()> sending;
};

struct PaymentRunHeader {
    QByteArray cashier;
    QByteArray point;
    QByteArray terminal;
    qint64 cash = 0; // the cash taken for the run (0 on screens without a cash field)
};

struct PaymentRunReport {
    QList<UnitOutcome> units; // every unit of the list with its latest outcome, list order
    int sent = 0;             // payments this run sent
    bool stopped = false;     // ended before its last unit (screen hidden)
    bool journalFailed = false;
};

class PaymentRun
{
public:
    PaymentRun(PaymentList &List, PaymentJournal &Journal, UnitPayer &Payer);

    // Starting hears which unit comes next: its place among the units this run sends (1 to
    // Count). KeepGoing is asked before each unit; false ends the run there.
    using UnitStarting = std::function<void(int Position, int Count, const PaymentUnit &Unit)>;
    PaymentRunReport run(const PaymentRunHeader &Header, const std::function<bool()> &KeepGoing = {},
                         const UnitStarting &Starting = {});

private:
    PaymentList &m_list;
    PaymentJournal &m_journal;
    UnitPayer &m_payer;
};

// Every unit of List with its latest outcome, in list order.
QList<UnitOutcome> unitOutcomes(const PaymentList &List);
