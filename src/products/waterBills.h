// The water companies' bills (products beginning "4", entries 5 and 6): the inquiry payload,
// the paging of a long bill, the rows one answer gives and their admin shares. No widget: the
// water screen and the batch multipayment screen build their lists from what is returned here.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace water
{

// Codes above this one go to the second water host.
inline constexpr int SecondHostFrom = 400420;
inline constexpr int FirstEntry = 5;
inline constexpr int SecondEntry = 6;
inline constexpr char InquiryCode[] = "380000";

// The customer id blank-padded or cut to 20, then "00".
QByteArray inquiryPayload(const QByteArray &Id);
// 6 for a code of 400420 and above, 5 below; 0 for a code that is no number (no company).
int entryForProduct(const QByteArray &Code);

// Field 120 of a paged answer: "CCCLLL", the current page and the last (the batch multipayment's
// "CCC000LLL" is nine wide). Nullopt for anything but Width digits.
struct PageMark {
    int current = 0;
    int last = 0;
};
std::optional<PageMark> pageMark(const QByteArray &Field120, int Width = 6);

// Whole, MTI "0210", field 39 "00" and field 3 "380000".
bool inquiryAccepted(const QByteArray &Body);

// Which pages of one customer's bill are asked for. Paging starts only from an accepted first
// answer whose field 120 announces more pages and runs to the last page the latest answer
// announces, which may grow or shrink from page to page. Each page request carries the latest
// answer's field 120 as it came.
class Paging
{
public:
    enum class Step { More, Done, Failed };

    Paging(bool FirstAccepted, const QByteArray &FirstField120, int MarkWidth = 6);

    // Field 120 of the next page request; nullopt when no page is due.
    std::optional<QByteArray> nextRequest() const;
    // An accepted page's field 120. A page that repeats or goes back, one that is not digits of
    // the mark's width, or one past the last page the answer before it announced fails the
    // bill, as a refused page does.
    Step pageAccepted(const QByteArray &Field120);
    // A refused or missing page.
    void pageFailed() { m_state = Step::Failed; }
    Step state() const { return m_state; }

private:
    Step m_state = Step::Done;
    QByteArray m_latest;
    int m_current = 0;
    int m_last = 0;
    int m_width = 6;
};

// One billing period of a customer.
struct BillRow {
    QByteArray customerId;
    QByteArray name;
    QByteArray period;
    qint64 bill = 0;
    qint64 penalty = 0;
    qint64 adminShare = 0;
    qint64 total() const { return bill + penalty + adminShare; }
};

// What one accepted answer gives: its rows, whose totals add up to its field 4, or a refusal.
struct AnswerRows {
    QList<BillRow> rows;
    QByteArray customerId;
    bool penaltyShown = false; // language "1"
    qint64 total = 0;          // field 4
    QByteArray refusal;        // not empty: no row of the answer counts
    bool ok() const { return refusal.isEmpty(); }
};

// The rows of an answer body (without the two exchange characters). TypedId names the customer
// in the refusal text. An answer that is cut, names no customer, has fewer periods than "#"
// items, no item, an item without a bill, a bill or penalty that is no whole amount, or a field
// 4 other than its items plus the admin fee is refused whole.
AnswerRows billRows(const QByteArray &Body, const QByteArray &TypedId);

// The admin fee in whole rupiah over Count rows, the remainder on the first row.
QList<qint64> adminShares(qint64 Fee, int Count);

// "Customer ID " + id + " dengan bulan tagihan " + period + "\r" + "Sudah ada dalam grid." for
// every row of Answer whose period its customer already has in Listed or earlier in Answer.
// Not empty: none of the answer's rows may be added.
QList<QByteArray> repeatedPeriods(const AnswerRows &Answer, const QList<BillRow> &Listed);

// The grid hint of a kept answer: each "|" item of field 62 without its first two characters,
// escaped, leaving out items that are exactly "00" or begin "reff" in any case. Empty unless
// field 39 is "00".
QByteArray hintText(const QByteArray &Body);

} // namespace water
