/*
 * Turns the water host's answers into bill rows and works out which further pages of a long bill
 * to request. A Paging starts from the first answer's field 120; the caller then alternates
 * nextRequest with pageAccepted, or pageFailed, until the state leaves More. Each answer body goes
 * through billRows, which gives either a full set of rows or a refusal, and repeatedPeriods
 * compares those rows with the ones already listed. Paging holds the only state kept between
 * calls. Amounts and page marks pass through wholeAmount, so malformed digits stop an answer
 * instead of counting as zero.
 */
#include "products/waterBills.h"

#include "host/classColZuv.h"
#include "host/classIsoZUV.h"

#include <QString>

namespace water
{

namespace
{

constexpr int IdWidth = 20;

QByteArray refusalFor(const QByteArray &Id)
{
    return "DATA TAGIHAN DARI HOST TIDAK LENGKAP.\r\nID PELANGGAN : " + Id +
           "\r\nSilahkan ulangi lagi !";
}

// Plain decimal digits that fit; nullopt for anything else, never read as 0.
std::optional<qint64> wholeAmount(const QByteArray &Text)
{
    // Fifteen digits stay far below the qint64 limit of about 9.2e18, so the conversion cannot
    // overflow and adding up many bills leaves ample room.
    if (Text.isEmpty() || Text.size() > 15)
        return std::nullopt;
    for (const char c : Text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return Text.toLongLong();
}

// Sums the field lengths of a fixed-width layout, the least field 48 must hold before it may be
// parsed.
int recordLength(const TColZUV &Layout)
{
    int length = 0;
    for (int i = 0; i < Layout.ItemCount; ++i)
        length += Layout.Elements.GetElement(i)->LengthCode;
    return length;
}

bool unpackWhole(const QByteArray &Body, TIsoZUV &Message)
{
    return !Body.isEmpty() && Message.Unpack(Body);
}

} // namespace

QByteArray inquiryPayload(const QByteArray &Id)
{
    // The final true also cuts a longer id, so the payload is 22 bytes whatever was typed.
    return Id.leftJustified(IdWidth, ' ', true) + "00";
}

int entryForProduct(const QByteArray &Code)
{
    const std::optional<qint64> code = wholeAmount(Code.trimmed());
    if (!code)
        return 0;
    // 400419 gives entry 5, and 400420 already gives entry 6.
    return *code >= SecondHostFrom ? SecondEntry : FirstEntry;
}

std::optional<PageMark> pageMark(const QByteArray &Field120, int Width)
{
    // Below six digits the two three-digit halves would overlap. With width 9, "001000003" reads
    // as page 1 of 3 and the middle digits are ignored.
    if (Width < 6 || Field120.size() != Width || !wholeAmount(Field120))
        return std::nullopt;
    return PageMark{Field120.left(3).toInt(), Field120.right(3).toInt()};
}

bool inquiryAccepted(const QByteArray &Body)
{
    TIsoZUV message;
    return unpackWhole(Body, message) && message.GetBit(0) == "0210" &&
           message.GetBit(39) == "00" && message.GetBit(3) == InquiryCode;
}

Paging::Paging(bool FirstAccepted, const QByteArray &FirstField120, int MarkWidth)
    : m_width(MarkWidth)
{
    const std::optional<PageMark> mark = pageMark(FirstField120, m_width);
    // A mark such as "001001" announces nothing further, so the state stays Done and no page is
    // requested.
    if (!FirstAccepted || !mark || mark->current >= mark->last)
        return;
    m_state = Step::More;
    m_latest = FirstField120;
    m_current = mark->current;
    m_last = mark->last;
}

std::optional<QByteArray> Paging::nextRequest() const
{
    if (m_state != Step::More)
        return std::nullopt;
    return m_latest;
}

Paging::Step Paging::pageAccepted(const QByteArray &Field120)
{
    if (m_state != Step::More)
        return m_state;
    const std::optional<PageMark> mark = pageMark(Field120, m_width);
    // The page number is held against the last page announced before this answer. After "001003",
    // "002004" is accepted and extends the bill to 4, while "001003" again or "004004" fails it.
    if (!mark || mark->current <= m_current || mark->current > m_last) {
        m_state = Step::Failed;
        return m_state;
    }
    // The latest answer knows the bill best: its last page counts, more or fewer than before.
    // Pages only go forward within three digits, so a growing bill still ends.
    m_current = mark->current;
    m_last = mark->last;
    m_latest = Field120;
    if (m_current >= m_last)
        m_state = Step::Done;
    return m_state;
}

QList<qint64> adminShares(qint64 Fee, int Count)
{
    QList<qint64> shares;
    if (Count <= 0)
        return shares;
    const qint64 share = Fee / Count;
    shares.fill(share, Count);
    // The rounding loss goes to the first row so that the shares add up to the fee: 2500 over 3
    // rows gives 834, 833, 833.
    shares[0] += Fee - share * Count;
    return shares;
}

AnswerRows billRows(const QByteArray &Body, const QByteArray &TypedId)
{
    AnswerRows result;
    // The refusal is set first and cleared only after the last check, so each early return leaves
    // an answer that is not ok().
    result.refusal = refusalFor(TypedId);
    TIsoZUV message;
    if (!unpackWhole(Body, message))
        return result;
    TColZUV record(1);
    const QByteArray field48 = message.GetBit(48);
    if (field48.size() < recordLength(record))
        return result;
    record.ParsePrivateData(field48);
    QByteArray id = record.UniqueNumbers.value(0).trimmed();
    if (id.isEmpty())
        id = record.BuyFlag.trimmed();
    const QByteArray field62 = message.GetBit(62);
    const std::optional<qint64> fee = wholeAmount(record.AdminFee.trimmed());
    const std::optional<qint64> total = wholeAmount(message.GetBit(4).trimmed());
    if (id.isEmpty() || field62.isEmpty() || !fee || !total)
        return result;

    // The comma list runs across both reference fields; joining them before the split keeps a
    // period whole when it straddles the border.
    const QList<QByteArray> periods = (record.Reference1 + record.Reference2).trimmed().split(',');
    const QList<QByteArray> items = field62.split('#');
    // Periods pair with items by position. Surplus periods are ignored, but an item without one
    // would index past the list.
    if (periods.size() < items.size())
        return result;
    const QList<qint64> shares = adminShares(*fee, int(items.size()));
    qint64 sum = *fee;
    for (int i = 0; i < items.size(); ++i) {
        const QList<QByteArray> parts = items[i].split('|');
        const std::optional<qint64> bill = wholeAmount(parts.value(0).trimmed());
        const QByteArray penaltyText = parts.value(1).trimmed();
        // A missing penalty counts as 0, whereas a penalty that is present but not plain digits
        // refuses the answer.
        const std::optional<qint64> penalty =
            penaltyText.isEmpty() ? std::optional<qint64>(0) : wholeAmount(penaltyText);
        const QByteArray period = periods[i].trimmed();
        if (!bill || !penalty || period.isEmpty()) {
            result.rows.clear();
            return result;
        }
        BillRow row;
        row.customerId = id;
        row.name = record.CustomerName.trimmed();
        row.period = period;
        row.bill = *bill;
        row.penalty = *penalty;
        row.adminShare = shares[i];
        sum += *bill + *penalty;
        result.rows.append(row);
    }
    // With a fee of 2500, "10000|500#20000" sums to 2500 + 10500 + 20000 = 33000, and field 4 must
    // say exactly that. Rows already built are dropped on a mismatch.
    if (sum != *total) {
        result.rows.clear();
        return result;
    }
    result.refusal.clear();
    result.customerId = id;
    result.penaltyShown = record.Language == "1";
    result.total = *total;
    return result;
}

QList<QByteArray> repeatedPeriods(const AnswerRows &Answer, const QList<BillRow> &Listed)
{
    QList<QByteArray> texts;
    QList<BillRow> seen = Listed;
    for (const BillRow &row : Answer.rows) {
        for (const BillRow &other : seen) {
            if (other.customerId == row.customerId && other.period == row.period) {
                texts.append("Customer ID " + row.customerId + " dengan bulan tagihan " +
                             row.period + "\r" + "Sudah ada dalam grid.");
                break;
            }
        }
        // Adding the row even when it was a repeat lets later rows of the same answer be compared
        // with it too.
        seen.append(row);
    }
    return texts;
}

QByteArray hintText(const QByteArray &Body)
{
    TIsoZUV message;
    if (Body.isEmpty())
        return {};
    message.Unpack(Body);
    if (message.GetBit(39) != "00")
        return {};
    QByteArray hint;
    for (const QByteArray &item : message.GetBit(62).split('|')) {
        if (item == "00" || item.left(4).toLower() == "reff")
            continue;
        // Escaping keeps characters such as "<" in the host's text from being read as markup by
        // the hint.
        hint += "<FONT face=\"Courier New\" size=\"10\"><B>" +
                QString::fromLatin1(item.mid(2)).toHtmlEscaped().toLatin1() + "</B></FONT><BR>";
    }
    return hint;
}

} // namespace water
