#include "transaction/paymentOutcome.h"

#include <utility>

PaymentOutcome PaymentOutcome::judge(const THostAnswer &Answer, const QByteArray &ProcessingCode,
                                     AcceptanceRule Rule, bool TimedOut)
{
    PaymentOutcome outcome;
    outcome.m_answer = Answer;
    outcome.m_kind = Kind::Unknown;
    if (!Answer.received()) {
        outcome.m_reason = TimedOut ? UnknownReason::Timeout : UnknownReason::NoAnswer;
        return outcome;
    }
    if (!Answer.whole()) {
        outcome.m_reason = UnknownReason::Cut;
        return outcome;
    }
    if (Rule == AcceptanceRule::Full &&
        (Answer.mti() != "0210" || Answer.field(3) != ProcessingCode)) {
        outcome.m_reason = UnknownReason::Mismatch;
        return outcome;
    }
    outcome.m_kind = Answer.field(39) == "00" ? Kind::Accepted : Kind::Refused;
    return outcome;
}

PaymentOutcome PaymentOutcome::notSent(Kind Why)
{
    PaymentOutcome outcome;
    outcome.m_kind = Why;
    return outcome;
}

QByteArray unknownOutcomeText(const QByteArray &Id, const QByteArray &Label)
{
    return "STATUS TRANSAKSI BELUM DIKETAHUI, " + Label + ": " + Id +
           "\r\nLAKUKAN INQUIRY ULANG ATAU CEK PELUNASAN SEBELUM MEMBAYAR LAGI !";
}

QByteArray PaymentTemplate::take()
{
    return std::exchange(m_bytes, QByteArray());
}
