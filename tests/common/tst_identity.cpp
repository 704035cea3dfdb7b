/*
 * Checks that a terminal's identity depends on its key and on the serial of the volume the program
 * lies on, with a fake probe in place of the real machine. The probe is installed once for the
 * whole run; each test sets its Uuid before it asks for an identity, and the probe notes which
 * folder it was asked about.
 */
#include "common/uTerminalIdentity.h"
#include "platform/uMachineProbe.h"
#include "platform/uSystem.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A machine whose only known volume is the one of Uuid.
class VolumeOnlyProbe : public MachineProbe
{
public:
    QByteArray Uuid;
    QString AskedFolder;

    QList<AdapterAddress> adapters() override { return {}; }
    QByteArray userName() override { return {}; }
    std::optional<DriveDescriptor> drive(int) override { return std::nullopt; }
    QByteArray filesystemUuid(const QString &Folder) override
    {
        // Kept so that identity() can check that the volume asked for is that of the program's own
        // folder.
        AskedFolder = Folder;
        return Uuid;
    }
};

} // namespace

class TestIdentity : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    VolumeOnlyProbe m_probe;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("LOKET_HOME", m_home.path().toLocal8Bit());
        setMachineProbe(&m_probe);
    }

    // The probe is a member of this object, so it is taken out before the object goes.
    void cleanupTestCase() { setMachineProbe(nullptr); }

    void identity_data()
    {
        QTest::addColumn<QByteArray>("uuid");
        QTest::addColumn<QByteArray>("expected");
        // python3 -c 'import hashlib; print(hashlib.md5(b"KVOABC123" + SERIAL +
        //   b"LKT-EDISI-002").hexdigest().upper())', SERIAL b"1234ABCD" or b"00000000"
        QTest::newRow("FAT serial")
            << QByteArray("1234-ABCD") << QByteArray("605F1B95D68FE351C3479116CFFE5412");
        // An empty answer still gives a fixed identity, with eight zeros in the serial's place.
        QTest::newRow("unreadable volume")
            << QByteArray() << QByteArray("7B82258BA98000D077EBBE20371C28E9");
    }

    void identity()
    {
        QFETCH(QByteArray, uuid);
        QFETCH(QByteArray, expected);
        m_probe.Uuid = uuid;
        QCOMPARE(TerminalIdentity("KVOABC123"), expected);
        QCOMPARE(m_probe.AskedFolder, ExeFolder());
    }

    void differsByVolume()
    {
        m_probe.Uuid = "1234-ABCD";
        const QByteArray first = TerminalIdentity("KVOABC123");
        QCOMPARE(TerminalIdentity("KVOABC123"), first);
        // Only the last digit of the serial differs, and the identity must change with it.
        m_probe.Uuid = "1234-ABCE";
        QVERIFY(TerminalIdentity("KVOABC123") != first);
    }
};

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
