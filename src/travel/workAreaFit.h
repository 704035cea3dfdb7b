// Where the work area does not stretch a travel screen (an 800-pixel display) and is smaller
// than it, the screen keeps inside the area, from its left edge; its grids scroll. The shared
// placement centres it, which would put both edges out of reach.
#pragma once

#include <QWidget>

#include <algorithm>

inline void keepInsideWorkArea(QWidget *Screen)
{
    const QWidget *area = Screen->parentWidget();
    if (!area)
        return;
    const int x = Screen->width() > area->width() ? 0 : Screen->x();
    Screen->setGeometry(x, Screen->y(), std::min(Screen->width(), area->width()),
                        std::min(Screen->height(), std::max(area->height() - Screen->y(),
                                                            Screen->minimumSizeHint().height())));
}
