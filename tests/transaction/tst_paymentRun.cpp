// The run over a list, on a scripted payer: list order, one payment per unit for its sum on its
// first row's template, the journal on disk before each payment leaves, no unit sent twice
// (retries, a fresh inquiry), a run stopped between units, and a journal that cannot be written.

#include "transaction/paymentRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The time that the journal's clock gives in these tests; looking up the day's units must use the
// same date to find them.
const QDateTime Morning(QDate(2024, 3, 15), QTime(10, 20, 30));

// What the payer was asked, and what the journal on disk said at that moment.
struct Call {
    int unit;
    QByteArray customer;
    qint64 amount;
    QByteArray paymentTemplate;
    UnitState journaled;
};

// Answers by customer id from what the test has set, and pays when nothing is set. Before it
// answers, pay reads the journal back from disk, not from memory, so a test can prove that the
// unit's line was already written when the payment would have left.
class ScriptedPayer : public UnitPayer
{
public:
    explicit ScriptedPayer(PaymentJournal &Journal) : journal(Journal) {}

    UnitResult pay(const PaymentUnit &Unit) override
    {
        // Stays NotSent when the file cannot be opened or has no line for the unit, so a missing
        // journal line fails the test's check for Sent.
        UnitState onDisk = UnitState::NotSent;
        QFile file(journal.path());
        if (file.open(QIODevice::ReadOnly)) {
            for (const JournalUnit &u : parseJournal(file.readAll()).units) {
                if (u.number == Unit.number)
                    onDisk = u.result.state;
            }
        }
        calls.append({Unit.number, Unit.key.customerId, Unit.amount, Unit.paymentTemplate, onDisk});
        UnitResult r;
        r.state = outcomes.value(Unit.key.customerId, UnitState::Paid);
        if (r.state == UnitState::Paid) {
            r.reference = "REF-" + Unit.key.customerId;
            // The first sheet counts as printed along with the payment; complete then adds the
            // others.
            r.sheets = sheets.value(Unit.key.customerId, 1);
            r.sheetsPrinted = 1;
            r.receiptPrinted = true;
        } else if (r.state == UnitState::Refused) {
            r.code = "51";
        }
        // Drops the flag after this unit's outcome is settled. It works only in a test that passes
        // the run a function reading keepGoing.
        if (stopAfter == Unit.key.customerId)
            keepGoing = false;
        return r;
    }

    // Plays the sheets after the first: with 3 sheets the loop runs twice, reports 2 and then 3,
    // and after each report reads from disk what the journal now holds.
    void complete(const PaymentUnit &, UnitResult &Result,
                  const std::function<void(const UnitResult &)> &Progress) override
    {
        for (int sheet = 1; sheet < Result.sheets; ++sheet) {
            ++Result.sheetsPrinted;
            Progress(Result);
            QFile file(journal.path());
            // QVERIFY leaves the function with a bare return, so it can stand here but not in pay,
            // which has to return a result.
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Looks at the journal's first unit, so a test that sets more than one sheet should
            // pay a single unit.
            sheetsOnDisk.append(parseJournal(file.readAll()).units.first().result.sheetsPrinted);
        }
    }

    PaymentJournal &journal;
    QHash<QByteArray, UnitState> outcomes;
    QHash<QByteArray, int> sheets;
    QByteArray stopAfter;
    bool keepGoing = true;
    QList<Call> calls;
    QList<int> sheetsOnDisk;
};

// The product is the same for all rows, which leaves the customer as the part of the key that
// tells units apart.
PaymentRow row(const QByteArray &customer, qint64 amount, const QByteArray &answer)
{
    PaymentRow r;
    r.product = "400101";
    r.customerId = customer;
    r.amount = amount;
    r.answer = answer;
    return r;
}

// Turns the units into lines such as "A paid" or "C not sent", so that one comparison covers order
// and state.
QStringList states(const QList<UnitOutcome> &units)
{
    // Indexed by the number of the UnitState value, so the names must stay in the order of that
    // enum.
    static const char *names[] = {"not sent", "sent", "paid", "refused", "unknown"};
    QStringList out;
    for (const UnitOutcome &u : units)
        out << QString::fromLatin1(u.unit.key.customerId) + u' ' + names[int(u.result.state)];
    return out;
}

QStringList customers(const QList<Call> &calls)
{
    QStringList out;
    for (const Call &c : calls)
        out << QString::fromLatin1(c.customer);
    return out;
}

} // namespace

// The tests use the same few customers on the same day, which works because each one has its own
// folder and so its own journals.
class TestPaymentRun : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void paysEveryUnitOnceInListOrder();
    void retrySendsOnlyUnitsNeverSent();
    void stopBetweenUnitsLeavesTheRestUnsent();
    void sheetsAreJournaledAsTheyCome();
    void sentLineWaitsForAPayerThatAsksFirst();
    void noJournalNoPayment();

private:
    PaymentJournal::Clock clock()
    {
        return [] { return Morning; };
    }
    // The journal's root folder. noJournalNoPayment puts a file at this very path, so the two must
    // be changed together.
    QString root() const { return m_dir->path() + "/logging/"; }
    const PaymentRunHeader header{"kasir01", "LKT00001", "LKT00101", 200000};
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function. Replacing the pointer also deletes the folder of
// the test before.
void TestPaymentRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPaymentRun::paysEveryUnitOnceInListOrder()
{
    // Groups by customer: the four rows make three units, and A's rows of 30000 and 20000 become
    // one payment of 50000 on the first row's template, tA1, at A's first place in the list.
    PaymentList list(PaymentList::Grouping::PerCustomer);
    list.addRow(row("A", 30000, "tA1"));
    list.addRow(row("B", 50000, "tB"));
    list.addRow(row("A", 20000, "tA2"));
    list.addRow(row("C", 25500, "tC"));
    PaymentJournal journal(root(), clock());
    ScriptedPayer payer(journal);
    payer.outcomes = {{"B", UnitState::Unknown}, {"C", UnitState::Refused}};

    const PaymentRunReport report = PaymentRun(list, journal, payer).run(header);
    QCOMPARE(customers(payer.calls), (QStringList{"A", "B", "C"}));
    QCOMPARE(payer.calls[0].amount, qint64(50000));
    QCOMPARE(payer.calls[0].paymentTemplate, QByteArray("tA1"));
    for (const Call &c : payer.calls)
        QCOMPARE(int(c.journaled), int(UnitState::Sent)); // on disk before it left
    // Counts what was sent, whatever came of it: the refused and the unknown unit are included.
    QCOMPARE(report.sent, 3);
    QVERIFY(!report.stopped);
    QVERIFY(!report.journalFailed);
    QCOMPARE(states(report.units), (QStringList{"A paid", "B unknown", "C refused"}));
    QCOMPARE(report.units[0].result.reference, QByteArray("REF-A"));

    QVERIFY(!journal.isOpen());
    // The day's units are those that may have taken money, which leaves out the refused C: three
    // sent, two found.
    const QList<JournalUnit> day = PaymentJournal::dayUnits(root(), Morning.date());
    QCOMPARE(day.size(), 2); // A paid, B unknown
    QCOMPARE(day[0].amount, qint64(50000));
    // A run that came to its end closes its journal, so none is reported as left open.
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());
}

void TestPaymentRun::retrySendsOnlyUnitsNeverSent()
{
    PaymentList list(PaymentList::Grouping::PerCustomer);
    list.addRow(row("A", 10000, "tA"));
    list.addRow(row("B", 20000, "tB"));
    list.addRow(row("C", 30000, "tC"));
    PaymentJournal journal(root(), clock());
    ScriptedPayer payer(journal);
    payer.outcomes = {{"B", UnitState::Unknown}};
    // The run ends after B, with C still waiting. The outcome of B itself is kept as unknown.
    payer.stopAfter = "B";
    const auto going = [&payer] { return payer.keepGoing; };

    PaymentRunReport first = PaymentRun(list, journal, payer).run(header, going);
    QVERIFY(first.stopped);
    QCOMPARE(states(first.units), (QStringList{"A paid", "B unknown", "C not sent"}));

    // The retry: C only. B stays unknown, whatever the cashier does with this list.
    payer.keepGoing = true;
    PaymentRunReport retry = PaymentRun(list, journal, payer).run(header, going);
    // The calls add up over the runs, so A, B, C once each shows that the retry reached the payer
    // with C alone.
    QCOMPARE(customers(payer.calls), (QStringList{"A", "B", "C"}));
    QCOMPARE(states(retry.units), (QStringList{"A paid", "B unknown", "C paid"}));
    // The count belongs to the run just made; the report's units, on the other hand, show the
    // whole list with its earlier outcomes.
    QCOMPARE(retry.sent, 1);

    // Nothing is left to send.
    PaymentRunReport again = PaymentRun(list, journal, payer).run(header, going);
    QCOMPARE(again.sent, 0);
    QCOMPARE(payer.calls.size(), 3);

    // A fresh inquiry of B makes a new unit, but the day's journal holds B's payment of
    // unknown outcome: it is not sent, and says why.
    list.addRow(row("B", 20000, "tB-fresh"));
    // From here on the payer would answer "paid" for B if it were asked, so it can only be the
    // journal that holds the unit back.
    payer.outcomes.remove("B");
    PaymentRunReport fresh = PaymentRun(list, journal, payer).run(header, going);
    QCOMPARE(payer.calls.size(), 3);
    QCOMPARE(states(fresh.units), (QStringList{"A paid", "B unknown", "C paid", "B not sent"}));
    QVERIFY2(fresh.units[3].result.text.startsWith(
                 "PEMBAYARAN ID PELANGGAN B HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM DIKETAHUI"),
             fresh.units[3].result.text.constData());

    // So is a paid customer inquired again.
    list.addRow(row("A", 10000, "tA-fresh"));
    PaymentRunReport paidAgain = PaymentRun(list, journal, payer).run(header, going);
    QCOMPARE(payer.calls.size(), 3);
    QCOMPARE(paidAgain.sent, 0);
    // The text carries the sum with a dot for thousands and the first payment's reference. That is
    // "REF-A" itself, hence the doubled REF.
    QVERIFY(paidAgain.units.last().result.text.startsWith(
        "PEMBAYARAN ID PELANGGAN A SUDAH LUNAS HARI INI (Rp. 10.000, REF REF-A)"));
}

// A payer that asks the host again before paying: the unit's "sent" line goes to the disk when
// the payment is about to leave, not before the question, so a kill during the question leaves
// no payment of unknown outcome behind.
void TestPaymentRun::sentLineWaitsForAPayerThatAsksFirst()
{
    // Records the unit's state on disk twice, on entry to pay and after sending() has returned, so
    // the test can place the moment at which the "sent" line is written.
    class AskingPayer : public UnitPayer
    {
    public:
        explicit AskingPayer(PaymentJournal &Journal) : journal(Journal) {}
        // Tells the run to leave the writing of the "sent" line to the payer, which must then call
        // sending() before it pays.
        bool asksBeforePaying() const override { return true; }
        UnitResult pay(const PaymentUnit &Unit) override
        {
            beforeQuestion.append(onDisk(Unit.number));
            UnitResult r;
            if (Unit.key.customerId == "B") {
                // Returned without setting a state, so the unit keeps the default, not sent, and
                // the text reaches the report as the reason.
                r.text = "TAGIHAN BERUBAH"; // the fresh inquiry says no: nothing is sent
                return r;
            }
            // Writes the "sent" line. When it returns false the payment must not leave, and the
            // unit stays not sent.
            if (!sending())
                return r;
            afterSending.append(onDisk(Unit.number));
            r.state = UnitState::Paid;
            r.reference = "REF-" + Unit.key.customerId;
            return r;
        }
        void complete(const PaymentUnit &, UnitResult &,
                      const std::function<void(const UnitResult &)> &) override
        {
        }
        UnitState onDisk(int Number) const
        {
            QFile file(journal.path());
            if (file.open(QIODevice::ReadOnly)) {
                for (const JournalUnit &u : parseJournal(file.readAll()).units) {
                    if (u.number == Number)
                        return u.result.state;
                }
            }
            return UnitState::NotSent;
        }
        PaymentJournal &journal;
        QList<UnitState> beforeQuestion, afterSending;
    };

    PaymentList list;
    list.addRow(row("A", 10000, "tA"));
    list.addRow(row("B", 20000, "tB"));
    PaymentJournal journal(root(), clock());
    AskingPayer payer(journal);
    const PaymentRunReport report = PaymentRun(list, journal, payer).run(header);
    // One entry per unit: neither had a "sent" line when the question was asked.
    QCOMPARE(payer.beforeQuestion, (QList<UnitState>{UnitState::NotSent, UnitState::NotSent}));
    // A single entry, A's, as B returned before it came to sending().
    QCOMPARE(payer.afterSending, QList<UnitState>{UnitState::Sent});
    QCOMPARE(states(report.units), (QStringList{"A paid", "B not sent"}));
    QCOMPARE(report.units[1].result.text, QByteArray("TAGIHAN BERUBAH"));
    QVERIFY(!payer.sending); // only while a unit is paid
    // B never left: nothing of it for the day.
    QVERIFY(PaymentJournal::dayUnits(root(), Morning.date(), PaymentUnitKey{"400101", "B"})
                .isEmpty());
}

void TestPaymentRun::stopBetweenUnitsLeavesTheRestUnsent()
{
    PaymentList list;
    list.addRow(row("A", 10000, "tA"));
    list.addRow(row("B", 20000, "tB"));
    list.addRow(row("C", 30000, "tC"));
    PaymentJournal journal(root(), clock());
    ScriptedPayer payer(journal);
    payer.stopAfter = "A";

    // The function is asked between units: A is paid in full before the run sees that it should
    // stop.
    const PaymentRunReport report =
        PaymentRun(list, journal, payer).run(header, [&payer] { return payer.keepGoing; });
    QVERIFY(report.stopped);
    QCOMPARE(customers(payer.calls), QStringList{"A"});
    QCOMPARE(states(report.units), (QStringList{"A paid", "B not sent", "C not sent"}));
    // A stopped run is a finished one: closed, not left open.
    QVERIFY(!journal.isOpen());
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());
    // The summary for the cashier must name what was left out, so that the unsent units are not
    // taken for paid.
    const QByteArray summary = runSummaryText(report.units, header.cash);
    QVERIFY(summary.contains("TIDAK DIKIRIM"));
}

// Each sheet must reach the disk as it is printed and not at the end of the unit, so that the
// journal is right even if the program dies between two sheets.
void TestPaymentRun::sheetsAreJournaledAsTheyCome()
{
    PaymentList list;
    list.addRow(row("A", 10000, "tA"));
    PaymentJournal journal(root(), clock());
    ScriptedPayer payer(journal);
    payer.sheets = {{"A", 3}};
    const PaymentRunReport report = PaymentRun(list, journal, payer).run(header);
    // Starts at 2 because the first sheet is counted in pay, before complete reports anything.
    QCOMPARE(payer.sheetsOnDisk, (QList<int>{2, 3}));
    QCOMPARE(report.units[0].result.sheetsPrinted, 3);
    QCOMPARE(report.units[0].result.sheets, 3);
}

void TestPaymentRun::noJournalNoPayment()
{
    // A plain file where the journal's folder should be makes it impossible to create that folder,
    // whatever rights the user running the test has.
    QFile blocker(m_dir->path() + "/logging");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PaymentList list;
    list.addRow(row("A", 10000, "tA"));
    PaymentJournal journal(root(), clock());
    ScriptedPayer payer(journal);
    const PaymentRunReport report = PaymentRun(list, journal, payer).run(header);
    QVERIFY(report.journalFailed);
    // The payer is not called at all: without a journal line on disk no payment may leave.
    QVERIFY(payer.calls.isEmpty());
    QCOMPARE(states(report.units), QStringList{"A not sent"});
}

// The tests need no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestPaymentRun)
#include "tst_paymentRun.moc"
