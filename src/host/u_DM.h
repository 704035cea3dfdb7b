#pragma once

// The data module shared by every form (one instance, DM): the exchanges with the transaction
// hosts, the administration and reporting servers and the configuration server. Each exchange
// is a plain blocking call for its caller: connect, write one framed message, read one answer,
// disconnect. Failures are shown and logged here; callers get the answer "XX" + body, or the
// failure form of each routine, and beside it the failure's kind (exchangeFailure.h).

#include "host/exchangeFailure.h"
#include "host/hostChannel.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

// The balance answer's field 62: two characters, "balance|minimum" in dotted rupiah, three
// characters; a part that is missing or no number reads as 0.
struct BalanceFigures {
    qint64 balance = 0; // Currency
    qint64 minimum = 0;
};
BalanceFigures balanceFigures(const QByteArray &Field62);

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Byte-by-byte translation between ISO 8859-1 and IBM code page 1047.
    static QByteArray AsciiToEbcdic(const QByteArray &Text);
    static QByteArray EbcdicToAscii(const QByteArray &Text);

    // Chooses the transaction host of "host:port:timeout" and opens a first connection to it;
    // a live connection to the same host and port is kept.
    void SelectHost(const QByteArray &Endpoint);
    // Message is the packed text with its 2-byte header. Answer: "XX" + the answer body ("XX"
    // alone when the host closed without a word: Closed, neither shown nor logged here), or
    // "ERROR" (no connection: ConnectFailed, quiet) or "ERROR" + the failure's text.
    ExchangeFailure SendToHost(const QByteArray &Message, bool ShowBusy, bool TimeoutBox,
                               QByteArray &Answer);
    // Exchanges with AdminEndpoint; Answer is left as it was after a failure, a server that
    // closed without a word among them (shown and logged as every failure is).
    ExchangeFailure SendToAdmin(const QByteArray &Message, bool ShowBusy, QByteArray &Answer);
    // Exchanges with the given server; Answer is empty after a failure, a close without a word
    // among them.
    ExchangeFailure SendToReporting(const QByteArray &Message, const QByteArray &Host,
                                    const QByteArray &Port, const QByteArray &TimeoutSeconds,
                                    QByteArray &Answer);

    // Fetches the connection profile into the endpoints (connectionProfile.cpp). False after
    // a failure, which has been shown.
    bool LoadConnectionProfile(bool UpdateAdmin);

    // True while an exchange waits; timer handlers that would send skip their turn.
    static bool exchangeRunning();
    // Between two exchanges of a loop: the clicks and keys an exchange held back while it waited
    // reach their controls now, so that a stop pressed during one is taken before the next
    // starts. Nothing while an exchange waits: input stays out of it.
    static void deliverHeldInput();

    // --- Request builders (u_DMRequests.cpp) ---------------------------------------------------
    // Every builder reads the program clock once and packs a fresh request. Answer: "XX" + the
    // answer body, or empty when the exchange failed (shown and logged by the exchange) or the
    // request could not be packed (nothing sent; PackRequest logged the field). Each gives the
    // exchange's failure (None when nothing was sent).
    ExchangeFailure SendInquiry(const QByteArray &Payload, const QByteArray &ProductCode,
                                const QByteArray &Data120, const QByteArray &Data121,
                                QByteArray &Answer);
    ExchangeFailure SendHostEcho(const QByteArray &Code, QByteArray &Answer);
    // PreviousAnswer: an inquiry answer without its "XX", or a body of BuildIsoRequest. The
    // exchange's timeout box is shown for a follow-up sheet, never for a payment ("180000").
    // NotSent (when given) is set when the request could not be packed and nothing went out.
    ExchangeFailure SendPayment(const QByteArray &PreviousAnswer, const QByteArray &Amount,
                                const QByteArray &Data48, const QByteArray &ProcessingCode,
                                const QByteArray &Data120, const QByteArray &Data46,
                                QByteArray &Answer, bool *NotSent = nullptr);
    ExchangeFailure SendLogin(const QByteArray &LoginText, QByteArray &Answer);
    // Asks for the deposit balance and stores it; emits balanceChanged() either way. While a
    // window listens to balanceChanged() (the main window), a negative balance counts as 0 and
    // LowBalance is set from the minimum.
    void RefreshBalance();
    ExchangeFailure SendAdminRequest(const QByteArray &Data48, const QByteArray &Code,
                                     bool ShowBusy, QByteArray &Answer);
    // Whether an administration exchange (SendAdminRequest, SendLogin) that ended with Failure
    // has shown its box: every failure but the lock's refusal of a second exchange, which only
    // logs. One failure gets one box, so a caller shows its own text only when this is false.
    static bool AdminFailureShown(ExchangeFailure Failure)
    {
        return Failure != ExchangeFailure::None && Failure != ExchangeFailure::Refused;
    }
    // To ReportEndpoint; the answer as SendToReporting gave it.
    ExchangeFailure SendReportRequest(const QByteArray &Data48, const QByteArray &Code,
                                      QByteArray &Answer);
    // The packed request, or empty with a "[Pack]" activity-log line naming the field that
    // does not fit the wire.
    static QByteArray PackRequest(const class TIso8583 &Message, const QByteArray &Mti);
    // A complete request body without length header, ready for Unpack (a payment template);
    // empty when it cannot be packed.
    static QByteArray BuildIsoRequest(const QByteArray &Mti, const QByteArray &ProcessingCode,
                                      const QByteArray &Amount, const QByteArray &Data48,
                                      const QByteArray &Data119, const QByteArray &Data120);
signals:
    // DepositBalance, LowBalance or LowBalanceNotice are to be shown again.
    void balanceChanged();

public:
    // --- Catalogues, regions and file transfers (u_DMCatalogues.cpp) ---------------------------
    // Water companies ("616") and game vouchers ("617") from the host's list files, cached in
    // PdamList and GameVoucherList after the first success; a failure has been shown and gives
    // an empty list.
    QList<QByteArray> LoadPdamList();
    QList<QByteArray> LoadGameVoucherList();
    // Built-in "name|code" rows enabled by the status masks; a new ProductList per call.
    QList<QByteArray> LoadMultifinanceList();
    QList<QByteArray> LoadTelecomList();
    QList<QByteArray> LoadInsuranceList();
    QList<QByteArray> LoadPayTvList(bool AllRows);
    // Region items (name, 120 blanks, code); a new SharedWorkList per call.
    QList<QByteArray> LoadProvinces();
    QList<QByteArray> LoadRegencies(const QByteArray &ProvinceCode);
    QList<QByteArray> LoadDistricts(const QByteArray &RegencyCode);
    QList<QByteArray> LoadVillages(const QByteArray &DistrictCode);
    // A file the host has placed in "/reporting/" on the report FTP server (ServiceEndpoints
    // entry 14): its lines, each ended by CR LF. False after a failure, which is logged (Text is
    // empty then); true with an empty Text for an empty file.
    bool DownloadReportFile(const QByteArray &FileName, QByteArray &Text);
    // Stores LocalFile as RemoteName in "/lakupandai/" on BranchlessFtpEndpoint, replacing a
    // file of that name; False after a failure, which is logged.
    bool UploadBranchlessFile(const QString &LocalFile, const QByteArray &RemoteName);
    // One HTTP GET of Url saved as FileName. False when nothing was stored: an empty Url (no
    // failure, Error stays empty) or a failure (Error says why; FileName is left as it was).
    bool DownloadHttpFile(const QByteArray &Url, const QString &FileName, QString *Error = nullptr);
    // Shows host HTML: no scripts, no links followed, no pictures or style sheets loaded.
    static void ShowHtml(class QTextBrowser *Browser, const QByteArray &Html);
    // Branchless photos. Each gives the file it wrote (empty after a failure): ResizeJpeg the
    // name with the extension ".JPG", ConvertPngToJpeg the name ending "jpg". Names that differ
    // only in case are different files here: "a.jpg" resized goes to "a.JPG" beside it.
    static QString ResizeJpeg(const QString &FileName);
    static QString ConvertPngToJpeg(const QString &FileName);

    // The one TCP client for transaction hosts; connected only from SelectHost to the end of
    // the next SendToHost.
    std::unique_ptr<hostchannel::ExchangeSocket> cliSock;

private:
    ExchangeFailure exchangeWithServer(const QByteArray &host, const QByteArray &port,
                                       const QByteArray &timeoutSeconds, const QByteArray &message,
                                       QByteArray *answer, QString *error);
};

// Made at start-up; set by the constructor of the first TDM. Reach it through dataModule().
inline TDM *DM = nullptr;

// The data module. A caller that finds none has a programming error (nothing made it yet, or it
// is gone): the program stops here with a message naming the caller, rather than going on as
// if an exchange had failed.
TDM &dataModule(const char *Caller = __builtin_FUNCTION(), const char *File = __builtin_FILE(),
                int Line = __builtin_LINE());
