// The deposit-slip screen (TF_InputBuktiSetorFtp) on the administration server. "506" carries
// three requests, told apart by field 48: the settings ("app_client_set|..."), a month summary
// (five fields; its file goes to "/reporting/", the name split over fields 62 and 63) and a slip
// record (nineteen fields). "508" lists the unapproved slips ("001|"), gives one slip's details
// ("002|"), deletes one ("003|") and gives today's highest sequence of mandatory ("005") and
// manual ("006") slips. Slips recorded in the run add their amounts to the deposits of their
// month's summary; a deleted one takes its amount back.

#include "simDispatch.h"
#include "simLedger.h"
#include "simWorld.h"
#include "simReportFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared = registerSimWorldKeys(
    SimWorldScope::PaymentPoint,
    {"address", "address_line3", "slip_comment", "deposit_summary", "slips"});

// The slips of every point as the server holds them: {"LKT00001": [slip, ...]}, the point's
// "slips" until the first change.
const QLatin1String StoreKey("_deposit_slips");

QString key(const char *Name)
{
    return QLatin1String(Name);
}

QByteArray pointText(const QJsonObject &Point, const char *Name)
{
    return simWorldText(Point.value(key(Name)));
}

QJsonArray slipsOf(const SimWorld &World, const SimPaymentPoint &Point)
{
    const QJsonObject store = World.json().value(StoreKey).toObject();
    const QString id = QString::fromLatin1(Point.id);
    // Once the run has stored a list for the point it wins, even an empty one; otherwise slips
    // deleted in the run would come back from the world's "slips".
    if (store.contains(id))
        return store.value(id).toArray();
    return simPointJson(World, Point).value(key("slips")).toArray();
}

// Slips is the point's full list, not just the change: it replaces what was stored, and slipsOf
// returns it from then on.
void keepSlips(SimWorld &World, const SimPaymentPoint &Point, const QJsonArray &Slips)
{
    QJsonObject store = World.json().value(StoreKey).toObject();
    store.insert(QString::fromLatin1(Point.id), Slips);
    World.json().insert(StoreKey, store);
}

int slipIndex(const QJsonArray &Slips, const QByteArray &Number)
{
    for (int i = 0; i < Slips.size(); ++i) {
        if (simWorldText(Slips[i].toObject().value(key("number"))) == Number)
            return i;
    }
    return -1;
}

SimReply answer(const SimRequest &Request, const QByteArray &Field62)
{
    SimReply reply = SimReply::answerTo(Request);
    reply.fields[39] = "00";
    // With an empty text field 62 is not set here, as for a recorded slip or a list with no open
    // slips.
    if (!Field62.isEmpty())
        reply.fields[62] = Field62;
    return reply;
}

SimReply settings(SimContext &Context, const SimRequest &Request, const SimPaymentPoint &Point)
{
    // Read anew from the point's JSON for each request, so a changed world shows at once. The bars
    // are sent even around empty parts, which keeps the positions for the reader.
    const QJsonObject o = simPointJson(Context.world(), Point);
    SimReply reply = SimReply::answerTo(Request);
    reply.fields[39] = "00";
    reply.fields[60] = pointText(o, "slip_comment");
    reply.fields[61] = pointText(o, "location_name") + "|" + pointText(o, "address") + "|" +
                       pointText(o, "address_line3");
    reply.fields[63] = pointText(o, "deposit_account_number") + "|" +
                       pointText(o, "deposit_account_name") + "|" +
                       simWorldText(o.value(key("login_profile")).toObject().value(key("9")));
    return reply;
}

// The month's records of "deposit_summary" ("current" or "previous": [[day, sheets, paid,
// deposit 1, deposit 2, x], ...], an item a text taken as it is), each followed by "#". The run's
// slips of that month add to the last day's second deposit part, or make a day of their own.
QByteArray summaryFile(const SimWorld &World, const SimPaymentPoint &Point, bool Current)
{
    const QDate today = simNow(World).date();
    // addMonths cuts the day to the month's length, for example from 31 March to the end of
    // February, but only year and month are used below.
    const QDate month = Current ? today : today.addMonths(-1);
    const QByteArray monthText = month.toString(QStringLiteral("yyyyMM")).toLatin1();
    qint64 slipped = 0;
    for (const QJsonValue &slip : slipsOf(World, Point)) {
        const QJsonObject o = slip.toObject();
        // Slips without "recorded", which record() sets, are left out. A deleted slip is no longer
        // in the list, so its amount drops out by itself; nothing is written back to
        // "deposit_summary".
        if (o.value(key("recorded")).toBool() && simWorldText(o.value(key("month"))) == monthText)
            slipped += o.value(key("amount")).toInteger();
    }
    QList<QByteArrayList> days;
    const QJsonObject summary =
        simPointJson(World, Point).value(key("deposit_summary")).toObject();
    for (const QJsonValue &day : summary.value(key(Current ? "current" : "previous")).toArray()) {
        // A text becomes a row of one field, so the joining below puts it out unchanged.
        if (day.isString()) {
            days << QByteArrayList{simWorldText(day)};
            continue;
        }
        QByteArrayList fields;
        for (const QJsonValue &item : day.toArray())
            fields << simWorldText(item);
        days << fields;
    }
    if (slipped != 0) {
        // A row needs a field at index 4 to take the amount. A text item or a short row has none,
        // so a new row with six fields follows it, and the access below finds its field in either
        // case.
        if (days.isEmpty() || days.last().size() < 5)
            days << QByteArrayList{today.toString(QStringLiteral("dd")).toLatin1(), "0", "0", "0",
                                   "0", "BS"};
        // A last row "20|3|900|500|100|x" and slips of 50 give "20|3|900|500|150|x". A field that
        // is no number counts as 0.
        QByteArray &second = days.last()[4];
        second = QByteArray::number(second.toLongLong() + slipped);
    }
    QByteArray file;
    for (const QByteArrayList &day : days)
        file += day.join('|') + "#";
    return file;
}

SimReply summary(SimContext &Context, const SimRequest &Request, const SimPaymentPoint &Point,
                 const QByteArrayList &Fields)
{
    // The first field picks the month: "1" the current and "2" the previous one. The other four
    // are not read.
    const QByteArray kind = Fields.value(0);
    if (kind != "1" && kind != "2")
        return simRefusal(Request, "30", "FORMAT SALAH");
    const SimReportFile file{"BS" + kind + Point.id + ".txt",
                             summaryFile(Context.world(), Point, kind == "1")};
    SimReply reply = simReportFileAnswer(Request, file);
    // The name goes out in two pieces, which the client joins.
    reply.fields[62] = file.name.left(3);
    // For "BS1LKT00001.txt" field 62 gets "BS1" and this field the rest, "LKT00001.txt".
    reply.fields[63] = file.name.mid(3);
    return reply;
}

SimReply record(SimContext &Context, const SimRequest &Request, const SimPaymentPoint &Point,
                const QByteArrayList &Fields)
{
    QJsonArray slips = slipsOf(Context.world(), Point);
    // The number identifies a slip in "508", so an empty one and one already held are refused,
    // both with the same words.
    const QByteArray number = Fields.value(2);
    if (number.isEmpty() || slipIndex(slips, number) >= 0)
        return simRefusal(Request, "30", "BUKTI SETOR SUDAH ADA");
    // Nine of the nineteen fields are kept. "recorded" makes the amount count in the summary of
    // "month"; "approved" false lists the slip under "001|" and lets "003|" delete it. An amount
    // that is no number is stored as 0.
    slips.append(QJsonObject{{"number", QString::fromLatin1(number)},
                             {"kind", QString::fromLatin1(Fields.value(0))},
                             {"date", QString::fromLatin1(Fields.value(4))},
                             {"amount", Fields.value(6).toLongLong()},
                             {"name", QString::fromLatin1(Fields.value(7))},
                             {"address", QString::fromLatin1(Fields.value(8))},
                             {"phone", QString::fromLatin1(Fields.value(9))},
                             {"month", QString::fromLatin1(Fields.value(17))},
                             {"remarks", QString::fromLatin1(Fields.value(18))},
                             {"recorded", true},
                             {"approved", false}});
    keepSlips(Context.world(), Point, slips);
    return answer(Request, {});
}

// The last two digits of the numbers of today's slips of that kind ("2" mandatory, "3" manual).
QByteArray lastSequence(const SimWorld &World, const SimPaymentPoint &Point,
                        const QByteArray &Kind)
{
    const QByteArray today = simNow(World).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    int last = 0;
    for (const QJsonValue &slip : slipsOf(World, Point)) {
        const QJsonObject o = slip.toObject();
        // The parts are counted from the end, so the prefix may have dots of its own: in a number
        // of the form "A.B.day.07" the day is compared with today and 07 gives 7. At least three
        // parts are needed.
        const QByteArrayList parts = simWorldText(o.value(key("number"))).split('.');
        // A slip without a kind, as the world may give it, counts as mandatory.
        const QByteArray kind = o.contains(key("kind")) ? simWorldText(o.value(key("kind"))) : "2";
        if (kind == Kind && parts.size() >= 3 && parts[parts.size() - 2] == today)
            last = std::max(last, parts.last().toInt());
    }
    // Sent without leading zeros, and "0" when no slip of the kind matches today. Deleting the
    // highest slip lowers the answer, since the slips are searched each time.
    return QByteArray::number(last);
}

} // namespace

SIM_HANDLER(depositSlipInsert, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "506", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray data = request.field(48);
    // Tested before the fields are counted, since a settings request is known by its start alone,
    // however many bars it has.
    if (data.startsWith("app_client_set"))
        return settings(context, request, *caller->point);
    // Empty fields count: four bars make a summary request and eighteen a slip record, even when
    // nothing stands between them.
    const QByteArrayList fields = data.split('|');
    if (fields.size() == 5)
        return summary(context, request, *caller->point, fields);
    if (fields.size() == 19)
        return record(context, request, *caller->point, fields);
    return simRefusal(request, "30", "FORMAT SALAH");
}

SIM_HANDLER(depositSlip, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "508", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    SimWorld &world = context.world();
    const SimPaymentPoint &point = *caller->point;
    const QByteArray data = request.field(48);
    const QByteArray number = data.mid(4);
    QJsonArray slips = slipsOf(world, point);
    if (data == "001|") {
        QByteArrayList open;
        for (const QJsonValue &slip : slips) {
            if (!slip.toObject().value(key("approved")).toBool())
                open << simWorldText(slip.toObject().value(key("number")));
        }
        return answer(request, open.join('|'));
    }
    if (data.startsWith("002|") || data.startsWith("003|")) {
        const int at = slipIndex(slips, number);
        if (at < 0)
            return simRefusal(request, "14", "BUKTI SETOR TIDAK DITEMUKAN");
        const QJsonObject o = slips[at].toObject();
        if (data.startsWith("002|"))
            return answer(request, QByteArrayList{simWorldText(o.value(key("date"))),
                                                  simWorldText(o.value(key("amount"))),
                                                  simWorldText(o.value(key("name"))),
                                                  simWorldText(o.value(key("address"))),
                                                  simWorldText(o.value(key("phone"))),
                                                  simWorldText(o.value(key("remarks")))}
                                       .join('|'));
        // The outcome is told in field 62, with "00" in field 39 both times: "0" for an approved
        // slip, which stays, and "1" for one that was deleted.
        if (o.value(key("approved")).toBool())
            return answer(request, "0");
        // The list is a copy, so the deletion takes effect with keepSlips. From then on neither
        // the summary nor the highest sequence counts the slip.
        slips.removeAt(at);
        keepSlips(world, point, slips);
        return answer(request, "1");
    }
    if (data == "005" || data == "006")
        return answer(request, lastSequence(world, point, data == "005" ? "2" : "3"));
    return simRefusal(request, "30", "FORMAT SALAH");
}
