// The raw printer component: opens a spooler destination, starts a raw document, writes text and
// printer commands, counts lines to break pages and closes the job. The bytes reach the printer
// unchanged, so text may carry ESC/P commands.
#pragma once

#include <QByteArray>
#include <QFlags>
#include <QObject>

#include <memory>
#include <stdexcept>
#include <string>

class RawSpoolerJob;

enum TRAWPrinterCommand { rpcIBM, rpcEpson };
enum TRAWPrinterMode { rpmText, rpmGraphic };
enum TRAWPrinterFontName { rfnCourier, rfnRoman, rfnSanserif };
enum TRAWPrinterFontPitch { rfpNormal, rfpCondensed, rfpExpanded, rfpDoubled };
enum TPrinterFontStyle {
    rfsBold = 0x01,
    rfsItalic = 0x02,
    rfsUnderline = 0x04,
    rfsStrike = 0x08,
    rfsSubScript = 0x10,
    rfsSuperScript = 0x20,
};
Q_DECLARE_FLAGS(TRAWPrinterFontStyle, TPrinterFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRAWPrinterFontStyle)

class ERAWPrinterException : public std::runtime_error
{
public:
    explicit ERAWPrinterException(const QByteArray &Message);
    QByteArray Message() const { return QByteArray(what()); }
};

// Raised with "No default printer found.", "The printer \"%s\" is not available." or
// "Error printing the document \"%s\".".
class ERAWPrinterError : public ERAWPrinterException
{
public:
    using ERAWPrinterException::ERAWPrinterException;
};

class TRAWPrinter : public QObject
{
    Q_OBJECT

public:
    explicit TRAWPrinter(QObject *Owner = nullptr);
    // A job still open is aborted.
    ~TRAWPrinter() override;

    // Empty means the default destination, looked up at BeginDoc.
    QByteArray PrinterName() const { return FPrinterName; }
    void SetPrinterName(const QByteArray &Value) { FPrinterName = Value; }
    TRAWPrinterCommand CommandType() const { return FCommandType; }
    void SetCommandType(TRAWPrinterCommand Value);
    TRAWPrinterMode PrintingMode() const { return FPrintingMode; }
    void SetPrintingMode(TRAWPrinterMode Value);
    QByteArray DocumentTitle() const { return FDocumentTitle; }
    void SetDocumentTitle(const QByteArray &Value) { FDocumentTitle = Value; }
    TRAWPrinterFontName FontName() const { return FFontName; }
    void SetFontName(TRAWPrinterFontName Value);
    TRAWPrinterFontPitch FontPitch() const { return FFontPitch; }
    void SetFontPitch(TRAWPrinterFontPitch Value);
    TRAWPrinterFontStyle FontStyle() const { return FFontStyle; }
    void SetFontStyle(TRAWPrinterFontStyle Value);
    bool EjectOnFinish() const { return FEjectOnFinish; }
    void SetEjectOnFinish(bool Value) { FEjectOnFinish = Value; }
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int Value) { FTopMargin = Value; }
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value) { FLeftMargin = Value; }
    int PageWidth() const { return FPageWidth; }
    void SetPageWidth(int Value) { FPageWidth = Value; }
    int PageHeight() const { return FPageHeight; }
    void SetPageHeight(int Value) { FPageHeight = Value; }
    int CurrentPage() const { return FCurrentPage; }

    // Write the command set's init string at BeginDoc.
    bool SendInitString() const { return FSendInitString; }
    void SetSendInitString(bool Value) { FSendInitString = Value; }
    // 0 LF, 1 CR, 2 LF CR, 3 CR LF; always 2.
    int LineEndMode() const { return FLineEndMode; }
    // 0 closed, 1 printer open, 2 document started, 3 page started.
    int State() const { return FState; }

    // Raises "No default printer found." when there is no default destination.
    void FindDefaultPrinter();
    // True when a page is open.
    bool BeginDoc();
    bool WriteText(const QByteArray &Text);
    bool WriteLine(const QByteArray &Text);
    // Bytes written; nothing is written unless a page is open.
    qint64 WriteRaw(const char *Data, qint64 Count);
    qint64 WriteRaw(const QByteArray &Data);
    // True when closed.
    bool EndDoc();
    bool AbortDoc();

    static QByteArray SpacePad(int Count, const QByteArray &Text, bool AtRight);
    static QByteArray FirstCommaField(const QByteArray &Text);

signals:
    void OnBeforePrint();
    void OnAfterPrint();
    void OnNewPage();

private:
    struct Commands {
        QByteArray init;
        QByteArray font[3];
        QByteArray pitch[4];
        QByteArray doubleWidthOff;
        QByteArray styleOn[6];
        QByteArray styleOff[6];
    };

    static const Commands &commandsFor(TRAWPrinterCommand Type);
    QByteArrayView lineEnd() const;
    // After a line end: the fonts again, and the page break when the page is full.
    void lineWritten();
    void startPage();
    void endPage();
    // Re-sends the component's own font commands around a top margin and left margin.
    void resendFonts(int TopLines, int LeftBlanks);
    void writeFontCommands(int TopLines, int LeftBlanks);
    void sendPending();

    struct FontResend {
        const Commands *commands;
        TRAWPrinterFontName name;
        TRAWPrinterFontPitch pitch;
        TRAWPrinterFontStyle::Int style;
        int topLines;
        int leftBlanks;
        bool operator==(const FontResend &) const = default;
    };
    void appendPending(const char *Data, size_t Count);
    static constexpr size_t PendingLimit = 64 * 1024;
    [[noreturn]] void raiseDocumentError(const QByteArray &Name);

    QByteArray FPrinterName;
    TRAWPrinterCommand FCommandType = rpcEpson;
    TRAWPrinterMode FPrintingMode = rpmText;
    QByteArray FDocumentTitle = "RAW Printing";
    TRAWPrinterFontName FFontName = rfnCourier;
    TRAWPrinterFontPitch FFontPitch = rfpNormal;
    TRAWPrinterFontStyle FFontStyle;
    bool FEjectOnFinish = true;
    int FTopMargin = 0;
    int FLeftMargin = 0;
    int FPageWidth = 98;
    int FPageHeight = 68;
    int FCurrentPage = 1;
    bool FSendInitString = false;
    const int FLineEndMode = 2;
    int FState = 0;
    int FLineCount = 0;
    const Commands *FCommands = nullptr; // one shared table per command set
    std::string FPending;                // bytes of the open document not yet with the spooler
    std::unique_ptr<RawSpoolerJob> FJob;
};
