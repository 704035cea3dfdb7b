// The new train flow's host: product 307331 on entry 13, every step an inquiry whose payload
// ends in its two-character step code. Step "00" writes the schedule of the asked route and
// dates from the world's "train_schedules" to the report FTP server and names the file in
// field 62; "01" prices the chosen offers; "02" books them, seats the adults in one wagon per
// leg and keeps the booking as a bill of product 307331; "03" writes a train's wagons and seats as
// a seat file, the booking's own seats marked; "04" moves a leg's seats; "05" cancels a booking;
// "06" gives the booking's bill with the premium of its policies. The ticket is paid with
// "180000" and its second sheet asked for with "170000". Steps not built yet get "12".

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"
#include "simReportFile.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World,
                         {"train_schedules", "train_schedule_answer", "train_schedule_files",
                          "train_wagons", "train_booking_refusal", "train_bookings_made",
                          "train_seat_answer", "train_seat_files", "train_admin_fee"}) &&
    registerSimWorldKeys(SimWorldScope::Bill, {"train_booking"});

// Besides naming the product in the three routes below, this string picks the train bookings out
// of the world's shared "bills" list, so the value written by the booking step and the one
// liveLegs compares must stay the same.
constexpr char TrainProduct[] = "307331";
constexpr int TrainEntry = 13;
// The payload of field 48 is this many characters and then the two of the step code, 22 in all.
// Steps "00", "01", "02" and "03" put the caller's point id in the slot, steps "04", "05" and "06"
// the booking id.
constexpr int PointWidth = 20;
constexpr int NameWidth = 30;
// An offer's key takes this much room at the end of its 63 characters, and the fare and booking
// requests send it back in slots of the same width.
constexpr int KeyWidth = 30;

// Field 120 of the schedule step.
struct ScheduleQuery {
    QDate depart;
    QDate back;
    QByteArray origin;
    QByteArray destination;
    bool roundTrip = false;
    // 0 asks for every class, 1 to 3 pick a letter in classWanted.
    int classIndex = 0;
};

// Gives an invalid QDate for text that is not a real date in this form, so callers that need a
// date test isValid() instead of the text.
QDate dateOf(const QByteArray &Text)
{
    return QDate::fromString(QString::fromLatin1(Text), QStringLiteral("yyyyMMdd"));
}

// Stricter than toInt(), which would take a sign or surrounding blanks. Empty text fails too, so a
// caller may look at the last character after a true answer.
bool digitsOnly(const QByteArray &Text)
{
    if (Text.isEmpty())
        return false;
    for (char c : Text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Dates (8 + 8), codes (4 + 4), trip type, the counts and the class index at the end.
std::optional<ScheduleQuery> readQuery(const QByteArray &Data)
{
    // 8 + 8 + 4 + 4 + 1 and at least three digits make 28. The check has to come first because
    // at(24) below needs the character to exist.
    if (Data.size() < 28)
        return std::nullopt;
    ScheduleQuery query;
    query.depart = dateOf(Data.left(8));
    query.back = dateOf(Data.mid(8, 8));
    query.origin = Data.mid(16, 4).trimmed();
    query.destination = Data.mid(20, 4).trimmed();
    const char trip = Data.at(24);
    // Only the last of these digits is used, as the class index; the ones before it are merely
    // checked to be digits. With "102" the class index is 2.
    const QByteArray rest = Data.mid(25);
    // The return date must be valid even for a one-way trip. The limit of '3' on the last digit
    // keeps the class index inside the four-entry table of classWanted.
    if (!query.depart.isValid() || !query.back.isValid() || query.origin.isEmpty() ||
        query.destination.isEmpty() || (trip != '1' && trip != '2') || rest.size() < 3 ||
        !digitsOnly(rest) || rest.back() > '3')
        return std::nullopt;
    query.roundTrip = trip == '2';
    query.classIndex = rest.back() - '0';
    return query;
}

// The first route with exactly these codes wins. No match gives an empty object, which
// scheduleAnswer refuses for the outbound direction but lets through as an empty text for the
// return.
QJsonObject routeOf(const SimWorld &World, const QByteArray &Origin, const QByteArray &Destination)
{
    for (const QJsonValue &value : World.json().value(QLatin1String("train_schedules")).toArray()) {
        const QJsonObject route = value.toObject();
        if (route.value(QLatin1String("origin")).toString().toLatin1() == Origin &&
            route.value(QLatin1String("destination")).toString().toLatin1() == Destination)
            return route;
    }
    return {};
}

// World values may be written as numbers or strings: 150000 and "150000" read the same, and a
// fraction is dropped. The default stands in for a missing key or another type, but not for a
// string that is present and empty.
QByteArray text(const QJsonObject &Object, const char *Key, const char *Default = "")
{
    const QJsonValue value = Object.value(QLatin1String(Key));
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.isString() ? value.toString().toLatin1() : QByteArray(Default);
}

// Keeps the fixed positions of a record: "45000" in width 6 becomes "045000". A value longer than
// the width is cut to its first Width characters, so the fields after it do not shift.
QByteArray zeros(const QByteArray &Digits, int Width)
{
    return Digits.rightJustified(Width, '0', true);
}

// Used for trains and for single offers alike. An object without a "dates" list runs every day;
// listed dates are in ISO form, such as 2025-01-31, unlike the yyyyMMdd of the messages.
bool servesDate(const QJsonObject &Object, const QDate &Date)
{
    const QJsonArray dates = Object.value(QLatin1String("dates")).toArray();
    if (dates.isEmpty())
        return true;
    const QString wanted = Date.toString(Qt::ISODate);
    for (const QJsonValue &date : dates) {
        if (date.toString() == wanted)
            return true;
    }
    return false;
}

bool classWanted(const QByteArray &Letter, int ClassIndex)
{
    // Entry 0 only fills the place of "all classes"; the test for 0 comes first, so it is not
    // compared. An index above 3 would read past the table, which readQuery rules out.
    static const char *const letters[] = {"", "E", "B", "K"};
    return ClassIndex == 0 || Letter == letters[ClassIndex];
}

// An offer's key: its own, or "KA", the date, the route, the train number, class and subclass.
QByteArray offerKey(const QJsonObject &Offer, const QByteArray &Number, const QDate &Date,
                    const QByteArray &Origin, const QByteArray &Destination)
{
    // An offer's own key goes out untouched, so it does not depend on the date or route passed in.
    if (!text(Offer, "key").isEmpty())
        return text(Offer, "key");
    // Example: train 12 from AAA to BBB on 31 January 2025, class E, subclass A, gives
    // "KA-20250131-AAABBB-12-E-A". The date is the second part, where offerOfKey and bookingAnswer
    // look for it, so "key_parts" that replace the first three need their date in that place too.
    QByteArrayList parts;
    const QJsonArray keyParts = Offer.value(QLatin1String("key_parts")).toArray();
    if (keyParts.isEmpty()) {
        parts = {"KA", Date.toString(QStringLiteral("yyyyMMdd")).toLatin1(), Origin + Destination};
    } else {
        for (const QJsonValue &part : keyParts)
            parts.append(part.toString().toLatin1());
    }
    parts << Number.trimmed() << text(Offer, "class", "E").left(1)
          << text(Offer, "subclass", "A").left(1);
    return parts.join('-');
}

// One offer: 63 characters by position.
QByteArray offerText(const QJsonObject &Offer, const QByteArray &Number, const QDate &Date,
                     const QByteArray &Origin, const QByteArray &Destination)
{
    const QByteArray letter = text(Offer, "class", "E").left(1);
    const QByteArray subclass = text(Offer, "subclass", "A").left(1);
    // A train that arrives after midnight carries "days_to_arrival" 1, so one leaving on 31
    // January shows 1 February. A missing value counts as 0, the same day.
    const QDate arrival = Date.addDays(Offer.value(QLatin1String("days_to_arrival")).toInt());
    const QByteArray key = offerKey(Offer, Number, Date, Origin, Destination);
    // A scripted raw text replaces the whole record, whatever its length, and the fields built
    // from the offer are then not used.
    const QByteArray raw = text(Offer, "raw");
    if (!raw.isEmpty())
        return raw;
    // The widths are 1 + 1 + 3 + 6 + 6 + 4 + 4 + 8 + 30 = 63. The key is last, padded with blanks,
    // which is why legOffers trims it when it comes back.
    return letter + subclass + zeros(text(Offer, "seats", "0"), 3) +
           zeros(text(Offer, "adult_fare", "0"), 6) + zeros(text(Offer, "infant_fare", "0"), 6) +
           zeros(text(Offer, "departure", "0000"), 4) + zeros(text(Offer, "arrival", "0000"), 4) +
           arrival.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
           key.leftJustified(KeyWidth, ' ', true);
}

// One direction: a line per train, header "$" offers each closed by "|", the train by "#".
QByteArray directionText(const QJsonObject &Route, const QDate &Date, int ClassIndex)
{
    QByteArray out;
    const QByteArray origin = text(Route, "origin");
    const QByteArray destination = text(Route, "destination");
    for (const QJsonValue &value : Route.value(QLatin1String("trains")).toArray()) {
        const QJsonObject train = value.toObject();
        if (!servesDate(train, Date))
            continue;
        const QByteArray number = text(train, "number");
        // A header given in the world goes out as it stands; otherwise the name is padded to 30
        // characters so that the train number starts at a fixed place.
        QByteArray header = text(train, "header");
        if (header.isEmpty())
            header = text(train, "name").leftJustified(NameWidth, ' ', true) + number;
        QByteArray offers;
        for (const QJsonValue &offer : train.value(QLatin1String("offers")).toArray()) {
            const QJsonObject o = offer.toObject();
            // The offer's own dates are tested besides the train's, so a train can run daily while
            // one of its fares is sold on a few days only.
            if (!servesDate(o, Date) || !classWanted(text(o, "class", "E").left(1), ClassIndex))
                continue;
            offers += offerText(o, number, Date, origin, destination) + '|';
        }
        // A train none of whose offers is wanted still comes, without offers.
        out += header + '$' + offers + "#\r\n";
    }
    return out;
}

// A plain file name for this answer.
QByteArray nextFileName(SimWorld &World)
{
    // The counter lives in the world itself, so numbering goes on from whatever the world holds:
    // no counter yet gives JADWAL000001.txt, a stored 7 gives JADWAL000008.txt.
    const QLatin1String counterKey("train_schedule_files");
    const int next = World.json().value(counterKey).toInt() + 1;
    World.json().insert(counterKey, next);
    return "JADWAL" + QByteArray::number(next).rightJustified(6, '0') + ".txt";
}

SimReply scheduleAnswer(SimContext &Context, const SimRequest &Request, const SimCaller &Caller)
{
    SimWorld &world = Context.world();
    const QByteArray payload = Request.field(48).mid(7);
    // The length must be exactly 22, and the point named in the payload must be the one the
    // request came from; case and padding do not matter.
    if (payload.size() != PointWidth + 2 ||
        payload.left(PointWidth).trimmed().toUpper() != Caller.point->id.trimmed().toUpper())
        return simRefusal(Request, "30", "FORMAT SALAH");
    const std::optional<ScheduleQuery> query = readQuery(Request.field(120));
    if (!query)
        return simRefusal(Request, "30", "FORMAT SALAH");

    // Scripted answers: a refusal (its text may be empty) or a file name given as is.
    const QJsonObject scripted =
        world.json().value(QLatin1String("train_schedule_answer")).toObject();
    // This comes after the format checks, so a malformed request still gets "30" even when a
    // refusal is scripted, and before the route lookup, so a scripted refusal needs no route in
    // the world.
    if (scripted.contains(QLatin1String("code")))
        return simRefusal(Request, text(scripted, "code"), text(scripted, "text"));

    const QJsonObject outbound = routeOf(world, query->origin, query->destination);
    if (outbound.isEmpty())
        return simRefusal(Request, "14", "RUTE TIDAK TERSEDIA");
    QByteArray file = directionText(outbound, query->depart, query->classIndex);
    if (query->roundTrip) {
        // The mark divides the two directions and is written even if the world has no route back;
        // the part after it is then empty and the answer is still approved.
        file += "<*>";
        file += directionText(routeOf(world, query->destination, query->origin), query->back,
                              query->classIndex);
    }

    // A scripted name goes out as it is, with the scripted text when one is given; only a
    // plain name reaches the server.
    SimReportFile report{nextFileName(world), file};
    if (scripted.contains(QLatin1String("file"))) {
        // Kept because report is replaced on the next line: a script that gives a name but no
        // content still sends the schedule built above under that name.
        const QByteArray data = report.data;
        report = *simReportFileEntry(scripted, report.name);
        if (!scripted.contains(QLatin1String("text")) &&
            !scripted.contains(QLatin1String("base64")))
            report.data = data;
    }
    SimReply reply = simReportFileAnswer(Request, report);
    simEchoFields(reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    // Field 37 is the host's own reference, which is why it is missing from the echoed fields.
    reply.fields[37] = simNextReference(world);
    return reply;
}

// --- Fares, booking and cancellation -----------------------------------------------------------

constexpr int TitleWidth = 4;
constexpr int PersonNameWidth = 50;
constexpr int EmailWidth = 30;
constexpr int PhoneWidth = 15;
constexpr int IdNumberWidth = 20;
// 4 + 50 + 30 + 15 + 8 = 107 characters. The booking step compares the whole length, so a change
// to one of the widths moves what it accepts.
constexpr int OrdererWidth = TitleWidth + PersonNameWidth + EmailWidth + PhoneWidth + 8;
// 4 + 50 + 8 + 20 + 15 = 97 characters; the 8 is the date that bookingAnswer checks, right after
// the name.
constexpr int AdultWidth = TitleWidth + PersonNameWidth + 8 + IdNumberWidth + PhoneWidth;
constexpr int InfantWidth = TitleWidth + PersonNameWidth + 8;
// Three letters, a six-digit date and the counter, which gets the remaining six places.
constexpr int BookingIdWidth = 15;
constexpr int OrderWidth = 15;
// Must stay equal to SeatSlots, since the seat step has one slot per adult, and the payment's
// passenger field is sized for four as well.
constexpr int MaxAdults = 4;
constexpr int MaxInfants = 4;

// The offer a key names, with its train: found by building each offer's key for the date the
// key carries (its second part), as the schedule step would have written it.
struct ChosenOffer {
    QJsonObject offer;
    QByteArray trainName;
    QByteArray trainNumber;
    // The key as the request sent it, without padding. The booking step takes the travel date from
    // it, as the offer itself does not hold one.
    QByteArray key;
};

std::optional<ChosenOffer> offerOfKey(const SimWorld &World, const QByteArray &Key)
{
    // value(1) gives an empty text when the key has no '-', so a malformed key ends in an invalid
    // date instead of an index out of range.
    const QDate date = dateOf(Key.split('-').value(1));
    for (const QJsonValue &r : World.json().value(QLatin1String("train_schedules")).toArray()) {
        const QJsonObject route = r.toObject();
        for (const QJsonValue &t : route.value(QLatin1String("trains")).toArray()) {
            const QJsonObject train = t.toObject();
            for (const QJsonValue &o : train.value(QLatin1String("offers")).toArray()) {
                const QJsonObject offer = o.toObject();
                // Keys are not stored anywhere; they are built again and compared. offerKey must
                // therefore give the same text for the same offer and date every time, or keys
                // already sent out stop being found.
                if (offerKey(offer, text(train, "number"), date, text(route, "origin"),
                             text(route, "destination")) == Key)
                    return ChosenOffer{offer, text(train, "name"), text(train, "number"), Key};
            }
        }
    }
    return std::nullopt;
}

// Unlike text(), this reads only JSON numbers: a fare written as a string counts as 0 here
// although the schedule would show it.
qint64 number(const QJsonObject &Object, const char *Key)
{
    return qint64(Object.value(QLatin1String(Key)).toDouble());
}

// "2" + counts, or "1" + counts: the trip and the two counts, each one digit.
struct Journey {
    bool roundTrip = false;
    int adults = 0;
    int infants = 0;
};

// Takes one to four adults and no more infants than adults. '2', '3', '1' is a round trip for
// three adults and one infant; '1', '1', '2' is refused.
std::optional<Journey> journeyOf(char Trip, char Adults, char Infants)
{
    if ((Trip != '1' && Trip != '2') || Adults < '1' || Adults > '0' + MaxAdults ||
        Infants < '0' || Infants > '0' + MaxInfants || Infants > Adults)
        return std::nullopt;
    return Journey{Trip == '2', Adults - '0', Infants - '0'};
}

// The legs a journey books: the outbound offer, and the return offer of a round trip.
std::optional<QList<ChosenOffer>> legOffers(const SimWorld &World, const QByteArray &OutboundKey,
                                            const QByteArray &ReturnKey, bool RoundTrip)
{
    QList<ChosenOffer> legs;
    // The order matters: later steps treat leg 0 as the outbound and leg 1 as the return. On a
    // one-way trip the second key slot is not looked at.
    for (const QByteArray &key : RoundTrip ? QByteArrayList{OutboundKey, ReturnKey}
                                           : QByteArrayList{OutboundKey}) {
        const std::optional<ChosenOffer> offer = offerOfKey(World, key.trimmed());
        // One unknown key refuses the whole journey, so callers never get a round trip with a
        // single leg.
        if (!offer)
            return std::nullopt;
        legs.append(*offer);
    }
    return legs;
}

// For the steps whose payload names the calling point. The steps on an existing booking carry the
// booking id in the same place and cannot use it.
bool payloadOf(const SimRequest &Request, const QByteArray &Id)
{
    const QByteArray payload = Request.field(48).mid(7);
    return payload.size() == PointWidth + 2 &&
           payload.left(PointWidth).trimmed().toUpper() == Id.trimmed().toUpper();
}

SimReply approved(SimWorld &World, const SimRequest &Request)
{
    SimReply reply = SimReply::answerTo(Request);
    // Field 4 is echoed as a starting value only; the fare and bill steps put their own amount
    // over it afterwards.
    simEchoFields(reply, Request, {2, 4, 12, 13, 14, 15, 18, 32, 35, 41, 42, 48});
    reply.fields[37] = simNextReference(World);
    reply.fields[39] = "00";
    return reply;
}

// "01": field 4 the fares times the counts, field 62 one leg per "|": the two fares (6 + 6),
// "0000", the adults' and the infants' amounts (7 + 7), thirteen zeros.
SimReply fareAnswer(SimContext &Context, const SimRequest &Request, const SimCaller &Caller)
{
    const QByteArray data = Request.field(120);
    // Two keys of 30 and three digits make 63, which also guarantees that positions 60 to 62 exist
    // for the trip, adult and infant digits read next.
    if (!payloadOf(Request, Caller.point->id) || data.size() != 2 * KeyWidth + 3)
        return simRefusal(Request, "30", "FORMAT SALAH");
    const std::optional<Journey> journey =
        journeyOf(data.at(60), data.at(61), data.at(62));
    if (!journey)
        return simRefusal(Request, "30", "FORMAT SALAH");
    const auto legs =
        legOffers(Context.world(), data.left(KeyWidth), data.mid(KeyWidth, KeyWidth),
                  journey->roundTrip);
    if (!legs)
        return simRefusal(Request, "14", "JADWAL TIDAK DITEMUKAN");
    qint64 total = 0;
    QByteArrayList pieces;
    for (const ChosenOffer &leg : *legs) {
        const qint64 adult = number(leg.offer, "adult_fare");
        const qint64 infant = number(leg.offer, "infant_fare");
        // Example: fares 150000 and 10000 for two adults and one infant add 300000 + 10000 =
        // 310000 for this leg; a round trip adds the second leg to the same total.
        total += adult * journey->adults + infant * journey->infants;
        // With the same numbers the piece is "150000", "010000", "0000", "0300000", "0010000" and
        // thirteen zeros, 43 characters in all.
        pieces.append(zeros(QByteArray::number(adult), 6) + zeros(QByteArray::number(infant), 6) +
                      "0000" + zeros(QByteArray::number(adult * journey->adults), 7) +
                      zeros(QByteArray::number(infant * journey->infants), 7) +
                      QByteArray(13, '0'));
    }
    SimReply reply = approved(Context.world(), Request);
    reply.fields[4] = zeros(QByteArray::number(total), 12);
    reply.fields[62] = pieces.join('|');
    return reply;
}

// One passenger of the booking data.
struct BookedPerson {
    QByteArray name;
    QByteArray identity;
};

// The code is three characters wide in the passenger record and is kept in the leg as "class",
// which the seat step compares with its request. Any letter other than E and B, not only K, gives
// "EKO".
QByteArray classCodeOf(const QJsonObject &Offer)
{
    const QByteArray letter = text(Offer, "class", "E").left(1);
    return letter == "E" ? "EKS" : letter == "B" ? "BIS" : "EKO";
}

// The wagons of a train, from the world's "train_wagons" by train number: a list of wagons
// {"number", "code", "seats": ["1A", ...]}; without one, wagon 1.
QJsonArray wagonsOf(const SimWorld &World, const QByteArray &TrainNumber)
{
    // A train missing from "train_wagons" gives an empty list. The booking step then falls back to
    // a made-up wagon 1, while the seat file step refuses the train.
    const QJsonObject all = World.json().value(QLatin1String("train_wagons")).toObject();
    return all.value(QString::fromLatin1(TrainNumber.trimmed()))
        .toObject()
        .value(QLatin1String("wagons"))
        .toArray();
}

// "12A" as row 12 and column 1 (A to E); nothing for a label of another shape.
std::optional<std::pair<int, int>> seatPlace(const QByteArray &Seat)
{
    // The row must be all digits and the letter a capital A to E, so "12C" gives row 12 and column
    // 3, while "C" and "12F" give nothing.
    if (Seat.size() < 2 || !digitsOnly(Seat.chopped(1)))
        return std::nullopt;
    const char letter = Seat.back();
    if (letter < 'A' || letter > 'E')
        return std::nullopt;
    return std::make_pair(Seat.chopped(1).toInt(), letter - 'A' + 1);
}

QByteArrayList textList(const QJsonArray &List)
{
    QByteArrayList out;
    for (const QJsonValue &v : List)
        out.append(v.toString().toLatin1());
    return out;
}

// A leg's seats as a booking keeps them: {"identity", "wagon", "seat"} per adult.
struct HeldSeat {
    // The list follows the order of the adults in the booking. The seat step relies on that when
    // it gives the i-th chosen seat to the i-th identity.
    QByteArray identity;
    QByteArray wagon;
    QByteArray seat;
};

QList<HeldSeat> heldSeats(const QJsonObject &Leg)
{
    QList<HeldSeat> seats;
    for (const QJsonValue &v : Leg.value(QLatin1String("seats")).toArray()) {
        const QJsonObject o = v.toObject();
        seats.append({text(o, "identity"), text(o, "wagon"), text(o, "seat")});
    }
    return seats;
}

// The bookings of the world that hold seats: not cancelled (a paid one keeps its seats).
struct LiveLeg {
    // Lets takenSeats leave a booking out by its place in the list; -1 matches none.
    int bill = -1; // index in "bills"
    int leg = 0;
    QByteArray point;
    // A copy of the leg: Qt's JSON objects are values, so changing it does not change the world.
    QJsonObject object;
};

QList<LiveLeg> liveLegs(const SimWorld &World, const QByteArray &TrainNumber, const QByteArray &Date)
{
    QList<LiveLeg> legs;
    const QJsonArray bills = World.json().value(QLatin1String("bills")).toArray();
    for (int i = 0; i < bills.size(); ++i) {
        const QJsonObject bill = bills.at(i).toObject();
        // The "bills" list is shared with other products, whose entries have no train booking to
        // read.
        if (text(bill, "product") != TrainProduct)
            continue;
        const QJsonObject booking = bill.value(QLatin1String("train_booking")).toObject();
        // Cancelling only sets this flag and leaves the bill in the list, so this test is what
        // frees the seats of a cancelled booking.
        if (booking.value(QLatin1String("cancelled")).toBool())
            continue;
        const QJsonArray list = booking.value(QLatin1String("legs")).toArray();
        for (int l = 0; l < list.size(); ++l) {
            const QJsonObject leg = list.at(l).toObject();
            // The date is compared as yyyyMMdd text, the form in which the booking step stores it.
            // A train number alone is not enough, as the same train runs on other days with its
            // seats free.
            if (text(leg, "number") == TrainNumber.trimmed() && text(leg, "date") == Date)
                legs.append({i, l, text(booking, "point"), leg});
        }
    }
    return legs;
}

// Seats no one may take in a wagon: its "taken" list and the seats of live bookings but Skip.
QByteArrayList takenSeats(const SimWorld &World, const QByteArray &TrainNumber,
                          const QByteArray &Date, const QJsonObject &Wagon, int SkipBill = -1)
{
    // Seats blocked by the world itself count on every date; those of bookings are added for this
    // date only. A seat may appear twice, which does no harm as callers only ask whether the list
    // contains it.
    QByteArrayList taken = textList(Wagon.value(QLatin1String("taken")).toArray());
    const QByteArray number = text(Wagon, "number", "1");
    for (const LiveLeg &live : liveLegs(World, TrainNumber, Date)) {
        if (live.bill == SkipBill)
            continue;
        for (const HeldSeat &held : heldSeats(live.object)) {
            if (held.wagon == number)
                taken.append(held.seat);
        }
    }
    return taken;
}

// Every adult in one wagon: the first wagon with room, its first seats no one holds.
QByteArray legText(const SimWorld &World, const ChosenOffer &Leg, const QDate &Date,
                   const QList<BookedPerson> &Adults, int Sequence, QByteArray *Code,
                   QByteArray *Order, QJsonArray *Held)
{
    *Code = "KB" + QByteArray::number(Sequence).rightJustified(4, '0');
    *Order = "ORD" + QByteArray::number(Sequence).rightJustified(12, '0');
    // Must have the same form as the date stored in a leg, or takenSeats would find no booking and
    // hand out seats already held.
    const QByteArray date = Date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // The values used when the train has no wagon list or no wagon has room for the whole party.
    // An EKS offer then shows wagon 1 with the code "EKS-1".
    QByteArray wagonNumber = "1";
    QByteArray wagonCode = classCodeOf(Leg.offer) + "-1";
    QByteArrayList seats;
    for (const QJsonValue &w : wagonsOf(World, Leg.trainNumber)) {
        const QJsonObject wagon = w.toObject();
        const QByteArrayList taken = takenSeats(World, Leg.trainNumber, date, wagon);
        QByteArrayList free;
        for (const QByteArray &seat : textList(wagon.value(QLatin1String("seats")).toArray())) {
            if (!taken.contains(seat))
                free.append(seat);
        }
        // A party is not split: with three adults, a wagon with two free seats is passed over even
        // if the next one is nearly empty.
        if (free.size() < Adults.size())
            continue;
        wagonNumber = text(wagon, "number", "1");
        wagonCode = text(wagon, "code");
        seats = free.mid(0, Adults.size());
        break;
    }
    // Adds seats only when no wagon was chosen above, since a chosen one has already given one
    // seat per adult. Three adults then get 1A, 2A and 3A.
    for (int i = seats.size(); i < Adults.size(); ++i)
        seats.append(QByteArray::number(i + 1) + "A");
    QByteArray out = *Code + Order->leftJustified(OrderWidth, ' ', true);
    for (int i = 0; i < Adults.size(); ++i) {
        const QByteArray seat = seats.at(i);
        // A record is 20 + 50 + 3 + 3 + 2 + 1 + 15 characters and the closing "|". The seat is
        // split into row and letter, so "7C" in wagon 2 is written "002", "07", "C".
        out += Adults.at(i).identity.leftJustified(IdNumberWidth, ' ', true) +
               Adults.at(i).name.leftJustified(PersonNameWidth, ' ', true) + classCodeOf(Leg.offer) +
               zeros(wagonNumber, 3) + zeros(seat.chopped(1), 2) + seat.right(1) +
               wagonCode.leftJustified(OrderWidth, ' ', true) + '|';
        // Appended in the order of the adults, so the stored seats and the printed records stay in
        // step.
        Held->append(QJsonObject{{"identity", QString::fromLatin1(Adults.at(i).identity)},
                                 {"wagon", QString::fromLatin1(wagonNumber)},
                                 {"seat", QString::fromLatin1(seat)}});
    }
    return out;
}

SimReply bookingAnswer(SimContext &Context, const SimRequest &Request, const SimCaller &Caller)
{
    SimWorld &world = Context.world();
    const SimReply badFormat = simRefusal(Request, "30", "FORMAT SALAH");
    // The parts are the head, the orderer, the adults and the infants. A '#' inside a name makes a
    // fifth part, and the request is refused.
    const QList<QByteArray> parts = Request.field(120).split('#');
    if (!payloadOf(Request, Caller.point->id) || parts.size() != 4 ||
        parts.at(0).size() != 3 + 2 * KeyWidth || parts.at(1).size() != OrdererWidth)
        return badFormat;
    const QByteArray &head = parts.at(0);
    const std::optional<Journey> journey = journeyOf(head.at(0), head.at(1), head.at(2));
    if (!journey)
        return badFormat;
    const auto legs = legOffers(world, head.mid(3, KeyWidth), head.mid(3 + KeyWidth, KeyWidth),
                                journey->roundTrip);
    // An unknown key counts as a format error here, unlike in the fare step, which answers "14"
    // for it.
    if (!legs)
        return badFormat;
    // Each record is closed by "|", so a well-formed list splits into its records and one empty
    // piece, removed below before counting. With no infants the part is empty, splits into that
    // single piece and leaves zero records.
    QList<QByteArray> adults = parts.at(2).split('|');
    QList<QByteArray> infants = parts.at(3).split('|');
    if (adults.takeLast() != "" || infants.takeLast() != "" ||
        adults.size() != journey->adults || infants.size() != journey->infants)
        return badFormat;
    QList<BookedPerson> seated;
    for (const QByteArray &adult : std::as_const(adults)) {
        const QByteArray name = adult.mid(TitleWidth, PersonNameWidth).trimmed();
        // Starts at 4 + 50 + 8 = 62. mid() stops at the end of a short record, so the length can
        // be tested afterwards together with the content.
        const QByteArray identity = adult.mid(TitleWidth + PersonNameWidth + 8, IdNumberWidth);
        if (adult.size() != AdultWidth || name.isEmpty() || identity.trimmed().isEmpty() ||
            !dateOf(adult.mid(TitleWidth + PersonNameWidth, 8)).isValid())
            return badFormat;
        seated.append({name, identity.trimmed()});
    }
    // Infants are checked for length and name but not kept: they get no seat, and the booking
    // stores only their count.
    for (const QByteArray &infant : std::as_const(infants)) {
        if (infant.size() != InfantWidth || infant.mid(TitleWidth, PersonNameWidth).trimmed().isEmpty())
            return badFormat;
    }
    const QByteArray orderer = parts.at(1).mid(TitleWidth, PersonNameWidth).trimmed();
    // Matched against the orderer's name without regard to case. It stands before the counter is
    // raised, so a refused booking uses up no booking number.
    const QJsonObject refusal = world.json().value(QLatin1String("train_booking_refusal")).toObject();
    if (!refusal.isEmpty() &&
        text(refusal, "name").compare(orderer, Qt::CaseInsensitive) == 0)
        return simRefusal(Request, text(refusal, "code", "05"), text(refusal, "text"));

    // All refusals are behind this point; from here on the world is changed and the booking goes
    // through.
    const int made = world.json().value(QLatin1String("train_bookings_made")).toInt() + 1;
    world.json().insert(QLatin1String("train_bookings_made"), made);
    // The seventh booking, made on 31 January 2025, gets "KAI250131000007", 15 characters.
    const QByteArray id = "KAI" + simNow(world).toString(QStringLiteral("yyMMdd")).toLatin1() +
                          QByteArray::number(made).rightJustified(BookingIdWidth - 9, '0');
    QByteArray field62 = id;
    QJsonArray legList;
    qint64 fares = 0;
    for (const ChosenOffer &leg : *legs) {
        QByteArray code, order;
        QJsonArray held;
        const QDate date = dateOf(leg.key.split('-').value(1));
        // Each booking owns two sequence numbers, used or not: the third has 5 for the outbound
        // and 6 for the return. Codes and orders thus differ between all legs. legList must be
        // appended to after this call, because its size tells the two apart.
        field62 += '#' + legText(world, leg, date, seated, made * 2 - 1 + int(legList.size()),
                                 &code, &order, &held);
        // The same sum as in fareAnswer; the two have to agree, as this one becomes the amount of
        // the bill.
        fares += number(leg.offer, "adult_fare") * journey->adults +
                 number(leg.offer, "infant_fare") * journey->infants;
        legList.append(QJsonObject{{"code", QString::fromLatin1(code)},
                                   {"order", QString::fromLatin1(order)},
                                   {"train", QString::fromLatin1(leg.trainName)},
                                   {"number", QString::fromLatin1(leg.trainNumber)},
                                   {"class", QString::fromLatin1(classCodeOf(leg.offer))},
                                   {"date", date.toString(QStringLiteral("yyyyMMdd"))},
                                   {"seats", held}});
    }
    // Read as a copy, extended and put back below; without the insert the booking would be lost.
    QJsonArray bills = world.json().value(QLatin1String("bills")).toArray();
    // The amount holds the fares alone. Premium, cancellation and moved seats are later written
    // into "train_booking" by the other steps, and the id in "unique_numbers" is what they look
    // the bill up by.
    bills.append(QJsonObject{
        {"product", TrainProduct},
        {"unique_numbers", QJsonArray{QString::fromLatin1(id)}},
        {"name", QString::fromLatin1(orderer)},
        {"amount", double(fares)},
        {"train_booking", QJsonObject{{"round_trip", journey->roundTrip},
                                      {"point", QString::fromLatin1(Caller.point->id)},
                                      {"adults", journey->adults},
                                      {"infants", journey->infants},
                                      {"legs", legList}}}});
    world.json().insert(QLatin1String("bills"), bills);
    SimReply reply = approved(world, Request);
    reply.fields[62] = field62;
    return reply;
}

// "05": the booking the payload names, with the order numbers of field 120, is cancelled.
SimReply cancelAnswer(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const QByteArray id = Request.field(48).mid(7, PointWidth).trimmed();
    const std::optional<SimBill> bill = simFindBill(world, TrainProduct, {id});
    if (!bill)
        return simRefusal(Request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    QJsonObject object = simBillJson(world, *bill);
    QJsonObject booking = object.value(QLatin1String("train_booking")).toObject();
    QByteArray orders;
    // Collected in the order of the legs, 15 characters each. A round trip whose legs have
    // sequence 5 and 6 expects "2ORD000000000005ORD000000000006" in field 120.
    for (const QJsonValue &leg : booking.value(QLatin1String("legs")).toArray())
        orders += text(leg.toObject(), "order").leftJustified(OrderWidth, ' ', true);
    const QByteArray trip = booking.value(QLatin1String("round_trip")).toBool() ? "2" : "1";
    if (Request.field(120) != trip + orders)
        return simRefusal(Request, "30", "FORMAT SALAH");
    // Tested after the order numbers, so a paid ticket with wrong orders gets the format error and
    // not this text.
    if (bill->paid)
        return simRefusal(Request, "88", "TIKET SUDAH DIBAYAR");
    // booking and object are copies, so the flag has to travel back through both and then into the
    // world by simSetBillJson.
    booking.insert(QLatin1String("cancelled"), true);
    object.insert(QLatin1String("train_booking"), booking);
    simSetBillJson(world, *bill, object);
    SimReply reply = approved(world, Request);
    reply.fields[62] = "BOOKING " + id + " DIBATALKAN";
    return reply;
}

// --- Seats ----------------------------------------------------------------------------------------

constexpr int SeatQueryWidth = 21;
constexpr int SeatSlots = 4;
// Two digits of row and the letter, as in "12A"; shorter labels are padded with blanks and trimmed
// on reading.
constexpr int SeatWidth = 3;
constexpr int WagonCodeWidth = 30;
// 1 + 6 + 15 + 3 + 2 + 4 * 33 = 159: marker, booking code, order, class, wagon number, then four
// seats followed by four wagon codes. The offsets in seatSaveAnswer follow from this order.
constexpr int SeatSaveWidth = 1 + 6 + OrderWidth + 3 + 2 + SeatSlots * (SeatWidth + WagonCodeWidth);

// The wagon of a train whose number is Number, or nothing.
std::optional<QJsonObject> wagonOf(const SimWorld &World, const QByteArray &Train, const QByteArray &Number)
{
    for (const QJsonValue &w : wagonsOf(World, Train)) {
        // Compared as text: a number written 2 or "2" in the world matches "2", but "02" does not.
        // A wagon without a number counts as wagon 1, as it does in the booking step.
        if (text(w.toObject(), "number", "1") == Number)
            return w.toObject();
    }
    return std::nullopt;
}

// The caller's latest booking on the train and date, not paid: its seats are the file's "1".
std::optional<LiveLeg> ownLeg(const SimWorld &World, const QByteArray &Point, const QByteArray &Train,
                              const QByteArray &Date)
{
    std::optional<LiveLeg> own;
    const QJsonArray bills = World.json().value(QLatin1String("bills")).toArray();
    // Bills are appended as they are made and liveLegs keeps their order, so letting each match
    // replace the one before leaves the latest.
    for (const LiveLeg &live : liveLegs(World, Train, Date)) {
        // liveLegs also returns paid bookings, because they keep their seats. They are left out
        // here, as seatSaveAnswer refuses to move the seats of a paid ticket.
        if (live.point.trimmed().toUpper() == Point.trimmed().toUpper() &&
            !bills.at(live.bill).toObject().value(QLatin1String("paid")).toBool())
            own = live;
    }
    return own;
}

// "03": the train's wagons as a seat file. Wagon w of the file is the wagon numbered w (a number
// the train lacks goes out as a wagon without seats); it opens at the wagon of the caller's
// booking.
SimReply seatFileAnswer(SimContext &Context, const SimRequest &Request, const SimCaller &Caller)
{
    SimWorld &world = Context.world();
    const QByteArray data = Request.field(120);
    // Of the 21 characters only the date in the first eight and the train number in the four from
    // position 16 are read.
    if (!payloadOf(Request, Caller.point->id) || data.size() != SeatQueryWidth ||
        !dateOf(data.left(8)).isValid())
        return simRefusal(Request, "30", "FORMAT SALAH");
    const QByteArray date = data.left(8);
    const QByteArray train = data.mid(16, 4).trimmed();
    const QJsonObject scripted = world.json()
                                     .value(QLatin1String("train_seat_answer"))
                                     .toObject()
                                     .value(QString::fromLatin1(train))
                                     .toObject();
    if (scripted.contains(QLatin1String("code")))
        return simRefusal(Request, text(scripted, "code"), text(scripted, "text"));
    const QJsonArray wagons = wagonsOf(world, train);
    // A script that names a file can answer for a train without wagons; without such a script
    // there is nothing to show.
    if (wagons.isEmpty() && !scripted.contains(QLatin1String("file")))
        return simRefusal(Request, "14", "KERETA TIDAK DITEMUKAN");

    const std::optional<LiveLeg> own = ownLeg(world, Caller.point->id, train, date);
    const QList<HeldSeat> mine = own ? heldSeats(own->object) : QList<HeldSeat>();
    int count = 0;
    // The highest number counts, not the length of the list: wagons 1 and 4 give a count of 4,
    // with 2 and 3 sent as blank codes.
    for (const QJsonValue &w : wagons)
        count = std::max(count, text(w.toObject(), "number", "1").toInt());
    // Opens at the wagon of the first adult's seat, or at wagon 1 when the caller has no booking
    // on this train.
    const int first = mine.isEmpty() ? 1 : std::max(1, mine.first().wagon.toInt());
    QByteArray file = QByteArray::number(count) + "<#>" + QByteArray::number(first);
    for (int w = 1; w <= count; ++w) {
        const QByteArray number = QByteArray::number(w);
        const std::optional<QJsonObject> wagon = wagonOf(world, train, number);
        file += "<#>" + (wagon ? text(*wagon, "code") : QByteArray()).leftJustified(WagonCodeWidth, ' ', true);
        if (!wagon)
            continue;
        // The caller's booking is left out, so this list holds only the seats blocked by the world
        // or by other bookings.
        const QByteArrayList taken = takenSeats(world, train, date, *wagon, own ? own->bill : -1);
        for (const QByteArray &seat : textList(wagon->value(QLatin1String("seats")).toArray())) {
            const auto place = seatPlace(seat);
            // A label without a row and a column from A to E cannot be placed in the grid and is
            // left out of the file.
            if (!place)
                continue;
            bool held = false;
            for (const HeldSeat &h : mine)
                held = held || (h.wagon == number && h.seat == seat);
            // The caller's own seat is tested first and wins over a seat that is also on the
            // wagon's "taken" list; "0" is free.
            const char *state = held ? "1" : taken.contains(seat) ? "2" : "0";
            // A free seat 12A is written "12|1|12|A|0*": row and column as numbers, then the label
            // split in two, then the state.
            file += QByteArray::number(place->first) + '|' + QByteArray::number(place->second) + '|' +
                    seat.chopped(1) + '|' + seat.right(1) + '|' + state + '*';
        }
        file += "\r\n";
    }

    const QLatin1String counterKey("train_seat_files");
    const int next = world.json().value(counterKey).toInt() + 1;
    world.json().insert(counterKey, next);
    SimReportFile report{"KURSI" + QByteArray::number(next).rightJustified(6, '0') + ".txt", file};
    if (scripted.contains(QLatin1String("file"))) {
        // Inside this block the name means the file's content and hides the request's field 120
        // above. It is kept so that a script with only a name still sends the seats built here.
        const QByteArray data = report.data;
        report = *simReportFileEntry(scripted, report.name);
        if (!scripted.contains(QLatin1String("text")) && !scripted.contains(QLatin1String("base64")))
            report.data = data;
    }
    SimReply reply = simReportFileAnswer(Request, report);
    simEchoFields(reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    reply.fields[37] = simNextReference(world);
    return reply;
}

// "04": the seats of one leg of a booking moved to the ones chosen, all in one wagon.
SimReply seatSaveAnswer(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const SimReply badFormat = simRefusal(Request, "30", "FORMAT SALAH");
    const QByteArray payload = Request.field(48).mid(7);
    const QByteArray data = Request.field(120);
    if (payload.size() != PointWidth + 2 || data.size() != SeatSaveWidth)
        return badFormat;
    const std::optional<SimBill> bill =
        simFindBill(world, TrainProduct, {payload.left(PointWidth).trimmed()});
    if (!bill)
        return simRefusal(Request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    QJsonObject object = simBillJson(world, *bill);
    QJsonObject booking = object.value(QLatin1String("train_booking")).toObject();
    // A cancelled booking is answered as if it did not exist, the same as in the bill step and the
    // payment.
    if (booking.value(QLatin1String("cancelled")).toBool())
        return simRefusal(Request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    if (bill->paid)
        return simRefusal(Request, "88", "TIKET SUDAH DIBAYAR");

    const QByteArray code = data.mid(1, 6).trimmed();
    const QByteArray order = data.mid(7, OrderWidth).trimmed();
    QJsonArray legs = booking.value(QLatin1String("legs")).toArray();
    int l = 0;
    // Code and order must both belong to the same leg; reaching the end of the list means that
    // none fits.
    while (l < legs.size() && (text(legs.at(l).toObject(), "code") != code ||
                               text(legs.at(l).toObject(), "order") != order))
        ++l;
    if (l == legs.size())
        return badFormat;
    const bool roundTrip = booking.value(QLatin1String("round_trip")).toBool();
    QJsonObject leg = legs.at(l).toObject();
    const int adults = booking.value(QLatin1String("adults")).toInt();
    // Only the outbound leg of a round trip is marked "2"; its return and a one-way trip both
    // carry "1".
    const QByteArray marker = roundTrip && l == 0 ? "2" : "1";
    const QByteArray wagonNumber = data.mid(25, 2).trimmed();
    const std::optional<QJsonObject> wagon =
        wagonOf(world, text(leg, "number"), wagonNumber);
    if (data.left(1) != marker || data.mid(22, 3) != text(leg, "class") || !wagon)
        return badFormat;

    QList<HeldSeat> seats = heldSeats(leg);
    const QByteArrayList known = textList(wagon->value(QLatin1String("seats")).toArray());
    // Leaving out this booking lets its adults keep a seat or exchange seats among themselves,
    // which would otherwise be refused as taken.
    const QByteArrayList taken =
        takenSeats(world, text(leg, "number"), text(leg, "date"), *wagon, bill->index);
    QByteArrayList chosen;
    for (int i = 0; i < SeatSlots; ++i) {
        // The seats start at 27, 30, 33 and 36, the wagon codes at 39, 69, 99 and 129.
        const QByteArray seat = data.mid(27 + SeatWidth * i, SeatWidth).trimmed();
        const QByteArray wagonCode = data.mid(27 + SeatWidth * SeatSlots + WagonCodeWidth * i,
                                              WagonCodeWidth).trimmed();
        // Slots beyond the number of adults must be blank, so with two adults anything in the
        // third or fourth slot is a format error.
        if (i >= adults) {
            if (!seat.isEmpty() || !wagonCode.isEmpty())
                return badFormat;
            continue;
        }
        // Every adult in the one wagon, on a seat it has, each seat once.
        if (wagonCode != text(*wagon, "code") || !known.contains(seat) || chosen.contains(seat))
            return badFormat;
        // A seat held by someone else is an ordinary refusal that names the seat, unlike the
        // malformed choices above. Nothing has been stored yet, so the old seats stay.
        if (taken.contains(seat))
            return simRefusal(Request, "05", "KURSI " + seat + " SUDAH TERISI, SILAHKAN PILIH KURSI LAIN");
        chosen.append(seat);
    }
    // The loop below reads one stored identity per adult, so the stored list must have exactly
    // that many entries.
    if (seats.size() != adults)
        return badFormat;
    QJsonArray held;
    for (int i = 0; i < adults; ++i) {
        held.append(QJsonObject{{"identity", QString::fromLatin1(seats.at(i).identity)},
                                {"wagon", QString::fromLatin1(wagonNumber)},
                                {"seat", QString::fromLatin1(chosen.at(i))}});
    }
    // Each level is a copy, so the change is put back from the inside out: seats into the leg, leg
    // into the list, list into the booking, booking into the bill and that into the world.
    leg.insert(QLatin1String("seats"), held);
    legs.replace(l, leg);
    booking.insert(QLatin1String("legs"), legs);
    object.insert(QLatin1String("train_booking"), booking);
    simSetBillJson(world, *bill, object);
    SimReply reply = approved(world, Request);
    reply.fields[62] = "KURSI BERHASIL DISIMPAN|GERBONG " + wagonNumber + " KURSI " + chosen.join(' ');
    return reply;
}

// --- The bill, its payment and its second sheet --------------------------------------------------

constexpr int OrdererNameWidth = 30;
constexpr int AmountWidth = 12;
constexpr int PaymentRecordWidth = 171;
// 4 * (50 + 8 + 20) = 312 characters. The payment checks only this length and does not read the
// passengers in it.
constexpr int PassengerSlotsWidth = 4 * (PersonNameWidth + 8 + IdNumberWidth);

qint64 adminFeeOf(const SimWorld &World)
{
    return qint64(World.json().value(QLatin1String("train_admin_fee")).toDouble());
}

// The sheets a train's ticket comes on (its "sheets" in `train_wagons`, default 1).
int sheetsOf(const SimWorld &World, const QByteArray &TrainNumber)
{
    const QJsonObject train = World.json()
                                  .value(QLatin1String("train_wagons"))
                                  .toObject()
                                  .value(QString::fromLatin1(TrainNumber.trimmed()))
                                  .toObject();
    // A missing, zero or negative count becomes one sheet.
    return std::max(1, train.value(QLatin1String("sheets")).toInt(1));
}

QByteArray legLine(const QJsonObject &Leg, const char *Direction)
{
    // Stored as yyyyMMdd and shown with the day first: "20250131" becomes "31-01-2025".
    const QByteArray date = text(Leg, "date");
    return QByteArray(Direction) + text(Leg, "train") + " " + text(Leg, "number") + " " +
           date.mid(6, 2) + "-" + date.mid(4, 2) + "-" + date.left(4) + " ORDER " +
           text(Leg, "order");
}

// The bill of a booking as the payment sees it: the fares and the remembered premium as its
// amount, the world's fee as its admin fee, the outbound train's sheets.
SimBill payableBill(const SimWorld &World, const SimBill &Bill)
{
    const QJsonObject booking = simBillJson(World, Bill).value(QLatin1String("train_booking")).toObject();
    SimBill bill = Bill;
    // Works on a copy of the bill it is given. It must get the stored bill and not its own result,
    // or the premium would be added twice; before the bill step has run the premium is 0.
    bill.amount += qint64(booking.value(QLatin1String("premium")).toDouble());
    bill.adminFee = adminFeeOf(World);
    const QJsonArray legs = booking.value(QLatin1String("legs")).toArray();
    bill.sheets = sheetsOf(World, text(legs.at(0).toObject(), "number"));
    return bill;
}

// "06": the booking's bill with the premium of field 120 (remembered for the payment).
SimReply billAnswer(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const QByteArray payload = Request.field(48).mid(7);
    const QByteArray data = Request.field(120);
    const QByteArray premiumText = data.mid(OrdererNameWidth);
    // The length test fixes the premium to twelve characters, and the digit test rules out blanks
    // and signs, so its conversion below cannot fail. The first 30 characters are not read.
    if (payload.size() != PointWidth + 2 || data.size() != OrdererNameWidth + AmountWidth ||
        !digitsOnly(premiumText))
        return simRefusal(Request, "30", "FORMAT SALAH");
    const std::optional<SimBill> found =
        simFindBill(world, TrainProduct, {payload.left(PointWidth).trimmed()});
    QJsonObject object = found ? simBillJson(world, *found) : QJsonObject();
    QJsonObject booking = object.value(QLatin1String("train_booking")).toObject();
    if (!found || booking.value(QLatin1String("cancelled")).toBool())
        return simRefusal(Request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    if (found->paid)
        return simRefusal(Request, "88", "TIKET SUDAH DIBAYAR|SILAHKAN CETAK ULANG DI CEK PELUNASAN");
    // Replaces an earlier premium, so asking for the bill again with another amount does not pile
    // them up.
    booking.insert(QLatin1String("premium"), double(premiumText.toLongLong()));
    object.insert(QLatin1String("train_booking"), booking);
    simSetBillJson(world, *found, object);

    // Has to follow simSetBillJson, because payableBill reads the premium back from the world and
    // not from the local booking.
    const SimBill bill = payableBill(world, *found);
    QByteArrayList lines{"PEMBAYARAN TIKET KERETA API", "PEMESAN      : " + bill.name,
                         bill.uniqueNumbers.value(0)};
    const QJsonArray legs = booking.value(QLatin1String("legs")).toArray();
    for (int l = 0; l < legs.size(); ++l)
        lines.append(legLine(legs.at(l).toObject(), l == 0 ? "PERGI  : " : "PULANG : "));
    // found still holds the amount without the premium, which bill already includes, so the fares
    // and the insurance can be shown on separate lines.
    lines << "HARGA TIKET  : " + simRupiahText(found->amount)
          << "ASURANSI     : " + simRupiahText(premiumText.toLongLong())
          << "BIAYA ADMIN  : " + simRupiahText(bill.adminFee)
          << "TOTAL        : " + simRupiahText(bill.total());
    SimReply reply = approved(world, Request);
    reply.fields[4] = zeros(QByteArray::number(bill.total()), AmountWidth);
    reply.fields[48] = simPrivateDataRecord(TrainProduct, bill.uniqueNumbers, bill, bill.amount,
                                            simNow(world));
    reply.fields[62] = lines.join('|');
    return reply;
}

// The ticket's receipt (field 62).
QByteArray ticketText(const SimWorld &World, const SimBill &Bill, const QByteArray &Reference,
                      int Sheet)
{
    const QJsonObject booking = simBillJson(World, Bill).value(QLatin1String("train_booking")).toObject();
    // The number of sheets comes from the bill passed in, so callers hand over the result of
    // payableBill and not the stored bill.
    QByteArray out = "CNTIKET KERETA API LEMBAR " + QByteArray::number(Sheet) + "/" +
                     QByteArray::number(Bill.sheets) + "|LFKODE BOOKING : " +
                     Bill.uniqueNumbers.value(0) + "|LFPEMESAN      : " + Bill.name;
    const QJsonArray legs = booking.value(QLatin1String("legs")).toArray();
    for (int l = 0; l < legs.size(); ++l) {
        const QJsonObject leg = legs.at(l).toObject();
        out += "|LF" + legLine(leg, l == 0 ? "PERGI  : " : "PULANG : ");
        // One line per adult below the leg, showing the seats as they stand now, including those
        // moved by the seat step.
        for (const HeldSeat &seat : heldSeats(leg))
            out += "|LF  GERBONG " + seat.wagon + " KURSI " + seat.seat;
    }
    return out + "|LFTOTAL        : " + simRupiahText(Bill.total()) + "|LFREF          : " +
           Reference + "|";
}

} // namespace

// Pays a booking: the shared prologue finds the caller and the bill, then cancellation and field
// lengths are checked, the ticket is booked without its premium, and the first sheet is returned
// as receipt. The premium used is the one the bill step stored, so that step has to come first for
// a bill with insurance.
SIM_HANDLER(trainPayment, (SimRoute{SimRole::Host, TrainEntry, {}, "180000", TrainProduct}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimPayment> payment = simPaymentPrologue(
        context, request, TrainProduct, "KODE BOOKING TIDAK DITEMUKAN", &refusal);
    // A refusal "88" gets this product's own wording; others pass through as the prologue made
    // them.
    if (!payment)
        return refusal.fields.value(39) == "88"
                   ? simRefusal(request, "88", "TIKET SUDAH DIBAYAR")
                   : refusal;
    const QJsonObject booking =
        simBillJson(world, payment->bill).value(QLatin1String("train_booking")).toObject();
    if (booking.value(QLatin1String("cancelled")).toBool())
        return simRefusal(request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    if (request.field(48).size() != PaymentRecordWidth ||
        request.field(120).size() != PassengerSlotsWidth)
        return simRefusal(request, "30", "FORMAT SALAH");
    bool ok = false;
    // An empty or non-numeric field 4 is refused as a wrong amount; the comparison itself is left
    // to simBook.
    const qint64 amount = request.field(4).toLongLong(&ok);
    if (!ok)
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    // The total of the "06" holds the premiums, which the policies book on their own: the
    // ticket is booked less them, as the older train and the plane are.
    const SimBill bill = payableBill(world, payment->bill);
    const qint64 premium = qint64(booking.value(QLatin1String("premium")).toDouble());
    SimBill ticket = bill;
    // The premium is taken off both the bill and the paid amount, so the two still match: a
    // payment of 337500 with a premium of 20000 is booked as 317500.
    ticket.amount -= premium;
    const std::optional<SimBooking> booked =
        simBook(context, request, payment->caller, ticket, amount - premium, &refusal);
    if (!booked)
        return refusal;
    SimReply reply = simPaymentAnswer(request, booked->reference);
    reply.fields[48] = request.field(48);
    // Uses bill and not ticket, so the printed total includes the premium the customer was shown.
    reply.fields[62] = ticketText(world, bill, booked->reference, 1);
    return simSendBooking(world, *booked, bill, reply);
}

// The ticket's second sheet: "170000" with field 120 "0" on a paid booking.
SIM_HANDLER(trainSheet, (SimRoute{SimRole::Host, TrainEntry, {}, "170000", TrainProduct}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    // This request has no booking id in a payload slot; the id is taken from the payment record
    // that field 48 carries.
    const std::optional<SimBill> found = simFindBill(
        world, TrainProduct, simPaymentRecord(TrainProduct, request.field(48)).uniqueNumbers);
    // An unknown booking and an unpaid one both end without a value here and get the same refusal.
    const std::optional<SimBooking> booking =
        found && found->paid ? simLastBooking(world, *found) : std::optional<SimBooking>();
    if (!booking)
        return simRefusal(request, "14", "TIKET BELUM DIBAYAR");
    if (request.field(120) != "0")
        return simRefusal(request, "30", "FORMAT SALAH");
    const SimBill bill = payableBill(world, *found);
    SimReply reply = simPaymentAnswer(request, booking->reference);
    // The reply carries the payment's processing code, not the "170000" of the request, and a zero
    // amount, since nothing is paid again.
    reply.fields[3] = "180000";
    reply.fields[4] = "0";
    reply.fields[48] = request.field(48);
    reply.fields[62] = ticketText(world, bill, booking->reference, 2);
    return reply;
}

namespace
{

} // namespace

// Sends an inquiry to the handler of its step. The caller is resolved first, so an unknown one is
// refused whatever the step; only the first four steps are given the caller, while the ones on an
// existing booking work from the booking id alone.
SIM_HANDLER(trainSteps, (SimRoute{SimRole::Host, TrainEntry, {}, "380000", TrainProduct}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    // The code is taken from the end of the field, before its length is checked; each step tests
    // its own payload.
    const QByteArray step = request.field(48).right(2);
    if (step == "00")
        return scheduleAnswer(context, request, *caller);
    if (step == "01")
        return fareAnswer(context, request, *caller);
    if (step == "02")
        return bookingAnswer(context, request, *caller);
    if (step == "03")
        return seatFileAnswer(context, request, *caller);
    if (step == "04")
        return seatSaveAnswer(context, request);
    if (step == "05")
        return cancelAnswer(context, request);
    if (step == "06")
        return billAnswer(context, request);
    return simRefusal(request, "12");
}
