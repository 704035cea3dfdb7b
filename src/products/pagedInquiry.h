// One customer's bill asked page by page on the transaction core: the first inquiry, then, from
// an accepted first answer that announces more pages, each next page with the latest answer's
// field 120, as water::Paging allows. The screen takes the rows of every accepted answer and says
// why when it cannot; the end tells it what to show and whether the bill stands whole. Also what
// the two list screens that page (water, batch multipayment) say alike.
#pragma once

#include "products/waterBills.h"

#include "transaction/paymentRunList.h"
#include "transaction/transactionCore.h"

#include <QList>

#include <functional>

namespace water
{

inline constexpr char NoAnswerText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi. !";
inline constexpr char RefusedWithoutText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";

struct PagedInquiry {
    TInquiryRequest first;     // with its log lines
    QByteArray nextLogBefore;  // before every next page
    std::function<QByteArray(const THostAnswer &)> nextLogAfter; // after every page's answer
    int markWidth = 6;         // of field 120
};

enum class PagedEnd {
    NoAnswer,     // the first inquiry got no answer
    Refused,      // the first answer was refused
    Dropped,      // the first answer's rows were not taken; no page was asked
    Complete,     // every page taken
    PageNoAnswer, // a later page got no answer
    PageRefused,  // a later page was refused
    PageUnusable, // a later page repeats or goes back, or its mark is unreadable
    PageDropped   // a later page's rows were not taken
};

// The bill stands whole only after Complete; after a later page's failure the rows already
// taken must go.
inline bool pageFailed(PagedEnd End)
{
    return End == PagedEnd::PageNoAnswer || End == PagedEnd::PageRefused ||
           End == PagedEnd::PageUnusable || End == PagedEnd::PageDropped;
}

struct PagedResult {
    PagedEnd end = PagedEnd::NoAnswer;
    THostAnswer last; // the answer that ended the bill (empty when none came)
    int pages = 0;    // answers taken
};

// Take gets every accepted answer (First for the first); false: its rows were not taken, and the
// screen has said why. An empty answer gets no answer line.
PagedResult inquirePages(TransactionCore &Core, const PagedInquiry &Request,
                         const std::function<bool(const THostAnswer &, bool First)> &Take);

// " 0." MTI " 3." field 3 " 39." field 39, the end of the answer lines.
QByteArray answerLogTail(const THostAnswer &Answer);
// "Next Inquiry id." Id " pc." Code before every next page, "Next Inquiry Resp id." ... after.
void nextPageLines(PagedInquiry &Request, const QByteArray &Id, const QByteArray &Code);

// What the screen shows when a bill's inquiry ends: a box (none where the screen has said why
// already), the connection dropped first for a refusal, and the list cleared after a failed page
// so that no bill is ever listed in part.
struct PagedNotice {
    QByteArray code = "U02:I-TR";
    int number = 100;
    QByteArray text; // empty: no box
    bool dropConnection = false;
    bool clearList = false;
};
// RefusedLineBreak: what "|" of a refused first answer's text becomes (empty: left as it came).
PagedNotice pagedNotice(const PagedResult &Result, const QByteArray &TypedId,
                        const QByteArray &RefusedLineBreak = {});

// The follow-up sheets' log lines of the list runs: "Payment L id." Id " 3.170000 L." sheet, and
// "Payment Resp L id." Id + answerLogTail.
void listSheetLines(SheetPlan &Plan, const QByteArray &Id);

// An answer's bill rows into the list, each beside its own in Shown (what the grid shows of it):
// the product, the customer as the host names it, the row's total, the answer kept for the
// payment and the period as the row's label.
template <class Bill>
void listBillRows(PaymentList &List, QList<Bill> &Shown, const QList<Bill> &Rows,
                  const QByteArray &Code, const QByteArray &Body)
{
    for (const Bill &bill : Rows) {
        PaymentRow row;
        row.product = Code;
        row.customerId = bill.customerId;
        row.customerName = bill.name;
        row.amount = bill.total();
        row.answer = Body;
        row.label = bill.period;
        List.addRow(row);
        Shown.append(bill);
    }
}

// The sum check before a list is paid: empty when the rows add up to the answers' totals, else
// the text that says so (TotalText as the total field shows it).
QByteArray sumMismatchText(qint64 RowsSum, qint64 AnswersTotal, const QByteArray &TotalText);

} // namespace water
