// What the terminal fingerprint and identity read from the machine, behind one interface so that
// tests run against fixed machines. The default probe reads Linux's /sys and the user database.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>
#include <thread>

// One network adapter: its 6-byte hardware address, or nothing when it could not be read.
struct AdapterAddress {
    std::optional<QByteArray> Address;
};

// One physical drive's descriptor texts. SerialNumber is in the descriptor's raw form: hex
// digits of the serial with every two neighbouring characters swapped (DecodeDriveSerial
// reverses it).
struct DriveDescriptor {
    QByteArray VendorId;
    QByteArray ProductId;
    QByteArray ProductRevision;
    QByteArray SerialNumber;
};

class MachineProbe
{
public:
    virtual ~MachineProbe() = default;

    // The physical network interfaces (those with a device link) in interface-index order.
    virtual QList<AdapterAddress> adapters() = 0;

    // The user's login name, without any terminator; empty when it cannot be read.
    virtual QByteArray userName() = 0;

    // Physical drive Number (0 based, drives in name order); nothing when there is no such
    // drive or it cannot be read.
    virtual std::optional<DriveDescriptor> drive(int Number) = 0;

    // Drives 0 to Count - 1, as drive() gives each, from one reading of the machine's list.
    virtual QList<std::optional<DriveDescriptor>> drives(int Count);

    // The UUID text of the filesystem that holds Folder; empty when unknown.
    virtual QByteArray filesystemUuid(const QString &Folder) = 0;
};

// The probe in use: the one set by setMachineProbe, else the system's, which reads the machine
// once per run and keeps what it read (adapters, user, drives) until the end.
MachineProbe &machineProbe();

// Has the system probe read the adapters, the user and drives 0 to DriveCount - 1 on a thread of
// its own while the program starts; whoever asks meanwhile waits for that reading. The caller
// must have asked QThread::currentThread() first, or Qt may take this thread for its main one.
std::jthread readMachineAhead(int DriveCount);

// Installs Probe (not owned; nullptr restores the system probe).
void setMachineProbe(MachineProbe *Probe);

// The probe in use is the system's, whose answers stay what they first were until the end.
bool systemMachineProbeInUse();

// The raw descriptor form of a plain serial text (see DriveDescriptor::SerialNumber).
QByteArray rawDriveSerial(const QByteArray &Serial);

// The system probe reading /sys/class/net, /sys/block and /dev/disk/by-uuid under Root
// (default "/"), for tests on a fake tree.
class LinuxMachineProbe : public MachineProbe
{
public:
    explicit LinuxMachineProbe(const QString &Root = QStringLiteral("/"));

    QList<AdapterAddress> adapters() override;
    QByteArray userName() override;
    std::optional<DriveDescriptor> drive(int Number) override;
    QList<std::optional<DriveDescriptor>> drives(int Count) override;
    QByteArray filesystemUuid(const QString &Folder) override;

private:
    std::optional<DriveDescriptor> readDrive(const QString &Name) const;

    QString m_root;
};

// Asks Source once per adapter list, user and drive number and answers from then on with what it
// gave; filesystem UUIDs are passed through (they depend on the folder asked for).
class CachedMachineProbe : public MachineProbe
{
public:
    explicit CachedMachineProbe(MachineProbe &Source);

    QList<AdapterAddress> adapters() override;
    QByteArray userName() override;
    std::optional<DriveDescriptor> drive(int Number) override;
    QList<std::optional<DriveDescriptor>> drives(int Count) override;
    QByteArray filesystemUuid(const QString &Folder) override;

private:
    MachineProbe &m_source;
    QMutex m_lock;
    std::optional<QList<AdapterAddress>> m_adapters;
    std::optional<QByteArray> m_user;
    QMap<int, std::optional<DriveDescriptor>> m_drives;
};
