#include "shell/repaintThrottle.h"

#include <QCoreApplication>
#include <QEvent>

RepaintThrottle::RepaintThrottle(QWidget *Window, int IntervalMs)
    : m_window(Window), m_interval(IntervalMs)
{
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, &RepaintThrottle::release);
    // The first interval starts with the throttle: a handler quicker than it paints once, at
    // its end, not also at its first exchange's wait.
    m_lastPaint.start();
    if (m_window)
        m_window->installEventFilter(this);
}

RepaintThrottle::~RepaintThrottle()
{
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    // Qt posts no new request while one it posted is outstanding, and this one was swallowed.
    if (m_held)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
}

bool RepaintThrottle::eventFilter(QObject *Target, QEvent *Event)
{
    if (Event->type() != QEvent::UpdateRequest || Target != m_window || m_releasing)
        return false;
    if (m_lastPaint.elapsed() >= m_interval) {
        m_lastPaint.start();
        ++m_painted;
        return false;
    }
    ++m_heldCount;
    m_held = true;
    if (!m_release.isActive())
        m_release.start(int(qMax<qint64>(1, m_interval - m_lastPaint.elapsed())));
    return true;
}

void RepaintThrottle::release()
{
    if (!m_held || !m_window)
        return;
    m_held = false;
    m_lastPaint.start();
    ++m_painted;
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
