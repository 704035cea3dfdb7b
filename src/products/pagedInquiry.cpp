#include "products/pagedInquiry.h"

#include "host/adminCodes.h"

namespace water
{

namespace
{

// A missing answer has no answer line.
std::function<QByteArray(const THostAnswer &)>
onlyReceived(std::function<QByteArray(const THostAnswer &)> Line)
{
    return [Line = std::move(Line)](const THostAnswer &Answer) {
        return Answer.received() && Line ? Line(Answer) : QByteArray();
    };
}

} // namespace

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
    if (templ.isEmpty()) {
        result.end = PagedEnd::Refused;
        return result;
    }
    if (!Take(result.last, true)) {
        result.end = PagedEnd::Dropped;
        return result;
    }
    result.pages = 1;
    Paging paging(true, result.last.field(120));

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

} // namespace water
