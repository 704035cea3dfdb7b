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
    if (!m_journal.isOpen() &&
        !m_journal.begin(Header.cashier, Header.point, Header.terminal, Header.cash, toSend)) {
        report.journalFailed = true;
        report.units = unitOutcomes(m_list);
        return report;
    }

    int position = 0;
    for (const PaymentUnit &unit : std::as_const(toSend)) {
        if (Starting)
            Starting(++position, int(toSend.size()), unit);
        if (KeepGoing && !KeepGoing()) {
            report.stopped = true;
            break;
        }
        // Paid today already, or sent today without an outcome: never a second payment.
        if (const auto held = m_journal.heldToday(unit.key, SameDayRule::Once)) {
            UnitResult stopped;
            stopped.text = heldTodayText(*held);
            m_list.setResult(unit.number, stopped);
            m_journal.record(unit.number, stopped);
            continue;
        }
        // Spent before it leaves: whatever happens next, this unit is not sent twice.
        bool sentLine = false;
        bool journalFailed = false;
        const auto sending = [&] {
            if (sentLine)
                return true;
            UnitResult sent;
            sent.state = UnitState::Sent;
            m_list.setResult(unit.number, sent);
            if (!m_journal.record(unit.number, sent)) {
                m_list.setResult(unit.number, UnitResult{});
                journalFailed = true;
                return false;
            }
            sentLine = true;
            return true;
        };
        if (!m_payer.asksBeforePaying() && !sending()) {
            report.journalFailed = true;
            break;
        }
        m_payer.sending = sending;
        UnitResult result = m_payer.pay(unit);
        m_payer.sending = nullptr;
        if (journalFailed) {
            m_list.setResult(unit.number, UnitResult{});
            report.journalFailed = true;
            break;
        }
        if (result.state != UnitState::NotSent)
            ++report.sent;
        m_list.setResult(unit.number, result);
        m_journal.record(unit.number, result);
        if (result.state == UnitState::Paid) {
            m_payer.complete(unit, result, [&](const UnitResult &Now) {
                m_list.setResult(unit.number, Now);
                m_journal.record(unit.number, Now);
            });
            m_list.setResult(unit.number, result);
            m_journal.record(unit.number, result);
        } else {
            m_payer.notPaid(unit, result);
        }
    }
    m_journal.finish();
    report.units = unitOutcomes(m_list);
    return report;
}
