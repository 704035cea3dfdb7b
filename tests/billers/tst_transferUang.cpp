// The transfer screen against loket-sim: the check of a partner-bank and another bank's account
// with its product and field 121, the transfer on it with the PIN in field 120 and no field 46,
// the receipt and the balances moved once; the PIN in no log, file or box; a bank changed after
// the check; the entries refused before anything is sent; the confirmation declined; a payment
// without an answer, cut, or refused with and without a text; a check refused, unanswered or
// unreadable; and two quick clicks sending one payment.

#include "billers/u_WKETransfer.h"

#include "common/u_EMessage.h"
#include "vkunit/vkRupiahEdit.h"

#include "branchlessDriving.h"
#include "cashierFixture.h"
#include "simFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using testsupport::shownTexts;
using testsupport::type;

namespace
{

// Ten digits each, which the page accepts as an account; the nine-digit account in the refused
// entries is one short of that.
const QByteArray Partner = "1234567890";   // SITI AMINAH at the partner bank, PIN 975310
const QByteArray OtherBank = "0081234567"; // DEWI ANGGRAINI at BANK MANDIRI (item 2), PIN 818181
// The expected boxes are compared byte for byte, so the CR LF pairs around the closing text count
// as well.
const QByteArray Question = "YAKIN MELAKUKAN TRANSFER ?";
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just each test function, so every
// row gets its own start of the fixture and opens its own form.
class TestTransferUang : public QObject
{
    Q_OBJECT

private:
    // Declared before the form, because members are destroyed in reverse order: a form still open
    // at the end goes before the fixture it works against.
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_TransferUang> form;

    // Yields false when the window is not exposed in time, so callers wrap it in QVERIFY and stop
    // before typing into a page that is not up.
    bool open()
    {
        form = std::make_unique<Tf_TransferUang>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Queues no answer for a message box. A test that expects the check to end in a box has to
    // queue the button before calling this, since the click opens the box before it returns.
    void check(const QByteArray &account, const QString &amount)
    {
        type(form->page->txtNorek, QString::fromLatin1(account));
        type(form->page->txtNominal, amount);
        QTest::mouseClick(form->page->btnCekRek, Qt::LeftButton);
    }

    // The answers go to the boxes in the order they open: Ya or Tidak for the question, then OK
    // for the result. Without a kept check the only box is the refusal, so a single OK is passed;
    // a surplus answer fails in cleanup().
    void transfer(const QByteArray &pin, const QList<quint8> &answers)
    {
        type(form->page->txtPin, QString::fromLatin1(pin));
        testsupport::pay(form->page->btnBayar, answers);
    }

    // The argument is a position taken with fx.mark(); requests before it are left out, and 0
    // counts from the start.
    QList<QJsonObject> checks(int since) const { return fx.transactions("380000", since); }
    QList<QJsonObject> payments(int since) const { return fx.transactions("180000", since); }

    // A failing QVERIFY in here returns from this helper only; the test is marked failed, but the
    // caller runs on. The bank is not looked at, because it is meant to survive the clearing.
    void pageIsCleared()
    {
        QVERIFY(!form->page->templateKept());
        QVERIFY(form->page->txtInfo->toPlainText().isEmpty());
        QCOMPARE(form->page->txtTotal->text(), QString("0"));
        QVERIFY(form->page->txtPin->text().isEmpty());
        QVERIFY(form->page->txtNorek->text().isEmpty());
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        QVERIFY2(fx.start({.entry = ServiceEntry::Branchless}), qPrintable(fx.errorString()));
    }
    void cleanup()
    {
        // An answer still queued means that a box the test expected never opened.
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void transferToEachBank_data();
    void transferToEachBank();
    void pinInNoLogFileOrBox();
    void bankChangedAfterTheCheck();
    void entriesRefusedBeforeSending_data();
    void entriesRefusedBeforeSending();
    void declinedClearsThePage();
    void paymentWithoutAUsableAnswer_data();
    void paymentWithoutAUsableAnswer();
    void paymentRefused_data();
    void paymentRefused();
    void checkNotAccepted_data();
    void checkNotAccepted();
    void twoQuickClicksSendOnePayment();
};

// The bank column is the row's index in the combo box. Product and code are what the requests must
// carry for that choice, so the two rows together show that both follow the selected bank.
void TestTransferUang::transferToEachBank_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("partner bank") << 0 << Partner << QByteArray("975310") << QByteArray("770041")
                                  << QByteArray("002");
    QTest::newRow("another bank") << 2 << OtherBank << QByteArray("818181") << QByteArray("770051")
                                  << QByteArray("008");
}

// The check asks with the amount in 120 and the bank in 121; the transfer sends the total with
// the PIN in 120 and no 46, prints field 62 alone and moves the point's and the account's
// balances once; BATAL follows and the bank stays.
void TestTransferUang::transferToEachBank()
{
    QFETCH(int, bank);
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, pin);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, code);
    QVERIFY(open());
    QCOMPARE(form->cbxbankTransfer->count(), 89);
    QCOMPARE(form->cbxbankTransfer->currentIndex(), 0);
    form->cbxbankTransfer->setCurrentIndex(bank);
    const qint64 pointBefore = fx.simBalance();
    const qint64 accountBefore = testsupport::branchlessBalance(*fx.sim, account);
    // Taken before the check, so the one mark serves for counting both the check and the payment.
    const int mark = fx.mark();
    check(account, "100000");
    // An accepted check is silent; it only fills the page.
    QCOMPARE(shownTexts(), QByteArrayList());
    const QList<QJsonObject> asked = checks(mark);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].value("entry").toInt(), 36);
    // Six digits of product, a "0", the account padded with blanks to 20 and "A4" make 29
    // characters.
    QCOMPARE(SimFixture::field(asked[0], 48), product + "0" + account.leftJustified(20) + "A4");
    QCOMPARE(SimFixture::field(asked[0], 120), QByteArray("100000"));
    QCOMPARE(SimFixture::field(asked[0], 121), code);
    // The typed 100000 plus the fee of 2500 gives 102500, shown with a dot between the thousands.
    QCOMPARE(form->page->txtTotal->text(), QString("102.500"));
    QCOMPARE(form->page->txtAdmin->text(), QString("2.500"));
    QVERIFY(form->page->txtInfo->toPlainText().contains("NO REKENING : " + account));
    // The account field is already empty when the PIN is typed, so the transfer has to rest on the
    // kept check and not on this field.
    QVERIFY(form->page->txtNorek->text().isEmpty());
    QVERIFY(form->page->txtPin->hasFocus());

    transfer(pin, {MessageButton::Ya, MessageButton::OK});
    // The extra parentheses keep the comma inside the braces from being read by the preprocessor
    // as another macro argument.
    QCOMPARE(shownTexts(), (QByteArrayList{Question, Done}));
    const QList<QJsonObject> paid = payments(mark);
    QCOMPARE(paid.size(), 1);
    QCOMPARE(SimFixture::field(paid[0], 48).left(6), product);
    // Compared as a number, so zeros padding the field on the left do not matter.
    QCOMPARE(SimFixture::field(paid[0], 4).toLongLong(), 102500);
    QCOMPARE(SimFixture::field(paid[0], 120), pin);
    QVERIFY(!paid[0].value("fields").toObject().contains("46"));
    QCOMPARE(fx.printedJobs().size(), 1);
    QVERIFY(fx.printed().contains("BUKTI TRANSFER"));
    // The point pays the total with the fee, 102500, while the account gains only the 100000
    // typed; the 2500 between them is the fee.
    QCOMPARE(fx.simBalance(), pointBefore - 102500);
    QCOMPARE(testsupport::branchlessBalance(*fx.sim, account), accountBefore + 100000);
    pageIsCleared();
    QCOMPARE(form->cbxbankTransfer->currentIndex(), bank);
}

void TestTransferUang::pinInNoLogFileOrBox()
{
    QVERIFY(open());
    check(Partner, "50000");
    transfer("975310", {MessageButton::Ya, MessageButton::OK});
    // Proves that the PIN really went out in a payment; without it the searches below could pass
    // simply because nothing had happened.
    QCOMPARE(payments(0).size(), 1);
    for (const QByteArray &line : fx.activity())
        QVERIFY2(!line.contains("975310"), line.constData());
    for (const QByteArray &text : shownTexts())
        QVERIFY(!text.contains("975310"));
    QCOMPARE(testsupport::filesHolding(fx.home.path(), "975310"), QStringList());
    QCOMPARE(form->page->txtPin->echoMode(), QLineEdit::Password);
}

// A check for one bank does not pay another: the change drops it and empties the amounts.
void TestTransferUang::bankChangedAfterTheCheck()
{
    QVERIFY(open());
    check(Partner, "50000");
    // Confirms that there was a check to lose, so the same test after the bank change means
    // something.
    QVERIFY(form->page->templateKept());
    form->cbxbankTransfer->setCurrentIndex(3);
    QVERIFY(!form->page->templateKept());
    QVERIFY(form->page->txtInfo->toPlainText().isEmpty());
    QCOMPARE(form->page->txtTotal->text(), QString("0"));
    const int mark = fx.mark();
    // One OK is enough: the refusal comes in place of the question, so there is nothing to
    // confirm.
    transfer("975310", {MessageButton::OK});
    QCOMPARE(shownTexts().last(), QByteArray(NoCheckText));
    QCOMPARE(payments(mark).size(), 0);
}

void TestTransferUang::entriesRefusedBeforeSending_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no account") << QByteArray() << "50000" << QByteArray(EmptyAccountText);
    QTest::newRow("short account")
        << QByteArray("123456789") << "50000" << QByteArray(ShortAccountText);
    QTest::newRow("amount 0") << Partner << "0" << QByteArray("NOMINAL TRANSFER TIDAK BOLEH 0");
}

void TestTransferUang::entriesRefusedBeforeSending()
{
    QFETCH(QByteArray, account);
    QFETCH(QString, amount);
    QVERIFY(open());
    const int mark = fx.mark();
    // Has to be queued before the check, because the refusal box opens during the click.
    MessageScript::queue(MessageButton::OK);
    check(account, amount);
    // value(0) gives an empty array when no box was shown, so that case ends as a failed
    // comparison and not as an index out of range. QTEST compares with the "text" column of the
    // current row.
    QTEST(shownTexts().value(0), "text");
    QCOMPARE(fx.requests(mark).size(), 0);
    // And a transfer with no check at all.
    transfer("975310", {MessageButton::OK});
    QCOMPARE(shownTexts().last(), QByteArray(NoCheckText));
    QCOMPARE(fx.requests(mark).size(), 0);
}

// Declining also drops the kept check, so the customer's account must be checked again before
// another try.
void TestTransferUang::declinedClearsThePage()
{
    QVERIFY(open());
    check(Partner, "50000");
    const int mark = fx.mark();
    transfer("975310", {MessageButton::Tidak});
    QCOMPARE(shownTexts(), QByteArrayList{Question});
    QCOMPARE(payments(mark).size(), 0);
    pageIsCleared();
}

void TestTransferUang::paymentWithoutAUsableAnswer_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::newRow("no answer") << QJsonObject{{"no_answer", true}};
    QTest::newRow("cut") << QJsonObject{{"cut_bytes", 20}};
    // Three seconds is well past the one-second timeout the test sets.
    QTest::newRow("timed out") << QJsonObject{{"delay_ms", 3000}};
}

// The bank may have moved the money: the helpdesk text, one payment, never another.
void TestTransferUang::paymentWithoutAUsableAnswer()
{
    QFETCH(QJsonObject, fault);
    // Starts the fixture again over the start made by init(), this time with a timeout of one
    // second, so that the delayed answer comes too late.
    QVERIFY2(fx.start({.entry = ServiceEntry::Branchless, .timeoutSeconds = 1}),
             qPrintable(fx.errorString()));
    QVERIFY(open());
    check(Partner, "50000");
    // The code aims the fault at the payment, and the count limits it to one. The check has
    // already been answered normally by then.
    fault.insert("code", "180000");
    fault.insert("count", 1);
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    transfer("975310", {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, TransferNoAnswerText}));
    QCOMPARE(payments(mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    pageIsCleared();
    // A repeat straight after the unknown outcome stops at the missing check, since clearing the
    // page dropped it. This is what keeps the number of payments at one.
    transfer("975310", {MessageButton::OK});
    QCOMPARE(shownTexts().last(), QByteArray(NoCheckText));
    QCOMPARE(payments(mark).size(), 1);
}

// The wrong PIN row has no fault: the simulator refuses by itself. The other rows send the right
// PIN and have the answer's field 39 rewritten to 05. A "|" in field 62 is shown as a carriage
// return, and an empty field 62 gives a text built from the code.
void TestTransferUang::paymentRefused_data()
{
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("wrong PIN") << QByteArray("111111") << QJsonObject() << QByteArray("PIN SALAH");
    QTest::newRow("text with lines")
        << QByteArray("975310")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK|HUBUNGI CS"}}}}
        << QByteArray("DITOLAK\rHUBUNGI CS");
    QTest::newRow("no text") << QByteArray("975310")
                             << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}}
                             << QByteArray("TRANSAKSI DITOLAK (RC 05)");
}

void TestTransferUang::paymentRefused()
{
    QFETCH(QByteArray, pin);
    QFETCH(QJsonObject, fault);
    QVERIFY(open());
    check(Partner, "50000");
    if (!fault.isEmpty()) {
        fault.insert("code", "180000");
        QVERIFY(fx.sim->addFault(fault));
    }
    const qint64 before = fx.simBalance();
    transfer(pin, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts().size(), 2);
    QTEST(shownTexts().last(), "text");
    QCOMPARE(fx.printedJobs().size(), 0);
    pageIsCleared();
    // Only the wrong PIN row has an empty fault. In the other rows merely the answer is altered,
    // so no claim is made about the balance there.
    if (fault.isEmpty())
        QCOMPARE(fx.simBalance(), before);
}

void TestTransferUang::checkNotAccepted_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArray>("text");
    // Ten digits, so the entry passes the page's length test and the refusal comes from the host.
    QTest::newRow("unknown account")
        << QByteArray("5555555555") << QJsonObject() << QByteArray("REKENING TIDAK DITEMUKAN");
    QTest::newRow("refused without text")
        << Partner << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", ""}}}}
        << QByteArray("TRANSAKSI DITOLAK (RC 14)");
    QTest::newRow("no answer") << Partner << QJsonObject{{"no_answer", true}}
                               << QByteArray(CheckFailedText);
    // The value has letters O where zeros would stand. It looks like 102500 but is not a number,
    // so the check must be dropped although an answer came.
    QTest::newRow("total no amount")
        << Partner << QJsonObject{{"set_fields", QJsonObject{{"4", "1O25OO"}}}}
        << QByteArray(CheckUnreadableText);
}

void TestTransferUang::checkNotAccepted()
{
    QFETCH(QByteArray, account);
    QFETCH(QJsonObject, fault);
    QVERIFY(open());
    if (!fault.isEmpty()) {
        fault.insert("code", "380000");
        QVERIFY(fx.sim->addFault(fault));
    }
    MessageScript::queue(MessageButton::OK);
    check(account, "50000");
    QCOMPARE(shownTexts().size(), 1);
    QTEST(shownTexts().first(), "text");
    // Neither a template nor a total may remain, or the transfer tried below could pay on a check
    // that failed.
    QVERIFY(!form->page->templateKept());
    QCOMPARE(form->page->txtTotal->text(), QString("0"));
    const int mark = fx.mark();
    transfer("975310", {MessageButton::OK});
    QCOMPARE(payments(mark).size(), 0);
}

// Two clicks queued at once: the second comes while the first payment waits for its answer,
// and finds the button held; one payment goes out.
void TestTransferUang::twoQuickClicksSendOnePayment()
{
    QVERIFY(open());
    check(Partner, "50000");
    // The delay keeps the first payment waiting long enough for the second click to arrive in the
    // meantime.
    QVERIFY(fx.sim->addFault({{"code", "180000"}, {"delay_ms", 400}, {"count", 1}}));
    type(form->page->txtPin, "975310");
    const int mark = fx.mark();
    // Answers for one payment only. A second payment would bring boxes of its own, and the exact
    // list compared below would no longer match.
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    QPushButton *button = form->page->btnBayar;
    // Both clicks are posted to the event loop. Called directly one after the other, the second
    // would start only once the first had returned, and the overlap would never occur.
    QTimer::singleShot(0, button, [button] { button->click(); });
    QTimer::singleShot(0, button, [button] { button->click(); });
    QTRY_COMPARE(fx.printedJobs().size(), 1);
    // Leaves a little time after the receipt for a late second payment to show itself before the
    // counts are taken.
    QTest::qWait(100);
    QCOMPARE(shownTexts(), (QByteArrayList{Question, Done}));
    QCOMPARE(payments(mark).size(), 1);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestTransferUang)
#include "tst_transferUang.moc"
