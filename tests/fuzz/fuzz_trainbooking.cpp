// The newer train flow's answers: any bytes as the fare answer's field 62 (legs and the fare
// page), and as the booking answer's field 62 (legs, seat pieces, the seats put into a booking
// and the result page).

#include "products/trainBooking.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray text(reinterpret_cast<const char *>(Data), int(Size));
    TKeretaApi booking;
    booking.RoundTrip = Size % 2 == 0;
    booking.Adults = 1 + int(Size % 4);
    booking.Infants = int(Size % 3);
    booking.Passengers[1].IdNumber = text.left(20).trimmed();
    for (const TFareLeg &leg : readFareLegs(text))
        (void)leg.subtotal();
    (void)farePageHtml(booking, text.left(12), text);
    if (const std::optional<TBookingAnswer> answer = readBookingAnswer(text)) {
        applyBookingAnswer(booking, *answer);
        (void)bookingResultHtml(booking, *answer);
    }
    return 0;
}
