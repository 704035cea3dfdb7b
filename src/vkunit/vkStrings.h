// Byte-string helpers: padding for printed layouts, splitting, searching, hex and bit texts, MD5.
// Every text is a QByteArray of Latin-1 bytes; widths and positions count bytes.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// The parts of a split.
using TExplodeArray = QList<QByteArray>;

// Padding never adds more fill than this, so a text that would need more comes out shorter than
// the requested width.
inline constexpr int MaxFillChars = 160;

// --- Padding and layout ---------------------------------------------------------------------
// Every padding routine cuts a text that is as long as the width or longer to its first Width
// bytes (a width of 0 or less gives the empty text).

// Count copies of Ch, at most MaxFillChars; empty when Count is 0 or less.
QByteArray RepeatChar(char Ch, int Count);

// Text right-aligned in Width columns, Fill on the left.
QByteArray PadLeftWith(char Fill, const QByteArray &Text, int Width);

// Text left-aligned in Width columns, Fill on the right.
QByteArray PadRightWith(char Fill, const QByteArray &Text, int Width);

// PadLeftWith / PadRightWith with blanks.
QByteArray PadLeft(const QByteArray &Text, int Width);
QByteArray PadRight(const QByteArray &Text, int Width);

// PadLeftWith('0', Text, Width).
QByteArray ZeroPad(const QByteArray &Text, int Width);

// Width / 2 - Length / 2 blanks, Text, then blanks up to Width.
QByteArray CenterText(const QByteArray &Text, int Width);

// The same three, written onto the end of Out: a line of many columns is built in one buffer.
void AppendPadLeft(QByteArray &Out, QByteArrayView Text, int Width, char Fill = ' ');
void AppendPadRight(QByteArray &Out, QByteArrayView Text, int Width, char Fill = ' ');
void AppendCentered(QByteArray &Out, QByteArrayView Text, int Width);

// Value in base 2 to 16 with upper-case digits, "0"-padded on the left to at least Digits;
// 0 gives Digits zeros (at least one). A base outside 2..16 fails the assertion "Base <= 16" in
// debug builds and gives the empty text in release builds.
QByteArray IntToBase(std::uint32_t Value, int Digits, int Base);

// IntToBase(Value, Digits, 16).
QByteArray IntToHexDigits(std::uint32_t Value, int Digits);

// --- Texts ----------------------------------------------------------------------------------

// The parts between occurrences of Separator (any length), searched from the left: n separators
// give n + 1 parts, so the empty text gives one empty part. An empty Separator gives the whole
// text as the only part.
TExplodeArray Explode(const QByteArray &Separator, const QByteArray &Text);

// Every occurrence of Old replaced by New, case-sensitive; an empty Old changes nothing.
QByteArray ReplaceAll(const QByteArray &Text, const QByteArray &Old, const QByteArray &New);

// 1-based position of SubText in Text at or after Start (Start below 1 counts as 1); 0 when not
// found, when either text is empty or when Start lies beyond Text. Without CaseSensitive both
// texts are compared through the Latin-1 upper-case table.
int PosFrom(const QByteArray &SubText, const QByteArray &Text, int Start, bool CaseSensitive);

// The N-th field (from 1) of Text split at "|": N = 1 of a text without "|" is the whole text;
// the last field runs to the end of the text; empty when Text has fewer than N fields or N < 1.
QByteArray GetPipeField(const QByteArray &Text, int N);

// Non-overlapping occurrences of Sub in Text, searched from the left; 0 for an empty Sub.
int CountOccurrences(const QByteArray &Text, const QByteArray &Sub);

// Only the bytes "0" to "9" of Text.
QByteArray DigitsOnly(const QByteArray &Text);

// True when every byte is "0" to "9" (also for the empty text).
bool IsAllDigits(const QByteArray &Text);

// A file name with no folder part: letters, digits, ".", "_" and "-" only, 1 to 255 bytes,
// neither "." nor "..".
bool IsPlainFileName(const QByteArray &Name);

// Text from its first byte that is not "0"; empty for a text of zeros.
QByteArray StripLeadingZeros(const QByteArray &Text);

// Leading "0" bytes dropped but the last byte kept: "000" gives "0", "" stays "".
QByteArray TrimLeadingZeros(const QByteArray &Text);

// --- Hex and bits ---------------------------------------------------------------------------

// One hex digit ("0"-"9", "A"-"F", lower case accepted) as four "0"/"1" bytes, most significant
// bit first; empty for any other byte.
QByteArray HexDigitToBits(char Digit);

// Each hex digit of Text as four bits. A byte that is not a hex digit adds nothing, so callers
// that need a fixed layout check that the result is 4 x Text.size() long.
QByteArray HexToBits(const QByteArray &Text);

// Four "0"/"1" bytes back to one upper-case hex digit; empty unless Bits is exactly that.
QByteArray BitsToHexDigit(const QByteArray &Bits);

// MD5 (RFC 1321) of Text's bytes as 32 lower-case hex digits (empty only if the crypto library
// fails).
QByteArray Md5Hex(const QByteArray &Text);

// Value as Width digits, zero-padded, at Out; false when it is negative or does not fit.
bool PutDigits(char *Out, int Value, int Width);

// "yyyy-MM-dd HH:mm:ss:zzz" as QDateTime::toString writes it, appended to Out by hand: the logs
// and the journal write one a line.
void AppendStamp(QByteArray &Out, int Year, int Month, int Day, int Hour, int Minute, int Second,
                 int Msec);
