/*
 * Strips and unpacks a host answer once, in the constructor; the accessors then only read that
 * result.
 */
#include "transaction/hostAnswer.h"

THostAnswer::THostAnswer(const QByteArray &Answer, ExchangeFailure Failure) : m_failure(Failure)
{
    // A blank answer keeps the failure it was given.
    if (Answer.trimmed().isEmpty())
        return;
    m_body = Answer.mid(2);
    if (m_body.isEmpty()) {
        m_failure = ExchangeFailure::Closed;
        return;
    }
    m_whole = m_message.Unpack(m_body);
    m_cutField = m_whole ? -1 : m_message.CutField;
}

QByteArray THostAnswer::describe() const
{
    return "MTI " + mti() + ", 3 " + field(3) + ", 39 " + field(39);
}

QByteArray THostAnswer::field(int N) const
{
    return received() ? m_message.GetBit(N) : QByteArray();
}

bool THostAnswer::acceptedFor(const QByteArray &ProcessingCode) const
{
    // A cut answer is refused even if its field 39 reads "00".
    return whole() && field(39) == "00" && mti() == "0210" && field(3) == ProcessingCode;
}
