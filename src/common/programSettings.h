// The program's settings file (the registry stand-in and the System/ values) for reading.
#pragma once

#include <QtGlobal>

class QSettings;

// One object per thread, read again when the file's size, time or inode changed or this
// process wrote it (programSettingsWritten). Not for writing: a writer opens its own object,
// syncs it and then calls programSettingsWritten().
const QSettings &programSettings();
// The same, and the number of the reading it holds: a value read from it may be kept while a
// later call gives the same number.
const QSettings &programSettings(quint64 &Reading);
void programSettingsWritten();
