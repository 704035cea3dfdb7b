// The token purchase and the non-bill payment against every fault loket-sim can put on the
// payment's answer, one table: what the cashier is shown (for every payment without a usable
// answer the one unknown-outcome text, and no box of the exchange), the manual advice the token
// runs when
// the outcome is unknown, exactly one purchase on the wire, the balance moved at most once, a
// receipt only from a whole, matching, accepted answer, and the activity-log line of the fault.

#include "prepaidFixture.h"

#include "host/hostChannel.h"

#include "vkunit/vkRupiahEdit.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace prepaid;

namespace
{

enum class Screen { Token, NonBill };

// What the payment's answer amounts to for the client.
enum class Seen {
    Accepted,
    Refused,
    NoAnswer, // the exchange failed or the host closed: the unknown-outcome text
    Unusable, // an answer came that cannot count: the unknown-outcome text
};

const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
const QByteArray NonBillCustomer = "NO REGISTRASI : " + QByteArray(Registration);

struct Case {
    const char *name;
    QJsonObject fault; // aimed at the purchase; empty: none
    Seen seen;
    QByteArray log;         // the start of the activity-log line; empty: no "[Conn" line
    bool poorPoint = false; // the point's balance is below the total: the host refuses
};

QList<Case> cases()
{
    const QByteArray cut = "[Conn S/W] Answer cut short at element ";
    const QByteArray mismatch = "[Conn S/W] Answer does not match the request 180000";
    return {
        {"no fault", {}, Seen::Accepted, {}},
        {"answer in pieces", {{"pieces", 7}, {"pause_ms", 30}}, Seen::Accepted, {}},
        {"refused: balance too low", {}, Seen::Refused, {}, true},
        {"delay past the timeout", {{"delay_ms", 1600}}, Seen::NoAnswer,
         "[Conn S/W] " + QByteArray(hostchannel::ReadTimedOut)},
        {"closed before answering", {{"no_answer", true}}, Seen::NoAnswer,
         "[Conn S/W] Connection closed without an answer to 180000"},
        {"closed mid-frame", {{"cut_bytes", 60}}, Seen::NoAnswer,
         "[Conn S/W] " + QByteArray(hostchannel::ClosedEarly)},
        {"header below its own size", {{"raw_hex", "0001F0F0"}}, Seen::NoAnswer,
         "[Conn S/W] " + QByteArray(hostchannel::BadLengthHeader)},
        {"header long by 10", {{"header_delta", 10}}, Seen::NoAnswer,
         "[Conn S/W] " + QByteArray(hostchannel::ReadTimedOut)},
        {"header short by 1", {{"header_delta", -1}}, Seen::Unusable, cut},
        {"header short by 120", {{"header_delta", -120}}, Seen::Unusable, cut},
        {"header short by 400", {{"header_delta", -400}}, Seen::Unusable, cut},
        // A framed body of EBCDIC junk: no MTI, no bitmap of hex digits.
        {"garbage", {{"raw_hex", "0022" + QString(64, 'F')}}, Seen::Unusable, cut},
        {"MTI 0200 with 00", {{"set_fields", QJsonObject{{"0", "0200"}}}}, Seen::Unusable,
         mismatch},
        {"field 3 of the inquiry with 00", {{"set_fields", QJsonObject{{"3", "380000"}}}},
         Seen::Unusable, mismatch},
        {"00 for another amount", {{"set_fields", QJsonObject{{"4", "000000000001"}}}},
         Seen::Unusable, mismatch},
    };
}

} // namespace

Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(Seen)

class TestTokenFaults : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    std::unique_ptr<TF_plnprepaidvx> form;

    // The purchases among the payment requests since a mark: an advice asks for amount 0.
    QList<QJsonObject> purchases(int mark) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : fx.transactions("180000", mark)) {
            if (SimFixture::field(request, 4).toLongLong() != 0)
                out.append(request);
        }
        return out;
    }

    // The bill on screen and the cash typed; the total in rupiah.
    qint64 quote(Screen screen)
    {
        MenuItemTag = screen == Screen::Token ? 1 : 2;
        form = std::make_unique<TF_plnprepaidvx>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return 0;
        if (screen == Screen::Token) {
            type(form->txtNoMeterSmart, QString::fromLatin1(AgusMeter));
            QTest::mouseClick(form->buProsesSmart, Qt::LeftButton);
            form->cmbNominalVoucher->setCurrentIndex(1); // 50.000
            type(form->txtBayarPrepaid, "60000");
            return TProductForm::rupiahOf(form->txtTotalPrepaid);
        }
        type(form->txtNoReg, QString::fromLatin1(Registration));
        QTest::mouseClick(form->btnInqTaglis, Qt::LeftButton);
        type(form->txtBayarTaglis, "1300000");
        return TProductForm::rupiahOf(form->txtTotalTaglis);
    }

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }

    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void faultOnPaymentAnswer_data();
    void faultOnPaymentAnswer();
};

void TestTokenFaults::faultOnPaymentAnswer_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<Seen>("seen");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("poorPoint");
    for (const Screen screen : {Screen::Token, Screen::NonBill}) {
        const char *prefix = screen == Screen::Token ? "token: " : "non-bill: ";
        for (const Case &c : cases())
            QTest::addRow("%s%s", prefix, c.name)
                << screen << c.fault << c.seen << c.log << c.poorPoint;
    }
}

void TestTokenFaults::faultOnPaymentAnswer()
{
    QFETCH(Screen, screen);
    QFETCH(QJsonObject, fault);
    QFETCH(Seen, seen);
    QFETCH(QByteArray, log);
    QFETCH(bool, poorPoint);
    const bool token = screen == Screen::Token;

    testsupport::CashierOptions options;
    options.entry = token ? ServiceEntry::ElectricityPrepaid : ServiceEntry::ElectricityNonBill;
    options.timeoutSeconds = 1;
    if (poorPoint) {
        options.change = [](QJsonObject &world) {
            QJsonArray points = world.value("payment_points").toArray();
            QJsonObject first = points[0].toObject();
            first.insert("balance", 10000);
            points[0] = first;
            world.insert("payment_points", points);
        };
    }
    QVERIFY2(fx.CashierFixture::start(options), qPrintable(fx.errorString()));
    const qint64 before = fx.simBalance();
    const qint64 total = quote(screen);
    QVERIFY(total > 0);
    if (!fault.isEmpty()) {
        fault.insert("role", "host");
        fault.insert("code", "180000");
        fault.insert("count", 1);
        QVERIFY(fx.sim->addFault(fault));
    }

    // What the cashier is to be shown after the confirmation.
    const bool unknown = seen == Seen::NoAnswer || seen == Seen::Unusable;
    QByteArrayList boxes;
    switch (seen) {
    case Seen::Accepted:
        boxes.append(Done);
        break;
    case Seen::Refused:
        boxes.append("SALDO DEPOSIT TIDAK MENCUKUPI");
        break;
    case Seen::NoAnswer:
    case Seen::Unusable:
        boxes.append(unknownOutcomeText(token ? QByteArray(AgusMeter) : NonBillCustomer));
        break;
    }
    // The token's unknown purchase goes on to the manual advice, which finds it booked.
    const bool advice = token && unknown;
    if (advice)
        boxes.append(Done);

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    for (int i = 0; i < boxes.size(); ++i)
        MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(token ? form->buBayarSmart : form->btnBayarTaglis, Qt::LeftButton);

    QCOMPARE(shownTexts().mid(1), boxes);
    QCOMPARE(purchases(mark).size(), 1);
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), advice ? 2 : 1);
    if (advice)
        QCOMPARE(SimFixture::field(payments[1], 4), QByteArray("000000000000"));
    QCOMPARE(form->pg2->currentWidget(),
             advice ? form->tabAdvice : token ? form->tabPrepaid : form->tabNonTaglis);

    // A receipt only from a whole, accepted answer: the purchase's, or the advice's.
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), seen == Seen::Accepted || advice ? 1 : 0);
    if (!jobs.isEmpty()) {
        const QByteArray printed = fx.printed();
        QVERIFY(printed.contains("*** ASLI/"));
        QVERIFY(printed.contains(token ? "STROOM/TOKEN : " : "HENDRA WIJAYA"));
    }

    // The host booked the purchase once whatever became of its answer; a refusal books nothing.
    QCOMPARE(fx.simBalance(), seen == Seen::Refused ? before : before - total);

    QByteArrayList conn;
    for (const QByteArray &line : fx.activity()) {
        if (line.startsWith("[Conn"))
            conn.append(line);
    }
    if (log.isEmpty()) {
        QVERIFY2(conn.isEmpty(), conn.join('\n').constData());
    } else {
        QCOMPARE(conn.size(), 1);
        QVERIFY2(conn[0].startsWith(log), conn[0].constData());
    }
}

QTEST_MAIN(TestTokenFaults)
#include "tst_tokenFaults.moc"
