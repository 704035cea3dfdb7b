// The screens' base without a host: the handler guard and its wrapper, the footer rule through
// the main window, the message area of a screen, the quote drop of a list that decides what is
// sold, and the box each payment outcome gives.

#include "shell/productForm.h"
#include "shell/u_MenuUtama.h"
#include "shell/widgetKit.h"

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "shell/paymentRunScreen.h"
#include "platform/uProgramClock.h"
#include "transaction/paymentRunSummary.h"
#include "vkunit/vkRupiahEdit.h"

#include "fakePorts.h"
#include "scriptedDialogs.h"
#include "testHome.h"

#include <QDir>
#include <QFile>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Registers the type with Qt's meta-type system, which addColumn and QFETCH need for the "outcome"
// column. It stands outside the namespaces because the macro specialises a Qt template.
Q_DECLARE_METATYPE(PaymentOutcome)

namespace
{

// Packs a host message with the given MTI, field 3 and field 39. Fields 62 and 63 are the same for
// every caller, so the expected box texts can rely on them.
QByteArray answer(const QByteArray &mti, const QByteArray &field3, const QByteArray &field39)
{
    TIsoZUV message;
    message.SetBit(3, field3);
    message.SetBit(39, field39);
    message.SetBit(62, "SALDO TIDAK|CUKUP");
    message.SetBit(63, "STUB");
    // "XX" replaces the first two packed bytes, so the length stays the same. A caller that needs
    // the message without this prefix takes it off with mid(2).
    return "XX" + message.Pack(0, mti).mid(2);
}

// Judges a raw answer against a fixed "180000" and the Full rule, so a row changes one thing in
// the answer and sees what that alone does.
PaymentOutcome judged(const QByteArray &raw, bool timedOut = false)
{
    return PaymentOutcome::judge(
        THostAnswer(raw, timedOut ? ExchangeFailure::TimedOut : ExchangeFailure::None), "180000",
        AcceptanceRule::Full);
}

// Ports whose payment finds, as it leaves, what a start after a crash would then report; no
// answer comes.
class CrashingPorts : public fake::Ports
{
public:
    QByteArray notice;
    // Reads the open journals before it hands the payment on, at the moment when a crash would
    // leave them behind. What is not on disk by then is missing from notice.
    HostReply sendPayment(const QByteArray &templ, const PaymentFields &fields) override
    {
        notice.clear();
        const QDir month(PaymentJournal::monthFolder(paymentJournalRoot(), ProgramNow().date()));
        for (const QString &name : month.entryList({QStringLiteral("*.open")}, QDir::Files)) {
            QFile file(month.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                notice += leftOpenNotice(parseJournal(file.readAll()));
        }
        return fake::Ports::sendPayment(templ, fields);
    }
};

// The using lines make the base's members callable from the tests. The last one takes over its
// constructors, so a Screen can be made bare, with a parent window, or with ports of the test's
// own.
class Screen : public TProductForm
{
public:
    using TProductForm::ask;
    using TProductForm::checkCash;
    using TProductForm::pay;
    using TProductForm::dropsQuote;
    using TProductForm::guarded;
    using TProductForm::keepTemplate;
    using TProductForm::setMessageArea;
    using TProductForm::showInfo;
    using TProductForm::finishPayment;
    using TProductForm::showOutcome;
    using TProductForm::TProductForm;
};

} // namespace

class TestProductForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    TDM dm; // the main window listens to its balance

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home));
        QVERIFY(MessageScript::install());
    }
    void init() { MessageScript::clear(); }
    // An answer still queued means that an expected box did not open, and fails the test.
    void cleanup() { QCOMPARE(MessageScript::pending(), 0); }

    void secondHandlerReturns();
    void closeBringsFooterBack();
    void messageArea_data();
    void messageArea();
    void quoteDrop();
    void outcomeBoxes_data();
    void outcomeBoxes();
    void refusalInItsReceiptForm_data();
    void refusalInItsReceiptForm();
    void hostTextStaysText();
    void crashNoticeNamesTheCash();
};

// A single payment's journal holds the cash the cashier took: a crash while it waits for its
// answer is reported with the cash received beside the amount of unknown outcome.
void TestProductForm::crashNoticeNamesTheCash()
{
    // Declared before the screen that is given it, so it outlives the screen.
    CrashingPorts ports;
    Screen screen(nullptr, QString(), ports);
    TvkRupiahEdit cash, total, change;
    TProductForm::setRupiah(&cash, 200000);
    TProductForm::setRupiah(&total, 152500);
    // The cash reaches the screen only here: the request below sets the amount 152500 but no cash,
    // so the 200.000 in the notice must have been kept by checkCash.
    QVERIFY(screen.checkCash(&cash, &total, &change));
    screen.keepTemplate(answer("0210", "380000", "00").mid(2));
    TPaymentRequest request;
    request.product = "100302";
    request.customer = "14012345678";
    request.fields.amount = "152500";
    QVERIFY(screen.pay(request).unknown());
    QVERIFY2(ports.notice.contains(", UANG DITERIMA Rp. 200.000\r\n"), ports.notice.constData());
    QVERIFY2(ports.notice.contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\r\n"
                                   "  100302 ID 14012345678  Rp. 152.500"),
             ports.notice.constData());
}

// A handler that starts while another of the same form runs returns at once; once the first
// has ended, the next runs.
void TestProductForm::secondHandlerReturns()
{
    Screen screen;
    QStringList ran;
    // second is wrapped before first so that first's body can call it. The guard works at the time
    // of the call, not of the wrapping: the same object does nothing inside first and runs after
    // it.
    std::function<void()> second = screen.guarded([&] { ran << "second"; });
    std::function<void()> first = screen.guarded([&] {
        ran << "first";
        QVERIFY(screen.handlerRunning());
        second();
    });
    first();
    QCOMPARE(ran, (QStringList{"first"}));
    QVERIFY(!screen.handlerRunning());
    second();
    QCOMPARE(ran, (QStringList{"first", "second"}));
}

void TestProductForm::closeBringsFooterBack()
{
    TF_MenuUtama window;
    window.show();
    auto *screen = new Screen(&window);
    screen->show();
    TWorkForm::setFooterVisible(false);
    QVERIFY(window.pBawah->isHidden());
    QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    QVERIFY(!window.pBawah->isHidden());
    QVERIFY(screen->isHidden());
}

void TestProductForm::messageArea_data()
{
    QTest::addColumn<QByteArray>("area");
    QTest::newRow("default") << QByteArray();
    QTest::newRow("main window") << QByteArray("F02");
    QTest::newRow("collective") << QByteArray("F20");
    QTest::newRow("reports") << QByteArray("F21");
}

void TestProductForm::messageArea()
{
    QFETCH(QByteArray, area);
    Screen screen;
    // The default row leaves the setter uncalled, so "U02" is what a screen has by itself.
    if (!area.isEmpty())
        screen.setMessageArea(area);
    const QByteArray expected = area.isEmpty() ? QByteArray("U02") : area;
    // The answers are used in order: OK closes showInfo, Ya makes ask return true. For "F20" the
    // two codes are "F20:I-TR" and "F20:C-TR".
    MessageScript::queue(MessageButton::OK);
    MessageScript::queue(MessageButton::Ya);
    screen.showInfo("INFO");
    QVERIFY(screen.ask("TANYA"));
    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].code, expected + ":I-TR");
    QCOMPARE(shown[1].code, expected + ":C-TR");
}

void TestProductForm::quoteDrop()
{
    Screen screen;
    auto *voucher = new QComboBox(&screen);
    // Filling an empty combo box already moves its index from -1 to 0. The items therefore go in
    // before dropsQuote listens, and cleared counts only the step to index 1.
    voucher->addItems({"10.000", "20.000"});
    int cleared = 0;
    screen.dropsQuote(voucher, [&] { ++cleared; });
    screen.keepTemplate("a quoted bill");
    voucher->setCurrentIndex(1);
    QVERIFY(screen.paymentTemplate().isEmpty());
    QCOMPARE(cleared, 1);
}

void TestProductForm::outcomeBoxes_data()
{
    QTest::addColumn<PaymentOutcome>("outcome");
    QTest::addColumn<QByteArray>("shown");

    // Every unknown outcome has the one text: the host may have taken the money.
    const QByteArray unknown = unknownOutcomeText("14012345678");
    // The "|" of field 62 becomes a line break, and field 63 follows with nothing between them.
    QTest::newRow("refused: its receipt text")
        << judged(answer("0210", "180000", "51")) << QByteArray("SALDO TIDAK\r\nCUKUPSTUB");
    QTest::newRow("no answer") << judged({}) << unknown;
    QTest::newRow("timeout") << judged({}, true) << unknown;
    QTest::newRow("mismatched MTI") << judged(answer("0200", "180000", "00")) << unknown;
    QTest::newRow("mismatched field 3") << judged(answer("0210", "380000", "00")) << unknown;
    // Code "00" alone does not make a success: two bytes short, the same answer is of unknown
    // outcome.
    QTest::newRow("cut") << judged(answer("0210", "180000", "00").chopped(2)) << unknown;
    QTest::newRow("no bill") << PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill)
                             << QByteArray(NothingToPrintText);
    QTest::newRow("no route") << PaymentOutcome::notSent(PaymentOutcome::Kind::NoRoute)
                              << QByteArray(NoRouteText);
}

void TestProductForm::outcomeBoxes()
{
    QFETCH(PaymentOutcome, outcome);
    Screen screen;
    TPaymentRequest request;
    request.customer = "14012345678";
    MessageScript::queue(MessageButton::OK);
    const QByteArray shown = screen.showOutcome(outcome, request);
    QTEST(shown, "shown");
    QCOMPARE(MessageScript::last().text, shown);
    QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
}

void TestProductForm::refusalInItsReceiptForm_data()
{
    // The form travels as an int and is turned back by ReceiptForm(form), so the enum needs no
    // meta-type declaration.
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("62, stub mark, 63") << int(ReceiptForm::WithStub)
                                       << QByteArray("SALDO TIDAK\r\nCUKUPSTUB");
    QTest::newRow("62 alone") << int(ReceiptForm::MainOnly) << QByteArray("SALDO TIDAK\r\nCUKUP");
    // Same text as WithStub: the stub mark that sets the two forms apart does not appear in the
    // box.
    QTest::newRow("62 then 63") << int(ReceiptForm::StubNoMarker)
                                << QByteArray("SALDO TIDAK\r\nCUKUPSTUB");
}

// A refusal's box shows the receipt text in the screen's own form.
void TestProductForm::refusalInItsReceiptForm()
{
    QFETCH(int, form);
    Screen screen;
    TPaymentRequest request;
    request.customer = "14012345678";
    MessageScript::queue(MessageButton::OK);
    const QByteArray shown =
        screen.finishPayment(judged(answer("0210", "180000", "51")), request, {ReceiptForm(form)});
    QTEST(shown, "shown");
    QCOMPARE(MessageScript::last().text, shown);
}

void TestProductForm::hostTextStaysText()
{
    const QByteArray host = "<b>A&B</b>";
    QCOMPARE(widgetkit::htmlEscaped(host), QString("&lt;b&gt;A&amp;B&lt;/b&gt;"));
    QWidget parent;
    // A QLabel left to itself guesses the format from the text and would show this one in bold.
    // Plain format keeps the tags as characters; htmlEscaped serves text that goes into markup.
    QLabel *label = widgetkit::plainLabel(&parent, "lblHost", QString::fromLatin1(host));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->objectName(), QString("lblHost"));
}

QTEST_MAIN(TestProductForm)
#include "tst_productForm.moc"
