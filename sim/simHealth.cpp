// The state health insurance host of entry 33 (Tf_BPJSKesehatan, and the health collective list
// and pay-all): product 900001, a participant's contribution for 1 to 12 months. The inquiry
// payload is the virtual-account number in 20 and the months "01" to "12"; field 4 is the
// bill's monthly amount times the months plus its admin fee, Reference1 the phone number the
// bill knows, and field 120 the bill's further text. A payment must bring what the customer's
// last inquiry asked for, and a phone number where the bill requires one.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QJsonObject>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"phone", "phone_required", "inquiry_120"});

constexpr char Product[] = "900001";
constexpr int Entry = 33;
constexpr int IdWidth = 20;
// What the last inquiry of a bill asked for, kept in the bill.
constexpr char LastTotal[] = "_last_total";

// The months of a payload, 1 to 12; 0 for anything else. The collective screens' own "00"
// asks for one month, as it always has.
int monthsOf(const QByteArray &payload)
{
    const QByteArray months = payload.mid(IdWidth);
    if (months.size() != 2 || months[0] < '0' || months[0] > '9' || months[1] < '0' ||
        months[1] > '9')
        return 0;
    const int n = months.toInt();
    if (n == 0)
        return 1;
    return n <= 12 ? n : 0;
}

QByteArray text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().toLatin1();
}

} // namespace

SIM_HANDLER(healthInquiry, (SimRoute{SimRole::Host, Entry, {}, "380000", Product}))
{
    SimWorld &world = context.world();
    const int months = monthsOf(request.field(48).mid(7));
    if (!months)
        return simRefusal(request, "30", "JUMLAH BULAN TIDAK SAH");
    std::optional<SimBill> found;
    SimReply reply = simBillInquiry(context, request, &found);
    if (!found || reply.fields.value(39) != "00")
        return reply;
    SimBill bill = *found;
    QJsonObject json = simBillJson(world, bill);
    const QByteArray phone = text(json, "phone");
    if (!phone.isEmpty())
        bill.reference1 = phone;
    const qint64 amount = bill.amount * months;
    const qint64 total = amount + bill.adminFee;
    reply.fields[4] = QByteArray::number(total);
    reply.fields[48] =
        simPrivateDataRecord(bill.product, bill.uniqueNumbers, bill, amount, simNow(world));
    if (months > 1 && bill.inquiryText.isEmpty()) {
        reply.fields[62] = "IDPEL : " + bill.uniqueNumbers.value(0) + "|NAMA : " + bill.name +
                           "|JUMLAH BULAN : " + QByteArray::number(months) +
                           "|TOTAL TAGIHAN : " + simRupiahText(total);
    }
    const QByteArray more = text(json, "inquiry_120");
    if (!more.isEmpty())
        reply.fields[120] = more;
    json.insert(QLatin1String(LastTotal), double(total));
    simSetBillJson(world, bill, json);
    return reply;
}

SIM_HANDLER(healthPayment, (SimRoute{SimRole::Host, Entry, {}, "180000", Product}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimPayment> payment =
        simPaymentPrologue(context, request, Product, "NOMOR PELANGGAN TIDAK DITEMUKAN", &refusal);
    if (!payment)
        return refusal;
    SimBill bill = payment->bill;
    const QJsonObject json = simBillJson(world, bill);
    if (json.value(QLatin1String("phone_required")).toBool() &&
        request.field(120).trimmed().isEmpty())
        return simRefusal(request, "30", "NOMOR HANDPHONE WAJIB DIISI");
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    const qint64 asked = json.contains(QLatin1String(LastTotal))
                             ? qint64(json.value(QLatin1String(LastTotal)).toDouble())
                             : bill.total();
    if (!ok || amount != asked)
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    // The months asked for make the bill's amount.
    bill.amount = amount - bill.adminFee;
    const std::optional<SimBooking> booking =
        simBook(context, request, payment->caller, bill, amount, &refusal);
    if (!booking)
        return refusal;

    SimReply reply = simPaymentAnswer(request, booking->reference);
    const QByteArray id = bill.uniqueNumbers.value(0);
    reply.fields[62] =
        "CNSTRUK PEMBAYARAN BPJS KESEHATAN|NO VA       : " + id +
        "|NAMA        : " + bill.name.trimmed() + "|NO HP       : " + request.field(120).trimmed() +
        "|ADMIN       : " + simRupiahText(bill.adminFee) +
        "|TOTAL BAYAR : " + simRupiahText(amount) + "|REF         : " + booking->reference + "|";
    reply.fields[63] = "NO VA : " + id + "|TOTAL : " + simRupiahText(amount) + "|";
    return simSendBooking(world, *booking, bill, reply);
}
