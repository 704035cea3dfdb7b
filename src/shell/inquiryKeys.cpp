/*
 * Two event filters add behaviour to existing widgets without subclassing them. Each is created by
 * its free function as a child of the widget it watches, which frees it, so callers keep no
 * handle. Returning true from a filter consumes the event; returning false lets the widget handle
 * it as usual.
 */
#include "shell/inquiryKeys.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QToolTip>

namespace
{

class InquiryButtonKeys : public QObject
{
public:
    InquiryButtonKeys(QWidget *Button, QLineEdit *Id, QWidget *Cash, std::function<void()> Inquire)
        : QObject(Button), m_button(Button), m_id(Id), m_cash(Cash), m_inquire(std::move(Inquire))
    {
        Button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The ID and cash fields are guarded pointers, as they may be destroyed before the button;
        // the keys then go to the button unchanged.
        if (Watched != m_button || Event->type() != QEvent::KeyPress || !m_button->isEnabled() ||
            !m_id || !m_cash)
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_id->text().trimmed().isEmpty())
                m_cash->setFocus();
            else if (m_inquire)
                m_inquire();
            return true;
        }
        // Space is printable too, so it moves the focus instead of pressing the button. The
        // character itself is consumed, not entered in the cash field. Tab is not printable and
        // keeps its normal effect.
        if (!key->text().isEmpty() && key->text()[0].isPrint()) {
            m_cash->setFocus();
            return true;
        }
        return false;
    }

private:
    QWidget *m_button;
    QPointer<QLineEdit> m_id;
    QPointer<QWidget> m_cash;
    std::function<void()> m_inquire;
};

class GridHint : public QObject
{
public:
    GridHint(QTableWidget *Grid, std::function<QString()> Hint)
        : QObject(Grid), m_grid(Grid), m_hint(std::move(Hint))
    {
        Grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != m_grid->viewport() || Event->type() != QEvent::ToolTip)
            return false;
        // Asked at each tooltip event, so the text follows the screen's present state.
        const QString hint = m_hint ? m_hint() : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(Event)->globalPos(), hint, m_grid);
        // Consumed even when the hint is empty, so no item's own tooltip appears instead.
        return true;
    }

private:
    QTableWidget *m_grid;
    std::function<QString()> m_hint;
};

} // namespace

void gridHint(QTableWidget *Grid, std::function<QString()> Hint)
{
    new GridHint(Grid, std::move(Hint));
}

void inquiryButtonKeys(QWidget *Button, QLineEdit *Id, QWidget *Cash,
                       std::function<void()> Inquire)
{
    new InquiryButtonKeys(Button, Id, Cash, std::move(Inquire));
}
