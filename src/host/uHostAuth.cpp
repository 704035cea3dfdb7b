#include "host/uHostAuth.h"

#include "common/SystemConstants.h"
#include "common/uLoginState.h"
#include "host/classIso8583.h"
#include "platform/uMachineProbe.h"
#include "platform/uProgramClock.h"
#include "vkunit/vkStrings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace
{

constexpr int DriveCount = 16;
constexpr int MaxUserNameLength = 253; // 254-byte buffer with its zero byte
constexpr int AesBlock = 16;
constexpr int AesKeyLength = 32;

QByteArray digestHex(const QByteArray &Data, const EVP_MD *Md)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(Data.constData(), static_cast<size_t>(Data.size()), out, &length, Md, nullptr) !=
        1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(length)).toHex();
}

QByteArray formatAddress(const QByteArray &Address)
{
    QByteArray text;
    for (qsizetype i = 0; i < Address.size(); ++i) {
        if (i > 0)
            text += '-';
        text += IntToHexDigits(static_cast<unsigned char>(Address.at(i)), 2);
    }
    return text;
}

// The adapter entries of MacAddresses, one per adapter.
QList<QByteArray> adapterEntries(bool All)
{
    QList<QByteArray> entries;
    const QList<AdapterAddress> adapters = machineProbe().adapters();
    for (const AdapterAddress &adapter : adapters) {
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
    if (DebugMode)
        return;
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

char DigitChar(int N)
{
    return static_cast<char>(N + 48);
}

QByteArray BytesToHex(const QByteArray &Data)
{
    return Data.toHex().toUpper();
}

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
    const QByteArray name = machineProbe().userName().left(MaxUserNameLength);
    if (name.isEmpty())
        return {};
    return name + '\0';
}

QByteArray aes256EcbZeroPadded(const QByteArray &Key, const QByteArray &Text)
{
    QByteArray key = Key.left(AesKeyLength);
    key.append(AesKeyLength - key.size(), '\0');
    QByteArray plain = Text;
    if (plain.size() % AesBlock != 0)
        plain.append(AesBlock - plain.size() % AesBlock, '\0');
    if (plain.isEmpty())
        return {};

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return {};
    QByteArray out(plain.size() + AesBlock, '\0');
    int written = 0;
    int tail = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written,
                            &tail) != 1)
        return {};
    out.truncate(written + tail);
    return out;
}

QByteArray EncryptFingerprint(const QByteArray &Text)
{
    const auto length = static_cast<quint32>(Text.size());
    QByteArray stream;
    for (int shift = 0; shift < 32; shift += 8)
        stream += static_cast<char>((length >> shift) & 0xFF);
    stream += aes256EcbZeroPadded(SystemConstants::FingerprintKey(), Text);
    return BytesToHex(stream);
}

QByteArray fingerprintText()
{
    QList<QByteArray> adapters = adapterEntries(true);
    const QByteArray user = WindowsUserName();
    QList<QByteArray> drives;
    THDDInfo info;
    for (int n = 0; n < DriveCount; ++n) {
        if (n > 0)
            info.SetDriveNumber(n);
        if (info.IsValid())
            drives << info.ProductId + '|' + info.GetSerialNumber() + '|' + info.ProductRevision +
                          '#';
    }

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

QByteArray TerminalFingerprint()
{
    return EncryptFingerprint(fingerprintText());
}

QByteArray MessageDigest(const QByteArray &DateTime, const QByteArray &Data48)
{
    using namespace SystemConstants;
    QByteArray reversed = Md5Hex(UserPassword).toLower();
    std::reverse(reversed.begin(), reversed.end());
    const QByteArray a = SessionText + DigestC1 + PaymentPointId + DigestC2 + UserId + DigestC3 +
                         reversed + DigestWord() + DateTime + DigestC4 + Data48;
    const QByteArray b = PaymentPointId + DigestC5 + DateTime + reversed + DigestC1 + UserId;
    return digestHex(b, EVP_sha1()) + digestHex(a, EVP_sha256());
}

bool CheckReplyTerminal(const QByteArray &Field42)
{
    return Field42.trimmed() == PaymentPointId;
}

bool CheckReplyDailyCode(const QByteArray &Field45)
{
    const QByteArray today = ProgramNow().date().toString(QStringLiteral("ddMMyyyy")).toLatin1();
    return Field45 ==
           Md5Hex(UserId + today + PartnerCode + SystemConstants::DailyCodeWord()).toLower();
}

bool checkAdminReply(TIso8583 &Answer)
{
    if (CheckReplyTerminal(Answer.GetBit(42)) && CheckReplyDailyCode(Answer.GetBit(45)))
        return true;
    Answer.SetBit(39, "99");
    Answer.SetBit(62, ReplyCheckFailedText);
    return false;
}
