// The printed collective lists reading a host's answer: any bytes as the body of a bill, open
// contribution or calculation answer of every list, its periods and date parts, and the lines
// built from what was read.

#include "products/collectiveListPrint.h"

#include <cstddef>
#include <cstdint>

using namespace collectivelist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray body(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const THostAnswer answer("XX" + body);
    QList<WorkRow> rows;
    BillDate date;
    for (ListKind kind : {ListKind::Electricity, ListKind::Multibiller, ListKind::Health}) {
        rows.append(billRow(kind, "512345678901", "400431", answer, date));
        rows.append(billRow(kind, "512345678901", "520011", answer, date));
    }
    rows.append(openContributionRow("3201010101850003", answer, date));
    rows.append(calculationRow("3201010101850003", answer, 2500, 150000, date));
    rows.append(refusedRow("3201010101850003", answer));
    labourPeriod(body, OpenContributionOffset, answer.field(13));
    labourPeriod(body, CalculationOffset, answer.field(13));
    firstAndLast(body);
    date.fillToday(QDate(2024, 3, 15), ListKind::Multibiller);
    ListHeader header;
    header.collectorText = body.left(40);
    header.date = date;
    for (ListKind kind :
         {ListKind::Electricity, ListKind::Multibiller, ListKind::Health, ListKind::Labour})
        collectiveListLines(kind, rows, header);
    return 0;
}
