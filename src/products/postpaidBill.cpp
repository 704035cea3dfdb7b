/*
 * Turns an accepted inquiry answer into a bill, or into a text that tells the cashier why it
 * cannot be used. Field 48 is measured against the record layout and parsed, then the customer and
 * the amounts are checked in turn, and the first failure ends the reading. Only records that start
 * with PostpaidProduct have Reference2 split into its pieces and field 62 taken over.
 */
#include "products/postpaidBill.h"

#include "host/classColZuv.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <limits>

namespace
{

// A piece that is no integer gives "0"; a missing one stays empty.
QByteArray powerText(const QByteArray &Piece)
{
    if (Piece.isEmpty())
        return {};
    bool ok = false;
    const qlonglong value = Piece.toLongLong(&ok);
    // Going through a number drops leading zeros: "000001300" becomes "1300".
    return ok ? QByteArray::number(value) : QByteArray("0");
}

} // namespace

// Adds up the element lengths of the layout itself, so the length check in readPostpaidBill()
// follows any change to that layout.
int privateRecordLength()
{
    TColZUV layout(1);
    int length = 0;
    for (int i = 0; i < layout.ItemCount; ++i)
        length += layout.Elements.GetElement(i)->LengthCode;
    return length;
}

qint64 digitsAmount(const QByteArray &Text)
{
    // The digit test comes first because toLongLong() would also take a sign: "-500" has to give
    // 0.
    if (Text.isEmpty() || !IsAllDigits(Text))
        return 0;
    bool ok = false;
    const qint64 value = Text.toLongLong(&ok);
    // Past what a Currency holds counts as no amount.
    return ok && value <= rupiahFromCurrency(std::numeric_limits<Currency>::max()) ? value : 0;
}

QByteArray billRefusalTail(const QByteArray &Number)
{
    return "\r\nID PELANGGAN : " + Number + "\r\nSilahkan ulangi lagi !";
}

std::optional<PostpaidBill> readPostpaidBill(const THostAnswer &Answer, const QByteArray &Number,
                                             QByteArray *Why)
{
    const QByteArray field48 = Answer.field(48);
    const QByteArray tail = billRefusalTail(Number);
    // Why is written on each refusal without a null test, so it must point to a real QByteArray;
    // on success it is left untouched.
    if (field48.size() < privateRecordLength()) {
        *Why = "DATA TAGIHAN DARI HOST TIDAK LENGKAP." + tail;
        return std::nullopt;
    }
    TColZUV record(1);
    record.ParsePrivateData(field48);
    PostpaidBill bill;
    bill.id = record.UniqueNumbers.value(0).trimmed();
    // BuyFlag is the second source for the customer; the answer is refused only when both are
    // blank.
    if (bill.id.isEmpty())
        bill.id = record.BuyFlag.trimmed();
    if (bill.id.isEmpty()) {
        *Why = "DATA TAGIHAN DARI HOST TIDAK MENYEBUT ID PELANGGAN." + tail;
        return std::nullopt;
    }
    bill.name = record.CustomerName.trimmed();
    bill.reference1 = record.Reference1.trimmed();
    bill.adminFee = digitsAmount(record.AdminFee.trimmed());
    bill.amount = digitsAmount(Answer.field(4));
    // The total includes the admin fee, so this keeps bill() from going negative: 102500 with a
    // fee of 2500 leaves 100000. A total equal to the fee passes and leaves 0.
    if (bill.amount <= 0 || bill.amount < bill.adminFee) {
        *Why = "JUMLAH TAGIHAN DARI HOST TIDAK SAH." + tail;
        return std::nullopt;
    }
    if (field48.startsWith(PostpaidProduct)) {
        // value() gives an empty piece past the end, so short lists need no check: "R1|1300|2"
        // fills tariff, power and sheets and leaves marker empty. Five pieces leave it empty too.
        const QByteArrayList pieces = record.Reference2.trimmed().split('|');
        bill.tariff = pieces.value(0).trimmed();
        bill.power = powerText(pieces.value(1).trimmed());
        bill.sheets = pieces.value(2).trimmed();
        if (pieces.size() == 4)
            bill.marker = pieces.value(3).trimmed();
        bill.periods = Answer.field(62);
    }
    return bill;
}
