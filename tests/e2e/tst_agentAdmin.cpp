// The agent's own administration walked through the built program on the demo world: the
// cashier registers the point for the mobile app (REGISTRASI > NIVA MOBILE), takes a deposit
// ticket for 25.000 (UTILITY > TIKET DEPOSIT), reads its total and expiry, and logs out.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

const QString Mobile = QStringLiteral("Tf_RegistrasiMobile/");
const QString Ticket = QStringLiteral("Tf_TiketDeposit/");

QByteArray field(const QJsonObject &Request, int N)
{
    return SimFixture::field(Request, N);
}

} // namespace

class TestWalkAgentAdmin : public QObject
{
    Q_OBJECT

private slots:
    void registrationAndTicket()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        // The ticket's total as the simulator's field 62 will give it: the amount and 123.
        const auto fixedTotal = [](QJsonObject &World) {
            QJsonArray points = World.value("payment_points").toArray();
            QJsonObject point = points.first().toObject();
            point.insert("deposit_ticket", QJsonObject{{"total", "25123"}});
            points[0] = point;
            World.insert("payment_points", points);
        };
        QVERIFY2(run.start({.change = fixedTotal}), qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{
                              "menu actRegisterMobile",
                              "wait " + Mobile + "lblDesa SUKAMAJU",
                              "type " + Mobile + "txtNoHP 081234567890",
                              "type " + Mobile + "txtNamaIBU SITI AMINA",
                              "type " + Mobile + "txtNoKTP 3273010101010001",
                              "click " + Mobile + "btnRegister",
                              "answer OK",
                              "menu actTiketDeposit",
                              "type " + Ticket + "txtSetoran 25000",
                              "click " + Ticket + "btnCek",
                              "wait " + Ticket + "Label4 -",
                              "write " + Ticket + "vkRupiahEdit1",
                              "write " + Ticket + "Label4",
                              "click F_MenuUtama/buKeluar",
                              "click F_Logout/buIstirahat",
                          }),
                 qPrintable(run.errorString()));
        const auto loggedOut = [&run] {
            for (const QJsonObject &request : run.requests()) {
                if (field(request, 70) == "612")
                    return true;
            }
            return false;
        };
        QVERIFY2(run.waitUntil(loggedOut, 30000, "the logout"), qPrintable(run.errorString()));

        QByteArrayList registrations;
        QByteArrayList tickets;
        for (const QJsonObject &request : run.requests()) {
            if (field(request, 70) == "614" && field(request, 48) != "001")
                registrations << field(request, 48);
            if (field(request, 70) == "619")
                tickets << field(request, 48);
        }
        QCOMPARE(registrations, QByteArrayList{"002081234567890   SITI AMINA" + QByteArray(40, ' ') +
                                               "3273010101010001    "});
        QCOMPARE(registrations[0].size(), 88);
        QCOMPARE(tickets, QByteArrayList{"001000000025000"});

        const QByteArrayList boxes = run.boxes();
        QVERIFY2(boxes.size() == 1 && boxes[0].startsWith("U02:I-TR") &&
                     boxes[0].endsWith("REGISTRASI BERHASIL"),
                 boxes.join('\n').constData());

        // The total read is the simulator's field 62, grouped.
        QCOMPARE(run.texts(Ticket + "vkRupiahEdit1"), QStringList{"25.123"});
        const QStringList expiry = run.texts(Ticket + "Label4");
        QCOMPARE(expiry.size(), 1);
        QCOMPARE(expiry[0].size(), 16); // "dd-MM-yyyy HH:mm"
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestWalkAgentAdmin)
#include "tst_agentAdmin.moc"
