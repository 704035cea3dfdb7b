#pragma once

// Files the client fetches from the report account: an answer that names a file puts it into
// "/reporting/" on the FTP server and gives its name in field 62. A name that is not a plain
// file name goes out as it is (for the client's checks), and nothing is put.

#include "simDispatch.h"

#include <QByteArray>
#include <QJsonValue>

#include <optional>

struct SimReportFile {
    QByteArray name;
    QByteArray data;
};

// A world entry: the file's text, or {"file": name, "text": ...} (or "base64" for the bytes);
// without "file" the default name. Nothing for an undefined or null entry.
std::optional<SimReportFile> simReportFileEntry(const QJsonValue &entry,
                                                const QByteArray &defaultName);

// Puts the file (when its name is plain and the FTP server runs) and answers the request with
// 39 "00" and the name in field 62.
SimReply simReportFileAnswer(const SimRequest &request, const SimReportFile &file);
