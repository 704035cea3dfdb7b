// The manual advice of a token purchase end to end, as the cashier goes from the main window's
// menu: the purchase's answer is lost, the screen hands over to the advice, and the advice prints
// what the host booked (the token of its ledger), debiting nothing more. An advice whose own
// answer is lost stays unknown and is not sent again.

#include "prepaidFixture.h"

#include "shell/formHost.h"
#include "shell/menuBar.h"
#include "shell/u_MenuUtama.h"

#include "vkunit/vkRupiahEdit.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace prepaid;

namespace
{

// The token line of a receipt text ("|"-separated lines, each after two layout characters).
QByteArray tokenLine(const QByteArray &receipt)
{
    for (const QByteArray &line : receipt.split('|')) {
        if (line.contains("STROOM/TOKEN"))
            return line.mid(2);
    }
    return QByteArray();
}

} // namespace

class TestTokenAdvice : public QObject
{
    Q_OBJECT

private:
    Fixture fx;

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }
    void init() { QVERIFY(fx.start(2)); }
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        clearMenuRegistrations();
        fx.finish();
    }

    void lostPurchaseAdvisedFromTheMenu_data();
    void lostPurchaseAdvisedFromTheMenu();
};

void TestTokenAdvice::lostPurchaseAdvisedFromTheMenu_data()
{
    QTest::addColumn<int>("lost"); // answers lost: the purchase's, and the advice's as well
    QTest::addColumn<QByteArray>("adviceBox");
    QTest::newRow("advice answered") << 1 << QByteArray("\r\nTRANSAKSI SELESAI\r\n");
    QTest::newRow("advice answer lost too") << 2 << unknownOutcomeText(AgusMeter);
}

void TestTokenAdvice::lostPurchaseAdvisedFromTheMenu()
{
    QFETCH(int, lost);
    QFETCH(QByteArray, adviceBox);
    clearMenuRegistrations();
    RegisterPrepaidForms();
    for (int n = 1; n <= ServiceEndpointCount; ++n)
        ServiceEndpoints[std::size_t(n)] = fx.sim->endpoint(n, 2);
    const qint64 before = fx.simBalance();
    auto window = std::make_unique<TF_MenuUtama>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->bar(1)->item(1)->click();
    auto *screen = qobject_cast<TF_plnprepaidvx *>(window->form("TF_plnprepaidvx"));
    QVERIFY(screen && screen->isVisible());

    type(screen->txtNoMeterSmart, QString::fromLatin1(AgusMeter));
    QTest::keyClick(screen->txtNoMeterSmart, Qt::Key_Return);
    screen->cmbNominalVoucher->setCurrentIndex(1); // 50.000
    type(screen->txtBayarPrepaid, "60000");
    QVERIFY(fx.sim->addFault({{"role", "host"}, {"code", "180000"}, {"no_answer", true},
                              {"count", lost}}));
    const int mark = fx.mark();
    testsupport::pay(screen->buBayarSmart, {MessageButton::Ya, MessageButton::OK, MessageButton::OK});

    QCOMPARE(shownTexts().mid(1),
             QByteArrayList({unknownOutcomeText(AgusMeter), adviceBox}));
    QCOMPARE(screen->pg2->currentWidget(), screen->tabAdvice);

    // On the wire: the purchase, the advice's echo, the advice for the same meter; no more.
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 2);
    QCOMPARE(SimFixture::field(payments[0], 4), QByteArray("000000052500"));
    QCOMPARE(SimFixture::field(payments[1], 4), QByteArray("000000000000"));
    QCOMPARE(SimFixture::field(payments[1], 48).mid(27, 20),
             QByteArray(AgusMeter).leftJustified(20));
    QCOMPARE(fx.management("001", mark).size(), 1);

    // The host booked the purchase once; an answered advice prints its token.
    const QJsonArray bookings = fx.sim->control({{"cmd", "ledger"}}).value("bookings").toArray();
    QCOMPARE(bookings.size(), 1);
    const QByteArray token = tokenLine(bookings[0].toObject().value("receipt").toString().toLatin1());
    QVERIFY(!token.isEmpty());
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), lost == 1 ? 1 : 0);
    if (lost == 1)
        QVERIFY2(fx.printed().contains(token), token.constData());
    QCOMPARE(fx.simBalance(), before - 52500);

    // The log tells the story: two lost answers, or one and the advice's receipt code.
    QByteArrayList closed;
    QByteArrayList advice;
    for (const QByteArray &line : fx.activity()) {
        if (line.startsWith("[Conn S/W] Connection closed without an answer"))
            closed.append(line);
        else if (line.startsWith("Advice Manual") || line.startsWith("RC :"))
            advice.append(line);
    }
    QCOMPARE(closed.size(), lost);
    const QByteArray head = "Advice Manual id." + QByteArray(AgusMeter) + " pc.100302";
    const QByteArray resp = "Advice Manual Resp id." + QByteArray(AgusMeter) + " pc.100302";
    if (lost == 1)
        QCOMPARE(advice, QByteArrayList({head, "RC :00 sBit0:0210 sBit3:180000",
                                         resp + " 0.0210 3.180000 39.00"}));
    else
        QCOMPARE(advice, QByteArrayList({head, resp + " 0. 3. 39."}));
    QVERIFY(CurrentNoMeter.isEmpty());
    QVERIFY(screen->paymentTemplate().isEmpty());
}

QTEST_MAIN(TestTokenAdvice)
#include "tst_tokenAdvice.moc"
