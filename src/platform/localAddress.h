// The PC's own network address, which the login sends to the administration server.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

// What the address choice needs to know of one network interface.
struct LocalInterface {
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};

// The first IPv4 address, in dotted form, of the first interface that is up and running and is
// not a loopback interface; loopback addresses (127.0.1.1 included) never count. Empty when there
// is none.
QByteArray localAddressFrom(const QList<LocalInterface> &Interfaces);

// The interfaces as the system reports them (QNetworkInterface), or as a test has fixed them.
QList<LocalInterface> localInterfaces();
// Test seam: Source replaces the system's list; an empty function restores it.
void setLocalInterfaceSource(std::function<QList<LocalInterface>()> Source);

// The PC's IPv4 address in dotted form, or empty. The host name's own look-up is not used: on
// Linux it often resolves only to a loopback address, which tells the server nothing.
QByteArray LocalAddress();
