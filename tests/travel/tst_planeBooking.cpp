// The plane booking form opened from the search against loket-sim: the orderer and passenger
// groups, the key rules, the same-as-orderer box, the checks before anything is sent, the booking
// request on the offer's answer and what each answer does, and the search's hand-over after a
// booking (the insurance offer, the payment form with the code and the booking's answer).

#include "cashierFixture.h"
#include "modalWindow.h"

#include "travel/u_asuransiConfirm.h"
#include "travel/u_pesawat.h"
#include "travel/u_pesawat_order.h"
#include "travel/u_pesawat_payment.h"

#include "host/serviceEntries.h"

#include "common/uStatusState.h"
#include "common/uTravelState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using testsupport::CashierFixture;
using testsupport::ModalWindow;

namespace
{

const QDate Departure(2024, 3, 18);


// findChild looks through the nested children too and matches both type and name, so a widget of
// another type under the same name gives null. checks() relies on this to tell a date field from a
// text field.
template <typename T> T *child(QWidget *Window, const char *Name)
{
    return Window->findChild<T *>(QLatin1String(Name));
}

// setText raises no key events, so values set here bypass the key rules that keys() tests. QFAIL
// leaves just this helper: an unknown name marks the test as failed, but the caller runs on.
void set(QWidget *Window, const char *Name, const QString &Text)
{
    if (auto *edit = child<QLineEdit>(Window, Name))
        edit->setText(Text);
    else
        QFAIL(Name);
}

// The orderer and the first adult as a cashier fills them.
void fillFirstAdult(QWidget *Window)
{
    set(Window, "txtNama", "SITI AMINAH");
    set(Window, "txtAlamat", "siti@contoh.id");
    set(Window, "txtTelepon", "0812345678");
    set(Window, "dwstxtNama1", "BUDI SANTOSO");
    set(Window, "dwstxtId1", "3201010101900001");
    set(Window, "dwstxtTelp1", "0811111");
}

} // namespace

// The tests share one pattern: search, script the booking form through ModalWindow and the message
// answers through MessageScript, then double-click an offer. The script must be complete before
// the double click, because that is what opens the modal form. Afterwards wait() reports whether
// the script ran, and the checks read the shown texts, the recorded requests and the global
// booking state.
class TestPlaneBooking : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;
    std::unique_ptr<Tf_pesawat> form;

    // Ends the running session before starting another, so a test can call it again midway, as
    // answers() does to change the simulator's behaviour. The change callback edits the
    // simulator's world; left empty, it asks for no change.
    bool restart(std::function<void(QJsonObject &)> change = {})
    {
        fx.finish();
        const bool started = fx.start({.change = std::move(change), .entry = ServiceEntry::Plane});
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        // The mask is global and outlives a test. Setting it back here keeps insurance off by
        // default, so a test that wants it must set the mask after this call.
        InsuranceMask = "000000";
        return started;
    }

    // A one-way search CGK to DPS for these counts, over.
    bool searched(const QString &Adults = "1", const QString &Children = "0",
                  const QString &Infants = "0")
    {
        // Assigning replaces the form of an earlier search in the same test; the old window is
        // destroyed once the new one has been built.
        form = std::make_unique<Tf_pesawat>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return false;
        form->txtDewasa->setText(Adults);
        form->txtAnak->setText(Children);
        form->txtBayi->setText(Infants);
        form->cbbAsal->setCurrentIndex(form->cbbAsal->findText("Jakarta - Cengkareng - CGK"));
        form->cbbTujuan->setCurrentIndex(form->cbbTujuan->findText("Bali,Denpasar - DPS"));
        // Answers a message the search may put up. The clear below drops the answer if it was not
        // taken, so that it cannot answer a later question of the booking form.
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->btnCekJadwal, Qt::LeftButton);
        // qWait keeps the event loop running so the search can progress. The limit is 1500 waits
        // of 10 ms, about 15 seconds; after that the offer count below decides the result.
        for (int waited = 0; form->searching() && waited < 15000; waited += 10)
            QTest::qWait(10);
        MessageScript::clear();
        return form->oneWayOffers().size() == 4;
    }

    // Sends a plain click and then a double click at the centre of the row's cell in column 1. For
    // a row the model lacks, the rectangle is null and its centre is (0,0), which QTest takes as
    // the middle of the viewport, so emptyListRefused() still clicks inside the grid.
    void doubleClick(int Row)
    {
        const QRect cell = form->grdData->visualRect(form->grdData->model()->index(Row, 1));
        QTest::mouseClick(form->grdData->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(form->grdData->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The code 370000 alone does not single out a booking. Field 62 of a booking holds groups of
    // people that open with '#', so requests without that character are left out. Since is a mark
    // from the fixture; 0 takes the whole session.
    QList<QJsonObject> bookings(int Since)
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : fx.transactions("370000", Since)) {
            if (SimFixture::field(request, 62).contains('#'))
                found.append(request);
        }
        return found;
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init() { QVERIFY(restart()); }
    void cleanup()
    {
        // An answer still queued means that an expected message never appeared. This catches a
        // missing question even in tests that do not compare the texts.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes before the session ends, so it is not left running without its host.
        form.reset();
        fx.finish();
    }

    void formOnOpening();
    void bookedAndHandedOver();
    void answers_data();
    void answers();
    void checks_data();
    void checks();
    void keys();
    void sameAsOrderer();
    void insuredPassengers();
    void earlierSaleNotCounted_data();
    void earlierSaleNotCounted();
    void emptyListRefused();
};

// Opens the form for two adults, a child and an infant, inspects it and cancels. The checks sit in
// a lambda, so a failing one leaves just the lambda and the queued cancel can still close the
// form.
void TestPlaneBooking::formOnOpening()
{
    QVERIFY(searched("2", "1", "1"));
    ModalWindow booking("Tf_pesawat_order");
    booking.act([](QWidget *w) {
        auto *order = qobject_cast<Tf_pesawat_order *>(w);
        QVERIFY(order);
        QCOMPARE(order->windowTitle(), QString(".:: TIKET PESAWAT - PROSES BOOKING ::."));
        // The infant counts as a person here: 2 + 1 + 1 = 4.
        QVERIFY(order->wbInfo->toPlainText().contains("JUMLAH HARGA (4 ORANG)"));
        QVERIFY(order->wbInfo->toPlainText().contains("Garuda [GA-402]"));
        QCOMPARE(order->wbInfo->height(), 150);
        QCOMPARE(order->cbbTitel->count(), 3);
        QCOMPARE(order->txtNama->maxLength(), 30);
        QCOMPARE(order->txtAlamat->maxLength(), 50);
        QCOMPARE(order->txtTelepon->maxLength(), 15);
        QCOMPARE(order->dtpTanggalLahir->date(), QDate(1994, 3, 15));
        QCOMPARE(order->passengers.size(), 4);
        // Adults first, then the child, then the infant; numbered on across the kinds.
        QCOMPARE(order->passengers[0].name->objectName(), QString("dwstxtNama1"));
        QCOMPARE(order->passengers[1].name->objectName(), QString("dwstxtNama2"));
        QCOMPARE(order->passengers[2].name->objectName(), QString("anktxtNama1"));
        QCOMPARE(order->passengers[3].name->objectName(), QString("byitxtNama1"));
        // Object names restart at 1 for each kind, while the displayed number runs on: the first
        // child is anktxtNama1 but number 3, after two adults.
        QCOMPARE(order->passengers[2].number->text(), QString("        NOMOR URUT [ 3 ]"));
        QCOMPARE(order->passengers[3].number->text(), QString("        NOMOR URUT [ 4 ]"));
        // The starting birth dates are reckoned back from the departure on 18 March 2024: 55 years
        // for an adult, 7 years for a child and 7 months for an infant.
        QCOMPARE(order->passengers[0].birth->date(), QDate(1969, 3, 18));
        QCOMPARE(order->passengers[2].birth->date(), QDate(2017, 3, 18));
        QCOMPARE(order->passengers[3].birth->date(), QDate(2023, 8, 18));
        QCOMPARE(order->passengers[2].title->itemText(1), QString("MISS"));
        QCOMPARE(order->passengers[3].title->itemText(0), QString("INF"));
        // The phone pointer is null for a child, so code that walks the passengers must test it
        // before use.
        QVERIFY(!order->passengers[2].phone && order->passengers[0].phone);
        QCOMPARE(order->passengers[0].phone->maxLength(), 14);
        QCOMPARE(order->passengers[0].id->maxLength(), 20);
        QVERIFY(order->chkSama);
        QCOMPARE(order->chkSama->objectName(), QString("dwschkSama1"));
        auto *adults = child<QGroupBox>(w, "grpDewasa");
        QVERIFY(adults);
        // Tag matches the two adults searched for, and the tool tip is the prefix that the adults'
        // object names begin with.
        QCOMPARE(adults->property("Tag").toInt(), 2);
        QCOMPARE(adults->toolTip(), QString("dws"));
        QVERIFY(child<QGroupBox>(w, "grpAnak") && child<QGroupBox>(w, "grpBayi"));
        // This widget is made for the second adult but not for the first.
        QVERIFY(child<QWidget>(w, "dwsgaris2") && !child<QWidget>(w, "dwsgaris1"));
        QVERIFY(order->height() <= 518);
        // The mask is all zeros after restart(), so the insurance box exists but stays hidden and
        // unticked.
        QVERIFY(order->passengers[0].insured->isHidden());
        QVERIFY(!order->passengers[0].insured->isChecked());
    });
    MessageScript::queue(MessageButton::Ya);
    booking.click("btnCancel");
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    // The one text is the question asked on cancelling; opening the form shows no message of its
    // own.
    QCOMPARE(testsupport::shownTexts().size(), 1);
    QCOMPARE(MessageScript::last().label.left(8), QByteArray("U03:C-DB"));
    QVERIFY(form->btnBayar->toolTip().isEmpty());
    QVERIFY(form->btnCekJadwal->isEnabled());
    QVERIFY(bookings(0).isEmpty());
}

void TestPlaneBooking::bookedAndHandedOver()
{
    QVERIFY(searched());
    // Taken after the search, so requests the search sent are not counted as part of the booking.
    const int mark = fx.mark();
    // A copy, because a successful booking empties the search's list before the offer is compared
    // below.
    const PlaneOffer offer = form->oneWayOffers()[1];
    ModalWindow booking("Tf_pesawat_order");
    booking.act(fillFirstAdult);
    // Answers are taken in the order queued: first Ya to the question, then OK to the result.
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    booking.click("btnBooking");
    doubleClick(1);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    QCOMPARE(testsupport::shownTexts(),
             (QByteArrayList{"Yakin proses booking data ?", "PROSES BOOKING BERHASIL"}));

    const QList<QJsonObject> sent = bookings(mark);
    QCOMPARE(sent.size(), 1);
    // The offer's text comes first, then the orderer after #M and each adult after #D. Birth dates
    // go as day, month, year; 15031994 is the orderer's untouched starting date. The 1 that ends
    // the orderer's group is the number of passengers, which is 3 in insuredPassengers().
    QCOMPARE(SimFixture::field(sent[0], 62),
             offer.row.OfferText + "#MR|SITI AMINAH|siti@contoh.id|0812345678|15031994|1" +
                 "#D|MR|BUDI SANTOSO|3201010101900001|18031969|0811111");
    QCOMPARE(SimFixture::field(sent[0], 92), QByteArray("00"));
    QCOMPARE(SimFixture::field(sent[0], 120), QByteArray("000002002"));
    // The kept answer lacks the two leading characters that parsing expects, hence the XX. The
    // booking must send back field 48 of the chosen offer unchanged.
    QCOMPARE(SimFixture::field(sent[0], 48), THostAnswer("XX" + offer.answer).field(48));
    QCOMPARE(SimFixture::field(sent[0], 3), QByteArray("370000"));
    QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 0);
    QCOMPARE(sent[0].value("entry").toInt(), 26);

    // The payment form has the code and the booking's answer to ask on; the search is free again
    // with its grids emptied and nothing left on the pay button.
    Tf_pesawat_payment *payment = nullptr;
    // The payment form is a window of its own that the test holds no pointer to, so it is looked
    // up by type. Hidden ones are passed over.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<Tf_pesawat_payment *>(w); p && p->isVisible())
            payment = p;
    }
    QVERIFY(payment);
    QCOMPARE(payment->txtIdpel->text(), QString("PNR000000000001"));
    QCOMPARE(payment->stepTemplate(), SelectedOfferAnswer);
    QVERIFY(THostAnswer("XX" + SelectedOfferAnswer).field(48).endsWith("PNR000000000001"));
    QVERIFY(form->btnBayar->toolTip().isEmpty());
    QVERIFY(form->oneWayOffers().isEmpty());
    QVERIFY(form->btnCekJadwal->isEnabled());
    // Year to minute of the chosen offer: row 1 leaves at 07:30, while row 0, used in
    // insuredPassengers(), leaves at 06:00.
    QCOMPARE(TravelDepartureTime, QByteArray("202403180730"));
    QCOMPARE(BookedPassengerCount, 1);
    // Its inquiry follows on the booking's answer.
    QTRY_COMPARE_WITH_TIMEOUT(fx.transactions("380000", mark).size(), 1, 3000);
    QTRY_VERIFY(payment->wbInfo->toPlainText().contains("DAFTAR PENUMPANG"));
    // The 15 characters of the booking code are padded with five spaces to 20 before the closing
    // 00.
    QCOMPARE(SimFixture::field(fx.transactions("380000", mark)[0], 48),
             QByteArray("3073210PNR000000000001     00"));
}

// Each row gives the simulator's reply to the booking, the text the cashier then sees, and whether
// the form closes by itself.
void TestPlaneBooking::answers_data()
{
    QTest::addColumn<QJsonObject>("refusal");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("closes");
    // The trailing space in the host's text must be gone from the message shown.
    QTest::newRow("refused with a text") << QJsonObject{{"code", "05"}, {"text", "KURSI HABIS "}}
                                         << QByteArray("KURSI HABIS") << false;
    // Same response code as the row above, yet this text closes the form; the decision hangs on
    // the text, not on the code.
    QTest::newRow("the text 23") << QJsonObject{{"code", "05"}, {"text", "23"}} << QByteArray("23")
                                 << true;
    QTest::newRow("refused without a text") << QJsonObject{{"code", "05"}}
                                            << QByteArray("PROSES BOOKING GAGAL") << false;
    // A "00" without a code of 15 leaves nothing to pay: no booking.
    QTest::newRow("no code") << QJsonObject{{"code", "00"}, {"field_48", "PNR01"}}
                             << QByteArray("PROSES BOOKING GAGAL") << false;
}

// Runs twice in one test: first with the refusal of the data row, then in a new session where the
// booking gets no answer at all.
void TestPlaneBooking::answers()
{
    QFETCH(QJsonObject, refusal);
    QFETCH(QByteArray, text);
    QFETCH(bool, closes);
    QVERIFY(restart([refusal](QJsonObject &world) { world.insert("plane_booking_refusal", refusal); }));
    QVERIFY(searched());
    ModalWindow booking("Tf_pesawat_order");
    booking.act(fillFirstAdult);
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    booking.click("btnBooking");
    bool stayed = false;
    // Runs after the booking click. Ya is queued only if the form is still open; queued for a form
    // that has closed, it would never be taken and cleanup() would fail.
    booking.act([&](QWidget *w) {
        stayed = w->isVisible();
        if (stayed) {
            MessageScript::queue(MessageButton::Ya);
            child<QPushButton>(w, "btnCancel")->click();
        }
    });
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    // Index 0 is the question before sending, index 1 the result. value() gives an empty text when
    // there is no second message, so the comparison fails instead of reading past the end.
    QCOMPARE(testsupport::shownTexts().value(1), text);
    QCOMPARE(stayed, !closes);
    QVERIFY(form->btnBayar->toolTip().isEmpty());
    // A refused booking must have reached the host exactly once, without a repeat.
    QCOMPARE(bookings(0).size(), 1);

    // No answer: the failure text, the form stays.
    QVERIFY(restart());
    // The fault is in place before the search starts, so its match must let the search through and
    // hit the booking, whose field 120 is 000002002.
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"no_answer", true}, {"fields", QJsonObject{{"120", "*2"}}}}));
    QVERIFY(searched());
    MessageScript::clear();
    ModalWindow again("Tf_pesawat_order");
    again.act(fillFirstAdult);
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    again.click("btnBooking");
    again.act([](QWidget *w) {
        QVERIFY(w->isVisible());
        MessageScript::queue(MessageButton::Ya);
        child<QPushButton>(w, "btnCancel")->click();
    });
    doubleClick(0);
    QVERIFY2(again.wait(), qPrintable(again.errorString()));
    QCOMPARE(testsupport::shownTexts().value(1), QByteArray("GAGAL MEMPROSES RESPON MESSAGE"));
}

// Each row spoils one thing in an otherwise complete form and names the expected message and the
// field that must receive the focus. The counts are adults, children and infants, in the order
// searched() takes them.
void TestPlaneBooking::checks_data()
{
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QStringList>("fields"); // name=value, applied after the first adult's
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("focus");
    const QStringList one{"1", "0", "0"};
    QTest::newRow("orderer name") << one << QStringList{"txtNama="} << QByteArray("MAAF, NAMA BELUM DIISI!")
                                  << "txtNama";
    QTest::newRow("orderer name of one") << one << QStringList{"txtNama=S"}
                                         << QByteArray("MAAF, PANJANG NAMA DEPAN MINIMAL 2 KARAKTER!")
                                         << "txtNama";
    // A lone space counts as not filled in, as do the two spaces in the passenger name row below.
    QTest::newRow("e-mail") << one << QStringList{"txtAlamat= "}
                            << QByteArray("MAAF, ALAMAT EMAIL BELUM DIISI!") << "txtAlamat";
    QTest::newRow("phone") << one << QStringList{"txtTelepon="}
                           << QByteArray("MAAF, NO. TELEPON BELUM DIISI!") << "txtTelepon";
    QTest::newRow("passenger name") << one << QStringList{"dwstxtNama1=  "}
                                    << QByteArray("MAAF, NAMA PENUMPANG BELUM DIISI!") << "dwstxtNama1";
    QTest::newRow("passenger name of one")
        << one << QStringList{"dwstxtNama1=B"}
        << QByteArray("MAAF, PANJANG NAMA DEPAN PENUMPANG MINIMAL 2 KARAKTER!") << "dwstxtNama1";
    QTest::newRow("identity") << one << QStringList{"dwstxtId1="}
                              << QByteArray("MAAF, NO KTP/SIM/PASPORT PENUMPANG BELUM DIISI!") << "dwstxtId1";
    // For an infant the identity field holds the number of the accompanying adult. With one adult,
    // 2 is out of range and the message offers 1.
    QTest::newRow("infant's adult")
        << QStringList{"1", "0", "1"} << QStringList{"byitxtNama1=BAYU", "byitxtId1=2"}
        << QByteArray("SILAHKAN ISI NOMOR URUT ORANG TUA/WALI BAYI (1)") << "byitxtId1";
    // Born on 18 March 2012, the child turns 12 on the very day of departure and no longer counts
    // as a child. The identity stays empty here, yet the message must be about the age.
    QTest::newRow("child too old")
        << QStringList{"1", "1", "0"} << QStringList{"anktxtNama1=ANI", "ankdtpTanggalLahir1=2012-03-18"}
        << QByteArray("MAAF, KATEGORI ANAK UNTUK UMUR 2THN - 12THN SAAT KEBERANGKATAN")
        << "ankdtpTanggalLahir1";
    // The other side of the same limit: born a day later, this passenger is still 11 at departure
    // and too young for an adult.
    QTest::newRow("adult too young")
        << one << QStringList{"dwsdtpTanggalLahir1=2012-03-19"}
        << QByteArray("MAAF, KATEGORI DEWASA JIKA SUDAH 12THN LEBIH SAAT KEBERANGKATAN")
        << "dwsdtpTanggalLahir1";
    // '#' opens the groups in field 62, so inside a value it would break the booking request
    // apart.
    QTest::newRow("a separator") << one << QStringList{"dwstxtId1=3201#9"}
                                 << QByteArray("NO IDENTITAS PENUMPANG") << "dwstxtId1";
}

void TestPlaneBooking::checks()
{
    QFETCH(QStringList, counts);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, text);
    QFETCH(QString, focus);
    QVERIFY(searched(counts[0], counts[1], counts[2]));
    const int mark = fx.mark();
    ModalWindow booking("Tf_pesawat_order");
    QString focused;
    // Does everything in one step, since the focus has to be read after the refusal and before the
    // cancel.
    booking.act([&](QWidget *w) {
        fillFirstAdult(w);
        for (const QString &field : fields) {
            const QString name = field.section('=', 0, 0);
            // Takes all that follows the first '=', so an empty value clears the field.
            const QString value = field.section('=', 1);
            if (auto *picker = child<QDateEdit>(w, name.toLatin1().constData()))
                picker->setDate(QDate::fromString(value, Qt::ISODate));
            else
                set(w, name.toLatin1().constData(), value);
        }
        MessageScript::queue(MessageButton::OK);
        // click() runs the button's handlers before it returns, so the answer must already be
        // queued.
        child<QPushButton>(w, "btnBooking")->click();
        // The focus may sit on an unnamed inner widget; climbing to the nearest named parent gives
        // the field that the data row names.
        QWidget *now = w->focusWidget();
        while (now && now->objectName().isEmpty())
            now = now->parentWidget();
        focused = now ? now->objectName() : QString();
        MessageScript::queue(MessageButton::Ya);
        child<QPushButton>(w, "btnCancel")->click();
    });
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    // The refusal comes first, ahead of the question on cancelling. It is searched rather than
    // compared whole, because some rows give just a part of the text.
    QVERIFY2(testsupport::shownTexts().value(0).contains(text),
             testsupport::shownTexts().value(0).constData());
    QCOMPARE(focused, focus);
    QVERIFY(bookings(mark).isEmpty());
}

void TestPlaneBooking::keys()
{
    QVERIFY(searched());
    ModalWindow booking("Tf_pesawat_order");
    booking.act([](QWidget *w) {
        auto *name = child<QLineEdit>(w, "dwstxtNama1");
        name->setFocus();
        // Letters are raised to capitals, the quote and the digit are dropped, the space and the
        // point are kept.
        QTest::keyClicks(name, "budi'1 s.");
        QCOMPARE(name->text(), QString("BUDI S."));
        // Enter moves on and is not typed.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(name->text(), QString("BUDI S."));
        QCOMPARE(w->focusWidget(), child<QLineEdit>(w, "dwstxtId1"));
        auto *email = child<QLineEdit>(w, "txtAlamat");
        email->setFocus();
        // The e-mail keeps its case, unlike the names, but still drops a quote.
        QTest::keyClicks(email, "Siti@Contoh.id");
        QCOMPARE(email->text(), QString("Siti@Contoh.id"));
        QTest::keyClicks(email, "'x");
        QCOMPARE(email->text(), QString("Siti@Contoh.idx"));
        auto *phone = child<QLineEdit>(w, "txtTelepon");
        phone->setFocus();
        // The phone drops letters and keeps the hyphen and the point.
        QTest::keyClicks(phone, "08a1-2.");
        QCOMPARE(phone->text(), QString("081-2."));
        auto *id = child<QLineEdit>(w, "dwstxtId1");
        id->setFocus();
        // The identity takes letters, digits, space, comma and point, in capitals; the semicolon
        // is dropped.
        QTest::keyClicks(id, "ab 12,.;");
        QCOMPARE(id->text(), QString("AB 12,."));
        // A separator typed into the e-mail, which takes almost everything, is refused.
        MessageScript::queue(MessageButton::OK);
        email->setFocus();
        QTest::keyClicks(email, "#");
        // Gives the event loop time to show and answer the message. The pending check then proves
        // that it came, and must precede the next queued answer.
        QTest::qWait(100);
        QCOMPARE(email->text(), QString("Siti@Contoh.idx"));
        QCOMPARE(MessageScript::pending(), 0);
        MessageScript::queue(MessageButton::Ya);
        child<QPushButton>(w, "btnCancel")->click();
    });
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
}

void TestPlaneBooking::sameAsOrderer()
{
    QVERIFY(searched());
    ModalWindow booking("Tf_pesawat_order");
    booking.act([](QWidget *w) {
        auto *order = qobject_cast<Tf_pesawat_order *>(w);
        order->cbbTitel->setCurrentIndex(1);
        order->txtNama->setText("SITI");
        order->txtTelepon->setText("0812");
        order->dtpTanggalLahir->setDate(QDate(1990, 1, 2));
        const Tf_pesawat_order::Passenger &first = order->passengers[0];
        // Ticking copies title, name, phone and birth date from the orderer and locks the four
        // fields.
        order->chkSama->click();
        QCOMPARE(first.name->text(), QString("SITI"));
        QCOMPARE(first.title->currentText(), QString("MRS"));
        QCOMPARE(first.phone->text(), QString("0812"));
        QCOMPARE(first.birth->date(), QDate(1990, 1, 2));
        QVERIFY(!first.name->isEnabled() && !first.title->isEnabled() && !first.phone->isEnabled() &&
                !first.birth->isEnabled());
        // While the box is ticked, later changes to the orderer are carried over as well.
        order->txtNama->setText("SITI AMINAH");
        QCOMPARE(first.name->text(), QString("SITI AMINAH"));
        // Unticking empties name and phone, puts the title back to the first entry and unlocks the
        // fields, but leaves the copied birth date.
        order->chkSama->click();
        QCOMPARE(first.name->text(), QString());
        QCOMPARE(first.phone->text(), QString());
        QCOMPARE(first.title->currentIndex(), 0);
        QCOMPARE(first.birth->date(), QDate(1990, 1, 2));
        QVERIFY(first.name->isEnabled());
        // Once unticked, the passenger no longer follows the orderer.
        order->txtNama->setText("LAIN");
        QCOMPARE(first.name->text(), QString());
        MessageScript::queue(MessageButton::Ya);
        order->btnCancel->click();
    });
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
}

// With the plane insurance on and a departure days away, every passenger of the right age is
// entered, children and infants with the phone carried from the adult before them; the offer
// follows the booking.
void TestPlaneBooking::insuredPassengers()
{
    QVERIFY(searched("1", "1", "1"));
    // Set after restart() has cleared the mask and before the booking form opens, so the form sees
    // the insurance switched on.
    InsuranceMask = "010000";
    ModalWindow booking("Tf_pesawat_order");
    booking.act([](QWidget *w) {
        fillFirstAdult(w);
        set(w, "anktxtNama1", "ANI");
        set(w, "anktxtId1", "NIS77");
        set(w, "byitxtNama1", "BAYU");
        set(w, "byitxtId1", "1.");
        // Insured from a year old on: an infant of 20 months is.
        child<QDateEdit>(w, "byidtpTanggalLahir1")->setDate(QDate(2022, 7, 18));
    });
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    booking.click("btnBooking");
    // The offer shows what the booking entered; what it keeps is the cashier's choice.
    QByteArray entered;
    ModalWindow offer("Tf_asuransiConfirm", 10000);
    QByteArray ticket, label;
    offer.act([&](QWidget *w) {
        // Read before the click on the offer's button, which may change the list.
        entered = InsuredPassengers;
        if (auto *o = qobject_cast<Tf_asuransiConfirm *>(w)) {
            ticket = o->TicketCode;
            label = o->ProductLabel;
        }
    });
    offer.click("btnBooking");
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    QVERIFY2(offer.wait(), qPrintable(offer.errorString()));
    QCOMPARE(ticket, QByteArray("PNR000000000001"));
    QCOMPARE(label, QByteArray("PESAWAT"));
    // The part shared by all three records: departure date, phone, route and departure time. The
    // phone is the first adult's, although child and infant have no phone field.
    const QByteArray route = " # 18032024 # 0811111 # CGK - DPS # 202403180600|";
    QCOMPARE(entered, "BUDI SANTOSO # 3201010101900001 # 18031969" + route +
                                    "ANI # NIS77 # 18032017" + route + "BAYU # 1 # 18072022" +
                                    route);
    // Field 62 closes with #D for the adult, #A for the child and #B for the infant. The last two
    // end in an empty phone, unlike their insurance records, and the infant's "1." is sent as 1.
    const QByteArray sent = SimFixture::field(bookings(0).value(0), 62);
    QVERIFY(sent.endsWith("#D|MR|BUDI SANTOSO|3201010101900001|18031969|0811111"
                          "#A|MSTR|ANI|NIS77|18032017|#B|INF|BAYU|1|18072022|"));
    QVERIFY(sent.contains("|0812345678|15031994|3#"));
}

void TestPlaneBooking::earlierSaleNotCounted_data()
{
    QTest::addColumn<bool>("beforeSearch");
    QTest::newRow("left before the search") << true;
    QTest::newRow("left between the search and the booking") << false;
}

// Passengers insured on an earlier sale (a payment form that never closed by its own keys) are
// neither counted on the new booking's page nor kept for it.
void TestPlaneBooking::earlierSaleNotCounted()
{
    QFETCH(bool, beforeSearch);
    InsuranceMask = "010000";
    // Two insured passengers against a booking for one adult, so anything left over would show up
    // in the count.
    const QByteArray earlier = "ANI # NIS77 # 18032017 # 18032024 # 0811111 # CGK - DPS # "
                               "202403180600|BAYU # 1 # 18072022 # 18032024 # 0811111 # CGK - DPS # "
                               "202403180600|";
    if (beforeSearch)
        InsuredPassengers = earlier;
    QVERIFY(searched("1"));
    // The search itself must empty the list. In the other case the list is filled after the
    // search, so clearing it falls to the booking form.
    if (beforeSearch)
        QVERIFY(InsuredPassengers.isEmpty());
    else
        InsuredPassengers = earlier;
    ModalWindow booking("Tf_pesawat_order");
    QString page;
    // A start value that differs from an empty list, so the test fails if the lambda never runs.
    QByteArray kept = "unread";
    booking.act([&](QWidget *w) {
        if (auto *order = qobject_cast<Tf_pesawat_order *>(w))
            page = order->wbInfo->toPlainText();
        kept = InsuredPassengers;
    });
    MessageScript::queue(MessageButton::Ya);
    booking.click("btnCancel");
    doubleClick(0);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    QVERIFY2(page.contains("JUMLAH HARGA (1 ORANG)"), qPrintable(page));
    QVERIFY2(!page.contains("ASURANSI ("), qPrintable(page));
    QCOMPARE(kept, QByteArray());
}

// Skips searched(), so the double click meets a grid without offers and must bring a message
// instead of the booking form.
void TestPlaneBooking::emptyListRefused()
{
    form = std::make_unique<Tf_pesawat>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    MessageScript::queue(MessageButton::OK);
    doubleClick(0);
    QCOMPARE(testsupport::shownTexts(), QByteArrayList{"DAFTAR SCHEDULE KOSONG !!!"});
    QCOMPARE(MessageScript::last().label.left(8), QByteArray("U02:I-TR"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the class.
QTEST_MAIN(TestPlaneBooking)
#include "tst_planeBooking.moc"
