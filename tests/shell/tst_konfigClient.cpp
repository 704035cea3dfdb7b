// The settings form in configuration mode against the simulator: what opening shows and writes
// back, the choices written at once and kept, what is refused, the enrolment of the partners
// that enrol, the writes the registry did not take, and the updater. The registry is the test's
// own, read at start-up as the program reads it.

#include "shell/u_konfigClient.h"

#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uSharedState.h"
#include "common/uTerminalIdentity.h"
#include "host/u_DM.h"
#include "modalWindow.h"
#include "platform/registry.h"
#include "scriptedDialogs.h"
#include "shell/registrySettings.h"
#include "simFixture.h"
#include "testHome.h"
#include "testSupport.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{

const QByteArray Code = "F28:I-TR";
// formTexts() drops boxes with this code, so that the form's own messages can be counted apart
// from those of an exchange.
const QByteArray ExchangeBoxCode = "U03:W-TR";
constexpr char StartPort[] = "7001";

// Role and code are inserted last and replace any such keys in the argument. faultOn("613",
// {{"no_answer", true}}) gives an admin fault on 613 that withholds the answer.
QJsonObject faultOn(const char *code, const QJsonObject &what)
{
    QJsonObject fault = what;
    fault.insert("role", "admin");
    fault.insert("code", code);
    return fault;
}

} // namespace

class TestKonfigClient : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // One simulator serves all tests and its request list keeps growing, so tests note its size
    // first and count from there.
    SimFixture sim;
    TDM *dm = nullptr;
    std::unique_ptr<Tf_konfigClient> form;

    // The registry of an installation, read as the start-up reads it.
    void install(const QByteArray &partner, const QByteArray &point)
    {
        // Every choice starts at "0" and the port at 7001, the values the tests compare against.
        // LoadSettings() then carries the registry into the program's globals. A failing QVERIFY
        // leaves only this helper; the test goes on, marked as failed.
        writeRegistryString(RegistryPath::PartnerCode, partner);
        writeRegistryString(RegistryPath::PaymentPointId, point);
        writeRegistryString(RegistryPath::ConfigServer1, "localhost");
        writeRegistryString(RegistryPath::ConfigServerPort, StartPort);
        writeRegistryString(RegistryPath::ConnectionChoice, "0");
        writeRegistryString(RegistryPath::PaperSetting, "0");
        writeRegistryString(RegistryPath::ReceiptGrouping, "0");
        writeRegistryString(RegistryPath::PrinterMode, "0");
        QVERIFY(LoadSettings());
    }

    Tf_konfigClient &open()
    {
        // The new form is built before the previous one is destroyed. References from an earlier
        // open() are dead after this line.
        form = std::make_unique<Tf_konfigClient>();
        form->show();
        // QVERIFY contains a bare return, which would not compile in a function returning a
        // reference. The lambda takes that return, so a failure is recorded and the form is still
        // handed back.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
        return *form;
    }

    template <typename T> T *child(const char *name) const
    {
        // Searches whichever form is current, by type and object name together. A wrong name or
        // type gives null, which the callers do not expect.
        return form->findChild<T *>(QString::fromLatin1(name));
    }

    QByteArrayList identityShown() const
    {
        return {form->cpu1->text().toLatin1(), form->cpu2->text().toLatin1(),
                form->cpu3->text().toLatin1(), form->cpu4->text().toLatin1()};
    }

    static QByteArrayList groupsOf(const QByteArray &identity)
    {
        // Cuts a 32-character identity into the four groups of eight that identityShown() reads
        // from cpu1 to cpu4, in the same order.
        return {identity.mid(0, 8), identity.mid(8, 8), identity.mid(16, 8), identity.mid(24, 8)};
    }

    // Takes a position in the simulator's request list and returns the 613 requests sent after it.
    QList<QJsonObject> enrolments(int since) const { return sim.management("613", since); }

    QByteArrayList formTexts() const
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
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        dm = new TDM(this);
        setLocalTableSetup({});
    }

    void init()
    {
        // The reset comes before everything else, since the mode, the loaded settings and the
        // endpoint are set up on top of it.
        ResetSharedState();
        // Must precede install(), which writes the registry. It is repeated here because the first
        // check in cleanup() returns early when it fails.
        setRegistryWritesFail(false);
        MessageScript::clear();
        QVERIFY(sim.clearFaults());
        ConfigurationMode = true;
        install("MITRA01", "LKT00001");
        // Set after install(), so LoadSettings() has already run when the endpoint is pointed at
        // the simulator.
        AdminEndpoint = sim.endpoint(0, 2);
    }

    void cleanup()
    {
        // A leftover answer means that a box the test expected was not shown.
        QCOMPARE(MessageScript::pending(), 0);
        setRegistryWritesFail(false);
        form.reset();
    }

    void opening()
    {
        // Taken before the form opens, so a request sent by the opening itself would be counted
        // too.
        const int mark = sim.requests().size();
        Tf_konfigClient &f = open();
        QCOMPARE(f.objectName(), QString("Tf_konfigClient"));
        QCOMPARE(f.windowTitle(), QString("Confcli"));
        QCOMPARE(f.title(), QString("KONFIGURASI APLIKASI CLIENT "));
        QCOMPARE(f.listMenu->count(), 1);
        QCOMPARE(f.listMenu->item(0)->text(), QString("MAIN"));
        QCOMPARE(f.lblPage->text(), QString("MAIN"));
        QCOMPARE(f.PP->text(), QString("LKT00001"));
        // The partner code is shown, and written back, whole.
        QCOMPARE(f.txtCAID->text(), QString("MITRA01"));
        QCOMPARE(readRegistryString(RegistryPath::PartnerCode), QByteArray("MITRA01"));
        // The identity is computed from partner code and payment point joined without a separator:
        // MITRA01 and LKT00001.
        QCOMPARE(identityShown(), groupsOf(TerminalIdentity("MITRA01LKT00001")));
        QVERIFY(f.cpu1->isReadOnly() && f.txtCAID->isReadOnly());
        // This partner does not enrol; for one that does, the same button reads REGISTER.
        QCOMPARE(f.buGetId->text(), QString("&GET"));
        QVERIFY(!f.buSimpan->isEnabled());
        QCOMPARE(f.buTutup, f.closeButton());
        QCOMPARE(f.buTutup->text(), QString("&TUTUP"));
        QVERIFY(child<QRadioButton>("cbxKoneksi0")->isChecked());
        QCOMPARE(child<QRadioButton>("rgKertas1")->text(), QString("KERTAS  A4 / 3"));
        // The servers' page is not offered.
        QVERIFY(!f.txtPortSwitch->isVisible());
        QCOMPARE(enrolments(mark).size(), 0);
        QCOMPARE(MessageScript::shown().size(), 0);

        // Editing an id offers the save; the save leaves it disabled again.
        QTest::keyClick(f.PP, Qt::Key_End);
        QTest::keyClick(f.PP, Qt::Key_Backspace);
        QTest::keyClicks(f.PP, "9");
        QVERIFY(f.buSimpan->isEnabled());
        QTest::mouseClick(f.buSimpan, Qt::LeftButton);
        QVERIFY(!f.buSimpan->isEnabled());
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("LKT00009"));
        // Unlike the paper choice, a saved id takes effect in the running program as well as in
        // the registry.
        QCOMPARE(PaymentPointId, QByteArray("LKT00009"));
        QCOMPARE(enrolments(mark).size(), 0);
    }

    void choicesAreWrittenAtOnceAndStand()
    {
        Tf_konfigClient &f = open();
        // No save button is involved here: a click on a choice must reach the registry by itself.
        QTest::mouseClick(child<QRadioButton>("rgKertas1"), Qt::LeftButton);
        QCOMPARE(readRegistryString(RegistryPath::PaperSetting), QByteArray("1"));
        // The receipts change at the next start.
        QCOMPARE(PaperSetting, QByteArray("0"));
        QTest::mouseClick(child<QRadioButton>("rgPrinter2"), Qt::LeftButton);
        QTest::mouseClick(child<QRadioButton>("rgStruk1"), Qt::LeftButton);
        QTest::mouseClick(child<QRadioButton>("cbxKoneksi2"), Qt::LeftButton);
        QCOMPARE(readRegistryString(RegistryPath::PrinterMode), QByteArray("2"));
        QCOMPARE(readRegistryString(RegistryPath::ReceiptGrouping), QByteArray("1"));
        QCOMPARE(readRegistryString(RegistryPath::ConnectionChoice), QByteArray("2"));
        // Choices count from 0 and servers from 1, so choice 2 stores the address of
        // ConfigServer3.
        QCOMPARE(readRegistryString(RegistryPath::ConfigServerAddress), ConfigServer3);
        // Closing only hides the form; the object lives until the next open() replaces it.
        QTest::mouseClick(f.buTutup, Qt::LeftButton);
        QVERIFY(!f.isVisible());

        // Opened again in the same run, the form shows and writes back what was chosen.
        open();
        // From here on only child() may be used, because f referred to the form that open() has
        // just replaced.
        QVERIFY(child<QRadioButton>("rgKertas1")->isChecked());
        QVERIFY(child<QRadioButton>("rgPrinter2")->isChecked());
        QVERIFY(child<QRadioButton>("rgStruk1")->isChecked());
        QVERIFY(child<QRadioButton>("cbxKoneksi2")->isChecked());
        // The running PaperSetting was still "0" after the click, so a form that filled itself
        // from that global would show the old paper and write it back over the choice.
        QCOMPARE(readRegistryString(RegistryPath::PaperSetting), QByteArray("1"));
        QCOMPARE(readRegistryString(RegistryPath::PrinterMode), QByteArray("2"));
        QCOMPARE(readRegistryString(RegistryPath::ReceiptGrouping), QByteArray("1"));
        QCOMPARE(readRegistryString(RegistryPath::ConnectionChoice), QByteArray("2"));
    }

    void hiddenPortIsNeverWritten()
    {
        Tf_konfigClient &f = open();
        QTest::keyClicks(f.txtPortSwitch, "9");
        // The extra digit makes LKT000017, nine characters and valid. It enables the save and lets
        // it pass the check, so the port is tested against a save that really happens.
        QTest::keyClicks(f.PP, "7");
        QTest::mouseClick(f.buSimpan, Qt::LeftButton);
        QCOMPARE(readRegistryString(RegistryPath::ConfigServerPort), QByteArray(StartPort));
        QCOMPARE(f.txtPortSwitch->text(), QString(StartPort));
    }

    void blankPpIsRefused()
    {
        Tf_konfigClient &f = open();
        f.PP->selectAll();
        QTest::keyClick(f.PP, Qt::Key_Backspace);
        // Emptying the box still counts as an edit and enables the button; it is the save that
        // refuses.
        QVERIFY(f.buSimpan->isEnabled());
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buSimpan, Qt::LeftButton);
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().code, Code);
        QCOMPARE(MessageScript::last().number, 16);
        QCOMPARE(MessageScript::last().text, QByteArray("Input KODE PP harus diisi !"));
        // The refusal comes before the write, so the earlier id stands.
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("LKT00001"));
    }

    void ppOfAnotherFormIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        // The rows trace the rule of eight or nine characters, three letters first and a digit
        // last. LKTCBR001 shows that letters may follow the first three. LKT0002 has seven
        // characters, and LK000002 has a digit in third place.
        QTest::newRow("eight") << "LKT00002" << true;
        QTest::newRow("nine") << "LKTCBR001" << true;
        QTest::newRow("lower case") << "lkt00002" << true;
        QTest::newRow("a digit short") << "LKT0002" << false;
        QTest::newRow("a digit among the first three") << "LK000002" << false;
        QTest::newRow("a letter at the end") << "LKT0000A" << false;
        QTest::newRow("digits only") << "12345678" << false;
    }

    void ppOfAnotherFormIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        Tf_konfigClient &f = open();
        f.PP->selectAll();
        QTest::keyClicks(f.PP, typed);
        // An answer is queued only for the rows that show a box; otherwise it would stay pending
        // and fail cleanup().
        if (!saved)
            MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buSimpan, Qt::LeftButton);
        if (saved) {
            QCOMPARE(MessageScript::shown().size(), 0);
            // The id is stored as typed, so lkt00002 is not raised to capitals.
            QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), typed.toLatin1());
            return;
        }
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().code, Code);
        QCOMPARE(MessageScript::last().text,
                 "KODE PP " + typed.toLatin1() +
                     " TIDAK SESUAI FORMAT.\r\nKODE PP terdiri dari 8 atau 9 huruf dan angka, "
                     "diawali 3 huruf dan diakhiri angka (contoh: LKT00001).");
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("LKT00001"));
        // A refused save leaves the button enabled, so the id can be corrected and saved again.
        QVERIFY(f.buSimpan->isEnabled());
    }

    void ppTakesLettersAndDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown");
        // Typed text loses just the character that is not allowed, so "A B" becomes "AB". A paste
        // with one such character is dropped whole, so "AB\tCD" leaves the box empty.
        QTest::newRow("a blank typed") << "A B" << false << "AB";
        QTest::newRow("a slash typed") << "A/B" << false << "AB";
        QTest::newRow("a paste with a tab") << "AB\tCD" << true << "";
        QTest::newRow("a paste with a slash") << "../1" << true << "";
        QTest::newRow("nine at most") << "ABCDEFGHIJK" << false << "ABCDEFGHI";
        // Seven characters are too few for a save, but the box takes them: while editing, only the
        // kind of character and the limit of nine count.
        QTest::newRow("a clean paste") << "lkt0042" << true << "lkt0042";
    }

    void ppTakesLettersAndDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        Tf_konfigClient &f = open();
        f.PP->selectAll();
        QTest::keyClick(f.PP, Qt::Key_Backspace);
        if (pasted) {
            // Pasting through the clipboard and Ctrl+V hands the text over in one piece, where
            // keyClicks would deliver it character by character.
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(f.PP, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(f.PP, typed);
        }
        QCOMPARE(f.PP->text(), shown);
        // The form's state has to follow the box on each edit, not just on a save.
        QCOMPARE(f.state().pp, shown.toLatin1());
    }

    void enrolmentAtPartnersThatEnrol()
    {
        // Replaces the MITRA01 installation made by init(), and has to come before open() because
        // the form reads it when it opens.
        install("HXL", "HXL00009");
        // A recognisable value that differs from any computed identity, so the later comparison
        // shows whether enrolling changed the identity the program is running with.
        TerminalIdentityCode = QByteArray(32, 'A');
        const int mark = sim.requests().size();
        Tf_konfigClient &f = open();
        QCOMPARE(f.buGetId->text(), QString("REGISTER"));
        QCOMPARE(enrolments(mark).size(), 0);

        // The identity of what the form shows, sent and shown at once.
        QTest::keyClick(f.PP, Qt::Key_End);
        QTest::keyClick(f.PP, Qt::Key_Backspace);
        QTest::keyClicks(f.PP, "7");
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buGetId, Qt::LeftButton);
        // Partner HXL and the edited id HXL00007 are joined. The id on the form counts, not
        // HXL00009, which is still in the registry.
        const QByteArray identity = TerminalIdentity("HXLHXL00007");
        QList<QJsonObject> sent = enrolments(mark);
        QCOMPARE(sent.size(), 1);
        // Field 48 carries "001" followed by the 32 characters of the identity.
        QCOMPARE(SimFixture::field(sent.first(), 48), "001" + identity);
        QCOMPARE(formTexts(), QByteArrayList{"TERMINAL BERHASIL DIDAFTARKAN"});
        QCOMPARE(MessageScript::last().code, Code);
        QCOMPARE(identityShown(), groupsOf(identity));
        // Registering already moves the running program to the new id; the registry is checked
        // only after the save below.
        QCOMPARE(PaymentPointId, QByteArray("HXL00007"));
        QCOMPARE(TerminalIdentityCode, QByteArray(32, 'A'));

        // Each save sends one more.
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buSimpan, Qt::LeftButton);
        // The mark has not moved, so this is the running total: one from REGISTER and one from the
        // save.
        QCOMPARE(enrolments(mark).size(), 2);
        QCOMPARE(readRegistryString(RegistryPath::PaymentPointId), QByteArray("HXL00007"));

        // Without an answer the exchange's box says so, and the form adds none.
        QVERIFY(sim.addFault(faultOn("613", {{"no_answer", true}})));
        // Clears the boxes of the two successful enrolments, so that the count of one below covers
        // just the failed attempt.
        MessageScript::clear();
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buGetId, Qt::LeftButton);
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().text, QByteArray(testsupport::AdminFailureBox));
        // The simulator lists the request although it withheld the answer, which brings the total
        // to three.
        QCOMPARE(enrolments(mark).size(), 3);
    }

    void unsavedSettingsAreTold()
    {
        Tf_konfigClient &f = open();
        // Switched on after the form is open, because opening writes settings back too and would
        // meet the failure first.
        setRegistryWritesFail(true);
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(child<QRadioButton>("rgKertas2"), Qt::LeftButton);
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(child<QRadioButton>("cbxKoneksi1"), Qt::LeftButton);
        // LKT000015 is a valid id, so the save gets past the format check and fails at the write.
        QTest::keyClicks(f.PP, "5");
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(f.buSimpan, Qt::LeftButton);
        const QByteArrayList texts = formTexts();
        // One message for each of the three attempts: paper, connection and save.
        QCOMPARE(texts, QByteArrayList(3, "PENGATURAN TIDAK DAPAT DISIMPAN."));
        QCOMPARE(MessageScript::last().code, Code);
        QCOMPARE(MessageScript::last().number, 100);
        // Only writes are made to fail; reading still works and shows that the paper kept its old
        // value.
        QCOMPARE(readRegistryString(RegistryPath::PaperSetting), QByteArray("0"));
    }

    void checkForUpdatesOpensTheUpdater()
    {
        Tf_konfigClient &f = open();
        // Prepared before the click, since the updater is modal and the click does not return
        // until it is closed.
        testsupport::ModalWindow updater("f_update");
        updater.click("buClose");
        // The click is put off until wait() runs the event loop. Called directly, it would hold
        // the test inside the updater before wait() was reached.
        QTimer::singleShot(0, &f, [&] { f.buCheckUpdates->click(); });
        QVERIFY2(updater.wait(), qPrintable(updater.errorString()));
    }
};

QTEST_MAIN(TestKonfigClient)
#include "tst_konfigClient.moc"
