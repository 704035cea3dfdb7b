/*
 * Builds, searches and converts byte strings, with no state kept between calls. The padding
 * functions that return a text cut an over-long one themselves; otherwise they reserve a buffer
 * and let the Append function of the same layout fill it, so the layout rules live in the Append
 * functions. Fill goes through appendFill, which holds the MaxFillChars limit. Searches run on
 * Qt's zero-based positions, and PosFrom converts to 1-based ones at its edges. The hex, bit and
 * digit helpers report bad input through their return value, which callers have to test.
 */
#include "vkunit/vkStrings.h"

#include <QCryptographicHash>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace
{

// Upper case of one Latin-1 byte; the letters of 0xE0-0xFE (not the division sign) have their
// capitals 0x20 below.
unsigned char upperLatin1(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    // 0xE9 becomes 0xC9. 0xFF lies outside the range because Latin-1 has no capital for it.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

QByteArray upperLatin1(const QByteArray &text)
{
    // The copy shares Text's bytes until the loop asks for write access and detaches it, so the
    // caller's text stays as it was. One byte maps to one byte, so a position found in the result
    // is valid in the original; PosFrom relies on that.
    QByteArray out(text);
    for (char &c : out)
        c = static_cast<char>(upperLatin1(static_cast<unsigned char>(c)));
    return out;
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

} // namespace

QByteArray RepeatChar(char Ch, int Count)
{
    if (Count <= 0)
        return QByteArray();
    return QByteArray(std::min(Count, MaxFillChars), Ch);
}

namespace
{

void appendFill(QByteArray &Out, char Ch, int Count)
{
    if (Count > 0)
        Out.append(qsizetype(std::min(Count, MaxFillChars)), Ch);
}

} // namespace

void AppendPadLeft(QByteArray &Out, QByteArrayView Text, int Width, char Fill)
{
    // A negative Width takes this branch too, and max turns it into 0 because first() needs a
    // length that is not negative. Below the branch the text is shorter than an int Width, so the
    // int cast loses nothing.
    if (Text.size() >= Width) {
        Out.append(Text.first(std::max(Width, 0)));
        return;
    }
    // The fill may reallocate Out before Text is copied, so Text must not be a view into Out's own
    // bytes.
    appendFill(Out, Fill, Width - int(Text.size()));
    Out.append(Text);
}

void AppendPadRight(QByteArray &Out, QByteArrayView Text, int Width, char Fill)
{
    if (Text.size() >= Width) {
        Out.append(Text.first(std::max(Width, 0)));
        return;
    }
    Out.append(Text);
    appendFill(Out, Fill, Width - int(Text.size()));
}

void AppendCentered(QByteArray &Out, QByteArrayView Text, int Width)
{
    if (Text.size() >= Width) {
        Out.append(Text.first(std::max(Width, 0)));
        return;
    }
    const qsizetype start = Out.size();
    // Both halves are rounded down separately: Width 5 with 2 bytes gives 2 - 1 = 1 blank on the
    // left and leaves 2 for the right; Width 4 with 3 bytes gives 2 - 1 = 1 and leaves none.
    appendFill(Out, ' ', Width / 2 - int(Text.size()) / 2);
    Out.append(Text);
    // Counted from start because Out may already hold earlier columns. Measuring what was written
    // also takes in a left fill that was cut at MaxFillChars.
    const int used = int(Out.size() - start);
    if (used >= Width)
        Out.truncate(start + Width);
    else
        appendFill(Out, ' ', Width - used);
}

QByteArray PadLeftWith(char Fill, const QByteArray &Text, int Width)
{
    // Past this test Width is greater than the text's size and so positive, which makes it a valid
    // size to reserve.
    if (Text.size() >= Width)
        return Text.left(std::max(Width, 0));
    QByteArray out;
    out.reserve(Width);
    AppendPadLeft(out, Text, Width, Fill);
    return out;
}

QByteArray PadRightWith(char Fill, const QByteArray &Text, int Width)
{
    if (Text.size() >= Width)
        return Text.left(std::max(Width, 0));
    QByteArray out;
    out.reserve(Width);
    AppendPadRight(out, Text, Width, Fill);
    return out;
}

QByteArray PadLeft(const QByteArray &Text, int Width)
{
    return PadLeftWith(' ', Text, Width);
}

QByteArray PadRight(const QByteArray &Text, int Width)
{
    return PadRightWith(' ', Text, Width);
}

QByteArray ZeroPad(const QByteArray &Text, int Width)
{
    return PadLeftWith('0', Text, Width);
}

QByteArray CenterText(const QByteArray &Text, int Width)
{
    if (Text.size() >= Width)
        return Text.left(std::max(Width, 0));
    QByteArray out;
    out.reserve(Width);
    AppendCentered(out, Text, Width);
    return out;
}

QByteArray IntToBase(std::uint32_t Value, int Digits, int Base)
{
    Q_ASSERT_X(Base >= 2 && Base <= 16, "IntToBase", "Base <= 16");
    if (Base < 2 || Base > 16)
        return QByteArray();
    static const char digitChars[] = "0123456789ABCDEF";
    QByteArray out;
    // The lowest digit comes out first, hence prepend. The body runs before the test so that 0
    // still yields one digit. 255 in base 16 with Digits 4 gives "F", then "FF", then two zeros in
    // front: "00FF".
    do {
        out.prepend(digitChars[Value % std::uint32_t(Base)]);
        Value /= std::uint32_t(Base);
    } while (Value != 0);
    // This zero fill is not limited by MaxFillChars.
    if (out.size() < Digits)
        out.prepend(QByteArray(Digits - int(out.size()), '0'));
    return out;
}

QByteArray IntToHexDigits(std::uint32_t Value, int Digits)
{
    return IntToBase(Value, Digits, 16);
}

TExplodeArray Explode(const QByteArray &Separator, const QByteArray &Text)
{
    TExplodeArray parts;
    // An empty separator would match at from every time without moving it on, and the loop below
    // would not end.
    if (Separator.isEmpty()) {
        parts.append(Text);
        return parts;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Text.indexOf(Separator, from);
        if (at < 0)
            break;
        parts.append(Text.mid(from, at - from));
        from = at + Separator.size();
    }
    // Runs even when nothing is left, so "a|" split at "|" gives "a" and an empty part.
    parts.append(Text.mid(from));
    return parts;
}

QByteArray ReplaceAll(const QByteArray &Text, const QByteArray &Old, const QByteArray &New)
{
    if (Old.isEmpty())
        return Text;
    QByteArray out(Text);
    out.replace(Old, New);
    return out;
}

int PosFrom(const QByteArray &SubText, const QByteArray &Text, int Start, bool CaseSensitive)
{
    if (SubText.isEmpty() || Text.isEmpty())
        return 0;
    if (Start < 1)
        Start = 1;
    if (Start > Text.size())
        return 0;
    // Start - 1 turns the 1-based start into Qt's index and the + 1 below turns the hit back: "b"
    // in "abcb" from Start 3 searches from index 2, hits index 3 and returns 4.
    const qsizetype at = CaseSensitive ? Text.indexOf(SubText, Start - 1)
                                       : upperLatin1(Text).indexOf(upperLatin1(SubText), Start - 1);
    return at < 0 ? 0 : int(at) + 1;
}

QByteArray GetPipeField(const QByteArray &Text, int N)
{
    if (N < 1)
        return QByteArray();
    qsizetype from = 0;
    // Each pass steps over one bar. For field 2 of "A|B|C" the bar at index 1 sets from to 2, the
    // next bar is at 3, and the one byte between them is "B".
    for (int field = 1; field < N; ++field) {
        const qsizetype bar = Text.indexOf('|', from);
        if (bar < 0)
            return QByteArray();
        from = bar + 1;
    }
    const qsizetype end = Text.indexOf('|', from);
    return end < 0 ? Text.mid(from) : Text.mid(from, end - from);
}

int CountOccurrences(const QByteArray &Text, const QByteArray &Sub)
{
    if (Sub.isEmpty())
        return 0;
    int count = 0;
    // Stepping by the length of Sub keeps hits from overlapping: "aa" is counted twice in "aaaa",
    // at 0 and 2.
    for (qsizetype at = Text.indexOf(Sub); at >= 0; at = Text.indexOf(Sub, at + Sub.size()))
        ++count;
    return count;
}

QByteArray DigitsOnly(const QByteArray &Text)
{
    QByteArray out;
    out.reserve(Text.size());
    for (char c : Text)
        if (c >= '0' && c <= '9')
            out.append(c);
    return out;
}

bool IsAllDigits(const QByteArray &Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPlainFileName(const QByteArray &Name)
{
    if (Name.isEmpty() || Name.size() > 255 || Name == "." || Name == "..")
        return false;
    return std::all_of(Name.begin(), Name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

QByteArray StripLeadingZeros(const QByteArray &Text)
{
    qsizetype i = 0;
    while (i < Text.size() && Text.at(i) == '0')
        ++i;
    return Text.mid(i);
}

QByteArray TrimLeadingZeros(const QByteArray &Text)
{
    qsizetype i = 0;
    while (i + 1 < Text.size() && Text.at(i) == '0')
        ++i;
    return Text.mid(i);
}

QByteArray HexDigitToBits(char Digit)
{
    const int value = hexValue(Digit);
    if (value < 0)
        return QByteArray();
    QByteArray bits(4, '0');
    // 8 >> i tests the bits 8, 4, 2 and 1 in turn, so "A" (10 = 8 + 2) gives "1010".
    for (int i = 0; i < 4; ++i)
        if (value & (8 >> i))
            bits[i] = '1';
    return bits;
}

QByteArray HexToBits(const QByteArray &Text)
{
    QByteArray out;
    out.reserve(Text.size() * 4);
    for (char c : Text)
        out.append(HexDigitToBits(c));
    return out;
}

QByteArray BitsToHexDigit(const QByteArray &Bits)
{
    if (Bits.size() != 4)
        return QByteArray();
    // Each bit doubles the value so far: "1010" runs through 1, 2, 5 and 10, giving "A". Four bits
    // reach at most 15, so the index into the digit text stays in range.
    int value = 0;
    for (char c : Bits) {
        if (c != '0' && c != '1')
            return QByteArray();
        value = value * 2 + (c - '0');
    }
    return QByteArray(1, "0123456789ABCDEF"[value]);
}

QByteArray Md5Hex(const QByteArray &Text)
{
    return QCryptographicHash::hash(Text, QCryptographicHash::Md5).toHex();
}

bool PutDigits(char *Out, int Value, int Width)
{
    // A negative value is refused before anything is written. One that is too large shows only
    // after the loop, with its low digits already at Out: 1234 in Width 3 leaves "234" and returns
    // false.
    if (Value < 0)
        return false;
    for (int i = Width - 1; i >= 0; --i) {
        Out[i] = char('0' + Value % 10);
        Value /= 10;
    }
    return Value == 0;
}

void AppendStamp(QByteArray &Out, int Year, int Month, int Day, int Hour, int Minute, int Second,
                 int Msec)
{
    // The template supplies the separators at 4, 7, 10, 13, 16 and 19. PutDigits writes no
    // terminator, so the fields are filled in place between them, 23 bytes in all.
    char text[64] = "0000-00-00 00:00:00:000";
    if (PutDigits(text, Year, 4) && PutDigits(text + 5, Month, 2) && PutDigits(text + 8, Day, 2) &&
        PutDigits(text + 11, Hour, 2) && PutDigits(text + 14, Minute, 2) &&
        PutDigits(text + 17, Second, 2) && PutDigits(text + 20, Msec, 3)) {
        Out.append(text, 23);
        return;
    }
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", Year,
                                Month, Day, Hour, Minute, Second, Msec);
    Out.append(text, n);
}
