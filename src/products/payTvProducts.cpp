/*
 * Ties the product codes of two screens to their host entry, picture, amount labels and voucher
 * items by constant tables, and turns an accepted answer into the amounts that may be paid. The
 * code itemCode takes back out of a listItem text is the key for payTvChange or
 * multifinanceChange. Where a voucher list comes with the change, voucherProductCode turns the
 * chosen item into the real product code. inquiryPayload builds what is asked, and readQuote
 * judges fields 4 and 48 of the answer, with wholeAmount as its gate for every number. No state is
 * kept between calls.
 */
#include "products/payTvProducts.h"

#include "host/classColZuv.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <limits>

namespace paytv
{

namespace
{

constexpr int ListGap = 150;
constexpr int CodeWidth = 6;
constexpr int NumberWidth = 20;
constexpr int BoundsWidth = 20;
constexpr qsizetype LanguageAt = 6; // after the six-character product code

// These texts are shown and also parsed: voucherProductCode cuts its key out of them, so a new or
// reworded item needs a matching key in VoucherFamilies.
const QByteArrayList OrangeVouchers = {"OV050", "OV100", "OV200", "OV300"};
const QByteArrayList GenflixVouchers = {"Voucher 25.000",  "Voucher 50.000",  "Voucher 100.000",
                                        "Voucher 200.000", "Voucher 300.000", "Voucher 500.000"};
const QByteArrayList GenflixSmallVouchers = {"Voucher 5.000", "Voucher 10.000", "Voucher 25.000",
                                             "Voucher 50.000", "Voucher 100.000"};
const QByteArrayList SkynindoPackages = {
    "101 - FAMILY 1 BULAN",    "103 - FAMILY 3 BULAN",    "106 - FAMILY 6 BULAN",
    "112 - FAMILY 12 BULAN",   "201 - DELUXE 1 BULAN",    "203 - DELUXE 3 BULAN",
    "206 - DELUXE 6 BULAN",    "212 - DELUXE 12 BULAN",   "301 - MANDARIN 1 BULAN",
    "303 - MANDARIN 3 BULAN",  "306 - MANDARIN 6 BULAN",  "312 - MANDARIN 12 BULAN"};

struct PayTvRow {
    const char *code;
    int entry;
    const char *picture;
    // Null for a product without vouchers, otherwise one of the lists above, which payTvChange
    // copies into its result.
    const QByteArrayList *vouchers;
};

constexpr int OtherPayTvEntry = 17;

// The X characters are part of the code and are compared as they stand, not as wildcards. The four
// codes that have them are the voucher families, and the same four spellings are the keys of
// VoucherFamilies.
const PayTvRow PayTvTable[] = {
    {"77XXX1", 15, "imgOrangeTV", &OrangeVouchers},
    {"78XXX1", 31, "imgGenflix", &GenflixVouchers},
    {"57XXX1", 29, "imgGenflix", &GenflixSmallVouchers},
    {"560011", 19, "imgKvision", nullptr},
    {"560051", 29, "imgOrangeTV", nullptr},
    {"56XX21", 29, "imgSkyNindo", &SkynindoPackages},
    {"540011", 23, "imgNexMedia", nullptr},
    {"540021", 24, "imgTopas", nullptr},
    {"550011", 28, "imgCentrin", nullptr},
    {"550021", 28, "", nullptr},
    {"550031", 28, "imgKvision", nullptr},
    {"520071", 10, "imgBigTV", nullptr},
    {"520081", 10, "imgBigTV", nullptr},
    {"520091", 10, "imgInnovate", nullptr},
    {"520031", 25, "imgindovision", nullptr},
};

// Codes outside the table that still show a picture on entry 17.
const std::pair<const char *, const char *> OtherPayTvPictures[] = {
    {"520041", "imgAora"}, {"520051", "imgTelkomvision"}, {"520061", "imgYestv"}};

struct FinanceRow {
    const char *code;
    int entry;
    AmountLabels labels;
    const char *picture;
};

const FinanceRow FinanceTable[] = {
    {"204111", 9, AmountLabels::Open, "imgFif"},
    {"212111", 8, AmountLabels::Fixed, "imgWom"},
    {"206111", 10, AmountLabels::Fixed, "imgAdira"},
    {"206121", 10, AmountLabels::Fixed, "imgColumbia"},
    {"208011", 22, AmountLabels::Fixed, "imgBaf"},
    {"208021", 22, AmountLabels::Fixed, "imgOTO"},
    {"208031", 22, AmountLabels::Fixed, "imgVerena"},
    {"208041", 22, AmountLabels::Fixed, "imgFinansia"},
    {"209111", 34, AmountLabels::Fixed, "imgMNCFinance"},
    {"201111", 29, AmountLabels::Fixed, "imgMegaFinance"},
};

// How a family's voucher item is read and which code each reading stands for.
enum class ItemPart { Last3Trimmed, From9thTrimmed, First3 };
struct VoucherCode {
    const char *key;
    const char *code;
};
struct VoucherFamily {
    const char *family;
    ItemPart part;
    // An initializer_list refers to its elements without owning them. They last for the whole run
    // because the table below is initialised at namespace scope; a VoucherFamily must not be
    // filled from a temporary list.
    std::initializer_list<VoucherCode> codes;
};

const VoucherFamily VoucherFamilies[] = {
    {"77XXX1",
     ItemPart::Last3Trimmed,
     {{"050", "770501"}, {"100", "771001"}, {"200", "772001"}, {"300", "773001"}}},
    {"78XXX1",
     ItemPart::From9thTrimmed,
     {{"25.000", "780011"},
      {"50.000", "780021"},
      {"100.000", "780031"},
      {"200.000", "780041"},
      {"300.000", "780051"},
      {"500.000", "780061"}}},
    {"57XXX1",
     ItemPart::From9thTrimmed,
     {{"5.000", "570011"},
      {"10.000", "570021"},
      {"25.000", "570031"},
      {"50.000", "570041"},
      {"100.000", "570051"}}},
    {"56XX21",
     ItemPart::First3,
     {{"101", "560121"},
      {"103", "560221"},
      {"106", "560321"},
      {"112", "560421"},
      {"201", "560521"},
      {"203", "560621"},
      {"206", "560721"},
      {"212", "560821"},
      {"301", "560921"},
      {"303", "561021"},
      {"306", "561121"},
      {"312", "561221"}}},
};

QByteArray itemPart(const QByteArray &Item, ItemPart Part)
{
    switch (Part) {
    case ItemPart::Last3Trimmed:
        // OV050 gives 050. The trim is for items whose number is shorter than three characters.
        return Item.right(3).trimmed();
    case ItemPart::From9thTrimmed:
        // "Voucher " takes eight characters, so the amount starts at index 8: Voucher 100.000
        // gives 100.000, dot included, as the keys are written.
        return Item.mid(8, 10).trimmed();
    case ItemPart::First3:
        return Item.left(3);
    }
    return {};
}

QByteArray boundText(qint64 Amount)
{
    // rightJustified pads but does not cut here, so an amount wider than BoundsWidth still shows
    // all its digits.
    return GroupThousands(QByteArray::number(Amount)).rightJustified(BoundsWidth, ' ');
}

} // namespace

ProductChange payTvChange(const QByteArray &Code)
{
    for (const PayTvRow &row : PayTvTable) {
        if (Code == row.code)
            return {row.entry, row.picture, AmountLabels::Unchanged,
                    row.vouchers ? *row.vouchers : QByteArrayList()};
    }
    // An unlisted code is no error here: even an empty one goes to entry 17, while
    // multifinanceChange answers it with entry 0, which leaves the screen's entry alone.
    ProductChange other{OtherPayTvEntry, {}, AmountLabels::Unchanged, {}};
    for (const auto &[code, picture] : OtherPayTvPictures) {
        if (Code == code)
            other.picture = picture;
    }
    return other;
}

ProductChange multifinanceChange(const QByteArray &Code)
{
    for (const FinanceRow &row : FinanceTable) {
        if (Code == row.code)
            return {row.entry, row.picture, row.labels, {}};
    }
    return {};
}

const QByteArrayList &payTvPictures()
{
    // Has to name each picture used in PayTvTable and OtherPayTvPictures with the same spelling,
    // down to the small i of imgindovision; nothing checks that they agree.
    static const QByteArrayList pictures = {
        "imgindovision", "imgAora",   "imgYestv",    "imgTelkomvision", "imgOrangeTV",
        "imgBigTV",      "imgInnovate", "imgNexMedia", "imgTopas",        "imgCentrin",
        "imgKvision",    "imgSkyNindo", "imgGenflix"};
    return pictures;
}

const QByteArrayList &multifinancePictures()
{
    static const QByteArrayList pictures = {"imgFif",      "imgWom",      "imgAdira",
                                            "imgBaf",      "imgOTO",      "imgVerena",
                                            "imgFinansia", "imgColumbia", "imgMNCFinance",
                                            "imgMegaFinance"};
    return pictures;
}

QByteArray voucherProductCode(const QByteArray &Family, const QByteArray &Item)
{
    for (const VoucherFamily &family : VoucherFamilies) {
        if (Family != family.family)
            continue;
        const QByteArray key = itemPart(Item, family.part);
        for (const VoucherCode &code : family.codes) {
            if (key == code.key)
                return code.code;
        }
    }
    // Also reached when the family is known but the item is not: 78XXX1 with Voucher 5.000 yields
    // the key 5.000, which only 57XXX1 has, so 78XXX1 itself comes back.
    return Family;
}

QByteArray listItem(const QByteArray &Row)
{
    return ReplaceAll(Row, "|", QByteArray(ListGap, ' '));
}

QByteArray itemCode(const QByteArray &Item)
{
    // Counting from the right makes the name's length and the gap irrelevant, but the code must
    // have exactly six characters with nothing behind it.
    return Item.right(CodeWidth);
}

QByteArray inquiryPayload(const QByteArray &Number)
{
    // The last argument lets leftJustified cut as well as pad, so the payload is 22 characters for
    // any number: 12345 is followed by fifteen blanks and 00.
    return Number.leftJustified(NumberWidth, ' ', true) + "00";
}

std::optional<qint64> wholeAmount(const QByteArray &Text)
{
    // Digits alone leave no room for a sign, so a result is never negative; 0 does pass, and
    // readQuote refuses it for the total or maximum itself.
    if (Text.isEmpty() || !IsAllDigits(Text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = Text.toLongLong(&ok);
    // Two ceilings: ok is false for what a qint64 cannot hold, and the comparison turns down what
    // fits there but not in a Currency.
    if (!ok || value > rupiahFromCurrency(std::numeric_limits<Currency>::max()))
        return std::nullopt;
    return value;
}

std::optional<Quote> readQuote(const QByteArray &Field4, const QByteArray &Field48)
{
    const std::optional<qint64> high = wholeAmount(Field4);
    if (!high || *high <= 0)
        return std::nullopt;
    Quote quote;
    // A field 48 of fewer than seven characters gives an empty slice and so counts as open; the
    // answer then still needs a readable minimum to be payable.
    quote.open = Field48.mid(LanguageAt, 1) != "0";
    quote.high = *high;
    TColZUV record(1);
    record.ParsePrivateData(Field48);
    if (quote.open) {
        const std::optional<qint64> minimum = wholeAmount(record.Reference2.trimmed());
        // A minimum of 0 and one equal to the maximum are both accepted.
        if (!minimum || *minimum > *high)
            return std::nullopt;
        quote.low = *minimum;
    } else {
        const std::optional<qint64> fee = wholeAmount(record.AdminFee);
        // Unlike a missing minimum, an unreadable fee does not stop the payment: it counts as 0,
        // since field 4 already holds the total. A total of 50000 with a fee of 2500 gives low
        // 2500 and high 50000; the fee is not added.
        quote.low = fee.value_or(0);
        if (*high < quote.low)
            return std::nullopt;
    }
    return quote;
}

QByteArray boundsText(qint64 Minimum, qint64 Maximum)
{
    return "JUMLAH PEMBAYARAN \r\n MINIMAL    Rp " + boundText(Minimum) + "\r\n" +
           " MAKSIMAL Rp " + boundText(Maximum);
}

QByteArray unpayableText(const QByteArray &Number)
{
    return "JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : " + Number +
           "\r\nSilahkan ulangi lagi !";
}

} // namespace paytv
