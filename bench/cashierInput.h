#pragma once

// The cashier's keys as a benchmark posts them: the screen's handler runs in its handler scope,
// as it does for a real key, and the program then goes back to waiting for the next one.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

inline void pressEnter(QWidget *field)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &key);
    QCoreApplication::processEvents();
}
