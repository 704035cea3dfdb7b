/*
 * Checks what LinuxMachineProbe reads from a small /sys tree in a temporary folder, and how
 * CachedMachineProbe holds on to what its source once gave. initTestCase() writes the shared tree
 * once and the tests using it only read it, so they do not depend on each other's order. The
 * caching tests keep away from that tree: one counts the calls reaching an in-memory source, the
 * other edits files in a folder of its own. Drive serials are compared in the form
 * rawDriveSerial() makes, which has its own table of examples.
 */
#include "platform/uMachineProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Creates the missing parent folders and replaces any earlier content. The file is closed on
// return, so a probe can read it at once. A failed open marks the running test as failed but
// leaves only this helper, not the calling test.
void writeFile(const QString &Path, const QByteArray &Content)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Content);
}

} // namespace

// The system probe against a fake /sys tree.
class TestMachineProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString path(const QString &Relative) const { return m_root.filePath(Relative); }

    // Only a physical interface gets a "device" link, as in the real /sys. The probe is expected
    // to tell adapters from virtual interfaces such as lo and docker0 by it.
    void addInterface(const QString &Name, int Index, const QByteArray &Address, bool Physical)
    {
        const QString base = QStringLiteral("sys/class/net/") + Name;
        writeFile(path(base + "/ifindex"), QByteArray::number(Index) + '\n');
        writeFile(path(base + "/address"), Address + '\n');
        if (Physical) {
            // The link's target is created first, because an existence check through a dangling
            // link answers false.
            QDir().mkpath(path(QStringLiteral("sys/devices/pci/") + Name));
            QFile::link(path(QStringLiteral("sys/devices/pci/") + Name), path(base + "/device"));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // The indexes differ from both the writing order and the text order: eth1 (3) is written
        // before eth0 (2), and 12 would come before 2 if compared as text. Upper-case hex digits
        // and an unreadable address are included on purpose.
        addInterface("lo", 1, "00:00:00:00:00:00", false);
        addInterface("eth1", 3, "0a:1b:2c:3d:4e:5f", true);
        addInterface("docker0", 4, "02:42:ac:11:00:01", false);
        addInterface("eth0", 2, "00:16:3E:01:02:03", true);
        addInterface("wlan0", 12, "garbage", true);

        // The trailing blanks and line ends must be gone from what the probe returns.
        writeFile(path("sys/block/sda/device/vendor"), "ATA     \n");
        writeFile(path("sys/block/sda/device/model"), "WDC WD10EZEX-08WN4A0 \n");
        writeFile(path("sys/block/sda/device/rev"), "1A01\n");
        // The length is given explicitly because the first byte is zero and would end a C string
        // at once. The last byte, 0x0b, is 11, the length of the serial appended next, so a serial
        // of another length needs another byte here.
        QByteArray page("\x00\x80\x00\x0b", 4);
        page += "WD-WCC6Y1AB";
        writeFile(path("sys/block/sda/device/vpd_pg80"), page);
        // This drive has its revision and serial in other files than sda, "firmware_rev" and
        // "serial", and no vendor file at all.
        writeFile(path("sys/block/nvme0n1/device/model"), "Samsung SSD 980 1TB\n");
        writeFile(path("sys/block/nvme0n1/device/firmware_rev"), "2B4QFXO7\n");
        writeFile(path("sys/block/nvme0n1/device/serial"), "S64ANS0T123456X     \n");
        // loop0 has no "device" folder and must not count as a drive.
        writeFile(path("sys/block/loop0/size"), "0\n");
    }

    void adaptersInIndexOrder()
    {
        LinuxMachineProbe probe(m_root.path());
        const QList<AdapterAddress> adapters = probe.adapters();
        // Of the five interfaces, lo and docker0 have no device link and are left out.
        QCOMPARE(adapters.size(), 3);
        QCOMPARE(adapters.at(0).Address,
                 std::optional<QByteArray>(QByteArray::fromHex("00163e010203")));
        QCOMPARE(adapters.at(1).Address,
                 std::optional<QByteArray>(QByteArray::fromHex("0a1b2c3d4e5f")));
        // wlan0, with index 12, comes last. Its address cannot be parsed, yet it keeps its place
        // in the list with an empty value.
        QVERIFY(!adapters.at(2).Address.has_value());
    }

    void drivesInNameOrder()
    {
        LinuxMachineProbe probe(m_root.path());
        // "nvme0n1" sorts before "sda", so it is drive 0 although sda was written first.
        const auto nvme = probe.drive(0);
        QVERIFY(nvme.has_value());
        QCOMPARE(nvme->ProductId, QByteArray("Samsung SSD 980 1TB"));
        QCOMPARE(nvme->ProductRevision, QByteArray("2B4QFXO7"));
        QCOMPARE(nvme->SerialNumber, rawDriveSerial("S64ANS0T123456X"));

        const auto sda = probe.drive(1);
        QVERIFY(sda.has_value());
        QCOMPARE(sda->VendorId, QByteArray("ATA"));
        QCOMPARE(sda->ProductId, QByteArray("WDC WD10EZEX-08WN4A0"));
        QCOMPARE(sda->ProductRevision, QByteArray("1A01"));
        QCOMPARE(sda->SerialNumber, rawDriveSerial("WD-WCC6Y1AB"));

        // The tree has two drives, so 2 is the first number past the end; a negative number also
        // gives no drive.
        QVERIFY(!probe.drive(2).has_value());
        QVERIFY(!probe.drive(-1).has_value());
    }

    // One reading of the drive list gives each drive as drive() does, and nothing past the
    // last one.
    void drivesInOneReading()
    {
        LinuxMachineProbe probe(m_root.path());
        const QList<std::optional<DriveDescriptor>> all = probe.drives(4);
        // The list has as many entries as were asked for, here 4 for two drives, with empty
        // entries filling the rest.
        QCOMPARE(all.size(), 4);
        for (int n = 0; n < all.size(); ++n) {
            const std::optional<DriveDescriptor> one = probe.drive(n);
            QCOMPARE(all.at(n).has_value(), one.has_value());
            if (!one)
                continue;
            QCOMPARE(all.at(n)->VendorId, one->VendorId);
            QCOMPARE(all.at(n)->ProductId, one->ProductId);
            QCOMPARE(all.at(n)->ProductRevision, one->ProductRevision);
            QCOMPARE(all.at(n)->SerialNumber, one->SerialNumber);
        }
        // The loop above would also pass if both calls found nothing, so one present and one
        // absent drive are checked by themselves.
        QVERIFY(all.at(1).has_value());
        QVERIFY(!all.at(2).has_value());
        QVERIFY(probe.drives(0).isEmpty());
    }

    // The start-up reading asks its source for the drives once; the fingerprint's drives are
    // then answered from what it kept, and only numbers beyond it are asked for again.
    void cachedProbeReadsTheDriveListOnce()
    {
        // An in-memory source with a single drive, number 0. Both calls take their answers from
        // at(), which counts nothing, so one drives(16) raises lists by 1 and leaves singles at 0.
        struct Counting : MachineProbe {
            int lists = 0;
            int singles = 0;
            static std::optional<DriveDescriptor> at(int Number)
            {
                if (Number != 0)
                    return std::nullopt;
                return DriveDescriptor{"ATA", "DISK A", "1A01", rawDriveSerial("SERIAL")};
            }
            QList<AdapterAddress> adapters() override { return {}; }
            QByteArray userName() override { return "kasir"; }
            std::optional<DriveDescriptor> drive(int Number) override
            {
                ++singles;
                return at(Number);
            }
            QList<std::optional<DriveDescriptor>> drives(int Count) override
            {
                ++lists;
                QList<std::optional<DriveDescriptor>> result;
                for (int n = 0; n < Count; ++n)
                    result.append(at(n));
                return result;
            }
            QByteArray filesystemUuid(const QString &) override { return {}; }
        } source;
        // The counters show calls on this very source object, so it is declared first and outlives
        // the cache.
        CachedMachineProbe cached(source);

        QCOMPARE(cached.drives(16).size(), 16);
        QCOMPARE(source.lists, 1);
        // Numbers 1 to 15 were read as absent. That answer is kept too, otherwise each of them
        // would raise singles.
        for (int n = 0; n < 16; ++n)
            QCOMPARE(cached.drive(n).has_value(), n == 0);
        QCOMPARE(cached.drive(0)->ProductId, QByteArray("DISK A"));
        QCOMPARE(cached.drives(16).at(0)->SerialNumber, rawDriveSerial("SERIAL"));
        QCOMPARE(source.lists, 1);
        QCOMPARE(source.singles, 0);

        // 20 lies beyond the 16 kept entries, so this single drive is asked from the source.
        QVERIFY(!cached.drive(20).has_value());
        QCOMPARE(source.singles, 1);
        // A longer list than the kept one needs a second full reading; the same length asked again
        // below is answered without a third.
        QCOMPARE(cached.drives(24).size(), 24);
        QCOMPARE(source.lists, 2);
        QCOMPARE(cached.drives(24).at(0)->ProductId, QByteArray("DISK A"));
        QCOMPARE(source.lists, 2);
    }

    void rawSerialForm_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("raw");
        // The characters of each pair are swapped and then written as hex: "12" becomes "21",
        // which is 32 31. An odd last character stays in place: "ABC" becomes "BAC", which is 42
        // 41 43.
        QTest::newRow("even") << QByteArray("12") << QByteArray("3231");
        QTest::newRow("odd") << QByteArray("ABC") << QByteArray("424143");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void rawSerialForm()
    {
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, raw);
        QCOMPARE(rawDriveSerial(serial), raw);
    }

    void systemUserName()
    {
        LinuxMachineProbe probe;
        const QByteArray name = probe.userName();
        QVERIFY(!name.isEmpty());
        // A terminator carried over from a C string would show up here as part of the name.
        QVERIFY(!name.contains('\0'));
    }

    // What the fingerprint reads stays as first read for the rest of the run, even when the
    // machine changes under it.
    void cachedProbeReadsOnce()
    {
        // This test changes files, so it uses its own tree and leaves the shared one alone.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const auto file = [&](const QString &relative) { return root.filePath(relative); };
        writeFile(file("sys/class/net/eth0/ifindex"), "2\n");
        writeFile(file("sys/class/net/eth0/address"), "00:16:3e:01:02:03\n");
        QDir().mkpath(file("sys/devices/eth0"));
        QVERIFY(QFile::link(file("sys/devices/eth0"), file("sys/class/net/eth0/device")));
        writeFile(file("sys/block/sda/device/model"), "DISK A\n");

        LinuxMachineProbe source(root.path());
        CachedMachineProbe cached(source);
        // Each value must be read once before the files change, including the absent second drive,
        // since only what was read can be kept.
        QCOMPARE(cached.adapters().size(), 1);
        QCOMPARE(cached.drive(0)->ProductId, QByteArray("DISK A"));
        QVERIFY(!cached.drive(1).has_value());
        const QByteArray user = cached.userName();

        writeFile(file("sys/class/net/eth0/address"), "0a:1b:2c:3d:4e:5f\n");
        writeFile(file("sys/block/sda/device/model"), "DISK B\n");
        writeFile(file("sys/block/sdb/device/model"), "DISK C\n");
        // The uncached source sees the new content, which proves that the old answers below come
        // from the cache and not from unchanged files.
        QCOMPARE(source.drive(0)->ProductId, QByteArray("DISK B"));
        QVERIFY(source.drive(1).has_value());

        QCOMPARE(cached.adapters().at(0).Address,
                 std::optional<QByteArray>(QByteArray::fromHex("00163e010203")));
        QCOMPARE(cached.drive(0)->ProductId, QByteArray("DISK A"));
        QVERIFY(!cached.drive(1).has_value());
        QCOMPARE(cached.userName(), user);
    }

    void unknownVolume()
    {
        LinuxMachineProbe probe(m_root.path());
        // The fake tree says nothing about volumes, so an existing folder and a missing path both
        // give an empty result.
        QCOMPARE(probe.filesystemUuid(m_root.path()), QByteArray());
        QCOMPARE(probe.filesystemUuid(path("missing")), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestMachineProbe)
#include "tst_machineprobe.moc"
