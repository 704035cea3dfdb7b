// Arbitrary bytes as a dBASE table file: the reader must never look past the bytes, whatever
// the header claims, and every value it hands out must lie inside its record.

#include "kolektif/dbfTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    DbfTable table;
    if (!table.parse(image))
        return 0;
    if (table.headerLength() + qint64(table.recordCount()) * table.recordLength() > image.size())
        std::abort();
    const QList<DbfField> &fields = table.fields();
    for (const DbfField &f : fields) {
        if (f.offset < 1 || f.offset + f.width > table.recordLength())
            std::abort();
    }
    for (int row = 0; row < table.recordCount(); ++row) {
        table.isDeleted(row);
        QList<QByteArray> values;
        for (int f = 0; f < fields.size(); ++f) {
            if (table.rawValue(row, f).size() != fields[f].width)
                std::abort();
            table.number(row, f);
            table.logical(row, f);
            values.append(table.value(row, f));
        }
        // What was read encodes back into a record of the table's own length.
        QByteArray record;
        if (table.encodeRecord(values, &record) && record.size() != table.recordLength())
            std::abort();
    }
    if (!table.rawValue(table.recordCount(), 0).isEmpty() || !table.rawValue(0, -1).isEmpty())
        std::abort();
    return 0;
}
