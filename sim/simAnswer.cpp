#include "simAnswer.h"

#include "host/classColZuv.h"

#include "vkunit/vkUtility.h"

#include <algorithm>

namespace
{

constexpr char RecordId[] = "0000000001";

} // namespace

QByteArray simRupiahText(qint64 rupiah)
{
    return "Rp " + GroupThousands(QByteArray::number(std::max<qint64>(0, rupiah)));
}

QByteArray simPrivateDataRecord(const QByteArray &product, const QList<QByteArray> &uniqueNumbers,
                                const SimBill &bill, qint64 amount, const QDateTime &now)
{
    const char digit = product.size() >= 6 ? product.at(5) : '0';
    const int uniqueCount = std::max(1, digit >= '0' && digit <= '9' ? digit - '0' : 0);
    TColZUV layout(uniqueCount);
    QList<QByteArray> values{product, "0"};
    for (int i = 0; i < uniqueCount; ++i)
        values.append(uniqueNumbers.value(i));
    values << "0"
           << "0" << now.toString(QStringLiteral("yyyyMMdd")).toLatin1()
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
    simEchoFields(reply, request, {4, 12, 13, 32, 35, 41, 42, 48});
    reply.fields[37] = rrn;
    reply.fields[39] = code;
    return reply;
}
