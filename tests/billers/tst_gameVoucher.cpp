// The game-voucher screen against loket-sim on the demo world's "617" list and prices: the main
// road on entry 27 with its receipt, balance, end box and log lines; the number lengths with and
// without a quote; the payment checks in their order; a product or denomination change dropping
// the quote; no list; and a payment without an answer.

#include "billers/u_VoucherGame.h"

#include "common/uStatusState.h"
#include "transaction/paymentOutcome.h"
#include "transaction/routing.h"
#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include "cashierFixture.h"
#include "openAmountDriving.h"
#include "simFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using testsupport::shownTexts;
using openamount::inquire;
using openamount::pay;
using openamount::screenLog;
using testsupport::type;

namespace
{

const QByteArray Confirmation = "Yakin Akan melakukan pembayaran ?";
// The line breaks at both ends are part of the end box's text, which is compared whole.
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
const QByteArray Number = "08123456789";
const QByteArray WrongNumber = "NOMOR PELANGGAN YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";

} // namespace

// Drives the voucher screen through inquire() and pay(), which work on its open-amount base. An
// inquiry yields a quote, held as the receipt template, the detail text and the total; a payment
// needs that quote, and the cases follow what creates, keeps or drops it.
class TestGameVoucher : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_VoucherGame> form;

    bool open(const QByteArray &Mask = "11")
    {
        if (!fx.start()) {
            qWarning("%s", qPrintable(fx.errorString()));
            return false;
        }
        // Set before the screen is made, as it decides whether the screen gets a list: "11" fills
        // the products and "00" leaves them empty. Setting it at each opening keeps one case's
        // value from reaching the next.
        GameVoucherMask = Mask;
        form = std::make_unique<Tf_VoucherGame>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }




private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void cleanup()
    {
        // An unused answer means that an expected box never appeared, so a case must queue exactly
        // as many as it causes.
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void listShown();
    void mainRoad();
    void numberLengths_data();
    void numberLengths();
    void paymentChecks_data();
    void paymentChecks();
    void changeDropsTheQuote_data();
    void changeDropsTheQuote();
    void noList();
    void paymentWithoutAnswer();
};

void TestGameVoucher::listShown()
{
    QVERIFY(open());
    QCOMPARE(form->cbxProduct->count(), 2);
    QCOMPARE(form->cbxProduct->itemText(0), QString("GARENA"));
    QCOMPARE(form->cbxKodeVoucer->count(), 2);
    QCOMPARE(form->cbxKodeVoucer->itemText(1), "20.000" + QString(161, ' ') + "610020");
    // Choosing the second game refills the denominations from the list already loaded; the single
    // "617" request counted below covers both games.
    form->cbxProduct->setCurrentIndex(1);
    QCOMPARE(form->cbxKodeVoucer->itemText(0), "86 DIAMOND" + QString(161, ' ') + "620086");
    QCOMPARE(fx.management("617").size(), 1);
}

void TestGameVoucher::mainRoad()
{
    QVERIFY(open());
    const qint64 balance = fx.simBalance();
    const int mark = fx.mark();
    // The number of log lines so far, so that the comparison at the end starts with the first line
    // this sale writes.
    const qsizetype logged = screenLog(fx).size();
    inquire(form.get(), Number);
    QVERIFY(MessageScript::shown().isEmpty());
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 1);
    // The product code 610010, "0", the 11-digit number padded with 9 spaces to 20, and "00".
    QCOMPARE(SimFixture::field(inquiries[0], 48),
             "6100100" + Number + QByteArray(20 - Number.size(), ' ') + "00");
    QCOMPARE(inquiries[0]["entry"].toInt(), 27);
    // The detail text ends with a line break, which split() turns into the empty last item.
    QCOMPARE(form->txtInfoDetail->toPlainText().toLatin1().split('\n'),
             (QByteArrayList{"NO HP : " + Number, "PRODUK : 610010", "HARGA : Rp 10.500", ""}));
    QCOMPARE(form->txtTotal->GetNumerik(), currencyFromRupiah(10500));
    QVERIFY(!form->txtAdminFee->isVisible());

    // The cash is more than the price on purpose: the request and the fall in balance must both be
    // 10.500, not the 20.000 handed over.
    pay(form.get(), 20000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), 10500);
    QCOMPARE(payments[0]["entry"].toInt(), 27);
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 1);
    QVERIFY(jobs[0].bytes.contains("SN      : "));
    QCOMPARE(fx.management("200", mark).size(), 1);
    QCOMPARE(fx.simBalance(), balance - 10500);
    // The four lines must come in this order, request before answer for both exchanges. The
    // inquiry's answer logs its amount padded to 12 digits, 000000010500.
    QCOMPARE(screenLog(fx).mid(logged),
             (QByteArrayList{"Inquiry " + Number + ":610010",
                             "Inquiry Resp id." + Number + " pc.610010 0.0210 3.380000 4." +
                                 QByteArray("10500").rightJustified(12, '0') + " 39.00",
                             "Payment  HARGA : Rp 10.500 produk 610010 pay:20.000",
                             "Payment id.HARGA : Rp 10.500 0.0210 3.180000 39.00"}));
}

void TestGameVoucher::numberLengths_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<bool>("sent");
    // The rows sit on both sides of the limit: without a quote, Enter refuses 5 digits and sends
    // 6. With a quote shown, 5 digits move on to the pay button instead of being refused.
    QTest::newRow("5, nothing quoted") << QByteArray("08123") << false << false;
    QTest::newRow("6, nothing quoted") << QByteArray("081234") << false << true;
    QTest::newRow("5, a quote shown: to BAYAR") << QByteArray("08123") << true << false;
    QTest::newRow("6, a quote shown: asked again") << QByteArray("081234") << true << true;
}

void TestGameVoucher::numberLengths()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, quoted);
    QFETCH(bool, sent);
    QVERIFY(open());
    if (quoted)
        inquire(form.get(), Number);
    // Taken after the preparing inquiry, which would otherwise be counted as the one sent by
    // Enter.
    const int mark = fx.mark();
    // A box comes in just one of the four rows; an answer queued in the others would remain and
    // fail cleanup().
    if (!quoted && !sent)
        MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, QString::fromLatin1(number));
    QTest::keyClick(form->txtIdpel, Qt::Key_Return);
    QCOMPARE(fx.transactions("380000", mark).size(), sent ? 1 : 0);
    if (!sent && quoted) {
        QVERIFY(form->buBayarSmart->hasFocus());
        QVERIFY(!form->paymentTemplate().isEmpty());
    }
    if (!sent && !quoted)
        QCOMPARE(shownTexts(), QByteArrayList{WrongNumber});
}

void TestGameVoucher::paymentChecks_data()
{
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<qint64>("cash");
    // The number the message box was shown with, checked beside its text: 13 for short cash, 100
    // for the other two refusals.
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("nothing quoted") << false << qint64(20000) << 100
                                    << QByteArray(NothingToPrintText);
    QTest::newRow("no cash") << true << qint64(0) << 100
                             << QByteArray("ANDA BELUM MEMASUKAN RUPIAH BAYAR");
    // One rupiah below the price of 10.500, the closest amount that must still be refused.
    QTest::newRow("short cash") << true << qint64(10499) << 13 << QByteArray("10.500");
}

void TestGameVoucher::paymentChecks()
{
    QFETCH(bool, quoted);
    QFETCH(qint64, cash);
    QVERIFY(open());
    if (quoted)
        inquire(form.get(), Number);
    const int mark = fx.mark();
    pay(form.get(), cash, {MessageButton::OK});
    QCOMPARE(MessageScript::shown().size(), 1);
    QTEST(MessageScript::last().number, "number");
    QFETCH(QByteArray, text);
    QVERIFY2(MessageScript::last().text.contains(text), MessageScript::last().text.constData());
    QCOMPARE(fx.requests(mark).size(), 0);
    // A refused payment leaves the quote in place, so the cashier can correct the cash without
    // inquiring again.
    QCOMPARE(form->paymentTemplate().isEmpty(), !quoted);

    // Declining the confirmation drops the quote.
    if (quoted) {
        MessageScript::clear();
        pay(form.get(), 20000, {MessageButton::Tidak});
        QCOMPARE(shownTexts(), QByteArrayList{Confirmation});
        QVERIFY(form->paymentTemplate().isEmpty());
        QCOMPARE(fx.requests(mark).size(), 0);
    }
}

void TestGameVoucher::changeDropsTheQuote_data()
{
    QTest::addColumn<bool>("product");
    QTest::newRow("another game") << true;
    QTest::newRow("another denomination") << false;
}

void TestGameVoucher::changeDropsTheQuote()
{
    QFETCH(bool, product);
    QVERIFY(open());
    inquire(form.get(), Number);
    QVERIFY(!form->paymentTemplate().isEmpty());
    (product ? form->cbxProduct : form->cbxKodeVoucer)->setCurrentIndex(1);
    // The quote belongs to the product it was asked for. Were it kept after the change, the sale
    // could go out at the former product's price.
    QVERIFY(form->paymentTemplate().isEmpty());
    QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    const int mark = fx.mark();
    // The cash is sufficient, so the refusal comes from the missing quote alone, and no request of
    // any kind may leave the screen.
    pay(form.get(), 20000, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{NothingToPrintText});
    QCOMPARE(fx.requests(mark).size(), 0);
}

void TestGameVoucher::noList()
{
    // The screen still opens without a list; the inquiry is what reports the missing product,
    // before anything is sent.
    QVERIFY(open("00"));
    QCOMPARE(form->cbxProduct->count(), 0);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    inquire(form.get(), Number);
    QCOMPARE(shownTexts(), QByteArrayList{NoProductText});
    QCOMPARE(fx.transactions("380000", mark).size(), 0);
}

void TestGameVoucher::paymentWithoutAnswer()
{
    QVERIFY(open());
    inquire(form.get(), Number);
    // The fault hits the payment code alone, so the payment reaches the simulator but its outcome
    // stays unknown to the screen.
    QVERIFY(fx.sim->addFault({{"code", "180000"},
                              {"customer", QString::fromLatin1(Number)},
                              {"no_answer", true}}));
    const int mark = fx.mark();
    pay(form.get(), 20000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, unknownOutcomeText(Number)}));
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    MessageScript::queue(MessageButton::OK);
    // A second attempt ends in a box, whose answer is queued above. The mark is still the one
    // before the first payment, so a count of 1 proves that nothing was sent again.
    pay(form.get(), 20000, {});
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
}

QTEST_MAIN(TestGameVoucher)
#include "tst_gameVoucher.moc"
