// The update server's folders: the version file, the release and its signature, signed with the
// simulator's demo key unless the entry asks for a fault of the signature.

#include "simUpdates.h"

#include "simDispatch.h"
#include "simFtp.h"
#include "simReleaseKey.h"

#include "host/fileTransfer.h"
#include "vkunit/vkStrings.h"

#include "products/releaseSignature.h"
#include "products/updateRelease.h"
#include "vkunit/vkUtility.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"updates"});

// A key of its own, for releases signed by somebody else (RFC 8032's first test key).
constexpr char OtherPrivateKeyHex[] =
    "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";

// The list placeSimUpdate checks an entry against. A key that this code starts to read must be
// added here too, or entries using it are refused. The set is built at the first call and kept.
const QSet<QString> &entryKeys()
{
    static const QSet<QString> keys{"version", "info",    "file",   "text", "base64",
                                    "path",    "modules", "packed", "signature", "cvs"};
    return keys;
}

// The fallback answers for a missing key and also for a value that is not a JSON string, so
// "version": 2 yields the fallback, not "2".
QByteArray latin1(const QJsonObject &o, const char *key, const QByteArray &fallback)
{
    const QJsonValue value = o.value(QLatin1String(key));
    return value.isString() ? value.toString().toLatin1() : fallback;
}

// A version below Version: its last part one less, or "0" in front when it has none to spare.
QByteArray olderVersion(const QByteArray &Version)
{
    QList<QByteArray> parts = Version.split('.');
    bool ok = false;
    const qint64 last = parts.last().toLongLong(&ok);
    if (ok && last > 0) {
        parts.last() = QByteArray::number(last - 1);
        return parts.join('.');
    }
    return "0." + Version;
}

// Reads the bytes of a program or of one module. The first key present wins, in the order path,
// base64, text. Having none of them is no error: the result is true with *given false, and the
// caller decides what that means. An empty text counts as given.
bool readRelease(const QJsonObject &entry, QByteArray *bytes, bool *given, QString *error)
{
    *given = true;
    if (entry.contains(QLatin1String("path"))) {
        QFile file(entry.value(QLatin1String("path")).toString());
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("updates: cannot read %1: %2")
                         .arg(file.fileName(), file.errorString());
            return false;
        }
        *bytes = file.readAll();
    } else if (entry.contains(QLatin1String("base64"))) {
        *bytes = QByteArray::fromBase64(entry.value(QLatin1String("base64")).toString().toLatin1());
    } else if (entry.contains(QLatin1String("text"))) {
        *bytes = entry.value(QLatin1String("text")).toString().toLatin1();
    } else {
        *given = false;
    }
    return true;
}

// The release file: the program's bytes packed with the entry's modules, or, with "packed"
// false, the bytes as they are.
bool releaseFile(const QJsonObject &entry, const QByteArray &program, QByteArray *release,
                 QString *error)
{
    // Only a JSON false turns packing off; any other type falls back to true. The modules are not
    // looked at on this path.
    if (entry.contains(QLatin1String("packed")) && !entry.value(QLatin1String("packed")).toBool(true)) {
        *release = program;
        return true;
    }
    ReleasePackage package;
    package.programName = QStringLiteral("loket");
    package.program = program;
    const QJsonObject modules = entry.value(QLatin1String("modules")).toObject();
    for (auto it = modules.constBegin(); it != modules.constEnd(); ++it) {
        QByteArray bytes;
        bool given = false;
        if (!IsPlainFileName(it.key().toLatin1())) {
            *error = QStringLiteral("updates: module name '%1' is not a plain file name").arg(it.key());
            return false;
        }
        // A module takes its bytes from the same three keys as the program, but here a missing
        // source is an error.
        if (!readRelease(it.value().toObject(), &bytes, &given, error))
            return false;
        if (!given) {
            *error = QStringLiteral("updates: module '%1' has no text, base64 or path").arg(it.key());
            return false;
        }
        package.modules.append({it.key(), bytes});
    }
    *release = packRelease(package);
    return true;
}

// Creates the file or replaces its whole content. A write that takes fewer bytes than given counts
// as a failure.
bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        *error = QStringLiteral("updates: cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Makes one update folder match one entry. The entry's keys, program and modules are checked and
// the release is built before the folder is touched, so a failure in those steps leaves the
// earlier content in place.
bool placeSimUpdate(const QString &folder, const QJsonObject &entry, QString *error)
{
    SimFtpServer *server = SimFtpServer::instance();
    if (!server) {
        *error = QStringLiteral("no FTP server runs");
        return false;
    }
    const QString dir = server->folder(folder.toLatin1());
    // The prefix matters because the files in this folder are deleted below: other folders of the
    // FTP server must not be reached from here.
    if (dir.isEmpty() || !folder.startsWith(QLatin1String("kavo_"))) {
        *error = QStringLiteral("updates: no update folder '%1'").arg(folder);
        return false;
    }
    // Without this check a misspelt key would go unnoticed and its default would be used.
    for (const QString &key : entry.keys()) {
        if (!entryKeys().contains(key)) {
            *error = QStringLiteral("updates: unknown key '%1' for '%2'").arg(key, folder);
            return false;
        }
    }
    QByteArray program;
    bool hasRelease = false;
    if (!readRelease(entry, &program, &hasRelease, error))
        return false;
    if (!hasRelease && entry.contains(QLatin1String("modules"))) {
        *error = QStringLiteral("updates: modules without a program for '%1'").arg(folder);
        return false;
    }
    QByteArray release;
    if (hasRelease && !releaseFile(entry, program, &release, error))
        return false;
    const QByteArray version = latin1(entry, "version", ProgramVersion()).trimmed();
    const QByteArray info = latin1(entry, "info", NoInfo);
    // The default name follows the content: an entry with a program offers "loket", one without
    // offers NoFile.
    const QByteArray file = latin1(entry, "file", hasRelease ? "loket" : NoFile);
    const QByteArray signature = latin1(entry, "signature", "good");

    // The folder holds only what this entry names.
    QDir home(dir);
    // A leftover ".sig" would otherwise stand beside a new release placed with signature "none".
    // Subfolders stay.
    for (const QString &name : home.entryList(QDir::Files | QDir::Hidden))
        home.remove(name);

    const QJsonValue cvs = entry.value(QLatin1String("cvs"));
    // Three cases: a string is written as the version file word for word, so version, info and
    // file do not shape its text; false leaves the version file out; anything else, a missing key
    // included, builds the file from the values above.
    if (cvs.isString()) {
        if (!writeFile(home.filePath(VersionFileName), cvs.toString().toLatin1(), error))
            return false;
    } else if (!(cvs.isBool() && !cvs.toBool())) {
        const QByteArray text = "[application]\r\nversion=" + version + "\r\ninfo=" + info +
                                "\r\nfile=" + file + "\r\n";
        if (!writeFile(home.filePath(VersionFileName), text, error))
            return false;
    }
    // The name becomes part of a path below, so one that is not plain places no release. The
    // version file already written still carries that name.
    if (!hasRelease || !IsPlainFileName(file))
        return true;

    QByteArray sig;
    QByteArray placed = release;
    // The signature is made over release, while placed is what lands in the folder; the two differ
    // only for "altered". For "none" sig stays empty.
    if (signature == "good") {
        sig = signRelease(SimReleasePrivateKeyHex, version, release);
    } else if (signature == "altered") {
        sig = signRelease(SimReleasePrivateKeyHex, version, release);
        // Flipping the lowest bit always changes the byte and keeps the length: of 5 bytes, the
        // one at index 2 changes. An empty release has no byte to flip, so it gets one.
        if (placed.isEmpty())
            placed = "x";
        else
            placed[placed.size() / 2] = char(placed[placed.size() / 2] ^ 0x01);
    } else if (signature == "old_version") {
        // The release bytes are right but the signed version is not: with "1.4" in the version
        // file, the signature is made for "1.3".
        sig = signRelease(SimReleasePrivateKeyHex, olderVersion(version), release);
    } else if (signature == "garbage") {
        sig = "this is no signature!\n";
    } else if (signature == "wrong_key") {
        sig = signRelease(OtherPrivateKeyHex, version, release);
    } else if (signature != "none") {
        *error = QStringLiteral("updates: unknown signature '%1'").arg(QString::fromLatin1(signature));
        return false;
    }
    const QString releasePath = home.filePath(QString::fromLatin1(file));
    if (!writeFile(releasePath, placed, error))
        return false;
    // An empty signature writes no ".sig" file and still counts as success.
    return sig.isEmpty() || writeFile(releasePath + QStringLiteral(".sig"), sig, error);
}

bool placeWorldUpdates(const SimWorld &world, QString *error)
{
    // A world can be loaded without an FTP server, so this is success here, while placeSimUpdate
    // called directly reports it as an error.
    if (!SimFtpServer::instance())
        return true;
    const QJsonObject updates = world.json().value(QLatin1String("updates")).toObject();
    for (auto it = updates.constBegin(); it != updates.constEnd(); ++it) {
        if (!placeSimUpdate(it.key(), it.value().toObject(), error))
            return false;
    }
    // A folder the world leaves out offers this build's version: nothing to update.
    for (const UpdateAccount &account : updateAccounts()) {
        // The slashes go so that the name compares equal to the world's keys, which are bare
        // folder names.
        const QString folder = QString::fromLatin1(account.folder).remove(u'/');
        if (!updates.contains(folder) && !placeSimUpdate(folder, QJsonObject(), error))
            return false;
    }
    return true;
}

namespace
{

// {"cmd": "update_set", "folder": "kavo_mitra_lain", "version": ..., ...}: places that entry
// now, as if the world had named it.
[[maybe_unused]] const bool updateSetRegistered =
    registerSimControl("update_set", [](SimContext &context, QJsonObject command) {
        const QString folder = command.take(QLatin1String("folder")).toString();
        // Both command keys must be gone before the call, since placeSimUpdate refuses keys it
        // does not know.
        command.remove(QLatin1String("cmd"));
        QString error;
        if (!placeSimUpdate(folder, command, &error))
            return QJsonObject{{"ok", false}, {"error", error}};
        // The world is changed only after the folder was placed, so a refused command leaves its
        // entry as it was. The object read here is a copy and has to be inserted back.
        QJsonObject updates = context.world().json().value(QLatin1String("updates")).toObject();
        updates.insert(folder, command);
        context.world().json().insert(QLatin1String("updates"), updates);
        return QJsonObject();
    });

} // namespace
