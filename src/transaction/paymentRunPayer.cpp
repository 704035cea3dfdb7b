#include "transaction/paymentRunPayer.h"

QByteArray unknownReasonText(UnknownReason Reason)
{
    switch (Reason) {
    case UnknownReason::NoAnswer: return "TIDAK ADA JAWABAN";
    case UnknownReason::Timeout: return "WAKTU TUNGGU JAWABAN HABIS";
    case UnknownReason::Cut: return "JAWABAN TERPOTONG ATAU TIDAK TERBACA";
    case UnknownReason::Mismatch: return "JAWABAN TIDAK SESUAI DENGAN PERMINTAAN";
    case UnknownReason::None: break;
    }
    return {};
}

CoreUnitPayer::CoreUnitPayer(TransactionCore &Core, UnitPaymentRules Rules)
    : m_core(Core), m_rules(std::move(Rules))
{
}

UnitResult CoreUnitPayer::pay(const PaymentUnit &Unit)
{
    TPaymentRequest request = m_rules.request ? m_rules.request(Unit) : TPaymentRequest{};
    if (request.fields.amount.isEmpty())
        request.fields.amount = QByteArray::number(Unit.amount);
    if (request.product.isEmpty())
        request.product = Unit.key.product;
    if (request.customer.isEmpty())
        request.customer = Unit.key.customerId;
    if (request.route.entry == 0 && !request.route.unroutable)
        request.route = Route::forProduct(Unit.key.product);
    request.rule = m_rules.rule;

    PaymentTemplate templ;
    templ.keep(Unit.paymentTemplate);
    const PaymentOutcome outcome = m_core.pay(templ, request);
    m_outcomes.insert(Unit.number, outcome);

    return unitResultOf(outcome, m_rules.sheets);
}

UnitResult unitResultOf(const PaymentOutcome &Outcome, bool WithSheets)
{
    UnitResult r;
    switch (Outcome.kind()) {
    case PaymentOutcome::Kind::Accepted:
        r.state = UnitState::Paid;
        r.reference = Outcome.answer().field(37);
        r.sheets = WithSheets ? sheetCount(Outcome.answer().field(120)) : 1;
        r.sheetsPrinted = 0;
        break;
    case PaymentOutcome::Kind::Refused:
        r.state = UnitState::Refused;
        r.code = Outcome.code();
        r.text = Outcome.answer().field(62);
        break;
    case PaymentOutcome::Kind::Unknown:
        r.state = UnitState::Unknown;
        r.text = unknownReasonText(Outcome.reason());
        break;
    case PaymentOutcome::Kind::NoBill:
        r.text = "TIDAK ADA TAGIHAN";
        break;
    case PaymentOutcome::Kind::NoRoute:
        r.text = NoRouteText;
        break;
    case PaymentOutcome::Kind::NotPacked:
        r.text = NotPackedText;
        break;
    }
    return r;
}

void CoreUnitPayer::notPaid(const PaymentUnit &Unit, const UnitResult &)
{
    if (m_rules.onNotPaid)
        m_rules.onNotPaid(Unit, m_outcomes.value(Unit.number));
}

void CoreUnitPayer::complete(const PaymentUnit &Unit, UnitResult &Result,
                             const std::function<void(const UnitResult &)> &Progress)
{
    const PaymentOutcome payment = m_outcomes.value(Unit.number);
    Result.receiptPrinted = m_core.printReceipt(payment.answer(), m_rules.receipt, m_rules.copyName);
    Result.sheetsPrinted = Result.receiptPrinted ? 1 : 0;
    if (Progress)
        Progress(Result);
    if (!m_rules.sheets || Result.sheets <= 1)
        return;
    SheetPlan plan = m_rules.sheetPlanFor ? m_rules.sheetPlanFor(Unit) : m_rules.sheetPlan;
    const auto screenOnSheet = plan.onSheet;
    plan.onSheet = [&](int Sheet, const PaymentOutcome &Outcome, bool Printed) {
        if (Printed)
            ++Result.sheetsPrinted;
        if (Progress)
            Progress(Result);
        if (screenOnSheet)
            screenOnSheet(Sheet, Outcome, Printed);
    };
    m_core.followUpSheets(payment, plan, Route::forProduct(Unit.key.product));
}
