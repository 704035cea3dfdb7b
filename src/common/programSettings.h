// The program's settings file (the registry stand-in and the System/ values) for reading.
#pragma once

class QSettings;

// One object per thread, read again when the file's size, time or inode changed or this
// process wrote it (programSettingsWritten). Not for writing: a writer opens its own object,
// syncs it and then calls programSettingsWritten().
const QSettings &programSettings();
void programSettingsWritten();
