/*
 * Reads what identifies the machine: network hardware addresses, the user name, drive descriptions
 * and a file system's UUID. machineProbe() hands out the probe set by setMachineProbe(), or else a
 * cache in front of the reader of /sys. The cache asks its source once for the adapters, the user
 * and each drive number and then repeats the answer, so hardware changed while the program runs is
 * not noticed. readMachineAhead() fills that cache from a thread of its own, which is why the
 * cache locks and the probe pointer is atomic.
 */
#include "platform/uMachineProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::atomic<MachineProbe *> g_probe{nullptr};

// Gives at most MaxBytes. A file that cannot be opened reads as empty, so callers treat a missing
// attribute and an empty one alike.
QByteArray readSysText(const QString &Path, qint64 MaxBytes = 4096)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(MaxBytes);
}

// "aa:bb:cc:dd:ee:ff" to six bytes.
std::optional<QByteArray> parseHardwareAddress(const QByteArray &Text)
{
    const QList<QByteArray> parts = Text.trimmed().split(':');
    if (parts.size() != 6)
        return std::nullopt;
    QByteArray bytes;
    for (const QByteArray &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // The length test refuses short parts such as "a", which would convert without error.
        if (!ok || part.size() != 2)
            return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Entries of a /sys folder that have a "device" link: the physical ones.
QStringList physicalEntries(const QString &Folder)
{
    QStringList result;
    const QDir dir(Folder);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (QFileInfo::exists(dir.filePath(name + QStringLiteral("/device"))))
            result << name;
    }
    return result;
}

} // namespace

MachineProbe &machineProbe()
{
    // Every request carries the fingerprint; reading /sys for each costs milliseconds.
    static LinuxMachineProbe sysfs;
    // The cache keeps a reference to sysfs, so sysfs is declared first and is destroyed last.
    static CachedMachineProbe system(sysfs);
    MachineProbe *probe = g_probe.load();
    return probe ? *probe : system;
}

std::jthread readMachineAhead(int DriveCount)
{
    // A jthread joins when it is destroyed, so the caller has to keep the returned object;
    // dropping it at once would wait here for the whole reading.
    return std::jthread([DriveCount] {
        MachineProbe &probe = machineProbe();
        probe.adapters();
        probe.userName();
        probe.drives(DriveCount);
    });
}

void setMachineProbe(MachineProbe *Probe)
{
    // Only the pointer is kept. The probe must outlive its use, also by a thread from
    // readMachineAhead(), until null brings the system's probe back.
    g_probe.store(Probe);
}

bool systemMachineProbeInUse()
{
    return g_probe.load() == nullptr;
}

QByteArray rawDriveSerial(const QByteArray &Serial)
{
    // Swaps the two bytes of each pair, then writes the bytes as hex: "AB12" becomes "BA21" and
    // then "42413231". The last byte of an odd length stays in place.
    QByteArray swapped = Serial;
    for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    return swapped.toHex().toUpper();
}

LinuxMachineProbe::LinuxMachineProbe(const QString &Root) : m_root(Root)
{
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

QList<AdapterAddress> LinuxMachineProbe::adapters()
{
    const QString netFolder = m_root + QStringLiteral("sys/class/net/");
    struct Entry {
        int index;
        QString name;
    };
    std::vector<Entry> entries;
    for (const QString &name : physicalEntries(netFolder)) {
        bool ok = false;
        const int index =
            readSysText(netFolder + name + QStringLiteral("/ifindex")).trimmed().toInt(&ok);
        // An unreadable index sorts last; the stable sort then leaves such entries in name order.
        entries.push_back({ok ? index : INT_MAX, name});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.index < b.index; });
    QList<AdapterAddress> result;
    // An address that does not parse still takes its place in the list, as an empty optional, so
    // the later adapters keep their positions.
    for (const Entry &entry : entries)
        result.append({parseHardwareAddress(
            readSysText(netFolder + entry.name + QStringLiteral("/address")))});
    return result;
}

QByteArray LinuxMachineProbe::userName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r can return 0 and still find no entry, hence the test of the pointer. The name
    // points into buffer, so it is copied before buffer goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    return QByteArray(found->pw_name);
}

QList<std::optional<DriveDescriptor>> MachineProbe::drives(int Count)
{
    QList<std::optional<DriveDescriptor>> result;
    for (int n = 0; n < Count; ++n)
        result.append(drive(n));
    return result;
}

std::optional<DriveDescriptor> LinuxMachineProbe::drive(int Number)
{
    // The number is a position among the physical drives sorted by name: with nvme0n1, sda and
    // sdb, number 1 is sda.
    const QStringList names = physicalEntries(m_root + QStringLiteral("sys/block/"));
    if (Number < 0 || Number >= names.size())
        return std::nullopt;
    return readDrive(names.at(Number));
}

QList<std::optional<DriveDescriptor>> LinuxMachineProbe::drives(int Count)
{
    // Lists the folder once for all numbers, where the base class would list it again for each
    // drive. Numbers past the last drive get empty entries, so the result has Count entries.
    const QStringList names = physicalEntries(m_root + QStringLiteral("sys/block/"));
    QList<std::optional<DriveDescriptor>> result;
    for (int n = 0; n < Count; ++n)
        result.append(n < names.size() ? readDrive(names.at(n)) : std::nullopt);
    return result;
}

std::optional<DriveDescriptor> LinuxMachineProbe::readDrive(const QString &Name) const
{
    const QString device =
        m_root + QStringLiteral("sys/block/") + Name + QStringLiteral("/device/");
    if (!QFileInfo(device).isDir())
        return std::nullopt;
    DriveDescriptor result;
    result.VendorId = readSysText(device + QStringLiteral("vendor")).trimmed();
    result.ProductId = readSysText(device + QStringLiteral("model")).trimmed();
    result.ProductRevision = readSysText(device + QStringLiteral("rev")).trimmed();
    if (result.ProductRevision.isEmpty()) // NVMe names it so
        result.ProductRevision = readSysText(device + QStringLiteral("firmware_rev")).trimmed();
    QByteArray serial = readSysText(device + QStringLiteral("serial")).trimmed();
    if (serial.isEmpty()) {
        // SCSI unit serial number page: 4-byte header, then the serial.
        const QByteArray page = readSysText(device + QStringLiteral("vpd_pg80"));
        // Byte 3 of the header holds the serial's length: 8 takes bytes 4 to 11. The cast matters
        // for lengths above 127, since mid() takes a negative length as everything that is left.
        if (page.size() > 4)
            serial = page.mid(4, static_cast<unsigned char>(page.at(3))).trimmed();
    }
    result.SerialNumber = serial.isEmpty() ? QByteArray() : rawDriveSerial(serial);
    return result;
}

QByteArray LinuxMachineProbe::filesystemUuid(const QString &Folder)
{
    struct stat folderStat {
    };
    if (::stat(QFile::encodeName(Folder).constData(), &folderStat) != 0)
        return {};
    const QDir byUuid(m_root + QStringLiteral("dev/disk/by-uuid"));
    const QStringList names =
        byUuid.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        struct stat linkStat {
        };
        // stat() follows the link to the device node. The node's own number, st_rdev, is compared
        // with the device the folder lies on, st_dev; a folder on no listed block device gives an
        // empty text.
        if (::stat(QFile::encodeName(byUuid.filePath(name)).constData(), &linkStat) == 0 &&
            S_ISBLK(linkStat.st_mode) && linkStat.st_rdev == folderStat.st_dev)
            return name.toLatin1();
    }
    return {};
}

CachedMachineProbe::CachedMachineProbe(MachineProbe &Source) : m_source(Source) {}

QList<AdapterAddress> CachedMachineProbe::adapters()
{
    // The lock is held while the source reads, so a caller that comes during the reading ahead
    // waits for its result instead of reading again.
    const QMutexLocker locker(&m_lock);
    if (!m_adapters)
        m_adapters = m_source.adapters();
    return *m_adapters;
}

QByteArray CachedMachineProbe::userName()
{
    const QMutexLocker locker(&m_lock);
    if (!m_user)
        m_user = m_source.userName();
    return *m_user;
}

std::optional<DriveDescriptor> CachedMachineProbe::drive(int Number)
{
    const QMutexLocker locker(&m_lock);
    auto it = m_drives.find(Number);
    // An empty answer is stored as well, so a number without a drive is not looked up twice.
    if (it == m_drives.end())
        it = m_drives.insert(Number, m_source.drive(Number));
    return *it;
}

QList<std::optional<DriveDescriptor>> CachedMachineProbe::drives(int Count)
{
    const QMutexLocker locker(&m_lock);
    bool missing = false;
    for (int n = 0; n < Count && !missing; ++n)
        missing = !m_drives.contains(n);
    // One missing number has the source read all Count drives in one go. With only drive 0 known
    // and Count 3, drives 1 and 2 are added and drive 0 keeps its earlier answer.
    if (missing) {
        const QList<std::optional<DriveDescriptor>> read = m_source.drives(Count);
        for (int n = 0; n < read.size(); ++n) {
            if (!m_drives.contains(n))
                m_drives.insert(n, read.at(n));
        }
    }
    QList<std::optional<DriveDescriptor>> result;
    // A number the source left out gives an empty optional.
    for (int n = 0; n < Count; ++n)
        result.append(m_drives.value(n));
    return result;
}

QByteArray CachedMachineProbe::filesystemUuid(const QString &Folder)
{
    // Passed straight on without the lock, as nothing is stored for it.
    return m_source.filesystemUuid(Folder);
}
