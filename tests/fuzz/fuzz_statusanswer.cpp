// The main window's administration answers: "501" (status) and "500" (deposit id) unpacked,
// checked in fields 42 and 45 when they say "00", and their field 62 read as the refresh reads
// it; the status's date and time set the program clock (no real instant leaves it as it was),
// its deadline decides the slip window and an item read as the ticker's minutes.

#include "common/uLoginState.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "platform/uSystem.h"
#include "shell/u_MenuUtama.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    UserId = "kasir01";
    PaymentPointId = "LKT00001";
    TIsoZUV reply;
    reply.Unpack(bytes);
    if (reply.GetBit(39) == "00")
        checkAdminReply(reply);
    const QByteArray field62 = reply.GetBit(62);

    const StatusAnswer status = statusAnswerOf(field62);
    if (status.masks.size() > 6 || status.deadline.size() + status.rights.size() > field62.size())
        std::abort();
    try {
        SetLocalClock(status.year, status.month, status.day, status.hour, status.minute,
                      status.second, 0);
    } catch (const std::exception &) {
        // ClockRangeError or ClockConversionError: the refresh keeps the clock.
    }
    volatile bool due = slipCheckDue(status.deadline, QDateTime(QDate(2024, 3, 15), QTime(23, 55)));
    const int minutes = slipTickerMinutes(status.rights);
    if (minutes < 0 || minutes > 1440)
        std::abort();

    const DepositAnswer deposit = depositAnswerOf(field62);
    if (deposit.depositId.size() > field62.size())
        std::abort();
    (void)due;
    return 0;
}
