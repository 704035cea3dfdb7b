#pragma once

// Plain-socket exchanges with a running loket-sim for its own tests: one framed request, the
// answer frame as it came (empty when the simulator closed without answering), and its fields;
// the world of one payment point they start it with, and its ledger.

#include "host/classIsoZUV.h"
#include "host/ebcdic.h"
#include "host/hostChannel.h"

#include "simFixture.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QTcpSocket>

namespace simwire
{

using Fields = QMap<int, QByteArray>;

inline const QByteArray Point = "LKT00001";
inline const QByteArray Cashier = "KASIR01";

// A world at the tests' clock with signatures unchecked and one payment point (Point, its
// cashier Cashier, this balance and the point's Extra keys); the test adds its products.
inline QJsonObject pointWorld(qint64 balance, const QJsonObject &extra = {})
{
    QJsonObject point{{"id", QString::fromLatin1(Point)},
                      {"partner_code", "LKT"},
                      {"balance", double(balance)},
                      {"cashiers", QJsonArray{QJsonObject{{"id", QString::fromLatin1(Cashier)},
                                                          {"password", "kasir123"}}}}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        point.insert(it.key(), it.value());
    return {{"clock", "2024-03-15T10:20:30"},
            {"check_auth", false},
            {"payment_points", QJsonArray{point}}};
}

// The simulator's bookings, oldest first.
inline QList<QJsonObject> ledger(SimFixture &sim)
{
    QList<QJsonObject> bookings;
    for (const QJsonValue &v : sim.control({{"cmd", "ledger"}}).value("bookings").toArray())
        bookings.append(v.toObject());
    return bookings;
}

inline QByteArray roundTrip(quint16 port, const QByteArray &bytes, int timeoutMs = 3000)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(timeoutMs))
        return QByteArray();
    socket.write(bytes);
    QByteArray answer;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const int length = hostchannel::headerLength(answer);
        if (length >= 2 && answer.size() >= length)
            break;
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer;
}

// Field 0 is the MTI.
inline QMap<int, QByteArray> answerFields(const QByteArray &frame)
{
    TIsoZUV m;
    m.Unpack(EbcdicToAscii(frame.mid(2)));
    QMap<int, QByteArray> fields;
    fields[0] = m.GetBit(0);
    for (int n = 2; n <= 128; ++n) {
        if (!m.GetBit(n).isEmpty())
            fields[n] = m.GetBit(n);
    }
    return fields;
}

// Sends a message of these fields (MTI "0200" for a transaction, else "0800") and gives the
// answer's fields; empty when none came.
inline QMap<int, QByteArray> exchange(quint16 port, const QMap<int, QByteArray> &fields,
                                      int timeoutMs = 3000)
{
    TIsoZUV m;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        m.SetBit(it.key(), it.value());
    const QByteArray mti = fields.contains(70) ? "0800" : "0200";
    const QByteArray answer = roundTrip(port, hostchannel::frame(m.Pack(0, mti).mid(2)), timeoutMs);
    return answer.isEmpty() ? QMap<int, QByteArray>() : answerFields(answer);
}

} // namespace simwire
