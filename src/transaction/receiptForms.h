// How a screen's receipt text and receipt flag are read from a payment (or sheet) answer. The
// text is empty when no answer came.
#pragma once

#include "transaction/hostAnswer.h"

#include <QByteArray>

// The stub marker between a receipt's main part and its stub.
inline constexpr char ReceiptStubMarker[] = "[*-*]";

enum class ReceiptForm {
    WithStub,    // field 62 + "[*-*]" + field 63
    MainOnly,    // field 62
    With121,     // field 62 + field 121
    StubNoMarker // field 62 + field 63
};

enum class ReceiptFlagRule {
    EmptyOrOne, // field 102 empty or "1"
    One,        // field 102 "1"
    Fixed       // the screen's own value
};

struct ReceiptStyle {
    ReceiptForm form = ReceiptForm::WithStub;
    ReceiptFlagRule flagRule = ReceiptFlagRule::EmptyOrOne;
    bool fixedFlag = true; // the flag under ReceiptFlagRule::Fixed
};

QByteArray receiptText(const THostAnswer &Answer, ReceiptForm Form = ReceiptForm::WithStub);
bool receiptFlag(const THostAnswer &Answer, const ReceiptStyle &Style = {});

// A receipt text as a box shows it: one line per receipt line ("|"), each without the layout
// tag the printed receipt reads ("CN", "LF", "RG", "LB", "CB"), lines joined with CR LF.
QByteArray receiptTextShown(const QByteArray &Text);
