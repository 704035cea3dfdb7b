// A new payment point's first steps on the login form, against the simulator: the registration
// layout and its Enter chain, the registration "618" with the enrolments "613" that follow it,
// what is stored and when the program restarts, the refusals and failures that leave the form
// as it was, and the password reset. Message boxes are scripted; the restart is recorded.

#include "shell/u_LoginUSER.h"

#include "common/uSharedState.h"
#include "common/uTerminalIdentity.h"
#include "host/u_DM.h"
#include "platform/registry.h"
#include "platform/uSystem.h"
#include "scriptedDialogs.h"
#include "shell/registrySettings.h"
#include "simFixture.h"
#include "testHome.h"
#include "testSupport.h"
#include "testLogs.h"

#include <QClipboard>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{

// Expected code of the login form's own boxes. The exchange's boxes have the code below, which
// lets shownTexts() tell the two kinds apart.
const QByteArray Code = "F01:I-TR";
const QByteArray ExchangeBoxCode = "U03:W-TR";
// The form's text when a refusal brings none of its own, and when a "00" brings an id that cannot
// be used.
const QByteArray Failed = "PROSES REGISTRASI GAGAL,SILAHKAN COBA KEMBALI.";
constexpr char Phone[] = "081311112222";

// Thrown by the exit hook in place of ending the process and caught in pressDaftar. The unwinding
// skips the rest of the click handler, as a real exit would.
struct RestartExited {
};

// The world init() gives the simulator before each test. BARU0001 has no cashier and serves the
// registration; LKT00001 has one, with a known phone, and serves the reset. It is built anew on
// each call, so a test may insert keys without touching the others.
QJsonObject baseWorld()
{
    return QJsonObject{
        {"name", "registration"},
        {"endpoint_timeout", 5},
        {"payment_points",
         QJsonArray{QJsonObject{{"id", "BARU0001"},
                                {"partner_code", "HXL"},
                                {"balance", 0},
                                {"cashiers", QJsonArray()}},
                    QJsonObject{{"id", "LKT00001"},
                                {"partner_code", "MITRA01"},
                                {"balance", 1000},
                                {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"},
                                                                    {"password", "kasir123"},
                                                                    {"phone", Phone}}}}}}},
        {"faults", QJsonArray()}};
}

// Adds the role and the code to a copy of the given effect: faultOn("613", {{"no_answer", true}})
// gives no_answer true, role "admin" and code "613".
QJsonObject faultOn(const char *code, const QJsonObject &what)
{
    QJsonObject fault = what;
    fault.insert("role", "admin");
    fault.insert("code", code);
    return fault;
}

} // namespace

// A typical test opens the form for a payment point, changes its layout with a first press of
// btndaftar or a click on lblLupaPasswd, fills in the fields, queues the box answers and presses
// btndaftar to send. It then compares what the simulator received, what was shown, what was stored
// and how often the program restarted.
class TestRegistrationForm : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // One simulator serves all tests. A test notes requests().size() as a mark and looks only at
    // what came after it, so earlier requests do not count.
    SimFixture sim;
    TDM *dm = nullptr;
    std::unique_ptr<TF_LoginUSER> form;
    int restarts = 0;

    // The two globals are set before the form is made because its layout depends on them: with
    // BARU0001 and HXL btndaftar shows, with LKT00001 and MITRA01 it is hidden.
    TF_LoginUSER &openForm(const QByteArray &point = "BARU0001", const QByteArray &partner = "HXL")
    {
        PaymentPointId = point;
        PartnerCode = partner;
        form = std::make_unique<TF_LoginUSER>();
        form->show();
        // QVERIFY returns without a value when it fails, which a function that returns a reference
        // cannot do, hence the lambda. A failure is recorded but openForm goes on. The wait
        // matters because the focus checks need an active window.
        [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
        return *form;
    }

    // Clicks btndaftar; true when the program restarted from it.
    bool pressDaftar()
    {
        // The restart leaves the handler as an exception, so it is caught around the click. False
        // means that the handler came back: the layout changed, or the request was refused or
        // failed.
        try {
            QTest::mouseClick(form->btndaftar, Qt::LeftButton);
        } catch (const RestartExited &) {
            return true;
        }
        return false;
    }

    // keyClicks adds to what a field holds, so the fields must be empty beforehand. Without an
    // email nothing is typed there, and txtIDMitra keeps its preset value.
    void typeRegistration(const QString &name, const QString &phone, const QString &email = {})
    {
        QTest::keyClicks(form->txtNama, name);
        QTest::keyClicks(form->txtNoHp, phone);
        QTest::keyClicks(form->txtEmail, email);
    }

    QList<QJsonObject> admin(const QByteArray &code, int since) const
    {
        return sim.management(code, since);
    }

    static QString focused()
    {
        // No widget may have the focus; the empty name then fails the comparison instead of a null
        // pointer being used.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    QByteArrayList activity() const { return testsupport::activityLines(home.filePath("program")); }

    // The form's own boxes: the exchange tells of a lost connection itself ("U03:W-TR").
    QByteArrayList shownTexts() const
    {
        QByteArrayList texts;
        for (const ShownMessage &m : MessageScript::shown()) {
            if (m.code != ExchangeBoxCode)
                texts.append(m.text);
        }
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home, "program"));
        QVERIFY2(sim.startWithWorld(baseWorld()), qPrintable(sim.errorString()));
        dm = new TDM(this);
        SetRestartLauncher([this](const QString &, const QStringList &) {
            ++restarts;
            return true;
        });
        // The hook has to throw: if it returned, the code that asked for the exit would run on.
        SetRestartExit([](int) { throw RestartExited{}; });
    }

    void cleanupTestCase()
    {
        // The launcher holds this object's address, so it is taken out before the object goes
        // away.
        SetRestartLauncher({});
        SetRestartExit({});
    }

    void init()
    {
        ResetSharedState();
        QVERIFY2(sim.reset(baseWorld()), qPrintable(sim.errorString()));
        AdminEndpoint = sim.endpoint(0, 2);
        ReportEndpoint = AdminEndpoint;
        MessageScript::clear();
        // activity() reads the log kept under this home; old lines would let a test find a message
        // it did not cause.
        QDir(home.filePath("program/logging")).removeRecursively();
        // Repeated from cleanup, which leaves early when its first check fails; the write in the
        // next line needs it off.
        setRegistryWritesFail(false);
        writeRegistryString(RegistryPath::PaymentPointId, "BARU0001");
        restarts = 0;
    }

    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        setRegistryWritesFail(false);
        form.reset();
    }

    void daftarShowsTheRegistrationLayout()
    {
        TF_LoginUSER &f = openForm();
        QVERIFY(!f.btndaftar->isHidden());
        QCOMPARE(f.btndaftar->text(), QString("&Daftar"));
        const int before = sim.requests().size();
        // The first press only changes the layout; the request count taken before it is compared
        // further down to show that nothing was sent.
        QVERIFY(!pressDaftar());

        QCOMPARE(f.btndaftar->text(), QString("Simpan"));
        QCOMPARE(f.btndaftar->x(), 203);
        for (QWidget *w : {(QWidget *)f.lblPetugas, (QWidget *)f.lblPassword,
                           (QWidget *)f.txtUserID, (QWidget *)f.txtPasswordID,
                           (QWidget *)f.buSeting, (QWidget *)f.buOK})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        const QList<QPair<QWidget *, QPoint>> placed{
            {f.Label9, {38, 105}},  {f.Label10, {38, 135}},  {f.Label11, {38, 165}},
            {f.Label12, {38, 195}}, {f.txtNama, {150, 100}}, {f.txtNoHp, {150, 130}},
            {f.txtEmail, {150, 160}}, {f.txtIDMitra, {150, 190}}};
        for (const auto &[w, at] : placed) {
            QCOMPARE(w->pos(), at);
            QVERIFY(f.rect().contains(w->geometry()));
        }
        // Every control that shows keeps a gap of more than two pixels to every other and
        // stays inside the form.
        QList<QWidget *> shown;
        // Direct children only: geometry is relative to the parent, so the rectangles of siblings
        // can be compared and those of deeper widgets cannot.
        for (QWidget *w : f.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isHidden() && !w->geometry().isEmpty())
                shown << w;
        }
        // Shows that the list is filled as meant; an empty one would pass the loops below
        // unchecked.
        QVERIFY(shown.contains(f.buKeluar));
        for (QWidget *a : shown) {
            QVERIFY2(f.rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget *b : shown) {
                if (a != b)
                    QVERIFY2(!a->geometry().adjusted(-2, -2, 2, 2).intersects(b->geometry()),
                             qPrintable(a->objectName() + " / " + b->objectName()));
            }
        }
        QCOMPARE(f.Label11->text(), QString("E-mail*"));
        QCOMPARE(f.txtIDMitra->text(), QString("atg7002"));
        QTRY_COMPARE(QApplication::focusWidget(), f.txtNama);
        QCOMPARE(sim.requests().size(), before);

        // Enter leads through the four fields to the button.
        for (const auto &[from, to] :
             {std::pair<QWidget *, QWidget *>{f.txtNama, f.txtNoHp}, {f.txtNoHp, f.txtEmail},
              {f.txtEmail, f.txtIDMitra}, {f.txtIDMitra, f.btndaftar}}) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), to);
        }

        // The fixed-width layout takes no control character and nothing beyond Latin-1.
        MessageScript::queue(MessageButton::OK);
        MessageScript::queue(MessageButton::OK);
        QTest::keyClicks(f.txtNama, "toko ");
        // The euro sign lies outside Latin-1 and the tab is a control character. A paste is
        // refused whole: not even the "harga " before the euro sign arrives, and each refusal
        // shows one box.
        for (const QString &pasted : {QString::fromUtf8("harga \u20ac"), QString("a\tb")}) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(f.txtNama, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(f.txtNama->text(), QString("toko "));
        // The count is awaited, so a box that opens after the paste is still seen.
        QTRY_COMPARE(MessageScript::shown().size(), 2);
    }

    void registrationStoresEnrolsAndRestarts()
    {
        TF_LoginUSER &f = openForm();
        pressDaftar();
        typeRegistration("Toko Sumber Rejeki", "0813-5555-0101", "pemilik@toko.id");
        // The field comes filled with "atg7002", and typed text would be added to it.
        f.txtIDMitra->clear();
        QTest::keyClicks(f.txtIDMitra, "mtr0042");
        const int mark = sim.requests().size();
        MessageScript::queue(MessageButton::OK);
        QVERIFY(pressDaftar());

        const QList<QJsonObject> registrations = admin("618", mark);
        QCOMPARE(registrations.size(), 1);
        // The layout is 3 + 30 + 20 + 40 + 10 + 10 = 113 characters: "001", the name, the phone,
        // the email, the text of txtIDMitra, and a last part that stays "ATG7002" although
        // txtIDMitra was retyped. The name is typed in mixed case and sent in lower case; each
        // value is filled with blanks on the right.
        const QByteArray golden = "001"
                                  "toko sumber rejeki            "
                                  "0813-5555-0101      "
                                  "pemilik@toko.id                         "
                                  "mtr0042   "
                                  "ATG7002   ";
        QCOMPARE(golden.size(), 113);
        QCOMPARE(SimFixture::field(registrations.first(), 48), golden);
        QCOMPARE(SimFixture::field(registrations.first(), 42).trimmed(), QByteArray("BARU0001"));

        // The simulator gives the partner's next id, padded as a host sends it.
        const QByteArray identity = TerminalIdentity("HXLHXL00001");
        const QList<QJsonObject> enrolments = admin("613", mark);
        QCOMPARE(enrolments.size(), 1);
        QCOMPARE(SimFixture::field(enrolments.first(), 48), "001" + identity);
        QCOMPARE(SimFixture::field(enrolments.first(), 48).size(), 35);
        QCOMPARE(TerminalIdentityCode, identity);
        QCOMPARE(PaymentPointId.trimmed(), QByteArray("HXL00001"));
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("HXL00001"));
        // The simulator names the point's first cashier: the last six digits of the phone.
        QCOMPARE(shownTexts(), QByteArrayList{"REGISTRASI BERHASIL, ID PP HXL00001, KODE PETUGAS "
                                              "KASIR01, PASSWORD 550101"});
        QCOMPARE(MessageScript::last().code, Code);
        QCOMPARE(MessageScript::last().number, 100);
        QCOMPARE(restarts, 1);
        QCOMPARE(sim.control({{"cmd", "enrolments"}}).value("enrolments").toObject(),
                 (QJsonObject{{"HXL00001", QJsonArray{QString(identity)}}}));
    }

    void paddedLowerCaseIdIsStoredTrimmed()
    {
        QJsonObject world = baseWorld();
        // The blanks and the small letters are treated differently in each place: the registry
        // gets the id trimmed but in lower case, the identity is made from it trimmed and in upper
        // case, and PaymentPointId keeps the blanks.
        world.insert("registration", QJsonObject{{"id", " lkt00777 "}});
        QVERIFY(sim.reset(world));
        openForm();
        pressDaftar();
        typeRegistration("ani", "081234567");
        MessageScript::queue(MessageButton::OK);
        QVERIFY(pressDaftar());
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("lkt00777"));
        QCOMPARE(TerminalIdentityCode, TerminalIdentity("HXLLKT00777"));
        // Until the restart the point is the id as it came (the wire gives 15 characters).
        QCOMPARE(PaymentPointId, QByteArray(" lkt00777      "));
        QCOMPARE(restarts, 1);
    }

    void localChecksSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("name of 2") << "ab" << "081234567" << QByteArray("NAMA MINIMAL 3 KARAKTER")
                                   << "txtNama";
        // Six characters are typed but two count: the length is taken without the blanks around
        // the name.
        QTest::newRow("name of 2 within blanks")
            << "  ab  " << "081234567" << QByteArray("NAMA MINIMAL 3 KARAKTER") << "txtNama";
        QTest::newRow("phone of 8") << "ani" << "08123456" << QByteArray("NO HP MINIMAL 9 KARAKTER")
                                    << "txtNoHp";
    }

    void localChecksSendNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QByteArray, text);
        QFETCH(QString, focus);
        TF_LoginUSER &f = openForm();
        pressDaftar();
        typeRegistration(name, phone);
        const int mark = sim.requests().size();
        MessageScript::queue(MessageButton::OK);
        QVERIFY(!pressDaftar());
        QCOMPARE(shownTexts(), QByteArrayList{text});
        // The check comes before any traffic, so the count must not move, and the focus lands on
        // the field to correct.
        QCOMPARE(sim.requests().size(), mark);
        QCOMPARE(focused(), focus);
        QCOMPARE(f.btndaftar->text(), QString("Simpan"));
    }

    void failedRegistrationChangesNothing_data()
    {
        // Two ways to make the registration fail: this column changes what the simulator's world
        // answers, fault disturbs the exchange of one code. logged tells whether the invalid id
        // must be in the activity log.
        QTest::addColumn<QJsonObject>("registration"); // the world's key
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no answer") << QJsonObject() << faultOn("618", {{"no_answer", true}})
                                   << Failed << false;
        QTest::newRow("refused with a text")
            << QJsonObject{{"refuse", "NO HP SUDAH TERDAFTAR"}} << QJsonObject()
            << QByteArray("NO HP SUDAH TERDAFTAR") << false;
        // With an empty field 62 the refusal has no text, so the form falls back on its own.
        QTest::newRow("refused without a text")
            << QJsonObject() << faultOn("618", {{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}})
            << Failed << false;
        QTest::newRow("00 with an empty id") << QJsonObject{{"id", ""}} << QJsonObject() << Failed
                                             << true;
        // An id with path characters is treated like an empty one: the answer code "00" is not
        // enough, the id itself must be valid before anything is stored.
        QTest::newRow("00 with a path for an id")
            << QJsonObject{{"id", "lkt/../1"}} << QJsonObject() << Failed << true;
    }

    void failedRegistrationChangesNothing()
    {
        QFETCH(QJsonObject, registration);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, text);
        QFETCH(bool, logged);
        QJsonObject world = baseWorld();
        if (!registration.isEmpty())
            world.insert("registration", registration);
        QVERIFY(sim.reset(world));
        if (!fault.isEmpty())
            QVERIFY(sim.addFault(fault));
        TF_LoginUSER &f = openForm();
        // A recognisable value, set after the form is open, so that any overwrite by the failed
        // registration shows.
        const QByteArray identityBefore = TerminalIdentityCode = "IDENT01";
        pressDaftar();
        typeRegistration("ani", "081234567");
        const int mark = sim.requests().size();
        const bool lost = fault.contains("no_answer");
        MessageScript::queue(MessageButton::OK);
        QVERIFY(!pressDaftar());

        // One box: without an answer the exchange's, and the form adds none.
        QByteArrayList every;
        // Takes every box and not shownTexts(), which would leave out the exchange's box and so
        // could not show that there is just one.
        for (const ShownMessage &m : MessageScript::shown())
            every << m.text;
        QCOMPARE(every, QByteArrayList{lost ? QByteArray(testsupport::AdminFailureBox) : text});
        QCOMPARE(admin("618", mark).size(), 1);
        QCOMPARE(admin("613", mark).size(), 0);
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("BARU0001"));
        QCOMPARE(PaymentPointId, QByteArray("BARU0001"));
        QCOMPARE(TerminalIdentityCode, identityBefore);
        QCOMPARE(restarts, 0);
        // The form stays for another try.
        QCOMPARE(f.btndaftar->text(), QString("Simpan"));
        QCOMPARE(f.txtNama->text(), QString("ani"));
        bool found = false;
        for (const QByteArray &line : activity())
            found = found || line.contains("ID PAYMENT POINT TIDAK VALID");
        QCOMPARE(found, logged);
    }

    void enrolmentIsTriedOnceMore_data()
    {
        QTest::addColumn<QJsonObject>("enrolment");
        QTest::addColumn<QJsonObject>("fault");
        // How many "613" the simulator must see: a second one goes out after a refusal and after a
        // missing answer, and there is no third.
        QTest::addColumn<int>("requests");
        QTest::newRow("00 at once") << QJsonObject() << QJsonObject() << 1;
        QTest::newRow("05 first") << QJsonObject{{"refuse_first", true}} << QJsonObject() << 2;
        QTest::newRow("no answer at all")
            << QJsonObject() << faultOn("613", {{"no_answer", true}}) << 2;
    }

    void enrolmentIsTriedOnceMore()
    {
        QFETCH(QJsonObject, enrolment);
        QFETCH(QJsonObject, fault);
        QFETCH(int, requests);
        QJsonObject world = baseWorld();
        if (!enrolment.isEmpty())
            world.insert("enrolment", enrolment);
        QVERIFY(sim.reset(world));
        if (!fault.isEmpty())
            QVERIFY(sim.addFault(fault));
        openForm();
        pressDaftar();
        typeRegistration("ani", "081234567");
        const int mark = sim.requests().size();
        // The exchange's own box for each enrolment without an answer, then the form's.
        for (int i = 0; i < (fault.isEmpty() ? 1 : 3); ++i)
            MessageScript::queue(MessageButton::OK);
        // Without any answer there are three boxes: one of the exchange for each of the two tries,
        // and the form's at the end. A refused first try shows none, so one queued answer is
        // enough. A failed enrolment does not stop the restart.
        QVERIFY(pressDaftar());
        QCOMPARE(admin("613", mark).size(), requests);
        // The registration still ends in its message and the restart.
        QCOMPARE(shownTexts(), QByteArrayList{"REGISTRASI BERHASIL, ID PP HXL00001, KODE PETUGAS "
                                              "KASIR01, PASSWORD 234567"});
        QCOMPARE(restarts, 1);
    }

    void unstoredIdIsToldAndNotRestarted()
    {
        TF_LoginUSER &f = openForm();
        pressDaftar();
        typeRegistration("ani", "081234567");
        // Switched on after the form is open and filled, so that the new id is the write that
        // fails.
        setRegistryWritesFail(true);
        const int mark = sim.requests().size();
        MessageScript::queue(MessageButton::OK);
        QVERIFY(!pressDaftar());
        QCOMPARE(shownTexts(),
                 QByteArrayList{"ID PAYMENT POINT HXL00001 TIDAK DAPAT DISIMPAN."});
        QCOMPARE(MessageScript::last().code, Code);
        QCOMPARE(MessageScript::last().number, 100);
        // The id is stored before the enrolment is sent, so a failed write also stops the
        // enrolment, and PaymentPointId keeps the old id.
        QCOMPARE(admin("613", mark).size(), 0);
        QCOMPARE(restarts, 0);
        QCOMPARE(PaymentPointId, QByteArray("BARU0001"));
        QVERIFY(activity().contains("ID PAYMENT POINT HXL00001 TIDAK DAPAT DISIMPAN."));
        QCOMPARE(f.btndaftar->text(), QString("Simpan"));
    }

    void secondPressWhileSendingIsIgnored()
    {
        TF_LoginUSER &f = openForm();
        pressDaftar();
        typeRegistration("ani", "081234567");
        // The answer is held back 600 ms and the timer fires after 200 ms, so the second call
        // comes while the first still waits. This needs the wait to process events.
        QVERIFY(sim.addFault(faultOn("618", {{"delay_ms", 600}, {"count", 1}})));
        const int mark = sim.requests().size();
        MessageScript::queue(MessageButton::OK);
        bool again = false;
        QTimer::singleShot(200, &f, [&] {
            again = true;
            f.btndaftarClick();
        });
        QVERIFY(pressDaftar());
        // Proves that the second call took place; without it a single request would say nothing.
        QVERIFY(again);
        QCOMPARE(admin("618", mark).size(), 1);
        QCOMPARE(restarts, 1);
    }

    void resetLayout()
    {
        TF_LoginUSER &f = openForm("LKT00001", "MITRA01");
        QVERIFY(f.btndaftar->isHidden());
        // Taken before the click, because the phone label and field move to just these places.
        const QRect passwordLabel = f.lblPassword->geometry();
        const QRect passwordField = f.txtPasswordID->geometry();
        QTest::mouseClick(f.lblLupaPasswd, Qt::LeftButton);

        QVERIFY(f.lblLupaPasswd->isHidden());
        QVERIFY(!f.btndaftar->isHidden());
        QCOMPARE(f.btndaftar->text(), QString("GANTI PASSWORD"));
        // Its right edge met "&OK"'s left one, then its width was doubled.
        const QRect ok = f.buOK->geometry();
        // The width was 90, so the left edge lies 90 before that of buOK; doubled to 180, the
        // button reaches 90 beyond it. With buOK at x = 200 it would span 110 to 290.
        QCOMPARE(f.btndaftar->geometry(), QRect(ok.x() - 90, ok.y(), 180, 28));
        for (QWidget *w : {(QWidget *)f.lblPassword, (QWidget *)f.txtPasswordID,
                           (QWidget *)f.buSeting, (QWidget *)f.buOK})
            QVERIFY(w->isHidden());
        QCOMPARE(f.Label10->geometry(), passwordLabel);
        QCOMPARE(f.txtNoHp->geometry(), passwordField);
        QVERIFY(!f.txtUserID->isHidden());
        QTRY_COMPARE(QApplication::focusWidget(), f.txtUserID);

        QTest::keyClick(f.txtUserID, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.txtNoHp);
        QTest::keyClick(f.txtNoHp, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.btndaftar);
    }

    void passwordReset_data()
    {
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<bool>("restarted");
        // Expected field 48 of the reset: "002", the phone in 20 characters and the cashier code
        // in 20, together 43. The registration has "001" in the same place.
        QTest::addColumn<QByteArray>("data48");
        // 37 characters long; the request keeps the first 20, "kasir.loket.demo.suk".
        const QByteArray cashier37 = "kasir.loket.demo.sukamaju.bandung.001";
        QTest::newRow("00 restarts")
            << "kasir01" << Phone << QJsonObject()
            << QByteArrayList{"PASSWORD BARU TELAH DIKIRIM KE NO HP ANDA"} << true
            << "002" + QByteArray(Phone).leftJustified(20) + QByteArray("kasir01").leftJustified(20);
        QTest::newRow("14 shows its text, a long code cut to 20")
            << QString(cashier37) << Phone << QJsonObject()
            << QByteArrayList{"DATA TIDAK DITEMUKAN"} << false
            << "002" + QByteArray(Phone).leftJustified(20) + cashier37.left(20);
        QTest::newRow("no answer shows nothing")
            << "kasir01" << Phone << faultOn("618", {{"no_answer", true}}) << QByteArrayList{}
            << false
            << "002" + QByteArray(Phone).leftJustified(20) + QByteArray("kasir01").leftJustified(20);
    }

    void passwordReset()
    {
        QFETCH(QString, cashier);
        QFETCH(QString, phone);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, texts);
        QFETCH(bool, restarted);
        QFETCH(QByteArray, data48);
        if (!fault.isEmpty())
            QVERIFY(sim.addFault(fault));
        TF_LoginUSER &f = openForm("LKT00001", "MITRA01");
        QTest::mouseClick(f.lblLupaPasswd, Qt::LeftButton);
        QTest::keyClicks(f.txtUserID, cashier);
        QTest::keyClicks(f.txtNoHp, phone);
        const int mark = sim.requests().size();
        // The exchange's own box when no answer comes; nothing of the form's.
        for (int i = 0; i < (fault.isEmpty() ? texts.size() : 1); ++i)
            MessageScript::queue(MessageButton::OK);
        // The result of the press is itself a check: of the three rows, only the one answered "00"
        // ends in a restart.
        QCOMPARE(pressDaftar(), restarted);

        const QList<QJsonObject> sent = admin("618", mark);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(SimFixture::field(sent.first(), 48), data48);
        QCOMPARE(data48.size(), 43);
        QCOMPARE(shownTexts(), texts);
        QCOMPARE(restarts, restarted ? 1 : 0);
        // The form stays in its layout for another try.
        QCOMPARE(f.btndaftar->text(), QString("GANTI PASSWORD"));
        QVERIFY(f.buOK->isHidden());
    }

    // The cashier who forgot the password has often tried a wrong one first: the reset speaks
    // for no cashier, so it is not signed as that cashier with the wrong password.
    void resetAfterAWrongPassword()
    {
        TF_LoginUSER &f = openForm("LKT00001", "MITRA01");
        QTest::keyClicks(f.txtUserID, "kasir01");
        QTest::keyClicks(f.txtPasswordID, "salah99");
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buOK, Qt::LeftButton);
        QCOMPARE(MessageScript::shown().size(), 1);
        QTest::mouseClick(f.lblLupaPasswd, Qt::LeftButton);
        // txtUserID still holds "kasir01" from the login, so only the phone is typed.
        QTest::keyClicks(f.txtNoHp, Phone);
        const int mark = sim.requests().size();
        MessageScript::queue(MessageButton::OK);
        QVERIFY(pressDaftar());
        QCOMPARE(admin("618", mark).size(), 1);
        QCOMPARE(MessageScript::last().text, QByteArray("PASSWORD BARU TELAH DIKIRIM KE NO HP ANDA"));
        QCOMPARE(restarts, 1);
    }

    void shortPhoneIsRefusedBeforeTheReset()
    {
        TF_LoginUSER &f = openForm("LKT00001", "MITRA01");
        QTest::mouseClick(f.lblLupaPasswd, Qt::LeftButton);
        QTest::keyClicks(f.txtUserID, "kasir01");
        QTest::keyClicks(f.txtNoHp, "08131111");
        const int mark = sim.requests().size();
        MessageScript::queue(MessageButton::OK);
        QVERIFY(!pressDaftar());
        QCOMPARE(shownTexts(), QByteArrayList{"NO HP MINIMAL 9 KARAKTER"});
        QCOMPARE(sim.requests().size(), mark);
        QCOMPARE(QApplication::focusWidget(), f.txtNoHp);
    }
};

QTEST_MAIN(TestRegistrationForm)
#include "tst_registration.moc"
