// Payment runs against loket-sim with generic bills: three customers, and faults aimed at the
// second customer's payment (booked and never answered, cut, delayed past the read timeout,
// refused "51"), each ending in its summary with no customer paid twice; two rows of one key
// apart from each other paid once for their sum; a double click or Enter giving one run; and a
// run killed while the simulator holds its second payment (the child process is this test
// program again), reported after the restart and login and never sent again.

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uSharedState.h"
#include "host/classColZuv.h"
#include "host/u_DM.h"
#include "platform/uProgramClock.h"
#include "shell/dmPorts.h"
#include "shell/paymentRunScreen.h"
#include "shell/runCashGate.h"
#include "transaction/paymentRunPayer.h"
#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"

#include "cashierFixture.h"
#include "runSummaryCatcher.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using testsupport::CashierFixture;
using testsupport::CashierOptions;

namespace
{

constexpr char Product[] = "100301";
const QByteArrayList Customers{"511111111111", "522222222222", "533333333333"};
const QList<qint64> Totals{102500, 52500, 27500};
constexpr char ChildVariable[] = "LOKET_PAYMENT_RUN_CHILD";

// The demo world with the three customers' bills of the product; the third announces two sheets.
void threeBills(QJsonObject &world)
{
    QJsonArray bills;
    for (const QJsonValue &bill : world.value("bills").toArray()) {
        if (bill.toObject().value("product").toString() != Product)
            bills.append(bill);
    }
    const QStringList names{"BUDI", "SITI", "AGUS"};
    for (int i = 0; i < 3; ++i) {
        QJsonObject bill{{"product", Product},
                         {"unique_numbers", QJsonArray{QString::fromLatin1(Customers[i])}},
                         {"name", names[i]},
                         {"amount", Totals[i] - 2500},
                         {"admin_fee", 2500},
                         {"reference2", "R1|900|1"}};
        if (i == 2)
            bill.insert("sheets", 2);
        bills.append(bill);
    }
    world.insert("bills", bills);
}

// An accepted inquiry of one customer as a list row, or a row without an answer.
PaymentRow inquire(const QByteArray &customer, QByteArray *answerText = nullptr)
{
    TransactionCore core(dmPorts());
    TInquiryRequest request;
    request.product = Product;
    request.payload = PadRight(customer, 20) + "00";
    request.route = Route::forProduct(Product);
    PaymentTemplate templ;
    const THostAnswer answer = core.inquire(request, templ);
    if (answerText)
        *answerText = answer.field(39) + ' ' + answer.field(62);
    TColZUV record(1);
    record.ParsePrivateData(answer.field(48));
    PaymentRow row;
    row.product = Product;
    row.customerId = record.UniqueNumbers.value(0).trimmed();
    row.customerName = record.CustomerName.trimmed();
    row.amount = answer.field(4).toLongLong();
    row.answer = templ.bytes();
    return row;
}

PaymentRules postpaidRules()
{
    PaymentRules rules;
    rules.receipt.form = ReceiptForm::WithStub;
    rules.sheets = true;
    return rules;
}

// The list screen of the tests: BAYAR and the cash gate on a list of rows.
struct ListScreen {
    QWidget screen;
    QPushButton *pay = new QPushButton("BAYAR", &screen);
    QPushButton *proses = new QPushButton("&PROSES", &screen);
    TvkRupiahEdit *total = new TvkRupiahEdit(&screen);
    TvkRupiahEdit *cash = new TvkRupiahEdit(&screen);
    TvkRupiahEdit *change = new TvkRupiahEdit(&screen);
    PaymentList list{PaymentList::Grouping::PerCustomer};
    TPaymentRunScreen runs{&screen};
    TransactionCore core{dmPorts()};
    int started = 0;
    std::optional<PaymentRunReport> report;
    TRunCashGate gate{cash, total, change, [this] { run(); }};

    ListScreen()
    {
        runs.lockDuring({pay, proses, cash});
        QObject::connect(pay, &QPushButton::clicked, [this] { run(); });
    }
    void add(const PaymentRow &row)
    {
        list.addRow(row);
        total->SetNumerik(currencyFromRupiah(list.total()));
    }
    void run()
    {
        ++started;
        CoreUnitPayer payer(core, postpaidRules());
        if (auto r = runs.pay(list, payer, rupiahFromCurrency(cash->GetNumerik())))
            report = r;
    }
};

// The child's part of the crash test: logs in as the parent's cashier, inquires the three
// customers and pays them in one run, until the parent kills it.
int runChild(const QJsonObject &state)
{
    SetProgramClockForTest(testsupport::FixedNow);
    TDM dm;
    if (!testsupport::loginAsParentCashier(state, dm))
        return 2;

    PaymentList list;
    for (const QByteArray &customer : Customers)
        list.addRow(inquire(customer));
    TransactionCore core(dmPorts());
    CoreUnitPayer payer(core, postpaidRules());
    PaymentJournal journal(paymentJournalRoot(), [] { return ProgramNow(); });
    PaymentRun(list, journal, payer).run({UserId, PaymentPointId, TerminalId, 200000});
    return 0; // not reached: the parent kills the run in its second payment
}

} // namespace

class TestPaymentRunSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faultOnTheSecondPayment_data();
    void faultOnTheSecondPayment();
    void rowsOfOneKeyApartArePaidOnce();
    void doubleClickOrEnterGivesOneRun();
    void crashIsReportedAndNothingIsSentAgain();

private:
    bool start(int timeoutSeconds = 2, std::function<void(QJsonObject &)> more = {});
    QList<QJsonObject> payments(int since, const QByteArray &customer) const;

    CashierFixture fx;
};

void TestPaymentRunSim::initTestCase()
{
    QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
}

bool TestPaymentRunSim::start(int timeoutSeconds, std::function<void(QJsonObject &)> more)
{
    CashierOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.change = [more](QJsonObject &world) {
        threeBills(world);
        if (more)
            more(world);
    };
    return fx.start(options);
}

void TestPaymentRunSim::init()
{
    QVERIFY2(start(), qPrintable(fx.errorString()));
}

void TestPaymentRunSim::cleanup()
{
    fx.finish();
}

QList<QJsonObject> TestPaymentRunSim::payments(int since, const QByteArray &customer) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : fx.requests(since, customer)) {
        if (SimFixture::field(request, 3) == "180000")
            found.append(request);
    }
    return found;
}

void TestPaymentRunSim::faultOnTheSecondPayment_data()
{
    QTest::addColumn<QJsonObject>("fault");     // aimed at the second customer's payment
    QTest::addColumn<qint64>("balance");        // the point's balance (0: the world's)
    QTest::addColumn<QByteArray>("secondLine"); // the second unit's outcome in the summary
    QTest::addColumn<qint64>("handBack");
    QTest::addColumn<qint64>("unknown");
    QTest::addColumn<int>("boxes"); // the host link's own boxes of a failed exchange

    const QJsonObject aim{{"code", "180000"}, {"customer", QString::fromLatin1(Customers[1])}};
    auto with = [&aim](const char *key, const QJsonValue &value) {
        QJsonObject f = aim;
        f.insert(key, value);
        return f;
    };
    QTest::newRow("booked and never answered")
        << with("no_answer", true) << qint64(0)
        << QByteArray("   Rp. 52.500  STATUS BELUM DIKETAHUI (TIDAK ADA JAWABAN)")
        << qint64(17500) << qint64(52500) << 0;
    QTest::newRow("answer cut")
        << with("cut_bytes", 20) << qint64(0)
        << QByteArray("   Rp. 52.500  STATUS BELUM DIKETAHUI (TIDAK ADA JAWABAN)")
        << qint64(17500) << qint64(52500) << 0;
    QTest::newRow("delayed past the read timeout")
        << with("delay_ms", 3500) << qint64(0)
        << QByteArray("   Rp. 52.500  STATUS BELUM DIKETAHUI (WAKTU TUNGGU JAWABAN HABIS)")
        << qint64(17500) << qint64(52500) << 0;
    // The first payment leaves 27.500 of 130.000: too little for the second, enough for the
    // third.
    QTest::newRow("refused 51")
        << QJsonObject() << qint64(130000)
        << QByteArray("   Rp. 52.500  DITOLAK (51) SALDO DEPOSIT TIDAK MENCUKUPI")
        << qint64(17500 + 52500) << qint64(0) << 0;
}

void TestPaymentRunSim::faultOnTheSecondPayment()
{
    QFETCH(QJsonObject, fault);
    QFETCH(qint64, balance);
    QFETCH(QByteArray, secondLine);
    QFETCH(qint64, handBack);
    QFETCH(qint64, unknown);
    QFETCH(int, boxes);

    if (balance) {
        fx.finish();
        QVERIFY2(start(2, [balance](QJsonObject &world) {
                     QJsonArray points = world["payment_points"].toArray();
                     QJsonObject first = points[0].toObject();
                     first["balance"] = balance;
                     points[0] = first;
                     world["payment_points"] = points;
                 }),
                 qPrintable(fx.errorString()));
    }
    ListScreen s;
    s.screen.show();
    for (const QByteArray &customer : Customers)
        s.add(inquire(customer));
    QCOMPARE(s.list.units().size(), 3);
    if (!fault.isEmpty())
        QVERIFY2(fx.sim->addFault(fault), qPrintable(fx.sim->errorString()));

    const int mark = fx.mark();
    RunSummaryCatcher catcher;
    for (int i = 0; i < boxes; ++i)
        MessageScript::queue(MessageButton::OK);
    s.cash->SetNumerik(currencyFromRupiah(200000));
    s.run();
    QVERIFY(s.report);
    QCOMPARE(catcher.titles, QByteArrayList{RunSummaryTitle});
    const QByteArrayList lines = catcher.texts.value(0).split('\n');
    QCOMPARE(lines.value(4), QByteArray("2. 100301 ID 522222222222 SITI"));
    QCOMPARE(lines.value(5), secondLine);
    QVERIFY(lines.value(3).startsWith("   Rp. 102.500  LUNAS, REF "));
    QCOMPARE(lines.value(7), QByteArray("   Rp. 27.500  LUNAS, REF ") +
                                 s.report->units[2].result.reference +
                                 ", STRUK TERCETAK, LEMBAR 2 DARI 2");
    QVERIFY(catcher.texts[0].contains("KEMBALIKAN KE PELANGGAN   : " + rupiahText(handBack)));
    QVERIFY(catcher.texts[0].contains("STATUS BELUM DIKETAHUI    : " + rupiahText(unknown)));
    QCOMPARE(catcher.texts[0].contains(UnknownAdvice), unknown > 0);
    QCOMPARE(MessageScript::shown().size(), boxes);

    // A second run on the same list (a retry) sends nothing more: no customer is paid twice.
    s.run();
    QCOMPARE(s.report->sent, 0);
    for (const QByteArray &customer : Customers)
        QCOMPARE(payments(mark, customer).size(), 1);
    QCOMPARE(fx.transactions("170000", mark).size(), 1); // the third's second sheet
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
}

void TestPaymentRunSim::rowsOfOneKeyApartArePaidOnce()
{
    ListScreen s;
    // The first customer's bill as two rows (two periods of one answer), the second between.
    PaymentRow first = inquire(Customers[0]);
    PaymentRow firstAgain = first;
    first.amount = 60000;
    firstAgain.amount = Totals[0] - 60000;
    s.add(first);
    s.add(inquire(Customers[1]));
    s.add(firstAgain);
    QCOMPARE(s.list.units().size(), 2);

    const int mark = fx.mark();
    RunSummaryCatcher catcher;
    s.screen.show();
    s.cash->SetNumerik(currencyFromRupiah(s.list.total()));
    s.run();
    QVERIFY(catcher.titles.isEmpty()); // all paid: no summary
    const QList<QJsonObject> paid = payments(mark, Customers[0]);
    QCOMPARE(paid.size(), 1);
    QCOMPARE(SimFixture::field(paid[0], 4).toLongLong(), Totals[0]);
    QCOMPARE(payments(mark, {}).size(), 2);
    QCOMPARE(int(s.report->units[0].result.state), int(UnitState::Paid));
}

void TestPaymentRunSim::doubleClickOrEnterGivesOneRun()
{
    ListScreen s;
    for (const QByteArray &customer : Customers)
        s.add(inquire(customer));
    s.screen.show();
    // The first payment waits a little, so that clicks and keys arrive while it is on the way.
    QVERIFY(fx.sim->addFault({{"code", "180000"},
                              {"customer", QString::fromLatin1(Customers[0])},
                              {"delay_ms", 600}}));
    const int mark = fx.mark();
    QTimer::singleShot(200, s.pay, [&s] {
        QTest::mouseClick(s.pay, Qt::LeftButton);
        QTest::mouseDClick(s.pay, Qt::LeftButton);
        QTest::keyClick(s.cash, Qt::Key_Return);
        QCoreApplication::postEvent(
            s.cash, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        QCoreApplication::postEvent(
            s.pay, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    });
    s.cash->SetNumerik(currencyFromRupiah(s.list.total()));
    RunSummaryCatcher catcher;
    // A double click: its first click starts the run, its second (and all the rest) comes
    // while the first payment is on the way.
    QTest::mouseClick(s.pay, Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(s.started, 1);
    QCOMPARE(payments(mark, {}).size(), 3);
    for (const QByteArray &customer : Customers)
        QCOMPARE(payments(mark, customer).size(), 1);
    QVERIFY(MessageScript::shown().isEmpty());
    QVERIFY(DialogScript::shown().isEmpty());
    QVERIFY(s.pay->isEnabled());
}

void TestPaymentRunSim::crashIsReportedAndNothingIsSentAgain()
{
    // The second payment is held far beyond the moment the child is killed.
    QVERIFY(fx.sim->addFault({{"code", "180000"},
                              {"customer", QString::fromLatin1(Customers[1])},
                              {"delay_ms", 30000}}));
    const int mark = fx.mark();
    QProcess child;
    testsupport::startChildCashier(child, ChildVariable);
    QVERIFY(child.waitForStarted(5000));
    // Killed while the simulator holds the second payment.
    QTRY_COMPARE_WITH_TIMEOUT(payments(mark, Customers[1]).size(), 1, 20000);
    QCOMPARE(payments(mark, Customers[0]).size(), 1);
    QTest::qWait(200);
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL to the child's pid
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The restart: a new login, then a run screen opens.
    QVERIFY(fx.sim->clearFaults());
    SessionText.clear(); // a new start holds no session
    QVERIFY2(fx.login(), qPrintable(fx.errorString()));
    const int restart = fx.mark();

    const QList<JournalUnit> day = PaymentJournal::dayUnits(paymentJournalRoot(),
                                                            testsupport::FixedNow.date());
    QCOMPARE(day.size(), 2);
    QCOMPARE(day[0].key.customerId, Customers[0]);
    QCOMPARE(int(day[0].result.state), int(UnitState::Paid));
    // The reference is the one the simulator booked the first payment under.
    const QByteArray reference = day[0].result.reference;
    const QJsonArray bookings = fx.sim->control({{"cmd", "ledger"}}).value("bookings").toArray();
    QCOMPARE(bookings.size(), 2); // the second was booked too: its outcome is what is unknown
    QCOMPARE(bookings[0].toObject().value("reference").toString().toLatin1(), reference);
    QCOMPARE(day[1].key.customerId, Customers[1]);
    QCOMPARE(int(day[1].result.state), int(UnitState::Sent));

    RunSummaryCatcher catcher;
    ListScreen s;
    s.screen.show();
    QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
    const QByteArray notice = catcher.texts[0];
    QVERIFY2(notice.contains("SUDAH LUNAS:\n  100301 ID 511111111111 BUDI  Rp. 102.500  REF " + reference),
             notice.constData());
    QVERIFY(notice.contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\n"
                            "  100301 ID 522222222222 SITI  Rp. 52.500"));
    QVERIFY(notice.contains("TIDAK DIKIRIM:\n  100301 ID 533333333333 AGUS  Rp. 27.500"));
    QVERIFY(notice.contains("KASIR " + UserId));
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());

    // The first customer again: already paid. Nothing of the run goes out again.
    QByteArray answer;
    QVERIFY(inquire(Customers[0], &answer).answer.isEmpty());
    QCOMPARE(answer, QByteArray("88 TAGIHAN SUDAH TERBAYAR"));
    QCOMPARE(fx.requests(restart).size(), 1); // the inquiry alone
    QCOMPARE(payments(restart, {}).size(), 0);
    QCOMPARE(payments(mark, Customers[2]).size(), 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray child = qgetenv(ChildVariable);
    if (!child.isEmpty())
        return runChild(QJsonDocument::fromJson(child).object());
    TestPaymentRunSim test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paymentRunSim.moc"
