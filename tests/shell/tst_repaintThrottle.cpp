// The window's repaints while a handler runs: at most one per interval from its start, the held
// one painted when the interval is over, and the last state painted once the throttle ends.

#include "shell/repaintThrottle.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

namespace
{

// Counts its paints and remembers the text it showed last.
class Canvas : public QWidget
{
public:
    int paints = 0;
    QString text;
    QString painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        painted = text;
        QPainter(this).drawText(rect(), text);
    }
};

// Shown and painted once.
bool showCanvas(Canvas &canvas)
{
    canvas.resize(200, 60);
    canvas.show();
    return QTest::qWaitForWindowExposed(&canvas) &&
           QTest::qWaitFor([&canvas] { return canvas.paints > 0; });
}

// Changes the canvas and waits a little, as every wait of an exchange does, for Ms.
int changeFor(Canvas &canvas, int Ms)
{
    QElapsedTimer timer;
    timer.start();
    int step = 0;
    while (timer.elapsed() < Ms) {
        canvas.text = QString::number(++step);
        canvas.update();
        QTest::qWait(2);
    }
    return int(timer.elapsed());
}

} // namespace

class TestRepaintThrottle : public QObject
{
    Q_OBJECT

private slots:
    void paintsAtMostOncePerInterval();
    void heldRepaintIsPaintedAtTheEnd();
    void limitOutlivesTheThrottleItStartedUnder();
};

void TestRepaintThrottle::paintsAtMostOncePerInterval()
{
    Canvas canvas;
    QVERIFY(showCanvas(canvas));

    RepaintThrottle throttle(&canvas, 100);
    const int before = canvas.paints;
    const int elapsed = changeFor(canvas, 450);
    const int paints = canvas.paints - before;
    QVERIFY2(paints >= 1 && paints <= elapsed / 100 + 2,
             qPrintable(QString("%1 paints in %2 ms").arg(paints).arg(elapsed)));
    QVERIFY(throttle.held() > 0);
    // Nothing changes any more: the held state is painted when its interval is over.
    canvas.text = QStringLiteral("last");
    canvas.update();
    QTRY_COMPARE_WITH_TIMEOUT(canvas.painted, QStringLiteral("last"), 2000);
}

void TestRepaintThrottle::heldRepaintIsPaintedAtTheEnd()
{
    Canvas canvas;
    QVERIFY(showCanvas(canvas));
    const int before = canvas.paints;
    {
        // An interval far longer than the case: only the end can paint what was held, and a
        // handler quicker than the interval paints nothing before it.
        RepaintThrottle throttle(&canvas, 60000);
        canvas.text = QStringLiteral("first");
        canvas.update();
        QTRY_VERIFY(throttle.held() > 0);
        canvas.text = QStringLiteral("held");
        canvas.update();
        QTest::qWait(50);
        QCOMPARE(canvas.paints, before);
    }
    QTRY_COMPARE(canvas.painted, QStringLiteral("held"));
    QCOMPARE(canvas.paints, before + 1);
}

void TestRepaintThrottle::limitOutlivesTheThrottleItStartedUnder()
{
    // A handler starts a loop that runs on after it: the handler's throttle ends first, and the
    // loop's still limits the window, alone, until it ends too.
    Canvas canvas;
    QVERIFY(showCanvas(canvas));
    auto handler = std::make_unique<RepaintThrottle>(&canvas, 100);
    auto loop = std::make_unique<RepaintThrottle>(&canvas, 100);
    changeFor(canvas, 120);
    handler.reset();
    QVERIFY(RepaintThrottle::holds(&canvas));
    const int before = canvas.paints;
    const int elapsed = changeFor(canvas, 450);
    const int paints = canvas.paints - before;
    QVERIFY2(paints >= 1 && paints <= elapsed / 100 + 2,
             qPrintable(QString("%1 paints in %2 ms").arg(paints).arg(elapsed)));
    canvas.text = QStringLiteral("last");
    canvas.update();
    loop.reset();
    QVERIFY(!RepaintThrottle::holds(&canvas));
    QTRY_COMPARE(canvas.painted, QStringLiteral("last"));
}

QTEST_MAIN(TestRepaintThrottle)
#include "tst_repaintThrottle.moc"
