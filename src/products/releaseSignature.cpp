#include "products/releaseSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace
{

constexpr int KeyBytes = 32;
constexpr int SignatureBytes = 64;

struct PkeyDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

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
    return {};
}

QByteArray releaseKeyBytes(const QByteArray &Hex)
{
    const QByteArray text = Hex.trimmed();
    if (text.size() != 2 * KeyBytes)
        return {};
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
    const QByteArray version = Version.trimmed();
    message.reserve(version.size() + 1 + Bytes.size());
    message += version;
    message += '\n';
    message += Bytes;
    return message;
}

bool verifyEd25519(const QByteArray &PublicKey, const QByteArray &Message,
                   const QByteArray &Signature)
{
    if (PublicKey.size() != KeyBytes || Signature.size() != SignatureBytes)
        return false;
    const Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(PublicKey),
                                               size_t(PublicKey.size())));
    const MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx)
        return false;
    // Ed25519 takes no digest of its own and the message in one piece.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), bytesOf(Signature), size_t(Signature.size()),
                            bytesOf(Message), size_t(Message.size())) == 1;
}

ReleaseRefusal verifyRelease(const QByteArray &PublicKeyHex, const QByteArray &Version,
                             const QByteArray &Bytes, const QByteArray &SignatureText)
{
    const QByteArray key = releaseKeyBytes(PublicKeyHex);
    if (key.isEmpty())
        return ReleaseRefusal::BadKey;
    const QByteArray text = SignatureText.trimmed();
    if (text.isEmpty())
        return ReleaseRefusal::NoSignature;
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return ReleaseRefusal::NotBase64;
    if (!verifyEd25519(key, signedReleaseMessage(Version, Bytes), *decoded))
        return ReleaseRefusal::DoesNotVerify;
    return ReleaseRefusal::None;
}

QByteArray signRelease(const QByteArray &PrivateKeyHex, const QByteArray &Version,
                       const QByteArray &Bytes)
{
    const QByteArray secret = releaseKeyBytes(PrivateKeyHex);
    if (secret.isEmpty())
        return {};
    const Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(secret),
                                                size_t(secret.size())));
    const MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    const QByteArray message = signedReleaseMessage(Version, Bytes);
    QByteArray signature(SignatureBytes, '\0');
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       bytesOf(message), size_t(message.size())) != 1 ||
        length != size_t(SignatureBytes))
        return {};
    return signature.toBase64() + '\n';
}
