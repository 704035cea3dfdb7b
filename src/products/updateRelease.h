// What the updater knows without a window: the partners' accounts on the update server, the
// version file "cvs.ini" that each partner folder holds, the rule that says whether a release is
// newer than the running program, and the name the old program is kept under.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// -1, 0 or 1 as version A is older than, the same as or newer than B, compared part by part at
// "." (missing parts count as 0); parts of digits only compare as numbers, others as texts.
int compareVersions(const QByteArray &A, const QByteArray &B);

// --- Partner accounts ----------------------------------------------------------------------

// Which of the two update passwords (settings) an account uses.
enum class UpdatePasswordSetting { A, B };

// One partner's account on the update server. Host and port are the update server's settings;
// every account logs in passively.
struct UpdateAccount {
    QByteArray partner; // "TMA", "HXL", "PQN", or empty for every other partner
    QByteArray folder;  // "/kavo_tuma/", with both slashes
    QByteArray user;
    UpdatePasswordSetting passwordSetting = UpdatePasswordSetting::A;

    QByteArray password() const; // the setting's value
    QByteArray host() const;     // setting System/UpdateHost
    QByteArray port() const;     // setting System/UpdatePort
};

// The account for a partner code, compared in upper case and trimmed; any code outside the
// table (an empty one too) gets the shared account of the other partners.
UpdateAccount partnerAccount(const QByteArray &PartnerCode);
// All four accounts, the shared one last (the simulator serves each).
QList<UpdateAccount> updateAccounts();

// --- The version file ----------------------------------------------------------------------

inline constexpr char VersionFileName[] = "cvs.ini";
inline constexpr char VersionSection[] = "application";
inline constexpr char VersionKey[] = "version";
inline constexpr char InfoKey[] = "info";
inline constexpr char FileKey[] = "file";
inline constexpr char NoVersion[] = "0.0.0.0";
inline constexpr char NoInfo[] = "no New Version Available..!";
inline constexpr char NoFile[] = "nothing";

// Key's value in [Section] of an INI text read as Latin-1 lines: section and key compare
// without case, the value is what follows the first "=", trimmed (a "," stays in it), the first
// occurrence wins, and a missing key (or section) gives Default. Lines opening with ";" or "#"
// are comments.
QByteArray readVersionFile(const QByteArray &Bytes, const QByteArray &Section,
                           const QByteArray &Key, const QByteArray &Default);

// --- The version rule ------------------------------------------------------------------------

// One or more parts of digits joined by ".": "1.0.0.2", "10". Not "", "abc", "1..2", "1.2.x".
bool isVersionText(const QByteArray &Text);

enum class ReleaseVersion {
    Newer,           // a version above the running one: update
    NotNewer,        // the same or older
    NothingToUpdate, // "0.0.0.0", which the version file gives when it names no release
    NotAVersion,     // anything that is no version text: no update, and worth a log line
};
// The release version from the version file against the running version (both trimmed).
ReleaseVersion judgeReleaseVersion(const QByteArray &Release, const QByteArray &Running);

// --- The old program -------------------------------------------------------------------------

// The name the replaced program is kept under beside the new one: Now as "yyMMdd_hhmm", "_v.",
// the running version (trimmed), "_", the program file's name.
QString backupFileName(const QDateTime &Now, const QByteArray &RunningVersion,
                       const QString &ProgramFileName);

// --- The release package -----------------------------------------------------------------------

// A release is the program and its modules in one file, so that one signature covers them all
// and the installer puts them in place together: a program never runs with modules of another
// release. The file is a first line "LOKET-RELEASE 1", then for each file a line
// "program NAME SIZE" or "module NAME SIZE" followed by its SIZE bytes, and a last line "end".
// The program comes first and only once; names are plain file names (no folder part), each
// once; sizes are decimal without leading zeros.
struct ReleaseModule {
    QString name; // "libloket_printing.so"
    QByteArray bytes;
};
struct ReleasePackage {
    QString programName; // the program's name where it was packed; installed as the running one
    QByteArray program;
    QList<ReleaseModule> modules;
};

QByteArray packRelease(const ReleasePackage &Package);
// The package in Bytes; nothing, with why, when Bytes are not a whole one.
std::optional<ReleasePackage> unpackRelease(const QByteArray &Bytes, QString *Why = nullptr);
