#include "transaction/hostAnswer.h"

#include <algorithm>

namespace
{

bool isMti(const QByteArray &text)
{
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The MTI and the whole bitmap (16 hex digits, 32 with the secondary bitmap) were there.
bool headWhole(const TIsoZUV &message)
{
    const QByteArray bitmap = message.GetBit(1);
    const bool secondary = !bitmap.isEmpty() && QByteArray("89ABCDEFabcdef").contains(bitmap.at(0));
    return isMti(message.GetBit(0)) && bitmap.size() == (secondary ? 32 : 16);
}

} // namespace

THostAnswer::THostAnswer(const QByteArray &Answer)
{
    if (Answer.trimmed().isEmpty())
        return;
    m_body = Answer.mid(2);
    m_message.Unpack(m_body);
    m_whole = headWhole(m_message);
}

QByteArray THostAnswer::field(int N) const
{
    return received() ? m_message.GetBit(N) : QByteArray();
}

bool THostAnswer::acceptedFor(const QByteArray &ProcessingCode) const
{
    return field(39) == "00" && mti() == "0210" && field(3) == ProcessingCode;
}
