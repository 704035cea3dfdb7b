#include "shell/paidBillReport.h"

#include "common/reportLayout.h"
#include "common/uLoginState.h"
#include "vkunit/vkUtility.h"

#include <limits>

namespace paidbill
{

namespace
{

// Sums of report amounts, held at the Currency's ends instead of overflowing.
Currency add(Currency A, Currency B)
{
    Currency sum = 0;
    if (__builtin_add_overflow(A, B, &sum))
        return B > 0 ? std::numeric_limits<Currency>::max() : std::numeric_limits<Currency>::min();
    return sum;
}

QByteArray count(Currency Value)
{
    return QByteArray::number(rupiahFromCurrency(Value));
}

QByteArray placeLine()
{
    return "TEMPAT PEMBAYARAN  : " + PaymentPointId + " / " + LocationName;
}

QByteArrayList frame(const QByteArray &Title, const QByteArrayList &Heading, int Width,
                     const QByteArray &Columns)
{
    QByteArrayList lines{BuildReportHeader("", Title, "", "")};
    lines += Heading;
    lines << QByteArray() << QByteArray(Width, '-') << Columns << QByteArray(Width, '-');
    return lines;
}

QByteArray dailyLine(const QByteArray &Number, const QByteArray &Code, const QByteArray &Product,
                     const QByteArray &CustomerId, const QByteArray &Name, const QByteArray &Sheets,
                     const QByteArray &Date, const QByteArray &Bill, const QByteArray &Admin,
                     const QByteArray &Total, const QByteArray &Cashier)
{
    return QByteArrayList{PadLeft(Number, 5),       CenterText(Code, 6),  PadRight(Product, 20),
                          PadRight(CustomerId, 20), PadRight(Name, 25),   PadLeft(Sheets, 8),
                          CenterText(Date, 10),     PadLeft(Bill, 15),    PadLeft(Admin, 10),
                          PadLeft(Total, 15),       PadRight(Cashier, 15)}
        .join(' ');
}

QByteArray recapLine(const QByteArray &Number, const QByteArray &Day, const QByteArray &Sheets,
                     const QByteArray &Bill, const QByteArray &Admin, const QByteArray &Total)
{
    return QByteArrayList{PadLeft(Number, 4), CenterText(Day, 14), PadLeft(Sheets, 6),
                          PadLeft(Bill, 15),  PadLeft(Admin, 15),  PadLeft(Total, 17)}
        .join("   ");
}

} // namespace

QByteArray filterListsData48()
{
    return "001";
}

QByteArray dailyData48(const QByteArray &Date, const QByteArray &Counter, const QByteArray &Product,
                       const QByteArray &Cashier)
{
    return "003" + Date + "|" + Date + "|0|" + Counter + "|" + Product.left(6) + "|" + Cashier;
}

QByteArray recapData48(const QByteArray &Date)
{
    return ("007" + Date).trimmed();
}

QByteArray amountText(Currency Value)
{
    // Whole rupiah only: GroupThousands would group a sign or a fraction with the digits.
    const qint64 rupiah = rupiahFromCurrency(Value);
    return (rupiah < 0 ? "-" : "") + GroupThousands(QByteArray::number(qAbs(rupiah)));
}

QByteArrayList dailyFrame(const DailyFilter &Filter)
{
    const QByteArray columns =
        QByteArrayList{CenterText("NO", 5),           CenterText("KODE", 6),
                       CenterText("NAMA PRODUK", 20), CenterText("ID PELANGGAN", 20),
                       CenterText("NAMA", 25),        CenterText("LBR", 8),
                       CenterText("TGLLUNAS", 10),    CenterText("TAGIHAN", 15),
                       CenterText("ADMIN FEE", 10),   CenterText("TOTAL", 15),
                       CenterText("PETUGAS", 15)}
            .join('|');
    return frame("DAFTAR PELUNASAN HARIAN",
                 {"TGL PELUNASAN      : " + Filter.date, placeLine(),
                  "PETUGAS            : " + Filter.cashier,
                  "LOKET              : " + Filter.counter,
                  "PRODUK             : " + Filter.product},
                 DailyWidth, columns);
}

QByteArrayList recapFrame(const QDate &Today)
{
    const QByteArray columns =
        QByteArrayList{CenterText("NO", 4),         CenterText("TANGGAL", 14),
                       CenterText("LEMBAR", 6),     CenterText("TAGIHAN", 15),
                       CenterText("ADMIN FEE", 15), CenterText("TOTAL", 17)}
            .join(" | ");
    const QByteArray month =
        QByteArray(MonthNames[size_t(Today.month() - 1)]) + " " + QByteArray::number(Today.year());
    return frame("REKAP PELUNASAN HARIAN", {"BULAN              : " + month, placeLine()},
                 RecapWidth, columns);
}

QByteArrayList dailyBody(const QList<reportfile::PaidBill> &Bills, const QByteArray &Date)
{
    QByteArrayList lines;
    Currency sheets = 0, bill = 0, admin = 0, total = 0;
    int number = 0;
    for (const reportfile::PaidBill &b : Bills) {
        lines << dailyLine(QByteArray::number(++number), b.productCode, b.productName, b.customerId,
                           b.customerName, count(b.sheets), Date, amountText(b.bill()),
                           amountText(b.adminFee), amountText(b.total), b.cashier);
        sheets = add(sheets, b.sheets);
        bill = add(bill, b.bill());
        admin = add(admin, b.adminFee);
        total = add(total, b.total);
    }
    lines << QByteArray(DailyWidth, '-')
          << dailyLine("", "", "", "T O T A L", "", count(sheets), "", amountText(bill),
                       amountText(admin), amountText(total), "")
          << QByteArray(DailyWidth, '-');
    return lines;
}

QByteArrayList recapBody(const QList<reportfile::RecapDay> &Days, const QDate &Today)
{
    QByteArrayList lines;
    Currency sheets = 0, bill = 0, admin = 0, total = 0;
    int number = 0;
    for (const reportfile::RecapDay &d : Days) {
        lines << recapLine(QByteArray::number(++number), d.day, count(d.sheets),
                           amountText(d.bill()), amountText(d.adminFee), amountText(d.total));
        sheets = add(sheets, d.sheets);
        bill = add(bill, d.bill());
        admin = add(admin, d.adminFee);
        total = add(total, d.total);
    }
    // From the day number after today's to 31, whatever the month's length.
    if (!Days.isEmpty()) {
        const QByteArray monthYear = "-" +
                                     QByteArray::number(Today.month()).rightJustified(2, '0') +
                                     "-" + QByteArray::number(Today.year());
        for (int day = Today.day() + 1; day <= 31; ++day) {
            const QByteArray number = QByteArray::number(day);
            lines << recapLine(number, number.rightJustified(2, '0') + monthYear, "0", "0", "0",
                               "0");
        }
    }
    lines << QByteArray(RecapWidth, '=')
          << recapLine("", "T O T A L", count(sheets), amountText(bill), amountText(admin),
                       amountText(total))
          << QByteArray(RecapWidth, '-') << LineBreaks(2) << LineBreaks(2);
    return lines;
}

QByteArrayList dailyReport(const DailyFilter &Filter, const QList<reportfile::PaidBill> &Bills,
                           const QDate &Today)
{
    return dailyFrame(Filter) + dailyBody(Bills, Filter.date) +
           QByteArrayList{BuildSignatureBlock(UserId, DailyWidth - 20, Today)};
}

QByteArrayList recapReport(const QList<reportfile::RecapDay> &Days, const QDate &Today)
{
    return recapFrame(Today) + recapBody(Days, Today) +
           QByteArrayList{BuildSignatureBlock(UserId, RecapWidth - 20, Today)};
}

} // namespace paidbill
