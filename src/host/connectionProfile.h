#pragma once

// The connection profile: the configuration server's one line that names the hosts and the
// 37 endpoints (entry 0 the administration server, 1 to 36 the transaction hosts).
// TDM::LoadConnectionProfile fetches it; the decoding and splitting live here.

#include "host/exchangeFailure.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Limits on reading the configuration server's line, so that a server that trickles bytes
// cannot hold start-up for ever.
struct ConnectionProfileLimits {
    int byteTimeoutMs = 5000; // each byte
    int deadlineMs = 15000;   // the whole line
    int maxBytes = 64 * 1024;
};
inline ConnectionProfileLimits connectionProfileLimits;

// The decoded text a configuration server answers for a payment point (field 42, under the
// partner of field 32) it does not know: this mark, then its own words.
inline constexpr char UnknownPointMark[] = "ERR|";

struct ConnectionProfile {
    bool valid = false;       // the text has "#" and, when asked for, a usable entry 0
    bool unknownPoint = false; // the server does not know the point (UnknownPointMark)
    QByteArray adminEndpoint; // entry 0, when asked for
    // Entries 1, 2, ... up to the first one that cannot be used, at most 36.
    QList<QByteArray> serviceEndpoints;
};

// The endpoint of one entry: a digit indexing the host list, then ":port:timeout", giving
// host:port:timeout. False for an entry that does not start with a digit or names no host.
bool profileEntryEndpoint(const QList<QByteArray> &hosts, const QByteArray &entry,
                          QByteArray *endpoint);
// Splits the decoded text: hosts "#" entries, each list separated by "$".
ConnectionProfile parseConnectionProfile(const QByteArray &text, bool withAdmin);
// The line as received: translated from EBCDIC, unscrambled under the configuration
// alphabet, then split.
ConnectionProfile decodeConnectionProfile(const QByteArray &received, bool withAdmin);

// The configuration request, packed: MTI 0800 with fields 32, 42, 48 (the version), 55, 56
// and 127.
QByteArray configurationRequest();

// The configuration exchange: connect to ConfigServerAddress and ConfigServerPort, send the
// request, read its answer line (as received, still in EBCDIC) under connectionProfileLimits.
// A line the server ends by closing counts; the deadline is TimedOut, the size cap Cut, and a
// server that closes or falls silent before the first byte Closed or TimedOut. The failure's
// text goes to Error. Nothing is shown or logged here.
ExchangeFailure fetchConnectionProfileLine(QByteArray *Line, QString *Error);
