// The agent's own administration walked through the built program on the demo world: the
// cashier registers the point for the mobile app (REGISTRASI > NIVA MOBILE), takes a deposit
// ticket for 25.000 (UTILITY > TIKET DEPOSIT), reads its total and expiry, and logs out; then
// REGISTRASI > EDIT PROFIL: another village sent as the location, and a new number confirmed
// with the server's code, whose new session the logout carries.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

// Drives the built client with a list of text steps and then judges the run by what it left
// behind: the requests the simulator received, the message boxes and the texts written out on the
// way. Each test has its own DemoRun and keeps one order: start, walk, wait for the logout
// request, and only then read the requests. The walk gives no value back by itself, so the checks
// compare whole fixed-width data fields, where one missing pad space fails the test. The constants
// are screen prefixes joined to a control's name in the steps.
const QString Mobile = QStringLiteral("Tf_RegistrasiMobile/");
const QString Ticket = QStringLiteral("Tf_TiketDeposit/");

// Shortens the call for the many comparisons below; N is the field's number in the message, such
// as 70 for the request's code or 48 for its data.
QByteArray field(const QJsonObject &Request, int N)
{
    return SimFixture::field(Request, N);
}

// The logout's "612" reached the simulator.
bool waitForLogout(testsupport::DemoRun &Run)
{
    // Asks for the request list afresh at each poll, since the logout may reach the simulator
    // after the last click has been taken. Without this wait the checks could read a list that
    // still lacks the "612".
    const auto loggedOut = [&Run] {
        for (const QJsonObject &request : Run.requests()) {
            if (field(request, 70) == "612")
                return true;
        }
        return false;
    };
    return Run.waitUntil(loggedOut, 30000, "the logout");
}

} // namespace

// Each private slot is run by Qt Test as a test of its own. DemoRun is a local there, so a failed
// check, which returns from the slot at once, still destroys the run.
class TestWalkAgentAdmin : public QObject
{
    Q_OBJECT

private slots:
    // Registers the point and takes a ticket in one session, then compares the data sent for both
    // with what was typed, and the ticket shown with the total set in the world.
    void registrationAndTicket()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        // The ticket's total as the simulator's field 62 will give it: the amount and 123.
        const auto fixedTotal = [](QJsonObject &World) {
            // Qt's JSON values are copied out, so changing the point alone would leave the world
            // as it was: the point has to go back into the array and the array back into the
            // world.
            QJsonArray points = World.value("payment_points").toArray();
            QJsonObject point = points.first().toObject();
            point.insert("deposit_ticket", QJsonObject{{"total", "25123"}});
            points[0] = point;
            World.insert("payment_points", points);
        };
        // The change to the world is handed over at the start, before the first step is walked.
        QVERIFY2(run.start({.change = fixedTotal}), qPrintable(run.errorString()));
        // The wait for the village name holds the typing back until the registration form shows
        // its data. The wait for "-" in Label4 does the same for the ticket: the dash is part of
        // the expiry date, so both texts are written out once the answer is on the screen.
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
        QVERIFY2(waitForLogout(run), qPrintable(run.errorString()));

        QByteArrayList registrations;
        QByteArrayList tickets;
        for (const QJsonObject &request : run.requests()) {
            // A "614" whose data is just "001" is not the registration itself and is left out, so
            // the list holds the requests that carry the form's data.
            if (field(request, 70) == "614" && field(request, 48) != "001")
                registrations << field(request, 48);
            if (field(request, 70) == "619")
                tickets << field(request, 48);
        }
        // The data is "002", the number padded to 15 characters, the name to 50 (10 typed and 40
        // spaces) and the identity number to 20. Comparing whole lists also proves that the
        // registration was sent once.
        QCOMPARE(registrations, QByteArrayList{"002081234567890   SITI AMINA" + QByteArray(40, ' ') +
                                               "3273010101010001    "});
        // 3 + 15 + 50 + 20 = 88; the trailing spaces count, so the last part must not be trimmed.
        QCOMPARE(registrations[0].size(), 88);
        // "001" and the amount in 12 digits: 25000 becomes 000000025000. It is the typed amount,
        // not the total of 25123 that comes back.
        QCOMPARE(tickets, QByteArrayList{"001000000025000"});

        const QByteArrayList boxes = run.boxes();
        // One box in the whole walk: the registration's. The ticket must open none, and the size
        // is tested first so that boxes[0] exists.
        QVERIFY2(boxes.size() == 1 && boxes[0].startsWith("U02:I-TR") &&
                     boxes[0].endsWith("REGISTRASI BERHASIL"),
                 boxes.join('\n').constData());

        // The total read is the simulator's field 62, grouped.
        QCOMPARE(run.texts(Ticket + "vkRupiahEdit1"), QStringList{"25.123"});
        // The date depends on when the test runs, so its length is compared and not its value.
        const QStringList expiry = run.texts(Ticket + "Label4");
        QCOMPARE(expiry.size(), 1);
        QCOMPARE(expiry[0].size(), 16); // "dd-MM-yyyy HH:mm"
        qInfo("walk took %lld ms", clock.elapsed());
    }

    // Changes the location and then the contact in one session, and follows the session value from
    // the confirmation request to the logout.
    void profileLocationAndContact()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QString Profile = QStringLiteral("Tf_EditProfile/");
        // The number typed is just the ending: 001 follows the stored 08123450 and makes
        // 08123450001. "answer Ya" accepts the change, "input" gives the code asked for next, and
        // the two "answer OK" steps close the results of the location and of the contact.
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{
                              "menu actEditProfil",
                              "wait " + Profile + "cbxDesa SUKAGALIH",
                              "choose " + Profile + "cbxDesa SUKAGALIH",
                              "click " + Profile + "btnLokasi",
                              "answer OK",
                              "type " + Profile + "txtNohp 001",
                              "click " + Profile + "btnKontak",
                              "answer Ya",
                              "input 123456",
                              "answer OK",
                              "click F_MenuUtama/buKeluar",
                              "click F_Logout/buIstirahat",
                          }),
                 qPrintable(run.errorString()));
        QVERIFY2(waitForLogout(run), qPrintable(run.errorString()));

        QByteArrayList asked;
        QByteArray location;
        QByteArray logoutSession;
        // One pass sorts the requests by code: every "620" in the order sent, the "611" that
        // starts with "002" as the location, and field 61 of the "612" as the logout's session.
        for (const QJsonObject &request : run.requests()) {
            const QByteArray code = field(request, 70);
            const QByteArray data48 = field(request, 48);
            if (code == "620") {
                asked << "620 " + data48;
            } else if (code == "611" && data48.startsWith("002")) {
                location = data48;
            } else if (code == "612") {
                logoutSession = field(request, 61);
            }
        }
        // The contact as it stood before the change: the number padded to 13 characters and the
        // mail address to 50 (18 and 32 spaces).
        const QByteArray stored = "08123450" + QByteArray(5, ' ') + "demo@loket.invalid" +
                                  QByteArray(32, ' ');
        // The order matters: "001" alone, "002" with the old contact and the new number, then
        // "003" with the code padded to 10 characters before the same data. The new number follows
        // "P" and is padded to 13.
        QCOMPARE(asked, (QByteArrayList{"620 001",
                                        "620 002" + stored + "P08123450001  ",
                                        "620 003123456    " + stored + "P08123450001  "}));
        // Four region codes of 10 characters each, from the widest area down to the village, then
        // the address without padding. The steps type no address, so it must come from the loaded
        // profile.
        QCOMPARE(location, QByteArray("002") + "12        " + "1273      " + "127301    " +
                               "73010002  " + "JL. SUKAMAJU NO. 12 RT 03 RW 05");
        // The logout carries the session the confirmation gave, not the one it went out with.
        QByteArray before;
        for (const QJsonObject &request : run.requests()) {
            if (field(request, 70) == "620" && field(request, 48).startsWith("003"))
                before = field(request, 61);
        }
        // Both must be filled in first: an empty value on one side would differ from the other and
        // let the next check pass without proof.
        QVERIFY(!before.isEmpty() && !logoutSession.isEmpty());
        QVERIFY2(logoutSession != before, logoutSession.constData());

        QByteArrayList boxes;
        // Only boxes marked F02: are counted, so a box with another mark does not shift the
        // indexes below.
        for (const QByteArray &box : run.boxes()) {
            if (box.startsWith("F02:"))
                boxes << box;
        }
        // Three boxes in the order of the steps: the location's result, the question before the
        // contact change and its result. A failure prints the boxes of the whole run.
        QVERIFY2(boxes.size() == 3, run.boxes().join('\n').constData());
        QVERIFY(boxes[0].endsWith("LOKASI PAYMENT POINT BERHASIL DI PERBAHARUI"));
        QVERIFY(boxes[1].startsWith("F02:C-TR"));
        // The question must show the complete new number, not the three digits typed.
        QVERIFY(boxes[1].contains("NO HP : 08123450001"));
        QVERIFY(boxes[2].endsWith("PERUBAHAN KONTAK BERHASIL"));
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

// The test itself needs no GUI application, as the windows belong to the client it drives.
QTEST_GUILESS_MAIN(TestWalkAgentAdmin)
#include "tst_agentAdmin.moc"
