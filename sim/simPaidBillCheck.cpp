// The reprint screen (TF_cekpelunasan) on the administration server: "502" with field 48
// "000000000" + customer ID (20) + date (ddMMyyyy) counts the caller's paid bills of that
// customer and day, and with the record number (3 digits), the count answer's count and token
// (6) and the same ID and date gives one of them: the answer that went out at payment time. The
// bills are the ledger's bookings of the point, oldest first, then the point's "paid_records"
// whose field 48 holds the ID.

#include "simAnswer.h"
#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"
#include "simWorld.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

namespace
{

[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"paid_records"});

// The lookups counted in the run: {"token": {"point", "id", "date"}}, and the last token given.
const QLatin1String LookupsKey("_paid_lookups");
const QLatin1String LastTokenKey("_paid_lookup_token");

constexpr int QueryLength = 37;

QString key(const char *Name)
{
    return QLatin1String(Name);
}

// The record answer's fields of one paid bill (0: the MTI).
using Record = QMap<int, QByteArray>;

Record bookingRecord(const SimBooking &Booking)
{
    Record record;
    if (Booking.answered) {
        for (int n : {0, 4, 11, 37, 39, 48, 62, 63, 102}) {
            if (Booking.answer.contains(n))
                record[n] = Booking.answer.value(n);
        }
    }
    // A booking whose answer never went out still has its receipt.
    record.insert(0, "0210");
    if (!record.contains(4))
        record[4] = QByteArray::number(Booking.amount).rightJustified(12, '0');
    if (!record.contains(37))
        record[37] = Booking.reference;
    if (!record.contains(62))
        record[62] = Booking.receipt;
    if (!record.contains(63))
        record[63] = Booking.stub;
    // The booked bill's private data, so that the record says whose bill it is.
    if (!record.contains(48)) {
        SimBill bill;
        bill.name = Booking.name;
        bill.adminFee = Booking.adminFee;
        record[48] = simPrivateDataRecord(Booking.product, Booking.customerIds, bill,
                                          Booking.billAmount, Booking.time);
    }
    if (!record.contains(39))
        record[39] = "00";
    return record;
}

QList<Record> paidRecords(const SimWorld &World, const SimPaymentPoint &Point,
                          const QByteArray &Id, const QDate &Date)
{
    QList<Record> records;
    for (const SimBooking &b : simLedger(World)) {
        if (b.point.trimmed().compare(Point.id, Qt::CaseInsensitive) != 0 ||
            b.time.date() != Date)
            continue;
        for (const QByteArray &customer : b.customerIds) {
            if (customer.trimmed() == Id) {
                records << bookingRecord(b);
                break;
            }
        }
    }
    const QJsonObject days = simPointJson(World, Point).value(key("paid_records")).toObject();
    for (const QJsonValue &fields :
         days.value(Date.toString(QStringLiteral("yyyy-MM-dd"))).toArray()) {
        const QJsonObject o = fields.toObject();
        if (!simWorldText(o.value(key("48"))).contains(Id))
            continue;
        Record record{{0, "0210"}};
        for (auto it = o.begin(); it != o.end(); ++it)
            record[it.key().toInt()] = simWorldText(it.value());
        records << record;
    }
    return records;
}

QByteArray nextToken(SimWorld &World)
{
    const int next = int(World.json().value(LastTokenKey).toInteger() % 999) + 1;
    World.json().insert(LastTokenKey, next);
    return QByteArray::number(next).rightJustified(3, '0');
}

} // namespace

SIM_HANDLER(paidBillLookup, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "502", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    SimWorld &world = context.world();
    const SimPaymentPoint &point = *caller->point;
    const QByteArray data = request.field(48);
    if (data.size() != QueryLength)
        return simRefusal(request, "30", "FORMAT SALAH");
    const QByteArray number = data.left(3);
    QByteArray id = data.mid(9, 20).trimmed();
    QByteArray dateText = data.mid(29, 8);
    QJsonObject lookups = world.json().value(LookupsKey).toObject();

    if (number == "000") {
        const QDate date = QDate::fromString(QString::fromLatin1(dateText), QStringLiteral("ddMMyyyy"));
        const qsizetype found = paidRecords(world, point, id, date).size();
        SimReply reply = SimReply::answerTo(request);
        if (found == 0) {
            reply.fields[39] = "14";
            reply.fields[48] = "DATA TIDAK DITEMUKAN";
        } else {
            const QByteArray token = nextToken(world);
            lookups.insert(QString::fromLatin1(token),
                           QJsonObject{{"point", QString::fromLatin1(point.id)},
                                       {"id", QString::fromLatin1(id)},
                                       {"date", QString::fromLatin1(dateText)}});
            world.json().insert(LookupsKey, lookups);
            reply.fields[39] = "00";
            reply.fields[48] = "000" + QByteArray::number(qMin<qsizetype>(found, 999)).rightJustified(3, '0') +
                               token + data.mid(9);
        }
        simSignAnswer(context, request, reply);
        return reply;
    }

    // A record of a lookup that a count gave, with the count's own ID and date.
    const QJsonObject lookup = lookups.value(QString::fromLatin1(data.mid(6, 3))).toObject();
    if (lookup.isEmpty() || simWorldText(lookup.value(key("point"))) != point.id)
        return simRefusal(request, "14", "DATA TIDAK DITEMUKAN");
    id = simWorldText(lookup.value(key("id")));
    dateText = simWorldText(lookup.value(key("date")));
    const QList<Record> records = paidRecords(
        world, point, id, QDate::fromString(QString::fromLatin1(dateText), QStringLiteral("ddMMyyyy")));
    bool isNumber = false;
    const int n = number.toInt(&isNumber);
    if (!isNumber || n < 1 || n > records.size())
        return simRefusal(request, "14", "DATA TIDAK DITEMUKAN");
    const Record &record = records[n - 1];
    SimReply reply;
    reply.kind = SimReply::Kind::Message;
    reply.mti = record.value(0);
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.key() > 0)
            reply.fields[it.key()] = it.value();
    }
    return reply;
}
