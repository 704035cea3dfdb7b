#pragma once

#include <QByteArray>
#include <QString>

// String values of the current user's registry. On this platform they live in the user's INI
// file of QSettings (organisation and application "loket", so XDG_CONFIG_HOME relocates it).
// A value is named by its key path ("Software\Microsoft\CTF") and its value name ("ppv2"); the
// QSettings key is the key path with "/" for "\" followed by the value name, so
// "Software/Microsoft/CTF/ppv2". Within one name a "%", "/" or "\" is written as "%25", "%2F"
// or "%5C", so no name can reach into another key; the unnamed (default) value is "%".
// Texts are Latin-1 bytes, as the program keeps them everywhere else.

// A value path is one text: its part after the last backslash is the value name, the rest the
// key path ("Software\Microsoft\CTF\ppv2").
struct RegistryValuePath {
    QByteArray keyPath;
    QByteArray name;
};
RegistryValuePath splitRegistryValuePath(const QByteArray &valuePath);

// The QSettings key of a value; empty segments of the key path ("a\\b", a leading "\") are
// skipped, as the registry skips them.
QString registrySettingsKey(const QByteArray &keyPath, const QByteArray &name);

// Reading a missing value gives an empty text.
QByteArray readRegistryValue(const QByteArray &keyPath, const QByteArray &name);
QByteArray readRegistryString(const QByteArray &valuePath);

// Writing creates the key when it is missing; false when the store could not be written.
bool writeRegistryValue(const QByteArray &keyPath, const QByteArray &name, const QByteArray &text);
bool writeRegistryString(const QByteArray &valuePath, const QByteArray &text);

// Tests: while set, every write and delete changes nothing and reports failure (tests run as
// root, where file permissions cannot stop a write).
void setRegistryWritesFail(bool Fail);

// Removes the key with all its values and subkeys; a value of the same name in the parent key
// stays. A missing key is no failure; an empty key path (the whole root) is refused.
bool deleteRegistryKey(const QByteArray &keyPath);
