/*
 * Turns receipt text, a run of tagged parts each ended by "|", into lines and prints them on the
 * default destination. The layout functions fill a ReceiptLayout either with escape commands for a
 * raw job or with bold tags for a page drawn by QPainter. PrintReceipt and PrintReceiptTwoPart run
 * layout and printing together in printGuardedReceipt, and printReceiptLayout picks the output
 * routine from the layout and from whether the program runs under Wine. The page report takes no
 * lines as an argument: it reads the shared ReceiptLines, which must be set before it prints and
 * is reset afterwards. GuardedPrint turns printer exceptions and failed allocations into a
 * PrintResult, so a failed receipt is reported and answered with false.
 */
#include "common/uReceipt.h"

#include "common/SystemConstants.h"
#include "common/ownModule.h"
#include "common/pagePrinter.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uSharedLists.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "platform/cupsSpooler.h"
#include "platform/registry.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "vkunit/vkUtility.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

namespace
{

// Divides the main text from the stub text; in the two-part layout a second marker ends the stub.
const QByteArray StubMarker("[*-*]");
const QByteArray pdfPrefix("pdf:");

// Widths in columns. Right-aligned text gets three columns less than its part, 82 of 85 in the
// main part and 31 of 34 in the stub. With the blank between the parts, a full two-part line takes
// 34 + 1 + 85 = 120 columns.
constexpr int MainWidth = 85;
constexpr int MainRightWidth = 82;
constexpr int HeaderWidth = 82;
constexpr int StubWidth = 34;
constexpr int StubRightWidth = 31;

QByteArray esc(const char *Rest)
{
    // The escape byte stays in a literal of its own: in "\x1bE" the compiler would read the E as
    // another hex digit. Rest ends at its first zero byte, so commands with a numeric parameter
    // append that byte themselves.
    return QByteArray("\x1b") + Rest;
}

const QByteArray Init = esc("@");
const QByteArray BoldOn = esc("E");
const QByteArray BoldOff = esc("F");
const QByteArray Pitch15 = esc("g");
const QByteArray Pitch12 = esc("M");
const QByteArray WideOn = esc("W1");
const QByteArray WideOff = esc("W0");
const QByteArray ReverseFeedA = esc("jA");
const QByteArray Condensed("\x0f");
// The combined commands must stay below their parts, because constants in one source file are
// initialised in the order they are written.
const QByteArray WideBoldOn = WideOn + BoldOn;
const QByteArray WideBoldOff = BoldOff + WideOff;
const QByteArray BoldPitch15On = BoldOn + Pitch15;
const QByteArray Pitch12BoldOff = Pitch12 + BoldOff;

// What a layout puts around the receipt when it drives the printer itself: init becomes the first
// line and end the last. Without escapes the single-part layout keeps these defaults, and fillTo
// then only helps to size the list.
struct EscapeSet {
    QByteArray init;
    QByteArray end;
    TRAWPrinterFontPitch pitch = rfpNormal;
    int fillTo = 41; // lines before the end line, init line included
};

bool isEpson300Plus()
{
    // Both names are exactly 13 characters, so a longer model name that begins with one of them
    // matches too. CurrentPrinterName answers in upper case, which the comparison relies on.
    const QByteArray name = CurrentPrinterName().left(13);
    return name == "EPSON LX-300+" || name == "EPSON LQ-300+";
}

// The commands of the single-part layout for a layout code.
EscapeSet singlePartCommands(int Code)
{
    // Codes 6 and 8 print condensed on a short form of 25 or 27 lines; any other code gets the
    // 41-line form at normal pitch. The line spacing, final feed and line count of a case belong
    // together, so changing one moves the paper position at which the next receipt starts.
    switch (Code) {
    case 6:
        if (isEpson300Plus())
            return {Init + ReverseFeedA + Condensed + EscLineSpacing(23) + Pitch12, EscFeed(60),
                    rfpCondensed, 25};
        return {Init + Condensed + EscLineSpacing(22) + Pitch12, EscFeed(20), rfpCondensed, 25};
    case 8:
        return {Init + Condensed + EscLineSpacing(26) + Pitch12, EscFeed(65), rfpCondensed, 27};
    default:
        return {Init + EscLineSpacing(27) + Pitch15, EscFeed(55), rfpNormal, 41};
    }
}

EscapeSet twoPartCommands()
{
    return {Init + ReverseFeedA + EscLineSpacing(25) + Pitch15, EscFeed(34), rfpCondensed, 24};
}

// Printer commands take columns like text. A content too long for the width is cut before the
// closing commands, so bold or double width never runs on into the rest of the printed line.
// Written onto Out padded to Width, as the padding of the whole would.
void appendCommands(QByteArray &Out, QByteArrayView Open, QByteArrayView Content,
                    QByteArrayView Close, int Width, bool Centered)
{
    // Room left for the content once both commands are counted. Wide bold takes 5 + 5 bytes, so a
    // stub line of 34 columns keeps 24 characters of content; plain bold takes 2 + 2 and leaves 81
    // of 85.
    const int room = std::max(0, Width - int(Open.size() + Close.size()));
    const QByteArrayView content = Content.first(std::min<qsizetype>(room, Content.size()));
    const qsizetype size = Open.size() + content.size() + Close.size();
    if (size >= Width || !Centered) {
        const qsizetype start = Out.size();
        Out.append(Open).append(content).append(Close);
        // Truncation only bites when the commands alone exceed Width; otherwise the content has
        // already been cut to fit.
        if (size >= Width)
            Out.truncate(start + std::max(Width, 0));
        else
            Out.append(Width - size, ' ');
        return;
    }
    // Centring pads the line as a whole, so the commands and the content are first joined into one
    // piece. Only a centred line shorter than Width gets here.
    QByteArray wrapped;
    wrapped.reserve(size);
    wrapped.append(Open).append(content).append(Close);
    AppendCentered(Out, wrapped, Width);
}

enum class Column {
    Single,  // single-part layout
    TwoPart, // main part of the two-part layout
    Stub     // stub of the two-part layout
};

// One receipt line laid out by its tag, written onto Out. Line is trimmed.
void appendLine(QByteArray &Out, QByteArrayView Line, bool Escapes, int Code, Column Where)
{
    const bool stub = Where == Column::Stub;
    const int width = stub ? StubWidth : MainWidth;
    const int rightWidth = stub ? StubRightWidth : MainRightWidth;
    // A line shorter than two characters becomes all tag and no content. An empty line therefore
    // falls through to the last branches, where the stub is padded with blanks and the main part
    // adds nothing.
    const QByteArrayView tag = Line.first(std::min<qsizetype>(2, Line.size()));
    const QByteArrayView content = Line.sliced(tag.size());

    if (tag == "CN") {
        AppendCentered(Out, content, width);
    } else if (tag == "LF") {
        AppendPadRight(Out, content, width);
    } else if (tag == "RG") {
        // One closing period is dropped, so "RG1.000." prints 1.000. As the line was trimmed
        // before, such a period also keeps blanks in front of it: "RG100  ." prints 100 followed
        // by two blanks.
        AppendPadLeft(Out, Line.endsWith('.') ? content.chopped(1) : content, rightWidth);
    } else if (tag == "LB") {
        // The tags are added outside the padding and take no columns, since receiptPieces removes
        // them again before the page is drawn.
        if (!Escapes) {
            Out += "<b>";
            AppendPadRight(Out, content, width);
            Out += "</b>";
        } else if (Where != Column::Single) {
            // Both parts of the two-part layout use double width here, whatever Code says; Code
            // only matters for Column::Single.
            appendCommands(Out, WideBoldOn, content, WideBoldOff, width, false);
        } else if (Code == 6 || Code == 8) {
            // These layouts run at the Pitch12 setting of their init line, so the closing commands
            // must restore that pitch as well as end the bold.
            appendCommands(Out, BoldPitch15On, content, Pitch12BoldOff, width, false);
        } else {
            appendCommands(Out, BoldOn, content, BoldOff, width, false);
        }
    } else if (tag == "CB") {
        if (!Escapes) {
            Out += "<b>";
            AppendCentered(Out, content, width);
            Out += "</b>";
        } else {
            appendCommands(Out, BoldOn, content, BoldOff, width, true);
        }
    } else if (stub) {
        // Without a known tag the whole line is text, its first two characters included. The stub
        // is still padded, so that the main part beside it starts in its own column.
        AppendPadRight(Out, Line, width);
    } else {
        Out += Line;
    }
}

QByteArray layoutLine(QByteArrayView Line, bool Escapes, int Code, Column Where)
{
    QByteArray out;
    // The extra 8 bytes cover the 7 characters of an opening and a closing bold tag.
    out.reserve(std::max<qsizetype>(MainWidth + 8, Line.size()));
    appendLine(out, Line, Escapes, Code, Where);
    return out;
}

// The receipt's first line, centred in Width: "*** copy/stamp/version ***".
void appendHeader(QByteArray &Out, const QByteArray &CopyName, int Width)
{
    // Fetched once, at the first header, and kept for the life of the program.
    static const QByteArray version = ProgramVersion();
    const QDateTime now = ProgramNow();
    const QDate date = now.date();
    const QTime time = now.time();
    char stamp[16];
    QByteArrayView stampText;
    // Two digits per entry only work for years of up to four digits. 5 March 2024, 14:07:09 is
    // split into 20, 24, 3, 5, 14, 7, 9 and written as 20240305140709. Any other year leaves
    // stampText null, which selects the slower toString form below.
    if (date.year() >= 0 && date.year() <= 9999) {
        const int parts[] = {date.year() / 100, date.year() % 100, date.month(), date.day(),
                             time.hour(),       time.minute(),     time.second()};
        for (int i = 0; i < 7; ++i) {
            stamp[2 * i] = char('0' + parts[i] / 10);
            stamp[2 * i + 1] = char('0' + parts[i] % 10);
        }
        // A view of the local buffer with an explicit length, as stamp has no terminating zero. It
        // must not outlive this function; header copies the bytes.
        stampText = QByteArrayView(stamp, 14);
    }
    const QByteArray other = stampText.isNull()
                                 ? now.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1()
                                 : QByteArray();
    QByteArray header;
    header.reserve(64);
    header += "*** ";
    header += CopyName.isEmpty() ? QByteArrayView("ASLI") : QByteArrayView(CopyName);
    header += '/';
    header += stampText.isNull() ? QByteArrayView(other) : stampText;
    header += '/';
    header += version;
    header += " ***";
    AppendCentered(Out, header, Width);
}

void fillTo(QByteArrayList &Lines, int Count)
{
    // Only ever adds lines: a list that already holds Count or more is left as it is.
    while (Lines.size() < Count)
        Lines.append(QByteArray());
}

// Calls Each with every part of Text before a "|"; what follows the last "|" is no line.
template <typename F> void forEachPart(QByteArrayView Text, F Each)
{
    // Empty parts count, so "a||b|c" yields "a", "" and "b". The parts are views into Text, which
    // must stay alive and unchanged while they are in use.
    qsizetype from = 0;
    for (qsizetype at = Text.indexOf('|'); at >= 0; at = Text.indexOf('|', from)) {
        Each(Text.sliced(from, at - from));
        from = at + 1;
    }
}

ReceiptLayout layoutSinglePart(const QByteArray &Text, const QByteArray &CopyName,
                               const QByteArray &Stan, const QByteArray &Rrn, bool Escapes)
{
    const int code = ReceiptFontSize;
    ReceiptLayout out;
    out.escapes = Escapes;
    EscapeSet commands;
    if (Escapes) {
        commands = singlePartCommands(code);
        out.pitch = commands.pitch;
    }
    // Room for the filled form and the end line, so a receipt of usual length does not reallocate
    // the list.
    out.lines.reserve(std::max(commands.fillTo, 41) + 2);
    if (Escapes)
        out.lines.append(commands.init);
    QByteArray header;
    header.reserve(1 + HeaderWidth);
    header += '.';
    appendHeader(header, CopyName, HeaderWidth);
    out.lines.append(std::move(header));

    // With the markers removed the stub's parts simply follow the main parts, in one column. The
    // result is kept in a local because the parts passed to the lambda are views into it.
    const QByteArray text =
        Text.contains(StubMarker) ? ReplaceAll(Text, StubMarker, QByteArray()) : Text;
    forEachPart(text, [&](QByteArrayView part) {
        out.lines.append(layoutLine(part.trimmed(), Escapes, code, Column::Single));
    });

    QByteArray check;
    check.reserve(MainWidth);
    AppendCentered(check, receiptCheckLine(Stan, Rrn), MainWidth);
    out.lines.append(std::move(check));
    // The init line, header and check line count towards the fill. For code 6 that leaves 22 parts
    // before the 25 lines are full; a longer receipt is not cut, it just gets no blank lines and
    // the end command follows directly.
    if (Escapes) {
        fillTo(out.lines, commands.fillTo);
        out.lines.append(commands.end);
    } else {
        fillTo(out.lines, 41);
    }
    return out;
}

ReceiptLayout layoutTwoPart(const QByteArray &Text, const QByteArray &CopyName,
                            const QByteArray &Stan, const QByteArray &Rrn, bool Escapes)
{
    // Everything before the first marker is the main part. Without a marker the stub is empty and
    // its columns print blank.
    const int marker = Text.indexOf(StubMarker);
    const QByteArray main = marker < 0 ? Text : Text.left(marker);
    QByteArray stub = marker < 0 ? QByteArray() : Text.mid(marker + StubMarker.size());
    const int second = stub.indexOf(StubMarker);
    if (second >= 0)
        stub.truncate(second);
    // Gives the stub at least as many parts as the main text. It also closes a last stub part that
    // lacks its bar: with three bars in main, "CNA|LFB" becomes "CNA|LFB||" and yields CNA, LFB
    // and an empty part. Without this, LFB would be dropped.
    const int mainBars = CountOccurrences(main, "|");
    const int stubBars = CountOccurrences(stub, "|");
    if (stubBars < mainBars)
        stub += QByteArray(mainBars - stubBars, '|');

    ReceiptLayout out;
    out.escapes = Escapes;
    const EscapeSet commands = twoPartCommands();
    out.lines.reserve(50);
    if (Escapes) {
        out.pitch = commands.pitch;
        out.lines.append(commands.init);
    }
    QByteArray header;
    header.reserve(StubWidth + HeaderWidth);
    AppendPadRight(header, ".", StubWidth);
    appendHeader(header, CopyName, HeaderWidth);
    out.lines.append(std::move(header));

    // Views into stub, which must not be changed from here on.
    QList<QByteArrayView> stubParts;
    forEachPart(stub, [&](QByteArrayView part) { stubParts.append(part); });
    int i = 0;
    // The main part decides the number of lines: stub part n goes beside main part n, and stub
    // parts beyond the last main part are not printed.
    forEachPart(main, [&](QByteArrayView part) {
        QByteArray line;
        line.reserve(StubWidth + 1 + MainWidth + 8);
        appendLine(line, i < stubParts.size() ? stubParts[i].trimmed() : QByteArrayView(""),
                   Escapes, 4, Column::Stub);
        line += ' ';
        appendLine(line, part.trimmed(), Escapes, 4, Column::TwoPart);
        out.lines.append(std::move(line));
        ++i;
    });

    QByteArray check;
    check.reserve(StubWidth + MainWidth);
    // Blanks in place of the stub, so the check line stands under the main part.
    check.append(StubWidth, ' ');
    AppendCentered(check, receiptCheckLine(Stan, Rrn), MainWidth);
    out.lines.append(std::move(check));
    if (!Escapes) {
        fillTo(out.lines, 41);
        return out;
    }
    // Taken before filling, because afterwards the size no longer tells whether the receipt fitted
    // the short form of 24 lines.
    const int before = int(out.lines.size());
    fillTo(out.lines, commands.fillTo);
    QByteArrayList &lines = out.lines;
    const int last = int(lines.size()) - 1;
    // The short form needs a blank last line. A receipt of exactly 24 lines ends with its check
    // line, so if the line above is blank the check line moves up into it. The test trims because
    // an empty two-part line still consists of padding blanks.
    if (!lines[last].isEmpty() && last >= 1 && lines[last - 1].trimmed().isEmpty()) {
        lines[last - 1] = lines[last];
        lines[last].clear();
    }
    // With 20 main parts there are 23 lines, the fill makes 24 and the end command follows. With
    // 21 parts there are 24 already, and only a blank last part lets the check line move up.
    // Otherwise, and for anything longer, the receipt is filled to 48 lines, two short forms,
    // before the feed.
    if (!(before <= commands.fillTo && lines.last().isEmpty()))
        fillTo(lines, 48);
    lines.append(commands.end);
    return out;
}

QByteArray exceptionText(const std::exception &Error)
{
    // Never returns an empty text, so a failure has something to show to the user and in the log.
    const QByteArray text(Error.what());
    return text.isEmpty() ? QByteArray("Unknown printing error.") : text;
}

// Lines on the default printer, raw. The component raises on every spooler failure.
PrintResult printRaw(const QByteArrayList &Lines, TRAWPrinterFontPitch Pitch, int PageHeight)
{
    return GuardedPrint([&]() -> PrintResult {
        TRAWPrinter printer;
        printer.SetPageHeight(PageHeight);
        printer.BeginDoc();
        // Receipt lines carry their own init and feed commands, so the component's init string and
        // final eject are turned off to keep the paper where the layout left it.
        printer.SetSendInitString(false);
        printer.SetEjectOnFinish(false);
        printer.SetFontPitch(Pitch);
        printer.SetFontName(rfnCourier);
        for (const QByteArray &line : Lines)
            printer.WriteLine(line);
        printer.EndDoc();
        return {};
    });
}

bool isPdfDestination(const QByteArray &Destination)
{
    return Destination.startsWith(pdfPrefix);
}

QByteArray notAvailable(const QByteArray &Name)
{
    return "The printer \"" + Name + "\" is not available.";
}

QByteArray documentError(const QByteArray &Name)
{
    return "Error printing the document \"" + Name + "\".";
}

QByteArray printerLabel(const PagePrinter &Printer)
{
    // Names the job for an error message: document name first, then output file, then printer.
    if (!Printer.docName().isEmpty())
        return Printer.docName().toLocal8Bit();
    if (!Printer.outputFileName().isEmpty())
        return Printer.outputFileName().toLocal8Bit();
    return Printer.printerName().toLocal8Bit();
}

// Raw queues and the spooler's stand-ins name no model.
bool isPlaceholderModel(const QByteArray &Model)
{
    const QByteArray upper = Model.trimmed().toUpper();
    return upper.isEmpty() || upper == "RAW" || upper.startsWith("LOCAL RAW PRINTER") ||
           upper.startsWith("LOCAL SYSTEM QUEUE") || upper.startsWith("UNKNOWN");
}

bool isDotMatrixModel(const QByteArray &Model)
{
    const QByteArray upper = Model.toUpper();
    static const char *const families[] = {"EPSON LX-", "EPSON LQ-",      "EPSON FX-",
                                           "EPSON DFX", "EPSON TM-U",     "OKI MICROLINE",
                                           "OKI ML",    "PANASONIC KX-P", "STAR NX-"};
    // The family names must open the model name, while the general words below may stand anywhere
    // in it. "Epson LQ-590" matches the first test, "Generic 9-pin" the second.
    for (const char *family : families) {
        if (upper.startsWith(family))
            return true;
    }
    return upper.contains("DOT MATRIX") || upper.contains("DOT-MATRIX") ||
           upper.contains("9-PIN") || upper.contains("24-PIN");
}

struct PrinterInfo {
    QByteArray destination;
    QByteArray model; // setting, else the queue's make and model; empty when neither tells
    // True when the destination was found among the spooler's queues, even if its model is
    // unknown; IsDotMatrixPrinter needs that difference.
    bool knownQueue = false;
};

PrinterInfo currentPrinter()
{
    PrinterInfo info;
    info.destination = defaultSpoolerDestination();
    // The registry setting wins over what the queue reports.
    info.model = readRegistryValue(PrinterModelKey, PrinterModelValue).trimmed();
    // File and PDF destinations are not queues, so they are not looked up and knownQueue stays
    // false.
    if (info.destination.isEmpty() || isFileDestination(info.destination) ||
        isPdfDestination(info.destination))
        return info;
    for (const SpoolerDestination &dest : spoolerDestinations()) {
        if (dest.name.compare(info.destination, Qt::CaseInsensitive) != 0)
            continue;
        info.knownQueue = true;
        // A placeholder is not taken over. The model then stays empty, which callers read as
        // "unknown", while knownQueue is already set.
        if (info.model.isEmpty() && !isPlaceholderModel(dest.makeAndModel))
            info.model = dest.makeAndModel.trimmed();
        break;
    }
    return info;
}

} // namespace

PrintResult GuardedPrint(const std::function<PrintResult()> &Print)
{
    // Just these two exception types become a failure; any other passes through to the caller.
    // Guards may be nested: the inner one returns a result and the outer one sees no exception.
    try {
        return Print();
    } catch (const ERAWPrinterException &e) {
        return PrintResult::failure(exceptionText(e));
    } catch (const std::bad_alloc &e) {
        return PrintResult::failure(exceptionText(e));
    }
}

// --- Printer commands and the printer -------------------------------------------------------

QByteArray EscLineSpacing(int N)
{
    // The parameter is one raw byte, so N must lie in 0 to 255; 300 would be sent as 44.
    return esc("3") + char(quint8(N));
}

QByteArray EscFeed(int N)
{
    return esc("J") + char(quint8(N));
}

QByteArray CurrentPrinterName()
{
    const PrinterInfo info = currentPrinter();
    // Falls back to the destination name when no model is known. Callers compare against
    // upper-case names.
    return (info.model.isEmpty() ? info.destination : info.model).toUpper();
}

bool IsDotMatrixPrinter()
{
    const PrinterInfo info = currentPrinter();
    if (!info.model.isEmpty())
        return isDotMatrixModel(info.model);
    // A queue without a driver passes ESC/P through, as a file destination does.
    return isFileDestination(info.destination) || info.knownQueue;
}

bool receiptEscapeMode()
{
    // Mode 1 forces escape commands and mode 2 forces the page layout; with any other value the
    // printer decides.
    if (PrinterMode == "1")
        return true;
    if (PrinterMode == "2")
        return false;
    return IsDotMatrixPrinter();
}

QByteArray receiptCheckLine(const QByteArray &Stan, const QByteArray &Rrn)
{
    const QByteArray line = Stan + "/" + Rrn + "/" + UserId;
    // The code is a digest over the prefix, the printed fields and the suffix. Stan 12, Rrn 34 and
    // user U1 print as 12/34/U1/ and the digest. Changing the constants or the field order gives
    // the same receipt a different code.
    const QByteArray code = Md5Hex(QByteArray(SystemConstants::ReceiptCheckPrefix) + line +
                                   SystemConstants::ReceiptCheckSuffix);
    return line + "/" + code;
}

void reportPrintFailure(const QByteArray &Error, const QByteArray &What)
{
    // A report that cannot be made is dropped: the print has failed already.
    GuardedPrint([&] {
        WriteLog("[Print] " + What + " not printed: " + Error);
        ShowMessageCode("U02:W-TR", 100, Error);
        return PrintResult{};
    });
}

// --- Receipts ---------------------------------------------------------------------------------

ReceiptLayout layoutReceipt(const QByteArray &Text, const QByteArray &CopyName,
                            const QByteArray &Stan, const QByteArray &Rrn, bool Escapes)
{
    // Makes the same choice as PrintReceipt, so the two conditions must be kept alike. Nothing is
    // printed here, and the caller decides on escapes instead of the printer settings.
    if (ReceiptFontSize == 4 && Text.contains(StubMarker))
        return layoutTwoPart(Text, CopyName, Stan, Rrn, Escapes);
    return layoutSinglePart(Text, CopyName, Stan, Rrn, Escapes);
}

namespace
{

bool printReceiptLayout(const ReceiptLayout &Layout, const QByteArray &Stan, const QByteArray &Rrn)
{
    // PrintReceiptReport has no parameters and finds its lines here, so they must be in place
    // before it is called.
    ReceiptLines.emplace(Layout.lines);
    PrintResult result;
    // Four routes: escape layouts go to the spooler as raw lines, or through a temporary file
    // under Wine; page layouts go through the report, or are drawn line by line under Wine.
    if (Layout.escapes)
        result = RunningUnderWine() ? PrintViaTempFile(Layout.lines)
                                    : PrintRawLinesPitch(Layout.lines, Layout.pitch);
    else
        result = RunningUnderWine() ? PrintLinesGdi(Layout.lines, 10, 11) : PrintReceiptReport();
    ReceiptLines.reset();
    if (!result.ok)
        reportPrintFailure(result.error, "Receipt " + Stan + "/" + Rrn);
    return result.ok;
}

bool receiptFailed(const QByteArray &Error, const QByteArray &Stan, const QByteArray &Rrn)
{
    // An exception during printing skips the reset in printReceiptLayout, so the shared lines are
    // dropped here as well.
    ReceiptLines.reset();
    reportPrintFailure(Error, "Receipt " + Stan + "/" + Rrn);
    return false;
}

// Lays out and prints one receipt; a layout that throws fails like the spooler does.
bool printGuardedReceipt(const QByteArray &Stan, const QByteArray &Rrn,
                         const std::function<ReceiptLayout()> &Layout)
{
    // Two outcomes are kept apart: result tells whether something threw, printed whether the print
    // went through. A print that merely failed was already reported by printReceiptLayout, so
    // receiptFailed must run only after an exception, or the user would be told twice.
    bool printed = false;
    const PrintResult result = GuardedPrint([&] {
        printed = printReceiptLayout(Layout(), Stan, Rrn);
        return PrintResult{};
    });
    return result.ok ? printed : receiptFailed(result.error, Stan, Rrn);
}

} // namespace

bool PrintReceipt(const QByteArray &Text, const QByteArray &CopyName, const QByteArray &Stan,
                  const QByteArray &Rrn, bool Flag)
{
    if (ReceiptFontSize == 4 && Text.contains(StubMarker))
        return PrintReceiptTwoPart(Text, CopyName, Stan, Rrn, Flag);
    // receiptEscapeMode is called inside the lambda, so a failure while looking up the printer is
    // guarded and reported too.
    return printGuardedReceipt(Stan, Rrn, [&] {
        return layoutSinglePart(Text, CopyName, Stan, Rrn, receiptEscapeMode());
    });
}

bool PrintReceiptTwoPart(const QByteArray &Text, const QByteArray &CopyName, const QByteArray &Stan,
                         const QByteArray &Rrn, bool)
{
    // Does not look at the font size or the marker: called directly, it prints text without a
    // marker beside a blank stub.
    return printGuardedReceipt(Stan, Rrn, [&] {
        return layoutTwoPart(Text, CopyName, Stan, Rrn, receiptEscapeMode());
    });
}

// --- Output routines ------------------------------------------------------------------------

PrintResult PrintRawLinesPitch(const QByteArrayList &Lines, TRAWPrinterFontPitch Pitch)
{
    return printRaw(Lines, Pitch, 68);
}

PrintResult PrintRawLines(const QByteArrayList &Lines)
{
    return printRaw(Lines, rfpCondensed, 84);
}

PrintResult PrintRawLinesContinuous(const QByteArrayList &Lines)
{
    // The largest int as page height keeps the line count from reaching the end of a page.
    return printRaw(Lines, rfpCondensed, std::numeric_limits<int>::max());
}

PrintResult PrintRawFormLines(const QByteArrayList &Lines)
{
    return GuardedPrint([&]() -> PrintResult {
        TRAWPrinter printer;
        printer.SetPageHeight(std::numeric_limits<int>::max());
        printer.SetSendInitString(false);
        printer.SetEjectOnFinish(false);
        printer.BeginDoc();
        // Raw writes: a written line would send the component's pitch again after it.
        for (const QByteArray &line : Lines)
            printer.WriteRaw(line + "\n\r");
        printer.EndDoc();
        return {};
    });
}

PrintResult PrintViaTempFile(const QByteArrayList &Lines)
{
    return GuardedPrint([&]() -> PrintResult {
        // The name carries the time down to the millisecond. No separator is inserted, so
        // TempFolder must end with one.
        const QString path = TempFolder() + QStringLiteral("debugprint_") +
                             ProgramNow().toString(QStringLiteral("yyMMddhhmmsszzz")) +
                             QStringLiteral(".txt");
        {
            // The inner block closes the file before it is opened again for printing and then
            // removed.
            QFile file(path);
            QByteArray data;
            for (const QByteArray &line : Lines)
                data += line + "\r\n";
            // Comparing the written size catches a short write, and flush brings out errors of
            // data still held in the buffer. A partly written file is removed and never reaches
            // the printer.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(data) != data.size() || !file.flush()) {
                file.close();
                QFile::remove(path);
                return PrintResult::failure("Cannot write the print file \"" +
                                            QFile::encodeName(path) + "\".");
            }
        }
        const PrintResult result = PrintRawFile(path);
        // The file goes whether or not printing succeeded. Removal is tried twice, and failing at
        // it does not change the result.
        if (!QFile::remove(path))
            QFile::remove(path);
        return result;
    });
}

PrintResult PrintRawFile(const QString &FileName)
{
    return GuardedPrint([&]() -> PrintResult {
        const QByteArray title("MyDocument");
        const QByteArray destination = defaultSpoolerDestination();
        if (destination.isEmpty())
            return PrintResult::failure("No default printer found.");
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            return PrintResult::failure(documentError(title));
        RawSpoolerJob job;
        if (!job.open(destination))
            return PrintResult::failure(notAvailable(destination));
        if (!job.startDocument(title))
            return PrintResult::failure(documentError(title));
        QByteArray block;
        // A file of 40000 bytes is sent as 16384, 16384 and 7232. An empty block means the end of
        // the file or a read error, which the check after the loop tells apart.
        while (!(block = file.read(16384)).isEmpty()) {
            if (job.write(block.constData(), block.size()) < 0) {
                job.abortDocument();
                return PrintResult::failure(documentError(title));
            }
        }
        if (file.error() != QFileDevice::NoError) {
            // Aborts rather than finishes, so a file that could be read only in part is not
            // completed as a normal document.
            job.abortDocument();
            return PrintResult::failure(documentError(title));
        }
        if (!job.finishDocument())
            return PrintResult::failure(documentError(title));
        job.close();
        return {};
    });
}

std::unique_ptr<PagePrinter> defaultPagePrinter(QByteArray &Error)
{
    const QByteArray destination = defaultSpoolerDestination();
    if (destination.isEmpty()) {
        Error = "No default printer found.";
        return nullptr;
    }
    if (!isPdfDestination(destination)) {
        // Qt turns an unknown printer name into a PDF job without a file; say what it is.
        bool known = false;
        for (const SpoolerDestination &dest : spoolerDestinations())
            known = known || dest.name.compare(destination, Qt::CaseInsensitive) == 0;
        if (!known) {
            Error = notAvailable(destination);
            return nullptr;
        }
    }
    auto printer = makeReceiptPrinter(destination);
    // A null printer means the page printing module did not load. A PDF printer is never native,
    // so the native check applies to real queues alone. Error is set on each path that returns
    // nullptr.
    if (!printer || (!isPdfDestination(destination) && !printer->isNativePrinter())) {
        Error = notAvailable(destination);
        return nullptr;
    }
    return printer;
}

PrintResult PrintLinesGdi(const QByteArrayList &Lines, int Left, int FontSize)
{
    return GuardedPrint([&]() -> PrintResult {
        QByteArray error;
        const auto printer = defaultPagePrinter(error);
        if (!printer)
            return PrintResult::failure(error);
        return PrintLinesGdi(*printer, Lines, Left, FontSize);
    });
}

PrintResult PrintLinesGdi(PagePrinter &Printer, const QByteArrayList &Lines, int Left, int FontSize)
{
    return GuardedPrint([&]() -> PrintResult {
        QPagedPaintDevice &pages = *Printer.device();
        QPainter painter;
        if (!painter.begin(&pages))
            return PrintResult::failure(documentError(printerLabel(Printer)));
        // The font is set after begin, so the metrics below are those of the output device. Left
        // and the margin of 10 are device units as well.
        painter.setFont(receiptFont(FontSize));
        const QFontMetricsF metrics = painter.fontMetrics();
        const double pageHeight = pages.height();
        double y = 10;
        for (int i = 0; i < Lines.size(); ++i) {
            // drawText places the baseline, so the ascent is added to the top of the line.
            painter.drawText(QPointF(Left, y + metrics.ascent()), QString::fromLatin1(Lines[i]));
            y += metrics.height();
            // Breaks only when another line follows, so a receipt that just fills the page leaves
            // no blank sheet. With a page height of 1000 and lines of 20, y reaches 990 after 49
            // lines and the next line starts a new page.
            if (y >= pageHeight - 10 && i + 1 < Lines.size()) {
                if (!pages.newPage()) {
                    painter.end();
                    return PrintResult::failure(documentError(printerLabel(Printer)));
                }
                y = 10;
            }
            // Keeps the program responsive between lines; other event handlers can therefore run
            // in the middle of a print.
            QCoreApplication::processEvents();
        }
        if (!painter.end() || Printer.failed())
            return PrintResult::failure(documentError(printerLabel(Printer)));
        return {};
    });
}

namespace
{

QString moduleFile;
PagePrinterFactory *loadedModule = nullptr;

// The module, loaded at the first call that finds it; nullptr, with one program-log line saying
// why, when it cannot be loaded.
PagePrinterFactory *pagePrinterModule()
{
    // Only a successful load is remembered, so after a failure the next call tries again.
    if (loadedModule)
        return loadedModule;
    loadedModule = openOwnModule<PagePrinterFactory>(pagePrinterModuleFile(),
                                                     "[Print] page printing module not loaded: ");
    return loadedModule;
}

} // namespace

QString pagePrinterModuleFile()
{
    if (!moduleFile.isEmpty())
        return moduleFile;
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(PagePrintingModuleName);
}

void setPagePrinterModuleFile(const QString &File)
{
    // Forgetting the loaded module makes the next print load the new file. An empty File brings
    // back the default beside the executable.
    moduleFile = File;
    loadedModule = nullptr;
}

std::unique_ptr<PagePrinter> makeReceiptPrinter(const QByteArray &Destination)
{
    PagePrinterFactory *module = pagePrinterModule();
    if (!module)
        return nullptr;
    std::unique_ptr<PagePrinter> printer(module->createPrinter());
    // The destination "pdf:/tmp/a.pdf" prints into /tmp/a.pdf. File names and printer names are
    // decoded differently, hence the two conversions.
    if (isPdfDestination(Destination))
        printer->setPdfFile(QFile::decodeName(Destination.mid(pdfPrefix.size())));
    else
        printer->setPrinterName(QString::fromLocal8Bit(Destination));
    return printer;
}

QFont receiptFont(int PointSize)
{
    const QStringList installed = QFontDatabase::families();
    const auto has = [&installed](const QString &Name) {
        return installed.contains(Name, Qt::CaseInsensitive);
    };
    QFont font;
    bool found = false;
    // The first installed name wins, so the order is the preference; the system's fixed font is
    // the last resort. Fixed width matters because the layouts align text by counting characters.
    for (const char *name : {"Lucida Console", "Courier New", "Courier", "Andale Mono"}) {
        if (has(QLatin1String(name))) {
            font = QFont(QLatin1String(name));
            found = true;
            break;
        }
    }
    if (!found)
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Qt accepts only sizes above zero, so 0 or a negative value becomes 10.
    font.setPointSizeF(PointSize > 0 ? PointSize : 10);
    return font;
}

// --- The page report ------------------------------------------------------------------------

void TReceiptReport::frxrprt1BeforePrint()
{
    Body.clear();
    if (ReceiptLines) {
        // Each line is preceded by its separator, so splitting Body later gives an empty first
        // entry and the receipt starts one line below the top.
        for (const QByteArray &line : *ReceiptLines)
            Body += '\r' + line;
    }
    Body.replace('[', '(').replace(']', ')');
    // ReceiptFontSize serves twice: as the layout code and as the point size here.
    BodyFont = receiptFont(ReceiptFontSize);
    LineSpacingPt = (ReceiptFontSize == 4 || ReceiptFontSize == 6) ? 0 : 1.5;
}

void TReceiptReport::frxrprt1PrintPage()
{
    // Zero or a negative setting keeps the page height the report already has.
    if (ReceiptPaperHeight > 0)
        PageHeightMm = ReceiptPaperHeight;
}

// Splits a line at its bold tags. With InBold false, a line of "ab", an opening tag, "cd" and a
// closing tag gives "ab" plain and "cd" bold. InBold is handed back to the caller, so bold left
// open at the end of one line carries on in the next.
QList<ReceiptPiece> receiptPieces(const QByteArray &Line, bool &InBold)
{
    QList<ReceiptPiece> pieces;
    int from = 0;
    while (from < Line.size()) {
        const int open = Line.indexOf("<b>", from);
        const int close = Line.indexOf("</b>", from);
        int tag = -1;
        if (open >= 0 && (close < 0 || open < close))
            tag = open;
        else if (close >= 0)
            tag = close;
        const QByteArray piece = Line.mid(from, tag < 0 ? -1 : tag - from);
        if (!piece.isEmpty())
            pieces.append({piece, InBold});
        if (tag < 0)
            break;
        // The tag found is at 0 or later here, so it cannot equal an open of -1. The skip is 3
        // characters for the opening tag and 4 for the closing one.
        InBold = tag == open;
        from = tag + (InBold ? 3 : 4);
    }
    return pieces;
}

PrintResult TReceiptReport::Print(PagePrinter &Printer)
{
    return GuardedPrint([&]() -> PrintResult {
        // Both steps must come first: they fill Body, BodyFont and the line spacing, and set the
        // page height that the page size below uses.
        frxrprt1BeforePrint();
        frxrprt1PrintPage();
        QPagedPaintDevice &pages = *Printer.device();
        Printer.setDocName(QStringLiteral("STRUK"));
        Printer.setFullPage(false);
        const QPageSize size(QSizeF(PageWidthMm, PageHeightMm), QPageSize::Millimeter,
                             QStringLiteral("STRUK"), QPageSize::ExactMatch);
        // The layout is set before the painter begins, so the first page already has this size.
        pages.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                        QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                        QPageLayout::Millimeter));

        QPainter painter;
        if (!painter.begin(&pages))
            return PrintResult::failure(documentError("STRUK"));
        QFont bold = BodyFont;
        bold.setBold(true);
        const QFontMetricsF plainMetrics(BodyFont, &pages);
        const QFontMetricsF boldMetrics(bold, &pages);
        const double ascent = std::max(plainMetrics.ascent(), boldMetrics.ascent());
        const double textHeight = std::max(plainMetrics.height(), boldMetrics.height());
        // Converts points to device units: 1.5 points at 600 dots per inch add 12.5 to the line
        // height.
        const double lineHeight = textHeight + LineSpacingPt * Printer.resolution() / 72.0;
        // Columns follow the plain font, so bold text keeps the receipt's alignment.
        const double column = plainMetrics.horizontalAdvance(QLatin1Char('M'));
        const double memoHeight = pages.height();

        bool inBold = false;
        double y = 0;
        for (const QByteArray &line : Body.split('\r')) {
            // Blank lines never start a page, so the fill lines at the end of a receipt cause no
            // empty sheet. The test for y above 0 avoids a break on a page where nothing has been
            // placed yet.
            if (!line.trimmed().isEmpty() && y > 0 && y + textHeight > memoHeight) {
                // Nothing of the receipt is cut off at the foot of a short page.
                if (!pages.newPage()) {
                    painter.end();
                    return PrintResult::failure(documentError("STRUK"));
                }
                y = 0;
            }
            double x = 0;
            for (const ReceiptPiece &piece : receiptPieces(line, inBold)) {
                painter.setFont(piece.bold ? bold : BodyFont);
                painter.drawText(QPointF(x, y + ascent), QString::fromLatin1(piece.text));
                // Moves on by the column count instead of the drawn width: after a piece of 10
                // characters the next starts at column 10, even if bold glyphs are wider.
                x += column * piece.text.size();
            }
            y += lineHeight;
        }
        if (!painter.end() || Printer.failed())
            return PrintResult::failure(documentError("STRUK"));
        return {};
    });
}

PrintResult PrintReceiptReport()
{
    return GuardedPrint([&]() -> PrintResult {
        QByteArray error;
        const auto printer = defaultPagePrinter(error);
        if (!printer)
            return PrintResult::failure(error);
        // Each print uses a new report object, so a page height taken from the settings does not
        // linger into the next one.
        TReceiptReport report;
        return report.Print(*printer);
    });
}
