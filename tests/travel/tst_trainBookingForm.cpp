// The fare step and the booking form against loket-sim: "01" and "02" byte for byte, the fare
// page and the booking result, the seats found by identity number, the cancellation "05" only
// for a booking made, the checks in their order, the orderer copied into the first adult, the
// layout's separators refused typed, pasted or set, the failures of both steps, the debug log
// without personal data, and the insurance offer of the hand-over.

#include "cashierFixture.h"
#include "modalWindow.h"

#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPIBooking.h"
#include "travel/u_KeretaApiBaru.h"
#include "travel/u_asuransiConfirm.h"

#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"
#include "common/vkLogging.h"

#include "host/serviceEntries.h"

#include "vkunit/vkRupiahEdit.h"

#include "common/U_TComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>

using testsupport::CashierFixture;
using testsupport::ModalWindow;
using testsupport::shownTexts;
using testsupport::type;

namespace
{

// The two dates are also part of OutKey and BackKey below, which name the offers in the
// simulator's world. Changing a date means changing its key.
const QDate Depart(2024, 3, 17);
const QDate Back(2024, 3, 18);
const QByteArray OutKey = "KA-20240317-GMRBD-021-E-A";
const QByteArray BackKey = "KA-20240318-BDGMR-022-E-A";
const QByteArray BookingFailed = "PROSES BOOKING MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";
const QByteArray FaresFailed = "PROSES PENCARIAN JADWAL MENGALAMI GANGGUAN,\rSILAHKAN COBA KEMBALI.";

using Inside = std::function<void(Tf_KeretaApi_Booking *)>;

// The orderer as the walk types it, and the first adult the same through the box.
void fillOrderer(Tf_KeretaApi_Booking *f)
{
    // type() sends keys, so the key rules of the fields take part and text is added to what a
    // field already holds. setText() would go past those rules, which keysAndSeparators() uses on
    // purpose.
    type(f->txtNamaP, "BUDI SANTOSO");
    type(f->txtAlamat, "budi@contoh.id");
    type(f->txtTelepon, "0812345678");
    f->dtpTanggalLahir->setDate(QDate(1990, 5, 1));
}

// Everything a round trip of 2 adults and 1 infant needs.
void fillAll(Tf_KeretaApi_Booking *f)
{
    fillOrderer(f);
    // The box copies title, name, birth date and phone into the first adult, which leaves just the
    // identity number to type.
    f->lbl_cbx1->click();
    type(f->adults[0].id, "3201010101900001");
    f->adults[1].title->setCurrentIndex(2); // MISS
    // No birth date is set for the second adult or the infant: the 19980315 and 20240315 in the
    // expected "02" are the form's own.
    type(f->adults[1].name, "SITI AMINAH");
    type(f->adults[1].id, "3201010302980002");
    type(f->infants[0].name, "ANDI");
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

} // namespace

// The tests share globals with the program, such as KeretaApi, SameAsOrderer, InsuranceMask and
// InsuranceOffer, and check them after the forms have closed. throughBookingForm() is the common
// way in: a real search, then the booking form.
class TestTrainBookingForm : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;
    // The fare form outlives throughBookingForm(), so a test can still look at its grids once the
    // booking form is closed.
    std::unique_ptr<Tf_kaiBaru> form;

    // The transaction code is common to the train steps, so they are told apart by field 48: it
    // begins with "307331" and ends with the step. The middle differs, as it holds "LKT00001"
    // before a booking and the booking id after it.
    QList<QJsonObject> steps(int since, const char *step) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &r : fx.transactions("380000", since)) {
            if (SimFixture::field(r, 48).startsWith("307331") &&
                SimFixture::field(r, 48).endsWith(step))
                found.append(r);
        }
        return found;
    }

    // The first row's order button clicked, in the middle of its "PESAN" cell.
    static void clickOrder(QTableWidget *grid)
    {
        // visualRect() answers in the coordinates of the viewport, so the click must go to the
        // viewport too. Sent to the grid itself, it would miss the cell by the size of the
        // headers.
        const QRect cell = grid->visualRect(grid->model()->index(0, ColOrder));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Searches GMR to BD, chooses the first offers and runs Steps on the booking form; the form
    // is closed afterwards should the steps leave it open.
    void throughBookingForm(bool roundTrip, int adults, int infants, const Inside &Steps,
                            bool expectForm = true)
    {
        // A QVERIFY that fails in here returns from this helper alone; the test function then goes
        // on with its own checks.
        form = std::make_unique<Tf_kaiBaru>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->txtDewasa->setText(QString::number(adults));
        form->txtBayi->setText(QString::number(infants));
        form->cbxSTAwal->setEditText("GMR-GAMBIR");
        form->cbxSTAkhir->setEditText("BD-BANDUNG");
        (roundTrip ? form->rbPulangPergi : form->rbSekaliJalan)->click();
        form->dtpPergi->setDate(Depart);
        form->dtpPulang->setDate(Back);
        QTest::mouseClick(form->btncekJadwal, Qt::LeftButton);
        // The search runs within the click, so the offers must be there as soon as it returns.
        QVERIFY(!form->OutboundButtons.isEmpty());
        // The booking form is modal and runs inside the order click, so the watcher and its steps
        // have to be in place before that click.
        ModalWindow booking("Tf_KeretaApi_Booking", expectForm ? 5000 : 1500);
        booking.act([Steps](QWidget *w) { Steps(static_cast<Tf_KeretaApi_Booking *>(w)); });
        // Runs after Steps and closes a form still open, which lets the order click return. A form
        // already closed by its own button is left alone.
        booking.act([](QWidget *w) {
            if (w->isVisible())
                static_cast<QDialog *>(w)->done(QDialog::Rejected);
        });
        clickOrder(form->gridPergi);
        // A round trip needs an offer chosen in both grids; for one way the outbound click is
        // enough.
        if (roundTrip)
            clickOrder(form->gridPulang);
        // Also checks the opposite case: with expectForm false, a booking form that does appear
        // fails the test.
        QCOMPARE(booking.wait(), expectForm);
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        QVERIFY2(fx.start({.entry = ServiceEntry::NewTrain}), qPrintable(fx.errorString()));
        // Set afresh for each test, because handOverOffer() changes the mask and the value would
        // carry over.
        InsuranceMask = "1111";
    }
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes before the fixture is finished, so it never outlives the simulator it
        // talks to.
        form.reset();
        fx.finish();
    }

    void fares_data()
    {
        QTest::addColumn<bool>("roundTrip");
        QTest::addColumn<QByteArray>("data120");
        QTest::addColumn<QByteArray>("total");
        // The three closing digits are legs, adults and infants: "110" is one way with 1 adult,
        // "221" a round trip with 2 adults and 1 infant. Without a return leg its key is 30
        // blanks, which keeps the digits at offset 60.
        QTest::newRow("one way, 1 adult")
            << false << OutKey.leftJustified(30) + blanks(30) + "110" << QByteArray("Rp.150.000");
        QTest::newRow("round trip, 2 adults and 1 infant")
            << true << OutKey.leftJustified(30) + BackKey.leftJustified(30) + "221"
            << QByteArray("Rp.750.000");
    }
    void fares()
    {
        QFETCH(bool, roundTrip);
        const int mark = fx.mark();
        QByteArray page;
        QStringList groups;
        throughBookingForm(roundTrip, roundTrip ? 2 : 1, roundTrip ? 1 : 0,
                           [&](Tf_KeretaApi_Booking *f) {
                               // The page and the group titles are copied out here, as the form is
                               // closed when the checks below run.
                               page = f->page();
                               for (const QGroupBox *g : f->container->findChildren<QGroupBox *>())
                                   groups << g->objectName() + ":" + g->title();
                               QVERIFY(f->lbl_cbx1);
                               // Before a booking "B&OOKING" is shown and the payment button
                               // hidden; roundTripBooking() checks that the two change places.
                               QVERIFY(f->btnBooking->isVisible());
                               QVERIFY(!f->btnBayar->isVisible());
                               QVERIFY(!f->adults[0].birth->isVisible());
                               // 30 is the width of the e-mail in the "02" data, so a full field
                               // still fits its place.
                               QCOMPARE(f->txtAlamat->maxLength(), 30);
                               f->btnCancel->click();
                           });
        const QList<QJsonObject> sent = steps(mark, "01");
        QCOMPARE(sent.size(), 1);
        QTEST(SimFixture::field(sent[0], 120), "data120");
        QCOMPARE(SimFixture::field(sent[0], 48), QByteArray("3073310LKT00001            01"));
        QFETCH(QByteArray, total);
        QVERIFY2(page.contains(total), page.constData());
        QVERIFY(page.contains("PERJALANAN PERGI &#9658; [ARGO PARAHYANGAN]"));
        QCOMPARE(page.count("PERJALANAN PULANG"), roundTrip ? 1 : 0);
        QVERIFY(page.contains("17 Maret 2024"));
        QVERIFY(page.contains("08:00 GMR-GAMBIR"));
        // The first and last entries rest on the groups being created adults first, infants after
        // them.
        QCOMPARE(groups.first(), QString("grp_d_000:PENUMPANG DEWASA KE 1"));
        if (roundTrip)
            QCOMPARE(groups.last(), QString("grp_b_000:PENUMPANG BAYI KE 1"));
        // No booking was made: nothing to cancel. The grids are cleared.
        QVERIFY(steps(mark, "05").isEmpty());
        // A cleared grid keeps one row, so the count to wait for is 1 and not 0. It is polled
        // because the clearing may come after the form has closed.
        QTRY_COMPARE_WITH_TIMEOUT(form->gridPergi->rowCount(), 1, 1500);
    }

    void roundTripBooking()
    {
        const int mark = fx.mark();
        QByteArray page;
        bool swapped = false;
        throughBookingForm(true, 2, 1, [&](Tf_KeretaApi_Booking *f) {
            fillAll(f);
            QTest::mouseClick(f->btnBooking, Qt::LeftButton);
            page = f->page();
            // Taken in the steps while the form is open: the booking replaces the orderer's fields
            // by the payment and seat buttons and gives the information page 75 more in height.
            swapped = !f->btnBooking->isVisible() && f->btnBayar->isVisible() &&
                      f->btnPilihKursi->isVisible() && !f->grpKontak->isVisible() &&
                      f->wbInfo->height() == 177 + 75;
            f->btnCancel->click();
        });
        const QList<QJsonObject> booked = steps(mark, "02");
        QCOMPARE(booked.size(), 1);
        // The parts add up to 432: 3 digits, two keys of 30 and "#" make 64. The orderer takes 4
        // for the title, 50 name, 30 e-mail, 15 phone, 8 birth date and "#", 108. An adult takes 4
        // + 50 + 8 + 20 identity + 15 phone + "|", 98, so two adults and "#" make 197. The infant,
        // without identity and phone, takes 63.
        const QByteArray expected =
            "221" + OutKey.leftJustified(30) + BackKey.leftJustified(30) + "#" +
            "MR  BUDI SANTOSO" + blanks(38) + "budi@contoh.id" + blanks(16) + "0812345678" +
            blanks(5) + "19900501#" +
            "MR  BUDI SANTOSO" + blanks(38) + "19900501" + "3201010101900001" + blanks(4) +
            "0812345678" + blanks(5) + "|" +
            "MIS SITI AMINAH" + blanks(39) + "19980315" + "3201010302980002" + blanks(4) +
            blanks(15) + "|#" +
            "MR  ANDI" + blanks(46) + "20240315|";
        QCOMPARE(SimFixture::field(booked[0], 120).size(), 432);
        QCOMPARE(SimFixture::field(booked[0], 120), expected);
        QVERIFY(swapped);

        // From here on the checks read what the answer to "02" left in KeretaApi. Passengers are
        // counted from 1, so [2] is the second adult.
        QCOMPARE(KeretaApi.BookingId.text(), QByteArray("KAI240315000001"));
        QCOMPARE(KeretaApi.OutboundOrderNumber.text(), QByteArray("ORD000000000001"));
        QCOMPARE(KeretaApi.ReturnOrderNumber.text(), QByteArray("ORD000000000002"));
        QCOMPARE(KeretaApi.OutboundBookingCode.text(), QByteArray("KB0001"));
        QCOMPARE(KeretaApi.Passengers[1].OutboundSeat.SeatLabel, QByteArray("1 A"));
        QCOMPARE(KeretaApi.Passengers[1].OutboundSeat.WagonCode, QByteArray("EKS-1"));
        QCOMPARE(KeretaApi.Passengers[2].OutboundSeat.SeatLabel, QByteArray("1 B"));
        QCOMPARE(KeretaApi.Passengers[2].ReturnSeat.Wagon, 3);
        QCOMPARE(KeretaApi.Passengers[2].ReturnSeat.SeatLabel, QByteArray("5 B"));
        // The box shows "MISS", but the booking keeps and sends the three letters "MIS".
        QCOMPARE(KeretaApi.Passengers[2].Title.text(), QByteArray("MIS"));
        QVERIFY(page.contains("NO PEMESANAN"));
        QVERIFY(page.contains("ORD000000000002"));
        // The return seat of the second adult as the page's table shows it: class, wagon and seat.
        QVERIFY(page.contains("<td>EKSEKUTIF</td><td>3</td><td>5 B</td>"));

        // "&BATAL" cancels the booking made: both order numbers.
        const QList<QJsonObject> cancelled = steps(mark, "05");
        QCOMPARE(cancelled.size(), 1);
        // The leading 2 is the number of order numbers that follow; oneWayCancel() expects 1 and a
        // single number.
        QCOMPARE(SimFixture::field(cancelled[0], 120),
                 QByteArray("2ORD000000000001ORD000000000002"));
        QCOMPARE(SimFixture::field(cancelled[0], 48),
                 QByteArray("3073310KAI240315000001     05"));
        QVERIFY(fx.activity().contains(
            "Cancel Resp id.KAI240315000001 pc.307331 0.0210 3.380000 39.00"));

        // The typed personal data stays out of the clear debug log.
        QFile debug(LogFolder() + "DEBUG_" +
                    testsupport::FixedNow.toString("yyyyMMdd") + ".log");
        // Stays empty if the log cannot be opened.
        QByteArray clear;
        if (debug.open(QIODevice::ReadOnly))
            clear = debug.readAll();
        // These two checks come first for a reason: with an empty or missing log the search for
        // personal data below would find nothing and pass. They also show what the log may hold,
        // the train key and the length of the data.
        QVERIFY(clear.contains("DEBUG booking 02 221KA-20240317-GMRBD-021-E-A"));
        QVERIFY(clear.contains("length 432"));
        // Fragments are searched rather than whole values, so a partly printed field is found too.
        // "3201010" is the beginning of both adults' identity numbers.
        for (const QByteArray &secret :
             {QByteArray("BUDI"), QByteArray("SITI"), QByteArray("ANDI"), QByteArray("3201010"),
              QByteArray("0812345678"), QByteArray("contoh"), QByteArray("19900501")}) {
            QVERIFY2(!clear.contains(secret), secret.constData());
            // The same rule for the fixture's activity lines, where those that begin with "DEBUG"
            // are held to it.
            for (const QByteArray &line : fx.activity()) {
                if (line.startsWith("DEBUG"))
                    QVERIFY2(!line.contains(secret), line.constData());
            }
        }
    }

    void oneWayCancel()
    {
        const int mark = fx.mark();
        throughBookingForm(false, 1, 0, [&](Tf_KeretaApi_Booking *f) {
            fillOrderer(f);
            f->lbl_cbx1->click();
            type(f->adults[0].id, "3201010101900001");
            QTest::mouseClick(f->btnBooking, Qt::LeftButton);
            // The cancellation depends on this: "&BATAL" sends "05" only once a booking has been
            // made.
            QVERIFY(f->booked());
            f->btnCancel->click();
        });
        const QList<QJsonObject> cancelled = steps(mark, "05");
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(SimFixture::field(cancelled[0], 120), QByteArray("1ORD000000000001"));
    }

    void checks_data()
    {
        QTest::addColumn<int>("infants");
        // Each level includes the ones below it, so the first check not yet satisfied is the one
        // that answers. Level 2, for example, has name and e-mail filled and must stop at the
        // phone.
        QTest::addColumn<int>("filled"); // how far the form is filled, in the checks' order
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("orderer name") << 0 << 0 << QByteArray("NAMA PEMESAN MASIH KOSONG")
                                      << "txtNamaP";
        QTest::newRow("e-mail") << 0 << 1 << QByteArray("E-MAIL PEMESAN MASIH KOSONG")
                                << "txtAlamat";
        QTest::newRow("phone") << 0 << 2 << QByteArray("NO TELP/HANDPHONE PEMESAN MASIH KOSONG")
                               << "txtTelepon";
        QTest::newRow("first adult's name")
            << 0 << 3 << QByteArray("NAMA PENUMPANG DEWASA KE 1 MASIH KOSONG") << "txt_nd_000";
        QTest::newRow("first adult's identity")
            << 0 << 4 << QByteArray("NO IDENTITAS DEWASA KE 1 MASIH KOSONG") << "txt_kd_000";
        QTest::newRow("second adult's identity")
            << 0 << 5 << QByteArray("NO IDENTITAS DEWASA KE 2 MASIH KOSONG") << "txt_kd_001";
        // Here just the second infant has a name, so the message has to point to the first.
        QTest::newRow("first of two infants")
            << 2 << 6 << QByteArray("NAMA PENUMPANG BAYI KE 1 MASIH KOSONG") << "txt_nb_000";
        // All fields are filled and the age alone is wrong. No focus is given, so the test does
        // not compare it.
        QTest::newRow("orderer too young to be the first adult")
            << 0 << 7 << QByteArray("USIA PENUMPANG DEWASA MINIMAL 3 TAHUN") << QString();
    }
    void checks()
    {
        QFETCH(int, infants);
        QFETCH(int, filled);
        QFETCH(QString, focus);
        const int mark = fx.mark();
        QString focused;
        throughBookingForm(false, 2, infants, [&](Tf_KeretaApi_Booking *f) {
            if (filled >= 1)
                type(f->txtNamaP, "BUDI");
            if (filled >= 2)
                type(f->txtAlamat, "b@c.id");
            if (filled >= 3)
                type(f->txtTelepon, "0812");
            if (filled >= 4)
                type(f->adults[0].name, "BUDI");
            // The second adult's name is typed together with the first one's identity, so this
            // level stops at the second adult's identity.
            if (filled >= 5) {
                type(f->adults[0].id, "1");
                type(f->adults[1].name, "SITI");
            }
            if (filled >= 6) {
                type(f->adults[1].id, "2");
                if (infants)
                    type(f->infants[1].name, "ANDI");
            }
            if (filled == 7) {
                // With the box ticked, the orderer's birth date becomes the first adult's. 17
                // March 2022 makes him 2 on the day of departure, below the 3 years required.
                f->lbl_cbx1->click();
                f->dtpTanggalLahir->setDate(Depart.addYears(-2));
            }
            // Takes the focus away from the field last typed in, so the focus found after the
            // click was set by the check and not left over.
            f->setFocus();
            MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnBooking, Qt::LeftButton);
            if (f->focusWidget())
                focused = f->focusWidget()->objectName();
            QVERIFY(!f->booked());
            f->btnCancel->click();
        });
        QFETCH(QByteArray, text);
        // The whole list is compared: exactly one box, so the checks stop at the first failure
        // instead of reporting several.
        QCOMPARE(shownTexts(), QByteArrayList{text});
        QCOMPARE(MessageScript::shown().first().code, QByteArray("U03:I-TR"));
        if (!focus.isEmpty())
            QCOMPARE(focused, focus);
        // A refused form sends nothing, and leaving it afterwards has no booking to cancel.
        QVERIFY(steps(mark, "02").isEmpty());
        QVERIFY(steps(mark, "05").isEmpty());
    }

    void sameAsOrderer()
    {
        throughBookingForm(false, 1, 0, [&](Tf_KeretaApi_Booking *f) {
            type(f->txtNamaP, "BUDI");
            // Ticked when just the name is filled: what is already there is copied at once, and
            // the changes below must follow one by one.
            f->lbl_cbx1->click();
            const Tf_KeretaApi_Booking::AdultGroup &first = f->adults[0];
            QCOMPARE(first.name->text(), QString("BUDI"));
            // The copied fields are locked so that they cannot drift from the orderer. The
            // identity number stays open, as it is not copied.
            QVERIFY(!first.name->isEnabled() && !first.phone->isEnabled() &&
                    !first.title->isEnabled());
            QVERIFY(first.id->isEnabled());
            type(f->txtNamaP, " SANTOSO");
            type(f->txtTelepon, "0812");
            f->dtpTanggalLahir->setDate(QDate(1990, 5, 1));
            f->cbbTitel->setCurrentIndex(2); // MS
            QCOMPARE(first.name->text(), QString("BUDI SANTOSO"));
            QCOMPARE(first.phone->text(), QString("0812"));
            QCOMPARE(first.birth->date(), QDate(1990, 5, 1));
            QCOMPARE(first.title->currentText(), QString("MISS"));
            QVERIFY(SameAsOrderer);
            // The second click unties the two: the fields open again and keep the copied values,
            // while later changes to the orderer no longer reach them.
            f->lbl_cbx1->click();
            QVERIFY(!SameAsOrderer && first.name->isEnabled());
            type(f->txtNamaP, "X");
            QCOMPARE(first.name->text(), QString("BUDI SANTOSO"));
            f->btnCancel->click();
        });
    }

    void keysAndSeparators()
    {
        const int mark = fx.mark();
        throughBookingForm(false, 1, 0, [&](Tf_KeretaApi_Booking *f) {
            // Names take letters and blanks; the passenger's name drops backspace too.
            type(f->txtNamaP, "Budi 7#");
            QCOMPARE(f->txtNamaP->text(), QString("Budi "));
            type(f->adults[0].name, "SITI");
            QTest::keyClick(f->adults[0].name, Qt::Key_Backspace);
            QCOMPARE(f->adults[0].name->text(), QString("SITI"));
            // Delete is not dropped like backspace: with the cursor moved before the last letter
            // it takes the "I".
            QTest::keyClick(f->adults[0].name, Qt::Key_Left);
            QTest::keyClick(f->adults[0].name, Qt::Key_Delete);
            QCOMPARE(f->adults[0].name->text(), QString("SIT"));
            type(f->txtTelepon, "08a1");
            QCOMPARE(f->txtTelepon->text(), QString("081"));
            // The e-mail stops at 30 characters.
            type(f->txtAlamat, QString(31, 'e'));
            QCOMPARE(f->txtAlamat->text(), QString(30, 'e'));

            // A separator typed where no key rule stands, or pasted: refused and named.
            MessageScript::queue(MessageButton::OK);
            type(f->adults[0].id, "12#");
            QCoreApplication::processEvents(); // the box comes once the key is handled
            QCOMPARE(f->adults[0].id->text(), QString("12"));
            MessageScript::queue(MessageButton::OK);
            QApplication::clipboard()->setText("BU|DI");
            f->txtNamaP->setFocus();
            // The paste is refused as a whole: neither "BU" nor "DI" gets in, and the earlier text
            // stays.
            QTest::keyClick(f->txtNamaP, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QCOMPARE(f->txtNamaP->text(), QString("Budi "));

            // Text that reached a field another way is refused before "02".
            f->txtAlamat->setText("b|c@d.id");
            MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnBooking, Qt::LeftButton);
            QCOMPARE(f->focusWidget(), f->txtAlamat);
            f->btnCancel->click();
        });
        const QByteArrayList texts = shownTexts();
        // Three boxes in the order of the three attempts, each naming its field; the characters
        // dropped by key rules have added none.
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts[0].contains("NO IDENTITAS DEWASA KE 1"));
        QVERIFY(texts[1].contains("NAMA PEMESAN"));
        QVERIFY(texts[2].contains("E-MAIL PEMESAN"));
        QVERIFY(steps(mark, "02").isEmpty());
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("text");
        // The pattern matches the end of field 48, so a fault hits its own step and the search or
        // the other step goes through.
        const QJsonObject fare{{"fields", QJsonObject{{"48", "*01"}}}};
        const QJsonObject booking{{"fields", QJsonObject{{"48", "*02"}}}};
        // Takes the object by value, so fare and booking stay unchanged for the next row.
        const auto with = [](QJsonObject o, const char *key, const QJsonValue &v) {
            o.insert(key, v);
            return o;
        };
        QTest::newRow("01 no answer") << QByteArray("01") << with(fare, "no_answer", true)
                                      << FaresFailed;
        QTest::newRow("01 cut") << QByteArray("01") << with(fare, "cut_bytes", 20) << FaresFailed;
        QTest::newRow("01 refused, no text")
            << QByteArray("01") << with(fare, "set_fields", QJsonObject{{"39", "14"}, {"62", ""}})
            << QByteArray();
        QTest::newRow("02 no answer") << QByteArray("02") << with(booking, "no_answer", true)
                                      << BookingFailed;
        QTest::newRow("02 cut") << QByteArray("02") << with(booking, "cut_bytes", 20)
                                << BookingFailed;
        // The answer is not a refusal, but it is blank where the booking id belongs. Without an id
        // there is nothing to pay or cancel, so it counts as a failed booking.
        QTest::newRow("02 blank id")
            << QByteArray("02")
            << with(booking, "set_fields", QJsonObject{{"62", "               #KB0001ORD1"}})
            << BookingFailed;
        // The host's own text is shown in place of the general one, with its bar as it came.
        QTest::newRow("02 refused")
            << QByteArray("02")
            << with(booking, "set_fields", QJsonObject{{"39", "05"}, {"62", "KERETA|PENUH"}})
            << QByteArray("KERETA|PENUH");
    }
    void faults()
    {
        QFETCH(QByteArray, step);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, text);
        // The fault is used up by one message, so it cannot reach a later one.
        fault.insert("count", 1);
        QVERIFY(fx.sim->addFault(fault));
        const int mark = fx.mark();
        MessageScript::queue(MessageButton::OK);
        if (step == "01") {
            // When the fare step fails the booking form must not open at all, hence the empty
            // steps and the false at the end.
            throughBookingForm(false, 1, 0, [](Tf_KeretaApi_Booking *) {}, false);
            QVERIFY(steps(mark, "02").isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(form->gridPergi->rowCount(), 1, 1500);
        } else {
            bool stayed = false;
            // The booking step fails with the form already open, so its state is looked at from
            // within before "&BATAL" closes it.
            throughBookingForm(false, 1, 0, [&](Tf_KeretaApi_Booking *f) {
                fillOrderer(f);
                f->lbl_cbx1->click();
                type(f->adults[0].id, "3201010101900001");
                QTest::mouseClick(f->btnBooking, Qt::LeftButton);
                // The form stays for "B&OOKING" again; an id that never came is not cancelled.
                stayed = f->isVisible() && f->btnBooking->isVisible() && !f->booked() &&
                         KeretaApi.BookingId.isEmpty();
                f->btnCancel->click();
            });
            QVERIFY(stayed);
            QCOMPARE(steps(mark, "02").size(), 1);
            // "&BATAL" was clicked, but with no booking made there is no "05".
            QVERIFY(steps(mark, "05").isEmpty());
        }
        QCOMPARE(shownTexts(), QByteArrayList{text});
    }

    void handOverOffer_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<bool>("offered");
        // The rows differ in the last digit of the mask alone, and that digit decides whether this
        // form makes the offer.
        QTest::newRow("insurance on") << QByteArray("1111") << true;
        QTest::newRow("newer train off") << QByteArray("1110") << false;
    }
    void handOverOffer()
    {
        QFETCH(QByteArray, mask);
        QFETCH(bool, offered);
        InsuranceMask = mask;
        InsuranceOffer = true;
        QStringList names;
        // The offer comes up inside the click on btnBayar, itself inside the booking form, so its
        // watcher must stand before throughBookingForm() starts.
        ModalWindow offer("Tf_asuransiConfirm", offered ? 5000 : 1000);
        offer.act([&](QWidget *w) {
            auto *o = static_cast<Tf_asuransiConfirm *>(w);
            // The offer has four rows; those without a passenger to insure have an empty name,
            // which the comparison below includes.
            for (int i = 0; i < 4; ++i)
                names << o->lblNama[i]->text();
        });
        // Row 2 is the second adult; unticking it shows that the result follows the boxes and not
        // the passenger list.
        offer.tick("chkYa2", false).click("btnBooking");
        throughBookingForm(true, 2, 1, [&](Tf_KeretaApi_Booking *f) {
            fillAll(f);
            QTest::mouseClick(f->btnBooking, Qt::LeftButton);
            f->btnBayar->click();
        });
        QCOMPARE(offer.wait(), offered);
        // The offer has no say in this: the payment follows with it and without it.
        QVERIFY(KeretaApi.GoToPayment);
        if (!offered) {
            QVERIFY(InsuredPassengers.isEmpty());
            return;
        }
        // The infant, born today, is not insured; row 2 was unticked.
        QCOMPARE(names, (QStringList{"BUDI SANTOSO ", "SITI AMINAH ", "", ""}));
        // One record ended by '|', its parts divided by " # ": name, identity, birth date and
        // departure as day, month and year, phone, destination and time. 1 May 1990 becomes
        // 01051990, and the 08:00 departure becomes 0800.
        QCOMPARE(InsuredPassengers,
                 QByteArray("BUDI SANTOSO # 3201010101900001 # 01051990 # 17032024 # "
                            "0812345678 # BD-BANDUNG # 0800|"));
    }
};

QTEST_MAIN(TestTrainBookingForm)
#include "tst_trainBookingForm.moc"
