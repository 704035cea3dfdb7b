// The transaction core on the program's own ports against loket-sim's faults: an inquiry or a
// payment that gets no answer keeps the exchange's kind (timed out, closed, cut, no connection)
// in its outcome, and the activity log says which it was.

#include "common/uConnectionState.h"
#include "host/hostChannel.h"
#include "shell/dmPorts.h"
#include "transaction/paymentSend.h"
#include "transaction/transactionCore.h"
#include "vkunit/vkStrings.h"

#include "cashierFixture.h"
#include "testSupport.h"

#include <QTest>

using testsupport::CashierFixture;

namespace
{

// Both values matter beyond the requests: the product selects the route, and the customer number
// is what the simulator's faults are matched on, so a fault and its request must use the same one.
constexpr char Product[] = "100301";
constexpr char Customer[] = "512345678901";

TInquiryRequest inquiry()
{
    TInquiryRequest request;
    request.product = Product;
    request.payload = PadRight(Customer, 20) + "00";
    request.route = Route::forProduct(Product);
    return request;
}

TPaymentRequest payment(const THostAnswer &Inquired)
{
    TPaymentRequest request;
    request.product = Product;
    request.customer = Customer;
    // The amount is taken from field 4 of the inquiry answer, so the payment asks for what was
    // quoted. The caller has to check that the inquiry was accepted first.
    request.fields.amount = Inquired.field(4);
    request.route = Route::forProduct(Product);
    return request;
}

} // namespace

// QTest keeps its data columns in QVariants, so both enums must be known to the meta-type system.
// The macro has to stand outside the unnamed namespace and before the first addColumn or QFETCH
// that uses them.
Q_DECLARE_METATYPE(ExchangeFailure)
Q_DECLARE_METATYPE(UnknownReason)

class TestFailureKinds : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        // A limit of one second keeps the timeout rows short; their delay of 1800 ms is chosen to
        // exceed it.
        QVERIFY2(fx.start({.entry = ServiceEntry::ElectricityPostpaid, .timeoutSeconds = 1}),
                 qPrintable(fx.errorString()));
    }
    void cleanup()
    {
        // An answer left in the queue means an expected box never came, so this turns the "boxes"
        // column into an exact count.
        QCOMPARE(MessageScript::pending(), 0);
        fx.finish();
    }

    void paymentWithoutAnswer_data();
    void paymentWithoutAnswer();
    void inquiryWithoutAnswer_data();
    void inquiryWithoutAnswer();
};

void TestFailureKinds::paymentWithoutAnswer_data()
{
    QTest::addColumn<QJsonObject>("fault"); // aimed at the payment; empty: the host is gone
    QTest::addColumn<ExchangeFailure>("failure");
    QTest::addColumn<UnknownReason>("reason");
    QTest::addColumn<QByteArray>("line"); // the activity-log line that names it
    // Boxes of the host link: never one for the payment, only on choosing an entry that is gone.
    QTest::addColumn<int>("boxes");

    // Code, customer and count 1 confine the fault to a single payment, so the inquiry with code
    // 380000 that precedes it is answered normally. For example, aimed("delay_ms", 1800) yields
    // code 180000, the customer, count 1 and the delay.
    const auto aimed = [](const char *key, const QJsonValue &value) {
        return QJsonObject{{"code", "180000"}, {"customer", Customer}, {"count", 1}, {key, value}};
    };
    QTest::newRow("delay past the timeout")
        << aimed("delay_ms", 1800) << ExchangeFailure::TimedOut << UnknownReason::Timeout
        << "[Conn S/W] " + QByteArray(hostchannel::ReadTimedOut) + " (timed out)" << 0;
    QTest::newRow("closed without an answer")
        << aimed("no_answer", true) << ExchangeFailure::Closed << UnknownReason::NoAnswer
        << QByteArray("[Conn S/W] Connection closed without an answer to 180000") << 0;
    // This row and its two NoAnswer neighbours share a reason, so only the failure kind and the
    // log line tell them apart.
    QTest::newRow("cut body") << aimed("cut_bytes", 60) << ExchangeFailure::Cut
                              << UnknownReason::NoAnswer
                              << "[Conn S/W] " + QByteArray(hostchannel::ClosedEarly) + " (cut)"
                              << 0;
    QTest::newRow("no connection")
        << QJsonObject() << ExchangeFailure::ConnectFailed << UnknownReason::NoAnswer
        << QByteArray("[Conn S/W] No connection to send 180000 (connect failed)") << 1;
}

void TestFailureKinds::paymentWithoutAnswer()
{
    QFETCH(QJsonObject, fault);
    QFETCH(ExchangeFailure, failure);
    QFETCH(UnknownReason, reason);
    QFETCH(QByteArray, line);
    QFETCH(int, boxes);

    TransactionCore core(dmPorts());
    PaymentTemplate templ;
    const THostAnswer inquired = core.inquire(inquiry(), templ);
    // The payment needs a good inquiry behind it, and checking for None shows that the failure
    // seen later belongs to the payment.
    QVERIFY(inquired.acceptedFor("380000"));
    QCOMPARE(inquired.failure(), ExchangeFailure::None);

    // The host is disturbed only now, after the inquiry was answered; done earlier, the inquiry
    // itself would fail.
    if (fault.isEmpty()) {
        // The product's entry points at a port nobody listens on: choosing it shows its box.
        ServiceEndpoints[ServiceEntry::ElectricityPostpaid] =
            "127.0.0.1:" + QByteArray::number(testsupport::closedPort()) + ":1";
    } else {
        QVERIFY2(fx.sim->addFault(fault), qPrintable(fx.sim->errorString()));
    }
    // Answers are queued beforehand because the box comes up inside the sendPayment call.
    for (int i = 0; i < boxes; ++i)
        MessageScript::queue(MessageButton::OK);
    // payment() asks for its route here, after the endpoint was changed, and the template is the
    // one the inquiry was given.
    const PaymentOutcome outcome =
        sendPayment(core, templ, payment(inquired), AcceptanceRule::Full);
    // Without an answer the result counts as unknown, even in the row where no connection was
    // made.
    QVERIFY(outcome.unknown());
    QCOMPARE(outcome.failure(), failure);
    QCOMPARE(outcome.reason(), reason);
    const QByteArrayList activity = fx.activity();
    // contains() compares whole list entries, so the line must match exactly. A mismatch prints
    // the whole log.
    QVERIFY2(activity.contains(line), activity.join('\n').constData());
}

void TestFailureKinds::inquiryWithoutAnswer_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<ExchangeFailure>("failure");
    QTest::addColumn<QByteArray>("line");

    // Same shape as the payment's helper, but aimed at the inquiry code 380000.
    const auto aimed = [](const char *key, const QJsonValue &value) {
        return QJsonObject{{"code", "380000"}, {"customer", Customer}, {"count", 1}, {key, value}};
    };
    QTest::newRow("delay past the timeout")
        << aimed("delay_ms", 1800) << ExchangeFailure::TimedOut
        << "[Conn S/W] " + QByteArray(hostchannel::ReadTimedOut) + " (timed out)";
    QTest::newRow("closed without an answer")
        << aimed("close_unhandled", true) << ExchangeFailure::Closed
        << QByteArray("[Conn S/W] Connection closed without an answer to 380000");
    QTest::newRow("cut body") << aimed("cut_bytes", 40) << ExchangeFailure::Cut
                              << "[Conn S/W] " + QByteArray(hostchannel::ClosedEarly) + " (cut)";
}

void TestFailureKinds::inquiryWithoutAnswer()
{
    QFETCH(QJsonObject, fault);
    QFETCH(ExchangeFailure, failure);
    QFETCH(QByteArray, line);
    QVERIFY2(fx.sim->addFault(fault), qPrintable(fx.sim->errorString()));

    TransactionCore core(dmPorts());
    PaymentTemplate templ;
    const THostAnswer answer = core.inquire(inquiry(), templ);
    QVERIFY(!answer.received());
    QCOMPARE(answer.failure(), failure);
    // A failed inquiry must leave the template empty, so nothing is there to build a payment from.
    QVERIFY(templ.isEmpty());
    const QByteArrayList activity = fx.activity();
    QVERIFY2(activity.contains(line), activity.join('\n').constData());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFailureKinds)
#include "tst_failureKinds.moc"
