// The state health insurance screen against loket-sim: the number rule, the months in the
// payload and the list locked with a bill, the phone the host may ask for, the main road with
// its receipt and log lines, inquiry answers that show no bill, and payments without a word.

#include "billers/u_BPJSKesehatan.h"

#include "transaction/paymentOutcome.h"
#include "vkunit/vkRupiahEdit.h"

#include "cashierFixture.h"
#include "screenLog.h"
#include "simFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using testsupport::shownTexts;
using testsupport::type;

namespace
{

const QByteArray WithPhone = "0009990000011"; // the phone asked for, pre-filled
const QByteArray NoPhone = "0009990000022";   // buy flag and pay kind "XX"
const QByteArray MustPhone = "0009990000033"; // asked for, none known, required
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
const QByteArray Confirmation = "Yakin Akan melakukan pembayaran ?";

// Adds three bills under product 900001 to the simulator's world, each fitting one phone case. The
// amount is for one month: the tests expect amount times months plus the admin fee once, so 42000
// for three months gives 3 x 42000 + 2500 = 128500.
void healthBills(QJsonObject &world)
{
    QJsonArray bills = world.value("bills").toArray();
    bills.append(QJsonObject{{"product", "900001"},
                             {"unique_numbers", QJsonArray{QString::fromLatin1(WithPhone)}},
                             {"name", "SURYA DARMA"},
                             {"amount", 50000},
                             {"admin_fee", 2500},
                             {"phone", "081200000001"},
                             {"inquiry_text", "NO VA : 0009990000011|NAMA : SURYA DARMA|"
                                              "PREMI : Rp 50.000"},
                             {"inquiry_120", "PERIODE S/D MEI 2024"}});
    bills.append(QJsonObject{{"product", "900001"},
                             {"unique_numbers", QJsonArray{QString::fromLatin1(NoPhone)}},
                             {"name", "TINA MARLINA"},
                             {"amount", 42000},
                             {"admin_fee", 2500},
                             {"buy_flag", "X"},
                             {"pay_kind", "X"}});
    // No "phone" entry here although one is required, so the field comes up with nothing to send
    // until the cashier types a number.
    bills.append(QJsonObject{{"product", "900001"},
                             {"unique_numbers", QJsonArray{QString::fromLatin1(MustPhone)}},
                             {"name", "UDIN SEDUNIA"},
                             {"amount", 35000},
                             {"admin_fee", 2500},
                             {"phone_required", true}});
    // value() and toArray() gave a copy, so the longer array has to be put back or the world keeps
    // only its former bills.
    world.insert("bills", bills);
}

} // namespace

// Every test starts its own session in init(), opens a new form, drives it by typing and clicking,
// then compares three things: the boxes shown, the messages the simulator received and the
// screen's log lines. Boxes are answered from MessageScript, so an answer must be queued before
// the click that raises the box.
class TestHealthInsurance : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    // Declared after fx, so it is destroyed before it; cleanup() keeps the same order by dropping
    // the form before the fixture finishes.
    std::unique_ptr<Tf_BPJSKesehatan> form;

    // Waits until the window is really on screen, because the tests go on to check isVisible() and
    // focus, which mean little on an unexposed window.
    bool open()
    {
        form = std::make_unique<Tf_BPJSKesehatan>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Without months the list is left as it stands. That matters for a second inquiry under a
    // shown bill, when the list is locked.
    void inquire(const QByteArray &va, const QString &months = QString())
    {
        if (!months.isEmpty())
            form->cbxPremi->setCurrentIndex(form->cbxPremi->findText(months));
        type(form->txtIdpel, QString::fromLatin1(va));
        QTest::mouseClick(form->btnInqPostpaid, Qt::LeftButton);
    }

    // The cash typed, then BAYAR with the answers of the boxes that follow.
    void payWith(qint64 cash, const QList<quint8> &answers)
    {
        form->txtBayar->SetNumerik(currencyFromRupiah(cash));
        testsupport::pay(form->buBayarSmart, answers);
    }

    QByteArrayList screenLog() const { return billerstest::screenLog(fx); }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        QVERIFY2(fx.start({.change = healthBills, .entry = ServiceEntry::HealthInsurance}),
                 qPrintable(fx.errorString()));
    }
    void cleanup()
    {
        // An answer still queued means that an expected box never appeared, so the test fails even
        // if its own checks passed.
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void numberRule_data();
    void numberRule();
    void monthsInThePayload();
    void phone_data();
    void phone();
    void mainRoad();
    void inquiryAnswersWithoutABill_data();
    void inquiryAnswersWithoutABill();
    void paymentWithoutAWord_data();
    void paymentWithoutAWord();
    void pasteKeepsDigits();
};

void TestHealthInsurance::numberRule_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("quoted");    // a bill is shown first
    QTest::addColumn<QByteArray>("box"); // empty: none
    QTest::addColumn<int>("inquiries");
    QTest::addColumn<QString>("focus");
    const QByteArray wrong = ContributionNumberWrongText;
    QTest::newRow("one digit") << QByteArray("1") << false << wrong << 0 << "txtIdpel";
    QTest::newRow("two digits, no bill") << QByteArray("12") << false << wrong << 0 << "txtIdpel";
    // The same two digits that are refused on an empty screen raise no box once a bill is shown:
    // the focus moves on to the cash field and the bill stays.
    QTest::newRow("two digits under a bill")
        << QByteArray("12") << true << QByteArray() << 0 << "txtBayar";
    QTest::newRow("three digits inquire")
        << QByteArray("123") << false << QByteArray("NOMOR PELANGGAN TIDAK DITEMUKAN") << 1
        << "txtIdpel";
}

void TestHealthInsurance::numberRule()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, quoted);
    QFETCH(QByteArray, box);
    QFETCH(int, inquiries);
    QFETCH(QString, focus);
    QVERIFY(open());
    if (quoted)
        inquire(NoPhone);
    // Taken after the first inquiry, so that only what the number under test sends is counted; the
    // quoted row expects 0 although its first inquiry did reach the host.
    const int mark = fx.mark();
    if (!box.isEmpty())
        MessageScript::queue(MessageButton::OK);
    inquire(number);
    QCOMPARE(shownTexts(), box.isEmpty() ? QByteArrayList() : QByteArrayList{box});
    QCOMPARE(int(fx.transactions("380000", mark).size()), inquiries);
    QCOMPARE(form->focusWidget()->objectName(), focus);
    // A refused number resets: no bill is left.
    QCOMPARE(form->shownBill().quoted, quoted && box.isEmpty());
}

// "03 BULAN": the payload ends in "03", the total is the host's for three months, and the
// months list stays locked until a reset.
void TestHealthInsurance::monthsInThePayload()
{
    QVERIFY(open());
    const int mark = fx.mark();
    inquire(NoPhone, "03 BULAN");
    const QList<QJsonObject> sent = fx.transactions("380000", mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("entry").toInt(), ServiceEntry::HealthInsurance);
    // Field 48 is 29 characters here: the product 900001 and a "0", the 13-digit VA padded with
    // blanks to 20, then the two digits of the month choice.
    QCOMPARE(SimFixture::field(sent[0], 48), "9000010" + NoPhone.leftJustified(20) + "03");
    // 3 x 42000 + 2500 = 128500; the fee is charged once, not per month. The log line below
    // carries the same total as the 12 digits of field 4.
    QCOMPARE(form->txtTotal->text(), QString("128.500"));
    QCOMPARE(form->txtAdminFee->text(), QString("2.500"));
    QVERIFY(!form->cbxPremi->isEnabled());
    QCOMPARE(screenLog(), (QByteArrayList{"Inquiry " + NoPhone + ":900001 premi:03 BULAN",
                                          "Inquiry Resp id." + NoPhone +
                                              " 0.0210 3.380000 4.000000128500 39.00"}));
    QTest::mouseClick(form->buClear, Qt::LeftButton);
    QVERIFY(form->cbxPremi->isEnabled());
    QCOMPARE(form->cbxPremi->currentText(), QString("01 BULAN"));
}

void TestHealthInsurance::phone_data()
{
    QTest::addColumn<QByteArray>("va");
    // Null and blank differ: QString() leaves the field untouched, while two blanks are written
    // over it and must count as no phone.
    QTest::addColumn<QString>("typed"); // what the phone field holds at BAYAR (null: as shown)
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QByteArray>("field120"); // of the payment; "-" none sent
    QTest::newRow("XX: no phone") << NoPhone << QString() << false << QByteArray();
    QTest::newRow("pre-filled phone goes out")
        << WithPhone << QString() << true << QByteArray("081200000001");
    QTest::newRow("typed over") << WithPhone << QString("0857") << true << QByteArray("0857");
    QTest::newRow("blank phone refused") << MustPhone << QString("  ") << true << QByteArray("-");
}

void TestHealthInsurance::phone()
{
    QFETCH(QByteArray, va);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    QFETCH(QByteArray, field120);
    QVERIFY(open());
    inquire(va);
    QCOMPARE(form->txtNoTelp->isVisible(), shown);
    QCOMPARE(form->lblNoTelp->isVisible(), shown);
    // The casts give both branches one type, as the two fields are of different classes and
    // QCOMPARE needs equal types on both sides.
    QCOMPARE(form->focusWidget(), shown ? static_cast<QWidget *>(form->txtNoTelp)
                                        : static_cast<QWidget *>(form->txtBayar));
    if (!typed.isNull())
        form->txtNoTelp->setText(typed);
    const int mark = fx.mark();
    const bool refused = field120 == "-";
    // The cash covers every bill in the table, the largest being 52500, so only the phone can stop
    // the payment. Ya answers the confirmation; OK closes whichever box follows, the finished text
    // or the demand for a phone, so one list serves all rows.
    payWith(200000, {MessageButton::Ya, MessageButton::OK});
    const QList<QJsonObject> sent = fx.transactions("180000", mark);
    if (refused) {
        QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, PhoneRequiredText}));
        QCOMPARE(sent.size(), 0);
        // hasFocus() also needs the window to be active, which a test run cannot count on;
        // focusWidget() names the field that holds the focus within the form either way.
        QVERIFY(form->txtNoTelp->hasFocus() || form->focusWidget() == form->txtNoTelp);
        for (const QByteArray &line : screenLog())
            QVERIFY2(!line.startsWith("Payment"), line.constData());
        return;
    }
    QCOMPARE(sent.size(), 1);
    // For the row without a phone this expects an empty field 120, not a missing payment.
    QCOMPARE(SimFixture::field(sent[0], 120), field120);
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
}

// The bill of three months paid: the memo with field 120's text, the receipt of fields 62 and 63
// in the printer file, the log lines, the reset.
void TestHealthInsurance::mainRoad()
{
    QVERIFY(open());
    const int mark = fx.mark();
    inquire(WithPhone, "03 BULAN");
    // Each | of the inquiry text becomes a line break, and the text of field 120 follows as a line
    // of its own.
    QCOMPARE(form->txtInfoDetail->toPlainText(),
             QString("NO VA : 0009990000011\nNAMA : SURYA DARMA\nPREMI : Rp 50.000\n"
                     "PERIODE S/D MEI 2024"));
    QCOMPARE(form->txtNoTelp->text(), QString("081200000001"));
    QCOMPARE(form->txtTotal->text(), QString("152.500"));
    payWith(160000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
    const QList<QJsonObject> sent = fx.transactions("180000", mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("entry").toInt(), ServiceEntry::HealthInsurance);
    // Field 4 is zero-padded text, so it is compared as a number: 3 x 50000 + 2500 = 152500. The
    // 160000 typed as cash is not what goes to the host.
    QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 152500);
    QCOMPARE(fx.management("200", mark).size(), 1);

    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 1);
    // Field 62, then field 63 with no mark between them.
    QVERIFY(jobs[0].bytes.contains("TOTAL BAYAR"));
    QVERIFY(jobs[0].bytes.contains("NO VA : " + WithPhone));
    QVERIFY(!jobs[0].bytes.contains("[*-*]"));

    // The payment lines carry the third piece of the inquiry text, "PREMI : Rp 50.000", where the
    // inquiry lines carry the VA. The amount after pay: is the cash typed, not the bill.
    QCOMPARE(screenLog(), (QByteArrayList{"Inquiry " + WithPhone + ":900001 premi:03 BULAN",
                                          "Inquiry Resp id." + WithPhone +
                                              " 0.0210 3.380000 4.000000152500 39.00",
                                          "Payment  PREMI : Rp 50.000 produk 900001 pay:160.000",
                                          "Payment id.PREMI : Rp 50.000 0.0210 3.180000 39.00"}));
    QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
    QVERIFY(form->cbxPremi->isEnabled());
    QVERIFY(form->txtNoTelp->isHidden());
}

void TestHealthInsurance::inquiryAnswersWithoutABill_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the inquiry
    QTest::addColumn<QByteArray>("box");
    // Whether an answer line follows the request line in the log: two lines if the host answered,
    // whatever it said, and one if it did not.
    QTest::addColumn<bool>("answerLine");
    QTest::newRow("refused: field 62 with CR line breaks")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", "VA|TIDAK ADA"}}}}
        << QByteArray("VA\rTIDAK ADA") << true;
    QTest::newRow("refused without text")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", ""}}}}
        << QByteArray(ContributionTroubleText) << true;
    QTest::newRow("no answer: no log line")
        << QJsonObject{{"no_answer", true}} << QByteArray(ContributionTroubleText) << false;
    // Field 4 reads as 1000 against a fee of 2500, which would leave a negative bill, so the
    // approved answer is still turned down.
    QTest::newRow("field 4 below the admin fee")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "000000001000"}}}}
        << "JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : " + NoPhone +
               "\r\nSilahkan ulangi lagi !"
        << true;
    QTest::newRow("field 4 not digits")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "00000001000A"}}}}
        << "JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : " + NoPhone +
               "\r\nSilahkan ulangi lagi !"
        << true;
}

// No bill is kept, nothing can be paid, and the months list is free again.
void TestHealthInsurance::inquiryAnswersWithoutABill()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, box);
    QFETCH(bool, answerLine);
    QVERIFY(open());
    // Code and customer tie the fault to inquiries for this VA; the rows hold only what goes
    // wrong.
    fault.insert("code", "380000");
    fault.insert("customer", QString::fromLatin1(NoPhone));
    QVERIFY(fx.sim->addFault(fault));
    MessageScript::queue(MessageButton::OK);
    inquire(NoPhone, "02 BULAN");
    QCOMPARE(shownTexts(), QByteArrayList{box});
    QVERIFY(form->paymentTemplate().isEmpty());
    QVERIFY(!form->shownBill().quoted);
    QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
    QVERIFY(form->txtIdpel->text().isEmpty());
    QCOMPARE(screenLog().size(), answerLine ? 2 : 1);
    const int mark = fx.mark();
    // The single box is queued here and payWith() gets no answers, because BAYAR without a bill
    // stops at its first box and never reaches the confirmation.
    MessageScript::queue(MessageButton::OK);
    payWith(100000, {});
    QCOMPARE(MessageScript::last().text, QByteArray(NothingToPrintText));
    QCOMPARE(fx.requests(mark).size(), 0);
}

void TestHealthInsurance::paymentWithoutAWord_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::newRow("booked and never answered") << QJsonObject{{"no_answer", true}};
    QTest::newRow("answer cut") << QJsonObject{{"cut_bytes", 20}};
    // The bill is 42000 + 2500 = 44500 but the answer says 44000. An approval for a different
    // amount is no proof of this payment, so it ends like silence.
    QTest::newRow("approved for another amount")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "000000044000"}}}};
}

// The one unknown-outcome text naming the VA, one payment sent, the screen reset.
void TestHealthInsurance::paymentWithoutAWord()
{
    QFETCH(QJsonObject, fault);
    QVERIFY(open());
    inquire(NoPhone);
    fault.insert("code", "180000");
    fault.insert("customer", QString::fromLatin1(NoPhone));
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    payWith(50000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, unknownOutcomeText(NoPhone)}));
    // One message and no more: the host may have booked the payment already, so sending it again
    // could pay the bill twice.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    QVERIFY(!form->shownBill().quoted);
}

// paste() puts the text in without key presses, so a filter on typed keys alone would let the
// letter through. "12a3" must come out as "123", not be refused whole or cut at the letter.
void TestHealthInsurance::pasteKeepsDigits()
{
    QVERIFY(open());
    QApplication::clipboard()->setText("12a3");
    form->txtIdpel->setFocus();
    form->txtIdpel->paste();
    QCOMPARE(form->txtIdpel->text(), QString("123"));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestHealthInsurance)
#include "tst_healthInsurance.moc"
