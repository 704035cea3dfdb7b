// The message model and the host dialect: wire vectors written out by hand, the dialect's field
// table, and bodies that are cut short or lie about their contents.

#include "host/classIsoZUV.h"

#include <QTest>

namespace
{

// The size is passed separately because the two length bytes often start with a zero byte. Built
// from the C string alone, "\x00\x98" would end at that first zero and come out empty.
QByteArray bytes(const char *text, int size)
{
    return QByteArray(text, size);
}

// A typical inquiry answer of the dialect, written out by hand; its body is 150 bytes.
const QByteArray TypicalBody = QByteArrayLiteral("0210"
                                                 "723A40010AC10004"
                                                 "135310000000012"
                                                 "380000"
                                                 "000000125000"
                                                 "0105101530"
                                                 "000123"
                                                 "101530"
                                                 "0105"
                                                 "0106"
                                                 "6012"
                                                 "03008"
                                                 "000000012345"
                                                 "00"
                                                 "TERM0001"
                                                 "LKT0001        "
                                                 "0101003010ABC"
                                                 "005STRUK");

// One field number with the value a caller hands to SetBit. The value carries no length digits and
// no padding; those belong to the wire form only.
struct Field {
    int number;
    QByteArray value;
};

// The values of TypicalBody as a caller sets them (field 42 unpadded).
const QList<Field> TypicalFields = {
    {2, "5310000000012"}, {3, "380000"},   {4, "000000125000"},  {7, "0105101530"},
    {11, "000123"},       {12, "101530"},  {13, "0105"},         {15, "0106"},
    {18, "6012"},         {32, "008"},     {37, "000000012345"}, {39, "00"},
    {41, "TERM0001"},     {42, "LKT0001"}, {48, "1003010ABC"},   {62, "STRUK"},
};

// Reads the big-endian length in front of a packed message. The casts to quint8 matter where char
// is signed: a byte such as 0x98 would otherwise turn negative and spoil the sum. Bytes 0x01 0x2E
// give 256 + 46 = 302.
int lengthBytes(const QByteArray &packed)
{
    return (quint8(packed.at(0)) << 8) | quint8(packed.at(1));
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data supplies the rows for
// the slot of the same name without the suffix, which then runs once per row, so the two names
// must change together. The test functions build their own messages and so do not depend on the
// order in which they run. The pack tests compare with hand-written wire text rather than with
// what Unpack makes of it, so that an error shared by both directions still shows.
class TestIso8583 : public QObject
{
    Q_OBJECT

private slots:
    void packTypicalAnswer();
    void packHeaderOf300ByteBody();
    void packSecondaryBitmap();
    void packSkipsBlankValues();
    void packMti_data();
    void packMti();
    void packTooLongForHeader();
    void packRefusesWhatTheWireCannotCarry_data();
    void packRefusesWhatTheWireCannotCarry();
    void formatElement_data();
    void formatElement();

    void unpackExample();
    void unpackTypicalAnswer();
    void unpackThenRepackDropsClearedFields();
    void unpackHostile_data();
    void unpackHostile();
    // This test checks the values left after a cut, while cutAtAnyPositionIsNotWhole checks the
    // verdict on the same cuts.
    void unpackTruncatedAtEveryPosition();
    void unpackKeepsUnsetElements();
    void unpackSaysWhetherWhole_data();
    void unpackSaysWhetherWhole();
    void cutAtAnyPositionIsNotWhole();

    void dialectTable_data();
    void dialectTable();
    void messagesShareNoState();
    void heldElementsStayValid();
    void findNthOccurrence_data();
    void findNthOccurrence();
};

// Sets the fields without padding or length digits and expects the complete wire text. This covers
// the bitmap, the LL and LLL prefixes and the right-padding of field 42 in one comparison.
void TestIso8583::packTypicalAnswer()
{
    TIsoZUV msg;
    for (const Field &f : TypicalFields)
        msg.SetBit(f.number, f.value);
    QByteArray packed;
    // Type 2 supplies the "0210" that TypicalBody starts with. The length bytes count themselves
    // as well: 150 body bytes + 2 = 152 = 0x98.
    msg.Pack(2, QByteArray(), packed);
    QCOMPARE(packed, bytes("\x00\x98", 2) + TypicalBody);
}

// Uses a length above 255 so that both length bytes are in play; with shorter messages a wrong or
// swapped high byte could go unnoticed.
void TestIso8583::packHeaderOf300ByteBody()
{
    TIsoZUV msg;
    // 277 is chosen to make the body 300 bytes: 4 for the MTI, 16 bitmap digits, 3 length digits
    // and the value. With the length bytes that is 302 = 0x012E.
    msg.SetBit(48, QByteArray(277, 'X'));
    const QByteArray packed = msg.Pack(1);
    const QByteArray expected = bytes("\x01\x2E", 2) +
                                "0200"
                                "0000000000010000"
                                "277" +
                                QByteArray(277, 'X');
    QCOMPARE(packed.size(), 302);
    QCOMPARE(packed, expected);
}

// The second bitmap goes out only when a field above 64 is present. The same message is packed
// twice to show that the bitmap is worked out anew for each Pack.
void TestIso8583::packSecondaryBitmap()
{
    TIsoZUV msg;
    msg.SetBit(3, "380000");
    QCOMPARE(msg.Pack(1), bytes("\x00\x1C", 2) + "0200"
                                                 "2000000000000000"
                                                 "380000");

    // Field 120 is bit 56 of the second bitmap, the last bit of its 14th digit, hence the 1 there.
    // The first digit changes from 2 to A: the 2 is field 3 and the added 8 is bit 1, which
    // announces the second bitmap. The length becomes 4 + 32 + 6 + 4 + 2 = 48 = 0x30.
    msg.SetBit(120, "2");
    const QByteArray packed = msg.Pack(1);
    QCOMPARE(packed, bytes("\x00\x30", 2) + "0200"
                                            "A0000000000000000000000000000100"
                                            "380000"
                                            "0012");
    // Index 6 is the first bitmap digit, behind two length bytes and four MTI bytes. Its top bit
    // is set for the values 8 to F, and in ASCII the letters A to F sort after '8', so one
    // comparison covers them all.
    QVERIFY(packed.at(6) >= '8');
}

// A value made only of white space counts as absent: it gets neither a bitmap bit nor any bytes.
// Tabs and line ends count as blank just like spaces.
void TestIso8583::packSkipsBlankValues()
{
    TIsoZUV msg;
    msg.SetBit(3, "380000");
    msg.SetBit(4, "   ");
    msg.SetBit(48, "\t\r\n ");
    // The blank value is still stored as it was given; only Present stays false. Whether a field
    // is sent therefore has to be decided by Present, not by whether the stored value is empty.
    QCOMPARE(msg.GetBit(4), QByteArray("   "));
    QVERIFY(!msg.Elements.GetElement(4)->Present);
    QCOMPARE(msg.Pack(1), bytes("\x00\x1C", 2) + "0200"
                                                 "2000000000000000"
                                                 "380000");
}

// Pins the MTI that Pack writes for each type number when no explicit one is given. Numbers
// without an entry, such as 0, 22, 98, 100 and 255, yield "9994" instead of an empty or failed
// message.
void TestIso8583::packMti_data()
{
    QTest::addColumn<int>("mtiType");
    QTest::addColumn<QByteArray>("mti");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("type 0") << 0 << QByteArray() << QByteArray("9994");
    QTest::newRow("type 1") << 1 << QByteArray() << QByteArray("0200");
    QTest::newRow("type 2") << 2 << QByteArray() << QByteArray("0210");
    QTest::newRow("type 3 repeats 1") << 3 << QByteArray() << QByteArray("0200");
    QTest::newRow("type 4") << 4 << QByteArray() << QByteArray("0242");
    QTest::newRow("type 5") << 5 << QByteArray() << QByteArray("0400");
    QTest::newRow("type 6") << 6 << QByteArray() << QByteArray("0401");
    QTest::newRow("type 7") << 7 << QByteArray() << QByteArray("0410");
    QTest::newRow("type 8") << 8 << QByteArray() << QByteArray("0600");
    QTest::newRow("type 9") << 9 << QByteArray() << QByteArray("0601");
    QTest::newRow("type 10") << 10 << QByteArray() << QByteArray("0201");
    QTest::newRow("type 11") << 11 << QByteArray() << QByteArray("0800");
    QTest::newRow("type 12") << 12 << QByteArray() << QByteArray("0810");
    QTest::newRow("type 13") << 13 << QByteArray() << QByteArray("0500");
    QTest::newRow("type 14") << 14 << QByteArray() << QByteArray("0510");
    QTest::newRow("type 15") << 15 << QByteArray() << QByteArray("0320");
    QTest::newRow("type 16") << 16 << QByteArray() << QByteArray("0330");
    QTest::newRow("type 17") << 17 << QByteArray() << QByteArray("0420");
    QTest::newRow("type 18") << 18 << QByteArray() << QByteArray("0421");
    QTest::newRow("type 19 repeats 16") << 19 << QByteArray() << QByteArray("0330");
    QTest::newRow("type 20") << 20 << QByteArray() << QByteArray("0220");
    QTest::newRow("type 21") << 21 << QByteArray() << QByteArray("0221");
    QTest::newRow("type 22") << 22 << QByteArray() << QByteArray("9994");
    QTest::newRow("type 98") << 98 << QByteArray() << QByteArray("9994");
    QTest::newRow("type 99") << 99 << QByteArray() << QByteArray("0682");
    QTest::newRow("type 100") << 100 << QByteArray() << QByteArray("9994");
    QTest::newRow("type 255") << 255 << QByteArray() << QByteArray("9994");
    // The explicit MTI replaces the one that the type would select: type 1 alone gives "0200". The
    // repack tests rely on this when they pass the MTI they have just read.
    QTest::newRow("explicit mti wins") << 1 << QByteArray("0800") << QByteArray("0800");
}

void TestIso8583::packMti()
{
    QFETCH(int, mtiType);
    QFETCH(QByteArray, mti);
    QFETCH(QByteArray, expected);
    TIsoZUV msg;
    msg.SetBit(0, "0420"); // element 0 is never packed
    msg.SetBit(39, "00");
    // With only field 39 set the body is 4 + 16 + 2 = 22 bytes, so the length is 24 = 0x18. The
    // value "0420" set in element 0 appears nowhere: the MTI comes from the arguments of Pack.
    QCOMPARE(msg.Pack(quint8(mtiType), mti), bytes("\x00\x18", 2) + expected +
                                                 "0000000002000000"
                                                 "00");
}

void TestIso8583::packTooLongForHeader()
{
    // 65533 body bytes is the most the two length bytes can count. Field 6 is not in the
    // dialect: its value goes out as it is, with no length of its own.
    TIsoZUV msg;
    // The 4 and the 16 are the MTI and the bitmap digits, which leaves 65513 bytes for the value.
    // Together with the two length bytes the message has exactly 65535 bytes, all that 16 bits can
    // express.
    msg.SetBit(6, QByteArray(65533 - 4 - 16, 'A'));
    const QByteArray packed = msg.Pack(1);
    QCOMPARE(packed.size(), 65535);
    QCOMPARE(lengthBytes(packed), 65535);

    // One byte more would need the length 65536, whose low 16 bits are 0. Pack has to refuse here,
    // as the reader would otherwise be told a length of nothing.
    msg.SetBit(6, QByteArray(65534 - 4 - 16, 'A'));
    PackFault fault;
    QVERIFY(msg.Pack(1, QByteArray(), &fault).isEmpty());
    // Field 0 in the fault stands for the message as a whole, and describe() prints it as
    // "message" instead of a field number. The size reported is the full one with the length
    // bytes: 65534 + 2 = 65536.
    QCOMPARE(fault.field, 0);
    QCOMPARE(fault.size, 65536);
    QCOMPARE(fault.describe(), QByteArray("message: 65536 bytes, at most 65535"));
}

// Values at and just above the limit for each kind of field: LLL, LL, fixed width padded left and
// fixed width padded right. The limit is the largest value size that the field can carry, 999 or
// 99 for a prefix and the table width for a fixed field.
void TestIso8583::packRefusesWhatTheWireCannotCarry_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("limit"); // 0: it fits

    QTest::newRow("LLL 999 fits") << 48 << QByteArray(999, 'x') << 0;
    QTest::newRow("LLL 1000") << 48 << QByteArray(1000, 'x') << 999;
    // Three digits cannot hold 1001. A prefix cut to "100" would make the reader take 100 bytes as
    // the value and look for the next field inside the remaining 901.
    QTest::newRow("LLL 1001 would lose what follows") << 48 << QByteArray(1001, 'x') << 999;
    QTest::newRow("LL 99 fits") << 2 << QByteArray(99, '5') << 0;
    QTest::newRow("LL 100") << 2 << QByteArray(100, '5') << 99;
    QTest::newRow("amount of 12 digits fits") << 4 << QByteArray("999999999999") << 0;
    // Cutting this amount to its 12 leading digits would give 100000099999, a different sum that
    // still looks valid. A refusal is the only outcome that cannot be mistaken for a payment of
    // another size.
    QTest::newRow("amount of 13 digits") << 4 << QByteArray("1000000999999") << 12;
    QTest::newRow("admin fee of 9 digits") << 28 << QByteArray("100000000") << 8;
    QTest::newRow("right-padded 15 fits") << 42 << QByteArray("LKT000010000001") << 0;
    QTest::newRow("right-padded 16") << 42 << QByteArray("LKT0000100000012") << 15;
    QTest::newRow("fixed 6 with 7") << 3 << QByteArray("3800001") << 6;
    // A blank value is not sent at all, however long.
    QTest::newRow("blank amount of 13") << 4 << QByteArray(13, ' ') << 0;
}

void TestIso8583::packRefusesWhatTheWireCannotCarry()
{
    QFETCH(int, field);
    QFETCH(QByteArray, value);
    QFETCH(int, limit);
    TIsoZUV msg;
    msg.SetBit(3, "380000");
    msg.SetBit(field, value);
    // Field 61 lies behind each field used in the rows, so on the wire it follows the value under
    // test. It comes back intact only if that value took up exactly the space its length
    // announces.
    msg.SetBit(61, "SESSION");

    // The fault pointer is optional. An empty result is what tells a caller that nothing may be
    // sent; the fault adds which field was too long, by how much and what the limit is.
    PackFault fault;
    const QByteArray packed = msg.Pack(1, QByteArray(), &fault);
    if (limit == 0) {
        QVERIFY(!packed.isEmpty());
        TIsoZUV back;
        // Unpack takes the body alone, so the two length bytes are removed first.
        QVERIFY(back.Unpack(packed.mid(2)));
        // A blank value was left out of the message, so there is nothing of it to read back; for
        // that row only field 61 is compared.
        if (!value.trimmed().isEmpty())
            QCOMPARE(back.GetBit(field).trimmed(), value);
        QCOMPARE(back.GetBit(61), QByteArray("SESSION"));
        return;
    }
    QVERIFY(packed.isEmpty());
    QCOMPARE(fault.field, field);
    QCOMPARE(fault.size, value.size());
    QCOMPARE(fault.limit, limit);
    QCOMPARE(fault.describe(), "field " + QByteArray::number(field) + ": " +
                                   QByteArray::number(value.size()) + " bytes, at most " +
                                   QByteArray::number(limit));
    // The other forms refuse too.
    QVERIFY(msg.Pack(1).isEmpty());
    // The text starts out filled to prove that a refused Pack clears it. If the old content
    // stayed, a caller that reuses its buffer could send the previous message again.
    QByteArray text = "stale";
    msg.Pack(1, QByteArray(), text);
    QVERIFY(text.isEmpty());
}

// The length code selects the form: a negative code means that many length digits in front of the
// value, 0 means the bare value, and a positive code means a fixed width. Pad side 0 fills on the
// left and 1 on the right, and only fixed widths in these rows are padded.
void TestIso8583::formatElement_data()
{
    QTest::addColumn<int>("lengthCode");
    QTest::addColumn<int>("padSide");
    QTest::addColumn<char>("padChar");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("LLL 5") << -3 << 0 << '0' << QByteArray("ABCDE") << QByteArray("005ABCDE");
    QTest::newRow("LLL 999") << -3 << 0 << '0' << QByteArray(999, 'x')
                             << "999" + QByteArray(999, 'x');
    // FormatElement does not refuse a value that is too long: it keeps the first two digits of
    // "123" and writes all 123 bytes after them. The refusal is made by Pack, which turns down an
    // LL value from 100 bytes on.
    QTest::newRow("LL 123 cut prefix")
        << -2 << 0 << '0' << QByteArray(123, 'y') << "12" + QByteArray(123, 'y');
    QTest::newRow("raw") << 0 << 0 << '0' << QByteArray("AB C") << QByteArray("AB C");
    QTest::newRow("fixed left 123") << 6 << 0 << '0' << QByteArray("123") << QByteArray("000123");
    // The leading bytes are kept whatever the pad side: 12345678 becomes 123456 here, and ABCD
    // becomes ABC in the right-padded row below.
    QTest::newRow("fixed left cut")
        << 6 << 0 << '0' << QByteArray("12345678") << QByteArray("123456");
    QTest::newRow("fixed right blank") << 5 << 1 << ' ' << QByteArray("AB") << QByteArray("AB   ");
    QTest::newRow("fixed right cut") << 3 << 1 << ' ' << QByteArray("ABCD") << QByteArray("ABC");
    QTest::newRow("fixed exact") << 2 << 0 << '0' << QByteArray("00") << QByteArray("00");
}

void TestIso8583::formatElement()
{
    QFETCH(int, lengthCode);
    QFETCH(int, padSide);
    QFETCH(char, padChar);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    TBitElement e;
    e.LengthCode = lengthCode;
    e.PadSide = quint8(padSide);
    e.PadChar = padChar;
    e.ElementValue = value;
    // Assigning ElementValue directly leaves Present false, and an element that is not present
    // formats to nothing. UpdatePresent derives the flag from the value, so it has to run between
    // the assignment and the formatting.
    QCOMPARE(TIso8583::FormatElement(e), QByteArray());
    QVERIFY(TIso8583::UpdatePresent(e));
    QCOMPARE(TIso8583::FormatElement(e), expected);
}

void TestIso8583::unpackExample()
{
    TIsoZUV msg;
    msg.Unpack("0210"
               "2000000002000000"
               "380000"
               "00");
    QCOMPARE(msg.GetBit(0), QByteArray("0210"));
    QCOMPARE(msg.GetBit(1), QByteArray("2000000002000000"));
    // The bitmap is stored as element 1, and reading it sets that element's width to the number of
    // digits found, 16 here or 32 when there is a second bitmap.
    QCOMPARE(msg.Elements.GetElement(1)->LengthCode, 16);
    QCOMPARE(msg.GetBit(3), QByteArray("380000"));
    QCOMPARE(msg.GetBit(39), QByteArray("00"));
    QVERIFY(msg.Elements.GetElement(3)->Present);
    QVERIFY(msg.Elements.GetElement(39)->Present);
    // Field 4 is not named in the bitmap, so reading must leave it absent even though the dialect
    // defines it.
    QVERIFY(!msg.Elements.GetElement(4)->Present);
    QCOMPARE(msg.RawMessage, QByteArray("0210"
                                        "2000000002000000"
                                        "380000"
                                        "00"));
}

void TestIso8583::unpackTypicalAnswer()
{
    TIsoZUV msg;
    msg.Unpack(TypicalBody);
    for (const Field &f : TypicalFields) {
        // Padding is not removed on reading. "LKT0001" has 7 bytes and the field 15, so 8 blanks
        // come back with it, and a caller that compares terminal codes has to trim them.
        const QByteArray expected = f.number == 42 ? QByteArray("LKT0001        ") : f.value;
        QCOMPARE(msg.GetBit(f.number), expected);
    }
    // Unpacking and packing again gives back the same wire text.
    QCOMPARE(msg.Pack(0, msg.GetBit(0)), bytes("\x00\x98", 2) + TypicalBody);
}

// Follows an answer that is read, edited and sent on. Pack builds the bitmap from the elements
// present at that moment, not from the one that was read.
void TestIso8583::unpackThenRepackDropsClearedFields()
{
    TIsoZUV msg;
    msg.Unpack("0210"
               "A0000000000000000000000000000100"
               "380000"
               "0012");
    QCOMPARE(msg.GetBit(1).size(), 32);
    QCOMPARE(msg.GetBit(120), QByteArray("2"));
    // Setting an empty value clears Present. Field 120 was the only field above 64, so the second
    // bitmap disappears with it: the body is 4 + 16 + 6 = 26 bytes and the length 28 = 0x1C.
    msg.SetBit(120, QByteArray());
    msg.SetBit(3, "180000");
    QCOMPARE(msg.Pack(0, msg.GetBit(0)), bytes("\x00\x1C", 2) + "0210"
                                                                "2000000000000000"
                                                                "180000");
}

// Each row names two fields to look at: the one where the body goes wrong and one further on,
// which shows where reading continued. Empty text as the expected value also means that the
// element must not be marked present.
void TestIso8583::unpackHostile_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("nextField");
    QTest::addColumn<QByteArray>("nextExpected");

    QTest::newRow("empty text") << QByteArray() << 3 << QByteArray() << 39 << QByteArray();
    QTest::newRow("mti only") << QByteArray("0210") << 3 << QByteArray() << 39 << QByteArray();
    QTest::newRow("primary bitmap claims all, no data") << QByteArray("0210"
                                                                      "7FFFFFFFFFFFFFFF")
                                                        << 2 << QByteArray() << 64 << QByteArray();
    // The flag in bit 1 is set here, so the 32 digits are all bitmap and no data follows. Field
    // 127 checks that the second half claims its fields without producing values either.
    QTest::newRow("both bitmaps claim all, no data")
        << QByteArray("0210"
                      "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")
        << 2 << QByteArray() << 127 << QByteArray();
    QTest::newRow("secondary flag, bitmap cut") << QByteArray("0210"
                                                              "F0000")
                                                << 3 << QByteArray() << 39 << QByteArray();
    // The prefix promises 999 bytes but only 3 are left. The value is limited to what is there,
    // and field 62, also named in the bitmap, finds nothing.
    QTest::newRow("LLL larger than the rest") << QByteArray("0210"
                                                            "0000000000010004"
                                                            "999ABC")
                                              << 48 << QByteArray("ABC") << 62 << QByteArray();
    QTest::newRow("LL larger than the rest") << QByteArray("0210"
                                                           "4000000000000000"
                                                           "9912345")
                                             << 2 << QByteArray("12345") << 3 << QByteArray();
    QTest::newRow("length digits cut") << QByteArray("0210"
                                                     "0000000000010000"
                                                     "0")
                                       << 48 << QByteArray() << 62 << QByteArray();
    // A prefix that is not a number counts as length 0, but its three bytes are still consumed.
    // Reading goes on right behind them, which is why field 62 is found in full.
    QTest::newRow("non-digit length reads 0") << QByteArray("0210"
                                                            "0000000000010004"
                                                            "X1Z"
                                                            "005STRUK")
                                              << 48 << QByteArray() << 62 << QByteArray("STRUK");
    // Converted as a signed number, "-05" would be -5 and move the read position backwards.
    // Treated as 0 it behaves like any other prefix that is not made of digits.
    QTest::newRow("negative length reads 0") << QByteArray("0210"
                                                           "0000000000010004"
                                                           "-05"
                                                           "005STRUK")
                                             << 48 << QByteArray() << 62 << QByteArray("STRUK");
    QTest::newRow("fixed field cut") << QByteArray("0210"
                                                   "2000000002000000"
                                                   "3800")
                                     << 3 << QByteArray("3800") << 39 << QByteArray();
    // The first bitmap digits 04 name field 6, which has width 0 in the dialect. It takes no
    // bytes, so the "00" goes to field 39.
    QTest::newRow("undefined field consumes nothing")
        << QByteArray("0210"
                      "0400000002000000"
                      "00")
        << 6 << QByteArray() << 39 << QByteArray("00");
    QTest::newRow("lower-case bitmap digit")
        << QByteArray("0210"
                      "000000000a000000"
                      "000000012345"
                      "00")
        << 37 << QByteArray("000000012345") << 39 << QByteArray("00");
    // The bad digit stands for bits 1 to 4 and contributes none of them. The digits behind it keep
    // their places, so the 2 in tenth position still means field 39.
    QTest::newRow("non-hex bitmap digit keeps later bits")
        << QByteArray("0210"
                      "G000000002000000"
                      "00")
        << 3 << QByteArray() << 39 << QByteArray("00");
}

void TestIso8583::unpackHostile()
{
    QFETCH(QByteArray, body);
    QFETCH(int, field);
    QFETCH(QByteArray, expected);
    QFETCH(int, nextField);
    QFETCH(QByteArray, nextExpected);
    TIsoZUV msg;
    msg.Unpack(body);
    QCOMPARE(msg.GetBit(field), expected);
    QCOMPARE(msg.GetBit(nextField), nextExpected);
    QCOMPARE(msg.Elements.GetElement(field)->Present, !expected.isEmpty());
    // However large a length the text claims, no value may exceed the text itself. The loop starts
    // at 2 because elements 0 and 1 hold the MTI and the bitmap.
    for (int n = 2; n <= 128; ++n)
        QVERIFY(msg.GetBit(n).size() <= body.size());
}

// Cuts the typical body after each possible number of bytes, from 0 to 149, so that a cut falls
// inside each part: MTI, bitmap, length digits and values.
void TestIso8583::unpackTruncatedAtEveryPosition()
{
    TIsoZUV full;
    full.Unpack(TypicalBody);
    for (int cut = 0; cut < TypicalBody.size(); ++cut) {
        const QByteArray part = TypicalBody.left(cut);
        TIsoZUV msg;
        msg.Unpack(part);
        QCOMPARE(msg.RawMessage, part);
        // A short body can only shorten values, never shift or invent them.
        qsizetype total = 0;
        for (int n = 2; n <= 128; ++n) {
            const QByteArray got = msg.GetBit(n);
            // The values together must fit in the part that was read. This catches bytes that are
            // handed to two fields, which the comparison of single values might miss.
            total += got.size();
            // A field that was not reached is empty, and startsWith accepts empty text, so one
            // test covers fields that are whole, shortened or absent.
            if (!full.GetBit(n).startsWith(got))
                QFAIL(qPrintable(QStringLiteral("cut %1: field %2 is \"%3\"")
                                     .arg(cut)
                                     .arg(n)
                                     .arg(QString::fromLatin1(got))));
        }
        QVERIFY(total <= part.size());
    }
}

// Unpack writes only the elements that the text names and does not reset the others. A message
// that is read into twice can therefore still show fields of the earlier text; starting from a new
// message avoids that.
void TestIso8583::unpackKeepsUnsetElements()
{
    TIsoZUV msg;
    msg.SetBit(41, "TERM0001");
    msg.Unpack("0210"
               "2000000002000000"
               "380000"
               "00");
    QCOMPARE(msg.GetBit(41), QByteArray("TERM0001"));
    QCOMPARE(msg.GetBit(3), QByteArray("380000"));
}

// cutField names the first place where the text could not be read in full: 0 is the MTI, 1 the
// bitmap, and from 2 on the field itself. Several bodies also occur among the hostile rows: Unpack
// salvages what it can from them, yet must not report them as whole.
void TestIso8583::unpackSaysWhetherWhole_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("cutField"); // -1: whole

    QTest::newRow("typical answer") << TypicalBody << -1;
    QTest::newRow("no fields") << QByteArray("0210"
                                             "0000000000000000")
                               << -1;
    // Surplus bytes do not make a message incomplete: each field the bitmap names was read in
    // full.
    QTest::newRow("bytes behind the last field") << TypicalBody + "XYZ" << -1;
    // Its width is unknown: nothing behind it can be placed.
    QTest::newRow("field not in the dialect") << QByteArray("0210"
                                                            "0400000002000000"
                                                            "00")
                                              << 6;
    // The first bitmap holds only the flag for the second one. There the leading 4 is bit 2, and
    // 64 + 2 gives field 66.
    QTest::newRow("secondary field not in the dialect")
        << QByteArray("0210"
                      "80000000000000004000000000000000")
        << 66;
    QTest::newRow("length prefix not digits") << QByteArray("0210"
                                                            "0000000000010004"
                                                            "X1Z"
                                                            "005STRUK")
                                              << 48;
    QTest::newRow("length prefix with a sign") << QByteArray("0210"
                                                             "0000000000010004"
                                                             "-05"
                                                             "005STRUK")
                                               << 48;
    // A blank in the prefix is refused although the remaining digits would give a valid length of
    // 0. Only three digits count as a length.
    QTest::newRow("length prefix with a blank") << QByteArray("0210"
                                                              "0000000000010004"
                                                              " 00"
                                                              "005STRUK")
                                                << 48;
    QTest::newRow("bitmap digit not hex") << QByteArray("0210"
                                                        "G000000002000000"
                                                        "00")
                                          << 1;
    QTest::newRow("empty text") << QByteArray() << 0;
    QTest::newRow("mti cut") << QByteArray("02") << 0;
    QTest::newRow("mti only") << QByteArray("0210") << 1;
    QTest::newRow("primary bitmap cut") << QByteArray("0210"
                                                      "2000")
                                        << 1;
    QTest::newRow("secondary bitmap cut") << QByteArray("0210"
                                                        "F0000")
                                          << 1;
    // The bitmap itself is complete, so the verdict is not 1 but the first field it names, which
    // is field 2.
    QTest::newRow("bitmap names fields, no data") << QByteArray("0210"
                                                                "7FFFFFFFFFFFFFFF")
                                                  << 2;
    QTest::newRow("fixed field cut") << QByteArray("0210"
                                                   "2000000002000000"
                                                   "3800")
                                     << 3;
    QTest::newRow("named field missing") << QByteArray("0210"
                                                       "2000000002000000"
                                                       "380000")
                                         << 39;
    QTest::newRow("length digits cut") << QByteArray("0210"
                                                     "0000000000010000"
                                                     "0")
                                       << 48;
    QTest::newRow("LLL larger than the rest") << QByteArray("0210"
                                                            "0000000000010004"
                                                            "999ABC")
                                              << 48;
    QTest::newRow("last field one byte short") << TypicalBody.chopped(1) << 62;
    // 30 bytes remain, of which 20 are MTI and bitmap. Field 2 needs 2 length digits and 13 digits
    // of value but finds only 10 bytes.
    QTest::newRow("120 bytes short") << TypicalBody.chopped(120) << 2;
}

void TestIso8583::unpackSaysWhetherWhole()
{
    QFETCH(QByteArray, body);
    QFETCH(int, cutField);
    TIsoZUV msg;
    QCOMPARE(msg.Unpack(body), cutField < 0);
    QCOMPARE(msg.CutField, cutField);
    // Read again into the same message: the verdict is the new text's.
    QVERIFY(msg.Unpack(TypicalBody));
    QCOMPARE(msg.CutField, -1);
    QCOMPARE(msg.Unpack(body), cutField < 0);
}

// The last field of TypicalBody ends exactly with the text, so any shorter part lacks something
// that the bitmap or a length digit promised. With surplus bytes at the end of the body this would
// no longer hold for all positions.
void TestIso8583::cutAtAnyPositionIsNotWhole()
{
    for (int cut = 0; cut < TypicalBody.size(); ++cut) {
        TIsoZUV msg;
        if (msg.Unpack(TypicalBody.left(cut)))
            QFAIL(qPrintable(QStringLiteral("cut at %1 reads as whole").arg(cut)));
    }
}

// A second, independent copy of the dialect's definitions. A changed width in the dialect moves
// the position of each field behind it, so such a change must be made here on purpose as well.
void TestIso8583::dialectTable_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("lengthCode");
    QTest::addColumn<int>("padSide");
    QTest::addColumn<char>("padChar");

    // Names are compared byte for byte, including odd spelling, capitals and the blank and tab at
    // the start of field 92. Length codes follow the same scheme as in formatElement_data: -2 and
    // -3 are LL and LLL, 0 is raw, and a positive number is a fixed width.
    struct Row {
        int number;
        const char *name;
        int lengthCode;
        int padSide;
        char padChar;
    };
    const Row rows[] = {
        {0, "mti", 0, 0, '0'},
        {1, "bitmap", 0, 0, '0'},
        {2, "pan", -2, 0, '0'},
        {3, "processing code", 6, 0, '0'},
        {4, "transaction amount", 12, 0, '0'},
        {5, "Settlement amount", 12, 0, '0'},
        {6, "not defined", 0, 0, '0'},
        {7, "transmisi date-time", 10, 0, '0'},
        {11, "stan", 6, 0, '0'},
        {12, "local time", 6, 0, '0'},
        {13, "local date", 4, 0, '0'},
        {14, "expired date", 4, 0, '0'},
        {15, "settlement date", 4, 0, '0'},
        {18, "merchant type", 4, 0, '0'},
        {22, "pin logon", 3, 0, '0'},
        {24, "NII", 3, 0, '0'},
        {28, "Admin fee", 8, 0, '0'},
        {32, "CA Code", -2, 0, '0'},
        {35, "track 2 data", -2, 1, '0'},
        {37, "RRN", 12, 0, '0'},
        {39, "response code", 2, 0, '0'},
        {40, "Service restriction code", 3, 0, '0'},
        {41, "Terminal ID", 8, 0, '0'},
        {42, "Terminal Code", 15, 1, ' '},
        {43, "Terminal Location", 40, 0, '0'},
        {44, "not defined", 0, 0, '0'},
        {45, "Track 1 data", -2, 0, '0'},
        {46, "additional data 0 - private", -3, 0, '0'},
        {47, "additional data 0 - private", -3, 0, '0'},
        {48, "additional data 1 - private", -3, 0, '0'},
        {49, "currency code", 3, 0, '0'},
        {55, "Reserved ISO", -3, 0, '0'},
        {56, "Reserved ISO", -3, 0, '0'},
        {60, "OriSTAN Settle", -3, 0, '0'},
        {61, "Verification ID", -3, 0, '0'},
        {62, "Screen&Receipt Fmt", -3, 0, '0'},
        {63, "S/W Format Code", -3, 0, '0'},
        {70, "network manajement", 3, 0, '0'},
        {90, "ori data element", 42, 0, '0'},
        {92, " \tFile security code", 2, 0, '0'},
        {102, "source account", -2, 0, '0'},
        {103, "destination account", -3, 0, '0'},
        {118, "not defined", 0, 0, '0'},
        {119, "private-0", -3, 0, '0'},
        {120, "private-1", -3, 0, '0'},
        {121, "private-2", -3, 0, '0'},
        {122, "private-3", -3, 0, '0'},
        {123, "private-4", -3, 0, '0'},
        {124, "private-5", -3, 0, '0'},
        {125, "private-6", -3, 0, '0'},
        {126, "not defined", 0, 0, '0'},
        {127, "authentication", -3, 0, '0'},
        {128, "not defined", 0, 0, '0'},
    };
    for (const Row &r : rows)
        QTest::addRow("%d", r.number)
            << r.number << QByteArray(r.name) << r.lengthCode << r.padSide << r.padChar;
}

void TestIso8583::dialectTable()
{
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    QFETCH(int, lengthCode);
    QFETCH(int, padSide);
    QFETCH(char, padChar);
    TIsoZUV msg;
    // 129 elements make the index equal to the field number, from 0 for the MTI to 128.
    QCOMPARE(msg.Elements.count(), 129);
    const TBitElement *e = msg.Elements.GetElement(number);
    QVERIFY(e);
    QCOMPARE(e->ElementName, name);
    QCOMPARE(e->LengthCode, lengthCode);
    QCOMPARE(int(e->PadSide), padSide);
    QCOMPARE(e->PadChar, padChar);
    // A new message brings definitions only; no element may start out present or with a value.
    QVERIFY(!e->Present);
    QVERIFY(e->ElementValue.isEmpty());
}

// Messages start on one table of the dialect: what one message does to its elements must never
// show in another, in a copy or in a message made later.
void TestIso8583::messagesShareNoState()
{
    TIsoZUV first;
    // Width and pad character are changed on this message's own elements. The checks on `later`
    // below expect 12 and a blank again, so the edits must not have reached the common table.
    first.Elements.GetElement(4)->LengthCode = 3;
    first.Elements.GetElement(42)->PadChar = '*';
    first.Unpack(TypicalBody); // sets the widths of elements 0 and 1
    TIsoZUV copy = first;
    copy.SetBit(39, "68");
    copy.Elements.GetElement(2)->ElementName = "changed";

    QCOMPARE(first.GetBit(39), QByteArray("00"));
    QCOMPARE(first.Elements.GetElement(2)->ElementName, QByteArray("pan"));
    // A copy takes over changed definitions as well as values, so it has the width 3 and not the
    // dialect's 12.
    QCOMPARE(copy.Elements.GetElement(4)->LengthCode, 3);

    TIsoZUV later;
    // The const reference selects read access, so the checks see the elements as the new message
    // starts with them, without asking for a writable element first.
    const TIsoZUV &view = later;
    QCOMPARE(view.Elements.GetElement(0)->LengthCode, 0);
    QCOMPARE(view.Elements.GetElement(1)->LengthCode, 0);
    QCOMPARE(view.Elements.GetElement(4)->LengthCode, 12);
    QCOMPARE(view.Elements.GetElement(42)->PadChar, ' ');
    QCOMPARE(view.Elements.GetElement(2)->ElementName, QByteArray("pan"));
    QVERIFY(!view.Elements.GetElement(39)->Present);
    for (const Field &f : TypicalFields)
        later.SetBit(f.number, f.value);
    // Comparing the full wire text also covers definitions that are not checked one by one above:
    // a width or pad character left over from `first` would change these bytes.
    QCOMPARE(later.Pack(2), bytes("\x00\x98", 2) + TypicalBody);

    // A plain message and a record that lays out its own elements start fresh as well.
    TIso8583 plain;
    // Without a dialect each new element is raw. The width 7 given to this one must not appear in
    // the next TIso8583 that is created.
    plain.Elements.GetElement(5)->LengthCode = 7;
    QCOMPARE(TIso8583().Elements.GetElement(5)->LengthCode, LengthCodeRaw);
    QCOMPARE(TIso8583().Elements.count(), 129);
}

// An element a caller holds stays the message's element while others are set, read or added.
void TestIso8583::heldElementsStayValid()
{
    TIsoZUV msg;
    TBitElement *held = msg.Elements.GetElement(48);
    // Writing through the pointer goes round SetBit, so Present has to be set by hand. Without it
    // Pack would leave field 48 out.
    held->ElementValue = "007ABCDEFG";
    held->Present = true;
    for (const Field &f : TypicalFields)
        if (f.number != 48)
            msg.SetBit(f.number, f.value);
    // Asks for all elements for writing while `held` is still in use. If such access replaced the
    // elements, the pointer would no longer belong to the message, which the next comparison would
    // show.
    for (int n = 0; n <= 128; ++n)
        QVERIFY(msg.Elements.GetElement(n));
    QCOMPARE(held, msg.Elements.GetElement(48));
    QCOMPARE(msg.GetBit(48), QByteArray("007ABCDEFG"));

    TIsoZUV answer;
    answer.Unpack(TypicalBody);
    // The same rule for a pointer taken with read access: neither setting another field nor a
    // second Unpack may move the element, even though Unpack writes a value into it again.
    const TBitElement *code = std::as_const(answer).Elements.GetElement(39);
    answer.SetBit(120, "2");
    answer.Unpack(TypicalBody);
    QCOMPARE(code, std::as_const(answer).Elements.GetElement(39));
    QCOMPARE(code->ElementValue, QByteArray("00"));

    // Adding an element keeps every value and definition.
    msg.Elements.AddElement();
    QCOMPARE(msg.Elements.count(), 130);
    QCOMPARE(msg.GetBit(48), QByteArray("007ABCDEFG"));
    QCOMPARE(msg.Elements.GetElement(42)->PadChar, ' ');
    // The first 129 bytes end with field 42, and field 48 takes up bytes 129 to 141. The new value
    // has 10 bytes like the old one, so its prefix is again 010, the rest resumes at 142 and the
    // length stays 0x98. The added element has no effect on the wire.
    QCOMPARE(msg.Pack(2), bytes("\x00\x98", 2) + TypicalBody.left(129) + "010007ABCDEFG" +
                              TypicalBody.mid(142));
}

// Positions count from 1, so 0 is free to mean that there is no such occurrence. In "xabyab" the
// second "ab" starts at the fifth character, giving 5. An empty search text, an empty text and n =
// 0 also give 0.
void TestIso8583::findNthOccurrence_data()
{
    QTest::addColumn<QByteArray>("sub");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << QByteArray("1") << QByteArray("0101") << 1 << 2;
    QTest::newRow("second") << QByteArray("1") << QByteArray("0101") << 2 << 4;
    QTest::newRow("too few") << QByteArray("1") << QByteArray("0101") << 3 << 0;
    QTest::newRow("longer sub") << QByteArray("ab") << QByteArray("xabyab") << 2 << 5;
    QTest::newRow("none") << QByteArray("1") << QByteArray("0000") << 1 << 0;
    QTest::newRow("empty text") << QByteArray("1") << QByteArray() << 1 << 0;
    QTest::newRow("empty sub") << QByteArray() << QByteArray("0101") << 1 << 0;
    QTest::newRow("n 0") << QByteArray("1") << QByteArray("0101") << 0 << 0;
}

void TestIso8583::findNthOccurrence()
{
    QFETCH(QByteArray, sub);
    QFETCH(QByteArray, text);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(TIso8583::FindNthOccurrence(sub, text, n), expected);
}

// Creates a main() with a core application only, so the test runs without a display. The moc file
// is included below it because a class with Q_OBJECT that is defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestIso8583)
#include "tst_iso8583.moc"
