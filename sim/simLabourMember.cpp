// Labour social insurance, product 999981 (the labour screen's payment page, the collective
// pay-all screens): the calculation "04", the open contribution "08", and the contribution and
// open-contribution payments, dispatching on the step code of field 48.

#include "simLabour.h"

#include <QJsonArray>

namespace
{

// A missing key or a value that is not a string reads as empty, so a fixed-width record gets
// blanks for it and a receipt line stays without its value.
QByteArray text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().toLatin1();
}

// A member with an open contribution under code B; -1 when none (or it was paid).
int openMember(const QJsonObject &labour, const QByteArray &codeB)
{
    // "0" is what a settled or newly registered member holds as code B, so it stands for no open
    // contribution. Without this test a request for "0" could find such a member.
    if (codeB.isEmpty() || codeB == "0")
        return -1;
    return simLabourMemberBy(labour, "code_b", codeB);
}

// Payment replaces code_b with "0" and moves the old number to paid_codes, so a settled code can
// be found only by scanning those lists. This tells "88" (already paid) from "14" (unknown code).
bool codePaid(const QJsonObject &labour, const QByteArray &codeB)
{
    for (const QJsonValue &m : labour.value(QLatin1String("members")).toArray()) {
        if (m.toObject().value(QLatin1String("paid_codes")).toArray().contains(
                QString::fromLatin1(codeB)))
            return true;
    }
    return false;
}

SimReply openContribution(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const QJsonObject labour = simLabour(world);
    const QByteArray codeB = simLabourKey(request);
    const int index = openMember(labour, codeB);
    if (index < 0) {
        return codePaid(labour, codeB) ? simRefusal(request, "88", "IURAN SUDAH TERBAYAR")
                                       : simRefusal(request, "14", "KODE IURAN TIDAK DITEMUKAN");
    }
    const QJsonObject m = simLabourMemberAt(labour, index);
    const qint64 amount = simLabourNumber(m, "open_amount", 0);
    const QByteArray month = text(m, "open_month");
    SimReply reply = simInquiryAnswer(world, request, amount);
    // Zero-filled to twelve digits: 150000 becomes "000000150000".
    reply.fields[4] = QByteArray::number(amount).rightJustified(12, '0');
    // The widths add up to the 171 positions of a record: product and "0" 1-7, code 8-27, step
    // 28-29, time 30-43, name 44-73, amount 74-85, zeros 86-97, NIK 98-129, month 130-161, zeros
    // 162-171. The true argument cuts a longer name, NIK or month; without it one long name would
    // shift what follows.
    reply.fields[48] = QByteArray(SimLabourMember) + "0" + codeB.leftJustified(20) + "08" +
                       simNow(world).toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1() +
                       text(m, "name").leftJustified(30, ' ', true) +
                       QByteArray::number(amount).rightJustified(12, '0') + QByteArray(12, '0') +
                       text(m, "nik").leftJustified(32, ' ', true) +
                       month.leftJustified(32, ' ', true) + QByteArray(10, '0');
    QByteArray info = text(m, "open_text");
    // A text given in the world's data wins; otherwise one is built from the member, with '|'
    // between the lines.
    if (info.isEmpty())
        info = "NIK   : " + text(m, "nik") + "|NAMA  : " + text(m, "name") + "|BLTH  : " + month +
               "|TOTAL : " + simRupiahText(amount);
    reply.fields[62] = info;
    reply.fields[119] = "BLTH : " + month;
    return reply;
}

// Lookup and month test come before the booking, and the member is changed after it, so a refused
// payment leaves the member as it was and can be sent again.
SimReply contributionPayment(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const QJsonObject labour = simLabour(world);
    const QByteArray nik = simLabourKey(request);
    const int index = simLabourMemberBy(labour, "nik", nik);
    if (index < 0)
        return simRefusal(request, "14", "NIK BELUM TERDAFTAR SEBAGAI PESERTA");
    QJsonObject m = simLabourMemberAt(labour, index);
    // mid() counts from zero, so this is positions 98-129. The handler has already asked for the
    // full 171 positions.
    const QString month = QString::fromLatin1(request.field(48).mid(97, 32).trimmed());
    QJsonArray months = m.value(QLatin1String("paid_months")).toArray();
    // With this switch of the labour object on, a month can be paid again, and paid_months then
    // lists it more than once.
    const bool repeats = labour.value(QLatin1String("repeat_contributions")).toBool();
    if (months.contains(month) && !repeats)
        return simRefusal(request, "88", "IURAN BULAN INI SUDAH TERBAYAR");
    SimReply refusal;
    // The customer is the member's stored NIK, not the key of the request, because the lookup can
    // match on the first 17 characters alone.
    const std::optional<SimBooking> booking =
        simLabourBook(context, request, SimLabourMember, text(m, "nik"), text(m, "name"), &refusal);
    if (!booking)
        return refusal;
    // Drawn after the booking succeeded, so a refused payment uses up no code.
    const QByteArray code = simLabourNewCode(world);
    months.append(month);
    m.insert("paid_months", months);
    // The new code replaces the former code A, under which the receipt copy of product 999991 is
    // looked up.
    m.insert("code_a", QString::fromLatin1(code));
    m.insert("status_a", "LUNAS");
    // m is a copy; the changes reach the world through this call.
    simLabourSetMember(world, index, m);
    const QByteArray receipt = "BPJS KETENAGAKERJAAN|PEMBAYARAN IURAN|NIK   : " + text(m, "nik") +
                               "|NAMA  : " + text(m, "name") + "|BLTH  : " + month.toLatin1() +
                               "|TOTAL : " + simRupiahText(booking->amount) +
                               "|KODE  : " + code + "|REF   : " + booking->reference + "|";
    return simLabourReceipt(world, request, *booking, receipt);
}

SimReply openContributionPayment(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const QJsonObject labour = simLabour(world);
    const QByteArray codeB = simLabourKey(request);
    const int index = openMember(labour, codeB);
    if (index < 0) {
        return codePaid(labour, codeB) ? simRefusal(request, "88", "IURAN SUDAH TERBAYAR")
                                       : simRefusal(request, "14", "KODE IURAN TIDAK DITEMUKAN");
    }
    QJsonObject m = simLabourMemberAt(labour, index);
    const qint64 due = simLabourNumber(m, "open_amount", 0);
    // An open contribution is paid in full or not at all: with 150000 due, a field 4 of
    // "000000149999" gets "13" before anything is booked.
    if (request.field(4).toLongLong() != due)
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    SimReply refusal;
    const std::optional<SimBooking> booking =
        simLabourBook(context, request, SimLabourMember, codeB, text(m, "name"), &refusal);
    if (!booking)
        return refusal;
    // The code goes into paid_codes as code_b is reset. A repeat of the same payment then fails in
    // openMember, is found by codePaid and gets "88" instead of "14".
    QJsonArray paid = m.value(QLatin1String("paid_codes")).toArray();
    paid.append(QString::fromLatin1(codeB));
    m.insert("paid_codes", paid);
    m.insert("code_b", "0");
    m.insert("status_b", "LUNAS");
    simLabourSetMember(world, index, m);
    const QByteArray receipt = "BPJS KETENAGAKERJAAN|PEMBAYARAN IURAN TERBUKA|NIK   : " +
                               text(m, "nik") + "|NAMA  : " + text(m, "name") +
                               "|KODE  : " + codeB + "|TOTAL : " + simRupiahText(booking->amount) +
                               "|REF   : " + booking->reference + "|";
    return simLabourReceipt(world, request, *booking, receipt);
}

} // namespace

SIM_HANDLER(labourMemberInquiry,
            (SimRoute{SimRole::Host, SimLabourEntry, {}, "380000", SimLabourMember}))
{
    const QByteArray step = simLabourStep(request);
    // The step is read first because it decides the length: the calculation sends a whole record,
    // the other steps a key and step.
    if (const std::optional<SimReply> fault = simLabourLayoutFault(request, step == "04" ? 171 : 29))
        return *fault;
    SimReply refusal;
    // Called for its checks of point, cashier and session; the caller it returns is not needed for
    // an inquiry.
    if (!simCaller(context, request, &refusal))
        return refusal;
    if (step == "04")
        return simLabourCalculation(context, request, false);
    if (step == "08")
        return openContribution(context, request);
    return simRefusal(request, "12");
}

SIM_HANDLER(labourMemberPayment,
            (SimRoute{SimRole::Host, SimLabourEntry, {}, "180000", SimLabourMember}))
{
    // Both payment steps send the full record; contributionPayment relies on this when it cuts the
    // month out of it.
    if (const std::optional<SimReply> fault = simLabourLayoutFault(request, 171))
        return *fault;
    const QByteArray step = simLabourStep(request);
    if (step == "02")
        return contributionPayment(context, request);
    if (step == "08")
        return openContributionPayment(context, request);
    return simRefusal(request, "12");
}
