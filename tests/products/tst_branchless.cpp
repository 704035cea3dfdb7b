// Branchless banking below the screens: the name and phone splits, the opening's field 48 and
// customer data and how they fit fields 120 and 119, the bank table with its products and
// codes, the photo server's endpoint, the photo rules and the reading of a check answer.

#include "products/branchless.h"
#include "products/branchlessBanks.h"

#include "host/classIsoZUV.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace
{

// A check answer as the host sends it ("XX" + body), with the given field 4 and admin fee.
QByteArray checkAnswer(const QByteArray &Total, const QByteArray &AdminFee, const QByteArray &Info)
{
    // Field 39 stays "00" and the rest of the record stays fixed, so the rows of checkAnswers()
    // are refused for their total or fee and for nothing else.
    TIsoZUV m;
    m.SetBit(3, "380000");
    m.SetBit(4, Total);
    m.SetBit(39, "00");
    // The record has no separators, its items are found by position: 7 + 20 + 2 + 8 + 6 + 30 + 12
    // + 12 + 73 zeros = 170 characters. The fee starts after the 85th; changing a width before it
    // would move it. The fee is padded and then cut to 12, so "2500" becomes "000000002500" and
    // "25X0" keeps its letter.
    const QByteArray record = "7700210" + QByteArray("1234567890").leftJustified(20) + "A4" +
                              "20240315" + "102030" + QByteArray("SITI AMINAH").leftJustified(30) +
                              "000000100000" + AdminFee.rightJustified(12, '0').right(12) +
                              QByteArray(32, '0') + QByteArray(32, '0') + QByteArray(9, '0');
    m.SetBit(48, record);
    m.SetBit(62, Info);
    // The first two packed bytes are replaced by "XX", so the length of the message does not
    // change.
    return "XX" + m.Pack(0, "0210").mid(2);
}

} // namespace

// Qt Test runs the private slots as test functions; a slot ending in _data fills the table for the
// slot of the same name, which then runs once for each row. The free functions sharing a name with
// a slot are called with "::", because inside the class the slot hides them.
class TestBranchless : public QObject
{
    Q_OBJECT
private slots:
    void nameSplit_data()
    {
        // No part stays empty for a short name: a single word fills all three, and of two words
        // the second is both middle and last. From three words on, the inner words form the
        // middle, and the blank after the last of them stays, as in "B C ".
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("middle");
        QTest::addColumn<QByteArray>("last");
        QTest::newRow("one word") << QByteArray("SITI") << QByteArray("SITI") << QByteArray("SITI")
                                  << QByteArray("SITI");
        QTest::newRow("two words") << QByteArray("SITI AMINAH") << QByteArray("SITI")
                                   << QByteArray("AMINAH") << QByteArray("AMINAH");
        QTest::newRow("four words")
            << QByteArray("A B C D") << QByteArray("A") << QByteArray("B C ") << QByteArray("D");
    }
    void nameSplit()
    {
        QFETCH(QByteArray, name);
        const NameParts parts = splitName(name);
        QTEST(parts.first, "first");
        QTEST(parts.middle, "middle");
        QTEST(parts.last, "last");
    }

    void phoneSplit_data()
    {
        // The first four digits are split off, whatever the real length of the area code. The
        // result has two items even for an empty number, which the fixed item count of
        // customerData() relies on.
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<QByteArrayList>("items");
        QTest::newRow("12 digits")
            << QByteArray("022123456789") << QByteArrayList{"0221", "23456789"};
        QTest::newRow("14 digits")
            << QByteArray("08123456789012") << QByteArrayList{"0812", "3456789012"};
        QTest::newRow("fewer than 5") << QByteArray("0221") << QByteArrayList{"0221", ""};
        QTest::newRow("empty") << QByteArray() << QByteArrayList{"", ""};
    }
    void phoneSplit()
    {
        QFETCH(QByteArray, phone);
        QTEST(splitPhone(phone), "items");
    }

    void openingData48()
    {
        // The milliseconds matter for the photo names, which end in the time as 102030456; field
        // 48 carries the same time without them.
        const QDateTime now(QDate(2024, 3, 15), QTime(10, 20, 30, 456));
        const QByteArray data = ::openingData48("3273011503900001", now,
                                                "SITI AMINAH BINTI ABDULLAH SALEH MAKMUR", 250000);
        // 7 + 20 + 2 + 14 + 30 + 12 + 86 zeros = 171. The number is padded to 20, the name is cut
        // to 30 ("... ABDULLAH SAL") and the amount gets leading zeros up to 12. The date is day
        // first here, 15032024, unlike the year-first date in the record of checkAnswer().
        QCOMPARE(data.size(), 171);
        QCOMPARE(data, "7700110" + QByteArray("3273011503900001    ") + "A2" + "15032024102030" +
                           "SITI AMINAH BINTI ABDULLAH SAL" + "000000250000" + QByteArray(86, '0'));
        // Blanks around the ID number must not get into the file name. "_ktp_reg" keeps this photo
        // apart from the face photo, which has the same number and time.
        QCOMPARE(idPhotoName(" 3273011503900001 ", now),
                 QByteArray("HXL_3273011503900001_ktp_reg_102030456.jpg"));
        QCOMPARE(facePhotoName("3273011503900001", now),
                 QByteArray("HXL_3273011503900001_102030456.jpg"));
    }

    // The 29 items in their order, sex and marital status as item indexes.
    void customerItems()
    {
        OpeningCustomer c;
        c.name = "A B C D";
        c.birthPlace = "BANDUNG";
        c.birthDate = QDate(1990, 3, 15);
        c.sex = 1;
        c.marital = 0;
        c.occupationCode = "12";
        c.homePhone = "022123456789";
        // Four digits leave nothing for the second phone item, which must still be sent as an
        // empty one.
        c.officePhone = "0224";
        c.mobilePhone = "08123456789012";
        c.provinceCode = "12";
        c.regencyCode = "1273";
        c.districtCode = "127301";
        c.villageCode = "73010001";
        c.address = "JL. MAWAR 1";
        c.zipCode = "40161";
        c.income = "3.500.000";
        c.firstDeposit = "250.000";
        c.idExpiry = QDate(2029, 3, 15);
        c.idPhotoName = "HXL_1_ktp_reg_1.jpg";
        c.facePhotoName = "HXL_1_1.jpg";
        c.pin = "123456";
        // split() keeps empty items, so the count also proves that an item without a value still
        // holds its place.
        const QByteArrayList items = customerData(c).split('|');
        QCOMPARE(items.size(), 29);
        // The items have no names, their position alone tells them apart. The order does not
        // follow the struct: the district 127301 comes before the address, the regency 1273 after
        // it. Amounts keep their dots. The parentheses around the list are needed, as the macro
        // would otherwise take its commas for argument separators.
        QCOMPARE(items, (QByteArrayList{"A",
                                        "B C ",
                                        "D",
                                        "BANDUNG",
                                        "1",
                                        "12",
                                        "0221",
                                        "23456789",
                                        "0224",
                                        "",
                                        "15031990",
                                        "0",
                                        "0812",
                                        "3456789012",
                                        "",
                                        "",
                                        "12",
                                        "127301",
                                        "JL. MAWAR 1",
                                        "1273",
                                        "73010001",
                                        "40161",
                                        "3.500.000",
                                        "250.000",
                                        "1",
                                        "15032029",
                                        "HXL_1_ktp_reg_1.jpg",
                                        "HXL_1_1.jpg",
                                        "123456"}));
    }

    void customerFields_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("in120");
        QTest::addColumn<int>("in119");
        QTest::addColumn<bool>("fits");
        // Up to 999 characters go into field 119 alone and field 120 stays empty. Longer data
        // fills field 120 first and the rest goes to 119: 1200 gives 999 + 201. Two full fields
        // make the limit of 1998. The zeros of the refused row are not compared.
        QTest::newRow("999: all in 119") << 999 << 0 << 999 << true;
        QTest::newRow("1200: 999 + 201") << 1200 << 999 << 201 << true;
        QTest::newRow("1998: both full") << 1998 << 999 << 999 << true;
        QTest::newRow("1999: refused") << 1999 << 0 << 0 << false;
    }
    void customerFields()
    {
        QFETCH(int, length);
        // Running letters instead of one repeated character show a swapped or lost piece: 999 is
        // no multiple of 26, so field 119 starts with "l" and not with "a" when field 120 is full.
        QByteArray data;
        for (int i = 0; i < length; ++i)
            data += char('a' + i % 26);
        const std::optional<CustomerFields> fields = splitCustomerData(data);
        QTEST(fields.has_value(), "fits");
        // The fixed 1999 in the text fits because that row is the one expected to be refused. The
        // return also keeps the empty optional from being read below.
        if (!fields) {
            QCOMPARE(customerDataTooLongText(length),
                     QByteArray("DATA NASABAH TERLALU PANJANG (1999 KARAKTER, MAKSIMAL 1998)"));
            return;
        }
        QTEST(int(fields->data120.size()), "in120");
        QTEST(int(fields->data119.size()), "in119");
        QCOMPARE(fields->data120 + fields->data119, data);
    }

    void occupations()
    {
        QCOMPARE(::occupations().size(), 23);
        // The code is read back from the item's text, so this checks the way there and back. Equal
        // codes collapse in the set and make it smaller than 23.
        QSet<QByteArray> codes;
        for (const OccupationItem &o : ::occupations())
            codes.insert(occupationCodeOfItem(occupationItem(o)));
        QCOMPARE(codes.size(), 23);
        QCOMPARE(occupationCodeOfItem(occupationItem(::occupations().last())), QByteArray("99"));
        QVERIFY(occupationItem(::occupations().first()).startsWith("Pegawai Negeri "));
    }

    void banks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("product");
        // transferProduct() gets the index and not the bank, so the order of the table matters:
        // another bank moved to the top would get product 770041.
        QTest::newRow("item 0") << 0 << QByteArray("BANK WKE") << QByteArray("770041");
        QTest::newRow("item 1") << 1 << QByteArray("BANK VNQ") << QByteArray("770051");
        QTest::newRow("last") << 88 << QByteArray("BANK COMMONWEALTH") << QByteArray("770051");
    }
    void banks()
    {
        QFETCH(int, index);
        QCOMPARE(branchlessBanks().size(), 89);
        const QByteArray item = bankItem(branchlessBanks().at(index));
        // Items have one fixed width, with the name in the first BankItemNameWidth characters;
        // bankCodeOfItem() must find the code again in the same text.
        QCOMPARE(item.size(), 157);
        QTEST(item.left(BankItemNameWidth).trimmed(), "name");
        QCOMPARE(bankCodeOfItem(item), QByteArray(branchlessBanks().at(index).code));
        QTEST(transferProduct(index), "product");
    }
    void bankCodesUniqueDigits()
    {
        QSet<QByteArray> codes;
        for (const BranchlessBank &b : branchlessBanks()) {
            const QByteArray code = b.code;
            // toInt() gives 0 for text that is no number, so letters fail here just as "000" does.
            // The bank's name is the message, to show which entry is wrong.
            QVERIFY2(code.size() == 3 && code.toInt() > 0, b.name);
            codes.insert(code);
        }
        QCOMPARE(codes.size(), 89);
    }

    void photoServer_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<QByteArray>("endpoint"); // empty: refused
        // An accepted endpoint comes back without the blanks around it. The ports refused are the
        // neighbours of the valid range 1 to 65535.
        QTest::newRow("host and port")
            << QByteArray("127.0.0.1:2121") << QByteArray("127.0.0.1:2121");
        QTest::newRow("blanks around") << QByteArray(" ftp.bank:21 ") << QByteArray("ftp.bank:21");
        QTest::newRow("port 0") << QByteArray("h:0") << QByteArray();
        QTest::newRow("port 65536") << QByteArray("h:65536") << QByteArray();
        QTest::newRow("no port") << QByteArray("h") << QByteArray();
        QTest::newRow("no host") << QByteArray(":21") << QByteArray();
        QTest::newRow("three parts") << QByteArray("h:21:30") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void photoServer()
    {
        QFETCH(QByteArray, field62);
        // A refusal is an empty optional; value_or() turns it into the empty text of the table.
        QTEST(photoServerEndpoint(field62).value_or(QByteArray()), "endpoint");
    }

    void photoNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        // The kind comes from the extension in any case, and the dot is required: "jpg" alone is
        // no photo. The enum goes through the table as int.
        QTest::newRow(".jpg") << "/a/b.jpg" << int(PhotoKind::Jpeg);
        QTest::newRow(".JPG") << "/a/b.JPG" << int(PhotoKind::Jpeg);
        QTest::newRow(".Jpeg") << "b.Jpeg" << int(PhotoKind::Jpeg);
        QTest::newRow(".PNG") << "b.PNG" << int(PhotoKind::Png);
        QTest::newRow(".gif") << "b.gif" << int(PhotoKind::None);
        QTest::newRow("no extension") << "jpg" << int(PhotoKind::None);
    }
    void photoNames()
    {
        QFETCH(QString, name);
        QTEST(int(photoKindOfName(name)), "kind");
    }

    // The chooser shows the three extensions in any case (a Linux file system tells them apart).
    void photoFilterMatchesAnyCase()
    {
        const QString filter = photoFilter();
        // Takes what stands between the last "(" and the closing ")", which must be the final
        // character of the filter, and splits it at the blanks.
        const QStringList patterns =
            filter.mid(filter.lastIndexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts);
        const auto shown = [&patterns](const QString &name) {
            for (const QString &p : patterns) {
                // The expression is case sensitive and covers the whole name. So "A.JPG" is shown
                // only if the patterns themselves allow upper case, and "a.jpg.txt" is not shown
                // although it contains ".jpg".
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                        .match(name)
                        .hasMatch())
                    return true;
            }
            return false;
        };
        for (const char *name : {"a.jpg", "A.JPG", "b.Jpeg", "c.png", "D.PNG"})
            QVERIFY2(shown(QString::fromLatin1(name)), name);
        for (const char *name : {"a.gif", "jpg", "a.jpg.txt"})
            QVERIFY2(!shown(QString::fromLatin1(name)), name);
    }

    void checkAnswers_data()
    {
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<QByteArray>("fee");
        QTest::addColumn<bool>("readable");
        // Total and fee must both be numbers, and the total must be greater than the fee. 2500
        // with a fee of 2500 would leave 0 in cash and is refused, like 1000, which would leave
        // less than nothing.
        QTest::newRow("amounts") << QByteArray("102500") << QByteArray("2500") << true;
        QTest::newRow("total no amount") << QByteArray("10250A") << QByteArray("2500") << false;
        QTest::newRow("total empty") << QByteArray() << QByteArray("2500") << false;
        QTest::newRow("fee no amount") << QByteArray("102500") << QByteArray("25X0") << false;
        QTest::newRow("total 0") << QByteArray("000000000000") << QByteArray("0") << false;
        QTest::newRow("total 0, a fee") << QByteArray("0") << QByteArray("2500") << false;
        QTest::newRow("total only the fee") << QByteArray("2500") << QByteArray("2500") << false;
        QTest::newRow("total below the fee") << QByteArray("1000") << QByteArray("2500") << false;
    }
    void checkAnswers()
    {
        QFETCH(QByteArray, total);
        QFETCH(QByteArray, fee);
        const THostAnswer answer(checkAnswer(total, fee, "NAMA : SITI|NO REK : 1234567890"));
        const std::optional<CheckAnswer> read = readCheckAnswer(answer);
        QTEST(read.has_value(), "readable");
        if (!read)
            return;
        // Reached by the readable row alone, hence the fixed numbers: 102500 - 2500 = 100000,
        // which is also the amount in the record of checkAnswer().
        QCOMPARE(read->total, 102500);
        QCOMPARE(read->adminFee, 2500);
        QCOMPARE(read->cash(), 100000);
        QCOMPARE(read->lines, (QByteArrayList{"NAMA : SITI", "NO REK : 1234567890"}));
        // The account number padded to 20 and then "A4", the same 22 characters that follow the
        // first seven of the answer's record.
        QCOMPARE(checkPayload("1234567890"), QByteArray("1234567890          A4"));
    }
};

// Needs no display, since the main function creates no GUI application. The moc file has to be
// included after the class, because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestBranchless)
#include "tst_branchless.moc"
