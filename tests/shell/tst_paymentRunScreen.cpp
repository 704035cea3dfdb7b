// A payment run on screen: the cash gate's two Enters on the real fields, the run lock against
// a second click, Enter or queued input, a run that the main window hides, the summary window,
// the notice of a run a crash left open when a run screen is shown, and the run's position in
// the busy window.

#include "common/uLoginState.h"
#include "host/u_ProsesThread.h"
#include "platform/uProgramClock.h"
#include "shell/paymentRunScreen.h"
#include "shell/runCashGate.h"
#include "shell/runSummaryWindow.h"
#include "vkunit/vkRupiahEdit.h"

#include "runSummaryCatcher.h"
#include "scriptedDialogs.h"
#include "showCounter.h"
#include "testHome.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

const QDateTime Morning(QDate(2024, 3, 15), QTime(10, 20, 30));

PaymentRow row(const QByteArray &customer, qint64 amount)
{
    PaymentRow r;
    r.product = "400101";
    r.customerId = customer;
    r.amount = amount;
    r.answer = "t" + customer;
    return r;
}

// A payer that lets the test act in the middle of a payment, as the cashier could while the
// exchange waits.
class ActingPayer : public UnitPayer
{
public:
    UnitResult pay(const PaymentUnit &Unit) override
    {
        paid << Unit.key.customerId;
        if (during)
            during();
        UnitResult r;
        r.state = unknownFor == Unit.key.customerId ? UnitState::Unknown : UnitState::Paid;
        r.reference = "REF-" + Unit.key.customerId;
        return r;
    }
    void complete(const PaymentUnit &, UnitResult &, const std::function<void(const UnitResult &)> &) override
    {
    }
    QByteArrayList paid;
    QByteArray unknownFor;
    std::function<void()> during;
};

// The cash-gate part of a list screen.
struct GateScreen {
    QWidget screen;
    TvkRupiahEdit *total = new TvkRupiahEdit(&screen);
    TvkRupiahEdit *cash = new TvkRupiahEdit(&screen);
    TvkRupiahEdit *change = new TvkRupiahEdit(&screen);
    int pays = 0;
    TRunCashGate gate{cash, total, change, [this] { ++pays; }};
};

} // namespace

class TestPaymentRunScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void cashGate_data();
    void cashGate();
    void typingReplacesTheZero();
    void checkAtTheSecondEnter();
    void secondClickEnterOrQueuedInputStartNothing();
    void hiddenScreenEndsTheRunCleanly();
    void fullyPaidRunShowsNoSummary();
    void runLeftOpenIsShownWhenARunScreenOpens();
    void busyWindowShowsTheRunPosition();
    void oneBusyWindowAcrossTheRun();

private:
    QTemporaryDir m_home;
};

void TestPaymentRunScreen::initTestCase()
{
    QVERIFY(testsupport::usePrivateHome(m_home));
}

void TestPaymentRunScreen::init()
{
    MessageScript::clear();
    DialogScript::clear();
    SetProgramClockForTest(Morning);
    UserId = "kasir01";
    PaymentPointId = "LKT00001";
    TerminalId = "LKT00101";
    QDir(m_home.path() + "/logging").removeRecursively();
}

void TestPaymentRunScreen::cashGate_data()
{
    QTest::addColumn<qint64>("total");
    // Steps: "type TEXT", "enter", "backspace"; "ok"/"cancel" answer the next "Cetak Rekening ?".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArrayList>("messages"); // "label text" of every box shown
    QTest::addColumn<int>("confirms");
    QTest::addColumn<int>("pays");
    QTest::addColumn<qint64>("change");

    QTest::newRow("first Enter with a total of 0")
        << qint64(0) << QStringList{"enter", "enter"}
        << QByteArrayList{"U02:I-TR:10 Jumlah tagihan NOL, tidak dapat dicetak!",
                          "U02:I-TR:10 Jumlah tagihan NOL, tidak dapat dicetak!"}
        << 0 << 0 << qint64(0);
    QTest::newRow("short cash")
        << qint64(175500) << QStringList{"type 100000", "enter", "enter"}
        << QByteArrayList{"U02:I-TR:13 Uang yang di bayar kurang dari jumlah tagihan 175.500",
                          "U02:I-TR:13 Uang yang di bayar kurang dari jumlah tagihan 175.500"}
        << 0 << 0 << qint64(0);
    QTest::newRow("equal cash")
        << qint64(175500) << QStringList{"type 175500", "enter", "ok", "enter"}
        << QByteArrayList{} << 1 << 1 << qint64(0);
    QTest::newRow("more cash")
        << qint64(175500) << QStringList{"type 200000", "enter", "ok", "enter"}
        << QByteArrayList{} << 1 << 1 << qint64(24500);
    QTest::newRow("an edit between the Enters")
        << qint64(175500)
        << QStringList{"type 200000", "enter", "type 0", "backspace", "enter", "ok", "enter"}
        << QByteArrayList{} << 1 << 1 << qint64(24500);
    QTest::newRow("Cancel on Cetak Rekening starts again")
        << qint64(1000) << QStringList{"type 1000", "enter", "cancel", "enter", "enter", "ok", "enter"}
        << QByteArrayList{} << 2 << 1 << qint64(0);
}

void TestPaymentRunScreen::cashGate()
{
    QFETCH(qint64, total);
    QFETCH(QStringList, steps);
    QFETCH(QByteArrayList, messages);
    QFETCH(int, confirms);
    QFETCH(int, pays);
    QFETCH(qint64, change);

    GateScreen s;
    s.total->SetNumerik(currencyFromRupiah(total));
    s.screen.show();
    s.cash->setFocus();
    for (const QString &step : steps) {
        if (step.startsWith("type ")) {
            QTest::keyClicks(s.cash, step.mid(5));
        } else if (step == "backspace") {
            QTest::keyClick(s.cash, Qt::Key_Backspace);
        } else if (step == "enter") {
            if (!messages.isEmpty() && MessageScript::pending() == 0)
                MessageScript::queue(MessageButton::OK);
            QTest::keyClick(s.cash, Qt::Key_Return);
        } else {
            DialogScript::queue(step == "ok" ? QMessageBox::Ok : QMessageBox::Cancel);
        }
    }
    QByteArrayList shown;
    for (const ShownMessage &m : MessageScript::shown())
        shown << m.label + " " + m.text;
    QCOMPARE(shown, messages);
    QCOMPARE(DialogScript::shown().size(), confirms);
    for (const ShownDialog &d : DialogScript::shown())
        QCOMPARE(d.text, QString("Cetak Rekening ?"));
    QCOMPARE(s.pays, pays);
    QCOMPARE(rupiahFromCurrency(s.change->GetNumerik()), change);
}

void TestPaymentRunScreen::typingReplacesTheZero()
{
    GateScreen s;
    s.total->SetNumerik(currencyFromRupiah(5000));
    s.screen.show();
    s.cash->setFocus();
    s.cash->setCursorPosition(0); // caret before the 0: "5" would make it 50
    QTest::keyClicks(s.cash, "5000");
    QCOMPARE(rupiahFromCurrency(s.cash->GetNumerik()), qint64(5000));

    // Change shown, then the cash typed over from 0 again: the next Enter shows the change.
    QTest::keyClick(s.cash, Qt::Key_Return);
    QVERIFY(s.gate.armed());
    s.cash->SetNumerik(0);
    QTest::keyClicks(s.cash, "5000");
    QVERIFY(!s.gate.armed());
    QTest::keyClick(s.cash, Qt::Key_Return);
    QCOMPARE(s.pays, 0);
    QVERIFY(DialogScript::shown().isEmpty());
}

// A screen's own check runs at the second Enter only, before "Cetak Rekening ?"; when it fails
// nothing is asked or paid and the next Enter shows the change again.
void TestPaymentRunScreen::checkAtTheSecondEnter()
{
    GateScreen s;
    int checks = 0;
    bool passes = false;
    s.gate.checkAtSecondEnter([&] {
        ++checks;
        return passes;
    });
    s.total->SetNumerik(currencyFromRupiah(5000));
    s.screen.show();
    s.cash->setFocus();
    QTest::keyClicks(s.cash, "5000");
    QTest::keyClick(s.cash, Qt::Key_Return);
    QCOMPARE(checks, 0);
    QTest::keyClick(s.cash, Qt::Key_Return);
    QCOMPARE(checks, 1);
    QVERIFY(DialogScript::shown().isEmpty());
    QCOMPARE(s.pays, 0);
    QVERIFY(!s.gate.armed());

    passes = true;
    QTest::keyClick(s.cash, Qt::Key_Return); // the change again
    QCOMPARE(checks, 1);
    DialogScript::queue(QMessageBox::Ok);
    QTest::keyClick(s.cash, Qt::Key_Return);
    QCOMPARE(checks, 2);
    QCOMPARE(DialogScript::shown().size(), 1);
    QCOMPARE(s.pays, 1);
}

void TestPaymentRunScreen::secondClickEnterOrQueuedInputStartNothing()
{
    GateScreen s;
    auto *payButton = new QPushButton("BAYAR", &s.screen);
    auto *proses = new QPushButton("&PROSES", &s.screen);
    PaymentList list;
    list.addRow(row("A", 1000));
    list.addRow(row("B", 2000));
    TPaymentRunScreen runScreen(&s.screen);
    runScreen.lockDuring({payButton, proses, s.cash});
    ActingPayer payer;
    int runs = 0;
    const auto startRun = [&] {
        ++runs;
        runScreen.pay(list, payer, 3000);
    };
    QObject::connect(payButton, &QPushButton::clicked, startRun);
    s.pays = 0;
    s.total->SetNumerik(currencyFromRupiah(3000));
    s.screen.show();

    std::optional<PaymentRunReport> nested;
    payer.during = [&] {
        if (payer.paid.size() != 1)
            return;
        QVERIFY(!payButton->isEnabled());
        QVERIFY(!proses->isEnabled());
        QTest::mouseClick(payButton, Qt::LeftButton);          // a second click
        QTest::keyClick(s.cash, Qt::Key_Return);               // an Enter
        QCoreApplication::postEvent(                           // input queued meanwhile
            s.cash, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        QCoreApplication::postEvent(
            payButton, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        nested = runScreen.pay(list, payer, 3000); // a handler reached some other way
    };
    QTest::mouseClick(payButton, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(!nested);
    QCOMPARE(payer.paid, (QByteArrayList{"A", "B"}));
    QCOMPARE(s.pays, 0);
    QVERIFY(DialogScript::shown().isEmpty());
    QVERIFY(MessageScript::shown().isEmpty());
    QVERIFY(payButton->isEnabled());
    QVERIFY(proses->isEnabled());
    QVERIFY(s.cash->isEnabled());
}

void TestPaymentRunScreen::hiddenScreenEndsTheRunCleanly()
{
    QWidget screen;
    TPaymentRunScreen runScreen(&screen);
    screen.show();
    PaymentList list;
    list.addRow(row("A", 1000));
    list.addRow(row("B", 2000));
    list.addRow(row("C", 3000));
    ActingPayer payer;
    payer.during = [&] { screen.hide(); }; // the main window opens another screen
    RunSummaryCatcher catcher;
    const std::optional<PaymentRunReport> report = runScreen.pay(list, payer, 6000);
    QVERIFY(report);
    QVERIFY(report->stopped);
    QCOMPARE(payer.paid, QByteArrayList{"A"});
    QCOMPARE(catcher.titles, QByteArrayList{RunSummaryTitle});
    QVERIFY(catcher.texts.value(0).contains("2. 400101 ID B\n   Rp. 2.000  TIDAK DIKIRIM"));
    QVERIFY(catcher.texts.value(0).contains("KEMBALIKAN KE PELANGGAN   : Rp. 5.000"));
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
}

void TestPaymentRunScreen::fullyPaidRunShowsNoSummary()
{
    QWidget screen;
    TPaymentRunScreen runScreen(&screen);
    screen.show();
    PaymentList list;
    list.addRow(row("A", 1000));
    ActingPayer payer;
    RunSummaryCatcher catcher;
    QVERIFY(runScreen.pay(list, payer, 1000));
    QVERIFY(catcher.titles.isEmpty());

    list.addRow(row("B", 1000));
    payer.unknownFor = "B";
    QVERIFY(runScreen.pay(list, payer, 1000));
    QCOMPARE(catcher.titles.size(), 1);
    QVERIFY(catcher.texts[0].contains("STATUS BELUM DIKETAHUI"));
}

void TestPaymentRunScreen::runLeftOpenIsShownWhenARunScreenOpens()
{
    QString crashed;
    {
        PaymentJournal journal(paymentJournalRoot(), [] { return Morning; });
        PaymentUnit a;
        a.number = 1;
        a.key = {"400101", "A"};
        a.amount = 1000;
        QVERIFY(journal.begin("kasir01", "LKT00001", "LKT00101", 1000, {a}));
        UnitResult sent;
        sent.state = UnitState::Sent;
        QVERIFY(journal.record(1, sent));
        crashed = journal.path() + ".crash.open";
        QVERIFY(QFile::copy(journal.path(), crashed));
    }
    QWidget screen;
    TPaymentRunScreen runScreen(&screen);
    RunSummaryCatcher catcher;
    screen.show();
    QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
    QVERIFY(catcher.texts[0].contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\n  400101 ID A"));
    QVERIFY(!QFile::exists(crashed));
    // Reported once: the next showing says nothing.
    screen.hide();
    screen.show();
    QTest::qWait(50);
    QCOMPARE(catcher.titles.size(), 1);
}

// Every exchange of a run says which payment it waits on, counted among the units that run
// sends; once the run ends the busy window is as it was.
void TestPaymentRunScreen::busyWindowShowsTheRunPosition()
{
    TF_ProsesThread busy;
    F_ProsesThread = &busy;
    const auto forget = qScopeGuard([] { F_ProsesThread = nullptr; });
    const auto *label = busy.findChild<QLabel *>("pnlTop");
    QWidget screen;
    TPaymentRunScreen runScreen(&screen);
    screen.show();
    PaymentList list(PaymentList::Grouping::PerCustomer);
    list.addRow(row("512345678901", 1000));
    list.addRow(row("512345678901", 500)); // the same unit
    list.addRow(row("8888801234567890", 2000));
    list.addRow(row("51234567890123456789", 3000));
    ActingPayer payer;
    QStringList captions;
    int widest = 0;
    payer.during = [&] {
        const BusyWindowScope exchange;
        QVERIFY(busy.isVisible());
        QVERIFY2(busy.width() >= label->sizeHint().width(), qPrintable(busy.caption()));
        captions << busy.caption();
        widest = std::max(widest, busy.width());
        if (captions.size() == 2)
            screen.hide(); // the first run ends before its third unit
    };
    RunSummaryCatcher catcher;
    QVERIFY(runScreen.pay(list, payer, 6500));
    screen.show();
    QVERIFY(runScreen.pay(list, payer, 3000));

    QCOMPARE(captions, (QStringList{"Proses 1 dari 3 : 512345678901",
                                    "Proses 2 dari 3 : 8888801234567890",
                                    "Proses 1 dari 1 : 51234567890123456789"}));
    QVERIFY(widest > 158); // the longest id widened it
    QVERIFY(!busy.isVisible());
    // The next exchange outside a run.
    busy.beginBusy();
    QCOMPARE(busy.caption(), QStringLiteral("Sedang Proses ..."));
    QCOMPARE(busy.width(), 158);
    busy.endBusy();
}

// The busy window comes up once for a whole run, not once per exchange, steps aside for a box
// shown in the middle of it, and is gone when the run ends.
void TestPaymentRunScreen::oneBusyWindowAcrossTheRun()
{
    TF_ProsesThread busy;
    F_ProsesThread = &busy;
    const auto forget = qScopeGuard([] { F_ProsesThread = nullptr; });
    ShowCounter counter;
    busy.installEventFilter(&counter);
    QWidget screen;
    TPaymentRunScreen runScreen(&screen);
    screen.show();
    PaymentList list(PaymentList::Grouping::PerCustomer);
    for (const QByteArray customer : {"512345678901", "512345678902", "512345678903", "512345678904"})
        list.addRow(row(customer, 1000));
    ActingPayer payer;
    QList<bool> visible; // in each unit's exchange
    QList<bool> underBox;
    payer.during = [&] {
        {
            const BusyWindowScope exchange;
            visible << busy.isVisible();
        }
        if (payer.paid.size() == 2) {
            QDialog box(&screen);
            QTimer::singleShot(0, &box, [&] {
                underBox << busy.isVisible();
                box.accept();
            });
            box.exec();
        }
    };
    RunSummaryCatcher catcher;
    QVERIFY(runScreen.pay(list, payer, 4000));

    QCOMPARE(visible, (QList<bool>{true, true, true, true}));
    QCOMPARE(underBox, QList<bool>{false});
    QCOMPARE(counter.shows, 2); // the run's start, and after the box
    QVERIFY(!busy.isVisible());
    QCOMPARE(busy.busyDepth(), 0);
}

QTEST_MAIN(TestPaymentRunScreen)
#include "tst_paymentRunScreen.moc"
