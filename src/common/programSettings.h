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

// While one is open on a thread, that thread's reads look at the file once, at the first of
// them, and again only after a write of this process: a screen handler's reads all see the file
// as it stood when it first read it (an exchange reads a setting for every request and log
// line), and a change made from outside is seen from the next handler on.
class ProgramSettingsScope
{
public:
    ProgramSettingsScope();
    ~ProgramSettingsScope();
    ProgramSettingsScope(const ProgramSettingsScope &) = delete;
    ProgramSettingsScope &operator=(const ProgramSettingsScope &) = delete;
};
