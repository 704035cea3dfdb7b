// The host's words the branchless screens read: field 62 of the echo "002" as the photo
// server's endpoint, and a check answer as its memo lines, admin fee and total. The first input
// byte picks which; an endpoint kept is always "host:port" with a port from 1 to 65535, and an
// answer read has amounts of no less than 0.

#include "products/branchless.h"

#include "host/hostChannel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    if (Data[0] % 2 == 0) {
        const std::optional<QByteArray> endpoint = photoServerEndpoint(input);
        if (endpoint) {
            const qsizetype colon = endpoint->lastIndexOf(':');
            quint16 port = 0;
            if (colon <= 0 || !hostchannel::parsePort(endpoint->mid(colon + 1), &port) || port == 0)
                std::abort();
        }
        return 0;
    }
    const THostAnswer answer("XX" + input);
    const std::optional<CheckAnswer> read = readCheckAnswer(answer);
    if (read && (read->total < 0 || read->adminFee < 0 || read->lines.isEmpty()))
        std::abort();
    return 0;
}
