// Pays a run's units on the transaction core under the screen's payment rules, as a single payment
// is paid: a unit's template (its first row's answer) with the unit's sum, sent to its product's
// entry; after an accepted payment its receipt and follow-up sheets, each sheet's answer reported
// as it comes; after one that was not accepted the rules' box.
#pragma once

#include "transaction/paymentRules.h"
#include "transaction/paymentRun.h"
#include "transaction/transactionCore.h"

#include <QHash>

#include <functional>

// The screen's request for a unit (log lines, field 48); amount, product, customer and route are
// filled in when left empty.
using UnitRequest = std::function<TPaymentRequest(const PaymentUnit &)>;

// Why an outcome is unknown, in the cashier's words.
QByteArray unknownReasonText(UnknownReason Reason);

// A payment's outcome as a unit's result: paid with its reference (and, WithSheets, the sheets
// field 120 announces), refused with the host's code and text, unknown with why, or not sent
// with why. Every payer of a run reads outcomes through this one mapping.
UnitResult unitResultOf(const PaymentOutcome &Outcome, bool WithSheets);
// The same under Rules: a refusal with one of its open codes is journaled as unknown.
UnitResult unitResultOf(const PaymentOutcome &Outcome, const PaymentRules &Rules, bool WithSheets);

class CoreUnitPayer : public UnitPayer
{
public:
    CoreUnitPayer(TransactionCore &Core, PaymentRules Rules, UnitRequest Request = {});

    UnitResult pay(const PaymentUnit &Unit) override;
    void complete(const PaymentUnit &Unit, UnitResult &Result,
                  const std::function<void(const UnitResult &)> &Progress) override;
    void notPaid(const PaymentUnit &Unit, const UnitResult &Result) override;
    SameDayRule sameDay() const override { return m_payment.rules().sameDay; }

    // The core's outcome of a unit's payment, for the screen's own texts, until the unit is
    // completed or found not paid.
    PaymentOutcome outcome(int Number) const { return m_outcomes.value(Number); }
    // What follows the run (the balance, the end text when every unit was paid).
    void finish(const PaymentRunReport &Report);

private:
    TPaymentRequest request(const PaymentUnit &Unit) const;

    PaymentByRules m_payment;
    UnitRequest m_request;
    QHash<int, PaymentOutcome> m_outcomes;
};
