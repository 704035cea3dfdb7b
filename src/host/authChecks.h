// The authentication fields computed from explicit inputs, with no login state: the digest of
// field 55, the fingerprint's cipher of field 56 and the answer checks of fields 42 and 45. The
// client (uHostAuth) passes its login state; the simulator passes the caller's values.
#pragma once

#include <QByteArray>
#include <QDate>

// Two upper-case hex digits per byte.
QByteArray BytesToHex(const QByteArray &Data);

// AES-256 in ECB mode under Key (zero-padded or cut to 32 bytes), every 16-byte block on its
// own, the last partial block filled with zero bytes; empty text gives no block. Empty result
// when the cipher fails.
QByteArray aes256EcbZeroPadded(const QByteArray &Key, const QByteArray &Text);

// BytesToHex of: Text's length as 4 bytes little-endian, then Text encrypted under the
// fingerprint key as above.
QByteArray EncryptFingerprint(const QByteArray &Text);
// The same with the key given.
QByteArray EncryptFingerprint(const QByteArray &Text, const QByteArray &Key);

// Who signs a request: the payment point, the cashier, the cashier's password (lower case) and
// the session text of the last login answer.
struct DigestSigner {
    QByteArray pointId;
    QByteArray userId;
    QByteArray password;
    QByteArray session;
};

// Field 55: SHA-1 over the short chain and SHA-256 over the long one, 104 lower-case hex digits.
// DateTime is the request's field 7 (empty for the configuration request), Data48 its final
// field 48.
QByteArray messageDigest(const DigestSigner &Signer, const QByteArray &DateTime,
                         const QByteArray &Data48);

// Field 45 of an answer to that cashier and partner on Day: Md5Hex(UserId + "ddMMyyyy" +
// PartnerCode + the daily-code word), lower case.
QByteArray dailyCode(const QByteArray &UserId, const QByteArray &PartnerCode, const QDate &Day);

// Field 62 of an answer that failed the checks of fields 42 and 45.
inline constexpr const char *ReplyCheckFailedText = "  GAGAL MEMPROSES RESPONSE  ";

// Field 42, trimmed of blanks, is PointId (case-sensitive).
bool replyTerminalMatches(const QByteArray &Field42, const QByteArray &PointId);

// Field 45 is, exactly, dailyCode(UserId, PartnerCode, Day).
bool replyDailyCodeMatches(const QByteArray &Field45, const QByteArray &UserId,
                           const QByteArray &PartnerCode, const QDate &Day);
