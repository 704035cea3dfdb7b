// A new payment point's first steps walked through the built program on the demo world: a
// cashier who forgot the password asks for a new one from the login form; the settings form of
// the configuration mode shows the point, keeps a paper size chosen and checks for updates; the
// new point BARU0001 registers from "&Daftar", enrols its terminal and comes back, restarted,
// as the point the host named, whose login form offers no registration any more, and whose
// first cashier logs in and makes the point's first sale.

#include "demoRun.h"

#include "simFixture.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace
{

// Keeps the requests in the order the run recorded them, so a caller may use first() once it has
// checked the count. Both the role and field 70 must match; the walks ask for code 618 (password
// reset and registration) and 613 (enrolment).
QList<QJsonObject> admin(const testsupport::DemoRun &run, const QByteArray &code)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : run.requests()) {
        if (request.value("role").toString() == "admin" && SimFixture::field(request, 70) == code)
            found.append(request);
    }
    return found;
}

// Order matters here too: newPointRegisters compares the first and the last of these to see the
// point's name change across the restart.
QList<QJsonObject> configRequests(const testsupport::DemoRun &run)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : run.requests()) {
        if (request.value("role").toString() == "config")
            found.append(request);
    }
    return found;
}

// Reads the settings file in the run's own folder, so the tests check what was stored and not only
// what a form showed. A missing key gives an empty string, which fails the comparisons below
// instead of passing unnoticed.
QString setting(const testsupport::DemoRun &run, const QString &key)
{
    QSettings ini(run.path("config/loket/loket.ini"), QSettings::IniFormat);
    return ini.value(key).toString();
}

} // namespace

// Each slot starts its own DemoRun, so the walks do not lean on each other's order. All three use
// launch, followRestart and waitForSteps where the other walks call walk(), because the program
// restarts in the middle: one step list covers the first copy and the one that replaces it, and
// the results are read only after the last step is through.
class TestWalkRegistration : public QObject
{
    Q_OBJECT

private slots:
    void passwordReset()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(run.launch({"click F_LoginUSER/lblLupaPasswd",
                             "type F_LoginUSER/txtUserID kasir01",
                             "type F_LoginUSER/txtNoHp 081311112222",
                             "click F_LoginUSER/btndaftar",
                             "answer OK",
                             // The restarted copy.
                             "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));

        // Registration sends code 618 as well; the first three characters of field 48 tell them
        // apart, 002 here and 001 in newPointRegisters.
        const QList<QJsonObject> resets = admin(run, "618");
        QCOMPARE(resets.size(), 1);
        // Fixed-width text: 002, then the phone number and the user ID, each filled with spaces to
        // 20 characters, 43 in all. The trailing spaces are part of the comparison.
        QCOMPARE(SimFixture::field(resets.first(), 48),
                 QByteArray("002081311112222        kasir01             "));
        // contains() on the list wants one box whose whole text equals this, not a box that merely
        // includes it.
        QVERIFY2(run.boxes().contains("F01:I-TR:10 PASSWORD BARU TELAH DIKIRIM KE NO HP ANDA"),
                 run.boxes().join('\n').constData());
    }

    void settingsForm()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QString form = "Tf_konfigClient/";
        // The paper size is clicked, the form closed and opened again, and only then is the button
        // written out, so the text read below comes from the second opening and not from the click
        // itself.
        QVERIFY2(run.launch({"click F_LoginUSER/buSeting",
                             "menu acKonfig",
                             "write " + form + "PP",
                             "write " + form + "txtCAID",
                             "write " + form + "cpu1",
                             "click " + form + "rgKertas1",
                             "click " + form + "buTutup",
                             "menu acKonfig",
                             "write " + form + "rgKertas1",
                             "click " + form + "buCheckUpdates",
                             "click f_update/buUpdate",
                             "answer OK",
                             "click f_update/buClose",
                             "click F_MenuUtama/buKeluar",
                             // The copy that leaving the configuration mode started.
                             "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));

        // The whole list is compared, so this also proves that the field was written out exactly
        // once.
        QCOMPARE(run.texts(form + "PP"), QStringList{"LKT00001"});
        QCOMPARE(run.texts(form + "txtCAID"), QStringList{"MITRA01"});
        const QStringList cpu1 = run.texts(form + "cpu1");
        QCOMPARE(cpu1.size(), 1);
        // Only the shape is checked, eight upper-case hex digits from end to end, since no fixed
        // value is expected.
        QVERIFY2(QRegularExpression("^[0-9A-F]{8}$").match(cpu1.first()).hasMatch(),
                 qPrintable(cpu1.first()));
        // Chosen once, it stands when the form opens again.
        QCOMPARE(run.texts(form + "rgKertas1"), QStringList{"[x] KERTAS  A4 / 3"});
        QVERIFY(run.probeLines().contains("dialog Informasi Update Aplikasi tidak ada .. !"));
        QCOMPARE(setting(run, "Software/Microsoft/Windows/CurrentVersion/Explorer/SearchPlatform/paper"),
                 QString("1"));
        // The stored point and CAID must agree with what the form displayed above.
        QCOMPARE(setting(run, "Software/Microsoft/CTF/ppv2"), QString("LKT00001"));
        QCOMPARE(setting(run, "Software/Microsoft/Windows Script/caidv2"), QString("MITRA01"));
        // Going through the configuration mode and its restart must not enrol the terminal; 613 is
        // the code that newPointRegisters expects once.
        QCOMPARE(admin(run, "613").size(), 0);
    }

    void newPointRegisters()
    {
        testsupport::DemoRun run;
        // The starting name differs from the one the host assigns, HXL00001, so the checks below
        // can tell the old identity from the new one.
        QVERIFY2(run.start({.point = "BARU0001"}), qPrintable(run.errorString()));
        // btndaftar is clicked twice: before the fields are filled in, and again to send them. The
        // cashier's login is typed as fixed text because the list is complete before the host
        // answers; it must stay equal to the login in the registration box checked below.
        QVERIFY2(run.launch({"click F_LoginUSER/btndaftar",
                             "type F_LoginUSER/txtNama toko baru sejahtera",
                             "type F_LoginUSER/txtNoHp 081299990000",
                             "type F_LoginUSER/txtEmail baru@toko.id",
                             "click F_LoginUSER/btndaftar",
                             "answer OK",
                             // The restarted copy, now the point HXL00001, whose first cashier
                             // the registration's box named, and its first sale.
                             "enabled F_LoginUSER/buOK",
                             "hidden F_LoginUSER/btndaftar",
                             "type F_LoginUSER/txtUserID KASIR01",
                             "type F_LoginUSER/txtPasswordID 990000",
                             "click F_LoginUSER/buOK",
                             "enabled F_MenuUtama/buKeluar",
                             "menu actPLNPrepaidVX 1",
                             "type TF_plnprepaidvx/txtNoMeterSmart 14012345678",
                             "key TF_plnprepaidvx/txtNoMeterSmart Enter",
                             "wait TF_plnprepaidvx/txtResponseSmart TOKEN UNSOLD",
                             "choose TF_plnprepaidvx/cmbNominalVoucher 20.000",
                             "type TF_plnprepaidvx/txtBayarPrepaid 25000",
                             "click TF_plnprepaidvx/buBayarSmart",
                             "answer Ya",
                             "answer Ya",
                             "answer OK"}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));

        const QList<QJsonObject> registrations = admin(run, "618");
        QCOMPARE(registrations.size(), 1);
        // 001, then the name filled to 30 characters and the phone number to 20, with the
        // remaining fields padded in the same way. A changed width shifts everything after it and
        // fails here.
        QCOMPARE(SimFixture::field(registrations.first(), 48),
                 QByteArray("001toko baru sejahtera           081299990000        "
                            "baru@toko.id                            atg7002   ATG7002   "));
        const QList<QJsonObject> enrolments = admin(run, "613");
        QCOMPARE(enrolments.size(), 1);
        const QByteArray enrolment = SimFixture::field(enrolments.first(), 48);
        // 3 + 32 characters: the prefix 001 and 32 hex digits.
        QCOMPARE(enrolment.size(), 35);
        QVERIFY2(QRegularExpression("^001[0-9A-F]{32}$").match(QString(enrolment)).hasMatch(),
                 enrolment.constData());
        // The enrolment already goes out under the name the host gave, not BARU0001. The field is
        // trimmed because it may carry padding.
        QCOMPARE(SimFixture::field(enrolments.first(), 42).trimmed(), QByteArray("HXL00001"));
        // mid(3) drops the 001, leaving the 32 digits the host should have stored. Comparing the
        // whole object also proves that no other point and no second value was enrolled.
        QCOMPARE(run.control({{"cmd", "enrolments"}}).value("enrolments").toObject(),
                 (QJsonObject{{"HXL00001", QJsonArray{QString(enrolment.mid(3))}}}));
        QVERIFY2(run.boxes().contains("F01:I-TR:10 REGISTRASI BERHASIL, ID PP HXL00001, KODE "
                                      "PETUGAS KASIR01, PASSWORD 990000"),
                 run.boxes().join('\n').constData());
        // The first sale: booked once, by the new point's first cashier, and printed.
        const QJsonArray ledger = run.ledger();
        // One entry means the sale was not booked twice. The amount, 22500, lies above the chosen
        // nominal of 20.000 and below the 25000 typed as cash, so neither of those figures was
        // booked by mistake.
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(ledger[0].toObject().value("point").toString(), QString("HXL00001"));
        QCOMPARE(ledger[0].toObject().value("cashier").toString(), QString("KASIR01"));
        QCOMPARE(ledger[0].toObject().value("amount").toInteger(), 22500);
        QCOMPARE(run.printedJobs().size(), 1);

        // The restarted copy asked for its connection profile as the new point.
        const QList<QJsonObject> profiles = configRequests(run);
        // Guards first() and last() and makes sure they are two different requests. The exact
        // number is left open.
        QVERIFY(profiles.size() >= 2);
        QCOMPARE(SimFixture::field(profiles.first(), 42).trimmed(), QByteArray("BARU0001"));
        QCOMPARE(SimFixture::field(profiles.last(), 42).trimmed(), QByteArray("HXL00001"));
        // The new name must be in the settings file too, not just in the requests.
        QCOMPARE(setting(run, "Software/Microsoft/CTF/ppv2"), QString("HXL00001"));
    }
};

// An application object without a GUI is enough, because the windows belong to the program being
// walked, not to the test.
QTEST_GUILESS_MAIN(TestWalkRegistration)
#include "tst_registration.moc"
