#include "products/tokenPurchase.h"

#include "host/classColZuv.h"
#include "transaction/receiptForms.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

namespace
{

constexpr int IdpelLength = 12;
constexpr int NumberWidth = 20;
constexpr int NameWidth = 30;
constexpr int AmountWidth = 12;
constexpr int ReferenceWidth = 32;
constexpr char RecordId[] = "0000000001";

// A piece of a fixed record: blank-padded on the right and cut to its width.
QByteArray fixed(const QByteArray &text, int width)
{
    return PadRight(text, width);
}

QByteArray amount(qint64 rupiah)
{
    return ZeroPad(QByteArray::number(rupiah), AmountWidth);
}

// The two number blocks of the token records: an IDPEL (exactly 12 characters) first, any other
// number in the second.
QByteArray numberBlocks(const QByteArray &number)
{
    const QByteArray blank = RepeatChar(' ', NumberWidth);
    return number.size() == IdpelLength ? fixed(number, NumberWidth) + blank
                                        : blank + fixed(number, NumberWidth);
}

} // namespace

qint64 nominalOfText(const QByteArray &Text)
{
    return rupiahFromCurrency(DottedToInt(Text));
}

char unsoldTokenBuyFlag(const QByteArrayList &InfoLines, qint64 Nominal)
{
    char flag = '0';
    const QByteArray wanted = QByteArray::number(Nominal);
    for (const QByteArray &line : InfoLines) {
        if (!line.startsWith("TOKEN UNSOLD : Rp") && !line.startsWith("TOKEN AVAIL1 :") &&
            !line.startsWith("TOKEN AVAIL2 :"))
            continue;
        const TExplodeArray parts = Explode("Rp", line);
        if (parts.size() >= 2 && ReplaceAll(parts.at(1), ".", QByteArray()).trimmed() == wanted)
            flag = '1';
    }
    return flag;
}

QByteArray tokenPaymentData48(const QByteArray &Template, const QByteArray &Number, char BuyFlag,
                              char PayKind, qint64 Nominal, qint64 AdminFee)
{
    TIsoZUV answer;
    answer.Unpack(Template);
    TColZUV record(1);
    record.ParsePrivateData(answer.GetBit(48));

    QByteArray data = QByteArray(TokenProduct) + '0';
    data += numberBlocks(Number);
    data += BuyFlag;
    data += PayKind;
    // Date and time go back as received; a short record must not shift what follows.
    data += fixed(record.TransDate, 8);
    data += fixed(record.TransTime, 6);
    data += fixed(record.CustomerName.trimmed(), NameWidth);
    data += amount(Nominal);
    data += amount(AdminFee);
    data += fixed(record.Reference1.trimmed(), ReferenceWidth);
    data += fixed(record.Reference2.trimmed(), ReferenceWidth);
    data += RecordId;
    return data;
}

QByteArray manualAdviceData48(const QByteArray &Number, const QDateTime &Now)
{
    QByteArray data = QByteArray(TokenProduct) + '0';
    data += numberBlocks(Number);
    data += "3P";
    data += Now.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    data += Now.toString(QStringLiteral("HHmmss")).toLatin1();
    data += RepeatChar(' ', NameWidth);
    data += amount(0);
    data += amount(0);
    data += RepeatChar(' ', 2 * ReferenceWidth);
    data += RecordId;
    return data;
}

bool tokenAdviceNeeded(const PaymentOutcome &Outcome)
{
    if (Outcome.unknown())
        return true;
    // The refusal's text as its box shows it: fields 62 and 63.
    return Outcome.code() == "16" &&
           receiptText(Outcome.answer(), ReceiptForm::StubNoMarker).toUpper().contains("ADVICE");
}
