// The airtime and game price lists without the screens: a list file checked and read into its
// entries (good, incomplete, empty, with line ends inside, entries short of codes, without "|",
// with a five-character code), and the combo items that carry each code at their end.

#include "products/priceLists.h"

#include <QTest>

using namespace pricelist;

// Runs literal list files through checkListText and, where the result is Complete, passes its
// cleaned text to listEntries. Each parsed entry is flattened by shown into one byte string, so a
// whole list compares as a QByteArrayList and a failure prints readably. A separate check builds a
// combo item and reads its code back. The metatype declaration lets the data rows carry a
// ListState.
Q_DECLARE_METATYPE(pricelist::ListState)

namespace
{

// An entry as "name:text=code,text=code".
QByteArray shown(const PriceEntry &Entry)
{
    QByteArrayList denominations;
    for (const Denomination &d : Entry.denominations)
        denominations.append(d.text + "=" + d.code);
    // An entry with no denominations still gives its name and the colon, as in "INDOSAT:".
    return Entry.name + ":" + denominations.join(',');
}

} // namespace

class TestPriceLists : public QObject
{
    Q_OBJECT

private slots:
    void list_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<ListState>("state");
        QTest::addColumn<QByteArrayList>("entries");
        QTest::newRow("good") << QByteArray("TELKOMSEL|5.000*10.000|101005*101010#WIFI ID|"
                                            "20.000|501020#CHK")
                              << ListState::Complete
                              << QByteArrayList{"TELKOMSEL:5.000=101005,10.000=101010",
                                                "WIFI ID:20.000=501020"};
        QTest::newRow("no CHK") << QByteArray("TELKOMSEL|5.000|101005#XL|5.000|1020")
                                << ListState::Incomplete << QByteArrayList{};
        QTest::newRow("empty") << QByteArray() << ListState::Empty << QByteArrayList{};
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << ListState::Empty
                                        << QByteArrayList{};
        // The trailer itself is split here: only once the line ends are gone does "C", "HK" become
        // the "CHK" that makes the list Complete.
        QTest::newRow("CR LF inside") << QByteArray("XL|5.000*10.000|\r\n102005*102010#C\r\nHK\r\n")
                                      << ListState::Complete
                                      << QByteArrayList{"XL:5.000=102005,10.000=102010"};
        // Texts and codes pair by position, so three texts with one code leave only 5.000=102005.
        QTest::newRow("short of codes") << QByteArray("XL|5.000*10.000*25.000|102005#CHK")
                                        << ListState::Complete
                                        << QByteArrayList{"XL:5.000=102005"};
        QTest::newRow("without |") << QByteArray("INDOSAT#CHK") << ListState::Complete
                                   << QByteArrayList{"INDOSAT:"};
        // The bad code takes its own text with it and the later pair stays aligned: 5.000 goes
        // with 10200, while 10.000 keeps 102010.
        QTest::newRow("a code of five characters")
            << QByteArray("XL|5.000*10.000|10200*102010#CHK") << ListState::Complete
            << QByteArrayList{"XL:10.000=102010"};
        QTest::newRow("the trailer alone") << QByteArray("CHK") << ListState::Complete
                                           << QByteArrayList{};
    }

    void list()
    {
        QFETCH(QByteArray, file);
        QFETCH(ListState, state);
        const ListText text = checkListText(file);
        QCOMPARE(text.state, state);
        QVERIFY(!text.text.contains('\r') && !text.text.contains('\n'));
        // For Empty and Incomplete only the state and the absence of line ends are checked; the
        // entries column of those rows is not compared.
        if (state != ListState::Complete)
            return;
        QByteArrayList entries;
        for (const PriceEntry &entry : listEntries(text.text))
            entries.append(shown(entry));
        QTEST(entries, "entries");
    }

    void itemEndsInItsCode()
    {
        const QByteArray item = denominationItem({"10.000", "101010"});
        // 6 characters of text, 161 blanks and 6 of code make 173, and itemCode must find the code
        // behind the blanks.
        QCOMPARE(item, "10.000" + QByteArray(161, ' ') + "101010");
        QCOMPARE(itemCode(item), "101010");
        QCOMPARE(itemCode(QByteArray()), QByteArray());
    }
};

QTEST_APPLESS_MAIN(TestPriceLists)
#include "tst_priceLists.moc"
