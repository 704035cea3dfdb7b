// Amounts, amounts in Indonesian words, numeric conversions, unique ids, the month text and the
// program's version. Includes vkStrings.h, so one include gives the whole text vocabulary.
#pragma once

#include "vkunit/vkStrings.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <functional>

// --- Currency -------------------------------------------------------------------------------
// The program's fixed-point amount: ten-thousandths of a rupiah (four decimals). Whole amounts up
// to 922,337,203,685,477 rupiah fit, far beyond the 12-digit amounts of the wire.
using Currency = qint64;

inline constexpr Currency CurrencyScale = 10000;

// The Currency of a whole number of rupiah (the caller keeps it within the range above).
constexpr Currency currencyFromRupiah(qint64 Rupiah)
{
    return Rupiah * CurrencyScale;
}

// The whole rupiah of Value, the fraction cut off (towards zero).
constexpr qint64 rupiahFromCurrency(Currency Value)
{
    return Value / CurrencyScale;
}

// Value as a plain decimal text: whole amounts give digits only ("-" first when negative), a
// fraction follows a "." without trailing zeros ("12.5").
QByteArray currencyToText(Currency Value);

// --- Word tables ----------------------------------------------------------------------------

// The words of the digits 0 to 9.
inline constexpr std::array<const char *, 10> DigitWords{
    "NOL", "SATU", "DUA", "TIGA", "EMPAT", "LIMA", "ENAM", "TUJUH", "DELAPAN", "SEMBILAN"};

// Scale words; ScaleWords[ScaleIndex - 1] for the scale index 1 (PULUH) to 7 (BILLIUN).
inline constexpr std::array<const char *, 7> ScaleWords{"PULUH",   "RATUS",     "RIBU",   "JUTA",
                                                        "MILLIAR", "TRILLIYUN", "BILLIUN"};

// Month names; MonthNames[Month - 1] for Month 1 to 12.
inline constexpr std::array<const char *, 12> MonthNames{
    "Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
    "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};

// --- Amounts and numbers --------------------------------------------------------------------

// Text trimmed, leading zeros dropped (TrimLeadingZeros), then "." before every group of three
// bytes counted from the right; the empty text gives "0". Every byte counts alike (a "-" or a
// fraction would be grouped with the digits), so callers pass whole non-negative amounts.
QByteArray GroupThousands(const QByteArray &Text);
// The same, written onto the end of Out.
void AppendGroupedThousands(QByteArray &Out, QByteArrayView Text);

// GroupThousands(currencyToText(Value)).
QByteArray GroupThousandsCurr(Currency Value);

// Text with every "." removed, read as a whole amount of rupiah (optional sign, surrounding
// blanks allowed); 0 when it is not a number or does not fit a Currency.
Currency DottedToInt(const QByteArray &Text);

// The number of a non-empty text of digits only, else 0.
double DigitsToFloat(const QByteArray &Text);

// The 32-bit integer of Text (optional sign, surrounding blanks allowed), 0 when it is not one.
int ToInt(const QByteArray &Text);

// The whole rupiah of Value in Indonesian words, upper case: 0 gives "NOL", 1500 "SERIBU LIMA
// RATUS", 1001000 "SATU JUTA SATU RIBU". The fraction is not spoken; a negative Value gives the
// empty text.
QByteArray NumberToWords(Currency Value);

// The words of one group of one to three digits, with the scale word of ScaleIndex (3 RIBU to
// 7 BILLIUN) when the group is not all zeros; ScaleIndex 0 to 2 adds no scale word. The group "1"
// with ScaleIndex 3 is "SERIBU". A group that is not one to three digits gives the empty text.
QByteArray GroupToWords(const QByteArray &Group, int ScaleIndex);

// --- Ids, dates and version -----------------------------------------------------------------

// A text of Count decimal digits (empty when Count is 0 or less): the parts of a new GUID in
// decimal, topped up with random numbers 0 to 99 from the process-wide generator, then cut to
// Count.
QByteArray MakeUniqueId(int Count);

// The sum over Text's bytes, byte i (from 1) shifted left by ((i - 1) x 8) mod 32 bits, carried
// into a 64-bit value and written in decimal; MakeUniqueId(12) when the sum is 0 (empty text).
QByteArray TextToNumericId(const QByteArray &Text);

// The clock that the no-argument forms below read. The platform layer registers the program
// clock at start-up; until then (and after SetClockSource with an empty function) it is the
// system's local time. Thread-safe.
void SetClockSource(std::function<QDateTime()> Source);

// The current instant of the registered clock.
QDateTime clockNow();

// Now as "yyyymm".
QByteArray YearMonthText(const QDateTime &Now);
QByteArray YearMonthText();

// The program's own version (from the generated version header).
void GetFileVersionParts(int &Major, int &Minor, int &Release, int &Build);

// "Major.Minor.Release.Build" in decimal.
QByteArray ProgramVersion();
