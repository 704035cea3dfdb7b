#include "host/reportFiles.h"

#include <algorithm>
#include <array>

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

namespace
{

bool allDigits(QByteArrayView Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Currency> amountOf(QByteArrayView Text)
{
    QByteArrayView text = Text.trimmed();
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.startsWith('-');
        text = text.sliced(1);
    }
    const qsizetype dot = text.indexOf('.');
    const QByteArrayView whole = dot < 0 ? text : text.first(dot);
    const QByteArrayView fraction = dot < 0 ? QByteArrayView() : text.sliced(dot + 1);
    // Beyond 14 digits the amount could not be a Currency; no report carries such a sum.
    if (whole.isEmpty() || whole.size() > 14 || !allDigits(whole) || !allDigits(fraction) ||
        (dot >= 0 && fraction.isEmpty()))
        return std::nullopt;
    Currency value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    // Four places: more are dropped, fewer filled with zeros.
    Currency places = 0;
    for (qsizetype i = 0; i < 4; ++i)
        places = places * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    value = value * CurrencyScale + places;
    return negative ? -value : value;
}

} // namespace

std::optional<Currency> decimalAmount(const QByteArray &Text)
{
    return amountOf(Text);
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
    // Cut on views of the text: only the kept fields are copied.
    const QByteArray flat = withoutLineEnds(Text);
    const QByteArrayView all(flat);
    QList<PaidBill> bills;
    bills.reserve(all.count('#'));
    qsizetype from = 0;
    for (qsizetype end = all.indexOf('#'); end >= 0; end = all.indexOf('#', from)) {
        const QByteArrayView record = all.sliced(from, end - from);
        from = end + 1;
        if (record.trimmed().isEmpty())
            continue;
        std::array<QByteArrayView, 8> f{};
        qsizetype at = 0;
        for (QByteArrayView &piece : f) {
            const qsizetype bar = record.sliced(at).indexOf('|');
            piece = record.sliced(at, bar < 0 ? record.size() - at : bar);
            if (bar < 0)
                break;
            at += bar + 1;
        }
        bills.append({f[0].toByteArray(), f[1].toByteArray(), f[2].toByteArray(),
                      f[3].toByteArray(), amountOf(f[4]).value_or(0), amountOf(f[5]).value_or(0),
                      amountOf(f[6]).value_or(0), f[7].toByteArray()});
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
