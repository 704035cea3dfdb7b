/*
 * Builds the texts of a deposit slip from values passed in and reads the answers they depend on.
 * Daily records pass through readSummaryFile, which rejects unreadable or oversized figures,
 * before monthTable adds them up without checks of its own. nextSequence yields the count that
 * slipNumber sets behind the prefix from slipPrefix; on failure it carries sequence 0, so ok() has
 * to be tested first. slipLines assembles the form with amountWordPieces, depositorName and
 * slipCheckCode. No state is kept between calls.
 */
#include "products/depositSlips.h"

#include "host/reportFiles.h"

namespace depositslip
{

namespace
{

// The five columns and their separators fill this exactly: 10 + 6 + 3 * 14 = 58, plus four " | "
// of 3 makes 70. A new column width in tableLine also has to change here and in monthTable's
// heading.
constexpr int TableWidth = 70;
// No single amount of the file reaches this, so two of them added never overflow; a sum that
// passes it makes the file unreadable.
constexpr Currency SumBound = Currency(1000000000000000000LL);

QByteArray blanks(int Count)
{
    return RepeatChar(' ', Count);
}

// addMonths(-1) falls back to the last valid day, so 31 March 2024 gives 29 February and stays in
// the month before.
QDate monthOf(Month Kind, const QDate &Today)
{
    return Kind == Month::Current ? Today : Today.addMonths(-1);
}

// Sum is changed even when the bound is passed, so a caller has to drop it on false.
bool addBounded(Currency &Sum, Currency Value)
{
    Sum += Value;
    return Sum <= SumBound && Sum >= -SumBound;
}

QByteArray tableLine(const QByteArray &Day, Currency Sheets, Currency Paid, Currency Deposited,
                     Currency Shortfall)
{
    return CenterText(Day, 10) + " | " + PadLeft(signedGrouped(Sheets), 6) + " | " +
           PadLeft(signedGrouped(Paid), 14) + " | " + PadLeft(signedGrouped(Deposited), 14) +
           " | " + PadLeft(signedGrouped(Shortfall), 14);
}

} // namespace

QByteArray summaryData48(Month Kind, const QByteArray &PointId, const QDate &Today)
{
    return QByteArray(Kind == Month::Current ? "1" : "2") + "|" + PointId + "|" +
           Today.toString(QStringLiteral("yyyy-MM")).toLatin1() + "-01|" +
           Today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "|1";
}

QByteArray monthText(Month Kind, const QDate &Today)
{
    return monthOf(Kind, Today).toString(QStringLiteral("yyyyMM")).toLatin1();
}

QByteArray monthName(Month Kind, const QDate &Today)
{
    const QDate month = monthOf(Kind, Today);
    // MonthNames counts from 0 and QDate from 1, so February (2) reads entry 1. An invalid date
    // has month 0 and would index outside the table, so Today has to be valid.
    return (QByteArray(MonthNames[size_t(month.month() - 1)]) + " " +
            QByteArray::number(month.year()))
        .toUpper();
}

QByteArray monthTitle(Month Kind, const QDate &Today)
{
    return "PENCETAKKAN BUKTI SETOR WAJIB (BULAN : " + monthName(Kind, Today) + ")";
}

std::optional<QList<DayRecord>> readSummaryFile(const QByteArray &Text)
{
    QList<DayRecord> days;
    Currency sheets = 0, paid = 0, deposited = 0, shortfall = 0;
    for (const QByteArray &record : reportfile::records(Text)) {
        const QByteArrayList fields = record.split('|');
        if (fields.size() < 5)
            return std::nullopt;
        std::optional<Currency> values[4];
        for (int i = 0; i < 4; ++i) {
            values[i] = reportfile::decimalAmount(fields[i + 1]);
            if (!values[i])
                return std::nullopt;
        }
        DayRecord day{fields[0], *values[0], *values[1], *values[2]};
        // The second deposit part goes into day.deposited first, because the later checks and
        // shortfall() read the full deposit. The four running sums serve only as a test: when they
        // stay in bounds, monthTable can add the same days again without overflow.
        if (!addBounded(day.deposited, *values[3]) || !addBounded(sheets, day.sheets) ||
            !addBounded(paid, day.paid) || !addBounded(deposited, day.deposited) ||
            !addBounded(shortfall, day.shortfall()))
            return std::nullopt;
        days << day;
    }
    return days;
}

QByteArray signedGrouped(Currency Value)
{
    return Value < 0 ? "-" + GroupThousandsCurr(-Value) : GroupThousandsCurr(Value);
}

MonthTable monthTable(const QList<DayRecord> &Records)
{
    MonthTable table;
    const QByteArray rule = RepeatChar('-', TableWidth);
    table.lines << rule
                << CenterText("TANGGAL", 10) + " | " + CenterText("LEMBAR", 6) + " | " +
                       CenterText("RpLUNAS", 14) + " | " + CenterText("RpSETOR", 14) + " | " +
                       CenterText("KRNG_SETOR", 14)
                << rule;
    Currency sheets = 0, paid = 0, deposited = 0;
    for (const DayRecord &day : Records) {
        table.lines << tableLine(day.day, day.sheets, day.paid, day.deposited, day.shortfall());
        sheets += day.sheets;
        paid += day.paid;
        deposited += day.deposited;
        // Days offset each other: one at -5.000 and one at +5.000 leave a month's shortfall of 0.
        table.shortfall += day.shortfall();
    }
    if (!Records.isEmpty())
        table.label = " " + signedGrouped(table.shortfall) + ",-";
    table.lines << rule << tableLine("TOTAL", sheets, paid, deposited, table.shortfall) << rule
                << QByteArray() << "KETERANGAN : " << "============="
                << "   (-) : ---> PP Kekurangan Setor" << "   (+) : ---> PP Kelebihan Setor";
    return table;
}

QByteArray slipPrefix(const QByteArray &Partner, const QByteArray &PointId,
                      const QByteArray &SlipCodePrefix)
{
    return Partner == "TMA" ? SlipCodePrefix + PointId.right(6) : PointId;
}

QByteArray slipNumber(const QByteArray &Prefix, const QDate &Today, int Sequence)
{
    return Prefix + "." + Today.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "." +
           ZeroPad(QByteArray::number(Sequence), 2);
}

NextSequence nextSequence(bool Answered, const QByteArray &Code39, const QByteArray &Field62)
{
    using Failure = NextSequence::Failure;
    if (!Answered)
        return {0, Failure::NoAnswer};
    if (Code39 != "00")
        return {1, Failure::None};
    const QByteArray last = Field62.trimmed();
    if (last.isEmpty() || !IsAllDigits(last))
        return {0, Failure::NotANumber};
    // Leading zeros go first so that the length shows the size: "007" gives 8, "98" gives 99, "99"
    // gives 100 and fails as DayFull. More than two digits go straight to 100, which keeps toInt
    // away from numbers too long for an int.
    const QByteArray digits = StripLeadingZeros(last);
    const int next = digits.size() > 2 ? 100 : digits.toInt() + 1;
    if (next > 99)
        return {0, Failure::DayFull};
    return {next, Failure::None};
}

QByteArray slipRecordText(const SlipRecord &Record)
{
    const bool mandatory = Record.kind == SlipKind::Mandatory;
    const QByteArray date = Record.today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray remark =
        mandatory ? "Setoran Wajib " + Record.month + " (v." + Record.version + ")" : QByteArray();
    // Fields are told apart by position alone, so none may be left out or moved. A manual slip's
    // empty remark still takes its place, and the record then ends in "|".
    return QByteArrayList{mandatory ? "2" : "3",
                          Record.pointId,
                          Record.number,
                          Record.number,
                          date,
                          Record.profileItem8,
                          currencyToText(Record.amount),
                          Record.name,
                          Record.address,
                          Record.phone,
                          "BS " + Record.userId,
                          "3",
                          Record.number,
                          date,
                          date,
                          "0",
                          mandatory ? "0" : "1",
                          Record.month,
                          remark}
        .join('|');
}

std::optional<Currency> manualAmount(Currency Typed, const QByteArray &DepositId)
{
    if (DepositId.size() > 5 || !IsAllDigits(DepositId))
        return std::nullopt;
    const qint64 id = DepositId.isEmpty() ? 0 : DepositId.toLongLong();
    // Whole division drops the last five digits before the id is added: 1.534.999 with id 42
    // becomes 1.500.000 + 42 = 1.500.042. The id has at most five digits here, so it cannot carry
    // into the kept part.
    return currencyFromRupiah(rupiahFromCurrency(Typed) / 100000 * 100000 + id);
}

QByteArrayList slipListOf(const QByteArray &Field62)
{
    return Explode("|", Field62);
}

QByteArray SlipDetails::amountShown() const
{
    const QByteArray whole = amount.trimmed();
    return !whole.isEmpty() && IsAllDigits(whole) ? GroupThousands(whole) : amount;
}

SlipDetails slipDetailsOf(const QByteArray &Field62)
{
    const QByteArrayList parts = Field62.split('|');
    return {parts.value(0), parts.value(1), parts.value(2),
            parts.value(3), parts.value(4), parts.value(5)};
}

bool slipDeleted(const QByteArray &Field62)
{
    return Field62.trimmed() == "1";
}

QByteArray depositorName(const QByteArray &PointId, const QByteArray &Name)
{
    // Five characters can equal only a five-character id; with an id of another length the name
    // stays whole. Id "12345" and name "12345BUDI" give "12345 / BUDI".
    const bool startsWithId = Name.size() >= 5 && Name.left(5) == PointId;
    return PointId + " / " + (startsWithId ? Name.mid(5) : Name);
}

QByteArray slipCheckCode(const SlipForm &Slip)
{
    return Md5Hex(Slip.pointId + Slip.accountNumber + Slip.number + Slip.checkText);
}

QByteArrayList amountWordPieces(Currency Amount)
{
    const QByteArray words = NumberToWords(Amount) + " RUPIAH";
    // mid() past the end gives an empty piece, so slipLines can index three pieces for short
    // amounts too. The cuts fall by count, even inside a word.
    return {words.mid(0, 26), words.mid(26, 48), words.mid(74, 48)};
}

QByteArrayList slipLines(const SlipForm &Slip, bool DotMatrix)
{
    const QByteArray on = DotMatrix ? "\x1B\x45" : "";
    const QByteArray off = DotMatrix ? "\x1B\x46" : "";
    const QByteArray amount = GroupThousandsCurr(Slip.amount);
    const QByteArrayList words = amountWordPieces(Slip.amount);
    QByteArrayList lines;
    // The sequence begins with ESC @, which resets the printer; placed later it would undo the
    // settings beside it.
    if (DotMatrix)
        lines << QByteArray("\x1B\x40\x12\x1B\x67\x1B\x33\x24");
    lines << QByteArray() << QByteArray()
          << PadLeft(Slip.regionName, 100) + ", " + Slip.dateText
          << QByteArray() << QByteArray() << QByteArray()
          << blanks(40) + on + Slip.accountNumber + off
          << QByteArray()
          << blanks(29) + PadRight(Slip.accountName, 34) + CenterText("TUNAI", 23) +
                 PadLeft(amount, 20)
          << blanks(29) + Slip.profileItem9
          << QByteArray() << QByteArray() << QByteArray()
          // The bold-off bytes share the amount's 20 columns, so it shows in 18 on both forms.
          << blanks(29) + PadRight(depositorName(Slip.pointId, Slip.name), 36) + blanks(22) + on +
                 PadLeft(amount, 18) + off
          << blanks(29) + Slip.address.mid(0, 34)
          << PadRight(Slip.address.mid(34, 34), 45) + PadRight("Telp. " + Slip.phone, 25) +
                 blanks(17) + words[0]
          << blanks(29) + PadRight(Slip.addressLine3, 34) + blanks(1) + words[1]
          << blanks(29 + 34 + 1) + words[2]
          << on + PadLeft(Slip.number, 50) + off
          << on + PadLeft(Slip.comment, 60) + off
          << blanks(13) + slipCheckCode(Slip) + "/" + Slip.version + "/" +
                 (Slip.kind == SlipKind::Mandatory ? "wajib" : "lain_deposit");
    return lines;
}

SlipButton slipButton(int Page, bool DepositSystem, bool ShortfallSeen)
{
    SlipButton button;
    button.caption = Page == DeletePage ? "&HAPUS BUKTI SETOR" : "&CETAK BUKTI SETOR ";
    // Without a prepaid deposit, ShortfallSeen opens either the mandatory pages or the manual
    // page, not both; with one, the mandatory pages stay locked. An unknown page keeps the button
    // disabled.
    switch (Page) {
    case MandatoryPage:
    case LastMonthPage:
        button.enabled = !DepositSystem && ShortfallSeen;
        break;
    case DeletePage:
        button.enabled = true;
        break;
    case ManualPage:
        button.enabled = DepositSystem || !ShortfallSeen;
        break;
    default:
        break;
    }
    return button;
}

CurrentMonthGate currentMonthGate(bool LastMonthKnown, Currency LastMonthShortfall)
{
    // Tested first, since the shortfall figure means nothing while last month is unknown. A
    // surplus or exactly 0 opens the page.
    if (!LastMonthKnown)
        return CurrentMonthGate::LastMonthUnknown;
    return LastMonthShortfall < 0 ? CurrentMonthGate::LastMonthShortfall : CurrentMonthGate::Open;
}

} // namespace depositslip
