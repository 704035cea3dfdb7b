// One customer's bill asked page by page on the transaction core: the first inquiry, then, from
// an accepted first answer that announces more pages, each next page with the latest answer's
// field 120, as water::Paging allows. The screen takes the rows of every accepted answer and says
// why when it cannot; the end tells it what to show and whether the bill stands whole.
#pragma once

#include "products/waterBills.h"

#include "transaction/transactionCore.h"

#include <functional>

namespace water
{

struct PagedInquiry {
    TInquiryRequest first;     // with its log lines
    QByteArray nextLogBefore;  // before every next page
    std::function<QByteArray(const THostAnswer &)> nextLogAfter; // after every page's answer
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

} // namespace water
