// The older train flow below its screens: the schedule row and page read by position and the
// paging bounded by the count, 100 pages and a silent host; the booking payload, the booking
// data and the passenger data at their widths; the adding rules in calendar years; the payment
// screen's data and display; the three train requests' own fields.

#include "products/oldTrain.h"

#include "fakePorts.h"

#include <QTest>

Q_DECLARE_METATYPE(TStepResult)
Q_DECLARE_METATYPE(TPassenger)

namespace
{

// A schedule row as the host lays it out, 131 characters.
QByteArray row(const QByteArray &Name = "ARGO PARAHYANGAN", const QByteArray &Class = "E",
               const QByteArray &Seats = "0025")
{
    // The arrival date and time stand before the departure ones: 1100 is read back as the arrival
    // and 0800 as the departure. The widths add up as 3 + 10 + 30 + 10 + 4 + 10 + 4 + three fares
    // of 12 + 10 + 10 + 4 = 131. A name or class longer than its column would not be cut by
    // leftJustified and would shift what follows.
    return "001" + QByteArray("0020").leftJustified(10) + Name.leftJustified(30) + "17-03-2024" +
           "1100" + "17-03-2024" + "0800" + "000000150000" + "000000000000" + "000000075000" +
           QByteArray("A").leftJustified(10) + Class.leftJustified(10) + Seats;
}

// Field 48 of a page's answer: page and count at 36-41, the fee at 42-53.
QByteArray page48(const QByteArray &Page, const QByteArray &Count, const QByteArray &Fee = "000000007500")
{
    // 35 characters of filler, then 3 for the page, 3 for the count and 12 for the fee, 53 in all.
    // The arguments go in unpadded, so a caller must pass them at full width; the tests use that
    // to put in letters and blanks on purpose.
    return QByteArray("3073110").leftJustified(35, '.') + Page + Count + Fee;
}

TStepResult step(const QByteArray &Code, const QMap<int, QByteArray> &Fields)
{
    // Fields 3 and 39 are set after the copy, so they win over the same keys in Fields. A case
    // chooses its response code through Code and not through the map.
    QMap<int, QByteArray> fields = Fields;
    fields[3] = "380000";
    fields[39] = Code;
    return judgeStep(HostReply{fake::answer("0210", fields)}, AcceptanceRule::Field39Only);
}

TStepResult pageStep(int Page, int Count, const QByteArray &Row = row())
{
    // Page and count are zero-filled to three digits, so page 2 of 3 becomes "002003". A number
    // above 999 would widen the field and move the fee.
    return step("00", {{48, page48(QByteArray::number(Page).rightJustified(3, '0'),
                                   QByteArray::number(Count).rightJustified(3, '0'))},
                       {62, Row}});
}

TStepResult silence()
{
    // An empty reply stands for a host that never answered. It carries no code at all, which
    // differs from a refusal with a code and from an answer that came but was cut.
    return judgeStep(HostReply{}, AcceptanceRule::Field39Only);
}

TStepResult cut()
{
    // 40 characters are fewer than the 131 of the row, so the loss falls inside the schedule row
    // and the code 00 is still in front of it. The result must count as unreadable, although its
    // code says accepted.
    QByteArray answer = fake::answer("0210", {{3, "380000"}, {39, "00"}, {62, row()}});
    answer.chop(40);
    return judgeStep(HostReply{answer}, AcceptanceRule::Field39Only);
}

// The first booking answer: field 48 with the code at 76-85, the orderer at 92-121 and the seats
// at 122-161; field 62 with the positions of the booking answer.
QByteArray first48()
{
    // 75 + 10 + 6 + 30 + 40 = 161 characters, exactly as far as the reader goes. Cutting one
    // character is enough to have the answer rejected, which firstBookingRead relies on.
    return QByteArray("3073110").leftJustified(75, '.') + "KB00000001" + "......" +
           QByteArray("081234567890").leftJustified(30) + QByteArray("E-1 / 1A,2A").leftJustified(40);
}

QByteArray first62()
{
    // Here the departure comes before the arrival, the reverse of the schedule row. The total is
    // 175 characters: 54 up to the counts 020001, 30 of filler, the name of 30, four codes of 10,
    // the fee of 9 and the fare of 12.
    return QByteArray("BOOKING OK") + QByteArray("0020").leftJustified(10) + "17-03-2024" + "0800" +
           "17-03-2024" + "1100" + "020001" + QByteArray(30, '.') +
           QByteArray("ARGO PARAHYANGAN").leftJustified(30) + QByteArray("GMR").leftJustified(10) +
           QByteArray("BD").leftJustified(10) + QByteArray("A").leftJustified(10) +
           QByteArray("E").leftJustified(10) + "000007500" + "000000375000";
}

TFirstBooking firstBooking()
{
    // The amount agrees with the parts in field 62: fare 375000 + fee 7500 = 382500. The payment
    // tests check all three numbers, so they have to change together.
    return {first48(), first62(), "000000382500", "TKN000000001"};
}

// The second answer as the payment screen reads it.
QByteArray secondBody(const QByteArray &Field39 = "00", const QByteArray &Field62 = {})
{
    // Field 48 is made by create_bit48 itself, so the payment tests read back what the booking
    // step would have sent. A fault in the widths there shows up in both places.
    QMap<int, QByteArray> fields{{3, "380000"},
                                 {4, "000000382500"},
                                 {39, Field39},
                                 {48, "3073110" + create_bit48(firstBooking())},
                                 {120, "TKN000000001"}};
    // An empty Field62 leaves the field out of the answer instead of sending it with no content.
    if (!Field62.isEmpty())
        fields[62] = Field62;
    // The first two characters are dropped because TOldTrainBooking takes the answer from the
    // third one on, while THostAnswer in firstBookingRead is given it whole.
    return fake::answer("0210", fields).mid(2);
}

TPassenger adult(const QByteArray &Name, const QDate &Birth, const QByteArray &Id = "3201010101")
{
    // The order is name, birth date, phone, identity number. The default number has 10 characters,
    // well over the minimum of 5, so a case about another rule is not stopped by this one.
    return {Name, Birth, "0812345678", Id};
}

// Stands in for the host link: it records each request and hands out the queued replies in order,
// one per send. With the queue empty it returns an empty reply, so a test that queues too few sees
// a silent host and not a crash.
class Link : public OldTrainLink
{
public:
    QList<TrainRequest> sent;
    QList<HostReply> replies;
    HostReply send(const TrainRequest &Request) override
    {
        sent.append(Request);
        return replies.isEmpty() ? HostReply{} : replies.takeFirst();
    }
};

} // namespace

class TestOldTrain : public QObject
{
    Q_OBJECT

private slots:
    void scheduleRowCells()
    {
        // The row is read by position and only then turned into display text, so the padding is
        // still there in the first step: the train number needs trimming here, while the cells
        // below come out trimmed and formatted.
        const TScheduleRow r = readScheduleRow(row());
        QCOMPARE(r.trainNumber.trimmed(), QByteArray("0020"));
        QCOMPARE(r.seats, QByteArray("0025"));
        const TScheduleCells cells = scheduleCells(1, r);
        QCOMPARE(cells.text[OtNo], QByteArray("1"));
        QCOMPARE(cells.text[OtTrain], QByteArray("ARGO PARAHYANGAN [0020]"));
        // The two class columns are joined: the code A as it stands, then E turned into its word
        // by the same rule classWords checks.
        QCOMPARE(cells.text[OtClass], QByteArray("A/EKSEKUTIF"));
        QCOMPARE(cells.text[OtDeparture], QByteArray("08:00"));
        QCOMPARE(cells.text[OtArrival], QByteArray("11:00"));
        QCOMPARE(cells.text[OtSeats], QByteArray("25"));
        QCOMPARE(cells.text[OtAdultFare], QByteArray("150.000"));
        QCOMPARE(cells.text[OtInfantFare], QByteArray("75.000"));
        QCOMPARE(cells.text[OtTime1], QByteArray("17-03-2024 08:00"));
        QCOMPARE(cells.text[OtTime2], QByteArray("17-03-2024 11:00"));
        // The cell keeps the row exactly as received, 131 characters with padding, unlike the
        // formatted cells beside it.
        QCOMPARE(cells.text[OtMsg], row());
        QVERIFY(cells.seatsFree);
        QVERIFY(!scheduleCells(1, readScheduleRow(row("X", "E", "0000"))).seatsFree);
        // A cut row gives empty parts, not a crash.
        const TScheduleCells shortCells = scheduleCells(2, readScheduleRow(row().left(50)));
        // 50 characters end inside the first date, so the seats are missing altogether. Missing
        // seats read as 0 and count as none free.
        QCOMPARE(shortCells.text[OtSeats], QByteArray("0"));
        QVERIFY(!shortCells.seatsFree);
    }

    void classWords_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("word");
        // The code arrives padded to 10 characters from the row, so the lookup has to ignore
        // trailing blanks.
        QTest::newRow("E") << QByteArray("E         ") << QByteArray("EKSEKUTIF");
        QTest::newRow("K") << QByteArray("K") << QByteArray("EKONOMI");
        QTest::newRow("B") << QByteArray("B") << QByteArray("BISNIS");
        QTest::newRow("other unchanged") << QByteArray("P") << QByteArray("P");
    }
    void classWords()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, word);
        QCOMPARE(oldTrainClassWord(code), word);
    }

    void pagePayloads()
    {
        const QByteArray route = routePart("BD", "GMR");
        QCOMPARE(route, QByteArray("BD        GMR       "));
        // After the 20 characters of route come "00", the date as ddMMyyyy, the page in three
        // digits and the count. The page is a number that gets zero-filled, while the count is
        // passed as text, "000" here and "003" below.
        QCOMPARE(schedulePagePayload(route, QDate(2024, 3, 17), 0, "000"),
                 QByteArray("BD        GMR       0017032024000000"));
        QCOMPARE(schedulePagePayload(route, QDate(2024, 3, 17), 2, "003"),
                 QByteArray("BD        GMR       0017032024002003"));
    }

    void searchChecks_data()
    {
        QTest::addColumn<QDate>("travel");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("text");
        const QByteArray gmr = "GMR-GAMBIR", bd = "BD-BANDUNG";
        // Counted from 15 March 2024, the day the test takes as today, 13 June is day 90 and 14
        // June day 91. The limit itself is still allowed.
        QTest::newRow("H+90 accepted") << QDate(2024, 6, 13) << gmr << bd << QByteArray();
        QTest::newRow("H+91 refused") << QDate(2024, 6, 14) << gmr << bd
                                      << QByteArray("PEMESANAN HANYA DAPAT DILAKUKAN MAX H-90");
        // 1 March is also in the past, so two rules are broken at once. Expecting the station text
        // fixes the order of the checks.
        QTest::newRow("the same station, before the date check")
            << QDate(2024, 3, 1) << gmr << QByteArray("GMR-GAMBIR")
            << QByteArray("STASIUN TUJUAN DAN ASAL TIDAK BOLEH SAMA");
        QTest::newRow("yesterday") << QDate(2024, 3, 14) << gmr << bd
                                   << QByteArray("PEMESANAN TIDAK BOLEH UNTUK HARI SEBELUMNYA");
        QTest::newRow("today") << QDate(2024, 3, 15) << gmr << bd << QByteArray();
    }
    void searchChecks()
    {
        QFETCH(QDate, travel);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, text);
        // No refusal is an empty optional. It is turned into an empty text so that accepted and
        // refused cases fit the same column.
        QCOMPARE(searchRefusal(travel, QDate(2024, 3, 15), from, to).value_or(QByteArray()), text);
        QCOMPARE(travelRouteText("GMR-GAMBIR", "BD-BANDUNG"), QByteArray("GMR - BD"));
    }

    void schedulePage()
    {
        const auto page = readSchedulePage(page48("002", "003", "000000007500"));
        QVERIFY(page);
        QCOMPARE(page->page, 2);
        QCOMPARE(page->count, 3);
        QCOMPARE(page->fee, 7500);
        // 52 characters lose only the last digit of the fee. The page is then refused as a whole
        // instead of being read with a fee ten times too small.
        QVERIFY(!readSchedulePage(page48("002", "003").left(52)));
        QVERIFY(!readSchedulePage(page48("0A2", "003")));
        // A blank count is no number and must not pass as 0, since the count is what bounds the
        // paging.
        QVERIFY(!readSchedulePage(page48("002", "   ")));
    }

    void firstPage_data()
    {
        // A column can hold this type only because it is declared as a metatype at the top of the
        // file. The kind travels as an int, which spares a declaration for the enum.
        QTest::addColumn<TStepResult>("result");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text");
        using K = TFirstPage::Kind;
        // The text loses its first 2 and last 3 characters: "14RUTE TIDAK ADA|00" leaves "RUTE
        // TIDAK ADA". In the next case "14|00" is used up completely, and the general failure text
        // takes its place.
        QTest::newRow("refused, text less 2 and 3")
            << step("14", {{62, "14RUTE TIDAK ADA|00"}}) << int(K::Refused)
            << QByteArray("RUTE TIDAK ADA");
        QTest::newRow("refused, nothing left") << step("14", {{62, "14|00"}}) << int(K::Refused)
                                               << QByteArray(PagingFailedText);
        QTest::newRow("no answer") << silence() << int(K::Refused) << QByteArray(PagingFailedText);
        QTest::newRow("cut") << cut() << int(K::Unreadable) << QByteArray(UnreadablePageText);
        QTest::newRow("short field 48")
            << step("00", {{48, "3073110"}, {62, row()}}) << int(K::Unreadable)
            << QByteArray(UnreadablePageText);
        QTest::newRow("page not digits")
            << step("00", {{48, page48("0X1", "003")}, {62, row()}}) << int(K::Unreadable)
            << QByteArray(UnreadablePageText);
        // The answer is accepted and field 48 is readable, but field 62 holds only "000" and no
        // row. That is told apart from a refusal and from an unreadable page.
        QTest::newRow("no schedule") << step("00", {{48, page48("001", "001")}, {62, "000"}})
                                     << int(K::NoSchedule) << QByteArray(NoScheduleText);
        QTest::newRow("row") << pageStep(1, 3) << int(K::Row) << QByteArray();
    }
    void firstPage()
    {
        QFETCH(TStepResult, result);
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        const TFirstPage first = readFirstPage(result);
        QCOMPARE(int(first.kind), kind);
        QCOMPARE(first.text, text);
    }

    void onePageStartsNoPaging()
    {
        const TFirstPage first = readFirstPage(pageStep(1, 1));
        QVERIFY(!first.pagingFollows());
        // Page 1 of 1 is already the whole schedule, so a paging object built from it must be
        // finished before its first turn.
        QVERIFY(!TSchedulePaging(first.page).running());
        QVERIFY(readFirstPage(pageStep(1, 3)).pagingFollows());
    }

    // The pages asked and the rows written, turn by turn, until the paging ends.
    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<TStepResult>>("answers");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QByteArray>("failure");

        QTest::newRow("three pages") << 3 << QList<TStepResult>{pageStep(2, 3), pageStep(3, 3)}
                                     << QList<int>{2, 3} << QList<int>{2, 3} << QByteArray();
        // The third silence ends the paging with a failure, although page 5 was never asked. With
        // a count of 3 in the next case only two pages remain, so two silences reach the end first
        // and no failure is reported.
        QTest::newRow("a dead host: three silent pages, nothing past the count")
            << 5 << QList<TStepResult>{silence(), silence(), silence()} << QList<int>{2, 3, 4}
            << QList<int>{} << QByteArray(PagingFailedText);
        QTest::newRow("silent to the count ends there, once each")
            << 3 << QList<TStepResult>{silence(), silence()} << QList<int>{2, 3} << QList<int>{}
            << QByteArray();
        QTest::newRow("a silence between rows is skipped")
            << 4 << QList<TStepResult>{pageStep(2, 4), silence(), pageStep(4, 4)}
            << QList<int>{2, 3, 4} << QList<int>{2, 4} << QByteArray();
        // The answer to page 2 calls itself page 7 of 9. It is past the 3 rows made from the first
        // page, so no row is written, and its count of 9 does not lengthen the paging: page 3 is
        // still the last one asked.
        QTest::newRow("a page past the count writes no row")
            << 3 << QList<TStepResult>{pageStep(7, 9), pageStep(3, 3)} << QList<int>{2, 3}
            << QList<int>{3} << QByteArray();
        // The first page promised 5, but this answer says 2 of 2, and the paging stops there
        // without a failure.
        QTest::newRow("a page reporting itself last ends")
            << 5 << QList<TStepResult>{pageStep(2, 2)} << QList<int>{2} << QList<int>{2}
            << QByteArray();
        // An answer that came damaged ends the paging at once, unlike a silence or a refusal,
        // which only skips its page. Row 2, written before it, stays.
        QTest::newRow("a cut page ends the paging")
            << 5 << QList<TStepResult>{pageStep(2, 5), cut()} << QList<int>{2, 3} << QList<int>{2}
            << QByteArray(PagingFailedText);
        QTest::newRow("an unreadable page ends the paging")
            << 5 << QList<TStepResult>{step("00", {{48, "3073110"}, {62, row()}})}
            << QList<int>{2} << QList<int>{} << QByteArray(PagingFailedText);
        QTest::newRow("a refusal is skipped")
            << 3 << QList<TStepResult>{step("05", {{62, "05X|00"}}), pageStep(3, 3)}
            << QList<int>{2, 3} << QList<int>{3} << QByteArray();

        // Page 1 comes from the first answer, so the loop supplies pages 2 to 100, which is 99
        // answers. The extra answer for page 101 is there so that asking too far shows up as a
        // wrong list of pages; it must stay unused.
        QList<TStepResult> many;
        QList<int> asked, rows;
        for (int p = 2; p <= 100; ++p) {
            many.append(pageStep(p, 101));
            asked.append(p);
            rows.append(p);
        }
        many.append(pageStep(101, 101));
        QTest::newRow("101 pages stop at 100") << 101 << many << asked << rows << QByteArray();
    }
    void paging()
    {
        QFETCH(int, count);
        QFETCH(QList<TStepResult>, answers);
        QFETCH(QList<int>, asked);
        QFETCH(QList<int>, rows);
        QFETCH(QByteArray, failure);
        const TFirstPage first = readFirstPage(pageStep(1, count));
        TSchedulePaging paging(first.page);
        QCOMPARE(paging.rows(), std::min(count, 100));
        QList<int> askedNow, rowsNow;
        QByteArray failed;
        // Each turn asks one page and hands in one answer. The check comes before takeFirst, which
        // must not be called on an empty list, and it also ends the test if the paging would never
        // stop.
        while (paging.running()) {
            QVERIFY2(!answers.isEmpty(), "the paging asked more pages than the case answers");
            askedNow.append(paging.nextPage());
            const TSchedulePaging::Turn turn = paging.take(answers.takeFirst());
            if (turn.kind == TSchedulePaging::Turn::Kind::Row)
                rowsNow.append(turn.row);
            if (turn.kind == TSchedulePaging::Turn::Kind::Failed)
                failed = turn.text;
        }
        QCOMPARE(askedNow, asked);
        QCOMPARE(rowsNow, rows);
        QCOMPARE(failed, failure);
    }

    void stopKeepsThePageInFlight()
    {
        TSchedulePaging paging(readFirstPage(pageStep(1, 5)).page);
        QCOMPARE(paging.nextPage(), 2);
        paging.stop(); // while page 2 waits
        QVERIFY(!paging.running());
        // The answer to page 2 arrives after the stop and still gives its row. Taking it must not
        // set the paging running again, which the last check covers.
        const TSchedulePaging::Turn turn = paging.take(pageStep(2, 5));
        QCOMPARE(int(turn.kind), int(TSchedulePaging::Turn::Kind::Row));
        QCOMPARE(turn.row, 2);
        QVERIFY(!paging.running());
    }

    void bookingPayloadLiteral()
    {
        TBookingChoice choice;
        choice.row = readScheduleRow(row());
        choice.arrivalCode = "BD";
        choice.departureCode = "GMR";
        choice.adults = 2;
        choice.infants = 1;
        // The blanks around the phone and the dot in the fee text are there to be removed: the
        // payload holds the phone from its first digit and 7.500 as "000007500".
        choice.phone = " 081234567890 ";
        choice.feeText = "7.500";
        const QByteArray payload = bookingPayload(choice);
        QCOMPARE(payload.size(), BookingPayloadWidth);
        // The arrival code stands before the departure code. "020001" is 2 adults, 00 and 1
        // infant, two digits each, and the date and 0800 are the departure's. The widths are 10 +
        // 30 + 10 + 10 + 8 + 10 + 6 + 30 + 9 + 12 + 10 + 10 + 4 = 159.
        QCOMPARE(payload, QByteArray("0020      ARGO PARAHYANGAN              BD        GMR       "
                                     "17032024"
                                     "0000000000"
                                     "020001"
                                     "081234567890                  "
                                     "000007500"
                                     "000000000000"
                                     "A         E         0800"));
        // A short row still gives 159 characters.
        choice.row = readScheduleRow(row().left(60));
        QCOMPARE(bookingPayload(choice).size(), BookingPayloadWidth);
    }

    void bookingCounts_data()
    {
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<int>("adults");
        QTest::addColumn<int>("infants");
        QTest::addColumn<QByteArray>("text");
        const QByteArray missing = "NO.TELP PEMESAN ATAU JUMLAH TIKET HARUS DIISI !!!";
        const QByteArray tooMany =
            "MAAF, JUMLAH TIKET TIDAK BOLEH LEBIH DARI 4 TIKET DALAM SEKALI PROSES BOOKING !";
        QTest::newRow("empty phone") << QByteArray(" ") << 1 << 0 << missing;
        QTest::newRow("total 0") << QByteArray("0812") << 0 << 0 << missing;
        // The limit is on adults and infants together: 3 + 2 = 5 is refused, and 2 + 2 = 4 is
        // still allowed. A total of 0 gets the same text as a missing phone.
        QTest::newRow("five") << QByteArray("0812") << 3 << 2 << tooMany;
        QTest::newRow("four") << QByteArray("0812") << 2 << 2 << QByteArray();
    }
    void bookingCounts()
    {
        QFETCH(QByteArray, phone);
        QFETCH(int, adults);
        QFETCH(int, infants);
        QFETCH(QByteArray, text);
        const auto refusal = checkBookingCounts(phone, adults, infants);
        QCOMPARE(refusal ? refusal->text : QByteArray(), text);
    }

    void firstBookingRead()
    {
        const auto answer = [](const QByteArray &F48, const QByteArray &F62, const QByteArray &F120) {
            QMap<int, QByteArray> fields{{3, "380000"}, {39, "00"}, {4, "000000382500"}};
            fields[48] = F48;
            fields[62] = F62;
            fields[120] = F120;
            return THostAnswer(fake::answer("0210", fields));
        };
        QVERIFY(readFirstBooking(answer(first48(), first62(), "TKN")));
        // Shorter than the positions read, or no token: nothing to book on.
        QVERIFY(!readFirstBooking(answer(first48().left(160), first62(), "TKN")));
        QVERIFY(!readFirstBooking(answer(first48(), first62().left(174), "TKN")));
        QVERIFY(!readFirstBooking(answer(first48(), first62(), "")));
    }

    void bookingData()
    {
        const QByteArray data = create_bit48(firstBooking());
        QCOMPARE(data.size(), BookingDataWidth);
        // Two pairs change places against field 62 of the first answer: BD now stands before GMR,
        // and E before A. The phone and the seats come from field 48. The whole is 215 characters,
        // with the code at 0-9 and the counts at 68-73, counted from 0.
        QCOMPARE(data, QByteArray("KB00000001"
                                  "0020      "
                                  "BD        "
                                  "GMR       "
                                  "17-03-2024"
                                  "0800"
                                  "17-03-2024"
                                  "1100"
                                  "020001"
                                  "081234567890                  "
                                  "ARGO PARAHYANGAN              "
                                  "E         "
                                  "A         "
                                  "E-1 / 1A,2A                             "
                                  "000007500"
                                  "000000375000"));
    }

    void passengerData()
    {
        TPassengerList list;
        // Slots 0 and 2 are filled and slot 1 is left empty, to show that a passenger keeps his
        // place and an empty slot is written as blanks instead of being closed up.
        list.adults[0] = adult("BUDI", QDate(1990, 5, 1), "3201010101900001");
        list.adults[2] = adult("SITI", QDate(1998, 2, 3));
        list.infants[1] = TPassenger{"ANDI", QDate(2023, 6, 7), {}, {}};
        const QByteArray data = create_bit47(list);
        QCOMPARE(data.size(), PassengerDataWidth);
        // An adult takes 69 characters: name 30, birth date 8, phone 15, identity number 16. An
        // infant takes 38, the name and date alone. Four adults fill 0-275, the blank children
        // 276-427 and the infants 428-579, 580 in all.
        QCOMPARE(data.left(69), QByteArray("BUDI                          19900501"
                                           "0812345678     3201010101900001"));
        QCOMPARE(data.mid(69, 69), QByteArray(69, ' '));
        QCOMPARE(data.mid(138, 38), QByteArray("SITI                          19980203"));
        QCOMPARE(data.mid(276, 152), QByteArray(152, ' ')); // the children, always blank
        QCOMPARE(data.mid(428, 38), QByteArray(38, ' '));
        QCOMPARE(data.mid(466, 38), QByteArray("ANDI                          20230607"));
    }

    // Today 15 March 2024: ages in calendar years.
    void addingRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TPassenger>("passenger");
        QTest::addColumn<bool>("fullGrid");
        QTest::addColumn<QByteArray>("text");
        const int A = int(PassengerKind::Adult), I = int(PassengerKind::Infant);
        const QByteArray asInfant = "\r\r\nUMUR = 3 TAHUN,\r\nTIDAK TERMASUK DALAM KATEGORI USIA BAYI !!!";
        QTest::newRow("infant born two years ago")
            << I << TPassenger{"ANDI", QDate(2022, 12, 31), {}, {}} << false << QByteArray();
        // By birthday the child is still 2 on 15 March 2024, but the rule subtracts the years
        // alone: 2024 - 2021 = 3. Up to 2 is an infant, from 3 on an adult, so one birth date
        // never fits both kinds.
        QTest::newRow("three years ago refused as infant")
            << I << TPassenger{"ANDI", QDate(2021, 12, 31), {}, {}} << false << asInfant;
        QTest::newRow("three years ago accepted as adult")
            << A << adult("ANDI", QDate(2021, 1, 1)) << false << QByteArray();
        QTest::newRow("born in December three years ago is 3 all year")
            << A << adult("ANDI", QDate(2021, 12, 31)) << false << QByteArray();
        QTest::newRow("two years ago refused as adult")
            << A << adult("ANDI", QDate(2022, 1, 1)) << false
            << QByteArray("\r\r\nUMUR = 2 TAHUN,\r\nTIDAK TERMASUK DALAM KATEGORI USIA DEWASA !!!");
        // The blanks do not count towards the length: " 1234 " has 6 characters but only 4 after
        // trimming.
        QTest::newRow("identity number under 5")
            << A << adult("ANDI", QDate(1990, 1, 1), " 1234 ") << false
            << QByteArray("\r\r\nPENGISIAN NO.ID MINIMAL 5 KARAKTER !!!");
        QTest::newRow("adult without phone")
            << A << TPassenger{"ANDI", QDate(1990, 1, 1), {}, "3201010101"} << false
            << QByteArray("PENGISIAN DATA BELUM LENGKAP !");
        QTest::newRow("infant without name")
            << I << TPassenger{" ", QDate(2023, 1, 1), {}, {}} << false
            << QByteArray("PENGISIAN DATA BELUM LENGKAP !");
        QTest::newRow("full adult grid")
            << A << adult("ANDI", QDate(1990, 1, 1)) << true
            << QByteArray("\r\r\nDATA PENUMPANG DEWASA SUDAH MAKSIMAL !!!");
        QTest::newRow("full infant grid")
            << I << TPassenger{"ANDI", QDate(2023, 1, 1), {}, {}} << true
            << QByteArray("\r\r\nDATA PENUMPANG BAYI SUDAH MAKSIMAL !!!");
        QTest::newRow("no kind chosen: nothing to say")
            << int(PassengerKind::None) << adult("ANDI", QDate(1990, 1, 1)) << false << QByteArray();
    }
    void addingRules()
    {
        QFETCH(int, kind);
        QFETCH(TPassenger, passenger);
        QFETCH(bool, fullGrid);
        QFETCH(QByteArray, text);
        TPassengerList list;
        // Both grids are filled, so the text shows that the check looks at the grid of the chosen
        // kind.
        if (fullGrid) {
            for (int i = 0; i < PassengerSlots; ++i) {
                list.adults[i] = adult("X", QDate(1990, 1, 1));
                list.infants[i] = TPassenger{"Y", QDate(2023, 1, 1), {}, {}};
            }
        }
        const auto refusal =
            checkPassenger(PassengerKind(kind), passenger, QDate(2024, 3, 15), list);
        QCOMPARE(refusal ? refusal->text : QByteArray(), text);
    }

    void paymentData()
    {
        const TOldTrainBooking booking(secondBody());
        QVERIFY(booking.accepted());
        QCOMPARE(booking.code(), QByteArray("KB00000001"));
        QCOMPARE(booking.field120(), QByteArray("TKN000000001"));
        QCOMPARE(booking.amount(), 382500);
        const QByteArray data47 = booking.data47();
        QCOMPARE(data47.size(), PaymentData47Width);
        // The booking data without the code and the counts.
        const QByteArray data = create_bit48(firstBooking());
        // Positions 0-9 hold the code and 68-73 the counts. Taking 58 characters from 10 and the
        // rest from 74 leaves 58 + 141 = 199.
        QCOMPARE(data47, data.mid(10, 58) + data.mid(74));
        // The route reads departure first, GMR-BD, although the booking data stores BD first. The
        // phone, name and train number keep their padding, and the amounts are right-aligned to 13
        // characters.
        QCOMPARE(booking.displayLine(),
                 QByteArray("KB00000001|081234567890                  |ARGO PARAHYANGAN              |"
                            "0020      |17-03-2024 / 08:00|GMR-BD|      375.000|        7.500|"
                            "      382.500"));
        QCOMPARE(TOldTrainBooking(secondBody("14", "SALAH")).refusal(), QByteArray("RC-14: SALAH"));
    }

    void paymentDisplayLines()
    {
        const TOldTrainBooking booking(secondBody());
        qint64 total = 0;
        const QByteArrayList plain = paymentDisplay(booking, 0, 10000, &total);
        // The total is also returned through the pointer, as a plain number beside the formatted
        // lines: 382500 without insurance, and 382500 + 2 x 10000 = 402500 with it.
        QCOMPARE(total, 382500);
        QCOMPARE(plain.mid(10), (QByteArrayList{" JUMLAH BAYAR  : Rp.       375.000,-",
                                                " ADMIN         : Rp.         7.500,-",
                                                "               --------------------- +",
                                                " TOTAL BAYAR   : Rp.       382.500,-", ""}));
        QCOMPARE(plain.at(3), QByteArray(" KODE BOOKING  : KB00000001"));
        const QByteArrayList insured = paymentDisplay(booking, 2, 10000, &total);
        QCOMPARE(total, 402500);
        // The insurance line is inserted after the fare, at index 11, and pushes the fee and total
        // down by one. With a count of 0 the line is left out, not shown as zero.
        QCOMPARE(insured.mid(11), (QByteArrayList{" ASURANSI      : Rp.        20.000,-",
                                                  " ADMIN         : Rp.         7.500,-",
                                                  "               --------------------- +",
                                                  " TOTAL BAYAR   : Rp.       402.500,-", ""}));
    }

    void refusalTexts()
    {
        // The outer blanks, the leading "00" and the trailing "|00000" all go. This tail is longer
        // than the one cut from a paging refusal, so the two cuts cannot be exchanged.
        QCOMPARE(paymentRefusalText("  00SALDO TIDAK CUKUP|00000  "),
                 QByteArray("SALDO TIDAK CUKUP\r\r\nPELUNASAN GAGAL"));
        // Too short to cut: nothing of it, and no crash.
        QCOMPARE(paymentRefusalText("0012"), QByteArray("\r\r\nPELUNASAN GAGAL"));
        QCOMPARE(refusalText("05", "X"), QByteArray("X"));
    }

    void requests()
    {
        const TrainRequest inquiry = trainInquiryRequest("PAYLOAD", "307311");
        QCOMPARE(inquiry.mti, QByteArray("0200"));
        QCOMPARE(inquiry.processingCode, QByteArray("380000"));
        // The whole map is compared, so a field added to the request by mistake fails here as
        // well. The payload follows the product number and a "0".
        QCOMPARE(inquiry.fields, (QMap<int, QByteArray>{{18, "5511"}, {48, "3073110PAYLOAD"}}));
        QVERIFY(inquiry.timeoutBox);

        const TrainRequest booking = trainBookingRequest("DATA", "P47", "TKN", "382500", "307311");
        // Only the booking goes out as 0201; the inquiry and the payment use 0200. The amount is
        // zero-filled to 12 digits.
        QCOMPARE(booking.mti, QByteArray("0201"));
        QCOMPARE(booking.fields, (QMap<int, QByteArray>{{4, "000000382500"},
                                                        {18, "5511"},
                                                        {47, "P47"},
                                                        {48, "3073110DATA"},
                                                        {120, "TKN"}}));

        const TrainRequest payment = trainPaymentRequest("402500", "KB00000001", "TKN", "D47",
                                                         "307311", "20000", "mitraX", "TOKO");
        QCOMPARE(payment.mti, QByteArray("0200"));
        QCOMPARE(payment.processingCode, QByteArray("180000"));
        QVERIFY(!payment.timeoutBox);
        QCOMPARE(payment.fields.value(32), QByteArray("mitraX")); // as stored
        QCOMPARE(payment.fields.value(43), QByteArray("TOKO").leftJustified(40));
        QCOMPARE(payment.fields.value(46), QByteArray("20000"));
        // The code is filled up with 32 blanks behind it, giving 7 + 10 + 32 = 49 characters.
        QCOMPARE(payment.fields.value(48), "3073110KB00000001" + QByteArray(32, ' '));
        QCOMPARE(payment.fields.value(18), QByteArray("5511"));
    }

    // The bookings go out through the link as steps on entry 18; the pages through the ports.
    void stepsThroughTheLink()
    {
        fake::Ports ports;
        Link link;
        // The replies are taken in this order, so the inquiry gets the acceptance and the booking
        // the refusal with code 05.
        link.replies.append(HostReply{fake::answer("0210", {{3, "380000"}, {39, "00"}})});
        link.replies.append(HostReply{fake::answer("0210", {{3, "380000"}, {39, "05"}, {62, "05X|00"}})});
        OldTrainSteps steps(ports, link);
        QVERIFY(steps.SendTrainInquiry("P159").accepted());
        const TStepResult refused = steps.SendTrainBooking("D215", "P580", "TKN", "382500");
        QVERIFY(refused.refused());
        QCOMPARE(refused.code, QByteArray("05"));
        QCOMPARE(link.sent.size(), 2);
        QCOMPARE(link.sent[0].mti, QByteArray("0200"));
        QCOMPARE(link.sent[1].mti, QByteArray("0201"));
        QCOMPARE(link.sent[1].fields.value(120), QByteArray("TKN"));
        QCOMPARE(ports.connected, 18);
        // Checked before the page is asked: both booking steps must have left nothing on the
        // ports. The page that follows has to appear there, as the link's empty queue would give
        // the same missing answer.
        QVERIFY(ports.inquiries.isEmpty());
        QVERIFY(steps.page("PAGE").noAnswer());
        QCOMPARE(ports.inquiries.size(), 1);
        QCOMPARE(ports.inquiries[0].product, QByteArray("307311"));
    }

    // The payment goes out as SendTrainPayment built from the template.
    void paymentPorts()
    {
        fake::Ports base;
        Link link;
        OldTrainPaymentPorts ports(base, link);
        PaymentFields fields;
        fields.amount = "402500";
        fields.data46 = "20000";
        // The amount and field 46 come from the fields given; the code, field 47 and the token are
        // read from the second answer. The amount sent is therefore 402500 with the insurance, not
        // the 382500 in that answer.
        ports.sendPayment(secondBody(), fields);
        QCOMPARE(link.sent.size(), 1);
        const TrainRequest &sent = link.sent[0];
        QCOMPARE(sent.processingCode, QByteArray("180000"));
        QCOMPARE(sent.fields.value(4), QByteArray("000000402500"));
        QCOMPARE(sent.fields.value(46), QByteArray("20000"));
        QCOMPARE(sent.fields.value(47), TOldTrainBooking(secondBody()).data47());
        QCOMPARE(sent.fields.value(48), "3073110KB00000001" + QByteArray(32, ' '));
        QCOMPARE(sent.fields.value(120), QByteArray("TKN000000001"));
        // The payment must not also reach the base ports, or it would go out twice.
        QVERIFY(base.payments.isEmpty());
    }
};

// Runs the tests on a core application without a GUI, so they need no display. The class is
// defined in this source file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestOldTrain)
#include "tst_oldTrain.moc"
