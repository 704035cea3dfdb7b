// What the shared widgets leave on the screen after a change is what a whole new paint of them
// gives, pixel for pixel: the repaints they skip or shorten leave nothing stale behind.

#include "shell/widgetKit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// The window's picture as it is on the screen (its backing store, offscreen).
QImage onScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The window painted whole, now.
QImage paintedWhole(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Lets the window paint what is pending.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QByteArrayList linesOf(int Count)
{
    QByteArrayList lines;
    for (int i = 0; i < Count; ++i)
        lines.append("LINE " + QByteArray::number(i + 1) + " OF THE INFO MEMO");
    return lines;
}

} // namespace

class TestWidgetLook : public QObject
{
    Q_OBJECT

private slots:
    void memoShowsEveryText_data();
    void memoShowsEveryText();
};

void TestWidgetLook::memoShowsEveryText_data()
{
    // Line counts shown one after the other. The memo shows six lines: its bar has nothing to
    // scroll up to that, and its page step follows the line count all the same.
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("within the view") << QList<int>{0, 3, 4, 1, 0};
    QTest::newRow("past the view and back") << QList<int>{2, 12, 30, 3, 0};
    QTest::newRow("past the view only") << QList<int>{12, 30, 12};
}

void TestWidgetLook::memoShowsEveryText()
{
    QFETCH(QList<int>, counts);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QPlainTextEdit *memo = widgetkit::infoMemo(&window, "memo");
    layout->addWidget(memo);
    window.resize(320, 140);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settle();
    for (const int count : counts) {
        widgetkit::setMemoLines(memo, linesOf(count));
        settle();
        QCOMPARE(memo->verticalScrollBar()->maximum() > 0, count > 8);
        QCOMPARE(onScreen(window), paintedWhole(window));
    }
}

QTEST_MAIN(TestWidgetLook)
#include "tst_widgetLook.moc"
