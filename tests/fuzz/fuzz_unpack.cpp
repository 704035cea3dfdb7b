// Arbitrary bytes as an answer body of the host dialect: unpacking must stay inside the text,
// and what it read must pack and read back, whole, to the same wire text.

#include "host/classIsoZUV.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    TIsoZUV first;
    first.Unpack(body);
    for (int n = 0; n <= 128; ++n) {
        if (first.GetBit(n).size() > body.size())
            std::abort();
    }
    const QByteArray packed = first.Pack(0, first.GetBit(0));
    if (packed.isEmpty())
        return 0;
    if (((quint8(packed.at(0)) << 8) | quint8(packed.at(1))) != packed.size())
        std::abort();

    // What Pack writes is always a whole message of the dialect.
    TIsoZUV second;
    if (!second.Unpack(packed.mid(2)))
        std::abort();
    if (second.Pack(0, second.GetBit(0)) != packed)
        std::abort();
    return 0;
}
