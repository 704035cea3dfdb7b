/*
 * Shows a report in a read-only memo and prints it by one of two paths. setReportLines keeps the
 * split lines in m_lines, the source for both memo and printing. BitBtn3Click follows the radio
 * buttons: the dot-matrix path calls Paginate, may ask for a page range, then has BuildPages fill
 * PrintLines, while the other sends m_lines to a page printer. Paginate has to come before
 * BuildPages, as it finds the printer kind and page count. The host widgets registered by
 * setReportViewerHost are shared by all viewers and decide the place and which column is hidden.
 */
#include "common/u_Laporan.h"

#include "common/pagePrinter.h"
#include "common/standardDialogs.h"
#include "common/uColors.h"
#include "common/uHeaderStrip.h"
#include "common/uReceipt.h"
#include "common/uSlipState.h"
#include "common/u_BatasCetakLap.h"
#include "vkunit/vkUtility.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// QPointers become null when their widget is destroyed, so a viewer that outlives one sees no host
// widget instead of a dangling pointer.
struct ViewerHost {
    QPointer<QWidget> window;
    QPointer<QWidget> menuColumn;
    QPointer<QWidget> above;
};

ViewerHost &viewerHost()
{
    static ViewerHost host;
    return host;
}

QFont memoFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

void setReportViewerHost(QWidget *Window, QWidget *MenuColumn, QWidget *Above)
{
    viewerHost() = {Window, MenuColumn, Above};
}

void ShowReport(int Mode, const QByteArrayList &Lines, const QByteArray &Subtitle)
{
    // If the host window is destroyed while exec runs, it takes its child viewer along. The
    // QPointer is then null and the delete at the end does nothing.
    QPointer<TF_Laporan> viewer = new TF_Laporan(viewerHost().window);
    viewer->setReportLines(Lines);
    if (Mode == 1) {
        viewer->setReportTitle(
            "[KAVO] " + OperatorName + "-PP " + Subtitle + ", " +
            clockNow().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toLatin1());
        viewer->exec();
    } else {
        // Prints without ever showing the viewer. The constructor checks Dot Matrix, so that path
        // is taken, and ReportTitle stays empty.
        viewer->BitBtn3Click();
    }
    delete viewer.data();
}

TF_Laporan::TF_Laporan(QWidget *Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Laporan"));
    setWindowTitle(QStringLiteral("Laporan"));
    setModal(true);

    cntHeader = new THeaderStrip(this);
    cntHeader->setObjectName(QStringLiteral("cntHeader"));
    QFont title(QStringLiteral("Tahoma"), 9);
    title.setBold(true);
    cntHeader->setTitleFont(title);

    auto *top = new QWidget(this);
    gPrinterOption = new QGroupBox(QStringLiteral("Printer Option"), top);
    gPrinterOption->setObjectName(QStringLiteral("gPrinterOption"));
    rbDotMatrix = new QRadioButton(QStringLiteral("Dot Matrix"), gPrinterOption);
    rbDotMatrix->setObjectName(QStringLiteral("rbDotMatrix"));
    rbTinta = new QRadioButton(QStringLiteral("Tinta"), gPrinterOption);
    rbTinta->setObjectName(QStringLiteral("rbTinta"));
    rbDotMatrix->setChecked(true);
    auto *options = new QHBoxLayout(gPrinterOption);
    options->addWidget(rbDotMatrix);
    options->addWidget(rbTinta);
    BitBtn3 = new QPushButton(QStringLiteral("&Cetak"), top);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn2 = new QPushButton(QStringLiteral("C&lose"), top);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Pprosesprint = new QLabel(QStringLiteral("Dalam Prosess ......."), top);
    Pprosesprint->setObjectName(QStringLiteral("Pprosesprint"));
    Pprosesprint->hide();
    auto *topLayout = new QHBoxLayout(top);
    topLayout->addWidget(gPrinterOption);
    topLayout->addWidget(BitBtn3);
    topLayout->addWidget(BitBtn2);
    topLayout->addWidget(Pprosesprint);
    topLayout->addStretch();

    me = new QPlainTextEdit(this);
    me->setObjectName(QStringLiteral("me"));
    me->setReadOnly(true);
    me->setLineWrapMode(QPlainTextEdit::NoWrap);
    me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me->setFont(memoFont());
    // Lets eventFilter see the memo's keys before the memo does.
    me->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cntHeader);
    layout->addWidget(top);
    layout->addWidget(me, 1);

    connect(BitBtn3, &QPushButton::clicked, this, &TF_Laporan::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_Laporan::BitBtn2Click);
    FormCreate();
}

TF_Laporan::~TF_Laporan()
{
    // Needed besides hideEvent: once this destructor is done, hiding by the base class no longer
    // reaches the override, and the column would stay hidden. After an earlier hide this call does
    // nothing.
    FormClose();
}

// Places the viewer over the host window's work area; without a host the size is left to Qt.
void TF_Laporan::FormCreate()
{
    const ViewerHost &host = viewerHost();
    if (!host.window)
        return;
    const QWidget *window = host.window;
    // Above must lie inside Window, as mapTo needs an ancestor. Without it the viewer starts at
    // the window's top.
    const int top = host.above ? host.above->mapTo(window, QPoint(0, host.above->height())).y() : 0;
    const QPoint origin = window->mapToGlobal(QPoint(0, top));
    // In a window 700 high with Above ending at 120, the height is 700 - 120 - 5 = 575. It never
    // drops below 100, however low the window.
    setGeometry(origin.x(), origin.y(), window->width(), qMax(window->height() - top - 5, 100));
}

void TF_Laporan::setReportLines(const QByteArrayList &Items)
{
    // Printing works from these lines and not from the memo's text, so both must be set together
    // here.
    m_lines = memoLines(Items);
    QStringList text;
    text.reserve(m_lines.size());
    for (const QByteArray &line : m_lines)
        text.append(QString::fromLatin1(line));
    me->setPlainText(text.join(QLatin1Char('\n')));
}

void TF_Laporan::setReportTitle(const QByteArray &Title)
{
    // Kept as bytes for the page header and for the text of a failed print; the window and strip
    // get converted copies.
    ReportTitle = Title;
    setWindowTitle(QString::fromLatin1(Title));
    cntHeader->setTitle(QStringLiteral(" Preview : ") + QString::fromLatin1(Title));
}

int TF_Laporan::printerOption() const
{
    return rbTinta->isChecked() ? Tinta : DotMatrix;
}

// The radio buttons share a parent and exclude each other, so checking one clears the other.
void TF_Laporan::setPrinterOption(PrinterOption Option)
{
    (Option == Tinta ? rbTinta : rbDotMatrix)->setChecked(true);
}

void TF_Laporan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Laporan::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    FormClose();
}

void TF_Laporan::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event comes on losing activation as well as on gaining it; the second test keeps only
    // the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TF_Laporan::FormShow()
{
    if (QWidget *column = viewerHost().menuColumn; column && column->isVisible()) {
        column->hide();
        // Noted only when the column was visible, so FormClose does not bring up one that was
        // already hidden.
        m_columnHidden = true;
    }
    // Each showing starts again with all pages, whatever range was picked before.
    RangeMode = 1;
    Pprosesprint->hide();
}

// Takes the work colour anew at each activation, so a change made meanwhile shows.
void TF_Laporan::FormActivate()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, workFormColor());
    setPalette(palette);
    setAutoFillBackground(true);
}

void TF_Laporan::FormClose()
{
    // However the viewer goes (C&lose, Escape, freed), the column it hid comes back.
    if (!m_columnHidden)
        return;
    // Cleared first, so the later call from the destructor cannot show the column a second time.
    m_columnHidden = false;
    if (QWidget *column = viewerHost().menuColumn)
        column->show();
}

bool TF_Laporan::eventFilter(QObject *watched, QEvent *event)
{
    // The memo swallows typed characters; Escape still reaches the dialog.
    if (watched == me && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow and page keys carry no text and pass on, so the memo can still be scrolled. Escape
        // does carry a text character and needs its own exception.
        if (key->key() != Qt::Key_Escape && !key->text().isEmpty())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Laporan::BitBtn2Click()
{
    // Closing hides the dialog, and hideEvent then restores the column through FormClose.
    close();
}

ReportPages TF_Laporan::Paginate()
{
    // Looked up on each call, so a change of current printer counts from the next print.
    // BuildPages and the sending step in printDotMatrix both use the flag.
    m_lq300 = isLq300Printer(CurrentPrinterName());
    // The leading colons call the free function; without them the name would mean this method.
    ReportPages pages = ::Paginate(m_lines, reportPageLines(m_lq300));
    PageCount = pages.pageCount;
    return pages;
}

// PageHeader and PageSuffix must be set before the call, as they go into the lines it builds.
void TF_Laporan::BuildPages(const ReportPages &Pages, int First, int Last)
{
    PrintLines = ::BuildPages(Pages, First, Last, PageHeader, PageSuffix, m_lq300);
}

void TF_Laporan::BitBtn3Click()
{
    Pprosesprint->show();
    if (printerOption() == Tinta)
        printTinta();
    else
        printDotMatrix();
    // Both paths leave early by plain returns, so the label is hidden here for cancelled and
    // failed prints too.
    Pprosesprint->hide();
}

void TF_Laporan::printDotMatrix()
{
    const ReportPages pages = Paginate();
    // Emptied before the first return, so a cancelled or empty print leaves no lines of an earlier
    // one.
    PrintLines.clear();
    // A report without lines prints nothing.
    if (PageCount == 0)
        return;
    // Three pages give "/3".
    PageSuffix = "/" + QByteArray::number(PageCount);
    PageHeader = reportPageHeader(ReportTitle);
    if (PageCount < 2) {
        BuildPages(pages, 1, PageCount);
    } else {
        TF_BatasCetakLap range(this);
        range.rbDefault->setText(QString::number(PageCount) + QStringLiteral(" Halaman"));
        QPalette palette = range.palette();
        palette.setColor(QPalette::Window, workFormColor());
        range.setPalette(palette);
        // Reset before the dialog, so closing it without confirming counts as a cancel and not as
        // the last print's yes.
        PrintConfirmed = 0;
        range.exec();
        if (PrintConfirmed != 1)
            return;
        // The dialog was given this viewer, and the choice is read back from the viewer's own
        // fields.
        if (RangeMode == 2)
            BuildPages(pages, FromPage, ToPage);
        else
            BuildPages(pages, 1, PageCount);
    }
    // A range that yields no lines sends nothing to the printer.
    if (PrintLines.isEmpty())
        return;
    // The LQ-300+ pages end with their own feed line; a spooler page break would fall inside them.
    const PrintResult result =
        m_lq300 ? PrintRawLinesContinuous(PrintLines) : PrintRawLines(PrintLines);
    if (!result.ok)
        reportPrintFailure(result.error, "Report \"" + ReportTitle + "\"");
}

void TF_Laporan::printTinta()
{
    QByteArray error;
    // On failure the pointer is null and error holds the reason to report. Otherwise the printer
    // is freed on every return.
    std::unique_ptr<PagePrinter> printer = defaultPagePrinter(error);
    if (!printer) {
        reportPrintFailure(error, "Report \"" + ReportTitle + "\"");
        return;
    }
    // Set before the dialog, so landscape is already in place when it opens.
    printer->device()->setPageOrientation(QPageLayout::Landscape);
    if (!runPrintDialog(printer.get(), this))
        return;
    // Passes the whole report; PrintLines and the page range belong to the dot-matrix path.
    const PrintResult result = PrintLinesGdi(*printer, m_lines, 0, 8);
    if (!result.ok)
        reportPrintFailure(result.error, "Report \"" + ReportTitle + "\"");
}
