#include "host/reportFiles.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace reportfile
{

namespace
{

QByteArray withoutLineEnds(const QByteArray &Text)
{
    // The pieces between line ends copied whole: two replaces of a character by nothing went
    // through Qt's substring search and were half of a busy day's parse.
    QByteArray text(Text.size(), Qt::Uninitialized);
    char *out = text.data();
    const char *from = Text.constData();
    const char *const end = from + Text.size();
    // The next CR and LF are looked for again only once passed.
    const auto next = [&](char c) {
        const void *at = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
        return at ? static_cast<const char *>(at) : end;
    };
    const char *cr = next('\r');
    const char *lf = next('\n');
    while (from < end) {
        const char *stop = std::min(cr, lf);
        std::memcpy(out, from, size_t(stop - from));
        out += stop - from;
        from = stop;
        while (from < end && (*from == '\r' || *from == '\n'))
            ++from;
        if (cr < from)
            cr = next('\r');
        if (lf < from)
            lf = next('\n');
    }
    text.truncate(out - text.constData());
    return text;
}

// Where the next C stands in Text from From on, or -1; memchr without the general search's
// set-up.
qsizetype find(QByteArrayView Text, char C, qsizetype From)
{
    if (From >= Text.size())
        return -1;
    const void *at = std::memchr(Text.data() + From, C, size_t(Text.size() - From));
    return at ? static_cast<const char *>(at) - Text.data() : -1;
}

// A blank as trimmed() reads it.
bool space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Blanks only.
bool blank(QByteArrayView Text)
{
    return std::all_of(Text.begin(), Text.end(), space);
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
    // trimmed() by hand: a call for each of a busy day's 15,000 amounts.
    QByteArrayView text = Text;
    while (!text.isEmpty() && space(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && space(text.back()))
        text.chop(1);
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

DailyFile::DailyFile(const QByteArray &Text) : m_text(withoutLineEnds(Text))
{
    // Cut on views of the text: no field is copied.
    const QByteArrayView all(m_text);
    m_bills.reserve(std::count(all.begin(), all.end(), '#'));
    qsizetype from = 0;
    for (qsizetype end = find(all, '#', 0); end >= 0; end = find(all, '#', from)) {
        const QByteArrayView record = all.sliced(from, end - from);
        from = end + 1;
        if (blank(record))
            continue;
        std::array<QByteArrayView, 8> f{};
        qsizetype at = 0;
        for (QByteArrayView &piece : f) {
            const qsizetype bar = find(record, '|', at);
            piece = record.sliced(at, (bar < 0 ? record.size() : bar) - at);
            if (bar < 0)
                break;
            at = bar + 1;
        }
        m_bills.append({f[0], f[1], f[2], f[3], amountOf(f[4]).value_or(0),
                        amountOf(f[5]).value_or(0), amountOf(f[6]).value_or(0), f[7]});
    }
}

QList<PaidBill> parseDailyFile(const QByteArray &Text)
{
    const DailyFile file(Text);
    QList<PaidBill> bills;
    bills.reserve(file.bills().size());
    for (const PaidBillView &b : file.bills()) {
        bills.append({b.productCode.toByteArray(), b.productName.toByteArray(),
                      b.customerId.toByteArray(), b.customerName.toByteArray(), b.sheets,
                      b.adminFee, b.total, b.cashier.toByteArray()});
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
