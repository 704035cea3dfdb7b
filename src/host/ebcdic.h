#pragma once

// Byte-by-byte translation between ISO 8859-1 and IBM code page 1047 (EBCDIC, Latin-1
// open-systems page), the code of every message body on the wire. Both directions are
// permutations of the 256 byte values; the result has the length of the input.

#include <QByteArray>

QByteArray AsciiToEbcdic(const QByteArray &text);
QByteArray EbcdicToAscii(const QByteArray &text);
