// The postpaid inquiry answer as the screens read it into a row or the detail memo: the bill is
// refused with a reason, or it names a customer, its amount is positive and covers the admin
// fee, and no piece of Reference2 grows past field 48.

#include "billers/u_plnPostpaidVX.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const THostAnswer answer("XX" + body);
    QByteArray why;
    const std::optional<PostpaidBill> bill = readPostpaidBill(answer, "521000000001", &why);
    if (!bill) {
        if (why.isEmpty())
            std::abort();
        return 0;
    }
    const qsizetype field48 = answer.field(48).size();
    if (bill->id.isEmpty() || bill->amount <= 0 || bill->bill() < 0 || bill->adminFee < 0)
        std::abort();
    for (const QByteArray &piece : {bill->tariff, bill->power, bill->sheets, bill->marker}) {
        if (piece.size() > field48)
            std::abort();
    }
    return 0;
}
