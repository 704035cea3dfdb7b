// Non-bill electricity charges, product 100311: a registration (13 digits) for a new
// connection, a change of power and the like, paid once. The inquiry answers with the charge,
// its admin fee and its total (field 4); the payment must bring exactly that total back and
// marks the registration paid.

#include "simWorld.h"
#include "simToken.h"

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"transaction_kind"});

// Width of the number's slot in field 48; a 13-digit number leaves 7 blanks there, hence the trim
// where it is read.
constexpr int IdWidth = 20;

// Falls back to the default when the bill's key is absent, not a string or empty. Inquiry and
// receipt both ask here, so one bill shows the same kind in both.
QByteArray transactionKind(const SimWorld &world, const SimBill &bill)
{
    const QByteArray kind =
        simBillJson(world, bill).value(QLatin1String("transaction_kind")).toString().toLatin1();
    return kind.isEmpty() ? QByteArray("PENYAMBUNGAN BARU") : kind;
}

// Serves the inquiry; the payment gets its bill through simPaymentPrologue. On nullopt *refusal
// holds the answer, which the handler must return. The paid check follows the lookup because
// simFindBill hands back paid bills as well.
std::optional<SimBill> registration(const SimWorld &world, const SimRequest &request,
                                    const QList<QByteArray> &ids, SimReply *refusal)
{
    const std::optional<SimBill> bill = simFindBill(world, SimNonBillProduct, ids);
    if (!bill) {
        *refusal = simRefusal(request, "14", "NOMOR REGISTRASI TIDAK DITEMUKAN");
        return std::nullopt;
    }
    if (bill->paid) {
        *refusal = simRefusal(request, "88", "TAGIHAN SUDAH TERBAYAR");
        return std::nullopt;
    }
    return bill;
}

} // namespace

SIM_HANDLER(nonBillInquiry, (SimRoute{SimRole::Host, SimAnyEntry, {}, "380000", SimNonBillProduct}))
{
    SimWorld &world = context.world();
    if (!simProductKnown(world, SimNonBillProduct))
        return simRefusal(request, "12");
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    // The first 7 characters of field 48 are skipped, then up to 20 are taken and trimmed to the
    // bare number.
    const std::optional<SimBill> bill =
        registration(world, request, {request.field(48).mid(7, IdWidth).trimmed()}, &refusal);
    if (!bill)
        return refusal;

    const QByteArray number = bill->uniqueNumbers.value(0);
    SimReply reply = simInquiryAnswer(world, request, bill->total());
    // The record is given the charge without the fee, while field 4 carries the total: 100000 and
    // a fee of 2500 make 102500 there.
    reply.fields[48] =
        simPrivateDataRecord(SimNonBillProduct, {number}, *bill, bill->amount, simNow(world));
    reply.fields[62] = simInfoText({"TRANSAKSI     : " + transactionKind(world, *bill),
                                    "NAMA          : " + bill->name, "NO REGISTRASI : " + number,
                                    "BIAYA         : " + simRupiahText(bill->amount),
                                    "ADMIN BANK    : " + simRupiahText(bill->adminFee),
                                    "TOTAL BAYAR   : " + simRupiahText(bill->total())});
    return reply;
}

SIM_HANDLER(nonBillPayment, (SimRoute{SimRole::Host, SimAnyEntry, {}, "180000", SimNonBillProduct}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimPayment> payment = simPaymentPrologue(
        context, request, SimNonBillProduct, "NOMOR REGISTRASI TIDAK DITEMUKAN", &refusal);
    if (!payment)
        return refusal;
    const SimBill &bill = payment->bill;
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    // An amount that does not parse is passed as 0, which simBook refuses with "13" as not
    // positive. For a bill that is neither open nor repeatable, a total of 102500 accepts 102500
    // and nothing else.
    const std::optional<SimBooking> booking =
        simBook(context, request, payment->caller, bill, ok ? amount : 0, &refusal);
    if (!booking)
        return refusal;
    const QByteArray &rrn = booking->reference;

    const QByteArray number = bill.uniqueNumbers.value(0);
    SimReply reply = simPaymentAnswer(request, rrn);
    reply.fields[62] =
        "CNSTRUK NON TAGIHAN LISTRIK|LFTRANSAKSI     : " + transactionKind(world, bill) +
        "|LFNO REGISTRASI : " + number + "|LFNAMA          : " + bill.name.trimmed() +
        "|LFBIAYA         : " + simRupiahText(bill.amount) +
        "|LFADMIN BANK    : " + simRupiahText(bill.adminFee) +
        "|LFTOTAL BAYAR   : " + simRupiahText(amount) + "|LFNO REF        : " + rrn + "|";
    reply.fields[63] = "LFNO REG : " + number + "|LFTOTAL  : " + simRupiahText(amount) + "|";
    // Fields 62 and 63 must be set by now, since simSendBooking takes them as the receipt the
    // ledger keeps.
    return simSendBooking(world, *booking, bill, reply);
}
