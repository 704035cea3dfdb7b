// Every action a screen folder registers, as main() registers them: the action is one of the
// menu's, it opens a screen, and its factory builds that screen under the work area given.

#include "app/screens.h"

#include "host/u_DM.h"

#include "shell/formHost.h"
#include "shell/menuTable.h"

#include "cashierFixture.h"

#include <QTest>
#include <QWidget>

#include <memory>

using namespace menutable;

class TestRegisteredActions : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        RegisterAllScreens();
        QVERIFY(!registeredWorkForms().isEmpty());
    }

    // Screens that talk to the host on creation find the simulator.
    void init() { QVERIFY2(fx.start(), qPrintable(fx.errorString())); }

    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        fx.finish();
    }

    void actions_data()
    {
        QTest::addColumn<QByteArray>("action");
        for (const QByteArray &name : registeredWorkForms())
            QTest::newRow(name.constData()) << name;
    }

    void actions()
    {
        QFETCH(QByteArray, action);
        const MenuActionSpec *spec = actionSpec(action);
        QVERIFY2(spec, "not an action of the menu");
        QVERIFY2(spec->opens, "the action opens no screen");

        // As the main window opens it: the item's Tag, then the entry the action selects.
        for (const MenuItemSpec &item : menuItems()) {
            if (item.action && action == item.action) {
                MenuItemTag = item.tag;
                break;
            }
        }
        int entry = spec->entry;
        if (spec->entryRule == EntryRule::PrepaidByItemTag)
            entry = ServiceEntryForPrepaidTag(MenuItemTag);
        if (spec->entryRule != EntryRule::None && entry != ServiceEntry::None)
            fx.dm->SelectHost(ServiceEndpointOf(entry));

        auto workArea = std::make_unique<QWidget>();
        QWidget *screen = workFormFactory(action)(workArea.get());
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), QString::fromLatin1(spec->opens));
        QCOMPARE(screen->parentWidget(), workArea.get());
    }
};

QTEST_MAIN(TestRegisteredActions)
#include "tst_registeredActions.moc"
