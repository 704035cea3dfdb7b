/*
 * Builds the field 48 request texts and lays out two fixed-width text reports, a daily list of
 * paid bills and a recap by day, as lists of lines. Both reports are put together in the same
 * order: a frame with the column heading, a body that prints and sums the records, and a signature
 * block. The daily list writes its numbers into scratch buffers and copies them into one buffer
 * per line, while the recap joins padded pieces. Amounts stay Currency while they are summed and
 * become whole rupiah only when printed. The place and the user are program-wide values read at
 * the time of the call.
 */
#include "shell/paidBillReport.h"

#include "common/reportLayout.h"
#include "common/uLoginState.h"
#include "vkunit/vkUtility.h"

#include <array>
#include <charconv>
#include <cstring>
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
    // Values of opposite sign cannot overflow, so the sign of B alone tells which end was passed.
    if (__builtin_add_overflow(A, B, &sum))
        return B > 0 ? std::numeric_limits<Currency>::max() : std::numeric_limits<Currency>::min();
    return sum;
}

// Sheet counts are Currency too but print ungrouped: 1234 sheets give "1234", where amountText
// gives "1.234".
QByteArray count(Currency Value)
{
    return QByteArray::number(rupiahFromCurrency(Value));
}

QByteArray placeLine()
{
    return "TEMPAT PEMBAYARAN  : " + PaymentPointId + " / " + LocationName;
}

// Width sets only the length of the two rules; the caller pads Columns itself to match its body
// lines.
QByteArrayList frame(const QByteArray &Title, const QByteArrayList &Heading, int Width,
                     const QByteArray &Columns)
{
    QByteArrayList lines{BuildReportHeader("", Title, "", "")};
    lines += Heading;
    lines << QByteArray() << QByteArray(Width, '-') << Columns << QByteArray(Width, '-');
    return lines;
}

// A whole-rupiah amount grouped with ".", "-" first when negative, written at Out; gives its
// length (at most 25).
qsizetype writeAmount(char *Out, Currency Value)
{
    // Whole rupiah only: grouping would take a sign or a fraction for digits.
    const qint64 rupiah = rupiahFromCurrency(Value);
    // Digits from the last, a "." before every third.
    char text[32];
    // Filled from the back, since the number of digits is not known beforehand: 1234567 puts down
    // 7, 6, 5, a ".", 4, 3, 2, a "." and 1, and reads "1.234.567".
    char *at = std::end(text);
    quint64 rest = quint64(qAbs(rupiah));
    int inGroup = 0;
    // The body runs once even for 0, which therefore prints "0" and not an empty text.
    do {
        // The "." waits until a further digit is certain, so 123456 gives "123.456" with none in
        // front.
        if (inGroup == 3) {
            *--at = '.';
            inGroup = 0;
        }
        *--at = char('0' + rest % 10);
        rest /= 10;
        ++inGroup;
    } while (rest > 0);
    if (rupiah < 0)
        *--at = '-';
    // No terminator is written, so callers have to go by this length.
    const qsizetype length = std::end(text) - at;
    std::memcpy(Out, at, size_t(length));
    return length;
}

// The daily list's columns: alignment and width, one blank between two.
enum class Align { Left, Right, Centre };
struct Column {
    Align align;
    int width;
};
// The widths must agree with the headings padded in dailyFrame, and the order with the texts
// handed to dailyLine.
constexpr Column DailyColumns[] = {{Align::Right, 5},   {Align::Centre, 6}, {Align::Left, 20},
                                   {Align::Left, 20},   {Align::Left, 25},  {Align::Right, 8},
                                   {Align::Centre, 10}, {Align::Right, 15}, {Align::Right, 10},
                                   {Align::Right, 15},  {Align::Left, 15}};
using DailyTexts = std::array<QByteArrayView, std::size(DailyColumns)>;
constexpr int dailyLineLength()
{
    // One blank fewer than there are columns: 10 blanks and 149 characters of columns make 159.
    int length = int(std::size(DailyColumns)) - 1;
    for (const Column &c : DailyColumns)
        length += c.width;
    return length;
}

// One line of the daily list, every column set into its width as AppendPadLeft, AppendPadRight
// and AppendCentered do (a longer text cut to the width), straight into the line's one buffer:
// the appends of the pieces were most of a busy day's 5,000 lines.
QByteArray dailyLine(const DailyTexts &Texts)
{
    // The line starts as blanks, so the padding needs no writing of its own.
    QByteArray line(dailyLineLength(), ' ');
    char *at = line.data();
    for (size_t i = 0; i < Texts.size(); ++i) {
        const Column &c = DailyColumns[i];
        // Cutting first keeps the copy below from running into the next column or past the buffer.
        const QByteArrayView text = Texts[i].first(std::min<qsizetype>(Texts[i].size(), c.width));
        qsizetype offset = 0;
        if (text.size() < c.width) {
            // Left-aligned texts keep offset 0. For centred ones both halves are rounded down
            // separately: 3 characters in a width of 6 start at 3 - 1 = 2.
            if (c.align == Align::Right)
                offset = c.width - text.size();
            else if (c.align == Align::Centre)
                offset = c.width / 2 - text.size() / 2;
        }
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.isEmpty())
            std::memcpy(at + offset, text.data(), size_t(text.size()));
        at += c.width + 1;
    }
    return line;
}

// Scratch texts of a line's numbers, reused from line to line.
struct DailyNumbers {
    // None of these is terminated; the lengths below say how much of each belongs to the current
    // line.
    char number[24], sheets[24], bill[32], admin[32], total[32];
    qsizetype numberLength = 0, sheetsLength = 0, billLength = 0, adminLength = 0,
              totalLength = 0;

    // Overwrites every text, so views taken earlier would then show the new numbers: a line must
    // be built before the next call.
    void set(qint64 Number, Currency Sheets, Currency Bill, Currency Admin, Currency Total)
    {
        // Number 0 leaves the column empty, which is how the total line goes without a number.
        numberLength =
            Number > 0 ? std::to_chars(std::begin(number), std::end(number), Number).ptr - number
                       : 0;
        sheetsLength = std::to_chars(std::begin(sheets), std::end(sheets),
                                     rupiahFromCurrency(Sheets))
                           .ptr -
                       sheets;
        billLength = writeAmount(bill, Bill);
        adminLength = writeAmount(admin, Admin);
        totalLength = writeAmount(total, Total);
    }
    QByteArrayView numberText() const { return {number, numberLength}; }
    QByteArrayView sheetsText() const { return {sheets, sheetsLength}; }
    QByteArrayView billText() const { return {bill, billLength}; }
    QByteArrayView adminText() const { return {admin, adminLength}; }
    QByteArrayView totalText() const { return {total, totalLength}; }
};

// The daily list's record lines and the total line between rules, onto Lines.
template <class Bill>
void appendDailyBody(QByteArrayList &Lines, const QList<Bill> &Bills, const QByteArray &Date)
{
    Currency sheets = 0, bill = 0, admin = 0, total = 0;
    int number = 0;
    // The three extra places are for the rule, the total line and the closing rule.
    Lines.reserve(Lines.size() + Bills.size() + 3);
    DailyNumbers n;
    for (const Bill &b : Bills) {
        n.set(++number, b.sheets, b.bill(), b.adminFee, b.total);
        // dailyLine copies what the views show, so the next round may overwrite the scratch texts.
        Lines.append(dailyLine({n.numberText(), b.productCode, b.productName, b.customerId,
                                b.customerName, n.sheetsText(), Date, n.billText(), n.adminText(),
                                n.totalText(), b.cashier}));
        // The sums take the unrounded amounts, so where records hold fractions of a rupiah the
        // total line can differ from the sum of the printed figures.
        sheets = add(sheets, b.sheets);
        bill = add(bill, b.bill());
        admin = add(admin, b.adminFee);
        total = add(total, b.total);
    }
    n.set(0, sheets, bill, admin, total);
    Lines << QByteArray(DailyWidth, '-')
          << dailyLine({"", "", "", "T O T A L", "", n.sheetsText(), "", n.billText(),
                        n.adminText(), n.totalText(), ""})
          << QByteArray(DailyWidth, '-');
}

// The three blanks between columns stand under the " | " of the heading in recapFrame.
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

// A product shorter than 6 characters goes in whole. Date "2024-05-01", counter "A1", product
// "ABCDEFGH" and cashier "K7" give "0032024-05-01|2024-05-01|0|A1|ABCDEF|K7".
QByteArray dailyData48(const QByteArray &Date, const QByteArray &Counter, const QByteArray &Product,
                       const QByteArray &Cashier)
{
    return "003" + Date + "|" + Date + "|0|" + Counter + "|" + Product.left(6) + "|" + Cashier;
}

// The text starts with a digit, so trimming can only take blanks off the end; an empty Date leaves
// "007".
QByteArray recapData48(const QByteArray &Date)
{
    return ("007" + Date).trimmed();
}

QByteArray amountText(Currency Value)
{
    char text[32];
    return QByteArray(text, writeAmount(text, Value));
}

QByteArrayList dailyFrame(const DailyFilter &Filter)
{
    // The "|" takes the place of the one blank that dailyLine leaves between columns.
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
    // QDate counts months from 1 and the names are indexed from 0. Today must be valid, as an
    // invalid QDate has month 0 and would index outside the names.
    const QByteArray month =
        QByteArray(MonthNames[size_t(Today.month() - 1)]) + " " + QByteArray::number(Today.year());
    return frame("REKAP PELUNASAN HARIAN", {"BULAN              : " + month, placeLine()},
                 RecapWidth, columns);
}

QByteArrayList dailyBody(const QList<reportfile::PaidBill> &Bills, const QByteArray &Date)
{
    QByteArrayList lines;
    appendDailyBody(lines, Bills, Date);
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
        // For May 2024 this is "-05-2024", which the loop completes to "30-05-2024".
        const QByteArray monthYear = "-" +
                                     QByteArray::number(Today.month()).rightJustified(2, '0') +
                                     "-" + QByteArray::number(Today.year());
        // With Today on the 29th this adds 30 and 31, on the 31st nothing. The records' own days
        // are not compared with Today.
        for (int day = Today.day() + 1; day <= 31; ++day) {
            // The first column holds the day itself here, not the running number of the record
            // lines.
            const QByteArray number = QByteArray::number(day);
            lines << recapLine(number, number.rightJustified(2, '0') + monthYear, "0", "0", "0",
                               "0");
        }
    }
    // Without records the total line still appears, with zeros.
    lines << QByteArray(RecapWidth, '=')
          << recapLine("", "T O T A L", count(sheets), amountText(bill), amountText(admin),
                       amountText(total))
          << QByteArray(RecapWidth, '-') << LineBreaks(2) << LineBreaks(2);
    return lines;
}

namespace
{

// Both dailyReport overloads come through here, so their layouts cannot drift apart; Bill needs
// the members that appendDailyBody reads.
template <class Bill>
QByteArrayList dailyReportOf(const DailyFilter &Filter, const QList<Bill> &Bills,
                             const QDate &Today)
{
    QByteArrayList lines = dailyFrame(Filter);
    appendDailyBody(lines, Bills, Filter.date);
    lines.append(BuildSignatureBlock(UserId, DailyWidth - 20, Today));
    return lines;
}

} // namespace

QByteArrayList dailyReport(const DailyFilter &Filter, const QList<reportfile::PaidBill> &Bills,
                           const QDate &Today)
{
    return dailyReportOf(Filter, Bills, Today);
}

// The lines hold copies of the text, so they stay valid after File is gone.
QByteArrayList dailyReport(const DailyFilter &Filter, const reportfile::DailyFile &File,
                           const QDate &Today)
{
    return dailyReportOf(Filter, File.bills(), Today);
}

// Today sets the heading's month, the first line of zeros and the signature date, so all three
// must come from one value.
QByteArrayList recapReport(const QList<reportfile::RecapDay> &Days, const QDate &Today)
{
    return recapFrame(Today) + recapBody(Days, Today) +
           QByteArrayList{BuildSignatureBlock(UserId, RecapWidth - 20, Today)};
}

} // namespace paidbill
