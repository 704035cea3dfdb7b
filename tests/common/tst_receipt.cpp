// Receipt layout and printing: golden receipts for every layout code with and without printer
// commands, the two-part fill rules, the escape-mode choice, the bytes that reach a file printer
// and a CUPS queue, the page report as a PDF, the plain and temporary-file paths, and printer
// failures that must not hide a finished payment.

#include "common/uReceipt.h"
#include "common/uSharedState.h"
#include "common/u_EMessage.h"
#include "platform/registry.h"
#include "platform/uProgramClock.h"
#include "vkunit/vkUtility.h"

#include "cupsFixture.h"
#include "scriptedDialogs.h"
#include "testHome.h"
#include "testPdf.h"
#include "testSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

// QTest::addColumn() and QFETCH pass each value through QVariant, which needs the enum registered
// as a metatype. The macro specialises a Qt template, so it has to stand at global scope, outside
// the anonymous namespace below.
Q_DECLARE_METATYPE(TRAWPrinterFontPitch)

using testsupport::missingLine;
using testsupport::pdfInfoField;
using testsupport::PdfText;
using testsupport::readPdf;

namespace
{

// A real-looking electricity receipt: field 62, the marker, field 63. Field 63 has fewer lines
// than field 62 and text after its last "|".
const QByteArray Field62 = "CNSTRUK PEMBAYARAN TAGIHAN LISTRIK|"
                           "LFIDPEL            : 512345678901|"
                           "LFNAMA             : BUDI SANTOSO|"
                           "LFTARIF/DAYA       : R1/000000900VA|"
                           "LFBL/TH            : JAN24, FEB24|"
                           "LFSTAND METER      : 00012345-00012789|"
                           " LBRP TAG PLN       : Rp       245.000 |"
                           "LFNO REF           : 0ABC1234DEF5678GHI9012JKL3456MN|"
                           "CNPLN menyatakan struk ini sebagai bukti pembayaran yang sah.|"
                           "LFADMIN BANK       : Rp         5.000|"
                           "CBTOTAL BAYAR : Rp 250.000|"
                           "RGTerima Kasih.|"
                           "  [LUNAS] Rincian tagihan dapat dilihat di menu Cetak Ulang  |";
// Seven segments against the thirteen of Field62, so in the two-part layout the stub runs out
// before the main part does. "Layanan 24 jam" has no closing "|", which is what goldenReceipt()
// relies on when it checks that the single-part layouts drop it.
const QByteArray Field63 = "CBSTRUK PELANGGAN|LFIDPEL : 512345678901|LFBL/TH : JAN24, FEB24|"
                           "lbbukan tag|RGRp 250.000.|  simpan struk ini  |Layanan 24 jam";
// Field62 ends in "|", so the marker starts a segment of its own and is followed directly by the
// first tag of Field63.
const QByteArray ReceiptText = Field62 + "[*-*]" + Field63;
const QByteArray Stan = "000123";
const QByteArray Rrn = "012345678912";
// STAN, RRN, user and an MD5 in hex: 27 + 1 + 32 = 60 characters. The value holds for the user
// KASIR01 that init() sets, and checkCodeFooter() ties it to receiptCheckLine(). A change to Stan,
// Rrn or that user needs a new code here.
const QByteArray Footer = "000123/012345678912/KASIR01/895a6214e54ad59792438e66b13e3d7a";

// init() puts the program clock at this moment. The header stamp 20240131093005 and the log folder
// 202401 read by programLog() both follow from it, so the three must change together.
const QDateTime PaidAt(QDate(2024, 1, 31), QTime(9, 30, 5));

// The escape byte stands in a literal of its own because a C++ hex escape takes in every hex digit
// after it: "\x1bE" would be read as one oversized character, not as ESC and "E". Rest ends at its
// first NUL, so a zero argument byte cannot be passed this way.
QByteArray esc(const char *Rest)
{
    return QByteArray("\x1b") + Rest;
}

QByteArray blanks(int Count)
{
    return QByteArray(Count, ' ');
}

// The header as the cashier sees it, centred by hand: 41 - length / 2 blanks, then blanks up to
// 82 columns.
QByteArray centredHeader(const QByteArray &CopyName)
{
    const QByteArray header = "*** " + CopyName + "/20240131093005/" + ProgramVersion() + " ***";
    // Integer division puts the odd blank on the left. A header of 35 characters gets 41 - 17 = 24
    // blanks before it and 82 - 24 - 35 = 23 after it; one of 34 gets 24 on both sides.
    const int lead = 41 - int(header.size()) / 2;
    return blanks(lead) + header + blanks(82 - lead - int(header.size()));
}

// A golden file: one line per receipt line, "$" after its last byte, "<ESC>", "<SI>" and "<N>"
// (decimal) for command bytes, "@HEADER@" / "@HEADER2@" for the header line of the single-part
// and two-part layouts.
QByteArrayList goldenLines(const QString &Name)
{
    QFile file(testsupport::sourceDir() + "/tests/common/data/" + Name);
    // A file that cannot be opened gives one marker line instead of an empty list, so the
    // comparison fails with the file's name in its output.
    if (!file.open(QIODevice::ReadOnly))
        return {"<missing " + Name.toLatin1() + ">"};
    QByteArrayList lines;
    static const QRegularExpression number("<(\\d+)>");
    for (QByteArray line : file.readAll().split('\n')) {
        // Only the line breaks of the golden file itself produce empty strings here. An empty
        // receipt line is written as a lone "$" and survives as an empty entry after the chop
        // below.
        if (line.isEmpty())
            continue;
        // The "$" makes trailing blanks visible and keeps an editor from stripping them unnoticed.
        // A line that lost it is reported rather than compared with a wrong width.
        if (!line.endsWith('$'))
            return {"<line without $ in " + Name.toLatin1() + ">"};
        line.chop(1);
        line.replace("<ESC>", "\x1b").replace("<SI>", "\x0f");
        // Latin-1 maps every byte to one character and back, so a "<N>" up to 255 returns as
        // exactly one byte and the command bytes already inserted stay as they are.
        QString text = QString::fromLatin1(line);
        QRegularExpressionMatch match;
        while ((match = number.match(text)).hasMatch())
            text.replace(match.capturedStart(), match.capturedLength(),
                         QChar(match.captured(1).toInt()));
        line = text.toLatin1();
        // The header holds ProgramVersion(), so the golden files carry a placeholder that must
        // fill its whole line. The printed header starts with a dot; in the two-part layout the
        // dot and 33 blanks make 34 columns, the same indent twoPartFill() expects before the
        // footer.
        if (line == "@HEADER@")
            line = "." + centredHeader("ASLI");
        else if (line == "@HEADER2@")
            line = "." + blanks(33) + centredHeader("ASLI");
        lines.append(line);
    }
    return lines;
}

QByteArray readFile(const QString &Path)
{
    // The marker text keeps a file that was not written apart from one that was written empty.
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The job the raw printer component makes of Lines (BeginDoc with its defaults, then Pitch and
// Courier, one WriteLine per line, no form feed): after every line it sends Courier, the line's
// pitch, condensed, every style off, then Courier, the pitch and every style off again.
QByteArray rawJob(const QByteArrayList &Lines, TRAWPrinterFontPitch Pitch)
{
    const QByteArray w0 = esc("W0");
    const QByteArray courier = esc("x0");
    // Going back to normal pitch takes two commands, while condensed is the single byte below, the
    // one the golden files spell "<SI>".
    const QByteArray normal = "\x12" + esc("M");
    const QByteArray condensed = "\x0f";
    // ESC T is in the sequence twice. The job is compared byte for byte, so the repetition has to
    // stay as long as the printer component sends it.
    const QByteArray offs = esc("F") + esc("5") + esc("-0") + esc("H") + esc("T") + esc("T");
    const QByteArray pitch = Pitch == rfpCondensed ? condensed : normal;
    // One font block sets the pitch, passes through condensed and sets the pitch again, with the
    // styles switched off after each half. Current is a parameter because the first block of a job
    // uses another pitch than the later ones.
    const auto fonts = [&](const QByteArray &Current) {
        return courier + w0 + Current + w0 + condensed + offs + courier + w0 + condensed + w0 +
               Current + offs;
    };
    // This block is in normal pitch even for a condensed job, because the document begins before
    // the pitch is chosen. The next line adds the bytes for setting the pitch and then the font.
    // With no lines the result is just this opening, which rawLinesBreakPagesAt84() uses as a
    // prefix.
    QByteArray job = fonts(normal);
    job += w0 + pitch + courier + w0 + pitch;
    for (const QByteArray &line : Lines)
        job += line + "\n\r" + fonts(pitch);
    return job;
}

// What a page printer shows of plain receipt lines: no bold tags, "(" and ")" for "[" and "]".
QByteArrayList visibleLines(const QByteArrayList &Lines)
{
    // simplified() trims both ends and folds runs of blanks, so "NAMA : SITI AMINAH" with its 67
    // trailing blanks becomes 18 characters. Column positions are therefore not checked in a PDF,
    // and lines that are blank on paper are left out. Only the plain golden files go through here,
    // since command bytes are not removed.
    QByteArrayList out;
    for (QByteArray line : Lines) {
        line.replace("<b>", "").replace("</b>", "").replace('[', '(').replace(']', ')');
        if (!line.simplified().isEmpty())
            out.append(line.simplified());
    }
    return out;
}

} // namespace

// Lets printingThrows_data() keep closures in a table column. It has to come before the first use
// of the type as a column, and at global scope like the enum above.
Q_DECLARE_METATYPE(std::function<void()>)

class TestReceipt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before all cases. A failed QVERIFY in it stops the whole run, so only
    // what every case depends on is checked there.
    void initTestCase();
    void cleanupTestCase();
    // Runs again before every data row, not just once per test function, so a row may change the
    // shared state, the environment or the registry without undoing it.
    void init();

    // Qt Test pairs a "_data" slot with its test by name. Renaming one without the other leaves
    // the test without its rows.
    void goldenReceipt_data();
    void goldenReceipt();
    void threeTaggedLines_data();
    void threeTaggedLines();
    void twoPartFill_data();
    void twoPartFill();
    void commandBytesStayInsideTheColumn_data();
    void commandBytesStayInsideTheColumn();
    void checkCodeFooter();
    void escapeMode_data();
    void escapeMode();

    void receiptReachesPrinter_data();
    void receiptReachesPrinter();
    void pageReportToPdf_data();
    void pageReportToPdf();
    void plainLinesToPdf();
    void printViaTempFile_data();
    void printViaTempFile();
    void rawLinesBreakPagesAt84();
    void printerFailure_data();
    void printerFailure();
    void printingThrows_data();
    void printingThrows();
    void cupsQueueModel();
    void pageReportToCupsQueue();

private:
    // Every output file of the cases lives under the temporary folder. Cases that need an
    // unreachable destination use the subfolder "missing", which must not be created by anything.
    QString path(const QString &Name) const { return m_dir.filePath(Name); }
    void useDestination(const QByteArray &Destination);
    QByteArray programLog() const;

    // Holds the private home, with the log and the temporary files, besides the printed output.
    // Members are destroyed in reverse order, so the folder outlives the CUPS server declared
    // after it.
    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::CupsServer> m_cups;
    // Stays false where cupsd cannot run. The CUPS cases test it and skip, so such a machine still
    // runs all the others.
    bool m_cupsUp = false;
    // Numbers the output files, shared by receiptReachesPrinter() and pageReportToPdf(). Each row
    // raises it first, so no row can pass on a file left by an earlier one.
    int m_files = 0;
};

void TestReceipt::initTestCase()
{
    // Must come first: settings, log and temporary files are all looked up below the home folder,
    // and the cases delete registry keys and read the log there.
    QVERIFY(testsupport::usePrivateHome(m_dir, "home"));
    QVERIFY2(testsupport::usePagePrintingModule(), "the page-printing module is not built");
    // Before anything prints, so no case reaches the machine's CUPS.
    m_cups = std::make_unique<testsupport::CupsServer>();
    // A server that does not start is no test failure. The flag records the result and the reason
    // is printed once here.
    m_cupsUp = m_cups->start();
    if (!m_cupsUp)
        qWarning("CUPS cases will be skipped: %s", qPrintable(m_cups->reason()));
}

void TestReceipt::cleanupTestCase()
{
    // Ends the server object while the temporary folder still exists, instead of leaving it to the
    // destructor.
    m_cups.reset();
    ResetProgramClock();
}

void TestReceipt::init()
{
    // A printer chosen in the developer's own environment would otherwise win, and the rows that
    // expect no printer at all would find one.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    // Comes before the assignment to UserId so that the reset cannot undo it. The user is part of
    // the footer and its check code.
    ResetSharedState();
    UserId = "KASIR01";
    // The registry lives in the private home and outlasts a row. A model left there would change
    // the printer name, the escape choice and the code 6 golden file of the next row.
    deleteRegistryKey(PrinterModelKey);
    SetProgramClockForTest(PaidAt);
    // Drops the answers and messages of the previous row, since several tests require that nothing
    // was shown or count what was.
    MessageScript::clear();
}

void TestReceipt::useDestination(const QByteArray &Destination)
{
    // An empty destination removes the variable rather than setting it to an empty string, so "no
    // printer" means a variable that is absent.
    if (Destination.isEmpty())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", Destination);
}

QByteArray TestReceipt::programLog() const
{
    QByteArray all;
    // The month in the path is that of PaidAt. The contents of all log files are joined, so a
    // search does not depend on how the program names them.
    QDir folder(m_dir.filePath("home/logging/202401"));
    for (const QString &name : folder.entryList({"*.log"}, QDir::Files))
        all += readFile(folder.filePath(name));
    return all;
}

void TestReceipt::goldenReceipt_data()
{
    QTest::addColumn<QByteArray>("paper"); // paper setting: "0" code 10, "1" 8, "2" 6, "3" 4
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<TRAWPrinterFontPitch>("pitch");

    // An escape row pairs a paper setting with the pitch its layout must ask for: normal for code
    // 10, condensed for 8, 6 and 4.
    QTest::newRow("escapes, code 10")
        << QByteArray("0") << true << QByteArray() << "receipt-esc-10.txt" << rfpNormal;
    QTest::newRow("escapes, code 8")
        << QByteArray("1") << true << QByteArray() << "receipt-esc-8.txt" << rfpCondensed;
    QTest::newRow("escapes, code 6") << QByteArray("2") << true << QByteArray("EPSON LX-310")
                                     << "receipt-esc-6.txt" << rfpCondensed;
    // The model is written in mixed case and has more text after the number, so a match by exact
    // name would choose the other code 6 golden file. The previous row is the counterpart: a
    // similar model that must get the general one.
    QTest::newRow("escapes, code 6, Epson LQ-300+ with more to its name")
        << QByteArray("2") << true << QByteArray("Epson LQ-300+II ESC/P2")
        << "receipt-esc-6-epson.txt" << rfpCondensed;
    QTest::newRow("escapes, code 6, EPSON LX-300+")
        << QByteArray("2") << true << QByteArray("EPSON LX-300+") << "receipt-esc-6-epson.txt"
        << rfpCondensed;
    QTest::newRow("escapes, code 4, two parts")
        << QByteArray("3") << true << QByteArray() << "receipt-esc-4.txt" << rfpCondensed;
    QTest::newRow("plain, code 10")
        << QByteArray("0") << false << QByteArray() << "receipt-plain.txt" << rfpNormal;
    // The same golden file as plain code 10, with a model that changes the escape layout. Without
    // printer commands neither the code nor the model may make a difference. The pitch given in
    // the plain rows is not compared.
    QTest::newRow("plain, code 6") << QByteArray("2") << false << QByteArray("EPSON LX-300+")
                                   << "receipt-plain.txt" << rfpNormal;
    QTest::newRow("plain, code 4, two parts")
        << QByteArray("3") << false << QByteArray() << "receipt-plain-4.txt" << rfpNormal;
}

void TestReceipt::goldenReceipt()
{
    QFETCH(QByteArray, paper);
    QFETCH(bool, escapes);
    QFETCH(QByteArray, model);
    QFETCH(QString, golden);
    QFETCH(TRAWPrinterFontPitch, pitch);
    // layoutReceipt() has no parameter for the paper or the model. Both reach it through the
    // shared state and the registry, so they must be set before the call.
    ApplyPaperSetting(paper);
    if (!model.isEmpty())
        QVERIFY(writeRegistryValue(PrinterModelKey, PrinterModelValue, model));

    // The copy name is empty, yet the golden header says ASLI: that is the name an original
    // receipt gets by default.
    const ReceiptLayout layout = layoutReceipt(ReceiptText, "", Stan, Rrn, escapes);
    const QByteArrayList expected = goldenLines(golden);
    QCOMPARE(layout.escapes, escapes);
    if (escapes)
        QCOMPARE(layout.pitch, pitch);
    // Lines are compared before the counts, so the first wrong line is named even when the lengths
    // differ too; std::min keeps both indexes in range. Percent encoding shows command bytes in
    // the message, ESC as %1B, and leaves blanks readable.
    for (int i = 0; i < std::min(layout.lines.size(), expected.size()); ++i)
        QVERIFY2(layout.lines[i] == expected[i],
                 qPrintable(QString("line %1:\n got  [%2]\n want [%3]")
                                .arg(i)
                                .arg(QString::fromLatin1(layout.lines[i].toPercentEncoding(" ")))
                                .arg(QString::fromLatin1(expected[i].toPercentEncoding(" ")))));
    QCOMPARE(layout.lines.size(), expected.size());
    // The text behind the last "|" of the joined text is not printed.
    if (!(paper == "3"))
        QVERIFY(!layout.lines.join().contains("Layanan 24 jam"));
}

void TestReceipt::threeTaggedLines_data()
{
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("totalPrinted");

    // The total ends in a period that the expected line lacks: right-aligned, "TOTAL : 12.500."
    // prints as "TOTAL : 12.500".
    const QByteArray text = "CNTAGIHAN AIR|LFNAMA : SITI AMINAH|RGTOTAL : 12.500.";
    QTest::newRow("code 10, trailing |") << QByteArray("0") << text + "|" << true;
    // In the single-part layout a segment counts only once its "|" is found. Without the last one
    // the total line is missing, and the footer moves up by one.
    QTest::newRow("code 10, no trailing |") << QByteArray("0") << text << false;
    // Without a stub the small paper prints the single-part layout with the code-10 commands.
    QTest::newRow("code 4 without a stub") << QByteArray("3") << text + "|" << true;
}

void TestReceipt::threeTaggedLines()
{
    QFETCH(QByteArray, paper);
    QFETCH(QByteArray, text);
    QFETCH(bool, totalPrinted);
    ApplyPaperSetting(paper);

    QByteArrayList want;
    // The 0x1b after ESC 3 is that command's argument, the value 27, and not the start of another
    // command. ESC g follows it.
    want << esc("@") + esc("3") + '\x1b' + esc("g");
    want << "." + centredHeader("COPY");
    // Text lines are 85 columns wide: 37 + 11 + 37 here and 18 + 67 for the name below. The
    // right-aligned total ends at column 82 instead, 68 + 14.
    want << blanks(37) + "TAGIHAN AIR" + blanks(37);
    want << "NAMA : SITI AMINAH" + blanks(67);
    if (totalPrinted)
        want << blanks(68) + "TOTAL : 12.500";
    // The 60 characters of the footer leave 25 of the 85 columns. Centring gives 12 to the left
    // and the odd one to the right.
    want << blanks(12) + Footer + blanks(13);
    // Filled to 41 entries whatever was printed, so the paper advances equally far for each
    // receipt. With the total there are 6 lines and 35 empty ones, without it 5 and 36; the end
    // line makes 42.
    while (want.size() < 41)
        want << QByteArray();
    want << esc("J") + '\x37';

    // Uses an explicit copy name, where goldenReceipt() leaves it empty.
    const ReceiptLayout layout = layoutReceipt(text, "COPY", Stan, Rrn, true);
    QCOMPARE(layout.lines, want);
    QCOMPARE(layout.pitch, rfpNormal);
}

void TestReceipt::twoPartFill_data()
{
    QTest::addColumn<int>("mainLines");
    QTest::addColumn<bool>("lastMainLineBlank");
    QTest::addColumn<int>("totalLines"); // end line included
    QTest::addColumn<int>("footerAt");

    // Init line, header, the main lines, the footer; then filled to 24 lines.
    QTest::newRow("5 main lines, stub of 2") << 5 << false << 25 << 7;
    // The footer takes the place of a blank last main line. Init line, header and 21 lines fill
    // indexes 0 to 22, and the blank one at 22 becomes the footer: 23 lines, one empty line to
    // reach 24, then the end line, 25 in all.
    QTest::newRow("21 lines, footer on line 24, blank before it") << 21 << true << 25 << 22;
    // With text on the last main line the footer goes to index 23 and the part holds exactly 24
    // lines. That already counts as full, so it is filled to 48 and the end line makes 49.
    QTest::newRow("21 lines, footer on line 24") << 21 << false << 49 << 23;
    // Here the footer replaces the blank line at index 23, which again makes 24 lines and so the
    // long form, even though the blank line was dropped.
    QTest::newRow("22 lines, footer on line 25") << 22 << true << 49 << 23;
    QTest::newRow("30 lines") << 30 << false << 49 << 32;
}

void TestReceipt::twoPartFill()
{
    QFETCH(int, mainLines);
    QFETCH(bool, lastMainLineBlank);
    QFETCH(int, totalLines);
    QFETCH(int, footerAt);
    ApplyPaperSetting("3");

    QByteArray main;
    // A bare "LF" tag produces the blank line. The other lines carry their number, so a lost or
    // shifted line shows up in the comparison.
    for (int i = 1; i <= mainLines; ++i)
        main += (i == mainLines && lastMainLineBlank ? QByteArray("LF")
                                                     : "LFBARIS " + QByteArray::number(i)) +
                "|";
    // There is no closing "|" on purpose: the stub prints its unterminated tail, unlike the
    // single-part layout, which drops it.
    const QByteArray stub = "LFIDPEL 5123|CNJAN24";
    const ReceiptLayout layout = layoutReceipt(main + "[*-*]" + stub, "", Stan, Rrn, true);
    const QByteArrayList &lines = layout.lines;

    QCOMPARE(lines.size(), totalLines);
    QCOMPARE(lines.first(), esc("@") + esc("jA") + esc("3") + '\x19' + esc("g"));
    QCOMPARE(lines.last(), esc("J") + '\x22');
    // The stub side contributes 34 blanks here, then comes the same 85-column footer line as in
    // the single-part layout.
    QCOMPARE(lines[footerAt], blanks(34) + blanks(12) + Footer + blanks(13));
    // The stub's one full line and its cut tail, then a blank stub column on every further line.
    QCOMPARE(lines[2].left(35), "IDPEL 5123" + blanks(25));
    // The stub column with its gap is 35 wide, and "JAN24" is centred in it as 15 + 5 + 15.
    QCOMPARE(lines[3].left(35), blanks(15) + "JAN24" + blanks(15));
    // With a blank last main line the final index of this loop is the footer line itself. It
    // passes as well, since it starts with 34 + 12 = 46 blanks.
    for (int i = 4; i < 2 + mainLines; ++i)
        QCOMPARE(lines[i].left(35), blanks(35));
    if (!lastMainLineBlank)
        QCOMPARE(lines[1 + mainLines].mid(35),
                 "BARIS " + QByteArray::number(mainLines) +
                     blanks(85 - 6 - int(QByteArray::number(mainLines).size())));
    // Covers the fill lines between the footer and the end line. They must be truly empty, without
    // even a blank stub column.
    for (int i = footerAt + 1; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].isEmpty(), qPrintable(QString("line %1 not empty").arg(i)));
}

void TestReceipt::commandBytesStayInsideTheColumn_data()
{
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("want");

    // 17 characters of label and 80 of filler make 97, longer than any column tested here, so each
    // row shows where the text is cut.
    const QByteArray longName = QByteArray("NAMA PELANGGAN : ") + QByteArray(80, 'X');
    // The limit counts visible characters only. 77 of the 97 remain, and the commands around them
    // take no room; if they were counted, or cut off with the text, bold and pitch would run on
    // into the next line.
    QTest::newRow("bold line of code 8: 77 visible characters")
        << QByteArray("1") << "LB" + longName + "|" << 2
        << esc("E") + esc("g") + longName.left(77) + esc("M") + esc("F");
    QTest::newRow("bold line of code 10: 81 visible characters")
        << QByteArray("0") << "LB" + longName + "|" << 2 << esc("E") + longName.left(81) + esc("F");
    // Text longer than the column leaves nothing to centre, so the result equals that of the
    // left-aligned row above.
    QTest::newRow("centred bold line keeps its closing command")
        << QByteArray("0") << "CB" + longName + "|" << 2 << esc("E") + longName.left(81) + esc("F");
    // Double width and bold end inside the stub column, not in the main part beside it.
    QTest::newRow("bold stub line") << QByteArray("3") << "LFIDPEL|[*-*]LB" + longName + "|" << 2
                                    << esc("W1") + esc("E") + longName.left(24) + esc("F") +
                                           esc("W0") + " " + "IDPEL" + blanks(80);
}

void TestReceipt::commandBytesStayInsideTheColumn()
{
    QFETCH(QByteArray, paper);
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QByteArray, want);
    ApplyPaperSetting(paper);
    const ReceiptLayout layout = layoutReceipt(text, "", Stan, Rrn, true);
    // Checked first because indexing past the end of the list would abort the program instead of
    // failing the row. Index 2 is the first text line, after the init line and the header.
    QVERIFY(layout.lines.size() > line);
    // In the stub row the 24 visible characters, the commands that end bold and double width, and
    // one blank come before the main part, whose 5 + 80 characters keep the full 85 columns.
    QCOMPARE(layout.lines[line], want);
}

void TestReceipt::checkCodeFooter()
{
    // Independent of the code under test: MD5 over prefix + STAN/RRN/user + suffix.
    const QByteArray f = "000123/012345678912/KASIR01";
    const QByteArray code =
        QCryptographicHash::hash("Kv" + f + "s7Rb", QCryptographicHash::Md5).toHex();
    QCOMPARE(receiptCheckLine(Stan, Rrn), f + "/" + code);
    // Checks the constant as well as the function, since the layout tests compare with Footer and
    // would otherwise rest on a copied value.
    QCOMPARE(receiptCheckLine(Stan, Rrn), Footer);
    // Same payment, other cashier: the line has to change, because the user is part of it and of
    // the hashed text.
    UserId = "KASIR02";
    QVERIFY(receiptCheckLine(Stan, Rrn) != Footer);
}

void TestReceipt::escapeMode_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<QByteArray>("printerName");

    // No job is sent in this test; the destinations merely have to be recognised by their prefix.
    // The expected names are in capitals, path included, so CurrentPrinterName() serves for
    // comparing models and cannot be used as a destination.
    const QByteArray file = "file:/tmp/nowhere.prn";
    const QByteArray pdf = "pdf:/tmp/nowhere.pdf";
    // Modes 1 and 2 decide by themselves. This row asks for escapes on a PDF destination and the
    // next refuses them for a dot-matrix model, each the opposite of the automatic choice.
    QTest::newRow("mode 1, page printer")
        << QByteArray("1") << pdf << QByteArray() << true << pdf.toUpper();
    QTest::newRow("mode 2, dot-matrix model")
        << QByteArray("2") << file << QByteArray("Epson LX-300+") << false
        << QByteArray("EPSON LX-300+");
    QTest::newRow("automatic, file printer")
        << QByteArray("0") << file << QByteArray() << true << file.toUpper();
    QTest::newRow("automatic, PDF")
        << QByteArray("0") << pdf << QByteArray() << false << pdf.toUpper();
    // The configured model outranks the destination: a PDF destination alone gives no escapes, as
    // the row above shows, but with this model it does.
    QTest::newRow("automatic, dot-matrix model")
        << QByteArray("0") << pdf << QByteArray("Epson LQ-310 ESC/P2") << true
        << QByteArray("EPSON LQ-310 ESC/P2");
    // An empty mode behaves like "0". The file destination would get escapes by itself; the laser
    // model turns them off.
    QTest::newRow("automatic, laser model")
        << QByteArray("") << file << QByteArray("HP LaserJet 1020") << false
        << QByteArray("HP LASERJET 1020");
    QTest::newRow("automatic, no printer")
        << QByteArray("0") << QByteArray() << QByteArray() << false << QByteArray();
}

void TestReceipt::escapeMode()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, destination);
    QFETCH(QByteArray, model);
    QFETCH(bool, escapes);
    QFETCH(QByteArray, printerName);
    PrinterMode = mode;
    useDestination(destination);
    if (!model.isEmpty())
        QVERIFY(writeRegistryValue(PrinterModelKey, PrinterModelValue, model));
    QCOMPARE(receiptEscapeMode(), escapes);
    QCOMPARE(CurrentPrinterName(), printerName);
}

void TestReceipt::receiptReachesPrinter_data()
{
    QTest::addColumn<bool>("cups");
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<TRAWPrinterFontPitch>("pitch");

    QTest::newRow("file printer, code 8")
        << false << QByteArray("1") << "receipt-esc-8.txt" << rfpCondensed;
    QTest::newRow("file printer, code 10")
        << false << QByteArray("0") << "receipt-esc-10.txt" << rfpNormal;
    QTest::newRow("file printer, two parts")
        << false << QByteArray("3") << "receipt-esc-4.txt" << rfpCondensed;
    QTest::newRow("CUPS queue, code 8")
        << true << QByteArray("1") << "receipt-esc-8.txt" << rfpCondensed;
    QTest::newRow("CUPS queue, two parts")
        << true << QByteArray("3") << "receipt-esc-4.txt" << rfpCondensed;
}

void TestReceipt::receiptReachesPrinter()
{
    QFETCH(bool, cups);
    QFETCH(QByteArray, paper);
    QFETCH(QString, golden);
    QFETCH(TRAWPrinterFontPitch, pitch);
    ApplyPaperSetting(paper);
    // Mode 1 forces the raw path, so the outcome does not hang on how the printer's name is
    // classified.
    PrinterMode = "1";
    const QByteArray expected = rawJob(goldenLines(golden), pitch);

    if (!cups) {
        const QString out = path(QString("receipt-%1.prn").arg(++m_files));
        useDestination("file:" + QFile::encodeName(out));
        QVERIFY(PrintReceipt(ReceiptText, "ASLI", Stan, Rrn, true));
        QCOMPARE(readFile(out), expected);
    } else {
        if (!m_cupsUp)
            QSKIP(qPrintable("cupsd cannot run here: " + m_cups->reason()));
        // The device has to exist before the queue, which is given its port.
        testsupport::AppSocketPrinter device;
        QVERIFY2(m_cups->addRawQueue("STRUK", device.port()), qPrintable(m_cups->reason()));
        // init() removed LPDEST and PRINTER, so PrintReceipt() must find the queue as the server's
        // default. This is the path for a cashier who has chosen no printer.
        QVERIFY2(m_cups->setDefault("STRUK"), qPrintable(m_cups->reason()));
        // The result is kept and checked later. A failing QVERIFY returns from the function at
        // once, and the queue would then remain for the following rows.
        const bool printed = PrintReceipt(ReceiptText, "ASLI", Stan, Rrn, true);
        const QByteArray received = device.waitForJob();
        QVERIFY2(m_cups->deleteQueue("STRUK"), qPrintable(m_cups->reason()));
        QVERIFY(printed);
        // The server's log is printed before the comparisons, since the first failing one leaves
        // the function.
        if (received != expected)
            qWarning("%s", qPrintable(m_cups->errorLog()));
        // The size comes first because a short number says more about a truncated job than two
        // long byte strings do.
        QCOMPARE(received.size(), expected.size());
        QCOMPARE(received, expected);
    }
    QVERIFY(MessageScript::shown().isEmpty());
    // The shared receipt lines must be released after printing, so that the next receipt does not
    // start from old ones.
    QVERIFY(!ReceiptLines.has_value());
}

void TestReceipt::pageReportToPdf_data()
{
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<double>("widthPt");
    QTest::addColumn<double>("heightPt");
    QTest::addColumn<int>("pages");

    // 210 mm wide; the paper height of the setting (278 mm divided by 2, 3 or 4).
    QTest::newRow("code 10") << QByteArray("0") << QByteArray("0") << QByteArray()
                             << "receipt-plain.txt" << 595.276 << 394.016 << 1;
    // The same text as code 10 on a third of 278 mm: 92.667 mm * 72 / 25.4 = 262.677 points. That
    // is too short for one page, hence two.
    QTest::newRow("code 8") << QByteArray("1") << QByteArray("0") << QByteArray()
                            << "receipt-plain.txt" << 595.276 << 262.677 << 2;
    QTest::newRow("code 4, two parts, small font")
        << QByteArray("3") << QByteArray("0") << QByteArray() << "receipt-plain-4.txt" << 595.276
        << 197.008 << 1;
    // Mode 2 uses the page report even when the printer is a dot-matrix one.
    QTest::newRow("mode 2 on a dot-matrix printer")
        << QByteArray("0") << QByteArray("2") << QByteArray("EPSON LX-300+") << "receipt-plain.txt"
        << 595.276 << 394.016 << 1;
}

void TestReceipt::pageReportToPdf()
{
    QFETCH(QByteArray, paper);
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, model);
    QFETCH(QString, golden);
    QFETCH(double, widthPt);
    QFETCH(double, heightPt);
    QFETCH(int, pages);
    ApplyPaperSetting(paper);
    PrinterMode = mode;
    if (!model.isEmpty())
        QVERIFY(writeRegistryValue(PrinterModelKey, PrinterModelValue, model));
    const QString out = path(QString("receipt-%1.pdf").arg(++m_files));
    useDestination("pdf:" + QFile::encodeName(out));

    // Fails if PrintReceipt() reports an error; the PDF is read only after a successful return.
    QVERIFY(PrintReceipt(ReceiptText, "", Stan, Rrn, false));
    QVERIFY(MessageScript::shown().isEmpty());
    const PdfText pdf = readPdf(out);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));

    const QByteArray missing = missingLine(visibleLines(goldenLines(golden)), pdf.text);
    QVERIFY2(missing.isEmpty(), qPrintable("not in the PDF: [" + missing + "]\n" + pdf.text));
    // Field62 contains "[LUNAS]". Together with the checks below this shows that the brackets were
    // replaced and the bold tags consumed, not printed as text.
    QVERIFY(pdf.text.contains("(LUNAS)"));
    QVERIFY(!pdf.text.contains("<b>"));
    QVERIFY(!pdf.text.contains('['));
    // The PDF writer rounds the page to whole points.
    const QList<QByteArray> size = pdfInfoField(pdf.info, "Page size").split(' ');
    // The size has the form "595 x 394 pts", which splits into four words. The count is tested
    // first so that the indexes used here and below exist.
    QVERIFY2(size.size() == 4 && size[3] == "pts", pdf.info.constData());
    QVERIFY2(qAbs(size[0].toDouble() - widthPt) < 1 && qAbs(size[2].toDouble() - heightPt) < 1,
             pdf.info.constData());
    QCOMPARE(pdfInfoField(pdf.info, "Pages").toInt(), pages);
    QCOMPARE(pdfInfoField(pdf.info, "Title"), QByteArray("STRUK"));
    // The bold lines are set in a bold face.
    QVERIFY2(pdf.fonts.toLower().contains("bold"), pdf.fonts.constData());
}

void TestReceipt::plainLinesToPdf()
{
    const QString out = path("plain-lines.pdf");
    useDestination("pdf:" + QFile::encodeName(out));
    QByteArrayList lines;
    // 150 lines are enough to need a second page, so the page break of the plain path is covered
    // too.
    for (int i = 1; i <= 150; ++i)
        lines << "BARIS " + QByteArray::number(i) + " <b>TEBAL</b> [X]";

    const PrintResult result = PrintLinesGdi(lines, 10, 11);
    QVERIFY2(result.ok, result.error.constData());
    const PdfText pdf = readPdf(out);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // Drawn as they are, tags and brackets included, over more than one page.
    const QByteArray missing = missingLine(lines, pdf.text);
    QVERIFY2(missing.isEmpty(), qPrintable("not in the PDF: [" + missing + "]"));
    QVERIFY(pdfInfoField(pdf.info, "Pages").toInt() > 1);
}

void TestReceipt::printViaTempFile_data()
{
    QTest::addColumn<bool>("printerThere");
    QTest::newRow("printed") << true;
    QTest::newRow("printer not available") << false;
}

void TestReceipt::printViaTempFile()
{
    QFETCH(bool, printerThere);
    // The folder "missing" does not exist, so the file printer cannot be opened there.
    const QString out = printerThere ? path("temp-file.prn") : path("missing/temp-file.prn");
    useDestination("file:" + QFile::encodeName(out));
    QByteArrayList lines;
    QByteArray expected;
    // More than one 16384-byte block, every byte value once.
    for (int i = 0; i < 300; ++i)
        lines << QByteArray(100, char('A' + i % 26));
    // Includes NUL, line feed, carriage return and form feed, which a copy in text mode or one
    // that stops at NUL would damage. In all, 300 * 102 + 258 = 30858 bytes are expected, one full
    // block and a partial second one.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    lines << all;
    // This path ends lines with CR LF, whereas the raw printer component writes LF CR.
    for (const QByteArray &line : lines)
        expected += line + "\r\n";

    const PrintResult result = PrintViaTempFile(lines);
    QCOMPARE(result.ok, printerThere);
    if (printerThere)
        QCOMPARE(readFile(out), expected);
    else
        QCOMPARE(result.error,
                 "The printer \"file:" + QFile::encodeName(out) + "\" is not available.");
    // The temporary file is gone either way, and nothing was shown.
    QCOMPARE(QDir(m_dir.filePath("home/temp")).entryList({"debugprint_*"}, QDir::Files),
             QStringList());
    QVERIFY(MessageScript::shown().isEmpty());
}

void TestReceipt::rawLinesBreakPagesAt84()
{
    const QString out = path("report.prn");
    useDestination("file:" + QFile::encodeName(out));
    QByteArrayList lines;
    for (int i = 1; i <= 90; ++i)
        lines << "LAPORAN " + QByteArray::number(i);
    QVERIFY(PrintRawLines(lines).ok);
    const QByteArray job = readFile(out);
    QCOMPARE(job.count('\f'), 1);
    const int feed = job.indexOf("\n\r\f");
    QVERIFY(feed > job.indexOf("LAPORAN 84\n\r"));
    QVERIFY(feed < job.indexOf("LAPORAN 85\n\r"));
    // Without a pitch argument PrintRawLines() prints condensed, yet the job still opens with the
    // block in normal pitch.
    QVERIFY(job.startsWith(rawJob({}, rfpCondensed)));
}

using Thrower = std::function<void()>;

void TestReceipt::printingThrows_data()
{
    QTest::addColumn<Thrower>("step");
    QTest::addColumn<bool>("caught");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("spooler") << Thrower([] { throw ERAWPrinterError("No default printer found."); })
                             << true << QByteArray("No default printer found.");
    // An exception with an empty text must still give the cashier something to read, so a fixed
    // sentence takes its place.
    QTest::newRow("spooler without a text") << Thrower([] { throw ERAWPrinterException(""); })
                                            << true << QByteArray("Unknown printing error.");
    QTest::newRow("memory") << Thrower([] { throw std::bad_alloc(); }) << true
                            << QByteArray("std::bad_alloc");
    // Not printing failures: a test's exit hook, a table error, a foreign type pass on.
    QTest::newRow("runtime error") << Thrower([] { throw std::runtime_error("handler failed"); })
                                   << false << QByteArray();
    // An int is not derived from std::exception, so this covers types that a handler for that
    // class would miss.
    QTest::newRow("foreign type") << Thrower([] { throw 42; }) << false << QByteArray();
}

void TestReceipt::printingThrows()
{
    QFETCH(Thrower, step);
    QFETCH(bool, caught);
    QFETCH(QByteArray, error);
    bool passedOn = false;
    PrintResult result;
    // The outer handler takes any type, so what GuardedPrint() lets through is recorded here and
    // does not end the test program. Each step throws, so the return inside the lambda is not
    // reached.
    try {
        result = GuardedPrint([&] {
            step();
            return PrintResult{};
        });
    } catch (...) {
        passedOn = true;
    }
    QCOMPARE(passedOn, !caught);
    if (caught) {
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
    }
}

void TestReceipt::printerFailure_data()
{
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<bool>("cupsRefuses");
    QTest::addColumn<bool>("moduleMissing");
    QTest::addColumn<QByteArray>("error");

    // Both paths lie in a folder that does not exist. printerFailure() also checks at the end that
    // printing did not create it.
    const QByteArray missingFile = "file:" + QFile::encodeName(path("missing/receipt.prn"));
    const QByteArray missingPdf = "pdf:" + QFile::encodeName(path("missing/receipt.pdf"));
    QTest::newRow("raw, file printer in a missing folder")
        << QByteArray("0") << QByteArray("1") << missingFile << false << false
        << "The printer \"" + missingFile + "\" is not available.";
    QTest::newRow("raw, two parts, no default printer")
        << QByteArray("3") << QByteArray("1") << QByteArray() << false << false
        << QByteArray("No default printer found.");
    QTest::newRow("page report, PDF in a missing folder")
        << QByteArray("0") << QByteArray("2") << missingPdf << false << false
        << QByteArray("Error printing the document \"STRUK\".");
    QTest::newRow("page report, no default printer")
        << QByteArray("0") << QByteArray("2") << QByteArray() << false << false
        << QByteArray("No default printer found.");
    QTest::newRow("page report, no such queue")
        << QByteArray("0") << QByteArray("2") << QByteArray("TIDAK_ADA") << false << false
        << QByteArray("The printer \"TIDAK_ADA\" is not available.");
    // The queue exists but rejects jobs, so the failure comes at submission. The message then
    // names the document, "RAW Printing" here and "STRUK" for the page report, and not the
    // printer.
    QTest::newRow("raw, CUPS queue refuses the job")
        << QByteArray("1") << QByteArray("1") << QByteArray("TOLAK") << true << false
        << QByteArray("Error printing the document \"RAW Printing\".");
    // The destination itself is usable; only the module is missing. The cashier sees the same text
    // as for an absent printer, and the real cause is left to the log.
    const QByteArray pdf = "pdf:" + QFile::encodeName(path("receipt-module.pdf"));
    QTest::newRow("page report, the page-printing module missing")
        << QByteArray("0") << QByteArray("2") << pdf << false << true
        << "The printer \"" + pdf + "\" is not available.";
}

void TestReceipt::printerFailure()
{
    QFETCH(QByteArray, paper);
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, destination);
    QFETCH(bool, cupsRefuses);
    QFETCH(bool, moduleMissing);
    QFETCH(QByteArray, error);
    ApplyPaperSetting(paper);
    PrinterMode = mode;
    // Held by a pointer because a single row needs a device, and it must live until the queue is
    // deleted below.
    std::unique_ptr<testsupport::AppSocketPrinter> device;
    if (cupsRefuses) {
        if (!m_cupsUp)
            QSKIP(qPrintable("cupsd cannot run here: " + m_cups->reason()));
        device = std::make_unique<testsupport::AppSocketPrinter>();
        QVERIFY2(m_cups->addRawQueue(destination, device->port()), qPrintable(m_cups->reason()));
        QVERIFY2(m_cups->rejectJobs(destination), qPrintable(m_cups->reason()));
    }
    const QString module = path("missing/libloket_printing.so");
    if (moduleMissing)
        setPagePrinterModuleFile(module);
    // Restores the real module on every way out, including the early return of a failing QVERIFY
    // or QSKIP. Otherwise the later page-report cases would still look for the missing file.
    const auto moduleBack = qScopeGuard([] { testsupport::usePagePrintingModule(); });
    useDestination(destination);

    // The payment screen's tail: print, then tell the cashier the payment is done.
    MessageScript::queue(MessageButton::OK);
    // Two answers are queued, one for the warning about the printer and one for the message that
    // the payment is done.
    MessageScript::queue(MessageButton::OK);
    // Starts as true, so the later check for false can pass only through the value PrintReceipt()
    // returns.
    bool printed = true;
    try {
        printed = PrintReceipt(ReceiptText, "ASLI", Stan, Rrn, true);
    } catch (...) {
        QFAIL("an exception left PrintReceipt");
    }
    ShowMessageCode("U02:I-TR", 64, "");
    // Removed before the checks, since any of them may leave the function.
    if (cupsRefuses)
        m_cups->deleteQueue(destination);

    QVERIFY(!printed);
    const QList<ShownMessage> shown = MessageScript::shown();
    // The count guards the indexes below and shows that the failure was reported once. The order
    // matters as well: first the printer warning, then the finished payment, which the failure
    // must not suppress.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].label, QByteArray("U02:W-TR:10"));
    QCOMPARE(shown[0].text, error);
    QCOMPARE(shown[1].label, QByteArray("U02:I-TR:64"));
    QCOMPARE(shown[1].text, QByteArray("\r\nTRANSAKSI SELESAI\r\n"));
    // The log line carries STAN and RRN, so a receipt that was not printed can be traced to its
    // payment.
    QVERIFY2(programLog().contains("[Print] Receipt 000123/012345678912 not printed: " + error),
             programLog().constData());
    // A missing module is named in the log, for whoever installed the program.
    if (moduleMissing)
        QVERIFY2(programLog().contains("[Print] page printing module not loaded: " +
                                       QFile::encodeName(module) + ": "),
                 programLog().constData());
    QVERIFY(!ReceiptLines.has_value());
    // Nothing half-printed stays behind.
    QVERIFY(!QFile::exists(path("missing")));
    QVERIFY(!QFile::exists(path("receipt-module.pdf")));
}

void TestReceipt::cupsQueueModel()
{
    if (!m_cupsUp)
        QSKIP(qPrintable("cupsd cannot run here: " + m_cups->reason()));
    testsupport::AppSocketPrinter device;
    QVERIFY2(m_cups->addRawQueue("KASIR1", device.port()), qPrintable(m_cups->reason()));
    useDestination("KASIR1");

    // A raw queue names no model: the queue's name, and ESC/P goes through.
    QCOMPARE(CurrentPrinterName(), QByteArray("KASIR1"));
    // A queue name that says nothing about the model counts as dot-matrix, so escapes are the
    // default for raw queues.
    QVERIFY(IsDotMatrixPrinter());
    // The setting names the model the queue cannot tell.
    QVERIFY(writeRegistryValue(PrinterModelKey, PrinterModelValue, "Epson LQ-300+ (USB)"));
    QCOMPARE(CurrentPrinterName(), QByteArray("EPSON LQ-300+ (USB)"));
    QVERIFY(IsDotMatrixPrinter());
    // The same queue with a laser model set: the configured name decides, not the kind of queue.
    QVERIFY(writeRegistryValue(PrinterModelKey, PrinterModelValue, "Brother HL-L2320D"));
    QVERIFY(!IsDotMatrixPrinter());
    QVERIFY2(m_cups->deleteQueue("KASIR1"), qPrintable(m_cups->reason()));
}

void TestReceipt::pageReportToCupsQueue()
{
    if (!m_cupsUp)
        QSKIP(qPrintable("cupsd cannot run here: " + m_cups->reason()));
    testsupport::AppSocketPrinter device;
    QVERIFY2(m_cups->addRawQueue("LASER", device.port()), qPrintable(m_cups->reason()));
    useDestination("LASER");
    ApplyPaperSetting("0");
    // Forces the page report. In automatic mode this raw queue would count as dot-matrix, as
    // cupsQueueModel() shows, and would be sent the escape layout.
    PrinterMode = "2";

    // As in receiptReachesPrinter(), the result is checked after the queue has been removed.
    const bool printed = PrintReceipt(ReceiptText, "", Stan, Rrn, false);
    const QByteArray job = device.waitForJob();
    QVERIFY2(m_cups->deleteQueue("LASER"), qPrintable(m_cups->reason()));
    QVERIFY(printed);
    QVERIFY(MessageScript::shown().isEmpty());
    // The page job, not the receipt's raw lines.
    QVERIFY2(job.startsWith("%PDF") || job.startsWith("%!PS"), job.left(40).constData());
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the meta-object is undefined at link time.
QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
