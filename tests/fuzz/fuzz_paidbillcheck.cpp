// The reprint screen's readers of outside input: any bytes as a "502" record answer and as the
// count answer's field 48, and the typed ID. A record read keeps its body byte for byte; every
// query that goes out is 37 characters.

#include "products/paidBillCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace paidcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDate date(2024, 3, 15);

    if (const std::optional<PaidBillRow> row = readRecord("XX" + input, "990011223344")) {
        if (row->body != input || row->customerId.size() > 20 || row->name.size() > 30)
            std::abort();
        if (rowCells(*row, 1).size() != 10)
            std::abort();
        QList<PaidBillRow> rows{*row, *row};
        if (!listed(rows, row->customerId.trimmed()) || !removeRow(rows, 2) || rows.size() != 1)
            std::abort();
    }
    if (!recordRefusal("XX" + input).isEmpty() && readRecord("XX" + input, {}) == std::nullopt)
        std::abort();
    if (privateDataForLayout(input).size() < std::min<qsizetype>(input.size(), 6))
        std::abort();

    const int count = paymentCount(input);
    if (count < 0 || count > 999)
        std::abort();
    const CustomerId id = customerId(input.left(50));
    if (id.ok() && (countQuery(id.id, date).size() != QueryLength ||
                    recordQuery(count == 0 ? 1 : count, input, id.id, date).size() != QueryLength))
        std::abort();
    return 0;
}
