// Deposit slips without the screen: the summary file and its month table, slip numbers and
// their sequence, the slip record, the manual amount, the "508" readers, the bank form's lines
// on both printers, and the button and page rules.

#include "products/depositSlips.h"

#include <QCryptographicHash>
#include <QTest>

using namespace depositslip;

// QTest::addColumn and QFETCH carry their values in a QVariant, so both enums have to be known to
// Qt's meta-type system. The macro specialises a Qt template, which is why it stands at global
// scope and ahead of the first column that uses the types.
Q_DECLARE_METATYPE(depositslip::NextSequence::Failure)
Q_DECLARE_METATYPE(depositslip::CurrentMonthGate)

namespace
{

// A fixed date keeps the expected texts literal: slip numbers carry 20240315, and the previous
// month is always February 2024.
const QDate Today(2024, 3, 15);

// Base form for the layout, check code and wording tests; each takes a fresh copy and changes only
// what it is about. The kind is left at its default, and slipLineLayout relies on that default
// giving the "wajib" ending of the last line.
SlipForm slip()
{
    SlipForm s;
    s.number = "LKT00001.20240315.01";
    s.amount = currencyFromRupiah(1250000);
    s.name = "BUDI SANTOSO";
    s.address = "JL. MERDEKA 17";
    s.phone = "08123456789";
    s.pointId = "LKT00001";
    s.regionName = "BANDUNG";
    s.accountNumber = "1234567890";
    s.accountName = "PT LOKET NUSANTARA";
    s.profileItem9 = "CABANG ASIA AFRIKA";
    s.addressLine3 = "KOTA BANDUNG 40111";
    s.comment = "SETOR SEBELUM JAM 14.00";
    s.version = "3.1.0.7";
    // This text is not printed as it stands; it only goes into the hash behind the check code, as
    // the last of its four parts.
    s.checkText = "abcdefghijklmnopqrstuvwxyz";
    s.dateText = "15 Maret 2024";
    return s;
}

// Takes out the bold-on and bold-off pairs, so that a dot-matrix line can be compared with its ink
// counterpart. The argument is a copy, so the caller's line keeps its bytes.
QByteArray withoutBold(QByteArray Line)
{
    return Line.replace("\x1B\x45", "").replace("\x1B\x46", "");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row of
// that table. The tests share no state beyond the constants and helpers above, so their order does
// not matter.
class TestDepositSlips : public QObject
{
    Q_OBJECT

private slots:
    void requests()
    {
        // The request runs from the first of the month to today, here 2024-03-01 to 2024-03-15,
        // behind the kind and the point id.
        QCOMPARE(summaryData48(Month::Current, "LKT00001", Today),
                 QByteArray("1|LKT00001|2024-03-01|2024-03-15|1"));
        // The previous month asks with the same dates; only its kind differs.
        QCOMPARE(summaryData48(Month::Previous, "LKT00001", Today),
                 QByteArray("2|LKT00001|2024-03-01|2024-03-15|1"));
        // January is the case that crosses a year: one month back from 2024-01-31 has to give
        // December 2023, not month 0 of 2024.
        QCOMPARE(monthText(Month::Previous, QDate(2024, 1, 31)), QByteArray("202312"));
        QCOMPARE(monthText(Month::Current, Today), QByteArray("202403"));
        QCOMPARE(monthTitle(Month::Previous, Today),
                 QByteArray("PENCETAKKAN BUKTI SETOR WAJIB (BULAN : FEBRUARI 2024)"));
    }

    // Each row gives a file, whether it can be read at all, and then the number of days and the
    // summed shortfall. For the refused files the last two columns are only fillers.
    void summaryFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("shortfall"); // whole rupiah

        // Deposits less payments: 100000 + 0 - 150000 = -50000 on day 01, 30000 + 25000 - 50000 =
        // 5000 on day 02, together -45000. A record counts only once its "#" has come; the
        // unfinished third piece would otherwise add a day.
        QTest::newRow("two days, CR LF, the last piece not read")
            << QByteArray("01|3|150000|100000|0|x#\r\n02|1|50000|30000|25000|x#\r\n03|9|9|9")
            << true << 2 << qint64(-45000);
        // No content means a month without slips, which is a known result with zero days and
        // differs from a file that cannot be read.
        QTest::newRow("empty file: no records") << QByteArray() << true << 0 << qint64(0);
        QTest::newRow("line end only") << QByteArray("\r\n") << true << 0 << qint64(0);
        QTest::newRow("fractions") << QByteArray("01|1|100.50|100|0.25|#") << true << 1
                                   << qint64(0); // -0.25 is less than a rupiah
        // Too few fields refuse the file; the missing amount is not taken as zero.
        QTest::newRow("four fields") << QByteArray("01|3|150000|100000#") << false << 0
                                     << qint64(0);
        // The second record has the letter O in 5O000. One bad record refuses the whole file,
        // although the first is good, so a partial sum is never shown as the month's.
        QTest::newRow("letters in an amount")
            << QByteArray("01|3|150000|100000|0|x#02|1|5O000|0|0|x#") << false << 0 << qint64(0);
        QTest::newRow("sheets no number") << QByteArray("01|tiga|1|1|0|#") << false << 0
                                          << qint64(0);
        // The second record consists of a lone separator. It is ended by "#", so it is read as a
        // record and fails, unlike a line end after the last "#".
        QTest::newRow("an empty record") << QByteArray("01|1|1|1|0|#|#") << false << 0
                                         << qint64(0);
        // Every record here is well formed, but the eleven payments add up to
        // 1,099,999,999,999,989 rupiah. The reader itself refuses such a file, so monthTable is
        // not handed days whose total cannot be held.
        QTest::newRow("sums past any amount")
            << QByteArray("01|1|99999999999999|0|0|#02|1|99999999999999|0|0|#"
                          "03|1|99999999999999|0|0|#04|1|99999999999999|0|0|#"
                          "05|1|99999999999999|0|0|#06|1|99999999999999|0|0|#"
                          "07|1|99999999999999|0|0|#08|1|99999999999999|0|0|#"
                          "09|1|99999999999999|0|0|#10|1|99999999999999|0|0|#"
                          "11|1|99999999999999|0|0|#")
            << false << 0 << qint64(0);
    }

    void summaryFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, known);
        QFETCH(int, days);
        QFETCH(qint64, shortfall);
        // An empty optional means the file could not be read; an empty list means it was read and
        // holds no days. Callers have to keep the two apart.
        const std::optional<QList<DayRecord>> records = readSummaryFile(file);
        QCOMPARE(records.has_value(), known);
        if (!records)
            return;
        QCOMPARE(records->size(), days);
        // The conversion to whole rupiah drops the fraction towards zero, so the -0.25 of the
        // "fractions" row compares as 0.
        QCOMPARE(rupiahFromCurrency(monthTable(*records).shortfall), shortfall);
    }

    // Fixes the table character by character. The columns are 11, 8, 16, 16 and 15 wide, which
    // with four bars makes the 70 of the dashed rules.
    void monthTableLines()
    {
        // The second day has blanks around its number and a fifth field that counts as deposit
        // too: 30000 + 1025000 = 1055000. Less the 50000 paid, that leaves a surplus of 1005000.
        const std::optional<QList<DayRecord>> records =
            readSummaryFile("01|3|150000|100000|0|x#\r\n 2 |1001|50000|30000|1025000|x#\r\n");
        QVERIFY(records);
        const MonthTable table = monthTable(*records);
        // The day is centred in 11 columns, with the odd blank on the right: "01" gets four before
        // and five after. Numbers are right-aligned one blank short of the bar, except in the last
        // column, where they end the line.
        const QByteArrayList expected{
            QByteArray(70, '-'),
            "  TANGGAL  | LEMBAR |     RpLUNAS    |     RpSETOR    |   KRNG_SETOR  ",
            QByteArray(70, '-'),
            "    01     |      3 |        150.000 |        100.000 |        -50.000",
            "     2     |  1.001 |         50.000 |      1.055.000 |      1.005.000",
            QByteArray(70, '-'),
            "   TOTAL   |  1.004 |        200.000 |      1.155.000 |        955.000",
            QByteArray(70, '-'),
            "",
            "KETERANGAN : ",
            "=============",
            "   (-) : ---> PP Kekurangan Setor",
            "   (+) : ---> PP Kelebihan Setor"};
        QCOMPARE(table.lines, expected);
        // Only the table proper, from the first rule to the one below the total, has the fixed
        // width; the legend lines under it are not padded.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(table.lines[i].size(), 70);
        // Despite the name, a positive value is a surplus: 1155000 deposited less 200000 paid is
        // 955000. Only a negative value means that money is still owed.
        QCOMPARE(table.shortfall, currencyFromRupiah(955000));
        QCOMPARE(table.label, QByteArray(" 955.000,-"));

        // A negative sum is "-" and the grouped amount, never a grouped signed text.
        const MonthTable short_ = monthTable({{"01", 1, currencyFromRupiah(1250000), 0}});
        QCOMPARE(short_.label, QByteArray(" -1.250.000,-"));
        // Sign and digits share the 15-column field: "-1.250.000" takes ten characters, so five
        // blanks come before it.
        QVERIFY(short_.lines[3].endsWith("     -1.250.000"));

        // Without days the table still has its head, total and legend: 13 lines less the two day
        // lines leaves 11, and the total moves up to index 4. The label is a plain "0,-" without
        // the leading blank of the other two.
        const MonthTable none = monthTable({});
        QCOMPARE(none.label, QByteArray("0,-"));
        QCOMPARE(none.lines.size(), 11);
        QCOMPARE(none.lines[4], QByteArray("   TOTAL   |      0 |              0 |              0 |"
                                           "              0"));
    }

    // A number is the prefix, the date as yyyyMMdd and the sequence in two digits, joined by dots.
    // Two digits are why 99 is the highest sequence in the table.
    void slipNumbers_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QByteArray>("number");
        QTest::newRow("first") << QByteArray("KVN") << QByteArray("LKT00001") << 1
                               << QByteArray("LKT00001.20240315.01");
        QTest::newRow("third") << QByteArray("KVN") << QByteArray("LKT00001") << 3
                               << QByteArray("LKT00001.20240315.03");
        QTest::newRow("99th") << QByteArray("KVN") << QByteArray("LKT00001") << 99
                              << QByteArray("LKT00001.20240315.99");
        // For this partner the first three characters of the point id give way to the replacement:
        // LKT of LKTCBR001 becomes TMZ, and CBR001 stays.
        QTest::newRow("TMA prefix") << QByteArray("TMA") << QByteArray("LKTCBR001") << 2
                                    << QByteArray("TMZCBR001.20240315.02");
    }

    void slipNumbers()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QByteArray, point);
        QFETCH(int, sequence);
        QFETCH(QByteArray, number);
        // The replacement is passed in every row, so the KVN rows also prove that it is ignored
        // for a partner that keeps its point id as the prefix.
        QCOMPARE(slipNumber(slipPrefix(partner, point, "TMZ"), Today, sequence), number);
    }

    // Field 62 holds how many slips the day already has, and the next sequence is one more. Rows
    // with a failure expect sequence 0, which is not a usable slip number.
    void sequence_data()
    {
        using F = NextSequence::Failure;
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<F>("failure");
        QTest::newRow("none today") << true << QByteArray("00") << QByteArray("0") << 1 << F::None;
        QTest::newRow("two today") << true << QByteArray("00") << QByteArray("2") << 3 << F::None;
        QTest::newRow("blanks and zeros") << true << QByteArray("00") << QByteArray(" 007 ") << 8
                                          << F::None;
        QTest::newRow("98th") << true << QByteArray("00") << QByteArray("98") << 99 << F::None;
        // Any code but the tested "00" is represented here by "14": the count then starts at 1
        // without a failure, and field 62 is not looked at, since its "x" would otherwise be
        // NotANumber.
        QTest::newRow("refused: from 1") << true << QByteArray("14") << QByteArray("x") << 1
                                         << F::None;
        QTest::newRow("no answer") << false << QByteArray() << QByteArray() << 0 << F::NoAnswer;
        QTest::newRow("no number") << true << QByteArray("00") << QByteArray("A3") << 0
                                   << F::NotANumber;
        // An empty field under code "00" is a failure and not a count of zero; starting at 1 could
        // repeat a number already given out that day.
        QTest::newRow("empty") << true << QByteArray("00") << QByteArray() << 0 << F::NotANumber;
        QTest::newRow("negative") << true << QByteArray("00") << QByteArray("-1") << 0
                                  << F::NotANumber;
        // 99 slips would make the next one number 100, which no longer fits the two digits of the
        // slip number.
        QTest::newRow("99 today") << true << QByteArray("00") << QByteArray("99") << 0
                                  << F::DayFull;
        QTest::newRow("100 today") << true << QByteArray("00") << QByteArray("100") << 0
                                   << F::DayFull;
        // Twenty digits do not fit a 64-bit integer. The text is still all digits, so it has to be
        // reported as a full day and not as NotANumber, which a plain failed conversion would
        // suggest.
        QTest::newRow("far past") << true << QByteArray("00") << QByteArray("99999999999999999999")
                                  << 0 << F::DayFull;
    }

    void sequence()
    {
        QFETCH(bool, answered);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, field62);
        QFETCH(int, sequence);
        QFETCH(NextSequence::Failure, failure);
        const NextSequence next = nextSequence(answered, code, field62);
        QCOMPARE(next.failure, failure);
        QCOMPARE(next.sequence, sequence);
    }

    // The two kinds differ in three of the 19 fields: the leading 2 or 3, the 0 or 1 in field 17,
    // and the closing remark. The manual record has an empty remark but keeps its separator, so it
    // ends in "|".
    void records_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("mandatory")
            << int(SlipKind::Mandatory)
            << QByteArray("2|LKT00001|LKT00001.20240315.01|LKT00001.20240315.01|2024-03-15|P8|"
                          "1250000|BUDI|JL. MERDEKA 17|0812|BS KASIR01|3|LKT00001.20240315.01|"
                          "2024-03-15|2024-03-15|0|0|202402|Setoran Wajib 202402 (v.3.1.0.7)");
        QTest::newRow("manual")
            << int(SlipKind::Manual)
            << QByteArray("3|LKT00001|LKT00001.20240315.01|LKT00001.20240315.01|2024-03-15|P8|"
                          "1250000|BUDI|JL. MERDEKA 17|0812|BS KASIR01|3|LKT00001.20240315.01|"
                          "2024-03-15|2024-03-15|0|1|202402|");
    }

    void records()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, record);
        // Fields are given by position, so a change to the order of SlipRecord's members has to be
        // followed here. The slip number and the date are each given once and appear three times
        // in the text; the user name gets "BS " in front.
        SlipRecord r{SlipKind(kind),
                     "LKT00001",
                     "LKT00001.20240315.01",
                     Today,
                     "P8",
                     currencyFromRupiah(1250000),
                     "BUDI",
                     "JL. MERDEKA 17",
                     "0812",
                     "KASIR01",
                     "202402",
                     "3.1.0.7"};
        QCOMPARE(slipRecordText(r), record);
        // Given the match above, this counts the separators of the produced record too: 18 for 19
        // fields, whether or not the last one is empty.
        QCOMPARE(record.count('|'), 18);
    }

    // The last five digits of the amount belong to the id: the typed amount is cut down to a
    // multiple of 100000 and the id's number is added.
    void manual_data()
    {
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<qint64>("amount"); // -1: refused
        QTest::newRow("id 7") << qint64(100000) << QByteArray("7") << qint64(100007);
        QTest::newRow("id 1234") << qint64(1500000) << QByteArray("1234") << qint64(1501234);
        // 1599999 is cut to 1500000, then 00042 adds 42. Whatever was typed in the last five
        // digits is lost, so it cannot be mistaken for another id.
        QTest::newRow("last digits typed") << qint64(1599999) << QByteArray("00042")
                                           << qint64(1500042);
        // An empty id is accepted and adds nothing, but the amount is still cut, from 250000 to
        // 200000.
        QTest::newRow("empty id") << qint64(250000) << QByteArray() << qint64(200000);
        // A sixth digit would reach into the 100000s and change the amount itself, so the id is
        // refused.
        QTest::newRow("six characters") << qint64(100000) << QByteArray("123456") << qint64(-1);
        QTest::newRow("letters") << qint64(100000) << QByteArray("12A") << qint64(-1);
        // The id is not trimmed: a blank is refused like a letter, unlike the blanks around the
        // count in field 62.
        QTest::newRow("blank") << qint64(100000) << QByteArray(" 7") << qint64(-1);
    }

    void manual()
    {
        QFETCH(qint64, typed);
        QFETCH(QByteArray, id);
        QFETCH(qint64, amount);
        const std::optional<Currency> got = manualAmount(currencyFromRupiah(typed), id);
        QCOMPARE(got.has_value(), amount >= 0);
        if (got)
            QCOMPARE(*got, currencyFromRupiah(amount));
    }

    void answers508()
    {
        QCOMPARE(slipListOf("A.01|B.02"), QByteArrayList({"A.01", "B.02"}));
        // Empty entries keep their place, also after a trailing separator, so positions in the
        // list match those in the answer.
        QCOMPARE(slipListOf("A.01||B.02|"), QByteArrayList({"A.01", "", "B.02", ""}));
        // An empty answer gives a list with one empty entry, so a caller cannot test for "no
        // slips" by the list being empty.
        QCOMPARE(slipListOf(""), QByteArrayList({""}));

        const SlipDetails full =
            slipDetailsOf("2024-03-15|1250000|BUDI|JL. MERDEKA 17|0812|Setoran Wajib");
        QCOMPARE(full.date, QByteArray("2024-03-15"));
        QCOMPARE(full.amountShown(), QByteArray("1.250.000"));
        QCOMPARE(full.name, QByteArray("BUDI"));
        QCOMPARE(full.address, QByteArray("JL. MERDEKA 17"));
        QCOMPARE(full.phone, QByteArray("0812"));
        QCOMPARE(full.remarks, QByteArray("Setoran Wajib"));
        // A short answer leaves the later fields empty. An amount that is not a number is shown as
        // it came, not as zero.
        const SlipDetails part = slipDetailsOf("2024-03-15|12,5X");
        QCOMPARE(part.amountShown(), QByteArray("12,5X"));
        QVERIFY(part.name.isEmpty() && part.remarks.isEmpty());

        QVERIFY(slipDeleted("1"));
        QVERIFY(!slipDeleted("0"));
        QVERIFY(!slipDeleted(""));
    }

    void slipLineLayout()
    {
        const SlipForm s = slip();
        const QByteArrayList dot = slipLines(s, true);
        const QByteArrayList ink = slipLines(s, false);
        QCOMPARE(dot.size(), 22);
        QCOMPARE(ink.size(), 21);
        // This line holds only control bytes for the printer and no text. The ink form has no
        // counterpart, which is why ink[i] is compared with dot[i + 1].
        QCOMPARE(dot[0], QByteArray("\x1B\x40\x12\x1B\x67\x1B\x33\x24"));
        // Line by line and column by column, the ink form is the dot-matrix one without its
        // sequence bytes.
        for (int i = 0; i < ink.size(); ++i) {
            QCOMPARE(ink[i], withoutBold(dot[i + 1]));
            QVERIFY2(!ink[i].contains('\x1B'), ink[i].constData());
        }
        QCOMPARE(dot[3], QByteArray(93, ' ') + "BANDUNG, 15 Maret 2024");
        // The literals are split because a hex escape takes in every hex digit that follows;
        // joined, \x45 would swallow the digits of the account number.
        QCOMPARE(dot[7], QByteArray(40, ' ') + "\x1B\x45" "1234567890" "\x1B\x46");
        // Three fields follow the margin of 29: the account name padded to 34, "TUNAI" in the
        // middle of 23, and the amount right-aligned in 20.
        QCOMPARE(dot[9], QByteArray(29, ' ') + "PT LOKET NUSANTARA                " +
                             "         TUNAI         " + "           1.250.000");
        QCOMPARE(dot[10], QByteArray(29, ' ') + "CABANG ASIA AFRIKA");
        // Line 15: bold on, then the amount and bold off right-aligned together in 20.
        QCOMPARE(dot[14], QByteArray(29, ' ') + "LKT00001 / BUDI SANTOSO             " +
                              QByteArray(22, ' ') + "\x1B\x45" "         1.250.000" "\x1B\x46");
        // The two bytes of bold off count towards the 20 in the dot-matrix form. The ink amount is
        // therefore only 18 wide, and the line is 29 + 36 + 22 + 18 = 105 long.
        QCOMPARE(ink[13].size(), 29 + 36 + 22 + 18);
        QCOMPARE(dot[15], QByteArray(29, ' ') + "JL. MERDEKA 17");
        // The amount in words starts here at column 87 with its first 26 characters and goes on at
        // column 64 of the next two lines, broken in mid-word.
        QCOMPARE(dot[16], QByteArray(45, ' ') + "Telp. 08123456789        " +
                              QByteArray(17, ' ') + "SATU JUTA DUA RATUS LIMA P");
        QCOMPARE(dot[17], QByteArray(29, ' ') + "KOTA BANDUNG 40111                " + " " +
                              "ULUH RIBU RUPIAH");
        // The words were used up on the line before, yet this line keeps its 64 blanks, so the
        // form does not lose a line.
        QCOMPARE(dot[18], QByteArray(64, ' '));
        QCOMPARE(dot[19], "\x1B\x45" + QByteArray(30, ' ') + "LKT00001.20240315.01" + "\x1B\x46");
        QCOMPARE(dot[20], "\x1B\x45" + QByteArray(37, ' ') + "SETOR SEBELUM JAM 14.00" + "\x1B\x46");
        // The expected code is worked out separately: the MD5 in hex of point id, account number,
        // slip number and check text, joined without separators in that order.
        const QByteArray check =
            QCryptographicHash::hash("LKT000011234567890LKT00001.20240315.01"
                                     "abcdefghijklmnopqrstuvwxyz",
                                     QCryptographicHash::Md5)
                .toHex();
        QCOMPARE(dot[21], QByteArray(13, ' ') + check + "/3.1.0.7/wajib");
        SlipForm manual = s;
        manual.kind = SlipKind::Manual;
        QVERIFY(slipLines(manual, false).last().endsWith("/3.1.0.7/lain_deposit"));
    }

    // Changes one character in each of the four hashed parts in turn; a part left out of the hash
    // would give the same code and fail.
    void checkCodeFollowsEachPart()
    {
        const QByteArray first = slipCheckCode(slip());
        // The unary plus turns each lambda into a plain function pointer. Without it every lambda
        // has its own type, and the braced list could not be deduced.
        for (auto change : {+[](SlipForm &s) { s.pointId = "LKT00002"; },
                            +[](SlipForm &s) { s.accountNumber = "1234567891"; },
                            +[](SlipForm &s) { s.number = "LKT00001.20240315.02"; },
                            +[](SlipForm &s) { s.checkText = "bbcdefghijklmnopqrstuvwxyz"; }}) {
            SlipForm other = slip();
            change(other);
            QVERIFY(slipCheckCode(other) != first);
        }
        QCOMPARE(first.size(), 32);
    }

    // The words are cut into pieces of 26, 48 and 48 characters, so 122 is the most that can be
    // printed. The rows sit on and just past these limits.
    void words_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::newRow("26 characters: all on line 17")
            << qint64(39) << QByteArrayList{"TIGA PULUH SEMBILAN RUPIAH", "", ""};
        QTest::newRow("74 characters: line 18 full")
            << qint64(99999)
            << QByteArrayList{"SEMBILAN PULUH SEMBILAN RI",
                              "BU SEMBILAN RATUS SEMBILAN PULUH SEMBILAN RUPIAH", ""};
        QTest::newRow("122 characters: line 19 full")
            << qint64(711864209424)
            << QByteArrayList{"TUJUH RATUS SEBELAS MILLIA",
                              "R DELAPAN RATUS ENAM PULUH EMPAT JUTA DUA RATUS ",
                              "SEMBILAN RIBU EMPAT RATUS DUA PULUH EMPAT RUPIAH"};
        // The words need one character more than the three pieces hold, so the final H of RUPIAH
        // is dropped without an error.
        QTest::newRow("123 characters: the last is lost")
            << qint64(835001474299)
            << QByteArrayList{"DELAPAN RATUS TIGA PULUH L",
                              "IMA MILLIAR SATU JUTA EMPAT RATUS TUJUH PULUH EM",
                              "PAT RIBU DUA RATUS SEMBILAN PULUH SEMBILAN RUPIA"};
    }

    void words()
    {
        QFETCH(qint64, amount);
        QFETCH(QByteArrayList, pieces);
        QCOMPARE(amountWordPieces(currencyFromRupiah(amount)), pieces);
        SlipForm s = slip();
        s.amount = currencyFromRupiah(amount);
        const QByteArrayList lines = slipLines(s, false);
        // The same pieces are then looked for in the printed form. The first closes its line,
        // while the other two must be all that stands from column 64 on.
        QVERIFY(lines[15].endsWith(pieces[0]));
        QCOMPARE(lines[16].mid(64), pieces[1]);
        QCOMPARE(lines[17].mid(64), pieces[2]);
    }

    void depositorTexts()
    {
        SlipForm s = slip();
        // 69 characters: 1-34 on line 16, 35-68 at the head of line 17, the 69th nowhere.
        s.address = QByteArray(34, 'a') + QByteArray(34, 'b') + "Q";
        QByteArrayList lines = slipLines(s, false);
        QCOMPARE(lines[14], QByteArray(29, ' ') + QByteArray(34, 'a'));
        // The overflow of the address uses the 45 columns that are otherwise blank before "Telp.",
        // so the phone stays in its column.
        QCOMPARE(lines[15].left(45), QByteArray(34, 'b') + QByteArray(11, ' '));
        // No other text of the form contains a capital Q, so its absence from all lines shows that
        // the 69th character is really dropped.
        QVERIFY(!lines.join().contains('Q'));

        // A name that begins with a five-character point id loses it; the id comes first anyway.
        s = slip();
        s.pointId = "PP001";
        s.name = "PP001BUDI";
        QCOMPARE(depositorName(s.pointId, s.name), QByteArray("PP001 / BUDI"));
        // The id is longer than five characters here, so the name keeps its own copy and the id is
        // printed twice.
        QCOMPARE(depositorName("LKT00001", "LKT00001 BUDI"), QByteArray("LKT00001 / LKT00001 BUDI"));
        // A name shorter than the id is no match and stays whole.
        QCOMPARE(depositorName("PP001", "PP00"), QByteArray("PP001 / PP00"));

        // Markup characters are the texts' own.
        s = slip();
        s.name = "<b>BUDI</b>";
        s.comment = "SETOR < 14.00";
        lines = slipLines(s, false);
        QVERIFY(lines[13].contains("LKT00001 / <b>BUDI</b>"));
        QVERIFY(lines[19].endsWith("SETOR < 14.00"));
    }

    // Covers all 16 combinations of page, deposit system and shortfall seen. The row name carries
    // all three, so a failing combination can be read from the output.
    void slipButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("depositSystem");
        QTest::addColumn<bool>("shortfallSeen");
        QTest::addColumn<bool>("enabled");
        // Without a deposit system, seeing the shortfall opens the two monthly pages and closes
        // the manual one. With a deposit system the monthly pages stay closed and the manual one
        // stays open. Deletion does not depend on either.
        const bool table[4][2][2] = {
            // {no deposit system: {not seen, seen}}, {deposit system: {not seen, seen}}
            {{false, true}, {false, false}}, // current month
            {{true, true}, {true, true}},    // deletion
            {{true, false}, {true, true}},   // manual
            {{false, true}, {false, false}}, // last month
        };
        for (int page = 0; page < 4; ++page)
            for (int ds = 0; ds < 2; ++ds)
                for (int seen = 0; seen < 2; ++seen)
                    QTest::addRow("page %d%s%s", page, ds ? ", deposit system" : "",
                                  seen ? ", shortfall seen" : "")
                        << page << bool(ds) << bool(seen) << table[page][ds][seen];
    }

    void slipButtons()
    {
        QFETCH(int, page);
        QFETCH(bool, depositSystem);
        QFETCH(bool, shortfallSeen);
        QFETCH(bool, enabled);
        const SlipButton button = slipButton(page, depositSystem, shortfallSeen);
        QCOMPARE(button.enabled, enabled);
        // The print caption ends in a blank and the deletion caption does not; both are compared
        // exactly.
        QCOMPARE(button.caption, QByteArray(page == DeletePage ? "&HAPUS BUKTI SETOR"
                                                               : "&CETAK BUKTI SETOR "));
    }

    // Last month's result decides about the current month: zero or a surplus opens it, and a
    // single unit missing closes it.
    void currentMonth_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("shortfall");
        QTest::addColumn<CurrentMonthGate>("gate");
        QTest::newRow("settled") << true << qint64(0) << CurrentMonthGate::Open;
        QTest::newRow("over-deposited") << true << qint64(5) << CurrentMonthGate::Open;
        QTest::newRow("short") << true << qint64(-1) << CurrentMonthGate::LastMonthShortfall;
        // The shortfall is 0 as in the "settled" row, so only the flag differs: an unknown result
        // must not pass for a settled month.
        QTest::newRow("unknown") << false << qint64(0) << CurrentMonthGate::LastMonthUnknown;
    }

    void currentMonth()
    {
        QFETCH(bool, known);
        QFETCH(qint64, shortfall);
        QFETCH(CurrentMonthGate, gate);
        QCOMPARE(currentMonthGate(known, shortfall), gate);
    }
};

// Starts a QCoreApplication without a display. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDepositSlips)
#include "tst_depositSlips.moc"
