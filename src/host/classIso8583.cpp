#include "host/classIso8583.h"

#include "vkunit/vkUtility.h"

#include <algorithm>
#include <climits>

namespace
{

const QByteArray NotDefinedName = QByteArray::fromRawData("not defined", 11);

// A text is blank when it holds nothing above the blank (blanks and control characters).
bool hasVisibleChar(const QByteArray &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

// Bounded slice: never reaches past the end of text.
QByteArray slice(const QByteArray &text, qsizetype pos, qsizetype len)
{
    if (pos < 0 || len <= 0 || pos >= text.size())
        return QByteArray();
    return text.mid(pos, std::min(len, text.size() - pos));
}

// Each bitmap digit as four bits. A character that is not a hex digit reads as no fields, so
// the bits behind it keep their numbers.
QByteArray bitmapBits(const QByteArray &digits)
{
    QByteArray bits;
    bits.reserve(digits.size() * 4);
    for (char d : digits) {
        const QByteArray four = HexDigitToBits(d);
        bits += four.size() == 4 ? four : QByteArrayLiteral("0000");
    }
    return bits;
}

} // namespace

TBitElement::TBitElement() : ElementName(NotDefinedName) {}

TBitElement::~TBitElement() = default;

void TBitElement::Assign(const TBitElement &source)
{
    if (&source == this)
        return;
    Present = source.Present;
    ElementName = source.ElementName;
    ElementValue = source.ElementValue;
    LengthCode = source.LengthCode;
    PadSide = source.PadSide;
    PadChar = source.PadChar;
}

TBitElement *TBitElements::AddElement()
{
    return &m_items.emplace_back();
}

TBitElement *TBitElements::GetElement(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_items[size_t(index)];
}

const TBitElement *TBitElements::GetElement(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_items[size_t(index)];
}

TIso8583::TIso8583()
{
    ResetElements();
}

TIso8583::~TIso8583() = default;

void TIso8583::ResetElements()
{
    Elements.clear();
    for (int i = 0; i <= FieldCount; ++i)
        Elements.AddElement();
}

void TIso8583::SetBit(int n, const QByteArray &text)
{
    TBitElement *element = Elements.GetElement(n);
    if (!element)
        return;
    element->ElementValue = text;
    element->Present = hasVisibleChar(text);
}

QByteArray TIso8583::GetBit(int n) const
{
    const TBitElement *element = Elements.GetElement(n);
    return element ? element->ElementValue : QByteArray();
}

bool TIso8583::UpdatePresent(TBitElement &element)
{
    element.Present = hasVisibleChar(element.ElementValue);
    return element.Present;
}

QByteArray TIso8583::FormatElement(const TBitElement &element)
{
    if (!element.Present)
        return QByteArray();
    const QByteArray &value = element.ElementValue;
    if (element.LengthCode < 1) {
        const qint64 digits = -qint64(element.LengthCode);
        if (digits == 0)
            return value;
        return ZeroPad(QByteArray::number(value.size()), int(std::min<qint64>(digits, INT_MAX))) +
               value;
    }
    if (element.PadSide == PadSideRight)
        return PadRightWith(element.PadChar, value, element.LengthCode);
    return PadLeftWith(element.PadChar, value, element.LengthCode);
}

QByteArray TIso8583::mtiForType(quint8 mtiType)
{
    switch (mtiType) {
    case 1:
    case 3:
        return QByteArrayLiteral("0200");
    case 2:
        return QByteArrayLiteral("0210");
    case 4:
        return QByteArrayLiteral("0242");
    case 5:
        return QByteArrayLiteral("0400");
    case 6:
        return QByteArrayLiteral("0401");
    case 7:
        return QByteArrayLiteral("0410");
    case 8:
        return QByteArrayLiteral("0600");
    case 9:
        return QByteArrayLiteral("0601");
    case 10:
        return QByteArrayLiteral("0201");
    case 11:
        return QByteArrayLiteral("0800");
    case 12:
        return QByteArrayLiteral("0810");
    case 13:
        return QByteArrayLiteral("0500");
    case 14:
        return QByteArrayLiteral("0510");
    case 15:
        return QByteArrayLiteral("0320");
    case 16:
    case 19:
        return QByteArrayLiteral("0330");
    case 17:
        return QByteArrayLiteral("0420");
    case 18:
        return QByteArrayLiteral("0421");
    case 20:
        return QByteArrayLiteral("0220");
    case 21:
        return QByteArrayLiteral("0221");
    case 99:
        return QByteArrayLiteral("0682");
    default:
        return QByteArrayLiteral("9994");
    }
}

void TIso8583::Pack(quint8 mtiType, const QByteArray &mti, QByteArray &text) const
{
    text = Pack(mtiType, mti);
}

QByteArray TIso8583::Pack(quint8 mtiType, const QByteArray &mti) const
{
    // Bit string of the elements 2 to 128; position 0 stays free for the secondary-bitmap flag.
    char bits[129];
    std::fill(std::begin(bits), std::end(bits), '0');
    bool secondary = false;
    QByteArray data;
    data.reserve(1024);
    const int last = std::min(128, FieldCount);
    for (int n = 2; n <= last; ++n) {
        const TBitElement *element = Elements.GetElement(n);
        if (!element || !element->Present)
            continue;
        bits[n - 1] = '1';
        if (n > 64)
            secondary = true;
        data += FormatElement(*element);
    }
    bits[0] = secondary ? '1' : '0';
    const int bitCount = secondary ? 128 : 64;

    QByteArray body = mti.isEmpty() ? mtiForType(mtiType) : mti;
    body.reserve(body.size() + bitCount / 4 + data.size());
    for (int i = 0; i < bitCount; i += 4)
        body += BitsToHexDigit(QByteArray::fromRawData(bits + i, 4));
    body += data;

    // The length counts its own two bytes; a body that does not fit cannot be framed.
    const qsizetype length = body.size() + 2;
    if (length > 0xFFFF)
        return QByteArray();
    QByteArray out;
    out.reserve(length);
    out += char((length >> 8) & 0xFF);
    out += char(length & 0xFF);
    out += body;
    return out;
}

void TIso8583::Unpack(const QByteArray &text)
{
    RawMessage = text;
    const QByteArray mti = slice(text, 0, 4);
    const QByteArray first = HexDigitToBits(text.size() > 4 ? text.at(4) : '\0');
    const bool secondary = first.startsWith('1');
    const int digitCount = secondary ? 32 : 16;
    const QByteArray digits = slice(text, 4, digitCount);
    qsizetype pos = 4 + digitCount;

    if (!digits.isEmpty()) {
        if (TBitElement *element = Elements.GetElement(0)) {
            element->ElementValue = mti;
            element->LengthCode = 4;
            UpdatePresent(*element);
        }
        if (TBitElement *element = Elements.GetElement(1)) {
            element->ElementValue = digits;
            element->LengthCode = qint32(digits.size());
            UpdatePresent(*element);
        }
    }

    const QByteArray bits = bitmapBits(digits);
    for (qsizetype i = 1; i < bits.size(); ++i) {
        if (bits.at(i) != '1')
            continue;
        TBitElement *element = Elements.GetElement(int(i + 1));
        if (!element)
            continue;
        if (element->LengthCode > 0) {
            element->ElementValue = slice(text, pos, element->LengthCode);
            pos += element->LengthCode;
        } else {
            const qint64 width = -qint64(element->LengthCode);
            const int length = std::max(0, ToInt(slice(text, pos, width)));
            pos += width;
            element->ElementValue = slice(text, pos, length);
            pos += length;
        }
        // Past the end every further value is empty; keep pos from growing without bound.
        pos = std::min(pos, text.size());
        UpdatePresent(*element);
    }
}

int TIso8583::FindNthOccurrence(const QByteArray &subText, const QByteArray &text, int n)
{
    if (subText.isEmpty() || n < 1)
        return 0;
    qsizetype from = 0;
    qsizetype hit = -1;
    for (int i = 0; i < n; ++i) {
        hit = text.indexOf(subText, from);
        if (hit < 0)
            return 0;
        from = hit + 1;
    }
    return int(hit + 1);
}
