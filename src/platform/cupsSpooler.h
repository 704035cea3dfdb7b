// The spooler's raw printing on this platform: CUPS jobs in the raw format, so the bytes reach
// the printer unchanged. A destination named "file:PATH" is no queue: its jobs append their bytes
// to PATH and a line "offset TAB length TAB title" to the job index PATH.jobs, so a session's
// every receipt stays and can be split again (tests and the demo print that way).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct SpoolerDestination {
    QByteArray name;
    QByteArray makeAndModel;
    bool isDefault = false;
};

// True for "file:PATH" destinations.
bool isFileDestination(const QByteArray &Destination);
// The job index beside a "file:" destination's file.
QString fileDestinationIndexPath(const QString &FilePath);

// The queues of the CUPS server (CUPS_SERVER, else the client configuration); empty when there
// are none or the server cannot be reached.
QList<SpoolerDestination> spoolerDestinations();

// The default destination: $LPDEST when set, else $PRINTER unless it is "lp" (either may be
// "file:PATH"), else the server's; empty when there is none.
QByteArray defaultSpoolerDestination();

// One raw job on one destination: open, startDocument, write..., finishDocument, close.
// Destroying it with a document started abandons the job (nothing is printed).
class RawSpoolerJob
{
public:
    RawSpoolerJob();
    ~RawSpoolerJob();
    RawSpoolerJob(const RawSpoolerJob &) = delete;
    RawSpoolerJob &operator=(const RawSpoolerJob &) = delete;

    // The destination is known to the server and the server answers; for "file:PATH" the file
    // could be opened for appending (made when missing).
    bool open(const QByteArray &Destination);
    // Creates the job named Title and starts its one raw document.
    bool startDocument(const QByteArray &Title);
    // Count bytes on their way; -1 when they could not be sent. After a failed write the
    // document cannot finish.
    qint64 write(const char *Data, qint64 Count);
    // Hands the complete document over; false when the server or the file refused it, and then
    // the job is abandoned.
    bool finishDocument();
    // Cancels a started job; a "file:" job's bytes are cut off again (a file it made is removed).
    void abortDocument();
    void close();

    bool isOpen() const;
    bool inDocument() const;
    // Why the last step failed, for logs.
    QByteArray errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
