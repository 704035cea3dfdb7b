// Paints a window at most once per interval while it lives, the first interval counted from its
// start. Every wait of an exchange would otherwise deliver the window's posted repaints (a list
// of hundreds of rows costs milliseconds each); what was held stays in Qt's dirty regions and is
// painted when the interval is over, and at the end.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class RepaintThrottle : public QObject
{
public:
    static constexpr int DefaultIntervalMs = 100;

    explicit RepaintThrottle(QWidget *Window, int IntervalMs = DefaultIntervalMs);
    // A repaint still held goes out at once.
    ~RepaintThrottle() override;
    RepaintThrottle(const RepaintThrottle &) = delete;
    RepaintThrottle &operator=(const RepaintThrottle &) = delete;

    // Repaints let through and held back so far.
    int painted() const { return m_painted; }
    int held() const { return m_heldCount; }

protected:
    bool eventFilter(QObject *Target, QEvent *Event) override;

private:
    void release();

    QPointer<QWidget> m_window;
    int m_interval;
    QElapsedTimer m_lastPaint;
    QTimer m_release;
    bool m_held = false;
    bool m_releasing = false;
    int m_painted = 0;
    int m_heldCount = 0;
};
