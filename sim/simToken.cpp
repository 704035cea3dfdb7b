// Prepaid electricity tokens, product 100302. The inquiry names a customer by the meter number
// or the IDPEL and answers with the customer's record, the admin fee and the unsold tokens the
// host still holds for the meter; the payment books a token of the nominal in its field 48 and
// answers with the receipt (field 62) and its stub (63). A customer's "payment_outcome" scripts
// the host's trouble: "advice" books the token and answers "16", "no_answer" books it and never
// answers. Either way the manual advice gives the receipt afterwards, from the ledger.

#include "simWorld.h"
#include "simToken.h"

#include "vkunit/vkUtility.h"

#include <QJsonArray>

#include <algorithm>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"tariff", "unsold_tokens"});

constexpr int IdWidth = 20;

// The unsold-token lines, in the order the host names them.
constexpr const char *UnsoldLabels[] = {"TOKEN UNSOLD : Rp ", "TOKEN AVAIL1 : Rp ",
                                        "TOKEN AVAIL2 : Rp "};

QList<qint64> unsoldTokens(const QJsonObject &bill)
{
    QList<qint64> amounts;
    for (const QJsonValue &value : bill.value(QLatin1String("unsold_tokens")).toArray())
        amounts.append(qint64(value.toDouble()));
    return amounts;
}

QByteArray text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().toLatin1();
}

// Twenty digits that stand for the token the meter takes, grouped in fours.
QByteArray tokenNumber(const QByteArray &rrn, const QByteArray &meter)
{
    const QByteArray hex = Md5Hex(rrn + '/' + meter);
    QByteArray digits;
    for (char c : hex.left(IdWidth))
        digits += char('0' + (QByteArray::fromRawData(&c, 1).toInt(nullptr, 16) % 10));
    QByteArray grouped;
    for (int i = 0; i < digits.size(); i += 4)
        grouped += (grouped.isEmpty() ? "" : " ") + digits.mid(i, 4);
    return grouped;
}

QList<QByteArray> tokenIds(const SimBill &bill)
{
    // The IDPEL first, then the meter number.
    return {bill.uniqueNumbers.value(0), bill.uniqueNumbers.value(1)};
}

} // namespace

SIM_HANDLER(tokenInquiry, (SimRoute{SimRole::Host, SimAnyEntry, {}, "380000", SimTokenProduct}))
{
    SimWorld &world = context.world();
    if (!simProductKnown(world, SimTokenProduct))
        return simRefusal(request, "12");
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    // The payload: the number in 20 characters, 20 blanks, "00".
    const QByteArray number = request.field(48).mid(7, IdWidth).trimmed();
    const std::optional<SimBill> bill = simFindBill(world, SimTokenProduct, {number});
    if (!bill)
        return simRefusal(request, "14", "IDPEL ATAU NOMOR METER TIDAK TERDAFTAR");

    const QJsonObject json = simBillJson(world, *bill);
    QList<QByteArray> lines{"NO METER     : " + bill->uniqueNumbers.value(1),
                            "IDPEL        : " + bill->uniqueNumbers.value(0),
                            "NAMA         : " + bill->name};
    if (!text(json, "tariff").isEmpty())
        lines.append("TARIF/DAYA   : " + text(json, "tariff"));
    const QList<qint64> unsold = unsoldTokens(json);
    for (int i = 0; i < unsold.size() && i < int(std::size(UnsoldLabels)); ++i)
        lines.append(UnsoldLabels[i] + GroupThousands(QByteArray::number(unsold.at(i))));

    // No nominal is chosen yet: the total is the admin fee alone.
    SimReply reply = simInquiryAnswer(world, request, bill->total());
    reply.fields[48] =
        simPrivateDataRecord(SimTokenProduct, tokenIds(*bill), *bill, 0, simNow(world));
    reply.fields[62] = simInfoText(lines);
    return reply;
}

SIM_HANDLER(tokenPayment, (SimRoute{SimRole::Host, SimAnyEntry, {}, "180000", SimTokenProduct}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimPayment> payment = simPaymentPrologue(
        context, request, SimTokenProduct, "IDPEL ATAU NOMOR METER TIDAK TERDAFTAR", &refusal);
    if (!payment)
        return refusal;
    const SimPaymentRecord &record = payment->record;
    const SimBill &bill = payment->bill;
    if (record.buyFlag == "3" && record.payKind == "P")
        return simTokenAdvice(context, request, bill);

    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    const qint64 adminFee = record.adminFee.toLongLong();
    // A payment that sends the inquiry's record back unchanged names no nominal: the amount
    // less the admin fee is the purchase.
    qint64 nominal = record.amount.toLongLong();
    if (nominal == 0)
        nominal = amount - adminFee;
    if (!ok || nominal <= 0 || adminFee != bill.adminFee || amount != nominal + adminFee)
        return simRefusal(request, "13", "JUMLAH PEMBELIAN TIDAK SESUAI");
    const std::optional<SimBooking> booking =
        simBook(context, request, payment->caller, bill, amount, &refusal);
    if (!booking)
        return refusal;
    const QByteArray &rrn = booking->reference;

    QJsonObject json = simBillJson(world, bill);
    // An unsold token the cashier chose to take is sold now.
    QList<qint64> unsold = unsoldTokens(json);
    const bool takesUnsold = record.payKind == "1" && unsold.contains(nominal);
    if (takesUnsold) {
        unsold.removeOne(nominal);
        QJsonArray left;
        for (qint64 a : unsold)
            left.append(double(a));
        json.insert(QLatin1String("unsold_tokens"), left);
        simSetBillJson(world, bill, json);
    }

    const QByteArray meter = bill.uniqueNumbers.value(1);
    const QByteArray token = tokenNumber(rrn, meter);
    QByteArray receipt = "CNSTRUK PEMBELIAN LISTRIK PRABAYAR|LFNO METER     : " + meter +
                         "|LFIDPEL        : " + bill.uniqueNumbers.value(0) +
                         "|LFNAMA         : " + bill.name.trimmed();
    if (!text(json, "tariff").isEmpty())
        receipt += "|LFTARIF/DAYA   : " + text(json, "tariff");
    receipt += "|LFNO REF       : " + rrn + "|LFNOMINAL      : " + simRupiahText(nominal) +
               "|LFADMIN BANK   : " + simRupiahText(adminFee) +
               "|LFTOTAL BAYAR  : " + simRupiahText(amount);
    if (takesUnsold)
        receipt += "|LFUNSOLD TOKEN : YA";
    receipt += "|CBSTROOM/TOKEN : " + token + "|";
    const QByteArray stub = "LFNO METER : " + meter + "|LFTOKEN : " + token +
                            "|LFTOTAL    : " + simRupiahText(amount) + "|";

    SimBooking booked = *booking;
    booked.receipt = receipt;
    booked.stub = stub;
    if (bill.paymentOutcome == "advice") {
        SimReply reply = simPaymentAnswer(request, rrn, "16");
        reply.fields[62] = "TRANSAKSI ANDA TERTUNDA|SILAHKAN LAKUKAN MANUAL ADVICE";
        return simSendBooking(world, booked, bill, reply);
    }
    SimReply reply = simPaymentAnswer(request, rrn);
    // The host's record names the customer by both numbers, whichever one was typed.
    QByteArray &data48 = reply.fields[48];
    if (data48.size() >= 7 + 2 * IdWidth)
        data48.replace(7, 2 * IdWidth,
                       bill.uniqueNumbers.value(0).leftJustified(IdWidth, ' ', true) +
                           meter.leftJustified(IdWidth, ' ', true));
    reply.fields[62] = receipt;
    reply.fields[63] = stub;
    return simSendBooking(world, booked, bill, reply);
}
