/*
 * Picks one IPv4 address of this PC from the list of its network interfaces. LocalAddress() takes
 * the list from localInterfaces(), which asks the replacement source when one is set and
 * QNetworkInterface otherwise, and hands it to localAddressFrom(). The choice works on plain
 * LocalInterface records, so it can be tried with made-up lists.
 */
#include "platform/localAddress.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace
{

std::function<QList<LocalInterface>()> &interfaceSource()
{
    static std::function<QList<LocalInterface>()> source;
    return source;
}

QList<LocalInterface> systemInterfaces()
{
    // Interfaces that are down or have no address are listed too; localAddressFrom() does the
    // filtering.
    QList<LocalInterface> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : all) {
        LocalInterface entry;
        entry.name = nic.name();
        const QNetworkInterface::InterfaceFlags flags = nic.flags();
        entry.up = flags.testFlag(QNetworkInterface::IsUp);
        entry.running = flags.testFlag(QNetworkInterface::IsRunning);
        entry.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        const QList<QNetworkAddressEntry> entries = nic.addressEntries();
        for (const QNetworkAddressEntry &address : entries)
            entry.addresses.append(address.ip());
        result.append(entry);
    }
    return result;
}

} // namespace

QByteArray localAddressFrom(const QList<LocalInterface> &Interfaces)
{
    // List order decides. An interface that passes the flags but holds only IPv6 addresses does
    // not end the search; the next one is tried.
    for (const LocalInterface &nic : Interfaces) {
        if (!nic.up || !nic.running || nic.loopback)
            continue;
        for (const QHostAddress &address : nic.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString().toLatin1();
        }
    }
    return QByteArray();
}

QList<LocalInterface> localInterfaces()
{
    if (interfaceSource())
        return interfaceSource()();
    return systemInterfaces();
}

void setLocalInterfaceSource(std::function<QList<LocalInterface>()> Source)
{
    interfaceSource() = std::move(Source);
}

QByteArray LocalAddress()
{
    return localAddressFrom(localInterfaces());
}
