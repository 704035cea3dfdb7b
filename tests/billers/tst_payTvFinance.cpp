// The pay-TV and multifinance screens against loket-sim on the demo world's bills: each product's
// inquiry on its own entry, the fixed and open amounts and the bounds, the first listed product
// routed, a showing that keeps the mode, the number rules, a voucher changed after its quote,
// answers that cannot be paid, and payments without an answer.

#include "billers/u_MultiFinance.h"
#include "billers/u_Televisi.h"

#include "common/uStatusState.h"
#include "transaction/paymentOutcome.h"
#include "transaction/routing.h"
#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include "cashierFixture.h"
#include "openAmountDriving.h"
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
using openamount::inquire;
using openamount::pay;
using openamount::screenLog;
using testsupport::type;

namespace
{

const QByteArray Confirmation = "Yakin Akan melakukan pembayaran ?";
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
const QByteArray InquiryTrouble = "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";
// One character for each product, "1" to list it. A leading "0" takes the first product off the
// list, as firstListedProductIsRouted_data shows.
const QByteArray AllPayTv(18, '1');
const QByteArray AllFinance(10, '1');

// The demo world's customers.
const QByteArray Indovision = "4011223344"; // 520031, fixed 201.500
const QByteArray BigTv = "4022334455";      // 520081, open 50.000 to 350.000
const QByteArray OrangeTv = "4033445566";   // 772001, 202.000
const QByteArray Skynindo = "4044556677";   // 560121, 97.500
const QByteArray Fif = "8001112223";        // 204111, open 300.000 to 1.255.000
const QByteArray Wom = "8002223334";        // 212111, fixed 880.000

enum class Screen { PayTv, Finance };

// Changes one bill of the world, found by its customer.
std::function<void(QJsonObject &)> billChange(const QByteArray &Customer, const QJsonObject &Keys)
{
    // Customer and Keys are captured by value because the change runs later, inside fx.start().
    // The bills are copies, so each changed bill and then the whole array are written back. A
    // customer that matches no bill leaves the world as it was.
    return [Customer, Keys](QJsonObject &world) {
        QJsonArray bills = world["bills"].toArray();
        for (int i = 0; i < bills.size(); ++i) {
            QJsonObject bill = bills[i].toObject();
            if (bill["unique_numbers"].toArray().first().toString().toLatin1() != Customer)
                continue;
            // A key the bill already has is overwritten, and a new one is added.
            for (auto it = Keys.begin(); it != Keys.end(); ++it)
                bill[it.key()] = it.value();
            bills[i] = bill;
        }
        world["bills"] = bills;
    };
}

} // namespace

class TestPayTvFinance : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    // Holds either screen through their common base, so the tests drive both with the same
    // helpers. It is released in cleanup() before the session ends.
    std::unique_ptr<TOpenAmountForm> form;

    // Returns a bool instead of checking here, because a failed QVERIFY in a helper would leave
    // only the helper and let the test run on. The reason is printed, since the caller sees just
    // true or false.
    bool start(std::function<void(QJsonObject &)> change = {})
    {
        if (!fx.start({.change = std::move(change)})) {
            qWarning("%s", qPrintable(fx.errorString()));
            return false;
        }
        // The masks are set after the session has started and before a screen is opened. A test
        // that wants other products must overwrite them between start() and open().
        PayTvMask = AllPayTv;
        MultifinanceMask = AllFinance;
        return true;
    }

    bool open(Screen Which)
    {
        if (Which == Screen::PayTv)
            form = std::make_unique<Tf_Televisi>();
        else
            form = std::make_unique<Tf_MultiFinance>();
        form->show();
        // Waits until the window is really on screen, because the tests go on to check visibility
        // and keyboard focus.
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Valid only after open(Screen::PayTv). The cast is unchecked, so using it on the multifinance
    // screen would be undefined behaviour.
    Tf_Televisi *tv() const { return static_cast<Tf_Televisi *>(form.get()); }

    // Takes the first entry that starts with Prefix, so a prefix must be long enough to single out
    // its entry. Choosing the entry already current emits no change signal, so nothing that hangs
    // on the change runs then.
    static bool choose(QComboBox *List, const QByteArray &Prefix)
    {
        for (int i = 0; i < List->count(); ++i) {
            if (List->itemText(i).toLatin1().startsWith(Prefix)) {
                List->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    }



    QByteArrayList memo() const
    {
        return form->txtInfoDetail->toPlainText().toLatin1().split('\n');
    }

    // The world's inquiry text of a customer's bill, as the memo shows it.
    QByteArrayList inquiryText(const QByteArray &Customer) const
    {
        // The "|" in the world's text are the memo's line breaks. A customer without a bill gives
        // an empty list, which no filled memo equals.
        for (const QJsonValue &bill : fx.world()["bills"].toArray()) {
            const QJsonObject o = bill.toObject();
            if (o["unique_numbers"].toArray().first().toString().toLatin1() == Customer)
                return o["inquiry_text"].toString().toLatin1().split('|');
        }
        return {};
    }


    // Narrows a fault to one customer and one processing code, so an inquiry can succeed while the
    // payment after it fails. Fault is taken by value, and the caller's object stays unchanged.
    bool aim(const QByteArray &Customer, const QByteArray &Code, QJsonObject Fault)
    {
        Fault.insert("code", QString::fromLatin1(Code));
        Fault.insert("customer", QString::fromLatin1(Customer));
        return fx.sim->addFault(Fault);
    }

    // The labels and fields the amount mode shows.
    void verifyMode(bool Open)
    {
        QCOMPARE(form->openMode(), Open);
        QCOMPARE(form->lblAdmin->text(), Open ? QString("Min Bayar") : QString("Admin Bank"));
        QCOMPARE(form->lblTotal->text(), Open ? QString("Mak Bayar") : QString("Total Rp."));
        QCOMPARE(form->lblInfoAdmin->isVisible(), Open);
        QCOMPARE(form->txtKembali->isVisible(), !Open);
        QCOMPARE(form->lblKembali->isVisible(), !Open);
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    // An answer still pending means an expected box never came. The form is destroyed before the
    // session it uses is finished.
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void mainRoad_data();
    void mainRoad();
    void modeFollowsEachAnswer();
    void openBounds_data();
    void openBounds();
    void womAnsweredOpenIsOpen();
    void firstListedProductIsRouted_data();
    void firstListedProductIsRouted();
    void showingAgainKeepsTheFixedBill();
    void numberLengths_data();
    void numberLengths();
    void contractTakesLettersButNoSeparators();
    void pasteKeepsDigits();
    void voucherChangeDropsTheQuote();
    void unpayableAnswer_data();
    void unpayableAnswer();
    void refusals();
    void noProducts_data();
    void noProducts();
    void paymentWithoutAnswer_data();
    void paymentWithoutAnswer();
};

// "total" is what the inquiry shows, "cash" what is typed and "amount" what must go out. A fixed
// bill sends its total, so 250000 typed for INDOVISION pays 201500; an open one sends the cash, so
// 123000 for BIG TV pays 123000. "family" is the name the payment's log line uses, with X in place
// of the digits that vary by voucher.
void TestPayTvFinance::mainRoad_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("voucher");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<int>("entry");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("cash");
    QTest::addColumn<qint64>("amount");
    const int tv = int(Screen::PayTv);
    const int mf = int(Screen::Finance);
    QTest::newRow("INDOVISION, fixed") << tv << QByteArray("INDOVISION") << QByteArray()
                                       << Indovision << QByteArray("520031") << QByteArray("520031")
                                       << 25 << qint64(201500) << qint64(250000) << qint64(201500);
    QTest::newRow("BIG TV, open") << tv << QByteArray("BIG TV PEMBAYARAN PENUH") << QByteArray()
                                  << BigTv << QByteArray("520081") << QByteArray("520081") << 10
                                  << qint64(350000) << qint64(123000) << qint64(123000);
    QTest::newRow("ORANGE TV OV200") << tv << QByteArray("ORANGE TV ") << QByteArray("OV200")
                                     << OrangeTv << QByteArray("772001") << QByteArray("77XXX1")
                                     << 15 << qint64(202000) << qint64(202000) << qint64(202000);
    QTest::newRow("SKYNINDO package 101")
        << tv << QByteArray("SKYNINDO") << QByteArray("101 - FAMILY 1 BULAN") << Skynindo
        << QByteArray("560121") << QByteArray("56XX21") << 29 << qint64(97500) << qint64(100000)
        << qint64(97500);
    QTest::newRow("FIF, open") << mf << QByteArray("FIF") << QByteArray() << Fif
                               << QByteArray("204111") << QByteArray("204111") << 9
                               << qint64(1255000) << qint64(400000) << qint64(400000);
    QTest::newRow("WOM, fixed") << mf << QByteArray("WOM") << QByteArray() << Wom
                                << QByteArray("212111") << QByteArray("212111") << 8
                                << qint64(880000) << qint64(1000000) << qint64(880000);
}

void TestPayTvFinance::mainRoad()
{
    QFETCH(int, screen);
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, voucher);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, family);
    QFETCH(int, entry);
    QFETCH(qint64, total);
    QFETCH(qint64, cash);
    QFETCH(qint64, amount);
    QVERIFY(start());
    QVERIFY(open(Screen(screen)));
    QVERIFY(choose(form->cbxProduct, item));
    if (!voucher.isEmpty())
        QVERIFY(choose(tv()->cbxKodeVoucer, voucher));
    // Balance, request mark and log length are taken before the inquiry, so the later checks see
    // only this transaction.
    const qint64 balance = fx.simBalance();
    const int mark = fx.mark();
    const qsizetype logged = screenLog(fx).size();

    inquire(form.get(), number);
    QVERIFY(MessageScript::shown().isEmpty());
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    // The request is product, "0", the number padded to 20 and "00". For INDOVISION that is
    // 520031, 0, 4011223344 with ten blanks, and 00, which makes 29 characters.
    QCOMPARE(inquiries.size(), 1);
    QCOMPARE(SimFixture::field(inquiries[0], 48),
             product + "0" + number + QByteArray(20 - number.size(), ' ') + "00");
    QCOMPARE(inquiries[0]["entry"].toInt(), entry);
    QCOMPARE(memo(), inquiryText(number));
    QCOMPARE(form->txtTotal->GetNumerik(), currencyFromRupiah(total));
    // After a good inquiry the number field is emptied and the cursor waits in the cash field,
    // ready for the amount.
    QVERIFY(form->txtIdpel->text().isEmpty());
    QVERIFY(form->txtBayar->hasFocus());

    form->txtBayar->SetNumerik(currencyFromRupiah(cash));
    // Read before paying, because the payment's log line must show the cash text as it stood at
    // that moment.
    const QByteArray cashText = form->txtBayar->text().toLatin1();
    // The two answers are used in order: Ya for the confirmation and OK for the closing message.
    // The namespace is written out because the unqualified pay is the openamount helper, which
    // types the cash itself.
    testsupport::pay(form->buBayarSmart, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), amount);
    QCOMPARE(payments[0]["entry"].toInt(), entry);

    // The receipt is field 62 alone.
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 1);
    QVERIFY(jobs[0].bytes.contains(number));
    QVERIFY(jobs[0].bytes.contains("TOTAL BAYAR : Rp " + GroupThousands(QByteArray::number(amount))));
    QVERIFY(!jobs[0].bytes.contains("TOTAL : Rp"));
    // One management request with code 200 follows the payment, and the simulator's balance falls
    // by the amount sent, not by the cash typed.
    QCOMPARE(fx.management("200", mark).size(), 1);
    QCOMPARE(fx.simBalance(), balance - amount);

    // The payment's log lines name the bill by the third line of the inquiry text rather than by
    // the number typed.
    const QByteArray third = inquiryText(number).value(2);
    // The inquiry's log line shows field 4 as twelve digits, so 201500 appears as 000000201500.
    // Only the pay-TV screen adds the " pc." part.
    const QByteArray answered = QByteArray::number(total).rightJustified(12, '0');
    const QByteArray pc = screen == int(Screen::PayTv) ? " pc." + product : QByteArray();
    QCOMPARE(screenLog(fx).mid(logged),
             (QByteArrayList{"Inquiry " + number + ":" + product,
                             "Inquiry Resp id." + number + pc + " 0.0210 3.380000 4." + answered +
                                 " 39.00",
                             "Payment  " + third + " produk " + family + " pay:" + cashText,
                             "Payment id." + third + " 0.0210 3.180000 39.00"}));
    // A finished payment leaves no quote behind, so pressing the button again cannot pay the same
    // bill twice.
    QVERIFY(form->paymentTemplate().isEmpty());
    QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
}

// The mode belongs to each answer: fixed, then open, then fixed again.
void TestPayTvFinance::modeFollowsEachAnswer()
{
    QVERIFY(start());
    QVERIFY(open(Screen::PayTv));
    const struct {
        const char *item;
        QByteArray number;
        bool open;
        // The expected content of the first amount field: the admin fee of 2500 on a fixed bill,
        // the minimum of 50000 on the open one.
        qint64 low;
    } steps[] = {{"INDOVISION", Indovision, false, 2500},
                 {"BIG TV PEMBAYARAN PENUH", BigTv, true, 50000},
                 {"INDOVISION", Indovision, false, 2500}};
    for (const auto &step : steps) {
        QVERIFY(choose(form->cbxProduct, step.item));
        inquire(form.get(), step.number);
        QVERIFY(!form->paymentTemplate().isEmpty());
        verifyMode(step.open);
        QCOMPARE(form->txtAdminFee->GetNumerik(), currencyFromRupiah(step.low));
    }
}

// Both bounds are part of the allowed range: 50000 and 350000 go out, while 49999 and 350001 are
// stopped.
void TestPayTvFinance::openBounds_data()
{
    QTest::addColumn<qint64>("cash");
    QTest::addColumn<bool>("sent");
    QTest::newRow("below") << qint64(49999) << false;
    QTest::newRow("at the minimum") << qint64(50000) << true;
    QTest::newRow("inside") << qint64(200000) << true;
    QTest::newRow("at the maximum") << qint64(350000) << true;
    QTest::newRow("above") << qint64(350001) << false;
}

void TestPayTvFinance::openBounds()
{
    QFETCH(qint64, cash);
    QFETCH(bool, sent);
    QVERIFY(start());
    QVERIFY(open(Screen::PayTv));
    QVERIFY(choose(form->cbxProduct, "BIG TV PEMBAYARAN PENUH"));
    inquire(form.get(), BigTv);
    const int mark = fx.mark();
    if (sent) {
        pay(form.get(), cash, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
        const QList<QJsonObject> payments = fx.transactions("180000", mark);
        QCOMPARE(payments.size(), 1);
        QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), cash);
    } else {
        // Only one answer is queued, because the bounds are checked before the confirmation is
        // asked.
        pay(form.get(), cash, {MessageButton::OK});
        // The amounts are set flush right in 20 characters: 14 blanks before the six of "50.000",
        // and 13 before the seven of "350.000".
        QCOMPARE(shownTexts(), QByteArrayList{"JUMLAH PEMBAYARAN \r\n MINIMAL    Rp " +
                                               QByteArray(14, ' ') + "50.000\r\n MAKSIMAL Rp " +
                                               QByteArray(13, ' ') + "350.000"});
        QCOMPARE(fx.requests(mark).size(), 0);
        QVERIFY(form->txtBayar->hasFocus());
        QVERIFY(!form->paymentTemplate().isEmpty()); // the bill stays for another amount
    }
}

// WOM's labels are the fixed ones, but an answer whose seventh character of field 48 is "1"
// makes its bill open.
void TestPayTvFinance::womAnsweredOpenIsOpen()
{
    // "language" carries the mode mark into the answer and "reference2" the minimum. The bill's
    // own 880000 then becomes the maximum, so the second amount field does not change its figure,
    // only its meaning.
    QVERIFY(start(billChange(Wom, {{"language", "1"}, {"reference2", "100000"}})));
    QVERIFY(open(Screen::Finance));
    QVERIFY(choose(form->cbxProduct, "WOM"));
    // Before the inquiry the labels follow the chosen product, which is fixed. The same check
    // after the inquiry shows that the answer overrides it.
    verifyMode(false);
    inquire(form.get(), Wom);
    verifyMode(true);
    QCOMPARE(form->txtAdminFee->GetNumerik(), currencyFromRupiah(100000));
    QCOMPARE(form->txtTotal->GetNumerik(), currencyFromRupiah(880000));
}

void TestPayTvFinance::firstListedProductIsRouted_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArrayList>("vouchers");
    QTest::addColumn<bool>("open");
    QTest::newRow("pay-TV without INDOVISION: AORA on entry 17")
        << int(Screen::PayTv) << QByteArray("01111111111111111") << QByteArray("520041") << 17
        << QByteArrayList() << false;
    // Four zeros make the fifth product the first one listed. Its first voucher, OV050, gives
    // product 770501, just as OV200 gives 772001 in mainRoad_data: the voucher's three digits
    // stand between 77 and 1.
    QTest::newRow("a voucher family first: its vouchers")
        << int(Screen::PayTv) << QByteArray("00001") << QByteArray("770501") << 15
        << QByteArrayList{"OV050", "OV100", "OV200", "OV300"} << false;
    // Shown with nothing quoted, the multifinance screen has the open labels up.
    QTest::newRow("multifinance without FIF: WOM on entry 8")
        << int(Screen::Finance) << QByteArray("0111111111") << QByteArray("212111") << 8
        << QByteArrayList() << true;
    QTest::newRow("multifinance, FIF first: entry 9")
        << int(Screen::Finance) << AllFinance << QByteArray("204111") << 9 << QByteArrayList()
        << true;
}

// Nothing is chosen from the product list here. The inquiry must go out with the right product and
// entry for the item that is current simply because it comes first.
void TestPayTvFinance::firstListedProductIsRouted()
{
    QFETCH(int, screen);
    QFETCH(QByteArray, mask);
    QFETCH(QByteArray, product);
    QFETCH(int, entry);
    QFETCH(QByteArrayList, vouchers);
    QFETCH(bool, open);
    QVERIFY(start());
    (screen == int(Screen::PayTv) ? PayTvMask : MultifinanceMask) = mask;
    // The local bool "open" hides the method of that name, so the call needs this->.
    QVERIFY(this->open(Screen(screen)));
    if (screen == int(Screen::PayTv)) {
        QCOMPARE(tv()->cbxKodeVoucer->isVisible(), !vouchers.isEmpty());
        QStringList items;
        for (int i = 0; i < tv()->cbxKodeVoucer->count(); ++i)
            items << tv()->cbxKodeVoucer->itemText(i);
        QCOMPARE(items.join('|').toLatin1(), vouchers.join('|'));
    } else {
        verifyMode(open);
    }
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK); // whatever the host says of an unknown customer
    inquire(form.get(), "9999999999");
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 1);
    QVERIFY(SimFixture::field(inquiries[0], 48).startsWith(product + "0"));
    QCOMPARE(inquiries[0]["entry"].toInt(), entry);
    // Drops the queued OK if no box took it, since cleanup() fails on an answer still pending.
    MessageScript::clear();
}

// Showing the multifinance screen again sends the echo again, and a fixed bill quoted stays
// fixed: the total is what goes out, whatever the cash.
void TestPayTvFinance::showingAgainKeepsTheFixedBill()
{
    QVERIFY(start());
    int mark = fx.mark();
    QVERIFY(open(Screen::Finance));
    QCOMPARE(fx.management("001", mark).size(), 2); // created, then shown
    QVERIFY(choose(form->cbxProduct, "WOM"));
    inquire(form.get(), Wom);
    verifyMode(false);
    // A new mark after the inquiry, so that only the echo of the second showing and the payment
    // are counted.
    mark = fx.mark();
    form->hide();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(fx.management("001", mark).size(), 1);
    verifyMode(false);
    // The cash comes to 500000 + 440000 = 940000, more than the bill. In open mode that sum would
    // be the amount, so 880000 going out proves the bill is still treated as fixed.
    pay(form.get(), 500000 + 880000 / 2, {MessageButton::Ya, MessageButton::OK});
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), 880000);

    // With nothing quoted, a showing puts the open labels up.
    form->hide();
    form->show();
    verifyMode(true);
}

// The shortest number accepted has 6 characters on the pay-TV screen and 3 on the multifinance
// one, and each limit is tried from both sides.
void TestPayTvFinance::numberLengths_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("billFirst");
    QTest::addColumn<bool>("sent");
    const QByteArray customerText =
        "NOMOR PELANGGAN YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
    QTest::newRow("pay-TV 5") << int(Screen::PayTv) << QByteArray("40112") << false << false;
    QTest::newRow("pay-TV 6") << int(Screen::PayTv) << QByteArray("401122") << false << true;
    QTest::newRow("contract 2") << int(Screen::Finance) << QByteArray("80") << false << false;
    QTest::newRow("contract 2, a bill shown") << int(Screen::Finance) << QByteArray("80") << true
                                              << false;
    QTest::newRow("contract 3") << int(Screen::Finance) << QByteArray("800") << false << true;
}

void TestPayTvFinance::numberLengths()
{
    QFETCH(int, screen);
    QFETCH(QByteArray, number);
    QFETCH(bool, billFirst);
    QFETCH(bool, sent);
    QVERIFY(start());
    QVERIFY(open(Screen(screen)));
    // A bill is quoted first, so the checks below show that a refused number also drops the quote
    // that was on screen.
    if (billFirst) {
        QVERIFY(choose(form->cbxProduct, "WOM"));
        inquire(form.get(), Wom);
        QVERIFY(!form->paymentTemplate().isEmpty());
    }
    const int mark = fx.mark();
    // One OK serves either case: the box about the length, or whatever the host says of a number
    // it does not know. It is cleared at the end in case nothing used it.
    MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, QString::fromLatin1(number));
    QTest::keyClick(form->txtIdpel, Qt::Key_Return);
    QCOMPARE(fx.transactions("380000", mark).size(), sent ? 1 : 0);
    if (!sent) {
        QCOMPARE(shownTexts(),
                 QByteArrayList{screen == int(Screen::PayTv)
                                    ? "NOMOR PELANGGAN YANG ANDA MASUKKAN SALAH, MOHON TELITI "
                                      "KEMBALI."
                                    : "NO KONTRAK YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI."});
        // The reset: nothing is left to pay on.
        QVERIFY(form->paymentTemplate().isEmpty());
        QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
    }
    MessageScript::clear();
}

void TestPayTvFinance::contractTakesLettersButNoSeparators()
{
    QVERIFY(start());
    QVERIFY(open(Screen::Finance));
    int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    inquire(form.get(), "AB-12x");
    QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 1);
    // Letters, case and the hyphen go out as typed. The six characters are padded with 14 blanks
    // to fill the 20, and 204111 is FIF, the first product listed.
    QCOMPARE(SimFixture::field(inquiries[0], 48), "2041110AB-12x" + QByteArray(14, ' ') + "00");
    MessageScript::clear();

    // Text that reached the field another way is checked again before the request.
    mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // Set directly and sent with the button, so neither the typing nor the Return key is involved.
    // The "|" is caught before anything is sent, not even a request of another kind.
    form->txtIdpel->setText(QStringLiteral("AB|123"));
    QTest::mouseClick(form->btnInqPostpaid, Qt::LeftButton);
    QCOMPARE(fx.requests(mark).size(), 0);
    QCOMPARE(shownTexts(), QByteArrayList{"NO KONTRAK tidak boleh mengandung karakter | !"});
}

void TestPayTvFinance::pasteKeepsDigits()
{
    QVERIFY(start());
    QVERIFY(open(Screen::PayTv));
    // Pasting and typing reach the field by different ways, so both are tried: "08a1" pasted
    // leaves 081, and "x2" typed after it adds only the 2.
    QApplication::clipboard()->setText(QStringLiteral("08a1"));
    form->txtIdpel->setFocus();
    QTest::keyClick(form->txtIdpel, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form->txtIdpel->text(), QString("081"));
    QTest::keyClicks(form->txtIdpel, QStringLiteral("x2"));
    QCOMPARE(form->txtIdpel->text(), QString("0812"));
}

// Another voucher after the quote: the quote is gone, and BAYAR has nothing to pay.
void TestPayTvFinance::voucherChangeDropsTheQuote()
{
    QVERIFY(start());
    QVERIFY(open(Screen::PayTv));
    QVERIFY(choose(form->cbxProduct, "ORANGE TV "));
    QVERIFY(choose(tv()->cbxKodeVoucer, "OV200"));
    inquire(form.get(), OrangeTv);
    QVERIFY(!form->paymentTemplate().isEmpty());
    // The quote was made for OV200. If it survived this change, the payment would go out for a
    // voucher other than the one shown.
    QVERIFY(choose(tv()->cbxKodeVoucer, "OV300"));
    QVERIFY(form->paymentTemplate().isEmpty());
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    const int mark = fx.mark();
    // A single OK is queued, because without a quote the confirmation is never reached.
    pay(form.get(), 300000, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{NothingToPrintText});
    QCOMPARE(fx.requests(mark).size(), 0);
}

// "bill" changes the world before the session starts, and "answer" replaces fields in the
// inquiry's answer. The first two rows spoil a fixed bill's total, the last two an open bill's
// minimum.
void TestPayTvFinance::unpayableAnswer_data()
{
    QTest::addColumn<QByteArray>("customer");
    QTest::addColumn<QJsonObject>("bill");
    QTest::addColumn<QJsonObject>("answer");
    QTest::newRow("fixed, field 4 zero") << Indovision << QJsonObject{}
                                         << QJsonObject{{"4", "000000000000"}};
    // The amount of 1000 is less than the 2500 admin fee this bill carries, so the two cannot
    // belong to one valid total.
    QTest::newRow("fixed, field 4 below the admin fee")
        << Indovision << QJsonObject{} << QJsonObject{{"4", "000000001000"}};
    // The bill's maximum is 350000, so a minimum of 400000 leaves no amount that could be paid.
    QTest::newRow("open, minimum above the maximum")
        << BigTv << QJsonObject{{"minimum", 400000}} << QJsonObject{};
    // The grouping dot makes the text something other than a plain number, and it has to be
    // refused rather than read as 50 or 50000.
    QTest::newRow("open, minimum no amount")
        << BigTv << QJsonObject{{"reference2", "50.000"}} << QJsonObject{};
}

void TestPayTvFinance::unpayableAnswer()
{
    QFETCH(QByteArray, customer);
    QFETCH(QJsonObject, bill);
    QFETCH(QJsonObject, answer);
    QVERIFY(start(billChange(customer, bill)));
    if (!answer.isEmpty())
        QVERIFY(aim(customer, "380000", {{"set_fields", answer}}));
    QVERIFY(open(Screen::PayTv));
    QVERIFY(choose(form->cbxProduct, customer == BigTv ? "BIG TV PEMBAYARAN PENUH" : "INDOVISION"));
    MessageScript::queue(MessageButton::OK);
    inquire(form.get(), customer);
    // The box names the customer, and afterwards neither a quote nor an inquiry text is left to
    // pay from.
    QCOMPARE(shownTexts(), QByteArrayList{"JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : " +
                                          customer + "\r\nSilahkan ulangi lagi !"});
    QVERIFY(form->paymentTemplate().isEmpty());
    QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
}

// A refused inquiry shows field 62 with every "|" a carriage return; a refused payment with
// every "|" a line break; no inquiry answer gives its own text.
void TestPayTvFinance::refusals()
{
    QVERIFY(start());
    QVERIFY(open(Screen::PayTv));
    QVERIFY(choose(form->cbxProduct, "INDOVISION"));
    // Counts once, so the later inquiries for the same customer are not refused by it.
    QVERIFY(aim(Indovision, "380000",
                {{"count", 1}, {"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK|HOST"}}}}));
    MessageScript::queue(MessageButton::OK);
    inquire(form.get(), Indovision);
    QCOMPARE(shownTexts(), QByteArrayList{"DITOLAK\rHOST"});
    QVERIFY(form->paymentTemplate().isEmpty());

    // Clears the record of shown boxes, so each comparison sees only the texts of its own step.
    MessageScript::clear();
    QVERIFY(aim(Indovision, "380000", {{"count", 1}, {"close_unhandled", true}}));
    MessageScript::queue(MessageButton::OK);
    inquire(form.get(), Indovision);
    QCOMPARE(shownTexts(), QByteArrayList{InquiryTrouble});

    MessageScript::clear();
    // Both inquiry faults are used up by now, so this one is answered normally and gives the
    // payment below a bill to work on.
    inquire(form.get(), Indovision);
    QVERIFY(aim(Indovision, "180000",
                {{"set_fields", QJsonObject{{"39", "05"}, {"62", "GAGAL|BAYAR"}}}}));
    const int mark = fx.mark();
    pay(form.get(), 250000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, "GAGAL\r\nBAYAR"}));
    // The payment did reach the host and was refused there. No receipt is printed and the quote is
    // dropped, so another try needs a new inquiry.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    QVERIFY(form->paymentTemplate().isEmpty());
}

void TestPayTvFinance::noProducts_data()
{
    QTest::addColumn<int>("screen");
    QTest::newRow("pay-TV") << int(Screen::PayTv);
    QTest::newRow("multifinance") << int(Screen::Finance);
}

void TestPayTvFinance::noProducts()
{
    QFETCH(int, screen);
    QVERIFY(start());
    // The two ways of having no product: an empty mask for pay-TV and a mask of zeros for
    // multifinance.
    PayTvMask.clear();
    MultifinanceMask = "0000000000";
    QVERIFY(open(Screen(screen)));
    QCOMPARE(form->cbxProduct->count(), 0);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // The number belongs to a real FIF bill, so it is the missing product and not the number that
    // stops the inquiry.
    inquire(form.get(), "8001112223");
    QCOMPARE(shownTexts(), QByteArrayList{NoProductText});
    QCOMPARE(fx.transactions("380000", mark).size(), 0);
}

// The ways a payment can end without a usable answer: none at all, one cut after 20 bytes, and a
// complete one carrying the inquiry's code 380000 in field 3. All must end in the same text about
// an unknown outcome.
void TestPayTvFinance::paymentWithoutAnswer_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QByteArray>("customer");
    QTest::addColumn<QJsonObject>("fault");
    QTest::newRow("pay-TV, no answer")
        << int(Screen::PayTv) << Indovision << QJsonObject{{"no_answer", true}};
    QTest::newRow("pay-TV, cut") << int(Screen::PayTv) << Indovision
                                 << QJsonObject{{"cut_bytes", 20}};
    QTest::newRow("multifinance, no answer")
        << int(Screen::Finance) << Fif << QJsonObject{{"no_answer", true}};
    QTest::newRow("multifinance, another processing code")
        << int(Screen::Finance) << Fif << QJsonObject{{"set_fields", QJsonObject{{"3", "380000"}}}};
}

void TestPayTvFinance::paymentWithoutAnswer()
{
    QFETCH(int, screen);
    QFETCH(QByteArray, customer);
    QFETCH(QJsonObject, fault);
    // Calls the fixture directly, because start() has no way to pass the short timeout that keeps
    // the unanswered rows quick. The masks therefore have to be set here as well.
    QVERIFY(fx.start({.timeoutSeconds = 2}));
    PayTvMask = AllPayTv;
    MultifinanceMask = AllFinance;
    QVERIFY(open(Screen(screen)));
    QVERIFY(choose(form->cbxProduct, screen == int(Screen::PayTv) ? "INDOVISION" : "FIF"));
    inquire(form.get(), customer);
    QVERIFY(aim(customer, "180000", fault));
    const int mark = fx.mark();
    // 400000 suits both customers: it covers the fixed 201500 of INDOVISION and lies between FIF's
    // 300000 and 1255000.
    pay(form.get(), 400000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, unknownOutcomeText(customer)}));
    // The request went out exactly once. The host may have booked it, so it is not sent again by
    // itself, and no receipt is printed for it.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    QVERIFY(form->paymentTemplate().isEmpty());
    MessageScript::queue(MessageButton::OK);
    // Pressing pay again must send nothing, since the quote is gone. The count from the same mark
    // therefore stays at 1, and the bill cannot be charged twice.
    pay(form.get(), 400000, {});
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
}

QTEST_MAIN(TestPayTvFinance)
#include "tst_payTvFinance.moc"
