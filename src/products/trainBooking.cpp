/*
 * Builds the fixed-width texts that each step of a train booking sends, cuts the host's answers
 * back into legs and seats, and renders the fare and booking pages. TrainBookingSteps pairs a
 * payload (an id and a step) with a field 120 built from the booking and passes both through send
 * to the transaction core. The booking carries the state between steps: applyBookingAnswer writes
 * the booking id, order numbers and seats that saveSeats, cancel and the payment texts read later,
 * so the booking answer must be applied before them. Positions count bytes, so widths here must
 * match what the other side expects.
 */
#include "products/trainBooking.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QString>

namespace
{

constexpr int IdWidth = 20;
constexpr int KeyWidth = 30;
constexpr int TitleWidth = 4;
constexpr int NameWidth = 50;
constexpr int EmailWidth = 30;
constexpr int PhoneWidth = 15;
constexpr int IdNumberWidth = 20;
constexpr int OrderNumberWidth = 15;
constexpr int BookingIdLength = 15;
constexpr int StationWidth = 4;
constexpr int TrainNoWidth = 4;
constexpr int BookingCodeWidth = 6;
constexpr int ClassWidth = 3;
constexpr int WagonWidth = 2;
constexpr int SeatSlots = 4;
constexpr int SeatLabelWidth = 3;
constexpr int WagonCodeWidth = 30;
constexpr int OrdererNameWidth = 30;
constexpr int AmountWidth = 12;
constexpr int TrainNameWidth = 32;

// Positions From to To, 1-based and inclusive; whatever of them the text holds.
QByteArray slice(const QByteArray &Text, int From, int To)
{
    // A short text gives a short or empty field instead of failing: positions 7 to 12 of
    // "ABCDEFGH" are "GH".
    if (From > Text.size())
        return QByteArray();
    return Text.mid(From - 1, To - From + 1);
}

QByteArray birth(const QDateTime &Date)
{
    // An invalid date gives an empty text, not eight blanks, so in the fixed-width requests
    // everything after it would move forward. Callers need a valid date there.
    return Date.date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

qint64 digitsValue(const QByteArray &Text)
{
    const QByteArray t = Text.trimmed();
    // Fifteen digits fit a qint64 with room to spare, so neither the conversion nor the sum of two
    // such values can overflow. Blank, non-digit and longer texts all count as 0, which callers
    // cannot tell from a real zero.
    if (t.isEmpty() || !IsAllDigits(t) || t.size() > 15)
        return 0;
    return t.toLongLong();
}

// "07" as "7"; a text that is not digits stays as it is, trimmed.
QByteArray withoutLeadingZeros(const QByteArray &Text)
{
    const QByteArray t = Text.trimmed();
    if (t.isEmpty() || !IsAllDigits(t))
        return t;
    return QByteArray::number(digitsValue(t));
}

QByteArray tripWord(bool RoundTrip)
{
    return RoundTrip ? "2" : "1";
}

} // namespace

// --- Requests ----------------------------------------------------------------------------------

QByteArray trainStepPayload(const QByteArray &Id, const char *Step)
{
    // The padding puts the step at position 21 whatever the length of the id.
    return PadRight(Id, IdWidth) + Step;
}

QByteArray fareRequest120(const TKeretaApi &Booking)
{
    // The two keys fill positions 1-60, the trip word is 61, and the counts follow without
    // padding. They stay at 62 and 63 only while each is a single digit.
    return PadRight(Booking.OutboundKey, KeyWidth) + PadRight(Booking.ReturnKey, KeyWidth) +
           tripWord(Booking.RoundTrip) + QByteArray::number(Booking.Adults) +
           QByteArray::number(Booking.Infants);
}

QByteArray bookingRequest120(const TKeretaApi &Booking)
{
    // Entry 0 is the person who orders; travellers start at entry 1, the adults first and the
    // infants right behind them. With 2 adults and 1 infant, entries 1 and 2 are adults and entry
    // 3 is the infant.
    const TKeretaPenumpang &orderer = Booking.Passengers[0];
    // A '#' closes the trip data, the orderer and the list of adults, while a '|' closes each
    // traveller. The '#' after the adults is written even when there are none, so the infants stay
    // in the fourth section.
    QByteArray out = tripWord(Booking.RoundTrip) + QByteArray::number(Booking.Adults) +
                     QByteArray::number(Booking.Infants) + PadRight(Booking.OutboundKey, KeyWidth) +
                     PadRight(Booking.ReturnKey, KeyWidth) + '#';
    out += PadRight(orderer.Title, TitleWidth) + PadRight(orderer.Name, NameWidth) +
           PadRight(orderer.Email, EmailWidth) + PadRight(orderer.Phone, PhoneWidth) +
           birth(orderer.BirthDate) + '#';
    // Both limits keep the loops inside the person entries, with entry 0 left out of the count.
    const int adults = std::clamp(Booking.Adults, 0, TrainPersonCount - 1);
    const int people = std::clamp(Booking.Adults + Booking.Infants, 0, TrainPersonCount - 1);
    for (int i = 1; i <= adults; ++i) {
        const TKeretaPenumpang &p = Booking.Passengers[i];
        out += PadRight(p.Title, TitleWidth) + PadRight(p.Name, NameWidth) + birth(p.BirthDate) +
               PadRight(p.IdNumber, IdNumberWidth) + PadRight(p.Phone, PhoneWidth) + '|';
    }
    out += '#';
    for (int i = adults + 1; i <= people; ++i) {
        const TKeretaPenumpang &p = Booking.Passengers[i];
        // An infant's record stops after the birth date: it carries no identity number and no
        // phone, unlike an adult's.
        out += PadRight(p.Title, TitleWidth) + PadRight(p.Name, NameWidth) + birth(p.BirthDate) + '|';
    }
    return out;
}

QByteArray cancelRequest120(const TKeretaApi &Booking)
{
    // One order number makes 1 + 15 = 16 characters, a round trip 31. The trip word at the front
    // tells whether the second number follows.
    QByteArray out = tripWord(Booking.RoundTrip) +
                     PadRight(Booking.OutboundOrderNumber, OrderNumberWidth);
    if (Booking.RoundTrip)
        out += PadRight(Booking.ReturnOrderNumber, OrderNumberWidth);
    return out;
}

QByteArray seatFileRequest120(const TKeretaApi &Booking, bool Outbound,
                              const QByteArray &FromCode, const QByteArray &ToCode)
{
    // The date, train and subclass follow the leg, but the station codes go out as given: for the
    // return leg the caller has to pass them in that leg's direction.
    const QDateTime &date = Outbound ? Booking.DepartDate : Booking.ReturnDate;
    return birth(date) + PadRight(FromCode, StationWidth) + PadRight(ToCode, StationWidth) +
           PadRight(Outbound ? Booking.OutboundTrainNo : Booking.ReturnTrainNo, TrainNoWidth) +
           PadRight(Outbound ? Booking.OutboundSubclass : Booking.ReturnSubclass, 1);
}

QByteArray seatSaveRequest120(const TKeretaApi &Booking, bool Outbound)
{
    const auto seat = [&](int I) -> const TPasenger & {
        const TKeretaPenumpang &p = Booking.Passengers[I];
        return Outbound ? p.OutboundSeat : p.ReturnSeat;
    };
    // The word is "2" only for the outbound leg of a round trip; the return leg goes out with "1",
    // like a one-way journey.
    QByteArray out = tripWord(Outbound && Booking.RoundTrip);
    out += PadRight(Outbound ? Booking.OutboundBookingCode : Booking.ReturnBookingCode,
                    BookingCodeWidth);
    out += PadRight(Outbound ? Booking.OutboundOrderNumber : Booking.ReturnOrderNumber,
                    OrderNumberWidth);
    out += PadRight(Outbound ? Booking.OutboundClass : Booking.ReturnClass, ClassWidth);
    // The first adult's wagon stands for the whole leg. This relies on TSeatMap::click, which
    // refuses a free seat in another wagon than the one already chosen.
    out += PadRight(QByteArray::number(seat(1).Wagon), WagonWidth);
    // The blank must go for the label to fit its 3 characters: "12 A" becomes "12A". It is removed
    // from a copy, so the booking keeps the spelling that the seat map compares with its captions.
    for (int i = 1; i <= SeatSlots; ++i)
        out += PadRight(QByteArray(seat(i).SeatLabel).replace(' ', QByteArray()), SeatLabelWidth);
    // All four labels come first, then all four wagon codes. Unused entries are padded too, so the
    // text keeps its length of 1 + 6 + 15 + 3 + 2 + 12 + 120 = 159 characters.
    for (int i = 1; i <= SeatSlots; ++i)
        out += PadRight(seat(i).WagonCode, WagonCodeWidth);
    return out;
}

QByteArray paymentInquiry120(const TKeretaApi &Booking, qint64 PremiumRupiah)
{
    // A negative premium is sent as zero, since a minus sign would end up among the padding
    // digits. 25000 becomes "000000025000".
    return PadRight(Booking.Passengers[0].Name, OrdererNameWidth) +
           QByteArray::number(std::max<qint64>(PremiumRupiah, 0)).rightJustified(AmountWidth, '0');
}

QByteArray trainPayment48(const TKeretaApi &Booking, qint64 Total, qint64 Fee, const QDateTime &Now)
{
    // Total includes the fee, and the two are sent apart: a total of 157500 with a fee of 7500
    // gives "000000150000" and "000000007500".
    const qint64 fare = Total - Fee;
    const QByteArray fareText = QByteArray::number(fare).rightJustified(AmountWidth, '0');
    const QByteArray feeText = QByteArray::number(Fee).rightJustified(AmountWidth, '0');
    // rightJustified pads but does not cut, so a text longer than 12 means the amount has too many
    // digits and would shift the train names. An empty result means that no payment text could be
    // built; callers must check for it.
    if (fare < 0 || Fee < 0 || fareText.size() > AmountWidth || feeText.size() > AmountWidth)
        return QByteArray();
    // Behind the product code come 1 + 20 + 2 + 14 + 30 + 12 + 12 + 32 + 32 + 10 = 165 characters.
    // The time is day first here, unlike the year-first birth dates of field 120.
    return QByteArray(TrainProduct) + "0" + PadRight(Booking.BookingId, IdWidth) + "00" +
           Now.toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1() +
           PadRight(Booking.Passengers[0].Name, OrdererNameWidth) + fareText + feeText +
           PadRight(Booking.OutboundTrain, TrainNameWidth) +
           PadRight(Booking.ReturnTrain, TrainNameWidth) + QByteArray(10, '0');
}

QByteArray trainPayment120(const TKeretaApi &Booking)
{
    QByteArray out;
    // Four records are written whatever the number of travellers, each of 50 + 8 + 20 = 78
    // characters when its birth date is valid. There are no separators, so the position alone
    // tells the persons apart.
    for (int i = 1; i <= SeatSlots; ++i) {
        const TKeretaPenumpang &p = Booking.Passengers[i];
        out += PadRight(p.Name, NameWidth) + birth(p.BirthDate) + PadRight(p.IdNumber, IdNumberWidth);
    }
    return out;
}

// --- Fare answer -------------------------------------------------------------------------------

qint64 TFareLeg::subtotal() const
{
    return digitsValue(amountA) + digitsValue(amountB);
}

QList<TFareLeg> readFareLegs(const QByteArray &Field62)
{
    QList<TFareLeg> legs;
    for (const QByteArray &piece : Field62.split('|')) {
        // A bar at the end of the field leaves an empty last piece, which must not become a leg:
        // farePageHtml would print it as a return journey.
        if (piece.isEmpty())
            continue;
        // The slices fill TFareLeg in the order of its members, so reordering those would mix up
        // the fares. Positions 13-16 are not read.
        legs.append(TFareLeg{slice(piece, 1, 6), slice(piece, 7, 12), slice(piece, 17, 23),
                             slice(piece, 24, 30)});
    }
    return legs;
}

namespace
{

QByteArray fareText(const QByteArray &Digits)
{
    // Passing through a number drops leading zeros and shows an unreadable fare as 0. It also
    // keeps raw answer text out of the page.
    return GroupThousands(QByteArray::number(digitsValue(Digits)));
}

QByteArray rupiahText(qint64 Rupiah)
{
    return GroupThousandsCurr(currencyFromRupiah(Rupiah));
}

QByteArray pairCells(const QByteArray &Label, const QByteArray &Value)
{
    // Value goes into the page as it stands, so callers pass it through htmlText unless they built
    // it from numbers.
    return "<td width=\"20%\"><b>" + Label + "</b></td><td width=\"30%\">" + Value + "</td>";
}

} // namespace

QByteArray farePageHtml(const TKeretaApi &Booking, const QByteArray &Field4,
                        const QByteArray &Field62)
{
    QByteArray html = "<table width=\"500\" style=\"font-family:Tahoma; font-size:8pt\">"
                      "<tr><td colspan=\"2\"><b>TOTAL </b><i>*SEBELUM BIAYA ADMINISTRASI</i></td>"
                      "<td colspan=\"2\" align=\"right\"><font color=\"green\"><b>Rp." +
                      rupiahText(digitsValue(Field4)) + "</b></font></td></tr>";
    const QList<TFareLeg> legs = readFareLegs(Field62);
    for (int i = 0; i < legs.size(); ++i) {
        const TFareLeg &leg = legs.at(i);
        // The order of the pieces decides the direction: the first leg is the outbound one, any
        // later one is shown as the return.
        const bool outbound = i == 0;
        if (!outbound)
            html += "<tr><td colspan=\"4\"><hr></td></tr>";
        const QByteArray train = outbound ? Booking.OutboundTrain : Booking.ReturnTrain;
        const QDate date = (outbound ? Booking.DepartDate : Booking.ReturnDate).date();
        html += "<tr><td colspan=\"2\"><b>PERJALANAN " +
                QByteArray(outbound ? "PERGI" : "PULANG") + " &#9658; [" + htmlText(train) +
                "]</b></td><td colspan=\"2\" align=\"right\">" + longTravelDate(date) +
                "</td></tr><tr><td colspan=\"4\"><hr></td></tr>";
        const QByteArray classWord = outbound ? Booking.OutboundClass : Booking.ReturnClass;
        const QByteArray from = outbound ? Booking.OutboundDeparture : Booking.ReturnDeparture;
        // The booking stores the stations once, for the way out; on the way back they change
        // places.
        const QByteArray fromStation = outbound ? Booking.Origin : Booking.Destination;
        const QByteArray to = outbound ? Booking.OutboundArrival : Booking.ReturnArrival;
        const QByteArray toStation = outbound ? Booking.Destination : Booking.Origin;
        html += "<tr>" + pairCells("KELAS ", htmlText(classWord)) +
                pairCells("DEWASA", QByteArray::number(Booking.Adults) + " * " +
                                        fareText(leg.adultFare)) +
                "</tr><tr>" +
                pairCells("DARI", htmlText(from) + " " + htmlText(fromStation)) +
                pairCells("BAYI", QByteArray::number(Booking.Infants) + " * " +
                                      fareText(leg.infantFare)) +
                "</tr><tr>" + pairCells("KE", htmlText(to) + " " + htmlText(toStation)) +
                pairCells("SUB TOTAL", "Rp." + rupiahText(leg.subtotal())) + "</tr>";
    }
    return html + "</table>";
}

// --- Booking answer ----------------------------------------------------------------------------

TBookingLeg readBookingLeg(const QByteArray &Leg)
{
    TBookingLeg leg;
    leg.code = slice(Leg, 1, 6);
    leg.orderNumber = slice(Leg, 7, 21).trimmed();
    // The first seat piece starts at position 22 of the leg, so position 92 is that piece's
    // position 71, just ahead of its wagon at 74. The class of the whole leg is thus taken from
    // its first seat.
    leg.classCode = slice(Leg, 92, 94);
    // Skips the 21 characters of code and order number. split returns at least one piece even for
    // an empty leg, so removeLast has something to remove.
    QList<QByteArray> pieces = Leg.mid(21).split('|');
    pieces.removeLast(); // every piece but the last is a seat
    for (const QByteArray &piece : std::as_const(pieces)) {
        // The identity is trimmed because seatOfPerson compares it with a trimmed number; row and
        // wagon keep their zeros until they are shown or stored.
        leg.seats.append(TSeatPiece{slice(piece, 1, 20).trimmed(), slice(piece, 74, 76),
                                    slice(piece, 77, 78), slice(piece, 79, 79),
                                    slice(piece, 80, 94).trimmed()});
    }
    return leg;
}

std::optional<TBookingAnswer> readBookingAnswer(const QByteArray &Field62)
{
    // An answer that is too short or starts with a blank carries no booking id and counts as no
    // booking. The size is tested first because at(0) needs a byte to read.
    if (Field62.size() < BookingIdLength || Field62.at(0) == ' ')
        return std::nullopt;
    const QList<QByteArray> parts = Field62.split('#');
    TBookingAnswer answer;
    answer.bookingId = Field62.left(BookingIdLength);
    // Part 0 holds the booking id, and the legs follow. value() gives an empty text for a part
    // that is not there, so a one-way answer yields an inbound leg with empty fields and no seats.
    answer.outbound = readBookingLeg(parts.value(1));
    answer.inbound = readBookingLeg(parts.value(2));
    return answer;
}

QByteArray bookingClassWord(const QByteArray &Code)
{
    if (Code == "EKS")
        return "EKSEKUTIF";
    if (Code == "BIS")
        return "BISNIS";
    if (Code == "EKO")
        return "EKONOMI";
    return QByteArray();
}

TPasenger seatOf(const TSeatPiece &Piece)
{
    TPasenger seat;
    const QByteArray wagon = Piece.wagon.trimmed();
    // Wagon 0 means "no seat" throughout the booking, so a blank, unreadable or zero wagon gives
    // an empty seat rather than a label without a wagon.
    if (wagon.isEmpty() || !IsAllDigits(wagon) || digitsValue(wagon) == 0)
        return seat;
    seat.Wagon = int(digitsValue(wagon));
    seat.SeatRow = withoutLeadingZeros(Piece.row);
    seat.SeatLetter = Piece.letter;
    // Row "07" and letter "A" give "7 A", the spelling of the seat map's captions. TSeatMap finds
    // a held seat by comparing the two.
    seat.SeatLabel = seat.SeatRow + ' ' + seat.SeatLetter;
    seat.WagonCode = Piece.wagonCode;
    return seat;
}

namespace
{

std::optional<TPasenger> seatOfPerson(const TBookingLeg &Leg, const QByteArray &IdNumber)
{
    const QByteArray id = IdNumber.trimmed();
    // Without this test, a person entry with no identity number would match a seat piece whose
    // identity is blank.
    if (id.isEmpty())
        return std::nullopt;
    for (const TSeatPiece &piece : Leg.seats) {
        if (piece.identity == id)
            return seatOf(piece);
    }
    return std::nullopt;
}

} // namespace

void applyBookingAnswer(TKeretaApi &Booking, const TBookingAnswer &Answer)
{
    Booking.BookingId = Answer.bookingId;
    Booking.OutboundBookingCode = Answer.outbound.code;
    Booking.OutboundOrderNumber = Answer.outbound.orderNumber;
    // A one-way booking leaves the return fields as they were; nothing here clears them.
    if (Booking.RoundTrip) {
        Booking.ReturnBookingCode = Answer.inbound.code;
        Booking.ReturnOrderNumber = Answer.inbound.orderNumber;
    }
    for (int i = 1; i <= 4; ++i) {
        TKeretaPenumpang &person = Booking.Passengers[i];
        // A person whom the answer does not name keeps the present seat, while one named with an
        // unusable wagon gets an empty seat, since seatOf returns one.
        if (const auto seat = seatOfPerson(Answer.outbound, person.IdNumber))
            person.OutboundSeat = *seat;
        if (Booking.RoundTrip) {
            if (const auto seat = seatOfPerson(Answer.inbound, person.IdNumber))
                person.ReturnSeat = *seat;
        }
    }
}

namespace
{

struct ResultHalf {
    QByteArray title;
    QByteArray train;
    // Points into the answer given to bookingResultHtml, so a half must not outlive that call.
    const TBookingLeg *leg;
};

QByteArray seatCells(const TBookingLeg &Leg, int K)
{
    const QByteArray word = htmlText(bookingClassWord(Leg.classCode));
    // The answer may name fewer seats than there are adults; the row then shows the class and two
    // empty cells, which keeps the columns in line. Seats appear in the answer's order and are not
    // matched to persons.
    if (K >= Leg.seats.size())
        return "<td>" + word + "</td><td></td><td></td>";
    const TSeatPiece &piece = Leg.seats.at(K);
    return "<td>" + word + "</td><td>" + htmlText(withoutLeadingZeros(piece.wagon)) +
           "</td><td>" + htmlText(withoutLeadingZeros(piece.row) + ' ' + piece.letter) + "</td>";
}

} // namespace

QByteArray bookingResultHtml(const TKeretaApi &Booking, const TBookingAnswer &Answer)
{
    QList<ResultHalf> halves{{"PERJALANAN PERGI", Booking.OutboundTrain, &Answer.outbound}};
    if (Booking.RoundTrip)
        halves.append({"PERJALANAN PULANG", Booking.ReturnTrain, &Answer.inbound});
    const QByteArray width = Booking.RoundTrip ? "500" : "250";
    QByteArray html =
        "<table width=\"" + width + "\" style=\"font-family:Tahoma; font-size:8pt\"><tr>";
    for (const ResultHalf &half : halves)
        html += "<th colspan=\"3\">" + half.title + "</th>";
    // Adds one labelled row with a cell pair for each half. Value is called once per half and its
    // result escaped here, so the lambdas below return plain text.
    const auto row = [&](const QByteArray &Label, auto Value) {
        html += "<tr>";
        for (const ResultHalf &half : halves)
            html += "<td><b>" + Label + "</b></td><td colspan=\"2\">" + htmlText(Value(half)) +
                    "</td>";
        html += "</tr>";
    };
    html += "</tr>";
    row("KERETA", [](const ResultHalf &H) { return H.train; });
    row("NO PEMESANAN", [](const ResultHalf &H) { return H.leg->orderNumber; });
    row("KODE BOOKING", [](const ResultHalf &H) { return H.leg->code; });
    html += "<tr>";
    for (int i = 0; i < halves.size(); ++i)
        html += "<td><b>KELAS</b></td><td><b>GERBONG</b></td><td><b>KURSI</b></td>";
    html += "</tr>";
    for (int k = 0; k < Booking.Adults; ++k) {
        html += "<tr>";
        for (const ResultHalf &half : halves)
            html += seatCells(*half.leg, k);
        html += "</tr>";
    }
    return html + "</table>";
}

// --- Steps -------------------------------------------------------------------------------------

TStepResult TrainBookingSteps::send(const QByteArray &Payload, const QByteArray &Data120,
                                    const QByteArray &LogBefore,
                                    std::function<QByteArray(const THostAnswer &)> LogAfter)
{
    // Each step passes through here, so they share the product and the acceptance rule; they
    // differ in payload, field 120 and log lines.
    TStepRequest step;
    step.inquiry.product = TrainProduct;
    step.inquiry.payload = Payload;
    step.inquiry.data120 = Data120;
    step.inquiry.logBefore = LogBefore;
    step.inquiry.logAfter = std::move(LogAfter);
    step.rule = AcceptanceRule::Field39Only;
    return m_core.step(step);
}

TStepResult TrainBookingSteps::schedule(const QByteArray &PointId, const QByteArray &Data120)
{
    return send(trainStepPayload(PointId, ScheduleStep), Data120);
}

TStepResult TrainBookingSteps::fares(const QByteArray &PointId, const TKeretaApi &Booking)
{
    return send(trainStepPayload(PointId, FareStep), fareRequest120(Booking));
}

TStepResult TrainBookingSteps::book(const QByteArray &PointId, const TKeretaApi &Booking)
{
    return send(trainStepPayload(PointId, BookingStep), bookingRequest120(Booking));
}

TStepResult TrainBookingSteps::seatFile(const QByteArray &PointId, const QByteArray &Data120)
{
    return send(trainStepPayload(PointId, SeatFileStep), Data120);
}

TStepResult TrainBookingSteps::saveSeats(const TKeretaApi &Booking, bool Outbound)
{
    // From this step on the payload carries the booking id instead of the point id, so the booking
    // answer must have been applied.
    return send(trainStepPayload(Booking.BookingId, SeatSaveStep),
                seatSaveRequest120(Booking, Outbound));
}

std::optional<TStepResult> TrainBookingSteps::cancel(const TKeretaApi &Booking)
{
    const QByteArray id = Booking.BookingId.text().trimmed();
    // Without a booking id there is nothing to cancel: no request goes out, and the empty result
    // tells the caller so.
    if (id.isEmpty())
        return std::nullopt;
    // The log function runs once the answer is there. It holds its own copy of the id, so it does
    // not depend on this call's variables.
    return send(trainStepPayload(Booking.BookingId, CancelStep), cancelRequest120(Booking),
                "Cancel id." + id + " pc." + TrainProduct, [id](const THostAnswer &Answer) {
                    return "Cancel Resp id." + id + " pc." + TrainProduct + " 0." +
                           Answer.mti() + " 3." + Answer.field(3) + " 39." + Answer.field(39);
                });
}

// --- Payment ----------------------------------------------------------------------------------

PaymentOutcome trainSecondSheet(TransactionCore &Core, const PaymentOutcome &Payment)
{
    // The second sheet belongs to a payment that went through; for any other outcome nothing is
    // sent or logged.
    if (!Payment.accepted())
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill);
    // Field 48 is taken from the payment's answer rather than built anew, and the answer's body
    // serves as the template, so both sheets speak of the same payment.
    const QByteArray data48 = Payment.answer().field(48);
    Core.ports().logLine("Payment L id." + data48 + " 3.170000 L.2");
    PaymentFields fields;
    fields.amount = "0";
    fields.data48 = data48;
    fields.processingCode = "170000";
    fields.data120 = "0";
    const HostReply reply = Core.ports().sendPayment(Payment.answer().body(), fields);
    // Tested before judging, because a request that was not sent has no answer to judge.
    if (reply.notSent)
        return PaymentOutcome::notSent(PaymentOutcome::Kind::NotPacked);
    // The sheet's answer carries the payment's code.
    return PaymentOutcome::judge(THostAnswer(reply.answer, reply.failure), "180000",
                                 AcceptanceRule::Full);
}

// --- Texts -------------------------------------------------------------------------------------

QByteArray htmlText(const QByteArray &Text)
{
    // Latin-1 maps each byte to one character and back, so bytes above 127 come through unchanged
    // while the characters special to HTML are replaced.
    return QString::fromLatin1(Text).toHtmlEscaped().toLatin1();
}

QByteArray longTravelDate(const QDate &Date)
{
    // An invalid date has month 0, which would read MonthNames at -1. For a valid one, day 5 of
    // month 3 gives "05", MonthNames[2] and the year.
    if (!Date.isValid())
        return QByteArray();
    return QByteArray::number(Date.day()).rightJustified(2, '0') + ' ' +
           MonthNames[Date.month() - 1] + ' ' + QByteArray::number(Date.year());
}
