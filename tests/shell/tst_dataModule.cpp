// Without the data module a caller stops the program with a message naming itself. It never
// goes on as if an exchange had failed: a one-unit run once journaled a payment that never left
// as unknown that way and told the cashier to hold back the money.

#include "shell/dmPorts.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "testHome.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/resource.h>
#include <map>

namespace
{

constexpr char ChildVariable[] = "LOKET_CALL_WITHOUT_DATA_MODULE";

// What the child calls, by name, with no data module made.
const std::map<QByteArray, std::function<void()>> &calls()
{
    static const std::map<QByteArray, std::function<void()>> all{
        {"payment",
         [] {
             PaymentFields fields;
             fields.amount = "100000";
             dmPorts().sendPayment("0210", fields);
         }},
        {"inquiry", [] { dmPorts().sendInquiry("0512345678901", "100301", {}, {}); }},
        {"entry", [] { dmPorts().selectEntry(ServiceEntry::ElectricityPrepaid); }},
        {"balance", [] { dmPorts().refreshBalance(); }},
        {"labour list", [] { labour::dmLabourLink().reportFile("LIST010.txt"); }},
    };
    return all;
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    void missingDataModuleStops_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QByteArray>("caller"); // named in the message, with its file
        QTest::newRow("payment") << QByteArray("payment") << QByteArray("sendPayment at ");
        QTest::newRow("inquiry") << QByteArray("inquiry") << QByteArray("sendInquiry at ");
        QTest::newRow("entry") << QByteArray("entry") << QByteArray("selectEntry at ");
        QTest::newRow("balance") << QByteArray("balance") << QByteArray("refreshBalance at ");
        QTest::newRow("labour list") << QByteArray("labour list") << QByteArray("reportFile at ");
    }

    void missingDataModuleStops()
    {
        QFETCH(QByteArray, call);
        QFETCH(QByteArray, caller);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(call));
        env.insert(QStringLiteral("LOKET_CHILD_HOME"), home.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        const QByteArray said = child.readAllStandardError();
        // Stopped, not ended as if the call had done its work.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(said.contains("No data module: "), said.constData());
        QVERIFY2(said.contains(caller), said.constData());
        QVERIFY2(said.contains("src/shell/dmPorts.cpp:"), said.constData());
    }
};

int main(int argc, char *argv[])
{
    const QByteArray call = qgetenv(ChildVariable);
    if (!call.isEmpty()) {
        // The stop leaves no core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const QTemporaryDir home(qEnvironmentVariable("LOKET_CHILD_HOME") + "/child-XXXXXX");
        testsupport::usePrivateHome(home);
        QApplication app(argc, argv);
        calls().at(call)();
        return 0; // went on without a data module
    }
    QApplication app(argc, argv);
    TestDataModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dataModule.moc"
