#include "common/uFormatSettings.h"

namespace
{

// The first character of a locale text that is Latin-1, else Fallback.
char firstLatin1(const QString &text, char fallback)
{
    if (text.isEmpty() || text.at(0).unicode() > 0xFF)
        return fallback;
    return char(text.at(0).unicode());
}

// The separator of a short date format: its first character that is not a letter.
char dateSeparatorOf(const QString &format)
{
    for (const QChar c : format) {
        if (!c.isLetter())
            return firstLatin1(QString(c), '/');
    }
    return '/';
}

} // namespace

TFormatSettings SystemFormatSettings(const QLocale &System)
{
    TFormatSettings settings;
    settings.ShortDateFormat = System.dateFormat(QLocale::ShortFormat).toLatin1();
    settings.LongDateFormat = System.dateFormat(QLocale::LongFormat).toLatin1();
    settings.LongTimeFormat = System.timeFormat(QLocale::LongFormat).toLatin1();
    settings.CurrencyString = System.currencySymbol().toLatin1();
    settings.DateSeparator = dateSeparatorOf(System.dateFormat(QLocale::ShortFormat));
    settings.DecimalSeparator = firstLatin1(System.decimalPoint(), '.');
    return settings;
}

SavedFormatSettings ApplyProgramFormatSettings(const QLocale &System)
{
    FormatSettings = SystemFormatSettings(System);
    FormatSettings.ShortDateFormat = "dd/MM/yyyy";
    FormatSettings.LongDateFormat = "d MMMM yyyy";
    FormatSettings.LongTimeFormat = "HH:mm:ss";
    FormatSettings.CurrencyString = "Rp";

    SavedFormatSettings saved;
    saved.DateSeparator = FormatSettings.DateSeparator;
    saved.ShortDateFormat = FormatSettings.ShortDateFormat;
    saved.DecimalSeparator = FormatSettings.DecimalSeparator;
    saved.DefaultLocale = QLocale();

    UpdateFormatSettings = false;
    FormatSettings.ShortDateFormat = "yyyy-mm-dd";
    FormatSettings.DecimalSeparator = '.';
    // Spin boxes and validators read the default locale; the C locale's decimal point is ".".
    QLocale::setDefault(QLocale::c());
    return saved;
}

void RestoreFormatSettings(const SavedFormatSettings &Saved)
{
    UpdateFormatSettings = false;
    FormatSettings.DateSeparator = Saved.DateSeparator;
    FormatSettings.ShortDateFormat = Saved.ShortDateFormat;
    FormatSettings.DecimalSeparator = Saved.DecimalSeparator;
    QLocale::setDefault(Saved.DefaultLocale);
}
