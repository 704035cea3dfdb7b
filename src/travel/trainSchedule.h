// The schedule search of the new train flow without widgets: the checks of a search and the
// field 120 it sends, the host's schedule file cut into trains and class offers, and the texts
// and times the search screen derives from an offer.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

// --- Search ------------------------------------------------------------------------------------

struct TScheduleSearch {
    QString origin;               // the departure box's text
    QString destination;          // the arrival box's text
    QStringList originItems;      // the departure box's current items
    QStringList destinationItems; // the arrival box's current items
    QDate departDate;
    QDate returnDate;
    qint64 adults = 0;
    qint64 infants = 0;
};

// A failed check: its message, and whether the box of the station it names takes the focus.
struct TSearchRefusal {
    enum class Focus { None, Origin, Destination };
    QByteArray text;
    Focus focus = Focus::None;
};

// The search's checks in their order; the first that fails, or nothing.
std::optional<TSearchRefusal> checkScheduleSearch(const TScheduleSearch &Search);

// Field 120 of the schedule step: both dates "yyyyMMdd", the station codes blank-padded to 4,
// "2" (round trip) or "1", the counts unpadded and the class index.
QByteArray scheduleRequest120(const QDate &DepartDate, const QDate &ReturnDate,
                              const QByteArray &Origin, const QByteArray &Destination,
                              bool RoundTrip, int Adults, int Infants, int ClassIndex);

// --- Schedule file -----------------------------------------------------------------------------

// One class offer of a train, by position in its piece of the file.
struct TTrainOffer {
    char classLetter = ' '; // 1
    char subclass = ' ';    // 2
    QByteArray seats;       // 3-5, digits; "000" = full
    QByteArray adultFare;   // 6-11, digits
    QByteArray infantFare;  // 12-17, digits
    QByteArray departure;   // 18-21 hhmm, digits
    QByteArray arrival;     // 22-25 hhmm, digits
    QByteArray arrivalDate; // 26-33 yyyyMMdd as sent
    QByteArray key;         // 34-63, trimmed

    bool full() const { return seats == "000"; }
};

struct TScheduleTrain {
    QByteArray name;   // the header padded or cut to 30, trimmed
    QByteArray number; // the header's last 3 characters
    QList<TTrainOffer> offers;
};

struct TScheduleFile {
    QList<TScheduleTrain> outbound;
    QList<TScheduleTrain> inbound; // read only for a round trip

    static int offerCount(const QList<TScheduleTrain> &Trains);
};

inline constexpr int TrainOfferLength = 63;

// Cuts a schedule file: CR and LF dropped, "<*>" between the directions, "#" after every train,
// "$" between a train's header and its offers, "|" after every offer. Every offer is kept,
// whatever its length.
TScheduleFile parseScheduleFile(const QByteArray &Text, bool RoundTrip);

// The offer of one piece, read by position; a short piece gives shorter (or empty) fields and
// a key of what stands from position 34 on.
TTrainOffer parseTrainOffer(const QByteArray &Piece);

// --- Texts of an offer -------------------------------------------------------------------------

// "EKSEKUTIF", "BISNIS", "EKONOMI" for "E", "B", "K"; nothing for another letter.
std::optional<QByteArray> classWord(char Letter);
// The class as shown: its word, or the letter itself.
QByteArray classText(char Letter);

// Part N (from 1) of a train key split at "-"; empty when the key has fewer parts.
QByteArray trainKeyPart(const QByteArray &Key, int N);

// "hhmm" as "hh:mm"; the text unchanged when it is not four characters.
QByteArray clockText(const QByteArray &Hhmm);

// The moment of a date and an "hhmm" time; invalid when either cannot be read.
QDateTime offerMoment(const QDate &Date, const QByteArray &Hhmm);
QDateTime offerMoment(const QByteArray &Yyyymmdd, const QByteArray &Hhmm);

// From leaving on TravelDate at Departure to arriving on ArrivalDate at Arrival, as
// "h J m M", or "h J " for whole hours; empty when a time or the date cannot be read or the
// arrival is not after the departure.
QByteArray travelTimeText(const QDate &TravelDate, const QByteArray &Departure,
                          const QByteArray &ArrivalDate, const QByteArray &Arrival);

// True when a return train leaving on ReturnDate at ReturnDeparture ("hh:mm" or "hhmm") leaves
// after the outbound train has arrived (OutboundArrival). An unreadable time counts as leaving
// too early.
bool returnLeavesAfterArrival(const QDateTime &OutboundArrival, const QDate &ReturnDate,
                              const QByteArray &ReturnDeparture);
