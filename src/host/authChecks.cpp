/*
 * Builds the authentication texts of a request from explicit inputs and recomputes the ones an
 * answer is checked against. Digests go through hashInto, which takes libgcrypt or falls back to
 * Qt for each algorithm, while encryption has libgcrypt alone and gives an empty result without
 * it. messageDigest hashes the password first and works that result into both of its chains. The
 * state kept between calls is whether the library and its algorithms are usable, found out on
 * first use.
 */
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
    // Runs once per process; a failure is remembered too, so later calls do not try again.
    static const bool ready = [] {
        // Other code in the process may have finished the library's set-up already, and it must
        // not be repeated.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return true;
        // Has to come before the other set-up calls; it returns null when the loaded library is
        // older than the headers compiled against.
        if (!gcry_check_version(GCRYPT_VERSION))
            return false;
        // Nothing here needs locked memory.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        // Stays last, because it declares the set-up complete.
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

struct CipherCloser {
    void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherCloser>;

constexpr int Md5Length = 16;
constexpr int Sha1Length = 20;
constexpr int Sha256Length = 32;

// The values index algorithms and offered in hashInto, so all three must keep the same order.
enum Hash { Md5, Sha1, Sha256 };

// The digests come from the cipher's library when it is there: Qt's own took about 11K
// instructions a digest of a request, the library's about 4K. The bytes are the standard's
// either way.
void hashInto(Hash Kind, const QByteArray &Text, char *Out)
{
    static const int algorithms[] = {GCRY_MD_MD5, GCRY_MD_SHA1, GCRY_MD_SHA256};
    // A library in FIPS mode refuses MD5.
    static const bool offered[] = {cipherLibraryReady() && gcry_md_test_algo(GCRY_MD_MD5) == 0,
                                   cipherLibraryReady() && gcry_md_test_algo(GCRY_MD_SHA1) == 0,
                                   cipherLibraryReady() && gcry_md_test_algo(GCRY_MD_SHA256) == 0};
    if (offered[Kind]) {
        // This call reports no error, hence the test beforehand. Out needs room for the whole
        // digest; no terminator is written.
        gcry_md_hash_buffer(algorithms[Kind], Out, Text.constData(), size_t(Text.size()));
        return;
    }
    const QByteArray made = QCryptographicHash::hash(
        Text, Kind == Md5 ? QCryptographicHash::Md5
                          : Kind == Sha1 ? QCryptographicHash::Sha1 : QCryptographicHash::Sha256);
    std::copy(made.cbegin(), made.cend(), Out);
}

// Two lower-case hex digits per byte.
void putHex(const char *Bytes, int Length, char *Out)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < Length; ++i) {
        // Unsigned, since a plain char holding 0xE3 may be negative and would index before digits;
        // this way it gives "e3".
        const auto byte = static_cast<unsigned char>(Bytes[i]);
        *Out++ = digits[byte >> 4];
        *Out++ = digits[byte & 0x0F];
    }
}

} // namespace

QByteArray BytesToHex(const QByteArray &Data)
{
    return Data.toHex().toUpper();
}

QByteArray aes256EcbZeroPadded(const QByteArray &Key, const QByteArray &Text)
{
    // A 20-byte key gains 12 zero bytes, a 40-byte key loses its last 8.
    QByteArray key = Key.left(AesKeyLength);
    key.append(AesKeyLength - key.size(), '\0');
    // 20 bytes grow to 32, while 16 stay 16. The filling looks the same as zero bytes in the text;
    // the length EncryptFingerprint puts in front tells them apart.
    QByteArray plain = Text;
    if (plain.size() % AesBlock != 0)
        plain.append(AesBlock - plain.size() % AesBlock, '\0');
    if (plain.isEmpty())
        return {};

    gcry_cipher_hd_t opened = nullptr;
    if (!cipherLibraryReady() ||
        gcry_cipher_open(&opened, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_ECB, 0) != 0)
        return {};
    // Owned from here on, so each return below closes the handle.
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
    // The length before padding, lowest byte first: 300 is 0x012C and comes out as "2C010000". For
    // an empty text these eight digits are the whole result.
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
    char passwordDigest[Md5Length];
    hashInto(Md5, Signer.password, passwordDigest);
    QByteArray reversed(2 * Md5Length, Qt::Uninitialized);
    putHex(passwordDigest, Md5Length, reversed.data());
    // Turns round the hex characters, not the bytes: a digest whose last byte is 0x3f starts the
    // reversed text with "f3".
    std::reverse(reversed.begin(), reversed.end());
    const QByteArray word = DigestWord();
    // Each text built in one buffer.
    QByteArray a;
    a.reserve(Signer.session.size() + Signer.pointId.size() + Signer.userId.size() +
              reversed.size() + word.size() + DateTime.size() + Data48.size() + 16);
    // Order and separators are part of the signed format: the receiver must build the same bytes,
    // so any change here gives another digest.
    a.append(Signer.session).append(DigestC1).append(Signer.pointId).append(DigestC2);
    a.append(Signer.userId).append(DigestC3).append(reversed).append(word).append(DateTime);
    a.append(DigestC4).append(Data48);
    QByteArray b;
    b.reserve(Signer.pointId.size() + DateTime.size() + reversed.size() + Signer.userId.size() +
              16);
    b.append(Signer.pointId).append(DigestC5).append(DateTime).append(reversed);
    b.append(DigestC1).append(Signer.userId);
    char sha1[Sha1Length];
    char sha256[Sha256Length];
    hashInto(Sha1, b, sha1);
    hashInto(Sha256, a, sha256);
    // SHA-1 of the short chain fills digits 0 to 39, SHA-256 of the long one digits 40 to 103.
    QByteArray digest(2 * (Sha1Length + Sha256Length), Qt::Uninitialized);
    putHex(sha1, Sha1Length, digest.data());
    putHex(sha256, Sha256Length, digest.data() + 2 * Sha1Length);
    return digest;
}

QByteArray dailyCode(const QByteArray &UserId, const QByteArray &PartnerCode, const QDate &Day)
{
    // Day and month keep their leading zeros, so 5 March begins "0503". Lower-casing the result
    // fixes its case for the exact comparison in replyDailyCodeMatches.
    return Md5Hex(UserId + Day.toString(QStringLiteral("ddMMyyyy")).toLatin1() + PartnerCode +
                  SystemConstants::DailyCodeWord())
        .toLower();
}

bool replyTerminalMatches(const QByteArray &Field42, const QByteArray &PointId)
{
    // Only the answer's side is trimmed, so a PointId with blanks around it does not match.
    return Field42.trimmed() == PointId;
}

bool replyDailyCodeMatches(const QByteArray &Field45, const QByteArray &UserId,
                           const QByteArray &PartnerCode, const QDate &Day)
{
    // Recomputed for the caller's Day: a code made for the day before fails, as does one in
    // upper-case digits.
    return Field45 == dailyCode(UserId, PartnerCode, Day);
}
