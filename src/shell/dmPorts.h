// The transaction core's ports onto the program: the data module's exchanges (TDM), the receipt
// printer, the activity log, the balance refresh and the program clock.
#pragma once

#include "products/labourRequests.h"
#include "transaction/transactionPorts.h"

class DmPorts : public TransactionPorts
{
public:
    void selectEntry(int entry) override;
    HostReply sendInquiry(const QByteArray &payload, const QByteArray &product,
                          const QByteArray &data120, const QByteArray &data121) override;
    HostReply sendPayment(const QByteArray &templ, const PaymentFields &fields) override;
    bool printReceipt(const QByteArray &text, const QByteArray &copyName, const QByteArray &stan,
                      const QByteArray &rrn, bool flag) override;
    void logLine(const QByteArray &line) override;
    void refreshBalance() override;
    QDateTime now() override;
};

// The one instance the screens use unless given another.
DmPorts &dmPorts();

namespace labour
{
// The labour steps' link onto the data module: its report files and its transaction socket.
class DmLabourLink : public LabourLink
{
public:
    std::optional<QByteArray> reportFile(const QByteArray &Name) override;
    void dropConnection() override;
    QByteArray requestEnvelope(const QByteArray &Mti, const QByteArray &ProcessingCode,
                               const QByteArray &Amount, const QByteArray &Data48) override;
};
DmLabourLink &dmLabourLink();
} // namespace labour
