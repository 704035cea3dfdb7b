// The seat map below the widgets: the seat file read within the map's bounds, the buttons of a
// wagon (none kept from another wagon, four or five across), the clicks that pick, free and
// refuse seats, the summary page escaped, the "03" and "04" requests byte for byte, and where a
// booking's payment stands.

#include "products/bookingPayment.h"
#include "products/seatFile.h"

#include "transaction/hostAnswer.h"
#include "transaction/paymentJournal.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{

// Builds one wagon as the seat file carries it: the code padded to its fixed width, then the
// records, each closed by '*'. The code has no separator of its own, so only the padding shows
// where the first record begins.
QByteArray wagonPart(const QByteArray &Code, const QList<QByteArray> &Records)
{
    QByteArray out = Code.leftJustified(WagonCodeWidth);
    for (const QByteArray &r : Records)
        out += r + '*';
    return out;
}

// Joins the wagon count, the first wagon to show and the wagons with "<#>". A negative Count
// writes the real number of wagons. Any other value goes out as given, so a case can announce more
// than it holds: Count 4 with one wagon starts "4<#>1<#>".
QByteArray seatFileText(int First, const QList<QByteArray> &Wagons, int Count = -1)
{
    QByteArray out = QByteArray::number(Count < 0 ? Wagons.size() : Count) + "<#>" +
                     QByteArray::number(First);
    for (const QByteArray &w : Wagons)
        out += "<#>" + w;
    return out;
}

// Fills only the three fields that tie a passenger to a seat. The wagon code is left unpadded
// here, whereas a seat picked by a click carries the padded code from the file.
TPasenger seat(int Wagon, const QByteArray &Label, const QByteArray &Code)
{
    TPasenger s;
    s.Wagon = Wagon;
    s.SeatLabel = Label;
    s.WagonCode = Code;
    return s;
}

// Two adults in wagon 1 on "1 A" and "1 B"; wagon 2 has a "1 A" too, and a fifth column.
const QByteArray TwoWagons = seatFileText(
    1, {wagonPart("EKS-1", {"1|1|1|A|1", "1|2|1|B|1", "2|1|2|A|0", "2|2|2|B|2", "3|3|3|C|0",
                            "3|4|3|D|0", "4|1|4|A|0", "4|2|4|B|0"}),
        wagonPart("EKS-2", {"1|1|1|A|0", "1|5|1|E|0", "2|3|2|C|0"})});

// Passengers count from 1, adults first. Both seats are the ones that wagon 1 of TwoWagons marks
// with state 1, so the file and the booking agree when a test starts.
TKeretaApi twoAdults()
{
    TKeretaApi b;
    b.Adults = 2;
    b.Passengers[1].Name = QByteArray("BUDI");
    b.Passengers[1].IdNumber = QByteArray("3201010101900001");
    b.Passengers[1].OutboundSeat = seat(1, "1 A", "EKS-1");
    b.Passengers[2].Name = QByteArray("SITI");
    b.Passengers[2].IdNumber = QByteArray("3201010302980002");
    b.Passengers[2].OutboundSeat = seat(1, "1 B", "EKS-1");
    return b;
}

// The customer number that the journal tests pay under. The helper answered() below has a
// parameter of the same name, which hides this constant inside it.
const QByteArray Code = "KAI240315000001";

// Row and column both count from 1, row first, as in the records: "4|2|4|B|0" is button(4, 2).
int button(int Row, int Column)
{
    return seatButtonIndex(Row, Column);
}

} // namespace

class TestSeatFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with parse() by its _data suffix and runs parse() once per row. The
    // column names must match the strings given to QFETCH and QTEST there.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("wagons");
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("seatsPerWagon");

        // The line ends sit after a closing '*', before the next separator and at the end of the
        // text. They must neither count as a record nor spoil the next wagon, hence 1 and 2 seats.
        QTest::newRow("two wagons, CR LF inside") << QByteArray("2<#>2<#>" + wagonPart("A", {"1|1|1|A|0"}) +
                                                            "\r\n<#>" + wagonPart("B", {"2|2|2|B|1", "3|3|3|C|2"}) + "\r\n")
                                                   << 2 << 2 << QList<int>{1, 2};
        QList<QByteArray> sixteen;
        for (int w = 1; w <= 16; ++w)
            sixteen.append(wagonPart("W" + QByteArray::number(w), {"1|1|1|A|0"}));
        // The file asks to open on wagon 16, which is the one dropped, so the first wagon falls
        // back to 1 instead of pointing past the list.
        QTest::newRow("16 wagons: 15 kept") << seatFileText(16, sixteen) << 15 << 1
                                            << QList<int>(15, 1);
        // Of seven records only the last, row 24 and column 5, survives. The others fail on row 0,
        // row 25, column 0, column 6, a row that is no number, and a missing fifth field.
        QTest::newRow("rows and columns outside the map, short records")
            << seatFileText(1, {wagonPart("A", {"0|1|0|A|0", "25|1|25|A|0", "1|0|1|X|0", "1|6|1|F|0",
                                                "x|1|1|A|0", "1|1|1|A", "24|5|24|E|0"})})
            << 1 << 1 << QList<int>{1};
        // An unreadable count gives no wagons even though a whole one follows. The first wagon is
        // still 1.
        QTest::newRow("a count that is no number") << QByteArray("X<#>1<#>" + wagonPart("A", {"1|1|1|A|0"}))
                                                   << 0 << 1 << QList<int>{};
        // Wagon 3 of two is beyond the list, so 1 is used. A wagon without records remains a wagon
        // with no seats and keeps its place, because wagons are addressed by position.
        QTest::newRow("a first wagon that is no number or beyond")
            << seatFileText(3, {wagonPart("A", {}), wagonPart("B", {})}) << 2 << 1 << QList<int>{0, 0};
        // The count is an upper limit, not a promise: four are announced, one is there, one is
        // read.
        QTest::newRow("more wagons counted than given") << seatFileText(1, {wagonPart("A", {})}, 4)
                                                         << 1 << 1 << QList<int>{0};
        QTest::newRow("empty") << QByteArray() << 0 << 1 << QList<int>{};
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        const TSeatFile file = parseSeatFile(text);
        QTEST(int(file.wagons.size()), "wagons");
        QTEST(file.firstWagon, "first");
        QList<int> seats;
        for (const TSeatWagon &w : file.wagons) {
            seats.append(int(w.seats.size()));
            // These checks run for every data row, so a stray record fails here even where the
            // number of seats happens to come out right.
            QVERIFY(w.code.size() <= WagonCodeWidth);
            for (const TSeatRecord &r : w.seats) {
                QVERIFY(r.row >= 1 && r.row <= SeatMapRows);
                QVERIFY(r.column >= 1 && r.column <= SeatMapColumns);
            }
        }
        QTEST(seats, "seatsPerWagon");
    }

    void wagonButtons()
    {
        TKeretaApi booking = twoAdults();
        TSeatMap map;
        // The second argument chooses the leg: true makes the map work with each passenger's
        // OutboundSeat.
        map.load(TwoWagons, true);
        QCOMPARE(map.currentWagon(), 1);
        // A button's colour comes from two sources: the state in the file and the seats held in
        // the booking. That is why the booking is passed on every call and the result has to be
        // fetched again after a change.
        TSeatButtons b = map.buttons(booking);
        // Both adults' seats red, the taken one blue, four across.
        QCOMPARE(b[button(1, 1)].colour, SeatColour::Held);
        QCOMPARE(b[button(1, 2)].colour, SeatColour::Held);
        QCOMPARE(b[button(2, 1)].colour, SeatColour::Free);
        QCOMPARE(b[button(2, 2)].colour, SeatColour::Taken);
        QCOMPARE(b[button(4, 2)].caption, QByteArray("4 B"));
        // Five across is decided by the wagon on show: none of wagon 1's records uses column 5,
        // while wagon 2 has "1|5|1|E|0".
        QVERIFY(!TSeatMap::fiveAcross(b));
        QCOMPARE(map.seatsChosen(booking), 2);

        // Wagon 2 lists fewer seats: no button keeps wagon 1's caption or colour.
        QVERIFY(map.showWagon(2));
        b = map.buttons(booking);
        int visible = 0;
        for (const TSeatButton &s : b)
            visible += s.visible ? 1 : 0;
        // One visible button for each of wagon 2's three records. Buttons (4, 2) and (1, 2) exist
        // only in wagon 1 and have to vanish.
        QCOMPARE(visible, 3);
        QVERIFY(!b[button(4, 2)].visible);
        QVERIFY(!b[button(1, 2)].visible);
        QCOMPARE(b[button(1, 1)].colour, SeatColour::Free); // "1 A" of wagon 2 is no one's
        QVERIFY(TSeatMap::fiveAcross(b));
        // A wagon outside the file is refused and the map stays where it was, so the buttons still
        // belong to currentWagon().
        QVERIFY(!map.showWagon(3));
        QCOMPARE(map.currentWagon(), 2);
    }

    // The steps share one booking and one map, and each relies on the state left by the one
    // before, so their order matters.
    void clicks()
    {
        TKeretaApi booking = twoAdults();
        TSeatMap map;
        map.load(TwoWagons, true);
        // Every seat is chosen: a free one cannot be taken until one is freed.
        QCOMPARE(map.click(button(2, 1), booking), TSeatMap::Click::Nothing);
        // A taken seat is reported as taken even while no seat is left to choose, so this answer
        // does not depend on how many are chosen.
        QCOMPARE(map.click(button(2, 2), booking), TSeatMap::Click::Taken);
        QCOMPARE(map.click(button(1, 2), booking), TSeatMap::Click::Freed);
        // Wagon 0 together with an empty label is how a passenger without a seat is stored.
        QCOMPARE(booking.Passengers[2].OutboundSeat.Wagon, 0);
        QVERIFY(booking.Passengers[2].OutboundSeat.SeatLabel.isEmpty());
        QCOMPARE(map.seatsChosen(booking), 1);
        // The other adult sits in wagon 1: a seat in wagon 2 is refused.
        map.showWagon(2);
        // "2 C" of wagon 2 is free and one adult lacks a seat, so only the rule of one wagon per
        // booking can refuse it. The refusal must leave the booking untouched.
        QCOMPARE(map.click(button(2, 3), booking), TSeatMap::Click::OneWagon);
        QCOMPARE(booking.Passengers[2].OutboundSeat.Wagon, 0);
        map.showWagon(1);
        // The pick goes to the passenger without a seat, here number 2. The label is put together
        // from the record's third and fourth fields: "3|4|3|D|0" becomes "3 D".
        QCOMPARE(map.click(button(3, 4), booking), TSeatMap::Click::Picked);
        QCOMPARE(booking.Passengers[2].OutboundSeat.Wagon, 1);
        QCOMPARE(booking.Passengers[2].OutboundSeat.SeatLabel, QByteArray("3 D"));
        QCOMPARE(booking.Passengers[2].OutboundSeat.WagonCode, QByteArray("EKS-1").leftJustified(30));
        QCOMPARE(map.buttons(booking)[button(3, 4)].colour, SeatColour::Held);
        // A seat freed shows free, though the file said it was this booking's.
        QCOMPARE(map.buttons(booking)[button(1, 2)].colour, SeatColour::Free);
        // The return leg's seats are another matter.
        QCOMPARE(booking.Passengers[2].ReturnSeat.Wagon, 0);
    }

    void sameLabelInTwoWagons()
    {
        // Passenger 1 on "1 A" of wagon 2, passenger 2 on "1 A" of wagon 1: freeing "1 A" in
        // wagon 1 frees passenger 2, not the first entry with that label.
        TKeretaApi booking = twoAdults();
        // The label is the same for both passengers, so the match has to include the wagon number.
        // A search by label alone would stop at passenger 1 and free the wrong seat.
        booking.Passengers[1].OutboundSeat = seat(2, "1 A", "EKS-2");
        booking.Passengers[2].OutboundSeat = seat(1, "1 A", "EKS-1");
        TSeatMap map;
        map.load(TwoWagons, true);
        QCOMPARE(map.click(button(1, 1), booking), TSeatMap::Click::Freed);
        QCOMPARE(booking.Passengers[1].OutboundSeat.Wagon, 2);
        QCOMPARE(booking.Passengers[2].OutboundSeat.Wagon, 0);
    }

    void summary()
    {
        TKeretaApi booking = twoAdults();
        // Names end up inside HTML, so markup in a name must come out as text and not as tags.
        booking.Passengers[1].Name = QByteArray("<b>BUDI</b>");
        // A default seat has wagon 0, which leaves SITI without an outbound seat while her name
        // stays in the booking.
        booking.Passengers[2].OutboundSeat = TPasenger();
        booking.Passengers[3].Name = QByteArray("ANDI"); // an infant: no seat
        const QByteArray out = seatSummaryHtml(booking, true);
        QVERIFY(out.contains("&lt;b&gt;BUDI&lt;/b&gt;"));
        QVERIFY(!out.contains("<b>BUDI"));
        QVERIFY(out.contains("Kursi : 1 A"));
        QVERIFY(!out.contains("SITI")); // outbound: a column without a seat stays blank
        QVERIFY(!out.contains("ANDI"));
        // The heading of column 4 and the colour legend are there although only three passengers
        // are named.
        QVERIFY(out.contains("Penumpang 4") && out.contains("KETERANGAN WARNA"));
        const QByteArray back = seatSummaryHtml(booking, false);
        // The return page follows another rule than the outbound one: passengers without a seat
        // are listed, with wagon 0.
        QVERIFY(back.contains("SITI") && back.contains("ANDI"));
        QVERIFY(back.contains("Gerbong : 0"));
    }

    void requests()
    {
        TKeretaApi b = twoAdults();
        b.RoundTrip = true;
        b.DepartDate = QDateTime(QDate(2024, 3, 17), QTime(0, 0));
        b.ReturnDate = QDateTime(QDate(2024, 3, 18), QTime(0, 0));
        b.OutboundTrainNo = QByteArray("21");
        b.OutboundSubclass = QByteArray("A");
        b.ReturnTrainNo = QByteArray("022");
        b.ReturnSubclass = QByteArray("B");
        // The fields have fixed widths: date 8, origin 4, destination 4, train number 4, subclass
        // 1. "BD" and "21" are filled with blanks on the right, 21 bytes in all.
        QCOMPARE(seatFileRequest120(b, true, "GMR", "BD"), QByteArray("20240317GMR BD  21  A"));
        QCOMPARE(seatFileRequest120(b, false, "BD", "GMR"), QByteArray("20240318BD  GMR 022 B"));

        b.OutboundBookingCode = QByteArray("KB1"); // short: padded, nothing after it moves
        b.OutboundOrderNumber = QByteArray("ORD000000000001");
        b.OutboundClass = QByteArray("EKSEKUTIF");
        b.Passengers[2].OutboundSeat = seat(1, "12 A", "EKS-1");
        const QByteArray out = seatSaveRequest120(b, true);
        // The sum is 1 marker, 6 booking code, 15 order number, 3 class, 2 wagon number, four
        // seats of 3 and four wagon codes of 30: 27 + 12 + 120 = 159.
        QCOMPARE(out.size(), 159);
        // The class is cut to "EKS" and the seat labels lose their inner blank, so "1 A" is sent
        // as "1A " and "12 A" as "12A". The two unused places stay as blanks, 6 for the seats and
        // 60 for the wagon codes.
        QCOMPARE(out, "2KB1   ORD000000000001EKS1 1A 12A      " + QByteArray("EKS-1").leftJustified(30) +
                          QByteArray("EKS-1").leftJustified(30) + QByteArray(60, ' '));
        // The return leg: marker "1", its own code and order number.
        b.ReturnBookingCode = QByteArray("KB0002");
        b.ReturnOrderNumber = QByteArray("ORD2");
        b.ReturnClass = QByteArray("BISNIS");
        b.Passengers[1].ReturnSeat = seat(3, "5 A", "BIS-3");
        QCOMPARE(seatSaveRequest120(b, false).left(44),
                 QByteArray("1KB0002ORD2           BIS3 5A          BIS-3"));
    }

    // Events: "A" an accepted inquiry, "R" a refusal, "P" a refusal saying the ticket is paid,
    // "N" no inquiry answer; "u" an unknown payment, "p" an accepted one, "r" a refused one,
    // "n" one never sent, "h" one the day's journals stopped.
    void paymentState_data()
    {
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<int>("stage");
        using S = BookingPaymentState::Stage;
        QTest::newRow("due") << QByteArray("A") << int(S::Due);
        QTest::newRow("a refused payment stays due") << QByteArray("Ar") << int(S::Due);
        QTest::newRow("nothing sent stays due") << QByteArray("An") << int(S::Due);
        QTest::newRow("paid") << QByteArray("Ap") << int(S::Paid);
        QTest::newRow("unknown: held") << QByteArray("Au") << int(S::Held);
        QTest::newRow("stopped by the journals: held") << QByteArray("Ah") << int(S::Held);
        QTest::newRow("held, then the inquiry says due: still held") << QByteArray("AuA")
                                                                    << int(S::Held);
        // Traced: A makes it due, u holds it, the second A does not release it, and so the
        // accepted payment p finds nothing payable and is ignored. Only a refusal that says the
        // ticket is paid leads out of Held.
        QTest::newRow("held, due again, the pay key: still held, nothing paid")
            << QByteArray("AuAp") << int(S::Held);
        QTest::newRow("held, then refused or unanswered: still held") << QByteArray("AuRN")
                                                                      << int(S::Held);
        QTest::newRow("held, then said paid: paid") << QByteArray("AuAP") << int(S::Paid);
        QTest::newRow("paid stays paid") << QByteArray("ApAuR") << int(S::Paid);
        QTest::newRow("a refused first inquiry: nothing to pay") << QByteArray("R") << int(S::Open);
        QTest::newRow("said paid before any payment: nothing to pay") << QByteArray("P")
                                                                      << int(S::Open);
        QTest::newRow("due, then unanswered: nothing to pay") << QByteArray("AN") << int(S::Open);
        // A payment outcome counts only while the booking is due, so neither an accepted nor an
        // unknown one moves it out of Open.
        QTest::newRow("no payment before an accepted inquiry") << QByteArray("pu") << int(S::Open);
    }
    void paymentState()
    {
        QFETCH(QByteArray, events);
        QFETCH(int, stage);
        BookingPaymentState s;
        for (char e : events) {
            switch (e) {
            case 'A': s.inquiryAccepted(); break;
            // The argument tells whether the refusal said that the ticket is already paid.
            case 'R': s.inquiryRefused(false); break;
            case 'P': s.inquiryRefused(true); break;
            case 'N': s.inquiryUnanswered(); break;
            case 'u': s.paid(unknownOutcome()); break;
            case 'p': s.paid(answered("00")); break;
            case 'r': s.paid(answered("51")); break;
            case 'n': s.paid(PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill)); break;
            // Like NoBill this payment was never sent, yet it holds the booking: the day's
            // journals stopped it, whereas NoBill leaves the booking due.
            case 'h': s.paid(PaymentOutcome::notSent(PaymentOutcome::Kind::HeldToday)); break;
            }
        }
        QCOMPARE(int(s.stage()), stage);
        // Each question the form asks is checked against the stage alone, so in every row no two
        // of payable, held and settled can be true together.
        const auto is = [&](BookingPaymentState::Stage S) { return stage == int(S); };
        QCOMPARE(s.payable(), is(BookingPaymentState::Stage::Due));
        QCOMPARE(s.held(), is(BookingPaymentState::Stage::Held));
        // While the booking is held the pay key sends an inquiry instead of a payment.
        QCOMPARE(s.payKeyInquires(), s.held());
        QCOMPARE(s.cancellable(),
                 is(BookingPaymentState::Stage::Open) || is(BookingPaymentState::Stage::Due));
        QCOMPARE(s.settled(), is(BookingPaymentState::Stage::Paid));
    }

    // The day's journals hold a booking paid or of unknown outcome, from the start; a refused
    // one or another day's does not.
    void heldByJournals_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<bool>("held");
        QTest::newRow("sent without an answer") << int(UnitState::Sent) << 0 << Code << true;
        QTest::newRow("unknown") << int(UnitState::Unknown) << 0 << Code << true;
        QTest::newRow("paid") << int(UnitState::Paid) << 0 << Code << true;
        QTest::newRow("refused") << int(UnitState::Refused) << 0 << Code << false;
        QTest::newRow("another booking") << int(UnitState::Unknown) << 0
                                         << QByteArray("KAI240315000002") << false;
        // Same booking and same unknown outcome, but written a day earlier: only the journals of
        // the date passed to readJournals() count.
        QTest::newRow("yesterday's") << int(UnitState::Unknown) << 1 << Code << false;
    }
    void heldByJournals()
    {
        QFETCH(int, state);
        QFETCH(int, daysAgo);
        QFETCH(QByteArray, customer);
        QFETCH(bool, held);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
        {
            // The journal takes its time from this clock, so daysAgo 1 writes it as of 14 March
            // while the state is read for the 15th. The inner block destroys the journal before
            // its folder is read.
            PaymentJournal journal(root.path() + '/', [&] { return now.addDays(-daysAgo); });
            PaymentUnit unit;
            unit.number = 1;
            unit.key = {"307331", customer};
            unit.amount = 157500;
            QVERIFY(journal.begin("KASIR1", "LKT00001", "T1", 200000, {unit}));
            UnitResult result;
            result.state = UnitState(state);
            // The 1 is the unit's own number as set above, which is how a result finds its unit.
            QVERIFY(journal.record(1, result));
            journal.finish();
        }
        BookingPaymentState s;
        s.readJournals(root.path() + '/', now.date(), {"307331", Code});
        // Held is already known before any inquiry. The accepted inquiry below must not lift it,
        // and makes the booking payable only when the journals did not hold it.
        QCOMPARE(s.held(), held);
        QCOMPARE(s.cancellable(), !held);
        s.inquiryAccepted();
        QCOMPARE(s.payable(), !held);
    }

    // The older train's booking code comes padded from its field 48; its payment is journaled
    // under the trimmed code, and a reopened form must still find it held.
    void heldByJournalsUnderAPaddedCode()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
        {
            PaymentJournal journal(root.path() + '/', [&] { return now; });
            PaymentUnit unit;
            unit.number = 1;
            unit.key = {"307331", Code};
            unit.amount = 157500;
            QVERIFY(journal.begin("KASIR1", "LKT00001", "T1", 200000, {unit}));
            UnitResult result;
            result.state = UnitState::Unknown;
            QVERIFY(journal.record(1, result));
            journal.finish();
        }
        BookingPaymentState s;
        // The key is read with three blanks behind the code, while the journal above was written
        // without them. Comparing the raw bytes would miss the entry and leave the booking open to
        // a second payment.
        s.readJournals(root.path() + '/', now.date(), {"307331", Code + "   "});
        QVERIFY(s.held());
        QVERIFY(!s.cancellable());
    }

    void ticketPaidAnswers_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("paid");
        // The code 88 is enough by itself; the text says nothing about payment. The next two rows
        // are the reverse, where the text decides under another code.
        QTest::newRow("the paid code") << QByteArray("88") << QByteArray("LAIN") << true;
        QTest::newRow("the train's text") << QByteArray("05")
                                          << QByteArray("TIKET SUDAH DIBAYAR|SILAHKAN CETAK ULANG")
                                          << true;
        QTest::newRow("lower case, lunas") << QByteArray("14") << QByteArray("Booking sudah  lunas")
                                           << true;
        // The text contains DIBAYAR, so that word alone must not count as paid.
        QTest::newRow("not paid yet") << QByteArray("14") << QByteArray("TIKET BELUM DIBAYAR")
                                      << false;
        QTest::newRow("unknown booking") << QByteArray("14") << QByteArray("BOOKING TIDAK DITEMUKAN")
                                         << false;
    }
    void ticketPaidAnswers()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, text);
        QTEST(answerSaysTicketPaid(code, text), "paid");
    }

    void heldText()
    {
        // The blanks around the booking code are trimmed before it is put into the text.
        const QByteArray text = ticketHeldText(" KB0001 ");
        QVERIFY(text.startsWith("STATUS PEMBAYARAN TIKET BELUM DIKETAHUI\r\nKODE BOOKING: KB0001\r\n"));
        // Nothing a hurried cashier reads as leave to pay again.
        for (const char *never : {"ULANG", "MEMBAYAR", "BAYAR LAGI", "COBA"})
            QVERIFY2(!text.left(text.indexOf("CEK ")).contains(never), never);
        QVERIFY(text.contains("CETAK ULANG"));
        // Splitting at the line feed leaves the carriage return on each line; trimming removes it,
        // so it does not count towards the 42 characters.
        for (const QByteArray &line : text.split('\n'))
            QVERIFY2(line.trimmed().size() <= 42, line.constData()); // a line of the box
    }

private:
    // A default THostAnswer carries no answer, which judge() turns into an unknown outcome: the
    // payment may or may not have been taken.
    static PaymentOutcome unknownOutcome()
    {
        return PaymentOutcome::judge(THostAnswer(), "180000", AcceptanceRule::Full);
    }
    // Packs a payment answer with the given response code in field 39. The first two bytes of the
    // packed message are replaced by "XX", so the length stays the same.
    static PaymentOutcome answered(const QByteArray &Code)
    {
        TIsoZUV message;
        message.SetBit(3, "180000");
        message.SetBit(39, Code);
        return PaymentOutcome::judge(THostAnswer("XX" + message.Pack(0, "0210").mid(2)), "180000",
                                     AcceptanceRule::Full);
    }
};

// The test class is defined in this source file, so its moc output has to be included after it.
// The guiless main starts the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSeatFile)
#include "tst_seatFile.moc"
