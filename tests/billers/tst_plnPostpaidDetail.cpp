// The electricity postpaid detail screen against loket-sim: the payload and the bill's memo, the
// echo on every showing, the presses that count towards the inquiry block and what the block
// leaves, a payment with its receipt (field 62 alone) and follow-up sheet, and a payment that
// got no answer.

#include "billers/u_plnPostpaidVXDetail.h"
#include "billers/u_plnPostpaidVX.h"

#include "common/uSettingsState.h"
#include "common/uStatusState.h"
#include "shell/paymentRunScreen.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentOutcome.h"
#include "vkunit/vkRupiahEdit.h"

#include "postpaidFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace postpaid;

namespace
{

const QByteArray Confirmation = "Yakin Akan melakukan pembayaran ?";
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
const QByteArray BlockText = " LOKET DIBLOKIR DIKARENAKAN INQUIRY 2X BERTURUT-TURUT TANPA ADA "
                             "PEMBAYARAN,\r\n SILAHKAN TUTUP DAN BUKA KEMBALI APLIKASI UNTUK "
                             "MEMBUKA BLOKIRNYA ";

// The first customer's bill announces two sheets.
void twoSheets(QJsonObject &world)
{
    // QJsonArray and QJsonObject values are copies, so the changed bill has to go back into the
    // array and the array back into world. Without both assignments the simulator would get the
    // bill as it was, and paid() would find no second sheet to ask for.
    QJsonArray bills = world["bills"].toArray();
    for (int i = 0; i < bills.size(); ++i) {
        QJsonObject bill = bills[i].toObject();
        if (bill["unique_numbers"].toArray().first().toString().toLatin1() == Customers[0]) {
            bill["sheets"] = 2;
            bills[i] = bill;
        }
    }
    world["bills"] = bills;
}

} // namespace

// Each test drives the real form by keys and clicks and then checks three sides: the messages
// shown, the requests the simulator received, and the log, the journal or the printed jobs. A mark
// taken before a step limits the request counts to what was sent after it.
class TestPlnPostpaidDetail : public QObject
{
    Q_OBJECT

private:
    // Declared before form, so the form is destroyed first even when a failed check cuts cleanup()
    // short.
    Fixture fx;
    std::unique_ptr<Tf_pln_postpaidvxDetail> form;

    // Waits until the window is exposed, because the tests go on to check and move the keyboard
    // focus. It returns a bool so that the caller can stop with QVERIFY.
    bool open()
    {
        form = std::make_unique<Tf_pln_postpaidvxDetail>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // The click runs the handler at once, so an answer for a message the inquiry may raise has to
    // be queued before this call.
    void inquire(const QByteArray &number)
    {
        type(form->txtIdpel, QString::fromLatin1(number));
        QTest::mouseClick(form->btnInqPostpaid, Qt::LeftButton);
    }

    QByteArrayList memo() const
    {
        return form->txtInfoDetail->toPlainText().toLatin1().split('\n');
    }

    // The answers are listed in the order the messages appear. The cash of 120.000 used for the
    // first customer is above the 100.000 due, so a request carrying the cash instead of the total
    // would be noticed.
    void pay(qint64 cash, const QList<quint8> &answers)
    {
        form->txtBayar->SetNumerik(currencyFromRupiah(cash));
        testsupport::pay(form->buBayarSmart, answers);
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    // Qt Test runs this before each test function and each data row, so the counter, the block and
    // the simulator's bills do not carry over from the row before.
    void init() { QVERIFY(fx.start(2, twoSheets)); }
    void cleanup()
    {
        // An answer still queued means that an expected message never came, so the test fails here
        // even if its own checks passed.
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void echoOnEveryShowing();
    void billShown_data();
    void billShown();
    void emptyEnterCounts_data();
    void emptyEnterCounts();
    void paid_data();
    void paid();
    void unknownIsNotPaidAgainThatDay();
    void noAnswerIsUnknown();
    void blockedShowsOnlyTheBlock();
};

void TestPlnPostpaidDetail::echoOnEveryShowing()
{
    // Taken before the form opens, so the first showing counts too: one 001 request from open()
    // and one from the show() after hide() make the two expected below.
    const int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(form->title(), QString("PEMBAYARAN REKENING LISTRIK"));
    QVERIFY(form->txtIdpel->hasFocus());
    form->hide();
    form->show();
    QCOMPARE(fx.management("001", mark).size(), 2);
}

void TestPlnPostpaidDetail::billShown_data()
{
    QTest::addColumn<QByteArray>("grouping");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QByteArray>("sheetsLine");
    // Grouping and customer change together in these rows, so the label of the sheets line is
    // checked for each pair and not for the grouping alone.
    QTest::newRow("three pieces, grouping 1") << QByteArray("1") << 0
                                              << QByteArray("JML TAG    : 2 BULAN");
    QTest::newRow("fourth piece JPA, grouping 0") << QByteArray("0") << 1
                                                  << QByteArray("TTL LBR TAG: 1 BULAN");
}

void TestPlnPostpaidDetail::billShown()
{
    QFETCH(QByteArray, grouping);
    QFETCH(int, customer);
    // Set before the inquiry because the request carries it: the value is the last but one
    // character of field 48, which ends in "10" for grouping 1 and in "00" for grouping 0.
    ReceiptGrouping = grouping;
    QVERIFY(open());
    const int mark = fx.mark();
    const QByteArray id = Customers[customer];
    inquire(id);
    QVERIFY(MessageScript::shown().isEmpty());
    const QList<QJsonObject> sent = fx.transactions("380000", mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(SimFixture::field(sent[0], 48), "1003010" + id + QByteArray(8, ' ') + grouping + "0");

    // The memo shows the bill without the admin fee while txtTotal includes it, so the fee is
    // taken off the total to get the amount expected in the memo.
    const qint64 bill = Totals[customer] - AdminFees[customer];
    QFETCH(QByteArray, sheetsLine);
    // The whole list is compared, so the two blank lines after the heading count, and a line feed
    // after the last line would add an empty entry and fail.
    QCOMPARE(memo(), (QByteArrayList{"INFORMASI TAGIHAN LISTRIK", "", "", "IDPEL      : " + id,
                                     "NAMA       : " + Names[customer], sheetsLine,
                                     "BL/TH      : " + Periods[customer],
                                     "RP TAG PLN : Rp." + GroupThousands(QByteArray::number(bill))}));
    QCOMPARE(form->txtAdminFee->GetNumerik(), currencyFromRupiah(AdminFees[customer]));
    QCOMPARE(form->txtTotal->GetNumerik(), currencyFromRupiah(Totals[customer]));
    QVERIFY(form->txtIdpel->text().isEmpty());
    QVERIFY(form->txtBayar->hasFocus());
    // value() gives an empty array when the log is too short, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(fx.screenLog().value(0), "Inquiry id." + id + " pc.100301");
    QVERIFY(fx.screenLog().value(1).startsWith("Inquiry Resp id." + id +
                                               " pc.100301 0.0210 3.380000 4."));
    QVERIFY(fx.screenLog().value(1).endsWith(" 39.00"));
    QCOMPARE(InquiryCounter, 1);
}

void TestPlnPostpaidDetail::emptyEnterCounts_data()
{
    QTest::addColumn<bool>("billOnScreen");
    QTest::newRow("a bill on screen: to the cash") << true;
    QTest::newRow("nothing on screen: the IDPEL message") << false;
}

void TestPlnPostpaidDetail::emptyEnterCounts()
{
    QFETCH(bool, billOnScreen);
    QVERIFY(open());
    if (billOnScreen)
        inquire(Customers[0]);
    // Read after the optional inquiry, so only the empty Enter is measured: the count goes from 1
    // to 2 with a bill on screen and from 0 to 1 without one.
    const int counted = InquiryCounter;
    const int mark = fx.mark();
    if (!billOnScreen)
        MessageScript::queue(MessageButton::OK);
    // A shown bill has moved the focus to the cash field, so it is set back here. Otherwise the
    // focus check after the key press would pass without the key doing anything.
    form->txtIdpel->setFocus();
    QTest::keyClick(form->txtIdpel, Qt::Key_Return);
    QCOMPARE(InquiryCounter, counted + 1);
    QCOMPARE(fx.requests(mark).size(), 0);
    if (billOnScreen) {
        QVERIFY(form->txtBayar->hasFocus());
        QVERIFY(!form->txtInfoDetail->toPlainText().isEmpty());
    } else {
        QCOMPARE(shownTexts(), QByteArrayList{IdpelWrongText});
    }
}

void TestPlnPostpaidDetail::paid_data()
{
    QTest::addColumn<bool>("sheetAnswered");
    QTest::newRow("the sheet comes") << true;
    QTest::newRow("the sheet gets no answer") << false;
}

void TestPlnPostpaidDetail::paid()
{
    QFETCH(bool, sheetAnswered);
    QVERIFY(open());
    const QByteArray id = Customers[0];
    inquire(id);
    // Aimed after the inquiry and only at this customer's 170000, so the payment itself is still
    // approved and just its follow-up sheet stays unanswered.
    if (!sheetAnswered)
        QVERIFY(fx.aim(id, "170000", {{"no_answer", true}}));
    const int mark = fx.mark();
    const qsizetype logged = fx.screenLog().size();
    // Ya answers the confirmation and the last OK the closing message. Without the sheet a warning
    // comes between them, so that row needs three answers instead of two.
    QList<quint8> answers{MessageButton::Ya};
    if (!sheetAnswered)
        answers << MessageButton::OK;
    answers << MessageButton::OK;
    pay(120000, answers);

    QByteArrayList expected{Confirmation};
    if (!sheetAnswered)
        expected << "PEMBAYARAN IDPEL " + id +
                        " BERHASIL, LEMBAR STRUK 2/2 TIDAK DITERIMA.\r\nJANGAN DIBAYAR ULANG, "
                        "CETAK ULANG LEWAT MENU CETAK ULANG.";
    expected << Done;
    QCOMPARE(shownTexts(), expected);
    // The one inquiry had raised the count to 1. A payment that went through sets it back to 0,
    // even when its second sheet did not come.
    QCOMPARE(InquiryCounter, 0);
    const QList<QJsonObject> payment = fx.transactions("180000", mark);
    QCOMPARE(payment.size(), 1);
    // Field 4 is the total due, not the 120.000 of cash typed in.
    QCOMPARE(SimFixture::field(payment[0], 4).toLongLong(), Totals[0]);
    const QList<QJsonObject> sheets = fx.transactions("170000", mark);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(SimFixture::field(sheets[0], 120), QByteArray("1"));

    // Receipts are field 62 alone: no stub.
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    // One job is the receipt of the payment and the other the follow-up sheet, so an unanswered
    // sheet leaves one.
    QCOMPARE(jobs.size(), sheetAnswered ? 2 : 1);
    for (const testsupport::PrintedJob &job : jobs) {
        QVERIFY(job.bytes.contains(id));
        QVERIFY(!job.bytes.contains("TOTAL : Rp"));
        QVERIFY(!job.bytes.contains("LEMBAR : "));
    }
    QCOMPARE(fx.management("200", mark).size(), 1);
    // Only the lines after the inquiry are compared. The last one ends in "39.00" for an answered
    // sheet and in a bare "39." for one without an answer.
    QCOMPARE(fx.screenLog().mid(logged),
             (QByteArrayList{"Payment id." + id + " pc.100301 4.100.000",
                             "Payment id." + id + " Resp pc.100301 0.0210 3.180000 39.00",
                             "Payment L pc.100301 id." + id + " 3.170000 L.1",
                             "Payment L pc.100301 id." + id + " 39." +
                                 (sheetAnswered ? "00" : "")}));
    // Memo and template are emptied in both rows: the money is paid, so a lost sheet must not
    // leave a bill that could be paid again.
    QVERIFY(form->txtInfoDetail->toPlainText().isEmpty());
    QVERIFY(form->paymentTemplate().isEmpty());
    // Journaled as a run's unit is, its receipt included.
    const QList<JournalUnit> day =
        PaymentJournal::dayUnits(paymentJournalRoot(), FixedNow.date(), PaymentUnitKey{"100301", id});
    QCOMPARE(day.size(), 1);
    QCOMPARE(int(day[0].result.state), int(UnitState::Paid));
    QCOMPARE(day[0].amount, Totals[0]);
    QVERIFY(day[0].result.receiptPrinted);
    // No unit may stay open in the journal, not even when the sheet is lost, because the payment's
    // own outcome is known.
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
}

// A payment the host never handled: unknown for the cashier, and for the rest of the day. The
// bill inquired again is shown, but not paid a second time.
void TestPlnPostpaidDetail::unknownIsNotPaidAgainThatDay()
{
    QVERIFY(open());
    const QByteArray id = Customers[0];
    inquire(id);
    QVERIFY(fx.aim(id, "180000", {{"close_unhandled", true}}));
    const int mark = fx.mark();
    pay(120000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    // With the fault gone the host would accept a second payment, so only the program's own check
    // can stop it below.
    QVERIFY(fx.sim->clearFaults());
    // Drops the messages of the first attempt, so the list compared below holds those of the
    // second one only.
    MessageScript::clear();

    inquire(id);
    QVERIFY(!form->paymentTemplate().isEmpty()); // the host offers it again
    // The confirmation still comes first and is answered with Ya. The refusal follows it, which is
    // what the OK is for.
    pay(120000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(),
             (QByteArrayList{Confirmation,
                             "PEMBAYARAN ID PELANGGAN " + id +
                                 " HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM DIKETAHUI (Rp. "
                                 "100.000).\r\nPEMBAYARAN TIDAK DIKIRIM: CEK PELUNASAN DAHULU "
                                 "SEBELUM MEMBAYAR LAGI !"}));
    // The mark dates from before the first attempt, so a count still at 1 proves that the second
    // one sent nothing.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
}

void TestPlnPostpaidDetail::noAnswerIsUnknown()
{
    QVERIFY(open());
    inquire(Customers[0]);
    QVERIFY(fx.aim(Customers[0], "180000", {{"no_answer", true}}));
    const int mark = fx.mark();
    pay(120000, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, unknownOutcomeText(Customers[0])}));
    // The sheet is asked for only after an approval, so an unknown outcome sends no 170000.
    QCOMPARE(fx.transactions("170000", mark).size(), 0);
    // The host may hold the money: the balance is asked all the same.
    QCOMPARE(fx.management("200", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    QVERIFY(form->paymentTemplate().isEmpty());
    // Nothing left to pay on.
    MessageScript::queue(MessageButton::OK);
    // The template is gone, so no confirmation comes first. The OK queued above answers the one
    // message, and the list here stays empty.
    pay(120000, {});
    QCOMPARE(MessageScript::last().text, QByteArray(NothingToPrintText));
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
}

// The second inquiry reaches the limit: its bill is shown, then only the block message, for
// both handlers, with nothing sent.
void TestPlnPostpaidDetail::blockedShowsOnlyTheBlock()
{
    InquiryLimit = 2;
    QVERIFY(open());
    inquire(Customers[1]);
    // Queued only now, as the first inquiry stays under the limit of 2 and shows no message.
    MessageScript::queue(MessageButton::OK);
    inquire(Customers[0]);
    QCOMPARE(shownTexts(), QByteArrayList{BlockText});
    QVERIFY(!InquiryAllowed);
    // The bill is still shown because the inquiry that reaches the limit is sent and answered
    // before the block takes hold.
    QVERIFY(!form->txtInfoDetail->toPlainText().isEmpty());

    const int mark = fx.mark();
    MessageScript::clear();
    MessageScript::queue(MessageButton::OK);
    MessageScript::queue(MessageButton::OK);
    inquire(Customers[2]);
    // The inquiry and the payment each raise the block message once, which uses up the two answers
    // queued above.
    pay(200000, {});
    QCOMPARE(shownTexts(), (QByteArrayList{BlockText, BlockText}));
    QCOMPARE(fx.requests(mark).size(), 0);
}

QTEST_MAIN(TestPlnPostpaidDetail)
#include "tst_plnPostpaidDetail.moc"
