/*
 * Keeps registry-style string values in an INI file through QSettings. registrySettingsKey() turns
 * key path and value name into one escaped settings key, and reads and writes share it, so both
 * meet at the same entry. Reads go through programSettings(), while writes and deletes open a
 * store of their own, sync it and then call programSettingsWritten(). The functions that take a
 * whole value path split it and pass the parts on.
 */
#include "platform/registry.h"

#include "common/programSettings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace
{

// The unnamed value of a key; escaping never yields a lone "%".
const char DefaultValueName[] = "%";

bool &writesFail()
{
    static bool fail = false;
    return fail;
}

QSettings openStore()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("loket"),
                     QStringLiteral("loket"));
}

// QSettings takes both "/" and "\" as separators, so neither may stay inside one name.
void appendEscaped(QString &out, const QByteArray &segment)
{
    static const char hex[] = "0123456789ABCDEF";
    for (char c : segment) {
        // A backslash is byte 5C, so the high half picks "5" and the low half "C", giving "%5C".
        // "%" is escaped as well, or a name holding "%2F" would get the same key as one holding
        // "/".
        if (c == '%' || c == '/' || c == '\\') {
            const auto b = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        } else {
            // The cast keeps bytes above 7F at their Latin-1 code point, so E9 becomes U+00E9; a
            // signed char would be negative there.
            out += QChar(static_cast<unsigned char>(c));
        }
    }
}

QString groupOf(const QByteArray &keyPath)
{
    QString group;
    for (const QByteArray &segment : keyPath.split('\\')) {
        if (segment.isEmpty())
            continue;
        if (!group.isEmpty())
            group += QLatin1Char('/');
        appendEscaped(group, segment);
    }
    return group;
}

QByteArray toLatin1Text(const QVariant &value)
{
    // A hand-edited file may hold an unquoted "a,b", which QSettings reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toLatin1();
    return value.toString().toLatin1();
}

} // namespace

RegistryValuePath splitRegistryValuePath(const QByteArray &valuePath)
{
    // "A\B\" gives the key path "A\B" and an empty name, so the default value; a text without a
    // backslash is a name in the root.
    const qsizetype cut = valuePath.lastIndexOf('\\');
    if (cut < 0)
        return {QByteArray(), valuePath};
    return {valuePath.left(cut), valuePath.mid(cut + 1)};
}

QString registrySettingsKey(const QByteArray &keyPath, const QByteArray &name)
{
    QString key = groupOf(keyPath);
    if (!key.isEmpty())
        key += QLatin1Char('/');
    if (name.isEmpty())
        key += QLatin1String(DefaultValueName);
    else
        appendEscaped(key, name);
    return key;
}

QByteArray readRegistryValue(const QByteArray &keyPath, const QByteArray &name)
{
    return toLatin1Text(programSettings().value(registrySettingsKey(keyPath, name)));
}

QByteArray readRegistryString(const QByteArray &valuePath)
{
    const RegistryValuePath path = splitRegistryValuePath(valuePath);
    return readRegistryValue(path.keyPath, path.name);
}

void setRegistryWritesFail(bool Fail)
{
    writesFail() = Fail;
}

bool writeRegistryValue(const QByteArray &keyPath, const QByteArray &name, const QByteArray &text)
{
    // Tested before the comparison below, so that writing an unchanged value reports failure too.
    if (writesFail())
        return false;
    const QString key = registrySettingsKey(keyPath, name);
    const QString value = QString::fromLatin1(text);
    // Start-up writes the same servers back at every start; each rewrite syncs the disk twice.
    const QVariant stored = programSettings().value(key);
    // A missing value has no string type, so writing an empty text still creates it. A value that
    // was read as a list is rewritten as one string.
    if (stored.typeId() == QMetaType::QString && stored.toString() == value)
        return true;
    QSettings store = openStore();
    if (!store.isWritable())
        return false;
    store.setValue(key, value);
    store.sync();
    programSettingsWritten();
    return store.status() == QSettings::NoError;
}

bool writeRegistryString(const QByteArray &valuePath, const QByteArray &text)
{
    const RegistryValuePath path = splitRegistryValuePath(valuePath);
    return writeRegistryValue(path.keyPath, path.name, text);
}

bool deleteRegistryKey(const QByteArray &keyPath)
{
    const QString group = groupOf(keyPath);
    if (group.isEmpty() || writesFail())
        return false;
    QSettings store = openStore();
    if (!store.isWritable())
        return false;
    // Not remove(group): that would also take the parent key's value of the same name.
    store.beginGroup(group);
    // The names are relative to the open group and include those of its subgroups, so subkeys go
    // as well. A missing key gives an empty list and falls through to the sync.
    const QStringList keys = store.allKeys();
    for (const QString &key : keys)
        store.remove(key);
    store.endGroup();
    store.sync();
    programSettingsWritten();
    return store.status() == QSettings::NoError;
}
