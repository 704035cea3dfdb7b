// The keys a phone-number field lets through: the digits, Backspace, Enter, Ctrl+V and Ctrl+X;
// keys that type nothing (arrows, Delete) pass too. Every other key is swallowed; a paste keeps
// only its digits (keepDigitsOnly).
#pragma once

#include <QKeyEvent>

inline bool phoneKeyPasses(const QKeyEvent *Event)
{
    // Ctrl+V and Ctrl+X as shortcuts too, where the platform gives them the letter's text.
    if (Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut))
        return true;
    const QString text = Event->text();
    if (text.isEmpty())
        return true;
    const char16_t ch = text.front().unicode();
    return (ch >= u'0' && ch <= u'9') || ch == 8 || ch == 13 || ch == 22 || ch == 24;
}
