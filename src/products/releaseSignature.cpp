/*
 * Signs releases and checks their signatures with Ed25519, through libcrypto functions looked up
 * at run time. Both directions read hex keys with releaseKeyBytes() and build the message with
 * signedReleaseMessage(), so a change to either affects signing and checking alike.
 * verifyRelease() tests key, signature text and base64 in that order before the signature itself
 * and reports the first failure. The function table is filled once and shared; if that fails,
 * signing gives an empty text and checking gives false.
 */
#include "products/releaseSignature.h"

#include "common/lazyLibrary.h"

#include <openssl/evp.h>

#include <memory>

namespace
{

// Ed25519 fixes both sizes: raw public and private keys take 32 bytes each, a signature 64.
constexpr int KeyBytes = 32;
constexpr int SignatureBytes = 64;

// libcrypto, opened when a release is first signed or checked: no start needs it.
struct Crypto {
    decltype(&::EVP_PKEY_new_raw_public_key) pkey_new_raw_public_key = nullptr;
    decltype(&::EVP_PKEY_new_raw_private_key) pkey_new_raw_private_key = nullptr;
    decltype(&::EVP_PKEY_free) pkey_free = nullptr;
    decltype(&::EVP_MD_CTX_new) md_ctx_new = nullptr;
    decltype(&::EVP_MD_CTX_free) md_ctx_free = nullptr;
    decltype(&::EVP_DigestVerifyInit) digest_verify_init = nullptr;
    decltype(&::EVP_DigestVerify) digest_verify = nullptr;
    decltype(&::EVP_DigestSignInit) digest_sign_init = nullptr;
    decltype(&::EVP_DigestSign) digest_sign = nullptr;
    bool loaded = false;
};

// Every call goes through crypto(): one made directly would link libcrypto again.
#pragma GCC poison EVP_PKEY_new_raw_public_key EVP_PKEY_new_raw_private_key EVP_PKEY_free
#pragma GCC poison EVP_MD_CTX_new EVP_MD_CTX_free EVP_DigestVerifyInit EVP_DigestVerify
#pragma GCC poison EVP_DigestSignInit EVP_DigestSign

const Crypto &crypto()
{
    // Filled at the first call, and only once even with several threads. A failed load is
    // remembered too, so it is not tried again while the program runs.
    static const Crypto api = [] {
        Crypto c;
        static QLibrary library(QStringLiteral("crypto"), 3);
        c.loaded = resolveSymbol(library, "EVP_PKEY_new_raw_public_key", c.pkey_new_raw_public_key) &&
                   resolveSymbol(library, "EVP_PKEY_new_raw_private_key",
                                 c.pkey_new_raw_private_key) &&
                   resolveSymbol(library, "EVP_PKEY_free", c.pkey_free) &&
                   resolveSymbol(library, "EVP_MD_CTX_new", c.md_ctx_new) &&
                   resolveSymbol(library, "EVP_MD_CTX_free", c.md_ctx_free) &&
                   resolveSymbol(library, "EVP_DigestVerifyInit", c.digest_verify_init) &&
                   resolveSymbol(library, "EVP_DigestVerify", c.digest_verify) &&
                   resolveSymbol(library, "EVP_DigestSignInit", c.digest_sign_init) &&
                   resolveSymbol(library, "EVP_DigestSign", c.digest_sign);
        return c;
    }();
    return api;
}

// unique_ptr skips the deleter for a null handle, and handles are created only after loaded was
// tested, so pkey_free is set whenever this runs. The same holds for MdCtxDeleter.
struct PkeyDeleter {
    void operator()(EVP_PKEY *key) const { crypto().pkey_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX *ctx) const { crypto().md_ctx_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

// Gives a view, not a copy: the pointer is good only while data lives unchanged.
const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

QString releaseRefusalText(ReleaseRefusal Refusal)
{
    switch (Refusal) {
    case ReleaseRefusal::None:
        return {};
    case ReleaseRefusal::NoSignature:
        return QStringLiteral("file tanda tangan rilis tidak ada");
    case ReleaseRefusal::NotBase64:
        return QStringLiteral("file tanda tangan rilis bukan teks base64");
    case ReleaseRefusal::DoesNotVerify:
        return QStringLiteral("tanda tangan rilis tidak cocok dengan file dan versinya");
    case ReleaseRefusal::BadKey:
        return QStringLiteral("setting System/ReleasePublicKey bukan 64 digit hex");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator lacks its text.
    return {};
}

QByteArray releaseKeyBytes(const QByteArray &Hex)
{
    const QByteArray text = Hex.trimmed();
    if (text.size() != 2 * KeyBytes)
        return {};
    // Each character is tested because fromHex() skips what is not hex and would return a shorter
    // key instead of failing. Empty can stand for a bad key, since a good one has 32 bytes.
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return {};
    }
    return QByteArray::fromHex(text);
}

QByteArray signedReleaseMessage(const QByteArray &Version, const QByteArray &Bytes)
{
    QByteArray message;
    // Trimmed so that a line end around the version does not change the signed bytes.
    const QByteArray version = Version.trimmed();
    message.reserve(version.size() + 1 + Bytes.size());
    message += version;
    // The newline keeps version and content apart: without it "1.2" with "3X" and "1.23" with "X"
    // would both give "1.23X".
    message += '\n';
    message += Bytes;
    return message;
}

bool verifyEd25519(const QByteArray &PublicKey, const QByteArray &Message,
                   const QByteArray &Signature)
{
    const Crypto &c = crypto();
    // The sizes are tested before the raw pointers reach libcrypto.
    if (!c.loaded || PublicKey.size() != KeyBytes || Signature.size() != SignatureBytes)
        return false;
    const Pkey key(c.pkey_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(PublicKey),
                                             size_t(PublicKey.size())));
    const MdCtx ctx(c.md_ctx_new());
    if (!key || !ctx)
        return false;
    // Ed25519 takes no digest of its own and the message in one piece.
    if (c.digest_verify_init(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match. A mismatch gives 0 and an error may give a negative value, which would
    // count as true without the comparison.
    return c.digest_verify(ctx.get(), bytesOf(Signature), size_t(Signature.size()),
                           bytesOf(Message), size_t(Message.size())) == 1;
}

ReleaseRefusal verifyRelease(const QByteArray &PublicKeyHex, const QByteArray &Version,
                             const QByteArray &Bytes, const QByteArray &SignatureText)
{
    // The key is read first, so a bad setting is reported even when the signature is missing as
    // well.
    const QByteArray key = releaseKeyBytes(PublicKeyHex);
    if (key.isEmpty())
        return ReleaseRefusal::BadKey;
    const QByteArray text = SignatureText.trimmed();
    if (text.isEmpty())
        return ReleaseRefusal::NoSignature;
    // Without the abort option the decoder would skip illegal characters and decode the rest.
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return ReleaseRefusal::NotBase64;
    // This refusal also covers a decoded signature that is not 64 bytes long and a libcrypto that
    // could not be loaded.
    if (!verifyEd25519(key, signedReleaseMessage(Version, Bytes), *decoded))
        return ReleaseRefusal::DoesNotVerify;
    return ReleaseRefusal::None;
}

QByteArray signRelease(const QByteArray &PrivateKeyHex, const QByteArray &Version,
                       const QByteArray &Bytes)
{
    const Crypto &c = crypto();
    // The private key has the same form as the public one, 64 hex digits, so one reader serves
    // both.
    const QByteArray secret = releaseKeyBytes(PrivateKeyHex);
    if (!c.loaded || secret.isEmpty())
        return {};
    const Pkey key(c.pkey_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(secret),
                                              size_t(secret.size())));
    const MdCtx ctx(c.md_ctx_new());
    if (!key || !ctx || c.digest_sign_init(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    const QByteArray message = signedReleaseMessage(Version, Bytes);
    QByteArray signature(SignatureBytes, '\0');
    // Goes in as the size of the buffer and comes back as the number of bytes written, which is
    // compared with 64 below.
    size_t length = size_t(signature.size());
    if (c.digest_sign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                      bytesOf(message), size_t(message.size())) != 1 ||
        length != size_t(SignatureBytes))
        return {};
    // 64 bytes become 88 base64 characters; verifyRelease() trims the added newline before
    // decoding.
    return signature.toBase64() + '\n';
}
