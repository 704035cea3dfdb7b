// The older train flow's host: product 307311 on entry 18. "0601" answers one page of the
// schedule of the world's "old_train_schedules" (one row per page in field 62, the page, count
// and fee in field 48); "0200" "380000" with field 18 "5511" books seats (the first booking) and
// "0201" takes the passengers (the second), which makes the booking a bill of the world (product
// 307311, its code as unique number); "0200" "180000" pays it once.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World,
                         {"old_train_schedules", "old_train_bookings", "old_train_bookings_made"}) &&
    registerSimWorldKeys(SimWorldScope::Bill, {"old_train_receipt"});

constexpr char Product[] = "307311";
constexpr int Entry = 18;
constexpr char MerchantType[] = "5511";
constexpr int CodeWidth = 10;
constexpr int RouteWidth = 2 * CodeWidth;
// 36 characters: arrival code, departure code, "00", the date as ddMMyyyy, the page and the page
// count.
constexpr int PagePayloadWidth = RouteWidth + 2 + 8 + 3 + 3;
constexpr int BookingPayloadWidth = 159;
constexpr int BookingDataWidth = 215;
constexpr int PassengerDataWidth = 580;
constexpr int PaymentData47Width = 199;
constexpr int PaymentTailBlanks = 32;

// A number becomes its whole-number text, so a world file may write a code with or without quotes.
// Default stands in for a missing key or another type, but not for an empty string, which stays
// empty.
QByteArray text(const QJsonObject &Object, const char *Key, const char *Default = "")
{
    const QJsonValue value = Object.value(QLatin1String(Key));
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.isString() ? value.toString().toLatin1() : QByteArray(Default);
}

// Reads JSON numbers only: a missing key or a quoted number gives 0.
qint64 number(const QJsonObject &Object, const char *Key)
{
    return qint64(Object.value(QLatin1String(Key)).toDouble());
}

// Pads with blanks or cuts to exactly Width, so that the fields behind it keep their offsets.
QByteArray left(const QByteArray &Text, int Width)
{
    return Text.leftJustified(Width, ' ', true);
}

// Pads on the left or cuts to exactly Width. The cut drops the last characters, so "12345" at
// width 3 becomes "123"; values have to fit their width.
QByteArray zeros(const QByteArray &Digits, int Width)
{
    return Digits.rightJustified(Width, '0', true);
}

QByteArray zeros(qint64 Value, int Width)
{
    return zeros(QByteArray::number(Value), Width);
}

// Empty text fails too. Checking this before toInt matters, as toInt alone would accept a sign or
// give 0 for bad text.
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

// A refusal whose field 62 the client shows less its first two and last three characters.
SimReply refusal(const SimRequest &Request, const QByteArray &Code, const QByteArray &Text)
{
    // The code goes into field 39 and again in front of the text as the two characters the client
    // drops: "30" with "FORMAT SALAH" gives "30FORMAT SALAH|00".
    return simRefusal(Request, Code, Code + Text + "|00");
}

// The first matching route wins. Without a match the result is an empty object, which callers may
// use as it is: it has no trains and its fee reads as 0.
QJsonObject routeOf(const SimWorld &World, const QByteArray &Origin, const QByteArray &Destination)
{
    for (const QJsonValue &value :
         World.json().value(QLatin1String("old_train_schedules")).toArray()) {
        const QJsonObject route = value.toObject();
        if (text(route, "origin") == Origin && text(route, "destination") == Destination)
            return route;
    }
    return {};
}

// A train without "dates", or with an empty list, runs on every date. Otherwise the date must be
// listed in ISO form, such as "2030-01-31".
bool servesDate(const QJsonObject &Object, const QDate &Date)
{
    const QJsonArray dates = Object.value(QLatin1String("dates")).toArray();
    if (dates.isEmpty())
        return true;
    for (const QJsonValue &date : dates) {
        if (date.toString() == Date.toString(Qt::ISODate))
            return true;
    }
    return false;
}

// Keeps the order of the world file, which the schedule relies on: a train's position in this
// list, counted from 1, is its page number.
QList<QJsonObject> trainsOn(const QJsonObject &Route, const QDate &Date)
{
    QList<QJsonObject> trains;
    for (const QJsonValue &value : Route.value(QLatin1String("trains")).toArray()) {
        if (servesDate(value.toObject(), Date))
            trains.append(value.toObject());
    }
    return trains;
}

QByteArray dashedDate(const QDate &Date)
{
    return Date.toString(QStringLiteral("dd-MM-yyyy")).toLatin1();
}

// Without "days_to_arrival" the train arrives on the day it departs.
QDate arrivalOf(const QJsonObject &Train, const QDate &Date)
{
    return Date.addDays(Train.value(QLatin1String("days_to_arrival")).toInt());
}

// One schedule row, 131 characters (or the train's "raw" text as it is).
QByteArray scheduleRow(const QJsonObject &Train, const QDate &Date, int Page)
{
    if (Train.contains(QLatin1String("raw")))
        return text(Train, "raw");
    // Fixed widths: 3 + 10 + 30 + 10 + 4 + 10 + 4 + 12 + 12 + 12 + 10 + 10 + 4 = 131. The
    // arrival's date and time stand before the departure's.
    return zeros(Page, 3) + left(text(Train, "number"), 10) + left(text(Train, "name"), 30) +
           dashedDate(arrivalOf(Train, Date)) + zeros(text(Train, "arrival", "0000"), 4) +
           dashedDate(Date) + zeros(text(Train, "departure", "0000"), 4) +
           zeros(number(Train, "adult_fare"), 12) + zeros(number(Train, "child_fare"), 12) +
           zeros(number(Train, "infant_fare"), 12) + left(text(Train, "subclass", "A"), 10) +
           left(text(Train, "class", "E"), 10) + zeros(number(Train, "seats"), 4);
}

// --- Schedule pages -------------------------------------------------------------------------------

SimReply scheduleAnswer(SimContext &Context, const SimRequest &Request)
{
    const QByteArray payload = Request.field(48).mid(7);
    // The arrival code comes first in the payload, so the two are swapped again when routeOf is
    // asked for origin and destination.
    const QByteArray arrival = payload.left(CodeWidth).trimmed();
    const QByteArray departure = payload.mid(CodeWidth, CodeWidth).trimmed();
    const QDate date = QDate::fromString(QString::fromLatin1(payload.mid(22, 8)),
                                         QStringLiteral("ddMMyyyy"));
    const QByteArray page = payload.mid(30, 3);
    const QByteArray count = payload.mid(33, 3);
    // The exact size is required because the parts are cut out by offset. The count sent has to be
    // digits but is not used further; the answer gives its own.
    if (payload.size() != PagePayloadWidth || payload.mid(RouteWidth, 2) != "00" ||
        arrival.isEmpty() || departure.isEmpty() || !date.isValid() || !digitsOnly(page) ||
        !digitsOnly(count))
        return refusal(Request, "30", "FORMAT SALAH");
    const QJsonObject route = routeOf(Context.world(), departure, arrival);
    const QList<QJsonObject> trains = trainsOn(route, date);
    // Page "000" is taken as page 1.
    const int asked = std::max(1, page.toInt());
    const int pages = int(trains.size());
    // With three trains page 3 is answered and page 4 refused. With no trains no page is refused,
    // so that the client gets the empty schedule below instead.
    if (!trains.isEmpty() && asked > pages)
        return refusal(Request, "30", "HALAMAN TIDAK ADA");

    SimReply reply = SimReply::answerTo(Request);
    simEchoFields(reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    reply.fields[37] = simNextReference(Context.world());
    reply.fields[39] = "00";
    const int shown = trains.isEmpty() ? 1 : asked;
    // An empty schedule is announced as page 1 of 1, with "000" alone in field 62. The route part
    // repeats the request's own 20 characters, padding included.
    reply.fields[48] = Product + QByteArray("0") + payload.left(RouteWidth) +
                       date.toString(QStringLiteral("ddMMyyyy")).toLatin1() + zeros(shown, 3) +
                       zeros(std::max(1, pages), 3) + zeros(number(route, "fee"), 12);
    reply.fields[62] = trains.isEmpty() ? QByteArray("000")
                                        : scheduleRow(trains.at(asked - 1), date, asked);
    return reply;
}

// --- Bookings -------------------------------------------------------------------------------------

QJsonObject bookings(const SimWorld &World)
{
    return World.json().value(QLatin1String("old_train_bookings")).toObject();
}

// The JSON object read is a copy, so the whole map has to be inserted back for the change to last.
// An entry under the same code is replaced.
void keepBooking(SimWorld &World, const QByteArray &Code, const QJsonObject &Booking)
{
    QJsonObject all = bookings(World);
    all.insert(QString::fromLatin1(Code), Booking);
    World.json().insert(QLatin1String("old_train_bookings"), all);
}

// The first booking: the train of the payload on its date, seats for the counts.
SimReply firstBooking(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const QByteArray payload = Request.field(48).mid(7);
    if (Request.field(18) != MerchantType || payload.size() != BookingPayloadWidth)
        return refusal(Request, "30", "FORMAT SALAH");
    // Offsets in the payload: train number 0, arrival 40, departure 50, date 60, counts 78, phone
    // 84. The stretches between them are not checked here.
    const QByteArray number = payload.left(10).trimmed();
    const QByteArray arrival = payload.mid(40, 10).trimmed();
    const QByteArray departure = payload.mid(50, 10).trimmed();
    const QDate date =
        QDate::fromString(QString::fromLatin1(payload.mid(60, 8)), QStringLiteral("ddMMyyyy"));
    // Two digits each for adults, children and infants: "020101" is two adults, one child and one
    // infant.
    const QByteArray counts = payload.mid(78, 6);
    const QByteArray phone = payload.mid(84, 30).trimmed();
    if (!date.isValid() || !digitsOnly(counts) || phone.isEmpty())
        return refusal(Request, "30", "FORMAT SALAH");
    const int adults = counts.left(2).toInt();
    const int children = counts.mid(2, 2).toInt();
    const int infants = counts.mid(4, 2).toInt();
    if (adults + children + infants < 1 || adults + children + infants > 4)
        return refusal(Request, "30", "JUMLAH PENUMPANG SALAH");
    const QJsonObject route = routeOf(world, departure, arrival);
    std::optional<QJsonObject> train;
    // Matches the trimmed number among the trains of that date only; if two share a number, the
    // later one in the list is taken.
    for (const QJsonObject &t : trainsOn(route, date)) {
        if (text(t, "number") == number)
            train = t;
    }
    if (!train)
        return refusal(Request, "14", "JADWAL TIDAK DITEMUKAN");
    // The local variable number hides the function of that name, hence the "::" here and below.
    // Infants count against the seats, although they get none assigned further down.
    if (::number(*train, "seats") < adults + children + infants)
        return refusal(Request, "05", "TEMPAT DUDUK TIDAK TERSEDIA");

    // Counted up only after the checks, so a refused request uses up no number. The counter lives
    // in the world and makes code and token unique within the run: the first booking gets
    // "KB00000001" and "TKN000000001".
    const int made = world.json().value(QLatin1String("old_train_bookings_made")).toInt() + 1;
    world.json().insert(QLatin1String("old_train_bookings_made"), made);
    const QByteArray code = "KB" + zeros(made, CodeWidth - 2);
    const qint64 fee = ::number(route, "fee");
    // With fares of 150000, 100000 and 10000, two adults, one child and one infant cost 300000 +
    // 100000 + 10000 = 410000. The route's fee is added once per booking, not per passenger.
    const qint64 price = ::number(*train, "adult_fare") * adults +
                         ::number(*train, "child_fare") * children +
                         ::number(*train, "infant_fare") * infants;
    QByteArrayList seats;
    // Infants get no seat: two adults and a child in class "E" give "E-1 / 1A,2A,3A".
    for (int i = 0; i < adults + children; ++i)
        seats.append(QByteArray::number(i + 1) + "A");
    const QByteArray seatText = text(*train, "class", "E") + "-1 / " + seats.join(',');
    const QByteArray token = "TKN" + zeros(made, 9);

    SimReply reply = SimReply::answerTo(Request);
    simEchoFields(reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    reply.fields[37] = simNextReference(world);
    reply.fields[39] = "00";
    reply.fields[4] = zeros(price + fee, 12);
    // The front part is padded to 75 characters so that the booking code always starts at offset
    // 75 of the field; six blanks, the phone and the seats follow.
    reply.fields[48] = left(Product + QByteArray("0") + payload.left(40) + counts, 75) + code +
                       QByteArray(6, ' ') + left(phone, 30) + left(seatText, 40);
    const QDate arrivalDate = arrivalOf(*train, date);
    // Also read by position, 175 characters in all. Unlike in the schedule row, the departure
    // stands before the arrival; the fee and the price are given apart, while field 4 has their
    // sum.
    reply.fields[62] = left("BOOKING OK", 10) + left(number, 10) + dashedDate(date) +
                       zeros(text(*train, "departure", "0000"), 4) + dashedDate(arrivalDate) +
                       zeros(text(*train, "arrival", "0000"), 4) + counts + QByteArray(30, ' ') +
                       left(text(*train, "name"), 30) + left(departure, 10) + left(arrival, 10) +
                       left(text(*train, "subclass", "A"), 10) + left(text(*train, "class", "E"), 10) +
                       zeros(fee, 9) + zeros(price, 12);
    reply.fields[120] = token;
    // What the second booking is checked against: it must bring back this token and this amount,
    // fee included.
    keepBooking(world, code,
                QJsonObject{{"token", QString::fromLatin1(token)},
                            {"amount", double(price + fee)},
                            {"name", QString::fromLatin1(text(*train, "name"))},
                            {"phone", QString::fromLatin1(phone)}});
    return reply;
}

// The second booking: the booking data the first answer gave and the passengers; the booking
// becomes a bill.
SimReply secondBooking(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const QByteArray data = Request.field(48).mid(7);
    // Sizes come first because the code and the passenger name are cut out by offset; "3073110" is
    // the product and the "0" that the first answer also put behind it.
    if (Request.field(18) != MerchantType || Request.field(48).left(7) != "3073110" ||
        data.size() != BookingDataWidth || Request.field(47).size() != PassengerDataWidth)
        return refusal(Request, "30", "FORMAT SALAH");
    // Here the code opens the data, unlike in the first answer, where it stood at offset 75.
    const QByteArray code = data.left(CodeWidth).trimmed();
    const QJsonObject booking = bookings(world).value(QString::fromLatin1(code)).toObject();
    if (booking.isEmpty())
        return refusal(Request, "14", "KODE BOOKING TIDAK DITEMUKAN");
    const qint64 amount = number(booking, "amount");
    // Ties the request to the first answer. The amount is compared as a number, so the zeros in
    // front do not matter: "000000417500" equals 417500.
    if (text(booking, "token") != Request.field(120) ||
        Request.field(4).toLongLong() != amount)
        return refusal(Request, "30", "DATA BOOKING TIDAK SESUAI");
    // The passengers must name at least one adult.
    if (Request.field(47).left(30).trimmed().isEmpty())
        return refusal(Request, "30", "DATA PENUMPANG KOSONG");

    // A repeated second booking finds the bill already there and is answered again without adding
    // another, so a code keeps one bill and its paid state.
    if (!simFindBill(world, Product, {code})) {
        QJsonArray bills = world.json().value(QLatin1String("bills")).toArray();
        // The fee is already inside the amount, so the bill names no admin fee of its own.
        // Appending keeps the indexes of the other bills, by which the ledger's bookings refer to
        // them.
        bills.append(QJsonObject{{"product", Product},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(code)}},
                                 {"name", booking.value(QLatin1String("name"))},
                                 {"amount", double(amount)}});
        world.json().insert(QLatin1String("bills"), bills);
    }
    SimReply reply = SimReply::answerTo(Request);
    simEchoFields(reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42, 120});
    reply.fields[37] = simNextReference(world);
    reply.fields[39] = "00";
    reply.fields[4] = zeros(amount, 12);
    reply.fields[48] = Request.field(48);
    return reply;
}

// The payment: field 4 less the premiums of field 46 is the bill's total; paid once.
SimReply payment(SimContext &Context, const SimRequest &Request)
{
    SimWorld &world = Context.world();
    const QByteArray data48 = Request.field(48);
    if (Request.field(18) != MerchantType || data48.size() != 7 + CodeWidth + PaymentTailBlanks ||
        !data48.endsWith(QByteArray(PaymentTailBlanks, ' ')) ||
        Request.field(47).size() != PaymentData47Width)
        return refusal(Request, "30", "FORMAT SALAH");
    SimReply refused;
    // This text is passed with the two leading and three trailing characters already on it, as it
    // does not go through refusal().
    const std::optional<SimPayment> paying =
        simPaymentPrologue(Context, Request, Product, "05KODE BOOKING TIDAK DITEMUKAN|00", &refused);
    if (!paying)
        return refused;
    // A blank field 46 counts as no premiums. With a bill of 417500 and premiums of 30000 the
    // client sends 447500 in field 4, which leaves 417500 as the ticket.
    const qint64 premiums = Request.field(46).trimmed().toLongLong();
    const qint64 ticket = Request.field(4).toLongLong() - premiums;
    // Checked before simBook so that a wrong sum is refused in this flow's own text form and
    // nothing is booked.
    if (premiums < 0 || ticket != paying->bill.total())
        return refusal(Request, "13", "JUMLAH PEMBAYARAN SALAH");
    // Books the ticket alone, so the balance and the ledger leave the premiums out. Once this
    // succeeds the payment stands, and the steps below only build the answer.
    const std::optional<SimBooking> booked =
        simBook(Context, Request, paying->caller, paying->bill, ticket, &refused);
    if (!booked)
        return refused;
    const QByteArray code = data48.mid(7, CodeWidth).trimmed();
    SimReply reply = simPaymentAnswer(Request, booked->reference);
    const QJsonObject bill = simBillJson(world, paying->bill);
    // A bill may bring its whole receipt along; otherwise one is made from the code, the name and
    // the ticket price.
    QByteArray receipt = text(bill, "old_train_receipt");
    if (receipt.isEmpty())
        receipt = "CNSTRUK PEMBAYARAN TIKET KERETA API|KODE BOOKING : " + code + "|NAMA KERETA  : " +
                  paying->bill.name + "|TOTAL        : " + simRupiahText(ticket) + "|";
    reply.fields[62] = receipt;
    reply.fields[121] = "CNTERIMA KASIH|";
    return simSendBooking(world, *booked, paying->bill, reply);
}

} // namespace

SIM_HANDLER(oldTrainSchedule, (SimRoute{SimRole::Host, Entry, "0601", "380000", Product}))
{
    SimReply refused;
    // Only the check counts here, the caller found is not needed: an unknown point, cashier or
    // session is refused before the schedule is read.
    if (!simCaller(context, request, &refused))
        return refused;
    return scheduleAnswer(context, request);
}

SIM_HANDLER(oldTrainFirstBooking, (SimRoute{SimRole::Host, Entry, "0200", "380000", Product}))
{
    SimReply refused;
    // Refusing here, before firstBooking runs, keeps such a request from using up a booking
    // number.
    if (!simCaller(context, request, &refused))
        return refused;
    return firstBooking(context, request);
}

// Differs from the first booking's route in the message type alone, "0201" instead of "0200".
SIM_HANDLER(oldTrainSecondBooking, (SimRoute{SimRole::Host, Entry, "0201", "380000", Product}))
{
    SimReply refused;
    if (!simCaller(context, request, &refused))
        return refused;
    return secondBooking(context, request);
}

SIM_HANDLER(oldTrainPayment, (SimRoute{SimRole::Host, Entry, "0200", "180000", Product}))
{
    // No simCaller here, since simPaymentPrologue inside payment supplies the caller that simBook
    // needs.
    return payment(context, request);
}
