// The agent's administration answers as the screens read them: any bytes as the nine items of a
// mobile-app information answer, as the seven items of a profile answer (whose codes select
// region entries), as a ticket's total and expiry, and cut into the three values of a
// registration, which always goes out in 88 characters.

#include "products/agentAdmin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace agentadmin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));

    const MobileAppItems items = mobileAppItems(bytes);
    for (const QByteArray *item : {&items.village, &items.district, &items.regency,
                                   &items.province, &items.phone, &items.contact,
                                   &items.maidenName, &items.appNumber, &items.card}) {
        if (item->contains('|') || item->size() > bytes.size())
            std::abort();
    }

    const ProfileItems profile = profileItems(bytes);
    const QByteArrayList entries{"KOTA BANDUNG" + QByteArray(120, ' ') + "-3273", bytes};
    const int chosen = entryByCode(entries, profile.regency, 4);
    if (profile.phone.contains('|') || chosen < -1 || chosen > 1 ||
        (chosen >= 0 && entries[chosen].right(4) != profile.regency))
        std::abort();

    const qsizetype cut = bytes.indexOf('\n');
    const QByteArray total = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray expiry = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
    if (const std::optional<DepositTicket> ticket = readTicket(total, expiry)) {
        if (ticket->total < 0 || ticket->total > 999999999999LL || ticket->expiry != expiry ||
            ticket->total != total.toLongLong())
            std::abort();
    }

    const QByteArrayList parts = bytes.split('|');
    const QByteArray data48 =
        mobileRegisterData48(parts.value(0), parts.value(1), parts.value(2));
    if (data48.size() != MobileRegisterLength || !data48.startsWith("002"))
        std::abort();
    return 0;
}
