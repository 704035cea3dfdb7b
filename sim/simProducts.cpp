// Inquiry "380000" and payment "180000" of the transaction hosts for every product the world
// has bills of: the inquiry answers with the bill's private-data record in field 48; the
// payment debits the point's balance once, marks the bill paid and answers with the receipt
// text (field 62, the stub in field 63). Products without bills stay unhandled ("12"); handlers
// of a product's own rules take over by their more specific routes.

#include "simDispatch.h"
#include "simLedger.h"

#include "host/classColZuv.h"

#include "vkunit/vkUtility.h"

#include <algorithm>

namespace
{

constexpr int IdWidth = 20;
constexpr char RecordId[] = "0000000001";

SimReply unhandled(const SimRequest &request)
{
    return simRefusal(request, "12");
}

QByteArray rupiah(qint64 amount)
{
    return "Rp " + GroupThousands(QByteArray::number(std::max<qint64>(0, amount)));
}

// The record of the private-data layout, every item fitted to its width.
QByteArray privateData(const SimBill &bill, const QDateTime &now)
{
    const char digit = bill.product.size() >= 6 ? bill.product.at(5) : '0';
    const int uniqueCount = std::max(1, digit >= '0' && digit <= '9' ? digit - '0' : 0);
    TColZUV layout(uniqueCount);
    QList<QByteArray> values{bill.product, "0"};
    for (int i = 0; i < uniqueCount; ++i)
        values.append(bill.uniqueNumbers.value(i));
    values << "0"
           << "0" << now.toString(QStringLiteral("yyyyMMdd")).toLatin1()
           << now.toString(QStringLiteral("HHmmss")).toLatin1() << bill.name
           << QByteArray::number(bill.amount) << QByteArray::number(bill.adminFee)
           << bill.reference1 << bill.reference2 << RecordId;
    QByteArray record;
    for (int i = 0; i < layout.ItemCount; ++i) {
        const TBitElement *item = layout.Elements.GetElement(i);
        record += item->PadSide == PadSideRight
                      ? PadRightWith(item->PadChar, values.value(i), item->LengthCode)
                      : PadLeftWith(item->PadChar, values.value(i), item->LengthCode);
    }
    return record;
}

// The customer ids of an inquiry payload: its blocks of 20 characters.
QList<QByteArray> payloadIds(const QByteArray &payload)
{
    QList<QByteArray> ids;
    for (qsizetype at = 0; at < payload.size(); at += IdWidth)
        ids.append(payload.mid(at, IdWidth).trimmed());
    return ids;
}

// The request's fields that the host hands back.
void echoFields(SimReply &reply, const SimRequest &request, std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        if (request.fields.contains(n))
            reply.fields[n] = request.field(n);
    }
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

SIM_HANDLER(productInquiry, (SimRoute{SimRole::Host, SimAnyEntry, {}, "380000", {}}))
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

    SimReply reply = SimReply::answerTo(request);
    echoFields(reply, request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    reply.fields[4] = QByteArray::number(bill->total());
    reply.fields[37] = simNextReference(world);
    reply.fields[39] = "00";
    reply.fields[48] = privateData(*bill, simNow(world));
    const QByteArray id = bill->uniqueNumbers.value(0);
    reply.fields[62] = !bill->inquiryText.isEmpty()
                           ? bill->inquiryText
                           : "IDPEL : " + id + "|NAMA : " + bill->name +
                                 "|TOTAL TAGIHAN : " + rupiah(bill->total());
    return reply;
}

SIM_HANDLER(productPayment, (SimRoute{SimRole::Host, SimAnyEntry, {}, "180000", {}}))
{
    SimWorld &world = context.world();
    if (!simProductKnown(world, request.product()))
        return unhandled(request);
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    TColZUV record(1);
    record.ParsePrivateData(request.field(48));
    const std::optional<SimBill> bill = billFor(world, request, record.UniqueNumbers, &refusal);
    if (!bill)
        return refusal;

    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    if (!ok || amount <= 0 || (!bill->repeatable && amount != bill->total()))
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    if (caller->point->balance < amount)
        return simRefusal(request, "51", "SALDO DEPOSIT TIDAK MENCUKUPI");

    caller->point->balance -= amount;
    const QByteArray rrn =
        request.field(37).trimmed().isEmpty() ? simNextReference(world) : request.field(37);
    if (!bill->repeatable)
        simMarkPaid(world, *bill, rrn);

    SimReply reply = SimReply::answerTo(request);
    echoFields(reply, request, {4, 12, 13, 32, 35, 41, 42, 48});
    reply.fields[37] = rrn;
    reply.fields[39] = "00";
    const QByteArray id = bill->uniqueNumbers.value(0);
    reply.fields[62] = "CNSTRUK PEMBAYARAN|IDPEL       : " + id +
                       "|NAMA        : " + bill->name.trimmed() +
                       "|ADMIN       : " + rupiah(bill->adminFee) +
                       "|TOTAL BAYAR : " + rupiah(amount) + "|REF         : " + rrn + "|";
    reply.fields[63] = "IDPEL : " + id + "|TOTAL : " + rupiah(amount) + "|";
    return reply;
}
