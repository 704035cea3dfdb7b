// The token inquiry answer as the screen reads it: field 62's info lines, the unsold-token offer
// among them, amounts of the answer, and field 48 of the payment built on the answer. No piece
// grows past the text it came from and field 48 keeps its 191 characters.

#include "billers/u_plnprepaidvx.h"
#include "host/classIsoZUV.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    TIsoZUV answer;
    answer.Unpack(body);
    for (const QByteArray &field62 : {answer.GetBit(62), body}) {
        const QByteArrayList lines = TProductForm::infoLines(field62);
        for (const QByteArray &line : lines) {
            if (line.size() > field62.size() || line == "00")
                std::abort();
        }
        for (const char *nominal : NominalVoucherItems) {
            const char flag = unsoldTokenBuyFlag(lines, nominalOfText(nominal));
            if (flag != '0' && flag != '1')
                std::abort();
        }
    }
    for (int n : {4, 48, 62}) {
        if (TProductForm::answerAmount(answer.GetBit(n)) < 0)
            std::abort();
    }
    const qint64 adminFee = TProductForm::answerAmount(answer.GetBit(48).mid(60, 12));
    for (const QByteArray &number : {QByteArray("14012345678"), QByteArray("531100000001")}) {
        if (tokenPaymentData48(body, number, '1', '0', 20000, adminFee).size() != 191)
            std::abort();
    }
    return 0;
}
