#include "platform/cupsSpooler.h"

#include "common/lazyLibrary.h"

#include <QFile>
#include <QMutex>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <cups/cups.h>

namespace
{

// CUPS, opened on the first print or printer question.
struct Cups {
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsGetDests2) getDests2 = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsGetOption) getOption = nullptr;
    decltype(&::cupsGetDefault2) getDefault2 = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob2 = nullptr;
    bool loaded = false;
};

const Cups &cups()
{
    static const Cups api = [] {
        Cups c;
        static QLibrary library(QStringLiteral("cups"), 2);
        c.loaded = resolveSymbol(library, "cupsServer", c.server) &&
                   resolveSymbol(library, "ippPort", c.ippPort) &&
                   resolveSymbol(library, "cupsEncryption", c.encryption) &&
                   resolveSymbol(library, "httpConnect2", c.httpConnect2) &&
                   resolveSymbol(library, "httpClose", c.httpClose) &&
                   resolveSymbol(library, "cupsLastErrorString", c.lastErrorString) &&
                   resolveSymbol(library, "cupsGetDests2", c.getDests2) &&
                   resolveSymbol(library, "cupsGetNamedDest", c.getNamedDest) &&
                   resolveSymbol(library, "cupsFreeDests", c.freeDests) &&
                   resolveSymbol(library, "cupsGetOption", c.getOption) &&
                   resolveSymbol(library, "cupsGetDefault2", c.getDefault2) &&
                   resolveSymbol(library, "cupsCreateJob", c.createJob) &&
                   resolveSymbol(library, "cupsStartDocument", c.startDocument) &&
                   resolveSymbol(library, "cupsWriteRequestData", c.writeRequestData) &&
                   resolveSymbol(library, "cupsFinishDocument", c.finishDocument) &&
                   resolveSymbol(library, "cupsCancelJob2", c.cancelJob2);
        return c;
    }();
    return api;
}

const QByteArray filePrefix("file:");

// Each job talks to the server over a connection of its own, so a long document never blocks
// the thread's shared connection.
http_t *connectToServer()
{
    if (!cups().loaded)
        return nullptr;
    return cups().httpConnect2(cups().server(), cups().ippPort(), nullptr, AF_UNSPEC,
                               cups().encryption(), 1, 30000, nullptr);
}

QByteArray lastCupsError()
{
    const char *text = cups().loaded ? cups().lastErrorString() : nullptr;
    return text ? QByteArray(text) : QByteArray("CUPS error");
}

// A "file:" destination's file and job index stay open between jobs: opening and closing both
// per receipt cost more than writing them. One job at a time uses a sink; a file removed or
// replaced meanwhile is opened anew.
struct FileSink {
    QString path;
    QByteArray localPath;
    QByteArray indexLocalPath;
    QFile data;
    QFile index;
    bool busy = false;
};

QMutex fileSinksLock;
std::vector<std::unique_ptr<FileSink>> fileSinks;
constexpr size_t MaxIdleFileSinks = 4;

// File is open and Path still names it; with Size, the file's size then.
bool stillAt(const QFile &File, const QByteArray &Path, qint64 *Size = nullptr)
{
    if (!File.isOpen())
        return false;
    struct stat open {
    };
    struct stat named {
    };
    if (::fstat(File.handle(), &open) != 0 || ::stat(Path.constData(), &named) != 0 ||
        open.st_dev != named.st_dev || open.st_ino != named.st_ino)
        return false;
    if (Size)
        *Size = qint64(open.st_size);
    return true;
}

// The data file open for appending, reopened when it was closed, removed or replaced; Size is
// where it ends.
bool openSinkData(FileSink &Sink, qint64 *Size)
{
    if (stillAt(Sink.data, Sink.localPath, Size))
        return true;
    Sink.data.close();
    if (!Sink.data.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    *Size = Sink.data.size();
    return true;
}

// A sink for Path held by the caller until releaseSink; its data file is open, or the sink
// tells why not.
FileSink *acquireSink(const QString &Path)
{
    QMutexLocker locker(&fileSinksLock);
    FileSink *sink = nullptr;
    for (const auto &each : fileSinks) {
        if (!each->busy && each->path == Path) {
            sink = each.get();
            break;
        }
    }
    if (!sink) {
        auto made = std::make_unique<FileSink>();
        made->path = Path;
        made->localPath = QFile::encodeName(Path);
        made->data.setFileName(Path);
        made->index.setFileName(fileDestinationIndexPath(Path));
        made->indexLocalPath = QFile::encodeName(made->index.fileName());
        sink = made.get();
        fileSinks.push_back(std::move(made));
    }
    sink->busy = true;
    return sink;
}

void releaseSink(FileSink *Sink)
{
    QMutexLocker locker(&fileSinksLock);
    Sink->busy = false;
    // The most recently used stay; a sink whose file could not be had is dropped.
    for (auto it = fileSinks.begin(); it != fileSinks.end(); ++it) {
        if (it->get() == Sink) {
            auto kept = std::move(*it);
            fileSinks.erase(it);
            if (kept->data.isOpen())
                fileSinks.push_back(std::move(kept));
            break;
        }
    }
    size_t idle = 0;
    for (const auto &each : fileSinks)
        idle += each->busy ? 0 : 1;
    for (auto it = fileSinks.begin(); idle > MaxIdleFileSinks && it != fileSinks.end();) {
        if (!(*it)->busy) {
            it = fileSinks.erase(it);
            --idle;
        } else {
            ++it;
        }
    }
}

} // namespace

bool isFileDestination(const QByteArray &Destination)
{
    return Destination.startsWith(filePrefix);
}

QString fileDestinationIndexPath(const QString &FilePath)
{
    return FilePath + QStringLiteral(".jobs");
}

QList<SpoolerDestination> spoolerDestinations()
{
    QList<SpoolerDestination> list;
    if (!cups().loaded)
        return list;
    cups_dest_t *dests = nullptr;
    const int count = cups().getDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        SpoolerDestination dest;
        dest.name = dests[i].name;
        if (dests[i].instance)
            dest.name += '/' + QByteArray(dests[i].instance);
        dest.makeAndModel =
            cups().getOption("printer-make-and-model", dests[i].num_options, dests[i].options);
        dest.isDefault = dests[i].is_default != 0;
        list.append(dest);
    }
    cups().freeDests(count, dests);
    return list;
}

QByteArray defaultSpoolerDestination()
{
    // The environment first, by CUPS's own rule (LPDEST even when empty, else PRINTER unless it
    // is "lp"), read afresh at every call so a change is seen at the next document. Answering it
    // here spares loading CUPS at all when the default is a "file:" destination.
    const char *name = std::getenv("LPDEST");
    if (!name) {
        name = std::getenv("PRINTER");
        if (name && std::strcmp(name, "lp") == 0)
            name = nullptr;
    }
    if (!name) {
        if (!cups().loaded)
            return QByteArray();
        name = cups().getDefault2(CUPS_HTTP_DEFAULT);
    }
    return name ? QByteArray(name).trimmed() : QByteArray();
}

struct RawSpoolerJob::Private {
    QByteArray destination;
    http_t *http = nullptr;
    int jobId = 0;
    FileSink *sink = nullptr; // a "file:" destination's, while open
    qint64 jobStart = 0;      // a "file:" job's first byte in the file
    qint64 jobLength = 0;     // the bytes it was given
    // Where the file ended when open found it in place, until the first document starts there:
    // the two calls come together, and the file need not be looked at twice.
    qint64 openedAt = -1;
    QByteArray title;
    bool open = false;
    bool inDocument = false;
    bool writeFailed = false;
    QByteArray error;

    bool isFile() const { return isFileDestination(destination); }

    bool openFile(qint64 *size)
    {
        if (openSinkData(*sink, size))
            return true;
        error = sink->data.errorString().toLocal8Bit();
        return false;
    }

    void releaseFile()
    {
        if (sink)
            releaseSink(sink);
        sink = nullptr;
    }

    // One index line per finished job; a title's tabs and line ends would split it.
    void indexJob(qint64 length)
    {
        QFile &index = sink->index;
        if (!stillAt(index, sink->indexLocalPath)) {
            index.close();
            if (!index.open(QIODevice::WriteOnly | QIODevice::Append))
                return;
        }
        // The file's first job starts its index afresh.
        if (jobStart == 0 && !index.resize(0))
            return;
        QByteArray clean = title;
        for (char &c : clean) {
            if (uchar(c) < 0x20)
                c = ' ';
        }
        index.write(QByteArray::number(jobStart) + '\t' + QByteArray::number(length) + '\t' +
                    clean + '\n');
        index.flush();
    }

    void closeHttp()
    {
        if (http)
            cups().httpClose(http);
        http = nullptr;
    }

    // The document's request may be half sent, so the connection is dropped and the job
    // cancelled over a fresh one.
    void cancelJob()
    {
        closeHttp();
        if (jobId > 0) {
            if (http_t *fresh = connectToServer()) {
                cups().cancelJob2(fresh, destination.constData(), jobId, 0);
                cups().httpClose(fresh);
            }
        }
        jobId = 0;
    }
};

RawSpoolerJob::RawSpoolerJob() : d(new Private) {}

RawSpoolerJob::~RawSpoolerJob()
{
    abortDocument();
    close();
}

bool RawSpoolerJob::open(const QByteArray &Destination)
{
    if (d->open)
        close();
    d->destination = Destination;
    d->error.clear();
    if (Destination.isEmpty()) {
        d->error = "no destination";
        return false;
    }
    if (d->isFile()) {
        const QString path = QString::fromLocal8Bit(Destination.mid(filePrefix.size()));
        if (path.isEmpty()) {
            d->error = "No file name specified";
            return false;
        }
        d->sink = acquireSink(path);
        if (!d->openFile(&d->openedAt)) {
            d->releaseFile();
            return false;
        }
        d->open = true;
        return true;
    }
    d->http = connectToServer();
    if (!d->http) {
        d->error = "cannot reach the CUPS server";
        return false;
    }
    cups_dest_t *dest = cups().getNamedDest(d->http, Destination.constData(), nullptr);
    if (!dest) {
        d->error = lastCupsError();
        d->closeHttp();
        return false;
    }
    cups().freeDests(1, dest);
    d->open = true;
    return true;
}

bool RawSpoolerJob::startDocument(const QByteArray &Title)
{
    if (!d->open || d->inDocument) {
        d->error = "no printer open";
        return false;
    }
    d->writeFailed = false;
    if (d->isFile()) {
        // The file may have gone since the last document; the next one appends to it.
        if (d->openedAt >= 0)
            d->jobStart = std::exchange(d->openedAt, -1);
        else if (!d->openFile(&d->jobStart))
            return false;
        d->jobLength = 0;
        d->title = Title;
        d->inDocument = true;
        return true;
    }
    const char *name = d->destination.constData();
    d->jobId = cups().createJob(d->http, name, Title.constData(), 0, nullptr);
    if (d->jobId <= 0) {
        d->error = lastCupsError();
        d->jobId = 0;
        return false;
    }
    if (cups().startDocument(d->http, name, d->jobId, Title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        d->error = lastCupsError();
        d->cancelJob();
        d->http = connectToServer();
        return false;
    }
    d->inDocument = true;
    return true;
}

qint64 RawSpoolerJob::write(const char *Data, qint64 Count)
{
    if (!d->inDocument || Count < 0 || (Count > 0 && !Data) || d->writeFailed)
        return -1;
    if (Count == 0)
        return 0;
    if (d->isFile()) {
        if (d->sink->data.write(Data, Count) != Count) {
            d->error = d->sink->data.errorString().toLocal8Bit();
            d->writeFailed = true;
            return -1;
        }
        d->jobLength += Count;
        return Count;
    }
    if (cups().writeRequestData(d->http, Data, size_t(Count)) != HTTP_STATUS_CONTINUE) {
        d->error = lastCupsError();
        d->writeFailed = true;
        return -1;
    }
    return Count;
}

bool RawSpoolerJob::finishDocument()
{
    if (!d->inDocument) {
        d->error = "no document started";
        return false;
    }
    if (d->writeFailed) {
        abortDocument();
        return false;
    }
    if (d->isFile()) {
        QFile &file = d->sink->data;
        const bool ok = file.flush() && file.error() == QFileDevice::NoError;
        if (!ok) {
            d->error = file.errorString().toLocal8Bit();
            abortDocument();
            return false;
        }
        d->indexJob(d->jobLength);
        d->inDocument = false;
        return true;
    }
    const ipp_status_t status = cups().finishDocument(d->http, d->destination.constData());
    if (status > IPP_STATUS_OK_CONFLICTING) {
        d->error = lastCupsError();
        abortDocument();
        return false;
    }
    d->jobId = 0;
    d->inDocument = false;
    return true;
}

void RawSpoolerJob::abortDocument()
{
    if (!d->inDocument)
        return;
    d->inDocument = false;
    if (d->isFile()) {
        // The jobs before this one stay; a file this job made goes again.
        QFile &file = d->sink->data;
        file.close();
        if (d->jobStart == 0)
            file.remove();
        else
            file.resize(d->jobStart);
        return;
    }
    d->cancelJob();
    d->http = connectToServer();
    if (!d->http)
        d->open = false;
}

void RawSpoolerJob::close()
{
    if (d->inDocument)
        abortDocument();
    d->closeHttp();
    d->releaseFile();
    d->openedAt = -1;
    d->open = false;
}

bool RawSpoolerJob::isOpen() const
{
    return d->open;
}

bool RawSpoolerJob::inDocument() const
{
    return d->inDocument;
}

QByteArray RawSpoolerJob::errorString() const
{
    return d->error;
}
