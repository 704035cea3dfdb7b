// The agent's administration without the screens: the registration's 88 characters (values as
// they stand, cut to their widths), the nine items of the information answer (fewer, more, none),
// the deposit amount rules, the ticket request, the ticket answer read only when its total is 1
// to 12 digits, the information memo's lines; the profile's seven items, the selection by code,
// the change detection, the lengths that PadRight would cut, and the two contact steps.

#include "products/agentAdmin.h"

#include <QTest>

using namespace agentadmin;

// Lets QTest::addColumn and QFETCH carry these enums. The macro has to stand outside any
// namespace, with the full type name, and before the first use in a test table.
Q_DECLARE_METATYPE(agentadmin::DepositAmount)
Q_DECLARE_METATYPE(agentadmin::ContactChange)
Q_DECLARE_METATYPE(agentadmin::ContactFit)

class TestAgentAdmin : public QObject
{
    Q_OBJECT

private slots:
    // The layout is "002", the number in 15 characters, the name in 50 and the card in 20, each
    // filled with blanks on the right: 3 + 15 + 50 + 20 = 88. The columns have no separators, so
    // one width that is off shifts all that follows it.
    void registration_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QByteArray>("data48");
        QTest::newRow("12 digits, 10 characters, 16 digits")
            << QByteArray("081234567890") << QByteArray("SITI AMINA") << QByteArray("3273010101010001")
            << "002081234567890   SITI AMINA" + QByteArray(40, ' ') + "3273010101010001    ";
        // Of 49 A's, a B and a C, the B is the 50th character and stays; the C is dropped, and the
        // card still starts in its own column.
        QTest::newRow("a name over 50 is cut to its first 50")
            << QByteArray("0812") << QByteArray(49, 'A') + "BC" << QByteArray("1")
            << "0020812           " + QByteArray(49, 'A') + "B" + "1" + QByteArray(19, ' ');
        // The blank before 0812 is kept and takes one of the 15 places, so 10 blanks follow the
        // number's own text up to the column's end. An empty card is 20 blanks.
        QTest::newRow("blanks as they stand")
            << QByteArray(" 0812 ") << QByteArray(" SITI") << QByteArray("")
            << "002 0812          " + QByteArray(" SITI") + QByteArray(45, ' ') + QByteArray(20, ' ');
        // One character over in both: 16 digits become 15 and 21 become 20, with no error
        // reported.
        QTest::newRow("a number and a card too long")
            << QByteArray(16, '1') << QByteArray("X") << QByteArray(21, '2')
            << "002" + QByteArray(15, '1') + "X" + QByteArray(49, ' ') + QByteArray(20, '2');
    }

    void registration()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, card);
        QFETCH(QByteArray, data48);
        const QByteArray built = mobileRegisterData48(number, name, card);
        QCOMPARE(built, data48);
        QCOMPARE(built.size(), MobileRegisterLength);
        // Pins the constant itself; the line above would still pass if the constant and the
        // builder changed together.
        QCOMPARE(MobileRegisterLength, 88);
    }

    // An item is found by its position between the bars, so an empty item must keep its place or
    // the later ones would land in the wrong fields.
    void items_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<QByteArrayList>("items");
        QTest::newRow("nine") << QByteArray("DESA|KEC|KAB|PROV|0811|BUDI|IBU|0812|3273")
                              << QByteArrayList{"DESA", "KEC", "KAB", "PROV", "0811",
                                                "BUDI", "IBU", "0812", "3273"};
        QTest::newRow("three: the rest empty")
            << QByteArray("DESA|KEC|KAB")
            << QByteArrayList{"DESA", "KEC", "KAB", "", "", "", "", "", ""};
        QTest::newRow("ten: the tenth not read")
            << QByteArray("1|2|3|4|5|6|7|8|9|10")
            << QByteArrayList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // An empty answer gives nine empty items, the same as an answer whose items are all
        // missing.
        QTest::newRow("none") << QByteArray() << QByteArrayList(9, QByteArray());
        // Eight bars make nine items. The eighth is a single blank and stays one, so items are not
        // trimmed.
        QTest::newRow("empty items kept in place")
            << QByteArray("||KAB||||| |X")
            << QByteArrayList{"", "", "KAB", "", "", "", "", " ", "X"};
    }

    void items()
    {
        QFETCH(QByteArray, field62);
        QFETCH(QByteArrayList, items);
        const MobileAppItems read = mobileAppItems(field62);
        // The fields are listed in the order of the answer, so two swapped fields show as a
        // mismatch. The outer parentheses keep the list's commas from splitting the macro's
        // arguments.
        QCOMPARE((QByteArrayList{read.village, read.district, read.regency, read.province,
                                 read.phone, read.contact, read.maidenName, read.appNumber,
                                 read.card}),
                 items);
    }

    // Two rules in a fixed order: at least 10,000, then a multiple of 1,000. 9,999 breaks both and
    // is reported as below the minimum; 9,000 is a multiple and still too low. The row names write
    // thousands with a point.
    void amounts_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<DepositAmount>("rule");
        QTest::newRow("0") << qint64(0) << DepositAmount::BelowMinimum;
        QTest::newRow("9.999") << qint64(9999) << DepositAmount::BelowMinimum;
        QTest::newRow("9.000") << qint64(9000) << DepositAmount::BelowMinimum;
        QTest::newRow("10.000") << qint64(10000) << DepositAmount::Fine;
        // Half a step over the minimum: multiples of 500 are not enough.
        QTest::newRow("10.500") << qint64(10500) << DepositAmount::NotMultiple;
        QTest::newRow("10.001") << qint64(10001) << DepositAmount::NotMultiple;
        QTest::newRow("11.000") << qint64(11000) << DepositAmount::Fine;
        QTest::newRow("twelve nines") << qint64(999999999999) << DepositAmount::NotMultiple;
        QTest::newRow("twelve digits") << qint64(999999999000) << DepositAmount::Fine;
    }

    void amounts()
    {
        QFETCH(qint64, amount);
        QFETCH(DepositAmount, rule);
        QCOMPARE(checkDepositAmount(amount), rule);
    }

    // The request is "001" and the amount in 12 digits with zeros in front: 25000 becomes
    // 000000025000, so the text is 15 characters long.
    void ticketRequest()
    {
        QCOMPARE(ticketData48(25000), QByteArray("001000000025000"));
        QCOMPARE(ticketData48(10000), QByteArray("001000000010000"));
        QCOMPARE(ticketData48(1000000), QByteArray("001000001000000"));
        // Twelve digits fill the amount's place with no zero in front. The value is beyond 32
        // bits, which is why amounts are qint64.
        QCOMPARE(ticketData48(999999999000), QByteArray("001999999999000"));
    }

    // The text has to be digits from end to end. A blank, a point or a minus sign is refused, not
    // skipped, so a total is never read from part of the field. In the refused rows the total
    // column is a filler that is not compared.
    void ticket_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("total");
        QTest::newRow("one million one hundred and twenty-three")
            << QByteArray("1000123") << true << qint64(1000123);
        // Zero is a total that was read; it must stay distinct from an answer that could not be
        // read.
        QTest::newRow("one digit") << QByteArray("0") << true << qint64(0);
        QTest::newRow("twelve digits") << QByteArray("999999999999") << true << qint64(999999999999);
        // One digit over the limit, though the number itself would fit a qint64: the limit is on
        // the length, not on the value.
        QTest::newRow("thirteen digits") << QByteArray("1000000000000") << false << qint64(0);
        QTest::newRow("a letter") << QByteArray("12a") << false << qint64(0);
        QTest::newRow("empty") << QByteArray() << false << qint64(0);
        QTest::newRow("blank before") << QByteArray(" 25123") << false << qint64(0);
        QTest::newRow("grouped") << QByteArray("25.123") << false << qint64(0);
        QTest::newRow("negative") << QByteArray("-25123") << false << qint64(0);
    }

    void ticket()
    {
        QFETCH(QByteArray, field62);
        QFETCH(bool, read);
        QFETCH(qint64, total);
        // A refused total gives an empty optional, so the caller has to test it before use. The
        // expiry has no check of its own and comes through with its outer blanks.
        const std::optional<DepositTicket> ticket = readTicket(field62, " 16-03-2024 10:20 ");
        QCOMPARE(ticket.has_value(), read);
        if (ticket) {
            QCOMPARE(ticket->total, total);
            QCOMPARE(ticket->expiry, QByteArray(" 16-03-2024 10:20 "));
        }
    }

    void infoLines()
    {
        const QByteArrayList lines = ticketInfoLines("111", "222", "333");
        // The ten lines are the heading, an empty line, three lines of text, "Expired", an empty
        // line and three accounts. The checks below go by these positions, so an added line moves
        // them all.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], QByteArray("Informasi Tiket Deposit"));
        QCOMPARE(lines[1], QByteArray());
        for (int i = 2; i < 5; ++i)
            QVERIFY2(lines[i].endsWith(' ') && !lines[i].endsWith("  "), lines[i].constData());
        QCOMPARE(lines[2], QByteArray("Setelah melakukan proses Booking Tiket, anda akan "
                                      "mendapatkan kode unik yang telah dilekatkan "));
        QCOMPARE(lines[5], QByteArray("Expired"));
        QCOMPARE(lines[6], QByteArray());
        // The accounts appear in the order of the arguments, numbered from 1.
        QCOMPARE(lines.mid(7), (QByteArrayList{"1. 111 (Rekening VNQ)", "2. 222 (Rekening BCA)",
                                               "3. 333 (Rekening WKE)"}));
    }

    // --- The payment point's profile ------------------------------------------------------------

    void profile_data()
    {
        // The address holds a line break and stays one item, because only the bar separates. The
        // phone keeps its outer blanks here; blanks are disregarded later, when contactChange
        // compares.
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<QByteArrayList>("items");
        QTest::newRow("seven") << QByteArray("32|3273|327301|32730101|JL. X\r\nRT 1| 0811 |a@b.c")
                               << QByteArrayList{"32", "3273", "327301", "32730101",
                                                 "JL. X\r\nRT 1", " 0811 ", "a@b.c"};
        QTest::newRow("four: the rest empty")
            << QByteArray("32|3273|327301|32730101")
            << QByteArrayList{"32", "3273", "327301", "32730101", "", "", ""};
        QTest::newRow("none") << QByteArray() << QByteArrayList(7, QByteArray());
    }

    void profile()
    {
        QFETCH(QByteArray, field62);
        QFETCH(QByteArrayList, items);
        const ProfileItems read = profileItems(field62);
        QCOMPARE((QByteArrayList{read.province, read.regency, read.district, read.village,
                                 read.address, read.phone, read.email}),
                 items);
    }

    // An entry is a padded name that ends in its code, and the last "length" characters are
    // compared with the whole code. Entries 1 and 2 both end in 3273, so the lower index wins.
    void selection_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("index");
        QTest::newRow("the first entry ending with it") << QByteArray("3273") << 4 << 1;
        // With length 2 the end of "-3273" is 73, so the same list can be searched by a shorter
        // code.
        QTest::newRow("a province by its last 2") << QByteArray("73") << 2 << 1;
        QTest::newRow("no entry") << QByteArray("3299") << 4 << -1;
        // A plain "ends with" test would find the first entry here, since every text ends with an
        // empty one.
        QTest::newRow("an empty code names none") << QByteArray() << 4 << -1;
        // The first entry does end with "-3204", but its last 4 characters are "3204", which is
        // not equal to the 5-character code.
        QTest::newRow("a longer code matches nothing") << QByteArray("-3204") << 4 << -1;
    }

    void selection()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, length);
        QFETCH(int, index);
        const QByteArrayList entries{"KAB. BANDUNG     -3204", "KOTA BANDUNG     -3273",
                                     "KOTA BANDUNG LAMA-3273"};
        QCOMPARE(entryByCode(entries, code, length), index);
    }

    void change_data()
    {
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<ContactChange>("change");
        QTest::newRow("phone only") << QByteArray("0812") << QByteArray("a@b.c") << ContactChange::Phone;
        QTest::newRow("e-mail only") << QByteArray("0811") << QByteArray("x@b.c") << ContactChange::Email;
        QTest::newRow("both") << QByteArray("0812") << QByteArray("x@b.c") << ContactChange::Both;
        QTest::newRow("neither") << QByteArray("0811") << QByteArray("a@b.c") << ContactChange::None;
        QTest::newRow("blanks around unchanged values")
            << QByteArray(" 0811  ") << QByteArray("\ta@b.c ") << ContactChange::None;
        QTest::newRow("a change of case") << QByteArray("0811") << QByteArray("A@b.c")
                                          << ContactChange::Email;
        QTest::newRow("emptied") << QByteArray("") << QByteArray("a@b.c") << ContactChange::Phone;
    }

    void change()
    {
        QFETCH(QByteArray, phone);
        QFETCH(QByteArray, email);
        QFETCH(ContactChange, change);
        QCOMPARE(contactChange(phone, email, "0811", "a@b.c"), change);
    }

    // The phone has 13 places and the e-mail 50; each limit is tested at its last fitting length
    // and one above.
    void fits_data()
    {
        QTest::addColumn<ContactChange>("change");
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<ContactFit>("fit");
        QTest::newRow("13 digits") << ContactChange::Phone << QByteArray(13, '1') << QByteArray()
                                   << ContactFit::Fits;
        QTest::newRow("14 digits") << ContactChange::Phone << QByteArray(14, '1') << QByteArray()
                                   << ContactFit::PhoneTooLong;
        QTest::newRow("50 characters") << ContactChange::Email << QByteArray() << QByteArray(50, 'e')
                                       << ContactFit::Fits;
        QTest::newRow("51 characters") << ContactChange::Email << QByteArray() << QByteArray(51, 'e')
                                       << ContactFit::EmailTooLong;
        // Only the value being changed is measured: 60 characters of e-mail do not stop a change
        // of the phone.
        QTest::newRow("a long e-mail left as it was") << ContactChange::Phone << QByteArray("0812")
                                                      << QByteArray(60, 'e') << ContactFit::Fits;
    }

    void fits()
    {
        QFETCH(ContactChange, change);
        QFETCH(QByteArray, phone);
        QFETCH(QByteArray, email);
        QFETCH(ContactFit, fit);
        QCOMPARE(contactFits(change, phone, email), fit);
    }

    // Step 1 is "002", the stored phone (13) and e-mail (50), a letter P or E, and the new value
    // in its own width: 3 + 63 + 1 + 13 = 80 for a phone, 3 + 63 + 1 + 50 = 117 for an e-mail.
    // Step 2 starts with "003" and the code in 10 characters, then repeats step 1 from its fourth
    // character on.
    void contactSteps_data()
    {
        QTest::addColumn<ContactChange>("change");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("step1");
        QTest::addColumn<QByteArray>("step2");
        const QByteArray stored = "0811" + QByteArray(9, ' ') + "a@b.c" + QByteArray(45, ' ');
        QTest::newRow("a number change")
            << ContactChange::Phone << QByteArray("123456")
            << "002" + stored + "P0812" + QByteArray(9, ' ')
            << "003123456    " + stored + "P0812" + QByteArray(9, ' ');
        QTest::newRow("an e-mail change")
            << ContactChange::Email << QByteArray("1")
            << "002" + stored + "Ex@y.z" + QByteArray(45, ' ')
            << "0031         " + stored + "Ex@y.z" + QByteArray(45, ' ');
        // Fourteen characters become the first ten, 1234567890; without the cut, everything after
        // the code would shift by four places.
        QTest::newRow("a code over 10 characters is cut")
            << ContactChange::Phone << QByteArray("12345678901234")
            << "002" + stored + "P0812" + QByteArray(9, ' ')
            << "0031234567890" + stored + "P0812" + QByteArray(9, ' ');
    }

    void contactSteps()
    {
        QFETCH(ContactChange, change);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, step1);
        QFETCH(QByteArray, step2);
        // Both new values are passed in each row; the kind of change decides which one goes into
        // the text, and the other does not appear.
        const QByteArray first = contactStep1Data48(change, "0812", "x@y.z", "0811", "a@b.c");
        QCOMPARE(first, step1);
        QCOMPARE(first.size(), change == ContactChange::Email ? 117 : 80);
        // Step 2 is built from the finished text of step 1, so the two requests can't differ in
        // the change they describe.
        QCOMPARE(contactStep2Data48(code, first), step2);
        // The code's 10 places are the whole difference in length, giving 90 and 127; "003" merely
        // takes the place of "002".
        QCOMPARE(step2.size(), first.size() + 10);
    }

    void contactTexts()
    {
        // The question shows the value as typed: the blank before 0812 makes two after the colon.
        // The value that does not change is left out.
        QCOMPARE(contactQuestion(ContactChange::Phone, " 0812", "x"),
                 QByteArray("ANDA YAKIN AKAN MELAKUKAN PERUBAHAN NO HP MENJADI:\r\n\r\nNO HP :  0812"));
        QCOMPARE(contactQuestion(ContactChange::Email, "0812", "x@y.z"),
                 QByteArray("ANDA YAKIN AKAN MELAKUKAN PERUBAHAN EMAIL MENJADI:\r\n\r\nEMAIL : x@y.z"));
        QCOMPARE(infoText("a|b"), QByteArray("a\rb"));
        // Each bar becomes one carriage return without a line feed, also when two stand together
        // or one ends the text, so empty lines are kept.
        QCOMPARE(infoText("a||b|"), QByteArray("a\r\rb\r"));
    }
};

// Supplies a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAgentAdmin)
#include "tst_agentAdmin.moc"
