#include "shell/repaintThrottle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>

namespace
{

// Never freed: a form that holds a limit may go after the statics at the program's end.
QHash<const QWidget *, std::weak_ptr<RepaintThrottle::Limit>> &limits()
{
    static auto *table = new QHash<const QWidget *, std::weak_ptr<RepaintThrottle::Limit>>;
    return *table;
}

} // namespace

RepaintThrottle::RepaintThrottle(QWidget *Window, int IntervalMs)
{
    if (!Window)
        return;
    std::weak_ptr<Limit> &slot = limits()[Window];
    m_limit = slot.lock();
    if (!m_limit) {
        m_limit = std::make_shared<Limit>(Window, IntervalMs);
        slot = m_limit;
    }
}

RepaintThrottle::~RepaintThrottle() = default;

int RepaintThrottle::painted() const
{
    return m_limit ? m_limit->painted : 0;
}

int RepaintThrottle::held() const
{
    return m_limit ? m_limit->held : 0;
}

bool RepaintThrottle::holds(const QWidget *Window)
{
    const auto found = limits().constFind(Window);
    return found != limits().constEnd() && !found->expired();
}

RepaintThrottle::Limit::Limit(QWidget *Window, int IntervalMs)
    : m_key(Window), m_window(Window), m_interval(IntervalMs)
{
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, &Limit::release);
    // The first interval starts with the throttle: a handler quicker than it paints once, at
    // its end, not also at its first exchange's wait.
    m_lastPaint.start();
    m_window->installEventFilter(this);
}

RepaintThrottle::Limit::~Limit()
{
    const auto found = limits().find(m_key);
    if (found != limits().end() && found->expired())
        limits().erase(found);
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    // Qt posts no new request while one it posted is outstanding, and this one was swallowed.
    if (m_held)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
}

bool RepaintThrottle::Limit::eventFilter(QObject *Target, QEvent *Event)
{
    if (Event->type() != QEvent::UpdateRequest || Target != m_window || m_releasing)
        return false;
    if (m_lastPaint.elapsed() >= m_interval) {
        m_lastPaint.start();
        ++painted;
        return false;
    }
    ++held;
    m_held = true;
    if (!m_release.isActive())
        m_release.start(int(qMax<qint64>(1, m_interval - m_lastPaint.elapsed())));
    return true;
}

void RepaintThrottle::Limit::release()
{
    if (!m_held || !m_window)
        return;
    m_held = false;
    m_lastPaint.start();
    ++painted;
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
