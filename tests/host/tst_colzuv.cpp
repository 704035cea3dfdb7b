// The private-data record of field 48: positions of the items for one and two unique numbers,
// odd product codes, and records cut short.

#include "host/classColZuv.h"

#include <QTest>

namespace
{

// Record pieces written out by hand, in layout order.
const QByteArray Head1 = "100301"
                         "0";
// The sixth character of the product code gives the number of unique numbers, 1 in Head1 and 2
// here. The seventh character is the language.
const QByteArray Head2 = "100302"
                         "0";
const QByteArray Unique1 = "53110000000         ";         // 20
const QByteArray Unique2 = "000123456789        ";         // 20
// The tail is the same for both records: 1 + 1 + 8 + 6 + 30 + 12 + 12 + 32 + 32 + 10 = 144
// characters. The blanks after the name are part of its width; dropping one would shift everything
// behind it.
const QByteArray Tail = "1"                                // buyflag
                        "2"                                // jenispay
                        "20240105"                         // date
                        "101530"                           // time
                        "BUDI SANTOSO                  "   // name, 30
                        "000000125000"                     // amount
                        "000000002500"                     // admin fee
                        "REF1ABCDEFGHIJKLMNOPQRSTUVWXYZ01" // reference1, 32
                        "REF2ABCDEFGHIJKLMNOPQRSTUVWXYZ02" // reference2, 32
                        "REC0000001";                      // recid, 10

// 7 + 20 + 144 = 171 characters, and 191 with the second unique number. Both records are built
// from constants above them, and within one source file these are set up in the order written, so
// they must stay below the pieces.
const QByteArray Record1 = Head1 + Unique1 + Tail;
const QByteArray Record2 = Head2 + Unique1 + Unique2 + Tail;

} // namespace

// The constructor lays the items out for a given count of unique numbers, and ParsePrivateData()
// lays them out again from the record's own sixth character before filling them. The tests
// therefore often start with a count that does not fit the record.
class TestColZuv : public QObject
{
    Q_OBJECT

private slots:
    void recordLengths();
    void positions_data();
    void positions();
    void uniqueNumbers_data();
    void uniqueNumbers();
    void shortRecord();
    void cutAtEveryPosition_data();
    void cutAtEveryPosition();
    void layoutPadding_data();
    void layoutPadding();
};

void TestColZuv::recordLengths()
{
    QCOMPARE(Record1.size(), 171);
    QCOMPARE(Record2.size(), 191);
    // Twelve items are fixed, and each unique number adds one: 13 items for one, 14 for two.
    TColZUV one(1);
    QCOMPARE(one.ItemCount, 13);
    QCOMPARE(one.Elements.count(), 13);
    TColZUV two(2);
    QCOMPARE(two.ItemCount, 14);
    QCOMPARE(two.FixedItemCount, 12);
    // The widths of the layout must add up to the length of the handwritten record, or the two
    // describe different formats.
    qsizetype width = 0;
    for (int i = 0; i < two.Elements.count(); ++i)
        width += two.Elements.GetElement(i)->LengthCode;
    QCOMPARE(width, 191);
    // Index 0 is the product code, 1 the language, 2 and 3 the unique numbers. With one number,
    // index 3 is the buyflag instead.
    QCOMPARE(two.Elements.GetElement(3)->ElementName, QByteArray("uniqueNumber-2"));
}

void TestColZuv::positions_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("shift");
    QTest::newRow("100301") << Record1 << 0;
    // The second unique number moves all items behind it by its width of 20.
    QTest::newRow("100302") << Record2 << 20;
}

void TestColZuv::positions()
{
    QFETCH(QByteArray, record);
    QFETCH(int, shift);
    TColZUV c(1);
    c.ParsePrivateData(record);
    // 1-based character positions of the layout with one unique number.
    auto at = [&](int from, int to) { return record.mid(from - 1 + shift, to - from + 1); };
    QCOMPARE(c.ProductCode, record.left(6));
    QCOMPARE(c.Language, QByteArray("0"));
    QCOMPARE(c.BuyFlag, at(28, 28));
    // Many items are compared twice: once with the place in the record and once with the literal,
    // so a wrong position in the test itself would show too.
    QCOMPARE(c.BuyFlag, QByteArray("1"));
    QCOMPARE(c.JenisPay, QByteArray("2"));
    QCOMPARE(c.TransDate, QByteArray("20240105"));
    QCOMPARE(c.TransTime, QByteArray("101530"));
    QCOMPARE(c.CustomerName, at(44, 73));
    QCOMPARE(c.CustomerName, QByteArray("BUDI SANTOSO                  "));
    QCOMPARE(c.Amount, at(74, 85));
    QCOMPARE(c.Amount, QByteArray("000000125000"));
    QCOMPARE(c.AdminFee, at(86, 97));
    QCOMPARE(c.AdminFee, QByteArray("000000002500"));
    QCOMPARE(c.Reference1, QByteArray("REF1ABCDEFGHIJKLMNOPQRSTUVWXYZ01"));
    QCOMPARE(c.Reference2, QByteArray("REF2ABCDEFGHIJKLMNOPQRSTUVWXYZ02"));
    QCOMPARE(c.RecId, at(162, 171));
    QCOMPARE(c.RecId, QByteArray("REC0000001"));
}

void TestColZuv::uniqueNumbers_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("layoutCount");
    // The layout's count and the list of numbers are separate columns because they can differ: a
    // record may be laid out for one number and still list none.
    QTest::addColumn<QList<QByteArray>>("uniqueNumbers");
    QTest::addColumn<QByteArray>("customerName");

    QTest::newRow("one") << Record1 << 1 << QList<QByteArray>{Unique1}
                         << QByteArray("BUDI SANTOSO                  ");
    QTest::newRow("two") << Record2 << 2 << QList<QByteArray>{Unique1, Unique2}
                         << QByteArray("BUDI SANTOSO                  ");
    // A sixth character of "0" or a non-digit lays out one unique number but lists none.
    QTest::newRow("sixth is 0") << QByteArray("100300"
                                              "0" +
                                              Unique1 + Tail)
                                << 1 << QList<QByteArray>{}
                                << QByteArray("BUDI SANTOSO                  ");
    QTest::newRow("sixth not a digit")
        << QByteArray("10030X"
                      "0" +
                      Unique1 + Tail)
        << 1 << QList<QByteArray>{} << QByteArray("BUDI SANTOSO                  ");
    // Read with one unique number, the second one's 20 characters land in the fixed items.
    QTest::newRow("two numbers read as one")
        << QByteArray("100300"
                      "0" +
                      Unique1 + Unique2 + Tail)
        << 1 << QList<QByteArray>{} << QByteArray("    1220240105101530BUDI SANTO");
    // There is no sixth character to read, so the layout falls back to one number. The code ends
    // in 0 here and lists none; in the next row it ends in 3 and lists three.
    QTest::newRow("only five characters")
        << QByteArray("10030") << 1 << QList<QByteArray>{} << QByteArray();
    // The product code as cut announces three numbers the layout does not hold: they stay empty.
    QTest::newRow("four characters")
        << QByteArray("1003") << 1 << QList<QByteArray>{"", "", ""} << QByteArray();
}

void TestColZuv::uniqueNumbers()
{
    QFETCH(QByteArray, record);
    QFETCH(int, layoutCount);
    QFETCH(QList<QByteArray>, uniqueNumbers);
    QFETCH(QByteArray, customerName);
    // Five fits none of the rows, so the counts checked below can come from the parsing alone.
    TColZUV c(5);
    c.ParsePrivateData(record);
    QCOMPARE(c.UniqueCount, layoutCount);
    QCOMPARE(c.ItemCount, layoutCount + 12);
    QCOMPARE(c.UniqueNumbers, uniqueNumbers);
    QCOMPARE(c.CustomerName.left(customerName.size()), customerName);
    // Comparing left(0) with an empty text would pass for any name, so the empty case needs this
    // check of its own.
    if (customerName.isEmpty())
        QVERIFY(c.CustomerName.isEmpty());
}

void TestColZuv::shortRecord()
{
    // Cut inside the name: the name is short, everything behind it empty and not present.
    const QByteArray text = Record1.left(50);
    TColZUV c(1);
    c.ParsePrivateData(text);
    QCOMPARE(c.TransTime, QByteArray("101530"));
    // The name starts at character 44, and a record cut after 50 leaves 50 - 43 = 7 of its 30
    // characters. They are kept as they are, without padding.
    QCOMPARE(c.CustomerName, QByteArray("BUDI SA"));
    // An item counts as present as soon as part of it arrived.
    QVERIFY(c.Elements.GetElement(7)->Present);
    QVERIFY(c.Amount.isEmpty());
    QVERIFY(c.RecId.isEmpty());
    for (int i = 8; i < c.ItemCount; ++i)
        QVERIFY(!c.Elements.GetElement(i)->Present);
}

void TestColZuv::cutAtEveryPosition_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("100301") << Record1;
    QTest::newRow("100302") << Record2;
}

void TestColZuv::cutAtEveryPosition()
{
    QFETCH(QByteArray, record);
    TColZUV full(1);
    full.ParsePrivateData(record);
    // Starts at 6 because the sixth character chooses the layout; with fewer, the record with two
    // numbers would be laid out for one.
    for (int cut = 6; cut <= record.size(); ++cut) {
        TColZUV c(1);
        c.ParsePrivateData(record.left(cut));
        QCOMPARE(c.UniqueCount, full.UniqueCount);
        QByteArray joined;
        for (int i = 0; i < c.ItemCount; ++i) {
            const QByteArray item = c.GetBit(i);
            // A cut item must be the beginning of the full one, never text from a neighbour.
            QVERIFY(full.GetBit(i).startsWith(item));
            joined += item;
        }
        // The joined items give back the cut record exactly, so no character is lost, doubled or
        // padded in.
        QCOMPARE(joined, record.left(cut));
    }
}

void TestColZuv::layoutPadding_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("product code") << 0 << QByteArray("product code") << QByteArray("1003")
                                  << QByteArray("1003  ");
    QTest::newRow("language") << 1 << QByteArray("language") << QByteArray("x") << QByteArray("x");
    QTest::newRow("unique number") << 2 << QByteArray("uniqueNumber-1") << QByteArray("5311")
                                   << QByteArray("5311                ");
    // A value longer than its item is cut at the right: "12" becomes "1".
    QTest::newRow("buyflag") << 3 << QByteArray("buyflag") << QByteArray("12") << QByteArray("1");
    QTest::newRow("date") << 5 << QByteArray("date") << QByteArray("2024")
                          << QByteArray("2024    ");
    QTest::newRow("name") << 7 << QByteArray("name") << QByteArray("BUDI")
                          << QByteArray("BUDI                          ");
    // Amounts are filled with zeros on the left, 125000 to twelve digits. The other items get
    // blanks on the right, even recid with a digit in it.
    QTest::newRow("amount") << 8 << QByteArray("amount") << QByteArray("125000")
                            << QByteArray("000000125000");
    QTest::newRow("admin fee") << 9 << QByteArray("admin fee") << QByteArray("2500")
                               << QByteArray("000000002500");
    QTest::newRow("reference2") << 11 << QByteArray("reference2") << QByteArray("R")
                                << "R" + QByteArray(31, ' ');
    QTest::newRow("recid") << 12 << QByteArray("recid") << QByteArray("7")
                           << QByteArray("7         ");
}

void TestColZuv::layoutPadding()
{
    QFETCH(int, item);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    TColZUV c(1);
    const TBitElement *e = c.Elements.GetElement(item);
    QCOMPARE(e->ElementName, name);
    // e was fetched before this call and is formatted after it, so the value has to land in the
    // element already in the layout.
    c.SetBit(item, value);
    QCOMPARE(TIso8583::FormatElement(*e), expected);
}

QTEST_GUILESS_MAIN(TestColZuv)
#include "tst_colzuv.moc"
