/*
 * Gathers what identifies this machine, its network adapters, user name and drives, into one text
 * and encrypts it as the fingerprint that requests carry. It also makes the request digest from
 * the login state and checks admin answers against that same state. An answer that fails the check
 * is rewritten as a refusal before its code and text are read, so callers see one kind of failure.
 * The last fingerprint is kept between calls under a mutex.
 */
#include "host/uHostAuth.h"

#include "common/SystemConstants.h"
#include "common/uLoginState.h"
#include "host/adminCodes.h"
#include "host/classIso8583.h"
#include "platform/uMachineProbe.h"
#include "platform/uProgramClock.h"
#include "vkunit/vkStrings.h"

#include <QMutex>

#include <algorithm>
#include <cctype>
#include <memory>

namespace
{

constexpr int MaxUserNameLength = 253; // 254-byte buffer with its zero byte

// "AA-BB-..": each byte as two upper-case hex digits. Every request's fingerprint formats the
// adapters again, so the digits come from a table rather than a number conversion each.
QByteArray formatAddress(const QByteArray &Address)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray text;
    text.reserve(Address.size() * 3);
    for (qsizetype i = 0; i < Address.size(); ++i) {
        if (i > 0)
            text += '-';
        // Without the unsigned cast a byte from 0x80 up could be negative, and its shift would
        // index before the table.
        const auto byte = static_cast<unsigned char>(Address.at(i));
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The adapter entries of MacAddresses, one per adapter.
QList<QByteArray> adapterEntries(bool All)
{
    QList<QByteArray> entries;
    const QList<AdapterAddress> adapters = machineProbe().adapters();
    for (const AdapterAddress &adapter : adapters) {
        // An adapter without a full address still takes its place in the list: empty when it is
        // the first, zeros when it comes later.
        if (adapter.Address && adapter.Address->size() >= 6)
            entries << formatAddress(adapter.Address->left(6));
        else
            entries << (entries.isEmpty() ? QByteArray() : QByteArray("00-00-00-00-00-00"));
        if (!All)
            break;
    }
    return entries;
}

QByteArray join(const QList<QByteArray> &Parts, const QByteArray &Separator)
{
    QByteArray text;
    for (qsizetype i = 0; i < Parts.size(); ++i) {
        if (i > 0)
            text += Separator;
        text += Parts.at(i);
    }
    return text;
}

} // namespace

// Drive 0 is queried on construction, so the object can be read without a SetDriveNumber call.
THDDInfo::THDDInfo()
{
    SetDriveNumber(0);
}

void THDDInfo::SetDriveNumber(int N)
{
    DriveNumber = N;
    QueryDrive();
}

void THDDInfo::QueryDrive()
{
    // In DebugMode the probe is not asked and the fields, Valid included, keep their values.
    if (DebugMode)
        return;
    // Cleared before the probe is asked, so that a drive that does not answer cannot show the data
    // of the one queried before it.
    Valid = false;
    ProductRevision.clear();
    ProductId.clear();
    SerialNumber.clear();
    VendorId.clear();
    const std::optional<DriveDescriptor> drive = machineProbe().drive(DriveNumber);
    if (!drive)
        return;
    VendorId = drive->VendorId;
    ProductId = drive->ProductId;
    ProductRevision = drive->ProductRevision;
    SerialNumber = drive->SerialNumber;
    Valid = true;
}

QByteArray THDDInfo::GetSerialNumber() const
{
    if (!Valid || SerialNumber.isEmpty())
        return {};
    return DecodeDriveSerial(SerialNumber);
}

// Gives a digit only for 0 to 9: 7 becomes '7', as 48 is the code of '0'.
char DigitChar(int N)
{
    return static_cast<char>(N + 48);
}

// Decodes the hex digits, then swaps the two characters of each pair: "31324142" decodes to "12AB"
// and gives "21BA". With an odd number of characters the last one stays in place. The digits are
// checked first because fromHex skips characters that are not hex instead of failing.
QByteArray DecodeDriveSerial(const QByteArray &Hex)
{
    if (Hex.size() % 2 != 0)
        return {};
    for (char c : Hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    QByteArray text = QByteArray::fromHex(Hex);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2)
        std::swap(text[i], text[i + 1]);
    return text;
}

QByteArray MacAddresses(bool All)
{
    return join(adapterEntries(All), " / ");
}

QByteArray WindowsUserName()
{
    // The zero byte is part of the returned array and so goes into the fingerprint text; an empty
    // name gets none.
    const QByteArray name = machineProbe().userName().left(MaxUserNameLength);
    if (name.isEmpty())
        return {};
    return name + '\0';
}

namespace
{

// Builds adapters, '#', user name, '#', then "product|serial|revision#" for each drive that
// answered. A text that is too long loses adapters from the end while more than one is left, then
// drives from the end, and only then is it cut.
QByteArray readFingerprintText()
{
    QList<QByteArray> adapters = adapterEntries(true);
    const QByteArray user = WindowsUserName();
    QList<QByteArray> drives;
    THDDInfo info;
    for (int n = 0; n < FingerprintDriveCount; ++n) {
        if (n > 0)
            info.SetDriveNumber(n);
        if (info.IsValid())
            drives << info.ProductId + '|' + info.GetSerialNumber() + '|' + info.ProductRevision +
                          '#';
    }

    // Captures the lists by reference, so each call sees the entries removed since the last one.
    auto build = [&] { return join(adapters, " / ") + '#' + user + '#' + drives.join(); };
    QByteArray text = build();
    // Field 56 has a length bound: many adapters or drives must not push it over.
    while (text.size() > FingerprintMaxTextLength && adapters.size() > 1) {
        adapters.removeLast();
        text = build();
    }
    while (text.size() > FingerprintMaxTextLength && !drives.isEmpty()) {
        drives.removeLast();
        text = build();
    }
    return text.left(FingerprintMaxTextLength);
}

} // namespace

QByteArray fingerprintText()
{
    // The system's probe answers every request of a run as it did the first: its text is made
    // once. A probe set in its place may change its answers, and is asked again every time.
    if (systemMachineProbeInUse()) {
        // Initialised once even when threads arrive together; adapters or drives that change later
        // do not show until the program restarts.
        static const QByteArray once = readFingerprintText();
        return once;
    }
    return readFingerprintText();
}

QByteArray TerminalFingerprint()
{
    // Every request carries it, mostly made again of the same text and key: the last one made
    // is kept with them. One whose cipher failed (the length alone) is made again next time.
    const QByteArray text = fingerprintText();
    const QByteArray key = SystemConstants::FingerprintKey();
    static QMutex lock;
    static QByteArray lastText, lastKey, last;
    // Held through the encryption too, so text, key and result always belong together; a second
    // caller waits and then finds the result ready.
    const QMutexLocker locker(&lock);
    if (last.isEmpty() || text != lastText || key != lastKey) {
        const QByteArray made = EncryptFingerprint(text, key);
        if (text.isEmpty() || made.size() > 8) {
            lastText = text;
            lastKey = key;
            last = made;
        }
        return made;
    }
    return last;
}

// The login values are read at the moment of the call, so they must be set before the digest is
// made.
QByteArray MessageDigest(const QByteArray &DateTime, const QByteArray &Data48)
{
    return messageDigest({PaymentPointId, UserId, UserPassword, SessionText}, DateTime, Data48);
}

bool CheckReplyTerminal(const QByteArray &Field42)
{
    return replyTerminalMatches(Field42, PaymentPointId);
}

// The day comes from the program clock when the answer is checked, not from the answer.
bool CheckReplyDailyCode(const QByteArray &Field45)
{
    return replyDailyCodeMatches(Field45, UserId, PartnerCode, ProgramNow().date());
}

bool checkAdminReply(TIso8583 &Answer)
{
    if (CheckReplyTerminal(Answer.GetBit(42)) && CheckReplyDailyCode(Answer.GetBit(45)))
        return true;
    // Overwrites the answer's own code and text, so readers of fields 39 and 62 need no separate
    // test for a failed check.
    Answer.SetBit(39, "99");
    Answer.SetBit(62, ReplyCheckFailedText);
    return false;
}

// Tells which admin answers must pass checkAdminReply. SubCode counts only for AgentProfile and
// Collective.
bool adminAnswerChecked(const QByteArray &Code, const QByteArray &SubCode)
{
    using namespace AdminCode;
    for (const char *checked : {LoginPreCheck, Login, Location, SecurityLogin, Status,
                                InformationText, DepositId, PaidBillLookup, MobileAppRegistration})
        if (Code == checked)
            return true;
    if (Code == AgentProfile)
        return SubCode == "002" || SubCode == "003";
    if (Code == Collective)
        return SubCode == "008" || SubCode == "002";
    return false;
}

AdminReply readAdminReply(const QByteArray &Answer, const QByteArray &Code,
                          const QByteArray &SubCode)
{
    AdminReply reply;
    // The first two bytes stand before the message and are not unpacked; with nothing after them
    // the reply stays unanswered.
    if (Answer.size() <= 2)
        return reply;
    reply.answered = true;
    reply.message.Unpack(Answer.mid(2));
    // Only a success is checked: an answer with another code is a refusal already and keeps its
    // own text.
    if (reply.message.GetBit(39) == "00" && adminAnswerChecked(Code, SubCode))
        checkAdminReply(reply.message);
    // Read after the check, since a failed one has just changed both fields.
    reply.code = reply.message.GetBit(39);
    reply.text = reply.message.GetBit(62);
    return reply;
}
