/*
 * Fetches a list that the host delivers in pages and turns the outcome into a notice for the user.
 * inquirePages sends the first inquiry, then repeats it with the mark Paging draws from field 120
 * of the latest answer, handing each usable page to the caller's Take. The PagedEnd it returns
 * tells first-page failures from later ones, and pagedNotice picks code, text and flags from it.
 * The remaining functions build log lines and the text for a total that does not match its rows.
 */
#include "products/pagedInquiry.h"

#include "host/adminCodes.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

namespace water
{

namespace
{

// A missing answer has no answer line.
std::function<QByteArray(const THostAnswer &)>
onlyReceived(std::function<QByteArray(const THostAnswer &)> Line)
{
    // The wrapper itself is never empty, so an unset Line is tested here; calling an empty
    // std::function would throw.
    return [Line = std::move(Line)](const THostAnswer &Answer) {
        return Answer.received() && Line ? Line(Answer) : QByteArray();
    };
}

} // namespace

// Pages count only once Take has accepted them: if the third page gets no answer, pages stays 2,
// end is PageNoAnswer and last holds that failed exchange. Rows taken earlier are not undone here.
PagedResult inquirePages(TransactionCore &Core, const PagedInquiry &Request,
                         const std::function<bool(const THostAnswer &, bool First)> &Take)
{
    PagedResult result;
    TInquiryRequest request = Request.first;
    request.logAfter = onlyReceived(request.logAfter);
    PaymentTemplate templ;
    result.last = Core.inquire(request, templ, ProcessingCode::Inquiry);
    if (!result.last.received()) {
        result.end = PagedEnd::NoAnswer;
        return result;
    }
    // An answer that arrived but left templ empty counts as a refusal. The later pages reuse
    // templ, so their check relies on inquire emptying it again.
    if (templ.isEmpty()) {
        result.end = PagedEnd::Refused;
        return result;
    }
    if (!Take(result.last, true)) {
        result.end = PagedEnd::Dropped;
        return result;
    }
    result.pages = 1;
    Paging paging(true, result.last.field(120), Request.markWidth);

    request.logBefore = Request.nextLogBefore;
    request.logAfter = onlyReceived(Request.nextLogAfter);
    while (const std::optional<QByteArray> mark = paging.nextRequest()) {
        request.data120 = *mark;
        result.last = Core.inquire(request, templ, ProcessingCode::Inquiry);
        if (!result.last.received()) {
            result.end = PagedEnd::PageNoAnswer;
            return result;
        }
        if (templ.isEmpty()) {
            result.end = PagedEnd::PageRefused;
            return result;
        }
        // Checked before Take, so a page whose field 120 fails never reaches the caller's list.
        if (paging.pageAccepted(result.last.field(120)) == Paging::Step::Failed) {
            result.end = PagedEnd::PageUnusable;
            return result;
        }
        if (!Take(result.last, false)) {
            result.end = PagedEnd::PageDropped;
            return result;
        }
        ++result.pages;
    }
    result.end = PagedEnd::Complete;
    return result;
}

QByteArray answerLogTail(const THostAnswer &Answer)
{
    return " 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." + Answer.field(39);
}

void nextPageLines(PagedInquiry &Request, const QByteArray &Id, const QByteArray &Code)
{
    // Captured by value below, because the lambda is called after this function has returned.
    const QByteArray head = "id." + Id + " pc." + Code;
    Request.nextLogBefore = "Next Inquiry " + head;
    Request.nextLogAfter = [head](const THostAnswer &Answer) {
        return "Next Inquiry Resp " + head + answerLogTail(Answer);
    };
}

PagedNotice pagedNotice(const PagedResult &Result, const QByteArray &TypedId,
                        const QByteArray &RefusedLineBreak)
{
    PagedNotice notice;
    notice.clearList = pageFailed(Result.end);
    switch (Result.end) {
    case PagedEnd::NoAnswer:
    case PagedEnd::PageNoAnswer:
        notice.code = "U02:W-TR";
        notice.number = 99;
        notice.text = NoAnswerText;
        break;
    case PagedEnd::Refused:
    case PagedEnd::PageRefused: {
        notice.dropConnection = true;
        notice.text = Result.last.field(62);
        // Only a first-page refusal gets its "|" replaced; a later page's text is shown as it
        // came.
        if (notice.text.isEmpty())
            notice.text = RefusedWithoutText;
        else if (Result.end == PagedEnd::Refused && !RefusedLineBreak.isEmpty())
            notice.text = ReplaceAll(notice.text, "|", RefusedLineBreak);
        break;
    }
    case PagedEnd::PageUnusable:
        // No rows are passed, only to obtain the refusal wording billRows gives for that case.
        notice.text = billRows({}, TypedId).refusal;
        break;
    case PagedEnd::Dropped:
    case PagedEnd::PageDropped:
    case PagedEnd::Complete:
        break;
    }
    return notice;
}

void listSheetLines(SheetPlan &Plan, const QByteArray &Id)
{
    Plan.logBefore = [Id](int Sheet) {
        return "Payment L id." + Id + " 3." + ProcessingCode::FollowUp + " L." +
               QByteArray::number(Sheet);
    };
    Plan.logAfter = [Id](int, const THostAnswer &Answer) {
        return "Payment Resp L id." + Id + answerLogTail(Answer);
    };
}

QByteArray sumMismatchText(qint64 RowsSum, qint64 AnswersTotal, const QByteArray &TotalText)
{
    // Equal sums give an empty text, meaning no mismatch. Otherwise TotalText is shown as passed,
    // not formatted from AnswersTotal.
    if (RowsSum == AnswersTotal)
        return {};
    return "Jumlah pembayaran tidak sesuai,\r mohon ulangi sekali lagi [" +
           GroupThousandsCurr(currencyFromRupiah(RowsSum)) + " / " + TotalText + "].";
}

} // namespace water
