// DecodeWithKey on outside text (the connection profile, activity-log lines) under any key.
// Input: one byte giving the key's length, the key, then the text.
#include "common/uScrambler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const size_t keyLength = std::min<size_t>(Data[0] % 72, Size - 1);
    const QByteArray key(reinterpret_cast<const char *>(Data + 1), qsizetype(keyLength));
    const QByteArray text(reinterpret_cast<const char *>(Data + 1 + keyLength),
                          qsizetype(Size - 1 - keyLength));

    const QByteArray decoded = DecodeWithKey(text, key);
    if (!IsValidScramblerKey(key)) {
        if (decoded != ScramblerFailure)
            std::abort();
        return 0;
    }
    if (decoded.size() > text.size() / 2 + 1)
        std::abort();
    // Whatever the text, a valid key scrambles it back and forth unchanged.
    if (DecodeWithKey(EncodeWithKey(text, key, 0, 8), key) != text)
        std::abort();
    return 0;
}
