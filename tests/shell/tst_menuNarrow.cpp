// The main window on a desktop exactly 800 pixels wide (the offscreen default): screens marked
// to fill the work area keep their own size there.

#include "shell/formHost.h"
#include "shell/menuBar.h"
#include "shell/u_MenuUtama.h"
#include "shell/workForm.h"

#include "common/uSharedState.h"
#include "host/u_DM.h"

#include "scriptedDialogs.h"
#include "testHome.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestMenuNarrow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    TDM dm; // the main window listens to its balance

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home, "exe"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), 800);
        ResetSharedState();
    }

    void fitScreensKeepTheirSize()
    {
        RegisterWorkForm("actPDAM", [](QWidget *parent) {
            auto *form = new TWorkForm(parent, QStringLiteral("PEMBAYARAN PDAM"));
            form->resize(560, 300);
            return form;
        });
        TF_MenuUtama window;
        window.show();
        QCoreApplication::processEvents();
        window.mnMultibil->item(2)->click(); // PDAM, marked to fill
        QWidget *form = window.form("Tf_pdam");
        QVERIFY(form);
        QCOMPARE(TWorkArea::align(form), TWorkArea::Align::None);
        QCOMPARE(form->size(), QSize(560, 300));
        QCOMPARE(form->pos(), QPoint((window.ptengah->width() - 560) / 2, 2));
        clearMenuRegistrations();
    }
};

QTEST_MAIN(TestMenuNarrow)
#include "tst_menuNarrow.moc"
