// The newer train flow's booking without widgets: the booking record the search, booking,
// seat-map and payment screens share (the program's one instance, KeretaApi, lives with the
// travel screens), the requests of the fare step "01", the booking "02" and the cancellation
// "05", the fare and booking answers read by position, and the two HTML pages the booking form
// shows. Every slice of an answer is read within bounds: a short answer gives empty parts.
#pragma once

#include "transaction/transactionCore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>

#include <array>
#include <optional>

inline constexpr char TrainProduct[] = "307331";

// The steps' codes at the end of a payload.
inline constexpr char ScheduleStep[] = "00";
inline constexpr char FareStep[] = "01";
inline constexpr char BookingStep[] = "02";
inline constexpr char SeatFileStep[] = "03";
inline constexpr char SeatSaveStep[] = "04";
inline constexpr char CancelStep[] = "05";
inline constexpr char PaymentInquiryStep[] = "06";

// --- The booking record ------------------------------------------------------------------------

// A text of at most N characters: whatever is assigned keeps its first N characters.
template <int N> class TShortText
{
public:
    static constexpr int MaxLength = N;

    TShortText() = default;
    TShortText(const QByteArray &Text) : m_text(Text.left(N)) {}
    TShortText &operator=(const QByteArray &Text)
    {
        m_text = Text.left(N);
        return *this;
    }

    const QByteArray &text() const { return m_text; }
    operator const QByteArray &() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    void clear() { m_text.clear(); }

private:
    QByteArray m_text;
};

// One seat of one leg. Only adults get seats.
struct TPasenger {
    int Wagon = 0;         // 0: no seat
    QByteArray SeatLabel;  // as the seat map labels it, e.g. "12 A"
    QByteArray SeatRow;    // from the booking answer
    QByteArray SeatLetter; // from the booking answer
    QByteArray WagonCode;
};

// One person of the booking: entry 0 the orderer, then the adults, then the infants.
struct TKeretaPenumpang {
    TShortText<3> Title; // "MISS" is kept as "MIS"
    TShortText<50> Name;
    QDateTime BirthDate;
    TShortText<50> IdNumber;
    TShortText<15> Phone;
    TShortText<50> Email;
    int Kind = 0; // 0 orderer, 1 adult, 2 infant
    TPasenger OutboundSeat;
    TPasenger ReturnSeat;
};

inline constexpr int TrainPersonCount = 9;

struct TKeretaApi {
    bool SeatsSaved = false;
    TShortText<15> BookingId; // empty: nothing booked
    bool GoToPayment = false;
    TShortText<50> Origin;      // station item "code-name"
    TShortText<50> Destination; // station item
    bool RoundTrip = false;
    QDateTime DepartDate;
    QDateTime ReturnDate;
    int Adults = 0;
    int Infants = 0;
    TShortText<30> OutboundKey, ReturnKey;
    TShortText<30> OutboundTrain, ReturnTrain;
    TShortText<10> OutboundClass, ReturnClass;
    TShortText<1> OutboundSubclass, ReturnSubclass;
    TShortText<5> OutboundDeparture, OutboundArrival, ReturnDeparture, ReturnArrival; // "hh:mm"
    TShortText<4> OutboundTrainNo, ReturnTrainNo;
    TShortText<6> OutboundBookingCode, ReturnBookingCode;
    TShortText<15> OutboundOrderNumber, ReturnOrderNumber;
    std::array<TKeretaPenumpang, TrainPersonCount> Passengers;
};

// --- Requests ----------------------------------------------------------------------------------

// Field 48's payload of a step: Id (the point, or the booking) padded to 20, then the step.
QByteArray trainStepPayload(const QByteArray &Id, const char *Step);

// Field 120 of "01": both keys padded to 30, "2" for a round trip or "1", the counts unpadded.
QByteArray fareRequest120(const TKeretaApi &Booking);

// Field 120 of "02": the journey, the orderer (entry 0), the adults and the infants, every text
// blank-padded or cut to its width (432 characters for a round trip of 2 adults and 1 infant).
QByteArray bookingRequest120(const TKeretaApi &Booking);

// Field 120 of "05": "2" + both order numbers padded to 15, or "1" + the outbound one.
QByteArray cancelRequest120(const TKeretaApi &Booking);

// Field 120 of "03" for a leg: its date "yyyyMMdd", the codes of its stations of departure and
// arrival padded to 4, its train number padded to 4 and its subclass (21 characters).
QByteArray seatFileRequest120(const TKeretaApi &Booking, bool Outbound,
                              const QByteArray &FromCode, const QByteArray &ToCode);

// Field 120 of "04" for a leg (159 characters): "2" on a round trip's outbound leg, else "1";
// the leg's booking code (6), order number (15), class (its first 3 letters), the wagon of person
// entry 1's seat (2), then for entries 1 to 4 the seat label without blanks (3 each) and the
// wagon code (30 each). Every part is blank-padded or cut to its width.
QByteArray seatSaveRequest120(const TKeretaApi &Booking, bool Outbound);

// Field 120 of "06": the orderer's name padded to 30, then the premium (0 for no insured
// passenger) as digits padded on the left with "0" to 12.
QByteArray paymentInquiry120(const TKeretaApi &Booking, qint64 PremiumRupiah);

// Field 48 of the ticket payment (171 characters, the private-data layout of 307331): "3073310",
// the booking id padded to 20, "00", Now as "ddMMyyyyHHmmss", the orderer's name (30), the fare
// part Total - Fee and the fee (12 digits each), both trains (32 each), ten zeros. Empty when
// the amounts cannot be carried (a negative fare part or a total beyond 12 digits).
QByteArray trainPayment48(const TKeretaApi &Booking, qint64 Total, qint64 Fee, const QDateTime &Now);

// Field 120 of the ticket payment: person entries 1 to 4, always four, each the name padded to
// 50, the birth date "yyyyMMdd" and the identity number padded to 20 (312 characters).
QByteArray trainPayment120(const TKeretaApi &Booking);

// --- Fare answer -------------------------------------------------------------------------------

// One leg of the fare answer's field 62, by position; a short leg gives empty parts.
struct TFareLeg {
    QByteArray adultFare;  // 1-6
    QByteArray infantFare; // 7-12
    QByteArray amountA;    // 17-23
    QByteArray amountB;    // 24-30
    // amountA + amountB; a part that is not digits counts 0.
    qint64 subtotal() const;
};

// Field 62 split at "|": the first leg the outbound one, every later leg a return leg. An
// empty field gives no leg.
QList<TFareLeg> readFareLegs(const QByteArray &Field62);

// The fare summary the booking form shows first: the total of field 4 before the fee, then
// per leg its train, date, class, counts, fares, stations and times, and its subtotal. Host and
// station texts are escaped.
QByteArray farePageHtml(const TKeretaApi &Booking, const QByteArray &Field4,
                        const QByteArray &Field62);

// --- Booking answer ----------------------------------------------------------------------------

// One seat piece of a leg, by position within the piece.
struct TSeatPiece {
    QByteArray identity;  // 1-20, trimmed
    QByteArray wagon;     // 74-76
    QByteArray row;       // 77-78
    QByteArray letter;    // 79
    QByteArray wagonCode; // 80-94, trimmed
};

// One leg of the booking answer: code 1-6, order number 7-21 (trimmed), the seats from 22 split
// at "|" (every piece but the last one adult's), the class code at 92-94.
struct TBookingLeg {
    QByteArray code;
    QByteArray orderNumber;
    QByteArray classCode;
    QList<TSeatPiece> seats;
};

TBookingLeg readBookingLeg(const QByteArray &Leg);

struct TBookingAnswer {
    QByteArray bookingId; // the first 15 characters
    TBookingLeg outbound; // part 2 of the "#" split
    TBookingLeg inbound;  // part 3, a round trip's
};

// Field 62 of an accepted "02"; nothing when it holds no usable booking id (shorter than 15 or
// starting with a blank), which could be neither paid nor cancelled.
std::optional<TBookingAnswer> readBookingAnswer(const QByteArray &Field62);

// "EKSEKUTIF", "BISNIS", "EKONOMI" for "EKS", "BIS", "EKO"; empty for another code.
QByteArray bookingClassWord(const QByteArray &Code);

// The seat of a piece as the booking keeps it; no seat (wagon 0) when the wagon is 0 or not
// digits.
TPasenger seatOf(const TSeatPiece &Piece);

// Puts an accepted answer into Booking: the id, the class words, codes and order numbers of the
// legs (the return leg only for a round trip), and each of persons 1 to 4 the seat piece whose
// identity number is theirs. The seats of a person no piece names stay empty.
void applyBookingAnswer(TKeretaApi &Booking, const TBookingAnswer &Answer);

// The booking result: per leg train, order number, booking code, then class, wagon and seat of
// each seat piece in order. Round trip 500 pixels wide in two halves, one way 250.
QByteArray bookingResultHtml(const TKeretaApi &Booking, const TBookingAnswer &Answer);

// --- Payment ----------------------------------------------------------------------------------

// The ticket's second sheet after an accepted payment: "170000" on the payment answer's body,
// amount "0", that answer's field 48 and field 120 "0" (not the sheet number the other products
// send), logged "Payment L id." + field 48 + " 3.170000 L.2" first; accepted when field 3 is
// "180000".
PaymentOutcome trainSecondSheet(TransactionCore &Core, const PaymentOutcome &Payment);

// --- Texts -------------------------------------------------------------------------------------

// Text for HTML: every markup character escaped.
QByteArray htmlText(const QByteArray &Text);

// Date as "dd MMMMM yyyy": the day, the month's full name, the year.
QByteArray longTravelDate(const QDate &Date);

// --- Steps -------------------------------------------------------------------------------------

// The booking's exchanges on the train host, each one step (accepted, refused, no answer):
// "00" the schedule search (Data120 the search's criteria), "01" the fares, "02" the booking,
// "05" the cancellation, which logs its request and its answer's codes.
class TrainBookingSteps
{
public:
    explicit TrainBookingSteps(TransactionCore &Core) : m_core(Core) {}

    TStepResult schedule(const QByteArray &PointId, const QByteArray &Data120);
    TStepResult fares(const QByteArray &PointId, const TKeretaApi &Booking);
    TStepResult book(const QByteArray &PointId, const TKeretaApi &Booking);
    // "03": the seat file of a leg (Data120 from seatFileRequest120).
    TStepResult seatFile(const QByteArray &PointId, const QByteArray &Data120);
    // "04": the seats of a leg chosen on the map.
    TStepResult saveSeats(const TKeretaApi &Booking, bool Outbound);
    // Sends nothing while Booking has no id.
    std::optional<TStepResult> cancel(const TKeretaApi &Booking);

private:
    TStepResult send(const QByteArray &Payload, const QByteArray &Data120,
                     const QByteArray &LogBefore = {},
                     std::function<QByteArray(const THostAnswer &)> LogAfter = {});

    TransactionCore &m_core;
};
