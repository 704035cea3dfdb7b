/*
 * Carries inquiries, flow steps, payments and follow-up sheets through the ports and judges what
 * comes back. An accepted inquiry fills the template that a payment later spends; the payment's
 * outcome then holds the answer and the template bytes from which the follow-up sheets are built.
 * Each send passes route first, which may switch the ports to another entry, and entry 0 leaves
 * the earlier choice in place. The screen's log lines come right before and after the exchange,
 * and the core's own lines about an unusable answer follow them.
 */
#include "transaction/transactionCore.h"

#include "transaction/paymentSend.h"

#include "host/adminCodes.h"

#include <limits>

int sheetCount(const QByteArray &Field120)
{
    bool ok = false;
    // Reading 64 bits lets a count too large for int be noticed and replaced by 1: " 3 " gives 3,
    // while "abc", "-2" and "9999999999" give 1.
    const qlonglong value = Field120.trimmed().toLongLong(&ok);
    if (!ok || value <= 0 || value > std::numeric_limits<int>::max())
        return 1;
    return int(value);
}

bool countInquiry(int &Counter, int Limit, bool &Allowed)
{
    // With Limit 3 and Counter 0, two calls leave Allowed as it was and the third makes it false.
    // Nothing here sets it back to true, so lifting the block is up to the caller.
    if (Counter < Limit)
        ++Counter;
    if (Counter >= Limit)
        Allowed = false;
    return Allowed;
}

QByteArray inquiryBlockText(int Limit)
{
    return " LOKET DIBLOKIR DIKARENAKAN INQUIRY " + QByteArray::number(Limit) +
           "X BERTURUT-TURUT TANPA ADA PEMBAYARAN,"
           "\r\n"
           " SILAHKAN TUTUP DAN BUKA KEMBALI APLIKASI UNTUK MEMBUKA BLOKIRNYA ";
}

// An answer that came but cannot count: logged as exchange failures are, with what came.
bool TransactionCore::logCut(const THostAnswer &Answer)
{
    if (!Answer.received() || Answer.whole())
        return false;
    log("[Conn S/W] Answer cut short at element " + QByteArray::number(Answer.cutField()) + " (" +
        Answer.describe() + ")");
    return true;
}

// A failed exchange has logged itself; a connection that closed with no word, or that could not
// be opened, has not.
void TransactionCore::logNoAnswer(const THostAnswer &Answer, const QByteArray &ProcessingCode)
{
    if (Answer.received())
        return;
    if (Answer.failure() == ExchangeFailure::Closed)
        log("[Conn S/W] Connection closed without an answer to " + ProcessingCode);
    else if (Answer.failure() == ExchangeFailure::ConnectFailed)
        log("[Conn S/W] No connection to send " + ProcessingCode + " (connect failed)");
}

void TransactionCore::logUnusable(const THostAnswer &Answer, const QByteArray &ProcessingCode,
                                  const RequestEcho &Echo)
{
    if (!Answer.received()) {
        logNoAnswer(Answer, ProcessingCode);
        return;
    }
    // A cut answer gets only its own line; the fields it lacks could otherwise be reported as a
    // mismatch too.
    if (logCut(Answer))
        return;
    QByteArray why;
    // The echo is compared only once MTI and field 3 match, so a reason is added to the line just
    // when the echo is what differs.
    if (Answer.mti() == "0210" && Answer.field(3) == ProcessingCode)
        why = echoMismatch(Answer, Echo);
    if (Answer.mti() != "0210" || Answer.field(3) != ProcessingCode || !why.isEmpty()) {
        log("[Conn S/W] Answer does not match the request " + ProcessingCode + " (" +
            Answer.describe() + (why.isEmpty() ? "" : ", " + why) + ")");
    }
}

namespace
{

// What the payment sent: its amount, and the customers of the field 48 it carried.
RequestEcho echoOf(const QByteArray &Template, const TPaymentRequest &Request)
{
    RequestEcho echo;
    bool ok = false;
    const qint64 amount = Request.fields.amount.trimmed().toLongLong(&ok);
    // An advice, or an amount that does not read as a whole number, leaves echo.amount at its
    // default.
    if (Request.amountKnown && ok)
        echo.amount = amount;
    QByteArray data48 = Request.fields.data48;
    // With data48 empty the template's own field 48 is what goes out, so the customers are read
    // from there.
    if (data48.isEmpty()) {
        TIsoZUV sent;
        sent.Unpack(Template);
        data48 = sent.GetBit(48);
    }
    echo.customers = customerIds(data48);
    if (echo.customers.isEmpty() && !Request.customer.trimmed().isEmpty())
        echo.customers.append(Request.customer.trimmed());
    return echo;
}

} // namespace

void TransactionCore::log(const QByteArray &Line)
{
    if (!Line.isEmpty())
        m_ports.logLine(Line);
}

bool TransactionCore::route(const Route &Route)
{
    if (Route.unroutable)
        return false;
    if (Route.entry != 0)
        m_ports.selectEntry(Route.entry);
    return true;
}

THostAnswer TransactionCore::send(const TInquiryRequest &Request, HostReply &Reply)
{
    if (!route(Request.route)) {
        // Cleared so that nothing left in Reply from before can be judged; judgeStep reads notSent
        // as NoAnswer.
        Reply = HostReply{};
        Reply.notSent = true;
        return {};
    }
    log(Request.logBefore);
    Reply = m_ports.sendInquiry(Request.payload, Request.product, Request.data120, Request.data121);
    const THostAnswer answer(Reply.answer, Reply.failure);
    if (Request.logAfter)
        log(Request.logAfter(answer));
    logCut(answer);
    logNoAnswer(answer, ProcessingCode::Inquiry);
    return answer;
}

THostAnswer TransactionCore::inquire(const TInquiryRequest &Request, PaymentTemplate &Template,
                                     const QByteArray &AcceptedCode)
{
    // Dropped before the send, so an inquiry that is refused, fails or cannot be routed leaves no
    // earlier bill to pay.
    Template.drop();
    HostReply reply;
    const THostAnswer answer = send(Request, reply);
    if (answer.acceptedFor(AcceptedCode))
        Template.keep(answer.body());
    return answer;
}

TStepResult TransactionCore::step(const TStepRequest &Request)
{
    HostReply reply;
    // The returned answer is not used: judgeStep builds its own from reply, which also carries
    // notSent.
    send(Request.inquiry, reply);
    const TStepResult result = judgeStep(reply, Request.rule, Request.processingCode);
    if (Request.logResult)
        log(Request.logResult(result));
    return result;
}

// pay is private, and this friend opens it to callers outside the class with the rule left to
// them.
PaymentOutcome sendPayment(TransactionCore &Core, PaymentTemplate &Template,
                           const TPaymentRequest &Request, AcceptanceRule Rule)
{
    return Core.pay(Template, Request, Rule);
}

PaymentOutcome TransactionCore::askStatus(PaymentTemplate &Template, TPaymentRequest Request)
{
    // Request is a copy, so the caller's stays as it was. amountKnown must be false, or echoOf
    // would put this "0" into the echo the answer is judged against.
    Request.fields.amount = "0";
    Request.amountKnown = false;
    Request.beforeSend = nullptr;
    return pay(Template, Request, AcceptanceRule::Full);
}

PaymentOutcome TransactionCore::pay(PaymentTemplate &Template, const TPaymentRequest &Request,
                                    AcceptanceRule Rule)
{
    if (Template.isEmpty())
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill);
    if (!route(Request.route))
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NoRoute);
    // Last of the checks before the template is taken, so that no "sent" line is written for a
    // payment without a bill or a route.
    if (Request.beforeSend && !Request.beforeSend())
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NotJournaled);
    // Spent before it is sent: whatever happens next, no second payment is built on this bill.
    const QByteArray bytes = Template.take();
    log(Request.logBefore);
    const HostReply reply = m_ports.sendPayment(bytes, Request.fields);
    // beforeSend and logBefore have already run by now; NotPacked is what tells the caller that
    // nothing left after all.
    if (reply.notSent) {
        Template.keep(bytes);
        PaymentOutcome outcome = PaymentOutcome::notSent(PaymentOutcome::Kind::NotPacked);
        outcome.setTemplateBytes(bytes);
        return outcome;
    }
    const THostAnswer answer(reply.answer, reply.failure);
    if (Request.logAfter)
        log(Request.logAfter(answer));
    // One echo serves both the judgement and the log line, so both hold the answer against the
    // bytes and fields that were sent.
    const RequestEcho echo = echoOf(bytes, Request);
    PaymentOutcome outcome =
        PaymentOutcome::judge(answer, Request.fields.processingCode, Rule, echo);
    if (outcome.unknown())
        logUnusable(answer, Request.fields.processingCode, echo);
    outcome.setTemplateBytes(bytes);
    return outcome;
}

bool TransactionCore::printReceipt(const THostAnswer &Answer, const ReceiptStyle &Style,
                                   const QByteArray &CopyName)
{
    return m_ports.printReceipt(receiptText(Answer, Style.form), CopyName, Answer.field(11),
                                Answer.field(37), receiptFlag(Answer, Style));
}

SheetRun TransactionCore::followUpSheets(const PaymentOutcome &Payment, const SheetPlan &Plan,
                                         const Route &Route)
{
    SheetRun run;
    if (!Payment.accepted())
        return run;
    run.count = sheetCount(Payment.answer().field(120));
    // Field 120 "3" asks for sheets 1 and 2; if sheet 2 is not accepted, missing holds 2 and
    // received() gives 2, the payment's own receipt included.
    for (int sheet = 1; sheet < run.count; ++sheet) {
        // NoRoute stands unless route succeeds, so with an unroutable Route each sheet is still
        // listed as missing and reported to onSheet.
        PaymentOutcome outcome = PaymentOutcome::notSent(PaymentOutcome::Kind::NoRoute);
        bool printed = false;
        if (route(Route)) {
            if (Plan.logBefore)
                log(Plan.logBefore(sheet));
            PaymentFields fields;
            fields.amount = "0";
            fields.data48 = Payment.answer().field(48);
            fields.processingCode = ProcessingCode::FollowUp;
            // The sheet number is all that differs between the requests; each starts again from
            // the same payment bytes.
            fields.data120 = QByteArray::number(sheet);
            const HostReply reply = m_ports.sendPayment(Payment.templateBytes(), fields);
            const THostAnswer answer(reply.answer, reply.failure);
            // Runs also for a sheet that could not be packed, so Plan.logAfter must cope with an
            // answer that was not received.
            if (Plan.logAfter)
                log(Plan.logAfter(sheet, answer));
            // A sheet's answer carries the payment's code, not the sheet request's.
            outcome = reply.notSent ? PaymentOutcome::notSent(PaymentOutcome::Kind::NotPacked)
                                    : PaymentOutcome::judge(answer, ProcessingCode::Payment,
                                                            AcceptanceRule::Full);
            if (outcome.accepted())
                printed = printReceipt(answer, Plan.receipt, Plan.copyName);
        }
        // Printing plays no part here: an accepted sheet that failed to print is not missing, and
        // only onSheet learns of it, through printed.
        if (!outcome.accepted())
            run.missing.append(sheet);
        if (Plan.refreshBalanceEachSheet)
            m_ports.refreshBalance();
        if (Plan.onSheet)
            Plan.onSheet(sheet, outcome, printed);
    }
    return run;
}
