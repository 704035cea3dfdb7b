// The local address the login sends: the first IPv4 address of an interface that reaches the
// network, never a loopback address, from fixed interface lists.

#include "platform/localAddress.h"

#include <QTest>

// QTest::addColumn and QFETCH keep each cell by its meta type, so the list type has to be known to
// QMetaType before chosenAddress_data() can use it as a column.
Q_DECLARE_METATYPE(QList<LocalInterface>)

namespace
{

// Builds one table entry. The texts are parsed by QHostAddress, and a mistyped one becomes a null
// address without any error, so a typo here can turn a row into a different case.
LocalInterface nic(const QString &name, bool up, bool running, bool loopback,
                   const QStringList &addresses)
{
    LocalInterface entry;
    entry.name = name;
    entry.up = up;
    entry.running = running;
    entry.loopback = loopback;
    for (const QString &text : addresses)
        entry.addresses.append(QHostAddress(text));
    return entry;
}

LocalInterface loopback()
{
    return nic("lo", true, true, true, {"127.0.0.1", "::1"});
}

} // namespace

class TestLocalAddress : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and data row. It drops the fixed list that chosenAddress()
    // installed, so that systemListGivesNoLoopback() reads the real interfaces.
    void cleanup() { setLocalInterfaceSource({}); }

    void chosenAddress_data()
    {
        QTest::addColumn<QList<LocalInterface>>("interfaces");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no interfaces") << QList<LocalInterface>{} << QByteArray();
        QTest::newRow("only loopback") << QList<LocalInterface>{loopback()} << QByteArray();
        // The host name's mapping to 127.0.1.1, seen on the loopback interface and on an up
        // interface that is not flagged as loopback: neither is an address of the network.
        QTest::newRow("127.0.1.1 host mapping")
            << QList<LocalInterface>{nic("lo", true, true, true, {"127.0.0.1", "127.0.1.1"}),
                                     nic("dummy0", true, true, false, {"127.0.1.1"})}
            << QByteArray();
        // The IPv6 address stands first in eth0's list, so the answer has to be the first IPv4
        // address and not simply the first address.
        QTest::newRow("one LAN address")
            << QList<LocalInterface>{loopback(), nic("eth0", true, true, false,
                                                     {"fe80::5054:ff:fe12:3456", "192.168.1.20"})}
            << QByteArray("192.168.1.20");
        QTest::newRow("down interface skipped")
            << QList<LocalInterface>{loopback(), nic("eth0", false, false, false, {"10.0.0.5"}),
                                     nic("wlan0", true, true, false, {"192.168.0.7"})}
            << QByteArray("192.168.0.7");
        QTest::newRow("only a down interface")
            << QList<LocalInterface>{loopback(), nic("eth0", false, false, false, {"10.0.0.5"})}
            << QByteArray();
        // eth0 is up but not running, which alone must rule it out although it comes first.
        QTest::newRow("up without carrier skipped")
            << QList<LocalInterface>{nic("eth0", true, false, false, {"10.0.0.5"}),
                                     nic("wlan0", true, true, false, {"192.168.0.7"})}
            << QByteArray("192.168.0.7");
        QTest::newRow("two adapters: the first one")
            << QList<LocalInterface>{loopback(), nic("eth0", true, true, false, {"10.1.1.1"}),
                                     nic("wlan0", true, true, false, {"192.168.0.7"})}
            << QByteArray("10.1.1.1");
        // With no IPv4 address on a usable interface the result is empty; an IPv6 address is not
        // used in its place.
        QTest::newRow("IPv6 only")
            << QList<LocalInterface>{loopback(),
                                     nic("eth0", true, true, false, {"2001:db8::10", "fe80::1"})}
            << QByteArray();
    }

    void chosenAddress()
    {
        QFETCH(QList<LocalInterface>, interfaces);
        QFETCH(QByteArray, expected);
        // The same list goes first straight into the choosing function and then through the
        // installed source, so both ways must agree.
        QCOMPARE(localAddressFrom(interfaces), expected);

        // The list is captured by value because the source stays installed after this function
        // returns, until cleanup() removes it.
        setLocalInterfaceSource([interfaces] { return interfaces; });
        QCOMPARE(LocalAddress(), expected);
    }

    void systemListGivesNoLoopback()
    {
        // Without the seam the system's own list is read (nothing is changed on the machine).
        const QByteArray address = LocalAddress();
        // A machine without a usable IPv4 address rightly gives an empty result, and there is
        // nothing more to check then.
        if (address.isEmpty())
            return;
        const QHostAddress parsed(QString::fromLatin1(address));
        QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!parsed.isLoopback());
        // Parsing and printing must give back the same bytes, so the address is plain dotted text
        // without blanks or a suffix.
        QCOMPARE(parsed.toString().toLatin1(), address);
    }
};

QTEST_GUILESS_MAIN(TestLocalAddress)
#include "tst_localaddress.moc"
