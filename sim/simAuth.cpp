// Checks of the authentication fields and the signature of checked answers, for the login,
// the security login and every screen whose requests are signed.

#include "simAuth.h"

#include "simDispatch.h"
#include "simLedger.h"

#include "host/authChecks.h"

#include "common/SystemConstants.h"

#include <openssl/evp.h>

#include <memory>

namespace
{

// Registers a guard and a control command during static initialisation. The guard tests the
// fingerprint before the digest and answers with a refusal or with nullopt, which means no
// objection; it reads the world's switch on each call, so the command takes effect from the next
// request. A digest is verified by computing it again, a fingerprint by decrypting it, looking at
// the plain text and encrypting that once more. simSignAnswer stands apart from the guard and
// works on the answer.
bool isUpperHex(const QByteArray &text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

QByteArray aes256EcbDecrypt(const QByteArray &key, const QByteArray &cipher)
{
    // AES-256 reads exactly 32 bytes from the key pointer, so a longer key is cut and a shorter
    // one filled up with zero bytes.
    QByteArray fullKey = key.left(32);
    fullKey.append(QByteArray(32 - fullKey.size(), '\0'));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char *>(fullKey.constData()),
                                   nullptr) != 1)
        return QByteArray();
    // With padding on, the final step would expect and strip PKCS padding. Here the caller cuts
    // the plain text by its stored length instead; input that is not whole 16-byte blocks makes
    // the final step fail.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // OpenSSL asks for room of one block beyond the input when decrypting; the resize below brings
    // the buffer back to what was written.
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                          reinterpret_cast<const unsigned char *>(cipher.constData()),
                          int(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + written,
                            &tail) != 1)
        return QByteArray();
    plain.resize(written + tail);
    return plain;
}

bool isLoginRequest(const SimRequest &request)
{
    return request.role == SimRole::Admin && request.mti == "0800" && request.code() == "001";
}

bool digestValid(SimContext &context, const SimRequest &request)
{
    // An unknown point leaves the cashier null as well, so both cases take the same early exit.
    SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    const SimCashier *cashier = point ? point->cashier(request.field(35)) : nullptr;
    // Unknown points and cashiers are the handlers' to refuse, with their own texts.
    if (!cashier)
        return true;
    // Outside the login there is one candidate session, the one in field 61, and the password
    // comes from the world.
    QByteArray password = cashier->password;
    QList<QByteArray> sessions{request.field(61)};
    if (isLoginRequest(request)) {
        // The login signs with the password it carries and the session the client still
        // holds: none, or the one of its last login.
        password = request.field(61).split('|').value(1);
        sessions = {QByteArray(), simSession(context.world(), *point, request.field(35))};
    }
    // One matching session is enough. The digest takes the point's id from the world and the
    // password in lower case, but fields 35, 7 and 48 exactly as sent, so trimming them here would
    // break the match.
    for (const QByteArray &session : sessions) {
        if (simDigest(point->id, request.field(35), password.toLower(), session, request.field(7),
                      request.field(48)) == request.field(55))
            return true;
    }
    return false;
}

std::optional<SimReply> checkAuthentication(SimContext &context, const SimRequest &request)
{
    if (request.role == SimRole::Config || !simAuthChecks(context.world()))
        return std::nullopt;
    // Fields 56 and 55 are examined only when the request carries them.
    if (request.fields.contains(56) && !simFingerprintValid(request.field(56)))
        return simRefusal(request, SimAuthRefused, "TERMINAL TIDAK DIKENALI");
    if (request.fields.contains(55) && !digestValid(context, request))
        return simRefusal(request, SimAuthRefused, "OTENTIKASI PESAN GAGAL");
    return std::nullopt;
}

// The initialiser's side effect is the registration; the constant itself is not read, hence
// maybe_unused.
[[maybe_unused]] const bool guardRegistered = registerSimGuard(&checkAuthentication);

// {"cmd": "auth_checks", "enabled": false}: relaxes the checks of fields 55, 56 and 61.
[[maybe_unused]] const bool controlRegistered =
    registerSimControl("auth_checks", [](SimContext &context, const QJsonObject &command) {
        const QJsonValue enabled = command.value(QLatin1String("enabled"));
        // A missing value or the string "false" is not a bool and is answered with an error,
        // leaving the setting as it was.
        if (!enabled.isBool())
            return QJsonObject{{"ok", false}, {"error", "\"enabled\" must be true or false"}};
        simSetAuthChecks(context.world(), enabled.toBool());
        return QJsonObject{{"enabled", simAuthChecks(context.world())}};
    });

} // namespace

QByteArray simDigest(const QByteArray &pointId, const QByteArray &userId,
                     const QByteArray &password, const QByteArray &session,
                     const QByteArray &dateTime, const QByteArray &data48)
{
    return messageDigest({pointId, userId, password, session}, dateTime, data48);
}

bool simFingerprintValid(const QByteArray &field56)
{
    // Eight hex digits are the four length bytes read below, so anything shorter must be turned
    // away before bytes[3] is touched.
    if (field56.size() < 8 || field56.size() % 2 != 0 || !isUpperHex(field56))
        return false;
    const QByteArray bytes = QByteArray::fromHex(field56);
    // The length is little-endian: 14 00 00 00 reads as 20. The quint8 casts keep bytes from 0x80
    // up from being sign-extended into the higher bits.
    const quint32 length = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 |
                           quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
    const QByteArray cipher = bytes.mid(4);
    // The cipher must be exactly the length rounded up to whole blocks: 20 needs (20 + 15) / 16 *
    // 16 = 32 bytes.
    if (length > quint32(cipher.size()) || cipher.size() != (qsizetype(length) + 15) / 16 * 16)
        return false;
    const QByteArray plain =
        aes256EcbDecrypt(SystemConstants::FingerprintKey(), cipher).left(qsizetype(length));
    // A failed decryption returns an empty text and is caught by the size; a length of 0 passes
    // that test and fails on the missing "#".
    if (plain.size() != qsizetype(length) || plain.count('#') < 2)
        return false;
    // The adapters' part is plain text; under another key it would be noise.
    for (char c : plain.left(plain.indexOf('#'))) {
        if (!(isUpperHex(QByteArray(1, c)) || c == '-' || c == ' ' || c == '/'))
            return false;
    }
    // Comparing the whole field also covers the bytes behind the stored length, which were cut off
    // before the checks above.
    return EncryptFingerprint(plain) == field56;
}

void simSignAnswer(SimContext &context, const SimRequest &request, SimReply &reply)
{
    const SimPaymentPoint *point = simFindPoint(context.world(), request.field(42));
    reply.fields[42] = point ? point->id : request.field(42).trimmed();
    reply.fields[45] = dailyCode(request.field(35), point ? point->partnerCode : request.field(32),
                                 simNow(context.world()).date());
}
