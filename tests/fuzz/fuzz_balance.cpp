// The balance answer: any body unpacked as the host dialect, and its field 62 (or the raw bytes)
// read as "balance|minimum" in dotted rupiah, without a crash or an overflow trap.

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TIsoZUV reply;
    reply.Unpack(bytes);
    volatile qint64 sink = 0;
    if (reply.GetBit(39) == "00") {
        const BalanceFigures figures = balanceFigures(reply.GetBit(62));
        sink = figures.balance < figures.minimum;
    }
    const BalanceFigures raw = balanceFigures(bytes);
    sink = raw.balance ^ raw.minimum;
    (void)sink;
    return 0;
}
