// Arbitrary bytes as a list file and as a region file from the host: the "#" list keeps only
// whole entries the mask enables, every region item carries the code gap and its code, and the
// line reader keeps every byte but the line ends.

#include "host/catalogueLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte chooses the mask length, the next ones its digits.
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const int maskLength = input.isEmpty() ? 0 : quint8(input[0]) % 24;
    QByteArray mask;
    for (int i = 0; i < maskLength && 1 + i < input.size(); ++i)
        mask += (quint8(input[1 + i]) & 1) ? '1' : '0';
    const QByteArray text = input.mid(1 + maskLength);

    const auto list = catalogue::parseHostFileList(text, mask);
    QByteArray flat = text;
    flat.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (list.has_value() != flat.endsWith("CHK"))
        std::abort();
    if (list) {
        if (list->size() > mask.count('1') || list->size() > flat.count('#'))
            std::abort();
        for (const QByteArray &entry : *list) {
            if (entry.contains('#') || entry.contains('\r') || entry.contains('\n') ||
                !flat.contains(entry))
                std::abort();
        }
    }

    const QByteArrayList regions = catalogue::parseRegionRows(text);
    if (regions.size() > text.count('|'))
        std::abort();
    const QByteArray gap = QByteArray(catalogue::CodeGap, ' ') + '-';
    for (const QByteArray &item : regions) {
        if (!item.contains(gap) || item.contains('|'))
            std::abort();
    }

    const QByteArray lines = catalogue::textLines(text);
    QByteArray withoutEnds = lines;
    withoutEnds.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (withoutEnds != flat || (!lines.isEmpty() && !lines.endsWith("\r\n")))
        std::abort();
    return 0;
}
