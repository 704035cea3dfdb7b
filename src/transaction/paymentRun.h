// One payment run over a list: a snapshot of the units never sent, paid one by one in list
// order through one journaled payment (journaledPayment.h), each journaled before its payment
// leaves and after every answer. A unit the day's journals hold for its product and customer
// under the payer's same-day rule is not sent. A unit once sent is never sent again (a retry
// on the same list sends only the units never sent), and the run stops before the next unit
// when told to (the screen was hidden) or when the journal cannot be written. A journal already
// open (begun by a payment with these units after its own) is gone on in.
#pragma once

#include "transaction/journaledPayment.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentRunList.h"
#include "transaction/paymentRunSummary.h"

#include <functional>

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
