#include "transaction/receiptForms.h"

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
        return flag.isEmpty() || flag == "1";
    case ReceiptFlagRule::One:
        return flag == "1";
    case ReceiptFlagRule::Fixed:
        return Style.fixedFlag;
    }
    return true;
}
