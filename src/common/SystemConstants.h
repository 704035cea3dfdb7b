// Fixed values that the client shares with the network's servers; the simulator links this unit
// too. Keys and secret words are settings (INI, user scope, "loket"/"loket", group "System")
// whose defaults are the values below, so an installation can follow a change on the servers'
// side without a new build. Plain constants are the same everywhere.
#pragma once

#include <QByteArray>

namespace SystemConstants
{

// --- Terminal fingerprint and message digest -------------------------------------------------

// Setting "System/FingerprintKey": a text of up to 32 characters, zero-padded to the 32 bytes of
// the AES-256 key.
inline constexpr const char *FingerprintKeyDefault = "jembatan pelangi rimbun";
QByteArray FingerprintKey(); // the setting, cut to 32 characters

// Digest constants: C1 and C5 one digit, C2 and C3 four digits, C4 six digits, W six lower-case
// letters (setting "System/DigestWord").
inline constexpr const char *DigestC1 = "7";
inline constexpr const char *DigestC2 = "4021";
inline constexpr const char *DigestC3 = "8630";
inline constexpr const char *DigestC4 = "190457";
inline constexpr const char *DigestC5 = "3";
inline constexpr const char *DigestWordDefault = "kelapa";
QByteArray DigestWord();

// Setting "System/DailyCodeWord": nine lower-case letters.
inline constexpr const char *DailyCodeWordDefault = "pelabuhan";
QByteArray DailyCodeWord();

// --- Scrambler keys ----------------------------------------------------------------------------

// Setting "System/ScramblerFixedKey": 16 distinct lower-case letters.
inline constexpr const char *ScramblerFixedKeyDefault = "kdmwqzrbtxhnvjpf";
QByteArray ScramblerFixedKey();

// Setting "System/ConfigAlphabet": the 26 lower-case letters in an order of their own.
inline constexpr const char *ConfigAlphabetDefault = "qazwsxedcrfvtgbyhnujmikolp";
QByteArray ConfigAlphabet();

// --- FTP accounts ------------------------------------------------------------------------------

// Report and list files: settings "System/ReportFtpUser" and "System/ReportFtpPassword".
inline constexpr const char *ReportFtpUserDefault = "reportclient";
inline constexpr const char *ReportFtpPasswordDefault = "vantegoldhusker";
QByteArray ReportFtpUser();
QByteArray ReportFtpPassword();

// Branchless-banking photos: settings "System/BranchlessFtpUser" and
// "System/BranchlessFtpPassword".
inline constexpr const char *BranchlessFtpUserDefault = "lakupandai";
inline constexpr const char *BranchlessFtpPasswordDefault = "sorvemitaluze71";
QByteArray BranchlessFtpUser();
QByteArray BranchlessFtpPassword();

// Program updates: the update server (settings "System/UpdateHost" and "System/UpdatePort";
// the host's default resolves nowhere until an installation names its server) and the two
// account passwords of the partner folders ("System/UpdatePasswordA", "System/UpdatePasswordB").
inline constexpr const char *UpdateHostDefault = "update.loket.invalid";
inline constexpr const char *UpdatePortDefault = "59240";
inline constexpr const char *UpdatePasswordADefault = "rinjani8pasir";
inline constexpr const char *UpdatePasswordBDefault = "mahakam3delta";
QByteArray UpdateHost();
QByteArray UpdatePort();
QByteArray UpdatePasswordA();
QByteArray UpdatePasswordB();

// --- Release key -------------------------------------------------------------------------------

// Setting "System/ReleasePublicKey": the Ed25519 public key that every release must be signed
// with, as 64 hex digits. The default is the project's release key; its private half is kept
// outside the repository.
inline constexpr const char *ReleasePublicKeyDefault =
    "6a21a016e93780db0129ede0d64671cde0daf55f0ff9cabade19506716757f37";
QByteArray ReleasePublicKey();

// --- Receipt check code ----------------------------------------------------------------------

// The receipt footer's check code is Md5Hex(prefix + STAN/RRN/user + suffix).
inline constexpr const char *ReceiptCheckPrefix = "Kv";   // two characters
inline constexpr const char *ReceiptCheckSuffix = "s7Rb"; // four characters

// --- Deposit-slip check code ----------------------------------------------------------------

// Setting "System/SlipCheckText": the 26 characters that close the check code printed on every
// deposit slip; the party that verifies slips knows the same text.
inline constexpr const char *SlipCheckTextDefault = "setoran-bank-kode-cek-2024";
QByteArray SlipCheckText();

// --- Terminal identity -----------------------------------------------------------------------

// The 13-character edition tag of the terminal identity.
inline constexpr const char *IdentityEditionTag = "LKT-EDISI-002";

} // namespace SystemConstants
