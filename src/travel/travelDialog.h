// The travel flows' modal forms (the insurance offer, the booking form): left only through
// their own buttons, never by Escape or the window's close, and one handler at a time.
#pragma once

#include "shell/workForm.h"

#include "common/standardDialogs.h"

#include <QCloseEvent>
#include <QDialog>
#include <QShowEvent>

class TTravelDialog : public QDialog
{
public:
    explicit TTravelDialog(QWidget *parent = nullptr)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_guard(this)
    {
        setModal(true);
    }

    // Escape lands here: the form stays.
    void reject() override {}

protected:
    // Closes the form with Result; the one way out.
    void leave(int Result)
    {
        m_leaving = true;
        done(Result);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (!m_leaving)
            event->ignore();
    }

    // As wide as its title: the title bar does not cut it.
    void showEvent(QShowEvent *event) override
    {
        keepTitleWhole(this);
        QDialog::showEvent(event);
    }

    std::function<void()> guarded(std::function<void()> Handler)
    {
        return m_guard.guarded(std::move(Handler));
    }
    bool handlerRunning() const { return m_guard.running(); }

private:
    HandlerGuard m_guard;
    bool m_leaving = false;
};
