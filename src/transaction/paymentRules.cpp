/*
 * Carries a payment under one screen's rules from its template to the last text shown. Sending
 * packs the template anew where the rules ask for it and gives back an outcome. A single payment
 * then goes through finish, which prints and ends it or shows why it was not paid. The receipts,
 * the step after a unit and the step after a run can also be called one by one, in that order.
 * Hooks a screen leaves unset are skipped.
 */
#include "transaction/paymentRules.h"

#include "transaction/paymentSend.h"

#include "host/adminCodes.h"

#include "vkunit/vkStrings.h"

#include <utility>

// Sheet counts from 0 but is shown from 1: Sheet 1 of 3 reads "2/3".
QByteArray missingSheetText(const QByteArray &Customer, int Sheet, int Sheets,
                            const QByteArray &ReceiptText, const QByteArray &LineBreak)
{
    QByteArray text = "PEMBAYARAN IDPEL " + Customer + " BERHASIL, LEMBAR STRUK " +
                      QByteArray::number(Sheet + 1) + "/" + QByteArray::number(Sheets) +
                      " TIDAK DITERIMA." + LineBreak +
                      "JANGAN DIBAYAR ULANG, CETAK ULANG LEWAT MENU CETAK ULANG.";
    // The marker is taken out before the emptiness test, so a receipt text of nothing but the
    // marker adds no blank lines to the box.
    const QByteArray host =
        ReplaceAll(ReplaceAll(ReceiptText, ReceiptStubMarker, QByteArray()), "|", LineBreak);
    if (!host.isEmpty())
        text += LineBreak + LineBreak + host;
    return text;
}

// The lambdas hold copies of what they need from Rules and Request, so the plan does not depend on
// either staying alive.
SheetPlan followUpSheetPlan(const PaymentRules &Rules, const TPaymentRequest &Request, int Sheets)
{
    SheetPlan plan;
    plan.receipt = Rules.receipt;
    plan.copyName = Rules.copyName;
    const QByteArray head = "Payment L pc." + Request.product + " id." + Request.customer;
    plan.logBefore = [head](int Sheet) {
        return head + " 3." + ProcessingCode::FollowUp + " L." + QByteArray::number(Sheet);
    };
    plan.logAfter = [head](int, const THostAnswer &Answer) {
        return head + " 39." + Answer.field(39);
    };
    // Without show, onSheet stays unset, and whoever calls it has to test it first. The box
    // depends on the sheet's outcome alone: an accepted sheet that failed to print brings none.
    if (Rules.show) {
        plan.onSheet = [Form = Rules.receipt.form, LineBreak = Rules.sheetLineBreak,
                        Show = Rules.show, Customer = Request.customer,
                        Sheets](int Sheet, const PaymentOutcome &Outcome, bool) {
            if (!Outcome.accepted())
                Show(missingSheetText(Customer, Sheet, Sheets,
                                      receiptText(Outcome.answer(), Form), LineBreak));
        };
    }
    return plan;
}

PaymentByRules::PaymentByRules(TransactionCore &Core, PaymentRules Rules)
    : m_core(Core), m_rules(std::move(Rules))
{
}

PaymentOutcome sendByRules(const PaymentByRules &Payment, PaymentTemplate &Template,
                           const TPaymentRequest &Request)
{
    const PaymentRules &rules = Payment.m_rules;
    if (!rules.repack || Template.isEmpty())
        return sendPayment(Payment.m_core, Template, Request, AcceptanceRule::Full);
    // A copy, not a reference: bytes() refers to the template's own storage, which drop() clears
    // below.
    const QByteArray original = Template.bytes();
    PaymentTemplate packed;
    packed.keep(rules.repack(original));
    if (packed.isEmpty()) {
        // Template has not been touched yet, so it still holds the bill and the payment can be
        // tried again.
        PaymentOutcome outcome = PaymentOutcome::notSent(PaymentOutcome::Kind::NotPacked);
        outcome.setTemplateBytes(original);
        return outcome;
    }
    // Spent with the packed copy: whatever happens next, no second payment is built on it.
    Template.drop();
    const PaymentOutcome outcome =
        sendPayment(Payment.m_core, packed, Request, AcceptanceRule::Full);
    // The original goes back, not the packed copy, or a second try would repack bytes already
    // changed. Refused and unknown both count as sent, so after them the template stays empty.
    if (!outcome.sent())
        Template.keep(original);
    return outcome;
}

PrintedReceipts PaymentByRules::receipts(const PaymentOutcome &Payment,
                                         const TPaymentRequest &Request,
                                         const std::function<void(const PrintedReceipts &)> &Progress)
{
    PrintedReceipts printed;
    if (!Payment.accepted())
        return printed;
    // With sheets off the count is 1, whatever field 120 says, and the method returns before any
    // follow-up.
    printed.sheets = m_rules.sheets ? sheetCount(Payment.answer().field(120)) : 1;
    // A failed print has been shown by the printer; the sheets still follow.
    printed.receipt = m_rules.printReceipt &&
                      m_core.printReceipt(Payment.answer(), m_rules.receipt, m_rules.copyName);
    // The receipt counts as the first sheet. With 3 sheets announced, the receipt printed and one
    // follow-up failing, the count ends at 2 of 3.
    printed.sheetsPrinted = printed.receipt ? 1 : 0;
    if (printed.receipt && m_rules.refreshBalanceEachSheet)
        m_core.ports().refreshBalance();
    if (Progress)
        Progress(printed);
    if (printed.sheets <= 1)
        return printed;
    SheetPlan plan = followUpSheetPlan(m_rules, Request, printed.sheets);
    // The screen changes the plan before it is wrapped below, so counting and Progress still work
    // when it replaces onSheet.
    if (m_rules.sheetPlanFor)
        plan = m_rules.sheetPlanFor(std::move(plan), Request, printed.sheets);
    // Has to be a copy: the wrapper is stored in plan.onSheet itself and would otherwise call
    // itself without end.
    const auto box = plan.onSheet;
    // Captures this method's locals by reference, so the plan must not be used after receipts
    // returns.
    plan.onSheet = [&](int Sheet, const PaymentOutcome &Outcome, bool Printed) {
        if (Printed)
            ++printed.sheetsPrinted;
        if (Printed && m_rules.refreshBalanceEachSheet)
            m_core.ports().refreshBalance();
        // On the disk before the cashier reads a box.
        if (Progress)
            Progress(printed);
        if (box)
            box(Sheet, Outcome, Printed);
    };
    m_core.followUpSheets(Payment, plan, Request.route);
    return printed;
}

// The receipts come first, so the end text appears only after the last sheet has been dealt with.
QByteArray PaymentByRules::finish(const PaymentOutcome &Payment, const TPaymentRequest &Request)
{
    if (!Payment.accepted())
        return notPaid(Request, Payment);
    receipts(Payment, Request);
    afterPaid();
    return {};
}

void PaymentByRules::afterPaid()
{
    if (m_rules.refreshBalance)
        m_core.ports().refreshBalance();
    if (m_rules.endText && m_rules.showEnd)
        m_rules.showEnd();
}

// Sent is treated like Unknown, since a unit without an answer may have been charged too. Refused
// and NotSent leave the balance as shown.
void PaymentByRules::afterUnit(UnitState State)
{
    switch (State) {
    case UnitState::Paid:
        // Where every printed sheet refreshed it, the paid unit's balance is shown already.
        if (m_rules.refreshBalance && !m_rules.refreshBalanceEachSheet)
            m_core.ports().refreshBalance();
        break;
    case UnitState::Sent:
    case UnitState::Unknown:
        afterUnknown();
        break;
    case UnitState::Refused:
    case UnitState::NotSent:
        break;
    }
}

// Does not look at refreshBalance, so the balance is refreshed even where a screen has switched
// that off.
void PaymentByRules::afterUnknown()
{
    // Whatever the rules put off until later steps: those follow a paid payment only.
    m_core.ports().refreshBalance();
}

void PaymentByRules::afterRun(bool EveryUnitPaid)
{
    if (EveryUnitPaid && m_rules.endText && m_rules.showEnd)
        m_rules.showEnd();
}

// Empty also when the screen set no hook, so an empty text from finish does not by itself mean the
// payment was accepted.
QByteArray PaymentByRules::notPaid(const TPaymentRequest &Request, const PaymentOutcome &Payment)
{
    return m_rules.notPaid ? m_rules.notPaid(Request, Payment) : QByteArray();
}
