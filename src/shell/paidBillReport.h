// The paid-bill reports as plain data: the "509" requests of the report screen and the text of
// its two reports (the daily list of paid bills and the monthly recap by day) laid out from the
// report files' records. No widgets; the screen (u_LapMultibillerFTP.h) sends, fetches and shows.
#pragma once

#include "host/reportFiles.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>

namespace paidbill
{

inline constexpr char RequestCode[] = "509";
inline constexpr int DailyWidth = 158;
inline constexpr int RecapWidth = 87;

enum class Kind { Daily, Recap };

// Field 48 of the requests. Daily: the date ("yyyy-mm-dd") twice, the report kind "0", the
// counter, the first 6 characters of the product and the cashier, as the lists read.
QByteArray filterListsData48();
QByteArray dailyData48(const QByteArray &Date, const QByteArray &Counter, const QByteArray &Product,
                       const QByteArray &Cashier);
QByteArray recapData48(const QByteArray &Date);

// What a daily list asks for; Product is already cut to 6 characters.
struct DailyFilter {
    QByteArray date;
    QByteArray counter;
    QByteArray product;
    QByteArray cashier;
};

// The report lines before the body: the shared header with the title, the report's heading
// lines, an empty line and the column heading between two rules. The recap's month is Today's.
QByteArrayList dailyFrame(const DailyFilter &Filter);
QByteArrayList recapFrame(const QDate &Today);

// The bodies: a line per record and the total line between rules. Every daily record prints the
// requested date. The recap adds, when it has records, a line of zeros for every day number from
// Today's + 1 to 31, then two pairs of line breaks.
QByteArrayList dailyBody(const QList<reportfile::PaidBill> &Bills, const QByteArray &Date);
QByteArrayList recapBody(const QList<reportfile::RecapDay> &Days, const QDate &Today);

// An amount as the reports print it: whole rupiah grouped with ".", "-" first when negative.
QByteArray amountText(Currency Value);

// The whole daily list and recap, signature block included (Today's date under it).
QByteArrayList dailyReport(const DailyFilter &Filter, const QList<reportfile::PaidBill> &Bills,
                           const QDate &Today);
// The same, laid out from the file's records as they stand in its text.
QByteArrayList dailyReport(const DailyFilter &Filter, const reportfile::DailyFile &File,
                           const QDate &Today);
QByteArrayList recapReport(const QList<reportfile::RecapDay> &Days, const QDate &Today);

} // namespace paidbill
