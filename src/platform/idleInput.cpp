/*
 * Gives a running millisecond count and the count at the latest user input, so idle time is
 * TickCount() minus LastInputTickCount(). An event filter on the application object passes input
 * events for widgets to NoteInput(), which copies the current tick into lastInput. Both figures
 * come from one replaceable tick source, which keeps them comparable.
 */
#include "platform/idleInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace
{

QElapsedTimer &startClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

std::function<qint64()> &tickSource()
{
    static std::function<qint64()> source;
    return source;
}

qint64 lastInput = 0;
bool installed = false;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class InputFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Input reaches several objects on its way (window, widget); only real input is noted,
        // never an event a program sends itself without a window.
        if (isInput(event->type()) && watched->isWidgetType())
            NoteInput();
        // The base class returns false, so the event goes on to its receiver; returning true would
        // swallow the user's input.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

qint64 TickCount()
{
    if (tickSource())
        return tickSource()();
    return startClock().elapsed();
}

bool InstallIdleDetection()
{
    if (installed)
        return true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    app->installEventFilter(new InputFilter(app));
    installed = true;
    NoteInput();
    return true;
}

bool IdleDetectionInstalled()
{
    return installed;
}

qint64 LastInputTickCount()
{
    return lastInput;
}

void NoteInput()
{
    lastInput = TickCount();
}

void SetTickSourceForTest(std::function<qint64()> Source)
{
    // lastInput keeps a tick of the former source, so call NoteInput() after a switch. Noted at
    // 5000 and read at 8000, the idle time is 3000.
    tickSource() = std::move(Source);
}
