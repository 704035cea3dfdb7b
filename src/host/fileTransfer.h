// File transfers through libcurl: FTP (passive, resume, upload) and HTTP GET. Each call blocks
// its caller like the exchanges do: the transfer runs in a local event loop that excludes user
// input, so windows repaint and timers run while clicks and keys wait. A download stops at the
// download limit (a setting), keeps no partial file and fails.
#pragma once

#include <QByteArray>
#include <QString>

namespace filetransfer
{

struct FtpAccount {
    QByteArray host;
    QByteArray port;
    QByteArray user;
    QByteArray password;
};

// How long a transfer may wait. A server that stays silent longer fails the transfer.
struct TransferTimeouts {
    int connectMs = 15000;  // connecting and logging in
    int responseMs = 30000; // each FTP command's reply
    int stallMs = 30000;    // no data moving at all
};
// Program-wide; tests shorten them.
TransferTimeouts &transferTimeouts();

// Setting "System/DownloadLimitBytes" (INI, user scope, "loket"/"loket"): the most bytes one
// download may bring; missing, not a number or not positive gives the default.
inline constexpr qint64 DefaultDownloadLimitBytes = 256LL * 1024 * 1024;
qint64 downloadLimitBytes();

// A name a server may give for a file it has placed for us: letters, digits, ".", "_" and "-"
// only, neither "." nor "..". No folder part, so it can only ever name a file in the folder it
// is fetched into.
bool isPlainFileName(const QByteArray &name);

// Fetches folder/name into localPath, which is created anew (whatever it held is gone). A
// transfer that breaks off after some bytes is resumed from there, a few times; the partial
// file of a failed download (one past the limit too) is removed.
bool ftpDownload(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                 const QString &localPath, QString *error);

// Stores localPath as folder/remoteName, replacing a remote file of that name.
bool ftpUpload(const FtpAccount &account, const QByteArray &folder, const QByteArray &remoteName,
               const QString &localPath, QString *error);

// One GET of an http or https address; the body is written to localPath only when the whole
// answer arrived with a 2xx status and within the limit. A failure leaves localPath as it was.
bool httpGet(const QByteArray &url, const QString &localPath, QString *error);

} // namespace filetransfer
