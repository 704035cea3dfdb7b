// The train search without widgets: the checks of a search and its field 120, the schedule file
// cut into trains and offers, travel times, the return-time check, the station list and the
// booking record's reset.

#include "travel/trainSchedule.h"
#include "travel/trainStations.h"
#include "travel/uKeretaApi.h"

#include "platform/uProgramClock.h"

#include <QTest>

namespace
{

// The travel date of nearly all the rows. Offers and expected texts below spell it out as
// 20240316, and "next day" as 20240317, so changing it here means changing those literals too.
const QDate Travel(2024, 3, 16);

// An offer of 63 characters.
QByteArray offer(const QByteArray &head, const QByteArray &key = "KA-20240316-GMRBD-021-E-A")
{
    // leftJustified pads but does not cut: a key of up to 30 characters gives the fixed width, a
    // longer one would make the offer longer. The head is 33 characters and the key field 30,
    // which makes 63.
    return head + key.leftJustified(30, ' ');
}

// Read by position: class E, subclass A, seats 025, adult fare 150000, infant fare 075000,
// departure 0800, arrival 1100, arrival date 20240316. The other offers have the same layout, and
// scheduleFile tells them apart by their class letter.
const QByteArray OfferE = offer("EA025150000075000080011002024031"
                                "6");
const QByteArray OfferB = offer("BB015110000055000133016452024031"
                                "6");
// The seat field is 000, so this is the sold-out offer that offerPositions expects full() to
// report. In the file tests it still has to appear in its train: a full offer is listed, not
// dropped.
const QByteArray OfferK = offer("KC000080000040000080011002024031"
                                "6");
// X is none of the three letters that classText turns into a word. The parser must keep such an
// offer all the same.
const QByteArray OfferX = offer("XZ003099000000000080011002024031"
                                "6");

// A train header holds the name in 30 columns and then the number. With a three-digit number it is
// 33 characters long, the well-formed case beside which the short and long headers in the rows are
// tested.
QByteArray header(const QByteArray &name, const QByteArray &number)
{
    return name.leftJustified(30, ' ') + number;
}

// "name/number:class letters" per train, trains joined by ";".
QByteArray summary(const QList<TScheduleTrain> &trains)
{
    // Flattens the parsed trains to one line, so that a row can state its whole expectation as
    // text. Two trains give "ARGO PARAHYANGAN/021:E;SERAYU/045:K". A train without offers ends at
    // the colon, and an empty list gives an empty text, so a lost train and a train with no offers
    // look different.
    QByteArrayList parts;
    for (const TScheduleTrain &train : trains) {
        QByteArray letters;
        for (const TTrainOffer &o : train.offers)
            letters += o.classLetter;
        parts.append(train.name + '/' + train.number + ':' + letters);
    }
    return parts.join(';');
}

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot whose
// name ends in _data runs first and fills the table for the slot it is named after, which then
// runs once per row. Renaming one of such a pair without the other breaks the link.
class TestTrainSchedule : public QObject
{
    Q_OBJECT

private slots:
    void searchChecks_data();
    void searchChecks();
    void request120_data();
    void request120();
    void scheduleFile_data();
    void scheduleFile();
    void offerPositions();
    void keyParts();
    void travelTimes_data();
    void travelTimes();
    void returnCheck_data();
    void returnCheck();
    void stations();
    void stationCodes_data();
    void stationCodes();
    void shortTexts();
    void resetTrainBooking();
    void sharedStateResetClearsBooking();
};

void TestTrainSchedule::searchChecks_data()
{
    // The column names and types here must match the QFETCH lines in searchChecks: they are looked
    // up by name when the test runs, so the compiler does not catch a mismatch.
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("returnDays"); // return date - travel date
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("infants");
    QTest::addColumn<QByteArray>("text"); // empty: every check passes
    QTest::addColumn<int>("focus");

    const QString gmr = "GMR-GAMBIR";
    const QString bd = "BD-BANDUNG";
    using F = TSearchRefusal::Focus;
    // The number that opens a row's name is the place of its check in the order of testing. The
    // rows named "before" break two rules at once and pin down which of the two is reported.
    QTest::newRow("1 no departure")
        << "" << bd << 0 << 1 << 0 << QByteArray("STASIUN AWAL BELUM DIPILIH") << int(F::None);
    QTest::newRow("2 no arrival") << gmr << "" << 0 << 1 << 0
                                  << QByteArray("STASIUN AKHIR BELUM DIPILIH") << int(F::None);
    // Both stations are missing, and the departure is the one reported: a search gets a single
    // refusal, not a list.
    QTest::newRow("1 before 2") << ""
                                << "" << 0 << 1 << 0 << QByteArray("STASIUN AWAL BELUM DIPILIH")
                                << int(F::None);
    QTest::newRow("3 same stations")
        << gmr << gmr << 0 << 1 << 0 << QByteArray("STASIUN AWAL DAN AKHIR TIDAK BOLEH SAMA")
        << int(F::None);
    // A return one day before travel is refused. The rows with 0 days show that returning on the
    // travel date itself passes this check.
    QTest::newRow("4 return before travel")
        << gmr << bd << -1 << 1 << 0
        << QByteArray("TANGGAL PERGI TIDAK BOLEH KURANG DARI TANGGAL PULANG") << int(F::None);
    // One adult with three infants would also fail the infant check, but the date refusal comes
    // first.
    QTest::newRow("4 before 5") << gmr << bd << -1 << 1 << 3
                                << QByteArray("TANGGAL PERGI TIDAK BOLEH KURANG DARI TANGGAL "
                                              "PULANG")
                                << int(F::None);
    // Two infants with one adult is one too many. The limit is one infant per adult, and equality
    // is allowed, as the passing row with 4 and 4 shows.
    QTest::newRow("5 infants over adults")
        << gmr << bd << 0 << 1 << 2
        << QByteArray("JUMLAH PENUMPANG BAYI TIDAK BOLEH MELEBIHI PENUMPANG DEWASA")
        << int(F::None);
    QTest::newRow("6 five adults")
        << gmr << bd << 0 << 5 << 0 << QByteArray("JUMLAH PENUMPANG DEWASA MAKSIMAL 4 PENUMPANG")
        << int(F::None);
    // The two texts are compared as typed before either is looked up in the station list. Were the
    // lookup done first, this row would get the "not in the list" text and the focus on the
    // departure instead.
    QTest::newRow("3 before 8: same unlisted text") << "GAMBIR"
                                                    << "GAMBIR" << 0 << 1 << 0
                                                    << QByteArray("STASIUN AWAL DAN AKHIR TIDAK "
                                                                  "BOLEH SAMA")
                                                    << int(F::None);
    // The station name alone is not enough: the text has to be a whole list item such as
    // GMR-GAMBIR. From this check on, the refusal also says which field should get the focus.
    QTest::newRow("8 partial departure") << "GAMBIR" << bd << 0 << 1 << 0
                                         << QByteArray("STASIUN AWAL YANG DIINPUT TIDAK ADA "
                                                       "DALAM DAFTAR")
                                         << int(F::Origin);
    // The lookup is case-sensitive, so the right station in lower case counts as not listed.
    QTest::newRow("8 lower case") << "gmr-gambir" << bd << 0 << 1 << 0
                                  << QByteArray("STASIUN AWAL YANG DIINPUT TIDAK ADA DALAM "
                                                "DAFTAR")
                                  << int(F::Origin);
    QTest::newRow("9 partial arrival") << gmr << "BANDUNG" << 0 << 1 << 0
                                       << QByteArray("STASIUN AKHIR YANG DIINPUT TIDAK ADA DALAM "
                                                     "DAFTAR")
                                       << int(F::Destination);
    // A search without passengers passes these checks: zero infants do not exceed zero adults, and
    // no minimum number of adults is tested.
    QTest::newRow("passes: 0 adults, 0 infants")
        << gmr << bd << 0 << 0 << 0 << QByteArray() << int(F::None);
    QTest::newRow("passes: 4 and 4") << gmr << bd << 0 << 4 << 4 << QByteArray() << int(F::None);
    QTest::newRow("passes: round trip") << gmr << bd << 3 << 2 << 1 << QByteArray() << int(F::None);
}

void TestTrainSchedule::searchChecks()
{
    QFETCH(QString, origin);
    QFETCH(QString, destination);
    QFETCH(int, returnDays);
    QFETCH(int, adults);
    QFETCH(int, infants);
    QFETCH(QByteArray, text);
    QFETCH(int, focus);

    TScheduleSearch search;
    search.origin = origin;
    search.destination = destination;
    // The lists are part of the search data, so the check can look a station up without having a
    // combo box at hand. Both fields get the full station list here.
    search.originItems = trainStationList();
    search.destinationItems = trainStationList();
    search.departDate = Travel;
    // The row gives an offset in days: -1 becomes 15 March, 0 the travel date and 3 becomes 19
    // March.
    search.returnDate = Travel.addDays(returnDays);
    search.adults = adults;
    search.infants = infants;
    const std::optional<TSearchRefusal> refusal = checkScheduleSearch(search);
    // Tests first whether there is a refusal at all. QCOMPARE leaves the function when it fails,
    // so the text and focus are compared only once both sides agree that there is one.
    QCOMPARE(refusal.has_value(), !text.isEmpty());
    if (refusal) {
        QCOMPARE(refusal->text, text);
        QCOMPARE(int(refusal->focus), focus);
    }
}

void TestTrainSchedule::request120_data()
{
    QTest::addColumn<QDate>("back");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<bool>("roundTrip");
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("infants");
    QTest::addColumn<int>("classIndex");
    QTest::addColumn<QByteArray>("expected");

    // Field 120 is 28 characters: travel date (8), return date (8), origin and destination padded
    // to 4 each, then one digit each for trip type, adults, infants and class index. Here the tail
    // 1100 means one way, 1 adult, 0 infants, class index 0.
    QTest::newRow("one way") << Travel << QByteArray("GMR") << QByteArray("BD") << false << 1 << 0
                             << 0 << QByteArray("2024031620240316GMR BD  1100");
    // The tail 2213 reads as round trip, 2 adults, 1 infant, class index 3. The return date, four
    // days after the 16th, fills the second date field.
    QTest::newRow("round trip, economy")
        << Travel.addDays(4) << QByteArray("GMR") << QByteArray("YK") << true << 2 << 1 << 3
        << QByteArray("2024031620240320GMR YK  2213");
    // A four-letter code fills its field, so JAKK and BD stand with no blank between them. The
    // reader has to go by position, not by blanks.
    QTest::newRow("four-letter code") << Travel << QByteArray("JAKK") << QByteArray("BD") << false
                                      << 4 << 4 << 1 << QByteArray("2024031620240316JAKKBD  1441");
    // Zero adults and infants are still written as digits. Leaving them out would shift the class
    // index, here 2, to the left.
    QTest::newRow("no passengers") << Travel << QByteArray("GMR") << QByteArray("BD") << false << 0
                                   << 0 << 2 << QByteArray("2024031620240316GMR BD  1002");
}

void TestTrainSchedule::request120()
{
    QFETCH(QDate, back);
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, destination);
    QFETCH(bool, roundTrip);
    QFETCH(int, adults);
    QFETCH(int, infants);
    QFETCH(int, classIndex);
    // QTEST compares the result with the named column of the current row, which is why "expected"
    // has no QFETCH.
    QTEST(scheduleRequest120(Travel, back, origin, destination, roundTrip, adults, infants,
                             classIndex),
          "expected");
}

void TestTrainSchedule::scheduleFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("roundTrip");
    QTest::addColumn<QByteArray>("outbound");
    QTest::addColumn<QByteArray>("inbound");

    // In the file text, "$" ends the train's header, "|" ends an offer, "#" ends a train and "<*>"
    // separates the outbound part from the return part. The rows below combine these marks, first
    // in good order and then with some missing or misplaced.
    const QByteArray argo = header("ARGO PARAHYANGAN", "021");
    QTest::newRow("classes E, B, K and another")
        << argo + '$' + OfferE + '|' + OfferB + '|' + OfferK + '|' + OfferX + "|#" << false
        << QByteArray("ARGO PARAHYANGAN/021:EBKX") << QByteArray();
    // The name comes from the first 30 characters and the number from the last three, each taken
    // on its own. In a header as short as ARGO they overlap: the name is ARGO and the number RGO.
    QTest::newRow("header under 30")
        << "ARGO$" + OfferE + "|#" << false << QByteArray("ARGO/RGO:E") << QByteArray();
    // The first 30 characters are the name and its trailing blank, which is trimmed, and the last
    // three are 021. The XX between them belongs to neither and disappears.
    QTest::newRow("header over 30")
        << "ARGO PARAHYANGAN EKSPRES JAYA XX021$" + OfferE + "|#" << false
        << QByteArray("ARGO PARAHYANGAN EKSPRES JAYA/021:E") << QByteArray();
    QTest::newRow("two trains, both ways")
        << argo + '$' + OfferE + "|#" + header("SERAYU", "045") + '$' + OfferK + "|#<*>" +
               header("ARGO PARAHYANGAN", "022") + '$' + OfferB + "|#"
        << true << QByteArray("ARGO PARAHYANGAN/021:E;SERAYU/045:K")
        << QByteArray("ARGO PARAHYANGAN/022:B");
    // In a one-way search the text behind "<*>" is ignored, even when it holds a complete train.
    QTest::newRow("return part not read one way")
        << argo + '$' + OfferE + "|#<*>" + argo + '$' + OfferB + "|#" << false
        << QByteArray("ARGO PARAHYANGAN/021:E") << QByteArray();
    // A round trip whose file has no "<*>" gives an empty return list, and the outbound trains are
    // kept.
    QTest::newRow("missing return part") << argo + '$' + OfferE + "|#" << true
                                         << QByteArray("ARGO PARAHYANGAN/021:E") << QByteArray();
    // A header closed by "#" with no "$" is still a train, just one without offers, and the train
    // after it is read as usual.
    QTest::newRow("piece without $")
        << header("LODAYA", "080") + "#" + argo + '$' + OfferE + "|#" << false
        << QByteArray("LODAYA/080:;ARGO PARAHYANGAN/021:E") << QByteArray();
    // Offers are read by position, whatever their length or their characters.
    QTest::newRow("short offer kept")
        << argo + '$' + OfferE.left(50) + '|' + OfferB + "|#" << false
        << QByteArray("ARGO PARAHYANGAN/021:EB") << QByteArray();
    // Index 8 lies inside the adult fare, which takes positions 5 to 10. The parser copies fares
    // as text, so a wrong digit there does not cost the offer.
    QByteArray badFare = OfferE;
    badFare[8] = 'X';
    QTest::newRow("non-digit fare kept")
        << argo + '$' + badFare + '|' + OfferK + "|#" << false
        << QByteArray("ARGO PARAHYANGAN/021:EK") << QByteArray();
    // "|" is a terminator, not a separator: what follows the last "|" of a train is dropped, here
    // the whole second offer.
    QTest::newRow("offer without closing |")
        << argo + '$' + OfferE + '|' + OfferB + '#' << false << QByteArray("ARGO PARAHYANGAN/021:E")
        << QByteArray();
    // "#" works the same way for trains: a last piece that no "#" closes is not read, even though
    // its header is complete.
    QTest::newRow("train without closing #")
        << argo + '$' + OfferE + "|#" + argo + '$' + OfferB << false
        << QByteArray("ARGO PARAHYANGAN/021:E") << QByteArray();
    // Line ends have to go before anything is read by position. This offer is broken after 20
    // characters, in the middle of its times, so a CR LF left in would shift the later fields by
    // two. Line ends also stand around "$", "#" and "<*>".
    QTest::newRow("CR LF in the file")
        << argo + "$\r\n" + OfferE.left(20) + "\r\n" + OfferE.mid(20) + "|\r\n#\r\n<*>\r\n" + argo +
               '$' + OfferB + "|#\r\n"
        << true << QByteArray("ARGO PARAHYANGAN/021:E") << QByteArray("ARGO PARAHYANGAN/021:B");
    // Offers are taken from between the first and the second "$", so OfferB is lost although its
    // "|" is there.
    QTest::newRow("a second $ ends the offers")
        << argo + '$' + OfferE + "|$" + OfferB + "|#" << false
        << QByteArray("ARGO PARAHYANGAN/021:E") << QByteArray();
    QTest::newRow("empty") << QByteArray() << true << QByteArray() << QByteArray();
    // Before "<*>" stands "#$|": the "#" closes an empty piece, which counts as a train with no
    // name, number or offers, and "$|" has no closing "#" and is dropped. Behind "<*>" the text
    // "#|$" gives one empty train in the same way.
    QTest::newRow("separators only")
        << QByteArray("#$|<*>#|$") << true << QByteArray("/:") << QByteArray("/:");
}

void TestTrainSchedule::scheduleFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, roundTrip);
    // Both lists come from a single call, and roundTrip decides whether the second one is filled.
    const TScheduleFile file = parseScheduleFile(text, roundTrip);
    QTEST(summary(file.outbound), "outbound");
    QTEST(summary(file.inbound), "inbound");
}

void TestTrainSchedule::offerPositions()
{
    // All the fields here have different values, so a cut that is off by one shows up. In order:
    // K, S, 120, 065000, 030000, 2230, 0110, 20240317 and then the key. The key has blanks on both
    // sides, to show that it is trimmed.
    const TTrainOffer o = parseTrainOffer(offer("KS120065000030000223001102024031"
                                                "7",
                                                "  KA-1-2-127-K-S  "));
    QCOMPARE(o.classLetter, 'K');
    QCOMPARE(o.subclass, 'S');
    QCOMPARE(o.seats, QByteArray("120"));
    QCOMPARE(o.adultFare, QByteArray("065000"));
    // Numbers stay text with their leading zeros; the parser converts nothing.
    QCOMPARE(o.infantFare, QByteArray("030000"));
    QCOMPARE(o.departure, QByteArray("2230"));
    QCOMPARE(o.arrival, QByteArray("0110"));
    QCOMPARE(o.arrivalDate, QByteArray("20240317"));
    QCOMPARE(o.key, QByteArray("KA-1-2-127-K-S"));
    QVERIFY(!o.full());
    QVERIFY(parseTrainOffer(OfferK).full());

    // A key the host did not pad to 30 characters: the offer is read all the same.
    const TTrainOffer unpadded =
        parseTrainOffer("KS1200650000300002230011020240317" "KA-1-2-127-K-S");
    // This offer is 47 characters long, 33 plus a key of 14. The key is whatever is left after the
    // head, up to its field width.
    QCOMPARE(unpadded.key, QByteArray("KA-1-2-127-K-S"));
    QCOMPARE(unpadded.seats, QByteArray("120"));
}

void TestTrainSchedule::keyParts()
{
    // Parts are cut at the dashes and counted from 1: KA is part 1, the date part 2, GMRBD part 3,
    // and the train number part 4.
    const QByteArray key = "KA-20240316-GMRBD-021-E-A";
    QCOMPARE(trainKeyPart(key, 4), QByteArray("021"));
    QCOMPARE(trainKeyPart(key, 5), QByteArray("E"));
    QCOMPARE(trainKeyPart(key, 6), QByteArray("A"));
    // Asking for a part past the end gives an empty text, not an error. The key has six parts, and
    // the shorter KA-1 in the next line has two.
    QCOMPARE(trainKeyPart(key, 7), QByteArray());
    QCOMPARE(trainKeyPart("KA-1", 4), QByteArray());
    QCOMPARE(classText('E'), QByteArray("EKSEKUTIF"));
    QCOMPARE(classText('B'), QByteArray("BISNIS"));
    QCOMPARE(classText('K'), QByteArray("EKONOMI"));
    // A letter without a word of its own is returned as it is, so an unfamiliar class still shows
    // something.
    QCOMPARE(classText('P'), QByteArray("P"));
}

void TestTrainSchedule::travelTimes_data()
{
    QTest::addColumn<QDate>("travel");
    QTest::addColumn<QByteArray>("departure");
    QTest::addColumn<QByteArray>("arrivalDate");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QByteArray>("expected");

    // Saves repeating the casts: the columns are QByteArray, and a plain string literal streamed
    // into a row would have a different type from its column. An empty literal becomes an empty
    // field.
    const auto row = [](const char *name, QDate travel, const char *departure,
                        const char *arrivalDate, const char *arrival, const char *expected) {
        QTest::newRow(name) << travel << QByteArray(departure) << QByteArray(arrivalDate)
                            << QByteArray(arrival) << QByteArray(expected);
    };
    // Readable times.
    row("22:30 to 01:10 next day", Travel, "2230", "20240317", "0110", "2 J 40 M");
    // When the minutes are zero they are left out, but the blank after J stays. The expected text
    // ends in that blank, so do not trim it.
    row("exactly 5 hours", Travel, "0800", "20240316", "1300", "5 J ");
    row("same day", Travel, "1330", "20240316", "1645", "3 J 15 M");
    // Hours are not turned into days: 2 hours to midnight, 24 for the 17th and 6:05 on the 18th
    // make 32 J 5 M.
    row("two days later", Travel, "2200", "20240318", "0605", "32 J 5 M");
    row("one minute, over midnight", Travel, "2359", "20240317", "0000", "0 J 1 M");
    row("a whole day", Travel, "0800", "20240317", "0800", "24 J ");
    // From 16 March to 16 April is 31 days, and 31 times 24 is 744 hours. The 15 minutes come from
    // the clock times.
    row("a month later", Travel, "0800", "20240416", "0815", "744 J 15 M");
    // 2024 and 2000 are leap years, so 29 February exists in these two rows. The rows for 1900 and
    // 2023 below expect an empty text for the same day.
    row("into a leap day", QDate(2024, 2, 28), "2300", "20240229", "0130", "2 J 30 M");
    row("leap day of 2000", QDate(2000, 2, 28), "2000", "20000229", "2100", "25 J ");
    row("out of April", QDate(2024, 4, 30), "2130", "20240501", "0500", "7 J 30 M");
    row("into the new year", QDate(2024, 12, 31), "2200", "20250101", "0015", "2 J 15 M");
    row("the last day there is", QDate(9999, 12, 31), "0000", "99991231", "2359", "23 J 59 M");
    row("times with colons", Travel, "08:00", "20240316", "11:30", "3 J 30 M");
    // Colons are removed wherever they stand before the digits are counted: 0:8:00 becomes 0800
    // and 11:3:0 becomes 1130.
    row("colons anywhere", Travel, "0:8:00", "20240316", "11:3:0", "3 J 30 M");
    row("midnight to the last minute", Travel, "0000", "20240316", "2359", "23 J 59 M");
    // Arrivals not after the departure.
    row("arrival date before travel", Travel, "0800", "20240315", "1100", "");
    // A journey of zero minutes counts as no journey: the arrival has to be later than the
    // departure, or the text is empty.
    row("arrives when it leaves", Travel, "0800", "20240316", "0800", "");
    row("arrives before it leaves", Travel, "1100", "20240316", "0800", "");
    // Dates that name no day.
    row("unreadable date", Travel, "0800", "2024031X", "1100", "");
    row("no such date", Travel, "0800", "20240231", "1100", "");
    row("29 February of 2023", QDate(2023, 2, 28), "0800", "20230229", "1100", "");
    row("29 February of 1900", QDate(1900, 2, 28), "0800", "19000229", "1100", "");
    row("31 April", QDate(2024, 4, 30), "0800", "20240431", "1100", "");
    row("year 0", Travel, "0800", "00000316", "1100", "");
    row("month 00", Travel, "0800", "20240016", "1100", "");
    row("month 13", Travel, "0800", "20241316", "1100", "");
    row("day 00", Travel, "0800", "20240300", "1100", "");
    row("day 32", Travel, "0800", "20240332", "1100", "");
    row("seven digits", Travel, "0800", "2024031", "1100", "");
    row("nine digits", Travel, "0800", "202403160", "1100", "");
    row("no date", Travel, "0800", "", "1100", "");
    row("date with dashes", Travel, "0800", "2024-03-16", "1100", "");
    // Eight characters long, so a length test alone would let it pass, and a plain number
    // conversion accepts a leading plus. Each character has to be a digit.
    row("date with a sign", Travel, "0800", "+2024031", "1100", "");
    row("date with a blank", Travel, "0800", " 2024031", "1100", "");
    // The byte 0xB9 is the digit 9 with its top bit set. It must not be taken for a digit, nor
    // upset the test as a negative char.
    row("date with a byte over 127", Travel, "0800", "2024031\xb9", "1100", "");
    row("no travel date", QDate(), "0800", "20240316", "1100", "");
    // Times that name no minute of a day.
    row("no such time", Travel, "0800", "20240316", "2599", "");
    row("hour 24", Travel, "0800", "20240316", "2400", "");
    row("minute 60", Travel, "0800", "20240316", "1060", "");
    row("three digits", Travel, "800", "20240316", "1100", "");
    row("five digits", Travel, "0800", "20240316", "11000", "");
    // Without its colon this is 800, three digits. It is not padded to 0800, so it counts as
    // unreadable.
    row("one digit behind a colon", Travel, "8:00", "20240316", "1100", "");
    row("no departure", Travel, "", "20240316", "1100", "");
    row("no arrival", Travel, "0800", "20240316", "", "");
    row("time with a blank", Travel, "08 0", "20240316", "1100", "");
    row("time with a sign", Travel, "0800", "20240316", "-100", "");
    row("unreadable departure", Travel, "08x0", "20240316", "1100", "");
}

void TestTrainSchedule::travelTimes()
{
    QFETCH(QDate, travel);
    QFETCH(QByteArray, departure);
    QFETCH(QByteArray, arrivalDate);
    QFETCH(QByteArray, arrival);
    QTEST(travelTimeText(travel, departure, arrivalDate, arrival), "expected");
}

void TestTrainSchedule::returnCheck_data()
{
    QTest::addColumn<QDateTime>("outboundArrival");
    QTest::addColumn<QDate>("returnDate");
    QTest::addColumn<QByteArray>("returnDeparture");
    QTest::addColumn<bool>("leavesAfter");

    // The usual outbound train arrives at 11:00 on the travel date. The overnight one arrives at
    // 01:10 on the day after, which is why the check needs a full date and time and not just an
    // hour.
    const QDateTime eleven(Travel, QTime(11, 0));
    const QDateTime overnight(Travel.addDays(1), QTime(1, 10));
    QTest::newRow("same day, later") << eleven << Travel << QByteArray("15:00") << true;
    // Leaving at the very minute of arrival is refused; the return has to be strictly later.
    QTest::newRow("same day, at the arrival") << eleven << Travel << QByteArray("11:00") << false;
    QTest::newRow("same day, earlier") << eleven << Travel << QByteArray("06:00") << false;
    QTest::newRow("overnight outbound, return before it arrives")
        << overnight << Travel.addDays(1) << QByteArray("00:30") << false;
    // By the clock 23:00 is later than 01:10, but it is a day earlier. Comparing hours alone would
    // accept this return.
    QTest::newRow("overnight outbound, return on the travel date")
        << overnight << Travel << QByteArray("23:00") << false;
    QTest::newRow("overnight outbound, return after it arrives")
        << overnight << Travel.addDays(1) << QByteArray("06:00") << true;
    // The opposite case: 06:00 is an earlier hour than 11:00, but on the next day, so it is
    // accepted.
    QTest::newRow("different days, earlier hour")
        << eleven << Travel.addDays(1) << QByteArray("06:00") << true;
    // If either moment cannot be worked out, the answer is false: a return counts as possible only
    // when it is known to leave later.
    QTest::newRow("no outbound arrival") << QDateTime() << Travel << QByteArray("15:00") << false;
    QTest::newRow("unreadable departure") << eleven << Travel << QByteArray("1x:00") << false;
}

void TestTrainSchedule::returnCheck()
{
    QFETCH(QDateTime, outboundArrival);
    QFETCH(QDate, returnDate);
    QFETCH(QByteArray, returnDeparture);
    QTEST(returnLeavesAfterArrival(outboundArrival, returnDate, returnDeparture), "leavesAfter");
}

void TestTrainSchedule::stations()
{
    const QStringList items = trainStationList();
    // The size and both ends are fixed on purpose, so that an entry added or lost has to be
    // noticed here.
    QCOMPARE(items.size(), 300);
    QCOMPARE(items.first(), QString("AKB-AEKLOBA"));
    QCOMPARE(items.last(), QString("YK-YOGYAKARTA"));
    QVERIFY(items.contains("GMR-GAMBIR"));
    QVERIFY(items.contains("BD-BANDUNG"));
    // Checks that this item is present and stands right before the next one. If it were missing,
    // indexOf would give -1 and the left side 0, which cannot match because the first item is a
    // different station.
    QCOMPARE(items.indexOf("WIL-WILANGAN-INVALID") + 1, items.indexOf("WK-WALIKUKUN"));
    // Sorted by code.
    for (int i = 1; i < items.size(); ++i)
        QVERIFY2(StationCode(items[i - 1].toLatin1()) < StationCode(items[i].toLatin1()),
                 qPrintable(items[i]));
}

void TestTrainSchedule::stationCodes_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("three letters") << QByteArray("GMR-GAMBIR") << QByteArray("GMR");
    QTest::newRow("two letters") << QByteArray("BD-BANDUNG") << QByteArray("BD");
    QTest::newRow("four letters") << QByteArray("JAKK-JAKARTAKOTA") << QByteArray("JAKK");
    // The code ends at the first dash; later dashes belong to the name.
    QTest::newRow("second dash") << QByteArray("WIL-WILANGAN-INVALID") << QByteArray("WIL");
    // Text without a dash comes back whole, so the result is not necessarily a code. The search
    // checks refuse such text as not listed.
    QTest::newRow("no dash") << QByteArray("GAMBIR") << QByteArray("GAMBIR");
}

void TestTrainSchedule::stationCodes()
{
    QFETCH(QByteArray, item);
    QTEST(StationCode(item), "code");
}

void TestTrainSchedule::shortTexts()
{
    TKeretaPenumpang person;
    person.Title = QByteArray("MISS");
    // These fields have a fixed capacity, and assigning a longer text silently keeps its
    // beginning: 3 characters for the title, 15 for the phone and the booking id, 1 for the
    // subclass.
    QCOMPARE(person.Title.text(), QByteArray("MIS"));
    person.Phone = QByteArray("0812345678901234567");
    QCOMPARE(person.Phone.text(), QByteArray("081234567890123"));
    TKeretaApi booking;
    booking.OutboundKey = QByteArray(40, 'K');
    // 30 is also the width of the key field in an offer, so a key taken from the schedule file
    // fits without loss.
    QCOMPARE(booking.OutboundKey.text().size(), 30);
    booking.OutboundSubclass = QByteArray("AB");
    QCOMPARE(booking.OutboundSubclass.text(), QByteArray("A"));
    booking.BookingId = QByteArray("BOOK1234567890123456");
    QCOMPARE(booking.BookingId.text(), QByteArray("BOOK12345678901"));
}

void TestTrainSchedule::resetTrainBooking()
{
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 20, 30));
    // The reset writes the current time into several dates. With the clock held still, they can be
    // compared exactly with now.
    SetProgramClockForTest(now);
    ResetKeretaApi();
    // From here on, fields are set to something other than their reset value, so that a field the
    // reset forgets is caught.
    KeretaApi.SeatsSaved = true;
    KeretaApi.BookingId = QByteArray("B1");
    KeretaApi.GoToPayment = true;
    KeretaApi.RoundTrip = true;
    KeretaApi.Adults = 2;
    KeretaApi.Infants = 1;
    KeretaApi.OutboundKey = QByteArray("K1");
    KeretaApi.ReturnOrderNumber = QByteArray("N2");
    for (TKeretaPenumpang &person : KeretaApi.Passengers) {
        person.Name = QByteArray("X");
        person.Kind = 1;
        person.OutboundSeat.Wagon = 3;
        person.OutboundSeat.WagonCode = "EKS-3";
        person.ReturnSeat.SeatLabel = "12 A";
        person.ReturnSeat.WagonCode = "EKS-1";
    }

    ResetTrainBooking();
    // The one field set above that must survive: ResetTrainBooking clears the booking but leaves
    // SeatsSaved alone. ResetSharedState, tested below, clears it as well.
    QVERIFY(KeretaApi.SeatsSaved);
    QVERIFY(KeretaApi.BookingId.isEmpty());
    QVERIFY(!KeretaApi.GoToPayment);
    QVERIFY(!KeretaApi.RoundTrip);
    QCOMPARE(KeretaApi.Adults, 0);
    QCOMPARE(KeretaApi.Infants, 0);
    QVERIFY(KeretaApi.OutboundKey.isEmpty());
    QVERIFY(KeretaApi.ReturnOrderNumber.isEmpty());
    // The dates become the current time, not an invalid date. This differs from ResetSharedState,
    // after which DepartDate is invalid.
    QCOMPARE(KeretaApi.DepartDate, now);
    QCOMPARE(KeretaApi.ReturnDate, now);
    // Every entry, 5 to 8 included, and every wagon code: a later seat choice sends none of
    // the earlier booking's.
    for (const TKeretaPenumpang &person : KeretaApi.Passengers) {
        QVERIFY(person.Name.isEmpty());
        QCOMPARE(person.Kind, 0);
        QCOMPARE(person.BirthDate, now);
        QCOMPARE(person.OutboundSeat.Wagon, 0);
        QVERIFY(person.OutboundSeat.WagonCode.isEmpty());
        QVERIFY(person.ReturnSeat.SeatLabel.isEmpty());
        QVERIFY(person.ReturnSeat.WagonCode.isEmpty());
    }
    // Lets go of the fixed clock, so that the tests after this one do not run with it.
    ResetProgramClock();
}

// Tests clear the program's state between cases with ResetSharedState: the booking goes too,
// SeatsSaved included, so one case's booking never leaks into the next.
void TestTrainSchedule::sharedStateResetClearsBooking()
{
    KeretaApi.SeatsSaved = true;
    KeretaApi.OutboundKey = QByteArray("KA-20240316-GMRBD-021-E-A");
    // Index 5 is the sixth passenger, past the four adults a search allows. An entry this far back
    // shows that the clearing does not stop after the first few.
    KeretaApi.Passengers[5].OutboundSeat.WagonCode = "EKS-2";
    KeretaApi.DepartDate = QDateTime(QDate(2024, 3, 16), QTime(0, 0));
    ResetSharedState();
    QVERIFY(!KeretaApi.SeatsSaved);
    QVERIFY(KeretaApi.OutboundKey.isEmpty());
    QVERIFY(KeretaApi.Passengers[5].OutboundSeat.WagonCode.isEmpty());
    QVERIFY(!KeretaApi.DepartDate.isValid());
}

QTEST_GUILESS_MAIN(TestTrainSchedule)
#include "tst_trainSchedule.moc"
