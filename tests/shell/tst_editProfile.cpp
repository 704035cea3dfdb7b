// The payment point's profile in the main window against loket-sim: the opening selects the four
// lists by the profile's codes and fills the address and contact; another regency refills the
// lists below it; the location goes out with its CR LF address; a number change confirmed with
// the server's code gives the cashier's id and session anew; an INFO answer closes the form; and
// the ways each step fails: a bad field 42 or 45, an answer without the cashier's id, a number or
// e-mail too long to send whole, keys that are no digits, two quick clicks.

#include "shell/shellScreens.h"
#include "shell/u_EditProfile.h"
#include "shell/u_MenuUtama.h"
#include "shell/widgetKit.h"

#include "common/SystemConstants.h"
#include "common/uSharedState.h"
#include "host/adminCodes.h"
#include "host/authChecks.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "agentAdminCases.h"
#include "cashierFixture.h"
#include "testSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <memory>

namespace
{

// The location button knows just two outcomes after a request has gone out. The failure text
// replaces the server's own, so the cases compare against these two and the reason for a failure
// can't be read from the box.
constexpr char LocationDone[] = "LOKASI PAYMENT POINT BERHASIL DI PERBAHARUI";
constexpr char LocationFailed[] = "GAGAL MEMPERBAHARUI LOKASI PAYMENT POINT";

// The stored 4-digit number and 5-character e-mail of the number change's example.
QJsonObject shortContact()
{
    return {{"contact", QJsonObject{{"phone", "0811"}, {"email", "a@b.c"}}}};
}

// Without a selection this is an empty string, so a list left at index -1 fails the comparison
// with an expected entry.
QString chosen(const QComboBox *Box)
{
    return Box->currentIndex() < 0 ? QString() : Box->currentText();
}

} // namespace

using agentadmincases::adminFault;
using agentadmincases::field;
using agentadmincases::pointKeys;

// Qt Test runs init, one case or data row, then cleanup. A case that needs other point data or
// another server behaviour calls start() before open(), because the form reads the profile while
// it opens. It then works the widgets, with the answers to the coming boxes queued beforehand, and
// compares the boxes shown, the requests sent and the global ids.
class TestEditProfile : public QObject
{
    Q_OBJECT

private:
    // One fixture serves all cases: it is set up once, then started before and finished after each
    // of them.
    testsupport::CashierFixture fx;
    // Filled by open() and emptied by cleanup(). The form pointer a case holds was obtained from
    // this window, so it must not be used after a second open().
    std::unique_ptr<TF_MenuUtama> window;

    bool start(const testsupport::CashierOptions &Options = {})
    {
        return agentadmincases::startCase(fx, Options);
    }

    // Boxes is the number of message boxes the opening is expected to show. Their OK answers have
    // to be queued before the action runs, because the boxes come up during it. A count that is
    // too high leaves an answer over, and cleanup() then fails the case. The result is null when
    // the window has no such form or one of another class, hence the check after each call.
    Tf_EditProfile *open(int Boxes = 0)
    {
        window = std::make_unique<TF_MenuUtama>();
        window->show();
        QCoreApplication::processEvents();
        for (int i = 0; i < Boxes; ++i)
            MessageScript::queue(MessageButton::OK);
        window->runAction("actEditProfil");
        return qobject_cast<Tf_EditProfile *>(window->form("Tf_EditProfile"));
    }

    // The cashier picks the entry whose code is Code.
    static bool choose(QComboBox *Box, const QString &Code)
    {
        for (int i = 0; i < Box->count(); ++i) {
            if (Box->itemText(i).endsWith(Code)) {
                // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the
                // user, so the signal is emitted by hand for the form to react as it would to the
                // cashier. The first entry whose text ends with the code wins, so pass the full
                // code: a short one could match the tail of a longer one.
                Box->setCurrentIndex(i);
                emit Box->activated(i);
                return true;
            }
        }
        return false;
    }

    // Real key events are used instead of setText(), so the edit's own input handling takes part.
    // Backspace on the full selection empties the edit first, whatever it held.
    static void retype(QLineEdit *Edit, const QString &Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Text);
    }

    // Requests of code 620 share one code for all their steps; the first three characters of field
    // 48 tell them apart: 001 reads the profile, 002 asks for the change, 003 brings the
    // verification code. Those sent since Mark come back in their order.
    QList<QJsonObject> contactSteps(int Mark, const char *SubCode) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : fx.management("620", Mark)) {
            if (field(request, 48).startsWith(SubCode))
                out << request;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        // cleanup() reads this global after each case, so it has to exist before the first one
        // runs.
        F_ProsesThread = new TF_ProsesThread;
        RegisterShellScreens();
    }

    void init()
    {
        // This start uses the fixture's defaults. Cases that call start() with their own options
        // do so after it, and cases without options rely on it alone.
        QVERIFY2(fx.start(), qPrintable(fx.errorString()));
        agentadmincases::loggedIn();
    }

    void cleanup()
    {
        // The window goes first, so no form is left when the queues are checked and the fixture
        // finishes.
        window.reset();
        // An answer still queued means that a box the case expected never came. This check catches
        // it even where the case itself doesn't count the boxes.
        QCOMPARE(MessageScript::pending(), 0);
        QCOMPARE(DialogScript::pending(), 0);
        QVERIFY(!F_ProsesThread->isVisible());
        fx.finish();
    }

    void openingSelectsTheProfile()
    {
        // The stored number has a blank on both sides and the e-mail one behind it. The edits and
        // the two profile globals are expected without them.
        QVERIFY(start({.change = pointKeys({{"contact", QJsonObject{{"phone", " 081234500001 "},
                                                                     {"email", "demo@loket.invalid "}}}})}));
        // Taken before the opening, so that the requests counted below are the opening's own:
        // exactly one 620 with sub-code 001.
        const int mark = fx.mark();
        Tf_EditProfile *form = open();
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("PEMBAHARUAN PROFIL"));
        const QList<QJsonObject> read = fx.management("620", mark);
        QCOMPARE(read.size(), 1);
        QCOMPARE(field(read[0], 48), QByteArray("001"));
        QVERIFY(MessageScript::shown().isEmpty());
        QCOMPARE(form->lblidpp->text(), QStringLiteral("LKT00001"));
        QCOMPARE(form->lblNamaPP->text(), QStringLiteral("LOKET DEMO SUKAMAJU"));
        // The point's province by the built-in table: JAWA BARAT is 12.
        QCOMPARE(chosen(form->cbxProvinsi).simplified(), QStringLiteral("JAWA BARAT 12"));
        // simplified() reduces the run of blanks between name and code to one, so the comparison
        // doesn't depend on how wide the name is padded. The three lower lists have a dash before
        // the code, the province list has none.
        QCOMPARE(chosen(form->cbxKabupaten).simplified(), QStringLiteral("KOTA BANDUNG -1273"));
        QCOMPARE(chosen(form->cbxKecamatan).simplified(), QStringLiteral("SUKAJADI -127301"));
        QCOMPARE(chosen(form->cbxDesa).simplified(), QStringLiteral("SUKAMAJU -1273010003"));
        QCOMPARE(form->cbxKabupaten->count(), 2);
        QCOMPARE(form->txtAlamat->toPlainText(), QStringLiteral("JL. SUKAMAJU NO. 12 RT 03 RW 05"));
        QCOMPARE(form->txtNohp->text(), QStringLiteral("081234500001"));
        QCOMPARE(form->txtEmail->text(), QStringLiteral("demo@loket.invalid"));
        QCOMPARE(ProfilePhone, QByteArray("081234500001"));
        QCOMPARE(ProfileEmail, QByteArray("demo@loket.invalid"));
    }

    // Each list draws its codes in one column: every row's code ends at the same place,
    // however long the name before it.
    void regionListsShowTheirCodesInOneColumn()
    {
        Tf_EditProfile *form = open();
        QVERIFY(form);
        for (QComboBox *box : {form->cbxProvinsi, form->cbxKabupaten, form->cbxKecamatan,
                               form->cbxDesa}) {
            // With a single row the lowest and highest end would be the same and the check below
            // would prove nothing.
            QVERIFY2(box->count() >= 2, qPrintable(box->objectName()));
            QList<int> ends;
            for (int row = 0; row < box->count(); ++row) {
                // Each row is painted by the list's own delegate on a white image of its own,
                // which gives the place of the code as drawn and not as computed from the text.
                QImage image(1000, 24, QImage::Format_RGB32);
                image.fill(Qt::white);
                QStyleOptionViewItem option;
                option.initFrom(box->view());
                option.widget = box->view();
                option.rect = image.rect();
                option.font = box->font();
                // Black on white with only the enabled state, so no selection or focus colour is
                // taken for text in the scan below.
                option.palette.setColor(QPalette::Text, Qt::black);
                option.palette.setColor(QPalette::Base, Qt::white);
                option.state = QStyle::State_Enabled;
                {
                    QPainter painter(&image);
                    box->view()->itemDelegate()->paint(&painter, option,
                                                       box->model()->index(row, 0));
                }
                int end = -1;
                // Scans the columns from the right and stops at the first one with a dark pixel,
                // which is the right edge of the code. A row that draws nothing keeps -1.
                for (int x = image.width() - 1; x >= 0 && end < 0; --x) {
                    for (int y = 0; y < image.height(); ++y) {
                        if (qGray(image.pixel(x, y)) < 128) {
                            end = x;
                            break;
                        }
                    }
                }
                ends << end;
            }
            const auto [low, high] = std::minmax_element(ends.begin(), ends.end());
            // A lowest end of -1 means an empty row and fails. Two pixels of play are allowed
            // because the last digits differ in shape: ends of 398 and 400 pass, 397 and 400 do
            // not.
            QVERIFY2(*low > 0 && *high - *low <= 2,
                     qPrintable(box->objectName() + ": " + QString::number(*low) + ".." +
                                QString::number(*high)));
        }
        // The code must also be separable from the name again. Row 11 is the twelfth entry, JAWA
        // BARAT with code 12.
        QCOMPARE(widgetkit::nameAndCode(form->cbxProvinsi->itemText(11)),
                 (std::pair<QString, QString>{"JAWA BARAT", "12"}));
    }

    // A failed opening gives one box, never an empty one: the server's text, a text of its own
    // where the server gave none, or the exchange's alone; the lists stay empty.
    void openingFailures_data()
    {
        QTest::addColumn<QJsonObject>("effect");
        QTest::addColumn<QByteArrayList>("boxes");
        QTest::newRow("refused with a text")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "30"}, {"62", "PROFIL TIDAK ADA"}}}}
            << QByteArrayList{"PROFIL TIDAK ADA"};
        // A field 62 of one blank counts as no text, so the form builds its own from the response
        // code in field 39, here 30.
        QTest::newRow("refused without a text")
            << QJsonObject{{"set_fields", QJsonObject{{"39", "30"}, {"62", " "}}}}
            << QByteArrayList{"PERMINTAAN DITOLAK SERVER ADMINISTRASI (RC 30)"};
        QTest::newRow("closed without an answer")
            << QJsonObject{{"close_unhandled", true}}
            << QByteArrayList{"Ada kegagalan proses sistem\rPenyebab --> Gagal Koneksi Ke Server "
                              "Adminitrasi\r\rUlangi sekali lagi !"};
    }

    void openingFailures()
    {
        QFETCH(QJsonObject, effect);
        QFETCH(QByteArrayList, boxes);
        // The fault hits sub-code 001, the read made by the opening, so it has to be in place
        // before open().
        QVERIFY(fx.sim->addFault(adminFault("620", "001", effect)));
        Tf_EditProfile *form = open(1);
        QVERIFY(form);
        QCOMPARE(testsupport::shownTexts(), boxes);
        QCOMPARE(form->cbxProvinsi->count(), 0);
    }

    void unknownProvinceStillLoadsTheLists()
    {
        // Province 99 is not in the built-in table, and the village has no entry in its list.
        // Regency and district are valid, which shows that each list is loaded from the stored
        // code above it and not from what the list above managed to select.
        QVERIFY(start({.change = pointKeys({{"location", QJsonObject{{"province", "99"},
                                                                      {"regency", "1273"},
                                                                      {"district", "127301"},
                                                                      {"village", "73010099"},
                                                                      {"address", "JL. X"}}}})}));
        const int mark = fx.mark();
        Tf_EditProfile *form = open(1);
        QVERIFY(form);
        // The regency list for "99" was refused: its loader's box, and the opening went on.
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{"DATA TIDAK DITEMUKAN"});
        QCOMPARE(form->cbxProvinsi->currentIndex(), -1);
        // The province list is filled in full although nothing in it could be selected.
        QCOMPARE(form->cbxProvinsi->count(), 34);
        QCOMPARE(form->cbxKabupaten->count(), 0); // no regency file for "99"
        // The district is selected even though the regency list stayed empty.
        QVERIFY(chosen(form->cbxKecamatan).endsWith("127301"));
        QCOMPARE(form->cbxDesa->count(), 3);
        QCOMPARE(form->cbxDesa->currentIndex(), -1);
        QCOMPARE(form->txtAlamat->toPlainText(), QStringLiteral("JL. X"));
        QByteArrayList asked;
        for (const QJsonObject &request : fx.requests(mark)) {
            const QByteArray code = field(request, 70);
            if (code == "608" || code == "609" || code == "610")
                asked << code + " " + field(request, 48);
        }
        // Field 48 is a 2 followed by the code of the level above: 2 and 99 for the regencies, 2
        // and 1273 for the districts, 2 and 127301 for the villages. The refusal of the first
        // request must not stop the other two.
        QCOMPARE(asked, (QByteArrayList{"608 299", "609 21273", "610 2127301"}));
    }

    void locationSent()
    {
        Tf_EditProfile *form = open();
        QVERIFY(form);
        // Another regency refills the districts and empties the villages.
        QVERIFY(choose(form->cbxKabupaten, "1204"));
        QCOMPARE(form->cbxKecamatan->count(), 1);
        // The single district is not selected by itself; the cashier has to pick it, and only then
        // do the villages load.
        QCOMPARE(form->cbxKecamatan->currentIndex(), -1);
        QCOMPARE(form->cbxDesa->count(), 0);
        QVERIFY(choose(form->cbxKecamatan, "120401"));
        QVERIFY(choose(form->cbxDesa, "1204010001"));
        form->txtAlamat->setFocus();
        form->txtAlamat->selectAll();
        QTest::keyClicks(form->txtAlamat, "JL. RAYA 1");
        // Return puts a line break in the address, which the expected field 48 below shows as a CR
        // and one blank between the two lines.
        QTest::keyClick(form->txtAlamat, Qt::Key_Return);
        QTest::keyClicks(form->txtAlamat, "RT 02");
        const int mark = fx.mark();
        testsupport::pay(form->btnLokasi, {MessageButton::OK});
        const QList<QJsonObject> sent = fx.management("611", mark);
        QCOMPARE(sent.size(), 1);
        // The sub-code takes 3 characters, then come four codes padded with blanks to 10 each,
        // then the address from position 43 on without padding. The village goes out without its
        // first two digits: 1204010001 becomes 04010001.
        QCOMPARE(field(sent[0], 48), QByteArray("002") + "12        " + "1204      " +
                                         "120401    " + "04010001  " + "JL. RAYA 1\r RT 02");
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{LocationDone});
        QVERIFY(form->isVisible());
    }

    void locationRefusals_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArrayList>("boxes");
        QTest::addColumn<int>("sent");
        // Ten characters are refused before anything is sent, hence the 0. The rows below use 11,
        // the shortest address that passes.
        QTest::newRow("ten characters")
            << "JL. RAYA 1" << QJsonObject()
            << QByteArrayList{" LOKASI PAYMENT POINT HARUS DIISI DENGAN LENGKAP."} << 0;
        // Eight characters, the break and one more make 10 in the edit, but the break is counted
        // as two, so the address reaches 11 and is sent.
        QTest::newRow("a line break counts two: 11") << "JL. RAYA\n1" << QJsonObject()
                                               << QByteArrayList{LocationDone} << 1;
        // The response code stays 00 and only field 42 is changed, so a success code alone must
        // not be taken as success.
        QTest::newRow("a 00 with a bad field 42")
            << "JL. RAYA 12" << adminFault("611", "002", {{"set_fields", QJsonObject{{"42", "LKT09999"}}}})
            << QByteArrayList{LocationFailed} << 1;
        QTest::newRow("refused: the server's text is not shown")
            << "JL. RAYA 12"
            << adminFault("611", "002", {{"set_fields", QJsonObject{{"39", "30"}, {"62", "TIDAK"}}}})
            << QByteArrayList{LocationFailed} << 1;
    }

    void locationRefusals()
    {
        QFETCH(QString, address);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, boxes);
        QFETCH(int, sent);
        Tf_EditProfile *form = open();
        QVERIFY(form);
        if (!fault.isEmpty())
            QVERIFY(fx.sim->addFault(fault));
        form->txtAlamat->setPlainText(address);
        const int mark = fx.mark();
        testsupport::pay(form->btnLokasi, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(), boxes);
        // The count separates a refusal by the form, with 0 requests, from a failure after
        // sending, with 1.
        QCOMPARE(fx.management("611", mark).size(), sent);
        QVERIFY(form->isVisible());
    }

    void emptySelectionSendsBlanks()
    {
        Tf_EditProfile *form = open();
        QVERIFY(form);
        // The new regency leaves district and village without a selection, while the province and
        // the stored address stay as they were.
        QVERIFY(choose(form->cbxKabupaten, "1204")); // no district chosen now
        const int mark = fx.mark();
        testsupport::pay(form->btnLokasi, {MessageButton::OK});
        const QList<QJsonObject> sent = fx.management("611", mark);
        QCOMPARE(sent.size(), 1);
        // Skips the sub-code and takes the four codes of 10 characters. The two without a
        // selection become 20 blanks, so the codes and the address behind them keep their places.
        QCOMPARE(field(sent[0], 48).mid(3, 40),
                 QByteArray("12        1204      ") + QByteArray(20, ' '));
        // An incomplete choice is not stopped by the form, unlike a short address: the request
        // goes out and the failure shows only afterwards.
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{LocationFailed});
    }

    void numberChangedWithTheServersCode()
    {
        QVERIFY(start({.change = pointKeys(shortContact())}));
        Tf_EditProfile *form = open();
        QVERIFY(form);
        retype(form->txtNohp, "0812");
        // Kept so that the session after the change can be shown to be a different one.
        const QByteArray oldSession = SessionText;
        const int mark = fx.mark();
        // The code box cancelled comes back; then the code.
        DialogScript::queueCancel();
        DialogScript::queueText("123456");
        // Ya confirms the change and OK closes the success box. The answers to the code boxes come
        // from the separate dialog queue.
        testsupport::pay(form->btnKontak, {MessageButton::Ya, MessageButton::OK});
        const QList<ShownMessage> boxes = MessageScript::shown();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].code, QByteArray("F02:C-TR"));
        QCOMPARE(boxes[0].text, QByteArray("ANDA YAKIN AKAN MELAKUKAN PERUBAHAN NO HP MENJADI:\r\n\r\n"
                                           "NO HP : 0812"));
        QCOMPARE(boxes[1].text, QByteArray("PERUBAHAN KONTAK BERHASIL"));
        const QList<ShownDialog> codeBoxes = DialogScript::shown();
        QCOMPARE(codeBoxes.size(), 2);
        QCOMPARE(codeBoxes[1].caption, QStringLiteral("KODE VERIFIKASI"));
        QCOMPARE(codeBoxes[1].text, QStringLiteral("MASUKKAN KODE VERIFIKASI"));
        // The box that comes back after the cancel starts empty.
        QCOMPARE(codeBoxes[1].value, QString());

        // Sub-code 3, stored number padded to 13, stored e-mail padded to 50, the letter P for a
        // number change, and the new number padded to 13: 3 + 13 + 50 + 1 + 13 = 80.
        const QByteArray step1 = QByteArray("002") + "0811" + QByteArray(9, ' ') + "a@b.c" +
                                 QByteArray(45, ' ') + "P0812" + QByteArray(9, ' ');
        const QList<QJsonObject> first = contactSteps(mark, "002");
        QCOMPARE(first.size(), 1);
        QCOMPARE(field(first[0], 48), step1);
        QCOMPARE(step1.size(), 80);
        const QList<QJsonObject> second = contactSteps(mark, "003");
        // The cancelled code box must not have sent anything, so there is one 003 request and not
        // two.
        QCOMPARE(second.size(), 1);
        // Step two puts the code, padded to 10, between its sub-code and the data of step one
        // without its first three characters: 3 + 10 + 77 = 90.
        QCOMPARE(field(second[0], 48), "003123456    " + step1.mid(3));
        QCOMPARE(field(second[0], 48).size(), 90);
        // The ids of the answer, and the next request is accepted with the new session.
        QCOMPARE(UserId, QByteArray("KASIR01"));
        QVERIFY(!SessionText.isEmpty() && SessionText != oldSession);
        // Success closes the form and brings the window's pBawah back.
        QVERIFY(form->isHidden());
        QVERIFY(!window->pBawah->isHidden());
        QCOMPARE(ProfilePhone, QByteArray("0811")); // not updated by the change
        QByteArray answer;
        // Proves that the new session works: a further request gets a 00, and the simulator saw
        // the new SessionText in its field 61.
        dataModule().SendAdminRequest(QByteArray(), AdminCode::DepositId, false, answer);
        QCOMPARE(readAdminReply(answer, AdminCode::DepositId).code, QByteArray("00"));
        QCOMPARE(fx.sim->lastRequest().value("fields").toObject().value("61").toString().toLatin1(),
                 SessionText);
    }

    void infoClosesTheForm()
    {
        // With this setting the simulator completes the change at step one, so no code is queued
        // here and a code box would be unexpected.
        QVERIFY(start({.change = pointKeys({{"contact_change", "info"},
                                            {"contact", QJsonObject{{"phone", "0811"},
                                                                    {"email", "a@b.c"}}}})}));
        Tf_EditProfile *form = open();
        QVERIFY(form);
        retype(form->txtEmail, "baru@loket.invalid");
        const int mark = fx.mark();
        testsupport::pay(form->btnKontak, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::shown()[0].text,
                 QByteArray("ANDA YAKIN AKAN MELAKUKAN PERUBAHAN EMAIL MENJADI:\r\n\r\n"
                            "EMAIL : baru@loket.invalid"));
        QCOMPARE(MessageScript::last().text,
                 QByteArray("PERUBAHAN DITERIMA\rDATA AKAN DIPERBAHARUI"));
        const QList<QJsonObject> first = contactSteps(mark, "002");
        QCOMPARE(first.size(), 1);
        // An e-mail change has the letter E and a new value padded to 50 instead of 13: 3 + 13 +
        // 50 + 1 + 50 = 117. The new address has 18 characters, which leaves 32 blanks.
        QCOMPARE(field(first[0], 48).size(), 117);
        QVERIFY(field(first[0], 48).endsWith("Ebaru@loket.invalid" + QByteArray(32, ' ')));
        QVERIFY(contactSteps(mark, "003").isEmpty());
        QVERIFY(form->isHidden());
    }

    void contactRefusals_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("box");
        QTest::newRow("both changed") << "0812" << "x@y.z"
                                      << QByteArray("PEMBAHARUAN NOMOR HANDPHONE DAN EMAIL TIDAK "
                                                    "TERDAPAT DILAKUKAN BERSAMAAN.");
        QTest::newRow("neither") << "0811" << "a@b.c"
                                 << QByteArray("NOMOR HANDPHONE DAN EMAIL TIDAK TERDAPAT PERUBAHAN.");
        // The values are compared without the blanks around them, so typing blanks is no change.
        QTest::newRow("blanks around the unchanged values")
            << "0811" << "  a@b.c " << QByteArray("NOMOR HANDPHONE DAN EMAIL TIDAK TERDAPAT PERUBAHAN.");
        // One digit more than the 13 places the number has in the request; sent, it would be cut
        // or would shift what follows.
        QTest::newRow("a number of 14 digits")
            << "08123456789012" << "a@b.c" << QByteArray("NOMOR HANDPHONE MAKSIMAL 13 DIGIT");
        // 41 letters and the 10 characters of @loket.inv make 51, one more than the e-mail's 50
        // places.
        QTest::newRow("an e-mail of 51 characters")
            << "0811" << QString(41, 'e') + "@loket.inv" << QByteArray("EMAIL MAKSIMAL 50 KARAKTER");
    }

    void contactRefusals()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QByteArray, box);
        QVERIFY(start({.change = pointKeys(shortContact())}));
        Tf_EditProfile *form = open();
        QVERIFY(form);
        // Both edits are retyped even where the value stays the same, so the result has to come
        // from comparing the values and not from whether an edit was touched.
        retype(form->txtNohp, phone);
        retype(form->txtEmail, email);
        const int mark = fx.mark();
        testsupport::pay(form->btnKontak, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{box});
        QVERIFY(fx.management("620", mark).isEmpty());
        QVERIFY(form->isVisible());
    }

    void contactStepsFail_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArrayList>("boxes");
        // The number of code boxes expected: 0 where step one already fails, 1 where the code was
        // entered and step two fails.
        QTest::addColumn<int>("codeBoxes");
        QTest::newRow("step 1: a 00 with a bad field 45")
            << adminFault("620", "002", {{"set_fields", QJsonObject{{"45", "0000000000"}}}})
            << QByteArrayList{ReplyCheckFailedText} << 0;
        QTest::newRow("step 1 refused")
            << adminFault("620", "002", {{"set_fields", QJsonObject{{"39", "30"}, {"62", "TIDAK BOLEH"}}}})
            << QByteArrayList{"TIDAK BOLEH"} << 0;
        // Field 63 holds a kind the form doesn't know. It ends without a box and without asking
        // for the code, and the form stays open.
        QTest::newRow("step 1: another kind")
            << adminFault("620", "002", {{"set_fields", QJsonObject{{"63", "LAIN"}}}})
            << QByteArrayList{} << 0;
        QTest::newRow("step 1 refused without a text")
            << adminFault("620", "002", {{"set_fields", QJsonObject{{"39", "30"}, {"62", ""}}}})
            << QByteArrayList{"PERMINTAAN DITOLAK SERVER ADMINISTRASI (RC 30)"} << 0;
        QTest::newRow("step 2 refused without a text")
            << adminFault("620", "003", {{"set_fields", QJsonObject{{"39", "55"}, {"62", ""}}}})
            << QByteArrayList{"PERMINTAAN DITOLAK SERVER ADMINISTRASI (RC 55)"} << 1;
        QTest::newRow("step 2 refused: the wrong code")
            << adminFault("620", "003", {{"set_fields", QJsonObject{{"39", "55"}, {"62", "KODE SALAH"}}}})
            << QByteArrayList{"KODE SALAH"} << 1;
        QTest::newRow("step 2: a 00 with a bad field 42")
            << adminFault("620", "003", {{"set_fields", QJsonObject{{"42", "LKT09999"}}}})
            << QByteArrayList{ReplyCheckFailedText} << 1;
    }

    void contactStepsFail()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArrayList, boxes);
        QFETCH(int, codeBoxes);
        QVERIFY(start({.change = pointKeys(shortContact())}));
        Tf_EditProfile *form = open();
        QVERIFY(form);
        QVERIFY(fx.sim->addFault(fault));
        retype(form->txtNohp, "0812");
        const QByteArray user = UserId;
        const QByteArray session = SessionText;
        for (int i = 0; i < codeBoxes; ++i)
            DialogScript::queueText("123456");
        // The confirmation comes first and takes Ya, then each expected box takes one OK.
        QList<quint8> answers{MessageButton::Ya};
        for (qsizetype i = 0; i < boxes.size(); ++i)
            answers << MessageButton::OK;
        testsupport::pay(form->btnKontak, answers);
        // The first box is the confirmation, which is the same in each row, so it is left out of
        // the comparison.
        QCOMPARE(testsupport::shownTexts().mid(1), boxes);
        QCOMPARE(DialogScript::shown().size(), codeBoxes);
        QVERIFY(form->isVisible());
        // A failed step, even a 00 whose check fails, must leave the cashier's id and session as
        // they were.
        QCOMPARE(UserId, user);
        QCOMPARE(SessionText, session);
    }

    void stepTwoWithoutCashierKeepsTheIds()
    {
        QVERIFY(start({.change = pointKeys(shortContact())}));
        Tf_EditProfile *form = open();
        QVERIFY(form);
        // Field 35 is emptied in an otherwise good answer to step two. The change counts as done
        // and the form closes, but id and session are kept together; taking just one of them would
        // leave a pair that doesn't belong together.
        QVERIFY(fx.sim->addFault(adminFault("620", "003", {{"set_fields", QJsonObject{{"35", ""}}}})));
        retype(form->txtNohp, "0812");
        const QByteArray user = UserId;
        const QByteArray session = SessionText;
        DialogScript::queueText("123456");
        testsupport::pay(form->btnKontak, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::last().text, QByteArray("PERUBAHAN KONTAK BERHASIL"));
        QCOMPARE(UserId, user);
        QCOMPARE(SessionText, session);
        QVERIFY(form->isHidden());
        const QByteArrayList log = fx.activity();
        // The cashier sees only the success text, so the activity log is the one place that tells
        // the ids were kept.
        QVERIFY2(std::any_of(log.begin(), log.end(),
                             [](const QByteArray &l) { return l.contains("cashier id and session kept"); }),
                 log.join('\n').constData());
    }

    void numberTakesDigitsOnly()
    {
        Tf_EditProfile *form = open();
        QVERIFY(form);
        // Typed keys that are no digits are dropped one by one: 0, 8, 1, 2 and 3 remain.
        retype(form->txtNohp, "08a1-2 3");
        QCOMPARE(form->txtNohp->text(), QStringLiteral("08123"));
        QApplication::clipboard()->setText(QStringLiteral("+62 812-34"));
        QTest::keySequence(form->txtNohp, QKeySequence::Paste);
        // Pasting is filtered as well and goes in at the cursor: 08123 followed by 6281234, the
        // digits of the pasted text.
        QCOMPARE(form->txtNohp->text(), QStringLiteral("081236281234"));
        QCOMPARE(form->shown().phone, QByteArray("081236281234"));
    }

    void twoQuickClicks_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("PERBAHARUI LOKASI") << QByteArray("611");
        QTest::newRow("PERBAHARUI KONTAK") << QByteArray("620");
    }

    void twoQuickClicks()
    {
        QFETCH(QByteArray, code);
        // The info setting lets the contact change end after step one, so no code box interferes.
        // It has no part in the location row.
        QVERIFY(start({.change = pointKeys({{"contact_change", "info"}})}));
        Tf_EditProfile *form = open();
        QVERIFY(form);
        QPushButton *button = code == "611" ? form->btnLokasi : form->btnKontak;
        QList<quint8> answers{MessageButton::OK};
        if (code == "620") {
            retype(form->txtNohp, "0812");
            answers.prepend(MessageButton::Ya);
        }
        // The answer is held back for 600 ms and the second click comes after 300 ms, so it falls
        // in the wait for the first request. Keep the click well inside the delay if these times
        // are changed.
        QVERIFY(fx.sim->addFault(adminFault(code.constData(), "002", {{"delay_ms", 600}})));
        const int mark = fx.mark();
        QTimer::singleShot(300, form, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        testsupport::pay(button, answers);
        // Gives a click that was only queued during the wait the time to take effect before the
        // counting.
        QTest::qWait(100);
        QCOMPARE(fx.management(code, mark).size(), 1);
        // One box for the location, two for the contact with its confirmation; a second run would
        // add to these.
        QCOMPARE(MessageScript::shown().size(), answers.size());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestEditProfile)
#include "tst_editProfile.moc"
