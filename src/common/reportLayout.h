// The layout shared by the text reports: the common header and signature block, and the
// dot-matrix pages (a page line at the foot of each page, page markers "#"). Pure functions of
// their arguments and the login state; the viewer (u_Laporan.h) prints what they give.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>

// --- Header and signature block -------------------------------------------------------------

// Five lines of a 60-column left part (ReportCompanyName, the program line, "WILAYAH " +
// RegionName, a rule, blanks) each followed by its argument centred in 98 columns (the rule has
// none); joined by CR LF, two CR LF after the last.
QByteArray BuildReportHeader(const QByteArray &Line1, const QByteArray &Line2,
                             const QByteArray &Line3, const QByteArray &Line4);

// The two signature columns (Width div 2 and the rest): the place and Today's date over the
// right one, "Yang Menerima" and "Yang Mengirim", and the two names in brackets. A blank Name
// is UserId's.
QByteArray BuildSignatureBlock(const QByteArray &Name, int Width, const QDate &Today);
QByteArray BuildSignatureBlock(const QByteArray &Name, int Width);

// N times CR LF.
QByteArray LineBreaks(int N);

// Date as "dd mmmm yyyy" with the program's own month names ("15 Maret 2024").
QByteArray longDateText(const QDate &Date);

// --- Dot-matrix pages -----------------------------------------------------------------------

// A line that is "#" after trimming ends a page.
bool isPageMarker(const QByteArray &Line);

// True for a printer name that begins with "EPSON LQ-300+": 78 lines a page, its own spacing
// and feed.
bool isLq300Printer(const QByteArray &PrinterName);
int reportPageLines(bool Lq300);

// The report items as the memo's lines: each item split at CR LF (or a lone CR or LF) into the
// pieces between, every piece one line, so an item ending with CR LF ends with an empty line.
QByteArrayList memoLines(const QByteArrayList &Items);

// Lines with a "#" closing each page of at most PageLines lines; a marker line of the report
// ends its page early. The last page is closed unless a marker already closed it, and no lines
// give no page.
struct ReportPages {
    QByteArrayList lines;
    int pageCount = 0;
};
ReportPages Paginate(const QByteArrayList &Lines, int PageLines);

// "%-50.50s%95.95s" of the title and "HALAMAN ": the page line before the page number.
QByteArray reportPageHeader(const QByteArray &Title);

// The raw lines of pages First to Last (counted from 1, kept within 1..pageCount): the init
// line, then each page filled to its length with empty lines, one more empty line, PageHeader +
// page number + PageSuffix, and the feed line. Empty when the range holds no page.
QByteArrayList BuildPages(const ReportPages &Pages, int First, int Last,
                          const QByteArray &PageHeader, const QByteArray &PageSuffix, bool Lq300);
