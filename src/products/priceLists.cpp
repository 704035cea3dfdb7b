/*
 * Reads price list text into entries and converts denominations to combo items and back to codes.
 * A file's text goes through checkListText() first; listEntries() then cuts the stored text at "#"
 * and gives each piece to readEntry(). denominationItem() puts the code last so that itemCode()
 * can cut it off by width alone, which is why readEntry() admits only codes of exactly that width.
 */
#include "products/priceLists.h"

namespace pricelist
{

PriceEntry readEntry(const QByteArray &Entry)
{
    const QByteArrayList parts = Entry.split('|');
    PriceEntry entry;
    entry.name = parts.value(0);
    if (parts.size() < 2)
        return entry;
    const QByteArrayList texts = parts.value(1).split('*');
    const QByteArrayList codes = parts.value(2).split('*');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Texts and codes pair by position: "X|5*10|AAAAAA" keeps only 5, because value() gives an
        // empty code for 10. Surplus codes are ignored.
        const QByteArray code = codes.value(i);
        if (code.size() == CodeWidth)
            entry.denominations.append({texts[i], code});
    }
    return entry;
}

QByteArray denominationItem(const Denomination &Denomination)
{
    return Denomination.text + QByteArray(ItemGap, ' ') + Denomination.code;
}

QByteArray itemCode(const QByteArray &Item)
{
    return Item.right(CodeWidth);
}

ListText checkListText(const QByteArray &FileText)
{
    ListText list;
    list.text = FileText;
    // Line breaks go before the trailer test, so a file ending in "CHK" and a newline still counts
    // as complete.
    list.text.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (list.text.isEmpty())
        list.state = ListState::Empty;
    else if (!list.text.endsWith("CHK"))
        list.state = ListState::Incomplete;
    else
        list.state = ListState::Complete;
    return list;
}

QList<PriceEntry> listEntries(const QByteArray &Text)
{
    const QByteArrayList pieces = Text.split('#');
    QList<PriceEntry> entries;
    // The last piece is dropped whatever it holds: "A#B#CHK" gives A and B, and a text without "#"
    // gives no entries.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        entries.append(readEntry(pieces[i]));
    return entries;
}

} // namespace pricelist
