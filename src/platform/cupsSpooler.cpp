#include "platform/cupsSpooler.h"

#include "common/lazyLibrary.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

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
    QFile file;
    qint64 jobStart = 0; // a "file:" job's first byte in the file
    QByteArray title;
    bool open = false;
    bool inDocument = false;
    bool writeFailed = false;
    QByteArray error;

    bool isFile() const { return isFileDestination(destination); }

    bool openFile() { return file.open(QIODevice::WriteOnly | QIODevice::Append); }

    // One index line per finished job; a title's tabs and line ends would split it.
    void indexJob(qint64 length)
    {
        QFile index(fileDestinationIndexPath(file.fileName()));
        const QIODevice::OpenMode mode =
            jobStart == 0 ? QIODevice::WriteOnly | QIODevice::Truncate
                          : QIODevice::WriteOnly | QIODevice::Append;
        if (!index.open(mode))
            return;
        QByteArray clean = title;
        for (char &c : clean) {
            if (uchar(c) < 0x20)
                c = ' ';
        }
        index.write(QByteArray::number(jobStart) + '\t' + QByteArray::number(length) + '\t' +
                    clean + '\n');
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
        d->file.setFileName(path);
        if (path.isEmpty() || !d->openFile()) {
            d->error = d->file.errorString().toLocal8Bit();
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
        // Each finished document closes the file; the next one appends to it.
        if (!d->file.isOpen() && !d->openFile()) {
            d->error = d->file.errorString().toLocal8Bit();
            return false;
        }
        d->jobStart = d->file.size();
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
        if (d->file.write(Data, Count) != Count) {
            d->error = d->file.errorString().toLocal8Bit();
            d->writeFailed = true;
            return -1;
        }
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
        const bool ok = d->file.flush() && d->file.error() == QFileDevice::NoError;
        if (!ok) {
            d->error = d->file.errorString().toLocal8Bit();
            abortDocument();
            return false;
        }
        const qint64 length = d->file.size() - d->jobStart;
        d->file.close();
        d->indexJob(length);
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
        d->file.close();
        if (d->jobStart == 0)
            d->file.remove();
        else
            d->file.resize(d->jobStart);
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
    if (d->file.isOpen())
        d->file.close();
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
