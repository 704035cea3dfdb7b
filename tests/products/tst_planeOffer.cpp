// The plane offer and search below the screen: offer texts read into records (one leg, two,
// short or ending in "|"), the travel-time and transit texts, the booking summary page to the
// byte, the search payload and the fields 120 of the polls, the base request, and the polling's
// rules against scripted answers.

#include "fakePorts.h"

#include "products/planeOffer.h"
#include "products/planeSearch.h"

#include "host/classIsoZUV.h"

#include <QTest>

namespace
{

// A one-leg offer: the pieces as the host sends them, some changed.
QByteArray leg(QMap<int, QByteArray> changes = {})
{
    // A leg has 17 pieces, numbered from 0. The ones changed most in the tests are 0 and 1 for the
    // airports, 5 for the direction, 10 and 11 for the times, 13 and 14 for the transit, 15 for
    // the price and 16 for the admin fee.
    QByteArrayList pieces{"CGK", "DPS", "1", "7", "GA1", "0", "x6", "GA-402", "x8", "Garuda",
                          "2024-03-18 06:00", "2024-03-18 08:55", "Y1", "0", "0", "1260000",
                          "10000"};
    // Pieces can be replaced but not added: a key has to lie between 0 and 16, because the list is
    // indexed directly.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        pieces[it.key()] = it.value();
    // No bar follows the last piece. Tests that need a closing bar or a second leg add it
    // themselves.
    return pieces.join('|');
}

// A poll's answer: field 39, the offer, field 120 and field 48 as the host sends them.
HostReply answer(const QByteArray &Code, const QByteArray &Offer, const QByteArray &Field120,
                 const QByteArray &Field48 = "3073210NEXT")
{
    QMap<int, QByteArray> fields{{3, "370000"}, {39, Code}, {48, Field48}};
    // An empty offer leaves field 62 out altogether, whereas one of blanks is sent as it is. The
    // polling rows use both, since a blank offer ends the search and a missing one need not.
    if (!Offer.isEmpty())
        fields[62] = Offer;
    if (!Field120.isEmpty())
        fields[120] = Field120;
    return {fake::answer("0210", fields)};
}

HostReply nothing()
{
    // No bytes and a timeout: to the search this is a failed poll, unlike a refused exchange,
    // which it does not count.
    return {{}, ExchangeFailure::TimedOut};
}

// What one whole search did, gathered so that each rule can be checked by its counts, its messages
// and the fields it sent back.
struct PollRun {
    int requests = 0;
    int offers = 0;
    QByteArrayList messages;
    QByteArrayList sent120;
    QByteArrayList sent48;
    bool closingTexts = true;
};

// The search polled until it ends, as the screen runs it.
PollRun poll(const QList<HostReply> &Replies, const QByteArray &Airline = "00")
{
    fake::Ports ports;
    ports.replies = Replies;
    TPlaneSearch search("TEMPLATE", Airline);
    PollRun run;
    while (search.running() && run.requests < 100) {
        // planePoll builds its request from the current state of the search, and take then moves
        // that state on. Without take the next poll would repeat the same request.
        const TStepResult result = planePoll(ports, search);
        const TPlaneTurn turn = search.take(result);
        // A turn can bring an offer, a message, both or neither, so the two are gathered
        // independently.
        if (turn.offer)
            ++run.offers;
        if (!turn.message.isEmpty())
            run.messages.append(turn.message);
    }
    run.requests = int(ports.payments.size());
    // Read from the recorded exchanges and not from the search, so these lists hold what was
    // really handed to the ports, poll by poll.
    for (const fake::Exchange &e : ports.payments) {
        run.sent120.append(e.fields.data120);
        run.sent48.append(e.fields.data48);
    }
    run.closingTexts = search.closingTexts();
    return run;
}

} // namespace

// Needed for the column of scripted replies: once HostReply is declared, Qt can store a QList of
// it as well.
Q_DECLARE_METATYPE(HostReply)

class TestPlaneOffer : public QObject
{
    Q_OBJECT

private slots:
    void airportTable()
    {
        const QList<TAirport> &airports = planeAirports();
        QCOMPARE(airports.size(), 240);
        // The count marks a border inside the one table: JOG is the last airport before it and FUK
        // the first after it. Inserting an airport before the border means raising the count.
        QCOMPARE(airports.at(OfferedAirportCount - 1).code, QByteArray("JOG"));
        QCOMPARE(airports.at(OfferedAirportCount).code, QByteArray("FUK"));
        QCOMPARE(airports.last().code, QByteArray("VII"));
        // The code ABU stands twice in the table, for Atambua and for Abu Dhabi. The lookup by
        // code gives the first, so the order of the two entries matters.
        QCOMPARE(airportName("ABU"), QByteArray("Atambua"));
        QCOMPARE(airportName("KIX"), QByteArray("Osaka - Kansai"));
        QCOMPARE(airportName("SIN"), QByteArray("Singapore"));
        // An unknown code is shown as itself rather than as an empty name.
        QCOMPARE(airportName("XXX"), QByteArray("XXX"));
        QCOMPARE(planeAirlines().size(), 6);
        QCOMPARE(planeAirlines().at(3).code, QByteArray("JT"));
        QCOMPARE(planeAirlines().at(3).name, QByteArray("Lion Air"));
    }

    // The lists of codes and names stand side by side: one index, one airport or airline.
    void codeAndNameLists()
    {
        QCOMPARE(AirportCodes().size(), 240);
        QCOMPARE(AirportNames().size(), AirportCodes().size());
        // The first ABU in the codes must meet Atambua in the names and the last one Abu Dhabi.
        // This would reveal lists that have slipped against each other even with equal sizes.
        QCOMPARE(AirportCodes().indexOf("ABU"), AirportNames().indexOf("Atambua"));
        QCOMPARE(AirportCodes().lastIndexOf("ABU"), AirportNames().indexOf("Abu Dhabi"));
        QCOMPARE(AirportCodes().at(OfferedAirportCount), QByteArray("FUK"));
        QCOMPARE(AirlineCodes().size(), 6);
        QCOMPARE(AirlineNames().size(), 6);
        QCOMPARE(AirlineCodes().at(3), QByteArray("JT"));
        QCOMPARE(AirlineNames().at(3), QByteArray("Lion Air"));
    }

    void parseOffer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("legs");
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<QByteArray>("destination");
        QTest::addColumn<QByteArray>("airline");
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QByteArray>("duration");

        // From 06:00 to 08:55 on the same day is 2 hours and 55 minutes. The two blanks before the
        // days are part of the text.
        QTest::newRow("one leg") << leg() << 1 << QByteArray("Jakarta - Cengkareng")
                                 << QByteArray("Bali,Denpasar") << QByteArray("Garuda")
                                 << QByteArray("1260000") << QByteArray("  0 hari, 2 jam, 55 mnt");
        // A one-leg text ending in "|" has 18 pieces: still one leg.
        QTest::newRow("trailing bar") << leg() + "|" << 1 << QByteArray("Jakarta - Cengkareng")
                                      << QByteArray("Bali,Denpasar") << QByteArray("Garuda")
                                      << QByteArray("1260000")
                                      << QByteArray("  0 hari, 2 jam, 55 mnt");
        // The second leg starts after the bar that follows the 17th piece. The columns describe
        // the first leg only; the origin of the second is checked in parseOffer.
        QTest::newRow("two legs")
            << leg() + "|" + leg({{5, "1"}, {9, "Lion"}}) << 2
            << QByteArray("Jakarta - Cengkareng") << QByteArray("Bali,Denpasar")
            << QByteArray("Garuda") << QByteArray("1260000")
            << QByteArray("  0 hari, 2 jam, 55 mnt");
        // The return leg comes in the outbound orientation.
        QTest::newRow("return leg") << leg({{5, "1"}}) << 1 << QByteArray("Bali,Denpasar")
                                    << QByteArray("Jakarta - Cengkareng") << QByteArray("Garuda")
                                    << QByteArray("1260000")
                                    << QByteArray("  0 hari, 2 jam, 55 mnt");
        QTest::newRow("unknown code") << leg({{0, "ZZZ"}}) << 1 << QByteArray("ZZZ")
                                      << QByteArray("Bali,Denpasar") << QByteArray("Garuda")
                                      << QByteArray("1260000")
                                      << QByteArray("  0 hari, 2 jam, 55 mnt");
        // The parsed name follows the same first-match rule as airportName.
        QTest::newRow("ABU is Atambua") << leg({{1, "ABU"}}) << 1
                                        << QByteArray("Jakarta - Cengkareng")
                                        << QByteArray("Atambua") << QByteArray("Garuda")
                                        << QByteArray("1260000")
                                        << QByteArray("  0 hari, 2 jam, 55 mnt");
        // Missing pieces are empty: nothing is read past the end.
        QTest::newRow("short") << QByteArray("CGK|DPS|1|7|K|0|x|GA-1|x|Garuda") << 1
                               << QByteArray("Jakarta - Cengkareng") << QByteArray("Bali,Denpasar")
                               << QByteArray("Garuda") << QByteArray() << QByteArray("ERROR");
        // A single piece is enough for a row. Without times there is no travel time, so the
        // duration reads ERROR, while the other missing pieces are just empty.
        QTest::newRow("codes only") << QByteArray("CGK") << 1 << QByteArray("Jakarta - Cengkareng")
                                    << QByteArray("") << QByteArray() << QByteArray()
                                    << QByteArray("ERROR");
        // Three pieces after the first leg's bar already make a second row, and they must not
        // disturb what is read for the first.
        QTest::newRow("short second leg") << leg() + "|CGK|DPS|1" << 2
                                          << QByteArray("Jakarta - Cengkareng")
                                          << QByteArray("Bali,Denpasar") << QByteArray("Garuda")
                                          << QByteArray("1260000")
                                          << QByteArray("  0 hari, 2 jam, 55 mnt");
        // Month 13 is no date, so only the duration turns to ERROR; the rest of the row is still
        // usable.
        QTest::newRow("unreadable time") << leg({{11, "2024-13-18 08:55"}}) << 1
                                         << QByteArray("Jakarta - Cengkareng")
                                         << QByteArray("Bali,Denpasar") << QByteArray("Garuda")
                                         << QByteArray("1260000") << QByteArray("ERROR");
    }

    void parseOffer()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, legs);
        const TRows rows = ParseOffer(text);
        // QCOMPARE leaves the test on a mismatch, which keeps the indexing below from reaching
        // past the rows.
        QCOMPARE(rows.size(), legs);
        QTEST(rows[0].OriginName, "origin");
        QTEST(rows[0].DestinationName, "destination");
        QTEST(rows[0].Airline, "airline");
        QTEST(rows[0].Price, "price");
        QTEST(rows[0].Duration, "duration");
        // Each row keeps the text of the whole offer and not just its own leg, so any row can
        // stand for the complete offer later.
        QCOMPARE(rows[0].OfferText, text);
        if (legs == 2) {
            QCOMPARE(rows[1].OfferText, text);
            // A leg with direction "1" is turned round: its origin name comes from the second
            // piece, DPS. The short second leg has no direction and keeps CGK.
            QCOMPARE(rows[1].OriginName, airportName(rows[1].Direction == "1" ? "DPS" : "CGK"));
        }
    }

    void offerFields()
    {
        // The class has three characters here to show that the row keeps "Y1X" while the table
        // cell below shows only "Y1".
        const TRows rows = ParseOffer(leg({{12, "Y1X"}}) + "|" + leg({{5, "1"}, {15, "900000"}}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].PairKey, QByteArray("GA1"));
        QCOMPARE(rows[0].Piece3, QByteArray("7"));
        QCOMPARE(rows[0].Piece6, QByteArray("x6"));
        QCOMPARE(rows[0].FlightNo, QByteArray("GA-402"));
        QCOMPARE(rows[0].Piece8, QByteArray("x8"));
        QCOMPARE(rows[0].Departure, QByteArray("2024-03-18 06:00"));
        QCOMPARE(rows[0].ClassCode, QByteArray("Y1X"));
        QCOMPARE(rows[0].Admin, QByteArray("10000"));
        QCOMPARE(rows[0].PassengerCount, QByteArray("1"));
        QCOMPARE(rows[1].Direction, QByteArray("1"));
        QCOMPARE(rows[1].Price, QByteArray("900000"));
        // Blank text gives no rows at all, unlike "CGK", which gives one.
        QCOMPARE(ParseOffer("   ").size(), 0);
        // The cells are formatted for display while the row keeps the raw pieces: 1234 becomes
        // "1.234" and the price "1.260.000". The last argument decides whether the flight number
        // is put behind the airline.
        const QByteArrayList cells = offerCells(rows[0], "ANSWER", 1234, true);
        QCOMPARE(cells, (QByteArrayList{"1.234", "Garuda [GA-402]", "GA-402", "2024-03-18 06:00",
                                        "2024-03-18 08:55", "  0 hari, 2 jam, 55 mnt", "Y1",
                                        "LANGSUNG", "1.260.000", "ANSWER", rows[0].OfferText,
                                        "GA1"}));
        QCOMPARE(offerCells(rows[0], {}, 1, false).at(PlaneColAirline), QByteArray("Garuda"));
        // Blanks, dashes and the colon are dropped, which leaves year, month, day, hour and minute
        // as twelve digits.
        QCOMPARE(departureDigits(rows[0].Departure), QByteArray("202403180600"));
    }

    void transit_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QByteArray>("text");
        // The kind chooses the wording and the count the number. Kind 1 gives TRANSIT and kind 2
        // MULTIPLE, while kind 0 reads LANGSUNG even with a count of 3.
        QTest::newRow("kind 1, two") << QByteArray("1") << QByteArray("2") << QByteArray("2 TRANSIT");
        QTest::newRow("kind 0") << QByteArray("0") << QByteArray("3") << QByteArray("LANGSUNG");
        QTest::newRow("kind 1, none") << QByteArray("1") << QByteArray("0") << QByteArray("LANGSUNG");
        // Kind 3 has no word of its own, so the bare count is shown.
        QTest::newRow("kind 3, one") << QByteArray("3") << QByteArray("1") << QByteArray("1");
        QTest::newRow("kind 2") << QByteArray("2") << QByteArray("2") << QByteArray("2 MULTIPLE");
        // An empty count is read as zero, which makes kind 1 a direct flight.
        QTest::newRow("empty count") << QByteArray("1") << QByteArray() << QByteArray("LANGSUNG");
        QTest::newRow("grouped") << QByteArray("1") << QByteArray("1000")
                                 << QByteArray("1.000 TRANSIT");
    }

    void transit()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, count);
        QTEST(transitText(kind, count), "text");
        // The same wording is expected through the parser, which proves that kind and count are
        // taken from pieces 13 and 14.
        QTEST(ParseOffer(leg({{13, kind}, {14, count}})).at(0).TransitText, "text");
    }

    void duration_data()
    {
        QTest::addColumn<QByteArray>("departure");
        QTest::addColumn<QByteArray>("arrival");
        QTest::addColumn<QByteArray>("text");
        // The date takes part in the reckoning: 30 minutes to midnight and 1:45 after it make 2
        // hours 15.
        QTest::newRow("over midnight") << QByteArray("2024-03-18 23:30")
                                       << QByteArray("2024-03-19 01:45")
                                       << QByteArray("  0 hari, 2 jam, 15 mnt");
        // The difference is taken without its sign, so swapped times give the same text as the row
        // above.
        QTest::newRow("reversed") << QByteArray("2024-03-19 01:45")
                                  << QByteArray("2024-03-18 23:30")
                                  << QByteArray("  0 hari, 2 jam, 15 mnt");
        // Two days, one hour and five minutes. The parts are not padded, so it says "5 mnt" and
        // not "05 mnt".
        QTest::newRow("days") << QByteArray("2024-03-18 06:00") << QByteArray("2024-03-20 07:05")
                              << QByteArray("  2 hari, 1 jam, 5 mnt");
        QTest::newRow("one digit parts") << QByteArray("2024-3-8 6:00")
                                         << QByteArray("2024-3-8 7:30")
                                         << QByteArray("  0 hari, 1 jam, 30 mnt");
        QTest::newRow("unreadable") << QByteArray("2024-03-18 06:00") << QByteArray("besok")
                                    << QByteArray("ERROR");
        QTest::newRow("empty") << QByteArray() << QByteArray("2024-03-18 06:00")
                               << QByteArray("ERROR");
    }

    void duration()
    {
        QFETCH(QByteArray, departure);
        QFETCH(QByteArray, arrival);
        QTEST(ParseOffer(leg({{10, departure}, {11, arrival}})).at(0).Duration, "text");
    }

    // The page as the booking and payment forms show it, byte for byte.
    void summaryPage()
    {
        const TRows rows = ParseOffer(leg({{15, "1000000"}}) + "|" +
                                      leg({{5, "1"}, {7, "GA-403"}, {15, "900000"},
                                           {10, "2024-03-20 10:00"}, {11, "2024-03-20 10:50"}}));
        // The second argument is 1 for a page that names the directions PERGI and PULANG, the
        // third is the payment code, left empty here. "A|B|" stands for two insured passengers at
        // 25000 each; its closing bar does not count as a third.
        const std::optional<QByteArray> html =
            BookingSummaryHtml(rows, 1, {}, "A|B|", 25000);
        // Must come before the page is read, because dereferencing an empty optional is undefined.
        QVERIFY(html);
        // The prices already contain the admin fee, so it is taken out and listed apart: 1.900.000
        // - 2 x 10.000 = 1.880.000. With 2 x 25.000 for insurance and the 20.000 for admin the
        // total is 1.950.000.
        const QByteArray expected =
            "<table cellspacing=\"0\"><colgroup><col style=\"width:70%\"><col style=\"width:30%\" "
            "/></colgroup>"
            "<thead><tr><td class=\"airlines\">Garuda [GA-402]</td><td class=\"flight_type "
            "text-right\">-= PERGI =-</td></tr></thead><tbody><tr><td "
            "class=\"departure_port\">Jakarta - Cengkareng</td><td class=\"departure_time "
            "text-right\">2024-03-18 06:00</td></tr><tr><td class=\"arrival_port\">Bali,Denpasar"
            "</td><td class=\"arrival_time text-right\">2024-03-18 08:55</td></tr><tr "
            "class=\"last-child highlight\"><td class=\"text-center\" colspan=\"2\">Transit: "
            "LANGSUNG, Waktu Tempuh:   0 hari, 2 jam, 55 mnt</td></tr></tbody>"
            "<thead><tr><td class=\"airlines\">Garuda [GA-403]</td><td class=\"flight_type "
            "text-right\">-= PULANG =-</td></tr></thead><tbody><tr><td "
            "class=\"departure_port\">Bali,Denpasar</td><td class=\"departure_time "
            "text-right\">2024-03-20 10:00</td></tr><tr><td class=\"arrival_port\">Jakarta - "
            "Cengkareng</td><td class=\"arrival_time text-right\">2024-03-20 10:50</td></tr><tr "
            "class=\"last-child highlight\"><td class=\"text-center\" colspan=\"2\">Transit: "
            "LANGSUNG, Waktu Tempuh:   0 hari, 0 jam, 50 mnt</td></tr></tbody>"
            "<tfoot><tr class=\"last-child\"><td class=\"text-right border-top \">JUMLAH HARGA (1 "
            "ORANG) :</td><td class=\"amount subamount text-right\">1.880.000</td></tr>"
            "<tr class=\"last-child\"><td class=\"text-right border-top \">ASURANSI (2 ORANG) "
            ":</td><td class=\"amount subamount text-right\">50.000</td></tr>"
            "<tr class=\"last-child\"><td class=\"text-right\">ADMIN (1 ORANG) :</td><td "
            "class=\"amount subamount text-right\">20.000</td></tr>"
            "<tr class=\"last-child\"><td class=\"text-right\">TOTAL BAYAR :</td><td "
            "class=\"amount text-right\">1.950.000</td></tr></tfoot></table>";
        QCOMPARE(*html, expected);
        const QByteArray page = planePage(*html);
        QVERIFY(page.startsWith("<html><style>*{margin:0;padding:0;}body{background:#eaf1f7;"));
        QVERIFY(page.contains(".subamount{font-size:18px;}</style><body><table"));
        QVERIFY(page.endsWith("</table></body></html>"));
    }

    void summaryVariants()
    {
        // One leg, no admin fee, no insurance: no total row, "&nbsp;" for the flight type.
        const TRows one = ParseOffer(leg({{16, "0"}}));
        // The rate of 25000 has no effect without insured passengers, so no insurance row appears.
        const QByteArray plain = *BookingSummaryHtml(one, 0, {}, {}, 25000);
        QVERIFY(plain.contains("text-right\">&nbsp;</td>"));
        QVERIFY(!plain.contains("TOTAL BAYAR"));
        QVERIFY(!plain.contains("ADMIN ("));
        QVERIFY(!plain.contains("ASURANSI"));
        QVERIFY(!plain.contains("NO. PEMBAYARAN"));
        // With neither fee nor insurance to add, the price row is the last one and takes the place
        // of a total.
        QVERIFY(plain.endsWith("subamount text-right\">1.260.000</td></tr></tfoot></table>"));
        // With a payment code, and host texts escaped.
        const TRows hostile = ParseOffer(leg({{9, "<b>Air</b>"}, {7, "A&B"}, {10, "\"x\""}}));
        // Airline, flight number, departure and payment code all carry markup characters, so each
        // way from outside text into the page is covered.
        const QByteArray escaped = *BookingSummaryHtml(hostile, 0, "<12>", {}, 0);
        QVERIFY(escaped.contains("<h1>NO. PEMBAYARAN: &lt;12&gt;</h1>"));
        QVERIFY(escaped.contains("&lt;b&gt;Air&lt;/b&gt; [A&amp;B]"));
        QVERIFY(escaped.contains("&quot;x&quot;"));
        QVERIFY(!escaped.contains("<b>"));
        // A leg's price or admin fee that is no amount builds no page; so does a trailing "|"
        // read as an empty second leg.
        QVERIFY(!BookingSummaryHtml(ParseOffer(leg({{15, "1.2jt"}})), 0, {}, {}, 0));
        // An empty fee is not read as zero: "0" builds a page above, an empty piece does not.
        QVERIFY(!BookingSummaryHtml(ParseOffer(leg({{16, ""}})), 0, {}, {}, 0));
        // A page is built here, because ParseOffer gives one row for a text ending in a bar and no
        // empty second leg is left to refuse.
        QVERIFY(BookingSummaryHtml(ParseOffer(leg() + "|"), 0, {}, {}, 0));
        // No legs, no page; the caller has to check the result before using it.
        QVERIFY(!BookingSummaryHtml({}, 0, {}, {}, 0));
    }

    void searchPayload()
    {
        TPlaneSearchCriteria criteria;
        criteria.origin = "CGK";
        criteria.destination = "DPS";
        criteria.departure = QDate(2024, 3, 18);
        const QByteArray oneWay = planeSearchPayload(criteria);
        // Origin, destination, one digit each for adults, children and infants, then two dates as
        // day, month, year: 6 + 3 + 16 = 25 characters. Without a return date its place is eight
        // zeros, and the untouched criteria mean one adult.
        QCOMPARE(oneWay, QByteArray("CGKDPS1001803202400000000"));
        QCOMPARE(oneWay.size(), 25);
        // The counts are single characters, so each takes exactly one place in the payload.
        criteria.adults = '2';
        criteria.children = '1';
        criteria.infants = '1';
        criteria.back = QDate(2024, 3, 20);
        QCOMPARE(planeSearchPayload(criteria), QByteArray("CGKDPS2111803202420032024"));
        QCOMPARE(firstPoll120("00"), QByteArray("000000000"));
        // A search for one airline puts its code at the fifth and sixth of the nine places; "00"
        // leaves nothing but zeros.
        QCOMPARE(firstPoll120("GA"), QByteArray("0000GA000"));
    }

    void fieldsAfterNothing_data()
    {
        QTest::addColumn<QByteArray>("field120");
        QTest::addColumn<QByteArray>("next");
        // The middle three places are the host's counter. Here they read "0GA", which is no
        // number, so counting starts from 0 and the next value is 001.
        QTest::newRow("first poll, GA") << QByteArray("0000GA000") << QByteArray("000001000");
        QTest::newRow("host's place") << QByteArray("000012000") << QByteArray("000013000");
        QTest::newRow("short") << QByteArray("0000") << QByteArray("000001000");
        // Only the counter is read, 005 becoming 006, and the result is again nine places long
        // whatever the length of the input.
        QTest::newRow("long") << QByteArray("0000050001234") << QByteArray("000006000");
        // After 999 the counter starts again at 000 instead of growing to four digits.
        QTest::newRow("at the top") << QByteArray("000999000") << QByteArray("000000000");
    }

    void fieldsAfterNothing()
    {
        QFETCH(QByteArray, field120);
        QFETCH(QByteArray, next);
        QCOMPARE(next120AfterNothing(field120, "GA"), std::optional<QByteArray>(next));
        // A search over all airlines has no next field after silence, and that is what ends it in
        // the polling rows.
        QVERIFY(!next120AfterNothing(field120, "00"));
    }

    void marker()
    {
        // The marker is the number in places 7 to 9; the counter before it does not matter.
        QCOMPARE(endMarker("000003001"), std::optional<int>(1));
        QCOMPARE(endMarker("000003000"), std::optional<int>(0));
        QCOMPARE(endMarker("000003002"), std::optional<int>(2));
        // Eight places are too few and a letter makes the marker unreadable. Both give no marker,
        // which callers must tell apart from a marker of 0.
        QVERIFY(!endMarker("00000300"));
        QVERIFY(!endMarker("000003A01"));
        QVERIFY(!endMarker(""));
    }

    void baseRequest()
    {
        TPlaneRequestIdentity who{"00", "5111", "MITRA", "KASIR01", "T01", "LKT00001", "SESI",
                                  QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))};
        // The third argument holds extra fields, one per line as number, tab and value. Only 70
        // and 63 are usable here; the others lack a tab, are no number or lie outside the range.
        const QByteArray body =
            BuildPlaneRequest(who, "CGKDPS1001803202400000000",
                              "70\tABC\nnot a line\n999\tbig\nx\ty\n1\tbitmap\n63\tLAST");
        TIsoZUV m;
        QVERIFY(m.Unpack(body));
        QCOMPARE(m.GetBit(0), QByteArray("0200"));
        // Fields 3 and 4 stay empty in the base request; each poll brings its own processing code
        // and amount.
        QCOMPARE(m.GetBit(3), QByteArray());
        QCOMPARE(m.GetBit(4), QByteArray());
        QCOMPARE(m.GetBit(2), QByteArray("00"));
        // The time fields are all cut from the one moment in the identity, 15 March 2024 10:20:30:
        // month to second here, day to minute in field 11, hour to second in field 12, and year
        // with month in field 14.
        QCOMPARE(m.GetBit(7), QByteArray("0315102030"));
        QCOMPARE(m.GetBit(11), QByteArray("151020"));
        QCOMPARE(m.GetBit(12), QByteArray("102030"));
        QCOMPARE(m.GetBit(13), QByteArray("0315"));
        QCOMPARE(m.GetBit(14), QByteArray("2403"));
        QCOMPARE(m.GetBit(15), QByteArray("0315"));
        QCOMPARE(m.GetBit(18), QByteArray("5111"));
        QCOMPARE(m.GetBit(32), QByteArray("MITRA"));
        QCOMPARE(m.GetBit(35), QByteArray("KASIR01"));
        QCOMPARE(m.GetBit(37), QByteArray("000000000000"));
        // Compared by its end, and field 42 trimmed, so that the padding of these two fields does
        // not matter to the test.
        QVERIFY(m.GetBit(41).endsWith("T01"));
        QCOMPARE(m.GetBit(42).trimmed(), QByteArray("LKT00001"));
        // The payload stands behind the seven characters 3073210.
        QCOMPARE(m.GetBit(48), QByteArray("3073210CGKDPS1001803202400000000"));
        QCOMPARE(m.GetBit(61), QByteArray("SESI"));
        QCOMPARE(m.GetBit(92), QByteArray("00"));
        QCOMPARE(m.GetBit(127), QByteArray("002"));
        // Of the extra lines only "number, tab, value" with a number from 2 to 128 counts.
        QCOMPARE(m.GetBit(70), QByteArray("ABC"));
        QCOMPARE(m.GetBit(63), QByteArray("LAST"));
        // The extra lines may be left out, and a payload of another length is still built into a
        // request.
        QVERIFY(BuildPlaneRequest(who, "X").size() > 0);
    }

    // The polling against scripted answers: what ends it, what goes on, what it sends back.
    void polling_data()
    {
        QTest::addColumn<QList<HostReply>>("replies");
        QTest::addColumn<QByteArray>("airline");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("offers");
        QTest::addColumn<QByteArrayList>("messages");
        QTest::addColumn<bool>("closing");

        const QByteArray o = leg();
        // Marker 1 in the third answer ends the search, and the offer that came with it still
        // counts. The fourth reply is there to be left over: asking for it would raise the count
        // to 4.
        QTest::newRow("end marker")
            << QList<HostReply>{answer("00", o, "000001000"), answer("00", o, "000002000"),
                                answer("00", o, "000003001"), answer("00", o, "000004000")}
            << QByteArray("00") << 3 << 3 << QByteArrayList() << true;
        // Any marker other than 0 is not needed to be 1: 2 ends the search as well, here after the
        // first poll.
        QTest::newRow("marker 002")
            << QList<HostReply>{answer("00", o, "000001002"), answer("00", o, "000002000")}
            << QByteArray("00") << 1 << 1 << QByteArrayList() << true;
        // Code 00 with a blank offer ends the search quietly, although the marker is 0 and a
        // further reply waits.
        QTest::newRow("blank offer")
            << QList<HostReply>{answer("00", o, "000001000"), answer("00", "   ", "000001000"),
                                answer("00", o, "000002000")}
            << QByteArray("00") << 2 << 1 << QByteArrayList() << true;
        // Codes 23, 29 and 06 bring no offer and no message; the search simply asks again.
        QTest::newRow("23 goes on")
            << QList<HostReply>{answer("23", {}, "000000000"), answer("29", {}, "000000000"),
                                answer("06", {}, "000000000"), answer("00", o, "000001001")}
            << QByteArray("00") << 4 << 1 << QByteArrayList() << true;
        // Seventy replies are more than the limit allows, so it is the limit and not a lack of
        // replies that stops the search.
        QList<HostReply> waiting;
        for (int i = 0; i < 70; ++i)
            waiting.append(answer("23", {}, "000000000"));
        QTest::newRow("at most 61 requests")
            << waiting << QByteArray("00") << 61 << 0 << QByteArrayList() << true;
        // A refusal in the first poll ends the search and shows the host's own text from field 62,
        // trimmed.
        QTest::newRow("refusal in poll 1")
            << QList<HostReply>{answer("05", "RUTE TIDAK ADA ", "000000000"),
                                answer("00", o, "000001001")}
            << QByteArray("00") << 1 << 0 << QByteArrayList{"RUTE TIDAK ADA"} << true;
        // Without a text from the host the general failure text takes its place, so the user is
        // not left without a message.
        QTest::newRow("refusal without text")
            << QList<HostReply>{answer("05", {}, "000000000")} << QByteArray("00") << 1 << 0
            << QByteArrayList{PlaneFailedText} << true;
        // Once offers have come, the same code 05 neither ends the search nor shows its text: 6
        // requests, 5 of them with offers.
        QTest::newRow("refusal in poll 5")
            << QList<HostReply>{answer("00", o, "000001000"), answer("00", o, "000002000"),
                                answer("00", o, "000003000"), answer("00", o, "000004000"),
                                answer("05", "RUTE TIDAK ADA", "000004000"),
                                answer("00", o, "000005001")}
            << QByteArray("00") << 6 << 5 << QByteArrayList() << true;
        // Code 28 ends the search like a refusal but also switches off the closing texts.
        QTest::newRow("28 in poll 1")
            << QList<HostReply>{answer("28", "TUTUP", "000000000")} << QByteArray("00") << 1 << 0
            << QByteArrayList{"TUTUP"} << false;
        // Later in the search 28 still ends it and switches off the closing texts, but no message
        // is given.
        QTest::newRow("28 later")
            << QList<HostReply>{answer("00", o, "000001000"), answer("28", {}, "000001001")}
            << QByteArray("00") << 2 << 1 << QByteArrayList() << false;
        // Over all airlines a single silence ends the search, since there is no field 120 to go on
        // with.
        QTest::newRow("nothing, all airlines")
            << QList<HostReply>{nothing(), answer("00", o, "000001001")} << QByteArray("00") << 1
            << 0 << QByteArrayList() << true;
        // For one airline three silences in a row are needed: 1 offer + 3 failures = 4 requests,
        // and the fifth reply stays unused.
        QTest::newRow("three failures")
            << QList<HostReply>{answer("00", o, "000001000"), nothing(), nothing(), nothing(),
                                answer("00", o, "000002001")}
            << QByteArray("GA") << 4 << 1 << QByteArrayList() << true;
        // Four silences in all, but never three in a row, because the offer between them sets the
        // count back to 0.
        QTest::newRow("an offer resets the failures")
            << QList<HostReply>{nothing(), nothing(), answer("00", o, "000001000"), nothing(),
                                nothing(), answer("00", o, "000002001")}
            << QByteArray("GA") << 6 << 2 << QByteArrayList() << true;
        // A field 120 too short to hold a marker does not stop the search by itself: the offer is
        // counted and further requests follow.
        QTest::newRow("short field 120 in poll 1")
            << QList<HostReply>{answer("00", o, "0001"), answer("23", {}, "0001"),
                                answer("23", {}, "")}
            << QByteArray("00") << 3 << 1 << QByteArrayList{PlaneFailedText} << true;
        // An unreadable marker in a later poll is taken as "not finished", so the third answer is
        // still fetched.
        QTest::newRow("no digits at 7-9")
            << QList<HostReply>{answer("00", o, "000001000"), answer("00", o, "00000200X"),
                                answer("00", o, "000003001")}
            << QByteArray("00") << 3 << 3 << QByteArrayList() << true;
        // The first 30 bytes do not make a readable message, and the outcome is the same as for
        // silence: one request, no offer, no message.
        QTest::newRow("cut answer")
            << QList<HostReply>{HostReply{answer("00", o, "000001001").answer.left(30)}}
            << QByteArray("00") << 1 << 0 << QByteArrayList() << true;
    }

    void polling()
    {
        QFETCH(QList<HostReply>, replies);
        QFETCH(QByteArray, airline);
        // The whole search runs once per row, and the four checks below look at that single run.
        const PollRun run = poll(replies, airline);
        QTEST(run.requests, "requests");
        QTEST(run.offers, "offers");
        QTEST(run.messages, "messages");
        QTEST(run.closingTexts, "closing");
    }

    // What each poll sends back: the last answer's fields 48 and 120; after nothing, field 120
    // moved on for one airline.
    void fieldsSentBack()
    {
        const QByteArray o = leg();
        // The five replies mix silence and answers, so that both sources of the next field 120
        // occur: the host's value after an answer and the raised counter after silence.
        const PollRun run = poll({nothing(), answer("00", o, "000005000", "3073210A"),
                                  answer("23", {}, "000005000", "3073210B"), nothing(),
                                  answer("00", o, "000007001", "3073210C")},
                                 "GA");
        QCOMPARE(run.requests, 5);
        // Silence moves 0000GA000 to 000001000; the host then sets 000005000, which the waiting
        // answer 23 repeats, and the last silence raises it to 000006000.
        QCOMPARE(run.sent120, (QByteArrayList{"0000GA000", "000001000", "000005000", "000005000",
                                              "000006000"}));
        // Field 48 is empty until the host has sent one. Silence leaves it alone, so 3073210B goes
        // out twice, and even answer 23 renews it.
        QCOMPARE(run.sent48,
                 (QByteArrayList{"", "", "3073210A", "3073210B", "3073210B"}));

        fake::Ports ports;
        ports.replies = {answer("00", o, "000001000"), answer("00", o, "000002001")};
        TPlaneSearch search("TEMPLATE", "00");
        // The poll is the argument, so it is sent before take changes the search. The second call
        // therefore already works with the first answer's fields.
        search.take(planePoll(ports, search));
        search.take(planePoll(ports, search));
        // Checked before the exchanges are indexed, since a missing second request would make
        // payments[1] invalid.
        QCOMPARE(ports.payments.size(), 2);
        QCOMPARE(ports.payments[0].templ, QByteArray("TEMPLATE"));
        QCOMPARE(ports.payments[0].fields.amount, QByteArray("0"));
        QCOMPARE(ports.payments[0].fields.processingCode, QByteArray("370000"));
        QVERIFY(ports.payments[0].fields.data46.isEmpty());
        // The accepted answer is the next template.
        QCOMPARE(ports.payments[1].templ, answer("00", o, "000001000").answer.mid(2));
    }

    // A poll the exchange lock refused counts nothing and is asked again.
    void lockedExchangeWaits()
    {
        TPlaneSearch search("T", "GA");
        TStepResult refused;
        // Refused means that the exchange did not take place, unlike TimedOut, which counts as a
        // failure.
        refused.answer = THostAnswer({}, ExchangeFailure::Refused);
        // Five refusals are more than the three failures that end a search for one airline, so a
        // refusal counted by mistake would stop the search here.
        for (int i = 0; i < 5; ++i)
            QVERIFY(search.take(refused).wait);
        QCOMPARE(search.polls(), 0);
        QCOMPARE(search.failures(), 0);
        // The counter was not moved on either, so the next attempt sends exactly the first poll
        // again.
        QCOMPARE(search.data120(), QByteArray("0000GA000"));
        QVERIFY(search.running());
        // The search can also be ended from outside, without any answer having come.
        search.stop();
        QVERIFY(!search.running());
    }
};

QTEST_GUILESS_MAIN(TestPlaneOffer)
#include "tst_planeOffer.moc"
