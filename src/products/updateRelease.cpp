/*
 * Decides whether a release is newer than the running program, and supplies what an update needs
 * around that decision. A partner code selects the account, readVersionFile takes a value out of
 * INI-like text, and judgeReleaseVersion sets a release text against the running version through
 * compareVersions. packRelease and unpackRelease are a pair: the reader accepts only the exact
 * form the writer produces, so a change to one needs the same change in the other. Everything
 * works on bytes in memory; no file or connection is opened here.
 */
#include "products/updateRelease.h"

#include "common/SystemConstants.h"
#include "vkunit/vkStrings.h"

#include <QFile>
#include <QSet>

#include <algorithm>

// Gives -1, 0 or 1 from the first part that differs. A missing part counts as "0", so "1.2" equals
// "1.2.0". Parts that are not both digits are compared as bytes.
int compareVersions(const QByteArray &A, const QByteArray &B)
{
    const QList<QByteArray> a = A.trimmed().split('.');
    const QList<QByteArray> b = B.trimmed().split('.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        QByteArray x = i < a.size() ? a.at(i).trimmed() : QByteArray("0");
        QByteArray y = i < b.size() ? b.at(i).trimmed() : QByteArray("0");
        if (!x.isEmpty() && !y.isEmpty() && IsAllDigits(x) && IsAllDigits(y)) {
            // Digits compare by length once leading zeros are gone: no number can overflow.
            x = TrimLeadingZeros(x);
            y = TrimLeadingZeros(y);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
        }
        // Digit parts that get here have equal length, so byte order is number order; "10" against
        // "9" was already settled by length.
        const int order = x.compare(y);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

// --- Partner accounts ----------------------------------------------------------------------

namespace
{

// The row names which password setting applies, never the password, so the table can stay
// constexpr.
struct AccountRow {
    const char *partner;
    const char *folder;
    const char *user;
    UpdatePasswordSetting password;
};

// The shared account of every other partner is the last row.
constexpr AccountRow AccountTable[] = {
    {"TMA", "/kavo_tuma/", "kavo@tuma", UpdatePasswordSetting::A},
    {"HXL", "/kavo_hxl/", "kavo@hxl", UpdatePasswordSetting::A},
    {"PQN", "/kavo_pqn/", "kavo@pqn", UpdatePasswordSetting::B},
    {"", "/kavo_mitra_lain/", "kavo@mitra", UpdatePasswordSetting::A},
};

UpdateAccount accountOf(const AccountRow &row)
{
    return {row.partner, row.folder, row.user, row.password};
}

} // namespace

// The password is fetched from the settings at each call and is not kept in the account.
QByteArray UpdateAccount::password() const
{
    return passwordSetting == UpdatePasswordSetting::B ? SystemConstants::UpdatePasswordB()
                                                       : SystemConstants::UpdatePasswordA();
}

QByteArray UpdateAccount::host() const
{
    return SystemConstants::UpdateHost();
}

QByteArray UpdateAccount::port() const
{
    return SystemConstants::UpdatePort();
}

UpdateAccount partnerAccount(const QByteArray &PartnerCode)
{
    const QByteArray code = PartnerCode.trimmed().toUpper();
    // The search leaves out the last row, so when nothing matches find_if returns exactly that
    // row, the shared account; it must stay last in the table. " pqn " finds "PQN", while an empty
    // code gets the shared one.
    const AccountRow *row = std::find_if(std::begin(AccountTable), std::end(AccountTable) - 1,
                                         [&](const AccountRow &r) { return code == r.partner; });
    return accountOf(*row);
}

QList<UpdateAccount> updateAccounts()
{
    QList<UpdateAccount> all;
    for (const AccountRow &row : AccountTable)
        all.append(accountOf(row));
    return all;
}

// --- The version file ----------------------------------------------------------------------

QByteArray readVersionFile(const QByteArray &Bytes, const QByteArray &Section,
                           const QByteArray &Key, const QByteArray &Default)
{
    // Section and key match without regard to case or outer blanks; the value keeps its case.
    const QByteArray section = Section.trimmed().toLower();
    const QByteArray key = Key.trimmed().toLower();
    bool inSection = false;
    for (QByteArray line : Bytes.split('\n')) {
        line = line.trimmed(); // also the CR of a CR LF line
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // Every header line sets this anew, so another section, or a header without "]", ends
            // the wanted one. Keys before the first header are skipped.
            inSection = close > 0 && line.mid(1, close - 1).trimmed().toLower() == section;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf('=');
        // The first match wins. Only the first "=" divides, so a value may contain more of them,
        // and a key with nothing after it gives an empty value, not Default.
        if (equals > 0 && line.left(equals).trimmed().toLower() == key)
            return line.mid(equals + 1).trimmed();
    }
    return Default;
}

// --- The version rule ------------------------------------------------------------------------

bool isVersionText(const QByteArray &Text)
{
    if (Text.isEmpty())
        return false;
    const QList<QByteArray> parts = Text.split('.');
    return std::all_of(parts.begin(), parts.end(),
                       [](const QByteArray &part) { return !part.isEmpty() && IsAllDigits(part); });
}

ReleaseVersion judgeReleaseVersion(const QByteArray &Release, const QByteArray &Running)
{
    const QByteArray release = Release.trimmed();
    // Tested before the digit check, so that this marker is reported as no update whatever its
    // text looks like.
    if (release == NoVersion)
        return ReleaseVersion::NothingToUpdate;
    if (!isVersionText(release))
        return ReleaseVersion::NotAVersion;
    // Only the release text has to pass isVersionText. An equal version counts as NotNewer: "2.0"
    // does not replace "2.0.0".
    return compareVersions(release, Running.trimmed()) > 0 ? ReleaseVersion::Newer
                                                           : ReleaseVersion::NotNewer;
}

// --- The old program -------------------------------------------------------------------------

QString backupFileName(const QDateTime &Now, const QByteArray &RunningVersion,
                       const QString &ProgramFileName)
{
    // Version 1.2.3 of app.exe on 5 March 2024 at 14:07 gives "240305_1407_v.1.2.3_app.exe".
    return Now.toString(QStringLiteral("yyMMdd_hhmm")) + QStringLiteral("_v.") +
           QString::fromLatin1(RunningVersion.trimmed()) + u'_' + ProgramFileName;
}

namespace
{

constexpr char PackageMagic[] = "LOKET-RELEASE 1\n";
constexpr char PackageEnd[] = "end\n";
// A file line is short: a kind, a plain name and a size.
constexpr qsizetype MaxFileLine = 300;

// Writes "module a.dll 3", a line feed and then the three bytes, with nothing after them. The size
// alone marks the end, so the content may hold line feeds or even the end line.
void appendFile(QByteArray &Out, const char *Kind, const QString &Name, const QByteArray &Bytes)
{
    Out += Kind;
    Out += ' ';
    Out += QFile::encodeName(Name);
    Out += ' ';
    Out += QByteArray::number(Bytes.size());
    Out += '\n';
    Out += Bytes;
}

// Lets each refusal be a single return; Why may be null.
std::optional<ReleasePackage> notWhole(QString *Why, const QString &Text)
{
    if (Why)
        *Why = Text;
    return std::nullopt;
}

} // namespace

// Names are not checked here: one with a blank would make a line of four fields, which
// unpackRelease refuses.
QByteArray packRelease(const ReleasePackage &Package)
{
    QByteArray out = PackageMagic;
    appendFile(out, "program", Package.programName, Package.program);
    for (const ReleaseModule &module : Package.modules)
        appendFile(out, "module", module.name, module.bytes);
    out += PackageEnd;
    return out;
}

std::optional<ReleasePackage> unpackRelease(const QByteArray &Bytes, QString *Why)
{
    if (!Bytes.startsWith(PackageMagic))
        return notWhole(Why, QStringLiteral("not a release package"));
    ReleasePackage package;
    bool program = false;
    QSet<QString> names;
    // The size of the array includes its closing zero byte, which is not in the package.
    qsizetype at = qsizetype(sizeof(PackageMagic) - 1);
    for (;;) {
        // The end line must be all that is left, so bytes following it make the package refused.
        if (Bytes.mid(at) == PackageEnd)
            break;
        const qsizetype end = Bytes.indexOf('\n', at);
        if (end < 0 || end - at > MaxFileLine)
            return notWhole(Why, QStringLiteral("the package ends before its last line"));
        const QList<QByteArray> fields = Bytes.mid(at, end - at).split(' ');
        bool sized = false;
        const qint64 size = fields.value(2).toLongLong(&sized);
        // One way to write each package: the program first, sizes without leading zeros.
        const QByteArray kind = program ? "module" : "program";
        // toLongLong alone would also take "+5"; the digit check refuses it. Because kind depends
        // on program, a module in first place or a second program fails here too.
        if (fields.size() != 3 || fields.at(0) != kind || !sized || size < 0 ||
            !IsAllDigits(fields.at(2)) || (fields.at(2).size() > 1 && fields.at(2).at(0) == '0') ||
            !IsPlainFileName(fields.at(1)))
            return notWhole(Why, QStringLiteral("bad file line at byte %1").arg(at));
        const QString name = QFile::decodeName(fields.at(1));
        if (names.contains(name))
            return notWhole(Why, QStringLiteral("%1 twice in the package").arg(name));
        names.insert(name);
        at = end + 1;
        // Comparing with the bytes left, rather than adding size to at, cannot overflow however
        // large the stated size is.
        if (size > Bytes.size() - at)
            return notWhole(Why, QStringLiteral("%1 is cut").arg(name));
        const QByteArray bytes = Bytes.mid(at, size);
        at += size;
        if (!program) {
            program = true;
            package.programName = name;
            package.program = bytes;
        } else {
            package.modules.append({name, bytes});
        }
    }
    // Reached with no program when the end line directly follows the first line.
    if (!program)
        return notWhole(Why, QStringLiteral("no program in the package"));
    return package;
}
