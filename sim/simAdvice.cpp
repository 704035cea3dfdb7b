// The manual advice of a token purchase: a "180000" of product 100302 whose field 48 carries the
// buy flag "3" and the pay kind "P", amount 0, and the meter number or IDPEL. The host answers
// with the receipt of the customer's last booked token (the one whose answer was lost or came
// back "16"); nothing is debited again. Without a booked token the advice is refused with "14".

#include "simToken.h"

#include "host/classColZuv.h"

SimReply simTokenAdvice(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    TColZUV record(2);
    record.ParsePrivateData(request.field(48));
    const std::optional<SimBill> bill = simFindBill(world, SimTokenProduct, record.UniqueNumbers);
    if (!bill)
        return simRefusal(request, "14", "IDPEL ATAU NOMOR METER TIDAK TERDAFTAR");
    const std::optional<SimTokenPurchase> purchase = simLastTokenPurchase(world, *bill);
    if (!purchase)
        return simRefusal(request, "14", "TIDAK ADA TRANSAKSI UNTUK DI-ADVICE");

    SimReply reply = SimReply::answerTo(request);
    for (int n : {12, 13, 32, 35, 41, 42, 48}) {
        if (request.fields.contains(n))
            reply.fields[n] = request.field(n);
    }
    reply.fields[4] = QByteArray::number(purchase->amount);
    reply.fields[37] = purchase->rrn;
    reply.fields[39] = "00";
    reply.fields[62] = purchase->receipt;
    reply.fields[63] = purchase->stub;
    return reply;
}
