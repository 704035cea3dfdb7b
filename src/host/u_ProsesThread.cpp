#include "host/u_ProsesThread.h"

#include "common/u_EMessage.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{

constexpr int BarColour = 14985086;
constexpr int FrameInterval = 25;
constexpr int BaseWidth = 158;
constexpr char IdleCaption[] = "Sedang Proses ...";
// A run changes the caption at every unit, faster than it can be read: it is shown at most
// this often, the last one always. Measuring each one for the window's width cost more than
// the rest of the window's work in a run.
constexpr int CaptionIntervalMs = 100;

// Screen handlers running, nested.
int handlerHolds = 0;

QColor bgrColour(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

void AnimationBar::step()
{
    const int s = stepSize();
    switch (Phase) {
    case 0:
        Right += s;
        if (Right > Width) {
            Right = Width;
            Phase = 1;
        }
        break;
    case 1:
        Left += s;
        if (Left >= Right) {
            Left = Right;
            Phase = 2;
        }
        break;
    case 2:
        Left -= s;
        if (Left < 1) {
            Left = 0;
            Phase = 3;
        }
        break;
    default:
        Right -= s;
        if (Right < 1) {
            Right = 0;
            Phase = 0;
        }
        break;
    }
}

TAnimationThread::TAnimationThread(AnimationPanel *Panel, int Interval, const QColor &BarColor,
                                   const QColor &BackColor, const QRect &Rect)
    : QObject(Panel), PanelHandle(Panel), DrawRect(Rect), BackColor(BackColor), BarColor(BarColor),
      Interval(Interval), timer(new QTimer(this))
{
    bar.Width = Rect.width();
    bitmap = QImage(qMax(Rect.width(), 1), qMax(Rect.height(), 1), QImage::Format_RGB32);
    bitmap.fill(BackColor);
    if (Panel)
        Panel->animation = this;
    connect(timer, &QTimer::timeout, this, &TAnimationThread::Execute);
    timer->start(Interval);
}

bool TAnimationThread::running() const
{
    return timer->isActive();
}

void TAnimationThread::Execute()
{
    bitmap.fill(BackColor);
    bar.step();
    if (bar.Right > bar.Left) {
        QPainter painter(&bitmap);
        painter.fillRect(QRect(bar.Left, 0, bar.Right - bar.Left, DrawRect.height()), BarColor);
    }
    ++frames;
    if (PanelHandle)
        PanelHandle->update(DrawRect);
}

void TAnimationThread::Terminate()
{
    if (!timer->isActive())
        return;
    timer->stop();
    if (PanelHandle) {
        if (PanelHandle->animation == this)
            PanelHandle->animation = nullptr;
        PanelHandle->update();
    }
    emit terminated();
    // At once: a deferred delete waits for the event loop that was running when it was asked
    // for, and exchanges called outside any (one after another) would pile them up.
    delete this;
}

AnimationPanel::AnimationPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    // Every pixel is painted below, yet the panel is not marked opaque: an opaque child is cut
    // out of the window's paint, and under a clip of several rectangles Qt blends the window's
    // picture on its pool of painting threads while this thread waits for them to be woken,
    // which under load cost more than the rest of the showing. Each frame now also copies the
    // window's picture under the panel, one small rectangle.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void AnimationPanel::paintEvent(QPaintEvent *)
{
    ++paints;
    QPainter painter(this);
    // A line of the Mid colour round a white inside, in fills rather than strokes.
    const QRect r = rect();
    const QColor line = palette().color(QPalette::Mid);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), line);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), line);
    const QRect inside = r.adjusted(1, 1, -1, -1);
    if (animation && animation->DrawRect == inside && animation->bitmap.size() == inside.size()) {
        painter.drawImage(inside.topLeft(), animation->bitmap);
        return;
    }
    painter.fillRect(inside, palette().color(QPalette::Window));
    if (animation)
        painter.drawImage(animation->DrawRect.topLeft(), animation->bitmap);
}

TF_ProsesThread::TF_ProsesThread(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_ProsesThread"));
    setFixedSize(BaseWidth, 64);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent); // look() covers it

    outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("pnlOuter"));
    outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->setLineWidth(2);
    outer->setGeometry(rect());
    outer->hide();

    auto *layout = new QVBoxLayout(outer);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);

    pnlTop = new QLabel(QString::fromLatin1(IdleCaption), outer);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setFixedHeight(22);
    QFont bold = pnlTop->font();
    bold.setBold(true);
    pnlTop->setFont(bold);
    layout->addWidget(pnlTop);

    panelSlot = new QWidget(outer);
    layout->addWidget(panelSlot, 1);
    Panel1 = new AnimationPanel(this);
    captionTimer = new QTimer(this);
    captionTimer->setSingleShot(true);
    connect(captionTimer, &QTimer::timeout, this, &TF_ProsesThread::showPendingCaption);
    layOut();
}

void TF_ProsesThread::layOut()
{
    outer->setGeometry(rect());
    outer->layout()->invalidate();
    outer->layout()->activate();
    Panel1->setGeometry(QRect(panelSlot->mapTo(this, QPoint()), panelSlot->size()));
    looks[0] = looks[1] = QImage();
    update();
}

const QImage &TF_ProsesThread::look(bool Caption)
{
    const int active = isActiveWindow() ? 1 : 0;
    QImage &image = looks[active];
    const qreal ratio = devicePixelRatio();
    if (image.isNull() || image.devicePixelRatio() != ratio) {
        // Opaque: a showing copies it instead of blending it.
        image = QImage(size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        // What a window paints under its panels.
        image.fill(palette().color(QPalette::Window));
        outer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        captionStale[active] = false;
    } else if (captionStale[active] && Caption) {
        // A run's position changes the caption at every unit: only its panel is drawn again,
        // over what the window paints under it (the frame lies outside it).
        const QRect top(pnlTop->mapTo(this, QPoint()), pnlTop->size());
        QPainter painter(&image);
        painter.fillRect(top, palette().color(QPalette::Window));
        // As the label paints its plain text, without a render's set-up.
        QStyleOption option;
        option.initFrom(pnlTop);
        painter.setFont(pnlTop->font());
        pnlTop->style()->drawItemText(&painter, pnlTop->contentsRect().translated(top.topLeft()),
                                      QStyle::visualAlignment(pnlTop->layoutDirection(),
                                                              pnlTop->alignment()),
                                      option.palette, pnlTop->isEnabled(), pnlTop->text(),
                                      pnlTop->foregroundRole());
        captionStale[active] = false;
    }
    return image;
}

void TF_ProsesThread::paintEvent(QPaintEvent *event)
{
    // The bar's frames paint only the panel's rectangle, where the caption does not show.
    const QRect top(pnlTop->mapTo(this, QPoint()), pnlTop->size());
    QPainter(this).drawImage(QPoint(0, 0), look(event->region().intersects(top)));
}

bool TF_ProsesThread::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The panels take their style's fonts and sizes when polished; lay them out again after.
    if (event->type() == QEvent::Polish && panelSlot) {
        outer->ensurePolished();
        layOut();
    }
    return handled;
}

void TF_ProsesThread::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        if (panelSlot)
            layOut();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TF_ProsesThread::beginBusy()
{
    if (depth++ == 0) {
        if (lingering) {
            lingering = false; // still up from the handler's last exchange
        } else {
            covering.clear();
            qApp->installEventFilter(this);
        }
    }
    // A box that is up waits for the cashier: the window comes when the box has gone. Over a
    // modal screen doing its own exchanges it shows.
    if (coverBoxesUp()) {
        hide();
        return;
    }
    if (depth == 1 || !isVisible())
        showCentred();
}

bool TF_ProsesThread::coverBoxesUp()
{
    bool any = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window == this || !window->isVisible() || !IsBox(window))
            continue;
        any = true;
        if (!covering.contains(window))
            covering.append(window);
    }
    return any;
}

void TF_ProsesThread::endBusy()
{
    if (depth == 0)
        return;
    if (--depth == 0) {
        if (handlerHolds > 0 && isVisible() && !covered())
            lingering = true;
        else
            finishBusy();
    } else if (covered()) {
        hide(); // back out of the way of the box
    }
}

void TF_ProsesThread::finishBusy()
{
    lingering = false;
    qApp->removeEventFilter(this);
    covering.clear();
    hide();
}

void TF_ProsesThread::beginHold()
{
    ++handlerHolds;
}

bool TF_ProsesThread::handlerRunning()
{
    return handlerHolds > 0;
}

void TF_ProsesThread::endHold()
{
    if (handlerHolds == 0)
        return;
    --handlerHolds;
    // Any handler's end: the cashier is asked next, whoever holds further out.
    if (F_ProsesThread && F_ProsesThread->lingering)
        F_ProsesThread->finishBusy();
}

void TF_ProsesThread::showCentred()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

bool TF_ProsesThread::covered()
{
    covering.removeIf(
        [](const QPointer<QWidget> &window) { return !window || !window->isVisible(); });
    return !covering.isEmpty();
}

bool TF_ProsesThread::eventFilter(QObject *Watched, QEvent *Event)
{
    // A window on top of the screen's own would hide the box the cashier must answer.
    const QEvent::Type type = Event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && Watched != this &&
        Watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(Watched);
        if (window->isWindow() && window->isModal()) {
            if (type == QEvent::Show && depth == 0) {
                finishBusy(); // up only for the handler: the box is what the cashier waits on
            } else if (type == QEvent::Show) {
                if (!covering.contains(window))
                    covering.append(window);
                hide();
            } else {
                covering.removeAll(window);
                if (depth > 0 && !covered())
                    showCentred();
            }
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TF_ProsesThread::showRunPosition(int Position, int Count, const QByteArray &CustomerId)
{
    pendingCaption = QStringLiteral("Proses %1 dari %2 : %3")
                         .arg(Position)
                         .arg(Count)
                         .arg(QString::fromLatin1(CustomerId.trimmed()));
    if (!captionPainted.isValid() || captionPainted.elapsed() >= CaptionIntervalMs)
        showPendingCaption();
    else if (!captionTimer->isActive())
        captionTimer->start(int(CaptionIntervalMs - captionPainted.elapsed()));
}

void TF_ProsesThread::showPendingCaption()
{
    captionTimer->stop();
    if (pendingCaption.isEmpty())
        return;
    const QString text = std::exchange(pendingCaption, QString());
    captionPainted.start();
    setCaption(text, std::max(BaseWidth, pnlTop->fontMetrics().horizontalAdvance(text) + 16));
}

void TF_ProsesThread::clearRunPosition()
{
    // At once: the window's next showing is not a run's.
    captionTimer->stop();
    pendingCaption.clear();
    setCaption(QString::fromLatin1(IdleCaption), BaseWidth);
}

QString TF_ProsesThread::caption() const
{
    return pendingCaption.isEmpty() ? pnlTop->text() : pendingCaption;
}

void TF_ProsesThread::setCaption(const QString &Text, int Width)
{
    if (pnlTop->text() != Text) {
        pnlTop->setText(Text);
        captionStale[0] = captionStale[1] = true;
        update(QRect(pnlTop->mapTo(this, QPoint()), pnlTop->size()));
    }
    if (Width == width())
        return;
    setFixedWidth(Width);
    layOut();
    if (isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TF_ProsesThread::FormShow()
{
    if (ani && ani->running())
        return;
    const int bevel = Panel1->bevelWidth();
    AniRect = Panel1->rect().adjusted(bevel, bevel, -bevel, -bevel);
    ani = new TAnimationThread(Panel1, FrameInterval, bgrColour(BarColour),
                               Panel1->palette().color(QPalette::Window), AniRect);
    connect(ani, &TAnimationThread::terminated, this, &TF_ProsesThread::aniTerminate);
}

void TF_ProsesThread::FormHide()
{
    if (ani)
        ani->Terminate();
    ani = nullptr;
}

void TF_ProsesThread::aniTerminate()
{
    // A stale end must not hide a window that was shown again meanwhile.
    if (depth == 0 && !ani && isVisible())
        hide();
}

void TF_ProsesThread::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TF_ProsesThread::hideEvent(QHideEvent *event)
{
    FormHide();
    QWidget::hideEvent(event);
}

namespace
{

bool madeOnFirstUse = false;

TF_ProsesThread *busyWindow()
{
    if (!F_ProsesThread && madeOnFirstUse)
        F_ProsesThread = new TF_ProsesThread();
    return F_ProsesThread;
}

} // namespace

void makeBusyWindowOnFirstUse(bool Armed)
{
    madeOnFirstUse = Armed;
}

BusyWindowScope::BusyWindowScope() : window(busyWindow())
{
    if (window)
        window->beginBusy();
}

BusyWindowScope::~BusyWindowScope()
{
    if (window)
        window->endBusy();
}

BusyWindowHold::BusyWindowHold()
{
    TF_ProsesThread::beginHold();
}

BusyWindowHold::~BusyWindowHold()
{
    TF_ProsesThread::endHold();
}
