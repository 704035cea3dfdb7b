// What the simulator refuses before it answers anything, and the reset between test cases: a
// world key no handler reads, two routes of the same weight for the same requests, and the world,
// its faults and the handlers' own state put back by the control command "reset".

#include "simDispatch.h"
#include "simFaults.h"
#include "simLedger.h"
#include "simWorld.h"

#include "testSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace
{

// A file that cannot be opened or parsed gives an empty object, not an error.
QJsonObject demoWorld()
{
    QFile file(testsupport::sourceDir() + "/sim/worlds/demo.json");
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// The demo world with one key set at a path of objects and list indexes ("bills", 0, "sheet").
QJsonValue withKey(const QJsonValue &at, const QVariantList &path, const QJsonValue &value)
{
    // The end of the path replaces whatever stood there, so a missing key is added and an existing
    // one overwritten.
    if (path.isEmpty())
        return value;
    const QVariantList rest = path.mid(1);
    // An int in the path means a list index and must lie inside the list, as replace() does not
    // extend it. For "bills", 2, "sheet" the calls go down through the object and the list, then
    // put changed copies back on the way up; the caller's world stays as it was.
    if (path.first().typeId() == QMetaType::Int) {
        QJsonArray list = at.toArray();
        const int i = path.first().toInt();
        list.replace(i, withKey(list.at(i), rest, value));
        return list;
    }
    QJsonObject object = at.toObject();
    const QString key = path.first().toString();
    object.insert(key, withKey(object.value(key), rest, value));
    return object;
}

// Members are initialised in the order they are declared, so the context has to come after the
// three it is built from. Through it the handlers change this desk's own world and faults, which
// lets a test look at both directly.
struct Desk {
    SimWorld world;
    SimPorts ports;
    SimFaults faults;
    SimContext context{world, ports, faults};
};

// The role comes last here, though it is first in SimRoute, so that most rows can leave it at
// Host.
SimRoute route(int entry, const QByteArray &mti, const QByteArray &code, const QByteArray &product,
               SimRole role = SimRole::Host)
{
    return SimRoute{role, entry, mti, code, product};
}

} // namespace

// The macro has to stand outside any namespace, hence its place after the unnamed one closes.
Q_DECLARE_METATYPE(SimRoute)

class TestSimWorldChecks : public QObject
{
    Q_OBJECT

private slots:
    void undeclaredWorldKeys_data()
    {
        QTest::addColumn<QVariantList>("path");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("the demo world as it is") << QVariantList() << QStringList();
        QTest::newRow("a misspelt world key") << QVariantList{"fualts"} << QStringList{"fualts"};
        QTest::newRow("a misspelt bill key")
            << QVariantList{"bills", 2, "sheet"} << QStringList{"bills[2].sheet"};
        QTest::newRow("a misspelt point key") << QVariantList{"payment_points", 0, "balanse"}
                                              << QStringList{"payment_points[0].balanse"};
        QTest::newRow("a misspelt cashier key")
            << QVariantList{"payment_points", 1, "cashiers", 0, "pasword"}
            << QStringList{"payment_points[1].cashiers[0].pasword"};
        // This key and the note below are undeclared too, but they are let through: the refused
        // list is empty and the world must load.
        QTest::newRow("a handler's own state") << QVariantList{"_ledger"} << QStringList();
        QTest::newRow("a note on a bill") << QVariantList{"bills", 0, "note"} << QStringList();
    }

    void undeclaredWorldKeys()
    {
        QFETCH(QVariantList, path);
        QFETCH(QStringList, refused);
        // An empty path needs its own case: withKey() would return the bare "x", and toObject()
        // would turn that into an empty world.
        const QJsonObject world =
            path.isEmpty() ? demoWorld() : withKey(demoWorld(), path, "x").toObject();
        QCOMPARE(simUndeclaredWorldKeys(world), refused);
        SimWorld loaded;
        QString error;
        // Loading must agree with the list of undeclared keys: one refused key is enough to refuse
        // the world, and the error has to name it by its full path, such as bills[2].sheet.
        QCOMPARE(loaded.loadJson(world, &error), refused.isEmpty());
        if (!refused.isEmpty())
            QVERIFY2(error.contains(refused.first()), qPrintable(error));
    }

    void routesOfTheSameWeight_data()
    {
        QTest::addColumn<SimRoute>("a");
        QTest::addColumn<SimRoute>("b");
        QTest::addColumn<bool>("clash");
        // Most rows set this route against one that differs in a single part. A difference in
        // entry, product, code or role is enough to avoid a clash.
        const SimRoute token = route(SimAnyEntry, {}, "380000", "100302");
        QTest::newRow("the same route twice") << token << token << true;
        QTest::newRow("one entry beats any entry")
            << token << route(1, {}, "380000", "100302") << false;
        QTest::newRow("a longer product beats a shorter")
            << token << route(SimAnyEntry, {}, "380000", "1003") << false;
        QTest::newRow("two products") << token << route(SimAnyEntry, {}, "380000", "100301")
                                      << false;
        QTest::newRow("two codes") << token << route(SimAnyEntry, {}, "180000", "100302") << false;
        QTest::newRow("two roles")
            << token << route(SimAnyEntry, {}, "380000", "100302", SimRole::Admin) << false;
        QTest::newRow("two entries") << route(1, {}, "380000", {}) << route(2, {}, "380000", {})
                                     << false;
        // The two routes name different parts of a message, yet one 0800 request with management
        // code 001 fits both and neither outweighs the other. The next two rows pair kinds that do
        // not meet in one request.
        QTest::newRow("an MTI and a management code")
            << route(SimAnyEntry, "0800", {}, {}) << route(SimAnyEntry, {}, "001", {}) << true;
        QTest::newRow("an MTI and a processing code")
            << route(SimAnyEntry, "0800", {}, {}) << route(SimAnyEntry, {}, "380000", {})
            << false;
        QTest::newRow("a payment MTI and a management code")
            << route(SimAnyEntry, "0200", {}, {}) << route(SimAnyEntry, {}, "001", {}) << false;
    }

    void routesOfTheSameWeight()
    {
        QFETCH(SimRoute, a);
        QFETCH(SimRoute, b);
        QFETCH(bool, clash);
        QCOMPARE(simRoutesClash(a, b), clash);
        // The answer must not depend on which route comes first.
        QCOMPARE(simRoutesClash(b, a), clash);
    }

    // The simulator's own handlers: none answers what another of the same weight answers.
    void noRegisteredRoutesClash() { QCOMPARE(simClashingRoutes(), QStringList()); }

    void resetPutsTheWorldBack()
    {
        Desk desk;
        QString error;
        QJsonObject world = demoWorld();
        world.insert("check_auth", false);
        // One fault belongs to the world itself, so the reset must bring the count back to one,
        // not to zero.
        world.insert("faults", QJsonArray{QJsonObject{{"entry", 1}, {"no_answer", true}}});
        QVERIFY2(desk.world.loadJson(world, &error), qPrintable(error));
        // The test hands the world's faults over itself, as loading the world into this desk is a
        // separate step.
        QVERIFY(desk.faults.replaceWith(desk.world.faults(), &error));

        // A booking, a changed bill, a second fault.
        SimRequest payment;
        payment.mti = "0200";
        payment.fields[3] = "180000";
        payment.fields[35] = "KASIR01";
        payment.fields[42] = "LKT00001";
        SimReply refusal;
        const std::optional<SimCaller> caller = simCaller(desk.context, payment, &refusal);
        QVERIFY(caller);
        // This is a copy, used again after the resets to look the bill up in the restored world.
        const SimBill bill = *simFindBill(desk.world, "100301", {"512345678901"});
        QVERIFY(simBook(desk.context, payment, *caller, bill, 155000, &refusal));
        QCOMPARE(simLedger(desk.world).size(), 1);
        // The amount becomes 1, so the 152500 found after the reset can only come from the stored
        // world.
        QVERIFY(runSimControl(desk.context, {{"cmd", "bill_amount"},
                                             {"product", "100301"},
                                             {"customer", "512345678901"},
                                             {"amount", 1}})
                    .value("ok")
                    .toBool());
        QVERIFY(runSimControl(desk.context, {{"cmd", "fault"}, {"fault", QJsonObject{{"entry", 2}}}})
                    .value("ok")
                    .toBool());
        QCOMPARE(desk.faults.count(), 2);

        // Without a world in the command, the reset goes back to the one last loaded.
        QVERIFY(runSimControl(desk.context, {{"cmd", "reset"}}).value("ok").toBool());
        QCOMPARE(simLedger(desk.world).size(), 0);
        QCOMPARE(simBillJson(desk.world, bill).value("amount").toInteger(), 152500);
        QCOMPARE(simBillJson(desk.world, bill).value("paid").toBool(), false);
        QCOMPARE(desk.faults.count(), 1);
        // The expected balance is read from the loaded JSON and follows changes to the demo file;
        // the 152500 above is fixed and has to be changed by hand.
        QCOMPARE(desk.world.paymentPoint("LKT00001")->balance,
                 qint64(world.value("payment_points")[0]["balance"].toDouble()));

        // Another world from then on; a world that does not load changes nothing.
        QJsonObject other = world;
        // Taking the faults out shows that a reset replaces the fault list with the new world's,
        // here none, and does not add to it.
        other.remove("faults");
        other.insert("endpoint_timeout", 7);
        QVERIFY(runSimControl(desk.context, {{"cmd", "reset"}, {"world", other}})
                    .value("ok")
                    .toBool());
        QCOMPARE(desk.world.endpointTimeoutSeconds(), 7);
        QCOMPARE(desk.faults.count(), 0);
        QJsonObject bad = other;
        // One misspelt key refuses the whole world, so the valid timeout of 7 must still be in
        // force afterwards.
        bad.insert("endpoint_timeuot", 9);
        const QJsonObject answer = runSimControl(desk.context, {{"cmd", "reset"}, {"world", bad}});
        QVERIFY(!answer.value("ok").toBool());
        QVERIFY2(answer.value("error").toString().contains("endpoint_timeuot"),
                 qPrintable(answer.value("error").toString()));
        QCOMPARE(desk.world.endpointTimeoutSeconds(), 7);
        // A plain reset now returns to the second world, not the first: an accepted world becomes
        // the new starting point, and the refused one did not.
        QVERIFY(runSimControl(desk.context, {{"cmd", "reset"}}).value("ok").toBool());
        QCOMPARE(desk.world.endpointTimeoutSeconds(), 7);
    }
};

QTEST_GUILESS_MAIN(TestSimWorldChecks)
#include "tst_simWorldChecks.moc"
