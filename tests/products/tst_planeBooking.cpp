// The plane booking below the form: the age windows at the departure to the day, the infant's
// accompanying adult, the booking's lines, the request built on the offer's answer and the code
// of an accepted booking; and for its payment the passengers of the inquiry's answer, their
// table, the amount due and the steps' requests.

#include "fakePorts.h"

#include "products/planeBooking.h"
#include "products/planePayment.h"

#include "host/classIsoZUV.h"

#include <QTest>

namespace
{

// A fixed departure keeps the age rows independent of the day the tests run. The birth dates below
// are chosen around the 18th of a month to hit the borders exactly, so moving this date means
// moving them all.
const QDate Departure(2024, 3, 18);

} // namespace

class TestPlaneBooking : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin three windows that join without a gap: infants from 3 months to under 24
    // months, children from 24 months to under 12 years, adults from 12 years on. The lower border
    // belongs to the window, the upper one to the next kind.
    void ageWindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("accepted");
        // The kinds travel as int, so that the column needs no meta type of its own; ageWindows
        // turns them back.
        const int infant = int(PlanePassengerKind::Infant);
        const int child = int(PlanePassengerKind::Child);
        const int adult = int(PlanePassengerKind::Adult);
        // Born on 18 December 2023, the infant completes 3 months on the day of departure, and
        // that day counts. Born one day later, it is refused.
        QTest::newRow("infant of exactly 3 months") << infant << QDate(2023, 12, 18) << true;
        QTest::newRow("infant a day short of 3 months") << infant << QDate(2023, 12, 19) << false;
        QTest::newRow("infant of 23 months") << infant << QDate(2022, 4, 18) << true;
        QTest::newRow("infant of exactly 24 months") << infant << QDate(2022, 3, 18) << false;
        // A day short of 24 months is still an infant: no birth date falls between two kinds.
        QTest::newRow("infant a day short of 24 months") << infant << QDate(2022, 3, 19) << true;
        // The same birth date as in the infant row above with the opposite result, so the two
        // kinds cannot both accept it.
        QTest::newRow("child a day short of 24 months") << child << QDate(2022, 3, 19) << false;
        QTest::newRow("child a day short of 12 years") << child << QDate(2012, 3, 19) << true;
        QTest::newRow("child of exactly 24 months") << child << QDate(2022, 3, 18) << true;
        QTest::newRow("child of 23 months") << child << QDate(2022, 4, 18) << false;
        // Exactly 12 years is too old for a child and old enough for an adult; the adult rows
        // below use the same two dates around the border.
        QTest::newRow("child of exactly 12 years") << child << QDate(2012, 3, 18) << false;
        QTest::newRow("child of 11 years") << child << QDate(2013, 3, 18) << true;
        QTest::newRow("adult of exactly 12 years") << adult << QDate(2012, 3, 18) << true;
        QTest::newRow("adult a day short of 12") << adult << QDate(2012, 3, 19) << false;
        // A null date must be refused explicitly, whatever the kind's limits are. An adult is used
        // because that window has no upper limit.
        QTest::newRow("no date") << adult << QDate() << false;
    }

    void ageWindows()
    {
        QFETCH(int, kind);
        QFETCH(QDate, birth);
        QTEST(ageAccepted(PlanePassengerKind(kind), birth, Departure), "accepted");
    }

    void ageTexts()
    {
        QCOMPARE(ageRefusalText(PlanePassengerKind::Infant),
                 QByteArray("MAAF, KATEGORI BAYI JIKA MASIH BERUMUR 3BLN - 23BLN SAAT KEBERANGKATAN"));
        QCOMPARE(ageRefusalText(PlanePassengerKind::Child),
                 QByteArray("MAAF, KATEGORI ANAK UNTUK UMUR 2THN - 12THN SAAT KEBERANGKATAN"));
        QCOMPARE(ageRefusalText(PlanePassengerKind::Adult),
                 QByteArray("MAAF, KATEGORI DEWASA JIKA SUDAH 12THN LEBIH SAAT KEBERANGKATAN"));
    }

    // The number is cleaned first and then checked against 1 to the count of adults. Dots and
    // outer blanks go, other characters stay, and a number with nothing left becomes "0", which
    // lies outside the range.
    void infantParent_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<int>("adults");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("1. with one adult") << QByteArray("1.") << 1 << QByteArray("1") << QByteArray();
        // The allowed range in the text follows the count of adults: "(1)" for one, "(1-2)" for
        // two.
        QTest::newRow("2 with one adult") << QByteArray("2") << 1 << QByteArray("2")
                                          << QByteArray("SILAHKAN ISI NOMOR URUT ORANG TUA/WALI BAYI (1)");
        QTest::newRow("3 with two adults") << QByteArray("3") << 2 << QByteArray("3")
                                           << QByteArray("SILAHKAN ISI NOMOR URUT ORANG TUA/WALI BAYI (1-2)");
        QTest::newRow("2 with two adults") << QByteArray(" 2 ") << 2 << QByteArray("2") << QByteArray();
        QTest::newRow("1- is no number") << QByteArray("1-") << 1 << QByteArray("1-")
                                         << QByteArray("SILAHKAN ISI NOMOR URUT ORANG TUA/WALI BAYI (1)");
        QTest::newRow("empty") << QByteArray("..") << 1 << QByteArray("0")
                               << QByteArray("SILAHKAN ISI NOMOR URUT ORANG TUA/WALI BAYI (1)");
        // Without an adult no number can be right, so the refusal names the missing adult and not
        // a range, even for a well-formed "1".
        QTest::newRow("no adult") << QByteArray("1") << 0 << QByteArray("1")
                                  << QByteArray("1 BAYI HARUS MEMILIKI 1 PENDAMPING DEWASA");
    }

    void infantParent()
    {
        QFETCH(QByteArray, number);
        QFETCH(int, adults);
        QFETCH(QByteArray, refusal);
        // The call changes number in place, so it has to come before the comparison with the
        // cleaned column.
        const std::optional<QByteArray> text = infantParentRefusal(number, adults);
        QTEST(number, "cleaned");
        // No refusal and an empty refusal look the same here; rows that expect acceptance leave
        // the column empty.
        QCOMPARE(text.value_or(QByteArray()), refusal);
    }

    void lines()
    {
        // The first field tells the kind: D for an adult, A for a child, B for an infant. The
        // birth date is written day, month, year, so 1 May 1990 becomes 01051990.
        QCOMPARE(passengerLine(PlanePassengerKind::Adult, "MR", "BUDI SANTOSO", "3201", QDate(1990, 5, 1),
                               "0811"),
                 QByteArray("D|MR|BUDI SANTOSO|3201|01051990|0811"));
        // The phone number is passed but not written for a child; the closing bar stays, so the
        // line keeps six fields. The blank after the name is kept as well.
        QCOMPARE(passengerLine(PlanePassengerKind::Child, "MISS", "ANI ", "NIS1", QDate(2015, 1, 2), "0811"),
                 QByteArray("A|MISS|ANI |NIS1|02012015|"));
        QCOMPARE(passengerLine(PlanePassengerKind::Infant, "INF", "BAYU", "1", QDate(2023, 8, 9), {}),
                 QByteArray("B|INF|BAYU|1|09082023|"));
        // The orderer's line carries no kind letter and ends in the count, here 3.
        QCOMPARE(ordererLine("MRS", "SITI", "siti@contoh.id", "0812", QDate(1994, 3, 15), 3),
                 QByteArray("MRS|SITI|siti@contoh.id|0812|15031994|3"));
    }

    void request()
    {
        // The quotation mark inside the airline's name is there on purpose: the request has to
        // drop it from field 62.
        const QByteArray offer = "CGK|DPS|1|1|GA1|0|0|GA-402|GA|Gar\"uda|2024-03-18 06:00|"
                                 "2024-03-18 08:55|Y|0|0|1260000|10000";
        // The first two bytes of the fake answer are cut off before it serves as the base of the
        // request, as the search does with its next template.
        const QByteArray answer = fake::answer("0210", {{3, "370000"}, {39, "00"}, {48, "3073210ABC"},
                                                        {62, offer}, {92, "01"}, {120, "000001"}})
                                      .mid(2);
        // The request is the offer's answer with some fields replaced: the type turns from 0210 to
        // 0200, and fields 62, 92 and 120 are rewritten. Fields 39 and 48 go back as they came.
        const QByteArray body = planeBookingRequest(answer, {"MR|SITI|s@x|0812|15031994|1",
                                                             "D|MR|SI\"TI|3201|15031994|0812"});
        TIsoZUV m;
        QVERIFY(m.Unpack(body));
        QCOMPARE(m.GetBit(0), QByteArray("0200"));
        // The offer and the lines are joined by "#", and quotation marks are removed from the
        // passengers' lines as well: SI"TI is sent as SITI.
        QCOMPARE(m.GetBit(62), ReplaceAllQuotes(offer) + "#MR|SITI|s@x|0812|15031994|1#D|MR|SITI|3201|15031994|0812");
        QCOMPARE(m.GetBit(92), QByteArray("00"));
        // The answer's "000001" is kept and "002" is put after it.
        QCOMPARE(m.GetBit(120), QByteArray("000001002"));
        QCOMPARE(m.GetBit(48), QByteArray("3073210ABC"));
        QCOMPARE(m.GetBit(39), QByteArray("00"));

        // For a round trip field 62 becomes the two offers joined by "|", the same form ParseOffer
        // reads as two legs, and field 48 stays.
        const QByteArray both = roundTripOfferAnswer(answer, "OUT", "BACK");
        TIsoZUV r;
        QVERIFY(r.Unpack(both));
        QCOMPARE(r.GetBit(0), QByteArray("0200"));
        QCOMPARE(r.GetBit(62), QByteArray("OUT|BACK"));
        QCOMPARE(r.GetBit(48), QByteArray("3073210ABC"));
    }

    void bookingCode_data()
    {
        QTest::addColumn<QByteArray>("field48");
        QTest::addColumn<QByteArray>("code");
        // The code is the last 15 characters, whatever stands before them: 7 + 6 + 15 here. Fewer
        // than 15 characters, or 15 blanks, mean there is no code.
        QTest::newRow("code of 15") << QByteArray("3073210CGKDPSPNR000000000001") << QByteArray("PNR000000000001");
        QTest::newRow("exactly 15") << QByteArray("PNR000000000001") << QByteArray("PNR000000000001");
        QTest::newRow("short") << QByteArray("PNR0001") << QByteArray();
        QTest::newRow("blank") << QByteArray("3073210") + QByteArray(15, ' ') << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void bookingCode()
    {
        QFETCH(QByteArray, field48);
        QTEST(planeBookingCode(field48).value_or(QByteArray()), "code");
    }

    void passengers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArrayList>>("wanted");
        // "#" separates the records and "|" the fields. The bar at the end of the second record
        // leaves its fifth field empty but present.
        QTest::newRow("two whole records")
            << QByteArray("1|0|MR|BUDI|3201#2|2|INF|BAYU|")
            << QList<QByteArrayList>{{"1", "0", "MR", "BUDI", "3201"}, {"2", "2", "INF", "BAYU", ""}};
        QTest::newRow("a short record: the missing fields empty")
            << QByteArray("1|0|MR") << QList<QByteArrayList>{{"1", "0", "MR", "", ""}};
        QTest::newRow("a record without a separator") << QByteArray("ANI")
                                                     << QList<QByteArrayList>{{"ANI", "", "", "", ""}};
        QTest::newRow("empty parts are no passengers")
            << QByteArray("#1|1|MSTR|ANI|NIS7##") << QList<QByteArrayList>{{"1", "1", "MSTR", "ANI", "NIS7"}};
        // Fields beyond the fifth are dropped without rejecting the record.
        QTest::newRow("more fields than five") << QByteArray("1|0|MR|BUDI|3201|X|Y")
                                               << QList<QByteArrayList>{{"1", "0", "MR", "BUDI", "3201"}};
        QTest::newRow("nothing") << QByteArray() << QList<QByteArrayList>{};
    }
    void passengers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArrayList>, wanted);
        QList<QByteArrayList> got;
        // Each passenger is flattened into a list of five fields, which pins both the order of the
        // fields and the filling of missing ones.
        for (const TPenumpang &p : ParsePassengers(text))
            got.append({p.PaxNo, p.PaxKind, p.PaxTitle, p.PaxName, p.PaxId});
        QCOMPARE(got, wanted);
    }

    void passengerTable()
    {
        // The first record carries characters that mean something in HTML; the second stops after
        // the title, to show a row without name and number.
        const QByteArray html =
            passengerTableHtml(ParsePassengers("1|0|MR|BUDI <b>S</b>|32&01#2|1|MSTR"));
        QVERIFY(html.startsWith("<table cellspacing=\"0\"><colgroup><col style=\"width:1%\">"));
        QVERIFY(html.contains("<tr><td class=\"text-center\" colspan=\"5\">.: DAFTAR PENUMPANG :.</td></tr>"));
        // Host texts never become markup.
        QVERIFY(html.contains("<tr class=\"last-child\"><td style=\"border-right:1px solid #666;\">1.</td>"
                              "<td>MR BUDI &lt;b&gt;S&lt;/b&gt;</td><td>32&amp;01&nbsp;</td></tr>"));
        QVERIFY(!html.contains("<b>"));
        // The short record's row shows what it has.
        QVERIFY(html.contains("2.</td><td>MSTR </td><td>&nbsp;</td></tr></tbody></table>"));
    }

    void bill()
    {
        // The text up to the first "#" is the offer and the rest are the passengers, so the bars
        // inside the offer must not make a passenger of it. Without a "#" there are none.
        const TPlaneBill bill = planeBill("CGK|DPS|1#1|0|MR|BUDI|3201#2|0|MRS|SITI|3202");
        QCOMPARE(bill.offer, QByteArray("CGK|DPS|1"));
        QCOMPARE(bill.passengers.size(), 2);
        QCOMPARE(bill.passengers[1].PaxName, QByteArray("SITI"));
        QCOMPARE(planeBill("CGK|DPS|1").passengers.size(), 0);
    }

    void total_data()
    {
        QTest::addColumn<QByteArray>("field4");
        QTest::addColumn<qint64>("premiums");
        QTest::addColumn<QByteArray>("total");
        // The premiums are already summed, 2 x 25.000 = 50000, and are added to field 4: 1500000 +
        // 50000 = 1550000, without leading zeros.
        QTest::newRow("two insured at 25.000") << QByteArray("000001500000") << qint64(50000)
                                               << QByteArray("1550000");
        QTest::newRow("none insured") << QByteArray("000000900000") << qint64(0) << QByteArray("900000");
        // The second character is the letter O. An unreadable amount gives no total at all, so the
        // premium of 10000 is never shown as if it were the whole price.
        QTest::newRow("no amount") << QByteArray("9O0000") << qint64(10000) << QByteArray();
        QTest::newRow("empty") << QByteArray() << qint64(10000) << QByteArray();
    }
    void total()
    {
        QFETCH(QByteArray, field4);
        QFETCH(qint64, premiums);
        QTEST(planeTotal(field4, premiums), "total");
    }

    void retryable()
    {
        // QVERIFY2 prints the code that failed, which a plain QVERIFY in a loop would not tell.
        // The second loop also pins that "00" and an empty code do not lead to a retry.
        for (const char *code : {"07", "13", "18", "19", "26", "58", "61", "73", "88"})
            QVERIFY2(planePaymentRetryable(code), code);
        for (const char *code : {"00", "05", "14", "51", ""})
            QVERIFY2(!planePaymentRetryable(code), code);
    }

    // The inquiry and the cancellation go on the given answer with their own fields and lines.
    void steps()
    {
        fake::Ports ports;
        // The replies are used up in order: the first accepts the inquiry, the empty second leaves
        // the cancellation without an answer. Swapping the two calls below would break both
        // checks.
        ports.replies = {{fake::answer("0210", {{39, "00"}})}, {}};
        const QByteArray templ = "TEMPLATE";
        QVERIFY(planePaymentInquiry(ports, templ, "PNR000000000001").accepted());
        QVERIFY(planeCancellation(ports, templ, "PNR000000000001").noAnswer());
        QCOMPARE(ports.payments.size(), 2);
        // The 15 characters of the booking code are padded to 20 and "00" follows, after the seven
        // characters 3073210.
        const QByteArray field48 = "3073210PNR000000000001     00";
        for (const fake::Exchange &e : ports.payments) {
            // Both steps go on the template given to them, so the cancellation does not build on
            // the inquiry's answer.
            QCOMPARE(e.templ, templ);
            QCOMPARE(e.fields.data48, field48);
            QCOMPARE(e.fields.amount, QByteArray("0"));
            QVERIFY(e.fields.data46.isEmpty());
        }
        QCOMPARE(ports.payments[0].fields.processingCode, QByteArray("380000"));
        QVERIFY(ports.payments[0].fields.data120.isEmpty());
        QCOMPARE(ports.payments[1].fields.processingCode, QByteArray("370000"));
        QCOMPARE(ports.payments[1].fields.data120, QByteArray("000999999"));
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments. The product code in the log has six characters, one fewer than the start of
        // field 48.
        QCOMPARE(ports.log, (QByteArrayList{"Inquiry id.PNR000000000001 pc.307321",
                                            "Cancel id.PNR000000000001 pc.307321"}));
    }

private:
    // The text is taken by value because replace changes it in place; the caller's offer stays as
    // it is. As this is no slot, QTest does not run it.
    static QByteArray ReplaceAllQuotes(QByteArray Text) { return Text.replace('"', ""); }
};

QTEST_GUILESS_MAIN(TestPlaneBooking)
#include "tst_planeBooking.moc"
