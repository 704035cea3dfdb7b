// Ports of the transaction core for tests without a host: scripted replies in order, and a
// record of every exchange, entry change, print, log line and balance refresh.
#pragma once

#include "transaction/transactionPorts.h"

#include "host/classIsoZUV.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>

namespace fake
{

// An answer as the request builders give it: two exchange characters and the packed body.
inline QByteArray answer(const QByteArray &mti, const QMap<int, QByteArray> &fields)
{
    TIsoZUV message;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        message.SetBit(it.key(), it.value());
    return "XX" + message.Pack(0, mti).mid(2);
}

struct Exchange {
    int entry = 0;             // the entry connected when it was sent
    QByteArray templ;          // payments: the template sent
    PaymentFields fields;      // payments
    QByteArray inquiryPayload; // inquiries
    QByteArray product;        // inquiries
};

struct Print {
    QByteArray text;
    QByteArray copyName;
    QByteArray stan;
    QByteArray rrn;
    bool flag = false;
};

class Ports : public TransactionPorts
{
public:
    QList<HostReply> replies; // taken in order; none left: no answer
    QList<Exchange> inquiries;
    QList<Exchange> payments;
    QList<Print> prints;
    QByteArrayList log;
    int balanceRefreshes = 0;
    int connected = 0; // the entry selected last
    bool printerWorks = true;
    // Runs inside every send, before the reply is given (a click arriving mid-exchange).
    std::function<void()> duringSend;

    void selectEntry(int entry) override { connected = entry; }
    HostReply sendInquiry(const QByteArray &payload, const QByteArray &product,
                          const QByteArray &, const QByteArray &) override
    {
        Exchange e;
        e.entry = connected;
        e.inquiryPayload = payload;
        e.product = product;
        inquiries.append(e);
        return next();
    }
    HostReply sendPayment(const QByteArray &templ, const PaymentFields &fields) override
    {
        Exchange e;
        e.entry = connected;
        e.templ = templ;
        e.fields = fields;
        payments.append(e);
        return next();
    }
    bool printReceipt(const QByteArray &text, const QByteArray &copyName, const QByteArray &stan,
                      const QByteArray &rrn, bool flag) override
    {
        prints.append({text, copyName, stan, rrn, flag});
        return printerWorks;
    }
    void logLine(const QByteArray &line) override { log.append(line); }
    void refreshBalance() override { ++balanceRefreshes; }
    QDateTime now() override { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); }

private:
    HostReply next()
    {
        if (duringSend)
            duringSend();
        return replies.isEmpty() ? HostReply{} : replies.takeFirst();
    }
};

} // namespace fake
