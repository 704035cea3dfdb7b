// The deposit-slip screen's readers of outside input: the month summary file and the "508"
// answers' field 62. A readable file gives a table whose frame and rows are 70 columns wide and
// whose label carries its sum; a sequence, when there is one, fits the slip number's two digits.

#include "products/depositSlips.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace depositslip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<QList<DayRecord>> days = readSummaryFile(input)) {
        const MonthTable table = monthTable(*days);
        if (table.lines.size() != days->size() + 11)
            std::abort();
        for (int i = 0; i < days->size() + 6; ++i) {
            if (table.lines[i].size() != 70)
                std::abort();
        }
        if (!days->isEmpty() && table.label != " " + signedGrouped(table.shortfall) + ",-")
            std::abort();
    }

    const NextSequence next = nextSequence(true, "00", input);
    if (next.ok() != (next.sequence >= 1 && next.sequence <= 99))
        std::abort();
    if (next.ok() && slipNumber("P", QDate(2024, 3, 15), next.sequence).size() != 13)
        std::abort();

    const QByteArrayList slips = slipListOf(input);
    if (slips.join('|') != input)
        std::abort();
    slipDetailsOf(input).amountShown();
    slipDeleted(input);
    return 0;
}
