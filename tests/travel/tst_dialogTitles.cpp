// The travel flows' modal forms are as wide as their titles: a window manager's title bar
// does not cut ".:: PROSES PEMESANAN TIKET KERETA API ::." in its middle.

#include "travel/travelDialog.h"
#include "travel/u_keretaApi_booking.h"

#include "common/standardDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace
{

// A form with little in it and a long title.
class SmallForm : public TTravelDialog
{
public:
    SmallForm()
    {
        setWindowTitle(QStringLiteral(".:: TIKET KERETA API - PROSES PEMBAYARAN ASURANSI ::."));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("OK"), this));
        setFixedSize(200, 80);
    }
};

} // namespace

class TestDialogTitles : public QObject
{
    Q_OBJECT
private slots:
    void titleShowsWhole_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("booking of the first train flow") << 0;
        QTest::newRow("a fixed-size form") << 1;
    }

    void titleShowsWhole()
    {
        QFETCH(int, form);
        std::unique_ptr<QDialog> dialog;
        if (form == 0)
            dialog = std::make_unique<Tf_kai_book>();
        else
            dialog = std::make_unique<SmallForm>();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const int needed = titleBarWidth(dialog->windowTitle());
        QVERIFY2(dialog->width() >= needed,
                 qPrintable(QStringLiteral("%1 wide, its title needs %2")
                                .arg(dialog->width())
                                .arg(needed)));
        // What it needs: its text and the buttons beside it, no more than the screen.
        QVERIFY(needed > QFontMetrics(QApplication::font())
                             .horizontalAdvance(dialog->windowTitle()));
        QVERIFY(needed <= dialog->screen()->availableGeometry().width());
    }
};

QTEST_MAIN(TestDialogTitles)
#include "tst_dialogTitles.moc"
