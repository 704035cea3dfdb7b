/*
 * Converts amounts between fixed-point values, grouped text and Indonesian words, and supplies
 * ids, the current time and the version. Amounts go through decimal text: GroupThousandsCurr
 * groups what currencyToText writes, and NumberToWords cuts the whole rupiah into groups of three
 * digits for GroupToWords. The parsing functions return 0 for text they cannot read, so a caller
 * that must tell this from a real 0 has to check the text first. The clock source is shared
 * between threads behind a mutex; clockNow reads it for the month text and for the fallback in
 * MakeUniqueId.
 */
#include "vkunit/vkUtility.h"

#include "loketVersion.h"

#include <QRandomGenerator>
#include <QUuid>

#include <limits>
#include <mutex>

namespace
{

// The largest whole rupiah a Currency holds, for either sign.
constexpr quint64 maxWholeRupiah = quint64(std::numeric_limits<qint64>::max() / CurrencyScale);

// lock guards source; take it for every read or write of source.
struct ClockHook {
    std::mutex lock;
    std::function<QDateTime()> source;
};

// A function-local static is built on first use, and C++ makes that thread-safe, so the hook
// exists however early a caller asks for it.
ClockHook &clockHook()
{
    static ClockHook hook;
    return hook;
}

// The digit must be "0" to "9", since the index is not checked; GroupToWords tests its group with
// IsAllDigits before any digit gets here.
QByteArray digitWord(char digit)
{
    return DigitWords[std::size_t(digit - '0')];
}

// The two-digit rule; a leading "0" leaves the second digit alone ("05" is LIMA, "00" nothing).
QByteArray tensToWords(char d1, char d2)
{
    if (d1 == '0')
        return d2 == '0' ? QByteArray() : digitWord(d2);
    // 10 and 11 have words of their own; 12 to 19 are the second digit plus BELAS, so "12" is "DUA
    // BELAS".
    if (d1 == '1') {
        if (d2 == '0')
            return "SEPULUH";
        if (d2 == '1')
            return "SEBELAS";
        return digitWord(d2) + " BELAS";
    }
    QByteArray words = digitWord(d1) + " PULUH";
    if (d2 != '0')
        words += ' ' + digitWord(d2);
    return words;
}

} // namespace

QByteArray currencyToText(Currency Value)
{
    const bool negative = Value < 0;
    // Magnitude through unsigned arithmetic, so the most negative value does not overflow.
    const quint64 magnitude = negative ? 0 - quint64(Value) : quint64(Value);
    QByteArray text = QByteArray::number(magnitude / quint64(CurrencyScale));
    const quint64 fraction = magnitude % quint64(CurrencyScale);
    if (fraction != 0) {
        // The padding restores zeros that the number lost: a fraction of 500 becomes "0500" and
        // then "05", so 0.05 does not read as 0.5. The loop ends because a fraction other than 0
        // has a digit other than "0".
        QByteArray decimals = QByteArray::number(fraction).rightJustified(4, '0');
        while (decimals.endsWith('0'))
            decimals.chop(1);
        text += '.' + decimals;
    }
    return negative ? '-' + text : text;
}

void AppendGroupedThousands(QByteArray &Out, QByteArrayView Text)
{
    QByteArrayView digits = Text.trimmed();
    qsizetype zeros = 0; // TrimLeadingZeros: a lone "0" stays
    while (zeros + 1 < digits.size() && digits.at(zeros) == '0')
        ++zeros;
    digits = digits.sliced(zeros);
    if (digits.isEmpty()) {
        Out += '0';
        return;
    }
    // The first group takes the odd bytes, or three when the length divides evenly, so no "."
    // comes first: "1234567" has head 1 and gives "1.234.567", "123456" has head 3 and gives
    // "123.456".
    const qsizetype head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    Out.append(digits.first(head));
    for (qsizetype at = head; at < digits.size(); at += 3) {
        Out += '.';
        Out.append(digits.sliced(at, 3));
    }
}

QByteArray GroupThousands(const QByteArray &Text)
{
    QByteArray out;
    // Room for the text, its dots and the single "0" that an empty text gives.
    out.reserve(Text.size() + Text.size() / 3 + 1);
    AppendGroupedThousands(out, Text);
    return out;
}

QByteArray GroupThousandsCurr(Currency Value)
{
    return GroupThousands(currencyToText(Value));
}

Currency DottedToInt(const QByteArray &Text)
{
    // A "." is a grouping mark here, not a decimal point: "1.250" and "1250" both give 1250
    // rupiah, and "12.5" gives 125.
    QByteArray text = ReplaceAll(Text, ".", "").trimmed();
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    if (text.isEmpty() || !IsAllDigits(text))
        return 0;
    quint64 whole = 0;
    for (char c : text) {
        whole = whole * 10 + quint64(c - '0');
        // Testing after each digit keeps whole small enough that the next step cannot overflow 64
        // bits, and the scaling below stays within a Currency.
        if (whole > maxWholeRupiah)
            return 0;
    }
    const Currency value = currencyFromRupiah(qint64(whole));
    return negative ? -value : value;
}

double DigitsToFloat(const QByteArray &Text)
{
    if (Text.isEmpty() || !IsAllDigits(Text))
        return 0;
    return Text.toDouble();
}

int ToInt(const QByteArray &Text)
{
    bool ok = false;
    // Trailing letters and values beyond 32 bits clear ok, so both end as 0.
    const int value = Text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QByteArray GroupToWords(const QByteArray &Group, int ScaleIndex)
{
    if (Group.isEmpty() || Group.size() > 3 || !IsAllDigits(Group))
        return QByteArray();

    QByteArray words;
    if (Group.size() == 1) {
        words = digitWord(Group.at(0));
    } else if (Group.size() == 2) {
        words = tensToWords(Group.at(0), Group.at(1));
    } else {
        const char d1 = Group.at(0);
        if (d1 == '1')
            words = "SERATUS";
        else if (d1 != '0')
            words = digitWord(d1) + " RATUS";
        // Either side of the blank can be empty: "200" leaves one at the end and "015" one at the
        // start, which trimmed() removes.
        words += ' ' + tensToWords(Group.at(1), Group.at(2));
        words = words.trimmed();
    }

    if (ScaleIndex > 2 && !words.isEmpty()) {
        // Only the bare "1" becomes SERIBU. "001" after a higher group stays "SATU RIBU", and "21"
        // gives "DUA PULUH SATU RIBU".
        if (Group == "1" && ScaleIndex == 3)
            return "SERIBU";
        if (ScaleIndex <= int(ScaleWords.size()))
            words += QByteArray(" ") + ScaleWords[std::size_t(ScaleIndex - 1)];
    }
    return words;
}

QByteArray NumberToWords(Currency Value)
{
    if (Value < 0)
        return QByteArray();
    const QByteArray digits = QByteArray::number(rupiahFromCurrency(Value));

    QByteArray words;
    const qsizetype head = digits.size() % 3;
    qsizetype at = 0;
    qsizetype groupsLeft = (digits.size() + 2) / 3;
    while (at < digits.size()) {
        const qsizetype length = (at == 0 && head != 0) ? head : 3;
        // Maps the groups still to come onto ScaleWords: two left gives 3 (RIBU), three gives 4
        // (JUTA), and the last group gets 0, no scale word. A Currency holds at most 15 whole
        // digits, five groups, so the index goes no higher than 6.
        const int scale = groupsLeft > 1 ? int(groupsLeft) + 1 : 0;
        const QByteArray group = GroupToWords(digits.mid(at, length), scale);
        // An all-zero group has no words; skipping it keeps single blanks between the others.
        if (!group.isEmpty()) {
            if (!words.isEmpty())
                words += ' ';
            words += group;
        }
        at += length;
        --groupsLeft;
    }
    return words;
}

QByteArray MakeUniqueId(int Count)
{
    if (Count <= 0)
        return QByteArray();
    QByteArray id;
    const QUuid guid = QUuid::createUuid();
    if (!guid.isNull()) {
        // The parts are joined without padding, so the length varies from one GUID to the next and
        // the loop below may have to top it up.
        id = QByteArray::number(guid.data1) + QByteArray::number(guid.data2) +
             QByteArray::number(guid.data3);
        for (uchar b : guid.data4)
            id += QByteArray::number(b);
    } else {
        id = clockNow().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toLatin1();
    }
    // One process-wide generator, seeded once by Qt, rather than a reseed on every call.
    while (id.size() < Count)
        id += QByteArray::number(QRandomGenerator::global()->bounded(100));
    return id.left(Count);
}

QByteArray TextToNumericId(const QByteArray &Text)
{
    // Each term is below 2^32, so a 64-bit sum holds the low word and its carries exactly.
    quint64 sum = 0;
    // The shift returns to 0 at every fifth byte. "AB" gives 65 + 66 x 256 = 16961; in "ABCDE" the
    // "E" is added in the same place as the "A".
    for (qsizetype i = 0; i < Text.size(); ++i)
        sum += quint64(uchar(Text.at(i))) << ((i * 8) % 32);
    // A text of zero bytes also sums to 0. In this case the id is new on each call, not repeatable
    // for the same text.
    if (sum == 0)
        return MakeUniqueId(12);
    return QByteArray::number(sum);
}

void SetClockSource(std::function<QDateTime()> Source)
{
    ClockHook &hook = clockHook();
    std::lock_guard guard(hook.lock);
    hook.source = std::move(Source);
}

QDateTime clockNow()
{
    ClockHook &hook = clockHook();
    std::function<QDateTime()> source;
    {
        // Only the copy is made under the lock. The source runs after it is released, so a slow
        // one does not hold up other threads and one that calls SetClockSource does not deadlock.
        // A source just replaced may still be running in another thread, so what it captures must
        // outlive that call.
        std::lock_guard guard(hook.lock);
        source = hook.source;
    }
    return source ? source() : QDateTime::currentDateTime();
}

QByteArray YearMonthText(const QDateTime &Now)
{
    return Now.toString(QStringLiteral("yyyyMM")).toLatin1();
}

QByteArray YearMonthText()
{
    return YearMonthText(clockNow());
}

void GetFileVersionParts(int &Major, int &Minor, int &Release, int &Build)
{
    Major = LOKET_VERSION_MAJOR;
    Minor = LOKET_VERSION_MINOR;
    Release = LOKET_VERSION_RELEASE;
    Build = LOKET_VERSION_BUILD;
}

QByteArray ProgramVersion()
{
    int major = 0, minor = 0, release = 0, build = 0;
    GetFileVersionParts(major, minor, release, build);
    return QByteArray::number(major) + '.' + QByteArray::number(minor) + '.' +
           QByteArray::number(release) + '.' + QByteArray::number(build);
}
