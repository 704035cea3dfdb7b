#include "host/classIso8583.h"

#include "vkunit/vkUtility.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace
{

const QByteArray NotDefinedName = QByteArray::fromRawData("not defined", 11);

// The 129 fresh elements a plain message starts on, shared by every such message.
const TBitElements &plainTable()
{
    static const TBitElements table = [] {
        TBitElements elements;
        for (int n = 0; n <= 128; ++n)
            elements.AddElement();
        return elements;
    }();
    return table;
}

// A text is blank when it holds nothing above the blank (blanks and control characters).
bool hasVisibleChar(QByteArrayView text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The most a length prefix of that many digits can count.
qsizetype lengthLimit(qint64 digits)
{
    qsizetype limit = 1;
    for (qint64 i = 0; i < digits; ++i) {
        if (limit > 0xFFFFFF)
            return std::numeric_limits<qsizetype>::max();
        limit *= 10;
    }
    return limit - 1;
}

// A length prefix as ToInt reads it: blanks around, a sign, digits; anything else reads 0.
int lengthValue(QByteArrayView digits)
{
    bool ok = false;
    const int value = digits.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// A length prefix the sender could have written: digits only.
bool plainDigits(QByteArrayView digits)
{
    return std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QByteArray PackFault::describe() const
{
    const QByteArray where = field == 0 ? QByteArray("message") : "field " + QByteArray::number(field);
    return where + ": " + QByteArray::number(size) + " bytes, at most " +
           QByteArray::number(limit);
}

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
    RawOffset = -1;
    RawLength = 0;
}

TBitElement *TBitElements::AddElement()
{
    unshare();
    return &m_items.emplace_back();
}

void TBitElements::clear()
{
    m_items.clear();
    m_table = nullptr;
    m_touched.fill(0);
    m_raw.clear();
}

void TBitElements::share(const TBitElements &table)
{
    // A table must be whole and settled to be shared: its elements are read as this message's.
    if (table.m_table || table.count() > ShareLimit || !table.m_raw.isNull()) {
        *this = table;
        return;
    }
    clear();
    m_table = &table;
}

void TBitElements::unshare()
{
    if (!m_table)
        return;
    std::vector<TBitElement> own;
    own.reserve(m_table->m_items.size());
    for (int i = 0; i < count(); ++i) {
        const quint8 at = m_touched[size_t(i)];
        own.push_back(at ? m_items[at - 1u] : m_table->m_items[size_t(i)]);
    }
    m_items = std::move(own);
    m_table = nullptr;
    m_touched.fill(0);
}

inline const TBitElement *TBitElements::peek(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    if (!m_table)
        return &m_items[size_t(index)];
    const quint8 at = m_touched[size_t(index)];
    return at ? &m_items[at - 1u] : &m_table->m_items[size_t(index)];
}

inline TBitElement *TBitElements::touch(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    if (!m_table)
        return &m_items[size_t(index)];
    quint8 &at = m_touched[size_t(index)];
    if (!at) {
        // Messages that are built hold a few dozen fields: grow past the first doublings.
        if (m_items.capacity() == 0)
            m_items.reserve(32);
        m_items.push_back(m_table->m_items[size_t(index)]);
        at = quint8(m_items.size());
    }
    return &m_items[at - 1u];
}

void TBitElements::pin() const
{
    // Once every element has room, touching never moves one; the first pin comes before any
    // pointer is handed out.
    if (m_table)
        m_items.reserve(m_table->m_items.size());
}

void TBitElements::reserve(int more) const
{
    if (m_table)
        m_items.reserve(std::min(m_items.size() + size_t(std::max(0, more)),
                                 m_table->m_items.size()));
}

void TBitElements::make(TBitElement &element) const
{
    if (element.RawOffset < 0)
        return;
    element.ElementValue = element.RawLength > 0
                               ? QByteArray(m_raw.constData() + element.RawOffset, element.RawLength)
                               : QByteArray();
    element.RawOffset = -1;
    element.RawLength = 0;
}

QByteArrayView TBitElements::valueOf(const TBitElement &element) const
{
    if (element.RawOffset < 0)
        return element.ElementValue;
    return QByteArrayView(m_raw.constData() + element.RawOffset, element.RawLength);
}

void TBitElements::adopt(const QByteArray &text)
{
    if (!m_raw.isNull()) {
        for (TBitElement &element : m_items)
            make(element);
    }
    // The offsets must outlive the caller's bytes: a text that only borrows them is copied.
    if (text.capacity() == 0 && !text.isEmpty())
        m_raw = QByteArray(text.constData(), text.size());
    else
        m_raw = text;
}

TBitElement *TBitElements::GetElement(int index)
{
    pin();
    TBitElement *element = touch(index);
    if (element)
        make(*element);
    return element;
}

const TBitElement *TBitElements::GetElement(int index) const
{
    const TBitElement *element = peek(index);
    if (element && (!m_table || m_touched[size_t(index)])) {
        // A touched element is the message's own, and the caller may hold it.
        pin();
        TBitElement *own = touch(index);
        make(*own);
        return own;
    }
    return element;
}

TIso8583::TIso8583()
{
    ResetElements();
}

TIso8583::TIso8583(const TBitElements &table)
{
    Elements.share(table);
}

TIso8583::~TIso8583() = default;

void TIso8583::ResetElements()
{
    if (FieldCount + 1 == plainTable().count()) {
        Elements.share(plainTable());
        return;
    }
    Elements.clear();
    Elements.m_items.resize(size_t(std::max(0, FieldCount + 1)));
}

void TIso8583::SetBit(int n, const QByteArray &text)
{
    TBitElement *element = Elements.touch(n);
    if (!element)
        return;
    element->ElementValue = text;
    element->RawOffset = -1;
    element->RawLength = 0;
    element->Present = hasVisibleChar(text);
}

QByteArray TIso8583::GetBit(int n) const
{
    const TBitElement *element = Elements.peek(n);
    if (!element)
        return QByteArray();
    if (element->RawOffset < 0)
        return element->ElementValue;
    // Pending, so already touched: no pointer is handed out, no room needed.
    TBitElement *own = Elements.touch(n);
    Elements.make(*own);
    return own->ElementValue;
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
    text = Pack(mtiType, mti, nullptr);
}

QByteArray TIso8583::Pack(quint8 mtiType, const QByteArray &mti) const
{
    return Pack(mtiType, mti, nullptr);
}

QByteArray TIso8583::Pack(quint8 mtiType, const QByteArray &mti, PackFault *fault) const
{
    const auto refuse = [&](int field, qsizetype size, qsizetype limit) {
        if (fault)
            *fault = PackFault{field, size, limit};
        return QByteArray();
    };

    // First the sizes: every present element must fit its place before anything is written.
    // The present elements by number; bit n - 1 of the bitmap is present[n].
    const TBitElement *present[129] = {};
    qsizetype dataSize = 0;
    int highest = 0;
    const int last = std::min(128, FieldCount);
    for (int n = 2; n <= last; ++n) {
        const TBitElement *element = Elements.peek(n);
        if (!element || !element->Present)
            continue;
        const qsizetype size = Elements.valueOf(*element).size();
        if (element->LengthCode < 1) {
            const qint64 digits = -qint64(element->LengthCode);
            if (digits > 0 && size > lengthLimit(digits))
                return refuse(n, size, lengthLimit(digits));
            dataSize += std::min<qint64>(digits, INT_MAX) + size;
        } else {
            if (size > element->LengthCode)
                return refuse(n, size, element->LengthCode);
            dataSize += element->LengthCode;
        }
        present[n] = element;
        highest = n;
    }
    const bool secondary = highest > 64;
    const int bitCount = secondary ? 128 : 64;
    const QByteArray &type = mti.isEmpty() ? mtiForType(mtiType) : mti;

    // The length counts its own two bytes; a body that does not fit cannot be framed.
    const qsizetype length = 2 + type.size() + bitCount / 4 + dataSize;
    if (length > 0xFFFF)
        return refuse(0, length, 0xFFFF);

    QByteArray out(length, Qt::Uninitialized);
    char *at = out.data();
    *at++ = char((length >> 8) & 0xFF);
    *at++ = char(length & 0xFF);
    std::memcpy(at, type.constData(), size_t(type.size()));
    at += type.size();
    const auto bit = [&](int i) { return i == 0 ? int(secondary) : int(present[i + 1] != nullptr); };
    for (int i = 0; i < bitCount; i += 4)
        *at++ = "0123456789ABCDEF"[bit(i) * 8 + bit(i + 1) * 4 + bit(i + 2) * 2 + bit(i + 3)];
    for (int n = 2; n <= highest; ++n) {
        if (!present[n])
            continue;
        const TBitElement &element = *present[n];
        const QByteArrayView value = Elements.valueOf(element);
        const qsizetype size = value.size();
        if (element.LengthCode < 1) {
            const qsizetype digits = qsizetype(std::min<qint64>(-qint64(element.LengthCode), INT_MAX));
            qsizetype rest = size;
            for (qsizetype d = digits - 1; d >= 0; --d) {
                at[d] = char('0' + rest % 10);
                rest /= 10;
            }
            at += digits;
            std::memcpy(at, value.data(), size_t(size));
            at += size;
        } else {
            const qsizetype fill = element.LengthCode - size;
            if (element.PadSide == PadSideRight) {
                std::memcpy(at, value.data(), size_t(size));
                std::memset(at + size, element.PadChar, size_t(fill));
            } else {
                std::memset(at, element.PadChar, size_t(fill));
                std::memcpy(at + fill, value.data(), size_t(size));
            }
            at += element.LengthCode;
        }
    }
    return out;
}

bool TIso8583::Unpack(const QByteArray &text)
{
    RawMessage = text;
    Elements.adopt(text);
    CutField = -1;
    const qsizetype end = text.size();
    const auto cut = [&](int field) {
        if (CutField < 0)
            CutField = field;
    };
    // A bounded view of the text as offsets: never past its end.
    const auto place = [&](TBitElement &element, qsizetype pos, qsizetype len) {
        const qsizetype from = std::min(pos, end);
        const qsizetype size = std::clamp<qsizetype>(std::min(len, end - from), 0, end);
        element.ElementValue.clear();
        element.RawOffset = from;
        element.RawLength = size;
        element.Present = hasVisibleChar(Elements.valueOf(element));
    };

    if (end < 4)
        cut(0);
    const int first = end > 4 ? hexValue(text.at(4)) : -1;
    const bool secondary = first >= 8;
    const int digitCount = secondary ? 32 : 16;
    const qsizetype digits = std::clamp<qsizetype>(end - 4, 0, digitCount);
    if (digits < digitCount)
        cut(1);
    qsizetype pos = 4 + digitCount;

    // A digit that is not hex leaves the message not whole (see below). The elements the
    // bitmap names, with the MTI and the bitmap, get their room at once.
    const char *map = text.constData() + 4;
    int named = 2;
    for (qsizetype i = 0; i < digits; ++i) {
        const int value = hexValue(map[i]);
        if (value < 0) {
            cut(1);
            break;
        }
        named += "\0\1\1\2\1\2\2\3\1\2\2\3\2\3\3\4"[value];
    }
    Elements.reserve(named);

    if (digits > 0) {
        if (TBitElement *element = Elements.touch(0)) {
            place(*element, 0, 4);
            element->LengthCode = 4;
        }
        if (TBitElement *element = Elements.touch(1)) {
            place(*element, 4, digits);
            element->LengthCode = qint32(digits);
        }
    }

    // Each bitmap digit as four bits. A character that is not a hex digit reads as no fields,
    // so the bits behind it keep their numbers.
    // Such a digit, a field the dialect does not define (its width is unknown, so nothing
    // behind it can be placed) or a length prefix that is not digits leaves the message not
    // whole, though reading goes on as before.
    for (qsizetype i = 1; i < digits * 4; ++i) {
        const int value = std::max(0, hexValue(map[i / 4]));
        if (!(value & (8 >> (i % 4))))
            continue;
        const int field = int(i + 1);
        TBitElement *element = Elements.touch(field);
        if (!element || element->LengthCode == LengthCodeRaw) {
            cut(field);
            if (!element)
                continue;
        }
        if (element->LengthCode > 0) {
            if (pos + element->LengthCode > end)
                cut(field);
            place(*element, pos, element->LengthCode);
            pos += element->LengthCode;
        } else {
            const qint64 width = -qint64(element->LengthCode);
            if (pos + width > end)
                cut(field);
            const qsizetype from = std::min(pos, end);
            const qsizetype widthHere = qsizetype(std::min<qint64>(width, end - from));
            const QByteArrayView prefix(text.constData() + from, widthHere);
            if (!plainDigits(prefix))
                cut(field);
            const int length = std::max(0, lengthValue(prefix));
            pos = qsizetype(std::min<qint64>(qint64(pos) + width, end));
            if (pos + length > end)
                cut(field);
            place(*element, pos, length);
            pos += length;
        }
        // Past the end every further value is empty; keep pos from growing without bound.
        pos = std::min(pos, end);
    }
    return CutField < 0;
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
