// The agent's own administration in the main window against loket-sim: the mobile-app
// registration (the opening's "614" "001", the registration's 88 characters, a refusal that can
// be sent again, the read-only "88", the masked maiden name that no log gets) and the deposit
// ticket (the amount rules, the total and expiry shown, a refusal, a total that is no amount
// keeping the last ticket); every way an opening or a registration can fail leaves the button
// disabled or the inputs as they were, and two quick clicks send once.

#include "shell/shellScreens.h"
#include "shell/u_MenuUtama.h"
#include "shell/u_RegistrasiMobile.h"
#include "shell/u_TiketDeposit.h"

#include "common/SystemConstants.h"
#include "common/uSharedState.h"
#include "host/authChecks.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "vkunit/vkRupiahEdit.h"

#include "agentAdminCases.h"
#include "cashierFixture.h"
#include "testSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{

// Ten characters, so a registration pads it with 40 blanks to fill the 50 of its name part.
// maidenNameMaskedAndNeverLogged also searches the logs and the home folder for exactly this text.
constexpr char MaidenName[] = "SITI AMINA";
// Compared byte for byte, with "\r" as the line break. A connection closed without an answer, a
// cut answer and a timeout all end in this one text, for openings, registrations and tickets
// alike.
constexpr char ConnectionFailed[] = "Ada kegagalan proses sistem\rPenyebab --> Gagal Koneksi Ke Server "
                                   "Adminitrasi\r\rUlangi sekali lagi !";
// What the registration form's labels and inputs hold until an opening has filled them.
// openingFails compares against it to prove that a failed opening left the form untouched.
const QString StartBlanks(86, QLatin1Char(' '));

// Keys for pointKeys that make the payment point one already registered, so that an opening is
// answered "88" instead of "00". The address, phone and contact are those the default world shows
// too; the card and the maiden name are what the read-only form has to fill in.
QJsonObject registeredApp()
{
    return {{"mobile_app", QJsonObject{{"village", "SUKAMAJU"}, {"district", "SUKAJADI"},
                                       {"regency", "KOTA BANDUNG"}, {"province", "JAWA BARAT"},
                                       {"phone", "081234500001"}, {"contact", "BUDI SANTOSO"},
                                       {"maiden_name", MaidenName}, {"app_number", "081299990000"},
                                       {"card", "3273010101010001"}, {"registered", true}}}};
}

// Searches the folder and its subfolders and gives the names of the files that hold the text,
// joined by commas, so that a failing check can print where it was found. An empty result means
// that no file that could be read holds it.
QByteArray homeFilesHolding(const QString &Folder, const QByteArray &Text)
{
    QByteArrayList holding;
    // QDir::Hidden is needed because dot files would otherwise be passed over, and a leak into one
    // of them would go unseen.
    QDirIterator files(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is skipped and counts as not holding the text.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(Text))
            holding << file.fileName().toLocal8Bit();
    }
    return holding.join(", ");
}

} // namespace

using agentadmincases::adminFault;
using agentadmincases::field;
using agentadmincases::pointKeys;

// One fixture and at most one main window serve a case. init() starts a logged-in default world, a
// case that needs another world calls start() before it opens a form, and cleanup() takes the
// window down before the world. Requests are counted from a mark taken just before the step under
// test, so those of earlier steps don't disturb the count.
class TestAgentAdmin : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that on destruction the window goes first and the fixture it
    // runs on goes last.
    testsupport::CashierFixture fx;
    // Made by the first open() of a case and kept for later ones, so that a form can be opened
    // twice in the same window. Null between cases.
    std::unique_ptr<TF_MenuUtama> window;

    // Replaces the world that init() has already started. With no options it gives a fresh default
    // world, which drops whatever the case has registered so far.
    bool start(const testsupport::CashierOptions &Options = {})
    {
        return agentadmincases::startCase(fx, Options);
    }

    // The main window shown, then the menu action with the boxes its opening shows answered.
    template <typename Form> Form *open(const char *Action, int Boxes = 0)
    {
        // The window is made only when a case first needs it, so a case can still change its world
        // beforehand. The events are processed so that the window is really up before the action
        // runs.
        if (!window) {
            window = std::make_unique<TF_MenuUtama>();
            window->show();
            QCoreApplication::processEvents();
        }
        // The answers are queued before the action because the boxes come up while it runs. Boxes
        // must be the exact number: one too many stays in the queue and fails the pending() check
        // in cleanup().
        for (int i = 0; i < Boxes; ++i)
            MessageScript::queue(MessageButton::OK);
        window->runAction(Action);
        // The form is looked up by its class name and cast, so the result is null when the action
        // opened nothing or something else. Callers check it before use.
        return qobject_cast<Form *>(window->form(Form::staticMetaObject.className()));
    }

    // Boxes is 0 for an opening answered "00", and 1 for an "88" or an opening that fails, since
    // each of those shows one message.
    Tf_RegistrasiMobile *openRegistration(int Boxes = 0)
    {
        return open<Tf_RegistrasiMobile>("actRegisterMobile", Boxes);
    }

    Tf_TiketDeposit *openTicket() { return open<Tf_TiketDeposit>("actTiketDeposit"); }

    // Types the three inputs as a user would, so the checks on keystrokes run as well. Setting the
    // text directly would go past them, which typedTextRefused does on purpose.
    static void fill(Tf_RegistrasiMobile *Form, const QString &Number, const QString &Name,
                     const QString &Card)
    {
        for (auto [edit, text] : {std::pair{Form->txtNoHP, Number},
                                  std::pair{Form->txtNamaIBU, Name},
                                  std::pair{Form->txtNoKTP, Card}}) {
            // Selecting everything first makes the typing replace what an earlier step left in the
            // input instead of adding to it.
            edit->selectAll();
            testsupport::type(edit, text);
        }
    }

    // The opening and the registration share code "614" and differ in the first three characters
    // of field 48: "001" opens, "002" registers. Filtering on "002" keeps an opening after the
    // mark out of the count.
    QList<QJsonObject> registrations(int Mark) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : fx.management("614", Mark)) {
            if (field(request, 48).startsWith("002"))
                out << request;
        }
        return out;
    }

    // True when all three inputs are enabled. Its negation would only say that at least one is
    // disabled, so the read-only cases check each input by itself.
    static bool editable(const Tf_RegistrasiMobile *Form)
    {
        return Form->txtNoHP->isEnabled() && Form->txtNamaIBU->isEnabled() &&
               Form->txtNoKTP->isEnabled();
    }

    // Typed, or pasted when it holds the grouping dots (a typed "." is a decimal separator).
    static QString ticketTyped(Tf_TiketDeposit *Form, const QString &Typed)
    {
        // Focus and selection come first, so that the keys or the paste go to this input and
        // replace the amount already in it.
        Form->txtSetoran->setFocus();
        Form->txtSetoran->selectAll();
        if (Typed.contains(QLatin1Char('.'))) {
            QApplication::clipboard()->setText(Typed);
            QTest::keySequence(Form->txtSetoran, QKeySequence::Paste);
        } else {
            QTest::keyClicks(Form->txtSetoran, Typed);
        }
        // The text as the input has regrouped it: typing "25000" returns "25.000".
        return Form->txtSetoran->text();
    }

private slots:
    // Done once for all cases: the screens are registered and F_ProsesThread exists before a main
    // window is made, and cleanup() reads F_ProsesThread after each case.
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        F_ProsesThread = new TF_ProsesThread;
        RegisterShellScreens();
    }

    // Sets the login values after the start, in the same order as startCase, so a case that
    // doesn't call start() has the same state as one that does.
    void init()
    {
        QVERIFY2(fx.start(), qPrintable(fx.errorString()));
        agentadmincases::loggedIn();
    }

    void cleanup()
    {
        // The window goes while the fixture is still running, because its forms belong to that
        // world.
        window.reset();
        // An answer still queued means that a box the case expected was never shown.
        QCOMPARE(MessageScript::pending(), 0);
        QVERIFY(!F_ProsesThread->isVisible());
        fx.finish();
    }

    // --- NIVA MOBILE ------------------------------------------------------------------------

    void openingFillsTheForm()
    {
        // The mark comes before the opening here, because the opening's own request is what is
        // counted.
        const int mark = fx.mark();
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("REGISTRASI NIVA MOBILE"));
        const QList<QJsonObject> asked = fx.management("614", mark);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(field(asked[0], 48), QByteArray("001"));
        // An opening answered "00" shows no box, which is why openRegistration() is called without
        // answers.
        QVERIFY(MessageScript::shown().isEmpty());
        QCOMPARE(form->lblIdpp->text().trimmed(), QStringLiteral("LKT00001")); // 42 as it came
        // The label keeps the blanks that fill the name up to 40 characters, so the expected text
        // is padded too and not trimmed.
        QCOMPARE(form->lblNamaPP->text(), QStringLiteral("LOKET DEMO SUKAMAJU").leftJustified(40));
        QCOMPARE(form->lblDesa->text(), QStringLiteral("SUKAMAJU"));
        QCOMPARE(form->lblKecamatan->text(), QStringLiteral("SUKAJADI"));
        QCOMPARE(form->lblKabupaten->text(), QStringLiteral("KOTA BANDUNG"));
        QCOMPARE(form->lblProvinsi->text(), QStringLiteral("JAWA BARAT"));
        QCOMPARE(form->lblNoHP->text(), QStringLiteral("081234500001"));
        QCOMPARE(form->lblNamaKontak->text(), QStringLiteral("BUDI SANTOSO"));
        // A good opening empties the inputs of their start blanks, which would otherwise stand in
        // front of what the agent types.
        QCOMPARE(form->txtNoHP->text(), QString());
        QCOMPARE(form->focusWidget(), form->txtNoHP);
        QVERIFY(editable(form));
        QVERIFY(form->btnRegister->isEnabled());
        QCOMPARE(form->shown().stage, Tf_RegistrasiMobile::Stage::Open);
    }

    void registrationSent_data()
    {
        // Column "name" is what is typed and "sentName" the 50 characters that must arrive in
        // field 48, padded or cut.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sentName");
        QTest::newRow("10 characters") << QString(MaidenName)
                                       << QByteArray(MaidenName) + QByteArray(40, ' ');
        // 48 times "N" and "OPQ" make 51 characters. The first 50 end in "OP", so the "Q" is
        // dropped and the card number behind it keeps its place.
        QTest::newRow("over 50: its first 50")
            << QString(48, 'N') + "OPQ" << QByteArray(48, 'N') + "OP";
    }

    void registrationSent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, sentName);
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        fill(form, "081234567890", name, "3273010101010001");
        const int mark = fx.mark();
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        const QList<QJsonObject> sent = registrations(mark);
        QCOMPARE(sent.size(), 1);
        // Fixed widths without separators: "002" is 3, the phone number is padded from 12 to 15,
        // the name takes 50 and the card number is padded from 16 to 20, which makes 88. A part of
        // another width would shift all that follow it.
        QCOMPARE(field(sent[0], 48),
                 "002081234567890   " + sentName + "3273010101010001    ");
        QCOMPARE(field(sent[0], 48).size(), 88);
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{"REGISTRASI BERHASIL"});
        QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
        // After a success nothing can be changed or sent a second time, but the form goes on
        // showing what was registered.
        QVERIFY(!form->txtNoHP->isEnabled());
        QVERIFY(!form->txtNamaIBU->isEnabled());
        QVERIFY(!form->txtNoKTP->isEnabled());
        QVERIFY(!form->btnRegister->isEnabled());
        QCOMPARE(form->txtNoHP->text(), QStringLiteral("081234567890"));
    }

    void refusedRegistrationSendsAgain()
    {
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        // The count of 1 lets the fault hit the first registration alone, so the second attempt
        // reaches the simulator's normal answer. The sub-code "002" leaves openings untouched.
        QVERIFY(fx.sim->addFault(adminFault(
            "614", "002", {{"set_fields", QJsonObject{{"39", "05"}, {"62", "NOMOR SUDAH DIPAKAI"}}},
                           {"count", 1}})));
        fill(form, "081234567890", MaidenName, "3273010101010001");
        // Taken before the first attempt, so that both registrations are counted and the second is
        // found at index 1.
        const int mark = fx.mark();
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{"NOMOR SUDAH DIPAKAI"});
        // A refusal must leave the inputs open and filled, so the agent can correct one of them
        // without typing the rest again.
        QVERIFY(editable(form));
        QVERIFY(form->btnRegister->isEnabled());
        QCOMPARE(form->txtNoHP->text(), QStringLiteral("081234567890"));
        // Corrected and sent again.
        form->txtNoHP->selectAll();
        testsupport::type(form->txtNoHP, "081234567891");
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        const QList<QJsonObject> sent = registrations(mark);
        QCOMPARE(sent.size(), 2);
        // The corrected number is what goes out the second time, not the one kept from the refused
        // attempt.
        QVERIFY(field(sent[1], 48).startsWith("002081234567891   "));
        QCOMPARE(MessageScript::last().text, QByteArray("REGISTRASI BERHASIL"));
    }

    void registeredReadOnly()
    {
        // The default world starts unregistered. This case registers first and relies on the
        // simulator remembering it for the second opening.
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        fill(form, "081234567890", MaidenName, "3273010101010001");
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        // Drops the success message, so that the texts compared below are those of the second
        // opening alone.
        MessageScript::clear();

        // Opened again: the server now answers "88".
        form = openRegistration(1);
        QVERIFY(form);
        QCOMPARE(testsupport::shownTexts(),
                 QByteArrayList{"PAYMENT POINT SUDAH TERDAFTAR DI NIVA MOBILE"});
        QCOMPARE(form->shown().stage, Tf_RegistrasiMobile::Stage::Registered);
        // These are the values sent by the first registration and given back by the server. The
        // number is the one typed, 081234567890, not the contact phone that lblNoHP shows.
        QCOMPARE(form->txtNoHP->text(), QStringLiteral("081234567890"));
        QCOMPARE(form->txtNoKTP->text(), QStringLiteral("3273010101010001"));
        QCOMPARE(form->txtNamaIBU->text(), QString(MaidenName));
        QCOMPARE(form->lblDesa->text(), QStringLiteral("SUKAMAJU"));
        QVERIFY(!form->txtNoHP->isEnabled());
        QVERIFY(!form->txtNamaIBU->isEnabled());
        QVERIFY(!form->txtNoKTP->isEnabled());
        QVERIFY(!form->btnRegister->isEnabled());
        // Read-only: a click sends nothing.
        const int mark = fx.mark();
        // Called directly because a disabled button ignores a mouse click. This proves that the
        // handler itself refuses to send, apart from the button's state.
        form->btnRegisterClick();
        QVERIFY(registrations(mark).isEmpty());
    }

    void maidenNameMaskedAndNeverLogged()
    {
        // First half: a world already registered, so the name arrives from the server without
        // having been typed.
        QVERIFY(start({.change = pointKeys(registeredApp())}));
        Tf_RegistrasiMobile *form = openRegistration(1);
        QVERIFY(form);
        // The server's value on an "88" is masked as well as what is typed.
        QCOMPARE(form->txtNamaIBU->text(), QString(MaidenName));
        QCOMPARE(form->txtNamaIBU->echoMode(), QLineEdit::Password);
        // displayText() is what the screen shows and text() what the input holds. They must
        // differ, or the mask has no effect.
        QVERIFY(form->txtNamaIBU->displayText() != form->txtNamaIBU->text());
        // The window is dropped before start() finishes the world it was opened in. The next
        // openRegistration() then makes a new one.
        window.reset();
        MessageScript::clear();

        // Second half: an unregistered world, where the name is typed and really sent.
        QVERIFY(start());
        form = openRegistration();
        QVERIFY(form);
        fill(form, "081234567890", MaidenName, "3273010101010001");
        QCOMPARE(form->txtNamaIBU->echoMode(), QLineEdit::Password);
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, QByteArray("REGISTRASI BERHASIL"));
        // Counts from the start of this world. It proves that the name did go out, so finding it
        // in no log is not just the result of nothing having been sent.
        QCOMPARE(registrations(0).size(), 1);
        // The activity lines are checked one by one, so that a failure prints the line that holds
        // the name.
        for (const QByteArray &line : fx.activity())
            QVERIFY2(!line.contains(MaidenName), line.constData());
        // The whole home folder is searched as well, because the name could be written to a file
        // that the activity lines don't cover.
        const QByteArray holding = homeFilesHolding(fx.home.path(), MaidenName);
        QVERIFY2(holding.isEmpty(), holding.constData());
    }

    // Two ways around the keyboard: text set by code, which is caught when the button is pressed,
    // and a paste, which is caught at once.
    void typedTextRefused()
    {
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        // Text put in another way is checked again before anything is sent.
        form->txtNamaIBU->setText(QString::fromUtf8("SITI \u0101MINA"));
        const int mark = fx.mark();
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(),
                 QByteArrayList{"NAMA GADIS IBU KANDUNG tidak boleh mengandung karakter khusus !"});
        // The check comes before the request, so refused text causes no traffic at all.
        QVERIFY(registrations(mark).isEmpty());
        MessageScript::clear();
        // Pasted, a control character never reaches the card number.
        form->txtNoKTP->setFocus();
        form->txtNoKTP->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("3273\t0101"));
        // Queued before the paste, since the box it answers is raised by the paste itself.
        MessageScript::queue(MessageButton::OK);
        QTest::keySequence(form->txtNoKTP, QKeySequence::Paste);
        // Waits for the box instead of expecting it right after the key, so the check holds even
        // if the box comes up a little later.
        QTRY_COMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().text,
                 QByteArray("NO KTP tidak boleh mengandung karakter kontrol !"));
        QVERIFY(!form->txtNoKTP->text().contains(QLatin1Char('\t')));
    }

    // --- Openings and registrations that fail ---------------------------------------------------

    void openingFails_data()
    {
        // Column "keys" changes the payment point, where empty keys leave it unregistered, "fault"
        // is what goes wrong with the opening, and "boxes" lists the messages expected.
        QTest::addColumn<QJsonObject>("keys");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArrayList>("boxes");
        QTest::newRow("closed without an answer")
            << QJsonObject() << adminFault("614", "001", {{"no_answer", true}})
            << QByteArrayList{ConnectionFailed};
        QTest::newRow("cut") << QJsonObject() << adminFault("614", "001", {{"cut_bytes", 20}})
                             << QByteArrayList{ConnectionFailed};
        // The delay of 1500 ms is longer than the one-second timeout that openingFails sets, so
        // the answer comes too late.
        QTest::newRow("timed out") << QJsonObject()
                                   << adminFault("614", "001", {{"delay_ms", 1500}})
                                   << QByteArrayList{ConnectionFailed};
        QTest::newRow("refused") << QJsonObject()
                                 << adminFault("614", "001",
                                               {{"set_fields", QJsonObject{{"39", "05"},
                                                                           {"62", "DITOLAK"}}}})
                                 << QByteArrayList{"DITOLAK"};
        // The reply code still says success, but field 45 no longer fits the request. Such an
        // answer must be treated as a failure and not fill the form.
        QTest::newRow("a 00 with a bad field 45")
            << QJsonObject()
            << adminFault("614", "001", {{"set_fields", QJsonObject{{"45", "0000000000"}}}})
            << QByteArrayList{ReplyCheckFailedText};
        // LKT09999 is not the point that asked, LKT00001. An "88" goes through the same checks as
        // a "00", so another point's registration is not shown.
        QTest::newRow("an 88 with a bad field 42")
            << registeredApp()
            << adminFault("614", "001", {{"set_fields", QJsonObject{{"42", "LKT09999"}}}})
            << QByteArrayList{ReplyCheckFailedText};
        QTest::newRow("an 88 with a bad field 45")
            << registeredApp()
            << adminFault("614", "001", {{"set_fields", QJsonObject{{"45", "0000000000"}}}})
            << QByteArrayList{ReplyCheckFailedText};
    }

    void openingFails()
    {
        QFETCH(QJsonObject, keys);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, boxes);
        // The short timeout is there for the "timed out" row, which would otherwise take the
        // normal time to fail. The other rows run with it too.
        QVERIFY(start({.change = pointKeys(keys), .timeoutSeconds = 1}));
        QVERIFY(fx.sim->addFault(fault));
        // One queued answer for each expected box, so a missing box shows up as an answer left
        // over in cleanup().
        Tf_RegistrasiMobile *form = openRegistration(int(boxes.size()));
        QVERIFY(form);
        QCOMPARE(testsupport::shownTexts(), boxes);
        // Nothing filled, and nothing can be sent: the start texts would go out as the agent's.
        QCOMPARE(form->lblIdpp->text(), StartBlanks);
        QCOMPARE(form->lblDesa->text(), StartBlanks);
        QCOMPARE(form->txtNoHP->text(), StartBlanks);
        QCOMPARE(form->txtNamaIBU->text(), StartBlanks);
        // Without an opening there is nothing valid to register from, so the button stays off. The
        // direct call to its handler below shows that the handler holds back too.
        QVERIFY(!form->btnRegister->isEnabled());
        const int mark = fx.mark();
        form->btnRegisterClick();
        QVERIFY(registrations(mark).isEmpty());
    }

    void registrationFails_data()
    {
        // Here the opening succeeds, because each fault names sub-code "002". Only the
        // registration goes wrong.
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArrayList>("boxes");
        // A reply that fails its checks gives another text here than at the opening, where
        // ReplyCheckFailedText is shown.
        QTest::newRow("a 00 with a bad field 45")
            << adminFault("614", "002", {{"set_fields", QJsonObject{{"45", "0000000000"}}}})
            << QByteArrayList{"GAGAL MEMPROSES RESPONSE"};
        QTest::newRow("a 00 with a bad field 42")
            << adminFault("614", "002", {{"set_fields", QJsonObject{{"42", "LKT09999"}}}})
            << QByteArrayList{"GAGAL MEMPROSES RESPONSE"};
        QTest::newRow("closed without an answer")
            << adminFault("614", "002", {{"no_answer", true}})
            << QByteArrayList{ConnectionFailed};
        QTest::newRow("cut") << adminFault("614", "002", {{"cut_bytes", 20}})
                             << QByteArrayList{ConnectionFailed};
    }

    void registrationFails()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, boxes);
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        QVERIFY(fx.sim->addFault(fault));
        fill(form, "081234567890", MaidenName, "3273010101010001");
        QList<quint8> answers;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            answers << MessageButton::OK;
        testsupport::pay(form->btnRegister, answers);
        QCOMPARE(testsupport::shownTexts(), boxes);
        // Unlike after a failed opening, the button stays enabled and the three inputs keep their
        // text, so the agent can send the same data again.
        QVERIFY(editable(form));
        QVERIFY(form->btnRegister->isEnabled());
        QCOMPARE(form->txtNoHP->text(), QStringLiteral("081234567890"));
        QCOMPARE(form->txtNamaIBU->text(), QString(MaidenName));
        QCOMPARE(form->txtNoKTP->text(), QStringLiteral("3273010101010001"));
    }

    void registrationTwoQuickClicks()
    {
        Tf_RegistrasiMobile *form = openRegistration();
        QVERIFY(form);
        fill(form, "081234567890", MaidenName, "3273010101010001");
        // Holds the answer back for 600 ms, so that the second click at 300 ms falls while the
        // first request is still under way.
        QVERIFY(fx.sim->addFault(adminFault("614", "002", {{"delay_ms", 600}})));
        const int mark = fx.mark();
        // Armed before the first click, because that click returns only when the request is over.
        // With the form as context the timer is dropped if the form goes away first.
        QTimer::singleShot(300, form, [form] { QTest::mouseClick(form->btnRegister, Qt::LeftButton); });
        testsupport::pay(form->btnRegister, {MessageButton::OK});
        // Gives a wrongly accepted second click time to send its request before the requests are
        // counted.
        QTest::qWait(100);
        QCOMPARE(registrations(mark).size(), 1);
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{"REGISTRASI BERHASIL"});
    }

    // --- TIKET DEPOSIT ----------------------------------------------------------------------

    void ticketShown()
    {
        Tf_TiketDeposit *form = openTicket();
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("TIKET DEPOSIT"));
        // Counted from 0, so it covers the opening itself: unlike the registration form, this one
        // asks the server nothing until the button is pressed.
        QVERIFY(fx.management("619", 0).isEmpty());
        // The result part stays hidden until there is a ticket. isHidden() asks for the widget's
        // own state, so the answer doesn't depend on whether its parent is on screen.
        for (QWidget *hidden : {static_cast<QWidget *>(form->Label1),
                                static_cast<QWidget *>(form->vkRupiahEdit1),
                                static_cast<QWidget *>(form->Label2),
                                static_cast<QWidget *>(form->Label4),
                                static_cast<QWidget *>(form->Memo1)})
            QVERIFY(hidden->isHidden());
        QCOMPARE(form->txtSetoran->text(), QStringLiteral("0"));
        QCOMPARE(form->txtSetoran->maxLength(), 18);
        QCOMPARE(ticketTyped(form, "25000"), QStringLiteral("25.000"));
        const int mark = fx.mark();
        QTest::mouseClick(form->btnCek, Qt::LeftButton);
        const QList<QJsonObject> asked = fx.management("619", mark);
        QCOMPARE(asked.size(), 1);
        // Field 48 is "001" and the amount as twelve digits with leading zeros: 25000 becomes
        // 000000025000. The grouping dots of the input are not sent.
        QCOMPARE(field(asked[0], 48), QByteArray("001000000025000"));
        QVERIFY(MessageScript::shown().isEmpty());
        // The total is the amount with the ticket's own three digits.
        QVERIFY(form->ticket());
        const qint64 total = form->ticket()->total;
        // An amount of 25000 must give a total from 25001 to 25999. The thousands stay as asked
        // and the last three digits tell this ticket from another.
        QVERIFY2(total > 25000 && total < 26000, QByteArray::number(total).constData());
        // The same total is checked as a number and as the grouped text, since the two could drift
        // apart.
        QCOMPARE(form->vkRupiahEdit1->GetNumerik(), currencyFromRupiah(total));
        QCOMPARE(form->vkRupiahEdit1->text().toLatin1(), GroupThousands(QByteArray::number(total)));
        QCOMPARE(form->Label4->text(), QStringLiteral("16-03-2024 10:20"));
        for (QWidget *shown : {static_cast<QWidget *>(form->Label1),
                               static_cast<QWidget *>(form->vkRupiahEdit1),
                               static_cast<QWidget *>(form->Label2),
                               static_cast<QWidget *>(form->Label4),
                               static_cast<QWidget *>(form->Memo1)})
            QVERIFY(!shown->isHidden());
        // Shown for reading only: the agent can't change the total or the instructions.
        QVERIFY(!form->vkRupiahEdit1->isEnabled());
        QVERIFY(!form->Memo1->isEnabled());
        const QStringList memo = form->Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(memo.size(), 10);
        QCOMPARE(memo.first(), QStringLiteral("Informasi Tiket Deposit"));
        // Lines eight to ten of the ten are the account lines, one for each bank, in this order.
        QCOMPARE(memo.mid(7), (QStringList{"1. 0000000000 (Rekening VNQ)",
                                           "2. 0000000000 (Rekening BCA)",
                                           "3. 0000000000 (Rekening WKE)"}));
    }

    void ticketAsReceived()
    {
        // The world dictates both values, so the test can tell exactly what the form does with
        // them. The blanks around the expiry and the tags in it are deliberate.
        QVERIFY(start({.change = pointKeys({{"deposit_ticket",
                                             QJsonObject{{"total", "1000123"},
                                                         {"expiry", " 16-03-2024 <b>23:59</b> "}}}})}));
        Tf_TiketDeposit *form = openTicket();
        QVERIFY(form);
        ticketTyped(form, "1000000");
        QTest::mouseClick(form->btnCek, Qt::LeftButton);
        QCOMPARE(form->vkRupiahEdit1->text(), QStringLiteral("1.000.123"));
        // The expiry is shown as it came: neither trimmed nor read as a date.
        QCOMPARE(form->Label4->text(), QStringLiteral(" 16-03-2024 <b>23:59</b> "));
        // A label left to detect the format itself would take the tags for rich text and show
        // 23:59 in bold without them.
        QCOMPARE(form->Label4->textFormat(), Qt::PlainText);
    }

    void ticketRefused_data()
    {
        // Column "script" is how the simulator answers the ticket and "fault" is a fault on code
        // "619". A row uses one of them and leaves the other empty.
        QTest::addColumn<QJsonObject>("script");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArrayList>("boxes");
        // With no reason from the server in field 62, the form puts its own text in the box.
        QTest::newRow("05 with an empty field 62")
            << QJsonObject{{"code", "05"}} << QJsonObject() << QByteArrayList{TicketFailedText};
        QTest::newRow("05 with a text")
            << QJsonObject{{"code", "05"}, {"text", "TIKET MASIH AKTIF"}} << QJsonObject()
            << QByteArrayList{"TIKET MASIH AKTIF"};
        // The null sub-code leaves "product" out of the fault, so it is tied to the code "619"
        // alone.
        QTest::newRow("closed without an answer")
            << QJsonObject() << adminFault("619", nullptr, {{"no_answer", true}})
            << QByteArrayList{ConnectionFailed};
        QTest::newRow("cut") << QJsonObject() << adminFault("619", nullptr, {{"cut_bytes", 12}})
                             << QByteArrayList{ConnectionFailed};
        QTest::newRow("a total that is no number")
            << QJsonObject{{"total", "12a"}} << QJsonObject() << QByteArrayList{TicketFailedText};
        // 1000000000000 has thirteen digits, one more than the twelve an amount has in the
        // request, and is refused like text that is no number.
        QTest::newRow("a total of thirteen digits")
            << QJsonObject{{"total", "1000000000000"}} << QJsonObject()
            << QByteArrayList{TicketFailedText};
    }

    void ticketRefused()
    {
        QFETCH(QJsonObject, script);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, boxes);
        QVERIFY(start({.change = pointKeys({{"deposit_ticket", script}})}));
        if (!fault.isEmpty())
            QVERIFY(fx.sim->addFault(fault));
        Tf_TiketDeposit *form = openTicket();
        QVERIFY(form);
        ticketTyped(form, "25000");
        testsupport::pay(form->btnCek, QList<quint8>(boxes.size(), MessageButton::OK));
        QCOMPARE(testsupport::shownTexts(), boxes);
        // The box code is checked for refusals and bad totals only; the connection text is
        // compared without it.
        if (boxes.last() != ConnectionFailed)
            QCOMPARE(MessageScript::last().code, QByteArray("F02:I-TR"));
        // No ticket was ever received, so the result part must still be as the form began: hidden,
        // with a total of 0 and "." for the expiry.
        QVERIFY(!form->ticket());
        QVERIFY(form->vkRupiahEdit1->isHidden());
        QCOMPARE(form->vkRupiahEdit1->GetNumerik(), Currency(0));
        QCOMPARE(form->Label4->text(), QStringLiteral("."));
    }

    void badTotalKeepsTheLastTicket()
    {
        Tf_TiketDeposit *form = openTicket();
        QVERIFY(form);
        ticketTyped(form, "25000");
        QTest::mouseClick(form->btnCek, Qt::LeftButton);
        QVERIFY(form->ticket());
        // Copied as text, since the same widgets are compared again after each of the two
        // failures.
        const QString total = form->vkRupiahEdit1->text();
        const QString expiry = form->Label4->text();
        // The bad total comes with a well-formed new expiry. A form that took over the expiry
        // before checking the total would now show 2030 beside the old total, and the comparison
        // below would find it.
        QVERIFY(fx.sim->addFault(adminFault(
            "619", nullptr, {{"set_fields", QJsonObject{{"62", "12a"}, {"48", "01-01-2030 00:00"}}}})));
        ticketTyped(form, "50000");
        testsupport::pay(form->btnCek, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{TicketFailedText});
        QCOMPARE(form->vkRupiahEdit1->text(), total);
        QCOMPARE(form->Label4->text(), expiry);
        QVERIFY(!form->vkRupiahEdit1->isHidden());
        // A refusal keeps it too.
        MessageScript::clear();
        // The fault above has no count, so it has to be cleared before the next one is set, or
        // both would apply to the same code.
        QVERIFY(fx.sim->clearFaults());
        QVERIFY(fx.sim->addFault(adminFault(
            "619", nullptr, {{"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK"}}}})));
        // The amount is not typed again: 50.000 is still in the input after the failed attempt.
        testsupport::pay(form->btnCek, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{"DITOLAK"});
        QCOMPARE(form->vkRupiahEdit1->text(), total);
        QCOMPARE(form->Label4->text(), expiry);
    }

    void amounts_data()
    {
        // A row has either a "box", when the amount is refused, or "data48", when it is sent.
        // amounts() chooses its checks by whether "box" is empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QByteArray>("data48");
        // 9999 is below the minimum and no multiple of 1.000 either. The minimum text is expected,
        // so that rule is tested first.
        QTest::newRow("9.999") << "9999" << "9.999" << QByteArray("MINIMUM SETORAN ADALAH 10.000")
                               << QByteArray();
        // The minimum itself is accepted.
        QTest::newRow("10.000") << "10000" << "10.000" << QByteArray()
                                << QByteArray("001000000010000");
        // Above the minimum, but 10500 leaves 500 when divided by 1000.
        QTest::newRow("10.500") << "10500" << "10.500"
                                << QByteArray("NOMINAL SETORAN HARUS KELIPATAN 1.000") << QByteArray();
        QTest::newRow("11.000") << "11000" << "11.000" << QByteArray()
                                << QByteArray("001000000011000");
        QTest::newRow("pasted with the dots") << "1.000.000" << "1.000.000" << QByteArray()
                                       << QByteArray("001000001000000");
        // The thirteenth digit, the 1, is not taken: 9999999990001 becomes 999999999000, which is
        // a multiple of 1.000 and fills all twelve digits of the request.
        QTest::newRow("a thirteenth digit: twelve kept")
            << "9999999990001" << "999.999.999.000" << QByteArray()
            << QByteArray("001999999999000");
    }

    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, box);
        QFETCH(QByteArray, data48);
        Tf_TiketDeposit *form = openTicket();
        QVERIFY(form);
        // Checked before the click, so that a wrong grouping is not mistaken for a wrong request.
        QCOMPARE(ticketTyped(form, typed), shown);
        const int mark = fx.mark();
        testsupport::pay(form->btnCek, box.isEmpty() ? QList<quint8>() : QList<quint8>{MessageButton::OK});
        const QList<QJsonObject> asked = fx.management("619", mark);
        if (box.isEmpty()) {
            QVERIFY(MessageScript::shown().isEmpty());
            QCOMPARE(asked.size(), 1);
            QCOMPARE(field(asked[0], 48), data48);
        } else {
            QCOMPARE(testsupport::shownTexts(), QByteArrayList{box});
            QCOMPARE(MessageScript::last().code, QByteArray("F02:I-TR"));
            // A refused amount never reaches the server.
            QVERIFY(asked.isEmpty());
        }
    }

    void ticketTwoQuickClicks()
    {
        Tf_TiketDeposit *form = openTicket();
        QVERIFY(form);
        ticketTyped(form, "25000");
        // Same timing as registrationTwoQuickClicks: the second click at 300 ms lands in the
        // middle of a 600 ms wait.
        QVERIFY(fx.sim->addFault(adminFault("619", nullptr, {{"delay_ms", 600}})));
        const int mark = fx.mark();
        QTimer::singleShot(300, form, [form] { QTest::mouseClick(form->btnCek, Qt::LeftButton); });
        QTest::mouseClick(form->btnCek, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(fx.management("619", mark).size(), 1);
        // The ignored second click must not cost the first one its result.
        QVERIFY(form->ticket());
    }

    void closeShowsTheFooter_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::newRow("TIKET DEPOSIT") << QByteArray("actTiketDeposit");
        QTest::newRow("NIVA MOBILE") << QByteArray("actRegisterMobile");
    }

    void closeShowsTheFooter()
    {
        QFETCH(QByteArray, action);
        // The cast gives both branches the common base class, whose footer buttons are what is
        // tested here.
        TAgentAdminForm *form = action == "actTiketDeposit"
                                    ? static_cast<TAgentAdminForm *>(openTicket())
                                    : openRegistration();
        QVERIFY(form);
        QCOMPARE(form->BitBtn2->text(), QStringLiteral("&TUTUP"));
        QCOMPARE(form->BitBtn2->toolTip(), QStringLiteral("klik untuk melanjutkan proses lain"));
        QCOMPARE(form->buClear->text(), QStringLiteral("&BATAL"));
        // "&BATAL" does nothing.
        const int mark = fx.mark();
        QTest::mouseClick(form->buClear, Qt::LeftButton);
        // Counts requests of any code, not just the form's own.
        QVERIFY(fx.requests(mark).isEmpty());
        QVERIFY(form->isVisible());
        // Hidden by hand first, so that finding it shown afterwards can only come from closing the
        // form.
        window->pBawah->hide();
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!window->pBawah->isHidden());
    }
};

QTEST_MAIN(TestAgentAdmin)
#include "tst_agentAdmin.moc"
