// The non-bill tab (product 100311) and the manual-advice tab of the electricity prepaid screen
// against loket-sim: a charge paid end to end, the presses that count, the host's refusals, an
// unanswered payment, and the advice on its own.

#include "prepaidFixture.h"

#include "vkunit/vkRupiahEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace prepaid;

namespace
{

// A number block that is not used still goes out as 20 spaces, because the private data is cut by
// position and a shorter block would shift everything after it.
const QByteArray Blank20(20, ' ');
const QByteArray RegistrationRefused =
    "NOMOR REGISTRASI YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
// Expected in place of the host's own text when that text begins with "=".
const QByteArray InquiryTimeout = "Timeout Transaksi \r\nSilahkan Ulangi Lagi";

// The token line of a receipt text.
QByteArray tokenLine(const QByteArray &receipt)
{
    // Receipt lines are separated by "|". The first one holding the label is returned without its
    // two leading characters, and an empty result means no line had it.
    for (const QByteArray &line : receipt.split('|')) {
        if (line.contains("STROOM/TOKEN"))
            return line.mid(2);
    }
    return QByteArray();
}

// Reads field n of a raw answer. The two bytes in front of the message are dropped first, since
// the unpacking starts at the message itself.
QByteArray answerField(const QByteArray &answer, int n)
{
    TIsoZUV m;
    m.Unpack(answer.mid(2));
    return m.GetBit(n);
}

} // namespace

// Drives the real form by typing and clicking, then checks three sides of each step: what the
// screen shows, what the simulator received, and what was printed or logged. Buttons for message
// boxes have to be queued before the press that brings the boxes up, in the order they appear. A
// mark taken before a press limits the later checks to requests sent after it.
class TestNonBill : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    // Built anew by open() in each test. It is declared after the fixture, so it is also destroyed
    // before it.
    std::unique_ptr<TF_plnprepaidvx> form;

    // The mode goes into the global before the form is constructed. Mode 2 comes up on the
    // non-bill tab, and the advice tests use mode 1. The result is false if the window does not
    // appear in time.
    bool open(int mode)
    {
        MenuItemTag = mode;
        form = std::make_unique<TF_plnprepaidvx>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    QByteArray memo() const { return form->txtInfoTaglis->toPlainText().toLatin1(); }

    void inquire(const QByteArray &number)
    {
        type(form->txtNoReg, QString::fromLatin1(number));
        QTest::mouseClick(form->btnInqTaglis, Qt::LeftButton);
    }

    // Selects the advice tab itself, so it does not depend on the tab the form opened with.
    void advise(const QByteArray &number)
    {
        form->pg2->setCurrentWidget(form->tabAdvice);
        type(form->txtManualAdvice, QString::fromLatin1(number));
        QTest::mouseClick(form->btnMAdv, Qt::LeftButton);
    }

    // A token bought straight through the data module; its receipt text (field 62).
    QByteArray bookToken(const QByteArray &number)
    {
        // The inquiry answer, less its two leading bytes, feeds both the payment and its private
        // data. The amount is the token value plus the charge: 20000 + 2500 = 22500.
        QByteArray inquired;
        fx.dm->SendInquiry(number.leftJustified(20) + Blank20 + "00", "100302", "", "", inquired);
        QByteArray paid;
        fx.dm->SendPayment(inquired.mid(2), "22500",
                           tokenPaymentData48(inquired.mid(2), number, '0', '0', 20000, 2500),
                           "180000", "", "", paid);
        // Any response code but 00 gives an empty receipt, so a caller has to check for that
        // before relying on the booking.
        if (answerField(paid, 39) != "00")
            return QByteArray();
        return answerField(paid, 62);
    }

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }

    // Runs before every test function and every data row, so balance, bookings and faults of one
    // row do not reach the next.
    void init() { QVERIFY(fx.start(5, ServiceEntry::ElectricityNonBill)); }

    void cleanup()
    {
        // A button still queued means that an expected message did not appear.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes first, while the fixture it works against is still running.
        form.reset();
        fx.finish();
    }

    void chargePaidEndToEnd();
    void registrationPresses_data();
    void registrationPresses();
    void refusedInquiry_data();
    void refusedInquiry();
    void nothingToPay();
    void unansweredPaymentShowsTimeout();
    void manualAdviceOnItsOwn_data();
    void manualAdviceOnItsOwn();
    void adviceRefused_data();
    void adviceRefused();
};

void TestNonBill::chargePaidEndToEnd()
{
    // Taken before anything is sent, so the last comparison covers the whole sale.
    const qint64 before = fx.simBalance();
    QVERIFY(open(2));
    QCOMPARE(form->pg2->currentWidget(), form->tabNonTaglis);

    int mark = fx.mark();
    type(form->txtNoReg, Registration);
    // Enter starts the inquiry here, while inquire() uses the button, so both ways are covered.
    QTest::keyClick(form->txtNoReg, Qt::Key_Return);
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 1);
    // Product and flag take 7 characters, the number is padded to 20, and two more follow, 29 in
    // all. The payment below begins with the same 29.
    QCOMPARE(SimFixture::field(inquiries[0], 48),
             "1003110" + QByteArray(Registration).leftJustified(20) + "00");
    // The total is the charge plus the admin fee: 1.250.000 + 2.500 = 1.252.500.
    QCOMPARE(memo(), QByteArray("TRANSAKSI     : PENYAMBUNGAN BARU\n"
                                "NAMA          : HENDRA WIJAYA\n"
                                "NO REGISTRASI : 5392211000123\n"
                                "BIAYA         : Rp 1.250.000\n"
                                "ADMIN BANK    : Rp 2.500\n"
                                "TOTAL BAYAR   : Rp 1.252.500"));
    QCOMPARE(form->txtAdminTaglis->text(), QString("2.500"));
    QCOMPARE(form->txtTotalTaglis->text(), QString("1.252.500"));
    // A successful inquiry empties the number field, so an Enter there afterwards counts as an
    // empty number over a shown bill.
    QCOMPARE(form->txtNoReg->text(), QString());
    QCOMPARE(InquiryCounter, 1);

    // More cash than the total, to show that the amount sent is the bill of 1252500 and not the
    // 1300000 handed over.
    type(form->txtBayarTaglis, "1300000");
    // Moved forward so that the inquiry's own requests stay out of the payment checks.
    mark = fx.mark();
    // The first answer confirms the question, the second closes the completion message.
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    QTest::keyClick(form->txtBayarTaglis, Qt::Key_Return);

    QCOMPARE(shownTexts(),
             QByteArrayList({"Yakin Akan melakukan pembayaran ?", "\r\nTRANSAKSI SELESAI\r\n"}));
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 1);
    // The total of the inquiry and the inquiry's own private data go back.
    QCOMPARE(SimFixture::field(payments[0], 4), QByteArray("000001252500"));
    // The two amounts in here, 1250000 and 2500, add up to the 1252500 of field 4.
    QCOMPARE(SimFixture::field(payments[0], 48),
             "1003110" + QByteArray(Registration).leftJustified(20) + "00" + "20240315" + "102030" +
                 QByteArray("HENDRA WIJAYA").leftJustified(30) + "000001250000" + "000000002500" +
                 "0NTL210Z8Q7Y6X5W4V3U2T1S0R9P8O7A" + QByteArray("PB|2200").leftJustified(32) +
                 "0000000001");
    // A completed payment is followed by one balance request.
    QCOMPARE(fx.management("200", mark).size(), 1);
    // A completed payment sets the count of inquiries back to zero.
    QCOMPARE(InquiryCounter, 0);

    const QByteArray printed = fx.printed();
    QVERIFY(printed.contains("STRUK NON TAGIHAN LISTRIK"));
    QVERIFY(printed.contains("NO REGISTRASI : 5392211000123"));
    QVERIFY(printed.contains("TOTAL BAYAR   : Rp 1.252.500"));
    // Whole entries are compared, in order. The payment entries carry the labelled number, and
    // their last code is written 3900 where the inquiry has 39.00.
    QCOMPARE(fx.activity(),
             QByteArrayList({"Inquiry id.5392211000123 pc.100311",
                             "Inquiry Resp id.5392211000123 pc.100311 0.0210 3.380000 39.00",
                             "payment id.NO REGISTRASI : 5392211000123 pc.100311 ",
                             "payment id.NO REGISTRASI : 5392211000123 pc.100311 0.0210 "
                             "3.180000 3900"}));
    QVERIFY(memo().isEmpty());
    QVERIFY(form->paymentTemplate().isEmpty());
    // The admin fee is debited along with the charge.
    QCOMPARE(fx.simBalance(), before - 1252500);

    // Paid once: the host refuses the registration now.
    MessageScript::queue(MessageButton::OK);
    inquire(Registration);
    QCOMPARE(MessageScript::last().text, QByteArray("TAGIHAN SUDAH TERBAYAR"));
}

void TestNonBill::registrationPresses_data()
{
    QTest::addColumn<bool>("billShown");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("message"); // empty: none
    // One digit short of the 13 in a valid registration.
    QTest::newRow("12 characters") << false << QByteArray("539221100012") << RegistrationRefused;
    QTest::newRow("empty, no bill") << false << QByteArray() << RegistrationRefused;
    QTest::newRow("empty with a bill shown") << true << QByteArray() << QByteArray();
}

// Every press counts, also a refused or empty number; an empty one over a bill goes to the cash.
void TestNonBill::registrationPresses()
{
    QFETCH(bool, billShown);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, message);
    QVERIFY(open(2));
    if (billShown)
        inquire(Registration2);
    // Read after the first inquiry, so that the bill shown beforehand is not part of the
    // difference.
    const int counted = InquiryCounter;
    const int mark = fx.mark();
    // Queued only when a message is expected, as a leftover button would fail cleanup().
    if (!message.isEmpty())
        MessageScript::queue(MessageButton::OK);
    inquire(typed);

    QCOMPARE(InquiryCounter, counted + 1);
    // The number is checked before sending: none of these presses reaches the host.
    QVERIFY(fx.transactions("380000", mark).isEmpty());
    if (message.isEmpty()) {
        QVERIFY(MessageScript::shown().isEmpty());
        // The cursor moves to the cash field and the bill of the earlier inquiry stays on screen.
        QCOMPARE(form->focusWidget(), form->txtBayarTaglis);
        QVERIFY(memo().contains("SRI WAHYUNI"));
    } else {
        QCOMPARE(MessageScript::last().text, message);
        QCOMPARE(form->txtNoReg->text(), QString());
    }
}

void TestNonBill::refusedInquiry_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArray>("shown");
    // Needs no fault, since the simulator itself refuses a number it does not know.
    QTest::newRow("unknown registration") << QByteArray("5392211000999") << QJsonObject()
                                          << QByteArray("NOMOR REGISTRASI TIDAK DITEMUKAN");
    QTest::newRow("host text beginning with =")
        << QByteArray(Registration)
        << QJsonObject{{"code", "380000"},
                       {"set_fields", QJsonObject{{"39", "05"}, {"62", "=05|X"}}}}
        << InquiryTimeout;
    // Each "|" in the host's text becomes a line break in the message.
    QTest::newRow("host text with lines")
        << QByteArray(Registration)
        << QJsonObject{{"code", "380000"},
                       {"set_fields", QJsonObject{{"39", "05"}, {"62", "GANGGUAN|COBA LAGI"}}}}
        << QByteArray("GANGGUAN\r\nCOBA LAGI");
}

void TestNonBill::refusedInquiry()
{
    QFETCH(QByteArray, number);
    QFETCH(QJsonObject, fault);
    // The fault has to be in place before the inquiry is sent. An empty object means the simulator
    // answers as usual.
    if (!fault.isEmpty())
        QVERIFY(fx.sim->addFault(fault));
    QVERIFY(open(2));
    MessageScript::queue(MessageButton::OK);
    inquire(number);
    QTEST(MessageScript::last().text, "shown");
    QVERIFY(memo().isEmpty());
    QVERIFY(form->paymentTemplate().isEmpty());
    // An inquiry refused by the host counts like a successful one.
    QCOMPARE(InquiryCounter, 1);
}

void TestNonBill::nothingToPay()
{
    QVERIFY(open(2));
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnBayarTaglis, Qt::LeftButton);
    QCOMPARE(MessageScript::last().text, QByteArray("Tidak ada data yang akan dicetak!"));
    // The mark moves with each request, so an unchanged mark shows that nothing at all was sent.
    QCOMPARE(fx.mark(), mark);
}

// An unanswered non-bill payment has an unknown outcome, says so in the one text (never that
// it failed), and goes to no advice.
void TestNonBill::unansweredPaymentShowsTimeout()
{
    // init() has already started the fixture, so it is stopped before being started again with
    // another first argument.
    fx.finish();
    QVERIFY(fx.start(2, ServiceEntry::ElectricityNonBill));
    // Set after the restart, because the fault belongs to the running simulator. The inquiry has
    // another code and is answered normally.
    QVERIFY(fx.sim->addFault({{"code", "180000"}, {"no_answer", true}, {"count", 1}}));
    QVERIFY(open(2));
    inquire(Registration);
    type(form->txtBayarTaglis, "1252500");
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnBayarTaglis, Qt::LeftButton);

    // The host closed without a word: no exchange failure, an empty answer.
    QCOMPARE(shownTexts().mid(1),
             QByteArrayList({unknownOutcomeText("NO REGISTRASI : " + QByteArray(Registration))}));
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    // A manual advice opens with a 001 exchange, so its absence shows that no advice was begun.
    QVERIFY(fx.management("001", mark).isEmpty());
    QCOMPARE(form->pg2->currentWidget(), form->tabNonTaglis);
    QVERIFY(memo().isEmpty());
    // With an empty answer, nothing follows the field numbers 0, 3 and 39 in the log entry.
    QVERIFY(fx.activity().contains("payment id.NO REGISTRASI : 5392211000123 pc.100311 0. 3. 39"));
}

void TestNonBill::manualAdviceOnItsOwn_data()
{
    QTest::addColumn<QByteArray>("number");
    // The first 7 characters are product and flag, then come two blocks of 20. The number fills
    // one of them according to its kind and the other stays blank.
    QTest::addColumn<QByteArray>("blocks"); // positions 8-47
    QTest::addColumn<bool>("blocked");
    QTest::newRow("meter number at 28-47")
        << QByteArray(AgusMeter) << Blank20 + QByteArray(AgusMeter).leftJustified(20) << false;
    QTest::newRow("IDPEL at 8-27")
        << QByteArray(AgusIdpel) << QByteArray(AgusIdpel).leftJustified(20) + Blank20 << false;
    // The block on inquiries must not hold back an advice.
    QTest::newRow("while inquiries are blocked")
        << QByteArray(AgusMeter) << Blank20 + QByteArray(AgusMeter).leftJustified(20) << true;
}

// The advice gives back the receipt of the last booked token and debits nothing more.
void TestNonBill::manualAdviceOnItsOwn()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, blocks);
    QFETCH(bool, blocked);
    // Booked before the mark is taken, so this purchase is not among the requests examined below.
    const QByteArray token = tokenLine(bookToken(AgusMeter));
    QVERIFY(!token.isEmpty());
    // Read after the purchase, so its 22500 is already gone and any further debit would show.
    const qint64 balance = fx.simBalance();
    InquiryAllowed = !blocked;
    QVERIFY(open(1));

    const int mark = fx.mark();
    // One button is enough, as the advice asks for no confirmation.
    MessageScript::queue(MessageButton::OK);
    advise(number);

    QCOMPARE(shownTexts(), QByteArrayList({"\r\nTRANSAKSI SELESAI\r\n"}));
    const QList<QJsonObject> sent = fx.sim->requests().mid(mark);
    // Guards the two index accesses below. The order matters: the 001 exchange comes first, the
    // advice second.
    QVERIFY(sent.size() >= 2);
    QCOMPARE(SimFixture::field(sent[0], 70), QByteArray("001"));
    QCOMPARE(sent[1].value("mti").toString(), QString("0200"));
    QCOMPARE(SimFixture::field(sent[1], 3), QByteArray("180000"));
    // The advice goes out as a 180000 request with a zero amount, because the operator enters a
    // number and no sum.
    QCOMPARE(SimFixture::field(sent[1], 4), QByteArray("000000000000"));
    QCOMPARE(SimFixture::field(sent[1], 48), "1003020" + blocks + "3P" + "15032024" + "102030" +
                                                 QByteArray(30, ' ') + QByteArray(24, '0') +
                                                 QByteArray(64, ' ') + "0000000001");

    // The printed token line must equal the one from the purchase, which shows that the old
    // receipt came back and no new token was sold.
    QVERIFY(fx.printed().contains(token));
    QCOMPARE(fx.simBalance(), balance);
    QCOMPARE(fx.activity(),
             QByteArrayList(
                 {"Advice Manual id." + number + " pc.100302", "RC :00 sBit0:0210 sBit3:180000",
                  "Advice Manual Resp id." + number + " pc.100302 0.0210 3.180000 39.00"}));
    QCOMPARE(form->txtManualAdvice->text(), QString());
    // An advice is not counted as an inquiry, and it leaves the block as it found it.
    QCOMPARE(InquiryCounter, 0);
    QCOMPARE(InquiryAllowed, !blocked);
}

void TestNonBill::adviceRefused_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("noAnswer");
    QTest::addColumn<QByteArrayList>("shown");
    // Ten digits are refused on the spot. The next row has a number of valid length, so there the
    // refusal comes from the host.
    QTest::newRow("number of 10 digits")
        << QByteArray("1401234567") << false
        << QByteArrayList{"\r\nIDPEL/NO METER YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI."};
    QTest::newRow("nothing booked to advise")
        << QByteArray(DewiMeter) << false << QByteArrayList{"TIDAK ADA TRANSAKSI UNTUK DI-ADVICE"};
    QTest::newRow("no answer") << QByteArray(AgusMeter) << true
                               << QByteArrayList{unknownOutcomeText(AgusMeter)};
}

void TestNonBill::adviceRefused()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, noAnswer);
    QFETCH(QByteArrayList, shown);
    if (noAnswer) {
        fx.finish();
        // Restarted for this row with the default service entry, before the fault is added to the
        // new simulator.
        QVERIFY(fx.start(2));
        QVERIFY(fx.sim->addFault({{"code", "180000"}, {"no_answer", true}}));
    }
    QVERIFY(open(1));
    form->pg2->setCurrentWidget(form->tabAdvice);
    type(form->txtManualAdvice, QString::fromLatin1(number));
    // Enter in the advice's number field starts nothing.
    const int mark = fx.mark();
    QTest::keyClick(form->txtManualAdvice, Qt::Key_Return);
    QCOMPARE(fx.mark(), mark);

    // One OK for each expected text, so that none is left over for cleanup().
    for (int i = 0; i < shown.size(); ++i)
        MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnMAdv, Qt::LeftButton);
    QCOMPARE(shownTexts(), shown);
    // A number under 11 characters sends nothing, and the other rows send exactly one request even
    // without an answer.
    QCOMPARE(fx.transactions("180000", mark).size(), number.size() < 11 ? 0 : 1);
    // The field is emptied after each kind of failure, so the number has to be typed again for
    // another try.
    QCOMPARE(form->txtManualAdvice->text(), QString());
    // An advice of unknown outcome may have taken the money: the balance is asked.
    QCOMPARE(fx.management("200", mark).size(), noAnswer ? 1 : 0);
}

QTEST_MAIN(TestNonBill)
#include "tst_nonbill.moc"
