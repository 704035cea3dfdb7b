// Every product screen whose product is data of the world's bills (postpaid electricity in the
// demo): inquiry "380000" answers with the bill's private-data record in field 48; payment
// "180000" books the bill once (simBook) and answers with the receipt text (field 62, the stub
// in field 63), or with the bill's own inquiry code. Products without bills stay unhandled
// ("12"); handlers of a product's own rules take over by their more specific routes.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"inquiry_code"});

constexpr int IdWidth = 20;

SimReply unhandled(const SimRequest &request)
{
    return simRefusal(request, "12");
}

// The customer ids of an inquiry payload: its blocks of 20 characters.
QList<QByteArray> payloadIds(const QByteArray &payload)
{
    QList<QByteArray> ids;
    for (qsizetype at = 0; at < payload.size(); at += IdWidth)
        ids.append(payload.mid(at, IdWidth).trimmed());
    return ids;
}

// The bill a request names, or the refusal.
std::optional<SimBill> billFor(const SimWorld &world, const SimRequest &request,
                               const QList<QByteArray> &ids, SimReply *refusal)
{
    const std::optional<SimBill> bill = simFindBill(world, request.product(), ids);
    if (!bill) {
        *refusal = simRefusal(request, "14", "NOMOR PELANGGAN TIDAK DITEMUKAN");
        return std::nullopt;
    }
    if (bill->paid && !bill->repeatable) {
        *refusal = simRefusal(request, "88", "TAGIHAN SUDAH TERBAYAR");
        return std::nullopt;
    }
    return bill;
}

} // namespace

SimReply simBillInquiry(SimContext &context, const SimRequest &request, std::optional<SimBill> *found)
{
    SimWorld &world = context.world();
    if (!simProductKnown(world, request.product()))
        return unhandled(request);
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    const std::optional<SimBill> bill =
        billFor(world, request, payloadIds(request.field(48).mid(7)), &refusal);
    if (!bill)
        return refusal;

    SimReply reply = simInquiryAnswer(world, request, bill->total());
    reply.fields[48] = simPrivateDataRecord(bill->product, bill->uniqueNumbers, *bill, bill->amount,
                                            simNow(world));
    const QByteArray id = bill->uniqueNumbers.value(0);
    reply.fields[62] = !bill->inquiryText.isEmpty()
                           ? bill->inquiryText
                           : "IDPEL : " + id + "|NAMA : " + bill->name +
                                 "|TOTAL TAGIHAN : " + simRupiahText(bill->total());
    if (found)
        *found = bill;
    // A bill may answer its inquiry with a code of its own (a host's "54", "60" or a refusal),
    // the record and the text as usual.
    const QString code =
        simBillJson(world, *bill).value(QLatin1String("inquiry_code")).toString();
    if (!code.isEmpty())
        reply.fields[39] = code.toLatin1();
    return reply;
}

SIM_HANDLER(productInquiry, (SimRoute{SimRole::Host, SimAnyEntry, {}, "380000", {}}))
{
    return simBillInquiry(context, request);
}

SIM_HANDLER(productPayment, (SimRoute{SimRole::Host, SimAnyEntry, {}, "180000", {}}))
{
    return simBillPayment(context, request);
}

SimReply simBillPayment(SimContext &context, const SimRequest &request)
{
    SimReply refusal;
    const std::optional<SimPayment> payment = simPaymentPrologue(
        context, request, request.product(), "NOMOR PELANGGAN TIDAK DITEMUKAN", &refusal);
    if (!payment)
        return refusal;
    const SimBill &bill = payment->bill;
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    const std::optional<SimBooking> booking =
        simBook(context, request, payment->caller, bill, ok ? amount : 0, &refusal);
    if (!booking)
        return refusal;

    SimReply reply = simPaymentAnswer(request, booking->reference);
    const QByteArray id = bill.uniqueNumbers.value(0);
    reply.fields[62] =
        "CNSTRUK PEMBAYARAN|IDPEL       : " + id + "|NAMA        : " + bill.name.trimmed() +
        "|ADMIN       : " + simRupiahText(bill.adminFee) +
        "|TOTAL BAYAR : " + simRupiahText(amount) + "|REF         : " + booking->reference + "|";
    reply.fields[63] = "IDPEL : " + id + "|TOTAL : " + simRupiahText(amount) + "|";
    return simSendBooking(context.world(), *booking, bill, reply);
}
