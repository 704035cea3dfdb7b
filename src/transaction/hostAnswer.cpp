#include "transaction/hostAnswer.h"

namespace
{
constexpr char StubMarker[] = "[*-*]";
}

THostAnswer::THostAnswer(const QByteArray &Answer)
{
    if (Answer.trimmed().isEmpty())
        return;
    m_body = Answer.mid(2);
    m_message.Unpack(m_body);
}

QByteArray THostAnswer::field(int N) const
{
    return received() ? m_message.GetBit(N) : QByteArray();
}

bool THostAnswer::acceptedFor(const QByteArray &ProcessingCode) const
{
    return field(39) == "00" && mti() == "0210" && field(3) == ProcessingCode;
}

QByteArray THostAnswer::receiptText() const
{
    return received() ? field(62) + StubMarker + field(63) : QByteArray();
}

bool THostAnswer::receiptFlag() const
{
    const QByteArray flag = field(102);
    return flag.isEmpty() || flag == "1";
}
