// The drop-downs of every form keep their choice under a mouse wheel that passes over them: only
// one the cashier has put the focus in takes it, and the wheel scrolls the form on.

#include "shell/widgetKit.h"

#include <QApplication>
#include <QComboBox>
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
