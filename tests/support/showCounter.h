#pragma once

// Counts the times a watched widget is shown: installed as its event filter.

#include <QEvent>
#include <QObject>

struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};
