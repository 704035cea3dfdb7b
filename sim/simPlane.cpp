// The plane host's search (Tf_pesawat), booking (Tf_pesawat_order) and payment
// (Tf_pesawat_payment): product 307321 on entry 26, polled with "370000". A booking is a
// "370000" whose field 62 carries the offer and the booking's lines after "#" and whose field
// 120 ends in "2"; it becomes a bill of 307321, the code its unique number. The payment form asks
// for it with "380000" (the total, the offer and the passengers), pays it with "180000" (field 4
// less the premiums of field 46 must be the bill's total) and cancels it with a "370000" whose
// field 120 is "000999999". Every
// answer carries one offer of the world's "flights" for the asked route, dates, airline and
// counts; the client sends the answer back as its next template, so the answer repeats the
// fields the next poll needs, keeps the host's place in field 120 (positions 1-6 the next offer,
// 7-9 "001" on the last one) and in field 48 the airline asked for and the polls answered so
// far, by which the route's "poll_script" scripts the n-th answer.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include "products/planeOffer.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace
{

[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World,
                         {"flights", "poll_script", "plane_booking_refusal", "plane_bookings_made"}) &&
    registerSimWorldKeys(SimWorldScope::Bill, {"plane_booking"});

constexpr int PlaneEntry = 26;
// Origin 3, destination 3, passenger counts 3, departure 8 and return 8 characters: 3 + 3 + 3 + 8
// + 8 = 25.
constexpr int PayloadWidth = 25;
constexpr int ProductHead = 7; // the product code and "0"

struct PlaneQuery {
    // Kept as received, because the answer's field 48 has to repeat it for the next poll.
    QByteArray payload;
    QByteArray origin;
    QByteArray destination;
    int adults = 0;
    int children = 0;
    int infants = 0;
    QDate departure;
    // Empty for a one-way search; a return date adds the return offers after the outbound ones.
    std::optional<QDate> back;
    // "00" stands for every airline and switches the airline filter off.
    QByteArray airline = "00";
    int answered = 0; // polls answered before this one
};

// Numbers lose their fraction and strings become Latin-1. The default covers a missing key and
// other JSON types, but not an empty string, which is returned as it is.
QByteArray text(const QJsonObject &Object, const char *Key, const char *Default = "")
{
    const QJsonValue value = Object.value(QLatin1String(Key));
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.isString() ? value.toString().toLatin1() : QByteArray(Default);
}

// Accepts only A to Z; an empty text fails, so callers need no separate test for it.
bool letters(const QByteArray &Text)
{
    for (char c : Text) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return !Text.isEmpty();
}

// An empty text, a sign or a space fails, so a text that passes can go to a number conversion
// without those cases.
bool digits(const QByteArray &Text)
{
    for (char c : Text) {
        if (c < '0' || c > '9')
            return false;
    }
    return !Text.isEmpty();
}

QDate day(const QByteArray &Text)
{
    return QDate::fromString(QString::fromLatin1(Text), QStringLiteral("ddMMyyyy"));
}

// Field 48: the head, the 25-character payload and, from the second poll on, what the last
// answer added (the airline and the count of answers). Nothing for a malformed request.
std::optional<PlaneQuery> readQuery(const SimRequest &Request)
{
    const QByteArray data = Request.field(48).mid(ProductHead);
    // A first poll carries 25 characters after the head, a later one 30: the payload, 2 for the
    // airline and 3 for the count of answers. Any other length is malformed, which also guarantees
    // the fixed positions read below.
    if (data.size() != PayloadWidth && data.size() != PayloadWidth + 5)
        return std::nullopt;
    PlaneQuery query;
    query.payload = data.left(PayloadWidth);
    query.origin = data.left(3);
    query.destination = data.mid(3, 3);
    const QByteArray counts = data.mid(6, 3);
    query.departure = day(data.mid(9, 8));
    const QByteArray back = data.mid(17, 8);
    // The counts have to be known as digits before they are turned into numbers by subtracting
    // '0'. Each count is one digit: "210" means two adults, one child and no infant.
    if (!letters(query.origin) || !letters(query.destination) || !digits(counts) ||
        !query.departure.isValid())
        return std::nullopt;
    query.adults = counts.at(0) - '0';
    query.children = counts.at(1) - '0';
    query.infants = counts.at(2) - '0';
    // Eight zeros mean a one-way trip; anything else has to be a real date, or the whole request
    // is malformed.
    if (back != "00000000") {
        query.back = day(back);
        if (!query.back->isValid())
            return std::nullopt;
    }
    const QByteArray field120 = Request.field(120);
    // The first poll names its airline in field 120, for instance "0000GA". The answer overwrites
    // that field with the place in the offers, so later polls take the airline from field 48,
    // where the previous answer put it. A first poll without such a text searches all airlines.
    if (data.size() > PayloadWidth) {
        query.airline = data.mid(PayloadWidth, 2);
        query.answered = data.mid(PayloadWidth + 2).toInt();
    } else if (field120.startsWith("0000") && letters(field120.mid(4, 2))) {
        query.airline = field120.mid(4, 2);
    }
    return query;
}

// A flight without "dates", or with an empty list, flies every day. Otherwise one entry must equal
// the date written as yyyy-MM-dd.
bool servesDate(const QJsonObject &Flight, const QDate &Date)
{
    const QJsonArray dates = Flight.value(QLatin1String("dates")).toArray();
    if (dates.isEmpty())
        return true;
    for (const QJsonValue &date : dates) {
        if (date.toString() == Date.toString(Qt::ISODate))
            return true;
    }
    return false;
}

QByteArray airlineName(const QByteArray &Code)
{
    for (const TAirline &airline : planeAirlines()) {
        if (airline.code == Code)
            return airline.name;
    }
    // An unknown airline is shown by its code, so the name piece is not left empty for it.
    return Code;
}

// One leg as 17 pieces, in the outbound orientation: a return leg keeps the search's codes and
// says "1".
QByteArray offerText(const QJsonObject &Flight, const PlaneQuery &Query, const QDate &Date,
                     bool Return, int Index)
{
    const qint64 fare = text(Flight, "fare", "500000").toLongLong();
    // Without its own fare an infant costs a tenth of the adult fare, while children pay the full
    // one. With fare 500000, two adults, one child and one infant pay 3 * 500000 + 50000 =
    // 1550000, plus the admin fee, which is added once per leg whatever the number of passengers.
    const qint64 infantFare = text(Flight, "infant_fare", QByteArray::number(fare / 10)).toLongLong();
    const qint64 admin = text(Flight, "admin", "0").toLongLong();
    const qint64 price = fare * (Query.adults + Query.children) + infantFare * Query.infants + admin;
    // "arrival_day" is the number of days after departure, for flights that land past midnight.
    const QDate arrivalDay = Date.addDays(text(Flight, "arrival_day", "0").toInt());
    const QByteArray airline = text(Flight, "airline");
    // The order and number of pieces are a contract: a booking is cut into legs of 17, its amount
    // is read from piece 15, and the receipt uses pieces 0, 1, 7 and 10. Moving or adding a piece
    // means changing those places too.
    const QByteArrayList pieces{
        Query.origin,
        Query.destination,
        QByteArray::number(Query.adults + Query.children + Query.infants),
        QByteArray::number(Index + 1),
        text(Flight, "pair"),
        Return ? "1" : "0",
        "0",
        text(Flight, "flight"),
        airline,
        text(Flight, "airline_name", airlineName(airline).constData()),
        Date.toString(Qt::ISODate).toLatin1() + ' ' + text(Flight, "departure", "06:00"),
        arrivalDay.toString(Qt::ISODate).toLatin1() + ' ' + text(Flight, "arrival", "08:00"),
        text(Flight, "class", "Y"),
        text(Flight, "transit_kind", "0"),
        text(Flight, "transits", "0"),
        QByteArray::number(price),
        QByteArray::number(admin)};
    return pieces.join('|');
}

// The offers of a search in the order they are polled: the outbound ones, then the return ones.
QByteArrayList offersOf(const SimWorld &World, const PlaneQuery &Query)
{
    // The list is built anew for each poll, and the place in field 120 is an index into it.
    // Filters and order must therefore give the same list from poll to poll, or offers would be
    // skipped or repeated.
    QByteArrayList offers;
    const int people = Query.adults + Query.children + Query.infants;
    const auto collect = [&](const QByteArray &From, const QByteArray &To, const QDate &Date,
                             bool Return) {
        for (const QJsonValue &value : World.json().value(QLatin1String("flights")).toArray()) {
            const QJsonObject flight = value.toObject();
            // Infants count towards the seats needed as well. A flight that does not give "seats"
            // has 9.
            if (text(flight, "origin") != From || text(flight, "destination") != To ||
                !servesDate(flight, Date) || text(flight, "seats", "9").toInt() < people)
                continue;
            if (Query.airline != "00" && text(flight, "airline") != Query.airline)
                continue;
            // The index is the number of offers collected so far, so numbering runs on over both
            // directions: after two outbound offers the first return offer is number 3.
            offers.append(offerText(flight, Query, Date, Return, int(offers.size())));
        }
    };
    collect(Query.origin, Query.destination, Query.departure, false);
    // The return flights are looked up with the two cities swapped, though offerText still writes
    // them with the search's own origin and destination.
    if (Query.back)
        collect(Query.destination, Query.origin, *Query.back, true);
    return offers;
}

// Pads with zeros to the fixed width that the readers of fields 48 and 120 rely on: 7 in width 3
// gives "007".
QByteArray zeros(int Value, int Width)
{
    return QByteArray::number(Value).rightJustified(Width, '0', true);
}

// A booking: field 62 the offer (one or two legs) + "#" + the orderer's line + "#" + one line a
// passenger; field 120 ending in "2". Nothing for a malformed one.
struct PlaneBooking {
    QByteArrayList legs; // each of 17 pieces
    QByteArrayList orderer;
    QList<QByteArrayList> passengers;
};

// Takes field 62 apart and checks it against the search in field 48, before bookingAnswer changes
// anything in the world. The first fault found rejects the whole booking; nothing is returned in
// part.
std::optional<PlaneBooking> readBooking(const SimRequest &Request, const PlaneQuery &Query)
{
    const QByteArray field62 = Request.field(62);
    if (field62.contains('"'))
        return std::nullopt;
    const QByteArrayList parts = field62.split('#');
    // The smallest booking has an offer, an orderer and one passenger.
    if (parts.size() < 3)
        return std::nullopt;
    PlaneBooking booking;
    const QByteArrayList offer = parts.at(0).split('|');
    // 17 pieces are a one-way offer; 34 are an outbound and a return leg run together, which are
    // separated here.
    if (offer.size() != 17 && offer.size() != 34)
        return std::nullopt;
    booking.legs.append(offer.mid(0, 17).join('|'));
    if (offer.size() == 34)
        booking.legs.append(offer.mid(17).join('|'));
    booking.orderer = parts.at(1).split('|');
    // The orderer's line needs a name in piece 1, a valid ddMMyyyy date in piece 4 and the number
    // of passengers in piece 5, which is compared after the lines have been counted.
    if (booking.orderer.size() != 6 || !day(booking.orderer.at(4)).isValid() ||
        booking.orderer.at(1).trimmed().isEmpty())
        return std::nullopt;
    // Counts of the kinds D, A and B, compared below with the search's adults, children and
    // infants in that order.
    int kinds[3] = {};
    for (int i = 2; i < parts.size(); ++i) {
        const QByteArrayList line = parts.at(i).split('|');
        // A "#" at the end of the field would produce an empty last line, which fails this test
        // and rejects the booking.
        if (line.size() != 6 || !day(line.at(4)).isValid() || line.at(2).trimmed().isEmpty())
            return std::nullopt;
        const QByteArray kind = line.at(0);
        if (kind == "D")
            ++kinds[0];
        else if (kind == "A")
            ++kinds[1];
        else if (kind == "B")
            ++kinds[2];
        else
            return std::nullopt;
        booking.passengers.append(line);
    }
    // The lines must agree with both the orderer's number and the counts of the search: for counts
    // "210" there have to be two D lines, one A line and a 3 in the orderer's last piece.
    if (booking.orderer.at(5).toInt() != booking.passengers.size() || kinds[0] != Query.adults ||
        kinds[1] != Query.children || kinds[2] != Query.infants)
        return std::nullopt;
    return booking;
}

// The booking code of a payment inquiry or cancellation: field 48 after the product's head.
QByteArray bookingCodeOf(const SimRequest &Request)
{
    return Request.field(48).mid(ProductHead, 20).trimmed();
}

// Gives an empty object for a bill without "plane_booking", so such a bill is simply not cancelled
// and has no passengers.
QJsonObject planeBookingOf(const SimWorld &World, const SimBill &Bill)
{
    return simBillJson(World, Bill).value(QLatin1String("plane_booking")).toObject();
}

bool cancelled(const SimWorld &World, const SimBill &Bill)
{
    return planeBookingOf(World, Bill).value(QLatin1String("cancelled")).toBool();
}

// The passengers as the inquiry lists them: number, kind ("0" adult, "1" child, "2" infant),
// title, name and identity number, joined by "|", the passengers by "#".
QByteArray passengerList(const QJsonObject &Booking)
{
    QByteArrayList out;
    const QJsonArray people = Booking.value(QLatin1String("passengers")).toArray();
    for (int i = 0; i < people.size(); ++i) {
        const QByteArrayList line = people.at(i).toString().toLatin1().split('|');
        // The booking's letters become the inquiry's digits: A gives "1", B gives "2", and D falls
        // to "0". A second passenger stored as "A|NN|SITI|123|..." is listed as "2|1|NN|SITI|123".
        const QByteArray kind = line.value(0) == "A" ? "1" : line.value(0) == "B" ? "2" : "0";
        out.append(QByteArrayList{QByteArray::number(i + 1), kind, line.value(1), line.value(2),
                                  line.value(3)}
                       .join('|'));
    }
    return out.join('#');
}

// "370000" with field 120 "000999999": an unpaid booking is cancelled.
SimReply cancelAnswer(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const QByteArray code = bookingCodeOf(Request);
    const std::optional<SimBill> found = simFindBill(world, PlaneProductCode, {code});
    // A cancelled booking is answered like an unknown one, so cancelling twice gives "14" the
    // second time.
    if (!found || cancelled(world, *found))
        return simRefusal(Request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    if (found->paid)
        return simRefusal(Request, "05", "TIKET SUDAH DIBAYAR, BOOKING TIDAK DAPAT DIBATALKAN");
    // The JSON objects read here are copies: the flag goes into the inner one, that back into the
    // bill's object, and only simSetBillJson stores the change. The bill itself stays in the
    // world, and the inquiry, payment and cancellation all look at this flag.
    QJsonObject object = simBillJson(world, *found);
    QJsonObject booking = object.value(QLatin1String("plane_booking")).toObject();
    booking.insert(QLatin1String("cancelled"), true);
    object.insert(QLatin1String("plane_booking"), booking);
    simSetBillJson(world, *found, object);
    SimReply reply = SimReply::answerTo(Request);
    simEchoFields(reply, Request, {2, 7, 11, 12, 13, 14, 15, 18, 32, 35, 37, 41, 42, 48});
    reply.fields[39] = "00";
    reply.fields[62] = "PEMBATALAN BOOKING " + code + " BERHASIL";
    return reply;
}

// The format check comes first, then a scripted refusal, and only then is a number drawn and a
// bill added. A booking turned away at either step thus leaves no bill and uses up no booking
// number.
SimReply bookingAnswer(SimContext &Context, const SimRequest &Request, const PlaneQuery &Query)
{
    SimWorld &world = Context.world();
    const std::optional<PlaneBooking> booking = readBooking(Request, Query);
    if (!booking)
        return simRefusal(Request, "30", "FORMAT SALAH");
    const QJsonObject refusal =
        world.json().value(QLatin1String("plane_booking_refusal")).toObject();
    // A scripted "00" reports success with the scripted field 48, yet no bill is created for it.
    if (!refusal.isEmpty() && text(refusal, "code", "05") == "00") {
        SimReply reply = SimReply::answerTo(Request);
        reply.fields[39] = "00";
        reply.fields[48] = text(refusal, "field_48");
        return reply;
    }
    if (!refusal.isEmpty()) {
        SimReply reply = SimReply::answerTo(Request);
        // Without its own "code" the scripted refusal is "05"; field 62 is set only when there is
        // a text for it.
        reply.fields[39] = text(refusal, "code", "05");
        if (!text(refusal, "text").isEmpty())
            reply.fields[62] = text(refusal, "text");
        return reply;
    }
    // The counter is kept in the world and raised for every booking made, so that the codes
    // differ. The first is "PNR000000000001", 15 characters, which fits the 20 that bookingCodeOf
    // reads.
    const int made = world.json().value(QLatin1String("plane_bookings_made")).toInt() + 1;
    world.json().insert(QLatin1String("plane_bookings_made"), made);
    const QByteArray code = "PNR" + zeros(made, 12);
    qint64 amount = 0;
    // Piece 15 is the price of a leg for all its passengers, with the admin fee already in it, so
    // the legs are just added up: 1550000 out and 1500000 back make 3050000.
    for (const QByteArray &leg : booking->legs)
        amount += leg.split('|').value(15).toLongLong();
    QJsonArray people;
    for (const QByteArrayList &line : booking->passengers)
        people.append(QString::fromLatin1(line.join('|')));
    // The array is a copy; the new bill exists only once the array is inserted into the world
    // again below.
    QJsonArray bills = world.json().value(QLatin1String("bills")).toArray();
    bills.append(QJsonObject{
        {"product", PlaneProductCode},
        {"unique_numbers", QJsonArray{QString::fromLatin1(code)}},
        {"name", QString::fromLatin1(booking->orderer.at(1).trimmed())},
        {"amount", double(amount)},
        {"plane_booking", QJsonObject{{"offer", QString::fromLatin1(booking->legs.join('|'))},
                                      {"passengers", people}}}});
    world.json().insert(QLatin1String("bills"), bills);
    SimReply reply = SimReply::answerTo(Request);
    simEchoFields(reply, Request, {2, 7, 11, 12, 13, 14, 15, 18, 32, 35, 37, 41, 42, 92, 120});
    reply.fields[39] = "00";
    reply.fields[48] = Request.field(48) + code;
    reply.fields[62] = booking->legs.join('|');
    return reply;
}

} // namespace

SIM_HANDLER(planeSearch,
            (SimRoute{SimRole::Host, PlaneEntry, {}, PlaneSearchCode, PlaneProductCode}))
{
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    // This has to come before readQuery: a cancellation has the booking code in field 48 where a
    // search has its payload, and would be refused as malformed.
    if (request.field(120) == "000999999")
        return cancelAnswer(context, request);
    const std::optional<PlaneQuery> query = readQuery(request);
    if (!query)
        return simRefusal(request, "30", "FORMAT SALAH");
    // Both signs are needed to tell a booking from a poll, since the two share one processing code
    // and the same search data in field 48.
    if (request.field(62).contains('#') && request.field(120).endsWith('2'))
        return bookingAnswer(context, request, *query);

    SimReply reply = SimReply::answerTo(request);
    simEchoFields(reply, request, {2, 7, 11, 12, 13, 14, 15, 18, 32, 35, 37, 41, 42, 92});
    // Rebuilt rather than echoed, because a first poll lacks the last 5 characters. A poll
    // arriving with "GA002" at its end is answered with "GA003", which the next poll brings back.
    reply.fields[48] = QByteArray(PlaneProductCode) + '0' + query->payload + query->airline +
                       zeros(query->answered + 1, 3);
    const QByteArray field120 = request.field(120);
    const QJsonArray script = context.world()
                                  .json()
                                  .value(QLatin1String("poll_script"))
                                  .toObject()
                                  .value(QString::fromLatin1(query->origin + query->destination))
                                  .toArray();
    // The count of earlier answers is the index into the route's script. Past the end of the
    // script, or without one, this is an empty object and the poll gets its ordinary answer.
    const QJsonObject scripted = script.at(query->answered).toObject();
    const QByteArray code = text(scripted, "code", "00");
    // A scripted "field_120" replaces whatever the host would have sent, in error, blank and offer
    // answers alike.
    const auto scripted120 = [&](const QByteArray &Default) {
        return scripted.contains(QLatin1String("field_120")) ? text(scripted, "field_120")
                                                              : Default;
    };
    if (code != "00") {
        reply.fields[39] = code;
        if (!text(scripted, "text").isEmpty())
            reply.fields[62] = text(scripted, "text");
        // The request's own place goes back, so the next poll asks for the same offer again, while
        // the raised count in field 48 moves the script on to its next entry.
        reply.fields[120] = scripted120(field120);
        return reply;
    }
    reply.fields[39] = "00";
    const QByteArray place = field120.left(6);
    // On a first poll the field may be empty or hold an airline such as "0000GA"; neither is all
    // digits, so the search starts at the first offer.
    const int cursor = digits(place) ? place.toInt() : 0;
    const QByteArrayList offers = offersOf(context.world(), *query);
    // An answer without an offer leaves the place where it was and ends the search with "001"; a
    // search that finds nothing gets "000000001".
    if (scripted.value(QLatin1String("blank")).toBool() || cursor >= offers.size()) {
        reply.fields[120] = scripted120(zeros(cursor, 6) + "001");
        return reply;
    }
    const int next = cursor + 1;
    // With three offers, place 0 is answered with "000001000" and place 2 with "000003001", the
    // last one. A scripted "marker" can set the ending differently.
    const QByteArray marker =
        text(scripted, "marker", next == offers.size() ? "001" : "000");
    reply.fields[62] = offers.at(cursor);
    reply.fields[120] = scripted120(zeros(next, 6) + marker);
    return reply;
}

// "380000": what a booking costs, its offer and its passengers; "14" unknown or cancelled, "88"
// paid.
SIM_HANDLER(planeBill, (SimRoute{SimRole::Host, PlaneEntry, {}, "380000", PlaneProductCode}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    const std::optional<SimBill> found =
        simFindBill(world, PlaneProductCode, {bookingCodeOf(request)});
    // Cancelled is tested together with unknown and ahead of paid, in the same order as in
    // cancelAnswer.
    if (!found || cancelled(world, *found))
        return simRefusal(request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    if (found->paid)
        return simRefusal(request, "88", "TIKET SUDAH DIBAYAR");
    const QJsonObject booking = planeBookingOf(world, *found);
    SimReply reply = simInquiryAnswer(world, request, found->total());
    simEchoFields(reply, request, {7, 11, 48, 92});
    // The total as 12 digits padded with zeros: 1550000 becomes "000001550000".
    reply.fields[4] = QByteArray::number(found->total()).rightJustified(12, '0');
    // A return booking gives 34 pieces before the "#", a one-way booking 17; the passengers follow
    // in the order they were booked.
    reply.fields[62] = booking.value(QLatin1String("offer")).toString().toLatin1() + "#" +
                       passengerList(booking);
    return reply;
}

namespace
{

// A refused payment's answer carries what the client's next try (or cancellation) goes on.
SimReply paymentRefusal(SimReply Reply, const SimRequest &Request)
{
    simEchoFields(Reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 37, 41, 42, 48, 92});
    return Reply;
}

} // namespace

// "180000": the ticket, field 4 less the premiums of field 46 its price; the receipt in fields
// 62 and 121.
SIM_HANDLER(planePayment, (SimRoute{SimRole::Host, PlaneEntry, {}, "180000", PlaneProductCode}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimPayment> payment = simPaymentPrologue(
        context, request, PlaneProductCode, "KODE BOOKING TIDAK DITEMUKAN", &refusal);
    // An already paid bill gets this screen's own wording for "88"; other refusals keep theirs.
    // All of them go through paymentRefusal for the fields of the next try.
    if (!payment)
        return paymentRefusal(refusal.fields.value(39) == "88"
                                  ? simRefusal(request, "88", "TIKET SUDAH DIBAYAR")
                                  : refusal,
                              request);
    // The cancellation is recorded only in the bill's "plane_booking", so it has to be checked
    // here, before simBook books the payment.
    if (cancelled(world, payment->bill))
        return paymentRefusal(simRefusal(request, "14", "KODE BOOKING TIDAK DITEMUKAN"), request);
    // An empty field 46 means no premiums; it becomes "0" because the digit test below rejects an
    // empty text.
    const QByteArray premiums = request.field(46).isEmpty() ? QByteArray("0") : request.field(46);
    if (!digits(request.field(4)) || !digits(premiums))
        return paymentRefusal(simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI"), request);
    // The premiums are paid on top of the ticket and taken off before booking: 1600000 in field 4
    // with premiums of 50000 leaves 1550000 to set against the bill.
    const qint64 amount = request.field(4).toLongLong() - premiums.toLongLong();
    const std::optional<SimBooking> booked =
        simBook(context, request, payment->caller, payment->bill, amount, &refusal);
    if (!booked)
        return paymentRefusal(refusal, request);
    const SimBill &bill = payment->bill;
    const QJsonObject booking = planeBookingOf(world, bill);
    SimReply reply = simPaymentAnswer(request, booked->reference);
    reply.fields[62] = "CNTIKET PESAWAT|LFKODE BOOKING : " + bill.uniqueNumbers.value(0) +
                       "|LFPEMESAN      : " + bill.name + "|";
    QByteArray details;
    const QByteArrayList offer = booking.value(QLatin1String("offer")).toString().toLatin1().split('|');
    // One receipt line per leg: flight, route, and departure day and time. The condition requires
    // a full leg of 17 pieces, so a bill without an offer prints no flight line and no piece is
    // read past the end.
    for (int at = 0; at + 17 <= offer.size(); at += 17)
        details += "LF" + offer.at(at + 7) + " " + offer.at(at) + "-" + offer.at(at + 1) + " " +
                   offer.at(at + 10) + "|";
    const QJsonArray people = booking.value(QLatin1String("passengers")).toArray();
    // Piece 2 of the stored line is the passenger's name; value() leaves it blank if the line is
    // shorter.
    for (int i = 0; i < people.size(); ++i)
        details += "LFPENUMPANG " + QByteArray::number(i + 1) + "  : " +
                   people.at(i).toString().toLatin1().split('|').value(2) + "|";
    reply.fields[121] = details + "LFTOTAL        : " + simRupiahText(bill.total()) +
                        "|LFREF          : " + booked->reference + "|";
    reply.fields[102] = "1";
    return simSendBooking(world, *booked, bill, reply);
}
