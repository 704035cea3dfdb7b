/*
 * Checks the helpers that format, parse and spell out rupiah amounts, make identifiers of digits
 * only, and read the date through a clock that can be replaced. Amounts are of type Currency, an
 * integer counting ten-thousandths, so currencyFromRupiah(1500) stands for 15000000. Tables filled
 * by the _data slots feed the slots of the same name, one run per row. Results that are random
 * cannot be listed in a table, so those tests check length, content and the absence of repeats.
 * The clock source is shared by the whole process, and cleanup() puts it back after every run.
 */
#include "vkunit/vkUtility.h"

#include "loketVersion.h"

#include <QSet>
#include <QtTest>

#include <limits>

class TstVkUtility : public QObject
{
    Q_OBJECT

private slots:
    // A name reserved by Qt Test: it is called after each test function, and after each row of a
    // table, and is not a test itself.
    void cleanup();

    void groupThousands_data();
    void groupThousands();
    void groupThousandsCurr_data();
    void groupThousandsCurr();
    void currencyToText_data();
    void currencyToText();
    void dottedToInt_data();
    void dottedToInt();
    void toInt_data();
    void toInt();
    void digitsToFloat_data();
    void digitsToFloat();

    void numberToWords_data();
    void numberToWords();
    void groupToWords_data();
    void groupToWords();

    void textToNumericId_data();
    void textToNumericId();
    void textToNumericIdOfZeroSum_data();
    void textToNumericIdOfZeroSum();
    void makeUniqueIdLength_data();
    void makeUniqueIdLength();
    void makeUniqueIdDiffers();

    void yearMonthText_data();
    void yearMonthText();
    void yearMonthTextReadsClockSource();
    void programVersion();
};

// An empty source brings back the system clock. Doing it here matters because a failed QCOMPARE
// returns from the test at once and would otherwise leave a fixed time in place for the tests that
// follow.
void TstVkUtility::cleanup()
{
    SetClockSource({});
}

// Blanks around the text go first, then leading zeros, and dots are set every three bytes counted
// from the right: "  0012345 " becomes "0012345", then "12345", then "12.345". A text with nothing
// left after that gives "0" and not an empty result.
void TstVkUtility::groupThousands_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("grouped");

    QTest::newRow("leading zeros") << QByteArray("0001234567") << QByteArray("1.234.567");
    QTest::newRow("three digits") << QByteArray("123") << QByteArray("123");
    QTest::newRow("one digit") << QByteArray("7") << QByteArray("7");
    QTest::newRow("four digits") << QByteArray("1000") << QByteArray("1.000");
    QTest::newRow("six digits") << QByteArray("100000") << QByteArray("100.000");
    QTest::newRow("twelve digits") << QByteArray("999999999999") << QByteArray("999.999.999.999");
    QTest::newRow("thirteen digits")
        << QByteArray("1234567890123") << QByteArray("1.234.567.890.123");
    QTest::newRow("empty") << QByteArray() << QByteArray("0");
    QTest::newRow("blanks only") << QByteArray("   ") << QByteArray("0");
    QTest::newRow("zeros") << QByteArray("000") << QByteArray("0");
    QTest::newRow("trimmed first") << QByteArray("  0012345 ") << QByteArray("12.345");
    // Every byte counts as a digit; callers pass whole non-negative amounts.
    QTest::newRow("sign grouped alike") << QByteArray("-123") << QByteArray("-.123");
}

void TstVkUtility::groupThousands()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, grouped);
    QCOMPARE(GroupThousands(text), grouped);
}

// The same grouping, but starting from an amount; the scale of ten thousand must be taken out
// before the digits are grouped.
void TstVkUtility::groupThousandsCurr_data()
{
    QTest::addColumn<Currency>("value");
    QTest::addColumn<QByteArray>("grouped");

    QTest::newRow("zero") << Currency(0) << QByteArray("0");
    QTest::newRow("whole") << currencyFromRupiah(1234567) << QByteArray("1.234.567");
    QTest::newRow("twelve digits")
        << currencyFromRupiah(999999999999LL) << QByteArray("999.999.999.999");
    QTest::newRow("below a thousand") << currencyFromRupiah(500) << QByteArray("500");
}

void TstVkUtility::groupThousandsCurr()
{
    QFETCH(Currency, value);
    QFETCH(QByteArray, grouped);
    QCOMPARE(GroupThousandsCurr(value), grouped);
}

void TstVkUtility::currencyToText_data()
{
    QTest::addColumn<Currency>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("zero") << Currency(0) << QByteArray("0");
    QTest::newRow("whole") << currencyFromRupiah(1500) << QByteArray("1500");
    QTest::newRow("four decimals") << Currency(12345) << QByteArray("1.2345");
    QTest::newRow("trailing zeros dropped") << Currency(15000) << QByteArray("1.5");
    QTest::newRow("small fraction") << Currency(1) << QByteArray("0.0001");
    QTest::newRow("negative") << currencyFromRupiah(-1) << QByteArray("-1");
    // The lowest 64-bit value has no positive counterpart, so code that negates the amount before
    // printing it would overflow here.
    QTest::newRow("most negative")
        << std::numeric_limits<Currency>::min() << QByteArray("-922337203685477.5808");
}

void TstVkUtility::currencyToText()
{
    QFETCH(Currency, value);
    QFETCH(QByteArray, text);
    // The leading :: is needed because this slot has the same name as the helper; without it the
    // name would refer to the slot itself.
    QCOMPARE(::currencyToText(value), text);
}

// Dots are removed, blanks around the text are ignored, and the rest must be a whole number.
// Anything else gives 0, which a caller cannot tell from a real zero.
void TstVkUtility::dottedToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Currency>("value");

    QTest::newRow("grouped") << QByteArray("1.234.567") << currencyFromRupiah(1234567);
    QTest::newRow("plain") << QByteArray("1500") << currencyFromRupiah(1500);
    QTest::newRow("twelve digits")
        << QByteArray("999.999.999.999") << currencyFromRupiah(999999999999LL);
    QTest::newRow("blanks around") << QByteArray(" 12 ") << currencyFromRupiah(12);
    QTest::newRow("negative") << QByteArray("-5") << currencyFromRupiah(-5);
    // 922337203685477 x 10000 still fits in 64 bits. One rupiah more does not, and the next row
    // expects 0 instead of a wrapped, possibly negative amount.
    QTest::newRow("largest whole")
        << QByteArray("922.337.203.685.477") << currencyFromRupiah(922337203685477LL);
    QTest::newRow("one beyond") << QByteArray("922.337.203.685.478") << Currency(0);
    QTest::newRow("letters") << QByteArray("abc") << Currency(0);
    QTest::newRow("mixed") << QByteArray("1.2a") << Currency(0);
    QTest::newRow("empty") << QByteArray() << Currency(0);
    // Nothing is left once the dots are gone, so this is handled like an empty text.
    QTest::newRow("dots only") << QByteArray("...") << Currency(0);
    QTest::newRow("sign only") << QByteArray("-") << Currency(0);
}

void TstVkUtility::dottedToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(Currency, value);
    QCOMPARE(DottedToInt(text), value);
}

// As with DottedToInt, failure gives 0: the whole text must be a number, so "12x" is not read as
// 12. Blanks at either end are allowed.
void TstVkUtility::toInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << QByteArray("123") << 123;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("negative") << QByteArray("-45") << -45;
    QTest::newRow("blanks") << QByteArray(" 7 ") << 7;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // One more than the largest 32-bit signed value gives 0; it neither wraps nor stops at the
    // limit.
    QTest::newRow("overflow") << QByteArray("2147483648") << 0;
    QTest::newRow("trailing letter") << QByteArray("12x") << 0;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TstVkUtility::toInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(ToInt(text), value);
}

// Stricter than the parsers above: a sign, a decimal point or a blank makes the result 0, so
// "12.5" gives neither 12.5 nor 12.
void TstVkUtility::digitsToFloat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("digits") << QByteArray("00123") << 123.0;
    // Too large for a 32-bit integer but well below 2^53, so a double holds it exactly.
    QTest::newRow("beyond 32 bits") << QByteArray("123456789012") << 123456789012.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    QTest::newRow("decimal point") << QByteArray("12.5") << 0.0;
    QTest::newRow("sign") << QByteArray("-1") << 0.0;
    QTest::newRow("blank") << QByteArray("1 ") << 0.0;
}

void TstVkUtility::digitsToFloat()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative difference, but that shrinks to nothing at 0.0, so
    // the rejected texts must give exactly zero.
    QCOMPARE(DigitsToFloat(text), value);
}

// The amount is spoken in groups of three digits, each followed by its scale word. The rows
// concentrate on the irregular forms: SEPULUH, SEBELAS, SERATUS and SERIBU replace a leading SATU,
// and 12 to 19 take BELAS.
void TstVkUtility::numberToWords_data()
{
    QTest::addColumn<Currency>("value");
    QTest::addColumn<QByteArray>("words");

    // Takes whole rupiah and scales them, so the rows can show the number as it is read aloud.
    auto row = [](const char *name, qint64 rupiah, const char *words) {
        QTest::newRow(name) << currencyFromRupiah(rupiah) << QByteArray(words);
    };
    row("0", 0, "NOL");
    row("5", 5, "LIMA");
    row("10", 10, "SEPULUH");
    row("11", 11, "SEBELAS");
    row("15", 15, "LIMA BELAS");
    row("20", 20, "DUA PULUH");
    row("21", 21, "DUA PULUH SATU");
    row("100", 100, "SERATUS");
    row("101", 101, "SERATUS SATU");
    row("110", 110, "SERATUS SEPULUH");
    row("111", 111, "SERATUS SEBELAS");
    row("250", 250, "DUA RATUS LIMA PULUH");
    row("1000", 1000, "SERIBU");
    row("1001", 1001, "SERIBU SATU");
    row("1500", 1500, "SERIBU LIMA RATUS");
    row("2000", 2000, "DUA RIBU");
    row("11000", 11000, "SEBELAS RIBU");
    row("100000", 100000, "SERATUS RIBU");
    // SERIBU is used only when the thousands are exactly 1; 101 thousand ends in SATU RIBU.
    row("101000", 101000, "SERATUS SATU RIBU");
    // Below the millions the thousands group is 001 and not 1, and it reads SATU RIBU. The first
    // two rows of groupToWords_data fix the same distinction.
    row("1001000", 1001000, "SATU JUTA SATU RIBU");
    row("1500000", 1500000, "SATU JUTA LIMA RATUS RIBU");
    // The thousands group is all zeros and must add neither a word nor a second blank between JUTA
    // and SATU.
    row("1000001 single blanks", 1000001, "SATU JUTA SATU");
    row("21000000", 21000000, "DUA PULUH SATU JUTA");
    row("1000000000", 1000000000, "SATU MILLIAR");
    row("2500000001", 2500000001LL, "DUA MILLIAR LIMA RATUS JUTA SATU");
    // The literals are joined by the compiler, so the blank at the end of a piece is part of the
    // expected text.
    row("123456789012", 123456789012LL,
        "SERATUS DUA PULUH TIGA MILLIAR EMPAT RATUS LIMA PULUH ENAM JUTA TUJUH RATUS DELAPAN "
        "PULUH SEMBILAN RIBU DUA BELAS");
    row("999999999999", 999999999999LL,
        "SEMBILAN RATUS SEMBILAN PULUH SEMBILAN MILLIAR SEMBILAN RATUS SEMBILAN PULUH SEMBILAN "
        "JUTA SEMBILAN RATUS SEMBILAN PULUH SEMBILAN RIBU SEMBILAN RATUS SEMBILAN PULUH SEMBILAN");
    row("1000000000000", 1000000000000LL, "SATU TRILLIYUN");
    row("largest whole", 922337203685477LL,
        "SEMBILAN RATUS DUA PULUH DUA TRILLIYUN TIGA RATUS TIGA PULUH TUJUH MILLIAR DUA RATUS "
        "TIGA JUTA ENAM RATUS DELAPAN PULUH LIMA RIBU EMPAT RATUS TUJUH PULUH TUJUH");
    // 1500 rupiah plus 7500 ten-thousandths is 1500.75. The fraction is cut off, not rounded, or
    // the words would end in SATU.
    QTest::newRow("fraction not spoken")
        << Currency(currencyFromRupiah(1500) + 7500) << QByteArray("SERIBU LIMA RATUS");
    // A negative amount gives an empty text, which differs from zero, spoken as NOL.
    QTest::newRow("negative") << currencyFromRupiah(-5) << QByteArray();
}

void TstVkUtility::numberToWords()
{
    QFETCH(Currency, value);
    QFETCH(QByteArray, words);
    QCOMPARE(NumberToWords(value), words);
}

// Takes one group of up to three digits and a scale number that selects the word behind it: 3
// gives RIBU, 4 JUTA, 6 TRILLIYUN and 7 BILLIUN, while 0 and 2 add nothing. A group that is empty,
// too long or not all digits gives an empty text.
void TstVkUtility::groupToWords_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QByteArray>("words");

    QTest::newRow("1 thousand is SERIBU") << QByteArray("1") << 3 << QByteArray("SERIBU");
    // The length of the group matters, not just its value: only a bare "1" becomes SERIBU.
    QTest::newRow("001 thousand is not") << QByteArray("001") << 3 << QByteArray("SATU RIBU");
    QTest::newRow("1 million") << QByteArray("1") << 4 << QByteArray("SATU JUTA");
    // A group of zeros stays silent along with its scale word, or 1000000 would end in a stray
    // RIBU.
    QTest::newRow("zeros take no scale") << QByteArray("000") << 4 << QByteArray();
    QTest::newRow("billiun") << QByteArray("5") << 7 << QByteArray("LIMA BILLIUN");
    QTest::newRow("trilliyun") << QByteArray("12") << 6 << QByteArray("DUA BELAS TRILLIYUN");
    QTest::newRow("scale 2 adds nothing") << QByteArray("1") << 2 << QByteArray("SATU");
    QTest::newRow("last group") << QByteArray("019") << 0 << QByteArray("SEMBILAN BELAS");
    QTest::newRow("zero tens") << QByteArray("305") << 0 << QByteArray("TIGA RATUS LIMA");
    QTest::newRow("no hundreds") << QByteArray("090") << 0 << QByteArray("SEMBILAN PULUH");
    QTest::newRow("four digits") << QByteArray("1234") << 0 << QByteArray();
    QTest::newRow("not digits") << QByteArray("1a") << 0 << QByteArray();
    QTest::newRow("empty") << QByteArray() << 3 << QByteArray();
}

void TstVkUtility::groupToWords()
{
    QFETCH(QByteArray, group);
    QFETCH(int, scale);
    QFETCH(QByteArray, words);
    QCOMPARE(GroupToWords(group, scale), words);
}

// The identifier is the decimal text of a sum in which each byte is shifted by its place within a
// group of four. "AB" gives 65 + 66 x 256 = 16961. The sum may exceed 32 bits, so the expected
// values are worked out in 64 bits.
void TstVkUtility::textToNumericId_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("id");

    // Byte i shifts by 0, 8, 16, 24, then 0 again from the fifth byte.
    QTest::newRow("one byte") << QByteArray("A") << QByteArray::number(65);
    QTest::newRow("two bytes") << QByteArray("AB") << QByteArray::number(65 + (66 << 8));
    QTest::newRow("four bytes") << QByteArray("ABCD")
                                << QByteArray::number(65ULL + (66ULL << 8) + (67ULL << 16) +
                                                      (68ULL << 24));
    QTest::newRow("fifth byte wraps to shift 0")
        << QByteArray("ABCDE")
        << QByteArray::number(65ULL + (66ULL << 8) + (67ULL << 16) + (68ULL << 24) + 69ULL);
    QTest::newRow("sixth byte at shift 8")
        << QByteArray("ABCDEF")
        << QByteArray::number(65ULL + (66ULL << 8) + (67ULL << 16) + (68ULL << 24) + 69ULL +
                              (70ULL << 8));
    // 0xE9 must count as 233; read as a signed char it would be -23 and lower the sum.
    QTest::newRow("latin-1 byte counts unsigned") << QByteArray("\xE9") << QByteArray::number(233);
    // The length is given because the bytes start with NUL, where a plain C string would end.
    QTest::newRow("high byte at shift 24")
        << QByteArray("\0\0\0\xFF", 4) << QByteArray::number(0xFFULL << 24);
    // Two full words: 2 x 0xFFFFFFFF = 0x1FFFFFFFE, high word 1 and low word 0xFFFFFFFE.
    QTest::newRow("overflow into high word")
        << QByteArray(8, '\xFF') << QByteArray::number(2ULL * 0xFFFFFFFFULL);
    // 0x80000000 twice: the low word is 0 but the sum is not.
    QTest::newRow("low word zero after carry")
        << QByteArray("\0\0\0\x80\0\0\0\x80", 8) << QByteArray::number(0x100000000ULL);
    // Forty bytes make ten full words, so the high part has to collect several carries and not
    // just one.
    QTest::newRow("many carries") << QByteArray(40, '\xFF')
                                  << QByteArray::number(10ULL * 0xFFFFFFFFULL);
}

void TstVkUtility::textToNumericId()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, id);
    QCOMPARE(TextToNumericId(text), id);
}

// When the sum is zero, the identifier is not "0" but twelve digits that the table does not
// predict. The second row is not empty, so testing for an empty text would not be enough to catch
// it.
void TstVkUtility::textToNumericIdOfZeroSum_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("NUL bytes") << QByteArray(5, '\0');
}

void TstVkUtility::textToNumericIdOfZeroSum()
{
    QFETCH(QByteArray, text);
    const QByteArray id = TextToNumericId(text);
    QCOMPARE(id.size(), 12);
    QVERIFY(IsAllDigits(id));
}

// The counts run from a single digit to far more than the 32 hex digits of a GUID can supply, so
// the larger ones depend on extra random digits.
void TstVkUtility::makeUniqueIdLength_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1") << 1;
    QTest::newRow("12") << 12;
    QTest::newRow("20") << 20;
    QTest::newRow("longer than a GUID gives") << 100;
    QTest::newRow("long") << 500;
}

void TstVkUtility::makeUniqueIdLength()
{
    QFETCH(int, count);
    // Repeated because the content varies: a result that comes out short only for some random
    // values could slip through a single call.
    for (int i = 0; i < 200; ++i) {
        const QByteArray id = MakeUniqueId(count);
        QCOMPARE(id.size(), count);
        QVERIFY2(IsAllDigits(id), id.constData());
    }
}

// Non-positive counts give an empty text. The rest looks for repeats: a set keeps one copy of
// equal values, so a size of 100 means that all hundred results differed.
void TstVkUtility::makeUniqueIdDiffers()
{
    QCOMPARE(MakeUniqueId(0), QByteArray());
    QCOMPARE(MakeUniqueId(-3), QByteArray());

    QSet<QByteArray> ids, tails;
    for (int i = 0; i < 100; ++i) {
        ids.insert(MakeUniqueId(12));
        // Past any GUID's digits: only the random top-up differs here.
        tails.insert(MakeUniqueId(120).mid(60));
    }
    QCOMPARE(ids.size(), 100);
    QCOMPARE(tails.size(), 100);
}

// Four digits for the year and two for the month, with a leading zero up to September. The other
// two rows sit on either side of a year's end, where a shift by one second or one month would
// show.
void TstVkUtility::yearMonthText_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("march") << QDateTime(QDate(2024, 3, 5), QTime(1, 2)) << QByteArray("202403");
    QTest::newRow("december last second")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << QByteArray("202312");
    QTest::newRow("january first")
        << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << QByteArray("202501");
}

void TstVkUtility::yearMonthText()
{
    QFETCH(QDateTime, now);
    QFETCH(QByteArray, text);
    QCOMPARE(YearMonthText(now), text);
}

// Covers the form without an argument, which takes its time from the shared clock source.
void TstVkUtility::yearMonthTextReadsClockSource()
{
    const QDateTime fixed(QDate(1999, 12, 31), QTime(23, 0));
    // The lambda holds its own copy of the time, so the source does not depend on this function's
    // local variable.
    SetClockSource([fixed] { return fixed; });
    QCOMPARE(clockNow(), fixed);
    QCOMPARE(YearMonthText(), QByteArray("199912"));

    // Clearing the source is itself under test here, so it cannot be left to cleanup().
    SetClockSource({});
    // The two clock readings are taken one after the other, so they are compared with a margin of
    // a minute rather than for equality.
    QVERIFY(qAbs(clockNow().secsTo(QDateTime::currentDateTime())) < 60);
}

// Compares against the macro and not a literal, so a new version number needs no change here.
void TstVkUtility::programVersion()
{
    QCOMPARE(ProgramVersion(), QByteArray(LOKET_VERSION_TEXT));
}

// Supplies a main with a QCoreApplication and no GUI, since nothing here opens a window.
QTEST_GUILESS_MAIN(TstVkUtility)
#include "tst_vkUtility.moc"
