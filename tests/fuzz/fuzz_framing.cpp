// The framing as a peer drives it: the input is what the peer writes before it closes, fed over
// a connected socket pair. readFrame gives at most what came after the header, readLine never
// more than its cap, and both end once the peer has closed.

#include "host/hostChannel.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int argc = 1;
char name[] = "fuzz_framing";
char *argv[] = {name, nullptr};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    new QCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 60000)
        return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        std::abort();
    // The peer's bytes are in the pair's buffer before the reader starts; then the peer closes.
    const bool lineMode = data[0] & 1;
    qsizetype written = 0;
    while (written < qsizetype(size - 1)) {
        const ssize_t n = ::write(fds[1], data + 1 + written, size - 1 - written);
        if (n <= 0)
            std::abort();
        written += n;
    }
    ::close(fds[1]);

    hostchannel::ExchangeSocket socket;
    if (!socket.adopt(fds[0]))
        std::abort();
    if (lineMode) {
        QByteArray line;
        const int cap = 1 + (data[0] >> 1) * 64;
        hostchannel::readLine(socket, 50, 500, cap, &line);
        if (line.size() > cap || line.size() > written)
            std::abort();
    } else {
        QByteArray body;
        QString error;
        const bool ok = hostchannel::readFrame(socket, 500, &body, &error) == ExchangeFailure::None;
        if (body.size() > written || (!ok && error.isEmpty()))
            std::abort();
    }
    return 0;
}
