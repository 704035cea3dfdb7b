// The new train flow's host (search screen Tf_kaiBaru): product 307331 on entry 13, every step
// an inquiry whose payload ends in its two-character step code. Step "00" writes the schedule
// of the asked route and dates from the world's "train_schedules" to the report FTP server and
// names the file in field 62. Steps not built yet get "12".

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
    registerSimWorldKeys(SimWorldScope::World, {"train_schedules", "train_schedule_answer", "train_schedule_files"});

constexpr char TrainProduct[] = "307331";
constexpr int TrainEntry = 13;
constexpr int PointWidth = 20;
constexpr int NameWidth = 30;
constexpr int KeyWidth = 30;

// Field 120 of the schedule step.
struct ScheduleQuery {
    QDate depart;
    QDate back;
    QByteArray origin;
    QByteArray destination;
    bool roundTrip = false;
    int classIndex = 0;
};

QDate dateOf(const QByteArray &Text)
{
    return QDate::fromString(QString::fromLatin1(Text), QStringLiteral("yyyyMMdd"));
}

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
    if (Data.size() < 28)
        return std::nullopt;
    ScheduleQuery query;
    query.depart = dateOf(Data.left(8));
    query.back = dateOf(Data.mid(8, 8));
    query.origin = Data.mid(16, 4).trimmed();
    query.destination = Data.mid(20, 4).trimmed();
    const char trip = Data.at(24);
    const QByteArray rest = Data.mid(25);
    if (!query.depart.isValid() || !query.back.isValid() || query.origin.isEmpty() ||
        query.destination.isEmpty() || (trip != '1' && trip != '2') || rest.size() < 3 ||
        !digitsOnly(rest) || rest.back() > '3')
        return std::nullopt;
    query.roundTrip = trip == '2';
    query.classIndex = rest.back() - '0';
    return query;
}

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

QByteArray text(const QJsonObject &Object, const char *Key, const char *Default = "")
{
    const QJsonValue value = Object.value(QLatin1String(Key));
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return value.isString() ? value.toString().toLatin1() : QByteArray(Default);
}

QByteArray zeros(const QByteArray &Digits, int Width)
{
    return Digits.rightJustified(Width, '0', true);
}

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
    static const char *const letters[] = {"", "E", "B", "K"};
    return ClassIndex == 0 || Letter == letters[ClassIndex];
}

// One offer: 63 characters by position.
QByteArray offerText(const QJsonObject &Offer, const QByteArray &Number, const QDate &Date,
                     const QByteArray &Origin, const QByteArray &Destination)
{
    const QByteArray letter = text(Offer, "class", "E").left(1);
    const QByteArray subclass = text(Offer, "subclass", "A").left(1);
    const QDate arrival = Date.addDays(Offer.value(QLatin1String("days_to_arrival")).toInt());
    QByteArrayList parts;
    const QJsonArray keyParts = Offer.value(QLatin1String("key_parts")).toArray();
    if (keyParts.isEmpty()) {
        parts = {"KA", Date.toString(QStringLiteral("yyyyMMdd")).toLatin1(), Origin + Destination};
    } else {
        for (const QJsonValue &part : keyParts)
            parts.append(part.toString().toLatin1());
    }
    parts << Number.trimmed() << letter << subclass;
    const QByteArray key = text(Offer, "key").isEmpty() ? parts.join('-') : text(Offer, "key");
    const QByteArray raw = text(Offer, "raw");
    if (!raw.isEmpty())
        return raw;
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
        QByteArray header = text(train, "header");
        if (header.isEmpty())
            header = text(train, "name").leftJustified(NameWidth, ' ', true) + number;
        QByteArray offers;
        for (const QJsonValue &offer : train.value(QLatin1String("offers")).toArray()) {
            const QJsonObject o = offer.toObject();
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
    const QLatin1String counterKey("train_schedule_files");
    const int next = World.json().value(counterKey).toInt() + 1;
    World.json().insert(counterKey, next);
    return "JADWAL" + QByteArray::number(next).rightJustified(6, '0') + ".txt";
}

SimReply scheduleAnswer(SimContext &Context, const SimRequest &Request, const SimCaller &Caller)
{
    SimWorld &world = Context.world();
    const QByteArray payload = Request.field(48).mid(7);
    if (payload.size() != PointWidth + 2 ||
        payload.left(PointWidth).trimmed().toUpper() != Caller.point->id.trimmed().toUpper())
        return simRefusal(Request, "30", "FORMAT SALAH");
    const std::optional<ScheduleQuery> query = readQuery(Request.field(120));
    if (!query)
        return simRefusal(Request, "30", "FORMAT SALAH");

    // Scripted answers: a refusal (its text may be empty) or a file name given as is.
    const QJsonObject scripted =
        world.json().value(QLatin1String("train_schedule_answer")).toObject();
    if (scripted.contains(QLatin1String("code")))
        return simRefusal(Request, text(scripted, "code"), text(scripted, "text"));

    const QJsonObject outbound = routeOf(world, query->origin, query->destination);
    if (outbound.isEmpty())
        return simRefusal(Request, "14", "RUTE TIDAK TERSEDIA");
    QByteArray file = directionText(outbound, query->depart, query->classIndex);
    if (query->roundTrip) {
        file += "<*>";
        file += directionText(routeOf(world, query->destination, query->origin), query->back,
                              query->classIndex);
    }

    // A scripted name goes out as it is, with the scripted text when one is given; only a
    // plain name reaches the server.
    SimReportFile report{nextFileName(world), file};
    if (scripted.contains(QLatin1String("file"))) {
        const QByteArray data = report.data;
        report = *simReportFileEntry(scripted, report.name);
        if (!scripted.contains(QLatin1String("text")) &&
            !scripted.contains(QLatin1String("base64")))
            report.data = data;
    }
    SimReply reply = simReportFileAnswer(Request, report);
    simEchoFields(reply, Request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    reply.fields[37] = simNextReference(world);
    return reply;
}

} // namespace

SIM_HANDLER(trainSteps, (SimRoute{SimRole::Host, TrainEntry, {}, "380000", TrainProduct}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray step = request.field(48).right(2);
    if (step == "00")
        return scheduleAnswer(context, request, *caller);
    return simRefusal(request, "12");
}
