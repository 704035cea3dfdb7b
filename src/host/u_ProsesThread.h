#pragma once

// The busy window shown around every exchange: "Sedang Proses ..." over a bar that fills and
// empties while the program waits for a server. The bar is stepped by a timer in the GUI
// thread; exchanges wait in a local event loop, so the window keeps repainting meanwhile.
// Callers that wrap several exchanges nest beginBusy()/endBusy() (or BusyWindowScope): the
// window stays up until the outermost end. While busy it steps aside for any modal window (a
// message box in the middle of a run) and comes back when the last one closes.

#include <QByteArray>
#include <QColor>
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

    // Show and hide nested: the window is visible from the first begin to the last end.
    void beginBusy();
    void endBusy();
    int busyDepth() const { return depth; }

    void FormShow();
    void FormHide();
    void aniTerminate();

    // During a payment run every exchange's window says which payment it waits on:
    // "Proses k dari n : <customer>" in the caption, the window widened to fit it. Cleared:
    // "Sedang Proses ..." again.
    void showRunPosition(int Position, int Count, const QByteArray &CustomerId);
    void clearRunPosition();
    QString caption() const;

    QPointer<TAnimationThread> ani;
    QRect AniRect;
    AnimationPanel *Panel1;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void setCaption(const QString &Text, int Width);
    void showCentred();
    // Whether a modal window shown while busy is still up.
    bool covered();

    int depth = 0;
    QList<QPointer<QWidget>> covering;
    QFrame *outer = nullptr;
    QLabel *pnlTop = nullptr;
};

// Made once at start-up; the exchanges use it when it exists.
inline TF_ProsesThread *F_ProsesThread = nullptr;

// Shows F_ProsesThread (when there is one) for the lifetime of the scope.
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
