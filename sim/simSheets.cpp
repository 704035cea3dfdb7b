// Follow-up receipt sheets "170000", for the screens that print several sheets of one payment
// (electricity postpaid, water, batch multipayment). A bill's "sheets" is what field 120 of its
// payment answer announces; sheet L (1 to sheets - 1) is asked with the payment answer's field
// 48 and field 120 L, and answered like the payment (field 3 "180000", its reference in 37)
// with that sheet's receipt in 62 and 63 (water: 62 and 121) and field 4 zero. A bill not booked yet, or a sheet
// out of range, gets "14".

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QJsonArray>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"sheet_receipts"});

// The bill's "sheet_receipts" entry for sheet L: a text (field 62) or {"receipt", "stub"};
// without one a text of its own.
QPair<QByteArray, QByteArray> sheetReceipt(const SimWorld &world, const SimBill &bill,
                                           const SimBooking &booking, int sheet)
{
    const QJsonValue entry =
        simBillJson(world, bill).value(QLatin1String("sheet_receipts")).toArray().at(sheet - 1);
    if (entry.isString())
        return {entry.toString().toLatin1(), QByteArray()};
    if (entry.isObject())
        return {entry.toObject().value(QLatin1String("receipt")).toString().toLatin1(),
                entry.toObject().value(QLatin1String("stub")).toString().toLatin1()};
    const QByteArray of = QByteArray::number(sheet + 1) + '/' + QByteArray::number(bill.sheets);
    const QByteArray id = bill.uniqueNumbers.value(0);
    return {"CNSTRUK PEMBAYARAN LEMBAR " + of + "|IDPEL       : " + id + "|NAMA        : " +
                bill.name.trimmed() + "|REF         : " + booking.reference + "|",
            "IDPEL : " + id + "|LEMBAR : " + of + "|"};
}

} // namespace

SIM_HANDLER(receiptSheet, (SimRoute{SimRole::Host, SimAnyEntry, {}, "170000", {}}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    // A sheet belongs to a bill that is paid: the prologue's "88" is no refusal here.
    const QByteArray product = request.product();
    if (!simProductKnown(world, product))
        return simRefusal(request, "12");
    if (!simCaller(context, request, &refusal))
        return refusal;
    const std::optional<SimBill> bill =
        simFindBill(world, product, simPaymentRecord(product, request.field(48)).uniqueNumbers);
    const std::optional<SimBooking> booking =
        bill ? simLastBooking(world, *bill) : std::optional<SimBooking>();
    bool ok = false;
    const int sheet = request.field(120).trimmed().toInt(&ok);
    if (!booking || !ok || sheet < 1 || sheet >= bill->sheets)
        return simRefusal(request, "14", "LEMBAR STRUK TIDAK DITEMUKAN");

    const auto [receipt, stub] = sheetReceipt(world, *bill, *booking, sheet);
    SimReply reply = simPaymentAnswer(request, booking->reference);
    reply.fields[3] = "180000";
    reply.fields[4] = "0";
    reply.fields[62] = receipt;
    // Water sheets carry their second part in field 121.
    if (!stub.isEmpty())
        reply.fields[product.startsWith('4') ? 121 : 63] = stub;
    return reply;
}
