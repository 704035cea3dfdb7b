// The plane host's offers: any bytes as field 62 of a poll's answer (the legs, their travel times
// and transits, the grid cells and the booking summary of what was read) and as its field 120
// (the end marker and the field of the next poll after no answer), as a booking answer's field 48
// (its code), as an offer's answer that a booking is built on, and as field 62 of a payment
// inquiry's answer (the offer and the passengers, their table) with its field 4.

#include "products/planeBooking.h"
#include "products/planeOffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray text(reinterpret_cast<const char *>(Data), int(Size));
    const TRows rows = ParseOffer(text);
    for (const TRow &row : rows) {
        (void)offerCells(row, text.left(16), int(Size), Size % 2 == 0);
        (void)departureDigits(row.Departure);
        (void)OfferDuration(offerMoment(row.Arrival), offerMoment(row.Departure));
    }
    (void)BookingSummaryHtml(rows, int(Size % 3) - 1, text.left(8), text.right(6), qint64(Size));
    (void)endMarker(text);
    (void)planeBookingCode(text);
    (void)planeBookingRequest(text, {text.left(8)});
    (void)next120AfterNothing(text, Size % 2 ? QByteArray("GA") : QByteArray("00"));
    const TPlaneBill bill = planeBill(text);
    (void)passengerTableHtml(bill.passengers);
    (void)passengerTableHtml(ParsePassengers(text));
    (void)planeTotal(text.left(16), qint64(Size));
    return 0;
}
