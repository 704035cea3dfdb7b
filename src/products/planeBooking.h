// The plane booking without widgets: the passengers' age windows at the departure, the infant's
// accompanying adult, the booking's lines (the orderer's header, then one line a passenger) and
// the booking request built on the chosen offer's answer, and the booking code its answer
// carries.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QList>

#include <optional>

enum class PlanePassengerKind { Adult, Child, Infant };

// The kind's letter in a booking line: "D", "A" or "B".
char passengerKindLetter(PlanePassengerKind Kind);

// Born within the kind's window at Departure: an infant 3 months old (that day included) to 24
// months (that day excluded), a child from 24 months to 12 years (excluded), an adult from 12
// years on. The windows meet, so every birth date up to 3 months before belongs to one kind.
bool ageAccepted(PlanePassengerKind Kind, const QDate &Birth, const QDate &Departure);
// What a birth date outside the window says.
QByteArray ageRefusalText(PlanePassengerKind Kind);

// The infant's accompanying adult: Number without its dots, trimmed, "0" when empty, written
// back; a refusal text when there is no adult yet (Adults 0) or Number is no whole number from 1
// to Adults.
std::optional<QByteArray> infantParentRefusal(QByteArray &Number, int Adults);

// One line of the booking, its fields joined by "|": the passenger's kind letter, title, name,
// identity number, birth date "ddMMyyyy" and phone (empty for children and infants).
QByteArray passengerLine(PlanePassengerKind Kind, const QByteArray &Title, const QByteArray &Name,
                         const QByteArray &Id, const QDate &Birth, const QByteArray &Phone);
// The orderer's line, first: title, name, e-mail, phone, birth date "ddMMyyyy", passengers.
QByteArray ordererLine(const QByteArray &Title, const QByteArray &Name, const QByteArray &Email,
                       const QByteArray &Phone, const QDate &Birth, int Passengers);

// The booking request on OfferAnswer (the chosen offer's answer, without its two exchange
// characters): field 62 the offer's field 62 + "#" + the lines joined by "#", with every double
// quote removed; field 92 "00"; field 120 the offer's first 8 characters (padded with "0") + "2";
// MTI "0200" without its length header. Empty when it cannot be packed.
QByteArray planeBookingRequest(const QByteArray &OfferAnswer, const QByteArrayList &Lines);

// The booking code of an accepted booking: the last 15 characters of field 48, when there are
// 15 and they are not blank.
std::optional<QByteArray> planeBookingCode(const QByteArray &Field48);

// The offer answer of a round trip: OfferAnswer with field 62 := the two legs joined by "|",
// repacked as MTI "0200" without its length header.
QByteArray roundTripOfferAnswer(const QByteArray &OfferAnswer, const QByteArray &Outbound,
                                const QByteArray &Back);

// --- Payment ---------------------------------------------------------------------------------

// One passenger of the payment inquiry's answer. PaxKind "1" is a child, "2" an infant, anything
// else an adult.
struct TPenumpang {
    QByteArray PaxNo;
    QByteArray PaxKind;
    QByteArray PaxTitle;
    QByteArray PaxName;
    QByteArray PaxId;
};
using TArrayPenumpang = QList<TPenumpang>;

// Text split at "#", each part at "|" into the five fields in order. A part of fewer fields
// leaves the rest empty; an empty part is no passenger.
TArrayPenumpang ParsePassengers(const QByteArray &Text);

// The payment page's passenger table: number, title and name, identity number; every host text
// escaped.
QByteArray passengerTableHtml(const TArrayPenumpang &Passengers);

// Field 62 of an accepted payment inquiry: the offer before the first "#", the passengers after.
struct TPlaneBill {
    QByteArray offer;
    TArrayPenumpang passengers;
};
TPlaneBill planeBill(const QByteArray &Field62);

// Field 48 of the payment inquiry and of the cancellation: the product code, "0", the code
// padded right with blanks to 20, "00".
QByteArray planePayment48(const QByteArray &Code);

// The amount due: field 4 plus Premiums (the insured passengers' premiums) as a plain decimal;
// empty when field 4 is no amount, so nothing can be paid on it.
QByteArray planeTotal(const QByteArray &Field4, qint64 Premiums);

// A refused ticket payment that keeps the booking payable: the cashier may try again.
bool planePaymentRetryable(const QByteArray &Field39);
