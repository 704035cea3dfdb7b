// The text-report viewer and the report layout: pages and page lines for both printer layouts,
// the page-range dialog, the shared header and signature block as literal text, the printed
// job at a file printer (no form feed inside a page), the page printer path read back from a
// PDF, printer failures, and the main window's menu column hidden only while the viewer shows.

#include "common/reportLayout.h"
#include "common/uReceipt.h"
#include "common/uSharedState.h"
#include "common/u_BatasCetakLap.h"
#include "common/u_Laporan.h"
#include "platform/registry.h"
#include "platform/uProgramClock.h"

#include "cupsFixture.h"
#include "scriptedDialogs.h"
#include "testHome.h"
#include "testPdf.h"
#include "testSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// Expected texts are worked out from this moment: "15 Maret 2024" in the signature block,
// "15/03/2024 10:20:30" in the viewer title and the log folder 202403. Changing it means changing
// them as well.
const QDateTime Now(QDate(2024, 3, 15), QTime(10, 20, 30));
// Storing this model in the registry switches a job to the 78-line layout with spacing 22 and feed
// 130. With no model stored, a page holds 81 lines with spacing 26 and feed 0.
const QByteArray Lq300Model = "EPSON LQ-300+ ESC/P 2";

QByteArray blanks(int Count)
{
    return QByteArray(Count, ' ');
}

// "BARIS 001" to "BARIS <To>".
QByteArrayList numbered(int From, int To)
{
    // Both ends are included. Padding to three digits gives the lines one width, so none is the
    // beginning of another and a search for "BARIS 082" cannot hit a different line.
    QByteArrayList lines;
    for (int i = From; i <= To; ++i)
        lines << "BARIS " + QByteArray::number(i).rightJustified(3, '0');
    return lines;
}

QByteArray readFile(const QString &Path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so tests that
    // expect no output ask QFile::exists instead.
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs Act once on the first modal window of type T that comes up while the returned timer
// lives (it polls, so it also finds a window that a modal window opened).
template <class T> std::unique_ptr<QTimer> whenModal(std::function<void(T *)> Act)
{
    auto timer = std::make_unique<QTimer>();
    // The lambda needs a plain pointer because ownership moves to the caller. The timer is also
    // the context of the connection, so destroying it ends the polling.
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, Act] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopping comes before Act because Act may click a button that opens another modal
            // window. Its event loop would let the timer fire again and run Act a second time.
            t->stop();
            Act(window);
        }
    });
    // The timer fires inside the event loop of the modal window, so it must be started before the
    // call that blocks, and the caller must keep the returned pointer until that call is back.
    t->start(10);
    return timer;
}

// The cashier's answer to the range dialog: every page (From null), or From to To.
std::unique_ptr<QTimer> answerRange(bool *Shown, const QString &From = QString(),
                                    const QString &To = QString())
{
    // The two texts are copied into the lambda, but Shown is a bare pointer: the flag has to live
    // as long as the timer.
    return whenModal<TF_BatasCetakLap>([Shown, From, To](TF_BatasCetakLap *dialog) {
        *Shown = true;
        // The test is for null, not for empty: an empty but non-null From would still choose the
        // custom range and type nothing into it.
        if (!From.isNull()) {
            dialog->rbCustom->setChecked(true);
            dialog->edFrom->setText(From);
            dialog->edTo->setText(To);
        }
        dialog->buCetak->click();
    });
}

// A printed page of BuildPages' result: from behind the previous feed line to its own.
struct PrintedPage {
    QByteArrayList body; // the lines before the fill
    int length = 0;      // every line of the page, fill, empty line, page line and feed
    QByteArray pageLine;
    QByteArray feed;
};

// Element 0 is the init line, so the walk starts at 1. Every feed line needs a page line and an
// empty line before it, or takeLast and removeLast would run on an empty list. Lines behind the
// last feed are not returned; pages() catches them through the total size.
QList<PrintedPage> printedPages(const QByteArrayList &Lines, const QByteArray &Feed)
{
    QList<PrintedPage> pages;
    PrintedPage page;
    for (int i = 1; i < Lines.size(); ++i) {
        // Counted before the feed test so that the feed line itself is included: a full 81-line
        // page gives 81 + 3 = 84.
        ++page.length;
        if (Lines[i] != Feed) {
            page.body << Lines[i];
            continue;
        }
        page.feed = Lines[i];
        // At the feed, the last line collected is the page line, and it has to be taken off before
        // the empty line and the fill can be removed.
        page.pageLine = page.body.takeLast();
        page.body.removeLast(); // the empty line before the page line
        // Fill lines are empty, so they are stripped from the end. Empty report lines at the end
        // of a page would vanish too, which is why the page data ends its pages with text.
        while (!page.body.isEmpty() && page.body.last().isEmpty())
            page.body.removeLast();
        pages << page;
        // A fresh record resets the body and the length; otherwise the next page would go on
        // counting from this one.
        page = PrintedPage();
    }
    return pages;
}

} // namespace

// QtTest runs initTestCase once, then calls each test slot for every row that its _data slot adds,
// with init before each row. The rows share one temporary folder and the program's global state,
// so whatever a row changes must be put back in init.
class TestReportViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pages_data();
    void pages();
    void memoLinesSplitItems();
    void reportHeader();
    void signatureBlock_data();
    void signatureBlock();
    void rangeDialog_data();
    void rangeDialog();
    void dotMatrixJob_data();
    void dotMatrixJob();
    void inkPrinter_data();
    void inkPrinter();
    void printFailure_data();
    void printFailure();
    void viewerHidesMenuColumn_data();
    void viewerHidesMenuColumn();

private:
    QString path(const QString &Name) const { return m_dir.filePath(Name); }
    QByteArray programLog() const;

    QTemporaryDir m_dir;
    // Constructed only so that no page printer reaches the machine's CUPS.
    std::unique_ptr<testsupport::CupsServer> m_cups;
    // Raised before each use so that every job gets a new file name. The checks that no file was
    // written depend on it, since an earlier row's output would otherwise be found.
    int m_files = 0;
};

void TestReportViewer::initTestCase()
{
    // A failed check in this function makes QtTest skip all the tests, so none of them runs
    // without the private home or the page-printing module.
    QVERIFY(testsupport::usePrivateHome(m_dir, "home"));
    QVERIFY2(testsupport::usePagePrintingModule(), "the page-printing module is not built");
    m_cups = std::make_unique<testsupport::CupsServer>();
}

void TestReportViewer::init()
{
    // The "no default printer" rows set no destination and count on both variables being unset;
    // other rows set LPDEST and leave it behind.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    // The reset comes first so that the user and region set below, which the signature block
    // prints, are not lost to it.
    ResetSharedState();
    UserId = "KASIR01";
    RegionName = "KOTA BANDUNG";
    // Removes the model that the LQ-300+ row stores. Without this, the rows behind it would be
    // laid out with 78 lines instead of 81.
    deleteRegistryKey(PrinterModelKey);
    SetProgramClockForTest(Now);
    // The host widgets live on the stack of viewerHidesMenuColumn, so their pointers must be
    // dropped before another row opens a viewer.
    setReportViewerHost(nullptr, nullptr, nullptr);
    // Replies left unused by a failed row would otherwise answer the next row's messages and
    // dialogs, and the counts of shown ones would be off.
    MessageScript::clear();
    DialogScript::clear();
}

QByteArray TestReportViewer::programLog() const
{
    QByteArray all;
    // The folder is named after the year and month of the test clock. This class does not empty it
    // between rows, so the result can hold entries of earlier rows too.
    QDir folder(m_dir.filePath("home/logging/202403"));
    for (const QString &name : folder.entryList({"*.log"}, QDir::Files))
        all += readFile(folder.filePath(name));
    return all;
}

void TestReportViewer::pages_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("lq300");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("pageCount");
    // An empty list here means that BuildPages must return nothing at all.
    QTest::addColumn<QList<int>>("held");           // lines on each printed page
    QTest::addColumn<QByteArrayList>("firstLines"); // first line of each printed page
    QTest::addColumn<QByteArrayList>("pageLines");  // page number and suffix of each

    QTest::newRow("100 lines, other printer")
        << numbered(1, 100) << false << 1 << 2 << 2 << QList<int>{81, 19}
        << QByteArrayList{"BARIS 001", "BARIS 082"} << QByteArrayList{"1/2", "2/2"};
    QTest::newRow("100 lines, LQ-300+")
        << numbered(1, 100) << true << 1 << 2 << 2 << QList<int>{78, 22}
        << QByteArrayList{"BARIS 001", "BARIS 079"} << QByteArrayList{"1/2", "2/2"};
    // A report that just fills its page must not open an empty second one.
    QTest::newRow("exactly one page") << numbered(1, 81) << false << 1 << 1 << 1 << QList<int>{81}
                                      << QByteArrayList{"BARIS 001"} << QByteArrayList{"1/1"};
    // 200 lines make 81 + 81 + 38. The end 9 is cut to page 3, and the suffix still names the
    // total, not the number of pages printed.
    QTest::newRow("pages 2 to 9 of 3")
        << numbered(1, 200) << false << 2 << 9 << 3 << QList<int>{81, 38}
        << QByteArrayList{"BARIS 082", "BARIS 163"} << QByteArrayList{"2/3", "3/3"};
    // Two full pages are skipped, so the first line printed is 2 * 81 + 1 = 163.
    QTest::newRow("page 3 alone") << numbered(1, 200) << false << 3 << 3 << 3 << QList<int>{38}
                                  << QByteArrayList{"BARIS 163"} << QByteArrayList{"3/3"};
    QTest::newRow("a marker at exactly a full page")
        << numbered(1, 81) + QByteArrayList{" # "} + numbered(82, 86) << false << 1 << 2 << 2
        << QList<int>{81, 5} << QByteArrayList{"BARIS 001", "BARIS 082"}
        << QByteArrayList{"1/2", "2/2"};
    QTest::newRow("a trailing marker adds no page")
        << numbered(1, 10) + QByteArrayList{"#"} << false << 1 << 1 << 1 << QList<int>{10}
        << QByteArrayList{"BARIS 001"} << QByteArrayList{"1/1"};
    // The line right behind the marker that ends the page before is printed.
    QTest::newRow("range behind a marker")
        << numbered(1, 10) + QByteArrayList{"#"} + numbered(11, 20) << false << 2 << 2 << 2
        << QList<int>{10} << QByteArrayList{"BARIS 011"} << QByteArrayList{"2/2"};
    // An empty report has 0 pages, so even a request for page 1 gives no output.
    QTest::newRow("no lines, no page") << QByteArrayList{} << false << 1 << 1 << 0 << QList<int>{}
                                       << QByteArrayList{} << QByteArrayList{};
    // 100 lines make two pages, and a start at page 3 is not moved back to the last page: nothing
    // is printed.
    QTest::newRow("a range beyond the last page")
        << numbered(1, 100) << false << 3 << 9 << 2 << QList<int>{} << QByteArrayList{}
        << QByteArrayList{};
}

void TestReportViewer::pages()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, lq300);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, pageCount);
    QFETCH(QList<int>, held);
    QFETCH(QByteArrayList, firstLines);
    QFETCH(QByteArrayList, pageLines);

    const ReportPages pages = Paginate(lines, lq300 ? 78 : 81);
    QCOMPARE(pages.pageCount, pageCount);
    // This counts list elements equal to "#", not characters. One is needed per page, also where
    // the input had no marker or wrote it as " # ".
    QCOMPARE(pages.lines.count("#"), pageCount);

    const QByteArray header = reportPageHeader("JUDUL");
    const QByteArrayList out =
        BuildPages(pages, first, last, header, "/" + QByteArray::number(pageCount), lq300);
    // With no page to print, even the init line must be left out.
    if (held.isEmpty()) {
        QVERIFY(out.isEmpty());
        return;
    }
    // ESC "@", SI, ESC "3" and the spacing, ESC "M".
    QCOMPARE(out.first(), QByteArray("\x1b@\x0f\x1b\x33") + char(lq300 ? 22 : 26) + "\x1bM");
    // The value is appended as a char because a 0 inside a literal would end the string there and
    // be lost.
    const QByteArray feed = QByteArray("\x1bJ") + char(lq300 ? 130 : 0);
    const QList<PrintedPage> printed = printedPages(out, feed);
    QCOMPARE(printed.size(), held.size());
    for (int i = 0; i < printed.size(); ++i) {
        QCOMPARE(printed[i].body.size(), held[i]);
        QCOMPARE(printed[i].body.first(), firstLines[i]);
        // The page filled to its length, one empty line, the page line, the feed line.
        QCOMPARE(printed[i].length, (lq300 ? 78 : 81) + 3);
        QCOMPARE(printed[i].pageLine, header + pageLines[i]);
    }
    // One init line plus 84 lines a page, or 81 for the LQ-300+: two pages give 169 or 163. This
    // also proves that nothing follows the last feed line.
    QCOMPARE(out.size(), 1 + printed.size() * ((lq300 ? 78 : 81) + 3));
}

void TestReportViewer::memoLinesSplitItems()
{
    // Each line end splits, so an item yields one line more than it has line ends: "C" with two CR
    // LF pairs gives "C" and two empty lines. An empty item still yields one empty line.
    QCOMPARE(memoLines({"A\r\nB", "C\r\n\r\n", "D\nE\rF", ""}),
             (QByteArrayList{"A", "B", "C", "", "", "D", "E", "F", ""}));
    // LF CR is two line ends; a CR at the start or the end still ends a line.
    QCOMPARE(memoLines({"G\n\rH", "\rI\r", "J\r\r\nK"}),
             (QByteArrayList{"G", "", "H", "", "I", "", "J", "", "K"}));
    // No items give no lines, unlike a list that holds one empty item.
    QCOMPARE(memoLines({}), QByteArrayList());
}

void TestReportViewer::reportHeader()
{
    ReportCompanyName = "PT KAVO NUSANTARA";
    VersionText = "1.2.3";
    RegionName = "Kota Bandung";
    // Each text line is a left part of 60 columns and a centred part of 98. An odd remainder goes
    // to the left: the 23-character title leaves 75 blanks, 38 before and 37 behind. The region is
    // printed in capitals although it is set in mixed case.
    const QByteArray expected = "PT KAVO NUSANTARA" + blanks(43) + blanks(98) + "\r\n" +
                                "KAVO COUNTER SERVICE ( KAVO v.1.2.3 )" + blanks(23) + blanks(38) +
                                "DAFTAR PELUNASAN HARIAN" + blanks(37) + "\r\n" +
                                "WILAYAH KOTA BANDUNG" + blanks(40) + blanks(49) + "X" +
                                blanks(48) + "\r\n" + QByteArray(60, '-') + "\r\n" + blanks(60) +
                                blanks(47) + "BAWAH" + blanks(46) + "\r\n\r\n";
    QCOMPARE(BuildReportHeader("", "DAFTAR PELUNASAN HARIAN", "X", "BAWAH"), expected);
    // A left part longer than its column is cut.
    ReportCompanyName = QByteArray(70, 'N');
    QVERIFY(
        BuildReportHeader("", "", "", "").startsWith(QByteArray(60, 'N') + blanks(98) + "\r\n"));
}

void TestReportViewer::signatureBlock_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");

    // A name of blanks alone falls back to the UserId set in init. Width 138 gives two columns of
    // 69; the 27-character place and date leaves 42 blanks, 21 on each side.
    QTest::newRow("daily list, blank name is the cashier's")
        << QByteArray("  ") << 138
        << "\r\n\r\n" + blanks(69) + blanks(21) + "KOTA BANDUNG, 15 Maret 2024" + blanks(21) +
               "\r\n" + blanks(28) + "Yang Menerima" + blanks(28) + blanks(28) + "Yang Mengirim" +
               blanks(28) + "\r\n\r\n\r\n" + blanks(24) + "( ................. )" + blanks(24) +
               blanks(29) + "( KASIR01 )" + blanks(29);
    // Width 67: 33 and 34 columns; the name is cut to 33 - 4 characters.
    QTest::newRow("recap, long name cut")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") << 67
        << "\r\n\r\n" + blanks(33) + blanks(4) + "KOTA BANDUNG, 15 Maret 2024" + blanks(3) +
               "\r\n" + blanks(10) + "Yang Menerima" + blanks(10) + blanks(11) + "Yang Mengirim" +
               blanks(10) + "\r\n\r\n\r\n" + blanks(6) + "( ................. )" + blanks(6) +
               blanks(1) + "( ABCDEFGHIJKLMNOPQRSTUVWXYZ012 )";
}

void TestReportViewer::signatureBlock()
{
    QFETCH(QByteArray, name);
    QFETCH(int, width);
    QFETCH(QByteArray, expected);
    QCOMPARE(BuildSignatureBlock(name, width), expected);
    QCOMPARE(LineBreaks(3), QByteArray("\r\n\r\n\r\n"));
}

void TestReportViewer::rangeDialog_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("rangeMode");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");

    // The default choice gives mode 1 and leaves both page numbers at 0, so 0 stands for "no
    // range" here.
    QTest::newRow("default, every page") << false << ""
                                         << "" << true << 1 << 0 << 0;
    // An empty end means the last page, which is 3 in this test.
    QTest::newRow("from 2, no end") << true << "2"
                                    << "" << true << 2 << 2 << 3;
    // An end beyond the last page is lowered to it, whereas a start beyond it is refused further
    // down.
    QTest::newRow("2 to 9 of 3") << true << "2"
                                 << "9" << true << 2 << 2 << 3;
    // Blanks around a number are ignored, and a range of one page is valid.
    QTest::newRow("3 to 3") << true << " 3 "
                            << "3" << true << 2 << 3 << 3;
    // Pages count from 1, so 0 is refused. Every refused row expects mode 1 and pages 0, so no
    // half-checked number may reach the viewer.
    QTest::newRow("from 0") << true << "0"
                            << "" << false << 1 << 0 << 0;
    QTest::newRow("from 4 of 3") << true << "4"
                                 << "" << false << 1 << 0 << 0;
    QTest::newRow("3 to 2") << true << "3"
                            << "2" << false << 1 << 0 << 0;
    QTest::newRow("from x") << true << "x"
                            << "" << false << 1 << 0 << 0;
    QTest::newRow("to x") << true << "1"
                          << "x" << false << 1 << 0 << 0;
    // An empty start is refused although an empty end is accepted.
    QTest::newRow("from empty") << true << ""
                                << "2" << false << 1 << 0 << 0;
}

void TestReportViewer::rangeDialog()
{
    QFETCH(bool, custom);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, accepted);
    QFETCH(int, rangeMode);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);

    TF_Laporan viewer;
    // Set by hand because no report is loaded; the dialog checks the typed range against it.
    viewer.PageCount = 3;
    TF_BatasCetakLap dialog(&viewer);
    dialog.show();
    QVERIFY(dialog.rbDefault->isChecked());
    QVERIFY(dialog.edFrom->text().isEmpty() && dialog.edTo->text().isEmpty());
    if (custom) {
        // A click into the field must choose the custom range by itself, without a click on the
        // radio button.
        QTest::mouseClick(dialog.edFrom, Qt::LeftButton);
        QVERIFY(dialog.rbCustom->isChecked());
        dialog.edFrom->setText(from);
        dialog.edTo->setText(to);
    }
    // The error message comes up inside the click below, so its answer has to be queued first.
    if (!accepted)
        MessageScript::queue(QMessageBox::Ok);
    dialog.buCetak->click();

    // After a refused range the dialog stays open so that the entry can be corrected.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(viewer.RangeMode, rangeMode);
    QCOMPARE(viewer.FromPage, fromPage);
    QCOMPARE(viewer.ToPage, toPage);
    if (accepted) {
        QVERIFY(MessageScript::shown().isEmpty());
        QCOMPARE(viewer.PrintConfirmed, 1);
    } else {
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().code, QByteArray("F16:I_TR"));
        QCOMPARE(MessageScript::last().number, 9);
        QVERIFY(MessageScript::last().text.contains(InvalidPageRangeText));
        // Cancelling closes the dialog and must leave the print unconfirmed.
        dialog.buBatal->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(viewer.PrintConfirmed, 0);
    }
}

void TestReportViewer::dotMatrixJob_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QString>("from"); // the range typed; null: no dialog; empty: every page
    QTest::addColumn<QString>("to");
    QTest::addColumn<QByteArrayList>("pageLines");

    // A default QString is null, which the test tells apart from the "" of the rows that do expect
    // a dialog.
    const QString noDialog;
    QTest::newRow("one page, no dialog")
        << numbered(1, 30) << QByteArray() << noDialog << QString() << QByteArrayList{"1/1"};
    // 200 lines make three pages in both layouts, 81 + 81 + 38 here and 78 + 78 + 44 for the
    // LQ-300+, so both rows expect the same page lines.
    QTest::newRow("three pages, other printer") << numbered(1, 200) << QByteArray() << ""
                                                << QString() << QByteArrayList{"1/3", "2/3", "3/3"};
    QTest::newRow("three pages, LQ-300+")
        << numbered(1, 200) << Lq300Model << "" << QString() << QByteArrayList{"1/3", "2/3", "3/3"};
    QTest::newRow("pages 2 to 9 of 3") << numbered(1, 200) << QByteArray() << "2"
                                       << "9" << QByteArrayList{"2/3", "3/3"};
    QTest::newRow("no lines print nothing")
        << QByteArrayList{} << QByteArray() << noDialog << QString() << QByteArrayList{};
}

void TestReportViewer::dotMatrixJob()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, model);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QByteArrayList, pageLines);
    const bool lq300 = !model.isEmpty();
    if (lq300)
        QVERIFY(writeRegistryValue(PrinterModelKey, PrinterModelValue, model));
    const QString out = path(QString("report-%1.prn").arg(++m_files));
    qputenv("LPDEST", "file:" + QFile::encodeName(out));
    // A dialog where none belongs is answered too, so that the case fails instead of hanging.
    bool rangeShown = false;
    const auto range =
        from.isEmpty() ? answerRange(&rangeShown) : answerRange(&rangeShown, from, to);

    // Mode 2 prints at once, with an empty title.
    ShowReport(2, lines, "01");
    // The range is asked for just when the report has more than one page.
    QCOMPARE(rangeShown, !from.isNull());
    QVERIFY(MessageScript::shown().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    if (pageLines.isEmpty()) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    const QByteArray job = readFile(out);
    // The empty title leaves its place blank, so 137 blanks stand before the page number.
    const QByteArray pageHeader = blanks(50) + blanks(87) + "HALAMAN ";
    QCOMPARE(job.count(pageHeader), pageLines.size());
    for (const QByteArray &pageLine : pageLines)
        QVERIFY2(job.contains(pageHeader + pageLine + "\n\r"), pageLine.constData());
    // The first page printed starts right behind the init line.
    const int init = int(job.indexOf(QByteArray("\x1b@\x0f\x1b\x33") + char(lq300 ? 22 : 26)));
    QVERIFY(init >= 0);
    const QByteArray firstLine = pageLines.first() == "2/3" ? "BARIS 082" : "BARIS 001";
    QVERIFY(job.indexOf(firstLine + "\n\r") > init);
    // No report line may stand before the expected first one, so nothing of a skipped page has
    // slipped into the job.
    QVERIFY(job.indexOf("BARIS") >= job.indexOf(firstLine));

    if (lq300) {
        // Its feed lines separate the pages; no form feed of the job's own.
        QCOMPARE(job.count('\f'), 0);
        // 0x82 is 130, the feed value that pages() expects for this printer; there must be one
        // feed for each printed page.
        QCOMPARE(job.count("\x1bJ\x82"), pageLines.size());
    } else {
        // The spooler page ends exactly with each page line.
        const QList<QByteArray> sheets = job.split('\f');
        // A form feed behind every page splits the job into one piece more than there are pages.
        QCOMPARE(sheets.size(), pageLines.size() + 1);
        for (int i = 0; i < pageLines.size(); ++i) {
            const qsizetype at = sheets[i].indexOf(pageHeader + pageLines[i]);
            QVERIFY2(at >= 0, pageLines[i].constData());
            // Nothing of the next page may follow the page line on the same sheet.
            QVERIFY(!sheets[i].mid(at).contains("BARIS"));
        }
        // The feed line comes behind the form feed, so the last page's feed is found in the piece
        // after it.
        QVERIFY(sheets.last().contains(QByteArray("\x1bJ") + char(0)));
    }
}

void TestReportViewer::inkPrinter_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("printed") << true;
    QTest::newRow("printer dialog cancelled") << false;
}

void TestReportViewer::inkPrinter()
{
    QFETCH(bool, confirmed);
    const QString out = path(QString("report-%1.pdf").arg(++m_files));
    qputenv("LPDEST", "pdf:" + QFile::encodeName(out));
    QByteArrayList lines = numbered(1, 90);
    // Looks like markup but must reach the paper as typed, brackets, tags and run of blanks
    // included.
    lines.prepend("LAPORAN <b>[TEBAL]</b>    AKHIR");
    lines << "#";
    // Queued before the click because the printer dialog opens inside it.
    DialogScript::queue(confirmed ? QMessageBox::Ok : QMessageBox::Cancel);

    TF_Laporan viewer;
    viewer.setReportLines(lines);
    viewer.setPrinterOption(TF_Laporan::Tinta);
    viewer.BitBtn3Click();

    QCOMPARE(DialogScript::shown().size(), 1);
    QCOMPARE(DialogScript::last().kind, DialogKind::Print);
    QVERIFY(MessageScript::shown().isEmpty());
    // Cancelling is not an error: no file is written and, as checked above, no message appears.
    if (!confirmed) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    const testsupport::PdfText pdf = testsupport::readPdf(out);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // The memo's lines unchanged, markers and tags included, over more than one page.
    const QByteArray missing = testsupport::missingLine(lines, pdf.text);
    QVERIFY2(missing.isEmpty(), qPrintable("not in the PDF: [" + missing + "]\n" + pdf.text));
    QVERIFY(testsupport::pdfInfoField(pdf.info, "Pages").toInt() > 1);
    const QList<QByteArray> size = testsupport::pdfInfoField(pdf.info, "Page size").split(' ');
    // The field reads like "842 x 595 pts", so parts 0 and 2 are width and height. A width above
    // the height means landscape.
    QVERIFY2(size.size() >= 3 && size[0].toDouble() > size[2].toDouble(), pdf.info.constData());
}

void TestReportViewer::printFailure_data()
{
    QTest::addColumn<bool>("ink");
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<QByteArray>("error");

    // The folder "missing" is never created, so neither destination can be written.
    const QByteArray missingFile = "file:" + QFile::encodeName(path("missing/report.prn"));
    const QByteArray missingPdf = "pdf:" + QFile::encodeName(path("missing/report.pdf"));
    QTest::newRow("dot matrix, printer not there")
        << false << missingFile << "The printer \"" + missingFile + "\" is not available.";
    QTest::newRow("dot matrix, no default printer")
        << false << QByteArray() << QByteArray("No default printer found.");
    QTest::newRow("ink, PDF in a missing folder")
        << true << missingPdf << QByteArray("Error printing the document");
    QTest::newRow("ink, no default printer")
        << true << QByteArray() << QByteArray("No default printer found.");
}

void TestReportViewer::printFailure()
{
    QFETCH(bool, ink);
    QFETCH(QByteArray, destination);
    QFETCH(QByteArray, error);
    if (!destination.isEmpty())
        qputenv("LPDEST", destination);
    // With no default printer the job fails before the printer dialog, so an answer is queued just
    // for the row that gets that far.
    if (ink && !destination.isEmpty())
        DialogScript::queue(QMessageBox::Ok);
    MessageScript::queue(QMessageBox::Ok);

    TF_Laporan viewer;
    viewer.setReportTitle("LAPORAN UJI");
    viewer.setReportLines(numbered(1, 5));
    viewer.setPrinterOption(ink ? TF_Laporan::Tinta : TF_Laporan::DotMatrix);
    viewer.BitBtn3Click();

    QCOMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(MessageScript::last().code, QByteArray("U02:W-TR"));
    QVERIFY2(MessageScript::last().text.contains(error), MessageScript::last().text.constData());
    // The log entry must carry the report title and the same reason that the message showed.
    QVERIFY2(programLog().contains("[Print] Report \"LAPORAN UJI\" not printed: " + error),
             programLog().constData());
}

void TestReportViewer::viewerHidesMenuColumn_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("C&lose") << false;
    QTest::newRow("Escape") << true;
}

void TestReportViewer::viewerHidesMenuColumn()
{
    QFETCH(bool, escape);
    OperatorName = "KAVO";
    QWidget window;
    window.resize(1000, 700);
    auto *column = new QWidget(&window);
    column->setGeometry(0, 0, 200, 700);
    auto *above = new QWidget(&window);
    // The lower edge of this widget, 156, is where the viewer has to begin.
    above->setGeometry(200, 0, 800, 156);
    window.show();
    setReportViewerHost(&window, column, above);

    // The starting values are the failing ones: if the viewer never comes up, columnHidden stays
    // false and typedIn stays true, and the checks below fail.
    bool columnHidden = false;
    QByteArray title;
    QString memo;
    QRect placed;
    bool typedIn = true;
    // Everything is read while the viewer is up, because ShowReport returns after it has closed.
    // The locals are captured by reference and outlive the timer.
    const auto viewer = whenModal<TF_Laporan>([&, escape](TF_Laporan *viewer) {
        columnHidden = !column->isVisible();
        title = viewer->ReportTitle;
        memo = viewer->me->toPlainText();
        placed = viewer->geometry();
        // The memo must be read-only: typed letters may not change its text.
        QTest::keyClicks(viewer->me, "abc");
        typedIn = viewer->me->toPlainText() != memo;
        // Escape is sent to the memo, not to the viewer, so it must also close the viewer while
        // the text has the focus.
        if (escape)
            QTest::keyClick(viewer->me, Qt::Key_Escape);
        else
            viewer->BitBtn2->click();
    });
    // Mode 1 opens the viewer and blocks until it closes, so the timer above must already be
    // running.
    ShowReport(1, {"BARIS SATU\r\nBARIS DUA"}, "01");

    QVERIFY(columnHidden);
    QVERIFY(column->isVisible());
    QCOMPARE(title, QByteArray("[KAVO] KAVO-PP 01, 15/03/2024 10:20:30"));
    QCOMPARE(memo, QStringLiteral("BARIS SATU\nBARIS DUA"));
    QVERIFY(!typedIn);
    const QPoint origin = window.mapToGlobal(QPoint(0, 156));
    // The viewer takes the full width of 1000, the hidden column's 200 included, and a height of
    // 700 - 156 - 5 = 539. The position is in screen coordinates because the viewer is a window of
    // its own.
    QCOMPARE(placed, QRect(origin.x(), origin.y(), 1000, 700 - 156 - 5));
    QVERIFY(!QApplication::activeModalWidget());
}

// Builds a QApplication and runs the slots of the class. The moc file must be included below
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestReportViewer)
#include "tst_reportviewer.moc"
