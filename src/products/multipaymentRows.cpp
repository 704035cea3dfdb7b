/*
 * Turns a host answer into grid rows for a batch of bills, and a finished run into result text.
 * answerRows picks a reader by product code, and that reader gives either rows or a refusal text,
 * told apart by ok(). repeatedPeriods then checks such rows against those already listed. The line
 * builders open each line with a status word that resultPage sorts by and strips, so the words and
 * their lengths must change in both places together.
 */
#include "products/multipaymentRows.h"

#include "products/postpaidBill.h"

#include "host/classColZuv.h"
#include "host/classIsoZUV.h"

#include <QString>

namespace multipayment
{

namespace
{

constexpr int IdWidth = 20;

// Latin-1 maps each byte to one character and back, so host bytes survive the round trip and only
// the HTML special characters are rewritten.
QByteArray escaped(const QByteArray &Text)
{
    return QString::fromLatin1(Text).toHtmlEscaped().toLatin1();
}

QByteArray head(const char *Word, const char *Colour, const QByteArray &Product,
                const QByteArray &Id, const QByteArray &Period)
{
    // The product first: one customer id may stand for bills of two products.
    const QByteArray product = Product.trimmed().isEmpty() ? QByteArray() : " " + escaped(Product.trimmed());
    return QByteArray(Word) + product + " IDPEL <font color=\"" + Colour + "\"><b>" +
           escaped(Id) + "</b></font>, PERIODE " + escaped(Period);
}

// Two digits of sheets: a text that is no number counts 0.
QByteArray sheetsOf(const QByteArray &Text)
{
    bool ok = false;
    const int n = Text.trimmed().toInt(&ok);
    // The number is written anew, so "05" gives "5"; a negative count gives "0".
    return QByteArray::number(ok && n > 0 ? n : 0);
}

AnswerRows refused(const QByteArray &Why)
{
    AnswerRows rows;
    rows.refusal = Why;
    return rows;
}

AnswerRows waterRows(const THostAnswer &Answer, const QByteArray &TypedId)
{
    const water::AnswerRows bill = water::billRows(Answer.body(), TypedId);
    if (!bill.ok())
        return refused(bill.refusal);
    AnswerRows rows;
    rows.customerId = bill.customerId;
    rows.total = bill.total;
    // Each bill period becomes its own row of one sheet, with the penalty folded into the bill so
    // that the row's total() covers it.
    for (const water::BillRow &b : bill.rows)
        rows.rows.append({b.customerId, b.name, "1", b.period, b.bill + b.penalty, b.adminShare});
    return rows;
}

AnswerRows electricityRows(const THostAnswer &Answer, const QByteArray &TypedId)
{
    QByteArray why;
    const std::optional<PostpaidBill> bill = readPostpaidBill(Answer, TypedId, &why);
    if (!bill)
        return refused(why);
    AnswerRows rows;
    rows.customerId = bill->id;
    rows.total = bill->amount;
    // A Reference2 of fewer than three pieces gives neither sheets nor period.
    const QByteArray period = bill->sheets.isEmpty() ? QByteArray() : bill->periods;
    rows.rows.append({bill->id, bill->name, bill->sheets, period, bill->bill(), bill->adminFee});
    return rows;
}

AnswerRows generalRows(const THostAnswer &Answer, const QByteArray &TypedId)
{
    const QByteArray field48 = Answer.field(48);
    const QByteArray tail = billRefusalTail(TypedId);
    // The length is checked before parsing, so a truncated field 48 ends in a refusal and not in a
    // row of half-filled fields.
    if (field48.size() < privateRecordLength())
        return refused("DATA TAGIHAN DARI HOST TIDAK LENGKAP." + tail);
    TColZUV record(1);
    record.ParsePrivateData(field48);
    const QByteArray id = record.UniqueNumbers.value(0).trimmed();
    if (id.isEmpty())
        return refused("DATA TAGIHAN DARI HOST TIDAK MENYEBUT ID PELANGGAN." + tail);
    const qint64 total = digitsAmount(Answer.field(4).trimmed());
    if (total <= 0)
        return refused("JUMLAH TAGIHAN DARI HOST TIDAK SAH." + tail);
    Row row;
    row.customerId = id;
    row.name = record.CustomerName.trimmed();
    row.bill = digitsAmount(record.Amount.trimmed());
    row.admin = digitsAmount(record.AdminFee.trimmed());
    // The row's total is its bill and admin fee: a record that does not add up to field 4 would
    // list a bill the host does not hold, and stop the payment only at BAYAR.
    if (row.bill + row.admin != total)
        return refused("JUMLAH TAGIHAN DARI HOST TIDAK SAH." + tail);
    // Language selects where sheets and period come from. "M" and "N" read the sheets from BuyFlag
    // followed by JenisPay, so "0" and "3" give "3"; of these two, only "M" takes its period from
    // Reference1. "O" is one sheet, and other values give no sheets and an empty period.
    if (record.Language == "M" || record.Language == "N") {
        row.sheets = sheetsOf(record.BuyFlag + record.JenisPay);
        row.period = record.Language == "M" ? record.Reference1.trimmed() : QByteArray("-");
    } else if (record.Language == "O") {
        row.sheets = "1";
        row.period = "-";
    } else {
        row.sheets = "0";
    }
    AnswerRows rows;
    rows.customerId = id;
    rows.total = total;
    rows.rows.append(row);
    return rows;
}

} // namespace

QByteArray inquiryPayload(const QByteArray &Id)
{
    // The last argument cuts an id longer than 20, so the marker starts at character 21 whatever
    // the id's length.
    return Id.leftJustified(IdWidth, ' ', true) + "MP";
}

RowRule rowRuleFor(const QByteArray &Code)
{
    // The exact product is tested before the first digit, so it keeps its own rule whatever digit
    // it starts with.
    if (Code == PostpaidProduct)
        return RowRule::Electricity;
    return Code.startsWith('4') ? RowRule::Water : RowRule::General;
}

AnswerRows answerRows(const THostAnswer &Answer, const QByteArray &Code, const QByteArray &TypedId)
{
    switch (rowRuleFor(Code)) {
    case RowRule::Electricity: return electricityRows(Answer, TypedId);
    case RowRule::Water: return waterRows(Answer, TypedId);
    case RowRule::General: break;
    }
    return generalRows(Answer, TypedId);
}

// The list searched starts as Listed and grows by each row of the answer, so repeats inside the
// answer are found too. The break limits a row to one text: three equal new rows give two texts.
// Two empty periods of one customer count as equal.
QList<QByteArray> repeatedPeriods(const AnswerRows &Answer, const QList<Row> &Listed)
{
    QList<QByteArray> texts;
    QList<Row> seen = Listed;
    for (const Row &row : Answer.rows) {
        for (const Row &other : seen) {
            if (other.customerId == row.customerId && other.period == row.period) {
                texts.append("Customer ID " + row.customerId + " dengan periode " + row.period +
                             "\r" + "Sudah ada dalam grid.");
                break;
            }
        }
        seen.append(row);
    }
    return texts;
}

QByteArray paymentPeriod(const THostAnswer &Payment, const QByteArray &Listed)
{
    const QByteArray field48 = Payment.field(48);
    if (!field48.startsWith('4'))
        return Listed;
    // A water answer too short to reach this position gives an empty period, not Listed.
    return field48.mid(97, 32).trimmed();
}

// Why must point to a text: both failure paths write through it unchecked. It is left untouched on
// success.
QByteArray repackedTemplate(const QByteArray &Template, QByteArray *Why)
{
    TIsoZUV message;
    if (Template.isEmpty() || !message.Unpack(Template)) {
        *Why = "the template cannot be read";
        return {};
    }
    message.SetBit(18, "0001");
    PackFault fault;
    const QByteArray packed = message.Pack(1, QByteArray(), &fault);
    // The packed message starts with a two-byte length, so a result of two bytes or fewer carries
    // no message and counts as a failure.
    if (packed.size() <= 2) {
        *Why = fault.field >= 0 ? fault.describe() : QByteArray("the template cannot be packed");
        return {};
    }
    return packed.mid(2);
}

QByteArray paidLine(const QByteArray &Product, const QByteArray &Id, const QByteArray &Period,
                    const QList<std::pair<int, int>> &Missing)
{
    QByteArray line = head("SUKSES", "#115f07", Product, Id, Period) + " BERHASIL";
    // The sheet index counts from 0 and is shown from 1: the pair (1, 3) prints "2/3". The line
    // still reports a paid bill, which is why it also says not to pay again.
    for (const auto &[sheet, of] : Missing) {
        line += ", LEMBAR STRUK " + QByteArray::number(sheet + 1) + "/" + QByteArray::number(of) +
                " TIDAK DITERIMA, JANGAN DIBAYAR ULANG";
    }
    return line;
}

QByteArray refusedLine(const QByteArray &Product, const QByteArray &Id, const QByteArray &Period,
                       const QByteArray &HostText)
{
    // An empty host text is taken as no response and gets a fixed wording, so the brackets are not
    // left blank.
    return head("GAGAL", "#FF0000", Product, Id, Period) + " GAGAL [<b>" +
           escaped(HostText.isEmpty() ? QByteArray("TIDAK MENDAPAT RESPONSE") : HostText) +
           "</b>]";
}

QByteArray unknownLine(const QByteArray &Product, const QByteArray &Id, const QByteArray &Period,
                       const QByteArray &Reason)
{
    return head("BELUM", "#b35c00", Product, Id, Period) + " BELUM DIKETAHUI [<b>" + escaped(Reason) +
           "</b>]";
}

QByteArray resultPage(const QByteArrayList &Lines, const RunTotals &Totals)
{
    QByteArray paid, unknown, failed;
    // The cut lengths match the status words: 6 for SUKSES, 5 for BELUM and GAGAL. A line with
    // another opening lands among the failed and loses five characters. Within its group a line
    // keeps its order.
    for (const QByteArray &line : Lines) {
        if (line.startsWith("SUKSES"))
            paid += line.mid(6) + "<br>";
        else if (line.startsWith("BELUM"))
            unknown += line.mid(5) + "<br>";
        else
            failed += line.mid(5) + "<br>";
    }
    // The lines go in as they are, because their builders have already escaped the variable parts;
    // escaping here would show their font tags as text.
    QByteArray page = "<p>" + paid + unknown + failed + "</p><p>TOTAL LUNAS : " +
                      rupiahText(Totals.paid) + "<br>KEMBALIKAN KE PELANGGAN : " +
                      rupiahText(Totals.handBack) + "<br>STATUS BELUM DIKETAHUI : " +
                      rupiahText(Totals.unknown) + "</p>";
    if (Totals.unknown > 0)
        page += "<p>" + escaped(UnknownAdvice) + "</p>";
    return page;
}

} // namespace multipayment
