// Report and list files for the screens that download them (catalogues, regions, paid-bill
// reports): the one place a file reaches "/reporting/" and its name goes back in field 62.

#include "simReportFile.h"

#include "simFtp.h"

#include "host/fileTransfer.h"
#include "vkunit/vkStrings.h"

#include <QJsonObject>

std::optional<SimReportFile> simReportFileEntry(const QJsonValue &entry,
                                                const QByteArray &defaultName)
{
    if (entry.isUndefined() || entry.isNull())
        return std::nullopt;
    SimReportFile file{defaultName, {}};
    if (entry.isString()) {
        file.data = entry.toString().toLatin1();
        return file;
    }
    const QJsonObject o = entry.toObject();
    if (o.contains(QLatin1String("file")))
        file.name = o.value(QLatin1String("file")).toString().toLatin1();
    file.data = o.contains(QLatin1String("base64"))
                    ? QByteArray::fromBase64(o.value(QLatin1String("base64")).toString().toLatin1())
                    : o.value(QLatin1String("text")).toString().toLatin1();
    return file;
}

SimReply simReportFileAnswer(const SimRequest &request, const SimReportFile &file)
{
    if (SimFtpServer *server = SimFtpServer::instance();
        server && IsPlainFileName(file.name)) {
        QString ignored;
        server->put("report", file.name, file.data, &ignored);
    }
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    reply.fields[62] = file.name;
    return reply;
}
