/*
 * Checks the byte-string helpers that pad, split, search, replace, filter digits, convert between
 * bases and hash. The work is table-driven: a slot ending in _data fills a table, and Qt Test then
 * runs the slot of the same name without that ending once per row, where QFETCH reads the columns
 * by name. One check cannot run in this process because a failed assertion would end it, so
 * intToBaseBadBase starts the same executable again with an environment variable set. main looks
 * for that variable before anything else, and in the child it answers with an exit code instead of
 * running the tests.
 */
#include "vkunit/vkStrings.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace
{
// Set in the environment of a child copy of this test, which then calls IntToBase with the base
// given and exits; the parent watches it fail the assertion (debug) or return empty (release).
const char badBaseVar[] = "TST_VKSTRINGS_BAD_BASE";
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. The
// pairing with a _data slot is by name alone, so a rename must change both; otherwise QFETCH finds
// no table. Q_OBJECT in a .cpp file is also why the .moc file is included at the end.
class TstVkStrings : public QObject
{
    Q_OBJECT

private slots:
    void padding_data();
    void padding();
    void repeatChar_data();
    void repeatChar();
    void intToBase_data();
    void intToBase();
    void intToBaseBadBase_data();
    void intToBaseBadBase();

    void explode_data();
    void explode();
    void getPipeField_data();
    void getPipeField();
    void posFrom_data();
    void posFrom();
    void replaceAll_data();
    void replaceAll();
    void countOccurrences_data();
    void countOccurrences();
    void digitTexts_data();
    void digitTexts();

    void hexDigitBitsRoundTrip();
    void hexToBits_data();
    void hexToBits();
    void bitsToHexDigitRejects_data();
    void bitsToHexDigitRejects();
    void md5Hex_data();
    void md5Hex();
};

// The routine column holds a label that padding() maps to a call, so one table covers six helpers.
// The rows fix three shared rules: text longer than the width is cut to its first bytes, a width
// of zero or less gives an empty result, and one run of fill never exceeds 160 bytes, so a result
// can be shorter than the width asked for.
void TstVkStrings::padding_data()
{
    QTest::addColumn<QByteArray>("routine");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray blanks160(160, ' ');
    // Left padding also cuts at the right end: 8 bytes at width 6 give "123456", not the last six
    // bytes "345678".
    QTest::newRow("cut keeps the first bytes")
        << QByteArray("PadLeftWith0") << QByteArray("12345678") << 6 << QByteArray("123456");
    QTest::newRow("right cut") << QByteArray("PadRight") << QByteArray("ABCDEF") << 4
                               << QByteArray("ABCD");
    QTest::newRow("equal width unchanged")
        << QByteArray("PadLeft") << QByteArray("ABC") << 3 << QByteArray("ABC");
    QTest::newRow("pad right blanks")
        << QByteArray("PadRight") << QByteArray("AB") << 5 << QByteArray("AB   ");
    QTest::newRow("pad left blanks")
        << QByteArray("PadLeft") << QByteArray("AB") << 5 << QByteArray("   AB");
    QTest::newRow("pad right with")
        << QByteArray("PadRightWith*") << QByteArray("AB") << 4 << QByteArray("AB**");
    QTest::newRow("zero pad") << QByteArray("ZeroPad") << QByteArray("42") << 6
                              << QByteArray("000042");
    QTest::newRow("empty text") << QByteArray("PadRight") << QByteArray() << 3 << QByteArray("   ");
    QTest::newRow("width zero") << QByteArray("PadLeft") << QByteArray("ABC") << 0 << QByteArray();
    QTest::newRow("negative width")
        << QByteArray("ZeroPad") << QByteArray("ABC") << -3 << QByteArray();
    // Width 200 less one byte of text asks for 199 blanks, but only 160 are added, so the result
    // has 161 bytes.
    QTest::newRow("fill limit left")
        << QByteArray("PadLeft") << QByteArray("X") << 200 << QByteArray(blanks160 + "X");
    QTest::newRow("fill limit right") << QByteArray("PadRight") << QByteArray() << 170 << blanks160;
    // The boundary of the fill limit: 161 - 1 = 160 zeros, the largest width that a one-byte text
    // still reaches in full.
    QTest::newRow("fill of exactly 160") << QByteArray("ZeroPad") << QByteArray("7") << 161
                                         << QByteArray(QByteArray(160, '0') + "7");

    // The spare blanks are not split by one fixed rule of "extra on the right". The rows agree
    // with a left margin of width / 2 - length / 2 in integer division: here 10 / 2 - 3 / 2 = 5 -
    // 1 = 4 blanks, which leaves 3 on the right.
    QTest::newRow("center odd") << QByteArray("CenterText") << QByteArray("ABC") << 10
                                << QByteArray("    ABC   ");
    // The same sum gives 7 / 2 - 2 / 2 = 3 - 1 = 2 blanks on the left and 3 on the right, so this
    // time the odd blank falls on the other side.
    QTest::newRow("center even") << QByteArray("CenterText") << QByteArray("AB") << 7
                                 << QByteArray("  AB   ");
    QTest::newRow("center cuts") << QByteArray("CenterText") << QByteArray("ABCD") << 3
                                 << QByteArray("ABC");
    QTest::newRow("center empty") << QByteArray("CenterText") << QByteArray() << 4
                                  << QByteArray("    ");
    // 200 leading blanks are cut to 160, the trailing fill to 160 again: 321 bytes, not 400.
    QTest::newRow("center fill limit") << QByteArray("CenterText") << QByteArray("A") << 400
                                       << QByteArray(blanks160 + "A" + blanks160);
}

// Turns the routine label back into a call. A new label in the table needs a branch here as well.
void TstVkStrings::padding()
{
    QFETCH(QByteArray, routine);
    QFETCH(QByteArray, text);
    QFETCH(int, width);
    QFETCH(QByteArray, expected);

    // Stays empty until a branch fills it. Several rows expect an empty result, so a mistyped
    // label could pass unnoticed without the QFAIL in the last branch, which ends the row at once.
    QByteArray got;
    if (routine == "PadLeftWith0")
        got = PadLeftWith('0', text, width);
    else if (routine == "PadRightWith*")
        got = PadRightWith('*', text, width);
    else if (routine == "PadLeft")
        got = PadLeft(text, width);
    else if (routine == "PadRight")
        got = PadRight(text, width);
    else if (routine == "ZeroPad")
        got = ZeroPad(text, width);
    else if (routine == "CenterText")
        got = CenterText(text, width);
    else
        QFAIL("unknown routine");
    QCOMPARE(got, expected);
}

// The same limit of 160 as in the padding rows, checked on the helper that only repeats a byte. A
// negative count acts like zero, and 161 is the first count that is cut.
void TstVkStrings::repeatChar_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");

    QTest::newRow("five") << 5 << 5;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("at the limit") << 160 << 160;
    QTest::newRow("beyond the limit") << 161 << 160;
    QTest::newRow("far beyond") << 100000 << 160;
}

void TstVkStrings::repeatChar()
{
    QFETCH(int, count);
    QFETCH(int, length);
    // The expected text is built from the length column, so both the number of bytes and the byte
    // itself are compared.
    QCOMPARE(RepeatChar('-', count), QByteArray(length, '-'));
}

// The digits column is a minimum width, filled with zeros on the left; it never shortens a number.
// The u suffix makes each value match the quint32 column, since Qt Test refuses a row whose type
// differs from the declared one.
void TstVkStrings::intToBase_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("base");
    QTest::addColumn<QByteArray>("expected");

    // 255 needs eight binary digits, so asking for four changes nothing.
    QTest::newRow("255 binary, wider than digits") << 255u << 4 << 2 << QByteArray("11111111");
    QTest::newRow("zero hex three digits") << 0u << 3 << 16 << QByteArray("000");
    // Zero still yields one digit when no width is asked for. A plain loop that divides until
    // nothing is left would give an empty text here.
    QTest::newRow("zero no digits") << 0u << 0 << 10 << QByteArray("0");
    QTest::newRow("hex upper case") << 0xABCDu << 0 << 16 << QByteArray("ABCD");
    QTest::newRow("hex padded") << 255u << 4 << 16 << QByteArray("00FF");
    // 35 = 4 x 8 + 3, hence "43".
    QTest::newRow("octal") << 35u << 0 << 8 << QByteArray("43");
    QTest::newRow("decimal") << 10u << 1 << 10 << QByteArray("10");
    QTest::newRow("max unsigned hex") << 0xFFFFFFFFu << 0 << 16 << QByteArray("FFFFFFFF");
    // The longest result a 32-bit value can have: 32 digits in base 2. An internal buffer has to
    // hold at least this many.
    QTest::newRow("max unsigned binary") << 0xFFFFFFFFu << 0 << 2 << QByteArray(32, '1');
    // 14 is the highest digit in base 15 and is written E, which shows that letters are used below
    // base 16 too.
    QTest::newRow("base 15 top digit") << 14u << 2 << 15 << QByteArray("0E");
}

void TstVkStrings::intToBase()
{
    QFETCH(quint32, value);
    QFETCH(int, digits);
    QFETCH(int, base);
    QFETCH(QByteArray, expected);
    QCOMPARE(IntToBase(value, digits, base), expected);
    // Rows in base 16 also go through IntToHexDigits, which must give the same text as IntToBase
    // for the same value and width.
    if (base == 16)
        QCOMPARE(IntToHexDigits(value, digits), expected);
}

// 17 is the first base above the range. Base 1 cannot shrink a value by dividing it and base 0
// cannot divide at all, so both have to be refused before any digit is worked out.
void TstVkStrings::intToBaseBadBase_data()
{
    QTest::addColumn<int>("base");
    QTest::newRow("17") << 17;
    QTest::newRow("1") << 1;
    QTest::newRow("0") << 0;
}

// Runs this executable a second time for each bad base, so that an abort ends the child and not
// the test run. What counts as a pass depends on whether assertions are compiled in.
void TstVkStrings::intToBaseBadBase()
{
    QFETCH(int, base);
    QProcess child;
    // Starts from the full environment of the parent, because a child given only the new variable
    // could lack the paths it needs to load its libraries.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(badBaseVar, QString::number(base));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // Also false when the child could not be started, so both a missing process and one that hangs
    // for 30 seconds fail here, before its exit status is read.
    QVERIFY(child.waitForFinished(30000));
#ifdef QT_NO_DEBUG
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0); // the child exits 0 only when the result was empty
#else
    // A failed assertion aborts the process, which QProcess reports as a crash. The check of the
    // error output tells this assertion apart from any other crash. The three rows look for the
    // same text, so it must appear for bases 1 and 0 as well as for 17.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(child.readAllStandardError().contains("Base <= 16"), "assertion text missing");
#endif
}

// The number of parts is the number of separators found plus one, so empty parts are kept wherever
// they occur and an empty text still gives one empty part. A caller can therefore rely on the
// first element being there.
void TstVkStrings::explode_data()
{
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TExplodeArray>("parts");

    QTest::newRow("empty part between")
        << QByteArray("|") << QByteArray("a||b") << TExplodeArray{"a", "", "b"};
    QTest::newRow("empty text") << QByteArray("|") << QByteArray() << TExplodeArray{""};
    QTest::newRow("no separator") << QByteArray("|") << QByteArray("abc") << TExplodeArray{"abc"};
    QTest::newRow("only separator") << QByteArray("|") << QByteArray("|") << TExplodeArray{"", ""};
    QTest::newRow("trailing") << QByteArray("|") << QByteArray("a|") << TExplodeArray{"a", ""};
    QTest::newRow("leading") << QByteArray("|") << QByteArray("|a") << TExplodeArray{"", "a"};
    QTest::newRow("two-byte separator")
        << QByteArray("||") << QByteArray("a||b||c") << TExplodeArray{"a", "b", "c"};
    // The match is taken at the first bar, which leaves the third bar at the start of the next
    // part: "a" and "|b", not "a|" and "b".
    QTest::newRow("two-byte, leftmost match")
        << QByteArray("||") << QByteArray("a|||b") << TExplodeArray{"a", "|b"};
    // The search goes on right behind the previous match, so two adjacent separators enclose one
    // empty part.
    QTest::newRow("two-byte, adjacent")
        << QByteArray("##") << QByteArray("a####b") << TExplodeArray{"a", "", "b"};
    QTest::newRow("word separator, trailing")
        << QByteArray("ab") << QByteArray("xabyab") << TExplodeArray{"x", "y", ""};
    // The text is a beginning of the separator. Only a full match may split, and the comparison
    // must not run past the end of the text.
    QTest::newRow("separator longer than text")
        << QByteArray("<sep>") << QByteArray("<se") << TExplodeArray{"<se"};
    // An empty separator would match at every position; the text comes back whole instead.
    QTest::newRow("empty separator") << QByteArray() << QByteArray("abc") << TExplodeArray{"abc"};
}

void TstVkStrings::explode()
{
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, text);
    QFETCH(TExplodeArray, parts);
    QCOMPARE(Explode(separator, text), parts);
}

// Fields are numbered from 1. An empty field and a field that does not exist both give an empty
// result, so a caller cannot tell them apart: for "a|", field 2 exists and is empty while field 3
// is absent, and both rows expect the same.
void TstVkStrings::getPipeField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("first") << QByteArray("a|b|c") << 1 << QByteArray("a");
    QTest::newRow("middle") << QByteArray("a|b|c") << 2 << QByteArray("b");
    // The last field has no bar behind it and runs to the end of the text.
    QTest::newRow("last runs to end") << QByteArray("a|b|cde") << 3 << QByteArray("cde");
    QTest::newRow("beyond fields") << QByteArray("a|b|c") << 4 << QByteArray();
    QTest::newRow("far beyond") << QByteArray("a|b|c") << 50 << QByteArray();
    QTest::newRow("zero") << QByteArray("a|b|c") << 0 << QByteArray();
    QTest::newRow("negative") << QByteArray("a|b|c") << -1 << QByteArray();
    QTest::newRow("no bar, first") << QByteArray("abc") << 1 << QByteArray("abc");
    QTest::newRow("no bar, second") << QByteArray("abc") << 2 << QByteArray();
    QTest::newRow("empty text") << QByteArray() << 1 << QByteArray();
    QTest::newRow("empty middle") << QByteArray("a||c") << 2 << QByteArray();
    QTest::newRow("after empty middle") << QByteArray("a||c") << 3 << QByteArray("c");
    QTest::newRow("empty first") << QByteArray("|b") << 1 << QByteArray();
    QTest::newRow("trailing bar, last empty") << QByteArray("a|") << 2 << QByteArray();
    QTest::newRow("trailing bar, beyond") << QByteArray("a|") << 3 << QByteArray();
}

void TstVkStrings::getPipeField()
{
    QFETCH(QByteArray, text);
    QFETCH(int, n);
    QFETCH(QByteArray, expected);
    // An absent field may come back as a null or as an empty QByteArray, since the two compare
    // equal.
    QCOMPARE(GetPipeField(text, n), expected);
}

// Positions count from 1 and 0 means not found. A start below 1 is treated as 1, and a start
// beyond the end finds nothing.
void TstVkStrings::posFrom_data()
{
    QTest::addColumn<QByteArray>("sub");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("expected");

    QTest::newRow("first") << QByteArray("b") << QByteArray("abcabc") << 1 << true << 2;
    // The search skips the b at position 2 and finds the one at 5. The result counts from the
    // beginning of the text, not from start.
    QTest::newRow("from start") << QByteArray("b") << QByteArray("abcabc") << 3 << true << 5;
    QTest::newRow("at start") << QByteArray("b") << QByteArray("abcabc") << 5 << true << 5;
    QTest::newRow("start 0 counts as 1") << QByteArray("a") << QByteArray("abc") << 0 << true << 1;
    QTest::newRow("negative start") << QByteArray("b") << QByteArray("abc") << -5 << true << 2;
    QTest::newRow("start on last byte") << QByteArray("c") << QByteArray("abc") << 3 << true << 3;
    QTest::newRow("start beyond") << QByteArray("c") << QByteArray("abc") << 4 << true << 0;
    QTest::newRow("start far beyond") << QByteArray("c") << QByteArray("abc") << 1000 << false << 0;
    // The match begins at 2, before start, and does not count even though its last byte lies at
    // position 3.
    QTest::newRow("match before start") << QByteArray("bc") << QByteArray("abc") << 3 << true << 0;
    QTest::newRow("empty sub") << QByteArray() << QByteArray("abc") << 1 << true << 0;
    QTest::newRow("empty text") << QByteArray("a") << QByteArray() << 1 << false << 0;
    QTest::newRow("sub longer") << QByteArray("abcd") << QByteArray("abc") << 1 << true << 0;
    QTest::newRow("case differs, sensitive")
        << QByteArray("B") << QByteArray("abc") << 1 << true << 0;
    QTest::newRow("case differs, insensitive")
        << QByteArray("B") << QByteArray("abc") << 1 << false << 2;
    QTest::newRow("mixed case, insensitive")
        << QByteArray("AbC") << QByteArray("xxaBc") << 1 << false << 3;
    QTest::newRow("insensitive honours start")
        << QByteArray("A") << QByteArray("aXa") << 2 << false << 3;
    // In Latin-1 the upper and lower case e acute are 0xC9 and 0xE9, so ignoring case has to reach
    // beyond the ASCII letters. The next row swaps the two, so folding must work for both the text
    // and the part searched for.
    QTest::newRow("latin-1 e acute, insensitive")
        << QByteArray("\xC9") << QByteArray("caf\xE9") << 1 << false << 4;
    QTest::newRow("latin-1 upper in text")
        << QByteArray("\xE9") << QByteArray("CAF\xC9") << 1 << false << 4;
    QTest::newRow("latin-1, sensitive")
        << QByteArray("\xC9") << QByteArray("caf\xE9") << 1 << true << 0;
    // 0xD7 and 0xF7 are 0x20 apart, just like a pair of letters, but they are the multiplication
    // and division signs. Folding by that distance alone would wrongly report a match at 1.
    QTest::newRow("division sign is not a letter")
        << QByteArray("\xD7") << QByteArray("\xF7") << 1 << false << 0;
}

void TstVkStrings::posFrom()
{
    QFETCH(QByteArray, sub);
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(bool, caseSensitive);
    QFETCH(int, expected);
    QCOMPARE(PosFrom(sub, text, start, caseSensitive), expected);
}

// The replacement makes a single pass from left to right and respects case. An empty newText
// deletes the matches.
void TstVkStrings::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("oldText");
    QTest::addColumn<QByteArray>("newText");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("every occurrence")
        << QByteArray("aXbXc") << QByteArray("X") << QByteArray("--") << QByteArray("a--b--c");
    // The first two bytes become "b" and the search goes on at the third, where one "a" is too
    // short to match, giving "ba".
    QTest::newRow("left to right, no rescan")
        << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba");
    QTest::newRow("case-sensitive")
        << QByteArray("AxA") << QByteArray("a") << QByteArray("b") << QByteArray("AxA");
    QTest::newRow("remove") << QByteArray("1.234.567") << QByteArray(".") << QByteArray()
                            << QByteArray("1234567");
    // Text just inserted is not searched again; if it were, replacing "a" with "aa" would never
    // end.
    QTest::newRow("new contains old")
        << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << QByteArray("aab");
    QTest::newRow("empty old changes nothing")
        << QByteArray("abc") << QByteArray() << QByteArray("x") << QByteArray("abc");
}

void TstVkStrings::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, oldText);
    QFETCH(QByteArray, newText);
    QFETCH(QByteArray, expected);
    QCOMPARE(ReplaceAll(text, oldText, newText), expected);
}

// Counts the matches that a replacement from left to right would make: the next search starts
// behind the previous match, so "aaaa" holds "aa" twice and not three times. An empty sub counts
// as zero rather than matching everywhere.
void TstVkStrings::countOccurrences_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sub");
    QTest::addColumn<int>("expected");

    QTest::newRow("non-overlapping") << QByteArray("aaaa") << QByteArray("aa") << 2;
    QTest::newRow("odd run") << QByteArray("aaa") << QByteArray("aa") << 1;
    QTest::newRow("words") << QByteArray("abcXabc") << QByteArray("abc") << 2;
    QTest::newRow("case-sensitive") << QByteArray("aXa") << QByteArray("x") << 0;
    QTest::newRow("empty sub") << QByteArray("abc") << QByteArray() << 0;
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << 0;
}

void TstVkStrings::countOccurrences()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sub);
    QFETCH(int, expected);
    QCOMPARE(CountOccurrences(text, sub), expected);
}

// One text is run through four helpers, so each row shows how they differ. Stripped and trimmed
// part ways only for texts made up of zeros: "000" is stripped to nothing but trimmed to "0".
void TstVkStrings::digitTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("digitsOnly");
    QTest::addColumn<bool>("allDigits");
    QTest::addColumn<QByteArray>("stripped");
    QTest::addColumn<QByteArray>("trimmed");

    // An empty text counts as all digits, so a caller that needs a number has to test for
    // emptiness separately.
    QTest::newRow("empty") << QByteArray() << QByteArray() << true << QByteArray() << QByteArray();
    QTest::newRow("zeros") << QByteArray("000") << QByteArray("000") << true << QByteArray()
                           << QByteArray("0");
    QTest::newRow("single zero") << QByteArray("0") << QByteArray("0") << true << QByteArray()
                                 << QByteArray("0");
    QTest::newRow("leading zeros") << QByteArray("00120") << QByteArray("00120") << true
                                   << QByteArray("120") << QByteArray("120");
    // Removing zeros stops at the first other byte and does not require the rest to be digits.
    QTest::newRow("mixed") << QByteArray("0a1b2-3") << QByteArray("0123") << false
                           << QByteArray("a1b2-3") << QByteArray("a1b2-3");
    QTest::newRow("blank first") << QByteArray(" 12") << QByteArray("12") << false
                                 << QByteArray(" 12") << QByteArray(" 12");
    // 0xB2 is superscript two in Latin-1. Only the bytes '0' to '9' count as digits, whatever a
    // wider character table says.
    QTest::newRow("latin-1 superscript two") << QByteArray("1\xB2") << QByteArray("1") << false
                                             << QByteArray("1\xB2") << QByteArray("1\xB2");
}

void TstVkStrings::digitTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digitsOnly);
    QFETCH(bool, allDigits);
    QFETCH(QByteArray, stripped);
    QFETCH(QByteArray, trimmed);
    QCOMPARE(DigitsOnly(text), digitsOnly);
    QCOMPARE(IsAllDigits(text), allDigits);
    QCOMPARE(StripLeadingZeros(text), stripped);
    QCOMPARE(TrimLeadingZeros(text), trimmed);
}

// Takes the sixteen hex digits to bits and back. Both cases are accepted on the way in, but the
// way back gives upper case only.
void TstVkStrings::hexDigitBitsRoundTrip()
{
    const QByteArray upper = "0123456789ABCDEF";
    const QByteArray lower = "0123456789abcdef";
    for (int v = 0; v < 16; ++v) {
        // number() drops leading zeros, so 5 gives "101", which is filled up to "0101" because a
        // hex digit always stands for four bits.
        const QByteArray bits = QByteArray::number(v, 2).rightJustified(4, '0');
        QCOMPARE(HexDigitToBits(upper.at(v)), bits);
        QCOMPARE(HexDigitToBits(lower.at(v)), bits);
        QCOMPARE(BitsToHexDigit(bits), upper.mid(v, 1));
    }
    // G is the first letter past the valid range. The answer is empty and not "0000", which would
    // look like the digit 0.
    QCOMPARE(HexDigitToBits('G'), QByteArray());
    QCOMPARE(HexDigitToBits(' '), QByteArray());
}

void TstVkStrings::hexToBits_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("bits");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("A5") << QByteArray("A5") << QByteArray("10100101");
    QTest::newRow("lower case") << QByteArray("a5") << QByteArray("10100101");
    // Sixteen hex digits give 64 bits; the 8 sets the first of them and the final 1 the last, so
    // the order of digits and of bits is checked at both ends.
    QTest::newRow("primary bitmap, secondary flag")
        << QByteArray("8000000000000001") << QByteArray("1" + QByteArray(62, '0') + "1");
    // A bad digit adds nothing, so the length gives the fault away to the caller.
    QTest::newRow("bad digit") << QByteArray("1G2") << QByteArray("00010010");
}

// Four bits are expected for each valid digit, in the order of the text. With a bad digit in the
// middle, "1G2" gives 8 bits instead of 12.
void TstVkStrings::hexToBits()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, bits);
    QCOMPARE(HexToBits(hex), bits);
}

// The input must be exactly four bytes, each '0' or '1'. The last two rows have the right length,
// so a check of the length alone would let them through.
void TstVkStrings::bitsToHexDigitRejects_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three") << QByteArray("101");
    QTest::newRow("five") << QByteArray("10101");
    QTest::newRow("not a bit") << QByteArray("10a1");
    QTest::newRow("blank") << QByteArray("1 01");
}

void TstVkStrings::bitsToHexDigitRejects()
{
    QFETCH(QByteArray, bits);
    QCOMPARE(BitsToHexDigit(bits), QByteArray());
}

// The digest is expected as 32 lower-case hex digits; the comparison respects case, so an
// upper-case result would fail.
void TstVkStrings::md5Hex_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("digest");

    // Test suite of RFC 1321, appendix A.5.
    QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest")
        << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    // 80 bytes are more than one 64-byte MD5 block, so this row also covers carrying the state
    // from one block to the next. The other rows fit in a single block.
    QTest::newRow("80 digits") << QByteArray("1234567890").repeated(8)
                               << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
}

void TstVkStrings::md5Hex()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digest);
    QCOMPARE(Md5Hex(text), digest);
}

// Written by hand rather than with a Qt Test main macro, because the child's branch has to come
// first.
int main(int argc, char *argv[])
{
    // This must stay ahead of qExec. Otherwise the child would run the whole suite, reach
    // intToBaseBadBase and start children of its own without end.
    if (qEnvironmentVariableIsSet(badBaseVar)) {
        const int base = qEnvironmentVariableIntValue(badBaseVar);
        // Reached in full only if the assertion is compiled out; with it compiled in, the call
        // aborts and no exit code is returned. Exit code 1 tells the parent that a bad base
        // produced some text.
        return IntToBase(1, 1, base).isEmpty() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TstVkStrings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_vkStrings.moc"
