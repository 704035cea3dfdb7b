#pragma once

// The busy window shown around every exchange: "Sedang Proses ..." over a bar that fills and
// empties while the program waits for a server. The bar is stepped by a timer in the GUI
// thread; exchanges wait in a local event loop, so the window keeps repainting meanwhile.
// Callers that wrap several exchanges nest beginBusy()/endBusy() (or BusyWindowScope): the
// window stays up until the outermost end. While a handler holds it (BusyWindowHold), a window
// an exchange showed stays up until the handler is over, so a handler's exchanges share one
// showing. While busy it steps aside for any modal window (a message box in the middle of a
// run) and comes back when the last one closes; it never shows over a box that is up.
//
// The frame and caption are drawn from one picture, made from their panels when the caption,
// size or look changes; a showing paints that picture and the bar's panel.

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

// The bar's movement over a drawing area Width pixels wide: it fills from the left, empties
// towards the right, fills from the right and empties towards the left, a fiftieth of the
// width per frame.
struct AnimationBar {
    int Width = 0;
    int Left = 0;
    int Right = 0;
    int Phase = 0;
    int stepSize() const { return Width / 50; }
    void step();
};

class AnimationPanel;

// Steps the bar every Interval milliseconds into its own bitmap and has the panel show it.
// Deletes itself when stopped.
class TAnimationThread : public QObject
{
    Q_OBJECT
public:
    TAnimationThread(AnimationPanel *Panel, int Interval, const QColor &BarColor,
                     const QColor &BackColor, const QRect &Rect);

    void Terminate();
    bool running() const;

    QPointer<AnimationPanel> PanelHandle;
    QRect DrawRect;
    QColor BackColor;
    QColor BarColor;
    int Interval;
    AnimationBar bar;
    QImage bitmap; // the last frame
    int frames = 0;

signals:
    void terminated();

private:
    void Execute();
    QTimer *timer;
};

// The white drawing panel; shows the running animation's frame.
class AnimationPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AnimationPanel(QWidget *parent = nullptr);
    int bevelWidth() const { return 1; }
    QPointer<TAnimationThread> animation;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TF_ProsesThread : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ProsesThread(QWidget *parent = nullptr);

    // Show and hide nested: the window is visible from the first begin to the last end, or
    // while held, to the end of the hold.
    void beginBusy();
    void endBusy();
    int busyDepth() const { return depth; }
    // A screen's handler begins and ends (they nest): while one runs, the window an exchange
    // showed stays up to its end.
    static void beginHold();
    static void endHold();
    // Whether a screen's handler (a payment, say) is running.
    static bool handlerRunning();

    void FormShow();
    void FormHide();
    void aniTerminate();

    // During a payment run every exchange's window says which payment it waits on:
    // "Proses k dari n : <customer>" in the caption, the window widened to fit it. Cleared:
    // "Sedang Proses ..." again, at once. A run's caption, with its width, is shown at most
    // every 100 ms, the last one always; caption() is the last one asked for.
    void showRunPosition(int Position, int Count, const QByteArray &CustomerId);
    void clearRunPosition();
    QString caption() const;

    QPointer<TAnimationThread> ani;
    QRect AniRect;
    AnimationPanel *Panel1;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void setCaption(const QString &Text, int Width);
    // Shows the run position asked for last, measured for its width.
    void showPendingCaption();
    void showCentred();
    // Hides it for good: nothing waits any more.
    void finishBusy();
    // Whether a modal window shown while busy is still up.
    bool covered();
    // Counts the boxes that are up as covering it; whether there is one.
    bool coverBoxesUp();
    // Lays the panels out for the window's size and places the bar's panel over its slot.
    void layOut();
    // The frame and caption as their panels paint them, for the window's active state; a
    // changed caption is drawn again only when Caption is set (the paint reaches it).
    const QImage &look(bool Caption);

    int depth = 0;
    bool lingering = false; // up after its last exchange, until the hold ends
    QList<QPointer<QWidget>> covering;
    // The frame with the caption and the bar's slot; never shown itself, drawn into looks.
    QFrame *outer = nullptr;
    QLabel *pnlTop = nullptr;
    QWidget *panelSlot = nullptr;
    QImage looks[2]; // inactive, active
    bool captionStale[2] = {false, false}; // the caption changed since the look was made
    QElapsedTimer captionPainted; // since a run's caption was last shown
    QTimer *captionTimer = nullptr; // shows a caption that came too soon after the last
    QString pendingCaption; // a run's caption not shown yet; empty: none
};

// The exchanges use it when it exists. The program makes it at the first exchange after the
// login form (see makeBusyWindowOnFirstUse), not before the login form is up.
inline TF_ProsesThread *F_ProsesThread = nullptr;
// Armed: a BusyWindowScope makes F_ProsesThread when there is none.
void makeBusyWindowOnFirstUse(bool Armed);

// Shows F_ProsesThread (when there is one, or is made now) for the lifetime of the scope.
class BusyWindowScope
{
public:
    BusyWindowScope();
    ~BusyWindowScope();
    BusyWindowScope(const BusyWindowScope &) = delete;
    BusyWindowScope &operator=(const BusyWindowScope &) = delete;

private:
    QPointer<TF_ProsesThread> window;
};

// For the lifetime of a screen's handler: a busy window its exchanges showed goes when the
// handler is over, not between its exchanges.
class BusyWindowHold
{
public:
    BusyWindowHold();
    ~BusyWindowHold();
    BusyWindowHold(const BusyWindowHold &) = delete;
    BusyWindowHold &operator=(const BusyWindowHold &) = delete;
};
