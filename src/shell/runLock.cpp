#include "shell/runLock.h"

#include <QCoreApplication>

namespace
{
int lockDepth = 0;
}

TRunLock::TRunLock(const QList<QWidget *> &Controls)
{
    ++lockDepth;
    for (QWidget *w : Controls) {
        if (!w)
            continue;
        m_controls.append({QPointer<QWidget>(w), w->isEnabled()});
        w->setEnabled(false);
    }
}

TRunLock::~TRunLock()
{
    // Input held back while the exchanges ran reaches the disabled controls now and is lost.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (const auto &[widget, enabled] : m_controls) {
        if (widget)
            widget->setEnabled(enabled);
    }
    --lockDepth;
}

bool TRunLock::held()
{
    return lockDepth > 0;
}
