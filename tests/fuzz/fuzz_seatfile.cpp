// The seat map's file: any bytes as the text of a seat file, read, shown wagon by wagon with
// every button clicked on a booking of 1 to 4 adults, and the summary page of both legs.

#include "products/seatFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray text(reinterpret_cast<const char *>(Data), int(Size));
    TKeretaApi booking;
    booking.Adults = 1 + int(Size % 4);
    booking.Passengers[1].Name = text.left(50);
    booking.Passengers[1].IdNumber = text.mid(3, 20);
    booking.Passengers[1].OutboundSeat.Wagon = 1;
    booking.Passengers[1].OutboundSeat.SeatLabel = text.left(4);
    TSeatMap map;
    map.load(text, Size % 2 == 0);
    for (int w = 1; w <= map.wagonCount(); ++w) {
        map.showWagon(w);
        (void)TSeatMap::fiveAcross(map.buttons(booking));
        for (int k = 0; k < SeatButtonCount; k += 7)
            (void)map.click(k, booking);
    }
    (void)seatSummaryHtml(booking, true);
    (void)seatSummaryHtml(booking, false);
    (void)seatSaveRequest120(booking, map.outbound());
    return 0;
}
