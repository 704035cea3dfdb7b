// Pays a run's units on the transaction core: a unit's template (its first row's answer) with the
// unit's sum, sent to its product's entry and judged by the screen's acceptance rule; after an
// accepted payment its receipt and follow-up sheets, each sheet's answer reported as it comes.
#pragma once

#include "transaction/paymentRun.h"
#include "transaction/transactionCore.h"

#include <QHash>

#include <functional>

// The screen's payment rules for a run.
struct UnitPaymentRules {
    AcceptanceRule rule = AcceptanceRule::Full;
    ReceiptStyle receipt;
    QByteArray copyName = "ASLI";
    bool sheets = true; // follow-up sheets as field 120 announces them
    SheetPlan sheetPlan;
    // The plan of one unit's sheets (log lines and boxes naming its customer); sheetPlan when
    // not given.
    std::function<SheetPlan(const PaymentUnit &)> sheetPlanFor;
    // The screen's request for a unit (log lines, field 48); amount, product, customer and route
    // are filled in when left empty.
    std::function<TPaymentRequest(const PaymentUnit &)> request;
    // After a payment that was not accepted (refused, unknown, not sent) and its journal line:
    // the screen's box for the unit, before the next unit goes.
    std::function<void(const PaymentUnit &, const PaymentOutcome &)> onNotPaid;
};

// Why an outcome is unknown, in the cashier's words.
QByteArray unknownReasonText(UnknownReason Reason);

// A payment's outcome as a unit's result: paid with its reference (and, WithSheets, the sheets
// field 120 announces), refused with the host's code and text, unknown with why, or not sent
// with why. Every payer of a run reads outcomes through this one mapping.
UnitResult unitResultOf(const PaymentOutcome &Outcome, bool WithSheets);

class CoreUnitPayer : public UnitPayer
{
public:
    CoreUnitPayer(TransactionCore &Core, UnitPaymentRules Rules);

    UnitResult pay(const PaymentUnit &Unit) override;
    void complete(const PaymentUnit &Unit, UnitResult &Result,
                  const std::function<void(const UnitResult &)> &Progress) override;
    void notPaid(const PaymentUnit &Unit, const UnitResult &Result) override;

    // The core's outcome of a unit's payment, for the screen's own texts.
    PaymentOutcome outcome(int Number) const { return m_outcomes.value(Number); }

private:
    TransactionCore &m_core;
    UnitPaymentRules m_rules;
    QHash<int, PaymentOutcome> m_outcomes;
};
