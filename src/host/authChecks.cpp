#include "host/authChecks.h"

#include "common/SystemConstants.h"
#include "vkunit/vkStrings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace
{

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

QByteArray messageDigest(const DigestSigner &Signer, const QByteArray &DateTime,
                         const QByteArray &Data48)
{
    using namespace SystemConstants;
    QByteArray reversed = Md5Hex(Signer.password).toLower();
    std::reverse(reversed.begin(), reversed.end());
    const QByteArray a = Signer.session + DigestC1 + Signer.pointId + DigestC2 + Signer.userId +
                         DigestC3 + reversed + DigestWord() + DateTime + DigestC4 + Data48;
    const QByteArray b =
        Signer.pointId + DigestC5 + DateTime + reversed + DigestC1 + Signer.userId;
    return digestHex(b, EVP_sha1()) + digestHex(a, EVP_sha256());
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
