/*
 * Forwards the transaction core's and the labour steps' calls to the data module, the printer, the
 * log and the program clock. The port objects hold no data of their own; the host chosen by
 * selectEntry lives in the data module, so it has to be selected before the exchange meant for it.
 */
#include "shell/dmPorts.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uReceipt.h"
#include "common/vkLogging.h"

#include "platform/uProgramClock.h"

void DmPorts::selectEntry(int entry)
{
    dataModule().SelectHost(ServiceEndpointOf(entry));
}

HostReply DmPorts::sendInquiry(const QByteArray &payload, const QByteArray &product,
                               const QByteArray &data120, const QByteArray &data121)
{
    HostReply reply;
    // The answer is filled by reference while the failure is the return value, so a reply carries
    // both and the caller can tell why an answer is absent.
    reply.failure = dataModule().SendInquiry(payload, product, data120, data121, reply.answer);
    return reply;
}

HostReply DmPorts::sendPayment(const QByteArray &templ, const PaymentFields &fields)
{
    HostReply reply;
    // A payment also reports through notSent, which the inquiry leaves at its default.
    reply.failure =
        dataModule().SendPayment(templ, fields.amount, fields.data48, fields.processingCode,
                                 fields.data120, fields.data46, reply.answer, &reply.notSent);
    return reply;
}

bool DmPorts::printReceipt(const QByteArray &text, const QByteArray &copyName,
                           const QByteArray &stan, const QByteArray &rrn, bool flag)
{
    return PrintReceipt(text, copyName, stan, rrn, flag);
}

void DmPorts::logLine(const QByteArray &line)
{
    LogActivity(line);
}

void DmPorts::refreshBalance()
{
    dataModule().RefreshBalance();
}

QDateTime DmPorts::now()
{
    return ProgramNow();
}

DmPorts &dmPorts()
{
    // Built on the first call and shared by later callers.
    static DmPorts ports;
    return ports;
}

namespace labour
{

std::optional<QByteArray> DmLabourLink::reportFile(const QByteArray &Name)
{
    QByteArray text;
    dataModule().DownloadReportFile(Name, text);
    return text;
}

void DmLabourLink::dropConnection()
{
    dataModule().cliSock->abort();
}

QByteArray DmLabourLink::requestEnvelope(const QByteArray &Mti, const QByteArray &ProcessingCode,
                                         const QByteArray &Amount, const QByteArray &Data48)
{
    return TDM::BuildIsoRequest(Mti, ProcessingCode, Amount, Data48, {}, {});
}

DmLabourLink &dmLabourLink()
{
    static DmLabourLink link;
    return link;
}

} // namespace labour
