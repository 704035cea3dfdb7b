// A memo the cashier reads but never types into (a booking's summary or display): every key is
// dropped, even the ones a read-only memo would still take.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

class DropKeys : public QObject
{
public:
    explicit DropKeys(QWidget *Watched) : QObject(Watched) { Watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            return true;
        return QObject::eventFilter(watched, event);
    }
};
