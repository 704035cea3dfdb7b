#include "shell/paidBillReport.h"

#include "common/reportLayout.h"
#include "common/uLoginState.h"
#include "vkunit/vkUtility.h"

#include <array>
#include <charconv>
#include <iterator>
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

// A whole-rupiah amount as amountText writes it, onto the end of Out.
void appendAmount(QByteArray &Out, Currency Value)
{
    // Whole rupiah only: grouping would take a sign or a fraction for digits.
    const qint64 rupiah = rupiahFromCurrency(Value);
    if (rupiah < 0)
        Out += '-';
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), qAbs(rupiah)).ptr;
    AppendGroupedThousands(Out, QByteArrayView(digits, end - digits));
}

// The daily list's columns: alignment and width, one blank between two.
enum class Align { Left, Right, Centre };
struct Column {
    Align align;
    int width;
};
constexpr Column DailyColumns[] = {{Align::Right, 5},   {Align::Centre, 6}, {Align::Left, 20},
                                   {Align::Left, 20},   {Align::Left, 25},  {Align::Right, 8},
                                   {Align::Centre, 10}, {Align::Right, 15}, {Align::Right, 10},
                                   {Align::Right, 15},  {Align::Left, 15}};
using DailyTexts = std::array<QByteArrayView, std::size(DailyColumns)>;

// One line of the daily list. The 5,000 lines of a busy day are each written into one buffer
// of the line's width: padded copies of every column were most of the report's layout.
QByteArray dailyLine(const DailyTexts &Texts)
{
    QByteArray line;
    line.reserve(DailyWidth + 2);
    for (size_t i = 0; i < Texts.size(); ++i) {
        if (i > 0)
            line += ' ';
        const Column &c = DailyColumns[i];
        if (c.align == Align::Left)
            AppendPadRight(line, Texts[i], c.width);
        else if (c.align == Align::Right)
            AppendPadLeft(line, Texts[i], c.width);
        else
            AppendCentered(line, Texts[i], c.width);
    }
    return line;
}

// Scratch texts of a line's numbers, reused from line to line.
struct DailyNumbers {
    QByteArray number, sheets, bill, admin, total;

    void set(qint64 Number, Currency Sheets, Currency Bill, Currency Admin, Currency Total)
    {
        for (QByteArray *text : {&number, &sheets, &bill, &admin, &total})
            text->resize(0);
        if (Number > 0)
            number.setNum(Number);
        sheets.setNum(rupiahFromCurrency(Sheets));
        appendAmount(bill, Bill);
        appendAmount(admin, Admin);
        appendAmount(total, Total);
    }
};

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
    QByteArray text;
    appendAmount(text, Value);
    return text;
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
    lines.reserve(Bills.size() + 3);
    DailyNumbers n;
    for (const reportfile::PaidBill &b : Bills) {
        n.set(++number, b.sheets, b.bill(), b.adminFee, b.total);
        lines << dailyLine({n.number, b.productCode, b.productName, b.customerId, b.customerName,
                            n.sheets, Date, n.bill, n.admin, n.total, b.cashier});
        sheets = add(sheets, b.sheets);
        bill = add(bill, b.bill());
        admin = add(admin, b.adminFee);
        total = add(total, b.total);
    }
    n.set(0, sheets, bill, admin, total);
    lines << QByteArray(DailyWidth, '-')
          << dailyLine({"", "", "", "T O T A L", "", n.sheets, "", n.bill, n.admin, n.total, ""})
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
