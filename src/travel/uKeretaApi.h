// The new train flow's booking record, KeretaApi, shared by its search, fare, booking, seat-map
// and payment screens. A search resets it, a choice of trains fills the keys and train fields,
// the later steps fill the rest. Every text field keeps at most its declared length.
#pragma once

#include "common/uSharedState.h"

#include <QByteArray>
#include <QDateTime>

#include <array>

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
    TShortText<3> Title;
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

inline TKeretaApi KeretaApi;

// Before a search and after a paid booking: every field but SeatsSaved back to its start, the
// dates to now. Every person entry is emptied, seats and wagon codes included, so a later seat
// choice cannot send an earlier booking's wagons.
void ResetTrainBooking();

// KeretaApi as at program start; ResetSharedState runs it too.
void ResetKeretaApi();
inline const bool KeretaApiReset = RegisterSharedStateReset(ResetKeretaApi);
