// The two authentication fields of every request except the host echo (56: the terminal
// fingerprint, 55: the message digest) and the checks of fields 42 and 45 on the answers of the
// administration requests that matter for the session.
#pragma once

#include "host/authChecks.h"
#include "host/classIsoZUV.h"

#include <QByteArray>

class TIso8583;

// Field 56 is LLLVAR: the fingerprint's hex text stays within 999 characters, so its plain text
// stays within 30 AES blocks.
inline constexpr int FingerprintMaxHexLength = 999;
inline constexpr int FingerprintMaxTextLength = 30 * 16;
// Drives 0 to 15 are asked for.
inline constexpr int FingerprintDriveCount = 16;

// One physical drive, as the fingerprint reads it. Create selects drive 0 (which runs a query).
class THDDInfo
{
public:
    THDDInfo();

    // Stores N and queries it.
    void SetDriveNumber(int N);
    // Reads the drive's descriptor; skipped entirely while DebugMode is set.
    void QueryDrive();
    bool IsValid() const { return Valid; }
    // DecodeDriveSerial(SerialNumber) when valid and not empty, else empty.
    QByteArray GetSerialNumber() const;

    int DriveNumber = 0;
    bool Valid = false;
    QByteArray ProductRevision;
    QByteArray ProductId;
    QByteArray SerialNumber; // raw descriptor form
    QByteArray VendorId;     // read, not used
};

// The character N + 48.
char DigitChar(int N);

// Pairs of hex digits to characters, then every two neighbouring characters swapped; an odd
// length (or a pair that is not hex) gives the empty text.
QByteArray DecodeDriveSerial(const QByteArray &Hex);

// The adapters' addresses as "AA-BB-CC-DD-EE-FF" joined by " / "; an adapter whose address
// cannot be read gives "00-00-00-00-00-00", or an empty entry when it is the first. All false
// gives the first adapter only.
QByteArray MacAddresses(bool All);

// The user name followed by one zero byte (the zero byte is part of the fingerprint text);
// empty when it cannot be read. At most 253 characters before the zero byte.
QByteArray WindowsUserName();

// The plain fingerprint text: adapters "#" user "#" drives, each drive "product|serial|rev#".
// Trailing adapters, then trailing drives are left out while the text would pass
// FingerprintMaxTextLength.
QByteArray fingerprintText();

// Field 56: EncryptFingerprint(fingerprintText()).
QByteArray TerminalFingerprint();

// Field 55 (messageDigest) signed by the logged-in cashier.
QByteArray MessageDigest(const QByteArray &DateTime, const QByteArray &Data48);

// replyTerminalMatches against PaymentPointId.
bool CheckReplyTerminal(const QByteArray &Field42);

// replyDailyCodeMatches for the logged-in cashier and partner; today comes from the program
// clock.
bool CheckReplyDailyCode(const QByteArray &Field45);

// Checks fields 42 and 45 of an unpacked administration answer. When either fails the answer is
// made to read as failed: field 39 "99" and field 62 ReplyCheckFailedText. True when both pass.
bool checkAdminReply(TIso8583 &Answer);

// An administration answer as a screen reads it. answered is false when nothing came back: no
// answer, or the two exchange characters "XX" with no body. code is field 39 and text field 62,
// except that a "00" failing the checks of fields 42 and 45 reads "99" and ReplyCheckFailedText
// where the request's answers are checked (adminAnswerChecked). message is the unpacked answer.
struct AdminReply {
    bool answered = false;
    QByteArray code;
    QByteArray text;
    TIsoZUV message;
};

// The answers that must pass the checks: "503", "001" (login), "611", "505", "501", "504",
// "500", "502", "614", "620" with the sub-codes "002" and "003", and "510" with "008" and
// "002". The others (deposit ticket and slips, reports, transactions) are taken as they come.
bool adminAnswerChecked(const QByteArray &Code, const QByteArray &SubCode = QByteArray());

// Reads Answer ("XX" + body, as the exchanges give it) of a request with field 70 Code and, for
// the codes that have one, SubCode.
AdminReply readAdminReply(const QByteArray &Answer, const QByteArray &Code,
                          const QByteArray &SubCode = QByteArray());
