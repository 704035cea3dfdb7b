/*
 * Turns a unit into a request, sends it, and keeps the core's outcome under the unit's number
 * until the follow-up is done. pay comes first; then complete or notPaid uses that outcome and
 * drops it. finish comes after the whole run. The two unitResultOf functions reduce an outcome to
 * what the list and the journal record.
 */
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

CoreUnitPayer::CoreUnitPayer(TransactionCore &Core, PaymentRules Rules, UnitRequest Request)
    : m_payment(Core, std::move(Rules)), m_request(std::move(Request))
{
}

TPaymentRequest CoreUnitPayer::request(const PaymentUnit &Unit) const
{
    // What the screen's request already holds wins, field by field. A request with only log lines
    // gets its amount, product, customer and route from the unit.
    TPaymentRequest request = m_request ? m_request(Unit) : TPaymentRequest{};
    if (request.fields.amount.isEmpty())
        request.fields.amount = QByteArray::number(Unit.amount);
    if (request.product.isEmpty())
        request.product = Unit.key.product;
    if (request.customer.isEmpty())
        request.customer = Unit.key.customerId;
    // A route marked unroutable is kept even with entry 0; without that test it would be replaced
    // by the product's route.
    if (request.route.entry == 0 && !request.route.unroutable)
        request.route = Route::forProduct(Unit.key.product);
    return request;
}

UnitResult CoreUnitPayer::pay(const PaymentUnit &Unit)
{
    PaymentTemplate templ;
    templ.keep(Unit.paymentTemplate);
    const PaymentOutcome outcome = send(m_payment, templ, request(Unit));
    // The whole outcome is kept because the receipts and the not-paid box need more of it than the
    // UnitResult carries.
    m_outcomes.insert(Unit.number, outcome);
    return unitResultOf(outcome, m_payment.rules(), m_payment.rules().sheets);
}

UnitResult unitResultOf(const PaymentOutcome &Outcome, bool WithSheets)
{
    // The state starts as NotSent, and the cases from NoBill on set only a text. Such units
    // therefore stay unsent in the list, and a later run tries them again.
    UnitResult r;
    switch (Outcome.kind()) {
    case PaymentOutcome::Kind::Accepted:
        r.state = UnitState::Paid;
        r.reference = Outcome.answer().field(37);
        // Without sheets the receipt is the only one, so the count is 1.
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
    case PaymentOutcome::Kind::NotJournaled:
        r.text = NotJournaledText;
        break;
    case PaymentOutcome::Kind::HeldToday:
        r.text = "PEMBAYARAN HARI INI SUDAH ADA, TIDAK DIKIRIM";
        break;
    }
    return r;
}

void CoreUnitPayer::notPaid(const PaymentUnit &Unit, const UnitResult &Result)
{
    // The panel shows what the host holds before the box is read.
    m_payment.afterUnit(Result.state);
    m_payment.notPaid(request(Unit), m_outcomes.value(Unit.number));
    // Removed only after the box has used it; from here outcome() gives a default outcome for this
    // unit.
    m_outcomes.remove(Unit.number);
}

void CoreUnitPayer::complete(const PaymentUnit &Unit, UnitResult &Result,
                             const std::function<void(const UnitResult &)> &Progress)
{
    // Taken, not kept: a run of hundreds of units would hold every parsed answer.
    m_payment.receipts(m_outcomes.take(Unit.number), request(Unit),
                       [&](const PrintedReceipts &Printed) {
                           // Result belongs to the caller and is updated before Progress is
                           // called, so each report carries the latest counts. The state and
                           // reference set by pay stay unchanged.
                           Result.receiptPrinted = Printed.receipt;
                           Result.sheetsPrinted = Printed.sheetsPrinted;
                           if (Progress)
                               Progress(Result);
                       });
    m_payment.afterUnit(UnitState::Paid);
}

void CoreUnitPayer::finish(const PaymentRunReport &Report)
{
    // The report covers the whole list, so units paid by an earlier run count as paid, and a
    // single unit in another state makes this false.
    m_payment.afterRun(everyUnitPaid(Report.units));
}

UnitResult unitResultOf(const PaymentOutcome &Outcome, const PaymentRules &Rules, bool WithSheets)
{
    UnitResult r = unitResultOf(Outcome, WithSheets);
    // Only the state changes: code and text stay those of the refusal, and the outcome kept by pay
    // still says refused. As Unknown, the amount is left out of the money to hand back.
    if (Outcome.refused() && Rules.openCodes.contains(Outcome.code()))
        r.state = UnitState::Unknown;
    return r;
}
