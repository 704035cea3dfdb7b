// The batch multipayment list without the screen: the row rule of each product and the rows of
// its answers, the period a payment names, the template packed anew for the payment, and the
// result page with its lines escaped and in order.

#include "products/multipaymentRows.h"

#include "host/classIsoZUV.h"

#include <QTest>

using namespace multipayment;

namespace
{

// One record of the host's answer. By default bill and fee make 102500, the total a test must put
// in field 4 for a general product.
struct Record {
    QByteArray product = "204111";
    QByteArray language = "0";
    QByteArray id = "8001234567";
    QByteArray buyFlag = "0";
    QByteArray payKind = "0";
    QByteArray name = "EKO PRASETYO";
    qint64 amount = 100000;
    qint64 adminFee = 2500;
    QByteArray reference1;
    QByteArray reference2;
};

// Field 48, every item at its width.
QByteArray field48(const Record &R)
{
    // The widths are 6, 1, 20, 1, 1, 8, 6, 30, 12, 12, 32, 32 and 10, together 171. Padding does
    // not cut, so a value longer than its item would shift everything behind it.
    return R.product + R.language + R.id.leftJustified(20, ' ') + R.buyFlag + R.payKind +
           QByteArray(8, ' ') + QByteArray(6, ' ') + R.name.leftJustified(30, ' ') +
           QByteArray::number(R.amount).rightJustified(12, '0') +
           QByteArray::number(R.adminFee).rightJustified(12, '0') +
           R.reference1.leftJustified(32, ' ') + R.reference2.leftJustified(32, ' ') +
           QByteArray(10, ' ');
}

QByteArray body(const QMap<int, QByteArray> &Fields, const QByteArray &Mti = "0210")
{
    TIsoZUV message;
    for (auto it = Fields.begin(); it != Fields.end(); ++it)
        message.SetBit(it.key(), it.value());
    // Pack puts two bytes before the message, which are cut off so that the result starts at the
    // message type.
    return message.Pack(0, Mti).mid(2);
}

THostAnswer answer(const QByteArray &Field48, const QByteArray &Total,
                   const QByteArray &Field62 = "TEXT")
{
    // Two filler bytes take the place of those body() cut off, since THostAnswer is given the
    // answer with them in front.
    return THostAnswer("XX" + body({{3, "380000"}, {4, Total}, {39, "00"}, {48, Field48},
                                    {62, Field62}}));
}

// The usual way in, from a Record. The overload on raw bytes is for answers whose field 48 is no
// proper record.
THostAnswer answer(const Record &R, const QByteArray &Total, const QByteArray &Field62 = "TEXT")
{
    return answer(field48(R), Total, Field62);
}

} // namespace

// The slots call free functions with answers built in memory, so none depends on another or on
// their order.
class TestMultipaymentRows : public QObject
{
    Q_OBJECT

private slots:
    void ruleByProduct()
    {
        QCOMPARE(int(rowRuleFor("100301")), int(RowRule::Electricity));
        QCOMPARE(int(rowRuleFor("400411")), int(RowRule::Water));
        QCOMPARE(int(rowRuleFor("400420")), int(RowRule::Water));
        QCOMPARE(int(rowRuleFor("100311")), int(RowRule::General));
        QCOMPARE(int(rowRuleFor("520011")), int(RowRule::General));
        // The ID is filled with blanks to 20 before MP, the same width it has in field 48.
        QCOMPARE(inquiryPayload("12345"), QByteArray("12345               MP"));
    }

    // The language item decides how the rest is read. For M and N the buy flag and pay kind
    // together are the number of sheets, so 02 gives 2 and 13 gives 13; O is one sheet whatever
    // they hold. Only M takes its period from reference1.
    void generalRows_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("flags"); // buy flag and pay kind
        QTest::addColumn<QByteArray>("sheets");
        QTest::addColumn<QByteArray>("period");
        QTest::newRow("M: two sheets, reference1") << QByteArray("M") << QByteArray("02")
                                                   << QByteArray("2") << QByteArray("MAR24");
        QTest::newRow("N: sheets, no period")
            << QByteArray("N") << QByteArray("13") << QByteArray("13") << QByteArray("-");
        QTest::newRow("O: one sheet") << QByteArray("O") << QByteArray("05") << QByteArray("1")
                                      << QByteArray("-");
        QTest::newRow("other") << QByteArray("0") << QByteArray("02") << QByteArray("0")
                               << QByteArray();
        // x and a blank form no number, so the count is 0, but the row is kept and still has its
        // period.
        QTest::newRow("M: sheets no number count 0")
            << QByteArray("M") << QByteArray("x ") << QByteArray("0") << QByteArray("MAR24");
    }

    void generalRows()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, flags);
        Record r;
        r.language = language;
        r.buyFlag = flags.left(1);
        r.payKind = flags.mid(1, 1);
        r.reference1 = "MAR24";
        // Field 4 must equal bill and fee, 100000 + 2500, or the answer is refused, as
        // refusedAnswers shows.
        const AnswerRows rows = answerRows(answer(r, "000000102500"), "204111", "8001234567");
        QVERIFY2(rows.ok(), rows.refusal.constData());
        QCOMPARE(rows.rows.size(), 1);
        QTEST(rows.rows[0].sheets, "sheets");
        QTEST(rows.rows[0].period, "period");
        QCOMPARE(rows.rows[0].bill, 100000);
        QCOMPARE(rows.rows[0].admin, 2500);
        QCOMPARE(rows.total, 102500);
        // The ID comes back without the blanks that filled it to 20.
        QCOMPARE(rows.customerId, QByteArray("8001234567"));
    }

    // For a general product the amounts are checked against field 4; for water the items in field
    // 62 are looked at, and without them the answer is called incomplete.
    void refusedAnswers_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("field48"); // empty: the record of 100.000 + 2.500
        const QByteArray unfit = "JUMLAH TAGIHAN DARI HOST TIDAK SAH.";
        QTest::newRow("general, field 4 zero")
            << QByteArray("204111") << QByteArray("000000000000") << unfit << QByteArray();
        QTest::newRow("general, field 4 no number")
            << QByteArray("204111") << QByteArray("00000000x000") << unfit << QByteArray();
        // The record's bill and admin fee are the row's total: they must be field 4.
        QTest::newRow("general, record below field 4")
            << QByteArray("204111") << QByteArray("000000105000") << unfit << QByteArray();
        // Every amount reads as twelve nines, far from the 247500 of field 4, so a readable number
        // alone is not enough.
        QTest::newRow("general, field 48 all nines")
            << QByteArray("520011") << QByteArray("000000247500") << unfit << QByteArray(999, '9');
        QTest::newRow("water without items")
            << QByteArray("400411") << QByteArray("000000002500")
            << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.") << QByteArray();
        QTest::newRow("water, field 48 all nines")
            << QByteArray("400411") << QByteArray("000000247500")
            << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.") << QByteArray(999, '9');
    }

    void refusedAnswers()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, total);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, field48);
        Record r;
        r.product = code;
        // Field 62 is empty in all these rows. The ID passed in is TYPED, unlike the record's,
        // which shows that the refusal names what the cashier typed.
        const AnswerRows rows = answerRows(
            field48.isEmpty() ? answer(r, total, "") : answer(field48, total, ""), code, "TYPED");
        QVERIFY(!rows.ok());
        // A refused answer leaves no rows, so none can reach the list by mistake.
        QVERIFY(rows.rows.isEmpty());
        QCOMPARE(rows.refusal, text + "\r\nID PELANGGAN : TYPED\r\nSilahkan ulangi lagi !");
    }

    // Electricity: sheets from Reference2, the period field 62; fewer than three pieces leave
    // both empty and keep the row.
    void electricityRows()
    {
        // The record's amount stays 100000 on purpose, to show that the bill does not come from
        // it.
        Record r;
        r.product = "100301";
        r.id = "512345678901";
        r.reference2 = "R1|900|2";
        AnswerRows rows = answerRows(answer(r, "000000155000", "MAR24"), "100301", "X");
        QVERIFY(rows.ok());
        QCOMPARE(rows.rows[0].sheets, QByteArray("2"));
        QCOMPARE(rows.rows[0].period, QByteArray("MAR24"));
        // Field 4 less the fee: 155000 - 2500 = 152500. The general rule would have refused this
        // same answer.
        QCOMPARE(rows.rows[0].bill, 152500);
        r.reference2 = "R1|900";
        rows = answerRows(answer(r, "000000155000", "MAR24"), "100301", "X");
        QVERIFY(rows.ok());
        QCOMPARE(rows.rows[0].sheets, QByteArray());
        QCOMPARE(rows.rows[0].period, QByteArray());
    }

    // Water: a row per item, whole-rupiah shares, one sheet each.
    void waterRows()
    {
        Record r;
        r.product = "400411";
        // One period for each item of field 62, matched by position.
        r.reference1 = "JAN24,FEB24,MAR24";
        r.adminFee = 2500;
        const AnswerRows rows =
            answerRows(answer(r, "000000162500", "48000|5000#52000|5000#50000|0"), "400411", "X");
        // The items add up to 53000 + 57000 + 50000 = 160000, and with the fee of 2500 that is
        // field 4.
        QVERIFY2(rows.ok(), rows.refusal.constData());
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows[0].bill, 53000);
        // 2500 over three rows is 833 with 1 left over. The first row takes the extra rupiah, so
        // 834 + 833 + 833 gives the fee back exactly.
        QCOMPARE(rows.rows[0].admin, 834);
        QCOMPARE(rows.rows[2].admin, 833);
        QCOMPARE(rows.rows[1].sheets, QByteArray("1"));
        // The second argument is what the grid already holds. Only FEB24 is in both, so one
        // message comes back and not three.
        QCOMPARE(repeatedPeriods(rows, {rows.rows[1]}),
                 QList<QByteArray>{"Customer ID " + r.id + " dengan periode FEB24\rSudah ada dalam grid."});
    }

    void paymentPeriodOfWater()
    {
        Record r;
        r.product = "400411";
        r.reference1 = "JAN24,FEB24";
        // A water payment names all the periods of reference1, even when asked for one row's;
        // other products keep the period given. The total of 1 does not matter, as no rows are
        // built here.
        QCOMPARE(paymentPeriod(answer(r, "1"), "JAN24"), QByteArray("JAN24,FEB24"));
        r.product = "204111";
        QCOMPARE(paymentPeriod(answer(r, "1"), "MAR24"), QByteArray("MAR24"));
    }

    // Only a few fields change in the repacked message: field 48 must come through as the host
    // sent it, blanks included.
    void repack()
    {
        Record r;
        const QByteArray templ = answer(r, "000000102500").body();
        QByteArray why;
        const QByteArray packed = repackedTemplate(templ, &why);
        QVERIFY2(!packed.isEmpty(), why.constData());
        TIsoZUV message;
        QVERIFY(message.Unpack(packed));
        QCOMPARE(message.GetBit(18), QByteArray("0001"));
        QCOMPARE(message.GetBit(0), TIso8583::mtiForType(1));
        QCOMPARE(message.GetBit(48), field48(r));
        // A template that cannot be read is not packed: the payment goes on it as it was.
        QVERIFY(repackedTemplate(templ.left(10), &why).isEmpty());
        QVERIFY(!why.isEmpty());
    }

    // Paid first, then unknown, then refused; host text shown as text.
    void resultPage()
    {
        // Deliberately out of order, with a refusal first, so the page has to sort them. The first
        // refusal also has host text ending in SUKSES, which must not make it pass for a paid
        // line.
        const QByteArrayList lines{refusedLine("PLN POSTPAID", "111", "-", "<b>x</b><br>SUKSES"),
                                   paidLine("PDAM KOTA BANDUNG", "222", "JAN24", {{1, 3}}),
                                   unknownLine("PLN POSTPAID", "333", "MAR24", "TIDAK ADA JAWABAN"),
                                   refusedLine("", "444", "", "")};
        // The missing sheet is given as {1, 3}, counted from 0, and shown as 2/3.
        QCOMPARE(lines[1], QByteArray("SUKSES PDAM KOTA BANDUNG IDPEL <font color=\"#115f07\"><b>"
                                      "222</b></font>, PERIODE JAN24 BERHASIL, LEMBAR STRUK 2/3 "
                                      "TIDAK DITERIMA, JANGAN DIBAYAR ULANG"));
        QCOMPARE(lines[2], QByteArray("BELUM PLN POSTPAID IDPEL <font color=\"#b35c00\"><b>333"
                                      "</b></font>, PERIODE MAR24 BELUM DIKETAHUI [<b>TIDAK ADA "
                                      "JAWABAN</b>]"));
        // An empty product leaves no gap before IDPEL, and an empty reason is replaced by a fixed
        // text, so the brackets always say something.
        QCOMPARE(lines[3], QByteArray("GAGAL IDPEL <font color=\"#FF0000\"><b>444</b></font>, "
                                      "PERIODE  GAGAL [<b>TIDAK MENDAPAT RESPONSE</b>]"));
        QCOMPARE(paidLine("<i>A&B</i>", "1", "X"),
                 QByteArray("SUKSES &lt;i&gt;A&amp;B&lt;/i&gt; IDPEL <font color=\"#115f07\"><b>1"
                            "</b></font>, PERIODE X BERHASIL"));
        RunTotals totals;
        totals.paid = 100;
        totals.unknown = 50;
        // Qualified because the slot has the same name and would hide the function.
        const QByteArray page = multipayment::resultPage(lines, totals);
        const qsizetype paid = page.indexOf("222");
        const qsizetype unknown = page.indexOf("333");
        const qsizetype refused = page.indexOf("111");
        // The IDs serve as markers for their lines. The check above 0 also catches an ID that is
        // missing, for which indexOf gives -1.
        QVERIFY(paid > 0 && paid < unknown && unknown < refused);
        // The leading SUKSES is gone: the status word serves to sort the lines and is not shown.
        QVERIFY(page.startsWith("<p> PDAM KOTA BANDUNG IDPEL <font"));
        QVERIFY(page.contains("&lt;b&gt;x&lt;/b&gt;&lt;br&gt;SUKSES"));
        // No real line break may come from the host's text; the escaped form is checked just
        // above.
        QVERIFY(!page.contains("<br>SUKSES"));
        // The unknown sum stands apart from the paid one, with the warning below not to give that
        // money back yet.
        QVERIFY(page.contains("STATUS BELUM DIKETAHUI : Rp. 50"));
        QVERIFY(page.contains("JANGAN DIKEMBALIKAN DULU"));
    }
};

// No widget or screen is needed, so the application object has no GUI.
QTEST_GUILESS_MAIN(TestMultipaymentRows)
#include "tst_multipaymentRows.moc"
