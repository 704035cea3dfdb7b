// Answers of the administration server that name a list file: the airtime list "615", the
// water-company list "616", the game-voucher list "617" and the region lists "608" (regencies
// of a province), "609" (districts of a regency) and "610" (villages of a district). The file
// is taken from the world's "catalogues", put into "/reporting/" on the FTP server, and its
// name goes back in field 62.

#include "simDispatch.h"
#include "simReportFile.h"

#include <QJsonObject>
#include <QStringList>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"catalogues"});

SimReply refusal(const SimRequest &request, const QByteArray &code, const QByteArray &text)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = code;
    reply.fields[62] = text;
    return reply;
}

SimReply listFile(const SimRequest &request, const QJsonValue &entry, const QByteArray &name)
{
    const std::optional<SimReportFile> file = simReportFileEntry(entry, name);
    if (!file)
        return refusal(request, "14", "DATA TIDAK DITEMUKAN");
    return simReportFileAnswer(request, *file);
}

SimReply catalogueAnswer(SimContext &context, const SimRequest &request)
{
    if (!context.world().paymentPoint(request.field(42)))
        return refusal(request, "05", "PAYMENT POINT TIDAK TERDAFTAR");
    const QByteArray code = request.code();
    const QJsonValue entry = context.world()
                                 .json()
                                 .value(QLatin1String("catalogues"))
                                 .toObject()
                                 .value(QString::fromLatin1(code));
    if (code == "608" || code == "609" || code == "610") {
        // Field 48: "2" + the code of the region above.
        const QByteArray region = request.field(48).mid(1).trimmed();
        if (!request.field(48).startsWith('2') || region.isEmpty())
            return refusal(request, "30", "FORMAT SALAH");
        return listFile(request, entry.toObject().value(QString::fromLatin1(region)),
                        "REG" + code + "_" + region + ".txt");
    }
    return listFile(request, entry, "LIST" + code + ".txt");
}

} // namespace

SIM_HANDLER(airtimeList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "615", {}}))
{
    return catalogueAnswer(context, request);
}

SIM_HANDLER(waterList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "616", {}}))
{
    return catalogueAnswer(context, request);
}

SIM_HANDLER(gameVoucherList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "617", {}}))
{
    return catalogueAnswer(context, request);
}

SIM_HANDLER(regencyList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "608", {}}))
{
    return catalogueAnswer(context, request);
}

SIM_HANDLER(districtList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "609", {}}))
{
    return catalogueAnswer(context, request);
}

SIM_HANDLER(villageList, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "610", {}}))
{
    return catalogueAnswer(context, request);
}

namespace
{

// {"cmd": "catalogue_set", "code": "616", "entry": ...} sets the world's entry for a list;
// with "region": "32" the entry of that region of a region list. A null entry removes it.
[[maybe_unused]] const bool setRegistered =
    registerSimControl("catalogue_set", [](SimContext &context, const QJsonObject &command) {
        const QString code = command.value(QLatin1String("code")).toString();
        if (!QStringList{"615", "616", "617", "608", "609", "610"}.contains(code))
            return QJsonObject{{"ok", false}, {"error", "catalogue_set: unknown code"}};
        QJsonObject &world = context.world().json();
        QJsonObject catalogues = world.value(QLatin1String("catalogues")).toObject();
        const QJsonValue entry = command.value(QLatin1String("entry"));
        const QString region = command.value(QLatin1String("region")).toString();
        if (region.isEmpty()) {
            catalogues.insert(code, entry);
        } else {
            QJsonObject regions = catalogues.value(code).toObject();
            regions.insert(region, entry);
            catalogues.insert(code, regions);
        }
        world.insert(QLatin1String("catalogues"), catalogues);
        return QJsonObject();
    });

} // namespace
