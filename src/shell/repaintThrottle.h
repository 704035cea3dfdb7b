// Paints a window at most once per interval while it lives, the first interval counted from its
// start. Every wait of an exchange would otherwise deliver the window's posted repaints (a list
// of hundreds of rows costs milliseconds each); what was held stays in Qt's dirty regions and is
// painted when the interval is over, and at the end. Throttles of one window share one limit,
// whatever their order of ending: a loop of exchanges that outlives the handler that started it
// stays under it, and one inside a handler paints no more often than the handler.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class RepaintThrottle
{
public:
    static constexpr int DefaultIntervalMs = 100;

    explicit RepaintThrottle(QWidget *Window, int IntervalMs = DefaultIntervalMs);
    // A repaint still held goes out at once when no other throttle holds the window.
    ~RepaintThrottle();
    RepaintThrottle(const RepaintThrottle &) = delete;
    RepaintThrottle &operator=(const RepaintThrottle &) = delete;

    // Repaints of the window let through and held back so far under its limit.
    int painted() const;
    int held() const;

    // True while a throttle holds Window.
    static bool holds(const QWidget *Window);

    class Limit;

private:
    std::shared_ptr<Limit> m_limit;
};

class RepaintThrottle::Limit : public QObject
{
public:
    Limit(QWidget *Window, int IntervalMs);
    ~Limit() override;

    int painted = 0;
    int held = 0;

protected:
    bool eventFilter(QObject *Target, QEvent *Event) override;

private:
    void release();

    const QWidget *m_key; // its entry in the table of limits, even once the window is gone
    QPointer<QWidget> m_window;
    int m_interval;
    QElapsedTimer m_lastPaint;
    QTimer m_release;
    bool m_held = false;
    bool m_releasing = false;
};
