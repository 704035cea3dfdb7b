// The message box: what each code and number shows, the buttons' results, the scripted hook
// that later screen tests rely on, the standard dialogs, and the real widget offscreen.

#include "common/standardDialogs.h"
#include "common/uLoginState.h"
#include "common/u_EMessage.h"
#include "scriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>

// Lets MessageIcon be a column type of the test data and be fetched from it.
Q_DECLARE_METATYPE(MessageIcon)

using Tags = QList<quint8>;
using Ba = QByteArray;

namespace
{

// The order matters: content() answers each box with the first button of its list, so Ya for a
// question and OK for the rest.
const Tags YesNo{MessageButton::Ya, MessageButton::Tidak};
const Tags OkOnly{MessageButton::OK};

// Runs check on the next modal widget from inside its own event loop; a watchdog closes that
// dialog if it is still up after five seconds, so that a broken dialog cannot hang the test.
void onModal(std::function<void(QWidget *)> check)
{
    // The timer fires once an event loop runs, and that is the dialog's own. So onModal() has to
    // be called before the call that opens the dialog, which does not return until the dialog is
    // closed.
    QTimer::singleShot(0, qApp, [check] {
        // A QPointer turns null when the dialog is deleted, so the watchdog does nothing if the
        // check closed the dialog long before the five seconds are over.
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QTimer::singleShot(5000, qApp, [dialog] {
            if (dialog && dialog->isVisible()) {
                qWarning("modal dialog still open after 5 s, closing it");
                // done() ends the dialog even where close() is ignored, as it is by the message
                // box.
                dialog->done(QDialog::Rejected);
            }
        });
        // The watchdog is already set when the check runs, so it also covers a check that gives up
        // halfway. The argument is null if no modal QDialog is up, hence the checks for null at
        // the start of the callers' functions.
        check(dialog);
    });
}

} // namespace

// Two ways of testing: with the scripts active a box is recorded and answered from a queue without
// being shown; between suspend() and resume() the real dialog opens, and a function given to
// onModal() inspects and closes it. The scripted tests must use up exactly the answers they queue.
class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void content_data();
    void content();
    void codeLabelNumber_data();
    void codeLabelNumber();
    void responseError_data();
    void responseError();

    void scriptedResult_data();
    void scriptedResult();
    void scriptFailsWithoutAnswer();
    void scriptFailsOnButtonNotOffered();

    void standardDialogsScripted();

    void realDialog_data();
    void realDialog();
    void realDialogIgnoresEscapeAndClose();
    void realDialogEnter_data();
    void realDialogEnter();
    void realDialogGrowsToItsText_data();
    void realDialogGrowsToItsText();
    void realConfirmDialog();
    void realFileChooserShowsItsFilterByName();
    void realDialogsShowPlainText_data();
    void realDialogsShowPlainText();
};

// Both scripts start empty, so no answer or record of an earlier test is left. The two ids go into
// the texts of some presets, which the rows of content_data spell out.
void TestMessageBox::init()
{
    MessageScript::clear();
    DialogScript::clear();
    PaymentPointId = "PP0042";
    UserId = "KASIR07";
}

void TestMessageBox::cleanup()
{
    // An answer left in the queue means that a box the test counted on never came up, and that
    // fails the test.
    QCOMPARE(MessageScript::pending(), 0);
    QCOMPARE(DialogScript::pending(), 0);
    PaymentPointId.clear();
    UserId.clear();
}

// The first four columns are what a caller passes, the rest what the box must show. In a code such
// as "U02:C-TR" the letter behind the colon picks caption, icon and buttons, and the last two
// letters pick the table in which the number is looked up; a number without an entry there shows
// the caller's text.
void TestMessageBox::content_data()
{
    QTest::addColumn<Ba>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<Ba>("text");
    QTest::addColumn<Ba>("caption");
    QTest::addColumn<Ba>("label");
    QTest::addColumn<Ba>("shownText");
    QTest::addColumn<Ba>("shownCaption");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<Tags>("buttons");

    // kinds
    QTest::newRow("information") << Ba("U02:I-TR") << 100 << Ba("Saldo cukup") << Ba()
                                 << Ba("U02:I-TR:10") << Ba("Saldo cukup") << Ba("Informasi")
                                 << MessageIcon::Information << OkOnly;
    QTest::newRow("question") << Ba("U02:C-TR") << 100 << Ba("Lanjut ?") << Ba()
                              << Ba("U02:C-TR:10") << Ba("Lanjut ?") << Ba("Konfirmasi")
                              << MessageIcon::Question << YesNo;
    QTest::newRow("error") << Ba("U02:E-TR") << 100 << Ba("x") << Ba() << Ba("U02:E-TR:10")
                           << Ba("x") << Ba("Error") << MessageIcon::Error << OkOnly;
    QTest::newRow("warning") << Ba("U03:W-TR") << 100 << Ba("x") << Ba() << Ba("U03:W-TR:10")
                             << Ba("x") << Ba("Peringatan") << MessageIcon::Warning << OkOnly;
    // A letter that is not known gives no icon, an empty caption and OK, but the code itself is
    // kept in the label.
    QTest::newRow("unknown kind") << Ba("U02:Q-TR") << 100 << Ba("x") << Ba() << Ba("U02:Q-TR:10")
                                  << Ba("x") << Ba() << MessageIcon::None << OkOnly;
    QTest::newRow("system error kind N is not a known kind")
        << Ba("U02:N-TR") << 100 << Ba("x") << Ba() << Ba("U02:N-TR:10") << Ba("x") << Ba()
        << MessageIcon::None << OkOnly;
    // A caption from the caller replaces that of the kind, and the text then gets the last two
    // letters of the code in front, here "[DB] :: ".
    QTest::newRow("caption given")
        << Ba("F01:W-DB") << 100 << Ba("Salah") << Ba("Kesalahan Login") << Ba("F01:W-DB:10")
        << Ba("[DB] :: Salah") << Ba("Kesalahan Login") << MessageIcon::Warning << OkOnly;

    // malformed codes become the warning substitute
    QTest::newRow("7 characters") << Ba("U02:I-T") << 100 << Ba("x") << Ba() << Ba("F00:W-TR:10")
                                  << Ba("x") << Ba("Peringatan") << MessageIcon::Warning << OkOnly;
    // The whole code is replaced, not just its end: the C that would have given Ya and Tidak is
    // lost, and the box is a warning with OK. Number 0 has no entry in table T, so the text stays.
    QTest::newRow("9 characters") << Ba("U02:C-TRX") << 0 << Ba("x") << Ba() << Ba("F00:W-TR:00")
                                  << Ba("x") << Ba("Peringatan") << MessageIcon::Warning << OkOnly;
    // The substitute code ends in TR, so its number is looked up in table T: 99 puts the text
    // behind the cause.
    QTest::newRow("empty code") << Ba() << 99 << Ba("t") << Ba() << Ba("F00:W-TR:99")
                                << Ba("Ada kegagalan proses sistem\rPenyebab --> t")
                                << Ba("Peringatan") << MessageIcon::Warning << OkOnly;

    // presets of table D
    QTest::newRow("D0") << Ba("F01:W-DB") << 0 << Ba("ANI") << Ba() << Ba("F01:W-DB:00")
                        << Ba("User ANI Tidak terdaftar di Payment Point PP0042")
                        << Ba("Peringatan") << MessageIcon::Warning << OkOnly;
    // The user's name comes from UserId, set in init(), and not from the text passed in.
    QTest::newRow("D10 password expired")
        << Ba("F01:W-DB") << 10 << Ba("ignored") << Ba() << Ba("F01:W-DB:10")
        << Ba("Password User : \"KASIR07\"\rSUDAH EXPIRED !!!\r\rGanti segera untuk keamanan "
              "Loket Anda !!!\r\r[Menu Penggantian Password ->\rMenu Utility - Seting Keamanan]")
        << Ba("Peringatan") << MessageIcon::Warning << OkOnly;
    QTest::newRow("D21") << Ba("U03:C-DB") << 21 << Ba("Kolektor") << Ba() << Ba("U03:C-DB:21")
                         << Ba("Data Kolektor tidak ada !") << Ba("Konfirmasi")
                         << MessageIcon::Question << YesNo;
    QTest::newRow("D40 text unused")
        << Ba("U02:C-DB") << 40 << Ba("ignored") << Ba() << Ba("U02:C-DB:40")
        << Ba("Yakin proses booking data ?") << Ba("Konfirmasi") << MessageIcon::Question << YesNo;
    QTest::newRow("D41") << Ba("U02:C-DB") << 41 << Ba("ignored") << Ba() << Ba("U02:C-DB:41")
                         << Ba("Yakin membatalkan proses booking data ?\r\r[BOOKING AKAN "
                               "DIBATALKAN !!!]")
                         << Ba("Konfirmasi") << MessageIcon::Question << YesNo;
    QTest::newRow("D42") << Ba("F21:C-DB") << 42 << Ba("ignored") << Ba() << Ba("F21:C-DB:42")
                         << Ba("Yakin membatalkan semua proses ?\r\r[PELUNASAN AKAN DIBATALKAN "
                               "!!!]")
                         << Ba("Konfirmasi") << MessageIcon::Question << YesNo;
    // 99 has an entry in table T but none in D, so with a DB code the text stays as it is.
    QTest::newRow("D number of table T only")
        << Ba("F29:I-DB") << 99 << Ba("plain") << Ba() << Ba("F29:I-DB:99") << Ba("plain")
        << Ba("Informasi") << MessageIcon::Information << OkOnly;

    // presets of table T
    QTest::newRow("T13") << Ba("U02:I-TR") << 13 << Ba("50.000") << Ba() << Ba("U02:I-TR:13")
                         << Ba("Uang yang di bayar kurang dari jumlah tagihan 50.000")
                         << Ba("Informasi") << MessageIcon::Information << OkOnly;
    // The text is put in for a placeholder and not read as a format itself, so its own "%s" comes
    // through unchanged.
    QTest::newRow("T16 text holding %s")
        << Ba("F01:I-TR") << 16 << Ba("a%sb") << Ba() << Ba("F01:I-TR:16")
        << Ba("Input a%sb harus diisi !") << Ba("Informasi") << MessageIcon::Information << OkOnly;
    QTest::newRow("T51") << Ba("F21:I-TR") << 51 << Ba("Mei") << Ba() << Ba("F21:I-TR:51")
                         << Ba("Data Laporan Mei Tidak Ada !") << Ba("Informasi")
                         << MessageIcon::Information << OkOnly;
    QTest::newRow("T61 text unused") << Ba("F21:I-TR") << 61 << Ba("ignored") << Ba()
                                     << Ba("F21:I-TR:61") << Ba("Pilihan Bulan Laporan Tidak Ada !")
                                     << Ba("Informasi") << MessageIcon::Information << OkOnly;
    QTest::newRow("T64") << Ba("U02:I-TR") << 64 << Ba() << Ba() << Ba("U02:I-TR:64")
                         << Ba("\r\nTRANSAKSI SELESAI\r\n") << Ba("Informasi")
                         << MessageIcon::Information << OkOnly;
    QTest::newRow("T99") << Ba("U03:W-TR") << 99 << Ba("Proses Timeout.") << Ba()
                         << Ba("U03:W-TR:99")
                         << Ba("Ada kegagalan proses sistem\rPenyebab --> Proses Timeout.")
                         << Ba("Peringatan") << MessageIcon::Warning << OkOnly;
    // 100 has no entry, so the text is shown as given, "%s" included. The label holds two digits
    // and therefore reads "10".
    QTest::newRow("T100 plain") << Ba("U02:I-TR") << 100 << Ba("50%s") << Ba() << Ba("U02:I-TR:10")
                                << Ba("50%s") << Ba("Informasi") << MessageIcon::Information
                                << OkOnly;
    // The reverse of the row for table D: 21 is known there and not here.
    QTest::newRow("T number of table D only")
        << Ba("U02:I-TR") << 21 << Ba("plain") << Ba() << Ba("U02:I-TR:21") << Ba("plain")
        << Ba("Informasi") << MessageIcon::Information << OkOnly;
    // The sixth character of the code is not looked at, so "I_TR" works like "I-TR" and is kept as
    // written in the label.
    QTest::newRow("underscore separator still table T")
        << Ba("F16:I_TR") << 99 << Ba("x") << Ba() << Ba("F16:I_TR:99")
        << Ba("Ada kegagalan proses sistem\rPenyebab --> x") << Ba("Informasi")
        << MessageIcon::Information << OkOnly;
    // 99 is an entry of table T, but a code ending in RR does not reach it; the special texts for
    // RR codes are those of ShowResponseError, tested further down.
    QTest::newRow("RR has no presets")
        << Ba("U09:I-RR") << 99 << Ba("plain") << Ba() << Ba("U09:I-RR:99") << Ba("plain")
        << Ba("Informasi") << MessageIcon::Information << OkOnly;
}

void TestMessageBox::content()
{
    QFETCH(Ba, code);
    QFETCH(int, number);
    QFETCH(Ba, text);
    QFETCH(Ba, caption);
    QFETCH(Ba, label);
    QFETCH(Ba, shownText);
    QFETCH(Ba, shownCaption);
    QFETCH(MessageIcon, icon);
    QFETCH(Tags, buttons);

    // Through the public call, as the screens use it.
    MessageScript::queue(buttons.first());
    // The returned tag is the queued answer, so this also shows that the first expected button is
    // really offered: the script refuses an answer that is not.
    QCOMPARE(ShowMessageCode(code, quint8(number), text, caption), buttons.first());
    QCOMPARE(MessageScript::shown().size(), 1);
    const ShownMessage m = MessageScript::last();
    QCOMPARE(m.label, label);
    // The label starts with the code in use, so for a malformed code this is the substitute and
    // not what was passed in.
    QCOMPARE(m.code, label.left(8));
    // The number is kept whole even where the label cuts it: 100 here against "10" in the label.
    QCOMPARE(m.number, number);
    QCOMPARE(m.text, shownText);
    QCOMPARE(m.caption, shownCaption);
    QCOMPARE(m.icon, icon);
    QCOMPARE(m.buttons, buttons);
    // ShowMessageCode uses the fixed font and ShowResponseError does not, see responseError().
    QVERIFY(m.fixedFont);
}

void TestMessageBox::codeLabelNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<Ba>("label");
    QTest::newRow("0") << 0 << Ba("U02:I-TR:00");
    QTest::newRow("5") << 5 << Ba("U02:I-TR:05");
    QTest::newRow("99") << 99 << Ba("U02:I-TR:99");
    // The number is padded to two digits and then cut to its first two: 5 gives "05", 100 gives
    // "10" and 255, the largest that fits the type, gives "25". So 10 and 100 have the same label.
    QTest::newRow("100 cut") << 100 << Ba("U02:I-TR:10");
    QTest::newRow("255 cut") << 255 << Ba("U02:I-TR:25");
}

void TestMessageBox::codeLabelNumber()
{
    QFETCH(int, number);
    QFETCH(Ba, label);
    QCOMPARE(messageCodeLabel("U02:I-TR", quint8(number)), label);
}

void TestMessageBox::responseError_data()
{
    QTest::addColumn<Ba>("numberText");
    QTest::addColumn<Ba>("text");
    QTest::addColumn<Ba>("label");
    QTest::addColumn<Ba>("shownText");
    // The number is read from the third character on. Zero, text that is no number and text that
    // is too short all end as 0, which has a message of its own in place of the server's text.
    QTest::newRow("0") << Ba("RC00") << Ba("t") << Ba("F05:I-RR:0") << Ba("Unknown error !");
    QTest::newRow("not a number") << Ba("RCxx") << Ba("t") << Ba("F05:I-RR:0")
                                  << Ba("Unknown error !");
    QTest::newRow("too short") << Ba("R") << Ba("t") << Ba("F05:I-RR:0") << Ba("Unknown error !");
    QTest::newRow("20") << Ba("RC20") << Ba("t") << Ba("F05:I-RR:20")
                        << Ba("Data Pelanggan tidak ditemukan di server\rCek Id Pelanggan !");
    // The two characters in front of the number are not checked, so "XX53" works like "RC53".
    QTest::newRow("53") << Ba("XX53") << Ba("t") << Ba("F05:I-RR:53")
                        << Ba("Data Pelanggan yang Dicari Tidak Ada !");
    // Unlike messageCodeLabel, the label here takes the number as it is: 7 stays "7" and the 123
    // of the next row is not cut.
    QTest::newRow("other keeps text, no padding")
        << Ba("RC07") << Ba("Setoran ditolak") << Ba("F05:I-RR:7") << Ba("Setoran ditolak");
    QTest::newRow("no cut at two digits")
        << Ba("RC123") << Ba("t") << Ba("F05:I-RR:123") << Ba("t");
}

void TestMessageBox::responseError()
{
    QFETCH(Ba, numberText);
    QFETCH(Ba, text);
    QFETCH(Ba, label);
    QFETCH(Ba, shownText);
    MessageScript::queue(MessageButton::OK);
    QCOMPARE(ShowResponseError("F05:I-RR", numberText, text), MessageButton::OK);
    const ShownMessage m = MessageScript::last();
    QCOMPARE(m.label, label);
    QCOMPARE(m.text, shownText);
    QCOMPARE(m.caption, Ba("Informasi"));
    QCOMPARE(m.icon, MessageIcon::Information);
    QVERIFY(!m.fixedFont);
}

void TestMessageBox::scriptedResult_data()
{
    QTest::addColumn<Ba>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    // The script is answered with Qt's buttons, while the caller gets the box's own tags: 0 for
    // Ya, 1 for Tidak and 2 for OK.
    QTest::newRow("Ya") << Ba("U02:C-TR") << int(QMessageBox::Yes) << 0;
    QTest::newRow("Tidak") << Ba("U02:C-TR") << int(QMessageBox::No) << 1;
    QTest::newRow("OK") << Ba("U02:I-TR") << int(QMessageBox::Ok) << 2;
}

void TestMessageBox::scriptedResult()
{
    QFETCH(Ba, code);
    QFETCH(int, answer);
    QFETCH(int, result);
    MessageScript::queue(QMessageBox::StandardButton(answer));
    QCOMPARE(int(ShowMessageCode(code, 100, "?")), result);
    // The record holds the same tag as the call returned, so a later test may check either.
    QCOMPARE(int(MessageScript::last().result), result);
}

void TestMessageBox::scriptFailsWithoutAnswer()
{
    // The script must fail the test at once and give the harmless answer.
    QEXPECT_FAIL("", "a box shown with no queued answer fails the test", Continue);
    // The expected failure covers just the next check to run, and that is the one the script
    // raises inside the call. The comparison around it is then an ordinary one and must hold:
    // Tidak for a question nobody answered.
    QCOMPARE(ShowMessageCode("U02:C-TR", 100, "Bayar ?"), MessageButton::Tidak);
    // The box is recorded although it had no answer, so a failing test can still see what was
    // shown.
    QCOMPARE(MessageScript::shown().size(), 1);
}

void TestMessageBox::scriptFailsOnButtonNotOffered()
{
    // An answer the box does not offer is not passed on to the caller: the test fails, and the
    // caller gets OK, the one button there is.
    MessageScript::queue(MessageButton::Ya);
    QEXPECT_FAIL("", "Ya is not a button of an information box", Continue);
    QCOMPARE(ShowMessageCode("U02:I-TR", 100, "x"), MessageButton::OK);
}

void TestMessageBox::standardDialogsScripted()
{
    // Answers are used up in the order they were queued: the first confirmation gets OK and the
    // second Cancel.
    DialogScript::queue(QMessageBox::Ok);
    DialogScript::queueCancel();
    QVERIFY(confirmOkCancel("Cetak Rekening ?"));
    QVERIFY(!confirmOkCancel("Cetak Rekening ?"));
    QCOMPARE(DialogScript::shown().size(), 2);
    ShownDialog d = DialogScript::last();
    QCOMPARE(d.kind, DialogKind::Confirm);
    QCOMPARE(d.text, QStringLiteral("Cetak Rekening ?"));
    QCOMPARE(d.buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::Cancel}));

    DialogScript::queueText("123456");
    DialogScript::queueCancel();
    QCOMPARE(inputBox("Kode", "Masukkan kode", ""), Ba("123456"));
    d = DialogScript::last();
    QCOMPARE(d.kind, DialogKind::InputText);
    QCOMPARE(d.caption, QStringLiteral("Kode"));
    QCOMPARE(d.text, QStringLiteral("Masukkan kode"));
    // A cancelled input box returns the default it was given, so the caller cannot tell Cancel
    // from an unchanged text.
    QCOMPARE(inputBox("Kode", "Masukkan kode", "dflt"), Ba("dflt"));

    DialogScript::queue(QMessageBox::Retry);
    QCOMPARE(askAbortRetryIgnore("Gagal"), QMessageBox::Retry);
    QCOMPARE(DialogScript::last().kind, DialogKind::AbortRetryIgnore);

    DialogScript::queueFile("/tmp/x/a.txt");
    DialogScript::queueCancel();
    QCOMPARE(chooseOpenFileName("Buka", "/tmp/x", "*.txt"), QStringLiteral("/tmp/x/a.txt"));
    QCOMPARE(DialogScript::last().filter, QStringLiteral("*.txt"));
    // A cancelled file chooser returns an empty name.
    QCOMPARE(chooseSaveFileName("Simpan"), QString());
    QCOMPARE(DialogScript::last().kind, DialogKind::SaveFile);

    DialogScript::queue(QMessageBox::Ok);
    showInformation("Info");
    DialogScript::queueCancel();
    QVERIFY(!runPrintDialog(nullptr));
    QCOMPARE(DialogScript::last().kind, DialogKind::Print);

    // Unanswered or wrongly answered: the test fails and the caller gets Cancel.
    QEXPECT_FAIL("", "a standard dialog with no queued answer fails the test", Continue);
    // The result is kept in a variable, so that the expected failure is spent on the script's own
    // check inside the call and the check of the result stands apart.
    const bool unanswered = confirmOkCancel("Cetak Rekening ?");
    QVERIFY(!unanswered);
    DialogScript::queue(QMessageBox::Retry);
    // The button is refused because the confirmation offers OK and Cancel; the caller gets false,
    // as for Cancel.
    QEXPECT_FAIL("", "Retry is not a button of the confirmation", Continue);
    const bool misanswered = confirmOkCancel("Cetak Rekening ?");
    QVERIFY(!misanswered);
    QCOMPARE(MessageScript::shown().size(), 0); // standard dialogs are not message boxes
}

// The icon column names the one picture label that may be visible: im1 for a warning, im2 for an
// error, im3 for information and im4 for a question, none for an unknown kind.
void TestMessageBox::realDialog_data()
{
    QTest::addColumn<Ba>("code");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("visibleButtons");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Ya") << Ba("U02:C-TR") << "cmdYa" << 0 << "im4"
                        << QStringList{"cmdYa", "cmdTidak"} << "Konfirmasi";
    QTest::newRow("Tidak") << Ba("U02:C-TR") << "cmdTidak" << 1 << "im4"
                           << QStringList{"cmdYa", "cmdTidak"} << "Konfirmasi";
    QTest::newRow("OK information")
        << Ba("U02:I-TR") << "cmdOK" << 2 << "im3" << QStringList{"cmdOK"} << "Informasi";
    QTest::newRow("OK error") << Ba("U02:E-TR") << "cmdOK" << 2 << "im2" << QStringList{"cmdOK"}
                              << "Error";
    QTest::newRow("OK warning") << Ba("U02:W-TR") << "cmdOK" << 2 << "im1" << QStringList{"cmdOK"}
                                << "Peringatan";
    QTest::newRow("no icon") << Ba("U02:Q-TR") << "cmdOK" << 2 << "" << QStringList{"cmdOK"} << "";
}

void TestMessageBox::realDialog()
{
    QFETCH(Ba, code);
    QFETCH(QString, click);
    QFETCH(int, result);
    QFETCH(QString, icon);
    QFETCH(QStringList, visibleButtons);
    QFETCH(QString, caption);

    // With the script suspended, ShowMessageCode opens the real box and waits in it, so the clicks
    // below have to come from the function given to onModal().
    MessageScript::suspend();
    // A failing QVERIFY inside the function leaves that function and not the test. The flag shows
    // afterwards that the check ran and met the right kind of dialog.
    bool checked = false;
    onModal([&](QWidget *modal) {
        auto *box = qobject_cast<TF_EMessage *>(modal);
        QVERIFY(box);
        checked = true;
        // The size the box has when its text fits; longer texts are the subject of
        // realDialogGrowsToItsText.
        QCOMPARE(box->size(), QSize(426, 232));
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box->findChild<QLabel *>("txtCode")->text(), code + ":99");
        // The label gets plain line feeds: the lone CR of the preset and the CR LF of the caller's
        // text each become one "\n".
        QCOMPARE(box->findChild<QLabel *>("txtMsg")->text(),
                 QStringLiteral("Ada kegagalan proses sistem\nPenyebab --> baris1\nbaris2"));
        QCOMPARE(box->findChild<QLabel *>("txtCapt")->text(), caption);
        // The four pictures are checked in each row, so one left visible beside the right one is
        // found too.
        for (const char *name : {"im1", "im2", "im3", "im4"})
            QCOMPARE(box->findChild<QLabel *>(name)->isVisible(), icon == QLatin1String(name));
        for (const char *name : {"cmdYa", "cmdTidak", "cmdOK"})
            QCOMPARE(box->findChild<QPushButton *>(name)->isVisible(),
                     visibleButtons.contains(QLatin1String(name)));
        // The & makes the Y a shortcut key and is not shown as a character.
        QCOMPARE(box->findChild<QPushButton *>("cmdYa")->text(), QStringLiteral("&Ya"));
        // The click ends the dialog and lets ShowMessageCode return, so it comes after the other
        // checks.
        QTest::mouseClick(box->findChild<QPushButton *>(click), Qt::LeftButton);
    });
    // The codes of all rows end in TR, so 99 gives each of them the same preset text and the rows
    // differ in kind and button only.
    const quint8 tag = ShowMessageCode(code, 99, "baris1\r\nbaris2");
    // Put back before the checks: if one failed first, the following tests would open real boxes
    // instead of scripted ones.
    MessageScript::resume();
    QVERIFY(checked);
    QCOMPARE(int(tag), result);
}

void TestMessageBox::realDialogIgnoresEscapeAndClose()
{
    MessageScript::suspend();
    bool stayedOpen = false;
    onModal([&](QWidget *modal) {
        auto *box = qobject_cast<TF_EMessage *>(modal);
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        // Lets a close that is still waiting in the event queue take effect before the box is
        // looked at.
        QCoreApplication::processEvents();
        // Read before the click, which closes the box in any case.
        stayedOpen = box->isVisible();
        QTest::mouseClick(box->cmdTidak, Qt::LeftButton);
    });
    const quint8 tag = ShowMessageCode("U02:C-TR", 100, "Yakin ?");
    MessageScript::resume();
    QVERIFY(stayedOpen);
    // The tag is that of the click, so neither Escape nor the close request left an answer behind.
    QCOMPARE(tag, MessageButton::Tidak);
}

void TestMessageBox::realDialogEnter_data()
{
    QTest::addColumn<Ba>("code");
    QTest::addColumn<bool>("closes");
    QTest::newRow("information") << Ba("U02:I-TR") << true;
    QTest::newRow("warning") << Ba("U02:W-TR") << true;
    QTest::newRow("error") << Ba("U02:E-TR") << true;
    QTest::newRow("question") << Ba("U02:C-TR") << false;
}

// The cashier's hand is on the keyboard: Enter closes a box that only informs, and never
// answers a question (a payment's Ya).
void TestMessageBox::realDialogEnter()
{
    QFETCH(Ba, code);
    QFETCH(bool, closes);
    MessageScript::suspend();
    bool openAfterEnter = false;
    onModal([&](QWidget *modal) {
        auto *box = qobject_cast<TF_EMessage *>(modal);
        QVERIFY(box);
        // Both Enter keys are tried, that of the main block and that of the number pad. If the
        // first closed the box, the loop ends, as the second would go to a hidden widget.
        for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
            if (!box->isVisible())
                break;
            // On the box and on the button that has the focus, as the keyboard sends it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                            Qt::Key(key));
            // The key also goes straight to the box, so a default action of the dialog is found
            // even when the focused widget has swallowed the first one.
            QTest::keyClick(box, Qt::Key(key));
        }
        QCoreApplication::processEvents();
        // Noted before the closing click below, so that it tells what Enter did and not what the
        // mouse did.
        openAfterEnter = box->isVisible();
        // A box that Enter left open has to be closed here or the call never returns: with Tidak
        // if it has that button, else with OK.
        if (openAfterEnter)
            QTest::mouseClick(box->isVisible() && box->cmdTidak->isVisible() ? box->cmdTidak
                                                                             : box->cmdOK,
                              Qt::LeftButton);
    });
    const quint8 tag = ShowMessageCode(code, 100, "Bayar ?");
    MessageScript::resume();
    QCOMPARE(openAfterEnter, !closes);
    // For a question the Tidak comes from the mouse click. Had Enter answered it, the box would
    // have been closed and the check before this one would have failed.
    QCOMPARE(tag, closes ? MessageButton::OK : MessageButton::Tidak);
}

void TestMessageBox::realDialogGrowsToItsText_data()
{
    QTest::addColumn<Ba>("code");
    QTest::addColumn<Ba>("text");
    QTest::addColumn<bool>("grows");
    QTest::newRow("short text keeps the box's size") << Ba("U02:I-TR") << Ba("Saldo cukup")
                                                     << false;
    // A long confirmation with mixed line ends, CR CR LF among them, and a question's two buttons;
    // the text needs more room than the standard size gives.
    QTest::newRow("deposit slip confirmation")
        << Ba("F05:C-TR")
        << Ba("- CETAK SETORAN WAJIB -\r\nYakin akan mencetak struk setoran dengan Informasi "
              "sbb?\r\r\nRemarks             : 0042202403150001\r\nNama Penyetor : PP0042 / "
              "TOKO SUMBER REJEKI ABADI\r\nTelpon                 : 081234567890\r\nFormat "
              "struk     : BANK VNQ \r\r\nSetoran               : Rp. 100.000,-")
        << true;
    // Columns set with blanks: a line that wraps would tear them apart, so the box has to grow in
    // width.
    QTest::newRow("receipt text in columns")
        << Ba("U02:I-TR")
        << Ba("ID PELANGGAN   : 512345678901          NAMA        : SUMARNI BINTI AHMAD\r\n"
              "TARIF/DAYA     : R1/000000900 VA       TOTAL BAYAR : RP. 1.234.567,-")
        << true;
    // 80 numbered lines and a last one, "AKHIR", which can be reached by scrolling only if the
    // screen is too small for them.
    QByteArray tall;
    for (int i = 1; i <= 80; ++i)
        tall += "BARIS " + QByteArray::number(i) + "\r\n";
    QTest::newRow("taller than the screen") << Ba("U02:I-TR") << tall + "AKHIR" << true;
}

// Every line of a box can be read: it grows to its text within the screen, and a text taller
// than the screen scrolls to its last line.
void TestMessageBox::realDialogGrowsToItsText()
{
    QFETCH(Ba, code);
    QFETCH(Ba, text);
    QFETCH(bool, grows);
    MessageScript::suspend();
    onModal([&](QWidget *modal) {
        auto *box = qobject_cast<TF_EMessage *>(modal);
        QVERIFY(box);
        // Clicks the box away however the function ends, also when one of its checks fails and
        // returns early; otherwise the dialog would stay up until the watchdog closes it.
        const auto cleanUp = qScopeGuard([box] {
            QTest::mouseClick(box->cmdOK->isVisible() ? box->cmdOK : box->cmdTidak,
                              Qt::LeftButton);
        });
        QTest::qWait(20); // the scroll area lays out its text
        const QRect screen = box->screen()->availableGeometry();
        // The frame must lie on the free part of the screen as a whole, so growing may not push an
        // edge of the box out of sight.
        QVERIFY(screen.contains(box->frameGeometry()));
        QCOMPARE(box->size() != QSize(426, 232), grows);
        // The standard size is also the smallest: a box may grow from it but not shrink below it
        // in either direction.
        QVERIFY(box->width() >= 426 && box->height() >= 232);

        auto *label = box->txtMsg;
        auto *area = box->findChild<QScrollArea *>("txtScroll");
        QVERIFY(area);
        const QRect viewport = area->viewport()->rect();
        // The text wraps nowhere but where a line is wider than the screen lets the box be.
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        const int lineHeight = metrics.lineSpacing();
        // The height the wrapped text takes at the label's present width, which grows with each
        // line that had to wrap.
        const int needed = label->heightForWidth(label->width());
        // Two line heights are allowed on top of the text's own lines: two lines may take four
        // line heights. More than that means that lines wrapped which had room.
        QVERIFY2(needed <= lineHeight * lines.size() + 2 * lineHeight,
                 qPrintable(QStringLiteral("%1 px for %2 lines").arg(needed).arg(lines.size())));
        if (needed <= viewport.height()) {
            QVERIFY(!area->verticalScrollBar()->isVisible());
        } else {
            // Only when the screen is too small for it: the last line scrolls into view.
            QVERIFY(box->height() > screen.height() - 64);
            QVERIFY(area->verticalScrollBar()->isVisible());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            // The lowest pixel row of the text, counted from 0 and therefore needed - 1, seen from
            // the viewport. With the bar at its maximum it must lie inside, or the last line could
            // never be read.
            const QPoint lastLine = label->mapTo(area->viewport(), QPoint(0, needed - 1));
            QVERIFY(viewport.contains(lastLine));
        }
        // The buttons stay below the text and inside the box.
        QPushButton *button = box->cmdOK->isVisible() ? box->cmdOK : box->cmdTidak;
        QVERIFY(button->geometry().top() >= area->geometry().bottom());
        QVERIFY(box->rect().contains(button->geometry()));
    });
    // The answer does not matter here; the guard's click ends the call in every row.
    ShowMessageCode(code, 100, text);
    MessageScript::resume();
}

void TestMessageBox::realConfirmDialog()
{
    MessageScript::suspend();
    QString shownText;
    bool titleWhole = false;
    onModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        // Text and width are taken while the box is up and compared after the call, when it is
        // gone.
        shownText = box->text();
        // A short question still shows its title whole.
        titleWhole = box->width() >= titleBarWidth(shownTitle(box));
        // OK has to arrive at the caller as true, the other half of what the scripted test checks
        // with queued answers.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    const bool confirmed = confirmOkCancel("Cetak Rekening ?");
    MessageScript::resume();
    QCOMPARE(shownText, QStringLiteral("Cetak Rekening ?"));
    QVERIFY(confirmed);
    QVERIFY(titleWhole);
}

// The photo chooser's filter reads as its name, its patterns (every case of the extensions)
// still choosing the files.
void TestMessageBox::realFileChooserShowsItsFilterByName()
{
    // Each letter stands in both cases in brackets, so "a.Jpg" matches as well as "a.JPG". That is
    // long to read, hence the shorter text in the list.
    const QString filter =
        QStringLiteral("FOTO(JPG,JPEG,PNG) (*.[jJ][pP][eE][gG] *.[jJ][pP][gG] *.[pP][nN][gG])");
    MessageScript::suspend();
    QStringList shown;
    QStringList patterns;
    onModal([&](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        patterns = chooser->nameFilters();
        // The combo is looked up by the name it has inside Qt's own file dialog. If it is not
        // found, the list of shown texts stays empty and the comparison at the end fails.
        if (auto *types = chooser->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        }
        // Rejecting ends the dialog without a choice, so the call returns an empty name.
        chooser->reject();
    });
    const QString chosen = chooseOpenFileName(QStringLiteral("PILIH FOTO"), QString(), filter);
    MessageScript::resume();
    QVERIFY(chosen.isEmpty());
    QCOMPARE(shown, QStringList{QStringLiteral("FOTO(JPG,JPEG,PNG)")});
    // The dialog still holds the full filter with its patterns; what is shortened is the text in
    // the combo and not the filter itself.
    QCOMPARE(patterns, QStringList{filter});
}

void TestMessageBox::realDialogsShowPlainText_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("information") << 0;
    QTest::newRow("warning") << 1;
    QTest::newRow("abort, retry, ignore") << 2;
    QTest::newRow("input box") << 3;
}

// A server's text (release notes) shows as it is: no markup, no link, no picture.
void TestMessageBox::realDialogsShowPlainText()
{
    QFETCH(int, which);
    // A label left to guess the format would take this for rich text and show bold type, a picture
    // and a link instead of the characters.
    const QByteArray text = "<b>Rilis</b> <img src=\"http://127.0.0.1:9/x.png\"> <a href=\"x\">baca</a>";
    MessageScript::suspend();
    QList<Qt::TextFormat> formats;
    QStringList texts;
    onModal([&](QWidget *modal) {
        QVERIFY(modal);
        // All labels that hold the word are collected, so the one-element lists at the end also
        // prove that the text is shown in exactly one place.
        for (QLabel *label : modal->findChildren<QLabel *>()) {
            if (label->text().contains("Rilis")) {
                formats.append(label->textFormat());
                texts.append(label->text());
            }
        }
        // Works for the message boxes and the input box alike, since each is a QDialog; their
        // answers are not used here.
        qobject_cast<QDialog *>(modal)->done(QDialog::Rejected);
    });
    if (which == 0)
        showInformation(text);
    else if (which == 1)
        showWarning(text);
    else if (which == 2)
        askAbortRetryIgnore(text);
    else
        inputBox("Update", text, "");
    MessageScript::resume();
    // The format alone is not enough: the next comparison shows that the text was not altered or
    // escaped on its way into the label.
    QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
    QCOMPARE(texts, QStringList{QString::fromLatin1(text)});
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
