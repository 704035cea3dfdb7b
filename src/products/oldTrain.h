// The older train flow without widgets: the schedule asked page by page (one row per page) with
// its paging, the grid's cells of a row, the booking payload and the two booking answers read by
// position, the booking data and passenger data the second booking sends, the payment screen's
// data and display, and the passengers' adding rules. Every slice of an answer is read within
// bounds. The three train requests (the first booking "0200", the second "0201", the payment
// "180000"), all with field 18 "5511", go out through OldTrainLink; the schedule pages are
// inquiries of product 307311, which the data module sends as MTI "0601".
#pragma once

#include "transaction/transactionCore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>

#include <array>
#include <functional>
#include <optional>
#include <utility>

inline constexpr char OldTrainProduct[] = "307311";
inline constexpr char OldTrainMerchantType[] = "5511";

// Every exchange of the flow goes to its host, ServiceEndpoints entry 18.
Route oldTrainRoute();

// --- Texts ---------------------------------------------------------------------------------------

inline constexpr char PagingFailedText[] = "RC-03: GAGAL MEMPROSES RESPON MESSAGE";
inline constexpr char UnreadablePageText[] = "RC-03: GAGAL MEMPROSES RESPON MESSAGE.";
inline constexpr char NoScheduleText[] = "MAAF, JADWAL KERETA API TIDAK TERSEDIA";
inline constexpr char InquiryTroubleText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";
inline constexpr char IncompleteBookingText[] =
    "INFORMASI MESSAGE TIDAK LENGKAP,\rSILAHKAN MENCOBA BOOKING KEMBALI";
inline constexpr char NoBookingAnswerText[] =
    "TIDAK MENDAPATKAN INFORMASI MESSAGE,\rSILAHKAN MENCOBA UPDATE BOOKING KEMBALI";
inline constexpr char PaymentFailedWord[] = "PELUNASAN GAGAL";

// Text trimmed, without its first Head and last Tail characters; empty when nothing is left.
QByteArray cutHostText(const QByteArray &Text, int Head, int Tail);
// A refusal's field 62 as the flow shows it: cutHostText(62, 2, 3), or Fallback when that leaves
// nothing.
QByteArray refusalText(const QByteArray &Field62, const QByteArray &Fallback);

// --- Schedule ------------------------------------------------------------------------------------

// One schedule row, the text of field 62 of one page's answer, by position (a short row gives
// empty parts).
struct TScheduleRow {
    QByteArray raw;
    QByteArray trainNumber;   // 4-13
    QByteArray trainName;     // 14-43
    QByteArray arrivalDate;   // 44-53 "dd-mm-yyyy"
    QByteArray arrivalTime;   // 54-57 hhmm
    QByteArray departureDate; // 58-67 "dd-mm-yyyy"
    QByteArray departureTime; // 68-71 hhmm
    QByteArray adultFare;     // 72-83
    QByteArray childFare;     // 84-95
    QByteArray infantFare;    // 96-107
    QByteArray subclass;      // 108-117
    QByteArray classCode;     // 118-127
    QByteArray seats;         // 128-131
};
TScheduleRow readScheduleRow(const QByteArray &Field62);

// "E" EKSEKUTIF, "K" EKONOMI, "B" BISNIS; any other code as it is (trimmed).
QByteArray oldTrainClassWord(const QByteArray &ClassCode);
// "hhmm" as "hh:mm"; a text that is not four characters as it is.
QByteArray clockOf(const QByteArray &Hhmm);

// The grid's cells of row R, in the grid's column order.
enum OldTrainColumn {
    OtNo,
    OtTrain,
    OtClass,
    OtDeparture,
    OtArrival,
    OtSeats,
    OtAdultFare,
    OtChildFare,
    OtInfantFare,
    OtMsg,
    OtTime1,
    OtTime2,
    OldTrainColumns
};
struct TScheduleCells {
    std::array<QByteArray, OldTrainColumns> text;
    bool seatsFree = false; // more than 0 free seats: lime on black, else red with yellow
};
TScheduleCells scheduleCells(int R, const TScheduleRow &Row);

// Field 48 of a page's answer: 36-38 this page, 39-41 the number of pages, 42-53 the fee.
struct TSchedulePage {
    int page = 0;
    int count = 0;
    QByteArray countText; // as the answer gave it, three digits
    qint64 fee = 0;       // rupiah
};
// Nothing for a field too short or page numbers that are not digits.
std::optional<TSchedulePage> readSchedulePage(const QByteArray &Field48);

// The route part: the arrival code padded right to 10, then the departure code padded to 10.
QByteArray routePart(const QByteArray &ArrivalCode, const QByteArray &DepartureCode);
// A page's payload: route part + "00" + "DDMMYYYY" + the page (3 digits) + the page count (3).
// The first page asks "000" + "000".
QByteArray schedulePagePayload(const QByteArray &Route, const QDate &Date, int Page,
                               const QByteArray &CountText);

// The search's checks in order: more than 90 days ahead, the same station (the items' first three
// characters), a day before today. Nothing when the search may go.
std::optional<QByteArray> searchRefusal(const QDate &Travel, const QDate &Today,
                                        const QByteArray &DepartureItem,
                                        const QByteArray &ArrivalItem);
// TravelRouteText: the first three characters of each item without "-", joined by " - ".
QByteArray travelRouteText(const QByteArray &DepartureItem, const QByteArray &ArrivalItem);

// What the first page's step gave.
struct TFirstPage {
    enum class Kind {
        Refused,    // a refusal or no answer: text
        Unreadable, // an answer that cannot be read: UnreadablePageText
        NoSchedule, // field 62 "000": NoScheduleText, the grid emptied
        Row,        // row 1
    };
    Kind kind = Kind::Refused;
    QByteArray text;
    TSchedulePage page;
    TScheduleRow row;
    // The first page was good and not the last: the paging follows.
    bool pagingFollows() const { return kind == Kind::Row && page.page != page.count; }
};
TFirstPage readFirstPage(const TStepResult &Result);

// The later pages of one search, one asked per turn: each page from the one after the first to
// the count (at most MaxPages) is asked once. The paging ends at the last page, at a page that
// reports itself as the last, on an answer that cannot be read, after MaxSilentPages answers in
// a row that brought nothing, or when stopped.
class TSchedulePaging
{
public:
    static constexpr int MaxPages = 100;
    static constexpr int MaxSilentPages = 3;

    struct Turn {
        enum class Kind { Row, Skipped, Failed };
        Kind kind = Kind::Skipped;
        int row = 0; // the page number: the grid row to write
        TScheduleRow values;
        QByteArray text; // Failed: the text to show
    };

    TSchedulePaging() = default;
    explicit TSchedulePaging(const TSchedulePage &First);

    bool running() const { return m_running; }
    // The page the next turn asks, and the count it sends with it.
    int nextPage() const { return m_next; }
    const QByteArray &countText() const { return m_countText; }
    int count() const { return m_count; }
    // The rows the grid holds: the page count, at most MaxPages.
    int rows() const;

    // "STOP": nothing more is asked; the page in flight still gives its row.
    void stop() { m_running = false; }
    // The answer to nextPage(): whether a row is written, and whether the paging goes on.
    Turn take(const TStepResult &Result);

private:
    void finishIfDone();

    int m_count = 0;
    int m_next = 0;
    int m_last = 0; // the last page asked
    QByteArray m_countText;
    int m_silent = 0;
    bool m_running = false;
};

// --- Booking --------------------------------------------------------------------------------------

// The first booking's payload, 159 characters: from the selected row, the two station codes,
// the counts, the orderer's phone and the search's administration fee (its digits).
struct TBookingChoice {
    TScheduleRow row;
    QByteArray arrivalCode;
    QByteArray departureCode;
    int adults = 0;
    int children = 0;
    int infants = 0;
    QByteArray phone;
    QByteArray feeText; // as the search shows it, grouped
};
QByteArray bookingPayload(const TBookingChoice &Choice);
inline constexpr int BookingPayloadWidth = 159;

// The dialog's summary memo lines.
QByteArrayList bookingSummary(const TScheduleCells &Cells, const QByteArray &FeeText);

// The ticket counts checked before the first booking: nothing when they may go.
struct TCountRefusal {
    enum class Focus { Phone, Adults };
    QByteArray text;
    Focus focus = Focus::Phone;
};
std::optional<TCountRefusal> checkBookingCounts(const QByteArray &Phone, int Adults, int Infants);

// The first booking answer's parts as this flow reads them; nothing when field 48 or 62 is
// empty or shorter than the positions read (or field 120 is empty).
struct TFirstBooking {
    QByteArray field48;
    QByteArray field62;
    QByteArray field4;
    QByteArray field120;
};
std::optional<TFirstBooking> readFirstBooking(const THostAnswer &Answer);

inline constexpr int BookingDataWidth = 215;
inline constexpr int PassengerDataWidth = 580;
// create_bit48: the booking data of the second booking, 215 characters.
QByteArray create_bit48(const TFirstBooking &Booking);

// --- Passengers ---------------------------------------------------------------------------------

enum class PassengerKind { None, Adult, Infant };

struct TPassenger {
    QByteArray name;
    QDate birth;
    QByteArray phone; // adults
    QByteArray id;    // adults
};

inline constexpr int PassengerSlots = 4;

// The two grids as plain values: a slot is empty or holds one passenger.
struct TPassengerList {
    std::array<std::optional<TPassenger>, PassengerSlots> adults;
    std::array<std::optional<TPassenger>, PassengerSlots> infants;

    auto &of(PassengerKind Kind) { return Kind == PassengerKind::Infant ? infants : adults; }
    // The first free slot of the kind's grid (0-based), or nothing.
    std::optional<int> freeSlot(PassengerKind Kind) const;
    void clear();
};

// create_bit47: four adults (name 30, birth yyyymmdd 8, phone 15, identity 16), four blank
// children (name 30, birth 8) and four infants (name 30, birth 8), all padded right with blanks.
QByteArray create_bit47(const TPassengerList &Passengers);

// Age in calendar years: the year of Today minus the year of Birth.
int calendarAge(const QDate &Birth, const QDate &Today);

// A passenger checked before "T&ambah" adds it: nothing when it may be added.
struct TAddRefusal {
    enum class Focus { Name, Birth, Id };
    QByteArray text;
    Focus focus = Focus::Name;
};
std::optional<TAddRefusal> checkPassenger(PassengerKind Kind, const TPassenger &Passenger,
                                          const QDate &Today, const TPassengerList &List);

// --- Payment --------------------------------------------------------------------------------------

// The second booking answer as the payment screen reads it (get_data).
class TOldTrainBooking
{
public:
    explicit TOldTrainBooking(const QByteArray &Body = {});

    const QByteArray &body() const { return m_body; }
    const THostAnswer &answer() const { return m_answer; }
    bool accepted() const { return m_answer.field(39) == "00"; }
    // "RC-" + field 39 + ": " + field 62: what stops the screen when it is not accepted.
    QByteArray refusal() const;

    QByteArray code() const;        // get_data 48: 48 positions 8-17
    QByteArray field4() const;      // get_data 4
    QByteArray field120() const;    // get_data 120
    QByteArray data47() const;      // get_data 47: 18-75 then 82-222, 199 characters
    QByteArray displayLine() const; // get_data 0
    qint64 amount() const;          // field 4 as rupiah (0 when it is not digits)

private:
    QByteArray m_body;
    THostAnswer m_answer;
};
inline constexpr int PaymentData47Width = 199;

// The payment screen's display lines, with the premiums of Insured entries (InsuranceValue
// each) when there are any; Total gets field 4 plus the premiums.
QByteArrayList paymentDisplay(const TOldTrainBooking &Booking, int Insured, qint64 Premium,
                              qint64 *Total);

// A refused payment's text: the receipt text trimmed, without its first two and last six
// characters, + "\r\r\n" + "PELUNASAN GAGAL".
QByteArray paymentRefusalText(const QByteArray &ReceiptText);

// --- Requests -------------------------------------------------------------------------------------

// A train request's own fields; the data module's link adds the envelope (fields 2, 7, 11 to 15,
// 35, 37, 41, 42, 55, 56, 61 and 127) and leaves out every field whose value is empty.
struct TrainRequest {
    QByteArray mti;
    QByteArray processingCode;
    QMap<int, QByteArray> fields;
    bool timeoutBox = true;
};

// SendTrainInquiry: "0200" "380000", 48 = product + "0" + payload.
TrainRequest trainInquiryRequest(const QByteArray &Payload, const QByteArray &ProductCode);
// SendTrainBooking: "0201" "380000", 4, 47, 120 and 48 = product + "0" + payload.
TrainRequest trainBookingRequest(const QByteArray &Payload, const QByteArray &Data47,
                                 const QByteArray &Data120, const QByteArray &Amount,
                                 const QByteArray &ProductCode);
// The payment's field 48: product + "0" + payload + 32 blanks.
QByteArray trainPaymentData48(const QByteArray &Payload,
                              const QByteArray &ProductCode = OldTrainProduct);
// SendTrainPayment: "0200" "180000", 4, 32 (as stored), 43 (padded to 40), 46, 47, 120 and 48 =
// product + "0" + payload + 32 blanks; no timeout box.
TrainRequest trainPaymentRequest(const QByteArray &Amount, const QByteArray &Payload,
                                 const QByteArray &Data120, const QByteArray &Data47,
                                 const QByteArray &ProductCode, const QByteArray &Data46,
                                 const QByteArray &Partner, const QByteArray &Location);

// Where the train requests go: the data module (the program) or a fake (tests).
class OldTrainLink
{
public:
    virtual ~OldTrainLink() = default;
    virtual HostReply send(const TrainRequest &Request) = 0;
};

// The flow's exchanges as steps on the core (accepted, refused, no answer): the schedule pages,
// the first booking and the second, each on entry 18 as the step's route gives it.
class OldTrainSteps
{
public:
    OldTrainSteps(TransactionPorts &Ports, OldTrainLink &Link) : m_ports(Ports), m_link(Link) {}

    TStepResult page(const QByteArray &Payload);
    TStepResult SendTrainInquiry(const QByteArray &Payload,
                                 const QByteArray &ProductCode = OldTrainProduct);
    TStepResult SendTrainBooking(const QByteArray &Payload, const QByteArray &Data47,
                                 const QByteArray &Data120, const QByteArray &Amount,
                                 const QByteArray &ProductCode = OldTrainProduct);

private:
    using Build = std::function<TrainRequest(const QByteArray &Payload, const QByteArray &Product,
                                             const QByteArray &Data120)>;
    TStepResult send(const QByteArray &Payload, const QByteArray &Data120, Build Make);

    TransactionPorts &m_ports;
    OldTrainLink &m_link;
};

// Ports that hand everything to Base; the flow's ports override what goes out otherwise.
class ForwardingPorts : public TransactionPorts
{
public:
    explicit ForwardingPorts(TransactionPorts &Base) : m_base(Base) {}

    void selectEntry(int entry) override { m_base.selectEntry(entry); }
    HostReply sendInquiry(const QByteArray &payload, const QByteArray &product,
                          const QByteArray &data120, const QByteArray &data121) override
    {
        return m_base.sendInquiry(payload, product, data120, data121);
    }
    HostReply sendPayment(const QByteArray &templ, const PaymentFields &fields) override
    {
        return m_base.sendPayment(templ, fields);
    }
    bool printReceipt(const QByteArray &text, const QByteArray &copyName, const QByteArray &stan,
                      const QByteArray &rrn, bool flag) override
    {
        return m_base.printReceipt(text, copyName, stan, rrn, flag);
    }
    void logLine(const QByteArray &line) override { m_base.logLine(line); }
    void refreshBalance() override { m_base.refreshBalance(); }
    QDateTime now() override { return m_base.now(); }

private:
    TransactionPorts &m_base;
};

// The payment screen's ports: everything goes to Base, but a payment goes out as
// SendTrainPayment, built from the template (the second booking answer) and the payment's amount
// and field 46.
// The payment point a payment names: asked for at each payment, as a login may change it.
struct OldTrainPoint {
    QByteArray partnerCode;
    QByteArray locationName;
};

class OldTrainPaymentPorts : public ForwardingPorts
{
public:
    // Point: the logged-in payment point; none names an empty one.
    OldTrainPaymentPorts(TransactionPorts &Base, OldTrainLink &Link,
                         std::function<OldTrainPoint()> Point = {})
        : ForwardingPorts(Base), m_link(Link), m_point(std::move(Point))
    {
    }

    HostReply sendPayment(const QByteArray &templ, const PaymentFields &fields) override;

private:
    OldTrainLink &m_link;
    std::function<OldTrainPoint()> m_point;
};
