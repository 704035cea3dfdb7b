// The collective synchronisation's requests: "510" on the administration server (the report
// endpoint is its copy), one handler per sub-code of field 48. "001" and "010" serve the list
// files through the report-file helper, "002" to "007" add or delete by key (answered in field 39
// only; an add the store has and a delete it lacks are "00" too), "008" gives the category's
// highest sequence in field 120, "009" is a notice. "002" and "008" are signed (42, 45).
// A field 48 whose length does not fit its sub-code, or an unknown category, gets "30".

#include "simCollective.h"

#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"
#include "simReportFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"collective_files", "collective_state"}) &&
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"collective"});

// All stores sit in the world's JSON under this key, one object per point id. When the "reset"
// command replaces the world, the changes made in the run go with it.
const QString StateKey = QStringLiteral("collective_state");

// The order is that of the wire: "006" fills the row by position and the "010" file writes it back
// in the same order. The add handler also takes the first two parts as "idkolektor" and "nik", so
// these must stay in front.
const char *const LabourFields[] = {"idkolektor", "nik",    "nama",      "jht",
                                    "periode",    "gaji",   "id_prov",   "id_kab",
                                    "jam_akhir",  "jam_awal", "pekerjaan"};
constexpr int LabourFieldCount = 11;

QString key(const char *name)
{
    return QLatin1String(name);
}

// A JSON number comes out whole with its fraction cut, so 12.7 gives "12"; null, a missing value,
// a list or an object gives an empty text.
QByteArray text(const QJsonValue &value)
{
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    if (value.isBool())
        return value.toBool() ? "TRUE" : "FALSE";
    return value.toString().toLatin1();
}

QByteArray field(const QJsonObject &o, const char *name)
{
    return text(o.value(key(name)));
}

// Request fields arrive padded to a fixed width while the handlers store trimmed values, so both
// sides are trimmed before comparing.
bool same(const QByteArray &a, const QByteArray &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The sequence of a collector id that is the point's id and three digits; -1 otherwise.
int sequenceOf(const QByteArray &collectorId, const QByteArray &pointId)
{
    // For the point "LKT00001" the id "LKT00001007" has 8 + 3 characters and gives 7; "LKT000017"
    // is too short and gives -1.
    const QByteArray id = collectorId.trimmed();
    if (id.size() != pointId.size() + 3 || !same(id.left(pointId.size()), pointId))
        return -1;
    bool ok = false;
    const int n = id.right(3).toInt(&ok);
    return ok ? n : -1;
}

// Builds the store without saving it; simCollectiveStore does that. A point the world does not
// know gets the same shape with empty lists, so the readers need no special case.
QJsonObject initialStore(SimWorld &world, const QByteArray &pointId)
{
    QJsonObject store;
    if (const SimPaymentPoint *point = simFindPoint(world, pointId))
        store = simPointJson(world, *point).value(key("collective")).toObject();
    for (const char *list : {"collectors", "members", "labour_members"}) {
        if (!store.value(key(list)).isArray())
            store.insert(key(list), QJsonArray());
    }
    // The ids are evaluated first and merged afterwards, so that a sequence given by the world
    // wins even when it is lower. With ids ending in 002 and 005 a category gets 5, but a given 9
    // stays 9 and a given 3 stays 3.
    QJsonObject sequences = store.value(key("sequences")).toObject();
    QJsonObject found;
    for (const QJsonValue &c : store.value(key("collectors")).toArray()) {
        const QJsonObject o = c.toObject();
        const QString category = QString::fromLatin1(field(o, "category"));
        const int n = sequenceOf(field(o, "id"), pointId);
        if (n > found.value(category).toInt())
            found.insert(category, n);
    }
    for (auto it = found.begin(); it != found.end(); ++it) {
        if (!sequences.contains(it.key()))
            sequences.insert(it.key(), it.value());
    }
    store.insert(key("sequences"), sequences);
    return store;
}

// The id as the world spells it, or for an unknown point the trimmed upper-case text. Reading and
// writing both go through here; a key made in another way could open a second store for the same
// point.
QByteArray pointKey(SimWorld &world, const QByteArray &pointId)
{
    const SimPaymentPoint *point = simFindPoint(world, pointId);
    return point ? point->id : pointId.trimmed().toUpper();
}

// Index in a list of the first object whose named fields equal the values (trimmed, any case).
int indexOf(const QJsonArray &list, std::initializer_list<std::pair<const char *, QByteArray>> by)
{
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        bool all = true;
        for (const auto &[name, value] : by)
            all = all && same(field(o, name), value);
        if (all)
            return i;
    }
    return -1;
}

// A member of a collector: under "XXXXXX" the host knows a multibiller member by collector and
// customer alone, whatever product its list gives the member.
int memberIndex(const QJsonObject &store, const QByteArray &collector, const QByteArray &customer,
                const QByteArray &product)
{
    // With "XXXXXX" the first row of the customer at this collector is taken. A customer listed
    // under "100301" therefore counts as present when "004" adds them with "XXXXXX", and "005"
    // with "XXXXXX" deletes that row.
    const QJsonArray members = store.value(key("members")).toArray();
    if (product.trimmed().toUpper() == "XXXXXX")
        return indexOf(members, {{"collector", collector}, {"customer_id", customer}});
    return indexOf(members,
                   {{"collector", collector}, {"customer_id", customer}, {"product", product}});
}

SimReply answer(const SimRequest &request, const QByteArray &code)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = code;
    return reply;
}

SimReply badFormat(const SimRequest &request)
{
    return simRefusal(request, "30", "FORMAT SALAH");
}

// The store of the request's point, or the refusal to send.
struct Caller {
    QByteArray point;
    QByteArray data; // field 48 after the sub-code
};
// Handlers that need the point call this first. Without a result it has written *refusal, which
// the handler sends as it is. A negative dataLength skips the length check, for "006" with its
// free-length fields and "008", whose length depends on the point's id.
std::optional<Caller> caller(SimContext &context, const SimRequest &request, int dataLength,
                             SimReply *refusal)
{
    SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    if (!point) {
        *refusal = simRefusal(request, "05", "PAYMENT POINT TIDAK TERDAFTAR");
        return std::nullopt;
    }
    const QByteArray data = request.field(48).mid(3);
    if (dataLength >= 0 && data.size() != dataLength) {
        *refusal = badFormat(request);
        return std::nullopt;
    }
    return Caller{point->id, data};
}

// A world override of a list file ("collective_files": {"001": name or {"file", "text"}}):
// a name alone is sent as it is with nothing put; with a text that file is served as written.
SimReportFile listFile(const SimWorld &world, const QByteArray &subCode, const QByteArray &name,
                       const QByteArray &made)
{
    SimReportFile file{name, made};
    const QJsonValue entry =
        world.json().value(key("collective_files")).toObject().value(QString::fromLatin1(subCode));
    if (entry.isString()) {
        file.name = text(entry);
    } else if (entry.isObject()) {
        // Name and content are replaced independently: an object with only "file" keeps the
        // content made from the store, one with only "text" or "base64" keeps the made name.
        const QJsonObject o = entry.toObject();
        if (o.contains(key("file")))
            file.name = field(o, "file");
        if (o.contains(key("text")) || o.contains(key("base64")))
            file.data = simReportFileEntry(entry, name)->data;
    }
    return file;
}

SimReply serveList(SimContext &context, const SimRequest &request, const QByteArray &subCode)
{
    SimReply refusal;
    const auto who = caller(context, request, 0, &refusal);
    if (!who)
        return refusal;
    SimWorld &world = context.world();
    const QJsonObject store = simCollectiveStore(world, who->point);
    const QByteArray stamp = simNow(world).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    const bool labour = subCode == "010";
    const QByteArray name = (labour ? "KOLEKTIFTK" : "KOLEKTIF") + who->point + stamp + ".txt";
    const QByteArray made = labour ? simLabourMemberFile(store) : simCollectorMemberFile(store);
    return simReportFileAnswer(request, listFile(world, subCode, name, made));
}

// Applies a change to the point's store and answers "00".
template <typename Change>
SimReply changeStore(SimContext &context, const SimRequest &request, const Caller &who,
                     Change change)
{
    // simCollectiveStore returns a copy, so the change reaches the world only through the
    // write-back below. The answer is "00" whether or not the change altered anything; handlers
    // must refuse bad input before they call this.
    QJsonObject store = simCollectiveStore(context.world(), who.point);
    change(store);
    simSetCollectiveStore(context.world(), who.point, store);
    return answer(request, "00");
}

void removeAt(QJsonObject &store, const char *list, int index)
{
    // The result of indexOf or memberIndex is passed in directly: -1 means no such row and leaves
    // the store alone, so a repeated delete also ends in "00".
    if (index < 0)
        return;
    QJsonArray rows = store.value(key(list)).toArray();
    rows.removeAt(index);
    store.insert(key(list), rows);
}

void append(QJsonObject &store, const char *list, const QJsonObject &row)
{
    QJsonArray rows = store.value(key(list)).toArray();
    rows.append(row);
    store.insert(key(list), rows);
}

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

bool simCollectiveCategory(const QByteArray &code)
{
    const QByteArray c = code.trimmed().toUpper();
    return c == "100301" || c == "XXXXXX" || c == "900001" || c == "999981";
}

QJsonObject simCollectiveStore(SimWorld &world, const QByteArray &pointId)
{
    const QString point = latin1(pointKey(world, pointId));
    const QJsonObject state = world.json().value(StateKey).toObject();
    // Once a point has an entry it is used as it stands and the point's "collective" key is no
    // longer read. This keeps deleted rows from coming back.
    if (state.contains(point))
        return state.value(point).toObject();
    const QJsonObject store = initialStore(world, pointId);
    // The first read already saves the store, so even a list request or the control command writes
    // to the world.
    simSetCollectiveStore(world, pointId, store);
    return store;
}

void simSetCollectiveStore(SimWorld &world, const QByteArray &pointId, const QJsonObject &store)
{
    QJsonObject state = world.json().value(StateKey).toObject();
    state.insert(latin1(pointKey(world, pointId)), store);
    world.json().insert(StateKey, state);
}

// One collector and one member give "LKT00001001|A|100301#+LKT00001001|55|B|100301|#" and CR LF,
// the last empty place being "reserved". The "+" is written even when both lists are empty, so an
// empty store gives "+" and the line end.
QByteArray simCollectorMemberFile(const QJsonObject &store)
{
    QByteArray out;
    for (const QJsonValue &c : store.value(key("collectors")).toArray()) {
        const QJsonObject o = c.toObject();
        out += field(o, "id") + "|" + field(o, "name") + "|" + field(o, "category") + "#";
    }
    out += "+";
    for (const QJsonValue &m : store.value(key("members")).toArray()) {
        const QJsonObject o = m.toObject();
        out += field(o, "collector") + "|" + field(o, "customer_id") + "|" + field(o, "name") +
               "|" + field(o, "product") + "|" + field(o, "reserved") + "#";
    }
    return out + "\r\n";
}

QByteArray simLabourMemberFile(const QJsonObject &store)
{
    QByteArray out;
    for (const QJsonValue &m : store.value(key("labour_members")).toArray()) {
        const QJsonObject o = m.toObject();
        QByteArrayList parts;
        // A field missing from a row still takes its place between the bars, so the later columns
        // do not shift. With no rows the file is the line end alone.
        for (const char *name : LabourFields)
            parts << field(o, name);
        out += parts.join('|') + "#";
    }
    return out + "\r\n";
}

SIM_HANDLER(collectiveList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "001"}))
{
    return serveList(context, request, "001");
}

SIM_HANDLER(collectiveLabourList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "010"}))
{
    return serveList(context, request, "010");
}

// "002" + category (6) + collector id (12) + name (25).
SIM_HANDLER(collectiveAddCollector, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "002"}))
{
    SimReply refusal;
    const auto who = caller(context, request, 6 + 12 + 25, &refusal);
    if (!who)
        return refusal;
    // Category starts at 0, id at 6 and name at 18 of the 43 characters. The padding is trimmed
    // off so that the store and the list file hold bare values.
    const QByteArray category = who->data.left(6).trimmed();
    const QByteArray id = who->data.mid(6, 12).trimmed();
    const QByteArray name = who->data.mid(18).trimmed();
    if (!simCollectiveCategory(category))
        return badFormat(request);
    SimReply reply = changeStore(context, request, *who, [&](QJsonObject &store) {
        // An id counts once over all categories: a second add under another category changes
        // neither the row nor the sequences.
        if (indexOf(store.value(key("collectors")).toArray(), {{"id", id}}) >= 0)
            return;
        append(store, "collectors",
               {{"id", latin1(id)}, {"name", latin1(name)}, {"category", latin1(category)}});
        QJsonObject sequences = store.value(key("sequences")).toObject();
        const int highest = sequences.value(latin1(category)).toInt();
        const int n = sequenceOf(id, who->point);
        // With a highest of 5, an id ending in 009 gives 9, one ending in 003 leaves 5, and an id
        // not built from the point's id gives 6. Deleting a collector leaves the sequence as it
        // is, so "003" does not lower it.
        sequences.insert(latin1(category), n >= 0 ? std::max(highest, n) : highest + 1);
        store.insert(key("sequences"), sequences);
    });
    simSignAnswer(context, request, reply);
    return reply;
}

// "003" + category (6) + collector id (12).
SIM_HANDLER(collectiveDeleteCollector,
            (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "003"}))
{
    SimReply refusal;
    const auto who = caller(context, request, 6 + 12, &refusal);
    if (!who)
        return refusal;
    const QByteArray category = who->data.left(6);
    if (!simCollectiveCategory(category))
        return badFormat(request);
    const QByteArray id = who->data.mid(6, 12);
    // Id and category must both match; an id kept under another category stays. The collector's
    // rows in "members" and "labour_members" are not touched.
    return changeStore(context, request, *who, [&](QJsonObject &store) {
        removeAt(store, "collectors",
                 indexOf(store.value(key("collectors")).toArray(),
                         {{"id", id}, {"category", category}}));
    });
}

// "004" + product (6) + collector id (12) + customer id (20) + name (30) + reserved (32).
SIM_HANDLER(collectiveAddMember, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "004"}))
{
    SimReply refusal;
    const auto who = caller(context, request, 6 + 12 + 20 + 30 + 32, &refusal);
    if (!who)
        return refusal;
    const QByteArray product = who->data.left(6).trimmed();
    const QByteArray collector = who->data.mid(6, 12).trimmed();
    const QByteArray customer = who->data.mid(18, 20).trimmed();
    if (!simCollectiveCategory(product))
        return badFormat(request);
    return changeStore(context, request, *who, [&](QJsonObject &store) {
        // An existing member is left as it is, so a second add with another name does not update
        // the row.
        if (memberIndex(store, collector, customer, product) >= 0)
            return;
        append(store, "members",
               {{"collector", latin1(collector)},
                {"customer_id", latin1(customer)},
                {"name", latin1(who->data.mid(38, 30).trimmed())},
                {"product", latin1(product)},
                {"reserved", latin1(who->data.mid(68, 32).trimmed())}});
    });
}

// "005" + product (6) + collector id (12) + customer id (20).
SIM_HANDLER(collectiveDeleteMember, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "005"}))
{
    SimReply refusal;
    const auto who = caller(context, request, 6 + 12 + 20, &refusal);
    if (!who)
        return refusal;
    const QByteArray product = who->data.left(6);
    if (!simCollectiveCategory(product))
        return badFormat(request);
    return changeStore(context, request, *who, [&](QJsonObject &store) {
        removeAt(store, "members",
                 memberIndex(store, who->data.mid(6, 12), who->data.mid(18, 20), product));
    });
}

// "006" + the 11 fields of the labour row, each followed by "|".
SIM_HANDLER(collectiveAddLabour, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "006"}))
{
    SimReply refusal;
    const auto who = caller(context, request, -1, &refusal);
    if (!who)
        return refusal;
    QByteArrayList parts = who->data.split('|');
    // Each value ends in a bar, so eleven values split into twelve parts with the last one empty.
    // Without the closing bar there are eleven parts and the answer is "30"; an empty value
    // between two bars is accepted.
    if (parts.size() != LabourFieldCount + 1 || !parts.last().isEmpty())
        return badFormat(request);
    QJsonObject row;
    for (int i = 0; i < LabourFieldCount; ++i)
        row.insert(key(LabourFields[i]), latin1(parts[i].trimmed()));
    return changeStore(context, request, *who, [&](QJsonObject &store) {
        // Collector id and NIK together identify the row: the same NIK under another collector is
        // a row of its own, and a repeated add leaves the first row's data.
        if (indexOf(store.value(key("labour_members")).toArray(),
                    {{"idkolektor", parts[0]}, {"nik", parts[1]}}) < 0)
            append(store, "labour_members", row);
    });
}

// "007" + "999981" + collector id (12) + NIK (20).
SIM_HANDLER(collectiveDeleteLabour, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "007"}))
{
    SimReply refusal;
    const auto who = caller(context, request, 6 + 12 + 20, &refusal);
    if (!who)
        return refusal;
    // This list belongs to one category, so the other codes that simCollectiveCategory accepts are
    // refused here.
    if (who->data.left(6) != "999981")
        return badFormat(request);
    return changeStore(context, request, *who, [&](QJsonObject &store) {
        removeAt(store, "labour_members",
                 indexOf(store.value(key("labour_members")).toArray(),
                         {{"idkolektor", who->data.mid(6, 12)}, {"nik", who->data.mid(18, 20)}}));
    });
}

// "008" + category (6) + the point's id + "000": the category's highest sequence in field 120.
SIM_HANDLER(collectiveNextId, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "008"}))
{
    SimReply refusal;
    const auto who = caller(context, request, -1, &refusal);
    if (!who)
        return refusal;
    const QByteArray category = who->data.left(6);
    // The expected length follows the point's id: for "LKT00001" it is 6 + 8 + 3 = 17.
    if (who->data.size() != 6 + who->point.size() + 3 || !simCollectiveCategory(category))
        return badFormat(request);
    const QJsonObject store = simCollectiveStore(context.world(), who->point);
    SimReply reply = answer(request, "00");
    // This is the highest sequence recorded, not the next one; a category without an entry gives
    // "0".
    reply.fields[120] = QByteArray::number(
        store.value(key("sequences")).toObject().value(latin1(category.trimmed())).toInt());
    simSignAnswer(context, request, reply);
    return reply;
}

// Looks up no point, checks no length and changes nothing: whatever follows "009" is answered
// "00".
SIM_HANDLER(collectiveNotice, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "510", "009"}))
{
    return answer(request, "00");
}

// {"cmd": "collective_store", "point": id}: the point's store as it stands.
[[maybe_unused]] static const bool collectiveStoreControl = registerSimControl(
    "collective_store", [](SimContext &context, const QJsonObject &command) {
        // An unknown or missing point is no error here: it yields a store with empty lists, which
        // is saved like the others.
        const QByteArray point = command.value(key("point")).toString().toLatin1();
        return QJsonObject{{"ok", true}, {"store", simCollectiveStore(context.world(), point)}};
    });
