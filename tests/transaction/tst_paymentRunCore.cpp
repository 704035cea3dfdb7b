// A run on the transaction core with fake ports: each unit's payment on its first row's answer
// for the unit's sum at its product's entry, the three outcomes as the run records them, receipt
// and follow-up sheets (k of n), nothing sent on an empty template, and no second payment of a
// unit on a retry.

#include "transaction/paymentRunPayer.h"

#include "fakePorts.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{

const QDateTime Morning(QDate(2024, 3, 15), QTime(10, 20, 30));

QByteArray answer(const QByteArray &code39, const QByteArray &reference,
                  const QByteArray &field120 = {})
{
    QMap<int, QByteArray> fields{{3, "180000"}, {11, "000123"}, {37, reference},
                                 {39, code39},  {48, "DATA48"}, {62, "STRUK|" + reference},
                                 {63, "STUB"}};
    if (!field120.isEmpty())
        fields.insert(120, field120);
    return fake::answer("0210", fields);
}

PaymentRow row(const QByteArray &customer, qint64 amount, const QByteArray &answer)
{
    PaymentRow r;
    r.product = "100301";
    r.customerId = customer;
    r.amount = amount;
    r.answer = answer;
    return r;
}

} // namespace

class TestPaymentRunCore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everyOutcomeOfARun();
    void nothingSent_data();
    void nothingSent();

private:
    QString root() const { return m_dir->path() + "/logging/"; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPaymentRunCore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPaymentRunCore::everyOutcomeOfARun()
{
    PaymentList list(PaymentList::Grouping::PerCustomer);
    list.addRow(row("A", 30000, "templA1"));
    list.addRow(row("B", 50000, "templB"));
    list.addRow(row("A", 20000, "templA2"));
    list.addRow(row("C", 25500, "templC"));

    fake::Ports ports;
    ports.connected = 9; // whatever the screen had open
    ports.replies = {
        {answer("00", "REFA00000001", "3")},       // A paid, three sheets announced
        {answer("00", "REFA00000002")},            // sheet 1
        {},                                        // sheet 2 missing
        {QByteArray(), ExchangeFailure::TimedOut}, // B: no answer in time
        {answer("51", "REFC00000001")},            // C refused
    };
    TransactionCore core(ports);
    PaymentRules rules;
    rules.receipt.form = ReceiptForm::WithStub;
    rules.sheets = true;
    CoreUnitPayer payer(core, rules);
    PaymentJournal journal(root(), [] { return Morning; });

    const PaymentRunReport report =
        PaymentRun(list, journal, payer).run({"kasir01", "LKT00001", "LKT00101", 200000});

    QCOMPARE(ports.payments.size(), 5);
    const fake::Exchange &a = ports.payments[0];
    QCOMPARE(a.templ, QByteArray("templA1"));
    QCOMPARE(a.fields.amount, QByteArray("50000"));
    QCOMPARE(a.fields.processingCode, QByteArray("180000"));
    QCOMPARE(a.entry, 1); // the product's entry, not the open connection
    for (int sheet = 1; sheet <= 2; ++sheet) {
        QCOMPARE(ports.payments[sheet].fields.processingCode, QByteArray("170000"));
        QCOMPARE(ports.payments[sheet].fields.data120, QByteArray::number(sheet));
        QCOMPARE(ports.payments[sheet].fields.amount, QByteArray("0"));
    }
    QCOMPARE(ports.payments[3].templ, QByteArray("templB"));
    QCOMPARE(ports.payments[3].fields.amount, QByteArray("50000"));
    QCOMPARE(ports.payments[4].templ, QByteArray("templC"));

    QCOMPARE(report.units.size(), 3);
    const UnitResult &paid = report.units[0].result;
    QCOMPARE(int(paid.state), int(UnitState::Paid));
    QCOMPARE(paid.reference, QByteArray("REFA00000001"));
    QVERIFY(paid.receiptPrinted);
    QCOMPARE(paid.sheetsPrinted, 2);
    QCOMPARE(paid.sheets, 3);
    QCOMPARE(ports.prints.size(), 2);
    QCOMPARE(ports.prints[0].text, QByteArray("STRUK|REFA00000001[*-*]STUB"));

    QCOMPARE(int(report.units[1].result.state), int(UnitState::Unknown));
    QCOMPARE(report.units[1].result.text, QByteArray("WAKTU TUNGGU JAWABAN HABIS"));
    QCOMPARE(int(report.units[2].result.state), int(UnitState::Refused));
    QCOMPARE(report.units[2].result.code, QByteArray("51"));

    // What the journal keeps of the day: the paid unit with its sheets, the unknown one.
    const QList<JournalUnit> day = PaymentJournal::dayUnits(root(), Morning.date());
    QCOMPARE(day.size(), 2);
    QCOMPARE(day[0].result.reference, QByteArray("REFA00000001"));
    QCOMPARE(day[0].result.sheetsPrinted, 2);
    QCOMPARE(day[0].amount, qint64(50000));
    QCOMPARE(int(day[1].result.state), int(UnitState::Unknown));

    // A retry of the same list sends nothing: every unit was sent once.
    const PaymentRunReport retry =
        PaymentRun(list, journal, payer).run({"kasir01", "LKT00001", "LKT00101", 200000});
    QCOMPARE(ports.payments.size(), 5);
    QCOMPARE(retry.sent, 0);
}

void TestPaymentRunCore::nothingSent_data()
{
    QTest::addColumn<QByteArray>("templ");
    QTest::addColumn<int>("asked"); // sends the port was asked for
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty template") << QByteArray() << 0 << QByteArray("TIDAK ADA TAGIHAN");
    QTest::newRow("request not packed") << QByteArray("templA") << 1 << QByteArray(NotPackedText);
}

// A unit with nothing sent stays never sent: a later run may still pay it.
void TestPaymentRunCore::nothingSent()
{
    QFETCH(QByteArray, templ);
    PaymentList list;
    list.addRow(row("A", 10000, templ));
    fake::Ports ports;
    ports.replies = {HostReply{QByteArray(), ExchangeFailure::None, true}};
    TransactionCore core(ports);
    CoreUnitPayer payer(core, {});
    PaymentJournal journal(root(), [] { return Morning; });
    const PaymentRunReport report = PaymentRun(list, journal, payer).run({"k", "p", "t", 0});
    QTEST(int(ports.payments.size()), "asked");
    QCOMPARE(report.sent, 0);
    QCOMPARE(int(report.units[0].result.state), int(UnitState::NotSent));
    QTEST(report.units[0].result.text, "text");
    QVERIFY(!list.wasSent(report.units[0].unit.number));
}

QTEST_GUILESS_MAIN(TestPaymentRunCore)
#include "tst_paymentRunCore.moc"
