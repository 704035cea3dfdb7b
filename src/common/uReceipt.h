// Receipt layout and printing. The host's receipt text (lines separated by "|", optional layout
// tags, "[*-*]" between the main part and the stub) is laid out for the paper setting
// (ReceiptFontSize) and printed at once: raw with ESC/P commands on dot-matrix printers, through
// the page report (a page printer and QPainter) on other printers. Page printers come from the
// page-printing module (common/pagePrinter.h), loaded at the first page print.
//
// No print routine throws a printing failure (GuardedPrint below). PrintReceipt reports a failed
// print to the cashier and the program log and returns, so a screen that has just been paid still
// shows that the payment went through.
//
// The printer is the spooler's default destination (platform/cupsSpooler.h): a CUPS queue,
// "file:PATH" (raw bytes into PATH) or, for the page paths only, "pdf:PATH" (a PDF into PATH).
#pragma once

#include "common/RAWPrinter.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class PagePrinter;

// What an output routine did. Error is the text for the cashier and the log.
struct PrintResult {
    bool ok = true;
    QByteArray error;

    static PrintResult failure(const QByteArray &Error) { return {false, Error}; }
};

// Runs one print step and makes a failed print of what printing throws: the raw printer
// component's ERAWPrinterException (every failed spooler call) and std::bad_alloc (a line or
// page buffer that cannot grow), with its text. Anything else thrown is no printing failure and
// goes on to the caller.
PrintResult GuardedPrint(const std::function<PrintResult()> &Print);

// --- Receipts ---------------------------------------------------------------------------------

// Lays out and prints one receipt. CopyName "ASLI" (also when empty) or "COPY"; Stan and Rrn are
// answer fields 11 and 37. Flag has no effect on the print. True when the receipt was printed;
// a failure has been shown and logged when it returns false.
bool PrintReceipt(const QByteArray &Text, const QByteArray &CopyName, const QByteArray &Stan,
                  const QByteArray &Rrn, bool Flag = false);

// The two-part layout of layout code 4 (stub beside the main part); PrintReceipt calls it.
bool PrintReceiptTwoPart(const QByteArray &Text, const QByteArray &CopyName, const QByteArray &Stan,
                         const QByteArray &Rrn, bool Flag = false);

// A laid-out receipt: its lines and the raw pitch they print with in escape mode.
struct ReceiptLayout {
    QByteArrayList lines;
    bool escapes = false;
    TRAWPrinterFontPitch pitch = rfpNormal;
};

// The lines PrintReceipt prints for ReceiptFontSize, with or without printer commands (the
// two-part layout when the code is 4 and Text has a stub). Reads the program clock, the
// program's version, UserId and, for code 6 in escape mode, CurrentPrinterName.
ReceiptLayout layoutReceipt(const QByteArray &Text, const QByteArray &CopyName,
                            const QByteArray &Stan, const QByteArray &Rrn, bool Escapes);

// Escape mode: PrinterMode "1" on, "2" off, otherwise IsDotMatrixPrinter.
bool receiptEscapeMode();

// The footer's text before centring: Stan + "/" + Rrn + "/" + UserId + "/" + check code.
QByteArray receiptCheckLine(const QByteArray &Stan, const QByteArray &Rrn);

// Shows a print failure to the cashier ("U02:W-TR", 100, the error's text) and writes it to the
// program log, with What naming the job.
void reportPrintFailure(const QByteArray &Error, const QByteArray &What);

// --- Printer commands and the printer -------------------------------------------------------

// ESC "3" N: line spacing in 1/216 inch. N is one byte (0 to 255).
QByteArray EscLineSpacing(int N);
// ESC "J" N: paper feed in 1/216 inch.
QByteArray EscFeed(int N);

// The setting that names the printer's model where the spooler cannot tell it (a raw queue, a
// "file:" destination): the registry value "Model" of the key "Printer".
inline constexpr char PrinterModelKey[] = "Printer";
inline constexpr char PrinterModelValue[] = "Model";

// The current printer's model, upper case: the setting above when set, else the default
// destination's make and model (a raw queue has none), else the destination's name.
QByteArray CurrentPrinterName();

// True for a printer that takes ESC/P text: a model (setting or make and model) of a dot-matrix
// family, or, where no model is known, a raw CUPS queue or a "file:" destination.
bool IsDotMatrixPrinter();

// --- Output routines ------------------------------------------------------------------------

// One raw job on the default printer: condensed or normal Courier, one WriteLine per line, no
// form feed at the end, 68 lines per spooler page.
PrintResult PrintRawLinesPitch(const QByteArrayList &Lines, TRAWPrinterFontPitch Pitch);
// The same in condensed pitch with 84 lines per spooler page (reports).
PrintResult PrintRawLines(const QByteArrayList &Lines);
// Condensed pitch without the spooler page's form feed: for lines that feed their own pages.
PrintResult PrintRawLinesContinuous(const QByteArrayList &Lines);
// One raw job of a pre-printed form whose first line sets the printer up (reset, pitch, line
// spacing): the lines go out as they are, each ended LF CR, with no font or pitch command of the
// component after them, so the form prints in the pitch it chose.
PrintResult PrintRawFormLines(const QByteArrayList &Lines);
// Writes the lines, each ended by CR LF, to "debugprint_" + yymmddhhnnsszzz + ".txt" in the
// temporary folder, sends it with PrintRawFile and deletes it.
PrintResult PrintViaTempFile(const QByteArrayList &Lines);
// Copies the file to the default printer as one raw document "MyDocument". Shows nothing.
PrintResult PrintRawFile(const QString &FileName);
// Plain lines on the current page printer, drawn as they are ("<b>" prints literally) at Left
// (device units) in a monospaced font of FontSize points, a new page when one is full.
PrintResult PrintLinesGdi(const QByteArrayList &Lines, int Left, int FontSize);
// The same on a printer the caller set up (e.g. through the printer dialog).
PrintResult PrintLinesGdi(PagePrinter &Printer, const QByteArrayList &Lines, int Left, int FontSize);

// The page printer of the default destination; null, with Error set, when there is none, the
// spooler does not know it or the page-printing module cannot be loaded.
std::unique_ptr<PagePrinter> defaultPagePrinter(QByteArray &Error);

// The page printer for a destination: "pdf:PATH" writes a PDF into PATH, any other name is a
// spooler printer. Names nothing of the page; the routines above set it up. Null when the
// page-printing module cannot be loaded.
std::unique_ptr<PagePrinter> makeReceiptPrinter(const QByteArray &Destination);

// The page-printing module's file: libloket_printing.so beside the program unless set (tests).
QString pagePrinterModuleFile();
// Sets the file the next load looks for; a module already loaded is no longer handed out.
void setPagePrinterModuleFile(const QString &File);

// "Lucida Console", "Courier New", "Courier" or "Andale Mono", the first one installed; else the
// system's monospaced font.
QFont receiptFont(int PointSize);

// --- The page report ------------------------------------------------------------------------

// The receipt report for page printers: one page of 210 by 139 mm with 10 mm margins and one
// memo "body" that shows ReceiptLines, with "<b>" ... "</b>" drawn bold.
class TReceiptReport
{
public:
    // The memo "body" as the print event fills it.
    QByteArray Body;
    QFont BodyFont;
    double LineSpacingPt = 1.5;
    double PageWidthMm = 210;
    double PageHeightMm = 139;
    double MarginMm = 10;

    // Fills the memo from ReceiptLines: each line after a carriage return, "[" and "]" as "("
    // and ")", font size ReceiptFontSize, no extra line spacing for codes 4 and 6.
    void frxrprt1BeforePrint();
    // The page's paper height := ReceiptPaperHeight (when set).
    void frxrprt1PrintPage();
    // Prepares the report and prints it on Printer without a dialog, document name "STRUK".
    PrintResult Print(PagePrinter &Printer);
};

// The report on the default printer.
PrintResult PrintReceiptReport();

// One line of the memo in its runs of plain and bold text: "<b>" starts bold, "</b>" ends it,
// both drawn as nothing; InBold carries the state from line to line.
struct ReceiptPiece {
    QByteArray text;
    bool bold = false;
};
QList<ReceiptPiece> receiptPieces(const QByteArray &Line, bool &InBold);
