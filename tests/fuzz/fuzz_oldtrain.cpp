// The older train flow's answers: the first bytes choose a page count, the rest is a whole
// answer body read as a schedule page (field 48's page, count and fee, field 62's row and its
// cells, one paging turn), as the first booking answer (its parts and the booking data) and as
// the second (the payment screen's data and display).

#include "products/oldTrain.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const int count = 1 + Data[0] % 120;
    const QByteArray body(reinterpret_cast<const char *>(Data) + 1, int(Size - 1));
    const THostAnswer answer("XX" + body);

    const TScheduleRow row = readScheduleRow(answer.field(62));
    (void)scheduleCells(count, row);
    (void)readSchedulePage(answer.field(48));
    TStepResult step = judgeStep(HostReply{"XX" + body}, AcceptanceRule::Field39Only);
    (void)readFirstPage(step);
    TSchedulePage first;
    first.page = 1;
    first.count = count;
    first.countText = QByteArray::number(count);
    TSchedulePaging paging(first);
    if (paging.running())
        (void)paging.take(step);

    TBookingChoice choice;
    choice.row = row;
    choice.feeText = answer.field(4);
    (void)bookingPayload(choice);
    if (const std::optional<TFirstBooking> booking = readFirstBooking(answer))
        (void)create_bit48(*booking);

    const TOldTrainBooking booking(body);
    (void)booking.refusal();
    (void)booking.data47();
    qint64 total = 0;
    (void)paymentDisplay(booking, count % 5, 10000, &total);
    (void)paymentRefusalText(answer.field(62) + answer.field(121));
    return 0;
}
