// A click as the window system gives it: queued, not delivered at once. While an exchange waits
// the program turns its loop without user input, so such a click stays queued until the loop
// next takes input, as a cashier's real click does. QTest's clicks are delivered at once and
// cannot show that order.
//
//     testsupport::queueClick(form->btnStop);   // inside an exchange: it waits for its end
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// The window system's entry for a mouse event, queued for the GUI thread ("asynchronous
// delivery"); the declaration Qt's platform header gives it, which the build does not install.
class QWindowSystemInterface
{
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                 Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods, Qt::MouseEventSource source);
};

namespace testsupport
{

// A left click in the middle of Widget, queued: a press and a release.
inline void queueClick(QWidget *Widget)
{
    QWidget *top = Widget->window();
    QWindow *window = top->windowHandle();
    if (!window)
        return;
    const QPointF local = Widget->mapTo(top, QPointF(Widget->width() / 2.0, Widget->height() / 2.0));
    const QPointF global = top->mapToGlobal(local);
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::LeftButton,
                                                    Qt::LeftButton, QEvent::MouseButtonPress,
                                                    Qt::NoModifier, Qt::MouseEventNotSynthesized);
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton,
                                                    Qt::LeftButton, QEvent::MouseButtonRelease,
                                                    Qt::NoModifier, Qt::MouseEventNotSynthesized);
}

} // namespace testsupport
