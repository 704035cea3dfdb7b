// The manual advice of a token purchase: a "180000" of product 100302 whose field 48 carries the
// buy flag "3" and the pay kind "P", amount 0, and the meter number or IDPEL. The host answers
// with the receipt of the customer's last booked token (the one whose answer was lost or came
// back "16"); nothing is debited again. Without a booked token the advice is refused with "14".

#include "simToken.h"

SimReply simTokenAdvice(SimContext &context, const SimRequest &request, const SimBill &bill)
{
    const std::optional<SimBooking> purchase = simLastBooking(context.world(), bill);
    if (!purchase)
        return simRefusal(request, "14", "TIDAK ADA TRANSAKSI UNTUK DI-ADVICE");

    SimReply reply = SimReply::answerTo(request);
    simEchoFields(reply, request, {12, 13, 32, 35, 41, 42, 48});
    reply.fields[4] = QByteArray::number(purchase->amount);
    reply.fields[37] = purchase->reference;
    reply.fields[39] = "00";
    reply.fields[62] = purchase->receipt;
    reply.fields[63] = purchase->stub;
    return reply;
}
