// The requests the screens share: inquiry and payment to a product's transaction host, the
// echo, the login, the balance, and the network-management requests to the administration and
// reporting servers.

#include "host/adminCodes.h"
#include "host/classIsoZUV.h"
#include "host/hostChannel.h"
#include "host/trainRequests.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uStatusState.h"

#include "common/vkLogging.h"

#include "platform/uProgramClock.h"

#include <QMetaMethod>

#include <algorithm>
#include <cstring>

namespace
{

constexpr char AuthenticationTag[] = "002"; // field 127
constexpr char NoData48[] = ".";
constexpr char NoReference[] = "000000000000";
constexpr char MultipaymentReference[] = "000000000001";
constexpr char MultipaymentMerchantType[] = "0001";
constexpr char TrainInquiryProduct[] = "307311";
constexpr char TrainInquiryMti[] = "0601";
constexpr char TransactionMti[] = "0200";
constexpr char ManagementMti[] = "0800";
constexpr char TwoPartReceiptMark[] = "001"; // field 40
constexpr int TwoPartReceiptLayout = 4;
constexpr int LocationWidth = 40;

// As QDateTime::toString gives it for a format of "yyyy", "yy", "MM", "dd", "HH", "mm" and
// "ss" only; written by hand, as every request writes several.
QByteArray stamp(const QDateTime &now, const char *format)
{
    if (!now.isValid())
        return {};
    const QDate date = now.date();
    const QTime time = now.time();
    char out[32];
    int n = 0;
    for (const char *f = format; *f && n + 4 < int(sizeof out);) {
        int value = 0;
        int width = 2;
        switch (*f) {
        case 'y':
            if (std::strncmp(f, "yyyy", 4) == 0) {
                value = date.year();
                width = 4;
            } else {
                value = date.year() % 100;
            }
            break;
        case 'M': value = date.month(); break;
        case 'd': value = date.day(); break;
        case 'H': value = time.hour(); break;
        case 'm': value = time.minute(); break;
        case 's': value = time.second(); break;
        default: break;
        }
        for (int i = width - 1; i >= 0; --i) {
            out[n + i] = char('0' + value % 10);
            value /= 10;
        }
        n += width;
        f += width;
    }
    return QByteArray(out, n);
}

QByteArray transmissionTime(const QDateTime &now)
{
    return stamp(now, "MMddHHmmss");
}

// Field 11 of the transaction requests and the echo.
QByteArray traceNumber(const QDateTime &now)
{
    return stamp(now, "ddHHmm");
}

QByteArray location()
{
    return PadRight(LocationName, LocationWidth);
}

// Fields 2, 3, 7 and 11 to 15 of the inquiries and the train requests.
void transactionStamp(TIsoZUV &m, const QByteArray &processingCode, const QDateTime &now)
{
    m.SetBit(2, PanValue);
    m.SetBit(3, processingCode);
    m.SetBit(7, transmissionTime(now));
    m.SetBit(11, traceNumber(now));
    m.SetBit(12, stamp(now, "HHmmss"));
    m.SetBit(13, stamp(now, "MMdd"));
    m.SetBit(14, stamp(now, "yyMM"));
    m.SetBit(15, stamp(now, "MMdd"));
}

// Fields 55 and 56 of a request whose fields 7 and 48 are final.
void sign(TIsoZUV &m, const QByteArray &dateTime)
{
    m.SetBit(55, MessageDigest(dateTime, m.GetBit(48)));
    m.SetBit(56, TerminalFingerprint());
}

// The envelope of the login, the balance and the network-management requests.
void managementEnvelope(TIsoZUV &m, const QByteArray &dateTime, const QByteArray &data48,
                        const QByteArray &code)
{
    m.SetBit(7, dateTime);
    m.SetBit(32, PartnerCode);
    m.SetBit(35, UserId);
    m.SetBit(41, TerminalId);
    m.SetBit(42, PaymentPointId);
    m.SetBit(48, data48.isEmpty() ? QByteArray(NoData48) : data48);
    m.SetBit(61, SessionText);
    m.SetBit(70, code);
    m.SetBit(127, AuthenticationTag);
}

// Field 4 as twelve digits; a longer amount stays as it is, for Pack to refuse.
QByteArray amountField(const QByteArray &amount)
{
    return amount.size() > 12 ? amount : ZeroPad(amount, 12);
}

// Callers see an answer that begins "XX" or nothing.
QByteArray dropError(const QByteArray &answer)
{
    return answer.startsWith("ERROR") ? QByteArray() : answer;
}

// Sends a packed request (nothing when it could not be packed) and gives its answer as the
// callers see it.
template <typename Exchange>
ExchangeFailure sendPacked(const QByteArray &request, QByteArray &Answer, Exchange exchange)
{
    QByteArray answer;
    ExchangeFailure failure = ExchangeFailure::None;
    if (!request.isEmpty())
        failure = exchange(request, answer);
    Answer = dropError(answer);
    return failure;
}

} // namespace

QByteArray TDM::PackRequest(const TIso8583 &Message, const QByteArray &Mti)
{
    PackFault fault;
    const QByteArray packed = Message.Pack(0, Mti, &fault);
    if (packed.isEmpty())
        LogActivity("[Pack] " + Mti + " not sent: " + fault.describe());
    return packed;
}

ExchangeFailure TDM::SendInquiry(const QByteArray &Payload, const QByteArray &ProductCode,
                                 const QByteArray &Data120, const QByteArray &Data121,
                                 QByteArray &Answer)
{
    TIsoZUV m;
    transactionStamp(m, ProcessingCode::Inquiry, ProgramNow());
    m.SetBit(18, MerchantType);
    m.SetBit(32, PartnerCode.toUpper());
    m.SetBit(35, UserId);
    m.SetBit(37, NoReference);
    m.SetBit(41, TerminalId);
    m.SetBit(42, PaymentPointId.toUpper());

    // A row of the batch multipayment ends in "MP": the host wants its own marker there.
    QByteArray payload = Payload;
    if (payload.endsWith("MP")) {
        payload.chop(2);
        payload += ProductCode == "100301" ? ReceiptGrouping + "0" : QByteArray("00");
        m.SetBit(37, MultipaymentReference);
        m.SetBit(18, MultipaymentMerchantType);
    }
    m.SetBit(48, ProductCode + "0" + payload);
    sign(m, m.GetBit(7));
    m.SetBit(61, SessionText);
    m.SetBit(120, Data120);
    m.SetBit(121, Data121);
    m.SetBit(127, AuthenticationTag);

    const QByteArray mti = ProductCode == TrainInquiryProduct ? TrainInquiryMti : TransactionMti;
    const QByteArray request = PackRequest(m, mti);
    return sendPacked(request, Answer, [&](const QByteArray &r, QByteArray &a) {
        return SendToHost(r, true, false, a);
    });
}

ExchangeFailure SendTrainRequest(const QByteArray &Mti, const QByteArray &ProcessingCode,
                                 const QMap<int, QByteArray> &Fields, bool TimeoutBox,
                                 QByteArray &Answer, bool *NotSent)
{
    TIsoZUV m;
    transactionStamp(m, ProcessingCode, ProgramNow());
    m.SetBit(35, UserId);
    m.SetBit(37, NoReference);
    m.SetBit(41, TerminalId);
    m.SetBit(42, PaymentPointId);
    for (auto field = Fields.begin(); field != Fields.end(); ++field)
        m.SetBit(field.key(), field.value());
    sign(m, m.GetBit(7));
    m.SetBit(61, SessionText);
    m.SetBit(127, AuthenticationTag);

    const QByteArray request = TDM::PackRequest(m, Mti);
    if (NotSent)
        *NotSent = request.isEmpty();
    return sendPacked(request, Answer, [&](const QByteArray &r, QByteArray &a) {
        return dataModule().SendToHost(r, true, TimeoutBox, a);
    });
}

ExchangeFailure TDM::SendHostEcho(const QByteArray &Code, QByteArray &Answer)
{
    const QDateTime now = ProgramNow();
    TIsoZUV m;
    m.SetBit(7, transmissionTime(now));
    m.SetBit(11, traceNumber(now));
    m.SetBit(70, Code);
    m.SetBit(127, AuthenticationTag);
    const QByteArray request = PackRequest(m, ManagementMti);
    return sendPacked(request, Answer, [&](const QByteArray &r, QByteArray &a) {
        return SendToHost(r, true, false, a);
    });
}

ExchangeFailure TDM::SendPayment(const QByteArray &PreviousAnswer, const QByteArray &Amount,
                                 const QByteArray &Data48, const QByteArray &ProcessingCode,
                                 const QByteArray &Data120, const QByteArray &Data46,
                                 QByteArray &Answer, bool *NotSent)
{
    // Everything the template carries goes back to the host unless changed here.
    TIsoZUV m;
    m.Unpack(PreviousAnswer);
    m.SetBit(3, ProcessingCode);
    m.SetBit(4, Amount);
    m.SetBit(32, PartnerCode.toUpper());
    m.SetBit(39, QByteArray());
    if (ReceiptFontSize == TwoPartReceiptLayout)
        m.SetBit(40, TwoPartReceiptMark);
    if (m.GetBit(92) == "00")
        m.SetBit(43, location());
    else if (!m.GetBit(48).startsWith("204111"))
        m.SetBit(62, QByteArray());
    if (!Data48.isEmpty())
        m.SetBit(48, Data48);
    const QByteArray data48 = m.GetBit(48);
    if (data48.startsWith("40") || data48.startsWith("52") || data48.startsWith('7'))
        m.SetBit(43, location());
    m.SetBit(61, SessionText);
    // The digest covers the template's time: the host pairs the payment with its inquiry.
    sign(m, m.GetBit(7));
    if (!Data120.isEmpty())
        m.SetBit(120, Data120);
    if (!Data46.isEmpty())
        m.SetBit(46, Data46);

    const QByteArray request = PackRequest(m, TransactionMti);
    // A payment without an answer has an unknown outcome, which the screen says in its one
    // text: the exchange's "try again" box is not for it. Nor for a follow-up sheet (its number
    // in field 120) of a paid bill: the screen says how to print it again.
    const bool sheet = ProcessingCode == ::ProcessingCode::FollowUp && !Data120.isEmpty();
    const bool timeoutBox = ProcessingCode != ::ProcessingCode::Payment && !sheet;
    if (NotSent)
        *NotSent = request.isEmpty();
    return sendPacked(request, Answer, [&](const QByteArray &r, QByteArray &a) {
        return SendToHost(r, true, timeoutBox, a);
    });
}

ExchangeFailure TDM::SendLogin(const QByteArray &LoginText, QByteArray &Answer)
{
    const QDateTime now = ProgramNow();
    TIsoZUV m;
    managementEnvelope(m, transmissionTime(now), QByteArray(), AdminCode::Login);
    // The fixed width of field 11 keeps the id's first six digits.
    m.SetBit(11, TextToNumericId(stamp(now, "yyyyMMdd")).left(6));
    m.SetBit(61, LoginText);
    sign(m, m.GetBit(7));
    const QByteArray request = PackRequest(m, ManagementMti);
    return sendPacked(request, Answer,
                      [&](const QByteArray &r, QByteArray &a) { return SendToAdmin(r, true, a); });
}

BalanceFigures balanceFigures(const QByteArray &Field62)
{
    const QList<QByteArray> parts =
        Field62.mid(2, std::max<qsizetype>(0, Field62.size() - 5)).split('|');
    return {DottedToInt(parts.value(0)), DottedToInt(parts.value(1))};
}

void TDM::RefreshBalance()
{
    const QDateTime now = ProgramNow();
    TIsoZUV m;
    managementEnvelope(m, transmissionTime(now), QByteArray(), AdminCode::Balance);
    m.SetBit(11, "000000");
    sign(m, m.GetBit(7));
    const QByteArray request = PackRequest(m, ManagementMti);
    QByteArray answer;
    if (!request.isEmpty())
        SendToAdmin(request, true, answer);

    TIsoZUV reply;
    reply.Unpack(dropError(answer).mid(2));
    if (reply.GetBit(39) == "00") {
        const BalanceFigures figures = balanceFigures(reply.GetBit(62));
        Currency balance = figures.balance;
        DepositBalance = balance;
        // The main window is the one that listens; without it only the balance is kept.
        if (isSignalConnected(QMetaMethod::fromSignal(&TDM::balanceChanged))) {
            if (balance < 0)
                balance = 0;
            DepositBalance = balance;
            LowBalance = balance < figures.minimum;
        }
    }
    emit balanceChanged();
}

ExchangeFailure TDM::SendAdminRequest(const QByteArray &Data48, const QByteArray &Code,
                                      bool ShowBusy, QByteArray &Answer)
{
    const QDateTime now = ProgramNow();
    TIsoZUV m;
    managementEnvelope(m, transmissionTime(now), Data48, Code);
    sign(m, m.GetBit(7));
    const QByteArray request = PackRequest(m, ManagementMti);
    return sendPacked(request, Answer, [&](const QByteArray &r, QByteArray &a) {
        return SendToAdmin(r, ShowBusy, a);
    });
}

ExchangeFailure TDM::SendReportRequest(const QByteArray &Data48, const QByteArray &Code,
                                       QByteArray &Answer)
{
    const QDateTime now = ProgramNow();
    TIsoZUV m;
    managementEnvelope(m, transmissionTime(now), Data48, Code);
    sign(m, m.GetBit(7));
    const QByteArray request = PackRequest(m, ManagementMti);
    Answer.clear();
    if (request.isEmpty())
        return ExchangeFailure::None;
    const hostchannel::EndpointParts report = hostchannel::splitEndpoint(ReportEndpoint);
    return SendToReporting(request, report.host, report.port, report.timeout, Answer);
}

QByteArray TDM::BuildIsoRequest(const QByteArray &Mti, const QByteArray &ProcessingCode,
                                const QByteArray &Amount, const QByteArray &Data48,
                                const QByteArray &Data119, const QByteArray &Data120)
{
    const QDateTime now = ProgramNow();
    TIsoZUV m;
    m.SetBit(3, ProcessingCode);
    m.SetBit(4, amountField(Amount));
    m.SetBit(7, transmissionTime(now));
    m.SetBit(11, traceNumber(now));
    m.SetBit(12, stamp(now, "HHmmss"));
    m.SetBit(13, stamp(now, "MMdd"));
    m.SetBit(18, MerchantType);
    m.SetBit(32, PartnerCode);
    m.SetBit(35, UserId);
    m.SetBit(37, MakeUniqueId(12));
    m.SetBit(41, TerminalId);
    m.SetBit(42, PaymentPointId);
    m.SetBit(43, location());
    m.SetBit(48, Data48);
    sign(m, m.GetBit(7));
    m.SetBit(61, SessionText);
    m.SetBit(90, "00"); // packs as 42 zeros
    m.SetBit(119, Data119);
    m.SetBit(120, Data120);
    m.SetBit(127, AuthenticationTag);
    return PackRequest(m, Mti).mid(2);
}
