/*
 * Sorts the host's reply to one step into accepted, refused or without a usable answer, ruling out
 * the unusable cases first so that field 39 decides only for a whole answer that has an MTI.
 */
#include "transaction/stepResult.h"

#include "host/authChecks.h"

namespace
{

TStepResult failed(StepFailure Why, const THostAnswer &Answer)
{
    TStepResult result;
    result.why = Why;
    result.answer = Answer;
    return result;
}

StepFailure withoutBody(const HostReply &Reply)
{
    switch (Reply.failure) {
    case ExchangeFailure::TimedOut: return StepFailure::TimedOut;
    case ExchangeFailure::Closed: return StepFailure::Closed;
    case ExchangeFailure::Cut: return StepFailure::Cut;
    default: break;
    }
    // For the other failures the bytes decide: none at all means nothing came, while an answer
    // without a body, such as "XX" alone, means the host closed.
    return Reply.answer.isEmpty() ? StepFailure::NoAnswer : StepFailure::Closed;
}

} // namespace

TStepResult judgeStep(const HostReply &Reply, AcceptanceRule Rule,
                      const QByteArray &ProcessingCode)
{
    const THostAnswer answer(Reply.answer, Reply.failure);
    // notSent outranks the failure, so a request that never left gives NoAnswer whatever else
    // Reply holds.
    if (Reply.notSent || !answer.received())
        return failed(Reply.notSent ? StepFailure::NoAnswer : withoutBody(Reply), answer);
    if (!answer.whole() || answer.mti().isEmpty())
        return failed(StepFailure::Cut, answer);
    if (Rule == AcceptanceRule::Full &&
        (answer.mti() != "0210" || answer.field(3) != ProcessingCode))
        return failed(StepFailure::Mismatched, answer);
    TStepResult result;
    result.answer = answer;
    if (answer.field(39) == "00") {
        result.kind = TStepResult::Kind::Accepted;
        result.why = StepFailure::None;
        return result;
    }
    result.kind = TStepResult::Kind::Refused;
    result.why = StepFailure::None;
    result.code = answer.field(39);
    result.text = answer.field(62);
    return result;
}

TStepResult checkFailedStep(const THostAnswer &Answer)
{
    TStepResult result;
    // accepted() is false from here on, even where Answer's own field 39 is "00".
    result.kind = TStepResult::Kind::CheckFailed;
    result.why = StepFailure::CheckFailed;
    result.answer = Answer;
    result.code = "99";
    result.text = ReplyCheckFailedText;
    return result;
}
