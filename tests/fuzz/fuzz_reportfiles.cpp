// Arbitrary bytes as each of the three report files the reporting server names (filter lists,
// daily list, monthly recap): nothing crashes, no item or field holds a separator or a line
// end, no more records come out than the file has "#", and every amount is one the text spells.

#include "host/reportFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(bool Condition)
{
    if (!Condition)
        std::abort();
}

bool clean(const QByteArray &Text, bool BarAllowed = false)
{
    return !Text.contains('#') && !Text.contains('\r') && !Text.contains('\n') &&
           (BarAllowed || !Text.contains('|'));
}

// An amount is 0 or has at most 14 whole digits, so sums of a file's records stay in range.
bool plausible(Currency Value)
{
    const Currency limit = Currency(100000000000000) * CurrencyScale;
    return Value > -limit && Value < limit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype marks = text.count('#');

    const reportfile::FilterLists lists = reportfile::parseFilterFile(text);
    check(lists.complete == (marks >= 3));
    for (const QByteArrayList *items : {&lists.cashiers, &lists.products, &lists.counters}) {
        check(items->size() <= text.count('|'));
        for (const QByteArray &item : *items)
            check(clean(item));
    }

    const QList<reportfile::PaidBill> bills = reportfile::parseDailyFile(text);
    check(bills.size() <= marks);
    for (const reportfile::PaidBill &b : bills) {
        for (const QByteArray *f :
             {&b.productCode, &b.productName, &b.customerId, &b.customerName, &b.cashier})
            check(clean(*f));
        check(plausible(b.sheets) && plausible(b.adminFee) && plausible(b.total));
    }

    const QList<reportfile::RecapDay> days = reportfile::parseRecapFile(text);
    check(days.size() <= marks);
    for (const reportfile::RecapDay &d : days) {
        check(clean(d.day));
        check(plausible(d.sheets) && plausible(d.adminFee) && plausible(d.total));
    }

    for (const QByteArray &record : reportfile::records(text))
        check(clean(record, true));
    return 0;
}
