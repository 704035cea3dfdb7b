// The printed collective lists without widgets: the lines of a list byte for byte, what differs
// between the four lists, the billing periods of each family's answers and the date parts.

#include "products/collectiveListPrint.h"

#include "host/classIsoZUV.h"
#include "vkunit/vkStrings.h"

#include <QTest>

using namespace collectivelist;

namespace
{

// Long runs of blanks are written as a count, since a wrong number of them in a literal is hard to
// see.
QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// An answer body with these fields ("0" is the MTI).
THostAnswer answerWith(const QList<QPair<int, QByteArray>> &Fields)
{
    // Gives an answer that went through the real packing, so the tests read fields as from a
    // received message. The caller lists the fields it needs; the MTI is 0210 unless the list
    // names another.
    TIsoZUV m;
    QByteArray mti = "0210";
    for (const auto &[n, value] : Fields) {
        if (n == 0)
            mti = value;
        else
            m.SetBit(n, value);
    }
    const QByteArray packed = m.Pack(1, mti);
    return THostAnswer("XX" + packed.mid(2));
}

ListHeader header()
{
    ListHeader h;
    h.programVersion = " 1.0.0.1 ";
    h.collectorText = "LKTCBR001001-KOLEKTOR PLN";
    h.pointId = "LKTCBR001";
    h.locationName = " LOKET CIBIRU ";
    h.regionName = "BANDUNG";
    h.userId = "KASIR21";
    h.date = {"15", "03", "2024"};
    return h;
}

// One accepted, one refused, one without an answer, and a row without a code.
QList<WorkRow> rows()
{
    // The code in front decides the part of the list: "00" is accepted, "14" and a missing answer
    // are refused. The last row has an empty code and must appear nowhere, so the totals read 1 of
    // 3 and 2 of 3, not of 4.
    return {{"00", "512345678901", "BUDI SANTOSO", "202403-202403", "150.000", "5.000", "155.000"},
            {"14", "512345678999", "IDPEL TIDAK TERDAFTAR", {}, {}, {}, {}},
            noAnswerRow("512345678902"),
            {{}, "512345678903", "X", {}, {}, {}, {}}};
}

} // namespace

// Fixed rows and a fixed header go through collectiveListLines() first; the later tests cover
// where the values of such rows come from, the periods, the date and the host's answers.
class TestCollectiveListPrint : public QObject
{
    Q_OBJECT

private slots:
    void electricityList()
    {
        // The rules are 81 wide, but the title is centred in 115: 34 + 47 + 34. Refused rows are
        // numbered from 1 again, and their reason fills 100 characters: 21 + 79 for the first, 19
        // + 81 for the second. The sum is set to the right in 16 characters. The whole list is
        // compared, so an added or moved line fails here.
        const QByteArray rule(81, '-');
        const QByteArrayList expected{
            "KAVO COUNTER SERVICE (KAVO V 1.0.0.1)",
            "",
            blanks(34) + "DAFTAR PELANGGAN & TAGIHAN REKENING LISTRIK PLN" + blanks(34),
            "KOLEKTOR          : LKTCBR001001-KOLEKTOR PLN",
            "TEMPAT PEMBAYARAN : LKTCBR001 / LOKET CIBIRU",
            "BULAN TAGIHAN     : Maret / 2024",
            rule,
            "  NO  | ID PELANGGAN |             N A M A       |     BLTH    | TOTAL TAGIHAN   ",
            rule,
            "    1 | 512345678901 | BUDI SANTOSO              | 202403-202403 |         155.000 ",
            "      |              |                           |             |                 ",
            rule,
            blanks(54) + "TOTAL    |         155.000",
            rule,
            "*DAFTAR TIDAK DAPAT DIPROSES ( SUDAH LUNAS / TAGIHAN BELUM TERSEDIA / DLL )",
            "    1 | 512345678999 | IDPEL TIDAK TERDAFTAR" + blanks(79),
            "    2 | 512345678902 |   Transaksi Gagal  " + blanks(81),
            rule,
            QByteArray(81, '='),
            "TOTAL SUKSES :        1 DARI        3",
            "TOTAL GAGAL  :        2 DARI        3",
            blanks(46) + "BANDUNG,15 Maret 2024",
            "     YANG MENERIMA                                         PETUGAS LOKET",
            "",
            "",
            "  (   .............  )                           (         KASIR21         )",
        };
        QCOMPARE(collectiveListLines(ListKind::Electricity, rows(), header()), expected);
    }

    // The lines that differ between the lists, for the same rows.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<QByteArray>("sum");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("place");
        QTest::addColumn<QByteArray>("signature");
        const QByteArray user = "(         KASIR21         )";
        // The widest of the lists: its sum and its place line stand 8 further right than those of
        // the health list, and the reason fills 150 characters, 21 + 129, instead of 100. Its sum
        // line ends with a blank.
        QTest::newRow("multibiller")
            << int(ListKind::Multibiller) << QByteArray("KAVO COUNTER SERVICE (KAVO V 1.0.0.1)")
            << QByteArray("    1 | 512345678901         | BUDI SANTOSO              | "
                          "202403-2024 |         155.000 ")
            << blanks(62) + "TOTAL    |         155.000 "
            << "    1 | 512345678999 | IDPEL TIDAK TERDAFTAR" + blanks(129)
            << blanks(54) + "BANDUNG,15 Maret 2024"
            << "    (   .............  )                               " + user;
        // Same positions as the electricity list for sum, place and signature; the accepted line
        // differs in its column widths, and no spacer line follows it.
        QTest::newRow("health")
            << int(ListKind::Health) << QByteArray("KAVO COUNTER SERVICE (KAVO V 1.0.0.1)")
            << QByteArray("    1 | 512345678901  | BUDI SANTOSO              | 202403-202403 | "
                          "        155.000 ")
            << blanks(54) + "TOTAL    |         155.000"
            << "    1 | 512345678999 | IDPEL TIDAK TERDAFTAR" + blanks(79)
            << blanks(46) + "BANDUNG,15 Maret 2024"
            << "  (   .............  )                           " + user;
        // The period column holds 7 characters, enough for a period such as 03-2024, so the
        // 202403-202403 of the shared rows is cut to "202403-". The version line has five blanks
        // before the V.
        QTest::newRow("labour")
            << int(ListKind::Labour) << QByteArray("KAVO COUNTER SERVICE (KAVO     V 1.0.0.1)")
            << QByteArray("    1 | 512345678901         | BUDI SANTOSO              | 202403- | "
                          "        155.000 ")
            << blanks(58) + "TOTAL    |         155.000"
            << "    1 | 512345678999 | IDPEL TIDAK TERDAFTAR" + blanks(79)
            << blanks(50) + "BANDUNG,15 Maret 2024"
            << "  (   .............  )                               " + user;
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, accepted);
        QFETCH(QByteArray, sum);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, place);
        QFETCH(QByteArray, signature);
        QList<WorkRow> listed = rows();
        // A period of its own for this list, with a blank at both ends; the printed column must
        // show one blank on each side of it.
        if (ListKind(kind) == ListKind::Multibiller)
            listed[0].blth = " 202403-2024 ";
        const QByteArrayList lines = collectiveListLines(ListKind(kind), listed, header());
        QCOMPARE(lines[0], version);
        QCOMPARE(lines[2], CenterText(listTitle(ListKind(kind)), 115));
        QCOMPARE(lines[6], QByteArray(ruleWidth(ListKind(kind)), '-'));
        QCOMPARE(lines[9], accepted);
        // As in the electricity list, a line of empty columns follows the accepted row here. Row
        // 9, spacer 10, rule 11 put the sum at 12; without the spacer the rule is 10 and the sum
        // 11.
        const bool spacer = ListKind(kind) == ListKind::Multibiller;
        QCOMPARE(lines[spacer ? 12 : 11], sum);
        // The reason and place lines are looked up anywhere in the list, as their index depends on
        // the lines before them. The signature must be the last line.
        QVERIFY(lines.contains(reason));
        QVERIFY(lines.contains(place));
        QCOMPARE(lines.last(), signature);
    }

    // A collector without members: empty parts, 0 of 0.
    void noMembers()
    {
        // An empty list of rows still prints its totals, and the sum is a plain 0 at the right
        // edge of its 16 characters, not an empty column.
        const QByteArrayList lines = collectiveListLines(ListKind::Labour, {}, header());
        QVERIFY(lines.contains("TOTAL SUKSES :        0 DARI        0"));
        QVERIFY(lines.contains(blanks(58) + "TOTAL    |               0"));
    }

    // The sum reads each listed total; one that is no number counts 0.
    void sumOfTotals()
    {
        // The dots are thousands separators and must go before adding: 1250000 + 0 + 750 =
        // 1250750, printed as 1.250.750. The row with "ABC" does not stop the sum, the total after
        // it still counts.
        QList<WorkRow> listed{{"00", "1", "A", "", "", "", "1.250.000"},
                              {"00", "2", "B", "", "", "", "ABC"},
                              {"00", "3", "C", "", "", "", "750"}};
        const QByteArrayList lines = collectiveListLines(ListKind::Health, listed, header());
        QVERIFY(lines.contains(blanks(54) + "TOTAL    |       1.250.750"));
    }

    void periods_data()
    {
        // The functions take different arguments, so the table calls them itself and holds their
        // results; periods() is left with the comparison.
        QTest::addColumn<QByteArray>("period");
        QTest::addColumn<QByteArray>("expected");
        // The first and the last month of the comma list make the period, and the months between
        // are dropped. A single month is both ends.
        QTest::newRow("electricity, three months")
            << electricityPeriod("202401,202402,202403") << QByteArray("202401-202403");
        QTest::newRow("electricity, one month")
            << electricityPeriod("202403") << QByteArray("202403-202403");
        // The two references are one text cut in two, here in the middle of 022024. They must be
        // joined before the split at the commas, or "02" and "2024" would pass for months. The
        // outer blanks go, and field 70 has no say for this product.
        QTest::newRow("water references")
            << multibillerPeriod("400431", "  012024,02", "2024,032024  ", "IGNORED")
            << QByteArray("012024-032024");
        // For this product the references are ignored and field 70 serves as both ends; when it is
        // blank, just the dash remains.
        QTest::newRow("telecom field 70")
            << multibillerPeriod("520011", "R1", "R2", "MAR 2024") << QByteArray("MAR 2024-MAR 2024");
        QTest::newRow("blank field 70") << multibillerPeriod("520011", "R1", "R2", "")
                                        << QByteArray("-");
        // The two texts differ in what stands between BLTH and the period: it starts 7 characters
        // from the B in "BLTH : 03-2024" and 5 in "BLTH 03-2024", hence the offset argument. BLTH
        // may stand further inside the text, and 7 characters are taken, so "|X" stays out.
        QTest::newRow("labour field 119")
            << labourPeriod("BLTH : 03-2024", OpenContributionOffset, "0315")
            << QByteArray("03-2024");
        QTest::newRow("labour field 63")
            << labourPeriod("IUR04BLTH 03-2024|X", CalculationOffset, "0315")
            << QByteArray("03-2024");
        // Without BLTH, or with fewer than 7 characters left for the period ("03-20" has 5), the
        // last argument is returned as it is. A cut period is never shown.
        QTest::newRow("labour, no BLTH") << labourPeriod("IUR0403-2024", 5, "0315")
                                         << QByteArray("0315");
        QTest::newRow("labour, short after BLTH")
            << labourPeriod("BLTH : 03-20", OpenContributionOffset, "0315") << QByteArray("0315");
    }
    void periods()
    {
        QFETCH(QByteArray, period);
        QFETCH(QByteArray, expected);
        QCOMPARE(period, expected);
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("field13");
        QTest::addColumn<QByteArray>("field14");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("day");
        QTest::addColumn<QByteArray>("month");
        QTest::addColumn<QByteArray>("name");
        // Today is 2026-12-16 here.
        QTest::newRow("answer") << QByteArray("0315") << QByteArray("2403")
                                << int(ListKind::Electricity) << QByteArray("15")
                                << QByteArray("03") << QByteArray("Maret");
        QTest::newRow("short field 13: today") << QByteArray("031") << QByteArray("2403")
                                               << int(ListKind::Health) << QByteArray("16")
                                               << QByteArray("12") << QByteArray("Desember");
        // This list leaves the day empty when no bill gave one, though the month is still taken
        // from today; the health row above gets both.
        QTest::newRow("multibiller without a bill: no day")
            << QByteArray() << QByteArray() << int(ListKind::Multibiller) << QByteArray()
            << QByteArray("12") << QByteArray("Desember");
        // The month is taken as received, without a check of its range, and today does not replace
        // it. The name for 13 is empty.
        QTest::newRow("month 13: no name") << QByteArray("1315") << QByteArray("2403")
                                           << int(ListKind::Labour) << QByteArray("15")
                                           << QByteArray("13") << QByteArray();
    }
    void dates()
    {
        QFETCH(QByteArray, field13);
        QFETCH(QByteArray, field14);
        QFETCH(int, kind);
        QFETCH(QByteArray, day);
        QFETCH(QByteArray, month);
        QFETCH(QByteArray, name);
        BillDate date;
        date.fillFrom(field13, field14);
        // A later answer changes nothing once the parts are set.
        if (!date.anyEmpty())
            date.fillFrom("0101", "2501");
        // Today is passed in, so the expected parts do not depend on the clock. It fills gaps and
        // leaves the parts set by the answer.
        date.fillToday(QDate(2026, 12, 16), ListKind(kind));
        QCOMPARE(date.day, day);
        QCOMPARE(date.month, month);
        QCOMPARE(date.monthName(), name);
    }

    // Answers into rows: a bill, a refusal (its text without "|"), none, a cut one.
    void billRows()
    {
        // One date goes through all the calls below, as billRow() writes into it: the first bill
        // sets its month to 03.
        BillDate date;
        // Fixed widths again: 7 + 20 + 2 + 8 + 6 + 30 + 12 + 12 = 97. The last two items are the
        // bill and the admin fee, 150000 + 5000, which make up the 155000 of field 4.
        const QByteArray record = "1003010" + QByteArray("512345678901").leftJustified(20) +
                                  "00" + "15032024" + "102030" +
                                  QByteArray("BUDI SANTOSO").leftJustified(30) +
                                  "000000150000" + "000000005000";
        const THostAnswer bill = answerWith({{4, "000000155000"}, {13, "0315"}, {14, "2403"},
                                             {39, "00"}, {48, record}, {62, "202401,202403"}});
        const WorkRow row = billRow(ListKind::Electricity, "512345678901", "100301", bill, date);
        QCOMPARE(row.rc, QByteArray("00"));
        // The name keeps the padding of its 30 characters in the row, so it is trimmed for the
        // comparison.
        QCOMPARE(row.name.trimmed(), QByteArray("BUDI SANTOSO"));
        QCOMPARE(row.blth, QByteArray("202401-202403"));
        QCOMPARE(row.bill, QByteArray("150.000"));
        QCOMPARE(row.admin, QByteArray("5.000"));
        QCOMPARE(row.total, QByteArray("155.000"));
        QCOMPARE(date.month, QByteArray("03"));

        const THostAnswer refused = answerWith({{39, "14"}, {62, "IDPEL|TIDAK TERDAFTAR"}});
        const WorkRow no = billRow(ListKind::Health, "888", "900001", refused, date);
        QCOMPARE(no.rc, QByteArray("14"));
        // The "|" is removed and no blank takes its place. Left in, it would look like one more
        // column divider in the printed list.
        QCOMPARE(no.name, QByteArray("IDPELTIDAK TERDAFTAR"));

        // An empty answer has no code, so the row gets 17. With an empty code it would drop out of
        // the list and its totals, like the last of rows().
        QCOMPARE(billRow(ListKind::Health, "888", "900001", THostAnswer(), date).rc,
                 QByteArray("17"));
        // The answer loses its last 5 bytes, and "XX" goes in front again as in answerWith(). Its
        // code was "00", but a message that cannot be read to its end must count as no answer, not
        // as a bill with some values missing.
        const THostAnswer cut("XX" + bill.body().left(bill.body().size() - 5));
        QCOMPARE(billRow(ListKind::Electricity, "5", "100301", cut, date).name,
                 QByteArray(NoAnswerText));
    }
};

QTEST_GUILESS_MAIN(TestCollectiveListPrint)
#include "tst_collectiveListPrint.moc"
