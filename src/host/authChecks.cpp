#include "host/authChecks.h"

#include "common/SystemConstants.h"
#include "vkunit/vkStrings.h"

#include <QCryptographicHash>

#include <gcrypt.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace
{

constexpr int AesBlock = 16;
constexpr int AesKeyLength = 32;

// The cipher comes from the library that Qt's own system libraries already bring into every
// process, so the fingerprint of the configuration request loads no crypto library of its own.
bool cipherLibraryReady()
{
    static const bool ready = [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return true;
        if (!gcry_check_version(GCRYPT_VERSION))
            return false;
        // Nothing here needs locked memory.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

struct CipherCloser {
    void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherCloser>;

} // namespace

QByteArray BytesToHex(const QByteArray &Data)
{
    return Data.toHex().toUpper();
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

    gcry_cipher_hd_t opened = nullptr;
    if (!cipherLibraryReady() ||
        gcry_cipher_open(&opened, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_ECB, 0) != 0)
        return {};
    const Cipher cipher(opened);
    QByteArray out(plain.size(), '\0');
    if (gcry_cipher_setkey(cipher.get(), key.constData(), size_t(key.size())) != 0 ||
        gcry_cipher_encrypt(cipher.get(), out.data(), size_t(out.size()), plain.constData(),
                            size_t(plain.size())) != 0)
        return {};
    return out;
}

QByteArray EncryptFingerprint(const QByteArray &Text)
{
    return EncryptFingerprint(Text, SystemConstants::FingerprintKey());
}

QByteArray EncryptFingerprint(const QByteArray &Text, const QByteArray &Key)
{
    const auto length = static_cast<quint32>(Text.size());
    QByteArray stream;
    for (int shift = 0; shift < 32; shift += 8)
        stream += static_cast<char>((length >> shift) & 0xFF);
    stream += aes256EcbZeroPadded(Key, Text);
    return BytesToHex(stream);
}

QByteArray messageDigest(const DigestSigner &Signer, const QByteArray &DateTime,
                         const QByteArray &Data48)
{
    using namespace SystemConstants;
    // Worked out for every request: a copy kept between requests would outlive the password,
    // which the login forgets at logout.
    QByteArray reversed = Md5Hex(Signer.password).toLower();
    std::reverse(reversed.begin(), reversed.end());
    const QByteArray word = DigestWord();
    // Each text built in one buffer.
    QByteArray a;
    a.reserve(Signer.session.size() + Signer.pointId.size() + Signer.userId.size() +
              reversed.size() + word.size() + DateTime.size() + Data48.size() + 16);
    a.append(Signer.session).append(DigestC1).append(Signer.pointId).append(DigestC2);
    a.append(Signer.userId).append(DigestC3).append(reversed).append(word).append(DateTime);
    a.append(DigestC4).append(Data48);
    QByteArray b;
    b.reserve(Signer.pointId.size() + DateTime.size() + reversed.size() + Signer.userId.size() +
              16);
    b.append(Signer.pointId).append(DigestC5).append(DateTime).append(reversed);
    b.append(DigestC1).append(Signer.userId);
    QByteArray digest = QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex();
    digest += QCryptographicHash::hash(a, QCryptographicHash::Sha256).toHex();
    return digest;
}

QByteArray dailyCode(const QByteArray &UserId, const QByteArray &PartnerCode, const QDate &Day)
{
    return Md5Hex(UserId + Day.toString(QStringLiteral("ddMMyyyy")).toLatin1() + PartnerCode +
                  SystemConstants::DailyCodeWord())
        .toLower();
}

bool replyTerminalMatches(const QByteArray &Field42, const QByteArray &PointId)
{
    return Field42.trimmed() == PointId;
}

bool replyDailyCodeMatches(const QByteArray &Field45, const QByteArray &UserId,
                           const QByteArray &PartnerCode, const QDate &Day)
{
    return Field45 == dailyCode(UserId, PartnerCode, Day);
}
