/*
 * Drives TRAWPrinter through whole print jobs and compares the bytes that come out, mostly against
 * streams written out by hand. Most jobs go to a "file:" destination, where the finished job can
 * be read back from disk; the cups cases send to a raw queue on a private CUPS server and read
 * what arrives at a fake network printer. A job follows one path: settings while closed, BeginDoc,
 * writes, then EndDoc or AbortDoc. The cases share one temporary folder, one server and the
 * process environment, so file names are kept apart, two variables are cleared before each case,
 * and the order of the slots matters.
 */
#include "common/RAWPrinter.h"
#include "platform/cupsSpooler.h"

#include "cupsFixture.h"
#include "testHome.h"
#include "testLogs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Test data columns store their values as QVariant, so the printer's own types must be known to
// the meta-type system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(TRAWPrinterCommand)
Q_DECLARE_METATYPE(TRAWPrinterFontName)
Q_DECLARE_METATYPE(TRAWPrinterFontPitch)
Q_DECLARE_METATYPE(TRAWPrinterFontStyle)

namespace
{

// Printer bytes written readably: "<ESC>x0<SI>" and so on.
QByteArray bytes(const char *Readable)
{
    // The text is read as a C string and ends at its first zero byte, so a zero cannot be written
    // this way. Control bytes without a name in the table, such as '\x16', are appended by the
    // caller.
    QByteArray out(Readable);
    const QList<QPair<const char *, char>> names = {
        {"<ESC>", '\x1b'}, {"<SI>", '\x0f'}, {"<DC2>", '\x12'}, {"<LF>", '\n'},
        {"<CR>", '\r'},    {"<FF>", '\f'},   {"<BS>", '\x08'}};
    // Each name becomes a single byte wherever it occurs: "<ESC>x0<SI>" turns into four bytes, 1b
    // 78 30 0f. A name that is not in the table stays in the result as plain text.
    for (const auto &[name, byte] : names)
        out.replace(name, QByteArray(1, byte));
    return out;
}

// What the component sends after each line with the defaults (Epson, Courier, normal pitch, no
// style), split where the left margin goes: Courier and condensed with every style off, then the
// line's own font again.
const char *const kOwnFonts = "<ESC>x0<ESC>W0<DC2><ESC>M<ESC>W0<SI>"
                              "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T";
// A font name command is followed by the pitch still in force, and the new pitch comes after it.
// Here the pitch in force is the condensed one left by kOwnFonts, so <SI> stands before
// <DC2><ESC>M. In kOwnFonts the component goes the other way, from normal to condensed, and the
// two are swapped.
const char *const kLineFonts = "<ESC>x0<ESC>W0<SI><ESC>W0<DC2><ESC>M"
                               "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T";
// The same after a condensed line.
const char *const kCondensedTail = "<ESC>x0<ESC>W0<SI><ESC>W0<SI>"
                                   "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                   "<ESC>x0<ESC>W0<SI><ESC>W0<SI>"
                                   "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T";

// Gives the whole content, or a marker text when the file cannot be opened. The marker keeps a job
// that left no file apart from one that left an empty file, and shows up readably in a failed
// comparison.
QByteArray readFile(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// A receipt as the receipt printer sends it: code-6 init line, header, 85-column lines, a line
// with every byte value, blank fill to 25 lines, the paper feed.
QList<QByteArray> receiptLines()
{
    // Built in the order it is printed. The strings sent here carry their own printer commands,
    // which must pass through WriteLine untouched and mix with the font commands the component
    // adds after each line.
    QList<QByteArray> lines;
    lines << bytes("<ESC>@<SI><ESC>3") + '\x16' + bytes("<ESC>M");
    lines << QByteArray(".") + QByteArray(20, ' ') + "*** ASLI/20240131093005/1.0.0.1 ***";
    lines << QByteArray("STRUK PEMBAYARAN TAGIHAN LISTRIK").leftJustified(85, ' ');
    // Two two-byte commands, 77 padded characters and two more two-byte commands make 85 bytes,
    // the same length as the title line above, although only 77 of them are text.
    lines << bytes("<ESC>E<ESC>g") + QByteArray("IDPEL : 512345678901").leftJustified(77) +
                 bytes("<ESC>M<ESC>F");
    lines << QByteArray("TOTAL BAYAR : Rp 1.234.567").rightJustified(82, ' ');
    // Holds the values 0 to 255 once each, including zero, line feed, form feed and escape. It
    // catches a path that stops at a zero byte or translates control characters. The int counter
    // is needed because a char could not count up to 256.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    lines << all;
    // Six entries exist at this point, so 18 empty ones are added to reach 24 and the paper feed
    // becomes entry 25. That stays below the default page height of 68, so no page break enters
    // the expected stream.
    while (lines.size() < 24)
        lines << QByteArray();
    lines << bytes("<ESC>J") + '\x14';
    return lines;
}

// The stream that job makes on a condensed Courier component started with the defaults.
QByteArray expectedReceiptStream(const QList<QByteArray> &Lines)
{
    // BeginDoc still runs with normal pitch, so the usual opening fonts come first. The two
    // setters are then called on an open page and send at once: the pitch gives <ESC>W0<SI>, the
    // font name gives <ESC>x0 and repeats the pitch. Swapping those two calls in the job would
    // change this stream.
    QByteArray out = bytes(kOwnFonts) + bytes(kLineFonts);
    out += bytes("<ESC>W0<SI>") + bytes("<ESC>x0<ESC>W0<SI>");
    // After both setters the component's own font is condensed Courier as well, so each line is
    // followed by the condensed tail instead of kOwnFonts and kLineFonts. Nothing follows the last
    // tail, because the job turns the final form feed off.
    for (const QByteArray &line : Lines)
        out += line + bytes("<LF><CR>") + bytes(kCondensedTail);
    return out;
}

} // namespace

// A macro and not a function, because QSKIP returns from the function it is written in and must
// leave the test case itself. The do/while wrapper makes it behave as one statement.
#define REQUIRE_CUPS()                                                                             \
    do {                                                                                           \
        if (!m_cupsUp)                                                                             \
            QSKIP(qPrintable("cupsd cannot run here: " + m_cupsReason));                           \
    } while (false)

// Qt Test runs the private slots in the order they are declared, and this class relies on it. The
// cases that expect no default printer stand before cupsDefaultDestination, which sets one on the
// shared server for the rest of the run. A slot ending in _data fills the table for the slot of
// the same name.
class TestRawPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void defaults();
    void shortJob_data();
    void shortJob();
    void marginsAndPageBreak();
    void pageBreaksAtPageHeight_data();
    void pageBreaksAtPageHeight();
    void ejectOnFinish_data();
    void ejectOnFinish();
    void lifecycle();
    void abandonedJobPrintsNothing_data();
    void abandonedJobPrintsNothing();
    void pageClosedBeforePrintLeavesLaterPrintersWhole();
    void fileChangedBetweenJobs_data();
    void fileChangedBetweenJobs();
    void unavailablePrinter_data();
    void unavailablePrinter();
    void noDefaultPrinter();
    void defaultFromEnvironment_data();
    void defaultFromEnvironment();

    void cupsReceiptRoundTrip();
    void cupsDefaultDestination();
    void cupsRefusedJob();
    void cupsQueueGoneDuringJob();

private:
    QString outPath(const char *Name) const { return m_dir.filePath(Name); }
    // Prints one job on a "file:" destination and gives its bytes.
    QByteArray printToFile(const std::function<void(TRAWPrinter &)> &Setup,
                           const std::function<void(TRAWPrinter &)> &Body);

    // Holds the files of the whole run, so names have to differ between cases and between data
    // rows.
    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::CupsServer> m_cups;
    // Read by REQUIRE_CUPS. When it is false the cups cases are skipped, while the "file:" cases
    // still run.
    bool m_cupsUp = false;
    QString m_cupsReason;
    // Number of the last file made by printToFile, raised before use, so the first one is
    // job-1.prn.
    int m_files = 0;
};

void TestRawPrinter::initTestCase()
{
    // A failed check in initTestCase keeps the other cases from running, so nothing prints without
    // the private home. A server that does not start gives just a warning further down, because
    // most cases can do without it.
    QVERIFY(testsupport::usePrivateHome(m_dir, "home"));
    // Before anything prints, so no case reaches the machine's CUPS.
    m_cups = std::make_unique<testsupport::CupsServer>();
    m_cupsUp = m_cups->start();
    m_cupsReason = m_cups->reason();
    if (!m_cupsUp)
        qWarning("CUPS cases will be skipped: %s", qPrintable(m_cupsReason));
}

void TestRawPrinter::cleanupTestCase()
{
    // Ends the server once the last case is done, while the temporary folder still exists.
    m_cups.reset();
}

// Qt Test calls this before each case and each data row. LPDEST and PRINTER take precedence over
// the server's default, so a value left by an earlier row or inherited from the shell would change
// which printer the next case finds.
void TestRawPrinter::init()
{
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
}

QByteArray TestRawPrinter::printToFile(const std::function<void(TRAWPrinter &)> &Setup,
                                       const std::function<void(TRAWPrinter &)> &Body)
{
    // A new file for each call, because a second job to the same "file:" path is added behind the
    // first and the caller would get both.
    const QString path = m_dir.filePath(QString("job-%1.prn").arg(++m_files));
    TRAWPrinter printer;
    printer.SetPrinterName("file:" + QFile::encodeName(path));
    if (Setup)
        Setup(printer);
    // The results of BeginDoc and EndDoc are not looked at here. A job that failed without raising
    // shows up in the caller's comparison, at worst as the "<no file>" marker.
    printer.BeginDoc();
    if (Body)
        Body(printer);
    printer.EndDoc();
    // Read after EndDoc because an unfinished job leaves no file, as abandonedJobPrintsNothing
    // checks.
    return readFile(path);
}

void TestRawPrinter::defaults()
{
    TRAWPrinter printer;
    QCOMPARE(printer.PrinterName(), QByteArray());
    QCOMPARE(printer.CommandType(), rpcEpson);
    QCOMPARE(printer.DocumentTitle(), QByteArray("RAW Printing"));
    QCOMPARE(printer.PageWidth(), 98);
    QCOMPARE(printer.PageHeight(), 68);
    QCOMPARE(printer.CurrentPage(), 1);
    QCOMPARE(printer.LineEndMode(), 2);
    QVERIFY(printer.EjectOnFinish());
    QVERIFY(!printer.SendInitString());
    // Asking for graphic mode has no effect: the printer stays in text mode and raises nothing.
    printer.SetPrintingMode(rpmGraphic);
    QCOMPARE(printer.PrintingMode(), rpmText);
}

void TestRawPrinter::shortJob_data()
{
    // The type of each streamed value must match its column exactly, which is why the rows below
    // wrap a single style flag in TRAWPrinterFontStyle.
    QTest::addColumn<TRAWPrinterCommand>("command");
    QTest::addColumn<bool>("sendInit");
    QTest::addColumn<TRAWPrinterFontName>("font");
    QTest::addColumn<TRAWPrinterFontPitch>("pitch");
    QTest::addColumn<TRAWPrinterFontStyle>("style");
    // The component's own fonts, sent at BeginDoc and again after the line.
    QTest::addColumn<QByteArray>("fonts");

    // The rows share one pattern: font name, pitch and styles for the component's plain condensed
    // font, then the same three for the font under test. The name command repeats the pitch in
    // force, so the tested pitch shows up twice, once in each half.
    const TRAWPrinterFontStyle none;
    QTest::newRow("normal") << rpcEpson << false << rfnCourier << rfpNormal << none
                            << bytes("<ESC>x0<ESC>W0<DC2><ESC>M<ESC>W0<SI>"
                                     "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                     "<ESC>x0<ESC>W0<SI><ESC>W0<DC2><ESC>M"
                                     "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T");
    // The pitch in force and the condensed pitch are the same here, so both halves of the sequence
    // are identical.
    QTest::newRow("condensed") << rpcEpson << false << rfnCourier << rfpCondensed << none
                               << bytes(kCondensedTail);
    QTest::newRow("expanded") << rpcEpson << false << rfnCourier << rfpExpanded << none
                              << bytes("<ESC>x0<ESC>W0<ESC>P<ESC>W0<SI>"
                                       "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                       "<ESC>x0<ESC>W0<SI><ESC>W0<ESC>P"
                                       "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T");
    QTest::newRow("doubled") << rpcEpson << false << rfnCourier << rfpDoubled << none
                             << bytes("<ESC>x0<ESC>W0<ESC>W1<ESC>W0<SI>"
                                      "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                      "<ESC>x0<ESC>W0<SI><ESC>W0<ESC>W1"
                                      "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T");
    QTest::newRow("bold") << rpcEpson << false << rfnCourier << rfpNormal
                          << TRAWPrinterFontStyle(rfsBold)
                          << bytes("<ESC>x0<ESC>W0<DC2><ESC>M<ESC>W0<SI>"
                                   "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                   "<ESC>x0<ESC>W0<SI><ESC>W0<DC2><ESC>M"
                                   "<ESC>E<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T");
    QTest::newRow("italic underline")
        << rpcEpson << false << rfnCourier << rfpCondensed << (rfsItalic | rfsUnderline)
        << bytes("<ESC>x0<ESC>W0<SI><ESC>W0<SI>"
                 "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                 "<ESC>x0<ESC>W0<SI><ESC>W0<SI>"
                 "<ESC>F<ESC>4<ESC>-1<ESC>H<ESC>T<ESC>T");
    // Subscript and superscript each have a place in the sequence, sent one after the other. With
    // both set, <ESC>S1 goes out and then <ESC>S0; with neither, both places hold <ESC>T.
    QTest::newRow("strike sub super") << rpcEpson << false << rfnCourier << rfpNormal
                                      << (rfsStrike | rfsSubScript | rfsSuperScript)
                                      << bytes("<ESC>x0<ESC>W0<DC2><ESC>M<ESC>W0<SI>"
                                               "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                               "<ESC>x0<ESC>W0<SI><ESC>W0<DC2><ESC>M"
                                               "<ESC>F<ESC>5<ESC>-0<ESC>G<ESC>S1<ESC>S0");
    QTest::newRow("roman") << rpcEpson << false << rfnRoman << rfpNormal << none
                           << bytes("<ESC>x0<ESC>W0<DC2><ESC>M<ESC>W0<SI>"
                                    "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                                    "<ESC>x1<ESC>W0<SI><ESC>W0<DC2><ESC>M"
                                    "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T");
    // Without a name command the second half starts directly with the repeated pitch, <ESC>W0<SI>.
    // The printer therefore keeps the Courier chosen in the first half.
    QTest::newRow("sanserif has no command")
        << rpcEpson << false << rfnSanserif << rfpNormal << none
        << bytes("<ESC>x0<ESC>W0<DC2><ESC>M<ESC>W0<SI>"
                 "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T"
                 "<ESC>W0<SI><ESC>W0<DC2><ESC>M"
                 "<ESC>F<ESC>5<ESC>-0<ESC>H<ESC>T<ESC>T");
    QTest::newRow("ibm normal bold")
        << rpcIBM << false << rfnCourier << rfpNormal << TRAWPrinterFontStyle(rfsBold)
        << bytes("<ESC>I<BS><ESC>W0<ESC>:<ESC>W0<ESC><SI>"
                 "<ESC>F<ESC>H<ESC>-0<ESC>_0"
                 "<ESC>I<BS><ESC>W0<ESC><SI><ESC>W0<ESC>:"
                 "<ESC>E<ESC>H<ESC>-0<ESC>_0");
    QTest::newRow("ibm roman expanded italic strike")
        << rpcIBM << false << rfnRoman << rfpExpanded << (rfsItalic | rfsStrike | rfsSubScript)
        << bytes("<ESC>I<BS><ESC>W0<ESC><DC2><ESC>W0<ESC><SI>"
                 "<ESC>F<ESC>H<ESC>-0<ESC>_0"
                 "<ESC>I<LF><ESC>W0<ESC><SI><ESC>W0<ESC><DC2>"
                 "<ESC>F<ESC>G<ESC>-0<ESC>_1");
    QTest::newRow("ibm doubled underline")
        << rpcIBM << false << rfnCourier << rfpDoubled << TRAWPrinterFontStyle(rfsUnderline)
        << bytes("<ESC>I<BS><ESC>W0<ESC>W1<ESC>W0<ESC><SI>"
                 "<ESC>F<ESC>H<ESC>-0<ESC>_0"
                 "<ESC>I<BS><ESC>W0<ESC><SI><ESC>W0<ESC>W1"
                 "<ESC>F<ESC>H<ESC>-1<ESC>_0");
    // The init string comes first; the IBM set has none.
    QTest::newRow("epson init") << rpcEpson << true << rfnCourier << rfpCondensed << none
                                << bytes(kCondensedTail);
    // Expects the same stream as without the init string, so asking for one with this command set
    // must add no bytes.
    QTest::newRow("ibm init") << rpcIBM << true << rfnCourier << rfpCondensed << none
                              << bytes("<ESC>I<BS><ESC>W0<ESC><SI><ESC>W0<ESC><SI>"
                                       "<ESC>F<ESC>H<ESC>-0<ESC>_0"
                                       "<ESC>I<BS><ESC>W0<ESC><SI><ESC>W0<ESC><SI>"
                                       "<ESC>F<ESC>H<ESC>-0<ESC>_0");
}

void TestRawPrinter::shortJob()
{
    QFETCH(TRAWPrinterCommand, command);
    QFETCH(bool, sendInit);
    QFETCH(TRAWPrinterFontName, font);
    QFETCH(TRAWPrinterFontPitch, pitch);
    QFETCH(TRAWPrinterFontStyle, style);
    QFETCH(QByteArray, fonts);

    const QByteArray job = printToFile(
        [&](TRAWPrinter &p) {
            p.SetCommandType(command);
            p.SetSendInitString(sendInit);
            // Closed, the writers only store.
            p.SetFontName(font);
            p.SetFontPitch(pitch);
            p.SetFontStyle(style);
        },
        [](TRAWPrinter &p) { QVERIFY(p.WriteLine("ABC")); });

    const QByteArray init = sendInit && command == rpcEpson ? bytes("<ESC>@") : QByteArray();
    // The font sequence appears twice, once from BeginDoc and once after the line end, ready for a
    // next line even when none comes. The form feed comes from EndDoc, since ejecting is on by
    // default.
    QCOMPARE(job, init + fonts + "ABC" + bytes("<LF><CR>") + fonts + bytes("<FF>"));
}

void TestRawPrinter::marginsAndPageBreak()
{
    // Page height 2 makes the second line fill the page, and the top margin line is not counted:
    // with it, L1 would already have caused the break.
    const QString path = outPath("margins.prn");
    TRAWPrinter printer;
    printer.SetPrinterName("file:" + QFile::encodeName(path));
    printer.SetTopMargin(1);
    printer.SetLeftMargin(2);
    printer.SetPageHeight(2);
    QSignalSpy newPage(&printer, &TRAWPrinter::OnNewPage);
    QVERIFY(printer.BeginDoc());
    QVERIFY(printer.WriteLine("L1"));
    QCOMPARE(printer.CurrentPage(), 1);
    // The page turns as soon as the line that fills it is written, not when the next one arrives.
    // CurrentPage is therefore 2 and OnNewPage has fired once before L3 is sent.
    QVERIFY(printer.WriteLine("L2"));
    QCOMPARE(printer.CurrentPage(), 2);
    QCOMPARE(newPage.count(), 1);
    QVERIFY(printer.WriteLine("L3"));
    QVERIFY(printer.EndDoc());

    const QByteArray own = bytes(kOwnFonts), line = bytes(kLineFonts), end = bytes("<LF><CR>");
    // Top margin at the top of each page, left margin after each line end (but not on the
    // fresh page).
    const QByteArray expected = own + end + "  " + line                  // BeginDoc
                                + "L1" + end + own + "  " + line         // line 1
                                + "L2" + end + own + "  " + line         // line 2 fills page 1
                                + end + "\f" + own + end + line          // page 2
                                + "L3" + end + own + "  " + line + "\f"; // EndDoc
    QCOMPARE(readFile(path), expected);
}

void TestRawPrinter::pageBreaksAtPageHeight_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");

    // The page count is lines / pageHeight + 1 in whole numbers: 170 / 84 + 1 = 3. An exactly full
    // page already opens the next one, so 68 lines of 68 give 2 pages where 67 give 1.
    QTest::newRow("70 lines of 68") << 68 << 70 << 2;
    QTest::newRow("67 lines of 68") << 68 << 67 << 1;
    QTest::newRow("68 lines of 68") << 68 << 68 << 2;
    QTest::newRow("receipt report, 170 of 84") << 84 << 170 << 3;
    QTest::newRow("10 lines of 3") << 3 << 10 << 4;
}

void TestRawPrinter::pageBreaksAtPageHeight()
{
    QFETCH(int, pageHeight);
    QFETCH(int, lines);
    QFETCH(int, pages);

    int newPages = 0, lastPage = 0;
    const QByteArray job = printToFile(
        [&](TRAWPrinter &p) {
            // With the final eject off, form feeds come from page breaks alone. Splitting the job
            // at them then gives one part for each page.
            p.SetPageHeight(pageHeight);
            p.SetEjectOnFinish(false);
            connect(&p, &TRAWPrinter::OnNewPage, this, [&newPages] { ++newPages; });
        },
        [&](TRAWPrinter &p) {
            // Numbers padded to three digits mark each line, so the checks can tell which line
            // closed a page: with a page height of 3, pages end at 003, 006 and 009, and 010
            // stands on page 4.
            for (int i = 1; i <= lines; ++i)
                p.WriteLine(QByteArray::number(i).rightJustified(3, '0'));
            lastPage = p.CurrentPage();
        });

    QCOMPARE(lastPage, pages);
    QCOMPARE(newPages, pages - 1);
    const QByteArray tail = bytes(kOwnFonts) + bytes(kLineFonts);
    const QByteArray pageEnd = bytes("<LF><CR><FF>");
    const QList<QByteArray> parts = job.split('\f');
    QCOMPARE(parts.size(), pages);
    // Each page ends right after line k * PageHeight and its font commands.
    for (int k = 1; k < pages; ++k) {
        const QByteArray last = QByteArray::number(k * pageHeight).rightJustified(3, '0');
        QVERIFY2(parts[k - 1].endsWith(last + bytes("<LF><CR>") + tail + bytes("<LF><CR>")),
                 qPrintable(QString("page %1").arg(k)));
        QVERIFY(parts[k].startsWith(tail)); // the fresh page's fonts, no top margin
    }
    // Counts form feeds that directly follow a line end. Together with the number of parts, this
    // proves that no page was fed in the middle of a line.
    QCOMPARE(job.count(pageEnd), pages - 1);
}

void TestRawPrinter::ejectOnFinish_data()
{
    QTest::addColumn<bool>("eject");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("endsWithFormFeed");

    QTest::newRow("eject, 2 lines") << true << 2 << true;
    // A job without lines still feeds one page when ejecting is on.
    QTest::newRow("eject, empty job") << true << 0 << true;
    QTest::newRow("no eject, 2 lines") << false << 2 << false;
    QTest::newRow("no eject, empty job") << false << 0 << false;
}

void TestRawPrinter::ejectOnFinish()
{
    QFETCH(bool, eject);
    QFETCH(int, lines);
    QFETCH(bool, endsWithFormFeed);

    const QByteArray job = printToFile([&](TRAWPrinter &p) { p.SetEjectOnFinish(eject); },
                                       [&](TRAWPrinter &p) {
                                           for (int i = 0; i < lines; ++i)
                                               p.WriteLine("LINE");
                                       });
    QCOMPARE(job.endsWith('\f'), endsWithFormFeed);
    // The count also rules out a doubled form feed, which endsWith alone would let pass. Two lines
    // are far below the page height, so no page break adds one.
    QCOMPARE(job.count('\f'), endsWithFormFeed ? 1 : 0);
}

void TestRawPrinter::lifecycle()
{
    const QString path = outPath("lifecycle.prn");
    TRAWPrinter printer;
    printer.SetPrinterName("file:" + QFile::encodeName(path));
    QSignalSpy before(&printer, &TRAWPrinter::OnBeforePrint);
    QSignalSpy after(&printer, &TRAWPrinter::OnAfterPrint);

    // State is 0 while closed and 3 while a page is open. WriteRaw returns the number of bytes
    // taken, so 0 here means the byte was dropped, and the comparison at the end confirms that
    // neither X nor Y reached the file.
    QCOMPARE(printer.WriteRaw("X", 1), 0); // nothing goes out before a page is open
    QCOMPARE(printer.State(), 0);
    QVERIFY(printer.BeginDoc());
    QCOMPARE(printer.State(), 3);
    QCOMPARE(before.count(), 1);
    QCOMPARE(printer.WriteRaw("RAW", 3), 3);
    QVERIFY(!printer.WriteText(QByteArray())); // nothing written
    QVERIFY(printer.WriteText("no line end")); // not counted as a line
    QVERIFY(printer.EndDoc());
    QCOMPARE(printer.State(), 0);
    QCOMPARE(after.count(), 1);
    QCOMPARE(printer.WriteRaw("Y", 1), 0);

    const QByteArray fonts = bytes(kOwnFonts) + bytes(kLineFonts);
    // Neither WriteRaw nor WriteText adds a line end or font commands: the two texts follow the
    // opening fonts back to back, then the eject.
    QCOMPARE(readFile(path), fonts + "RAWno line end\f");
}

void TestRawPrinter::abandonedJobPrintsNothing_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("AbortDoc") << false;
    QTest::newRow("destroyed while printing") << true;
}

void TestRawPrinter::abandonedJobPrintsNothing()
{
    QFETCH(bool, destroy);
    const QString path = outPath(destroy ? "destroyed.prn" : "aborted.prn");
    // Held by pointer so that one row can destroy the printer in the middle of its job. The file
    // must be missing altogether, not just empty, even though a line had been accepted.
    auto printer = std::make_unique<TRAWPrinter>();
    printer->SetPrinterName("file:" + QFile::encodeName(path));
    QVERIFY(printer->BeginDoc());
    QVERIFY(printer->WriteLine("HALF A RECEIPT"));
    if (destroy) {
        printer.reset();
    } else {
        QVERIFY(printer->AbortDoc());
        QCOMPARE(printer->State(), 0);
    }
    QVERIFY(!QFile::exists(path));
}

// The font commands of a line end are shared by every printer: a printer whose page a handler
// closed before anything went out must not leave them empty for the next one. Margins of this
// test alone, so that no earlier printer made them first.
void TestRawPrinter::pageClosedBeforePrintLeavesLaterPrintersWhole()
{
    // With AbortBefore the handler closes the job from inside BeginDoc, and the calls after it run
    // on a closed printer. Their results are ignored; what counts is that no file appears. The
    // closed job has to come first, because the second one checks what it left behind.
    const auto print = [this](const char *Name, bool AbortBefore) {
        TRAWPrinter printer;
        printer.SetPrinterName("file:" + QFile::encodeName(outPath(Name)));
        printer.SetTopMargin(3);
        printer.SetLeftMargin(7);
        if (AbortBefore)
            connect(&printer, &TRAWPrinter::OnBeforePrint, &printer, [&] { printer.AbortDoc(); });
        printer.BeginDoc();
        printer.WriteLine("ABC");
        printer.EndDoc();
    };
    print("closed.prn", true);
    QVERIFY(!QFile::exists(outPath("closed.prn")));
    print("whole.prn", false);

    const QByteArray own = bytes(kOwnFonts), line = bytes(kLineFonts), end = bytes("<LF><CR>");
    const QByteArray blanks(7, ' ');
    // Top margin 3 gives the three line ends and left margin 7 the seven blanks. A missing font
    // sequence anywhere in this stream would mean the shared commands had been stored empty.
    QCOMPARE(readFile(outPath("whole.prn")), own + end + end + end + blanks + line + "ABC" + end +
                                                 own + blanks + line + bytes("<FF>"));
}

void TestRawPrinter::fileChangedBetweenJobs_data()
{
    // What happens to a "file:" destination's files between two receipts, and the jobs the
    // path then holds.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArrayList>("titles");
    // With nothing changed the second job is added behind the first and both are listed. In the
    // other rows the record of the first job no longer fits the file or is gone, so just TWO may
    // be reported.
    QTest::newRow("nothing") << "" << QByteArrayList{"ONE", "TWO"};
    QTest::newRow("file removed") << "remove" << QByteArrayList{"TWO"};
    QTest::newRow("both removed") << "remove both" << QByteArrayList{"TWO"};
    QTest::newRow("file moved away") << "move" << QByteArrayList{"TWO"};
    QTest::newRow("file emptied") << "empty" << QByteArrayList{"TWO"};
    QTest::newRow("index removed") << "remove index" << QByteArrayList{"TWO"};
}

void TestRawPrinter::fileChangedBetweenJobs()
{
    QFETCH(QString, change);
    QFETCH(QByteArrayList, titles);
    // The row's tag is part of the name, so no row finds the file or the index of another.
    const QString path = outPath((QByteArray("changed-") + QTest::currentDataTag() + ".prn").constData());
    const QString index = fileDestinationIndexPath(path);
    // A new printer for each job, so nothing is carried over in the object: what the second job
    // knows of the first comes from the disk. A failed check inside the lambda returns from the
    // lambda and is still recorded as a failure.
    const auto print = [&](const QByteArray &Title) {
        TRAWPrinter printer;
        printer.SetPrinterName("file:" + QFile::encodeName(path));
        printer.SetDocumentTitle(Title);
        QVERIFY(printer.BeginDoc());
        QVERIFY(printer.WriteLine("RECEIPT " + Title));
        QVERIFY(printer.EndDoc());
    };
    print("ONE");
    if (change == "remove" || change == "remove both")
        QVERIFY(QFile::remove(path));
    if (change == "remove both" || change == "remove index")
        QVERIFY(QFile::remove(index));
    if (change == "move")
        QVERIFY(QFile::rename(path, path + ".old"));
    if (change == "empty")
        QVERIFY(QFile::resize(path, 0));
    print("TWO");

    const QList<testsupport::PrintedJob> jobs = testsupport::printedJobs(path);
    QByteArrayList printed;
    QByteArray all;
    for (const testsupport::PrintedJob &job : jobs) {
        printed << job.title;
        // Checks that the index cuts the file at the right places, so that each title is paired
        // with its own receipt.
        QVERIFY(job.bytes.contains("RECEIPT " + job.title));
        all += job.bytes;
    }
    QCOMPARE(printed, titles);
    // The index covers the file, but for a first receipt whose index went.
    if (change == "remove index")
        QVERIFY(readFile(path).endsWith(all));
    else
        QCOMPARE(readFile(path), all);
    // The second job must go to a new file at the path and not follow the renamed one.
    if (change == "move")
        QVERIFY(!readFile(path + ".old").contains("TWO"));
}

void TestRawPrinter::unavailablePrinter_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("no such queue") << QByteArray("NO_SUCH_QUEUE");
    QTest::newRow("file in a missing folder")
        << "file:" + QFile::encodeName(m_dir.filePath("missing/receipt.prn"));
    QTest::newRow("file that is a folder") << "file:" + QFile::encodeName(m_dir.path());
    QTest::newRow("file without a path") << QByteArray("file:");
}

void TestRawPrinter::unavailablePrinter()
{
    QFETCH(QByteArray, name);
    TRAWPrinter printer;
    printer.SetPrinterName(name);
    QSignalSpy before(&printer, &TRAWPrinter::OnBeforePrint);
    // The message quotes the name as it was set, "file:" included. The check comes before
    // OnBeforePrint, so no handler runs for a printer that cannot be used, and the state stays
    // closed.
    try {
        printer.BeginDoc();
        QFAIL("BeginDoc did not raise");
    } catch (const ERAWPrinterError &e) {
        QCOMPARE(e.Message(), "The printer \"" + name + "\" is not available.");
    }
    QCOMPARE(printer.State(), 0);
    QCOMPARE(before.count(), 0);
    QVERIFY(printer.EndDoc()); // nothing open, nothing to fail
}

void TestRawPrinter::noDefaultPrinter()
{
    // Runs before any case sets a default on the private server.
    TRAWPrinter printer;
    // With no name set, BeginDoc looks for a default and raises when there is none.
    // FindDefaultPrinter raises the same exception type when called directly.
    try {
        printer.BeginDoc();
        QFAIL("BeginDoc did not raise");
    } catch (const ERAWPrinterError &e) {
        QCOMPARE(e.Message(), QByteArray("No default printer found."));
    }
    QCOMPARE(printer.State(), 0);
    QVERIFY_THROWS_EXCEPTION(ERAWPrinterError, printer.FindDefaultPrinter());
}

void TestRawPrinter::defaultFromEnvironment_data()
{
    // Each variable as set ("-" unset); "A" and "B" stand for two "file:" destinations. The
    // environment decides without the server: LPDEST even when empty, else PRINTER unless it
    // is "lp" (then the private server, which has no default yet, decides).
    QTest::addColumn<QString>("lpdest");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("chosen"); // "A", "B" or "" for none
    QTest::newRow("LPDEST") << "A" << "-" << "A";
    QTest::newRow("PRINTER") << "-" << "B" << "B";
    QTest::newRow("LPDEST before PRINTER") << "A" << "B" << "A";
    QTest::newRow("empty LPDEST") << "" << "B" << "";
    QTest::newRow("PRINTER lp") << "-" << "lp" << "";
    QTest::newRow("LPDEST lp") << "lp" << "B" << "lp";
}

void TestRawPrinter::defaultFromEnvironment()
{
    QFETCH(QString, lpdest);
    QFETCH(QString, printer);
    QFETCH(QString, chosen);
    const QByteArray tag = QTest::currentDataTag();
    // Turns "A" and "B" into "file:" names that carry the row's tag. Other values, such as "lp" or
    // the empty one, pass through unchanged, so they can be set and compared as they stand.
    const auto destination = [&](const QString &Name) -> QByteArray {
        if (Name != "A" && Name != "B")
            return Name.toLatin1();
        return "file:" + QFile::encodeName(outPath("default-" + tag + "-" + Name.toLatin1()));
    };
    // "-" removes the variable while "" sets it to an empty value. The two must stay apart,
    // because an empty LPDEST still hides PRINTER.
    const auto set = [&](const char *Variable, const QString &Value) {
        if (Value == "-")
            qunsetenv(Variable);
        else
            qputenv(Variable, destination(Value));
    };
    set("LPDEST", lpdest);
    set("PRINTER", printer);
    QCOMPARE(defaultSpoolerDestination(), destination(chosen));
    if (chosen.isEmpty()) {
        TRAWPrinter none;
        QVERIFY_THROWS_EXCEPTION(ERAWPrinterError, none.FindDefaultPrinter());
        return;
    }
    // Just the name is checked for this row, since no queue called lp is added on the private
    // server.
    if (chosen == "lp")
        return;

    // The cashier may change the default during the day: the next document goes there.
    const QString other = chosen == "A" ? "B" : "A";
    // The first round prints to the chosen destination and then points the deciding variable at
    // the other one, where the second round must arrive. For "LPDEST before PRINTER" that variable
    // is LPDEST, which goes from A to B.
    for (const QString &name : {chosen, other}) {
        TRAWPrinter job;
        QVERIFY(job.BeginDoc());
        QCOMPARE(job.PrinterName(), destination(name));
        job.WriteLine("ABC");
        QVERIFY(job.EndDoc());
        // Drops the five characters of "file:" to get the path on disk.
        const QString path = QFile::decodeName(destination(name).mid(5));
        QVERIFY(readFile(path).startsWith(bytes(kOwnFonts) + bytes(kLineFonts) + "ABC"));
        set(chosen == "A" ? "LPDEST" : "PRINTER", other);
    }
}

void TestRawPrinter::cupsReceiptRoundTrip()
{
    REQUIRE_CUPS();
    testsupport::AppSocketPrinter device;
    QVERIFY(device.port() != 0);
    QVERIFY2(m_cups->addRawQueue("LX300", device.port()), qPrintable(m_cups->reason()));

    const QList<QByteArray> lines = receiptLines();
    // The receipt printer's sequence: defaults, then condensed Courier without eject.
    const auto setup = [](TRAWPrinter &p) { p.SetDocumentTitle("STRUK"); };
    // Runs after BeginDoc, so the pitch and the font name go out at once, in this order.
    // expectedReceiptStream depends on both.
    const auto body = [&lines](TRAWPrinter &p) {
        p.SetSendInitString(false);
        p.SetEjectOnFinish(false);
        p.SetFontPitch(rfpCondensed);
        p.SetFontName(rfnCourier);
        for (const QByteArray &line : lines)
            QVERIFY(p.WriteLine(line));
    };

    TRAWPrinter printer;
    printer.SetPrinterName("LX300");
    setup(printer);
    QVERIFY(printer.BeginDoc());
    body(printer);
    QVERIFY(printer.EndDoc());

    const QByteArray received = device.waitForJob();
    const QByteArray expected = expectedReceiptStream(lines);
    if (received != expected)
        qWarning("%s", qPrintable(m_cups->errorLog()));
    // Sizes are compared first, so that a cut or lengthened stream is reported as two numbers
    // before the bytes themselves.
    QCOMPARE(received.size(), expected.size());
    QCOMPARE(received, expected);
    // The file destination gives the very same stream.
    QCOMPARE(printToFile(setup, body), expected);
    QCOMPARE(device.pendingJobs(), 0);

    // One job, titled as the document and sent raw, so a queue with a driver would not
    // filter it either.
    QList<testsupport::CupsServer::Job> jobs;
    // The server may mark the job completed some time after the bytes have arrived, so this polls
    // until it does. The assignment inside the condition keeps the last list for the checks below.
    QTRY_VERIFY((jobs = m_cups->jobs("LX300")).size() == 1 && jobs.first().completed);
    QCOMPARE(jobs.first().title, QByteArray("STRUK"));
    QCOMPARE(jobs.first().format, QByteArray("application/vnd.cups-raw"));
}

// The environment is clear here, so the server's default decides. The default stays set for the
// cases after this one, which therefore name their queue themselves.
void TestRawPrinter::cupsDefaultDestination()
{
    REQUIRE_CUPS();
    testsupport::AppSocketPrinter device;
    QVERIFY2(m_cups->addRawQueue("KASIR", device.port()), qPrintable(m_cups->reason()));
    QVERIFY2(m_cups->setDefault("KASIR"), qPrintable(m_cups->reason()));

    QCOMPARE(defaultSpoolerDestination(), QByteArray("KASIR"));
    bool listed = false;
    for (const SpoolerDestination &dest : spoolerDestinations()) {
        if (dest.name == "KASIR") {
            listed = true;
            QVERIFY(dest.isDefault);
            QVERIFY(!dest.makeAndModel.isEmpty());
        }
    }
    QVERIFY(listed);

    TRAWPrinter printer;
    QVERIFY(printer.BeginDoc());
    QCOMPARE(printer.PrinterName(), QByteArray("KASIR"));
    printer.WriteLine("ABC");
    QVERIFY(printer.EndDoc());
    // PrinterName was empty until BeginDoc filled it in. The default settings apply, so the stream
    // has both font sequences around the line and ends with the eject.
    QCOMPARE(device.waitForJob(), bytes(kOwnFonts) + bytes(kLineFonts) + "ABC" + bytes("<LF><CR>") +
                                      bytes(kOwnFonts) + bytes(kLineFonts) + "\f");
}

void TestRawPrinter::cupsRefusedJob()
{
    REQUIRE_CUPS();
    testsupport::AppSocketPrinter device;
    QVERIFY2(m_cups->addRawQueue("TUTUP", device.port()), qPrintable(m_cups->reason()));
    // The queue exists but takes no jobs, so BeginDoc raises the error that names the document
    // instead of the one for an unavailable printer.
    QVERIFY2(m_cups->rejectJobs("TUTUP"), qPrintable(m_cups->reason()));

    TRAWPrinter printer;
    printer.SetPrinterName("TUTUP");
    printer.SetDocumentTitle("STRUK");
    try {
        printer.BeginDoc();
        QFAIL("BeginDoc did not raise");
    } catch (const ERAWPrinterError &e) {
        QCOMPARE(e.Message(), QByteArray("Error printing the document \"STRUK\"."));
    }
    // After the failed start no page is open: a write is dropped, and AbortDoc still succeeds with
    // nothing to cancel.
    QCOMPARE(printer.WriteRaw("X", 1), 0);
    QVERIFY(printer.AbortDoc());
    QCOMPARE(device.pendingJobs(500), 0);
}

void TestRawPrinter::cupsQueueGoneDuringJob()
{
    REQUIRE_CUPS();
    testsupport::AppSocketPrinter device;
    QVERIFY2(m_cups->addRawQueue("HILANG", device.port()), qPrintable(m_cups->reason()));

    TRAWPrinter printer;
    printer.SetPrinterName("HILANG");
    QVERIFY(printer.BeginDoc());
    printer.WriteLine("ABC");
    QVERIFY2(m_cups->deleteQueue("HILANG"), qPrintable(m_cups->reason()));
    // Sends 160,000 characters, plus font commands, after the queue has gone. The results of
    // WriteLine are ignored, because the error is expected from EndDoc.
    for (int i = 0; i < 2000; ++i)
        printer.WriteLine(QByteArray(80, 'x'));
    try {
        printer.EndDoc();
        QFAIL("EndDoc did not raise");
    } catch (const ERAWPrinterError &e) {
        QCOMPARE(e.Message(), QByteArray("Error printing the document \"RAW Printing\"."));
    }
    // The printer is closed again even though EndDoc raised.
    QCOMPARE(printer.State(), 0);
}

// Creates a main function with an application object that needs no display. The moc output is
// included below because a class with Q_OBJECT defined in a .cpp file needs its meta-object code
// in the same translation unit.
QTEST_GUILESS_MAIN(TestRawPrinter)
#include "tst_rawprinter.moc"
