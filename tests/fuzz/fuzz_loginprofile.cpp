// The login answer's field 62 as the host sends it: the profile items are cut out, stored into
// the shared state and the insurance value read, whatever the bytes; the stored values are the
// items themselves and the insurance value is never negative.

#include "common/uLoginState.h"
#include "common/uSharedState.h"
#include "shell/u_LoginUSER.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray field62(reinterpret_cast<const char *>(data), qsizetype(size));
    const TExplodeArray items = loginProfileItems(field62);
    qsizetype total = 0;
    for (const QByteArray &item : items)
        total += item.size();
    if (total > field62.size())
        std::abort();
    storeLoginProfile(items);
    if (InsuranceValue < 0 || InquiryLimit == 0)
        std::abort();
    if (!items.isEmpty() && InsuranceValue != insuranceValueOf(items.at(0)))
        std::abort();
    if (items.size() > 6 && PaymentPointId != items.at(6))
        std::abort();
    ResetSharedState();
    return 0;
}
