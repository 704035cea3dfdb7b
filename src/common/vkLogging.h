#pragma once

// Daily log files in ExeFolder()/logging/yyyymm/: the transaction-activity log (scrambled
// lines), the clear-text debug log and the program log named after the program file.
// Each line: the program clock's "yyyy-MM-dd hh:mm:ss:zzz", a blank, the text, CR LF.
// Logging never throws and never stops the caller: a line that cannot be written is lost.

#include <QByteArray>
#include <QString>

// Text scrambled into the activity log; a text beginning "DEBUG" also goes, in clear, to
// the debug log.
void LogActivity(const QByteArray &Text);
// Appends Text to Name + "_" + today + ".log" in the log folder. Path separators in Name
// are replaced, so the file always stays in the log folder.
void WriteNamedLog(const QByteArray &Text, const QString &Name);
// The program log: the program file's name without its extension + "_" + today + ".log".
void WriteLog(const QByteArray &Text);
// The debug log: "DEBUG_" + today + ".log".
void WriteDebugLog(const QByteArray &Text);

// This month's log folder with a trailing "/", created when missing; the root folder when
// it cannot be created.
QString LogFolder();
// The same folder without the trailing "/"; the current folder when it cannot be created.
QString LoggingFolder();
// ExeFolder() + "temp/", created when missing; the current folder + "/" when it cannot be.
QString TempFolder();

// "client.exe" -> "client"; a name without an extension stays as it is.
QString programLogBaseName(const QString &programFileName);
