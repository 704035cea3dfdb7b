// Colours given as the original's colour values ($00BBGGRR), and the one every work screen and
// report window wears.
#pragma once

#include <QColor>

// A colour value of the form $00BBGGRR.
inline QColor colorFromTColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The colour the main window gives every screen it opens.
inline constexpr quint32 WorkFormColorValue = 16244694;

inline QColor workFormColor()
{
    return colorFromTColor(WorkFormColorValue);
}
