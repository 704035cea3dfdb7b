/*
 * Turns text and font settings into one raw printer job, steered by FState, which climbs from 0 to
 * 3 in BeginDoc and falls back to 0 in EndDoc or AbortDoc. Text and commands gather in FPending,
 * go to FJob in pieces once 64 KiB have piled up, and the rest follows in EndDoc. Each counted
 * line end sends the fonts and the left margin again and may break the page. Output is accepted
 * only in state 3, so BeginDoc has to come before any text, and signal handlers may change the
 * state midway.
 */
#include "common/RAWPrinter.h"

#include "platform/cupsSpooler.h"

#include <array>
#include <string>

namespace
{

QByteArray esc(const char *Rest)
{
    return QByteArray("\x1b") + Rest;
}

QByteArray esc(char Byte)
{
    QByteArray text("\x1b");
    text += Byte;
    return text;
}

} // namespace

ERAWPrinterException::ERAWPrinterException(const QByteArray &Message)
    : std::runtime_error(std::string(Message.constData(), size_t(Message.size())))
{
}

TRAWPrinter::TRAWPrinter(QObject *Owner) : QObject(Owner), FJob(new RawSpoolerJob)
{
    // FCommands is null until this call, and the font setters read through it.
    SetCommandType(rpcEpson);
}

TRAWPrinter::~TRAWPrinter()
{
    // Aborting, unlike EndDoc, drops the pending bytes and emits no OnAfterPrint.
    if (FState != 0)
        AbortDoc();
}

const TRAWPrinter::Commands &TRAWPrinter::commandsFor(TRAWPrinterCommand Type)
{
    // Built once: every receipt makes its own printer, and building these was an eighth of it.
    static const auto build = [](TRAWPrinterCommand Value) {
        Commands c;
        // Slots left unset stay empty, and WriteRaw sends nothing for them: rfnSanserif has no
        // command in either set, and the IBM set has no init string and no sub- or superscript.
        if (Value == rpcEpson) {
            c.init = esc('\x40');
            c.font[rfnCourier] = esc("x0");
            c.font[rfnRoman] = esc("x1");
            c.pitch[rfpNormal] = "\x12" + esc('M');
            c.pitch[rfpCondensed] = "\x0f";
            c.pitch[rfpExpanded] = esc('P');
            c.pitch[rfpDoubled] = esc("W1");
            c.doubleWidthOff = esc("W0");
            const char *on[6] = {"E", "4", "-1", "G", "S1", "S0"};
            const char *off[6] = {"F", "5", "-0", "H", "T", "T"};
            for (int i = 0; i < 6; ++i) {
                c.styleOn[i] = esc(on[i]);
                c.styleOff[i] = esc(off[i]);
            }
        } else {
            c.font[rfnCourier] = esc("I\x08");
            c.font[rfnRoman] = esc("I\x0a");
            c.pitch[rfpNormal] = esc(':');
            c.pitch[rfpCondensed] = esc('\x0f');
            c.pitch[rfpExpanded] = esc('\x12');
            c.pitch[rfpDoubled] = esc("W1");
            c.doubleWidthOff = esc("W0");
            const char *on[4] = {"E", "G", "-1", "_1"};
            const char *off[4] = {"F", "H", "-0", "_0"};
            for (int i = 0; i < 4; ++i) {
                c.styleOn[i] = esc(on[i]);
                c.styleOff[i] = esc(off[i]);
            }
        }
        return c;
    };
    static const Commands epson = build(rpcEpson);
    static const Commands ibm = build(rpcIBM);
    return Type == rpcEpson ? epson : ibm;
}

void TRAWPrinter::SetCommandType(TRAWPrinterCommand Value)
{
    FCommandType = Value;
    // Sends nothing by itself; the new set counts from the next command on. The table is static,
    // so the pointer stays valid.
    FCommands = &commandsFor(Value);
}

void TRAWPrinter::SetPrintingMode(TRAWPrinterMode)
{
    FPrintingMode = rpmText;
}

void TRAWPrinter::SetFontName(TRAWPrinterFontName Value)
{
    FFontName = Value;
    // Outside a page WriteRaw drops these bytes and only the field changes; resendFonts brings the
    // choice to the printer once BeginDoc has opened the page.
    WriteRaw(FCommands->font[Value]);
    SetFontPitch(FFontPitch);
}

void TRAWPrinter::SetFontPitch(TRAWPrinterFontPitch Value)
{
    // Double width is a switch apart from the pitch, so it goes off first; otherwise a change from
    // rfpDoubled to rfpNormal would leave the text wide.
    WriteRaw(FCommands->doubleWidthOff);
    FFontPitch = Value;
    WriteRaw(FCommands->pitch[Value]);
}

void TRAWPrinter::SetFontStyle(TRAWPrinterFontStyle Value)
{
    FFontStyle = Value;
    // The order must match the indexes of styleOn and styleOff.
    const TPrinterFontStyle order[6] = {rfsBold,   rfsItalic,    rfsUnderline,
                                        rfsStrike, rfsSubScript, rfsSuperScript};
    for (int i = 0; i < 6; ++i)
        WriteRaw(Value.testFlag(order[i]) ? FCommands->styleOn[i] : FCommands->styleOff[i]);
}

QByteArrayView TRAWPrinter::lineEnd() const
{
    switch (FLineEndMode) {
    case 0:
        return "\n";
    case 1:
        return "\r";
    case 3:
        return "\r\n";
    default:
        return "\n\r";
    }
}

void TRAWPrinter::resendFonts(int TopLines, int LeftBlanks)
{
    // Every line end sends the same commands again, and every receipt makes its own printer:
    // the bytes depend on the command set, the font and the margins only, so the last few are
    // kept for every printer of the thread.
    struct Resent {
        bool valid = false;
        FontResend key{};
        std::string bytes;
    };
    thread_local std::array<Resent, 4> resent;
    thread_local size_t oldest = 0;
    // A handler of OnBeforePrint or OnNewPage may have closed the page: nothing goes out then,
    // and nothing empty is kept.
    if (FState != 3)
        return;
    // Both command tables are shared, so comparing their addresses is enough to tell the sets
    // apart.
    const FontResend key{FCommands,          FFontName, FFontPitch,
                         FFontStyle.toInt(), TopLines,  LeftBlanks};
    for (const Resent &each : resent) {
        if (each.valid && each.key == key) {
            appendPending(each.bytes.data(), each.bytes.size());
            return;
        }
    }
    // The pending text is set aside so that FPending holds nothing but the font commands while
    // they are written; they can then be kept as a copy and joined on behind the text.
    std::string outer;
    outer.swap(FPending);
    writeFontCommands(TopLines, LeftBlanks);
    resent[oldest] = {true, key, FPending};
    // The four slots are refilled in turn (0, 1, 2, 3, then 0 again), so a fifth combination
    // replaces the first.
    oldest = (oldest + 1) % resent.size();
    outer += FPending;
    FPending.swap(outer);
}

void TRAWPrinter::writeFontCommands(int TopLines, int LeftBlanks)
{
    // The setters below change the fields as well as writing, so the caller's choice is saved here
    // and put back at the end. The margins in between are always condensed Courier without style,
    // which keeps their width the same whatever font the text uses.
    const TRAWPrinterFontName name = FFontName;
    const TRAWPrinterFontPitch pitch = FFontPitch;
    const TRAWPrinterFontStyle style = FFontStyle;
    SetFontName(rfnCourier);
    SetFontPitch(rfpCondensed);
    SetFontStyle({});
    for (int i = 0; i < TopLines; ++i)
        WriteRaw(lineEnd().data(), lineEnd().size());
    WriteRaw(SpacePad(LeftBlanks, QByteArray(), true));
    SetFontName(name);
    SetFontPitch(pitch);
    SetFontStyle(style);
}

void TRAWPrinter::raiseDocumentError(const QByteArray &Name)
{
    throw ERAWPrinterError("Error printing the document \"" + Name + "\".");
}

void TRAWPrinter::FindDefaultPrinter()
{
    FPrinterName = defaultSpoolerDestination();
    if (FPrinterName.isEmpty())
        throw ERAWPrinterError("No default printer found.");
}

bool TRAWPrinter::BeginDoc()
{
    FCurrentPage = 1;
    FLineCount = 0;
    if (FState == 0) {
        if (FPrinterName.isEmpty())
            FindDefaultPrinter();
        if (!FJob->open(FPrinterName))
            throw ERAWPrinterError("The printer \"" + FPrinterName + "\" is not available.");
        FState = 1;
    }
    // A failed startDocument leaves state 1: the next BeginDoc then skips opening the printer, and
    // EndDoc or the destructor still closes it.
    if (FState == 1) {
        FPending.clear();
        // A receipt fits; a report grows it once.
        FPending.reserve(8 * 1024);
        if (!FJob->startDocument(FDocumentTitle))
            raiseDocumentError(FDocumentTitle);
        FState = 2;
    }
    // A page has no spooler call of its own here; the bytes carry the form feeds.
    FState = 3;
    // The page already counts as open, so a handler can write; it can also end the job, which is
    // why the result is read from FState afterwards.
    emit OnBeforePrint();
    // The init string resets an Epson printer, so it has to go out before the fonts.
    if (FSendInitString)
        WriteRaw(FCommands->init);
    resendFonts(FTopMargin, FLeftMargin);
    return FState == 3;
}

qint64 TRAWPrinter::WriteRaw(const char *Data, qint64 Count)
{
    if (FState != 3 || Count <= 0)
        return 0;
    appendPending(Data, size_t(Count));
    return Count;
}

void TRAWPrinter::appendPending(const char *Data, size_t Count)
{
    // Gathered and handed to the spooler in large pieces: one write per piece of a line cost
    // a system call each. A failed write shows when the document ends.
    FPending.append(Data, Count);
    // Tested after appending, so a piece is never split: with 65,000 bytes pending, another 1,000
    // make 66,000, and all of them go out in one write.
    if (FPending.size() >= PendingLimit)
        sendPending();
}

void TRAWPrinter::sendPending()
{
    if (!FPending.empty())
        FJob->write(FPending.data(), qint64(FPending.size()));
    FPending.clear();
}

qint64 TRAWPrinter::WriteRaw(const QByteArray &Data)
{
    return WriteRaw(Data.constData(), Data.size());
}

bool TRAWPrinter::WriteText(const QByteArray &Text)
{
    // An empty text also gives false, just as a closed page does.
    if (WriteRaw(Text) == 0)
        return false;
    if (Text.contains(lineEnd()))
        lineWritten();
    return true;
}

void TRAWPrinter::lineWritten()
{
    ++FLineCount;
    resendFonts(0, FLeftMargin);
    // With the default height of 68 the 68th counted line ends the page. Top margin lines go
    // through WriteRaw and are not counted.
    if (FLineCount >= FPageHeight) {
        const QByteArrayView end = lineEnd();
        WriteRaw(end.data(), end.size());
        WriteRaw("\f", 1);
        // State 2 while the handlers run means that whatever they write is dropped until the new
        // page opens below.
        FState = 2;
        ++FCurrentPage;
        FLineCount = 0;
        emit OnNewPage();
        // A handler may have ended or aborted the job.
        if (FState == 2) {
            FState = 3;
            resendFonts(FTopMargin, 0);
        }
    }
}

bool TRAWPrinter::WriteLine(const QByteArray &Text)
{
    // As WriteText(Text + lineEnd()), without making that text.
    if (FState != 3)
        return false;
    const QByteArrayView end = lineEnd();
    // Appended without the limit check, which the line end's appendPending makes for both. An
    // empty Text still prints and counts as a line.
    FPending.append(Text.constData(), size_t(Text.size()));
    appendPending(end.data(), size_t(end.size()));
    lineWritten();
    return true;
}

bool TRAWPrinter::EndDoc()
{
    // Each step tests the state anew, so the job is taken down from wherever it stands: from state
    // 1 only the printer is closed, and from state 0 nothing happens but OnAfterPrint.
    if (FState == 3) {
        if (FEjectOnFinish && FLineCount != FPageHeight)
            WriteRaw("\f", 1);
        FState = 2;
    }
    if (FState == 2) {
        sendPending();
        if (!FJob->finishDocument()) {
            // The spooler gave the job up; nothing of it stays open.
            FJob->close();
            // Set before the throw, so the destructor does not abort a job that is already closed.
            // OnAfterPrint is not emitted on this path.
            FState = 0;
            raiseDocumentError(FDocumentTitle);
        }
        FState = 1;
    }
    if (FState == 1) {
        FJob->close();
        FState = 0;
    }
    emit OnAfterPrint();
    return FState == 0;
}

bool TRAWPrinter::AbortDoc()
{
    FPending.clear();
    // Only a started document is aborted, and only an opened printer is closed, so a repeated call
    // does nothing.
    if (FState >= 2)
        FJob->abortDocument();
    if (FState >= 1)
        FJob->close();
    FState = 0;
    return true;
}

QByteArray TRAWPrinter::SpacePad(int Count, const QByteArray &Text, bool AtRight)
{
    // Count is the number of blanks added, not a width to fill: 3 and "ab" at the right give "ab"
    // and three blanks.
    if (Count <= 0)
        return Text;
    const QByteArray blanks(Count, ' ');
    return AtRight ? Text + blanks : blanks + Text;
}

QByteArray TRAWPrinter::FirstCommaField(const QByteArray &Text)
{
    const int comma = Text.indexOf(',');
    // "a,b" gives "a", and a leading comma gives an empty text.
    return comma < 0 ? Text : Text.left(comma);
}
