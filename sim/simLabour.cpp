/*
 * Answers and bookkeeping for the labour insurance requests, whose data sits at fixed columns of
 * field 48. The world's "labour" object holds the members, identities, lists, fees and the next
 * code; it is read as a copy, so each change ends with simSetLabour. Searches return an index that
 * serves to read or replace a member, and it stays right only while the list keeps its order. A
 * payment first books with simLabourBook and then passes that booking to simLabourReceipt.
 */
#include "simWorld.h"
#include "simLabour.h"

#include "simReportFile.h"

#include <QJsonArray>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"labour"});

const QLatin1String LabourKey("labour");
// Only records of this length have their number columns checked; for other lengths the size alone
// counts.
constexpr int RecordLength = 171;

// True for empty text as well, so the caller must have checked the length.
bool allDigits(const QByteArray &t)
{
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Index of the first entry whose key matches, or -1. An empty value finds nothing; otherwise it
// would match an entry that lacks the key. With compared above 0 only that many leading characters
// count.
int findIn(const QJsonArray &list, const char *key, const QByteArray &value, int compared = 0)
{
    if (value.isEmpty())
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        QByteArray have = list.at(i).toObject().value(QLatin1String(key)).toString().toLatin1();
        QByteArray want = value;
        if (compared > 0) {
            have = have.left(compared);
            want = want.left(compared);
        }
        // Both sides are trimmed because values from fixed columns may carry padding.
        if (have.trimmed() == want.trimmed())
            return i;
    }
    return -1;
}

QJsonArray members(const QJsonObject &labour)
{
    return labour.value(QLatin1String("members")).toArray();
}

} // namespace

// The two characters right after the 20-wide key column, which covers 7 to 26.
QByteArray simLabourStep(const SimRequest &request)
{
    return request.field(48).mid(27, 2);
}

QByteArray simLabourKey(const SimRequest &request)
{
    return request.field(48).mid(7, 20).trimmed();
}

// An empty result means the layout is fine; otherwise it holds the refusal to send.
std::optional<SimReply> simLabourLayoutFault(const SimRequest &request, int length)
{
    const QByteArray data = request.field(48);
    bool fine = data.size() == length;
    // Columns 73 to 84 are the income that simLabourCalculation converts, where text that is no
    // number would silently count as 0.
    if (fine && length == RecordLength)
        fine = allDigits(data.mid(29, 14)) && allDigits(data.mid(73, 24));
    if (fine)
        return std::nullopt;
    return simRefusal(request, "30", "FORMAT DATA SALAH");
}

QJsonObject simLabour(const SimWorld &world)
{
    return world.json().value(LabourKey).toObject();
}

void simSetLabour(SimWorld &world, const QJsonObject &labour)
{
    world.json().insert(LabourKey, labour);
}

qint64 simLabourNumber(const QJsonObject &labour, const char *key, qint64 fallback)
{
    const QJsonValue v = labour.value(QLatin1String(key));
    // A number written as a string in the world does not count and gives the fallback; a fraction
    // is dropped.
    return v.isDouble() ? qint64(v.toDouble()) : fallback;
}

int simLabourIdentity(const QJsonObject &labour, const QByteArray &ktp)
{
    return findIn(labour.value(QLatin1String("identities")).toArray(), "ktp", ktp);
}

int simLabourMemberBy(const QJsonObject &labour, const char *key, const QByteArray &value)
{
    // A NIK cut to 17 by the client names the member whose NIK begins with it.
    const bool cut = qstrcmp(key, "nik") == 0 && value.trimmed().size() == 17;
    // Other keys, and a NIK of any other length, must match in full.
    return findIn(members(labour), key, value, cut ? 17 : 0);
}

// An index out of range, such as the -1 of a failed search, gives an empty object.
QJsonObject simLabourMemberAt(const QJsonObject &labour, int index)
{
    return members(labour).at(index).toObject();
}

void simLabourSetMember(SimWorld &world, int index, const QJsonObject &member)
{
    QJsonObject labour = simLabour(world);
    QJsonArray list = members(labour);
    // A failed search's -1 ends here and leaves the world unchanged.
    if (index < 0 || index >= list.size())
        return;
    list.replace(index, member);
    labour.insert(QLatin1String("members"), list);
    simSetLabour(world, labour);
}

// Appends without looking for a member with the same key; a missing "members" list is created.
void simLabourAddMember(SimWorld &world, const QJsonObject &member)
{
    QJsonObject labour = simLabour(world);
    QJsonArray list = members(labour);
    list.append(member);
    labour.insert(QLatin1String("members"), list);
    simSetLabour(world, labour);
}

SimReply simLabourListAnswer(SimContext &context, const SimRequest &request)
{
    const QJsonObject lists = simLabour(context.world()).value(QLatin1String("lists")).toObject();
    const QByteArray step = simLabourStep(request);
    const QByteArray code = request.field(120).trimmed();
    // Lists are nested by step, then by code: step "05" with code "31" reads lists["05"]["31"] and
    // passes the name "BPJS05_31.txt".
    const QJsonValue entry =
        lists.value(QString::fromLatin1(step)).toObject().value(QString::fromLatin1(code));
    const std::optional<SimReportFile> file =
        simReportFileEntry(entry, "BPJS" + step + "_" + code + ".txt");
    if (!file)
        return simRefusal(request, "14", "DATA TIDAK DITEMUKAN");
    return simReportFileAnswer(request, *file);
}

// Prices the three programmes for the months asked and answers with the total and its parts. The
// record must be long enough to reach column 97, or the programme split fails and the request is
// refused.
SimReply simLabourCalculation(SimContext &context, const SimRequest &request, bool registration)
{
    SimWorld &world = context.world();
    const QJsonObject labour = simLabour(world);
    const QByteArray data = request.field(48);
    const qint64 income = data.mid(73, 12).toLongLong();
    const QList<QByteArray> programmes = data.mid(97, 64).trimmed().split('#');
    if (programmes.size() != 3)
        return simRefusal(request, "30", "FORMAT DATA SALAH");
    const auto ticked = [&](int i) { return programmes[i].mid(4, 1) == "Y"; };
    // The months stand only in the third programme, from its seventh character, and apply to all
    // three. Text that is no number gives 0 and is refused.
    const int months = programmes[2].mid(6).toInt();
    if (months <= 0)
        return simRefusal(request, "30", "FORMAT DATA SALAH");

    // Whole-number arithmetic, rounded down per month before the months multiply. An income of
    // 3000000 for 2 months gives 120000, 14400 and 13600; with the default admin fee of 2500 the
    // total is 150500, or 155500 for a registration.
    const qint64 jht = ticked(0) ? income * 2 / 100 * months : 0;
    const qint64 jkk = ticked(1) ? income * 24 / 10000 * months : 0;
    const qint64 jkm = ticked(2) ? 6800 * months : 0;
    const qint64 admin = simLabourNumber(labour, "admin_fee", 2500);
    const qint64 fee = registration ? simLabourNumber(labour, "registration_fee", 5000) : 0;
    const qint64 total = jht + jkk + jkm + admin + fee;
    const QByteArray month = simNow(world).toString(QStringLiteral("MM-yyyy")).toLatin1();
    const QByteArray record =
        "IUR04" + month + "|" + simLabourKey(request) + "|" + QByteArray::number(total);

    SimReply reply = simInquiryAnswer(world, request, total);
    reply.fields[48] = data;
    reply.fields[63] = record;
    // An income equal to the minimum passes. The refusal keeps fields 48 and 63 but loses field 4,
    // so it names no amount to pay.
    if (income < simLabourNumber(labour, "minimum_income", 1000000)) {
        reply.fields[39] = "13";
        reply.fields[62] = "PENGHASILAN DI BAWAH UPAH MINIMUM";
        reply.fields.remove(4);
        return reply;
    }
    reply.fields[62] = QByteArrayList{QByteArray::number(jht), QByteArray::number(jkk),
                                      QByteArray::number(jkm), QByteArray::number(admin),
                                      QByteArray::number(fee), QByteArray::number(total)}
                           .join('#');
    return reply;
}

std::optional<SimBooking> simLabourBook(SimContext &context, const SimRequest &request,
                                        const QByteArray &product, const QByteArray &customer,
                                        const QByteArray &name, SimReply *refusal)
{
    const std::optional<SimCaller> caller = simCaller(context, request, refusal);
    if (!caller)
        return std::nullopt;
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    SimBill bill;
    bill.product = product;
    bill.uniqueNumbers = {customer};
    bill.name = name;
    // An unreadable field 4 is booked as 0, in the bill and in the amount alike, so that the two
    // agree.
    bill.amount = ok ? amount : 0;
    return simBook(context, request, *caller, bill, ok ? amount : 0, refusal);
}

SimReply simLabourReceipt(SimWorld &world, const SimRequest &request, const SimBooking &booking,
                          const QByteArray &receipt)
{
    SimReply reply = simPaymentAnswer(request, booking.reference);
    reply.fields[62] = receipt;
    // The customer and name are left unset; only the product is copied from the booking.
    SimBill bill;
    bill.product = booking.product;
    return simSendBooking(world, booking, bill, reply);
}

QByteArray simLabourNewCode(SimWorld &world)
{
    QJsonObject labour = simLabour(world);
    const qint64 next = simLabourNumber(labour, "next_code", 900001);
    // The following number is stored before this one is returned, so the next call gets another:
    // 900001 first by default, then 900002.
    labour.insert(QLatin1String("next_code"), double(next + 1));
    simSetLabour(world, labour);
    return QByteArray::number(next);
}
