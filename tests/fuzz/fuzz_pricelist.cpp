// The airtime and game price lists as the screens read them: any file text is checked, and a
// complete one read into entries whose every denomination has a six-character code that its
// combo item carries at its end.

#include "products/priceLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray file(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const ListText text = checkListText(file);
    if (text.text.contains('\r') || text.text.contains('\n'))
        std::abort();
    if (text.state != ListState::Complete)
        return 0;
    for (const PriceEntry &entry : listEntries(text.text)) {
        if (entry.name.contains('|') || entry.name.contains('#'))
            std::abort();
        for (const Denomination &d : entry.denominations) {
            if (d.code.size() != CodeWidth || itemCode(denominationItem(d)) != d.code)
                std::abort();
        }
    }
    return 0;
}
