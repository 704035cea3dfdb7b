// Arbitrary bytes as the private data of field 48: the items must be consecutive slices of the
// text, never reaching past it.

#include "host/classColZuv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    TColZUV record(1);
    record.ParsePrivateData(text);
    if (record.ItemCount != record.UniqueCount + 12 || record.Elements.count() != record.ItemCount)
        std::abort();

    QByteArray joined;
    for (int i = 0; i < record.ItemCount; ++i) {
        const TBitElement *item = record.Elements.GetElement(i);
        if (item->ElementValue.size() > item->LengthCode)
            std::abort();
        joined += item->ElementValue;
    }
    if (joined != text.left(joined.size()) ||
        (joined.size() < text.size() && joined.size() != 151 + 20 * record.UniqueCount))
        std::abort();
    if (record.CustomerName.size() > 30 || record.UniqueNumbers.size() > 9)
        std::abort();
    return 0;
}
