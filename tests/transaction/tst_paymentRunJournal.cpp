// The payment journal: what a run writes and when, a run left open by a crash found once and
// closed, a line cut by a crash skipped, and the day's paid or unknown units by key.

#include "common/uScrambler.h"
#include "transaction/paymentJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Drives PaymentJournal over a temporary folder and a clock the tests set by hand, then reads the
// result back. A run goes through begin(), record() and finish(), or is closed when its journal
// goes out of scope. It is then read as raw bytes through parseJournal() or by the static queries
// over the folder's journals. describe() turns either result into short strings to compare. The
// folder and m_now are the state a test shares with its journals, and init() renews both. Zeros at
// the end of a closed file are cut a little later, so tests that need its final bytes call
// waitForCuts() first.
const QDateTime Morning(QDate(2024, 3, 15), QTime(10, 20, 30));

// The product is fixed at 100301, so a query for 100302 must find nothing made here. The number is
// what record() later takes to name the unit, and the product and customer together form the key
// of the day queries.
PaymentUnit unit(int number, const QByteArray &customer, qint64 amount)
{
    PaymentUnit u;
    u.number = number;
    u.key = {"100301", customer};
    u.amount = amount;
    return u;
}

// Receipt and sheet counts are set too, so a paid line carries values other than the defaults in
// those fields.
UnitResult paid(const QByteArray &reference)
{
    UnitResult r;
    r.state = UnitState::Paid;
    r.reference = reference;
    r.receiptPrinted = true;
    r.sheetsPrinted = 1;
    r.sheets = 1;
    return r;
}

// Only the state is set. Tests that need a code, text or reference add it to the returned result.
UnitResult state(UnitState s)
{
    UnitResult r;
    r.state = s;
    return r;
}

// A file that can't be opened reads as empty, just like an empty file. A check that something is
// absent from the bytes therefore needs another beside it that shows the content is there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives one "customer state" string per unit in the order of the list, for example "A paid".
// Product, amount and reference don't show in it, so tests that care about them compare them
// separately.
QStringList describe(const QList<JournalUnit> &units)
{
    // Indexed by the numeric value of UnitState, so the order must follow the enum. A state added
    // or moved there needs the same change here and in the copy in heldToday().
    static const char *names[] = {"not sent", "sent", "paid", "refused", "unknown"};
    QStringList out;
    for (const JournalUnit &u : units)
        out << QString::fromLatin1(u.key.customerId) + u' ' + names[int(u.result.state)];
    return out;
}

} // namespace

// Qt Test calls init() before each test function and again before each row of its data table, so
// rows share neither files nor time. A slot ending in _data fills the table for the slot of the
// same name.
class TestPaymentRunJournal : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void runIsWrittenScrambledAndClosed();
    void lineEncodesItsFields_data();
    void lineEncodesItsFields();
    void zerosAreCutAfterTheClose_data();
    void zerosAreCutAfterTheClose();
    void everyStateIsOnDiskWhenRecordReturns();
    void runOutgrowingItsZerosReadsBack();
    void runLeftOpenIsFoundOnceThenClosed();
    void runLeftOpenLastMonthIsFound();
    void lineCutByACrashIsSkipped();
    void dayQueryGivesPaidAndUnknownByKey();
    void heldToday_data();
    void heldToday();
    void laterCheckSettlesUnknown_data();
    void laterCheckSettlesUnknown();
    void dayQuerySeesEveryChange_data();
    void dayQuerySeesEveryChange();
    void runsOfOneInstantKeepTheirOwnFiles();
    void unwritableFolderRefusesTheRun();

private:
    // The journal puts the month folder straight after this, hence the slash at the end. The
    // folder itself isn't created here; begin() has to make it.
    QString root() const { return m_dir->path() + "/logging/"; }
    // The lambda captures this and reads m_now when called, so a test moves the time of an
    // existing journal by assigning m_now. A journal holding this clock must not outlive the test
    // object.
    PaymentJournal::Clock clock()
    {
        return [this] { return m_now; };
    }
    // Held by pointer so that init() can swap in a new folder; destroying the old QTemporaryDir
    // deletes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Decides the stamp, file name and month folder of a run, so it has to be set before begin().
    QDateTime m_now;
};

// The clock is put back as well, since several tests leave it hours, days or a month away.
void TestPaymentRunJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_now = Morning;
}

// Follows one run from its first line to its closed file: first the names on disk, then the raw
// bytes, then the parsed content.
void TestPaymentRunJournal::runIsWrittenScrambledAndClosed()
{
    PaymentJournal journal(root(), clock());
    QVERIFY(journal.begin("kasir01", "LKT00001", "LKT00101", 300000,
                          {unit(1, "531111111111", 100000), unit(2, "532222222222", 50000)}));
    QVERIFY(journal.path().endsWith(".open"));
    // The name is built from the clock: month folder 202403, then date 20240315, time 102030 and
    // milliseconds 000.
    QVERIFY(journal.path().startsWith(root() + "202403/payment_journal_20240315_102030_000"));
    QVERIFY(journal.record(1, state(UnitState::Sent)));
    QVERIFY(journal.record(1, paid("000000004711")));
    QVERIFY(journal.record(2, state(UnitState::Sent)));
    UnitResult refused = state(UnitState::Refused);
    refused.code = "51";
    // Tab, CR and LF are the bytes that part fields and lines. Written raw they would split this
    // entry, so the text must come back unchanged from the parse below.
    refused.text = "SALDO\tTIDAK\r\nCUKUP";
    QVERIFY(journal.record(2, refused));
    // Taken while the journal is open, because the closed name is derived from it by swapping
    // .open for .log.
    const QString openPath = journal.path();
    journal.finish();
    QVERIFY(!journal.isOpen());
    QVERIFY(!QFile::exists(openPath));

    QString closed = openPath;
    closed.replace(".open", ".log");
    // Until the cut is done the file may still end in zeros, and the check for a final CR LF would
    // fail.
    PaymentJournal::waitForCuts();
    const QByteArray bytes = readFile(closed);
    // Stamped and scrambled like the activity log: no customer id in the clear.
    QVERIFY(!bytes.contains("531111111111"));
    QVERIFY(bytes.startsWith("2024-03-15 10:20:30:000 "));
    QVERIFY(bytes.endsWith("\r\n"));
    // The stamp is 23 characters and the blank makes 24, so mid(24) is the scrambled part of the
    // first line. Decoded, its first field is RUN.
    QCOMPARE(DecodeFixedKey(bytes.split('\r').first().mid(24)).left(3), QByteArray("RUN"));

    const JournalRun run = parseJournal(bytes);
    QVERIFY(run.closed);
    QCOMPARE(run.cashier, QByteArray("kasir01"));
    QCOMPARE(run.point, QByteArray("LKT00001"));
    QCOMPARE(run.terminal, QByteArray("LKT00101"));
    QCOMPARE(run.started, Morning);
    QCOMPARE(run.cash, qint64(300000));
    // The last state recorded for a unit is the one read back: unit 1 was written as sent and then
    // as paid, and shows once, as paid.
    QCOMPARE(describe(run.units), (QStringList{"531111111111 paid", "532222222222 refused"}));
    QCOMPARE(run.units[0].amount, qint64(100000));
    QCOMPARE(run.units[0].result.reference, QByteArray("000000004711"));
    QVERIFY(run.units[0].result.receiptPrinted);
    QCOMPARE(run.units[1].result.code, QByteArray("51"));
    QCOMPARE(run.units[1].result.text, refused.text);
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());
}

// The expected text is what remains after the scrambling is undone: fields joined by tabs, with
// letters, digits and - . _ ~ left as they are and other bytes written as % and two hex digits.
void TestPaymentRunJournal::lineEncodesItsFields_data()
{
    QTest::addColumn<QByteArrayList>("fields");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("unreserved bytes stay")
        << QByteArrayList{"RUN", "aZ09-._~"} << QByteArray("RUN\taZ09-._~");
    // The percent sign is encoded too, as %25, so a literal "%09" in a field can't be mistaken for
    // an encoded tab. A tab left in the text is then a field separator.
    QTest::newRow("the others in upper-case digits")
        << QByteArrayList{"a b", "%\t\r\n/+"} << QByteArray("a%20b\t%25%09%0D%0A%2F%2B");
    // The length is given because the data ends in a zero byte, where a plain C string would stop.
    // The bytes from 0x80 up are negative where char is signed, which a table or shift by char
    // must allow for.
    QTest::newRow("high bytes and a zero")
        << QByteArrayList{QByteArray("\xff\x80\0", 3)} << QByteArray("%FF%80%00");
    // Three fields, two of them empty, still give two tabs; dropping an empty field would shift
    // the ones after it.
    QTest::newRow("empty fields keep their tabs")
        << QByteArrayList{"", "x", ""} << QByteArray("\tx\t");
    QTest::newRow("no fields") << QByteArrayList{} << QByteArray();
    // All 256 byte values in one field, checked against QByteArray::toPercentEncoding() as an
    // independent reference.
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    QTest::newRow("every byte, as Qt's percent-encoding gives it")
        << QByteArrayList{every, "STATE"} << every.toPercentEncoding() + "\tSTATE";
}

// A line is its stamp, a blank, the fields percent-encoded and joined by tabs, scrambled, CR LF.
void TestPaymentRunJournal::lineEncodesItsFields()
{
    QFETCH(QByteArrayList, fields);
    QFETCH(QByteArray, text);
    // Seven milliseconds must show as 007: the stamp has a fixed width, and the offset of 24 below
    // depends on it.
    const QByteArray line = journalLine(fields, Morning.addMSecs(7));
    QVERIFY(line.startsWith("2024-03-15 10:20:30:007 "));
    QVERIFY(line.endsWith("\r\n"));
    // 26 is the 24 bytes of stamp and blank plus the 2 of CR LF, which leaves just the scrambled
    // text.
    const QByteArray code = line.mid(24, line.size() - 26);
    // Percent-encoding removes CR and LF from the fields, but scrambling comes after it and could
    // bring them back. Either one inside the code would end the line early for a reader.
    QVERIFY(!code.contains('\r') && !code.contains('\n'));
    QCOMPARE(DecodeFixedKey(code), text);
}

// The second row tells a cut made on the journal's own file from one made on whatever now bears
// its name.
void TestPaymentRunJournal::zerosAreCutAfterTheClose_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("left in place") << false;
    QTest::newRow("another file put in its place before the cut") << true;
}

// A finished journal keeps the zeros laid out ahead until they are cut, a moment after the
// close: read before the cut it says what it says after, and the cut reaches only its own file.
void TestPaymentRunJournal::zerosAreCutAfterTheClose()
{
    QFETCH(bool, replaced);
    // Set before finish(), so the cut can't run before the test has read the file with its zeros.
    PaymentJournal::holdCutsForTest(true);
    // A failed QVERIFY or QCOMPARE returns from the function at once. The hold is static, so
    // without the guard it would stay on for the tests that follow.
    const auto release = qScopeGuard([] { PaymentJournal::holdCutsForTest(false); });
    PaymentJournal journal(root(), clock());
    QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
    QVERIFY(journal.record(1, state(UnitState::Sent)));
    QVERIFY(journal.record(1, paid("R1")));
    QVERIFY(journal.record(2, state(UnitState::Sent)));
    QString closed = journal.path();
    closed.replace(".open", ".log");
    journal.finish();

    const QByteArray before = readFile(closed);
    // One past the last CR LF. With no line at all lastIndexOf() gives -1 and end becomes 1, which
    // the check for more than 2 rejects; the upper bound demands that some zeros are still there.
    const qsizetype end = before.lastIndexOf("\r\n") + 2;
    QVERIFY(end > 2 && end < before.size());
    QCOMPARE(before.mid(end), QByteArray(before.size() - end, '\0'));
    const JournalRun run = parseJournal(before);
    QVERIFY(run.closed);
    // Closing a run settles nothing: unit 2 was sent and got no outcome, so it stays sent in the
    // closed file.
    QCOMPARE(describe(run.units), (QStringList{"A paid", "B sent"}));
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), Morning.date())),
             (QStringList{"A paid", "B sent"}));
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());

    // Longer than the journal's lines, as a cut by name would show.
    const QByteArray other = QByteArray(before.size() + 100, 'x');
    if (replaced) {
        QVERIFY(QFile::remove(closed));
        QFile file(closed);
        // NewOnly fails if the name still exists, so this is certain to be a new file and not the
        // journal's own one reopened.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(file.write(other), other.size());
    }
    // The hold is lifted before the wait, since a cut still held back has no way to finish.
    PaymentJournal::holdCutsForTest(false);
    PaymentJournal::waitForCuts();
    if (replaced) {
        QCOMPARE(readFile(closed), other);
        return;
    }
    // Exactly the zeros go; each byte up to the last CR LF stays as it was read before the cut.
    QCOMPARE(readFile(closed), before.left(end));
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), Morning.date())),
             (QStringList{"A paid", "B sent"}));
}

// Reads the live file through a separate QFile after each call. A line still sitting in the
// journal's own buffer would show here as the previous state.
void TestPaymentRunJournal::everyStateIsOnDiskWhenRecordReturns()
{
    PaymentJournal journal(root(), clock());
    QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
    // begin() already writes the units, so a run that stops before its first record() still tells
    // what it meant to pay.
    QCOMPARE(describe(parseJournal(readFile(journal.path())).units),
             (QStringList{"A not sent", "B not sent"}));
    QVERIFY(journal.record(1, state(UnitState::Sent)));
    QCOMPARE(describe(parseJournal(readFile(journal.path())).units),
             (QStringList{"A sent", "B not sent"}));
    QVERIFY(journal.record(1, paid("R1")));
    QCOMPARE(describe(parseJournal(readFile(journal.path())).units),
             (QStringList{"A paid", "B not sent"}));
    // This process's own open journal is not one left open.
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());
}

// A run whose lines pass the zeros laid out ahead, several times over: every line lands where
// the lines end, with zeros after the last one, and the close cuts them.
void TestPaymentRunJournal::runOutgrowingItsZerosReadsBack()
{
    QList<PaymentUnit> units;
    QStringList notSent, done;
    // Every third unit is refused and the others are paid: 3 is refused, 4 and 5 are paid, which
    // makes 500 refused and 1000 paid. A line lost or put in the wrong place would show up in the
    // comparison with done.
    for (int n = 1; n <= 1500; ++n) {
        units.append(unit(n, "53" + QByteArray::number(1000000000 + n), 1000 + n));
        notSent << QStringLiteral("53%1 not sent").arg(1000000000 + n);
        done << QStringLiteral("53%1 %2").arg(1000000000 + n).arg(n % 3 ? "paid" : "refused");
    }
    PaymentJournal journal(root(), clock());
    QVERIFY(journal.begin("kasir01", "P", "T", 0, units));
    QByteArray bytes = readFile(journal.path());
    // The file grows in steps of 64 KiB, and the lines written by begin() alone have already taken
    // it past the first step.
    QVERIFY(bytes.size() > 64 * 1024);
    QCOMPARE(describe(parseJournal(bytes).units), notSent);
    // Units 250, 500 and so on up to 1500 are recorded as sent first. The others go straight from
    // not sent to their outcome, which record() accepts.
    for (int n = 1; n <= units.size(); ++n) {
        // Each "sent" line is a disk sync: a few of them are enough.
        if (n % 250 == 0)
            QVERIFY(journal.record(n, state(UnitState::Sent)));
        QVERIFY(journal.record(n, n % 3 ? paid("R" + QByteArray::number(n))
                                        : state(UnitState::Refused)));
    }
    bytes = readFile(journal.path());
    // At least four whole steps, 262144 bytes, and no partial one: recording made the file grow
    // further, each time by full steps of zeros.
    QVERIFY(bytes.size() >= 4 * 64 * 1024);
    QCOMPARE(bytes.size() % (64 * 1024), 0);
    const qsizetype end = bytes.lastIndexOf("\r\n") + 2;
    QCOMPARE(bytes.mid(end), QByteArray(bytes.size() - end, '\0'));
    // A zero between lines would mean that a line written after a growth began at the new step and
    // not where the line before it ended.
    QVERIFY(!bytes.left(end).contains('\0'));
    QCOMPARE(describe(parseJournal(bytes).units), done);
    QString closed = journal.path();
    closed.replace(".open", ".log");
    journal.finish();
    PaymentJournal::waitForCuts();
    const QByteArray after = readFile(closed);
    // The close adds to the lines already there and changes none of them, so the file must still
    // begin with the same bytes.
    QVERIFY(after.startsWith(bytes.left(end)));
    QVERIFY(!after.contains('\0'));
    QVERIFY(parseJournal(after).closed);
    QCOMPARE(describe(parseJournal(after).units), done);
}

// Copies a live journal under another name to stand for a crashed run, then lets the original
// close normally. The copy is then the one open file in the folder.
void TestPaymentRunJournal::runLeftOpenIsFoundOnceThenClosed()
{
    QString crashed;
    {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 300000,
                              {unit(1, "A", 100000), unit(2, "B", 100000), unit(3, "C", 100000)}));
        QVERIFY(journal.record(1, state(UnitState::Sent)));
        QVERIFY(journal.record(1, paid("REF-A")));
        QVERIFY(journal.record(2, state(UnitState::Sent)));
        // What a crash leaves: the file as it stands, never closed.
        crashed = journal.path();
        // The copy keeps the name pattern and the .open ending by which leftover runs are found;
        // only the milliseconds differ, so it can't collide with the live file.
        crashed.replace("_000.open", "_999.open");
        QVERIFY(QFile::copy(journal.path(), crashed));
    }
    QList<JournalRun> open = PaymentJournal::leftOpen(root());
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].path, crashed);
    // Unlike the day query, this one also gives units that were not sent, so C is listed here.
    QCOMPARE(describe(open[0].units), (QStringList{"A paid", "B sent", "C not sent"}));
    QCOMPARE(open[0].units[0].result.reference, QByteArray("REF-A"));

    m_now = Morning.addSecs(3600);
    // Works from the parsed run alone: its path says which file to close and rename to .log. The
    // states stay as they were, so B is still sent afterwards and not turned into an outcome.
    PaymentJournal::closeLeftOpen(open[0], m_now);
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());
    QString closed = crashed;
    closed.replace(".open", ".log");
    const JournalRun after = parseJournal(readFile(closed));
    QVERIFY(after.closed);
    // The close follows the last line, not the zeros the crashed run had laid out.
    QVERIFY(!readFile(closed).contains('\0'));
    QCOMPARE(describe(after.units), (QStringList{"A paid", "B sent", "C not sent"}));
}

// The leftover run starts in the last second of February and is looked for in March, so the search
// has to go beyond the current month's folder.
void TestPaymentRunJournal::runLeftOpenLastMonthIsFound()
{
    m_now = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    QString crashed;
    {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 1)}));
        // The name still ends in .open, and that is enough for the copy to be found, whatever
        // stands before the ending.
        crashed = journal.path() + ".crash.open";
        QVERIFY(QFile::copy(journal.path(), crashed));
    }
    m_now = Morning;
    // An open run of this process in the current month. It must not be reported, so exactly one
    // result is expected, and from 202402.
    PaymentJournal current(root(), clock());
    QVERIFY(current.begin("kasir01", "P", "T", 0, {unit(1, "B", 1)}));
    const QList<JournalRun> open = PaymentJournal::leftOpen(root());
    QCOMPARE(open.size(), 1);
    QVERIFY(open[0].path.contains("/202402/"));
}

void TestPaymentRunJournal::lineCutByACrashIsSkipped()
{
    PaymentJournal journal(root(), clock());
    QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
    QVERIFY(journal.record(1, paid("R1")));
    QVERIFY(journal.record(2, state(UnitState::Sent)));
    QByteArray bytes = readFile(journal.path());
    // The live file: its lines, then the zeros laid out ahead of them.
    const qsizetype end = bytes.lastIndexOf("\r\n") + 2;
    QVERIFY(end > 2 && end < bytes.size());
    QCOMPARE(bytes.mid(end), QByteArray(bytes.size() - end, '\0'));
    QCOMPARE(describe(parseJournal(bytes).units), (QStringList{"A paid", "B sent"}));
    bytes.truncate(end);
    const QByteArray whole = bytes;
    // The last line cut halfway, as a crash in the middle of a write leaves it, with or without
    // the zeros after it.
    const qsizetype lastLine = bytes.lastIndexOf("\r\n", bytes.size() - 3) + 2;
    // Keeps the 24 bytes of stamp and blank and 16 bytes of scrambled text, with no CR LF. The
    // stamp is good, so the line has to be rejected for its missing end or broken content.
    bytes.truncate(lastLine + 40);
    // With its last line lost, B falls back to the state before it; A's line came earlier and is
    // untouched.
    QCOMPARE(describe(parseJournal(bytes).units), (QStringList{"A paid", "B not sent"}));
    QCOMPARE(describe(parseJournal(bytes + QByteArray(4096, '\0')).units),
             (QStringList{"A paid", "B not sent"}));
    // Noise in place of a line, and a line with a bad number, change nothing else.
    QByteArray noisy = whole;
    // The noise goes in front of the run's first line, so reading can't depend on the file
    // starting with a good one. The second piece has a valid stamp and fails only in what follows
    // it.
    noisy.insert(0, "garbage\r\n2024-03-15 10:20:30:000 ZZZZ\r\n");
    QCOMPARE(describe(parseJournal(noisy).units), (QStringList{"A paid", "B sent"}));
    // An empty file is a run without units, not an error.
    QVERIFY(parseJournal(QByteArray()).units.isEmpty());
}

// Three runs, two on one day and one on the next, all in the same month folder, so the query has
// to separate days by more than the folder.
void TestPaymentRunJournal::dayQueryGivesPaidAndUnknownByKey()
{
    {
        PaymentJournal journal(root(), clock());
        // Covers each state: D is refused and E never recorded, and neither appears in the day's
        // list. B, sent without an answer, is kept just like the unknown C, since either may have
        // been paid.
        QVERIFY(journal.begin("kasir01", "P", "T", 0,
                              {unit(1, "A", 10), unit(2, "B", 20), unit(3, "C", 30),
                               unit(4, "D", 40), unit(5, "E", 50)}));
        QVERIFY(journal.record(1, paid("R1")));
        QVERIFY(journal.record(2, state(UnitState::Sent)));
        QVERIFY(journal.record(3, state(UnitState::Unknown)));
        QVERIFY(journal.record(4, state(UnitState::Refused)));
    }
    m_now = Morning.addSecs(60);
    {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir02", "P", "T", 0, {unit(1, "A", 11)}));
        QVERIFY(journal.record(1, paid("R2")));
    }
    m_now = Morning.addDays(1);
    {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "B", 20)}));
        QVERIFY(journal.record(1, paid("R3")));
    }
    const QDate day = Morning.date();
    // Runs come oldest first and units in their order within a run. A shows twice because it was
    // paid in two runs; the list doesn't merge units of one key.
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), day)),
             (QStringList{"A paid", "B sent", "C unknown", "A paid"}));
    // With a key, product and customer must both match; the same customer under 100302 gives
    // nothing.
    const QList<JournalUnit> a = PaymentJournal::dayUnits(root(), day, PaymentUnitKey{"100301", "A"});
    QCOMPARE(a.size(), 2);
    QCOMPARE(a[0].result.reference, QByteArray("R1"));
    QCOMPARE(a[1].result.reference, QByteArray("R2"));
    QVERIFY(PaymentJournal::dayUnits(root(), day, PaymentUnitKey{"100302", "A"}).isEmpty());
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), day.addDays(1))), QStringList{"B paid"});
}

// Each row gives the earlier units of the day, the rule, and what should stand in the way of a new
// payment. An empty last column means that the payment may go ahead.
void TestPaymentRunJournal::heldToday_data()
{
    QTest::addColumn<QList<int>>("states"); // the customer's units of the day, oldest first
    QTest::addColumn<int>("rule");
    QTest::addColumn<QByteArray>("held");   // the reference or state of the unit that holds

    const int once = int(SameDayRule::Once);
    const int afterKnown = int(SameDayRule::AfterKnown);
    const int always = int(SameDayRule::Always);
    const int p = int(UnitState::Paid), u = int(UnitState::Unknown), s = int(UnitState::Sent),
              r = int(UnitState::Refused);
    QTest::newRow("bill: nothing today") << QList<int>{} << once << QByteArray();
    QTest::newRow("bill: refused today") << QList<int>{r} << once << QByteArray();
    QTest::newRow("bill: paid today") << QList<int>{p} << once << QByteArray("R1");
    QTest::newRow("bill: sent without an answer") << QList<int>{s} << once << QByteArray("sent");
    // References are numbered by position, so the second unit is R2. The paid unit is preferred as
    // the one to report although an unknown one came first.
    QTest::newRow("bill: unknown, then paid: the paid one")
        << QList<int>{u, p} << once << QByteArray("R2");
    // Under AfterKnown a known outcome, paid included, doesn't stand in the way. The latest unit
    // counts: the next row ends in unknown and is held.
    QTest::newRow("purchase: paid today") << QList<int>{p} << afterKnown << QByteArray();
    QTest::newRow("purchase: last one unknown")
        << QList<int>{p, u} << afterKnown << QByteArray("unknown");
    QTest::newRow("purchase: unknown, then known by an advice")
        << QList<int>{u, p} << afterKnown << QByteArray();
    QTest::newRow("purchase: unknown, then found failed by a check")
        << QList<int>{u, r} << afterKnown << QByteArray();
    // The same states as in the row above but the opposite result. Under Once an earlier open unit
    // goes on holding, where AfterKnown is satisfied by the later known outcome.
    QTest::newRow("bill: unknown, then refused: still the unknown one")
        << QList<int>{u, r} << once << QByteArray("unknown");
    // Always holds nothing, even where the last outcome is unknown.
    QTest::newRow("advice: last one unknown") << QList<int>{u} << always << QByteArray();
}

// What the day's journals say of another payment of one customer and product, by rule.
void TestPaymentRunJournal::heldToday()
{
    QFETCH(QList<int>, states);
    QFETCH(int, rule);
    QFETCH(QByteArray, held);
    for (int i = 0; i < states.size(); ++i) {
        // Each state gets a run of its own, one minute after the one before, so the order of the
        // journals is the order of the states in the row.
        m_now = Morning.addSecs(60 * i);
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
        UnitResult result = state(UnitState(states[i]));
        result.reference = "R" + QByteArray::number(i + 1);
        QVERIFY(journal.record(1, result));
        // Another customer is paid in each run. If the query ignored the customer, this would hold
        // rows that expect nothing, or return the reference OTHER.
        QVERIFY(journal.record(2, paid("OTHER")));
    }
    m_now = Morning.addSecs(3600);
    const auto found = PaymentJournal::heldToday(root(), Morning.date(), {"100301", "A"},
                                                 SameDayRule(rule));
    // An empty held column means no unit may be found; the early return keeps the code below from
    // reading an empty optional.
    QCOMPARE(found.has_value(), !held.isEmpty());
    if (!found)
        return;
    static const char *names[] = {"not sent", "sent", "paid", "refused", "unknown"};
    // A paid unit is identified by its reference, which tells which of several it was; the others
    // by the name of their state.
    QCOMPARE(found->result.state == UnitState::Paid ? found->result.reference
                                                    : QByteArray(names[int(found->result.state)]),
             held);
    // Another product of the same customer, and the next day, are free.
    QVERIFY(!PaymentJournal::heldToday(root(), Morning.date(), {"100302", "A"}, SameDayRule(rule)));
    QVERIFY(!PaymentJournal::heldToday(root(), Morning.date().addDays(1), {"100301", "A"},
                                       SameDayRule(rule)));
}

// Paid and refused both count as known, so either must release the unit.
void TestPaymentRunJournal::laterCheckSettlesUnknown_data()
{
    QTest::addColumn<int>("known");
    QTest::newRow("confirmed") << int(UnitState::Paid);
    QTest::newRow("failed") << int(UnitState::Refused);
}

// A purchase of unknown outcome whose outcome a status check found: found by its customer among
// its products, settled in a journal of its own, and no longer held.
void TestPaymentRunJournal::laterCheckSettlesUnknown()
{
    QFETCH(int, known);
    {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
        QVERIFY(journal.record(1, state(UnitState::Unknown)));
        QVERIFY(journal.record(2, state(UnitState::Unknown)));
    }
    // The settlement starts a minute after the original run and so comes later in the day, which
    // is what lets its state count as the latest.
    m_now = Morning.addSecs(60);
    const QDate day = Morning.date();
    // The unit is of product 100301, so a search limited to 100302 must miss it although the
    // customer matches. The next search lists both products and finds it.
    QVERIFY(!PaymentJournal::unknownToday(root(), day, "A", {"100302"}));
    const std::optional<JournalUnit> found =
        PaymentJournal::unknownToday(root(), day, "A", {"100302", "100301"});
    QVERIFY(found);
    QCOMPARE(found->key, (PaymentUnitKey{"100301", "A"}));
    QCOMPARE(found->amount, qint64(10));

    PaymentJournal unsettled(root(), clock());
    // settle() takes only a known outcome: unknown would leave the unit just as open as before.
    QVERIFY(!unsettled.settle(*found, state(UnitState::Unknown), "kasir01", "P", "T"));
    UnitResult result = state(UnitState(known));
    result.reference = "R9";
    PaymentJournal settlement(root(), clock());
    QVERIFY(settlement.settle(*found, result, "kasir01", "P", "T"));
    // The settlement is begun, recorded and closed within the one call, so the caller has no
    // finish() to make.
    QVERIFY(!settlement.isOpen());
    // Without a product list the search isn't limited to certain products, so it would still see
    // the unit if it had stayed open.
    QVERIFY(!PaymentJournal::unknownToday(root(), day, "A"));
    QVERIFY(!PaymentJournal::heldToday(root(), day, found->key, SameDayRule::AfterKnown));
    // The other customer's is still open; nothing of the settlement is left open.
    QVERIFY(PaymentJournal::unknownToday(root(), day, "B"));
    QVERIFY(PaymentJournal::leftOpen(root()).isEmpty());
}

// What happens to the day's journals between two queries. The values go through the data table as
// int and are cast back for the switch.
enum class Change {
    LiveLine,
    NewRun,
    FileReplaced,
    FileWritten,
    FileRemoved,
    LiveFinished,
    MovedIn,
    OtherDay
};

// The first list is the same in each row: A from the finished run. B is refused there and not yet
// sent in the live run, so it is missing until a change brings it in.
void TestPaymentRunJournal::dayQuerySeesEveryChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // A live run's new line lands in the zeros laid out ahead: its size stays the same.
    QTest::newRow("a line of a live run") << int(Change::LiveLine) << QStringList{"A paid"}
                                          << QStringList{"A paid", "B sent"};
    QTest::newRow("a run begun since")
        << int(Change::NewRun) << QStringList{"A paid"} << QStringList{"A paid", "B paid"};
    QTest::newRow("a finished run put in place of another")
        << int(Change::FileReplaced) << QStringList{"A paid"} << QStringList{"A paid", "B paid"};
    QTest::newRow("a finished run written in place")
        << int(Change::FileWritten) << QStringList{"A paid"} << QStringList{"A paid", "B paid"};
    // The live run is still there, but its only unit was not sent, so nothing is left to list.
    QTest::newRow("a finished run removed")
        << int(Change::FileRemoved) << QStringList{"A paid"} << QStringList{};
    // The names of the day come and go.
    QTest::newRow("the live run finished (renamed)")
        << int(Change::LiveFinished) << QStringList{"A paid"} << QStringList{"A paid", "B sent"};
    QTest::newRow("a finished run moved in")
        << int(Change::MovedIn) << QStringList{"A paid"} << QStringList{"A paid", "B paid"};
    QTest::newRow("a run of another day of the month begun")
        << int(Change::OtherDay) << QStringList{"A paid"} << QStringList{"A paid"};
}

// Each ask of the day reads what the journals hold then, whatever an earlier ask read.
void TestPaymentRunJournal::dayQuerySeesEveryChange()
{
    QFETCH(int, change);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const QDate day = Morning.date();
    QString finished;
    {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
        QVERIFY(journal.record(1, paid("R1")));
        QVERIFY(journal.record(2, state(UnitState::Refused)));
        // Worked out while the journal is open; the file takes this name when the block ends and
        // the journal closes.
        finished = journal.path().replace(".open", ".log");
    }
    m_now = Morning.addSecs(60);
    PaymentJournal live(root(), clock());
    QVERIFY(live.begin("kasir01", "P", "T", 0, {unit(1, "B", 20)}));
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), day)), before);
    // Asked twice on purpose: the second answer may come from what the first one kept, and it has
    // to be the same.
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), day)), before);

    switch (Change(change)) {
    case Change::LiveLine: {
        // Comparing sizes proves that the line went into the zeros. A check for changes that looks
        // at the file size alone would miss it.
        const qint64 size = QFileInfo(live.path()).size();
        QVERIFY(live.record(1, state(UnitState::Sent)));
        QCOMPARE(QFileInfo(live.path()).size(), size);
        break;
    }
    case Change::NewRun: {
        // A later time gives the run a name after the others, so its B comes after A. It closes at
        // the end of the case, before the final query.
        m_now = Morning.addSecs(120);
        PaymentJournal next(root(), clock());
        QVERIFY(next.begin("kasir01", "P", "T", 0, {unit(1, "B", 20)}));
        QVERIFY(next.record(1, paid("R2")));
        break;
    }
    case Change::FileReplaced: {
        // The same run with its second unit paid after all, its file a few bytes longer.
        QTemporaryDir other;
        // The clock stands at Morning as it did for the finished run, and the folder is a
        // different one, so a full run can be made without touching the files being queried.
        PaymentJournal journal(other.path(), [] { return Morning; });
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10), unit(2, "B", 20)}));
        QVERIFY(journal.record(1, paid("R1")));
        QVERIFY(journal.record(2, paid("R2")));
        const QString path = journal.path().replace(".open", ".log");
        journal.finish();
        // QFile::copy() doesn't overwrite an existing file, so the old one has to go first.
        QVERIFY(QFile::remove(finished));
        QVERIFY(QFile::copy(path, finished));
        break;
    }
    case Change::FileWritten: {
        // Its second unit paid after all, in a line added to the same file.
        PaymentJournal::waitForCuts();
        QFile file(finished);
        QVERIFY(file.open(QIODevice::Append));
        // The fields are those of a paid unit: the unit's number, the state, the reference, two
        // empty fields, then three ones as paid() sets them. The line stands after the close of
        // the run and must still count.
        const QByteArray line =
            journalLine({"STATE", "2", "PAID", "R2", "", "", "1", "1", "1"}, Morning);
        QCOMPARE(file.write(line), line.size());
        break;
    }
    case Change::FileRemoved:
        QVERIFY(QFile::remove(finished));
        break;
    case Change::LiveFinished:
        // Two changes at once: a new state inside the file and a new name for it. The query must
        // neither lose the run nor list it twice.
        QVERIFY(live.record(1, state(UnitState::Sent)));
        live.finish();
        break;
    case Change::MovedIn: {
        // Made beside the month folder and moved into it under a name of the day.
        m_now = Morning.addSecs(120);
        PaymentJournal journal(m_dir->path() + "/elsewhere/", clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, "B", 20)}));
        QVERIFY(journal.record(1, paid("R2")));
        const QString path = journal.path().replace(".open", ".log");
        journal.finish();
        // The file has its final length before it is moved, so the move is the only change left to
        // notice.
        PaymentJournal::waitForCuts();
        // The file keeps its own name, made from 10:22:30 of the same day. That name is what makes
        // it part of the day once it lies in the month folder.
        QVERIFY(QFile::rename(path, QFileInfo(finished).path() + u'/' +
                                        QFileInfo(path).fileName()));
        break;
    }
    case Change::OtherDay: {
        // The 14th lies in the same month folder as the 15th, so the folder changes while the
        // answer for the 15th must not.
        m_now = Morning.addDays(-1);
        PaymentJournal yesterday(root(), clock());
        QVERIFY(yesterday.begin("kasir01", "P", "T", 0, {unit(1, "B", 20)}));
        QVERIFY(yesterday.record(1, paid("R0")));
        // Asked for in between, that day gives its own.
        QCOMPARE(describe(PaymentJournal::dayUnits(root(), day.addDays(-1))),
                 QStringList{"B paid"});
        break;
    }
    }
    // In each case except LiveFinished the live run is still open here, so the answer mixes open
    // and closed files.
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), day)), after);
}

// Runs begun in one instant (a clock set back, or standing still) each keep their own file,
// and each is closed under its own name.
void TestPaymentRunJournal::runsOfOneInstantKeepTheirOwnFiles()
{
    // Each journal closes at the end of its pass, so the next begin() meets a .log of the same
    // instant and no .open. A free name must therefore be looked for among closed files too, or
    // the rename at the close would collide.
    for (const char *customer : {"A", "B", "C"}) {
        PaymentJournal journal(root(), clock());
        QVERIFY(journal.begin("kasir01", "P", "T", 0, {unit(1, customer, 10)}));
        QVERIFY(journal.record(1, paid(QByteArray("R") + customer)));
    }
    const QDir folder(PaymentJournal::monthFolder(root(), Morning.date()));
    // The first run has the plain name, and the later ones get _1 and _2 before the ending. Sorted
    // by name this is also the order in which they began.
    QCOMPARE(folder.entryList({"payment_journal_*"}, QDir::Files, QDir::Name),
             (QStringList{"payment_journal_20240315_102030_000.log",
                          "payment_journal_20240315_102030_000_1.log",
                          "payment_journal_20240315_102030_000_2.log"}));
    QCOMPARE(describe(PaymentJournal::dayUnits(root(), Morning.date())),
             (QStringList{"A paid", "B paid", "C paid"}));
}

// A plain file under the folder's name keeps the folder from being created for every user, whereas
// permission bits don't stop an administrator.
void TestPaymentRunJournal::unwritableFolderRefusesTheRun()
{
    QFile blocker(m_dir->path() + "/logging");
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    PaymentJournal journal(root(), clock());
    QVERIFY(!journal.begin("kasir01", "P", "T", 0, {unit(1, "A", 10)}));
    QVERIFY(!journal.isOpen());
    // After a refused begin() there is nowhere to write, and record() says so by returning false.
    // A caller that sends only after a successful record() then sends nothing.
    QVERIFY(!journal.record(1, state(UnitState::Sent)));
}

// Runs the tests under a QCoreApplication, without a display. The .moc include below is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPaymentRunJournal)
#include "tst_paymentRunJournal.moc"
