// The newer train flow's requests byte for byte, and its fare and booking answers read by
// position: short answers give empty parts, a blank booking id is no booking, seats go to the
// passenger whose identity number they carry, and the pages escape host text.

#include "products/trainBooking.h"

#include <QTest>

namespace
{

const QDateTime Birth1990(QDate(1990, 5, 1), QTime(0, 0));

// Identity, phone and email may be left out. An adult without a phone still takes up all 15 blank
// columns of it in the booking request.
TKeretaPenumpang person(const QByteArray &Title, const QByteArray &Name, const QDateTime &Birth,
                        const QByteArray &Id = {}, const QByteArray &Phone = {},
                        const QByteArray &Email = {})
{
    TKeretaPenumpang p;
    p.Title = Title;
    p.Name = Name;
    p.BirthDate = Birth;
    p.IdNumber = Id;
    p.Phone = Phone;
    p.Email = Email;
    return p;
}

// A round trip of 2 adults and 1 infant as the booking form gathers it.
TKeretaApi roundTrip()
{
    TKeretaApi b;
    b.RoundTrip = true;
    b.Adults = 2;
    b.Infants = 1;
    b.OutboundKey = "KA-20240317-GMRBD-021-E-A";
    b.ReturnKey = "KA-20240318-BDGMR-022-E-A";
    // Slot 0 is the person who books, and the travellers start at slot 1, adults before infants.
    // With 2 adults and 1 infant the slots in use are 0 to 3, so the same man appears twice, as
    // contact and as first adult.
    b.Passengers[0] = person("MR", "BUDI SANTOSO", Birth1990, "", "0812345678", "budi@contoh.id");
    b.Passengers[1] = person("MR", "BUDI SANTOSO", Birth1990, "3201010101900001", "0812345678");
    // An invalid QTime beside a valid date gives midnight, so this is still a valid date and time.
    b.Passengers[2] = person("MISS", "SITI AMINAH", QDateTime(QDate(1998, 2, 3), QTime()),
                             "3201010302980002");
    b.Passengers[3] = person("MR", "ANDI", QDateTime(QDate(2023, 6, 7), QTime()));
    return b;
}

// A seat piece as the host lays it out: identity 1-20, class 71-73, wagon 74-76, row 77-78,
// letter 79, wagon code 80-94.
QByteArray seatPiece(const QByteArray &Identity, const QByteArray &Class, const QByteArray &Wagon,
                     const QByteArray &Row, char Letter, const QByteArray &WagonCode)
{
    // Only the identity and the wagon code are padded here. Class, wagon and row must come in at
    // exactly 3, 3 and 2 characters, or every later column shifts. The widths add up to 20 + 50 +
    // 3 + 3 + 2 + 1 + 15 = 94, with the dots filling columns 21 to 70.
    return Identity.leftJustified(20) + QByteArray(50, '.') + Class + Wagon + Row + Letter +
           WagonCode.leftJustified(15);
}

QByteArray leg(const QByteArray &Code, const QByteArray &Order, const QList<QByteArray> &Seats)
{
    // The code is added as it is, so callers pass six characters to keep the order number in its
    // place. Each seat piece, the last one too, is closed by its own bar.
    QByteArray out = Code + Order.leftJustified(15);
    for (const QByteArray &seat : Seats)
        out += seat + '|';
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data exists. QFETCH and QTEST find columns by name and type, so a renamed column must change in
// both slots.
class TestTrainBooking : public QObject
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<bool>("roundTrip");
        QTest::addColumn<QByteArray>("fare");
        QTest::addColumn<QByteArray>("cancel");
        // Each 25-character key is padded to 30, then come three digits: 1 for one way or 2 for a
        // round trip, the adults and the infants. The return key is sent even for one way, while
        // the cancel text then names the outbound order alone, padded to 15.
        QTest::newRow("one way") << false
                                 << QByteArray("KA-20240317-GMRBD-021-E-A     "
                                               "KA-20240318-BDGMR-022-E-A     121")
                                 << QByteArray("1ORD000000001   ");
        QTest::newRow("round trip") << true
                                    << QByteArray("KA-20240317-GMRBD-021-E-A     "
                                                  "KA-20240318-BDGMR-022-E-A     221")
                                    << QByteArray("2ORD000000001   ORD000000002   ");
    }
    void requests()
    {
        QFETCH(bool, roundTrip);
        // QFETCH has just declared a local bool of the same name, so the leading colons are needed
        // to reach the helper function.
        TKeretaApi b = ::roundTrip();
        b.RoundTrip = roundTrip;
        b.OutboundOrderNumber = "ORD000000001";
        b.ReturnOrderNumber = "ORD000000002";
        QTEST(fareRequest120(b), "fare");
        QTEST(cancelRequest120(b), "cancel");
        // The first text is padded to 20 characters and the step follows as two digits, here 01
        // for FareStep.
        QCOMPARE(trainStepPayload("LKT00001", FareStep), QByteArray("LKT00001            01"));
    }

    void bookingRequest()
    {
        // The parts are header, contact, adults and infants, divided by "#". The contact has
        // email, phone and birth date in 30 + 15 + 8 columns, an adult has birth date, identity
        // and phone in 8 + 20 + 15, and an infant only the birth date. Titles keep three letters
        // in a column of four, so MISS goes out as "MIS ".
        const QByteArray expected =
            "221KA-20240317-GMRBD-021-E-A     KA-20240318-BDGMR-022-E-A     #"
            "MR  BUDI SANTOSO" + QByteArray(38, ' ') + "budi@contoh.id" + QByteArray(16, ' ') +
            "0812345678     19900501#"
            "MR  BUDI SANTOSO" + QByteArray(38, ' ') + "199005013201010101900001    0812345678     |"
            "MIS SITI AMINAH" + QByteArray(39, ' ') + "199802033201010302980002" +
            QByteArray(19, ' ') + "|#"
            "MR  ANDI" + QByteArray(46, ' ') + "20230607|";
        const QByteArray sent = bookingRequest120(roundTrip());
        // Header 64, contact with its "#" 108, two adults of 98 and one "#", and the infant 63
        // make 432. Checking the size first shows a width error more plainly than two long texts
        // that differ.
        QCOMPARE(sent.size(), 432);
        QCOMPARE(sent, expected);
    }

    void bookingRequestCutsLongTexts()
    {
        TKeretaApi b = roundTrip();
        b.Adults = 1;
        b.Infants = 0;
        b.Passengers[0].Email = QByteArray(40, 'e');
        b.Passengers[1].IdNumber = QByteArray(25, '9');
        const QByteArray sent = bookingRequest120(b);
        const QList<QByteArray> parts = sent.split('#');
        // The "#" before the infants is sent even when there are none, so there are still four
        // parts and the last is empty.
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(1).size(), 4 + 50 + 30 + 15 + 8);
        // Title and name take the first 54 columns, so the email starts at offset 54. Its 40
        // characters are cut to 30 and must not push the phone along.
        QCOMPARE(parts.at(1).mid(54, 30), QByteArray(30, 'e'));
        QCOMPARE(parts.at(2), "MR  BUDI SANTOSO" + QByteArray(38, ' ') + "19900501" +
                                  QByteArray(20, '9') + "0812345678     |");
        QCOMPARE(parts.at(3), QByteArray());
    }

    void bookingAnswer()
    {
        // The seats of the outbound leg stand in the opposite order to the passengers, so filling
        // them in by position would fail the checks below.
        const QByteArray field62 =
            "BK2403150000001#" +
            leg("KB7Q2M", "ORD000000001",
                {seatPiece("3201010302980002", "EKS", "003", "07", 'B', "EKS-3"),
                 seatPiece("3201010101900001", "EKS", "003", "07", 'A', "EKS-3")}) +
            "#" + leg("KB7Q2N", "ORD000000002",
                      {seatPiece("3201010101900001", "EKO", "000", "01", 'A', ""),
                       seatPiece("9999", "EKO", "0X1", "02", 'C', "X")});
        const std::optional<TBookingAnswer> answer = readBookingAnswer(field62);
        QVERIFY(answer);
        QCOMPARE(answer->bookingId, QByteArray("BK2403150000001"));
        QCOMPARE(answer->outbound.code, QByteArray("KB7Q2M"));
        QCOMPARE(answer->outbound.orderNumber, QByteArray("ORD000000001"));
        QCOMPARE(answer->outbound.classCode, QByteArray("EKS"));
        QCOMPARE(answer->outbound.seats.size(), 2);
        QCOMPARE(answer->inbound.classCode, QByteArray("EKO"));

        TKeretaApi b = roundTrip();
        applyBookingAnswer(b, *answer);
        QCOMPARE(b.BookingId.text(), QByteArray("BK2403150000001"));
        QCOMPARE(b.ReturnOrderNumber.text(), QByteArray("ORD000000002"));
        // Matched by identity, not by order.
        QCOMPARE(b.Passengers[1].OutboundSeat.Wagon, 3);
        // The row loses its leading zero: "07" with letter A becomes "7 A".
        QCOMPARE(b.Passengers[1].OutboundSeat.SeatLabel, QByteArray("7 A"));
        QCOMPARE(b.Passengers[1].OutboundSeat.WagonCode, QByteArray("EKS-3"));
        QCOMPARE(b.Passengers[2].OutboundSeat.SeatLabel, QByteArray("7 B"));
        // Wagon 0 is no seat; an identity no passenger has seats nobody.
        QCOMPARE(b.Passengers[1].ReturnSeat.Wagon, 0);
        // This passenger has no piece in the return leg, and the infant below has no identity to
        // match, so both keep wagon 0.
        QCOMPARE(b.Passengers[2].ReturnSeat.Wagon, 0);
        QCOMPARE(b.Passengers[3].OutboundSeat.Wagon, 0);

        // The table is built from the answer's own pieces, so the seat of the unknown identity is
        // listed too. A wagon that is no number is shown as received, while "003" is shown as 3.
        const QByteArray page = bookingResultHtml(b, *answer);
        QVERIFY(page.contains("PERJALANAN PULANG"));
        QVERIFY(page.contains("<td>EKSEKUTIF</td><td>3</td><td>7 B</td>"));
        QVERIFY(page.contains("<td>EKONOMI</td><td>0X1</td><td>2 C</td>"));
    }

    void shortOrBlankAnswers_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("seats");
        // Fifteen blanks fill the id's width, yet the answer counts as no booking even with a leg
        // behind it.
        QTest::newRow("blank id") << QByteArray("               #KB7Q2M") << false << QByteArray()
                                  << 0;
        // The id must have all 15 characters; one fewer is refused instead of being kept short.
        QTest::newRow("id of 14") << QByteArray("BK240315000000") << false << QByteArray() << 0;
        QTest::newRow("id alone") << QByteArray("BK2403150000001") << true << QByteArray() << 0;
        QTest::newRow("leg cut in its code") << QByteArray("BK2403150000001#KB7") << true
                                             << QByteArray("KB7") << 0;
        // The piece ends long before the wagon at column 74. It still counts as a seat, with an
        // empty wagon text.
        QTest::newRow("seat cut short") << QByteArray("BK2403150000001#KB7Q2MORD1          "
                                                      "   3201|")
                                        << true << QByteArray("KB7Q2M") << 1;
    }
    void shortOrBlankAnswers()
    {
        QFETCH(QByteArray, field62);
        QFETCH(bool, booked);
        const std::optional<TBookingAnswer> answer = readBookingAnswer(field62);
        QCOMPARE(bool(answer), booked);
        // Reading an empty optional is undefined, so rows without a booking stop here and their
        // code and seats columns are not compared.
        if (!answer)
            return;
        QTEST(answer->outbound.code, "code");
        QTEST(int(answer->outbound.seats.size()), "seats");
        for (const TSeatPiece &piece : answer->outbound.seats) {
            QCOMPARE(piece.wagon, QByteArray());
            QCOMPARE(seatOf(piece).Wagon, 0);
        }
    }

    void fareLegs_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<int>("legs");
        QTest::addColumn<qint64>("firstSubtotal");
        // After the dots the amounts read as 0150000 and 0075000, which gives 150000 + 75000 =
        // 225000.
        QTest::newRow("one leg") << QByteArray("150000075000....0150000007500000") << 1
                                 << qint64(225000);
        // A last piece as short as "x" still counts as a leg, hence three.
        QTest::newRow("three legs") << QByteArray("150000075000....0150000007500000|"
                                                  "150000075000....0150000007500000|x")
                                    << 3 << qint64(225000);
        // The second amount is cut to "007" and read as 7, not dropped.
        QTest::newRow("cut in the second amount") << QByteArray("150000075000....0150000007")
                                                  << 1 << qint64(150000 + 7);
        // An amount with a letter in it counts as 0, and the other amount is still added.
        QTest::newRow("amount not digits") << QByteArray("150000075000....01X0000007500000")
                                           << 1 << qint64(75000);
        QTest::newRow("empty") << QByteArray() << 0 << qint64(0);
    }
    void fareLegs()
    {
        QFETCH(QByteArray, field62);
        const QList<TFareLeg> legs = readFareLegs(field62);
        QTEST(int(legs.size()), "legs");
        if (!legs.isEmpty())
            QTEST(legs.first().subtotal(), "firstSubtotal");
    }

    void farePage()
    {
        TKeretaApi b = roundTrip();
        b.OutboundTrain = "ARGO <PARAHYANGAN>";
        b.ReturnTrain = "ARGO PARAHYANGAN";
        b.OutboundClass = "EKSEKUTIF";
        b.Origin = "GMR-GAMBIR";
        b.Destination = "BD-BANDUNG";
        b.OutboundDeparture = "08:00";
        b.OutboundArrival = "11:00";
        b.DepartDate = QDateTime(QDate(2024, 3, 17), QTime());
        b.ReturnDate = QDateTime(QDate(2024, 3, 18), QTime());
        // The total is passed on its own and is not the sum of the legs, which would be 450.000
        // here. The second leg has a letter in its adult fare, and the text ends with a bar that
        // must not add another return section.
        const QByteArray page = farePageHtml(
            b, "00000525000",
            "150000075000....0150000007500000|15000X075000....0150000007500000|");
        QVERIFY(page.contains("Rp.525.000"));
        QVERIFY(page.contains("PERJALANAN PERGI &#9658; [ARGO &lt;PARAHYANGAN&gt;]"));
        QCOMPARE(page.count("PERJALANAN PULANG"), 1);
        QVERIFY(page.contains("17 Maret 2024"));
        QVERIFY(page.contains("08:00 GMR-GAMBIR"));
        QVERIFY(page.contains("11:00 BD-BANDUNG"));
        QVERIFY(page.contains("2 * 150.000"));
        QVERIFY(page.contains("2 * 0")); // the return's adult fare is no number
        QVERIFY(page.contains("Rp.225.000"));
        QVERIFY(!page.contains("<PARAHYANGAN>"));
    }
};

// No application object is created, so the functions under test must work without one.
QTEST_APPLESS_MAIN(TestTrainBooking)
#include "tst_trainBooking.moc"
