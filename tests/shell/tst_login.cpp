// The login form against the simulator: the requests of the login sequence and their order,
// the version gate, the login answer and its profile, the clock, the location steps, the
// configuration mode and the guards of the form. Every message box is scripted; the main window
// is a stand-in that records what it was given and closes at once.

#include "shell/u_LoginUSER.h"
#include "shell/u_ManajemenUser.h"
#include "shell/paymentRunScreen.h"

#include "common/uFormatSettings.h"
#include "common/uSharedState.h"
#include "host/u_DM.h"
#include "platform/localAddress.h"
#include "platform/uProgramClock.h"
#include "runSummaryCatcher.h"
#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testHome.h"
#include "testLogs.h"
#include "testSupport.h"
#include "vkunit/vkUtility.h"

#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

const QByteArray Code = "F01:I-TR";
// Compared byte for byte in gateRefusalsSendNoLogin() and graceWarning(), so the uneven mix of
// "\r\n" and "\r\r\n" is part of the expected text and must not be tidied up.
const QByteArray RefusedVersionText =
    "\r\nAplikasi yang anda pakai tidak direkomendasikan !!!\r\r\nSilahkan untuk mengupdate versi "
    "client terbaru.\r\nTerimakasih.";
const char *const MainWindowParts[] = {"mnPLN",       "mnLaporan", "mnUtility", "mnKolektif",
                                       "panelPlafon", "pnlInfo",   "imgTuma",   "imgHXL"};

// The cause is appended as it stands. Blanks around it, as in "  user tidak terdaftar  ", belong
// to the box text, although the matching log line carries the same words without them.
QByteArray text99(const QByteArray &text)
{
    return "Ada kegagalan proses sistem\rPenyebab --> " + text;
}

// What the stand-in main window saw when it was shown.
struct MainWindowVisit {
    // Stays false when the window has no parent at all, so a true value proves both that the login
    // form was passed as owner and that it was hidden by the time the window appeared.
    bool ownerHidden = false;
    QMap<QString, bool> shown;
    QString versionLabel;
};

// Gives the login code a dialog with the object names the tests look at, but no behaviour of its
// own. What it sees goes into a list owned by the test, so the record is still there after the
// window is gone.
class StubMainWindow : public QDialog
{
public:
    StubMainWindow(QWidget *owner, QList<MainWindowVisit> *visits,
                   std::function<void(StubMainWindow *)> whileOpen)
        : QDialog(owner), visits(visits), whileOpen(std::move(whileOpen))
    {
        setObjectName("F_MenuUtama");
        // The explicit hide() matters: Qt shows a child together with its parent unless the child
        // was hidden by hand. Without it each part would count as shown, and a test could not tell
        // which ones the login code had switched on.
        for (const char *name : MainWindowParts) {
            auto *part = new QWidget(this);
            part->setObjectName(name);
            part->hide();
        }
        auto *label = new QLabel("v1", this);
        label->setObjectName("HTMLabel1");
        auto *exit = new QPushButton("K &E L U A R", this);
        exit->setObjectName("buKeluar");
        connect(exit, &QPushButton::clicked, this, [this] { ++exitClicks; });
    }

    // The exit button only counts; it does not close the dialog. closeQuery() reads the number
    // while the window is still open.
    int exitClicks = 0;

protected:
    // The order counts: the state is recorded first, then the test's hook runs, and closing is
    // queued last. A hook that clicks or closes something therefore cannot change the recorded
    // visit.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        MainWindowVisit visit;
        visit.ownerHidden = parentWidget() && parentWidget()->isHidden();
        for (const char *name : MainWindowParts) {
            const QWidget *part = findChild<QWidget *>(name);
            visit.shown[name] = !part->isHidden();
        }
        visit.versionLabel = findChild<QLabel *>("HTMLabel1")->text();
        visits->append(visit);
        if (whileOpen)
            whileOpen(this);
        // Closing is posted instead of called because the dialog is still in the middle of being
        // shown. The zero timer fires once the event loop runs again, which ends the modal window
        // without help from the test.
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    QList<MainWindowVisit> *visits;
    std::function<void(StubMainWindow *)> whileOpen;
};

// Builds a simulator fault that overwrites fields in the answer to one administration request. The
// keys are field numbers written as text: setFields("503", {{"39", "14"}}) makes the answer to 503
// carry 14 in field 39 and leaves its other fields alone. The callers in these tests all rely on
// the default count of 1.
QJsonObject setFields(const QByteArray &code, const QJsonObject &fields, int count = 1)
{
    return QJsonObject{
        {"role", "admin"}, {"code", QString(code)}, {"set_fields", fields}, {"count", count}};
}

// "00" + 24 items + "|00", as the login answer carries the profile.
QByteArray profileText(const QByteArray &item0, const QByteArray &item1)
{
    // Items not set here stay empty but keep their separators, so positions hold.
    // profileText("2500", "3") starts "002500|3|||||LKT00001|": the leading "00" is the head, 2500
    // is item 0, 3 is item 1, and LKT00001 lands on item 6.
    QByteArrayList items(24);
    items[0] = item0;
    items[1] = item1;
    items[6] = "LKT00001";
    items[15] = "T0001";
    return "00" + items.join('|') + "|00";
}

} // namespace

// One simulator serves the whole run while the program's global state is reset before each test.
// Request lists therefore grow from test to test, which is why tests note the request count first
// and look only at what follows. The simulator's world is not reset either: once
// locationRegistration() has run, LKT00002 counts as located for the tests after it.
class TestLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    SimFixture sim;
    TDM *dm = nullptr;
    // Replaced by openForm() and released in cleanup(). A reference returned by openForm() is
    // valid only until the next call of it.
    std::unique_ptr<TF_LoginUSER> form;
    QList<MainWindowVisit> visits;
    std::function<void(StubMainWindow *)> whileMainWindowOpen;
    // Both end-of-program hooks count here instead of ending the process, so a test sees that the
    // program would have ended but not which of the two hooks asked for it.
    int programEnds = 0;

    // Reads field 70 of the administration requests from index before onward and keeps their
    // order. With before at 12 and four requests sent since, indexes 12 to 15 are looked at.
    // Requests of other roles are left out, so comparing the whole list also proves that no extra
    // administration request was sent.
    QList<QByteArray> adminCodesSince(int before) const
    {
        QList<QByteArray> codes;
        const QList<QJsonObject> requests = sim.requests();
        for (int i = before; i < requests.size(); ++i) {
            if (requests.at(i).value("role").toString() == "admin")
                codes.append(SimFixture::field(requests.at(i), 70));
        }
        return codes;
    }

    // Searches backwards through the requests of the whole run, so it can find one sent by an
    // earlier test. Check with adminCodesSince() that the request belongs to the current test
    // before relying on its fields. Without a match the result is an empty object.
    QJsonObject lastAdminRequest(const QByteArray &code) const
    {
        const QList<QJsonObject> requests = sim.requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (SimFixture::field(*it, 70) == code)
                return *it;
        }
        return {};
    }

    QByteArrayList activityLines() const
    {
        return testsupport::activityLines(home.filePath("program"));
    }

    // The two globals are set before the form is built because its layout depends on them, as
    // partnerHxlOffersRegistration() shows. On a second call the new form is created first and the
    // old one destroyed on assignment, so both exist for a moment and references to the old one
    // then dangle.
    TF_LoginUSER &openForm(const QByteArray &point = "LKT00001",
                           const QByteArray &partner = "MITRA01")
    {
        PaymentPointId = point;
        PartnerCode = partner;
        form = std::make_unique<TF_LoginUSER>();
        form->show();
        return *form;
    }

    // Types through key events, so the text passes the same input handling as a cashier's typing,
    // lower-casing included. refusedTextSendsNothing() uses setText() instead just to avoid this.
    void typeLogin(const QString &user, const QString &password)
    {
        form->txtUserID->clear();
        form->txtPasswordID->clear();
        QTest::keyClicks(form->txtUserID, user);
        QTest::keyClicks(form->txtPasswordID, password);
    }

    void clickOk() { QTest::mouseClick(form->buOK, Qt::LeftButton); }

    // The click returns only when the login is over, including the modal main window, which closes
    // itself. Tests can therefore check requests, globals and visits right after this call without
    // waiting.
    void login(const QString &user = "kasir01", const QString &password = "kasir123")
    {
        typeLogin(user, password);
        clickOk();
    }

    // Box texts in the order they appeared. Comparing the full list checks the number of boxes as
    // well as their wording.
    QList<QByteArray> shownTexts() const
    {
        QList<QByteArray> texts;
        for (const ShownMessage &m : MessageScript::shown())
            texts.append(m.text);
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Comes first so that whatever the program writes later lands in the temporary folder,
        // from which activityLines() reads and init() deletes.
        QVERIFY(testsupport::usePrivateHome(home, "program"));

        // Most expected values below come from here. The accepted versions include the running
        // one, so an untouched login passes the gate. The catalogues nest by region code: 32 has
        // two entries, 3201 has two and 320101 has one, which are the list sizes
        // locationRegistration() expects. LKT00002 is marked as not located, so its first login is
        // asked for its location.
        const QJsonObject world{
            {"name", "login"},
            {"endpoint_timeout", 5},
            {"login_gate",
             QJsonObject{{"accepted_versions",
                          QJsonArray{"0.9.0.0", QString::fromLatin1(ProgramVersion())}}}},
            {"catalogues",
             QJsonObject{{"608", QJsonObject{{"32", "3201-Kab. Bogor|3202-Kab. Sukabumi|"}}},
                         {"609", QJsonObject{{"3201", "320101-Cibinong|320102-Gunung Putri|"}}},
                         {"610", QJsonObject{{"320101", "32010101-Pakansari|"}}}}},
            {"payment_points",
             QJsonArray{
                 QJsonObject{{"id", "LKT00001"},
                             {"partner_code", "MITRA01"},
                             {"balance", 2500000},
                             {"minimum_balance", 100000},
                             {"location_name", "LOKET SATU"},
                             {"terminal_id", "T0001"},
                             {"insurance_value", "15000"},
                             {"inquiry_limit", "7"},
                             {"login_profile", QJsonObject{{"2", "true"},
                                                           {"3", "True"},
                                                           {"14", "TRUE"},
                                                           {"18", "1#2#3"},
                                                           {"19", "2"},
                                                           {"22", "  http://info/ID-PP  "},
                                                           {"23", "5"}}},
                             {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"},
                                                                 {"password", "kasir123"}}}}},
                 QJsonObject{{"id", "LKT00002"},
                             {"partner_code", "TMA"},
                             {"balance", 1000},
                             {"located", false},
                             {"location_info", "PENGUMUMAN UNTUK MITRA"},
                             {"cashiers", QJsonArray{QJsonObject{{"id", "kasir02"},
                                                                 {"password", "rahasia2"}}}}}}},
            {"faults", QJsonArray()}};
        QVERIFY2(sim.startWithWorld(world), qPrintable(sim.errorString()));
        dm = new TDM(this);

        // The factory reads whileMainWindowOpen each time a window is made, so a test may set its
        // hook long after this registration.
        setMainWindowFactory([this](QWidget *owner) {
            return new StubMainWindow(owner, &visits, whileMainWindowOpen);
        });
        setLoginEndProgram([this] { ++programEnds; });
        setSecurityLoginEndProgram([this] { ++programEnds; });
        // A fixed interface makes the address in the login text predictable; otherwise the
        // expected field 61 would depend on the network of the machine running the tests.
        setLocalInterfaceSource([] {
            LocalInterface lan;
            lan.name = "eth0";
            lan.up = lan.running = true;
            lan.addresses = {QHostAddress("10.1.2.3")};
            return QList<LocalInterface>{lan};
        });
    }

    void cleanupTestCase()
    {
        // The hooks hold lambdas that captured this test object. They are emptied here so that
        // none can be called after the object is gone.
        setMainWindowFactory({});
        setLoginEndProgram({});
        setSecurityLoginEndProgram({});
        setLocalInterfaceSource({});
    }

    void init()
    {
        // Must come before the assignments that follow: the endpoints, version and identity are
        // shared state too, and a later reset would overwrite them.
        ResetSharedState();
        ResetProgramClock();
        AdminEndpoint = sim.endpoint(0, 5);
        ReportEndpoint = AdminEndpoint;
        // Entry 14 is the report FTP server.
        ServiceEndpoints[14] =
            "127.0.0.1:" + QByteArray::number(sim.ready().value("ftp").toInt()) + ":5";
        VersionText = ProgramVersion();
        TerminalIdentityCode = "IDENT01";
        MessageScript::clear();
        // A fault that a failed or shortened test did not use up would otherwise alter the answers
        // of the next one.
        QVERIFY(sim.clearFaults());
        // Removes old activity lines, which could satisfy a contains() check by mistake, and open
        // payment journals, which would bring up a run summary after the next login.
        QDir(home.filePath("program/logging")).removeRecursively();
        visits.clear();
        whileMainWindowOpen = nullptr;
        programEnds = 0;
    }

    void cleanup()
    {
        // A queued answer still waiting means that an expected box never appeared, so the test
        // fails here even if its own checks passed. When this comparison fails, cleanup() returns
        // at once and the form lives on until the next openForm() replaces it.
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        ResetProgramClock();
    }

    void formAsCreated()
    {
        TF_LoginUSER &f = openForm();
        QCOMPARE(f.objectName(), QString("F_LoginUSER"));
        QCOMPARE(f.windowTitle(), QString("User Login"));
        QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!f.SettingsOpened);
        // The stored default is in upper case while the edit shows it in lower case, so the two
        // comparisons differ on purpose.
        QCOMPARE(DefaultPartnerId, QByteArray("ATG7002"));
        QCOMPARE(f.txtIDMitra->text(), QString("atg7002"));
        QCOMPARE(f.txtUserID->pos(), QPoint(155, 120));
        QCOMPARE(f.txtPasswordID->pos(), QPoint(155, 162));
        QCOMPARE(f.lblPetugas->pos(), QPoint(45, 120));
        QCOMPARE(f.lblPassword->pos(), QPoint(45, 162));
        QVERIFY(!f.lblLupaPasswd->isHidden());
        QVERIFY(!f.Label1->isHidden());
        QVERIFY(f.btndaftar->isHidden());
        for (QWidget *w :
             {(QWidget *)f.cbxProvinsi, (QWidget *)f.cbxkabupaten, (QWidget *)f.cbxKecamatan,
              (QWidget *)f.cbxDesa, (QWidget *)f.txtAlamat, (QWidget *)f.lblInputData})
            QVERIFY(w->isHidden());
        // The registration fields lie beyond the form's visible area.
        QVERIFY(!f.rect().intersects(f.txtNoHp->geometry()));

        // Cashier codes are taken in lower case; the password is masked.
        QTest::keyClicks(f.txtUserID, "KaSiR01");
        QCOMPARE(f.txtUserID->text(), QString("kasir01"));
        QCOMPARE(f.txtUserID->maxLength(), 37);
        QCOMPARE(f.txtPasswordID->maxLength(), 15);
        QCOMPARE(f.txtPasswordID->echoMode(), QLineEdit::Password);
    }

    void partnerHxlOffersRegistration_data()
    {
        // Registration is offered only in the first row: partner HXL at a payment point that is
        // not one of its own. HXL at HXL0001 and a different partner at the same LKT00001 both
        // keep the normal form.
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<bool>("registration");
        QTest::newRow("HXL, foreign point") << QByteArray("HXL") << QByteArray("LKT00001") << true;
        QTest::newRow("HXL, own point") << QByteArray("HXL") << QByteArray("HXL0001") << false;
        QTest::newRow("other partner") << QByteArray("TMA") << QByteArray("LKT00001") << false;
    }

    void partnerHxlOffersRegistration()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QByteArray, point);
        QFETCH(bool, registration);
        TF_LoginUSER &f = openForm(point, partner);
        // The registration button and the two labels exclude each other, so one expected flag
        // decides all three checks.
        QCOMPARE(!f.btndaftar->isHidden(), registration);
        QCOMPARE(f.Label1->isHidden(), registration);
        QCOMPARE(f.lblLupaPasswd->isHidden(), registration);
    }

    void blankFieldsAreRefused_data()
    {
        // Fields holding only blanks count as empty, so the three spaces in the first row are
        // refused just like no text.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("no user") << QString("   ") << QString("kasir123");
        QTest::newRow("no password") << QString("kasir01") << QString(" ");
        QTest::newRow("neither") << QString() << QString();
    }

    void blankFieldsAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        openForm();
        const int before = int(sim.requests().size());
        MessageScript::queue(MessageButton::OK);
        login(user, password);
        QCOMPARE(MessageScript::last().label, QByteArray("F01:I-TR:16"));
        QCOMPARE(MessageScript::last().text,
                 QByteArray("Input Kode Petugas / Password harus diisi !"));
        // LoggedIn is true although the login was refused. It is no sign of success in these
        // tests; a filled SessionText and a visit to the main window are.
        QVERIFY(LoggedIn);
        QVERIFY(activityLines().contains("16 Kode Petugas / Password"));
        QVERIFY(adminCodesSince(before).isEmpty());
    }

    void separatorsAndControlsRefused_data()
    {
        // "kept" is what the edit holds afterwards. Typing loses only the pipe, so kasir|01
        // becomes kasir01, while a paste containing one is refused as a whole and leaves the edit
        // empty. Line breaks in a paste are dropped without a box.
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QByteArrayList>("boxes");
        const QByteArrayList pipe{"Kode Petugas tidak boleh mengandung karakter | !"};
        QTest::newRow("typed pipe") << false << "kasir|01" << "kasir01" << pipe;
        QTest::newRow("pasted pipe") << true << "kasir01|x" << "" << pipe;
        // A code copied from a sheet often brings its line break along.
        QTest::newRow("pasted line break dropped") << true << "KASIR01\r\n" << "kasir01"
                                                   << QByteArrayList();
        QTest::newRow("hash is no separator here") << false << "kasir#1" << "kasir#1"
                                                   << QByteArrayList();
    }

    void separatorsAndControlsRefused()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, user);
        QFETCH(QString, kept);
        QFETCH(QByteArrayList, boxes);
        openForm();
        for (qsizetype i = 0; i < boxes.size(); ++i)
            MessageScript::queue(MessageButton::OK);
        if (pasted) {
            QGuiApplication::clipboard()->setText(user);
            QTest::keyClick(form->txtUserID, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(form->txtUserID, user);
        }
        QCOMPARE(form->txtUserID->text(), kept);
        // Retries because the box may come up after the key event has returned. With no box
        // expected the empty lists match at the first check, so a late, unwanted box would not be
        // caught here.
        QTRY_COMPARE(shownTexts(), boxes);
    }

    void refusedTextSendsNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("box");
        // The login text joins its items with pipes, so a pipe in the code would shift the rest:
        // kasir|01 with kasir123 would read as user kasir with password 01. That is why it is
        // stopped before anything is sent.
        QTest::newRow("pipe in the code") << "kasir|01" << "kasir123"
                                          << QByteArray("Kode Petugas tidak boleh mengandung "
                                                        "karakter | !");
        QTest::newRow("tab in the password") << "kasir01" << "kasir\t123"
                                             << QByteArray("Password tidak boleh mengandung "
                                                           "karakter kontrol !");
    }

    // Text that reached the edits another way is refused before the first request.
    void refusedTextSendsNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, box);
        openForm();
        const int before = int(sim.requests().size());
        form->txtUserID->setText(user);
        form->txtPasswordID->setText(password);
        MessageScript::queue(MessageButton::OK);
        clickOk();
        QCOMPARE(shownTexts(), QByteArrayList{box});
        QCOMPARE(MessageScript::last().label, QByteArray("F01:I-TR:10"));
        QVERIFY(adminCodesSince(before).isEmpty());
    }

    void loginRunsTheWholeSequence()
    {
        openForm();
        const int before = int(sim.requests().size());
        // Typed in mixed case on purpose. The expected login text and the stored globals are all
        // lower case, for the password as well as for the user.
        login("KASIR01", "Kasir123");

        QCOMPARE(MessageScript::shown().size(), 0);
        // The order is fixed: 503 is the version gate, 001 the login and 611 the location check,
        // with 200 between the last two. Later tests prove where a login stopped by how much of
        // this list was sent.
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001", "200", "611"}));
        // Field 48 of request 611 starts with a marker: 001 when the location is only checked, 002
        // when location data follows, as in locationRegistration().
        QCOMPARE(SimFixture::field(lastAdminRequest("611"), 48), QByteArray("001"));
        // The login text travels in field 61 of the login request.
        QCOMPARE(SimFixture::field(lastAdminRequest("001"), 61),
                 "kasir01|kasir123|" + ProgramVersion() + "|10.1.2.3|IDENT01|SOCKET|LKT00001|");

        QVERIFY(LoggedIn);
        QCOMPARE(UserId, QByteArray("kasir01"));
        QCOMPARE(UserPassword, QByteArray("kasir123"));
        QVERIFY(!SessionText.isEmpty());
        // The location check carries the session text taken from the accepted login, so it cannot
        // be sent before 001 has been answered.
        QCOMPARE(SimFixture::field(lastAdminRequest("611"), 61), SessionText);
        QVERIFY(!PasswordNoticeDue);
        QCOMPARE(MerchantType, QByteArray("5111"));
        QCOMPARE(BetaNumber, QByteArray("1"));

        // The profile as the simulator gave it.
        QCOMPARE(InsuranceValue, currencyFromRupiah(15000));
        QCOMPARE(InquiryLimit, 7);
        // The profile writes its flags as true, True and TRUE, and all three checked here come out
        // set, so upper and lower case make no difference.
        QVERIFY(CollectiveSyncPending);
        QVERIFY(InsuranceOffer);
        QCOMPARE(PaymentPointId, QByteArray("LKT00001"));
        QCOMPARE(LocationName, QByteArray("LOKET SATU"));
        QVERIFY(LoginProfileFlag14);
        QCOMPARE(TerminalId, QByteArray("T0001"));
        // The profile gives this item as 1#2#3 because the pipe already separates the items
        // themselves. The form turns the hashes into pipes when it stores the value.
        QCOMPARE(SlipPrintSettings, QByteArray("1|2|3"));
        QVERIFY(DepositSystem);
        QCOMPARE(InfoPageUrl, QByteArray("http://info/ID-PP"));
        QCOMPARE(EditionCode, QByteArray("5"));
        QCOMPARE(DepositBalance, currencyFromRupiah(2500000));

        // The main window, opened modally with the login form hidden.
        QCOMPARE(visits.size(), 1);
        const MainWindowVisit &visit = visits.first();
        QVERIFY(visit.ownerHidden);
        for (const char *bar : {"mnPLN", "mnLaporan", "mnUtility", "mnKolektif", "panelPlafon"})
            QVERIFY2(visit.shown.value(bar), bar);
        QVERIFY(!visit.shown.value("pnlInfo"));
        QCOMPARE(visit.versionLabel, QString("v1"));
        // By now the main window has closed again, yet the login form has not come back.
        QVERIFY(form->isHidden());
    }

    void enterKeysLeadThroughTheForm()
    {
        TF_LoginUSER &f = openForm();
        // A widget reports focus only while its window is active, so without this wait the focus
        // check below could fail for reasons unrelated to the form.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.txtUserID->setFocus();
        QTest::keyClicks(f.txtUserID, "kasir01");
        QTest::keyClick(f.txtUserID, Qt::Key_Return);
        QTRY_VERIFY(f.txtPasswordID->hasFocus());
        QTest::keyClicks(f.txtPasswordID, "kasir123");
        const int before = int(sim.requests().size());
        QTest::keyClick(f.txtPasswordID, Qt::Key_Return);
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001", "200", "611"}));
        QCOMPARE(visits.size(), 1);
    }

    void gateRefusalsSendNoLogin_data()
    {
        // An empty fault means the simulator refuses by its own rules, as with the unknown
        // cashier. An empty log line means the log is not checked for that row. "ends" is the
        // expected number of program ends.
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("logLine");
        QTest::addColumn<int>("ends");

        QTest::newRow("unknown cashier")
            << QJsonObject() << QString("nobody") << QByteArray("F01:I-TR:99")
            << text99("  user tidak terdaftar  ") << QByteArray("99 user tidak terdaftar") << 0;
        QTest::newRow("code 14") << setFields("503",
                                              {{"39", "14"}, {"62", "PAYMENT POINT DIBLOKIR"}})
                                 << QString("kasir01") << QByteArray("F01:I-TR:99")
                                 << text99("PAYMENT POINT DIBLOKIR") << QByteArray() << 0;
        QTest::newRow("other code")
            << setFields("503", {{"39", "05"}, {"62", "SERVER SIBUK"}}) << QString("kasir01")
            << QByteArray("F01:I-TR:99") << text99("SERVER SIBUK")
            << QByteArray("99 terjadi kegagalan saat login") << 0;
        // Only one field is altered, yet the whole answer is refused. Field 42 has to match the
        // payment point, LKT00001 here, and a mismatch is reported as an answer that could not be
        // processed.
        QTest::newRow("wrong field 42")
            << setFields("503", {{"42", "LKT99999"}}) << QString("kasir01")
            << QByteArray("F01:I-TR:99") << text99("  GAGAL MEMPROSES RESPONSE  ")
            << QByteArray("99 terjadi kegagalan saat login") << 0;
        QTest::newRow("wrong field 45")
            << setFields("503", {{"45", "0123456789abcdef0123456789abcdef"}}) << QString("kasir01")
            << QByteArray("F01:I-TR:99") << text99("  GAGAL MEMPROSES RESPONSE  ")
            << QByteArray("99 terjadi kegagalan saat login") << 0;
        // Field 48 lists the accepted versions separated by pipes. With the running one missing,
        // the box label changes from 99 to 10 and, unlike in the other rows, the program ends.
        QTest::newRow("running version not accepted")
            << setFields("503", {{"48", "0.9.0.0|0.9.5.0"}}) << QString("kasir01")
            << QByteArray("F01:I-TR:10") << RefusedVersionText
            << "versi sekarang : " + ProgramVersion() + " - versi rekomendasi : 0.9.0.0|0.9.5.0"
            << 1;
    }

    void gateRefusalsSendNoLogin()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, user);
        QFETCH(QByteArray, label);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, logLine);
        QFETCH(int, ends);
        if (!fault.isEmpty())
            QVERIFY2(sim.addFault(fault), qPrintable(sim.errorString()));
        openForm();
        const int before = int(sim.requests().size());
        MessageScript::queue(MessageButton::OK);
        login(user);
        // The list stops at 503: after a refusal at the gate, the request that carries the
        // password is never sent.
        QCOMPARE(adminCodesSince(before), QList<QByteArray>{"503"});
        QCOMPARE(MessageScript::last().label, label);
        QCOMPARE(MessageScript::last().text, text);
        if (!logLine.isEmpty())
            QVERIFY(activityLines().contains(logLine));
        QCOMPARE(programEnds, ends);
        QVERIFY(visits.isEmpty());
        // The form stays as it was; the values already stored stay too.
        QVERIFY(LoggedIn);
        QVERIFY(!form->txtUserID->isHidden());
    }

    void graceWarning_data()
    {
        QTest::addColumn<QByteArray>("grace");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QByteArray>("notice");
        // Builds a date relative to today, without leading zeros and with the program's own date
        // separator, because the form has to parse it with those settings. The rows are computed
        // before the tests run, so passing midnight in between would make five days left into
        // four.
        const auto in = [](int days) {
            const QByteArray sep(1, FormatSettings.DateSeparator);
            const QDate d = QDate::currentDate().addDays(days);
            return QByteArray::number(d.year()) + sep + QByteArray::number(d.month()) + sep +
                   QByteArray::number(d.day());
        };
        QTest::newRow("five days left")
            << in(5) + "|1" << true << true << QByteArray("1|5|99.0.0.0");
        // A last day equal to today gives 0 days left, which already counts as over: the refusal
        // box appears and no login is sent.
        QTest::newRow("last day passed")
            << in(0) + "|1" << true << false << QByteArray("1|0|99.0.0.0");
        // With the flag at 0 the date is ignored, even one three days in the past, and the login
        // goes on without a notice.
        QTest::newRow("no grace asked") << in(-3) + "|0" << false << true << QByteArray();
        // With the flag set but a date that cannot be read, the login stops without any box.
        QTest::newRow("unreadable date") << QByteArray("soon|1") << false << false << QByteArray();
    }

    void graceWarning()
    {
        QFETCH(QByteArray, grace);
        QFETCH(bool, warned);
        QFETCH(bool, goesOn);
        QFETCH(QByteArray, notice);
        const QByteArray versions = "0.9.0.0|" + ProgramVersion() + "|99.0.0.0";
        QVERIFY(
            sim.addFault(setFields("503", {{"48", QString(versions)}, {"60", QString(grace)}})));
        openForm();
        const int before = int(sim.requests().size());
        if (warned)
            MessageScript::queue(MessageButton::OK);
        login();
        QCOMPARE(MessageScript::shown().size(), warned ? 1 : 0);
        QCOMPARE(VersionGraceNotice, notice);
        QCOMPARE(adminCodesSince(before).contains("001"), goesOn);
        // The expired row shows the same text as a version that is not accepted, but here the
        // program keeps running.
        QCOMPARE(programEnds, 0);
        if (!warned)
            return;
        QCOMPARE(MessageScript::last().label, QByteArray("F01:I-TR:10"));
        if (!goesOn) {
            QCOMPARE(MessageScript::last().text, RefusedVersionText);
            return;
        }
        const QByteArray text = "\r\nAplikasi yang anda pakai sudah expired (kadaluarsa) !!\r\r\n"
                                "Kami beri tenggang waktu \"5 HARI\" lagi\r\nuntuk dapat "
                                "mengupdate dengan aplikasi versi terbaru\r\n(versi 99.0.0.0)"
                                "\r\r\nTerimakasih.";
        QCOMPARE(MessageScript::last().text, text);
        // mid(2) drops the leading "\r\n", since the log entry starts directly with the first
        // words after its number 100.
        QVERIFY(activityLines().contains("100 " + text.mid(2)));
    }

    void securityLoginWhenTheHostAsks()
    {
        QVERIFY(sim.addFault(setFields("503", {{"62", "kasir01|LKT00001|MITRA01|x|0"}})));
        openForm();
        const int before = int(sim.requests().size());
        // The host asked, so the password form comes up; closing it unchanged ends the run.
        bool formSeen = false;
        // login() blocks while the password form is open, so the form has to be closed from inside
        // that nested event loop. The timer looks every 20 ms, checks the pointer first because
        // the form may not exist yet, and stops before clicking so that it cannot click twice.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (f_ManajemenUser && f_ManajemenUser->isVisible()) {
                formSeen = true;
                closer.stop();
                f_ManajemenUser->buClose->click();
            }
        });
        closer.start(20);
        login();
        QVERIFY(formSeen);
        QVERIFY(PasswordNoticeDue);
        // Request 505 goes out even though the password form is closed unchanged, and the login
        // request 001 is not sent at all.
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "505"}));
        QCOMPARE(programEnds, 1);
        QVERIFY(visits.isEmpty());
    }

    void loginAnswerRefusals_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("refused") << setFields("001", {{"39", "55"},
                                                      {"62", "PASSWORD YANG ANDA MASUKKAN SALAH"}})
                                 << QString("kasir123")
                                 << QByteArray("PASSWORD YANG ANDA MASUKKAN SALAH");
        // A text of blanks counts as no text, so the box shows a fixed sentence instead of an
        // empty message.
        QTest::newRow("refusal without text")
            << setFields("001", {{"39", "05"}, {"62", " "}}) << QString("kasir123")
            << QByteArray("TIDAK MENDAPATKAN RESPONSE DARI HOST");
        QTest::newRow("wrong field 42")
            << setFields("001", {{"42", "LKT99999"}}) << QString("kasir123")
            << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
        QTest::newRow("wrong field 45") << setFields("001", {{"45", "00"}}) << QString("kasir123")
                                        << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
    }

    void loginAnswerRefusals()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, password);
        QFETCH(QByteArray, text);
        if (!fault.isEmpty())
            QVERIFY(sim.addFault(fault));
        openForm();
        const int before = int(sim.requests().size());
        MessageScript::queue(MessageButton::OK);
        login("kasir01", password);
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001"}));
        QCOMPARE(MessageScript::last().label, QByteArray("F01:I-TR:10"));
        QCOMPARE(MessageScript::last().text, text);
        QVERIFY(activityLines().contains(text));
        // The session text is stored only once the answer has been accepted.
        // unreadableField7EndsTheClick() shows the other case, where the login stops later and the
        // text is already set.
        QVERIFY(SessionText.isEmpty());
        QVERIFY(visits.isEmpty());
    }

    // A server that closes or does not answer: one box, the exchange's, whichever request of
    // the login it was, and the form stays for another try.
    void loginWithoutAnswer_data()
    {
        QTest::addColumn<QList<QJsonObject>>("faults");
        QTest::addColumn<QList<QByteArray>>("codes"); // the administration requests sent
        QTest::addColumn<bool>("ends");               // the program ends after it
        // Takes the fault by value, so the same base object can be used for several requests
        // without one row changing another.
        const auto on = [](QJsonObject fault, const char *code) {
            fault.insert("role", "admin");
            fault.insert("code", code);
            return fault;
        };
        for (const char *kind : {"no_answer", "close_unhandled"}) {
            const QJsonObject how{{kind, true}};
            QTest::addRow("%s: version gate", kind)
                << QList<QJsonObject>{on(how, "503")} << QList<QByteArray>{"503"} << false;
            QTest::addRow("%s: login", kind) << QList<QJsonObject>{on(how, "001")}
                                             << QList<QByteArray>{"503", "001"} << false;
            // The host asks for the security login, whose failure ends the run.
            QTest::addRow("%s: security login", kind)
                << QList<QJsonObject>{setFields("503", {{"62", "kasir01|LKT00001|MITRA01|x|0"}}),
                                      on(how, "505")}
                << QList<QByteArray>{"503", "505"} << true;
        }
    }

    void loginWithoutAnswer()
    {
        QFETCH(QList<QJsonObject>, faults);
        QFETCH(QList<QByteArray>, codes);
        QFETCH(bool, ends);
        for (const QJsonObject &fault : faults)
            QVERIFY(sim.addFault(fault));
        openForm();
        const int before = int(sim.requests().size());
        MessageScript::queue(MessageButton::OK);
        login();
        QCOMPARE(adminCodesSince(before), codes);
        // Comparing the whole list proves there is exactly one box: the exchange reports the
        // failure, and the login adds no second message of its own.
        QCOMPARE(shownTexts(), QList<QByteArray>{testsupport::AdminFailureBox});
        QCOMPARE(programEnds, ends ? 1 : 0);
        QVERIFY(visits.isEmpty());
        if (!ends)
            QVERIFY(!form->txtUserID->isHidden());
    }

    void locationCheckWithoutAnswer()
    {
        // The login itself has been accepted by this point, but that is not enough: without an
        // answer to the location check the main window stays closed and the form remains usable.
        QVERIFY(sim.addFault({{"role", "admin"}, {"code", "611"}, {"no_answer", true}}));
        openForm();
        MessageScript::queue(MessageButton::OK);
        login();
        QCOMPARE(shownTexts(), QByteArrayList{testsupport::AdminFailureBox});
        QVERIFY(visits.isEmpty());
        QVERIFY(!form->txtUserID->isHidden());
    }

    void loginProfile_data()
    {
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<int>("inquiryLimit");
        QTest::addColumn<Currency>("insurance");
        // A limit of 0 or one that is not a number is no reason to refuse the profile; 5 is used
        // in its place.
        QTest::newRow("limit 0 gives 5")
            << profileText("0", "0") << QByteArray() << 5 << Currency(0);
        QTest::newRow("limit x gives 5")
            << profileText("0", "x") << QByteArray() << 5 << Currency(0);
        QTest::newRow("limit 12") << profileText("0", "12") << QByteArray() << 12 << Currency(0);
        QTest::newRow("insurance 2500")
            << profileText("2500", "3") << QByteArray() << 3 << currencyFromRupiah(2500);
        // The insurance value must be whole digits that fit, so even 0.00 is refused. The limit
        // still becomes 3 in these rows, which shows that item 1 is taken before the insurance
        // value is checked.
        QTest::newRow("insurance with decimals")
            << profileText("0.00", "3") << QByteArray("Gagal mengambil nilai asuransi") << 3
            << Currency(0);
        QTest::newRow("insurance letters")
            << profileText("abc", "3") << QByteArray("Gagal mengambil nilai asuransi") << 3
            << Currency(0);
        QTest::newRow("insurance too big")
            << profileText("99999999999999999999", "3")
            << QByteArray("Gagal mengambil nilai asuransi") << 3 << Currency(0);
        // Here the limit is 5 although item 1 says 3: a blank item 0 ends the reading before the
        // limit is taken. It also has its own text, apart from the one for a profile without
        // enough items.
        QTest::newRow("item 0 blank")
            << profileText("  ", "3") << QByteArray("Cek-Detil Informasi PP Belum benar !") << 5
            << Currency(0);
        QTest::newRow("one item") << QByteArray("002500|00")
                                  << QByteArray("Cek Informasi PP Belum benar !") << 5
                                  << Currency(0);
        QTest::newRow("too short to hold items")
            << QByteArray("0000") << QByteArray("Cek Informasi PP Belum benar !") << 5
            << Currency(0);
    }

    void loginProfile()
    {
        QFETCH(QByteArray, field62);
        QFETCH(QByteArray, refusal);
        QFETCH(int, inquiryLimit);
        QFETCH(Currency, insurance);
        QVERIFY(sim.addFault(setFields("001", {{"62", QString(field62)}})));
        openForm();
        const int before = int(sim.requests().size());
        if (!refusal.isEmpty())
            MessageScript::queue(MessageButton::OK);
        login();
        QCOMPARE(InquiryLimit, inquiryLimit);
        QCOMPARE(InsuranceValue, insurance);
        if (refusal.isEmpty()) {
            QCOMPARE(MessageScript::shown().size(), 0);
            QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001", "200", "611"}));
            QCOMPARE(visits.size(), 1);
            return;
        }
        QCOMPARE(MessageScript::last().label, QByteArray("F01:I-TR:10"));
        QCOMPARE(MessageScript::last().text, refusal);
        // A bad profile stops the login right after 001, so neither 200 nor the location check is
        // sent.
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001"}));
        QVERIFY(visits.isEmpty());
    }

    void clockComesFromField7()
    {
        // The program clock only: the machine's clock is never touched.
        const QDate today = QDate::currentDate();
        // Field 7 has month, day and time but no year or milliseconds. Starting from 12:00:00.250,
        // the value 083005 must give 08:30:05.250 today: the time is replaced, while the year and
        // the 250 ms stay. The exact comparison needs a test clock that stands still during the
        // login.
        SetProgramClockForTest(QDateTime(today, QTime(12, 0, 0, 250)));
        const QByteArray field7 = today.toString("MMdd").toLatin1() + "083005";
        QVERIFY(sim.addFault(setFields("001", {{"7", QString(field7)}})));
        openForm();
        login();
        QCOMPARE(ProgramNow(), QDateTime(today, QTime(8, 30, 5, 250)));
        QCOMPARE(visits.size(), 1);
    }

    void unreadableField7EndsTheClick()
    {
        // Month 13, day 99 and hour 99 cannot form a date. The login stops without a box and
        // leaves the clock offset as it was, but only after the session text has been stored.
        QVERIFY(sim.addFault(setFields("001", {{"7", "1399999999"}})));
        openForm();
        const int before = int(sim.requests().size());
        const qint64 offset = ProgramClockOffsetMs();
        login();
        QCOMPARE(MessageScript::shown().size(), 0);
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001"}));
        QCOMPARE(ProgramClockOffsetMs(), offset);
        QVERIFY(!SessionText.isEmpty());
        QVERIFY(visits.isEmpty());
    }

    void locationCheckRefusals_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("refused") << setFields("611", {{"39", "05"}, {"62", "LOKASI DITOLAK"}})
                                 << QByteArray("LOKASI DITOLAK");
        // The fallback sentence differs by one word form from the one used when the login request
        // is refused without text, so the two expected strings cannot be shared.
        QTest::newRow("refused without text") << setFields("611", {{"39", "05"}, {"62", " "}})
                                              << QByteArray("TIDAK MENDAPAT RESPONSE DARI HOST");
        QTest::newRow("wrong field 42")
            << setFields("611", {{"42", "LKT99999"}}) << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
        QTest::newRow("wrong field 45")
            << setFields("611", {{"45", "00"}}) << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
    }

    void locationCheckRefusals()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, text);
        QVERIFY(sim.addFault(fault));
        openForm();
        MessageScript::queue(MessageButton::OK);
        login();
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().text, text);
        QVERIFY(visits.isEmpty());
        QVERIFY(!form->txtUserID->isHidden());
    }

    void locationRegistration()
    {
        TF_LoginUSER &f = openForm("LKT00002", "TMA");
        // The region lists are loaded from the simulator's FTP server. Checking its port first
        // makes a missing server fail here and not later as a puzzling empty list.
        QVERIFY(sim.ready().value("ftp").toInt() > 0);
        MessageScript::queue(MessageButton::OK);
        login("kasir02", "rahasia2");
        QCOMPARE(MessageScript::last().text,
                 QByteArray("MOHON UNTUK MELENGKAPI DATA LOKASI PAYMENT POINT ANDA."));
        QVERIFY(visits.isEmpty());

        // Location lists instead of the login fields.
        for (QWidget *w :
             {(QWidget *)f.lblInputData, (QWidget *)f.lblProvinsi, (QWidget *)f.lblKabupaten,
              (QWidget *)f.lblKecamatan, (QWidget *)f.lblDesa, (QWidget *)f.cbxProvinsi,
              (QWidget *)f.cbxkabupaten, (QWidget *)f.cbxKecamatan, (QWidget *)f.cbxDesa})
            QVERIFY(!w->isHidden());
        for (QWidget *w : {(QWidget *)f.lblLupaPasswd, (QWidget *)f.txtUserID,
                           (QWidget *)f.txtPasswordID, (QWidget *)f.buSeting, (QWidget *)f.Label1,
                           (QWidget *)f.lblPetugas, (QWidget *)f.lblPassword})
            QVERIFY(w->isHidden());
        QVERIFY(!f.buOK->isHidden());
        QCOMPARE(f.cbxProvinsi->count(), 34);
        // Nothing is preselected, so the lists below stay empty until the cashier picks a
        // province.
        QCOMPARE(f.cbxProvinsi->currentIndex(), -1);

        // Each choice loads the list below it from the host's region files.
        const auto choose = [](QComboBox *list, const QString &code) {
            // Entries end with their region code, so the code is enough to find one. If none
            // matches, false is returned and the surrounding QVERIFY fails at that step.
            for (int i = 0; i < list->count(); ++i) {
                if (list->itemText(i).endsWith(code)) {
                    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice
                    // made by the user. The signal is therefore sent by hand, since loading the
                    // next list hangs on it.
                    list->setCurrentIndex(i);
                    emit list->activated(i);
                    return true;
                }
            }
            return false;
        };
        QVERIFY(choose(f.cbxProvinsi, "32"));
        QCOMPARE(f.cbxkabupaten->count(), 2);
        QVERIFY(choose(f.cbxkabupaten, "3201"));
        QCOMPARE(f.cbxKecamatan->count(), 2);
        QVERIFY(choose(f.cbxKecamatan, "320101"));
        QCOMPARE(f.cbxDesa->count(), 1);
        QVERIFY(choose(f.cbxDesa, "32010101"));
        // A new province empties the lists below it.
        QVERIFY(choose(f.cbxProvinsi, "32"));
        // Choosing the same province again reloads the list directly below it, so 3201 can be
        // picked once more, but clears the two lists under that. No code from an earlier choice
        // can remain in them.
        QCOMPARE(f.cbxKecamatan->count(), 0);
        QCOMPARE(f.cbxDesa->count(), 0);
        QVERIFY(choose(f.cbxkabupaten, "3201"));
        QVERIFY(choose(f.cbxKecamatan, "320101"));
        QVERIFY(choose(f.cbxDesa, "32010101"));

        // "&OK" turns to the address.
        const QPoint labelAt = f.lblProvinsi->pos();
        // The same button has several roles: it logs in, then moves from the lists to the address,
        // and finally sends the location. What a click does depends on the step the form is in.
        clickOk();
        QVERIFY(!f.txtAlamat->isHidden());
        QCOMPARE(f.txtAlamat->pos(), QPoint(28, 122));
        for (QWidget *w :
             {(QWidget *)f.cbxProvinsi, (QWidget *)f.cbxkabupaten, (QWidget *)f.cbxKecamatan,
              (QWidget *)f.cbxDesa, (QWidget *)f.lblKabupaten, (QWidget *)f.lblKecamatan,
              (QWidget *)f.lblDesa})
            QVERIFY(w->isHidden());
        QCOMPARE(f.lblProvinsi->text(), QString("ALAMAT"));
        QCOMPARE(f.lblProvinsi->pos(), labelAt - QPoint(10, 10));

        // Ten characters are not an address.
        const int before = int(sim.requests().size());
        f.txtAlamat->setPlainText("Jl. Raya 1");
        MessageScript::queue(MessageButton::OK);
        clickOk();
        QCOMPARE(MessageScript::last().text,
                 QByteArray(" LOKASI PAYMENT POINT HARUS DIISI DENGAN LENGKAP."));
        QVERIFY(adminCodesSince(before).isEmpty());

        f.txtAlamat->setPlainText("Jl. Raya 1\nRT 02");
        clickOk();
        // Sending the location takes only a new 611. The login already made is still in force and
        // is not repeated.
        QCOMPARE(adminCodesSince(before), QList<QByteArray>{"611"});
        // After the marker 002 come four region codes, each padded with blanks to ten characters,
        // so 32 is followed by eight and 32010101 by two. The address follows unpadded from
        // position 43, counted from 0, with its line break sent as "\r ".
        QCOMPARE(SimFixture::field(lastAdminRequest("611"), 48),
                 QByteArray("002") + "32        " + "3201      " + "320101    " + "32010101  " +
                     "Jl. Raya 1\r RT 02");

        // The main window; for this partner with its own picture in the information panel.
        QCOMPARE(visits.size(), 1);
        QVERIFY(visits.first().ownerHidden);
        QVERIFY(visits.first().shown.value("pnlInfo"));
        QVERIFY(visits.first().shown.value("imgTuma"));
        QVERIFY(!visits.first().shown.value("imgHXL"));

        // The host keeps the location: the next login goes straight to the main window.
        const int again = int(sim.requests().size());
        // This destroys the first form, so f must not be used from here on.
        openForm("LKT00002", "TMA");
        login("kasir02", "rahasia2");
        QCOMPARE(adminCodesSince(again), (QList<QByteArray>{"503", "001", "200", "611"}));
        // Visits add up over the test, so 2 means one window for each login. The information panel
        // appears both times, but the partner's picture only on the visit that followed the
        // registration.
        QCOMPARE(visits.size(), 2);
        QVERIFY(visits.last().shown.value("pnlInfo"));
        QVERIFY(!visits.last().shown.value("imgTuma"));
    }

    void refusedLocationSendKeepsTheForm()
    {
        // LKT00001 is already located in the simulated world. Overwriting field 62 makes the host
        // ask for a location anyway, without changing the stored world for later tests.
        QVERIFY(sim.addFault(setFields("611", {{"62", "register"}})));
        TF_LoginUSER &f = openForm();
        MessageScript::queue(MessageButton::OK);
        login();
        QVERIFY(!f.cbxProvinsi->isHidden());
        // No region has been chosen, yet the click moves on to the address without a box; only the
        // length of the address is checked before sending.
        clickOk();
        QVERIFY(
            sim.addFault(setFields("611", {{"39", "30"}, {"62", "DATA LOKASI TIDAK LENGKAP"}})));
        f.txtAlamat->setPlainText("Jalan Panjang Sekali");
        const int before = int(sim.requests().size());
        clickOk();
        QCOMPARE(adminCodesSince(before), QList<QByteArray>{"611"});
        // The single box is the earlier request to complete the location. The refused send adds
        // none, and the address stays visible so that the cashier can try again.
        QCOMPARE(MessageScript::shown().size(), 1);
        QVERIFY(!f.txtAlamat->isHidden());
        QVERIFY(visits.isEmpty());
    }

    void secondOkWhileLoginRuns()
    {
        QVERIFY(
            sim.addFault({{"role", "admin"}, {"code", "503"}, {"delay_ms", 600}, {"count", 1}}));
        openForm();
        const int before = int(sim.requests().size());
        int clicksDuring = 0;
        // At 150 ms the click falls well inside the 600 ms delay of the first answer, while the
        // form is waiting with a running event loop. The counter proves that the click really
        // happened, so an unchanged request list means it was ignored.
        QTimer::singleShot(150, this, [&] {
            ++clicksDuring;
            form->buOK->click();
        });
        login();
        QCOMPARE(clicksDuring, 1);
        QCOMPARE(adminCodesSince(before), (QList<QByteArray>{"503", "001", "200", "611"}));
        QCOMPARE(visits.size(), 1);
    }

    void settingOpensConfigurationMode()
    {
        TF_LoginUSER &f = openForm();
        // Set to true first, so that a false value seen when the main window is created can only
        // come from the click on the settings button.
        LoggedIn = true;
        bool configurationAtCreation = false;
        bool loggedInAtCreation = true;
        setMainWindowFactory([&](QWidget *owner) {
            configurationAtCreation = ConfigurationMode;
            loggedInAtCreation = LoggedIn;
            return new StubMainWindow(owner, &visits, whileMainWindowOpen);
        });
        const int before = int(sim.requests().size());
        QTest::mouseClick(f.buSeting, Qt::LeftButton);
        // The temporary factory refers to local variables, so the usual one is put back before the
        // checks. A failing QVERIFY returns at once and would otherwise leave a factory with
        // dangling references.
        setMainWindowFactory([this](QWidget *owner) {
            return new StubMainWindow(owner, &visits, whileMainWindowOpen);
        });
        QVERIFY(configurationAtCreation);
        QVERIFY(!loggedInAtCreation);
        QVERIFY(f.SettingsOpened);
        QCOMPARE(visits.size(), 1);
        QVERIFY(visits.first().ownerHidden);
        QVERIFY(adminCodesSince(before).isEmpty());
    }

    void closeQuery_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("exitClicks");
        // On its own the login form refuses to close even though MayClose is true. Only with the
        // main window opened through the settings does MayClose decide.
        QTest::newRow("login form alone") << false << true << false << 0;
        QTest::newRow("settings, main window refuses") << true << false << false << 1;
        QTest::newRow("settings, main window agrees") << true << true << true << 1;
    }

    void closeQuery()
    {
        QFETCH(bool, settings);
        QFETCH(bool, mayClose);
        QFETCH(bool, closes);
        QFETCH(int, exitClicks);
        TF_LoginUSER &f = openForm();
        MayClose = mayClose;
        bool closed = false;
        int clicks = 0;
        // Called while the main window is open, because closing the login form then first clicks
        // that window's exit button. The clicks are copied out here, as the window may be gone
        // once the mouse click returns. A null window stands for the row without settings.
        const auto tryClose = [&](StubMainWindow *window) {
            closed = f.close();
            clicks = window ? window->exitClicks : 0;
        };
        if (settings) {
            whileMainWindowOpen = tryClose;
            QTest::mouseClick(f.buSeting, Qt::LeftButton);
        } else {
            tryClose(nullptr);
        }
        QCOMPARE(closed, closes);
        QCOMPARE(clicks, exitClicks);
        QCOMPARE(programEnds, closes ? 1 : 0);
    }

    void exitEndsTheProgram()
    {
        TF_LoginUSER &f = openForm();
        QTest::mouseClick(f.buKeluar, Qt::LeftButton);
        QCOMPARE(programEnds, 1);
    }

    // A payment run that a crash left open is shown over the main window after a login (not
    // in configuration mode), once, and then closed.
    void leftOpenRunIsShownAfterTheLogin()
    {
        const QString crashed = home.filePath("program/logging/202403/payment_journal_20240315_"
                                              "102030_000.open");
        QVERIFY(QDir().mkpath(QFileInfo(crashed).path()));
        QFile file(crashed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QDateTime at(QDate(2024, 3, 15), QTime(10, 20, 30));
        // A run of one unit for 50000 whose last recorded state is SENT with no answer after it.
        // That is what puts the unit under the heading for payments with unknown status in the
        // summary checked below.
        file.write(journalLine({"RUN", "kasir01", "LKT00001", "T0001",
                                at.toString(Qt::ISODateWithMs).toLatin1(), "50000"}, at) +
                   journalLine({"UNIT", "1", "100301", "511111111111", "50000"}, at) +
                   journalLine({"STATE", "1", "SENT", "", "", "", "0", "0", "0"}, at));
        file.close();
        // Has to exist before the login, or the summary window could open and be missed.
        RunSummaryCatcher catcher;

        TF_LoginUSER &f = openForm();
        QTest::mouseClick(f.buSeting, Qt::LeftButton);
        // Gives a delayed summary window time to appear; without the wait, the check that nothing
        // was shown could pass too early.
        QTest::qWait(50);
        QVERIFY(catcher.titles.isEmpty());
        QVERIFY(QFile::exists(crashed));

        // The settings click left the program in configuration mode, in which the run is not
        // shown, so the globals are put back by hand before the second form is opened.
        ConfigurationMode = false;
        LoggedIn = false;
        openForm();
        login();
        QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
        QVERIFY(catcher.texts[0].contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\n"
                                          "  100301 ID 511111111111  Rp. 50.000"));
        // The journal no longer exists under its open name and the search finds no open run, so
        // the next login would not show it again.
        QVERIFY(!QFile::exists(crashed));
        QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
    }
};

// The test class is defined in this .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
