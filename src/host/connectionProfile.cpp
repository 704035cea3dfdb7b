/*
 * Asks the configuration server for the line that names the hosts and turns it into the endpoints
 * the rest of the program connects to. The request is packed, translated and sent under the
 * exchange lock; the answer is read raw, then translated, unscrambled and split into a
 * ConnectionProfile. Fetching reports failures through its result and error text, while
 * TDM::LoadConnectionProfile does the logging, shows the messages and stores the endpoints.
 * Nothing is stored until the profile has proved valid, so a failed load leaves the earlier
 * endpoints in place.
 */
#include "host/connectionProfile.h"

#include "host/classIsoZUV.h"
#include "host/ebcdic.h"
#include "host/hostChannel.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "common/SystemConstants.h"
#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uScrambler.h"
#include "common/uSettingsState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include "loketVersion.h"

bool profileEntryEndpoint(const QList<QByteArray> &hosts, const QByteArray &entry,
                          QByteArray *endpoint)
{
    // Only the first character is the index, so an entry can name hosts 0 to 9. With hosts "a" and
    // "b", the entry "1:5000:30" gives "b:5000:30".
    if (entry.isEmpty() || entry[0] < '0' || entry[0] > '9')
        return false;
    const int index = entry[0] - '0';
    if (index >= hosts.size())
        return false;
    *endpoint = hosts[index] + entry.mid(1);
    return true;
}

ConnectionProfile parseConnectionProfile(const QByteArray &text, bool withAdmin)
{
    ConnectionProfile profile;
    // Tested before splitting, since the server's own words need not contain "#". The result has
    // valid false as well, so callers must look at unknownPoint first.
    if (text.startsWith(UnknownPointMark)) {
        profile.unknownPoint = true;
        return profile;
    }
    const QList<QByteArray> parts = text.split('#');
    if (parts.size() < 2)
        return profile;
    const QList<QByteArray> hosts = parts[0].split('$');
    const QList<QByteArray> entries = parts[1].split('$');
    // Without withAdmin, entry 0 is not examined but still takes its place in the list, so the
    // services start at entry 1 either way.
    if (withAdmin && !profileEntryEndpoint(hosts, entries.value(0), &profile.adminEndpoint))
        return profile;
    // Set before the service entries are read: a profile with no usable service endpoint still
    // counts as valid.
    profile.valid = true;
    for (int k = 1; k <= ServiceEndpointCount && k < entries.size(); ++k) {
        QByteArray endpoint;
        // Stopping instead of skipping keeps list position k - 1 equal to entry k. If entry 2 is
        // unusable, only entry 1 is kept, even when entry 3 is good.
        if (!profileEntryEndpoint(hosts, entries[k], &endpoint))
            break;
        profile.serviceEndpoints.append(endpoint);
    }
    return profile;
}

ConnectionProfile decodeConnectionProfile(const QByteArray &received, bool withAdmin)
{
    const QByteArray text =
        DecodeWithKey(EbcdicToAscii(received), SystemConstants::ConfigAlphabet());
    return parseConnectionProfile(text, withAdmin);
}

QByteArray configurationRequest()
{
    QByteArray version = QByteArray::number(LOKET_VERSION_MAJOR) + '.' +
                         QByteArray::number(LOKET_VERSION_MINOR) + '.' +
                         QByteArray::number(LOKET_VERSION_RELEASE) + '.' +
                         QByteArray::number(LOKET_VERSION_BUILD);
    // The suffix must be added before fields 48 and 55 are filled, because the digest in 55 is
    // taken over the same text that 48 carries.
    if (BetaBuild)
        version += "_beta_" + BetaNumber;
    TIsoZUV message;
    message.SetBit(32, PartnerCode);
    message.SetBit(42, PaymentPointId);
    message.SetBit(48, version);
    message.SetBit(55, MessageDigest(QByteArray(), version));
    message.SetBit(56, TerminalFingerprint());
    message.SetBit(127, "002");
    return TDM::PackRequest(message, "0800");
}

ExchangeFailure fetchConnectionProfileLine(QByteArray *Line, QString *Error)
{
    // Cleared first so that an early return cannot leave the caller with an older answer.
    Line->clear();
    hostchannel::ExchangeLock lock;
    if (!lock.acquired()) {
        *Error = QString::fromLatin1(hostchannel::ExchangeRefused);
        return ExchangeFailure::Refused;
    }
    const ConnectionProfileLimits limits = connectionProfileLimits;
    hostchannel::ExchangeSocket socket;
    if (!hostchannel::connectSocket(socket, ConfigServerAddress.trimmed(),
                                    ConfigServerPort.trimmed(), 0, Error))
        return ExchangeFailure::ConnectFailed;
    // Unlike the other exchanges, the length header is translated with the body.
    const QByteArray packed = configurationRequest();
    // This return gives None with Line empty and Error unset, so None alone does not promise an
    // answer to decode.
    if (packed.isEmpty())
        return ExchangeFailure::None; // nothing sent; PackRequest has logged the field
    const ExchangeFailure written =
        hostchannel::writeAll(socket, ::AsciiToEbcdic(packed), limits.byteTimeoutMs, Error);
    if (written != ExchangeFailure::None)
        return written;
    const hostchannel::LineEnd end = hostchannel::readLine(
        socket, limits.byteTimeoutMs, limits.deadlineMs, limits.maxBytes, Line);
    // Read before abort(), which drops the connection itself and would make a silent server look
    // like one that hung up.
    const bool closed = !socket.connected();
    socket.abort();
    if (end == hostchannel::LineEnd::Cut) {
        // Cut covers both the size cap and running out of time; the length tells them apart. With
        // the default cap, 65536 bytes or more is Cut and anything shorter TimedOut.
        const bool capped = Line->size() >= limits.maxBytes;
        *Error = capped ? QStringLiteral("Answer longer than %1 bytes.").arg(limits.maxBytes)
                        : QString::fromLatin1(hostchannel::ReadTimedOut);
        // Part of a line is discarded, as a shortened profile could still split into plausible
        // endpoints.
        Line->clear();
        return capped ? ExchangeFailure::Cut : ExchangeFailure::TimedOut;
    }
    // A line the server ended by closing is kept, as long as something came.
    if (end == hostchannel::LineEnd::Ended && Line->isEmpty()) {
        *Error = closed ? QString::fromLatin1(hostchannel::ClosedWithoutAnswer)
                        : QString::fromLatin1(hostchannel::ReadTimedOut);
        return closed ? ExchangeFailure::Closed : ExchangeFailure::TimedOut;
    }
    return ExchangeFailure::None;
}

bool TDM::LoadConnectionProfile(bool UpdateAdmin)
{
    QByteArray line;
    QString error;
    const ExchangeFailure failure = fetchConnectionProfileLine(&line, &error);
    // Another exchange is still running, so this returns without a log entry or message and leaves
    // the stored endpoints alone.
    if (failure == ExchangeFailure::Refused)
        return false;
    // The program log, not the activity log: start-up keeps that one to its steps.
    if (failure != ExchangeFailure::None)
        WriteLog("[Conn S/W] " + error.toLatin1() + " (" + exchangeFailureName(failure) + ")");
    // A failed exchange becomes a default profile, whose valid is false, and so ends in the
    // general connection message below.
    const ConnectionProfile profile = failure == ExchangeFailure::None
                                          ? decodeConnectionProfile(line, UpdateAdmin)
                                          : ConnectionProfile();
    // Must come before the test of valid, which would otherwise answer an unknown point with the
    // general connection message.
    if (profile.unknownPoint) {
        // The connection works: what is wrong is the point this installation names.
        WriteLog("[Conn S/W] the configuration server does not know the payment point " +
                 PaymentPointId + " of partner " + PartnerCode);
        ShowMessageCode("U03:W-TR", 99,
                        "KODE PP " + PaymentPointId.trimmed() +
                            " TIDAK DIKENAL OLEH SERVER KONFIGURASI.\r\rPeriksa KODE PP dan "
                            "KODE MITRA di SETTING KONEKSI > KONFIGURASI PP.");
        return false;
    }
    if (!profile.valid) {
        ShowMessageCode("U03:W-TR", 99,
                        "Koneksi Ke S/W Mengalami Gangguan.\r\rUlangi sekali lagi !");
        return false;
    }
    // Without UpdateAdmin the profile's adminEndpoint was never filled; copying it would wipe the
    // stored one.
    if (UpdateAdmin)
        AdminEndpoint = profile.adminEndpoint;
    ReportEndpoint = AdminEndpoint;
    // ServiceEndpoints is numbered like the entries, from 1, while the list starts at 0. With 5
    // endpoints received, slots 1 to 5 are replaced and the later ones keep their values.
    for (int k = 1; k <= profile.serviceEndpoints.size(); ++k)
        ServiceEndpoints[k] = profile.serviceEndpoints[k - 1];
    return true;
}
