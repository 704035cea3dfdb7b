// Water companies, products beginning "4" on entries 5 and 6 (Tf_pdam, the batch multipayment
// screen, the collective pay-all). A bill's "periods" ({"period", "bill", "penalty"}) are its
// open billing periods, answered "page_size" at a time (default: all on one page), each page
// with the bill's "admin_fee". An inquiry answer carries language "1" when its page has a
// penalty, the page's periods joined by "," across Reference1 and Reference2, field 62 the
// "bill|penalty" items joined by "#", field 4 the page sum plus the admin fee, and field 120
// "CCCLLL" when there is more than one page. A next-page request carries the latest answer's
// field 120 (a mark of this bill's pages, else "30"); a multipayment request (field 18 "0001")
// gets nine-character marks, "CCC000LLL". A bill's "first_mark_last" makes its first page
// announce fewer pages than it has, so that the last page grows on the second. A payment must
// be the whole of every page
// ("13"); its answer carries the receipt in 62 and 121, the paid periods in Reference1 and the
// sheet count in 120. A bill without "periods" is one period of the servers' month.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::Bill, {"page_size", "first_mark_last"});

constexpr int WaterLowEntry = 5;
constexpr int WaterHighEntry = 6;
constexpr int ReferenceWidth = 32;

struct Period {
    QByteArray name;
    qint64 bill = 0;
    qint64 penalty = 0;
};

struct WaterBill {
    QList<Period> periods;
    int pageSize = 1;
    qint64 adminFee = 0; // per page
    int firstMarkLast = 0; // the last page the first page names; 0: the true one

    int pages() const { return int((periods.size() + pageSize - 1) / pageSize); }
    // The last page that page n's mark names.
    int markedLast(int n) const
    {
        return n == 1 && firstMarkLast > 0 ? std::min(firstMarkLast, pages()) : pages();
    }
    QList<Period> page(int n) const { return periods.mid((n - 1) * pageSize, pageSize); }
    qint64 total() const
    {
        qint64 sum = adminFee * pages();
        for (const Period &p : periods)
            sum += p.bill + p.penalty;
        return sum;
    }
};

WaterBill waterBill(const SimWorld &world, const SimBill &bill)
{
    const QJsonObject json = simBillJson(world, bill);
    WaterBill water;
    water.adminFee = bill.adminFee;
    const QJsonArray periods = json.value(QLatin1String("periods")).toArray();
    for (const QJsonValue &value : periods) {
        const QJsonObject o = value.toObject();
        water.periods.append({o.value(QLatin1String("period")).toString().toLatin1(),
                              qint64(o.value(QLatin1String("bill")).toDouble()),
                              qint64(o.value(QLatin1String("penalty")).toDouble())});
    }
    if (water.periods.isEmpty()) {
        const QByteArray month =
            QLocale::c().toString(simNow(world), QStringLiteral("MMMyy")).toUpper().toLatin1();
        water.periods.append({month, bill.amount, 0});
    }
    water.pageSize = json.value(QLatin1String("page_size")).toInt(int(water.periods.size()));
    if (water.pageSize < 1)
        water.pageSize = int(water.periods.size());
    water.firstMarkLast = json.value(QLatin1String("first_mark_last")).toInt();
    return water;
}

// "CCCLLL"; a multipayment request's (field 18 "0001") "CCC000LLL".
QByteArray pageMark(int current, int last, bool multipayment)
{
    return QByteArray::number(current).rightJustified(3, '0') + (multipayment ? "000" : "") +
           QByteArray::number(last).rightJustified(3, '0');
}

// The periods' names joined by ",", split across the two references.
void putPeriods(SimBill &record, const QList<Period> &periods)
{
    QByteArrayList names;
    for (const Period &p : periods)
        names.append(p.name);
    const QByteArray joined = names.join(',');
    record.reference1 = joined.left(ReferenceWidth);
    record.reference2 = joined.mid(ReferenceWidth, ReferenceWidth);
}

SimReply waterInquiry(SimContext &context, const SimRequest &request)
{
    std::optional<SimBill> found;
    SimReply reply = simBillInquiry(context, request, &found);
    if (!found)
        return reply;
    SimWorld &world = context.world();
    const WaterBill water = waterBill(world, *found);
    int page = 1;
    const bool multipayment = request.field(18) == "0001";
    const QByteArray asked = request.field(120).trimmed();
    if (!asked.isEmpty()) {
        bool ok = false;
        const int current = asked.left(3).toInt(&ok);
        if (!ok || asked != pageMark(current, water.markedLast(current), multipayment) ||
            current >= water.pages())
            return simRefusal(request, "30", "HALAMAN TAGIHAN TIDAK DIKENAL");
        page = current + 1;
    }
    const QList<Period> periods = water.page(page);
    SimBill record = *found;
    record.adminFee = water.adminFee;
    record.language = "0";
    QByteArrayList items;
    qint64 sum = 0;
    for (const Period &p : periods) {
        items.append(QByteArray::number(p.bill) + '|' + QByteArray::number(p.penalty));
        sum += p.bill + p.penalty;
        if (p.penalty > 0)
            record.language = "1";
    }
    putPeriods(record, periods);
    reply.fields[4] = QByteArray::number(sum + water.adminFee);
    reply.fields[48] = simPrivateDataRecord(record.product, record.uniqueNumbers, record, sum,
                                            simNow(world));
    reply.fields[62] = items.join('#');
    if (water.pages() > 1)
        reply.fields[120] = pageMark(page, water.markedLast(page), multipayment);
    return reply;
}

SimReply waterPayment(SimContext &context, const SimRequest &request)
{
    SimReply refusal;
    const std::optional<SimPayment> payment = simPaymentPrologue(
        context, request, request.product(), "NOMOR PELANGGAN TIDAK DITEMUKAN", &refusal);
    if (!payment)
        return refusal;
    SimWorld &world = context.world();
    const WaterBill water = waterBill(world, payment->bill);
    // The ledger books the whole bill: every page's periods and admin fees.
    SimBill whole = payment->bill;
    whole.adminFee = water.adminFee * water.pages();
    whole.amount = water.total() - whole.adminFee;
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    const std::optional<SimBooking> booking =
        simBook(context, request, payment->caller, whole, ok ? amount : 0, &refusal);
    if (!booking)
        return refusal;

    SimReply reply = simPaymentAnswer(request, booking->reference);
    SimBill record = whole;
    putPeriods(record, water.periods);
    reply.fields[48] = simPrivateDataRecord(record.product, record.uniqueNumbers, record,
                                            whole.amount, simNow(world));
    const QByteArray id = whole.uniqueNumbers.value(0);
    reply.fields[62] = "CNSTRUK PEMBAYARAN PDAM|IDPEL       : " + id +
                       "|NAMA        : " + whole.name.trimmed() +
                       "|BL/TH       : " + record.reference1 + record.reference2 +
                       "|ADMIN       : " + simRupiahText(whole.adminFee) +
                       "|TOTAL BAYAR : " + simRupiahText(amount) +
                       "|REF         : " + booking->reference + "|";
    reply.fields[121] = "IDPEL : " + id + "|TOTAL : " + simRupiahText(amount) + "|";
    return simSendBooking(world, *booking, whole, reply);
}

} // namespace

SIM_HANDLER(waterLowInquiry, (SimRoute{SimRole::Host, WaterLowEntry, {}, "380000", "4"}))
{
    return waterInquiry(context, request);
}

SIM_HANDLER(waterHighInquiry, (SimRoute{SimRole::Host, WaterHighEntry, {}, "380000", "4"}))
{
    return waterInquiry(context, request);
}

SIM_HANDLER(waterLowPayment, (SimRoute{SimRole::Host, WaterLowEntry, {}, "180000", "4"}))
{
    return waterPayment(context, request);
}

SIM_HANDLER(waterHighPayment, (SimRoute{SimRole::Host, WaterHighEntry, {}, "180000", "4"}))
{
    return waterPayment(context, request);
}
