#include "host/fileTransfer.h"

#include "common/lazyLibrary.h"
#include "common/programSettings.h"
#include "host/hostChannel.h"
#include "vkunit/vkStrings.h"

#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QUrl>

// The calls go through the table below; the checking macros would name the linked functions.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace filetransfer
{

namespace
{

// How often a download that keeps breaking off is picked up again where it stopped.
constexpr int MaxResumes = 3;
// Longest wait for socket activity between two turns of the event loop.
constexpr int PollMs = 10;

// libcurl, opened on the first transfer.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    bool loaded = false;
};

// Every call goes through curl(): one made directly would link libcurl again.
#undef curl_easy_setopt
#undef curl_easy_getinfo
#pragma GCC poison curl_global_init curl_easy_init curl_easy_cleanup curl_easy_setopt
#pragma GCC poison curl_easy_getinfo curl_easy_strerror curl_multi_init curl_multi_add_handle
#pragma GCC poison curl_multi_remove_handle curl_multi_cleanup curl_multi_perform curl_multi_poll
#pragma GCC poison curl_multi_info_read

const Curl &curl()
{
    static const Curl api = [] {
        Curl c;
        static QLibrary library(QStringLiteral("curl"), 4);
        c.loaded = resolveSymbol(library, "curl_global_init", c.global_init) &&
                   resolveSymbol(library, "curl_easy_init", c.easy_init) &&
                   resolveSymbol(library, "curl_easy_cleanup", c.easy_cleanup) &&
                   resolveSymbol(library, "curl_easy_setopt", c.easy_setopt) &&
                   resolveSymbol(library, "curl_easy_getinfo", c.easy_getinfo) &&
                   resolveSymbol(library, "curl_easy_strerror", c.easy_strerror) &&
                   resolveSymbol(library, "curl_multi_init", c.multi_init) &&
                   resolveSymbol(library, "curl_multi_add_handle", c.multi_add_handle) &&
                   resolveSymbol(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                   resolveSymbol(library, "curl_multi_cleanup", c.multi_cleanup) &&
                   resolveSymbol(library, "curl_multi_perform", c.multi_perform) &&
                   resolveSymbol(library, "curl_multi_poll", c.multi_poll) &&
                   resolveSymbol(library, "curl_multi_info_read", c.multi_info_read);
        if (c.loaded)
            c.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return api;
}

struct EasyDeleter {
    void operator()(CURL *easy) const { curl().easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

int seconds(int ms)
{
    return std::max(1, (ms + 999) / 1000);
}

// A handle with the error buffer and the timeouts set; the buffer must outlive it.
// Empty also when libcurl cannot be opened.
Easy newEasy(char *errorBuffer)
{
    if (!curl().loaded)
        return Easy();
    Easy easy(curl().easy_init());
    if (!easy)
        return easy;
    const TransferTimeouts &t = transferTimeouts();
    CURL *h = easy.get();
    errorBuffer[0] = '\0';
    curl().easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(t.connectMs));
    curl().easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(seconds(t.responseMs)));
    curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(seconds(t.stallMs)));
    return easy;
}

QString curlError(CURLcode code, const char *errorBuffer)
{
    if (errorBuffer[0] != '\0')
        return QString::fromLatin1(errorBuffer);
    return QString::fromLatin1(curl().easy_strerror(code));
}

// Runs one transfer to its end. The caller waits in a local event loop that leaves user input
// queued; curl is stepped between the loop's turns.
CURLcode runBlocking(CURL *easy)
{
    CURLM *multi = curl().multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl().multi_add_handle(multi, easy);

    CURLcode result = CURLE_OK;
    bool done = false;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(0);
    const auto step = [&] {
        int running = 0;
        CURLMcode mc = curl().multi_perform(multi, &running);
        if (mc == CURLM_OK && running > 0)
            mc = curl().multi_poll(multi, nullptr, 0, PollMs, nullptr);
        if (mc != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            done = true;
        }
        int queued = 0;
        while (CURLMsg *message = curl().multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, step);
    step();
    if (!done) {
        timer.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    curl().multi_remove_handle(multi, easy);
    curl().multi_cleanup(multi);
    return result;
}

// "ftp://host:port/%2Ffolder/name": the leading %2F makes the folder absolute, and with one
// CWD per transfer curl changes to it and then names the file alone.
bool ftpUrl(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
            QByteArray *url, QString *error)
{
    quint16 port = 0;
    if (!hostchannel::parsePort(account.port, &port)) {
        *error = QStringLiteral("Invalid port '%1'").arg(QString::fromLatin1(account.port));
        return false;
    }
    QUrl check;
    check.setHost(QString::fromLatin1(account.host), QUrl::StrictMode);
    if (account.host.isEmpty() || !check.isValid() || check.host().isEmpty()) {
        *error = QStringLiteral("Invalid host '%1'").arg(QString::fromLatin1(account.host));
        return false;
    }
    QByteArray path = folder;
    while (path.startsWith('/'))
        path.remove(0, 1);
    while (path.endsWith('/'))
        path.chop(1);
    *url = "ftp://" + check.host(QUrl::FullyEncoded).toLatin1() + ':' + QByteArray::number(port) +
           "/%2F" + QUrl::toPercentEncoding(QString::fromLatin1(path), "/") + '/' + name;
    return true;
}

bool setupFtp(CURL *h, const FtpAccount &account, const QByteArray &url)
{
    return curl().easy_setopt(h, CURLOPT_URL, url.constData()) == CURLE_OK &&
           curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp") == CURLE_OK &&
           curl().easy_setopt(h, CURLOPT_USERNAME, account.user.constData()) == CURLE_OK &&
           curl().easy_setopt(h, CURLOPT_PASSWORD, account.password.constData()) == CURLE_OK &&
           curl().easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD)) == CURLE_OK &&
           // Passive: the client opens the data connection, to the server it talks to.
           curl().easy_setopt(h, CURLOPT_FTPPORT, nullptr) == CURLE_OK &&
           curl().easy_setopt(h, CURLOPT_FTP_SKIP_PASV_IP, 1L) == CURLE_OK;
}

// A handle set up for folder/name of the account, or for the folder itself; empty, with why,
// when the name, the address or the client is not usable.
enum class FtpTarget { File, Folder };
Easy ftpHandle(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
               char *errorBuffer, QString *why, FtpTarget target = FtpTarget::File)
{
    if (target == FtpTarget::File && !IsPlainFileName(name)) {
        *why = QStringLiteral("Invalid file name '%1'").arg(QString::fromLatin1(name));
        return {};
    }
    QByteArray url;
    if (!ftpUrl(account, folder, name, &url, why))
        return {};
    Easy easy = newEasy(errorBuffer);
    if (!easy || !setupFtp(easy.get(), account, url)) {
        *why = QStringLiteral("Cannot set up the FTP client");
        return {};
    }
    return easy;
}

// Where a download's bytes go, and how many it may bring in all.
struct Sink {
    QIODevice *out = nullptr;
    qint64 written = 0; // resumed downloads start with what is already there
    qint64 limit = 0;
    bool tooLarge = false;
    // Told after every piece written: bytes so far and the size announced (0: none).
    const std::function<void(qint64, qint64)> *progress = nullptr;
    CURL *easy = nullptr;
    qint64 offset = 0; // where this attempt started
};

qint64 announcedSize(CURL *h, qint64 offset)
{
    curl_off_t length = -1;
    if (curl().easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
        return 0;
    return offset + qint64(length);
}

size_t writeToSink(char *data, size_t size, size_t count, void *target)
{
    const qint64 bytes = qint64(size * count);
    auto *sink = static_cast<Sink *>(target);
    if (sink->written + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    if (sink->out->write(data, bytes) != bytes)
        return 0;
    sink->written += bytes;
    if (sink->progress && *sink->progress)
        (*sink->progress)(sink->written, announcedSize(sink->easy, sink->offset));
    return size_t(bytes);
}

// Refused before a byte comes when the server announces a larger file, else while it arrives.
void bound(CURL *h, Sink *sink)
{
    curl().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink->limit));
    curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToSink);
    curl().easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void *>(sink));
}

QString tooLargeError(qint64 limit)
{
    return QStringLiteral("File larger than the download limit of %1 bytes").arg(limit);
}

size_t readFromDevice(char *data, size_t size, size_t count, void *device)
{
    const qint64 n = static_cast<QIODevice *>(device)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// The server's replies and curl's own lines go to a status callback; what the client sends
// (commands, with the password among them) and the data never do.
struct StatusSink {
    std::function<void(const QString &)> report;
    QByteArray secret; // a line holding it is dropped, whatever its source
};

int debugToStatus(CURL *, curl_infotype type, char *data, size_t size, void *target)
{
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN)
        return 0;
    const auto *sink = static_cast<const StatusSink *>(target);
    for (QByteArray line : QByteArray(data, qsizetype(size)).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || (!sink->secret.isEmpty() && line.contains(sink->secret)))
            continue;
        sink->report(QString::fromLatin1(line));
    }
    return 0;
}

void followStatus(CURL *h, const StatusSink *sink)
{
    if (!sink->report)
        return;
    curl().easy_setopt(h, CURLOPT_DEBUGFUNCTION, debugToStatus);
    curl().easy_setopt(h, CURLOPT_DEBUGDATA, const_cast<StatusSink *>(sink));
    curl().easy_setopt(h, CURLOPT_VERBOSE, 1L);
}

// Data and headers of a transfer that wants neither (a size asked, a folder reached).
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

void discardBody(CURL *h)
{
    curl().easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, discard);
}

} // namespace

TransferTimeouts &transferTimeouts()
{
    static TransferTimeouts timeouts;
    return timeouts;
}

qint64 downloadLimitBytes()
{
    bool ok = false;
    const qint64 limit =
        programSettings().value(QStringLiteral("System/DownloadLimitBytes")).toLongLong(&ok);
    return ok && limit > 0 ? limit : DefaultDownloadLimitBytes;
}

bool ftpDownload(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                 const QString &localPath, QString *error)
{
    return ftpDownload(account, folder, name, localPath, DownloadOptions(), error);
}

bool ftpDownload(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                 const QString &localPath, const DownloadOptions &options, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    char errorBuffer[CURL_ERROR_SIZE];
    const Easy easy = ftpHandle(account, folder, name, errorBuffer, &why);
    if (!easy)
        return false;

    // Always a new file: a leftover of an earlier download is never continued.
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        why = QStringLiteral("Cannot create file \"%1\". %2").arg(localPath, file.errorString());
        return false;
    }
    Sink sink{&file, 0, downloadLimitBytes()};
    bound(easy.get(), &sink);
    sink.progress = &options.progress;
    sink.easy = easy.get();
    const StatusSink status{options.status, account.password};
    followStatus(easy.get(), &status);
    const int resumes = options.resume ? MaxResumes : 0;
    // A whole fetch reads until the server ends it: a SIZE reply that announces fewer bytes
    // would otherwise cut the file short without a word.
    if (!options.resume)
        curl().easy_setopt(easy.get(), CURLOPT_IGNORE_CONTENT_LENGTH, 1L);

    for (int attempt = 0;; ++attempt) {
        const qint64 offset = file.size();
        sink.written = offset;
        sink.offset = offset;
        errorBuffer[0] = '\0';
        curl().easy_setopt(easy.get(), CURLOPT_RESUME_FROM_LARGE, curl_off_t(offset));
        const CURLcode code = runBlocking(easy.get());
        if (code == CURLE_OK && file.flush()) {
            file.close();
            if (options.progress)
                options.progress(sink.written, announcedSize(easy.get(), offset));
            return true;
        }
        if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            why = tooLargeError(sink.limit);
            break;
        }
        if (code != CURLE_OK)
            why = curlError(code, errorBuffer);
        else
            why = file.errorString();
        file.flush();
        // Picked up again only where this download itself got further.
        if (code == CURLE_WRITE_ERROR || file.size() <= offset || attempt >= resumes)
            break;
    }
    file.close();
    file.remove();
    return false;
}

qint64 ftpFileSize(const FtpAccount &account, const QByteArray &folder, const QByteArray &name,
                   QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    char errorBuffer[CURL_ERROR_SIZE];
    const Easy easy = ftpHandle(account, folder, name, errorBuffer, &why);
    if (!easy)
        return -1;
    // No data connection: curl asks for the size (and the time) and stops.
    discardBody(easy.get());
    const CURLcode code = runBlocking(easy.get());
    if (code != CURLE_OK) {
        why = curlError(code, errorBuffer);
        return -1;
    }
    curl_off_t length = -1;
    if (curl().easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0) {
        why = QStringLiteral("The server gave no size for '%1'").arg(QString::fromLatin1(name));
        return -1;
    }
    return qint64(length);
}

bool ftpLogin(const FtpAccount &account, const QByteArray &folder, QString *error,
              const std::function<void(const QString &text)> &status)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    char errorBuffer[CURL_ERROR_SIZE];
    const Easy easy = ftpHandle(account, folder, QByteArray(), errorBuffer, &why, FtpTarget::Folder);
    if (!easy)
        return false;
    const StatusSink sink{status, account.password};
    followStatus(easy.get(), &sink);
    // A folder address with no body: log in, change to the folder, list nothing.
    discardBody(easy.get());
    const CURLcode code = runBlocking(easy.get());
    if (code != CURLE_OK) {
        why = curlError(code, errorBuffer);
        return false;
    }
    return true;
}

bool ftpUpload(const FtpAccount &account, const QByteArray &folder, const QByteArray &remoteName,
               const QString &localPath, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    char errorBuffer[CURL_ERROR_SIZE];
    const Easy easy = ftpHandle(account, folder, remoteName, errorBuffer, &why);
    if (!easy)
        return false;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Cannot open file \"%1\". %2").arg(localPath, file.errorString());
        return false;
    }
    // STOR, not APPE: a remote file of that name is replaced.
    curl().easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L);
    curl().easy_setopt(easy.get(), CURLOPT_APPEND, 0L);
    curl().easy_setopt(easy.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl().easy_setopt(easy.get(), CURLOPT_READFUNCTION, readFromDevice);
    curl().easy_setopt(easy.get(), CURLOPT_READDATA, static_cast<QIODevice *>(&file));
    const CURLcode code = runBlocking(easy.get());
    if (code == CURLE_OK)
        return true;
    why = curlError(code, errorBuffer);
    return false;
}

bool httpGet(const QByteArray &url, const QString &localPath, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    const QUrl parsed(QString::fromLatin1(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        why = QStringLiteral("Invalid address '%1'").arg(QString::fromLatin1(url));
        return false;
    }
    // Written aside and renamed into place only once the whole body is in.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("Cannot create file \"%1\". %2").arg(localPath, file.errorString());
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE];
    const Easy easy = newEasy(errorBuffer);
    if (!easy) {
        why = QStringLiteral("Cannot set up the HTTP client");
        return false;
    }
    CURL *h = easy.get();
    curl().easy_setopt(h, CURLOPT_URL, url.constData());
    curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
    Sink sink{&file, 0, downloadLimitBytes()};
    bound(h, &sink);
    const CURLcode code = runBlocking(h);
    if (code != CURLE_OK) {
        why = sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? tooLargeError(sink.limit)
                                                                : curlError(code, errorBuffer);
        file.cancelWriting();
        return false;
    }
    long status = 0;
    curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        why = QStringLiteral("HTTP/1.1 %1").arg(status);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        why = QStringLiteral("Cannot write file \"%1\". %2").arg(localPath, file.errorString());
        return false;
    }
    return true;
}

} // namespace filetransfer
