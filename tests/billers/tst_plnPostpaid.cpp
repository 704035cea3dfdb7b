// The electricity postpaid list screen against loket-sim: three customers inquired and paid in
// one run with their receipts and sheets, the list's edits, the refusals before any request,
// inquiry answers that cannot make a row, faults on the second customer's payment ending in the
// run's summary with nobody paid twice, a missing sheet, a refusing printer, input while the run
// runs, and a client killed in the middle of a run (the child process is this test program
// again, started with the run's state in its environment).

#include "billers/u_plnPostpaidVX.h"
#include "billers/u_plnPostpaidVXDetail.h"

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uSharedState.h"
#include "host/classIsoZUV.h"
#include "host/u_DM.h"
#include "shell/formHost.h"
#include "shell/menuBar.h"
#include "shell/u_MenuUtama.h"
#include "platform/uProgramClock.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentOutcome.h"
#include "transaction/paymentRunSummary.h"
#include "vkunit/vkRupiahEdit.h"

#include "postpaidFixture.h"
#include "runSummaryCatcher.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

using namespace postpaid;

namespace
{

// Name of the environment variable that turns this program into the child of the crash test.
// main() looks at it before it makes the test object, and any content in it is parsed as the JSON
// state of the parent's run.
constexpr char ChildVariable[] = "LOKET_POSTPAID_CHILD";
// Compared as a whole with the box's text, so the blank before the question mark counts.
const QByteArray Confirmation = "Yakin Akan melakukan pembayaran ?";
// The box that ends a run without faults. The tests also check that it is absent when a run ends
// in the summary, so the line breaks around the text must match the box exactly.
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";

QByteArray cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text().toLatin1() : QByteArray("<none>");
}

// Reads field n out of a row's packed inquiry answer. The message is unpacked anew on each call,
// so the row itself is left as it was.
QByteArray templateField(const QByteArray &body, int n)
{
    TIsoZUV m;
    m.Unpack(body);
    return m.GetBit(n);
}

// The lines of a customer's run in the log: the payment, its answer and its sheets.
QByteArrayList paymentLines(const QByteArray &id, qint64 amount, int sheets)
{
    // The count of sheets includes the one that comes with the payment itself, so the loop starts
    // at 1: with 3 sheets it adds two lines each for L.1 and L.2, six lines in all, and with 1
    // sheet just the first two lines remain.
    QByteArrayList lines{"payment id." + id + " pc.100301 4." + QByteArray::number(amount),
                         "payment Resp id." + id + " pc.100301 0.0210 3.180000 39.00"};
    for (int l = 1; l < sheets; ++l) {
        lines << "Payment L pc.100301 id." + id + " 3.170000 L." + QByteArray::number(l)
              << "Payment L pc.100301 id." + id + " 39.00";
    }
    return lines;
}

} // namespace

// Each test runs between init() and cleanup() on the one shared fixture, with a form it opens
// itself. The usual shape is to take a mark, act on the screen, then count what the simulator
// received since that mark. Answers to message boxes are queued before the action that brings the
// boxes up, because the action does not return until they are answered.
class TestPlnPostpaid : public QObject
{
    Q_OBJECT

private:
    // Declared before the form, so the form is destroyed first if a test leaves one behind.
    Fixture fx;
    std::unique_ptr<Tf_pln_postpaidvx> form;

    // Makes a fresh form and waits until its window is on the screen, which the focus checks need.
    // Gives false when the window is not exposed in time, so callers wrap it in QVERIFY.
    bool open()
    {
        form = std::make_unique<Tf_pln_postpaidvx>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Types the number and clicks the inquiry button. Callers look at the grid and the message
    // boxes right after it, without waiting, so the inquiry has to be finished when the click
    // returns.
    void inquire(const QByteArray &number)
    {
        type(form->txtIdpel, QString::fromLatin1(number));
        QTest::mouseClick(form->btnInqPostpaid, Qt::LeftButton);
    }

    // Fills the list in the order of Customers, so grid row i belongs to Customers[i], Names[i]
    // and Totals[i]. The tests rely on that order.
    void inquireAll()
    {
        for (const QByteArray &customer : Customers)
            inquire(customer);
    }

    // The cash typed, then BAYAR with the answers of the boxes that follow.
    void payAll(qint64 cash, const QList<quint8> &answers)
    {
        // The cash is set as a value, without keystrokes. The answers must stand in the order the
        // boxes appear, the confirmation first, and their number must be exact since cleanup()
        // wants none left over.
        form->txtBayar->SetNumerik(currencyFromRupiah(cash));
        testsupport::pay(form->btnBayar, answers);
    }

    // The payment requests the simulator received since the mark, told from inquiries and sheets
    // by 180000 in field 3 and from management messages by the MTI. Without a customer it gives
    // those of all customers.
    QList<QJsonObject> payments(int since, const QByteArray &customer = {}) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &r : fx.requests(since, customer)) {
            // Management messages are sorted out by their MTI first, so field 3 decides among the
            // transactions alone.
            if (r.value("mti").toString() != "0800" && SimFixture::field(r, 3) == "180000")
                found.append(r);
        }
        return found;
    }

private slots:
    // Runs once for the whole program. If the fixture cannot be set up, its own error text becomes
    // the failure message and no test is run.
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init() { QVERIFY(fx.start()); }
    void cleanup()
    {
        // An answer still queued means that a box the test expected never appeared. Tests that
        // queue answers without counting boxes are held to the exact number here.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes before the fixture ends the test's surroundings, since the form is what
        // uses them.
        form.reset();
        fx.finish();
    }

    void opening();
    void openedFromTheMenu_data();
    void openedFromTheMenu();
    void mainRoad_data();
    void mainRoad();
    void removingRowsRenumbers();
    void refusedBeforeAnyRequest_data();
    void refusedBeforeAnyRequest();
    void emptyNumberMovesToCash();
    void inquiryAnswersThatMakeNoRow_data();
    void inquiryAnswersThatMakeNoRow();
    void declinedConfirmationDropsTheList();
    void faultOnTheSecondPayment_data();
    void faultOnTheSecondPayment();
    void unknownPaymentIsNotSentAgainThatDay();
    void sheetWithoutAnswer();
    void printerRefusesTheJob();
    void inputDuringTheRunStartsNothing();
    void crashIsReportedAndNothingIsSentAgain();
};

// Created: the echo goes, the hidden columns are hidden; shown again: no second echo.
void TestPlnPostpaid::opening()
{
    // Taken before the form exists, so the count further down covers both the echo of the first
    // showing and any echo the second showing might send.
    const int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(form->title(), QString("PEMBAYARAN REKENING LISTRIK"));
    QCOMPARE(form->findChild<QWidget *>("cntHeader"), form->headerStrip());
    for (int c = 0; c < Tf_pln_postpaidvx::ColumnCount; ++c) {
        // The three columns are checked as hidden and the others as visible, so a new column that
        // should be hidden has to be added here too.
        const bool hidden = c == Tf_pln_postpaidvx::ColTariff ||
                            c == Tf_pln_postpaidvx::ColPower ||
                            c == Tf_pln_postpaidvx::ColTemplate;
        QCOMPARE(form->sgPerorangan->isColumnHidden(c), hidden);
    }
    form->hide();
    form->show();
    QCOMPARE(fx.management("001", mark).size(), 1);
    // Tab passes over the change field but a click still reaches it. emptyNumberMovesToCash()
    // shows what happens to the focus after such a click.
    QCOMPARE(form->txtKembali->focusPolicy(), Qt::ClickFocus);
}

void TestPlnPostpaid::openedFromTheMenu_data()
{
    // Position of the item in the menu bar, counted from 0.
    QTest::addColumn<int>("item");
    // Class name of the screen, which is also the name under which the window is asked for it.
    QTest::addColumn<QByteArray>("form");
    QTest::newRow("PLN POSTPAID, the list") << 0 << QByteArray("Tf_pln_postpaidvx");
    QTest::newRow("PLN POSTPAID, in detail") << 3 << QByteArray("Tf_pln_postpaidvxDetail");
}

// Both menu items open their screen on entry 1; the screen's echo goes there.
void TestPlnPostpaid::openedFromTheMenu()
{
    QFETCH(int, item);
    QFETCH(QByteArray, form);
    // Whatever an earlier row registered is dropped first, so the menu holds the registrations
    // made on the next line and no doubles.
    clearMenuRegistrations();
    RegisterPostpaidForms();
    // Entries are counted from 1, so slot 0 is left alone. Every entry gets its own endpoint of
    // the simulator, which lets the test see from the recorded "entry" which one the screen used.
    for (int n = 1; n <= ServiceEndpointCount; ++n)
        ServiceEndpoints[std::size_t(n)] = fx.sim->endpoint(n, 5);
    auto window = std::make_unique<TF_MenuUtama>();
    window->show();
    QCoreApplication::processEvents(); // the first filling enables the menu column
    // Taken after the window is up, so the counts hold what opening the screen sends and nothing
    // from the start of the window.
    const int mark = fx.mark();
    window->bar(1)->item(item)->click();

    QWidget *screen = window->form(form);
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    // Both sides are C strings, which QCOMPARE compares by content and not by address.
    QCOMPARE(screen->metaObject()->className(), form.constData());
    // The screen must sit inside the window's panel and not float as a window of its own.
    QCOMPARE(screen->parentWidget(), window->pUtama);
    const QList<QJsonObject> echoes = fx.management("001", mark);
    QCOMPARE(echoes.size(), 1);
    QCOMPARE(echoes[0].value("entry").toInt(), 1);

    // An inquiry from the screen goes to entry 1 too.
    auto *idpel = screen->findChild<QLineEdit *>("txtIdpel");
    // Found by object name, because the two screens are different classes. Renaming the field or
    // the inquiry button in either of them breaks this test.
    QVERIFY(idpel);
    type(idpel, QString::fromLatin1(Customers[0]));
    QTest::mouseClick(screen->findChild<QPushButton *>("btnInqPostpaid"), Qt::LeftButton);
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 1);
    QCOMPARE(inquiries[0].value("entry").toInt(), 1);

    // The information label stays whole beside the header image, whoever placed it last.
    screen->hide();
    // Showing the screen again runs its placing code once more after the window's own, which is
    // the order the check below is about.
    screen->show();
    QVERIFY2(window->txtMsgInfo->x() >= window->imHead1->width() + 10,
             qPrintable(QString::number(window->txtMsgInfo->x())));
    // The window and its screens are destroyed while the registrations still stand. Clearing comes
    // last and leaves nothing behind for the next test.
    window.reset();
    clearMenuRegistrations();
}

void TestPlnPostpaid::mainRoad_data()
{
    // The grouping setting ends up in field 48 of the inquiry, and the rest of the run must be the
    // same for both values.
    QTest::addColumn<QByteArray>("grouping");
    QTest::newRow("grouping 0") << QByteArray("0");
    QTest::newRow("grouping 1") << QByteArray("1");
}

void TestPlnPostpaid::mainRoad()
{
    QFETCH(QByteArray, grouping);
    // Set before the inquiries go out, since each of them carries the value.
    ReceiptGrouping = grouping;
    QVERIFY(open());
    const int mark = fx.mark();
    inquireAll();
    QVERIFY(MessageScript::shown().isEmpty());

    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The customer number is followed by 8 blanks, then come the grouping and a fixed "0".
        // With grouping 1 the field ends in "10", with grouping 0 in "00".
        QCOMPARE(SimFixture::field(inquiries[i], 48),
                 "1003010" + Customers[i] + QByteArray(8, ' ') + grouping + "0");
    }

    const QTableWidget *grid = form->sgPerorangan;
    QCOMPARE(grid->rowCount(), 3);
    // The last three texts of each row are bill, fee and total: 97.500 + 2.500 = 100.000, 47.500 +
    // 2.500 = 50.000 and 23.000 + 2.500 = 25.500. The totals add up to the 175.500 checked below.
    const QList<QByteArrayList> rows{
        {"1", Customers[0], Names[0], Periods[0], "R1", "900", "2", "97.500", "2.500", "100.000"},
        {"2", Customers[1], Names[1], Periods[1], "R1M", "1300", "1", "47.500", "2.500", "50.000"},
        {"3", Customers[2], Names[2], Periods[2], "B2", "6600", "1", "23.000", "2.500", "25.500"}};
    for (int r = 0; r < 3; ++r) {
        // Compares the columns named in the table above and stops there, so the columns after the
        // total are not looked at.
        for (int c = 0; c < rows[r].size(); ++c)
            QCOMPARE(cell(grid, r, c), rows[r][c]);
    }
    QCOMPARE(form->txtTotal->text(), QString("175.500"));
    // Field 37 of each inquiry answer is kept now, because the run empties the list and the rows
    // with it.
    QByteArrayList references;
    for (const PaymentRow &row : form->list().rows())
        references << templateField(row.answer, 37);

    // A second mark, so that the inquiries above stay out of the counts of the run.
    const int paid = fx.mark();
    RunSummaryCatcher summary;
    payAll(200000, {MessageButton::Ya, MessageButton::OK});
    // A run in which every payment is answered and approved ends with the closing box and shows no
    // summary.
    QVERIFY(summary.titles.isEmpty());
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
    QCOMPARE(MessageScript::shown()[0].code, QByteArray("U02:C-TR"));

    // Three payments in list order, each on its own template, then two sheets of the first.
    const QList<QJsonObject> sent = payments(paid);
    QCOMPARE(sent.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The i-th payment must be among the requests of the i-th customer, which proves the order
        // of sending and not just the number of payments.
        QVERIFY(fx.requests(paid, Customers[i]).contains(sent[i]));
        // Compared as numbers, so the zeros that pad field 4 do not matter.
        QCOMPARE(SimFixture::field(sent[i], 4).toLongLong(), Totals[i]);
        QCOMPARE(SimFixture::field(sent[i], 37), references[i]);
    }
    // The simulator's own ledger shows what the host booked, independent of what the screen
    // believes.
    const QJsonArray bookings = fx.sim->control({{"cmd", "ledger"}}).value("bookings").toArray();
    QCOMPARE(bookings.size(), 3);
    // Field 48 of the answer to the first payment. The sheet requests must send back exactly this
    // and not the field from the inquiry.
    const QByteArray answer48 =
        bookings[0].toObject().value("answer").toObject().value("48").toString().toLatin1();
    const QList<QJsonObject> sheets = fx.transactions("170000", paid);
    QCOMPARE(sheets.size(), 2);
    // A sheet request carries amount 0, so it can't charge the customer, and counts in field 120
    // from 1: the printed LEMBAR 2/3 is asked for with 1 and LEMBAR 3/3 with 2.
    for (int l = 0; l < 2; ++l) {
        QCOMPARE(SimFixture::field(sheets[l], 4).toLongLong(), qint64(0));
        QCOMPARE(SimFixture::field(sheets[l], 48), answer48);
        QCOMPARE(SimFixture::field(sheets[l], 120), QByteArray::number(l + 1));
        QCOMPARE(SimFixture::field(sheets[l], 37), references[0]);
    }
    // The sheets come right after the first payment, before the second.
    const QList<QJsonObject> all = fx.requests(paid);
    // Index 0 is the first payment, so index 1 must be its first sheet. value() gives an empty
    // object when the list is too short, and the comparison then fails without a crash.
    QCOMPARE(SimFixture::field(all.value(1), 3), QByteArray("170000"));

    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    // One receipt for each of the three customers plus the two further sheets of the first.
    QCOMPARE(jobs.size(), 5);
    const QList<QByteArrayList> marks{{Customers[0], "TOTAL BAYAR"}, {Customers[0], "LEMBAR 2/3"},
                                      {Customers[0], "LEMBAR 3/3"},  {Customers[1], "TOTAL BAYAR"},
                                      {Customers[2], "TOTAL BAYAR"}};
    for (int j = 0; j < 5; ++j) {
        for (const QByteArray &m : marks[j])
            QVERIFY2(jobs[j].bytes.contains(m), qPrintable(QString("job %1: %2").arg(j).arg(m)));
        QVERIFY(jobs[j].bytes.contains("ASLI"));
    }
    // The balance after each paid customer's receipts.
    QCOMPARE(fx.management("200", paid).size(), 3);

    // The whole log is compared, not searched: two lines for each inquiry, then 6, 2 and 2 lines
    // for the payments, 16 in all. One extra or missing line fails the test.
    QByteArrayList expected;
    for (const QByteArray &id : Customers) {
        expected << "Inquiry id." + id + " pc.100301"
                 << "Inquiry id." + id + " pc.100301 Resp 0.0210 3.380000 39.00";
    }
    for (int i = 0; i < 3; ++i)
        expected << paymentLines(Customers[i], Totals[i], i == 0 ? 3 : 1);
    QCOMPARE(fx.screenLog(), expected);

    // The screen is reset.
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    QCOMPARE(form->txtBayar->GetNumerik(), Currency(0));
    // A finished run must leave nothing open in the journal, or the next opening of the screen
    // would report it as broken off.
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
}

void TestPlnPostpaid::removingRowsRenumbers()
{
    QVERIFY(open());
    // Nothing to remove: the box, nothing changes.
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnHapus, Qt::LeftButton);
    QCOMPARE(shownTexts(), QByteArrayList{"Pilih Pelanggan yang akan dihapus dari LIST"});

    inquireAll();
    QCOMPARE(form->txtTotal->text(), QString("175.500"));
    // Selects the middle row, so that both a row before it and a row after it have to survive.
    form->sgPerorangan->setCurrentCell(1, 2);
    QTest::mouseClick(form->btnHapus, Qt::LeftButton);
    QCOMPARE(form->sgPerorangan->rowCount(), 2);
    // The third customer moves up and gets number 2. The total falls from 175.500 by the removed
    // 50.000 to 125.500.
    QCOMPARE(cell(form->sgPerorangan, 1, 0), QByteArray("2"));
    QCOMPARE(cell(form->sgPerorangan, 1, 1), Customers[2]);
    QCOMPARE(form->txtTotal->text(), QString("125.500"));

    // The removed customer is paid by nobody; the others each once.
    const int mark = fx.mark();
    payAll(125500, {MessageButton::Ya, MessageButton::OK});
    // The total of two and the zero for the removed customer together leave the two payments to
    // the first and third.
    QCOMPARE(payments(mark).size(), 2);
    QCOMPARE(payments(mark, Customers[1]).size(), 0);
}

void TestPlnPostpaid::refusedBeforeAnyRequest_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("already in the list")
        << Customers[0] << "Customer ID : " + Customers[0] + " sudah terdapat pada list !!!";
    // The last digit is cut off, so the number is refused for its length and not for being in the
    // list.
    QTest::newRow("11 digits") << Customers[1].left(11)
                               << QByteArray("IDPEL YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.");
}

void TestPlnPostpaid::refusedBeforeAnyRequest()
{
    QFETCH(QByteArray, number);
    QVERIFY(open());
    // Puts the first customer in the list, so the row with the same number meets a real double.
    // The mark comes after it and keeps this inquiry out of the count.
    inquire(Customers[0]);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    inquire(number);
    // QTEST compares with the column "text" of the current data row.
    QTEST(MessageScript::last().text, "text");
    QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
    QCOMPARE(fx.requests(mark).size(), 0);
    QCOMPARE(form->sgPerorangan->rowCount(), 1);
    // The refused number is cleared and the focus stays in the field, so the cashier can type the
    // next one at once.
    QVERIFY(form->txtIdpel->text().isEmpty());
    QVERIFY(form->txtIdpel->hasFocus());
}

void TestPlnPostpaid::emptyNumberMovesToCash()
{
    QVERIFY(open());
    const int mark = fx.mark();
    form->txtIdpel->setFocus();
    // Enter in the empty field sends nothing and goes on to the cash, which is how the cashier
    // ends the list by keyboard.
    QTest::keyClick(form->txtIdpel, Qt::Key_Return);
    QVERIFY(form->txtBayar->hasFocus());
    QCOMPARE(fx.requests(mark).size(), 0);
    // The change field hands the focus back to the cash.
    QTest::mouseClick(form->txtKembali, Qt::LeftButton);
    QVERIFY(form->txtBayar->hasFocus());
    // A digit typed over the 0 replaces it.
    QTest::keyClicks(form->txtBayar, "5");
    // A 5 typed in front of the 0 would make 50, so the value 5 shows that the 0 is gone.
    QCOMPARE(form->txtBayar->GetNumerik(), currencyFromRupiah(5));
}

void TestPlnPostpaid::inquiryAnswersThatMakeNoRow_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the inquiry of the first customer
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("text");   // what the box says
    QTest::addColumn<int>("exchangeBoxes"); // the host link's own boxes first

    // A record of the right length that names nobody.
    const QByteArray nobody = "1003010" + QByteArray(22, ' ') + QByteArray(142, '0');
    QTest::newRow("refused, field 62 as it is")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", "IDPEL|TIDAK ADA"}}}}
        << QByteArray("U02:I-TR") << QByteArray("IDPEL|TIDAK ADA") << 0;
    QTest::newRow("refused without text")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", ""}}}}
        << QByteArray("U02:I-TR") << QByteArray(InquiryTroubleText) << 0;
    // No answer is the one row here with a warning code. The answers that did arrive but make no
    // row have the information code.
    QTest::newRow("no answer") << QJsonObject{{"no_answer", true}} << QByteArray("U02:W-TR")
                               << QByteArray(InquiryTroubleText) << 0;
    // Ends right after the customer number, so the customer is named but the billing data behind
    // it is missing.
    QTest::newRow("field 48 short")
        << QJsonObject{{"set_fields", QJsonObject{{"48", QString::fromLatin1("1003010" + Customers[0])}}}}
        << QByteArray("U02:I-TR") << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.") << 0;
    QTest::newRow("no customer in the record")
        << QJsonObject{{"set_fields", QJsonObject{{"48", QString::fromLatin1(nobody)}}}}
        << QByteArray("U02:I-TR")
        << QByteArray("DATA TAGIHAN DARI HOST TIDAK MENYEBUT ID PELANGGAN.") << 0;
    // Just the last character is no digit. The amount must be refused as a whole and not read up
    // to the A.
    QTest::newRow("field 4 not digits")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "00000001000A"}}}} << QByteArray("U02:I-TR")
        << QByteArray("JUMLAH TAGIHAN DARI HOST TIDAK SAH.") << 0;
    // 1.000 is less than the fee of 2.500, so the bill without the fee would come out negative.
    QTest::newRow("field 4 below the admin fee")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "000000001000"}}}} << QByteArray("U02:I-TR")
        << QByteArray("JUMLAH TAGIHAN DARI HOST TIDAK SAH.") << 0;
    QTest::newRow("field 4 zero")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "000000000000"}}}} << QByteArray("U02:I-TR")
        << QByteArray("JUMLAH TAGIHAN DARI HOST TIDAK SAH.") << 0;
}

void TestPlnPostpaid::inquiryAnswersThatMakeNoRow()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, text);
    QFETCH(int, exchangeBoxes);
    QVERIFY(open());
    fault.insert("count", 1);
    QVERIFY(fx.aim(Customers[0], "380000", fault));
    // One box for the refusal itself, after those of the host link. With exchangeBoxes 0 a single
    // OK is queued, and cleanup() notices if it was not used.
    for (int i = 0; i < exchangeBoxes + 1; ++i)
        MessageScript::queue(MessageButton::OK);
    inquire(Customers[0]);
    const ShownMessage box = MessageScript::last();
    QCOMPARE(box.code, code);
    QVERIFY2(box.text.contains(text), box.text.constData());
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    // The grid and the list behind it are checked apart, since payments are made from the list and
    // not from what the grid shows.
    QVERIFY(form->list().isEmpty());
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    // The next customer is added as usual.
    inquire(Customers[1]);
    QCOMPARE(form->sgPerorangan->rowCount(), 1);
    // The failed inquiry has used up no number, so the first customer that is really added gets 1.
    QCOMPARE(cell(form->sgPerorangan, 0, 0), QByteArray("1"));
}

void TestPlnPostpaid::declinedConfirmationDropsTheList()
{
    QVERIFY(open());
    inquireAll();
    const int mark = fx.mark();
    // Saying no is the single answer queued, so no further box may follow. The list is emptied and
    // the customers must be inquired again before they can be paid.
    payAll(200000, {MessageButton::Tidak});
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    QVERIFY(form->list().isEmpty());
    QCOMPARE(fx.requests(mark).size(), 0);
}

void TestPlnPostpaid::faultOnTheSecondPayment_data()
{
    QTest::addColumn<QJsonObject>("fault"); // aimed at the second customer's payment
    QTest::addColumn<qint64>("balance");    // the point's balance (0: the world's)
    QTest::addColumn<QByteArray>("box");    // the second row's box
    QTest::addColumn<QByteArray>("line");   // the second unit's outcome in the summary
    // Cash to return at the end of the run. An amount of unknown outcome is held and stays out of
    // it, while a refused amount goes into it.
    QTest::addColumn<qint64>("handBack");
    QTest::addColumn<qint64>("unknown");
    QTest::addColumn<int>("exchangeBoxes");

    // No answer, whatever the kind: the one unknown-outcome text, and no box of the exchange.
    const QByteArray silent = unknownOutcomeText(Customers[1]);
    const QByteArray unknownLine = "   Rp. 50.000  STATUS BELUM DIKETAHUI (TIDAK ADA JAWABAN)";
    // The cash is 200.000 for 175.500: 24.500 change.
    QTest::newRow("booked and never answered")
        << QJsonObject{{"no_answer", true}} << qint64(0) << silent << unknownLine << qint64(24500)
        << qint64(50000) << 0;
    QTest::newRow("answer cut") << QJsonObject{{"cut_bytes", 20}} << qint64(0) << silent
                                << unknownLine << qint64(24500) << qint64(50000) << 0;
    // The answer does come, but after the program has stopped waiting. The summary gives the
    // expired wait as the reason, unlike the rows where no answer came at all.
    QTest::newRow("delayed past the read timeout")
        << QJsonObject{{"delay_ms", 3500}} << qint64(0) << silent
        << QByteArray("   Rp. 50.000  STATUS BELUM DIKETAHUI (WAKTU TUNGGU JAWABAN HABIS)")
        << qint64(24500) << qint64(50000) << 0;
    // Every other fault the simulator can put on the answer: nobody paid twice, the unknown
    // amount neither kept as paid nor handed back.
    const QByteArray cutLine =
        "   Rp. 50.000  STATUS BELUM DIKETAHUI (JAWABAN TERPOTONG ATAU TIDAK TERBACA)";
    QTest::newRow("closed before it was handled")
        << QJsonObject{{"close_unhandled", true}} << qint64(0) << silent << unknownLine
        << qint64(24500) << qint64(50000) << 0;
    QTest::newRow("header short by 1")
        << QJsonObject{{"header_delta", -1}} << qint64(0) << unknownOutcomeText(Customers[1])
        << cutLine << qint64(24500) << qint64(50000) << 0;
    QTest::newRow("header short by 400")
        << QJsonObject{{"header_delta", -400}} << qint64(0) << unknownOutcomeText(Customers[1])
        << cutLine << qint64(24500) << qint64(50000) << 0;
    QTest::newRow("garbage") << QJsonObject{{"raw_hex", "0022" + QString(64, 'F')}} << qint64(0)
                             << unknownOutcomeText(Customers[1]) << cutLine << qint64(24500)
                             << qint64(50000) << 0;
    // The expected reason is a mismatch and not a cut answer, so the pieces must have been joined
    // before the answer was judged. The amount 1 then fails against the 50.000 that was sent.
    QTest::newRow("answer in pieces, approved for another amount")
        << QJsonObject{{"pieces", 7}, {"pause_ms", 30},
                       {"set_fields", QJsonObject{{"4", "000000000001"}}}}
        << qint64(0) << unknownOutcomeText(Customers[1])
        << QByteArray("   Rp. 50.000  STATUS BELUM DIKETAHUI (JAWABAN TIDAK SESUAI DENGAN "
                      "PERMINTAAN)")
        << qint64(24500) << qint64(50000) << 0;
    // Code 00 alone is not enough for an approval: field 3 must be that of a payment as well.
    QTest::newRow("field 3 of the inquiry with 00")
        << QJsonObject{{"set_fields", QJsonObject{{"3", "380000"}}}} << qint64(0)
        << unknownOutcomeText(Customers[1])
        << QByteArray("   Rp. 50.000  STATUS BELUM DIKETAHUI (JAWABAN TIDAK SESUAI DENGAN "
                      "PERMINTAAN)")
        << qint64(24500) << qint64(50000) << 0;
    // An approval that names another amount or customer is no word on this payment.
    const QByteArray mismatchLine =
        "   Rp. 50.000  STATUS BELUM DIKETAHUI (JAWABAN TIDAK SESUAI DENGAN PERMINTAAN)";
    QTest::newRow("approved for another amount")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "000000049000"}}}} << qint64(0)
        << unknownOutcomeText(Customers[1]) << mismatchLine << qint64(24500) << qint64(50000)
        << 0;
    // 7 characters of head, the other number filled up to 20 and 144 blanks give 171 characters,
    // so the record has the full length and fails on the customer alone.
    QTest::newRow("approved for another customer")
        << QJsonObject{{"set_fields",
                        QJsonObject{{"48", "1003010" + QString("539999999999").leftJustified(20) +
                                               QString(144, ' ')}}}}
        << qint64(0) << unknownOutcomeText(Customers[1]) << mismatchLine << qint64(24500)
        << qint64(50000) << 0;
    QTest::newRow("approved with the wrong MTI")
        << QJsonObject{{"set_fields", QJsonObject{{"0", "0200"}}}} << qint64(0)
        << unknownOutcomeText(Customers[1])
        << QByteArray("   Rp. 50.000  STATUS BELUM DIKETAHUI (JAWABAN TIDAK SESUAI DENGAN "
                      "PERMINTAAN)")
        << qint64(24500) << qint64(50000) << 0;
    // The first payment leaves 30.000 of 130.000: too little for the second, enough for the
    // third.
    QTest::newRow("refused 51") << QJsonObject() << qint64(130000)
                                << QByteArray("SALDO DEPOSIT TIDAK MENCUKUPI")
                                << QByteArray("   Rp. 50.000  DITOLAK (51) SALDO DEPOSIT TIDAK "
                                              "MENCUKUPI")
                                << qint64(24500 + 50000) << qint64(0) << 0;
}

void TestPlnPostpaid::faultOnTheSecondPayment()
{
    QFETCH(QJsonObject, fault);
    QFETCH(qint64, balance);
    QFETCH(QByteArray, box);
    QFETCH(QByteArray, line);
    QFETCH(qint64, handBack);
    QFETCH(qint64, unknown);
    QFETCH(int, exchangeBoxes);

    // init() has already started the simulator with the usual world. The balance must be in the
    // world before the start, so it is ended and started again.
    fx.finish();
    QVERIFY(fx.start(2, [balance](QJsonObject &world) {
        // Balance 0 stands for no change, so the world keeps its own balance.
        if (!balance)
            return;
        // Qt's JSON classes hand out copies. The changed point has to be put back into the array
        // and the array back into the world, or the balance would not change.
        QJsonArray points = world["payment_points"].toArray();
        QJsonObject first = points[0].toObject();
        first["balance"] = balance;
        points[0] = first;
        world["payment_points"] = points;
    }));
    QVERIFY(open());
    inquireAll();
    // The refused row has no fault to aim, since its refusal comes from the balance alone.
    if (!fault.isEmpty())
        QVERIFY(fx.aim(Customers[1], "180000", fault));

    const int mark = fx.mark();
    RunSummaryCatcher summary;
    // Yes to the confirmation, then OK for the second customer's box. No OK is queued for a
    // closing box, because the summary takes its place.
    QList<quint8> answers{MessageButton::Ya};
    for (int i = 0; i < exchangeBoxes + 1; ++i)
        answers << MessageButton::OK;
    payAll(200000, answers);

    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 2 + exchangeBoxes);
    QVERIFY2(shown.last().text.contains(box), shown.last().text.constData());
    QVERIFY(!shownTexts().contains(Done));
    QCOMPARE(summary.titles, QByteArrayList{RunSummaryTitle});
    const QByteArrayList lines = summary.texts.value(0).split('\n');
    QCOMPARE(lines.value(2), "1. 100301 ID " + Customers[0] + " " + Names[0]);
    QVERIFY(lines.value(3).startsWith("   Rp. 100.000  LUNAS, REF "));
    QCOMPARE(lines.value(4), "2. 100301 ID " + Customers[1] + " " + Names[1]);
    QCOMPARE(lines.value(5), line);
    // The third customer is paid although the second was not: one fault does not end the run.
    QVERIFY(lines.value(7).startsWith("   Rp. 25.500  LUNAS, REF "));
    QVERIFY(summary.texts[0].contains("KEMBALIKAN KE PELANGGAN   : " + rupiahText(handBack)));
    QVERIFY(summary.texts[0].contains("STATUS BELUM DIKETAHUI    : " + rupiahText(unknown)));

    for (const QByteArray &customer : Customers)
        QCOMPARE(payments(mark, customer).size(), 1);
    // The balance after each customer paid or of unknown outcome.
    QCOMPARE(fx.management("200", mark).size(), unknown > 0 ? 3 : 2);
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    // The journal holds the second customer with its outcome, never as paid.
    const QList<JournalUnit> day =
        PaymentJournal::dayUnits(paymentJournalRoot(), FixedNow.date(), PaymentUnitKey{"100301", Customers[1]});
    // A refused payment leaves no unit for the day, so the customer may be paid again. An unknown
    // one leaves exactly one, which is what blocks the next try.
    QCOMPARE(day.size(), unknown ? 1 : 0);
    if (unknown)
        QCOMPARE(int(day[0].result.state), int(UnitState::Unknown));
}

// A payment that got no word stays of unknown outcome for the day: inquired again and offered
// by the host, the customer is still not paid twice.
void TestPlnPostpaid::unknownPaymentIsNotSentAgainThatDay()
{
    QVERIFY(open());
    inquireAll();
    // The connection is closed before the payment is handled, so the host books nothing and will
    // offer the bill again. The cashier's side can't tell this from a lost answer.
    QVERIFY(fx.aim(Customers[1], "180000", {{"close_unhandled", true}}));
    {
        // The block ends the first catcher before the second one is made further down, so each
        // holds the summary of its own run.
        RunSummaryCatcher summary;
        payAll(200000, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(summary.titles, QByteArrayList{RunSummaryTitle});
    }
    QVERIFY(fx.sim->clearFaults());
    // Forgets the boxes of the first run, so the check for the closing box below looks at the
    // second run alone.
    MessageScript::clear();

    const int mark = fx.mark();
    inquire(Customers[1]);
    QCOMPARE(form->sgPerorangan->rowCount(), 1); // the host never booked it
    RunSummaryCatcher summary;
    // After the confirmation no box follows. The reason for not sending is told in the summary, so
    // a second queued answer would be left over.
    payAll(50000, {MessageButton::Ya});
    QCOMPARE(payments(mark).size(), 0);
    QVERIFY(!shownTexts().contains(Done));
    QCOMPARE(summary.titles, QByteArrayList{RunSummaryTitle});
    const QByteArrayList lines = summary.texts.value(0).split('\n');
    QCOMPARE(lines.value(2), "1. 100301 ID " + Customers[1] + " " + Names[1]);
    QCOMPARE(lines.value(3),
             "   Rp. 50.000  TIDAK DIKIRIM: PEMBAYARAN ID PELANGGAN " + Customers[1] +
                 " HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM DIKETAHUI (Rp. 50.000). PEMBAYARAN "
                 "TIDAK DIKIRIM: CEK PELUNASAN DAHULU SEBELUM MEMBAYAR LAGI !");
    // Nothing was sent in this run, so the whole cash of 50.000 goes back. The unknown 50.000
    // named in the line above belongs to the earlier run.
    QVERIFY(summary.texts[0].contains("KEMBALIKAN KE PELANGGAN   : " + rupiahText(50000)));
}

// A sheet without an answer: its box, the next sheet still asked for, the customer paid.
void TestPlnPostpaid::sheetWithoutAnswer()
{
    QVERIFY(open());
    inquireAll();
    // Field 120 narrows the fault to the request with 1, which is LEMBAR 2/3. The request for
    // LEMBAR 3/3 is answered as usual.
    QVERIFY(fx.aim(Customers[0], "170000",
                   {{"fields", QJsonObject{{"120", "1"}}}, {"no_answer", true}}));
    const int mark = fx.mark();
    RunSummaryCatcher summary;
    // Three answers: the confirmation, the box about the missing sheet and the closing box.
    payAll(175500, {MessageButton::Ya, MessageButton::OK, MessageButton::OK});
    QCOMPARE(shownTexts(),
             (QByteArrayList{Confirmation,
                             "PEMBAYARAN IDPEL " + Customers[0] +
                                 " BERHASIL, LEMBAR STRUK 2/3 TIDAK DITERIMA.\r\nJANGAN DIBAYAR "
                                 "ULANG, CETAK ULANG LEWAT MENU CETAK ULANG.",
                             Done}));
    QCOMPARE(fx.transactions("170000", mark).size(), 2);
    QCOMPARE(payments(mark).size(), 3);
    // Five jobs belong to a full run and the missing sheet takes one away.
    QCOMPARE(fx.printedJobs().size(), 4);
    // Without an answer the code after "39." stays empty, where an answered sheet would log 39.00.
    QVERIFY(fx.screenLog().contains("Payment L pc.100301 id." + Customers[0] + " 39."));
    // The payment itself succeeded, so a missing sheet is told in its box and does not bring up
    // the summary.
    QVERIFY(summary.titles.isEmpty());
}

// The printer refuses every job: each receipt's failure is shown, every customer is paid.
void TestPlnPostpaid::printerRefusesTheJob()
{
    // The file lies in a directory that is not there, so each job fails when it is written.
    fx.usePrinter(fx.home.filePath("missing/receipt.prn"));
    QVERIFY(open());
    inquireAll();
    const int mark = fx.mark();
    QList<quint8> answers{MessageButton::Ya};
    // One OK for each of the 5 print jobs, and after the loop one more for the closing box.
    for (int job = 0; job < 5; ++job)
        answers << MessageButton::OK;
    answers << MessageButton::OK;
    payAll(175500, answers);
    const QList<ShownMessage> shown = MessageScript::shown();
    // 1 confirmation, 5 printer warnings and 1 closing box. The warnings are therefore at index 1
    // to 5.
    QCOMPARE(shown.size(), 7);
    for (int i = 1; i < 6; ++i)
        QCOMPARE(shown[i].code, QByteArray("U02:W-TR"));
    QCOMPARE(shown.last().text, Done);
    // Receipts are printed after the payment is answered, so a failing printer neither stops the
    // later payments nor keeps the two sheets from being asked for.
    QCOMPARE(payments(mark).size(), 3);
    QCOMPARE(fx.transactions("170000", mark).size(), 2);
}

// A second click, a double click and Enters on BAYAR, "&HAPUS" and "&BATAL" while the first
// payment is on the way: one run, every customer once, no box of theirs.
void TestPlnPostpaid::inputDuringTheRunStartsNothing()
{
    QVERIFY(open());
    inquireAll();
    QVERIFY(fx.aim(Customers[0], "180000", {{"delay_ms", 600}}));
    const int mark = fx.mark();
    bool locked = false;
    // Set before the click that starts the run. It fires 200 ms into the 600 ms delay, from the
    // event loop that turns while the program waits for the answer. With the form as its context
    // it can't fire once the form is gone.
    QTimer::singleShot(200, form.get(), [&] {
        // Kept in a variable and checked after the run, because a QVERIFY in here would just leave
        // the lambda and let the test go on.
        locked = !form->btnBayar->isEnabled() && !form->btnHapus->isEnabled() &&
                 !form->buClear->isEnabled();
        QTest::mouseClick(form->btnBayar, Qt::LeftButton);
        QTest::mouseDClick(form->btnBayar, Qt::LeftButton);
        QTest::mouseClick(form->btnHapus, Qt::LeftButton);
        QTest::mouseClick(form->buClear, Qt::LeftButton);
        // Posted and not sent, so the keys wait in the event queue and are delivered whenever an
        // event loop next turns, during the run or after it.
        QCoreApplication::postEvent(form->txtBayar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                                  Qt::NoModifier, "\r"));
        QCoreApplication::postEvent(form->btnHapus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                                  Qt::NoModifier, "\r"));
        QCoreApplication::postEvent(form->btnBayar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                                  Qt::NoModifier, "\r"));
    });
    form->txtBayar->SetNumerik(currencyFromRupiah(175500));
    // Two answers for the one run that is allowed. A second run, or a box from the delete or clear
    // button, would show up in the comparison of texts below.
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    // Returns when the run is over, the timer's clicks and keys having come in between.
    QTest::mouseClick(form->btnBayar, Qt::LeftButton);
    // Gives posted keys that are still waiting the chance to do harm before the payments are
    // counted.
    QTest::qWait(100);
    QVERIFY(locked);
    QCOMPARE(shownTexts(), (QByteArrayList{Confirmation, Done}));
    QCOMPARE(payments(mark).size(), 3);
    for (const QByteArray &customer : Customers)
        QCOMPARE(payments(mark, customer).size(), 1);
    // The lock must be lifted again after the run, or the next customer could not be paid.
    QVERIFY(form->btnBayar->isEnabled());
}

namespace
{

// The child's part of the crash test: logs in as the parent's cashier, then inquires the three
// customers on the screen and pays them, until the parent kills it.
int runChild(const QJsonObject &state)
{
    // The same fixed time as in the parent, so both work on the same journal day.
    SetProgramClockForTest(FixedNow);
    TDM dm;
    if (!testsupport::loginAsParentCashier(state, dm))
        return 2;
    // No menu opens the screen here, so the host entry is chosen by hand.
    dm.SelectHost(ServiceEndpoints[ServiceEntry::ElectricityPostpaid]);

    Tf_pln_postpaidvx screen;
    screen.show();
    for (const QByteArray &customer : Customers) {
        screen.txtIdpel->setText(QString::fromLatin1(customer));
        // The button's handler is called directly. Nothing in the child depends on real mouse
        // events or on an exposed window.
        screen.btnInqPostpaidClick();
    }
    if (screen.list().size() != 3)
        return 3;
    screen.txtBayar->SetNumerik(currencyFromRupiah(200000));
    // One answer for the confirmation is enough, because the child is killed before any later box.
    MessageScript::queue(MessageButton::Ya);
    screen.btnBayarClick();
    return 0; // not reached: the parent kills the run in its second payment
}

} // namespace

void TestPlnPostpaid::crashIsReportedAndNothingIsSentAgain()
{
    // The second payment is held far beyond the moment the child is killed.
    QVERIFY(fx.aim(Customers[1], "180000", {{"delay_ms", 30000}}));
    const int mark = fx.mark();
    QProcess child;
    testsupport::startChildCashier(child, ChildVariable);
    QVERIFY(child.waitForStarted(5000));
    // The signal to go on is the second payment's arrival at the simulator. Until then the child
    // has to start, log in, inquire three times and finish the first payment, hence the long
    // limit.
    QTRY_COMPARE_WITH_TIMEOUT(payments(mark, Customers[1]).size(), 1, 20000);
    QCOMPARE(payments(mark, Customers[0]).size(), 1);
    // After this pause the child must still be there, held by the 30 seconds of delay. A child
    // that had given up or ended would make the kill below meaningless.
    QTest::qWait(200);
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL to the child's own pid
    QVERIFY(child.waitForFinished(5000));
    // QProcess reports an end by signal as CrashExit, so this rules out that the child left on its
    // own.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The restart: a new login, then the screen opens and tells what the run left.
    QVERIFY(fx.sim->clearFaults());
    SessionText.clear();
    QVERIFY2(fx.login(), qPrintable(fx.errorString()));
    const int restart = fx.mark();
    const QJsonArray bookings = fx.sim->control({{"cmd", "ledger"}}).value("bookings").toArray();
    // The second payment was booked although its answer never reached the child. The restarted
    // program can't know this and must call it unknown.
    QCOMPARE(bookings.size(), 2);
    // The first booking's reference is taken from the ledger, since the notice has to show the one
    // the host gave.
    const QByteArray reference = bookings[0].toObject().value("reference").toString().toLatin1();

    RunSummaryCatcher catcher;
    QVERIFY(open());
    // Waited for and not checked at once, because the notice may come up after the window is
    // already shown. The list comparison also makes sure that texts[0] exists.
    QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
    const QByteArray notice = catcher.texts[0];
    QVERIFY2(notice.contains("SUDAH LUNAS:\n  100301 ID " + Customers[0] + " " + Names[0] +
                             "  Rp. 100.000  REF " + reference + "\n"),
             notice.constData());
    QVERIFY(notice.contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\n  100301 ID " +
                            Customers[1] + " " + Names[1] + "  Rp. 50.000"));
    QVERIFY(notice.contains("TIDAK DIKIRIM:\n  100301 ID " + Customers[2] + " " + Names[2] +
                            "  Rp. 25.500"));
    // The cash less the paid and the held: 200.000 - 100.000 - 50.000.
    QVERIFY2(notice.contains("UANG DITERIMA             : Rp. 200.000\n"
                             "TOTAL LUNAS               : Rp. 100.000\n"
                             "STATUS BELUM DIKETAHUI    : Rp. 50.000  (DITAHAN SAMPAI STATUSNYA "
                             "DICEK)\n"
                             "TIDAK DIKIRIM             : Rp. 25.500\n"
                             "KEMBALIKAN SEKARANG       : Rp. 50.000"),
             notice.constData());
    // Showing the notice closes the broken run, so opening the screen again does not report it a
    // second time.
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());

    // The first customer again: already paid. Nothing of the run goes out again.
    MessageScript::queue(MessageButton::OK);
    inquire(Customers[0]);
    QCOMPARE(MessageScript::last().text, QByteArray("TAGIHAN SUDAH TERBAYAR"));
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    // Counted from the restart for all customers. The next line counts the third one from before
    // the child, so it was paid neither by the child nor after it.
    QCOMPARE(payments(restart).size(), 0);
    QCOMPARE(payments(mark, Customers[2]).size(), 0);
    // The single inquiry is the one made just above. Opening the screen has not inquired the old
    // list again.
    QCOMPARE(fx.transactions("380000", restart).size(), 1);
}

int main(int argc, char **argv)
{
    // Made before the choice between child and test, because the child shows widgets as well.
    QApplication app(argc, argv);
    // qgetenv gives an empty array when the variable is not set, so a normal start goes on to the
    // tests.
    const QByteArray child = qgetenv(ChildVariable);
    if (!child.isEmpty())
        return runChild(QJsonDocument::fromJson(child).object());
    TestPlnPostpaid test;
    // Tells Qt Test where this source lies, so that test data can be looked up relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plnPostpaid.moc"
