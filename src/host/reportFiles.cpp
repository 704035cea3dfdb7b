#include "host/reportFiles.h"

namespace reportfile
{

namespace
{

QByteArray withoutLineEnds(const QByteArray &Text)
{
    QByteArray text = Text;
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    return text;
}

QByteArrayList recordsOf(const QByteArray &Flat)
{
    QByteArrayList pieces = Flat.split('#');
    pieces.removeLast();
    return pieces;
}

QByteArray field(const QByteArrayList &Fields, int Index)
{
    return Index < Fields.size() ? Fields[Index] : QByteArray();
}

} // namespace

QByteArrayList records(const QByteArray &Text)
{
    return recordsOf(withoutLineEnds(Text));
}

std::optional<Currency> decimalAmount(const QByteArray &Text)
{
    QByteArray text = Text.trimmed();
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1);
    // Beyond 14 digits the amount could not be a Currency; no report carries such a sum.
    if (whole.isEmpty() || whole.size() > 14 || !IsAllDigits(whole) || !IsAllDigits(fraction) ||
        (dot >= 0 && fraction.isEmpty()))
        return std::nullopt;
    fraction = fraction.left(4).leftJustified(4, '0');
    const Currency value = whole.toLongLong() * CurrencyScale + fraction.toLongLong();
    return negative ? -value : value;
}

Currency amount(const QByteArray &Text)
{
    return decimalAmount(Text).value_or(0);
}

FilterLists parseFilterFile(const QByteArray &Text)
{
    const QByteArrayList all = records(Text);
    FilterLists lists;
    QByteArrayList *targets[] = {&lists.cashiers, &lists.products, &lists.counters};
    for (int i = 0; i < 3 && i < all.size(); ++i) {
        QByteArrayList items = all[i].split('|');
        items.removeLast();
        *targets[i] = items;
    }
    lists.complete = all.size() >= 3;
    return lists;
}

QList<PaidBill> parseDailyFile(const QByteArray &Text)
{
    QList<PaidBill> bills;
    for (const QByteArray &record : records(Text)) {
        if (record.trimmed().isEmpty())
            continue;
        const QByteArrayList f = record.split('|');
        bills.append({field(f, 0), field(f, 1), field(f, 2), field(f, 3), amount(field(f, 4)),
                      amount(field(f, 5)), amount(field(f, 6)), field(f, 7)});
    }
    return bills;
}

QList<RecapDay> parseRecapFile(const QByteArray &Text)
{
    // The last character the recap drops is the downloaded text's final line feed; the
    // records end with the last "#" before it.
    QByteArray text = Text;
    text.chop(1);
    QList<RecapDay> days;
    for (const QByteArray &record : records(text)) {
        if (record.trimmed().isEmpty())
            continue;
        const QByteArrayList f = record.split('|');
        days.append({field(f, 0), amount(field(f, 1)), amount(field(f, 2)), amount(field(f, 3))});
    }
    return days;
}

} // namespace reportfile
