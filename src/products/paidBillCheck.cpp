/*
 * Turns a typed customer ID into the field 48 texts of a count query and its numbered record
 * queries, and each record answer into a refusal text or a list row. The count query has to be
 * answered first: recordQuery copies six characters of that answer, and paymentCount reads from it
 * how many records there are. readRecord does not look at field 39, so recordRefusal must be asked
 * before an answer is listed as a row. Nothing is kept here between calls; the list belongs to the
 * caller and is handed to listed, removeRow and reprintLogLine.
 */
#include "products/paidBillCheck.h"

#include "host/classColZuv.h"
#include "transaction/hostAnswer.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

namespace paidcheck
{

namespace
{

constexpr char LogPrefix[] = "siap cetak cek pelunasan: ";
constexpr char LayoutHead[] = "400001";

// The slices tested here come out empty when a field is too short, and an empty one must count as
// no number.
bool allDigits(const QByteArray &Text)
{
    return !Text.isEmpty() && IsAllDigits(Text);
}

QByteArray grouped(const QByteArray &Item)
{
    return Item.isEmpty() ? Item : GroupThousands(Item);
}

// Twenty characters of ID and eight of date; with the nine characters either query puts in front,
// that makes QueryLength.
QByteArray queryTail(const QByteArray &Id, const QDate &Date)
{
    return PadRight(Id, QueryIdWidth) + Date.toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

// The private data's eight-character date as dd-mm-yyyy. The hosts write ddmmyyyy; a record
// of this network's own payments carries yyyymmdd, which would read as no date that way.
QByteArray shownDate(const QByteArray &Date)
{
    if (Date.isEmpty())
        return Date;
    // The year floor settles dates that fit both orders: 20101231 reads as 20 October 1231 under
    // ddMMyyyy, is turned down for its year, and comes out as 31-12-2010.
    const auto readsAs = [&](const char *Format) {
        const QDate d = QDate::fromString(QString::fromLatin1(Date), QLatin1String(Format));
        return d.isValid() && d.year() >= 1900 ? d : QDate();
    };
    if (Date.size() == 8 && allDigits(Date) && !readsAs("ddMMyyyy").isValid()) {
        if (const QDate d = readsAs("yyyyMMdd"); d.isValid())
            return d.toString(QStringLiteral("dd-MM-yyyy")).toLatin1();
    }
    return Date.left(2) + "-" + Date.mid(2, 2) + "-" + Date.right(4);
}

} // namespace

QByteArray duplicateText(const QByteArray &Id)
{
    return "Customer ID : " + Id + " sudah terdapat pada list !!!";
}

CustomerId customerId(const QByteArray &Typed)
{
    if (Typed.isEmpty())
        return {};
    if (!Typed.contains('/'))
        return {CustomerId::Check::Ok, Typed};
    const QByteArrayList parts = Typed.split('/');
    if (parts.size() < 4)
        return {CustomerId::Check::Incomplete, {}};
    // 12/A/345/6/7 becomes 12/A  /345/6: the second part is filled to three characters and a fifth
    // part is dropped.
    return {CustomerId::Check::Ok,
            parts[0] + "/" + PadRight(parts[1], 3).left(3) + "/" + parts[2] + "/" + parts[3]};
}

QByteArray countQuery(const QByteArray &Id, const QDate &Date)
{
    return "000000000" + queryTail(Id, Date);
}

QByteArray recordQuery(int N, const QByteArray &CountField48, const QByteArray &Id,
                       const QDate &Date)
{
    // For N 2 and a count answer starting 000003ABCDEF the query starts 002003ABC, so the count
    // itself travels along.
    return ZeroPad(QByteArray::number(N), 3).right(3) +
           PadRight(CountField48.mid(3, 6), 6) + queryTail(Id, Date);
}

int paymentCount(const QByteArray &CountField48)
{
    // Three digits at most keep the count within 0 to 999, which is also as far as the three
    // digits of N in recordQuery reach.
    const QByteArray digits = CountField48.mid(3, 3);
    return allDigits(digits) ? digits.toInt() : 0;
}

QByteArray privateDataForLayout(const QByteArray &Field48)
{
    const QByteArray head = Field48.left(6);
    if (head.size() == 6 && allDigits(head) && head.toInt() > 0)
        return Field48;
    // Six characters replace six, so the items behind the head keep their offsets.
    return LayoutHead + Field48.mid(6);
}

QByteArrayList rowCells(const PaidBillRow &Row, int Number)
{
    return {QByteArray::number(Number), Row.customerId, Row.name, Row.amount, Row.adminFee,
            Row.total, Row.date, Row.body, Row.ids, Row.period};
}

std::optional<PaidBillRow> readRecord(const QByteArray &Answer, const QByteArray &Id)
{
    const THostAnswer answer(Answer);
    if (!answer.whole())
        return std::nullopt;
    TColZUV data(1);
    data.ParsePrivateData(privateDataForLayout(answer.field(48)));
    PaidBillRow row;
    row.customerId = data.UniqueNumbers.value(0);
    if (row.customerId.trimmed().isEmpty())
        row.customerId = PadRight(Id, QueryIdWidth).left(QueryIdWidth);
    row.name = data.CustomerName.trimmed();
    row.amount = grouped(data.Amount);
    row.adminFee = grouped(data.AdminFee);
    row.total = grouped(answer.field(4));
    row.date = shownDate(data.TransDate);
    row.body = answer.body();
    return row;
}

QByteArray recordRefusal(const QByteArray &Answer)
{
    const THostAnswer answer(Answer);
    // An answer that is not whole gives no refusal text; readRecord returns nothing for it, and
    // that is how a caller notices it.
    if (!answer.whole())
        return {};
    const QByteArray code = answer.field(39).trimmed();
    if (code.isEmpty() || code == "00")
        return {};
    for (const int n : {62, 48}) {
        if (const QByteArray text = answer.field(n).trimmed(); !text.isEmpty())
            return text;
    }
    return LookupFailedText;
}

bool listed(const QList<PaidBillRow> &Rows, const QByteArray &Id)
{
    for (const PaidBillRow &row : Rows) {
        // Trimming sheds the padding to 20 characters on the listed side only; Id has to come
        // without outer blanks to match.
        if (row.customerId.trimmed() == Id)
            return true;
    }
    return false;
}

bool removeRow(QList<PaidBillRow> &Rows, int Number)
{
    if (Number <= 0 || Number > Rows.size())
        return false;
    // With ids a, b, c on rows A, B, C, removing number 1 leaves B with a and C with b; c goes
    // with the last place.
    for (qsizetype i = Number - 1; i + 1 < Rows.size(); ++i) {
        const QByteArray ids = Rows[i].ids;
        Rows[i] = Rows[i + 1];
        Rows[i].ids = ids;
    }
    Rows.removeLast();
    return true;
}

QByteArray reprintLogLine(const QList<PaidBillRow> &Rows)
{
    QByteArrayList ids;
    for (const PaidBillRow &row : Rows)
        ids << row.customerId.trimmed();
    return LogPrefix + ids.join(", ");
}

} // namespace paidcheck
