/*
 * Builds report text as bytes: a header and signature block in fixed columns, and the raw pages
 * for a dot-matrix printer. For the pages, memoLines cuts the report items into single lines,
 * Paginate closes each page with a "#" line and counts the pages, and BuildPages walks those
 * markers to pick a range, fill its pages and add their feet. The page length given to Paginate
 * has to suit the printer flag given to BuildPages, which fills short pages but does not cut long
 * ones.
 */
#include "common/reportLayout.h"

#include "common/uLoginState.h"
#include "common/uReceipt.h"
#include "common/uSlipState.h"
#include "vkunit/vkUtility.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace
{

constexpr int HeaderLeft = 60;
constexpr int HeaderRight = 98;
const QByteArray CrLf = "\r\n";

} // namespace

// --- Header and signature block -------------------------------------------------------------

QByteArray BuildReportHeader(const QByteArray &Line1, const QByteArray &Line2,
                             const QByteArray &Line3, const QByteArray &Line4)
{
    const auto line = [](const QByteArray &Left, const QByteArray &Right) {
        return PadRight(Left, HeaderLeft) + CenterText(Right, HeaderRight);
    };
    const QByteArrayList lines{
        line(ReportCompanyName, Line1),
        line("KAVO COUNTER SERVICE ( KAVO v." + VersionText + " )", Line2),
        line(("WILAYAH " + RegionName).toUpper(), Line3),
        QByteArray(HeaderLeft, '-'),
        line(QByteArray(), Line4),
    };
    return lines.join(CrLf) + LineBreaks(2);
}

QByteArray longDateText(const QDate &Date)
{
    // An invalid date has month 0, and 0 - 1 as size_t would index far outside MonthNames.
    if (!Date.isValid())
        return QByteArray();
    return QByteArray::number(Date.day()).rightJustified(2, '0') + ' ' +
           MonthNames[size_t(Date.month() - 1)] + ' ' + QByteArray::number(Date.year());
}

QByteArray BuildSignatureBlock(const QByteArray &Name, int Width, const QDate &Today)
{
    const QByteArray name = Name.trimmed().isEmpty() ? UserId : Name;
    // An odd width gives its spare column to the right part: 81 becomes 40 and 41.
    const int left = Width / 2;
    const int right = Width - left;
    // The name is cut to left - 4 because the brackets and their blanks take four columns; at
    // width 80 it keeps at most 36 characters. The qMax calls keep a tiny or negative width from
    // giving a negative count.
    return LineBreaks(2) + QByteArray(qMax(left, 0), ' ') +
           CenterText(RegionName + ", " + longDateText(Today), right) + CrLf +
           CenterText("Yang Menerima", left) + CenterText("Yang Mengirim", right) + LineBreaks(3) +
           CenterText("( ................. )", left) +
           CenterText("( " + name.left(qMax(left - 4, 0)) + " )", right);
}

QByteArray BuildSignatureBlock(const QByteArray &Name, int Width)
{
    return BuildSignatureBlock(Name, Width, clockNow().date());
}

QByteArray LineBreaks(int N)
{
    return N > 0 ? CrLf.repeated(N) : QByteArray();
}

// --- Dot-matrix pages -----------------------------------------------------------------------

bool isPageMarker(const QByteArray &Line)
{
    // Read in place: a trimmed copy of every padded report line cost an allocation each, and
    // most lines are told apart by their first character that is no blank.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char *at = Line.cbegin();
    const char *const end = Line.cend();
    while (at < end && blank(*at))
        ++at;
    // The end test comes first, since a blank or empty line leaves nothing to read at this point.
    if (at == end || *at != '#')
        return false;
    // Only blanks may follow the sign: "#\r" is a marker, while "##" and "# 1" are ordinary lines.
    return std::all_of(at + 1, end, blank);
}

bool isLq300Printer(const QByteArray &PrinterName)
{
    return PrinterName.left(13) == "EPSON LQ-300+";
}

int reportPageLines(bool Lq300)
{
    return Lq300 ? 78 : 81;
}

QByteArrayList memoLines(const QByteArrayList &Items)
{
    QByteArrayList lines;
    lines.reserve(Items.size());
    for (const QByteArray &item : Items) {
        // Most items are one line: two memchr find that, and the item itself is the line.
        const char *const begin = item.constData();
        const char *const end = begin + item.size();
        const char *cr = static_cast<const char *>(std::memchr(begin, '\r', size_t(item.size())));
        const char *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(item.size())));
        if (!cr && !lf) {
            lines.append(item);
            continue;
        }
        const char *start = begin;
        while (cr || lf) {
            // The nearer of the two breaks ends the piece. In "a\r\nb" that is the CR at 1; the LF
            // right after it is skipped as part of the same break, leaving "b" as the last piece.
            const char *at = !lf || (cr && cr < lf) ? cr : lf;
            lines.append(item.mid(start - begin, at - start));
            start = at + 1;
            if (*at == '\r' && start < end && *start == '\n')
                ++start;
            // A break is searched for again only once start has passed it, so a far-off one is not
            // looked up for every piece. At the end of the item the length is 0 and memchr gives
            // null, which ends the loop.
            if (cr && cr < start)
                cr = static_cast<const char *>(std::memchr(start, '\r', size_t(end - start)));
            if (lf && lf < start)
                lf = static_cast<const char *>(std::memchr(start, '\n', size_t(end - start)));
        }
        lines.append(item.mid(start - begin));
    }
    return lines;
}

ReportPages Paginate(const QByteArrayList &Lines, int PageLines)
{
    ReportPages pages;
    pages.lines.reserve(Lines.size() + Lines.size() / qMax(PageLines, 1) + 1);
    int count = 0;
    for (const QByteArray &line : Lines) {
        if (isPageMarker(line)) {
            // A marker counts as a page even with no lines before it, so two in a row give an
            // empty page.
            pages.lines.append("#");
            ++pages.pageCount;
            count = 0;
        } else if (count >= PageLines) {
            // A full page is closed only when another line arrives, so a report marker right after
            // a full page adds no empty one. With PageLines 2, the lines a, b, c become a, b, #,
            // c, # and two pages; count restarts at 1 because c is already on the new page.
            pages.lines.append("#");
            ++pages.pageCount;
            pages.lines.append(line);
            count = 1;
        } else {
            pages.lines.append(line);
            ++count;
        }
    }
    // A report ending with a marker has closed its last page already.
    if (count > 0) {
        pages.lines.append("#");
        ++pages.pageCount;
    }
    return pages;
}

QByteArray reportPageHeader(const QByteArray &Title)
{
    return PadRight(Title, 50) + PadLeft("HALAMAN ", 95);
}

QByteArrayList BuildPages(const ReportPages &Pages, int First, int Last,
                          const QByteArray &PageHeader, const QByteArray &PageSuffix, bool Lq300)
{
    const int first = qMax(First, 1);
    const int last = qMin(Last, Pages.pageCount);
    if (first > last)
        return {};
    const int length = reportPageLines(Lq300);
    // ESC "@", SI (condensed), the line spacing, ESC "M" (12 pitch).
    QByteArrayList out;
    // One init line, and for each page its lines plus the empty line, the foot and the feed.
    out.reserve(1 + qsizetype(last - first + 1) * (length + 3));
    out.append(QByteArray("\x1b@\x0f") + EscLineSpacing(Lq300 ? 22 : 26) + "\x1bM");
    const QByteArray feed = EscFeed(Lq300 ? 130 : 0);
    int page = 1;
    int held = 0;
    for (const QByteArray &line : Pages.lines) {
        // Pages before the first wanted one are passed over but still counted, so the number in
        // the foot is the page's place in the report, not in the printed range.
        if (!isPageMarker(line)) {
            if (page >= first) {
                out.append(line);
                ++held;
            }
            continue;
        }
        if (page >= first) {
            // An LQ-300+ page holding 3 lines gets 75 empty ones to reach 78, which puts the foot
            // at the same height on short and full pages. The foot is written on meeting a marker,
            // so the last page needs its closing one from Paginate.
            for (; held < length; ++held)
                out.append(QByteArray());
            out.append(QByteArray());
            out.append(PageHeader + QByteArray::number(page) + PageSuffix);
            out.append(feed);
        }
        held = 0;
        if (page == last)
            break;
        ++page;
    }
    return out;
}
