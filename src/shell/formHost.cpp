/*
 * Keeps the registry of screens and menu commands, lays out the work area and swaps the screens
 * shown in it. A caller asks formsLetGo first, then freeForm hides the old screen and queues it
 * for deletion, and place puts the new one in. Geometry is settled by TWorkArea::realign, which
 * runs again whenever an aligned child is shown, hidden or resized. The registry maps and the
 * current host are shared by the whole program.
 */
#include "shell/formHost.h"

#include "shell/workForm.h"

#include "host/u_DM.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace
{

const char *const AlignProperty = "loketWorkAlign";

QHash<QByteArray, WorkFormFactory> &factories()
{
    // A function-local static exists from its first use, so registrations made during static
    // initialisation in other source files find a ready map.
    static QHash<QByteArray, WorkFormFactory> map;
    return map;
}

QHash<QByteArray, MenuCommand> &commands()
{
    static QHash<QByteArray, MenuCommand> map;
    return map;
}

bool keptInWorkArea(const QString &name)
{
    return name == QLatin1String("pBawah") || name == QLatin1String("lblInfokavovnq") ||
           name == QLatin1String("pnlInfo");
}

} // namespace

void RegisterWorkForm(const QByteArray &action, WorkFormFactory factory)
{
    // An empty factory removes the entry, so a stored factory can be called without a test.
    if (factory)
        factories().insert(action, std::move(factory));
    else
        factories().remove(action);
}

WorkFormFactory workFormFactory(const QByteArray &action)
{
    return factories().value(action);
}

QList<QByteArray> registeredWorkForms()
{
    QList<QByteArray> names = factories().keys();
    // QHash gives its keys in no fixed order; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void RegisterMenuCommand(const QByteArray &action, MenuCommand command)
{
    if (command)
        commands().insert(action, std::move(command));
    else
        commands().remove(action);
}

MenuCommand menuCommand(const QByteArray &action)
{
    return commands().value(action);
}

void clearMenuRegistrations()
{
    factories().clear();
    commands().clear();
}

// --- Work area ------------------------------------------------------------------------------

TWorkArea::TWorkArea(QWidget *parent) : QWidget(parent) {}

void TWorkArea::setAlign(QWidget *child, Align align)
{
    if (!child)
        return;
    child->setProperty(AlignProperty, int(align));
    if (auto *area = qobject_cast<TWorkArea *>(child->parentWidget()))
        area->realign();
}

TWorkArea::Align TWorkArea::align(const QWidget *child)
{
    return child ? Align(child->property(AlignProperty).toInt()) : Align::None;
}

// Stacks Top children downwards, then Bottom children upwards, and gives Client children what is
// left. In an area 600 high, a Top child of 100 and a Bottom child of 50 leave 450. Hidden
// children and windows take no space.
void TWorkArea::realign()
{
    // setGeometry below sends resize events that come back through eventFilter; without this guard
    // the layout would call itself again.
    if (m_aligning)
        return;
    m_aligning = true;
    QRect free = contentsRect();
    const QObjectList list = children();
    for (Align pass : {Align::Top, Align::Bottom}) {
        for (QObject *object : list) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || child->isHidden() || align(child) != pass)
                continue;
            // The child keeps its own height even when the area is smaller for a moment.
            const int h = child->height();
            if (pass == Align::Top) {
                child->setGeometry(free.left(), free.top(), free.width(), h);
                free.setTop(free.top() + h);
            } else {
                // QRect::bottom() is the last row inside the rectangle, hence the + 1: with bottom
                // 599 and height 50 the child starts at 550.
                child->setGeometry(free.left(), free.bottom() - h + 1, free.width(), h);
                free.setBottom(free.bottom() - h);
            }
        }
    }
    for (QObject *object : list) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !child->isHidden() && align(child) == Align::Client)
            child->setGeometry(free.left(), free.top(), free.width(), std::max(0, free.height()));
    }
    m_aligning = false;
}

bool TWorkArea::event(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // ChildAdded can arrive while the child is still being constructed, so only its widget
        // flag is asked here, not its class.
        if (child->isWidgetType()) {
            if (event->type() == QEvent::ChildAdded)
                child->installEventFilter(this);
            else
                child->removeEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool TWorkArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
        // Children without an alignment are left out, since they take no part in the layout.
        if (watched->parent() == this && align(static_cast<QWidget *>(watched)) != Align::None)
            realign();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TWorkArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    realign();
}

// --- Form host ------------------------------------------------------------------------------

TFormHost *TFormHost::s_current = nullptr;

TFormHost::TFormHost(TWorkArea *workArea, QWidget *centrePanel)
    : m_workArea(workArea), m_centre(centrePanel)
{
    s_current = this;
}

TFormHost::~TFormHost()
{
    // A newer host may have taken over as current; it must not be cleared by the older one's end.
    if (s_current == this)
        s_current = nullptr;
}

TFormHost *TFormHost::current()
{
    return s_current;
}

QPointer<QWidget> &TFormHost::formVariable(const QByteArray &formClass)
{
    // Creates an empty entry for a class not seen before, whereas form() only looks one up.
    return m_forms[formClass];
}

QWidget *TFormHost::form(const QByteArray &formClass) const
{
    return m_forms.value(formClass);
}

bool TFormHost::formsLetGo()
{
    const QObjectList list = m_workArea->children();
    QList<QPointer<TWorkForm>> shown;
    // Children are stored bottom to top, so walking backwards asks the topmost screen first. The
    // first refusal stops the round.
    for (auto at = list.crbegin(); at != list.crend(); ++at) {
        auto *form = qobject_cast<TWorkForm *>(*at);
        if (form && !form->isWindow() && form->isVisible())
            shown.append(form);
    }
    for (const QPointer<TWorkForm> &form : std::as_const(shown)) {
        // Asking one screen may close or delete another, so each guarded pointer and its
        // visibility are tested again.
        if (form && form->isVisible() && !form->letGoForAnotherScreen())
            return false;
    }
    return true;
}

void TFormHost::freeForm(QPointer<QWidget> &form, QWidget *infoPanel)
{
    if (QWidget *old = form) {
        // The caller's variable is emptied before the hide, so code run by the hide event no
        // longer finds the old screen there.
        form = nullptr;
        old->hide();
        m_pendingFree.append(old);
    }
    freePending();

    const QObjectList list = m_workArea->children();
    for (QObject *object : list) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !keptInWorkArea(child->objectName()))
            child->hide();
    }
    if (infoPanel)
        TWorkArea::setAlign(infoPanel, TWorkArea::Align::Top);
    m_workArea->realign();
}

// While an exchange is running nothing is freed: the hidden screens stay queued until a later call
// finds it finished.
void TFormHost::freePending()
{
    // Freed from the event loop, so a screen whose own handler led here is not freed under it.
    if (TDM::exchangeRunning())
        return;
    for (const QPointer<QWidget> &old : std::as_const(m_pendingFree)) {
        // A queued screen may already be gone, for example with its parent; its QPointer is then
        // null.
        if (old)
            old->deleteLater();
    }
    m_pendingFree.clear();
}

bool TFormHost::fitAllowed()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Only a primary screen exactly 800 wide turns fitting off; without a screen it stays allowed.
    return !screen || screen->geometry().width() != 800;
}

void TFormHost::place(QWidget *form, bool fit)
{
    if (!form)
        return;
    // For a form that is not yet in the work area this only stores the alignment; the realign at
    // the end applies it.
    TWorkArea::setAlign(form,
                        fit && fitAllowed() ? TWorkArea::Align::Client : TWorkArea::Align::None);
    const int centreWidth = m_centre ? m_centre->width() : m_workArea->width();
    form->move((centreWidth - form->width()) / 2, 2);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, workFormColor());
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    if (form->parentWidget() != m_workArea)
        form->setParent(m_workArea);
    // setParent hides a widget, so show must come after it.
    form->show();
    form->raise();
    m_workArea->realign();
}

void placeFollowUpForm(QWidget *Form, bool Fit)
{
    if (!Form)
        return;
    // Without a host the form is simply shown where it is, with no alignment, and Fit has no
    // effect.
    if (TFormHost *host = TFormHost::current()) {
        host->place(Form, Fit);
        return;
    }
    Form->show();
    Form->raise();
}
