// The price lists of the airtime and game-voucher screens, without the screens: entries of the
// shape "name|d1*d2|c1*c2" (the n-th code belongs to the n-th denomination), the combo items that
// carry a denomination's code at their end, and the check of the airtime list file.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

namespace pricelist
{

inline constexpr int CodeWidth = 6;
// The blanks between a denomination and its code in a combo item.
inline constexpr int ItemGap = 161;

struct Denomination {
    QByteArray text;
    QByteArray code; // six characters
};

struct PriceEntry {
    QByteArray name;
    QList<Denomination> denominations;
};

// One entry. A denomination whose code is missing or not six characters is left out; an entry
// without "|" is a name with no denomination.
PriceEntry readEntry(const QByteArray &Entry);

// The combo item of a denomination: its text, 161 blanks and its code.
QByteArray denominationItem(const Denomination &Denomination);
// The code of a combo item: its last six characters (empty for an empty item).
QByteArray itemCode(const QByteArray &Item);

// The airtime list file as the screen stores it: every CR and LF removed. Empty: nothing came;
// incomplete: it does not end in the trailer "CHK" and is not stored.
enum class ListState { Empty, Incomplete, Complete };
struct ListText {
    ListState state = ListState::Empty;
    QByteArray text; // CR and LF removed
};
ListText checkListText(const QByteArray &FileText);

// The entries of a stored list text: every "#"-separated piece but the trailer.
QList<PriceEntry> listEntries(const QByteArray &Text);

} // namespace pricelist
