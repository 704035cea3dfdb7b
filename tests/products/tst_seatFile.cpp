// The seat map below the widgets: the seat file read within the map's bounds, the buttons of a
// wagon (none kept from another wagon, four or five across), the clicks that pick, free and
// refuse seats, the summary page escaped, the "03" and "04" requests byte for byte, and where a
// booking's payment stands.

#include "products/bookingPayment.h"
#include "products/seatFile.h"

#include "transaction/hostAnswer.h"

#include <QTest>

namespace
{

QByteArray wagonPart(const QByteArray &Code, const QList<QByteArray> &Records)
{
    QByteArray out = Code.leftJustified(WagonCodeWidth);
    for (const QByteArray &r : Records)
        out += r + '*';
    return out;
}

QByteArray seatFileText(int First, const QList<QByteArray> &Wagons, int Count = -1)
{
    QByteArray out = QByteArray::number(Count < 0 ? Wagons.size() : Count) + "<#>" +
                     QByteArray::number(First);
    for (const QByteArray &w : Wagons)
        out += "<#>" + w;
    return out;
}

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

int button(int Row, int Column)
{
    return seatButtonIndex(Row, Column);
}

} // namespace

class TestSeatFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("wagons");
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("seatsPerWagon");

        QTest::newRow("two wagons, CR LF inside") << QByteArray("2<#>2<#>" + wagonPart("A", {"1|1|1|A|0"}) +
                                                            "\r\n<#>" + wagonPart("B", {"2|2|2|B|1", "3|3|3|C|2"}) + "\r\n")
                                                   << 2 << 2 << QList<int>{1, 2};
        QList<QByteArray> sixteen;
        for (int w = 1; w <= 16; ++w)
            sixteen.append(wagonPart("W" + QByteArray::number(w), {"1|1|1|A|0"}));
        QTest::newRow("16 wagons: 15 kept") << seatFileText(16, sixteen) << 15 << 1
                                            << QList<int>(15, 1);
        QTest::newRow("rows and columns outside the map, short records")
            << seatFileText(1, {wagonPart("A", {"0|1|0|A|0", "25|1|25|A|0", "1|0|1|X|0", "1|6|1|F|0",
                                                "x|1|1|A|0", "1|1|1|A", "24|5|24|E|0"})})
            << 1 << 1 << QList<int>{1};
        QTest::newRow("a count that is no number") << QByteArray("X<#>1<#>" + wagonPart("A", {"1|1|1|A|0"}))
                                                   << 0 << 1 << QList<int>{};
        QTest::newRow("a first wagon that is no number or beyond")
            << seatFileText(3, {wagonPart("A", {}), wagonPart("B", {})}) << 2 << 1 << QList<int>{0, 0};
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
        map.load(TwoWagons, true);
        QCOMPARE(map.currentWagon(), 1);
        TSeatButtons b = map.buttons(booking);
        // Both adults' seats red, the taken one blue, four across.
        QCOMPARE(b[button(1, 1)].colour, SeatColour::Held);
        QCOMPARE(b[button(1, 2)].colour, SeatColour::Held);
        QCOMPARE(b[button(2, 1)].colour, SeatColour::Free);
        QCOMPARE(b[button(2, 2)].colour, SeatColour::Taken);
        QCOMPARE(b[button(4, 2)].caption, QByteArray("4 B"));
        QVERIFY(!TSeatMap::fiveAcross(b));
        QCOMPARE(map.seatsChosen(booking), 2);

        // Wagon 2 lists fewer seats: no button keeps wagon 1's caption or colour.
        QVERIFY(map.showWagon(2));
        b = map.buttons(booking);
        int visible = 0;
        for (const TSeatButton &s : b)
            visible += s.visible ? 1 : 0;
        QCOMPARE(visible, 3);
        QVERIFY(!b[button(4, 2)].visible);
        QVERIFY(!b[button(1, 2)].visible);
        QCOMPARE(b[button(1, 1)].colour, SeatColour::Free); // "1 A" of wagon 2 is no one's
        QVERIFY(TSeatMap::fiveAcross(b));
        QVERIFY(!map.showWagon(3));
        QCOMPARE(map.currentWagon(), 2);
    }

    void clicks()
    {
        TKeretaApi booking = twoAdults();
        TSeatMap map;
        map.load(TwoWagons, true);
        // Every seat is chosen: a free one cannot be taken until one is freed.
        QCOMPARE(map.click(button(2, 1), booking), TSeatMap::Click::Nothing);
        QCOMPARE(map.click(button(2, 2), booking), TSeatMap::Click::Taken);
        QCOMPARE(map.click(button(1, 2), booking), TSeatMap::Click::Freed);
        QCOMPARE(booking.Passengers[2].OutboundSeat.Wagon, 0);
        QVERIFY(booking.Passengers[2].OutboundSeat.SeatLabel.isEmpty());
        QCOMPARE(map.seatsChosen(booking), 1);
        // The other adult sits in wagon 1: a seat in wagon 2 is refused.
        map.showWagon(2);
        QCOMPARE(map.click(button(2, 3), booking), TSeatMap::Click::OneWagon);
        QCOMPARE(booking.Passengers[2].OutboundSeat.Wagon, 0);
        map.showWagon(1);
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
        booking.Passengers[1].Name = QByteArray("<b>BUDI</b>");
        booking.Passengers[2].OutboundSeat = TPasenger();
        booking.Passengers[3].Name = QByteArray("ANDI"); // an infant: no seat
        const QByteArray out = seatSummaryHtml(booking, true);
        QVERIFY(out.contains("&lt;b&gt;BUDI&lt;/b&gt;"));
        QVERIFY(!out.contains("<b>BUDI"));
        QVERIFY(out.contains("Kursi : 1 A"));
        QVERIFY(!out.contains("SITI")); // outbound: a column without a seat stays blank
        QVERIFY(!out.contains("ANDI"));
        QVERIFY(out.contains("Penumpang 4") && out.contains("KETERANGAN WARNA"));
        const QByteArray back = seatSummaryHtml(booking, false);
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
        QCOMPARE(seatFileRequest120(b, true, "GMR", "BD"), QByteArray("20240317GMR BD  21  A"));
        QCOMPARE(seatFileRequest120(b, false, "BD", "GMR"), QByteArray("20240318BD  GMR 022 B"));

        b.OutboundBookingCode = QByteArray("KB1"); // short: padded, nothing after it moves
        b.OutboundOrderNumber = QByteArray("ORD000000000001");
        b.OutboundClass = QByteArray("EKSEKUTIF");
        b.Passengers[2].OutboundSeat = seat(1, "12 A", "EKS-1");
        const QByteArray out = seatSaveRequest120(b, true);
        QCOMPARE(out.size(), 159);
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

    void paymentState()
    {
        BookingPaymentState s;
        QVERIFY(!s.payable() && s.cancellable());
        s.inquiryAccepted();
        QVERIFY(s.payable() && s.cancellable() && !s.payKeyInquires());
        s.paid(PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill));
        QVERIFY(s.payable());
        // Unknown: the pay key asks again, leaving cancels nothing.
        BookingPaymentState unknown = s;
        unknown.paid(unknownOutcome());
        QVERIFY(!unknown.payable() && unknown.payKeyInquires() && !unknown.cancellable());
        unknown.inquiryUnanswered();
        QVERIFY(unknown.payKeyInquires());
        BookingPaymentState again = unknown;
        again.inquiryAccepted();
        QVERIFY(again.payable() && again.cancellable());
        unknown.inquiryRefused();
        QVERIFY(unknown.settled() && !unknown.cancellable() && !unknown.payable());
        unknown.inquiryAccepted();
        QVERIFY(unknown.settled());
        // A refused first inquiry leaves nothing to pay, and the booking cancellable.
        s.inquiryRefused();
        QVERIFY(!s.payable() && s.cancellable() && !s.settled());
    }

private:
    static PaymentOutcome unknownOutcome()
    {
        return PaymentOutcome::judge(THostAnswer(), "180000", AcceptanceRule::Full);
    }
};

QTEST_GUILESS_MAIN(TestSeatFile)
#include "tst_seatFile.moc"
