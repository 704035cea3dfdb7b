/*
 * Operates a modal window while the code under test is blocked inside it. Steps are queued
 * beforehand, and the first one starts a timer whose ticks are delivered by the window's own
 * nested event loop. Once the active modal window has the expected object name, the steps run in
 * order within a single tick. A failed step or a missed deadline closes the blocking window so
 * that the code under test returns, and wait() reports the outcome afterwards.
 */
#include "modalWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTest>
#include <QWidget>

namespace testsupport
{

namespace
{

void closeWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

} // namespace

ModalWindow::ModalWindow(const QString &objectName, int timeoutMs)
    : m_name(objectName), m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
}

// Without wait() a failed step would go unnoticed, so forgetting it fails the test.
ModalWindow::~ModalWindow()
{
    if (!m_steps.isEmpty() && !m_waited)
        QTest::qFail(qPrintable("modal window " + m_name + ": wait() was never called"), __FILE__,
                     __LINE__);
}

// The first step starts the clock, and later ones do not extend it: the window must appear within
// m_timeoutMs of the first step. A step added after the run has ended is stored but not carried
// out.
ModalWindow &ModalWindow::add(Step step)
{
    m_steps.append(std::move(step));
    if (!m_timer.isActive() && !m_done && !m_failed) {
        m_deadline = QDateTime::currentMSecsSinceEpoch() + m_timeoutMs;
        m_timer.start();
    }
    return *this;
}

ModalWindow &ModalWindow::type(const QString &child, const QString &text)
{
    // The step runs after this method has returned, so the strings are captured by value.
    return add([child, text](QWidget *window, QString *why) {
        auto *widget = window->findChild<QWidget *>(child);
        if (!widget) {
            *why = "no field " + child;
            return false;
        }
        widget->setFocus();
        QTest::keyClicks(widget, text);
        return true;
    });
}

ModalWindow &ModalWindow::tick(const QString &child, bool checked)
{
    return add([child, checked](QWidget *window, QString *why) {
        auto *box = window->findChild<QAbstractButton *>(child);
        if (!box || !box->isCheckable()) {
            *why = "no check box " + child;
            return false;
        }
        // Clicks only when the state differs, and uses click() rather than setChecked() so that
        // handlers of the clicked signal run as they would for a user.
        if (box->isChecked() != checked)
            box->click();
        return true;
    });
}

ModalWindow &ModalWindow::click(const QString &child)
{
    return add([child](QWidget *window, QString *why) {
        auto *button = window->findChild<QAbstractButton *>(child);
        if (!button) {
            *why = "no button " + child;
            return false;
        }
        button->click();
        return true;
    });
}

ModalWindow &ModalWindow::act(std::function<void(QWidget *window)> step)
{
    return add([step = std::move(step)](QWidget *window, QString *) {
        step(window);
        return true;
    });
}

void ModalWindow::giveUp(const QString &why)
{
    m_timer.stop();
    m_failed = true;
    m_error = QStringLiteral("modal window %1: %2").arg(m_name, why);
    // Whatever modal window blocks the test goes, so the code under test returns.
    if (QWidget *blocking = QApplication::activeModalWidget())
        closeWindow(blocking);
}

void ModalWindow::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    // Another modal window in front, or none yet, just means waiting for the next tick until the
    // deadline passes.
    if (!window || window->objectName() != m_name || !window->isVisible()) {
        if (QDateTime::currentMSecsSinceEpoch() > m_deadline)
            giveUp("none opened in time");
        return;
    }
    // The steps may open further windows and run nested loops; this one acts once.
    m_timer.stop();
    // Means the window was found, not that the steps succeeded; a failing step sets m_failed as
    // well, and wait() looks at both.
    m_done = true;
    // A step may close and delete the window. The pointer then turns null and the remaining steps
    // are dropped without counting as a failure.
    const QPointer<QWidget> guard(window);
    for (const Step &step : std::as_const(m_steps)) {
        if (!guard)
            return;
        QString why;
        if (!step(guard, &why)) {
            m_failed = true;
            m_error = QStringLiteral("modal window %1: %2").arg(m_name, why);
            closeWindow(guard);
            return;
        }
    }
}

// Usually called after the blocking call has returned, when the result is already known. Otherwise
// it turns the event loop itself until the steps have run or the deadline has passed.
bool ModalWindow::wait()
{
    m_waited = true;
    while (!m_done && !m_failed) {
        // With neither flag set, a stopped timer means no step was ever added, and waiting would
        // never end.
        if (!m_timer.isActive()) {
            giveUp("no step given");
            break;
        }
        QTest::qWait(10);
    }
    return m_done && !m_failed;
}

} // namespace testsupport
