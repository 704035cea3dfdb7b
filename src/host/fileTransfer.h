// File transfers through libcurl: FTP (passive, resume, upload) and HTTP GET. Each call blocks
// its caller like the exchanges do: the transfer runs in a local event loop that excludes user
// input, so windows repaint and timers run while clicks and keys wait. A download stops at the
// download limit (a setting), keeps no partial file and fails.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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


// Fetches folder/name into localPath, which is created anew (whatever it held is gone). A
// transfer that breaks off after some bytes is resumed from there, a few times; the partial
// file of a failed download (one past the limit too) is removed.
bool ftpDownload(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                 const QString &localPath, QString *error);

// What a caller may follow of a download, and whether a break is picked up again.
struct DownloadOptions {
    // Bytes so far and the size the server announced (0 when it announced none); called as
    // the bytes come, and once more at the end.
    std::function<void(qint64 received, qint64 announced)> progress;
    // The transfer's own lines and the server's replies ("230 Login successful."), one at a
    // time. The commands the client sends never show: they carry the password.
    std::function<void(const QString &text)> status;
    // A download that breaks off is resumed where it stopped; false fails it at the first break
    // and reads the file to the server's end, whatever size the server announced.
    bool resume = true;
};

// ftpDownload as above, followed through options.
bool ftpDownload(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                 const QString &localPath, const DownloadOptions &options, QString *error);

// The size the server gives for folder/name (its SIZE reply); -1 when it gives none, the file
// is missing or the server cannot be reached (error says why).
qint64 ftpFileSize(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                   QString *error = nullptr);

// Connects, logs in and changes to folder, moving no data: whether the account can reach its
// folder. Each transfer connects anew, so this is a check, not a connection kept open.
bool ftpLogin(const FtpAccount &account, const QByteArray &folder, QString *error,
              const std::function<void(const QString &text)> &status = {});

// Stores localPath as folder/remoteName, replacing a remote file of that name.
bool ftpUpload(const FtpAccount &account, const QByteArray &folder, const QByteArray &remoteName,
               const QString &localPath, QString *error);

// One GET of an http or https address; the body is written to localPath only when the whole
// answer arrived with a 2xx status and within the limit. A failure leaves localPath as it was.
bool httpGet(const QByteArray &url, const QString &localPath, QString *error);

} // namespace filetransfer
