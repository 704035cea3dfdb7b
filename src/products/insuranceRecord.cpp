/*
 * Builds one fixed-width purchase record, or an empty text when the premium does not fit, so a
 * caller has to test for empty before using it.
 */
#include "products/insuranceRecord.h"

namespace
{

constexpr int NumberWidth = 20;
constexpr int NameWidth = 30;
constexpr int AmountWidth = 12;
constexpr int ReferenceWidth = 32;
constexpr int RecordIdWidth = 10;

QByteArray fitted(const QByteArray &Text, int Width)
{
    return Text.leftJustified(Width, ' ', true);
}

} // namespace

QByteArray insurancePrivateData(const QByteArray &UniqueNumber, const QByteArray &BuyFlag,
                                const QByteArray &PayKind, const QDateTime &Now,
                                const QByteArray &Name, Currency Premium,
                                const QByteArray &Reference2)
{
    const QByteArray premium = QByteArray::number(rupiahFromCurrency(Premium));
    // rightJustified pads but does not cut here, so a longer premium would shift the fields behind
    // it, and a minus sign would land among the zeros. A premium of 25000 becomes "000000025000".
    if (Premium < 0 || Premium % CurrencyScale != 0 || premium.size() > AmountWidth)
        return QByteArray();
    return InsuranceProduct + QByteArray("0") + fitted(UniqueNumber, NumberWidth) +
           fitted(BuyFlag, 1) + fitted(PayKind, 1) +
           Now.toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1() + fitted(Name, NameWidth) +
           premium.rightJustified(AmountWidth, '0') + QByteArray(AmountWidth, '0') +
           QByteArray(ReferenceWidth, '0') + fitted(Reference2, ReferenceWidth) +
           QByteArray(RecordIdWidth, '0');
}
