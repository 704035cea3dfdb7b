// The page path of a receipt: the host's text laid out, the memo filled from it, and each memo
// line cut into plain and bold runs at "<b>" and "</b>". The runs hold the line's text without
// its tags, in order, and the loop always ends.

#include "common/uReceipt.h"
#include "common/uSettingsState.h"
#include "common/uSharedLists.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

int argc = 1;
char name[] = "fuzz_receiptpage";
char *argv[] = {name, nullptr};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The memo's font comes from the font database.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int codes[] = {10, 8, 6, 4};
    ReceiptFontSize = codes[data[0] & 3];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const ReceiptLayout layout = layoutReceipt(text, "ASLI", "123456", "000000000001", false);
    ReceiptLines = layout.lines;
    TReceiptReport report;
    report.frxrprt1BeforePrint();
    for (const QByteArray &body : {report.Body, text}) {
        bool inBold = (data[0] & 4) != 0;
        for (const QByteArray &line : body.split('\r')) {
            QByteArray joined;
            for (const ReceiptPiece &piece : receiptPieces(line, inBold)) {
                if (piece.text.isEmpty())
                    std::abort();
                joined += piece.text;
            }
            QByteArray untagged = line;
            untagged.replace("<b>", "").replace("</b>", "");
            if (joined.size() > line.size())
                std::abort();
            // Where every "<" opens a tag the runs are the text without them; elsewhere ("<<b>b>")
            // what is left after a tag may look like one and is printed as text.
            const bool plainTags = line.count('<') == line.count("<b>") + line.count("</b>");
            if (plainTags && joined != untagged)
                std::abort();
        }
    }
    return 0;
}
