#pragma once

// The simulator's share of a run: frames replayed exactly as the client sent them, each on its
// own loopback connection (connect, write the frame, read the answer frame). A benchmark puts
// this beside the client's own run to see what the client itself costs.

#include "host/hostChannel.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

using ReplayFrames = QList<std::pair<quint16, QByteArray>>;

inline bool roundTrip(quint16 port, const QByteArray &frame)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        if (s >= 0)
            ::close(s);
        return false;
    }
    bool ok = ::write(s, frame.constData(), size_t(frame.size())) == frame.size();
    QByteArray answer;
    char buffer[4096];
    while (ok && (hostchannel::headerLength(answer) < 0 ||
                  answer.size() < hostchannel::headerLength(answer))) {
        const ssize_t n = ::read(s, buffer, sizeof(buffer));
        if (n <= 0)
            ok = false;
        else
            answer.append(buffer, n);
    }
    ::close(s);
    return ok;
}

// Every frame in order; false at the first that got no whole answer.
inline bool replayAll(const ReplayFrames &frames)
{
    for (const auto &[port, frame] : frames) {
        if (!roundTrip(port, frame))
            return false;
    }
    return true;
}
