// Signed releases: a release file is installed only when an Ed25519 signature over its version
// text and its bytes verifies under the release key. The signature file "<file>.sig" beside the
// release holds the signature's 64 bytes as base64 text. What is signed is the version text
// (trimmed), one LF, then the release bytes, so an older release cannot come back under a newer
// version number. Keys are 64 hex digits (the raw 32-byte key), which an INI file holds safely.
#pragma once

#include <QByteArray>
#include <QString>

// Why a release was refused; None when it verified.
enum class ReleaseRefusal {
    None,
    NoSignature,   // no signature file came with the release
    NotBase64,     // the signature file is no base64 text
    DoesNotVerify, // wrong length, or not made by the key over these bytes and this version
    BadKey,        // the key setting is not 64 hex digits (or no Ed25519 key)
};

// The reason as the refusal box and its log line give it; empty for None.
QString releaseRefusalText(ReleaseRefusal Refusal);

// The bytes a release signature covers: Version trimmed, LF, Bytes.
QByteArray signedReleaseMessage(const QByteArray &Version, const QByteArray &Bytes);

// Checks SignatureText (base64, surrounding blanks and line ends allowed) over Version and
// Bytes under PublicKeyHex. An empty SignatureText is a missing signature.
ReleaseRefusal verifyRelease(const QByteArray &PublicKeyHex, const QByteArray &Version,
                             const QByteArray &Bytes, const QByteArray &SignatureText);

// The signature file's text (base64 and LF) over Version and Bytes with PrivateKeyHex; empty
// when the key is not 64 hex digits.
QByteArray signRelease(const QByteArray &PrivateKeyHex, const QByteArray &Version,
                       const QByteArray &Bytes);

// The raw check below verifyRelease: a 32-byte public key, any message, a 64-byte signature.
bool verifyEd25519(const QByteArray &PublicKey, const QByteArray &Message,
                   const QByteArray &Signature);

// The 32 bytes of a 64-hex-digit key; empty when Hex is anything else (blanks around it are
// allowed).
QByteArray releaseKeyBytes(const QByteArray &Hex);
