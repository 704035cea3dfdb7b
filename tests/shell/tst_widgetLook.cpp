// What the shared widgets leave on the screen after a change is what a whole new paint of them
// gives, pixel for pixel: the repaints they skip or shorten leave nothing stale behind.

#include "shell/shellStyle.h"
#include "shell/widgetKit.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// The window's picture as it is on the screen (its backing store, offscreen).
QImage onScreen(QWidget &window)
{
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window painted whole, now, every frame drawn by the style itself.
QImage paintedWhole(QWidget &window)
{
    auto *style = dynamic_cast<ShellStyle *>(QApplication::style());
    if (style)
        style->setCopying(false);
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (style)
        style->setCopying(true);
    return image;
}

// Lets the window paint what is pending.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A panel that paints its own colour under the fields, as a header strip or a gradient does.
class Ground : public QWidget
{
public:
    using QWidget::QWidget;
    QColor colour = QColor(0xf0, 0xf0, 0xf0);

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }
};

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
    void initTestCase();
    void memoShowsEveryText_data();
    void memoShowsEveryText();
    void lineEditsShowWhatTheyPaint_data();
    void lineEditsShowWhatTheyPaint();
    void gaugesShowWhatTheyPaint_data();
    void gaugesShowWhatTheyPaint();
    void columnsFitTheirTexts_data();
    void columnsFitTheirTexts();

private:
    ShellStyle *style = nullptr;
};

void TestWidgetLook::initTestCase()
{
    // As the program runs.
    InstallShellStyle();
    style = dynamic_cast<ShellStyle *>(QApplication::style());
    QVERIFY(style);
}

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

void TestWidgetLook::lineEditsShowWhatTheyPaint_data()
{
    // Steps on three fields on a panel in a group box: "text N TEXT", "focus N",
    // "enable N 0|1", "readonly N 0|1", "base N COLOUR" and "window N COLOUR" (the field's own
    // palette: its inside, and its outline that the style takes from the window colour), "ground
    // COLOUR" (what the panel paints under them), "cover 0|1" (a label over part of the first
    // field's frame, which repaints that part alone when it goes), "resize W H" (the window, which
    // moves the fields), "move X" (the group box's left margin).
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("typed and cleared")
        << QStringList{"text 0 1", "text 0 12.345", "text 1 52500", "text 0 ", "text 0 12.345"};
    QTest::newRow("focus moves") << QStringList{"focus 0", "text 0 7", "focus 1",
                                                "focus 0", "text 1 9", "focus 1"};
    QTest::newRow("enabled and read-only")
        << QStringList{"enable 0 0", "text 0 5",     "enable 0 1", "readonly 1 1",
                       "text 1 3",   "readonly 1 0", "enable 2 0", "enable 2 1"};
    QTest::newRow("own colours") << QStringList{
        "base 0 #fff8c0", "text 0 4",         "base 0 #ffffff", "text 0 44",       "base 2 #c0ffc0",
        "text 2 1",       "window 1 #a0a0ff", "text 1 2",       "window 1 #efefef"};
    QTest::newRow("ground under them") << QStringList{"text 0 1", "ground #d0e0ff", "text 0 2",
                                                      "text 1 3", "ground #f0f0f0", "text 0 4"};
    QTest::newRow("partly covered") << QStringList{
        "text 0 1", "cover 1", "text 0 2", "cover 0", "ground #ffe0e0", "cover 1", "cover 0"};
    QTest::newRow("fields moved") << QStringList{"text 0 1", "resize 420 200", "text 0 2",
                                                 "move 30",  "text 1 4",       "resize 300 180",
                                                 "text 0 3", "move 0",         "text 0 1"};
}

void TestWidgetLook::lineEditsShowWhatTheyPaint()
{
    QFETCH(QStringList, steps);
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *box = new QGroupBox(QStringLiteral("Info Pembayaran"), &window);
    outer->addWidget(box);
    auto *ground = new Ground(box);
    (new QVBoxLayout(box))->addWidget(ground);
    auto *inner = new QVBoxLayout(ground);
    QList<QLineEdit *> fields{new QLineEdit(ground), new TvkRupiahEdit(ground),
                              new TvkRupiahEdit(ground)};
    for (QLineEdit *field : fields)
        inner->addWidget(field);
    auto *cover = new QLabel(QStringLiteral("x"), ground);
    cover->setAutoFillBackground(true);
    cover->hide();
    window.resize(300, 180);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    settle();
    const int copiedBefore = style->copied();
    for (const QString &step : steps) {
        const QStringList word = step.split(u' ');
        const int n = word.value(1).toInt();
        if (word[0] == "text") {
            fields[n]->setText(word.mid(2).join(u' '));
        } else if (word[0] == "focus") {
            fields[n]->setFocus();
        } else if (word[0] == "enable") {
            fields[n]->setEnabled(word[2] == "1");
        } else if (word[0] == "readonly") {
            fields[n]->setReadOnly(word[2] == "1");
        } else if (word[0] == "base" || word[0] == "window") {
            QPalette palette = fields[n]->palette();
            palette.setColor(word[0] == "base" ? QPalette::Base : QPalette::Window,
                             QColor(word[2]));
            fields[n]->setPalette(palette);
        } else if (word[0] == "ground") {
            ground->colour = QColor(word[1]);
            ground->update();
        } else if (word[0] == "cover") {
            const QRect field = fields[0]->geometry();
            cover->setGeometry(field.left() - 4, field.top() - 4, 30, 12);
            cover->setVisible(n == 1);
            cover->raise();
        } else if (word[0] == "resize") {
            window.resize(word[1].toInt(), word[2].toInt());
        } else if (word[0] == "move") {
            outer->setContentsMargins(n, 9, 9, 9);
        } else {
            QFAIL(qPrintable("no such step: " + step));
        }
        settle();
        QVERIFY2(onScreen(window) == paintedWhole(window), qPrintable("after " + step));
    }
    // The frames were copied, not only drawn.
    QVERIFY(style->copied() > copiedBefore);
}

void TestWidgetLook::gaugesShowWhatTheyPaint_data()
{
    // Steps on a gauge over a panel, as the splash's gauge lies on its picture: "value V",
    // "range MIN MAX", "ground COLOUR" (the panel under it), "width W" (the gauge's), "enable
    // 0|1", "base COLOUR" and "highlight COLOUR" (the gauge's own palette: its groove, its
    // bar) and "move X" (its left edge). Values
    // move the bar by more than Qt's step (9 of its 462 pixels), below which it skips the paint;
    // a busy bar moves with the clock, so a later paint differs from the shown one in any case.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("filled step by step")
        << QStringList{"value 13", "value 20", "value 68", "value 100", "value 0"};
    QTest::newRow("ground under it")
        << QStringList{"value 13", "ground #003366", "value 20", "ground #006699", "value 68"};
    QTest::newRow("narrow and wide")
        << QStringList{"width 60", "value 50", "width 95", "value 96", "width 700", "value 7"};
    QTest::newRow("own colours and state")
        << QStringList{"value 40", "base #fff8c0",      "value 60", "enable 0",    "value 80",
                       "enable 1", "highlight #c00000", "value 90", "base #ffffff"};
    QTest::newRow("moved") << QStringList{"value 10", "move 3", "value 30", "move 17", "value 90"};
    QTest::newRow("other range") << QStringList{"value 60", "range 0 200", "value 150",
                                                "range 50 60"};
}

void TestWidgetLook::gaugesShowWhatTheyPaint()
{
    QFETCH(QStringList, steps);
    QWidget window;
    auto *ground = new Ground(&window);
    ground->colour = QColor(0, 51, 102);
    ground->setGeometry(0, 0, 800, 60);
    auto *gauge = new QProgressBar(ground);
    gauge->setTextVisible(false);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setGeometry(16, 20, 462, 14);
    window.resize(800, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settle();
    QCOMPARE(onScreen(window), paintedWhole(window));
    const int copiedBefore = style->copied();
    for (const QString &step : steps) {
        const QStringList word = step.split(u' ');
        if (word[0] == "value") {
            gauge->setValue(word[1].toInt());
        } else if (word[0] == "range") {
            gauge->setRange(word[1].toInt(), word[2].toInt());
        } else if (word[0] == "ground") {
            ground->colour = QColor(word[1]);
            ground->update();
        } else if (word[0] == "width") {
            gauge->resize(word[1].toInt(), gauge->height());
        } else if (word[0] == "enable") {
            gauge->setEnabled(word[1] == "1");
        } else if (word[0] == "base" || word[0] == "highlight") {
            QPalette palette = gauge->palette();
            palette.setColor(word[0] == "base" ? QPalette::Base : QPalette::Highlight,
                             QColor(word[1]));
            gauge->setPalette(palette);
        } else if (word[0] == "move") {
            gauge->move(word[1].toInt(), gauge->y());
        } else {
            QFAIL(qPrintable("no such step: " + step));
        }
        settle();
        QVERIFY2(onScreen(window) == paintedWhole(window), qPrintable("after " + step));
    }
    // The groove was copied, not only drawn.
    QVERIFY(style->copied() > copiedBefore);
}

void TestWidgetLook::columnsFitTheirTexts_data()
{
    // Steps in order on one grid: a text fitted to a column of its own, or "font FAMILY SIZE"
    // for the grid. Texts that differ only in their digits come three or more times, as a
    // grid's ids, amounts and references do.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("ids, amounts and references")
        << QStringList{"550000000001", "550000000499", "559999999999", "100.001", "100.499",
                       "1.100.000", "LUNAS, REF 700000000001, STRUK BELUM TERCETAK",
                       "LUNAS, REF 700000000002, STRUK BELUM TERCETAK",
                       "LUNAS, REF 811111111111, STRUK BELUM TERCETAK", "1", "7", "10", "99",
                       "500"};
    QTest::newRow("digits beside kerning pairs")
        << QStringList{"T1", "T7", "T4", "7.", "1.", "4.", "A4", "4A", "1A", "Y1,", "Y7,", "V7V",
                       "V1V", "L'1", "L'7", "7'", "1'"};
    QTest::newRow("letters only, again and changed")
        << QStringList{"ANGGOTA", "ANGGOTA", "ANGGOTB", "AVATAR", "AVATAR", "VATAR", "", " "};
    QTest::newRow("another font for the same texts")
        << QStringList{"550000000001", "550000000002", "ANGGOTA", "font DejaVu Serif 14",
                       "550000000003", "ANGGOTA", "550000000004", "font Nimbus Sans Narrow 7",
                       "550000000005", "ANGGOTA", "550000000006"};
    QTest::newRow("beyond Latin-1 and control characters")
        << QStringList{QString::fromUtf8("ID \u0661\u0662\u0663"), QString::fromUtf8("ID \u0664\u0665\u0666"),
                       QString::fromUtf8("\uff11\uff12"), QString::fromUtf8("\uff17\uff18"),
                       QString::fromUtf8("1\u03017"), QString::fromUtf8("7\u03011"), "1\t7",
                       "7\t1", "12" + QString(QChar(0x9c)) + "34", QString::fromUtf8("\u00c512\u00e9")};
}

void TestWidgetLook::columnsFitTheirTexts()
{
    // Every column ends as wide as its text measured on its own in the grid's font, or as wide
    // as it was when that is wider: texts taken for others of their shape are measured right.
    QFETCH(QStringList, steps);
    QTableWidget grid(1, int(steps.size()));
    grid.horizontalHeader()->setMinimumSectionSize(0);
    grid.show();
    for (int c = 0; c < steps.size(); ++c) {
        const QString &step = steps[c];
        grid.setColumnWidth(c, 0);
        if (step.startsWith(QLatin1String("font "))) {
            const QStringList word = step.split(QLatin1Char(' '));
            grid.setFont(QFont(word.mid(1, word.size() - 2).join(QLatin1Char(' ')), word.last().toInt()));
            continue;
        }
        widgetkit::fitColumn(&grid, c, step);
        QVERIFY2(grid.columnWidth(c) == grid.fontMetrics().horizontalAdvance(step) + 16,
                 qPrintable(QStringLiteral("\"%1\": %2").arg(step).arg(grid.columnWidth(c))));
        // Fitted again, the column stays as it is.
        widgetkit::fitColumn(&grid, c, step);
        QCOMPARE(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(step) + 16);
    }
}

QTEST_MAIN(TestWidgetLook)
#include "tst_widgetLook.moc"
