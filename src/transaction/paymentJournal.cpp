#include "transaction/paymentJournal.h"

#include "common/uScrambler.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace
{

constexpr char Prefix[] = "payment_journal_";
const QString OpenSuffix = QStringLiteral(".open");
const QString ClosedSuffix = QStringLiteral(".log");
constexpr int StampLength = 23; // "yyyy-MM-dd hh:mm:ss:zzz"
// A live journal is laid out ahead in zeros, so that a sync of its lines has no new size or
// blocks to record; they are cut off again once it is finished.
constexpr qint64 ReserveBytes = 64 * 1024;

// Journals this process writes now; they are not "left open".
QMutex liveLock;
QSet<QString> livePaths;

#ifndef Q_OS_WIN
// Cuts the zeros off finished journals on a thread of its own. A cut costs as much as a disk
// sync when the disk is busy, and nothing needs it soon: readers skip the zeros, and a cut lost
// to a crash leaves nothing else behind. Each journal is cut through a descriptor of its own
// file, so a file put in its place since is never touched.
class ZeroCutter
{
public:
    ~ZeroCutter()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
            m_held = false;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void cut(int Fd, qint64 End)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back({Fd, End});
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [this] { return m_held || (m_queue.empty() && !m_busy); });
    }

    void hold(bool Held)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_held = Held;
        }
        m_wake.notify_all();
    }

private:
    struct Cut {
        int fd;
        qint64 end;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || (!m_held && !m_queue.empty()); });
            if (m_queue.empty())
                return;
            const Cut next = m_queue.front();
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            ::ftruncate(next.fd, off_t(next.end));
            ::close(next.fd);
            lock.lock();
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Cut> m_queue;
    bool m_busy = false;
    bool m_held = false;
    bool m_stop = false;
    std::thread m_thread; // started with the first cut
};

ZeroCutter &zeroCutter()
{
    static ZeroCutter cutter;
    return cutter;
}
#endif

QByteArray stateName(UnitState State)
{
    switch (State) {
    case UnitState::NotSent: return "NOT_SENT";
    case UnitState::Sent: return "SENT";
    case UnitState::Paid: return "PAID";
    case UnitState::Refused: return "REFUSED";
    case UnitState::Unknown: return "UNKNOWN";
    }
    return "UNKNOWN";
}

std::optional<UnitState> stateOf(const QByteArray &Name)
{
    for (UnitState s : {UnitState::NotSent, UnitState::Sent, UnitState::Paid, UnitState::Refused,
                        UnitState::Unknown}) {
        if (stateName(s) == Name)
            return s;
    }
    return std::nullopt;
}

qint64 number(const QByteArray &Text, bool *Ok)
{
    return Text.toLongLong(Ok);
}

// Forces what was written to the disk: a crash of the machine must not lose it either. Inside
// the reserved zeros the data alone has to go (the size stays).
bool syncToDisk(QFile &File)
{
    if (!File.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(File.handle()) == 0;
#else
    return ::fdatasync(File.handle()) == 0;
#endif
}

// Zeros from From to At (further than the file's end), where the file stands unmoved: its next
// line goes where the lines end.
bool writeZeros(QFile &File, qint64 From, qint64 At)
{
    static const QByteArray zeros(ReserveBytes, '\0');
#ifndef Q_OS_WIN
    // Past every line, buffered or not, so the order of the writes does not matter.
    for (qint64 at = From; at < At;) {
        const ssize_t n = ::pwrite(File.handle(), zeros.constData(),
                                   size_t(std::min<qint64>(At - at, zeros.size())), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
#else
    const qint64 back = File.pos();
    if (!File.seek(From))
        return false;
    while (File.pos() < At) {
        const qint64 n = std::min<qint64>(At - File.pos(), zeros.size());
        if (File.write(zeros.constData(), n) != n)
            return false;
    }
    return File.seek(back);
#endif
}

// Where a journal's lines end: before the zeros a live (or crashed) one still holds.
qint64 contentEnd(const QByteArray &Bytes)
{
    qsizetype end = Bytes.size();
    while (end > 0 && Bytes.at(end - 1) == '\0')
        --end;
    return end;
}

void rename(const QString &OpenPath)
{
    QString closed = OpenPath;
    closed.chop(OpenSuffix.size());
    QFile::rename(OpenPath, closed + ClosedSuffix);
}

QByteArray readAll(const QString &Path)
{
#ifndef Q_OS_WIN
    // Every ask of the day reads journals: an open, the reads and a close, where QFile's open
    // also looks at the file three times.
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(ReserveBytes + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += n;
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
    }
    ::close(fd);
    bytes.truncate(size);
    return bytes;
#else
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
#endif
}

bool holds(const JournalUnit &Unit)
{
    const UnitState s = Unit.result.state;
    return s == UnitState::Paid || s == UnitState::Sent || s == UnitState::Unknown;
}

// The units that were sent: those that hold, and the refused, whose known failure ends the
// hold of an earlier unknown one (a status check's outcome).
QList<JournalUnit> heldUnits(const QByteArray &Bytes)
{
    QList<JournalUnit> held;
    for (const JournalUnit &unit : parseJournal(Bytes).units) {
        if (unit.result.state != UnitState::NotSent)
            held.append(unit);
    }
    return held;
}

// The names in Folder that start with Prefix, in name order. The month folder holds every
// journal and log of the month: a name is compared as bytes before it is made a string.
QStringList namesStartingWith(const QString &Folder, const QString &Prefix)
{
#ifndef Q_OS_WIN
    if (DIR *dir = ::opendir(QFile::encodeName(Folder).constData())) {
        const QByteArray prefix = QFile::encodeName(Prefix);
        QStringList names;
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
                names.append(QFile::decodeName(entry->d_name));
            errno = 0;
        }
        const bool complete = errno == 0;
        ::closedir(dir);
        if (complete) {
            std::sort(names.begin(), names.end());
            return names;
        }
    }
    // A listing cut short could leave a journal out: Qt's own lists it again.
#endif
    return QDir(Folder).entryList({Prefix + u'*'}, QDir::Files, QDir::Name);
}

// What tells one file from another put in its place: its size, time and (where there is one)
// its file number.
struct FileStamp {
    qint64 size = -1;
    qint64 modified = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &Path)
{
#ifndef Q_OS_WIN
    struct stat st;
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            quint64(st.st_ino)};
#else
    const QFileInfo file(Path);
    if (!file.exists())
        return {};
    return {file.size(), file.lastModified().toMSecsSinceEpoch(), 0};
#endif
}

// A finished journal is never written again, so what it holds is read once; its stamp still
// guards against another file put in its place. A journal still open is read every time: its
// new lines go into the zeros laid out ahead, so neither its size nor its time shows them.
struct DayJournal {
    QString name;
    bool finished = false; // a ".log"
    bool open = false;     // a ".open"
    bool known = false;    // finished and read whole: its stamp and units are kept
    FileStamp stamp;
    QList<JournalUnit> held;
};

DayJournal journalNamed(const QString &Name)
{
    DayJournal journal;
    journal.name = Name;
    journal.finished = Name.endsWith(ClosedSuffix);
    journal.open = Name.endsWith(OpenSuffix);
    return journal;
}

// The journals of the day asked for last, in name order, as its month folder was last listed
// and kept up to date from the folder's events since, with what was read of each: an ask costs
// the journals that changed, not every journal of the day. One ask at a time: the folder's
// changes are taken once, by the ask that reads them.
struct DayJournals {
    QString root;
    QDate day;
    QString folder;
    QString prefix;
    bool listed = false;
    QList<DayJournal> journals;
};
QMutex dayLock;
DayJournals today; // under dayLock

#ifndef Q_OS_WIN
// Tells which names in a month folder changed since it last looked, so that a finished journal
// nothing touched since it was read is not looked at again, and the folder is not listed again
// while no name came or went: one read of the folder's events in place of a listing of the
// month and a stat for each journal of the day. Under dayLock.
class FolderWatch
{
public:
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // The names in Folder that changed. False when what changed cannot be told (the first
    // look at Folder, lost events, the folder itself moved or removed): every journal is looked
    // at again then. Entries: the names among Changed that were made, removed or moved.
    bool changes(const QString &Folder, QSet<QString> &Changed, QSet<QString> &Entries)
    {
        if (m_fd < 0) {
            m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (m_fd < 0)
                return false;
        }
        if (m_wd >= 0 && Folder == m_folder && drain(Changed, Entries))
            return true;
        watch(Folder);
        return false;
    }

private:
    void watch(const QString &Folder)
    {
        if (m_wd >= 0)
            ::inotify_rm_watch(m_fd, m_wd);
        m_wd = -1;
        // The events of a folder watched before are of no use: the next look starts from here.
        QSet<QString> ignored, ignoredEntries;
        drain(ignored, ignoredEntries);
        m_folder = Folder;
        m_wd = ::inotify_add_watch(m_fd, QFile::encodeName(Folder).constData(),
                                   IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                       IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }

    // False when the events no longer tell every change of the folder.
    bool drain(QSet<QString> &Changed, QSet<QString> &Entries)
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK;
            if (n == 0)
                return false;
            bool whole = true;
            const char *lastWritten = nullptr; // the name of the last change to a file's bytes
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    whole = false;
                } else if (event->wd != m_wd) {
                    continue; // a folder watched before
                } else if (event->mask &
                           (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    whole = false;
                } else if (event->len > 0 &&
                           std::strncmp(event->name, Prefix, sizeof Prefix - 1) == 0) {
                    // Only journals matter, not the logs beside them, which change at every
                    // line; a live journal's lines come as a row of the same event.
                    const bool entry =
                        event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
                    if (!entry && lastWritten && std::strcmp(lastWritten, event->name) == 0)
                        continue;
                    lastWritten = entry ? nullptr : event->name;
                    const QString name = QFile::decodeName(event->name);
                    if (entry)
                        Entries.insert(name);
                    Changed.insert(name);
                }
            }
            if (!whole) {
                if (m_wd >= 0)
                    ::inotify_rm_watch(m_fd, m_wd);
                m_wd = -1;
                return false;
            }
            // A read that left room for the longest event took every event there was.
            if (size_t(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer)
                return true;
        }
    }

    int m_fd = -1;
    int m_wd = -1;
    QString m_folder;
};

FolderWatch folderWatch;

bool entryExists(const QString &Path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0;
}
#endif

// What Journal (its file at Path) holds now. Unchanged: nothing happened to the file since
// it was last read.
void readHeld(DayJournal &Journal, const QString &Path, bool Unchanged)
{
    if (!Journal.finished) {
        Journal.held = heldUnits(readAll(Path));
        return;
    }
    if (Unchanged && Journal.known)
        return;
    const FileStamp stamp = stampOf(Path);
    if (stamp.size >= 0 && Journal.known && Journal.stamp == stamp)
        return;
    const QByteArray bytes = readAll(Path);
    Journal.held = heldUnits(bytes);
    // A read that came short is not kept: the next one may see what this one missed.
    Journal.known = stamp.size >= 0 && bytes.size() == stamp.size;
    Journal.stamp = stamp;
}

} // namespace

JournalRun parseJournal(const QByteArray &Bytes)
{
    JournalRun run;
    bool header = false;
    for (QByteArray line : Bytes.left(contentEnd(Bytes)).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() <= StampLength + 1 || line.at(StampLength) != ' ')
            continue;
        const QByteArray text = DecodeFixedKey(line.mid(StampLength + 1));
        if (text == ScramblerFailure)
            continue;
        QByteArrayList fields = text.split('\t');
        for (QByteArray &f : fields)
            f = QByteArray::fromPercentEncoding(f);
        const QByteArray kind = fields.takeFirst();
        bool ok = true;
        if (kind == "RUN" && fields.size() == 5 && !header) {
            const qint64 cash = number(fields[4], &ok);
            if (!ok)
                continue;
            header = true;
            run.cashier = fields[0];
            run.point = fields[1];
            run.terminal = fields[2];
            run.started = QDateTime::fromString(QString::fromLatin1(fields[3]), Qt::ISODateWithMs);
            run.cash = cash;
        } else if (kind == "UNIT" && (fields.size() == 4 || fields.size() == 5) && header) {
            bool amountOk = true;
            const int n = int(number(fields[0], &ok));
            const qint64 amount = number(fields[3], &amountOk);
            if (!ok || !amountOk)
                continue;
            run.units.append(JournalUnit{n, {fields[1], fields[2]}, amount, {}, fields.value(4)});
        } else if (kind == "STATE" && fields.size() == 8 && header) {
            const int n = int(number(fields[0], &ok));
            const std::optional<UnitState> state = stateOf(fields[1]);
            bool kOk = true, nOk = true;
            const int k = int(number(fields[6], &kOk));
            const int sheets = int(number(fields[7], &nOk));
            if (!ok || !state || !kOk || !nOk)
                continue;
            for (JournalUnit &unit : run.units) {
                if (unit.number == n) {
                    unit.result = UnitResult{*state, fields[2], fields[3], fields[4],
                                             fields[5] == "1", k, sheets};
                    break;
                }
            }
        } else if (kind == "CLOSE" && header) {
            run.closed = true;
        }
    }
    return run;
}

PaymentJournal::PaymentJournal(QString Root, Clock Now) : m_root(std::move(Root)), m_now(std::move(Now))
{
}

PaymentJournal::~PaymentJournal()
{
    finish();
}

QString PaymentJournal::monthFolder(const QString &Root, const QDate &Day)
{
    QString root = Root;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + Day.toString(QStringLiteral("yyyyMM"));
}

bool PaymentJournal::begin(const QByteArray &Cashier, const QByteArray &Point,
                           const QByteArray &Terminal, qint64 Cash, const QList<PaymentUnit> &Units,
                           Opening Sync)
{
    finish();
    const QDateTime now = m_now();
    const QString folder = monthFolder(m_root, now.date());
    const QString base = folder + u'/' + QLatin1String(Prefix) +
                         now.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"));
    auto file = std::make_unique<QFile>();
    // The month folder is there but for the first run of a month: it is looked for when a name
    // cannot be opened.
    bool folderLooked = false;
    for (int n = 0; n < 1000 && !file->isOpen(); ++n) {
        const QString name = base + (n ? u'_' + QString::number(n) : QString());
        // A finished run of the same instant (a clock set back) keeps its name: the rename at
        // the close never replaces a file.
        if (QFileInfo::exists(name + ClosedSuffix))
            continue;
        file->setFileName(name + OpenSuffix);
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly) && !folderLooked) {
            folderLooked = true;
            if (!QFileInfo::exists(folder)) {
                if (!QDir().mkpath(folder))
                    return false;
                --n;
            }
        }
    }
    if (!file->isOpen())
        return false;
    m_path = file->fileName();
    m_file = std::move(file);
    m_end = 0;
    m_reserved = 0;
    {
        QMutexLocker locker(&liveLock);
        livePaths.insert(m_path);
    }

    bool ok = writeLine({"RUN", Cashier, Point, Terminal,
                         now.toString(Qt::ISODateWithMs).toLatin1(), QByteArray::number(Cash)});
    for (const PaymentUnit &unit : Units) {
        ok = ok && writeLine({"UNIT", QByteArray::number(unit.number), unit.key.product,
                              unit.key.customerId, QByteArray::number(unit.amount),
                              unit.customerName.trimmed()});
    }
    ok = ok && (Sync == Opening::Synced ? syncToDisk(*m_file) : m_file->flush());
    if (!ok)
        finish();
    return ok;
}

bool PaymentJournal::record(int Number, const UnitResult &Result)
{
    if (!m_file)
        return false;
    return writeLine({"STATE", QByteArray::number(Number), stateName(Result.state), Result.reference,
                      Result.code, Result.text, Result.receiptPrinted ? "1" : "0",
                      QByteArray::number(Result.sheetsPrinted), QByteArray::number(Result.sheets)}) &&
           // A disk sync costs milliseconds: only a payment about to leave waits for one. The
           // next one (or the close) takes the lines written meanwhile along.
           (Result.state == UnitState::Sent ? syncToDisk(*m_file) : m_file->flush());
}

void PaymentJournal::finish()
{
    if (!m_file)
        return;
    // The close goes to the disk inside the zeros, so its sync has no new size to record; the
    // zeros are cut off afterwards.
    const bool closed = writeLine({"CLOSE", "FINISHED"}) && m_file->flush();
#ifdef Q_OS_WIN
    if (closed && m_file->resize(m_end))
        syncToDisk(*m_file);
#else
    int cut = -1;
    if (closed && syncToDisk(*m_file))
        cut = ::fcntl(m_file->handle(), F_DUPFD_CLOEXEC, 0);
#endif
    m_file->close();
    m_file.reset();
    rename(m_path);
#ifndef Q_OS_WIN
    if (cut >= 0)
        zeroCutter().cut(cut, m_end);
#endif
    QMutexLocker locker(&liveLock);
    livePaths.remove(m_path);
}

void PaymentJournal::waitForCuts()
{
#ifndef Q_OS_WIN
    zeroCutter().wait();
#endif
}

void PaymentJournal::holdCutsForTest(bool Held)
{
#ifndef Q_OS_WIN
    zeroCutter().hold(Held);
#else
    Q_UNUSED(Held);
#endif
}

namespace
{

// "yyyy-MM-dd hh:mm:ss:zzz" as QDateTime::toString writes it, by hand: a run writes several
// lines a payment.
void appendStamp(QByteArray &Line, const QDateTime &Stamp)
{
    if (!Stamp.isValid())
        return;
    const QDate date = Stamp.date();
    const QTime time = Stamp.time();
    AppendStamp(Line, date.year(), date.month(), date.day(), time.hour(), time.minute(),
                time.second(), time.msec());
}

} // namespace

QByteArray journalLine(const QByteArrayList &Fields, const QDateTime &Stamp)
{
    // Percent-encoded as QByteArray::toPercentEncoding does (every byte but the unreserved
    // ones, in upper-case digits) and joined, straight into one buffer: a list of encoded
    // copies and their join were most of a line's own cost.
    static constexpr char Hex[] = "0123456789ABCDEF";
    qsizetype most = Fields.size();
    for (const QByteArray &f : Fields)
        most += f.size() * 3;
    QByteArray text(most, Qt::Uninitialized);
    char *out = text.data();
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            *out++ = '\t';
        for (const char c : Fields.at(i)) {
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                b == '-' || b == '.' || b == '_' || b == '~') {
                *out++ = c;
            } else {
                *out++ = '%';
                *out++ = Hex[b >> 4];
                *out++ = Hex[b & 0xF];
            }
        }
    }
    text.truncate(out - text.constData());
    const QByteArray code = EncodeFixedKey(text, 1);
    QByteArray line;
    line.reserve(StampLength + 1 + code.size() + 2);
    appendStamp(line, Stamp);
    line += ' ';
    line += code;
    line += "\r\n";
    return line;
}

bool PaymentJournal::writeLine(const QByteArrayList &Fields)
{
    const QByteArray line = journalLine(Fields, m_now());
    if (m_end + line.size() > m_reserved) {
        const qint64 reserve = (m_end + line.size() + ReserveBytes) / ReserveBytes * ReserveBytes;
        if (!writeZeros(*m_file, m_reserved, reserve))
            return false;
        m_reserved = reserve;
    }
    // Mostly the file stands where the lines end already, and a seek is a system call.
    if ((m_file->pos() != m_end && !m_file->seek(m_end)) || m_file->write(line) != line.size())
        return false;
    m_end += line.size();
    return true;
}

QList<JournalRun> PaymentJournal::leftOpen(const QString &Root)
{
    QList<JournalRun> runs;
    QDir root(Root);
    const QStringList months =
        root.entryList({QStringLiteral("??????")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &month : months) {
        QDir folder(root.filePath(month));
        const QStringList files = folder.entryList(
            {QLatin1String(Prefix) + u'*' + OpenSuffix}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            const QString path = folder.filePath(name);
            {
                QMutexLocker locker(&liveLock);
                if (livePaths.contains(path))
                    continue;
            }
            JournalRun run = parseJournal(readAll(path));
            run.path = path;
            if (run.closed || run.units.isEmpty()) {
                // Closed but not renamed, or cut before it named a unit: nothing to report.
                rename(path);
                continue;
            }
            runs.append(run);
        }
    }
    return runs;
}

void PaymentJournal::closeLeftOpen(const JournalRun &Run, const QDateTime &Now)
{
    if (!Run.path.endsWith(OpenSuffix))
        return;
    QFile file(Run.path);
    if (file.open(QIODevice::ReadWrite)) {
        // A crash leaves the reserved zeros behind the last line: the close goes after the line.
        const QByteArray line = journalLine({"CLOSE", "REPORTED"}, Now);
        const qint64 end = contentEnd(file.readAll());
        if (file.resize(end) && file.seek(end) && file.write(line) == line.size())
            syncToDisk(file);
        file.close();
    }
    rename(Run.path);
}

QList<JournalUnit> PaymentJournal::dayUnits(const QString &Root, const QDate &Day,
                                            const std::optional<PaymentUnitKey> &Key,
                                            const QString &Skip)
{
    QList<JournalUnit> units = daySentUnits(Root, Day, Key, Skip);
    units.removeIf([](const JournalUnit &Unit) { return !holds(Unit); });
    return units;
}

QList<JournalUnit> PaymentJournal::daySentUnits(const QString &Root, const QDate &Day,
                                                const std::optional<PaymentUnitKey> &Key,
                                                const QString &Skip)
{
    QList<JournalUnit> units;
    QMutexLocker locker(&dayLock);
    if (today.root != Root || today.day != Day) {
        today.root = Root;
        today.day = Day;
        today.folder = QDir(monthFolder(Root, Day)).path();
        today.prefix = QLatin1String(Prefix) + Day.toString(QStringLiteral("yyyyMMdd"));
        today.listed = false;
    }
    const QString &folder = today.folder;
    // The folder's changes are taken before it is listed: whatever changes after is in the
    // next look.
    QSet<QString> changed, entries;
#ifndef Q_OS_WIN
    const bool watched = folderWatch.changes(folder, changed, entries);
#else
    const bool watched = false;
#endif
    QList<DayJournal> &journals = today.journals;
    const auto byName = [](const DayJournal &Journal, const QString &Name) {
        return Journal.name < Name;
    };
    if (watched && today.listed) {
#ifndef Q_OS_WIN
        // Only the names that came, went or moved since the last look are looked at.
        for (const QString &name : std::as_const(entries)) {
            if (!name.startsWith(today.prefix))
                continue;
            const auto at = std::lower_bound(journals.begin(), journals.end(), name, byName);
            const bool listed = at != journals.end() && at->name == name;
            const bool there = entryExists(folder + u'/' + name);
            if (there && !listed)
                journals.insert(at, journalNamed(name));
            else if (!there && listed)
                journals.erase(at);
        }
#endif
    } else {
        // What was read of a journal listed before is kept; its stamp tells whether it still
        // holds it.
        QList<DayJournal> listed;
        auto before = journals.begin();
        for (const QString &name : namesStartingWith(folder, today.prefix)) {
            before = std::lower_bound(before, journals.end(), name, byName);
            if (before != journals.end() && before->name == name)
                listed.append(std::move(*before++));
            else
                listed.append(journalNamed(name));
        }
        journals = std::move(listed);
        today.listed = true;
    }
    const QString skip = Skip.size() > folder.size() && Skip.startsWith(folder) &&
                                 Skip.at(folder.size()) == u'/'
                             ? Skip.mid(folder.size() + 1)
                             : QString();
    for (DayJournal &journal : journals) {
        if ((!journal.finished && !journal.open) || (!skip.isEmpty() && journal.name == skip))
            continue;
        const bool unchanged = watched && !changed.contains(journal.name);
        if (!(journal.known && unchanged))
            readHeld(journal, folder + u'/' + journal.name, unchanged);
        for (const JournalUnit &unit : std::as_const(journal.held)) {
            if (!Key || unit.key == *Key)
                units.append(unit);
        }
    }
    return units;
}

std::optional<JournalUnit> PaymentJournal::heldToday(const QString &Root, const QDate &Day,
                                                     const PaymentUnitKey &Key, SameDayRule Rule,
                                                     const QString &Skip)
{
    if (Rule == SameDayRule::Always || Key.customerId.isEmpty())
        return std::nullopt;
    if (Rule == SameDayRule::AfterKnown) {
        // Only the latest counts: an earlier purchase that was paid, or one whose outcome a
        // later check found, is no reason to wait.
        const QList<JournalUnit> sent = daySentUnits(Root, Day, Key, Skip);
        if (sent.isEmpty() || !holds(sent.last()) || sent.last().result.state == UnitState::Paid)
            return std::nullopt;
        return sent.last();
    }
    const QList<JournalUnit> units = dayUnits(Root, Day, Key, Skip);
    if (units.isEmpty())
        return std::nullopt;
    // A paid one outweighs an unknown one: it is what the cashier checks against.
    for (const JournalUnit &unit : units) {
        if (unit.result.state == UnitState::Paid)
            return unit;
    }
    return units.last();
}

std::optional<JournalUnit> PaymentJournal::heldToday(const PaymentUnitKey &Key,
                                                     SameDayRule Rule) const
{
    return heldToday(m_root, m_now().date(), Key, Rule, m_path);
}

QByteArray heldTodayText(const JournalUnit &Unit)
{
    const QByteArray amount = "Rp. " + GroupThousands(QByteArray::number(Unit.amount));
    const QByteArray what =
        Unit.result.state == UnitState::Paid
            ? "SUDAH LUNAS HARI INI (" + amount + ", REF " + Unit.result.reference + ")"
            : "HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM DIKETAHUI (" + amount + ")";
    return "PEMBAYARAN ID PELANGGAN " + Unit.key.customerId + " " + what +
           ".\r\nPEMBAYARAN TIDAK DIKIRIM: CEK PELUNASAN DAHULU SEBELUM MEMBAYAR LAGI !";
}

std::optional<JournalUnit> PaymentJournal::unknownToday(const QString &Root, const QDate &Day,
                                                        const QByteArray &Customer,
                                                        const QByteArrayList &Products)
{
    const QList<JournalUnit> sent = daySentUnits(Root, Day);
    // The latest payment of each product decides: a later known one ends the question.
    QSet<QByteArray> decided;
    for (auto unit = sent.crbegin(); unit != sent.crend(); ++unit) {
        if (unit->key.customerId != Customer ||
            (!Products.isEmpty() && !Products.contains(unit->key.product)) ||
            decided.contains(unit->key.product))
            continue;
        decided.insert(unit->key.product);
        const UnitState s = unit->result.state;
        if (s == UnitState::Sent || s == UnitState::Unknown)
            return *unit;
    }
    return std::nullopt;
}

bool PaymentJournal::settle(const JournalUnit &Unit, const UnitResult &Known,
                            const QByteArray &Cashier, const QByteArray &Point,
                            const QByteArray &Terminal)
{
    if (Known.state != UnitState::Paid && Known.state != UnitState::Refused)
        return false;
    PaymentUnit unit;
    unit.number = 1;
    unit.key = Unit.key;
    unit.customerName = Unit.name;
    unit.amount = Unit.amount;
    if (!begin(Cashier, Point, Terminal, 0, {unit}) || !record(1, Known))
        return false;
    finish();
    return true;
}
