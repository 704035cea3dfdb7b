// The busy window: the bar's movement, the window's size and colours and that its drawn look is
// what its panels paint, nested show and hide, a handler's hold, that it keeps moving while an
// exchange waits in a local event loop, and that it makes way for a box shown while it is up.

#include "host/u_ProsesThread.h"

#include "common/u_EMessage.h"
#include "showCounter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

namespace
{

// (phase, left, right) after each frame.
struct Frame {
    int phase, left, right;
    bool operator==(const Frame &o) const
    {
        return phase == o.phase && left == o.left && right == o.right;
    }
};

QList<Frame> run(int width, int frames)
{
    AnimationBar bar;
    bar.Width = width;
    QList<Frame> out;
    for (int i = 0; i < frames; ++i) {
        bar.step();
        out << Frame{bar.Phase, bar.Left, bar.Right};
    }
    return out;
}

// Runs a local event loop the way an exchange waits, for ms milliseconds.
void waitLikeAnExchange(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The window as plain panels paint it: the sunken frame, the bold caption and the white panel.
QImage panelsPainted(const QString &caption, int width)
{
    QWidget window;
    window.setFixedSize(width, 64);
    QFrame outer(&window);
    outer.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer.setLineWidth(2);
    outer.setGeometry(window.rect());
    auto *layout = new QVBoxLayout(&outer);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto *top = new QLabel(caption, &outer);
    top->setAlignment(Qt::AlignCenter);
    top->setFixedHeight(22);
    QFont bold = top->font();
    bold.setBold(true);
    top->setFont(bold);
    layout->addWidget(top);
    layout->addWidget(new AnimationPanel(&outer), 1);
    return window.grab().toImage();
}

// Counts the paints of a window that reach a rectangle of it.
class PaintsOver : public QObject
{
public:
    PaintsOver(QWidget *window, const QRect &area) : m_window(window), m_area(area)
    {
        window->installEventFilter(this);
    }
    ~PaintsOver() override { m_window->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint &&
            static_cast<QPaintEvent *>(event)->region().intersects(m_area))
            ++count;
        return false;
    }

private:
    QWidget *m_window;
    QRect m_area;
};

// Counts a window's resizes.
class ResizeCounter : public QObject
{
public:
    explicit ResizeCounter(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~ResizeCounter() override { m_window->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            ++count;
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

class TestBusyWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void barCycle();
    void barStepZeroDoesNotMove_data();
    void barStepZeroDoesNotMove();
    void barPhaseLengths_data();
    void barPhaseLengths();

    void windowLayout();
    void lookIsWhatThePanelsPaint();
    void showStartsOneAnimation();
    void nestedShowAndHide();
    void holdKeepsItUpAcrossAHandler();
    void hideStopsAndFreesAnimation();
    void showAgainBeforeEndStaysVisible();
    void animatesInsideExchangeLoop();
    void captionPaintsAreSpaced_data();
    void captionPaintsAreSpaced();
    void stepsAsideForModalWindows();
    void neverShowsOverABox_data();
    void neverShowsOverABox();

private:
    std::unique_ptr<TF_ProsesThread> form;
};

void TestBusyWindow::init()
{
    form = std::make_unique<TF_ProsesThread>();
    F_ProsesThread = form.get();
}

void TestBusyWindow::cleanup()
{
    F_ProsesThread = nullptr;
    form.reset();
}

void TestBusyWindow::barCycle()
{
    // Width 100, step 2: one whole cycle and the start of the next.
    const QList<Frame> frames = run(100, 202);
    QCOMPARE(frames[0], (Frame{0, 0, 2}));
    QCOMPARE(frames[49], (Frame{0, 0, 100})); // R reached W but did not exceed it
    QCOMPARE(frames[50], (Frame{1, 0, 100})); // exceeded: clamped, phase 1
    QCOMPARE(frames[51], (Frame{1, 2, 100}));
    QCOMPARE(frames[99], (Frame{1, 98, 100}));
    QCOMPARE(frames[100], (Frame{2, 100, 100})); // L reached R
    QCOMPARE(frames[101], (Frame{2, 98, 100}));
    QCOMPARE(frames[149], (Frame{2, 2, 100}));
    QCOMPARE(frames[150], (Frame{3, 0, 100})); // below 1: clamped to 0
    QCOMPARE(frames[151], (Frame{3, 0, 98}));
    QCOMPARE(frames[199], (Frame{3, 0, 2}));
    QCOMPARE(frames[200], (Frame{0, 0, 0}));
    QCOMPARE(frames[201], (Frame{0, 0, 2})); // and round again
}

void TestBusyWindow::barStepZeroDoesNotMove_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("49") << 49;
}

void TestBusyWindow::barStepZeroDoesNotMove()
{
    QFETCH(int, width);
    for (const Frame &f : run(width, 500))
        QCOMPARE(f, (Frame{0, 0, 0}));
}

void TestBusyWindow::barPhaseLengths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("lengths"); // frames spent in phases 0, 1, 2, 3
    QTest::newRow("50, step 1") << 50 << QList<int>{51, 50, 50, 50};
    QTest::newRow("152, step 3 (the window's own)") << 152 << QList<int>{51, 51, 51, 51};
    QTest::newRow("99, step 1") << 99 << QList<int>{100, 99, 99, 99};
}

void TestBusyWindow::barPhaseLengths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, lengths);
    AnimationBar bar;
    bar.Width = width;
    QList<int> counted{0, 0, 0, 0};
    int phase = 0;
    for (int frame = 0; frame < 100000; ++frame) {
        bar.step();
        ++counted[phase];
        if (bar.Phase != phase) {
            QCOMPARE(bar.Phase, (phase + 1) % 4);
            phase = bar.Phase;
            if (phase == 0)
                break;
        }
        QVERIFY(bar.Left >= 0 && bar.Left <= bar.Right && bar.Right <= width);
    }
    QCOMPARE(counted, lengths);
}

void TestBusyWindow::windowLayout()
{
    QCOMPARE(form->size(), QSize(158, 64));
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), QStringLiteral("Sedang Proses ..."));
    QVERIFY(labels[0]->font().bold());

    form->beginBusy();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->ani);
    QCOMPARE(form->ani->Interval, 25);
    QCOMPARE(form->ani->BarColor, QColor(0x7E, 0xA7, 0xE4)); // 14985086 as BGR
    QCOMPARE(form->ani->BackColor, QColor(Qt::white));
    QCOMPARE(form->AniRect, form->Panel1->rect().adjusted(1, 1, -1, -1));
    QVERIFY(form->AniRect.width() >= 50); // a bar that moves

    // After some frames the panel shows the bar's colour from its left edge.
    QTRY_VERIFY(form->ani->bar.Right - form->ani->bar.Left > 4 && form->ani->bar.Phase == 0);
    const QImage shot = form->Panel1->grab().toImage();
    const QPoint inBar = form->AniRect.topLeft() + QPoint(1, form->AniRect.height() / 2);
    QCOMPARE(shot.pixelColor(inBar * shot.devicePixelRatio()), QColor(0x7E, 0xA7, 0xE4));
    const QPoint pastBar = form->AniRect.topRight() + QPoint(-1, form->AniRect.height() / 2);
    QCOMPARE(shot.pixelColor(pastBar * shot.devicePixelRatio()), QColor(Qt::white));
    form->endBusy();
}

// The frame and caption come from a picture made once per size, its caption drawn again when it
// changes: it must show exactly what the panels would paint, also after the caption has changed
// at the same width and changed back.
void TestBusyWindow::lookIsWhatThePanelsPaint()
{
    const QString idle = QStringLiteral("Sedang Proses ...");
    QCOMPARE(form->grab().toImage(), panelsPainted(idle, 158));
    form->showRunPosition(12, 250, "51234567890123456789");
    const QString run = QStringLiteral("Proses 12 dari 250 : 51234567890123456789");
    QVERIFY(form->width() > 158);
    QCOMPARE(form->grab().toImage(), panelsPainted(run, form->width()));
    // The next units at the same width: only the caption is drawn again into the picture,
    // and nothing of the one before may show.
    // A caption that comes within 100 ms of the last one is shown when they are over.
    const auto *top = form->findChild<QLabel *>("pnlTop");
    const int width = form->width();
    form->showRunPosition(13, 250, "51234567890123456789");
    const QString next = QStringLiteral("Proses 13 dari 250 : 51234567890123456789");
    QCOMPARE(form->caption(), next);
    QTRY_COMPARE(top->text(), next);
    QCOMPARE(form->width(), width);
    QCOMPARE(form->grab().toImage(), panelsPainted(next, width));
    form->showRunPosition(1, 2, "9");
    QTRY_COMPARE(form->width(), 158);
    form->grab();
    form->showRunPosition(2, 2, "1");
    QTRY_COMPARE(top->text(), QStringLiteral("Proses 2 dari 2 : 1"));
    QCOMPARE(form->width(), 158);
    QCOMPARE(form->grab().toImage(), panelsPainted(QStringLiteral("Proses 2 dari 2 : 1"), 158));
    form->clearRunPosition();
    QCOMPARE(form->grab().toImage(), panelsPainted(idle, 158));
}

void TestBusyWindow::showStartsOneAnimation()
{
    form->show();
    QPointer<TAnimationThread> first = form->ani;
    QVERIFY(first);
    form->show(); // already visible: nothing new
    form->beginBusy();
    QCOMPARE(form->ani, first);
    QCOMPARE(form->findChildren<TAnimationThread *>().size(), 1);
    form->endBusy();
}

void TestBusyWindow::nestedShowAndHide()
{
    {
        BusyWindowScope outer;
        QVERIFY(form->isVisible());
        for (int i = 0; i < 3; ++i) {
            BusyWindowScope exchange;
            QCOMPARE(form->busyDepth(), 2);
        }
        waitLikeAnExchange(30);
        QVERIFY(form->isVisible()); // still inside the outer caller
        QVERIFY(form->ani && form->ani->running());
    }
    QVERIFY(!form->isVisible());
    QCOMPARE(form->busyDepth(), 0);
    form->endBusy(); // an unmatched end changes nothing
    QCOMPARE(form->busyDepth(), 0);
    form->beginBusy();
    QVERIFY(form->isVisible());
    form->endBusy();
    QVERIFY(!form->isVisible());

    // Without a window (start-up has not made one) the scope does nothing.
    F_ProsesThread = nullptr;
    BusyWindowScope none;
}

// Within a handler the window an exchange showed stays up until the handler is over: one
// showing for its exchanges. A box the handler shows meanwhile takes its place for good, and
// the end of any handler, nested or not, takes it down.
void TestBusyWindow::holdKeepsItUpAcrossAHandler()
{
    ShowCounter counter;
    form->installEventFilter(&counter);

    {
        const BusyWindowHold handler;
        QVERIFY(!form->isVisible()); // a handler alone shows nothing
        for (int i = 0; i < 3; ++i) {
            const BusyWindowScope exchange;
            QVERIFY(form->isVisible());
        }
        QVERIFY(form->isVisible());
        QCOMPARE(counter.shows, 1);
        {
            const BusyWindowHold nested; // a flow's dialog, say, with no exchange of its own
        }
        QVERIFY(!form->isVisible());
        {
            const BusyWindowScope exchange;
        }
        QVERIFY(form->isVisible());
        QCOMPARE(counter.shows, 2);

        QDialog box;
        bool upUnderBox = true;
        QTimer::singleShot(0, &box, [&] {
            upUnderBox = form->isVisible();
            box.reject();
        });
        box.exec();
        QVERIFY(!upUnderBox);
        QVERIFY(!form->isVisible()); // nothing waits on a server any more
        {
            const BusyWindowScope exchange;
        }
        QVERIFY(form->isVisible());
    }
    QVERIFY(!form->isVisible());
    QCOMPARE(counter.shows, 3);

    // Without a hold each exchange shows and hides it.
    {
        const BusyWindowScope exchange;
    }
    QVERIFY(!form->isVisible());
}

void TestBusyWindow::hideStopsAndFreesAnimation()
{
    form->beginBusy();
    QPointer<TAnimationThread> ani = form->ani;
    QVERIFY(ani && ani->running());
    waitLikeAnExchange(60);
    const int frames = ani->frames;
    QVERIFY(frames > 0);
    form->endBusy();
    QVERIFY(!ani); // stopped and freed at once, not one interval later
    QVERIFY(!form->ani);
    waitLikeAnExchange(60);

    // Exchanges one after another outside any event loop leave no stopped animation behind.
    for (int i = 0; i < 20; ++i) {
        form->beginBusy();
        form->endBusy();
    }
    QVERIFY(form->Panel1->findChildren<TAnimationThread *>().isEmpty());
}

void TestBusyWindow::showAgainBeforeEndStaysVisible()
{
    form->beginBusy();
    form->endBusy();
    form->beginBusy(); // before the stopped animation's end has been processed
    waitLikeAnExchange(60);
    QVERIFY(form->isVisible());
    QVERIFY(form->ani && form->ani->running());
    form->endBusy();
    QVERIFY(!form->isVisible());
}

void TestBusyWindow::animatesInsideExchangeLoop()
{
    form->beginBusy();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const int paintsBefore = form->Panel1->paints;
    const int framesBefore = form->ani->frames;
    waitLikeAnExchange(300);
    QVERIFY2(form->ani->frames - framesBefore >= 5, "the bar did not move in the exchange loop");
    QVERIFY2(form->Panel1->paints - paintsBefore >= 5, "the panel was not repainted");
    form->endBusy();
}

void TestBusyWindow::captionPaintsAreSpaced_data()
{
    QTest::addColumn<QByteArray>("shortId"); // every other unit's customer
    QTest::newRow("the same width at every unit") << QByteArray("51234567890123456789");
    // A new width lays the window out and paints it whole.
    QTest::newRow("a new width at every unit") << QByteArray("5");
}

// A run changes the caption at every unit: it is shown, with its width, at most every 100 ms,
// and what the window shows in the end is the last one.
void TestBusyWindow::captionPaintsAreSpaced()
{
    QFETCH(QByteArray, shortId);
    const QByteArray id = "51234567890123456789";
    form->beginBusy();
    form->showRunPosition(100, 400, id);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    waitLikeAnExchange(150);
    const auto *top = form->findChild<QLabel *>("pnlTop");
    const QRect caption(top->mapTo(form.get(), QPoint()), top->size());
    PaintsOver paints(form.get(), caption);
    ResizeCounter resizes(form.get());
    QElapsedTimer clock;
    clock.start();
    for (int unit = 101; unit <= 300; ++unit) {
        form->showRunPosition(unit, 400, unit % 2 ? shortId : id);
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(paints.count <= 2 + elapsed / 100,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.count).arg(elapsed)));
    QVERIFY2(resizes.count <= 2 + elapsed / 100,
             qPrintable(QStringLiteral("%1 resizes in %2 ms").arg(resizes.count).arg(elapsed)));
    const int before = paints.count;
    QTRY_VERIFY(paints.count > before);
    const QString last = QStringLiteral("Proses 300 dari 400 : 51234567890123456789");
    QCOMPARE(form->caption(), last);
    QCOMPARE(top->text(), last);
    QCOMPARE(form->width(), top->fontMetrics().horizontalAdvance(last) + 16);
    const QImage shown = form->screen()->grabWindow(form->winId()).toImage();
    const QImage expected = panelsPainted(last, form->width());
    const qreal ratio = shown.devicePixelRatio();
    const QRect pixels(caption.topLeft() * ratio, caption.size() * ratio);
    QCOMPARE(shown.copy(pixels).convertToFormat(QImage::Format_RGB32),
             expected.copy(pixels).convertToFormat(QImage::Format_RGB32));
    form->endBusy();
}

// A box in the middle of a run must not sit under the busy window: the window steps aside while
// a modal window is up and comes back when it closes. An exchange from inside the box shows it
// for that exchange, as any exchange does.
void TestBusyWindow::stepsAsideForModalWindows()
{
    form->beginBusy();
    QWidget plain;
    plain.show();
    QVERIFY(form->isVisible()); // a window that is not modal is no box

    QDialog box;
    QDialog second;
    QList<bool> seen; // visible: with the box up, in its exchange, after it, with a second box
    QTimer::singleShot(0, &box, [&] {
        seen << form->isVisible();
        {
            const BusyWindowScope exchange;
            seen << form->isVisible();
        }
        seen << form->isVisible();
        QTimer::singleShot(0, &second, [&] {
            seen << form->isVisible();
            second.reject();
        });
        second.exec();
        seen << form->isVisible(); // the first box is still up
        box.reject();
    });
    box.exec();
    QCOMPARE(seen, (QList<bool>{false, true, false, false, false}));
    QVERIFY(form->isVisible());
    QCOMPARE(form->busyDepth(), 1);
    form->endBusy();
    QVERIFY(!form->isVisible());

    // A box that was up before the exchange began is the exchange's own: the window shows.
    box.setModal(true);
    box.show();
    form->beginBusy();
    QVERIFY(form->isVisible());
    form->endBusy();
    QVERIFY(!form->isVisible());
}

void TestBusyWindow::neverShowsOverABox_data()
{
    QTest::addColumn<bool>("messageBox"); // the program's box, else a standard question box
    QTest::addColumn<bool>("alreadyBusy");
    QTest::newRow("box, exchange begun under it") << true << false;
    QTest::newRow("box, in the middle of a run") << true << true;
    QTest::newRow("question box, exchange begun under it") << false << false;
    QTest::newRow("question box, in the middle of a run") << false << true;
}

// A timed request that begins while a box is up leaves the box in sight (it was covered for
// as long as the cashier left it open); the window comes once the box has gone.
void TestBusyWindow::neverShowsOverABox()
{
    QFETCH(bool, messageBox);
    QFETCH(bool, alreadyBusy);
    std::unique_ptr<QDialog> box;
    if (messageBox)
        box = std::make_unique<TF_EMessage>();
    else
        box = std::make_unique<QMessageBox>(QMessageBox::Question, "Konfirmasi", "Cetak ?");
    if (alreadyBusy)
        form->beginBusy();

    QList<bool> seen; // in an exchange under the box, after it, while one still waits
    QTimer::singleShot(0, box.get(), [&] {
        {
            const BusyWindowScope exchange;
            waitLikeAnExchange(30);
            seen << form->isVisible();
        }
        seen << form->isVisible();
        form->beginBusy();
        waitLikeAnExchange(30);
        seen << form->isVisible();
        box->done(QDialog::Accepted);
    });
    box->exec();
    QCOMPARE(seen, (QList<bool>{false, false, false}));
    QVERIFY(form->isVisible()); // the exchange still waits, and nothing covers it now
    form->endBusy();
    QCOMPARE(form->isVisible(), alreadyBusy);
    if (alreadyBusy)
        form->endBusy();
    QVERIFY(!form->isVisible());
}

QTEST_MAIN(TestBusyWindow)
#include "tst_busywindow.moc"
