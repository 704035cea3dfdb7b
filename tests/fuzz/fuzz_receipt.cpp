// The receipt text is the host's own: any bytes must lay out without a crash, and in every
// layout no line grows without bound.
#include "common/uReceipt.h"
#include "common/uSettingsState.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int codes[] = {10, 8, 6, 4};
    const int code = codes[data[0] & 3];
    // Code 6 with escapes asks the spooler for the printer's model: keep the fuzzer off CUPS.
    const bool escapes = (data[0] & 4) && code != 6;
    ReceiptFontSize = code;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const ReceiptLayout layout = layoutReceipt(text, "ASLI", "123456", "000000000001", escapes);
    for (const QByteArray &line : layout.lines) {
        if (line.size() > 4096)
            __builtin_trap();
    }
    return 0;
}
