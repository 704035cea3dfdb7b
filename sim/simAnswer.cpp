// The answers every product screen's host shares: the payment prologue, the echoed fields, the
// private-data record and the receipt texts.

#include "simAnswer.h"

#include "host/classColZuv.h"

#include "vkunit/vkUtility.h"

#include <algorithm>

namespace
{

// Turns requests and the world's bills into the parts of an answer. The product code fixes the
// record's shape both ways: simPaymentRecord cuts field 48 and simPrivateDataRecord fills it
// through a TColZUV built with simUniqueCount. The payment prologue goes from product to caller to
// bill and stops at the first refusal. The inquiry and payment answers start from
// SimReply::answerTo, echo request fields and then set their own.
constexpr char RecordId[] = "0000000001";

} // namespace

QByteArray simRupiahText(qint64 rupiah)
{
    // The explicit qint64 is needed: 0 is an int, and std::max cannot deduce one type from an int
    // and a qint64.
    return "Rp " + GroupThousands(QByteArray::number(std::max<qint64>(0, rupiah)));
}

QByteArray simInfoText(const QList<QByteArray> &lines)
{
    // Two lines "A" and "B" give "00A|B|00"; an empty list gives "00|00".
    QByteArray text = "00";
    for (int i = 0; i < lines.size(); ++i)
        text += (i ? "|" : "") + lines.at(i);
    return text + "|00";
}

int simUniqueCount(const QByteArray &product)
{
    // The digit is the sixth character: "770021" gives 1, "770022" would give 2. A shorter code, a
    // 0 or a non-digit all end as 1.
    const char digit = product.size() >= 6 ? product.at(5) : '0';
    return std::max(1, digit >= '0' && digit <= '9' ? digit - '0' : 0);
}

SimPaymentRecord simPaymentRecord(const QByteArray &product, const QByteArray &field48)
{
    TColZUV parsed(simUniqueCount(product));
    parsed.ParsePrivateData(field48);
    return {parsed.UniqueNumbers, parsed.BuyFlag, parsed.JenisPay, parsed.Amount, parsed.AdminFee};
}

std::optional<SimPayment> simPaymentPrologue(SimContext &context, const SimRequest &request,
                                             const QByteArray &product,
                                             const QByteArray &unknownText, SimReply *refusal)
{
    SimWorld &world = context.world();
    if (!simProductKnown(world, product)) {
        *refusal = simRefusal(request, "12");
        return std::nullopt;
    }
    const std::optional<SimCaller> caller = simCaller(context, request, refusal);
    if (!caller)
        return std::nullopt;
    // The record can be cut only now that the product is known to the world, and its unique
    // numbers are what the bill is looked up by.
    const SimPaymentRecord record = simPaymentRecord(product, request.field(48));
    const std::optional<SimBill> bill = simFindBill(world, product, record.uniqueNumbers);
    if (!bill) {
        *refusal = simRefusal(request, "14", unknownText);
        return std::nullopt;
    }
    if (bill->paid && !bill->repeatable) {
        *refusal = simRefusal(request, "88", "TAGIHAN SUDAH TERBAYAR");
        return std::nullopt;
    }
    return SimPayment{*caller, *bill, record};
}

QByteArray simPrivateDataRecord(const QByteArray &product, const QList<QByteArray> &uniqueNumbers,
                                const SimBill &bill, qint64 amount, const QDateTime &now)
{
    const int uniqueCount = simUniqueCount(product);
    TColZUV layout(uniqueCount);
    // The values must stand in the order of the layout's elements, because the loop below pairs
    // the two by index alone.
    QList<QByteArray> values{product, bill.language};
    // A missing unique number is added as an empty value, so the items after it keep their
    // positions.
    for (int i = 0; i < uniqueCount; ++i)
        values.append(uniqueNumbers.value(i));
    values << bill.buyFlag << bill.payKind << now.toString(QStringLiteral("yyyyMMdd")).toLatin1()
           << now.toString(QStringLiteral("HHmmss")).toLatin1() << bill.name
           << QByteArray::number(amount) << QByteArray::number(bill.adminFee) << bill.reference1
           << bill.reference2 << RecordId;
    QByteArray record;
    for (int i = 0; i < layout.ItemCount; ++i) {
        const TBitElement *item = layout.Elements.GetElement(i);
        record += item->PadSide == PadSideRight
                      ? PadRightWith(item->PadChar, values.value(i), item->LengthCode)
                      : PadLeftWith(item->PadChar, values.value(i), item->LengthCode);
    }
    return record;
}

void simEchoFields(SimReply &reply, const SimRequest &request, std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        // A field the request lacks stays absent from the reply instead of appearing there empty.
        if (request.fields.contains(n))
            reply.fields[n] = request.field(n);
    }
}

SimReply simInquiryAnswer(SimWorld &world, const SimRequest &request, qint64 total)
{
    SimReply reply = SimReply::answerTo(request);
    simEchoFields(reply, request, {2, 12, 13, 14, 15, 18, 32, 35, 41, 42});
    reply.fields[4] = QByteArray::number(total);
    reply.fields[37] = simNextReference(world);
    reply.fields[39] = "00";
    return reply;
}

SimReply simPaymentAnswer(const SimRequest &request, const QByteArray &rrn, const QByteArray &code)
{
    SimReply reply = SimReply::answerTo(request);
    // Unlike an inquiry, a payment returns the request's own amount (4) and record (48).
    simEchoFields(reply, request, {4, 12, 13, 32, 35, 41, 42, 48});
    reply.fields[37] = rrn;
    reply.fields[39] = code;
    return reply;
}
