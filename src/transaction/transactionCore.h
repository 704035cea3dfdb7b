// The transaction core: inquiries, payments with their three-way outcome, receipts and
// follow-up receipt sheets, with no widget, box or busy window. Everything outside goes through
// TransactionPorts; the screens render the outcomes in their own texts.
//
// Outline (the API the screens and payment runs build on):
//   TransactionPorts            transactionPorts.h: selectEntry, sendInquiry, sendPayment,
//                               printReceipt, logLine, refreshBalance, now
//   THostAnswer                 hostAnswer.h: body(), received(), whole(), field(n), mti()
//   PaymentTemplate             paymentOutcome.h: keep(body), drop(), isEmpty(), take()
//   PaymentOutcome              paymentOutcome.h: judge(answer, code, rule) -> Accepted,
//                               Refused, Unknown(reason) | NoBill, NoRoute, NotPacked
//                               (nothing sent);
//                               templateBytes() hands a refused template back
//   AcceptanceRule              Full (MTI 0210, field 3, field 39) or Field39Only (steps only:
//                               every payment is judged by Full)
//   unknownOutcomeText(id, label, check)  the one text for an unknown outcome
//   ReceiptStyle, receiptText(), receiptFlag()   receiptForms.h
//   Route, readProductItem()    routing.h: open connection or the product's entry
//   TInquiryRequest, TPaymentRequest, SheetPlan, SheetRun   below
//   TStepRequest, TStepResult   stepResult.h: one step of a flow, accepted, refused (code,
//                               text), no answer (why), check failed
//   TransactionCore             inquire(request, templ), step(request), askStatus(templ,
//                               request), printReceipt(answer, style), followUpSheets(outcome,
//                               plan); a payment leaves only through a journaled payment
//                               (journaledPayment.h)
//   sheetCount(field120), countInquiry(...), inquiryBlockText(limit)
//   PaymentRules, PaymentByRules   paymentRules.h: the one set of payment rules that single
//                               payments and payment runs share (acceptance and same-day rules
//                               included)
//   JournaledPayment, SinglePayment   journaledPayment.h: every payment journaled, held and sent
#pragma once

#include "transaction/hostAnswer.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentOutcome.h"
#include "transaction/receiptForms.h"
#include "transaction/routing.h"
#include "transaction/stepResult.h"
#include "transaction/transactionPorts.h"

#include <QByteArray>
#include <QList>

#include <functional>

// What an inquiry sends and the two activity-log lines the screen gives (empty: no line).
struct TInquiryRequest {
    QByteArray product;
    QByteArray payload;
    QByteArray data120;
    QByteArray data121;
    Route route;
    QByteArray logBefore;
    std::function<QByteArray(const THostAnswer &)> logAfter;
};

// One payment unit: what it changes in its template, where it goes, the customer its outcome
// names, and the screen's log lines (empty: no line). How its answer is judged and what the
// day's journals hold against it are the payment rules' (PaymentRules).
struct TPaymentRequest {
    PaymentFields fields;
    QByteArray product;
    QByteArray customer;
    Route route;
    // False for an advice: it asks after an earlier payment whose amount it does not carry, so
    // the answer's amount is not held against fields.amount.
    bool amountKnown = true;
    // Runs just before the payment leaves (the journaled payment's "sent" line); false: nothing
    // is sent (NotJournaled) and the template is kept.
    std::function<bool()> beforeSend;
    QByteArray logBefore;
    std::function<QByteArray(const THostAnswer &)> logAfter;
};

// One step of a flow: the inquiry it sends (with the screen's lines before and after), how its
// answer is judged, and the screen's line for its result (after the core's own; empty: none).
struct TStepRequest {
    TInquiryRequest inquiry;
    AcceptanceRule rule = AcceptanceRule::Full;
    QByteArray processingCode = "380000"; // what field 3 of a Full answer must be
    std::function<QByteArray(const TStepResult &)> logResult;
};

// The follow-up receipt sheets of one accepted payment and the screen's variation points.
struct SheetPlan {
    ReceiptStyle receipt;
    QByteArray copyName = "ASLI";
    bool refreshBalanceEachSheet = false;
    std::function<QByteArray(int sheet)> logBefore;
    std::function<QByteArray(int sheet, const THostAnswer &)> logAfter;
    // After every sheet, printed or missing (a box or a result line, as the screen wants).
    std::function<void(int sheet, const PaymentOutcome &, bool printed)> onSheet;
};

// Sheets 1 to count - 1 were asked for; the payment's own receipt is sheet 0.
struct SheetRun {
    int count = 1;
    QList<int> missing; // sheets not accepted, in order
    int received() const { return count - int(missing.size()); }
};

// Field 120 of a payment answer as a sheet count: no integer, 0, a negative number or one that
// does not fit gives 1.
int sheetCount(const QByteArray &Field120);

// The count step of the inquiry block: Counter grows up to Limit; at Limit, Allowed goes false
// for good. Gives Allowed.
bool countInquiry(int &Counter, int Limit, bool &Allowed);
// " LOKET DIBLOKIR DIKARENAKAN INQUIRY " + Limit + "X BERTURUT-TURUT TANPA ADA PEMBAYARAN," ...
QByteArray inquiryBlockText(int Limit);

class TransactionCore
{
public:
    explicit TransactionCore(TransactionPorts &Ports) : m_ports(Ports) {}

    TransactionPorts &ports() const { return m_ports; }

    // Logs, sends and logs the answer (a cut one also with a "[Conn S/W]" line); Template is
    // dropped and, when the answer is accepted for AcceptedCode ("380000"), keeps the answer's
    // body. An unroutable request sends nothing and gives an empty answer.
    THostAnswer inquire(const TInquiryRequest &Request, PaymentTemplate &Template,
                        const QByteArray &AcceptedCode = "380000");

    // One step of a flow (stepResult.h): sends and logs as inquire does, then judges the answer
    // and writes the screen's line for the result. An unroutable step sends nothing.
    TStepResult step(const TStepRequest &Request);

    // A status check on Template (a built request that asks after earlier payments): sent as a
    // payment is, with amount "0" and no amount held against the answer, and never journaled,
    // since it pays nothing.
    PaymentOutcome askStatus(PaymentTemplate &Template, TPaymentRequest Request);

    // Prints the answer's receipt in the screen's form; true when it printed.
    bool printReceipt(const THostAnswer &Answer, const ReceiptStyle &Style,
                      const QByteArray &CopyName = "ASLI");

    // After an accepted payment: sheets 1 to n - 1 of field 120, each "170000" on the payment's
    // template with amount "0", the payment answer's field 48 and field 120 the sheet number,
    // accepted on field 3 "180000". A missing sheet does not stop the next. Nothing after any
    // other outcome.
    SheetRun followUpSheets(const PaymentOutcome &Payment, const SheetPlan &Plan,
                            const Route &Route = {});

private:
    friend PaymentOutcome sendPayment(TransactionCore &, PaymentTemplate &,
                                      const TPaymentRequest &, AcceptanceRule);
    PaymentOutcome pay(PaymentTemplate &Template, const TPaymentRequest &Request,
                       AcceptanceRule Rule);
    // Routes, logs and sends an inquiry and logs its answer; Reply says notSent when the
    // request could not be routed.
    THostAnswer send(const TInquiryRequest &Request, HostReply &Reply);
    bool logCut(const THostAnswer &Answer);
    void logNoAnswer(const THostAnswer &Answer, const QByteArray &ProcessingCode);
    void logUnusable(const THostAnswer &Answer, const QByteArray &ProcessingCode,
                     const RequestEcho &Echo);
    void log(const QByteArray &Line);
    bool route(const Route &Route);

    TransactionPorts &m_ports;
};
