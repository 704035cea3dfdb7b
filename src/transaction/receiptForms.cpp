/*
 * Builds a receipt's text and flag from a host answer's fields by the screen's form and rule, and
 * separately reworks a receipt text into lines a box can show.
 */
#include "transaction/receiptForms.h"

#include <QByteArrayList>

QByteArray receiptText(const THostAnswer &Answer, ReceiptForm Form)
{
    if (!Answer.received())
        return {};
    switch (Form) {
    case ReceiptForm::WithStub:
        return Answer.field(62) + ReceiptStubMarker + Answer.field(63);
    case ReceiptForm::MainOnly:
        return Answer.field(62);
    case ReceiptForm::With121:
        return Answer.field(62) + Answer.field(121);
    case ReceiptForm::StubNoMarker:
        return Answer.field(62) + Answer.field(63);
    }
    return {};
}

bool receiptFlag(const THostAnswer &Answer, const ReceiptStyle &Style)
{
    const QByteArray flag = Answer.field(102);
    switch (Style.flagRule) {
    case ReceiptFlagRule::EmptyOrOne:
        // An empty field 102 gives true here but false under One.
        return flag.isEmpty() || flag == "1";
    case ReceiptFlagRule::One:
        return flag == "1";
    case ReceiptFlagRule::Fixed:
        return Style.fixedFlag;
    }
    return true;
}

QByteArray receiptTextShown(const QByteArray &Text)
{
    QByteArrayList lines;
    // "CNTOTAL|RGRp 500.|X" becomes "TOTAL", "Rp 500" and "X": known tags go, only an RG line
    // loses its full stop, and an untagged line stays whole.
    for (const QByteArray &line : Text.split('|')) {
        const QByteArray tag = line.left(2);
        const bool tagged = tag == "CN" || tag == "LF" || tag == "RG" || tag == "LB" || tag == "CB";
        QByteArray content = tagged ? line.mid(2) : line;
        // As the receipt prints it: a right-aligned line without its closing full stop.
        if (tag == "RG" && content.endsWith('.'))
            content.chop(1);
        lines.append(content);
    }
    return lines.join("\r\n");
}
