// An answer of "505" (the security login): unpacked, checked in fields 42 and 45 when it says
// "00", and its policy (status, dates, schedule, auto-logoff minutes) read from field 62.

#include "common/uLoginState.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "shell/u_ManajemenUser.h"
#include "vkunit/vkStrings.h"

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
    const SecurityPolicy policy = securityPolicyOf(field62);
    if (policy.lastUpdate.size() + policy.expired.size() + policy.schedule.size() +
            policy.autoLogoff.size() >
        field62.size())
        std::abort();
    volatile int minutes = ToInt(policy.autoLogoff) + policy.status + ToInt(policy.schedule);
    (void)minutes;
    return 0;
}
