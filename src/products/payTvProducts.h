// The pay-TV and multifinance products without the screens: what choosing a product changes (its
// host entry, its brand picture, the amount labels and a voucher family's items), the real
// product code a voucher item stands for, the list items, the inquiry payload, and the fixed or
// open amounts an accepted answer quotes.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace paytv
{

// The amount labels a product change sets on the multifinance screen.
enum class AmountLabels { Unchanged, Fixed, Open };

// What choosing a product does. Entry 0: the entry stays as it was.
struct ProductChange {
    int entry = 0;
    QByteArray picture; // the brand picture's control name; empty: none shown
    AmountLabels labels = AmountLabels::Unchanged;
    QByteArrayList vouchers; // a voucher family's items; empty: no voucher list
};

// The pay-TV product of a list item's code; any code not in the table goes to entry 17.
ProductChange payTvChange(const QByteArray &Code);
// The multifinance product of a code; any code not in the table changes nothing.
ProductChange multifinanceChange(const QByteArray &Code);

// Every brand picture of each screen, in the order of its controls.
const QByteArrayList &payTvPictures();
const QByteArrayList &multifinancePictures();

// The product code a voucher item of a family stands for; an item that matches none, or a
// code that is no voucher family, gives the family code itself.
QByteArray voucherProductCode(const QByteArray &Family, const QByteArray &Item);

// A catalogue row "name|code" as the product list shows it: the "|" made 150 blanks, so that the
// code stands out of sight at the item's end.
QByteArray listItem(const QByteArray &Row);
// The product code of a list item: its last six characters.
QByteArray itemCode(const QByteArray &Item);

// The number blank-padded or cut to 20, then "00".
QByteArray inquiryPayload(const QByteArray &Number);

// The amounts of an accepted answer. Fixed: the admin fee and the total to pay. Open: the
// minimum and the maximum the cashier may pay.
struct Quote {
    bool open = false;
    qint64 low = 0;  // admin fee, or the minimum
    qint64 high = 0; // total, or the maximum
};

// The amounts field 4 and the private data of field 48 quote; the seventh character of field 48
// (the record's language item) chooses the mode, "0" fixed and anything else open. Nullopt for
// an answer that cannot be paid: open with a minimum (reference 2, trimmed) that is no whole
// amount or lies above the maximum, or a maximum that is not positive; fixed with a total that
// is not a whole positive amount, or one below the admin fee.
std::optional<Quote> readQuote(const QByteArray &Field4, const QByteArray &Field48);

// Field 4 or the minimum as an amount: digits only, and no more than a currency holds.
std::optional<qint64> wholeAmount(const QByteArray &Text);

// The message for open-mode cash outside the bounds.
QByteArray boundsText(qint64 Minimum, qint64 Maximum);
// The message for an accepted answer that cannot be paid.
QByteArray unpayableText(const QByteArray &Number);

} // namespace paytv
