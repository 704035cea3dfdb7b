// The frame of every screen of the main window's work area: a borderless form with a painted
// header strip and a "&TUTUP" button that brings the main window's footer back and closes the
// form. Closing only hides the form; the main window frees it when its menu action opens it
// anew. One handler of a form runs at a time: a second one that starts meanwhile returns.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/programSettings.h"
#include "common/uHeaderStrip.h"
#include "shell/repaintThrottle.h"

#include <functional>
#include <optional>

class QPushButton;

// The header strip is the one every borderless window paints.
using TWorkFormHeader = THeaderStrip;

// One handler of a window at a time: a handler that starts while another runs returns at once.
// While one runs the window paints at most every RepaintThrottle::DefaultIntervalMs. Work forms
// hold one; a flow's modal dialog holds its own.
class HandlerGuard
{
public:
    explicit HandlerGuard(QWidget *Window) : m_window(Window) {}

    bool running() const { return m_running; }

    class Scope
    {
    public:
        explicit Scope(HandlerGuard &Guard);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        bool entered() const { return m_entered; }

    private:
        HandlerGuard *m_guard;
        QPointer<QWidget> m_window; // the guard lives with it
        bool m_entered = false;
        std::optional<RepaintThrottle> m_repaints;
        ProgramSettingsScope m_settings; // the settings file looked at once per handler
    };

    // Handler run inside a Scope.
    std::function<void()> guarded(std::function<void()> Handler);

private:
    QPointer<QWidget> m_window;
    bool m_running = false;
};

class TWorkForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWorkForm(QWidget *parent = nullptr, const QString &title = QString());

    TWorkFormHeader *headerStrip() const { return m_header; }
    QPushButton *closeButton() const { return m_close; }
    QString title() const;
    void setTitle(const QString &title);

    // True while one of the form's handlers runs.
    bool handlerRunning() const { return m_guard.running(); }

    // The main window's footer strip, when a main window exists.
    static void setFooterVisible(bool Visible);

    // What hiding the form for another screen would leave behind, from its plain state.
    enum class Leaving {
        Nothing,     // nothing in hand: it may go
        DueBooking,  // a booking not paid: going cancels it, as the form's own exit does
        HeldBooking, // a booking whose payment may have gone through: never cancelled, it stays
    };
    virtual Leaving leaving() const { return Leaving::Nothing; }

    // Asked before the main window hides the form for another screen (or its own anew): a due
    // booking goes on the cashier's word, cancelled, and the form closes; a held one keeps the
    // form, with a box that says why. True when the form may be hidden.
    bool letGoForAnotherScreen();

signals:
    // After "&TUTUP" or any other close; the form is hidden, not freed.
    void formClosed();

protected:
    // Holds handlerRunning() for the life of a handler, and paints the window at most every
    // RepaintThrottle::DefaultIntervalMs meanwhile. A handler that finds another one
    // running returns at once. Clicks and keys that arrive while an exchange waits are held
    // back by the exchange and reach the form after it, when this scope has ended.
    class HandlerScope : public HandlerGuard::Scope
    {
    public:
        explicit HandlerScope(TWorkForm &Form) : Scope(Form.m_guard) {}
    };

    // Handler run inside a HandlerScope: it returns at once while another handler runs.
    std::function<void()> guarded(std::function<void()> Handler);

    // "&TUTUP": the footer comes back, the form closes (it is hidden, not freed).
    virtual void dxButton1Click();

    // Another screen takes the work area from a due booking: the cancellation the form's own
    // exit sends, then the form closes. Runs inside a HandlerScope.
    virtual void cancelForAnotherScreen() {}

    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TWorkFormHeader *m_header;
    QPushButton *m_close;
    HandlerGuard m_guard;
};
