// What the transaction core reaches outside itself, as one small interface: the transaction
// hosts, the receipt printer, the activity log, the balance and the program clock. The screens'
// base gives ports onto the data module and the printer; tests give fakes.
#pragma once

#include "host/exchangeFailure.h"

#include <QByteArray>
#include <QDateTime>

// What a payment changes in its template before it goes back to the host.
struct PaymentFields {
    QByteArray amount; // plain decimal rupiah
    QByteArray data48; // empty: the template's field 48 goes back unchanged
    QByteArray processingCode = "180000";
    QByteArray data120;
    QByteArray data46;
};

// The answer of one exchange: "XX" + body ("XX" alone when the host closed without a word), or
// empty when none came; failure says why none came, where the port knows. notSent: the request
// could not be packed and nothing went out (the port has logged the field).
struct HostReply {
    QByteArray answer;
    ExchangeFailure failure = ExchangeFailure::None;
    bool notSent = false;
};

class TransactionPorts
{
public:
    virtual ~TransactionPorts() = default;

    // The next exchanges go to ServiceEndpoints[entry].
    virtual void selectEntry(int entry) = 0;
    virtual HostReply sendInquiry(const QByteArray &payload, const QByteArray &product,
                                  const QByteArray &data120, const QByteArray &data121) = 0;
    // templ: an accepted inquiry answer without its "XX", or a built request body.
    virtual HostReply sendPayment(const QByteArray &templ, const PaymentFields &fields) = 0;
    // True when the receipt printed.
    virtual bool printReceipt(const QByteArray &text, const QByteArray &copyName,
                              const QByteArray &stan, const QByteArray &rrn, bool flag) = 0;
    virtual void logLine(const QByteArray &line) = 0;
    virtual void refreshBalance() = 0;
    virtual QDateTime now() = 0;
};
