#include "common/programSettings.h"

#include <QFile>
#include <QSettings>

#include <atomic>
#include <memory>

#include <sys/stat.h>

namespace
{

// Bumped by every write in this process, so that every thread's reader looks again at once
// (a rewrite within the file system's time granularity may keep size and time).
std::atomic<quint64> g_writes{0};
// Numbers the readings of every thread's reader, so that no two readings share one.
std::atomic<quint64> g_readings{0};

thread_local int t_scopes = 0;      // ProgramSettingsScopes open on this thread
thread_local bool t_looked = false; // the file was looked at since the outermost one opened

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp of(const QByteArray &path)
    {
        FileStamp stamp;
        struct stat info {
        };
        if (::stat(path.constData(), &info) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        return stamp;
    }

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct Reader {
    std::unique_ptr<QSettings> settings;
    QByteArray configHome; // the folder Qt was given when the object was made
    QByteArray path;
    FileStamp stamp;
    quint64 writes = 0;
    quint64 reading = 0;
};

} // namespace

const QSettings &programSettings(quint64 &Reading)
{
    // Each settings object looks at the file and its fallbacks when made (a dozen system
    // calls); one per thread, read again only when the file changed, costs one stat a read.
    thread_local Reader reader;
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    if (!reader.settings || reader.configHome != configHome) {
        reader.settings =
            std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                        QStringLiteral("loket"), QStringLiteral("loket"));
        reader.configHome = configHome;
        reader.path = QFile::encodeName(reader.settings->fileName());
        reader.stamp = FileStamp::of(reader.path);
        reader.writes = g_writes.load();
        reader.reading = ++g_readings;
        Reading = reader.reading;
        t_looked = t_scopes > 0;
        return *reader.settings;
    }
    const quint64 writes = g_writes.load();
    if (t_looked && writes == reader.writes) {
        Reading = reader.reading;
        return *reader.settings;
    }
    t_looked = t_scopes > 0;
    const FileStamp stamp = FileStamp::of(reader.path);
    if (!(stamp == reader.stamp) || writes != reader.writes) {
        // No pending changes here, so this only reads the file again.
        reader.settings->sync();
        reader.stamp = stamp;
        reader.writes = writes;
        reader.reading = ++g_readings;
    }
    Reading = reader.reading;
    return *reader.settings;
}

const QSettings &programSettings()
{
    quint64 reading = 0;
    return programSettings(reading);
}

void programSettingsWritten()
{
    g_writes.fetch_add(1);
}

ProgramSettingsScope::ProgramSettingsScope()
{
    if (t_scopes++ == 0)
        t_looked = false;
}

ProgramSettingsScope::~ProgramSettingsScope()
{
    if (--t_scopes == 0)
        t_looked = false;
}
