// The program's own date and number formats. They are the program's variables, filled from the
// system's locale once and then fixed at start-up; the system's settings are never changed.
#pragma once

#include <QByteArray>
#include <QLocale>

struct TFormatSettings {
    QByteArray ShortDateFormat;
    QByteArray LongDateFormat;
    QByteArray LongTimeFormat;
    QByteArray CurrencyString;
    char DateSeparator = '/';
    char DecimalSeparator = '.';
};

inline TFormatSettings FormatSettings;
// False: nothing reloads FormatSettings from the system while the program runs.
inline bool UpdateFormatSettings = true;

// What start-up found and the end of the run puts back.
struct SavedFormatSettings {
    char DateSeparator = '/';
    QByteArray ShortDateFormat;
    char DecimalSeparator = '.';
    QLocale DefaultLocale; // the Qt default locale (widgets' numbers) before start-up
};

// FormatSettings as the system's locale gives them.
TFormatSettings SystemFormatSettings(const QLocale &System);

// Start-up: FormatSettings from System, then the program's own values (long date "d MMMM yyyy",
// long time "HH:mm:ss", currency "Rp", short date "yyyy-mm-dd", decimal separator "."; the date
// separator stays the system's), reloading switched off and the Qt default locale set to one
// that writes and reads numbers with ".". Gives what the end of the run puts back.
SavedFormatSettings ApplyProgramFormatSettings(const QLocale &System = QLocale::system());

// End of the run: reloading off, the saved date separator, short date format ("dd/MM/yyyy") and
// decimal separator back, and the Qt default locale as it was.
void RestoreFormatSettings(const SavedFormatSettings &Saved);
