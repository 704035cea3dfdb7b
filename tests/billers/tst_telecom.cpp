// The telecom postpaid screen against loket-sim: customers of two products inquired into one
// list and paid in one run from the cash field, each inquiry and payment on its own product's
// entry; the keys from the number field to "Cetak Rekening ?"; refusals before any request;
// the product masks; and faults on the second row's payment ending in the run's summary with
// nobody paid twice.

#include "billers/u_telkomunikasi.h"

#include "common/uStatusState.h"
#include "host/classIsoZUV.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentOutcome.h"
#include "transaction/paymentRunSummary.h"
#include "vkunit/vkRupiahEdit.h"

#include "cashierFixture.h"
#include "listScreenDriving.h"
#include "runSummaryCatcher.h"
#include "simFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using listscreen::cell;
using listscreen::key;
using testsupport::FixedNow;
using testsupport::shownTexts;
using testsupport::type;

namespace
{

// Code of the product the screen starts on when the mask offers it. Its requests are expected on
// entry ServiceEntry::Telecom, while those of HALO below go to entry 16; the tests tell the two
// hosts apart by that number.
constexpr char Telkom[] = "520011";
constexpr char Halo[] = "520021";

// Two TELKOM customers and one HALO customer of the tests' own.
const QByteArrayList Customers{"0221000001", "0221000002", "0811000003"};
// Customers, Products, Names, Totals and Sheets are parallel lists: index i means the same
// customer in all five, and inquire(i), threeBills and the expected texts rely on it. A customer
// added to one list has to be added to the others at the same place.
const QByteArrayList Products{Telkom, Telkom, Halo};
const QByteArrayList Names{"ANDI WIJAYA", "BUDI HARTONO", "CITRA DEWI"};
// Totals include the admin fee of 2500, so the first bill is 97500 plus 2500. The three add up to
// 175500, the figure behind the change amounts in the faulty runs.
const QList<qint64> Totals{100000, 50000, 25500};
const QByteArrayList Sheets{"1", "2", "3"};
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";

// Adds the three bills behind those the simulated world already has. It runs while the simulator
// is being started, so the customers exist before the first inquiry.
void threeBills(QJsonObject &world)
{
    // toArray() gives a copy, so the bills appended below reach the world through the insert after
    // the loop.
    QJsonArray bills = world.value("bills").toArray();
    for (int i = 0; i < 3; ++i) {
        bills.append(QJsonObject{{"product", QString::fromLatin1(Products[i])},
                                 {"unique_numbers", QJsonArray{QString::fromLatin1(Customers[i])}},
                                 {"name", QString::fromLatin1(Names[i])},
                                 {"amount", Totals[i] - 2500},
                                 {"admin_fee", 2500},
                                 {"reference1", QString::fromLatin1(Sheets[i])}});
    }
    world.insert("bills", bills);
}

// Unpacks a raw message kept by the screen and returns field n. It lets a test read the inquiry
// answer stored with a row and compare it with what was later sent.
QByteArray templateField(const QByteArray &body, int n)
{
    TIsoZUV m;
    m.Unpack(body);
    return m.GetBit(n);
}

} // namespace

class TestTelecom : public QObject
{
    Q_OBJECT

private:
    // Declared before the form, so that on destruction the form goes first, while the fixture it
    // talks to still exists.
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_Telkomunikasi> form;

    // Starts the simulator with the three bills and sets the product mask back to six offered
    // products. The mask is a global that masks() changes, so without the reset one test's mask
    // would carry over to the next. The form is not created here, which leaves a test free to
    // change the mask or the world before open().
    bool start(int timeoutSeconds = 5)
    {
        const bool started = fx.start({.change = threeBills,
                                       .entry = ServiceEntry::Telecom,
                                       .timeoutSeconds = timeoutSeconds});
        // The caller sees a bool alone, so the reason for a failed start is put in the test log
        // here.
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        TelecomMask = "111111";
        return started;
    }

    bool open() { return listscreen::open(form); }

    // Selects a product in the combo box by its code. QFAIL marks the test as failed but returns
    // from this helper, not from the test that called it.
    void choose(const QByteArray &code)
    {
        if (!listscreen::choose(form->cbxProduk, code))
            QFAIL("no such product");
    }

    // Runs one inquiry the way a cashier would: product, number, PROSES. Where a message box is
    // expected, its answer has to be queued with MessageScript before this call, because the box
    // comes up inside the click.
    void inquire(int i)
    {
        choose(Products[i]);
        type(form->txtIdpel, QString::fromLatin1(Customers[i]));
        QTest::mouseClick(form->btnProses, Qt::LeftButton);
    }

    void payAll(qint64 cash, bool confirm = true) { listscreen::payAll(form.get(), cash, confirm); }

    // Payments sent after the given mark, picked out by processing code 180000. With no customer
    // given, those of the whole list are returned, which is how the tests count a complete run.
    QList<QJsonObject> payments(int since, const QByteArray &customer = {}) const
    {
        return listscreen::sent(fx, since, "180000", customer);
    }

    QByteArrayList screenLog() const { return listscreen::screenLog(fx); }

private slots:
    void initTestCase()
    {
        QVERIFY2(listscreen::setUpProgram(fx, this), qPrintable(fx.errorString()));
    }
    // Runs before each test and each data row, so every case gets a freshly started simulator in
    // which the bills are still unpaid. Left-over answers to questions are dropped as well.
    void init()
    {
        QVERIFY(start());
        DialogScript::clear();
    }
    void cleanup() { listscreen::endCase(fx, form); }
    void cleanupTestCase() { listscreen::tearDownProgram(); }

    void opening();
    void enterSequence_data();
    void enterSequence();
    void pasteKeepsDigits();
    void mainRoad();
    void mixedProducts();
    void masks_data();
    void masks();
    void refusedBeforeAnyRequest_data();
    void refusedBeforeAnyRequest();
    void inquiryAnswersThatMakeNoRow_data();
    void inquiryAnswersThatMakeNoRow();
    void faultOnTheSecondPayment_data();
    void faultOnTheSecondPayment();
    void secondEnterDuringTheRunStartsNothing();
};

// Created on the first product, its host and picture; the echo on every showing, none at
// creation.
void TestTelecom::opening()
{
    // Points the program at another service's host first. The echo checks further down then show
    // that the form selected the telecom host itself and did not merely inherit it.
    fx.dm->SelectHost(fx.sim->endpoint(ServiceEntry::ElectricityPostpaid, 5));
    // Marked before the form is constructed, so the check after construction covers requests sent
    // by the constructor.
    const int mark = fx.mark();
    form = std::make_unique<Tf_Telkomunikasi>();
    QCOMPARE(fx.requests(mark).size(), 0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->title(), QString(TelecomTitle));
    QCOMPARE(form->findChild<QWidget *>("cntHeader"), form->headerStrip());
    QCOMPARE(form->cbxProduk->count(), 6);
    // The item's text carries the product code behind 150 spaces, so the exact spacing is part of
    // what is checked along with the code itself.
    QCOMPARE(form->cbxProduk->currentText(),
             "TELKOM PSTN /  SPEEDY / FLEXY" + QString(150, ' ') + "520011");
    QCOMPARE(form->product(), QByteArray(Telkom));
    QVERIFY(form->imgTelkom->isVisible());
    QVERIFY(!form->imgHalo->isVisible());
    // The grid holds one hidden column, ColTemplate; the comparison fails both when it becomes
    // visible and when another column gets hidden.
    for (int c = 0; c < Tf_Telkomunikasi::ColumnCount; ++c)
        QCOMPARE(form->sgPerorangan->isColumnHidden(c), c == Tf_Telkomunikasi::ColTemplate);
    QVERIFY(form->txtIdpel->hasFocus());
    // A second showing of the same form. Together with the first it must give exactly two echoes
    // since the mark, which also rules out one sent at creation.
    form->hide();
    form->show();
    const QList<QJsonObject> echoes = fx.management("001", mark);
    QCOMPARE(echoes.size(), 2);
    for (const QJsonObject &echo : echoes)
        QCOMPARE(echo.value("entry").toInt(), ServiceEntry::Telecom);

    // HALO: its own picture and host.
    choose(Halo);
    QVERIFY(form->imgHalo->isVisible());
    QVERIFY(!form->imgTelkom->isVisible());
    form->hide();
    form->show();
    // The third echo since the mark, after the two on TELKOM. value(2) gives an empty object if it
    // was not sent, so the comparison fails with entry 0 instead of reading past the end.
    QCOMPARE(fx.management("001", mark).value(2).value("entry").toInt(), 16);
}

// Each row is a small script of steps plus the state expected after it. A new kind of step needs a
// branch in enterSequence(), since a step matching no branch is passed over silently.
void TestTelecom::enterSequence_data()
{
    // Steps: "number TEXT" types into the number field, "enter NAME" presses Enter in
    // txtIdpel / btnProses / txtBayar, "cash N" sets the cash, "type D" types a digit into the
    // cash, "ok" / "cancel" answer the next "Cetak Rekening ?", "row" inquires the first
    // customer into the list.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("focus");        // where the focus ends
    QTest::addColumn<QByteArrayList>("boxes"); // message boxes shown
    QTest::addColumn<int>("inquiries");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<int>("paid");
    QTest::addColumn<int>("rows"); // left in the list
    // In whole rupiah; converted with currencyFromRupiah before it is compared with the change
    // field.
    QTest::addColumn<qint64>("change");

    QTest::newRow("Enter in the number field goes to PROSES")
        << QStringList{"number 0221000001", "enter txtIdpel"} << "btnProses" << QByteArrayList{}
        << 0 << 0 << 0 << 0 << qint64(0);
    QTest::newRow("Enter on PROSES with a number inquires")
        << QStringList{"number 0221000001", "enter txtIdpel", "enter btnProses"} << "txtIdpel"
        << QByteArrayList{} << 1 << 0 << 0 << 1 << qint64(0);
    QTest::newRow("Enter on PROSES without a number goes to the cash")
        << QStringList{"enter txtIdpel", "enter btnProses"} << "txtBayar" << QByteArrayList{} << 0
        << 0 << 0 << 0 << qint64(0);
    // With an empty list the total is 0 and the first Enter already ends in the refusal, so no
    // question follows and the focus stays in the cash field.
    QTest::newRow("first Enter with a total of 0")
        << QStringList{"enter txtBayar"} << "txtBayar"
        << QByteArrayList{"Jumlah tagihan NOL, tidak dapat dicetak!"} << 0 << 0 << 0 << 0
        << qint64(0);
    // 99999 is one rupiah short of 100000. Both Enters are refused with box 13, so a refused first
    // Enter does not count as the first of the pair that leads to the question.
    QTest::newRow("short cash") << QStringList{"row", "cash 99999", "enter txtBayar",
                                               "enter txtBayar"}
                                << "txtBayar" << QByteArrayList{"13", "13"} << 1 << 0 << 0 << 1
                                << qint64(0);
    // The lower bound of sufficient cash: 100000 against 100000. The first Enter shows change 0,
    // the second asks, and after the payment the list is empty and the focus is back in the number
    // field.
    QTest::newRow("cash equal to the total: change 0, then the question")
        << QStringList{"row", "cash 100000", "enter txtBayar", "enter txtBayar", "ok"} << "txtIdpel"
        << QByteArrayList{Done} << 1 << 1 << 1 << 0 << qint64(0);
    // The typed 0 turns 100000 into 1000000, so the next Enter shows 1000000 - 100000 = 900000. No
    // question is asked, because the cash changed after the previous Enter.
    QTest::newRow("a key between the two Enters shows the change again")
        << QStringList{"row", "cash 100000", "enter txtBayar", "type 0", "enter txtBayar"}
        << "txtBayar" << QByteArrayList{} << 1 << 0 << 0 << 1 << qint64(900000);
    // 120000 against 100000 gives 20000 change. After Cancel the row, the change and the focus in
    // the cash field stay, and no payment has been sent.
    QTest::newRow("Cancel on Cetak Rekening keeps the list")
        << QStringList{"row", "cash 120000", "enter txtBayar", "enter txtBayar", "cancel"}
        << "txtBayar" << QByteArrayList{} << 1 << 1 << 0 << 1 << qint64(20000);
}

void TestTelecom::enterSequence()
{
    // The columns inquiries, confirmations and rows are not fetched here because QTEST reads them
    // by name at the end.
    QFETCH(QStringList, steps);
    QFETCH(QString, focus);
    QFETCH(QByteArrayList, boxes);
    QFETCH(int, paid);
    QFETCH(qint64, change);
    QVERIFY(open());
    const int mark = fx.mark();
    // One OK per expected box, queued up front, since the boxes are answered from inside the key
    // presses and clicks of the loop.
    for (int b = 0; b < boxes.size(); ++b)
        MessageScript::queue(MessageButton::OK);
    for (int s = 0; s < steps.size(); ++s) {
        const QString step = steps[s];
        // Everything after the first space, so an argument may itself contain spaces.
        const QString arg = step.section(' ', 1);
        // The answer of a question is queued before the Enter that asks it.
        if (s + 1 < steps.size() && (steps[s + 1] == "ok" || steps[s + 1] == "cancel"))
            DialogScript::queue(steps[s + 1] == "ok" ? QMessageBox::Ok : QMessageBox::Cancel);
        if (step.startsWith("number ")) {
            type(form->txtIdpel, arg);
        } else if (step == "row") {
            inquire(0);
        } else if (step.startsWith("cash ")) {
            // Sets the value directly, without key events. The "type" step below uses real keys on
            // top of it, which is what tells the screen that the cash was edited.
            form->txtBayar->SetNumerik(currencyFromRupiah(arg.toLongLong()));
        } else if (step.startsWith("type ")) {
            QTest::keyClicks(form->txtBayar, arg);
        } else if (step.startsWith("enter ")) {
            // Widgets are found by object name, so the names in the data table must match those in
            // the form; a wrong one stops the row here.
            auto *widget = form->findChild<QWidget *>(arg);
            QVERIFY(widget);
            key(widget, Qt::Key_Return);
        }
    }
    // Box 13 is recorded by its number and the others by their text, which keeps the data rows
    // free of the full wording of box 13.
    QByteArrayList shown;
    for (const ShownMessage &m : MessageScript::shown())
        shown << (m.number == 13 ? QByteArray("13") : m.text);
    QCOMPARE(shown, boxes);
    MessageScript::clear();
    // The window's own focus: the busy window offscreen does not give activation back.
    QWidget *focused = form->focusWidget();
    QCOMPARE(focused ? focused->objectName() : QString("<none>"), focus);
    QTEST(int(fx.transactions("380000", mark).size()), "inquiries");
    QTEST(int(DialogScript::shown().size()), "confirmations");
    QCOMPARE(int(payments(mark).size()), paid);
    QTEST(form->sgPerorangan->rowCount(), "rows");
    QCOMPARE(form->txtKembali->GetNumerik(), currencyFromRupiah(change));
}

// A pasted number keeps its digits.
void TestTelecom::pasteKeepsDigits()
{
    // Of "0221-000 001x" the dash, the space and the x are dropped and the ten digits stay in
    // their order. The real clipboard and paste() are used, since pasting does not go through the
    // key events that typing does.
    QVERIFY(open());
    QApplication::clipboard()->setText("0221-000 001x");
    form->txtIdpel->setFocus();
    form->txtIdpel->paste();
    QCOMPARE(form->txtIdpel->text(), QString("0221000001"));
}

// Two TELKOM rows paid in list order, each on its own template and amount, printed (field 62
// alone) with the balance after it; one end message; the exact log lines; the run's position in
// the busy window.
void TestTelecom::mainRoad()
{
    QVERIFY(open());
    const int mark = fx.mark();
    inquire(0);
    inquire(1);
    QVERIFY(MessageScript::shown().isEmpty());
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Request layout of field 48: the six-digit product code, one character 0, the number
        // padded with spaces to 20 and two zeros, 29 characters together.
        QCOMPARE(SimFixture::field(inquiries[i], 48),
                 "5200110" + Customers[i].leftJustified(20, ' ') + "00");
        QCOMPARE(inquiries[i].value("entry").toInt(), ServiceEntry::Telecom);
    }
    const QTableWidget *grid = form->sgPerorangan;
    QCOMPARE(grid->rowCount(), 2);
    // Expected cells by column, from left to right. The amount is shown without the fee, so 97.500
    // + 2.500 = 100.000; the eighth cell is still empty before the payment.
    const QList<QByteArrayList> rows{
        {"1", Customers[0], Names[0], "1", "97.500", "2.500", "100.000", ""},
        {"2", Customers[1], Names[1], "2", "47.500", "2.500", "50.000", ""}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            QCOMPARE(cell(grid, r, c), rows[r][c]);
    }
    QCOMPARE(grid->item(0, Tf_Telkomunikasi::ColTotal)->textAlignment(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(form->txtTotal->text(), QString("150.000"));
    // Field 37 of both inquiry answers, copied now because the run empties the list. Compared
    // afterwards with field 37 of the payments, it shows that each payment was built from its own
    // row's answer and not from the latest one.
    QByteArrayList references;
    for (const PaymentRow &row : form->list().rows())
        references << templateField(row.answer, 37);

    // Holds back the answer to the second payment for 400 ms. The timer below fires at 250 ms,
    // while that payment is still waiting, so the caption is read on row 2. Changing one of the
    // two times means checking the other.
    QVERIFY(fx.sim->addFault(
        {{"code", "180000"}, {"customer", QString::fromLatin1(Customers[1])}, {"delay_ms", 400}}));
    QString caption;
    QTimer::singleShot(250, form.get(), [&] { caption = F_ProsesThread->caption(); });
    // A new mark, so that the order checked below starts with the run and leaves out the two
    // inquiries.
    const int paid = fx.mark();
    MessageScript::queue(MessageButton::OK);
    RunSummaryCatcher summary;
    payAll(200000);
    QCOMPARE(caption, QString("Proses 2 dari 2 : " + Customers[1]));
    // A run in which every row is paid ends with the one end message and shows no summary.
    QVERIFY(summary.titles.isEmpty());
    QCOMPARE(shownTexts(), QByteArrayList{Done});
    QCOMPARE(DialogScript::shown().value(0).text, QString("Cetak Rekening ?"));

    // Payment, balance, payment, balance: each refresh right after its row.
    const QList<QJsonObject> after = fx.requests(paid);
    QByteArrayList order;
    // Reduces each request to one line so that order and content are compared at once:
    // administrative messages to their field 70, the others to processing code, customer, entry
    // and amount. mid(7, 10) skips the product code and the character after it; the number
    // conversion strips leading zeros, so 000000100000 reads 100000.
    for (const QJsonObject &r : after) {
        order << (r.value("mti").toString() == "0800"
                      ? "admin " + SimFixture::field(r, 70)
                      : SimFixture::field(r, 3) + " " + SimFixture::field(r, 48).mid(7, 10) + " " +
                            QByteArray::number(r.value("entry").toInt()) + " " +
                            QByteArray::number(SimFixture::field(r, 4).toLongLong()));
    }
    QCOMPARE(order, (QByteArrayList{"180000 " + Customers[0] + " 4 100000", "admin 200",
                                    "180000 " + Customers[1] + " 4 50000", "admin 200"}));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(SimFixture::field(payments(paid)[i], 37), references[i]);

    // One print job per paid row, in the order of the list.
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 2);
    for (int j = 0; j < 2; ++j) {
        QVERIFY(jobs[j].bytes.contains(Customers[j]));
        QVERIFY(jobs[j].bytes.contains("ASLI"));
        // Field 62 alone: the host's stub in field 63 is not printed.
        QVERIFY(!jobs[j].bytes.contains("IDPEL : " + Customers[j]));
    }

    // The log pairs a request line with its answer line. Answer lines give field number and value,
    // such as 3.380000 and 39.00, with 0 standing for the message type; the payment's request line
    // gives the amount as 4.100000.
    QByteArrayList expected;
    for (int i = 0; i < 2; ++i) {
        expected << "Inquiry id." + Customers[i] + " pc.520011"
                 << "Inquiry Resp id." + Customers[i] + " pc.520011 0.0210 3.380000 39.00";
    }
    for (int i = 0; i < 2; ++i) {
        expected << "Payment id." + Customers[i] + " 4." + QByteArray::number(Totals[i])
                 << "Payment id." + Customers[i] + " pc.520011 0.0210 3.180000 39.00";
    }
    QCOMPARE(screenLog(), expected);

    // The screen is reset.
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(form->list().isEmpty());
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    QCOMPARE(form->txtBayar->GetNumerik(), Currency(0));
    // After a fully answered run no journal entry may be left open.
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
}

// A product change between two inquiries keeps the list; each row is inquired and paid on its
// own product's entry, and the first inquiry after the run goes to the product chosen, not to
// the host the run used last.
void TestTelecom::mixedProducts()
{
    // HALO is inquired first and TELKOM second, so the row order differs from the order of the
    // products. A run that used the chosen product's host for all rows would send the HALO payment
    // to the wrong entry.
    QVERIFY(open());
    const int mark = fx.mark();
    inquire(2); // HALO
    inquire(0); // TELKOM
    QCOMPARE(form->sgPerorangan->rowCount(), 2);
    MessageScript::queue(MessageButton::OK);
    // Exactly 25500 + 100000, so there is no change.
    payAll(125500);
    QCOMPARE(shownTexts(), QByteArrayList{Done});
    // Two requests per customer are expected, the inquiry and the payment, both on the entry of
    // that customer's product.
    for (int i : {0, 2}) {
        const QList<QJsonObject> sent = fx.requests(mark, Customers[i]);
        QCOMPARE(sent.size(), 2);
        const int entry = Products[i] == Halo ? 16 : ServiceEntry::Telecom;
        for (const QJsonObject &r : sent)
            QCOMPARE(r.value("entry").toInt(), entry);
    }
    // The run ended on TELKOM; the product chosen is still TELKOM. HALO again: its host.
    const int next = fx.mark();
    choose(Halo);
    // The bill was paid in the run above, so this inquiry is refused with a box that needs an
    // answer. The refusal does no harm to the check: the request still has to arrive on entry 16.
    MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, QString::fromLatin1(Customers[2]));
    QTest::mouseClick(form->btnProses, Qt::LeftButton);
    const QList<QJsonObject> again = fx.transactions("380000", next);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again[0].value("entry").toInt(), 16);
    QCOMPARE(MessageScript::last().text, QByteArray("TAGIHAN SUDAH TERBAYAR"));
}

void TestTelecom::masks_data()
{
    // One character per product in the order of the combo box, where 1 offers it. 011111 drops the
    // first, so HALO moves up; 001000 leaves the third alone.
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<QByteArray>("first"); // the product chosen at creation
    QTest::addColumn<int>("entry");        // where its inquiry goes
    QTest::addColumn<QString>("picture");
    QTest::newRow("TELKOM hidden") << QByteArray("011111") << QByteArray(Halo) << 16 << "imgHalo";
    QTest::newRow("MATRIX first") << QByteArray("001000") << QByteArray("102111") << 20
                                  << "imgMatrix";
    // With no product offered, the code is empty and the empty picture name means that none of the
    // pictures may be visible.
    QTest::newRow("none") << QByteArray("000000") << QByteArray() << 0 << QString();
}

// The first product offered is chosen with its host and picture; with none, PROSES sends
// nothing.
void TestTelecom::masks()
{
    QFETCH(QByteArray, mask);
    QFETCH(QByteArray, first);
    QFETCH(int, entry);
    QFETCH(QString, picture);
    // Has to be set before open(), because the form picks its first product when it is created.
    TelecomMask = mask;
    QVERIFY(open());
    QCOMPARE(form->product(), first);
    // Goes through every label whose name starts with img and requires the expected one to be
    // visible and the rest hidden, so a picture left over from another product is caught too.
    for (auto *label : form->findChildren<QLabel *>(QRegularExpression("^img")))
        QCOMPARE(label->isVisible(), label->objectName() == picture);
    const int mark = fx.mark();
    // Queued for the rows that end in a box. The number typed next belongs to a HALO customer, so
    // the MATRIX row asks for a bill that threeBills did not add there; what matters is where the
    // request goes, not its answer.
    MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, QString::fromLatin1(Customers[2]));
    QTest::mouseClick(form->btnProses, Qt::LeftButton);
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    if (first.isEmpty()) {
        QCOMPARE(MessageScript::last().text, QByteArray(NoProductText));
        QCOMPARE(fx.requests(mark).size(), 0);
        return;
    }
    QCOMPARE(inquiries.size(), 1);
    QCOMPARE(inquiries[0].value("entry").toInt(), entry);
    QVERIFY(SimFixture::field(inquiries[0], 48).startsWith(first));
    // Drops what this row left in the script, including an OK that was not used because the
    // inquiry succeeded.
    MessageScript::clear();
}

void TestTelecom::refusedBeforeAnyRequest_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("left"); // what stays in the number field
    // A number that is too short stays in the field so that it can be completed, whereas a
    // duplicate is cleared from it.
    QTest::newRow("5 digits") << QByteArray("02210")
                              << QByteArray("Customer ID yang anda masukan terlalu pendek.")
                              << QByteArray("02210");
    QTest::newRow("already in the list")
        << Customers[0] << "Customer ID : " + Customers[0] + " sudah terdapat pada list !!!"
        << QByteArray();
    // The check is on the id alone, whatever the product chosen.
    QTest::newRow("already in the list under another product")
        << Customers[0] << "Customer ID : " + Customers[0] + " sudah terdapat pada list !!!"
        << QByteArray();
}

void TestTelecom::refusedBeforeAnyRequest()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, left);
    QVERIFY(open());
    // Puts one row in the list for the duplicate cases. The mark is taken after it, so the
    // expected count of 0 requests covers the refused attempt alone.
    inquire(0);
    // The data has no column for the product; the row's tag decides whether HALO is chosen.
    // Renaming that row would quietly turn it into a repeat of the one before.
    if (QByteArray(QTest::currentDataTag()).contains("another product"))
        choose(Halo);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, QString::fromLatin1(number));
    QTest::mouseClick(form->btnProses, Qt::LeftButton);
    QTEST(MessageScript::last().text, "text");
    QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
    QCOMPARE(fx.requests(mark).size(), 0);
    QCOMPARE(form->sgPerorangan->rowCount(), 1);
    QCOMPARE(form->txtIdpel->text().toLatin1(), left);
}

void TestTelecom::inquiryAnswersThatMakeNoRow_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the inquiry of the first customer
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("answerLine"); // the log has the answer's line

    // A record of 7 + 22 + 142 = 171 characters whose customer number is blank. Its length matches
    // the duplicate case below (7 + 20 + 144), so it is refused for the missing number and not for
    // being short.
    const QByteArray nobody = "5200110" + QByteArray(22, ' ') + QByteArray(142, '0');
    // The | in field 62 is a line break: the box must show "ID", a carriage return and "TIDAK
    // ADA".
    QTest::newRow("refused, field 62 with its line breaks")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", "ID|TIDAK ADA"}}}}
        << QByteArray("U02:I-TR") << QByteArray("ID\rTIDAK ADA") << true;
    QTest::newRow("refused without text")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "14"}, {"62", ""}}}}
        << QByteArray("U02:I-TR")
        << QByteArray("Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !") << true;
    // Differs from the other rows in two ways: the code has a W instead of an I, and the log has
    // no answer line because nothing came back.
    QTest::newRow("no answer") << QJsonObject{{"no_answer", true}} << QByteArray("U02:W-TR")
                               << QByteArray(TelecomInquiryTroubleText) << false;
    // Cut off after the customer number, at 17 characters.
    QTest::newRow("field 48 short")
        << QJsonObject{{"set_fields", QJsonObject{{"48", "5200110" + QString(Customers[0])}}}}
        << QByteArray("U02:I-TR") << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.") << true;
    QTest::newRow("no customer in the record")
        << QJsonObject{{"set_fields", QJsonObject{{"48", QString::fromLatin1(nobody)}}}}
        << QByteArray("U02:I-TR")
        << QByteArray("DATA TAGIHAN DARI HOST TIDAK MENYEBUT ID PELANGGAN.") << true;
    // Field 4 says 1000 while the admin fee is 2500, which would leave a negative bill amount.
    QTest::newRow("field 4 below the admin fee")
        << QJsonObject{{"set_fields", QJsonObject{{"4", "000000001000"}}}} << QByteArray("U02:I-TR")
        << QByteArray("JUMLAH TAGIHAN DARI HOST TIDAK SAH.") << true;
    // The number asked for is new, but the answer names the customer already in the list. The
    // duplicate check before the request cannot see this, so it has to be made again on the
    // answer.
    QTest::newRow("names a customer already listed")
        << QJsonObject{{"set_fields",
                        QJsonObject{{"48", "5200110" + QString(Customers[1]).leftJustified(20) +
                                               QString(144, '0')}}}}
        << QByteArray("U02:I-TR")
        << "Customer ID : " + Customers[1] + " sudah terdapat pada list !!!" << true;
}

// A refused or unusable answer leaves the list as it was; the next customer is added as usual.
void TestTelecom::inquiryAnswersThatMakeNoRow()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, text);
    QFETCH(bool, answerLine);
    QVERIFY(open());
    // One good row first, with a total of 50.000, so that a bad answer can be shown to leave both
    // row and total untouched.
    inquire(1);
    // The fault applies once, to the inquiry of the first customer. The inquiries before and after
    // it are answered normally.
    fault.insert("count", 1);
    fault.insert("code", "380000");
    fault.insert("customer", QString::fromLatin1(Customers[0]));
    QVERIFY(fx.sim->addFault(fault));
    MessageScript::queue(MessageButton::OK);
    inquire(0);
    const ShownMessage box = MessageScript::last();
    QCOMPARE(box.code, code);
    QVERIFY2(box.text.contains(text), box.text.constData());
    QCOMPARE(form->sgPerorangan->rowCount(), 1);
    // Grid and list are checked separately because the screen keeps both, and they must stay in
    // step.
    QCOMPARE(form->list().size(), 1);
    QCOMPARE(form->txtTotal->text(), QString("50.000"));
    QCOMPARE(screenLog().last().startsWith("Inquiry Resp id." + Customers[0]), answerLine);
    QVERIFY(form->txtIdpel->text().isEmpty());
    // The next good inquiry becomes row 2, so a failed one uses up no row number.
    inquire(2);
    QCOMPARE(form->sgPerorangan->rowCount(), 2);
    QCOMPARE(cell(form->sgPerorangan, 1, 0), QByteArray("2"));
}

void TestTelecom::faultOnTheSecondPayment_data()
{
    QTest::addColumn<QJsonObject>("fault"); // aimed at the second row's payment
    QTest::addColumn<qint64>("balance");    // the point's balance (0: the world's)
    QTest::addColumn<QByteArray>("box");    // the second row's box
    QTest::addColumn<QByteArray>("line");   // its outcome in the summary
    // Cash returned for this run: the 24500 change plus the amounts that were refused. An amount
    // of unknown outcome is not part of it and is reported in the column below, since the host may
    // have booked it.
    QTest::addColumn<qint64>("handBack");
    QTest::addColumn<qint64>("unknown");

    // The cash is 200.000 for 175.500: 24.500 change.
    QTest::newRow("booked and never answered")
        << QJsonObject{{"no_answer", true}} << qint64(0) << unknownOutcomeText(Customers[1])
        << QByteArray("   Rp. 50.000  STATUS BELUM DIKETAHUI (TIDAK ADA JAWABAN)") << qint64(24500)
        << qint64(50000);
    // A truncated answer is expected to end exactly like a missing one: same box, same summary
    // line, same amounts.
    QTest::newRow("answer cut") << QJsonObject{{"cut_bytes", 20}} << qint64(0)
                                << unknownOutcomeText(Customers[1])
                                << QByteArray("   Rp. 50.000  STATUS BELUM DIKETAHUI (TIDAK ADA "
                                              "JAWABAN)")
                                << qint64(24500) << qint64(50000);
    // The first payment leaves 30.000 of 130.000: too little for the second, enough for the
    // third.
    QTest::newRow("refused 51") << QJsonObject() << qint64(130000)
                                << QByteArray("SALDO DEPOSIT TIDAK MENCUKUPI")
                                << QByteArray("   Rp. 50.000  DITOLAK (51) SALDO DEPOSIT TIDAK "
                                              "MENCUKUPI")
                                << qint64(24500 + 50000) << qint64(0);
    // The host refuses with 05 but gives no reason, so the box falls back to a general text naming
    // the customer, and the summary line stops after the code. The 50000 is handed back, making
    // 74500.
    QTest::newRow("refused without a text")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}} << qint64(0)
        << "Ada kegagalan proses pelunasan, untuk Idpel: " + Customers[1] +
               "\r\r\nSilahkan coba ulangi sekali lagi !"
        << QByteArray("   Rp. 50.000  DITOLAK (05)") << qint64(24500 + 50000) << qint64(0);
}

// The run goes on past the second row; its box names the row; the summary tells the outcome
// and what to hand back; nobody is sent twice, and an unknown payment stays unknown.
void TestTelecom::faultOnTheSecondPayment()
{
    QFETCH(QJsonObject, fault);
    QFETCH(qint64, balance);
    QFETCH(QByteArray, box);
    QFETCH(QByteArray, line);
    QFETCH(qint64, handBack);
    QFETCH(qint64, unknown);

    // Ends the simulator that init() started, because the balance must be in the world before the
    // start. The timeout of 2 seconds instead of 5 keeps the rows without an answer short.
    fx.finish();
    QVERIFY(fx.start({.change =
                          [balance](QJsonObject &world) {
                              threeBills(world);
                              if (!balance)
                                  return;
                              // Each toArray() and toObject() gives a copy, so the changed balance
                              // is written back level by level: into the point, the array and then
                              // the world.
                              QJsonArray points = world["payment_points"].toArray();
                              QJsonObject first = points[0].toObject();
                              first["balance"] = balance;
                              points[0] = first;
                              world["payment_points"] = points;
                          },
                      .entry = ServiceEntry::Telecom,
                      .timeoutSeconds = 2}));
    // fx.start() is called directly here and not through start(), so the mask is set in this place
    // too.
    TelecomMask = "111111";
    QVERIFY(open());
    for (int i = 0; i < 3; ++i)
        inquire(i);
    // The row "refused 51" has an empty fault, as the low balance alone causes the refusal.
    if (!fault.isEmpty()) {
        fault.insert("code", "180000");
        fault.insert("customer", QString::fromLatin1(Customers[1]));
        QVERIFY(fx.sim->addFault(fault));
    }
    const int mark = fx.mark();
    RunSummaryCatcher summary;
    // One answer is enough: the second row's box is the only one, and a run with a fault ends in
    // the summary instead of the end message.
    MessageScript::queue(MessageButton::OK);
    payAll(200000);

    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(box), shown[0].text.constData());
    QVERIFY(!shown[0].text.contains("|"));
    // With an unknown outcome the box must not ask the cashier to repeat the payment, because a
    // booked one would then be paid a second time.
    if (unknown)
        QVERIFY(!shown[0].text.contains("ulangi"));
    QCOMPARE(summary.titles, QByteArrayList{RunSummaryTitle});
    const QByteArrayList lines = summary.texts.value(0).split('\n');
    QCOMPARE(lines.value(2), "1. 520011 ID " + Customers[0] + " " + Names[0]);
    QVERIFY(lines.value(3).startsWith("   Rp. 100.000  LUNAS, REF "));
    QCOMPARE(lines.value(4), "2. 520011 ID " + Customers[1] + " " + Names[1]);
    QVERIFY2(lines.value(5).startsWith(line), lines.value(5).constData());
    QVERIFY(lines.value(7).startsWith("   Rp. 25.500  LUNAS, REF "));
    QVERIFY(summary.texts[0].contains("KEMBALIKAN KE PELANGGAN   : " + rupiahText(handBack)));
    QVERIFY(summary.texts[0].contains("STATUS BELUM DIKETAHUI    : " + rupiahText(unknown)));

    for (const QByteArray &customer : Customers)
        QCOMPARE(payments(mark, customer).size(), 1);
    // The balance after each row paid or of unknown outcome.
    QCOMPARE(fx.management("200", mark).size(), unknown > 0 ? 3 : 2);
    // The list is emptied even when a row failed, so a refused customer has to be inquired again
    // before another attempt.
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    // Looks up the second payment in the day's journal by product and customer. A refused one
    // leaves no unit there; one of unknown outcome leaves exactly one, in state Unknown.
    const QList<JournalUnit> day = PaymentJournal::dayUnits(paymentJournalRoot(), FixedNow.date(),
                                                            PaymentUnitKey{Telkom, Customers[1]});
    QCOMPARE(day.size(), unknown ? 1 : 0);
    if (unknown)
        QCOMPARE(int(day[0].result.state), int(UnitState::Unknown));
}

// Enters in the cash field and on the buttons while the first payment is on the way start
// nothing: one run, every row once.
void TestTelecom::secondEnterDuringTheRunStartsNothing()
{
    QVERIFY(open());
    inquire(0);
    inquire(1);
    // The first payment's answer takes 600 ms and the timer below fires at 200 ms, so the extra
    // input arrives in the middle of the run.
    QVERIFY(fx.sim->addFault(
        {{"code", "180000"}, {"customer", QString::fromLatin1(Customers[0])}, {"delay_ms", 600}}));
    const int mark = fx.mark();
    bool locked = false;
    QTimer::singleShot(200, form.get(), [&] {
        // Read before the extra input is sent, so that it shows the lock set by the run itself.
        locked = !form->txtBayar->isEnabled() && !form->btnProses->isEnabled() &&
                 !form->buClear->isEnabled() && !form->cbxProduk->isEnabled();
        for (QWidget *w :
             {static_cast<QWidget *>(form->txtBayar), static_cast<QWidget *>(form->btnProses),
              static_cast<QWidget *>(form->buClear)}) {
            // Posted straight to the widgets, so the keys arrive whatever has the focus, and they
            // are handled later by the event loop that runs during the payment.
            QCoreApplication::postEvent(
                w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        }
        QTest::mouseClick(form->buClear, Qt::LeftButton);
    });
    MessageScript::queue(MessageButton::OK);
    // Exactly 100000 + 50000.
    payAll(150000);
    // Lets events still waiting be handled, so that a second run started late would show up in the
    // counts below.
    QTest::qWait(100);
    QVERIFY(locked);
    QCOMPARE(shownTexts(), QByteArrayList{Done});
    QCOMPARE(DialogScript::shown().size(), 1);
    QCOMPARE(payments(mark).size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(payments(mark, Customers[i]).size(), 1);
    // The lock must be lifted again once the run is over.
    QVERIFY(form->txtBayar->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTelecom)
#include "tst_telecom.moc"
