/*
 * Carries a payment through its journal: check what the day already holds, write the "sent" line,
 * send, then write the outcome. JournaledPayment keeps that order and hands the payer a callback
 * that writes the line; UnitPayer::send passes it on as the request's beforeSend. SinglePayment
 * wraps one screen payment in a journal of its own and keeps that journal only after acceptance.
 * Its calls then run pay, printed, and close or takeJournal.
 */
#include "transaction/journaledPayment.h"

#include "transaction/paymentRunPayer.h"
#include "transaction/paymentSend.h"

#include <utility>

PaymentOutcome UnitPayer::send(const PaymentByRules &Payment, PaymentTemplate &Template,
                               TPaymentRequest Request) const
{
    if (!sending)
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NotJournaled);
    // Request is a copy, so the callback, which is valid only during pay(), never stays in the
    // caller's request.
    Request.beforeSend = sending;
    return sendByRules(Payment, Template, Request);
}

bool JournaledPayment::begin(const PaymentRunHeader &Header, const QList<PaymentUnit> &Units,
                             PaymentJournal::Opening Sync)
{
    return m_journal.begin(Header.cashier, Header.point, Header.terminal, Header.cash, Units,
                           Sync);
}

std::optional<JournalUnit> JournaledPayment::held(const PaymentUnitKey &Key,
                                                  SameDayRule Rule) const
{
    return m_journal.heldToday(Key, Rule);
}

UnitPaid JournaledPayment::pay(const PaymentUnit &Unit, UnitPayer &Payer,
                               const std::function<void(const UnitResult &)> &Noted)
{
    UnitPaid paid;
    const auto note = [&](const UnitResult &Result) {
        if (Noted)
            Noted(Result);
    };
    // Paid today already, or sent today without an outcome: never a second payment.
    if (const auto stopping = held(Unit.key, Payer.sameDay())) {
        paid.held = true;
        paid.result.text = heldTodayText(*stopping);
        note(paid.result);
        // The held result is written under this unit's number too, so the journal tells why the
        // unit was passed over.
        m_journal.record(Unit.number, paid.result);
        return paid;
    }
    // Spent before it leaves: whatever happens next, this unit is not sent twice.
    bool sentLine = false;
    bool failed = false;
    // Writes the line on the first call only. For a payer that does not ask first, the call below
    // writes it and the later one from send() just returns true. A failed write takes back the
    // noted state and sets failed, which pay() reads after the payer returns.
    const auto sending = [&] {
        if (sentLine)
            return true;
        UnitResult sent;
        sent.state = UnitState::Sent;
        note(sent);
        if (!m_journal.record(Unit.number, sent)) {
            note(UnitResult{});
            failed = true;
            return false;
        }
        sentLine = true;
        return true;
    };
    if (!Payer.asksBeforePaying() && !sending()) {
        paid.journalFailed = true;
        return paid;
    }
    Payer.sending = sending;
    paid.result = Payer.pay(Unit);
    // The callback refers to locals of this call, so it must not outlast it; once cleared, send()
    // refuses with NotJournaled.
    Payer.sending = nullptr;
    // Whatever the payer returned is dropped here, since the unit counts as not sent and no
    // outcome is journaled.
    if (failed) {
        paid.result = {};
        note(paid.result);
        paid.journalFailed = true;
        return paid;
    }
    note(paid.result);
    m_journal.record(Unit.number, paid.result);
    return paid;
}

namespace
{

// The one unit of a single payment, sent on the screen's template.
class SinglePayer : public UnitPayer
{
public:
    SinglePayer(const PaymentByRules &Payment, PaymentTemplate &Template,
                const TPaymentRequest &Request)
        : m_payment(Payment), m_template(Template), m_request(Request)
    {
    }

    UnitResult pay(const PaymentUnit &) override
    {
        outcome = send(m_payment, m_template, m_request);
        return unitResultOf(outcome, m_payment.rules(), false);
    }
    void complete(const PaymentUnit &, UnitResult &,
                  const std::function<void(const UnitResult &)> &) override
    {
    }
    // The "sent" line waits for the payment itself: a template that cannot be packed leaves no
    // payment of unknown outcome behind.
    bool asksBeforePaying() const override { return true; }
    SameDayRule sameDay() const override { return m_payment.rules().sameDay; }

    // Kept whole because pay() can return only a UnitResult, while SinglePayment needs the full
    // outcome for its caller.
    PaymentOutcome outcome;

private:
    // These are references, so the payer must not outlive the call that built it.
    const PaymentByRules &m_payment;
    PaymentTemplate &m_template;
    const TPaymentRequest &m_request;
};

} // namespace

SinglePayment::SinglePayment(TransactionCore &Core, QString Root, PaymentJournal::Clock Now)
    : m_core(Core), m_root(std::move(Root)), m_now(std::move(Now))
{
}

SinglePayment::~SinglePayment() = default;

PaymentOutcome SinglePayment::pay(PaymentTemplate &Template, const TPaymentRequest &Request,
                                  const PaymentRules &Rules, const PaymentRunHeader &Header,
                                  const QList<PaymentUnit> &Following)
{
    // A journal left from an earlier payment is let go first, so printed() can't write this
    // payment's receipts into it.
    m_journal.reset();
    m_keep = false;
    if (Template.isEmpty())
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill);
    PaymentUnit unit;
    unit.number = 1;
    // Trimmed so that "123 " and "123" count as the same customer in the same-day check.
    unit.key = {Request.product, Request.customer.trimmed()};
    // Text that is not a plain whole number gives 0: "150000 " becomes 150000, but "1.500" becomes
    // 0.
    unit.amount = Request.fields.amount.trimmed().toLongLong();
    auto journal = std::make_unique<PaymentJournal>(m_root, m_now);
    JournaledPayment payment(*journal);
    // Held before a journal is made: a payment that is not sent leaves no file.
    if (const auto stopping = payment.held(unit.key, Rules.sameDay))
        return PaymentOutcome::held(heldTodayText(*stopping));
    // Its opening lines go to the disk with the "sent" line: nothing to report before it.
    if (!payment.begin(Header, QList<PaymentUnit>{unit} + Following,
                       PaymentJournal::Opening::WithFirstSent))
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NotJournaled);
    const PaymentByRules rules(m_core, Rules);
    SinglePayer payer(rules, Template, Request);
    const UnitPaid paid = payment.pay(unit, payer);
    if (paid.journalFailed)
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NotJournaled);
    if (paid.held)
        return PaymentOutcome::held(paid.result.text);
    if (payer.outcome.accepted()) {
        // Only an accepted payment hands its journal to the member; on every other path it is
        // released on return, and printed() then does nothing.
        m_journal = std::move(journal); // its receipts are still to come
        // With two following units the journal holds numbers 1 to 3, and close() leaves it open
        // for takeJournal().
        m_keep = !Following.isEmpty();
    }
    return payer.outcome;
}

void SinglePayment::printed(const PaymentOutcome &Outcome, const PrintedReceipts &Printed)
{
    if (!m_journal)
        return;
    UnitResult result = unitResultOf(Outcome, false);
    result.receiptPrinted = Printed.receipt;
    result.sheetsPrinted = Printed.sheetsPrinted;
    result.sheets = Printed.sheets;
    // The payment's own unit is always number 1, whatever units follow it.
    m_journal->record(1, result);
}

void SinglePayment::close()
{
    if (!m_keep)
        m_journal.reset();
}

std::unique_ptr<PaymentJournal> SinglePayment::takeJournal()
{
    if (!m_keep)
        return nullptr;
    // The journal is handed over once: a second call gives null, and printed() no longer writes to
    // it.
    m_keep = false;
    return std::move(m_journal);
}
