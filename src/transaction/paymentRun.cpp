/*
 * Sends the units of the list that have not been sent yet and reports how each unit of the list
 * then stands. The units to send are copied before the loop, because results written to the list
 * during it change what counts as sent. Each unit goes through the journaled payment first, and
 * then the payer either completes it or handles it as not paid. Every return builds the report
 * from the list, so units sent by an earlier run appear in it too.
 */
#include "transaction/paymentRun.h"

PaymentRun::PaymentRun(PaymentList &List, PaymentJournal &Journal, UnitPayer &Payer)
    : m_list(List), m_journal(Journal), m_payer(Payer)
{
}

QList<UnitOutcome> unitOutcomes(const PaymentList &List)
{
    QList<UnitOutcome> outcomes;
    for (const PaymentUnit &unit : List.units())
        outcomes.append(UnitOutcome{unit, List.result(unit.number)});
    return outcomes;
}

PaymentRunReport PaymentRun::run(const PaymentRunHeader &Header,
                                 const std::function<bool()> &KeepGoing,
                                 const UnitStarting &Starting)
{
    PaymentRunReport report;
    QList<PaymentUnit> toSend;
    for (const PaymentUnit &unit : m_list.units()) {
        if (!m_list.wasSent(unit.number))
            toSend.append(unit);
    }
    if (toSend.isEmpty()) {
        report.units = unitOutcomes(m_list);
        return report;
    }
    // A journal already open holds the units from the payment before them: the run goes on in
    // it.
    JournaledPayment payment(m_journal);
    // The open test comes first, so a journal already open is not begun again. If begin fails, the
    // run ends before any unit is paid.
    if (!m_journal.isOpen() && !payment.begin(Header, toSend)) {
        report.journalFailed = true;
        report.units = unitOutcomes(m_list);
        return report;
    }

    int position = 0;
    for (const PaymentUnit &unit : std::as_const(toSend)) {
        // Starting is called before KeepGoing, so a stopped run has already announced the unit it
        // did not send. Held units use up a position too.
        if (Starting)
            Starting(++position, int(toSend.size()), unit);
        if (KeepGoing && !KeepGoing()) {
            report.stopped = true;
            break;
        }
        UnitPaid paid = payment.pay(
            unit, m_payer, [&](const UnitResult &Now) { m_list.setResult(unit.number, Now); });
        if (paid.journalFailed) {
            report.journalFailed = true;
            break;
        }
        // A held unit is not counted as sent and reaches neither complete nor notPaid of the
        // payer.
        if (paid.held)
            continue;
        UnitResult &result = paid.result;
        if (result.state != UnitState::NotSent)
            ++report.sent;
        if (result.state == UnitState::Paid) {
            m_payer.complete(unit, result, [&](const UnitResult &Now) {
                m_list.setResult(unit.number, Now);
                payment.record(unit.number, Now);
            });
            // complete may change result beyond its last progress call, so the final state is
            // stored once more in the list and then in the journal.
            m_list.setResult(unit.number, result);
            payment.record(unit.number, result);
        } else {
            m_payer.notPaid(unit, result);
        }
    }
    payment.finish();
    report.units = unitOutcomes(m_list);
    return report;
}
