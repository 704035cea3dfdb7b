// The drop-downs of every form keep their choice under a mouse wheel that passes over them: only
// one the cashier has put the focus in takes it, and the wheel scrolls the form on. A drop-down
// of items that end in codes shows the codes in one column beside the names.

#include "shell/widgetKit.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace
{

// A page taller than its scroll area, a drop-down in its middle, as the booking form's
// passengers stand.
struct ScrolledForm
{
    QScrollArea area;
    QWidget *page = nullptr;
    QComboBox *title = nullptr;
    QComboBox *other = nullptr;

    ScrolledForm()
    {
        page = new QWidget;
        auto *rows = new QVBoxLayout(page);
        rows->addSpacing(400);
        title = new QComboBox(page);
        title->addItems({"MR", "MRS", "MISS"});
        rows->addWidget(title);
        other = new QComboBox(page);
        other->addItems({"A", "B"});
        rows->addWidget(other);
        rows->addSpacing(800);
        area.setWidget(page);
        area.resize(300, 300);
        area.show();
    }

    // A wheel step down over the drop-down, passed on from it as Qt passes it on.
    bool wheelOverTitle()
    {
        const QPointF at(title->width() / 2.0, title->height() / 2.0);
        QWheelEvent wheel(at, title->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        for (QWidget *w = title; w; w = w->parentWidget()) {
            wheel.accept();
            const bool taken = QApplication::sendEvent(w, &wheel);
            if (taken && wheel.isAccepted())
                return w == title;
            if (w == area.viewport())
                break;
        }
        return false;
    }
};

} // namespace

class TestWidgetKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { widgetkit::keepWheelOffUnfocusedLists(); }

    void itemCodesStandBesideTheNames_data()
    {
        QTest::addColumn<QStringList>("items");
        const QString water(20, u' ');
        const QString region(120, u' ');
        QTest::newRow("water products") << QStringList{"PDAM KOTA BANDUNG" + water + "400431",
                                                       "PDAM TIRTA" + water + "400111",
                                                       "AETRA JAKARTA" + water + "400021"};
        // Two items of one name stand apart by their codes.
        QTest::newRow("provinces") << QStringList{"JAMBI " + region + "15",
                                                  "PAPUA BARAT" + region + "89",
                                                  "PAPUA BARAT" + region + "92"};
    }

    // A drop-down whose items end in a code after blanks shows the codes in one column, not
    // wherever the blanks leave them; the items' texts stay whole.
    void itemCodesStandBesideTheNames()
    {
        QFETCH(QStringList, items);
        QComboBox list;
        list.addItems(items);
        widgetkit::showCodesInColumn(&list);
        list.resize(600, 24);
        list.show();
        list.showPopup();
        QAbstractItemView *view = list.view();
        QTRY_VERIFY(view->isVisible());
        const QImage shot = view->viewport()->grab().toImage();
        if (const QString path = qEnvironmentVariable("LOKET_SCREENSHOT"); !path.isEmpty())
            shot.save(path + QLatin1String("-") + QTest::currentDataTag() + ".png");

        const QFontMetrics metrics = view->fontMetrics();
        int widest = 0;
        QStringList codes;
        for (int i = 0; i < list.count(); ++i) {
            QCOMPARE(list.itemText(i), items[i]);
            const auto [name, code] = widgetkit::nameAndCode(items[i]);
            QVERIFY(items[i].startsWith(name) && items[i].trimmed().endsWith(code) &&
                    !code.isEmpty());
            widest = std::max(widest, metrics.horizontalAdvance(name));
            codes << code;
        }
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());

        // Where each row's code ends: the last ink of the row, one column for every row, and
        // the row no wider than its name and code (not the blanks between them).
        const qreal ratio = shot.devicePixelRatio();
        QList<int> inkEnd;
        for (int i = 0; i < list.count(); ++i) {
            const QRect row = view->visualRect(list.model()->index(i, 0));
            const QColor paper = shot.pixelColor(int((row.left() + 1) * ratio),
                                                 int(row.center().y() * ratio));
            int found = -1;
            for (int x = std::min(row.right(), view->viewport()->width() - 1);
                 x > row.left() + widest && found < 0; --x) {
                for (int y = row.top() + 1; y < row.bottom() && found < 0; ++y) {
                    const QColor c = shot.pixelColor(int(x * ratio), int(y * ratio));
                    if (qAbs(c.lightness() - paper.lightness()) > 80)
                        found = x - row.left();
                }
            }
            inkEnd << found;
            QVERIFY(list.itemDelegate()->sizeHint(QStyleOptionViewItem(), list.model()->index(i, 0))
                        .width() < metrics.horizontalAdvance(items[i]));
        }
        for (int x : inkEnd)
            QVERIFY2(x > widest && qAbs(x - inkEnd.first()) <= 2,
                     qPrintable(QStringLiteral("codes end at %1, names %2 wide")
                                    .arg(QString::number(x), QString::number(widest))));
        list.hidePopup();
    }

    void wheelPassesOverAListWithoutFocus_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("choiceAfter");
        QTest::newRow("no focus: the choice stays, the form scrolls") << false << 0;
        QTest::newRow("focus: the list steps on") << true << 1;
    }
    void wheelPassesOverAListWithoutFocus()
    {
        QFETCH(bool, focused);
        QFETCH(int, choiceAfter);
        ScrolledForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.area));
        form.area.activateWindow();
        if (focused)
            form.title->setFocus();
        else
            form.other->setFocus();
        QTRY_COMPARE(form.title->hasFocus(), focused);
        const int scrolledBefore = form.area.verticalScrollBar()->value();

        const bool takenByList = form.wheelOverTitle();

        QCOMPARE(form.title->currentIndex(), choiceAfter);
        QCOMPARE(form.title->currentText(), choiceAfter == 0 ? QStringLiteral("MR")
                                                              : QStringLiteral("MRS"));
        QCOMPARE(takenByList, focused);
        if (!focused)
            QVERIFY(form.area.verticalScrollBar()->value() > scrolledBefore);
    }

    // A real wheel gives a widget of wheel focus the focus before it arrives: no drop-down
    // keeps that policy.
    void wheelGivesNoListFocus()
    {
        ScrolledForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.area));
        for (QComboBox *list : {form.title, form.other})
            QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
    }
};

QTEST_MAIN(TestWidgetKit)
#include "tst_widgetKit.moc"
