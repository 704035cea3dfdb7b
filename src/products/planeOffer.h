// The plane host's flight offer without widgets: the "|"-separated offer text of field 62 read
// into TRow records (one leg, or two for a round trip), the travel-time and transit texts, the
// booking summary page, the airport and airline tables, and the search's own texts: the payload
// of field 48 and field 120 of the polls. Every piece is read within bounds: a short text gives
// empty pieces, never a read past its end.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QByteArrayList>
#include <QList>

#include <optional>

inline constexpr char PlaneProductCode[] = "307321";
// Search and booking; the payment inquiry and payment use 380000 and 180000.
inline constexpr char PlaneSearchCode[] = "370000";

// --- Tables --------------------------------------------------------------------------------

struct TAirport {
    QByteArray code;
    QByteArray name;
};

// All 240 airports in the program's order. The first 99 are offered in the lists; the others
// only turn codes into names. "ABU" stands twice (Atambua, Abu Dhabi).
const QList<TAirport> &planeAirports();
inline constexpr int OfferedAirportCount = 99;

// The same table as two lists side by side, the code and the name at one index.
const QByteArrayList &AirportCodes();
const QByteArrayList &AirportNames();

// The name of the first airport with that code; the code itself when none has it.
QByteArray airportName(const QByteArray &Code);

struct TAirline {
    QByteArray code;
    QByteArray name;
};
// The six airlines in the program's order.
const QList<TAirline> &planeAirlines();
const QByteArrayList &AirlineCodes();
const QByteArrayList &AirlineNames();

// --- The offer -----------------------------------------------------------------------------

inline constexpr int OfferLegPieces = 17;

struct TRow {
    QByteArray PairKey;   // piece 4: an outbound and a return offer that belong together
    QByteArray Piece3;
    QByteArray Direction; // piece 5: "1" for the return leg
    QByteArray Piece6;
    QByteArray FlightNo;
    QByteArray Piece8;
    QByteArray Airline;
    QByteArray OriginName;
    QByteArray Departure; // "yyyy-mm-dd hh:nn", the origin's local time
    QByteArray DestinationName;
    QByteArray Arrival;   // the destination's local time
    QByteArray Duration;  // OfferDuration, or "ERROR" when a time cannot be read
    QByteArray ClassCode;
    QByteArray TransitText;
    QByteArray Price;     // the passengers' total for the leg, admin fee included
    QByteArray Admin;
    QByteArray PassengerCount;
    QByteArray OfferText; // the whole text as the host sent it
};
using TRows = QList<TRow>;

// One record per leg: a second leg (pieces 17 to 33) only when the text has 18 pieces or more
// and piece 17 is not empty, so a one-leg text ending in "|" stays one leg. The codes of a
// return leg (piece 5 "1") are swapped, as the host sends it in the outbound orientation.
// A blank text gives no record.
TRows ParseOffer(const QByteArray &Text);

// "  %d hari, %d jam, %d mnt" of the whole days, hours mod 24 and minutes mod 60 between the
// two moments, in whichever order.
QByteArray OfferDuration(const QDateTime &Arrival, const QDateTime &Departure);

// "yyyy-mm-dd hh:nn" read as a wall-clock moment; invalid when it is not one.
QDateTime offerMoment(const QByteArray &Text);

// "LANGSUNG" for kind "0" or a count that groups as "0" (an empty count does); else the grouped
// count followed by " TRANSIT" (kind "1"), " MULTIPLE" (kind "2") or nothing.
QByteArray transitText(const QByteArray &Kind, const QByteArray &Count);

// A price or admin piece as whole rupiah: digits, blanks around allowed; nothing otherwise.
std::optional<qint64> offerAmount(const QByteArray &Piece);

// The summary table of legs 0 to High (at most the rows given) with the amounts due; host texts
// and the payment code are escaped. Insured is the shared InsuredPassengers (one entry per "|"),
// Premium the insurance value per person in whole rupiah. Nothing when a leg's price or admin
// piece is no amount.
std::optional<QByteArray> BookingSummaryHtml(const TRows &Rows, int High,
                                             const QByteArray &PaymentCode,
                                             const QByteArray &Insured, qint64 Premium);

// The view's style header; the page is it + Html + "</body></html>".
extern const char PlaneHtmlStyle[];
QByteArray planePage(const QByteArray &Html);

// The twelve cells of an offer's grid row: number, airline (with " [" + flight + "]" in the leg
// grids), flight, departure, arrival, travel time, the class's first two characters, transit,
// the grouped price, then the hidden answer, offer text and pairing key.
enum PlaneGridColumn {
    PlaneColNo,
    PlaneColAirline,
    PlaneColFlight,
    PlaneColDeparture,
    PlaneColArrival,
    PlaneColDuration,
    PlaneColClass,
    PlaneColTransit,
    PlaneColPrice,
    PlaneColAnswer,
    PlaneColOffer,
    PlaneColPairKey,
    PlaneGridColumns
};
QByteArrayList offerCells(const TRow &Row, const QByteArray &Answer, int Number, bool LegGrid);

// A departure text without ":", " " and "-": "yyyyMMddHHmm".
QByteArray departureDigits(const QByteArray &Departure);

// --- The search ----------------------------------------------------------------------------

struct TPlaneSearchCriteria {
    QByteArray origin;      // airport codes
    QByteArray destination;
    char adults = '1';      // the first character of each count edit
    char children = '0';
    char infants = '0';
    QDate departure;
    std::optional<QDate> back; // a round trip's return date
};

// Field 48's payload after the product code and "0": the codes, the three counts, the departure
// "ddMMyyyy" and the return date or "00000000": 25 characters.
QByteArray planeSearchPayload(const TPlaneSearchCriteria &Criteria);

// Field 120 of the first poll: "0000" + the airline code ("00" for all) + "000".
QByteArray firstPoll120(const QByteArray &AirlineCode);

// Field 120 after a poll that brought nothing: padded with "0" (and cut) to 9; then "000", the
// host's positions 4 to 6 read as a number (0 when they are none) plus 1 in three digits, and
// positions 7 to 9 as they were. With all airlines asked for there is no next poll: nothing.
std::optional<QByteArray> next120AfterNothing(const QByteArray &Field120,
                                              const QByteArray &AirlineCode);

// Positions 7 to 9 of field 120 as the end marker (0: more to come); nothing when the field is
// shorter than 9 or those positions are not three digits.
std::optional<int> endMarker(const QByteArray &Field120);
