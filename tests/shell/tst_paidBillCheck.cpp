// The reprint screen against loket-sim: the "502" count and record queries as they go out, the
// rows the records give, the copies printed from the kept record bodies, and every way a lookup
// or a print can fail; with the ID rules, the count, the private-data heads and the removal
// below the widgets.

#include "shell/u_cekpelunasan.h"

#include "billers/u_plnprepaidvx.h"
#include "common/uStatusState.h"
#include "host/serviceEntries.h"
#include "host/u_DM.h"
#include "platform/uProgramClock.h"
#include "vkunit/vkRupiahEdit.h"

#include "cashierFixture.h"
#include "testSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace paidcheck;
using testsupport::shownTexts;
using testsupport::type;

namespace
{

// The purchase is made under Meter and the charge under Registration, yet mainRoad looks the sale
// up by Idpel. Customer is the ID that the hand-built records carry. All four are shorter than the
// 20 characters an ID takes in a query, so expected values need padding.
constexpr char Idpel[] = "532100000001";
constexpr char Meter[] = "14012345678";
constexpr char Registration[] = "5392211000123";
constexpr char Customer[] = "990011223344"; // the paid records of the tests' world

QByteArray blank(int n)
{
    return QByteArray(n, ' ');
}

// A private-data record: head (6), language, the unique numbers (20 each), buy flag, pay kind,
// date, time, name, amount, admin fee, two references and the record id.
QByteArray privateData(const QByteArray &Head, const QByteArrayList &Ids, const QByteArray &Name,
                       qint64 Amount, qint64 AdminFee, const QByteArray &Date = "15032024")
{
    // With one ID the text is 171 characters long: 27 up to the end of the ID, 2 flags, 14 of date
    // and time, 30 of name, 24 of amounts, 64 blanks and 10 of record id. Each further ID pushes
    // everything behind it back by 20.
    QByteArray text = Head + "0";
    for (const QByteArray &id : Ids)
        text += id.leftJustified(20);
    // The padding calls do not cut, so a name over 30 characters or an amount over 12 digits would
    // shift every column after it. An amount of 100000 becomes "000000100000".
    return text + "00" + Date + "102030" + Name.leftJustified(30) +
           QByteArray::number(Amount).rightJustified(12, '0') +
           QByteArray::number(AdminFee).rightJustified(12, '0') + blank(64) + "0000000001";
}

// Builds one paid record as a map from field number to text. Total goes into field 4 on its own
// and is not checked against the amounts inside Field48, so a test can make the two disagree and
// see which one the screen reads.
QJsonObject paidRecord(const QByteArray &Field48, qint64 Total, const QByteArray &Receipt,
                       const QByteArray &Trace = "000123")
{
    return {{"4", QString::fromLatin1(QByteArray::number(Total).rightJustified(12, '0'))},
            {"11", QString::fromLatin1(Trace)},
            {"37", "240315000001"},
            {"39", "00"},
            {"48", QString::fromLatin1(Field48)},
            {"62", QString::fromLatin1(Receipt)},
            {"63", "STUB " + QString::fromLatin1(Trace)},
            {"102", "1"}};
}

// The demo world whose first point has these paid records by day.
std::function<void(QJsonObject &)> withRecords(const QJsonObject &Days)
{
    // Days is captured by copy because the fixture calls this function after withRecords has
    // returned. Qt's JSON getters hand out copies, so the changed point must be put back into the
    // array, and the array back into the world, or the records would be lost.
    return [Days](QJsonObject &world) {
        QJsonArray points = world.value("payment_points").toArray();
        QJsonObject point = points[0].toObject();
        point.insert("paid_records", Days);
        points[0] = point;
        world.insert("payment_points", points);
    };
}

// Three payments of Customer on 15 March 2024, the day the screen opens on. Record 1 is "SITI 1"
// with 100000 + 2500 = 102500 and trace "000121"; record 3 is "SITI 3" with 302500 and "000123".
// The differing names let a test tell which records arrived.
QJsonObject threeRecords()
{
    QJsonArray day;
    for (int i = 1; i <= 3; ++i)
        day.append(paidRecord(privateData("400011", {Customer}, "SITI " + QByteArray::number(i),
                                          100000 * i, 2500),
                              100000 * i + 2500, "STRUK AIR " + QByteArray::number(i),
                              "00012" + QByteArray::number(i)));
    return {{"2024-03-15", day}};
}

// A cell without an item gives an empty string instead of being skipped, so the list has one entry
// per row and positions match row numbers.
QStringList gridColumn(const QTableWidget *Grid, int Column)
{
    QStringList cells;
    for (int r = 0; r < Grid->rowCount(); ++r)
        cells << (Grid->item(r, Column) ? Grid->item(r, Column)->text() : QString());
    return cells;
}

QByteArrayList lines(const QByteArray &Job)
{
    return Job.split('\n');
}

// A row made without any lookup. The name is derived from the ID so that removal can check that
// both moved together; fields not set here, such as the body and the amounts, keep the defaults of
// PaidBillRow.
PaidBillRow row(const QByteArray &Id, const QByteArray &Ids = {})
{
    PaidBillRow r;
    r.customerId = Id;
    r.name = "NAMA " + Id.trimmed();
    r.ids = Ids;
    return r;
}

} // namespace

// Each test starts a simulator world, opens the screen on it, works the real widgets, and then
// compares three things: the requests sent, the message boxes shown and the rows or print jobs
// left behind. Message boxes are answered from a script prepared beforehand, so an expected box
// needs its answer queued before the action that raises it.
class TestPaidBillCheck : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    // Empty until a test has started the fixture, and released again in cleanup, so no screen
    // carries its rows over into the next test.
    std::unique_ptr<TF_cekpelunasan> form;

    // Starts the simulator first and the screen second, then waits until the window is exposed so
    // that clicks and key presses reach it. Empty Days leave the demo world as it is. Callers wrap
    // the call in QVERIFY, since a false result means that form may not be usable.
    bool start(const QJsonObject &Days = {}, int TimeoutSeconds = 5)
    {
        testsupport::CashierOptions options{.entry = ServiceEntry::ElectricityPrepaid,
                                            .timeoutSeconds = TimeoutSeconds};
        if (!Days.isEmpty())
            options.change = withRecords(Days);
        // QVERIFY in the caller would only report that start() was false, so the fixture's own
        // error text is logged here.
        if (!fx.start(options)) {
            qWarning("%s", qPrintable(fx.errorString()));
            return false;
        }
        form = std::make_unique<TF_cekpelunasan>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // One lookup as a cashier does it: fill the ID field, then press dxProses. Answers holds one
    // reply for each message box the lookup is expected to raise; the default of none fits a
    // lookup that should pass silently.
    void proses(const QByteArray &Id, const QList<quint8> &Answers = {})
    {
        type(form->txtKodePembayaran, QString::fromLatin1(Id));
        testsupport::pay(form->dxProses, Answers);
    }

    // Both kinds of "502" request come back here, the count query and the record queries, in the
    // order sent. A lookup that finds three records therefore gives four entries.
    QList<QJsonObject> lookups(int Mark) const { return fx.management("502", Mark); }

    // Makes a real sale, so that the simulator holds a paid record and the printer holds an
    // original receipt to compare the copy with. The 30000 typed as payment is more than the
    // 22.500 total that mainRoad later reads from the row.
    void buyToken()
    {
        // The tag is a shared variable and the same form class serves both sales, so it is set
        // before the form is built; payCharge uses 2 and other input fields.
        MenuItemTag = 1;
        TF_plnprepaidvx token;
        token.show();
        type(token.txtNoMeterSmart, Meter);
        QTest::keyClick(token.txtNoMeterSmart, Qt::Key_Return);
        type(token.txtBayarPrepaid, "30000");
        testsupport::pay(token.buBayarSmart,
                         {MessageButton::Ya, MessageButton::Ya, MessageButton::OK});
    }

    // The second sale is there to show that the lookup picks by customer: mainRoad expects two
    // receipts printed but only one row for Idpel.
    void payCharge()
    {
        MenuItemTag = 2;
        TF_plnprepaidvx charge;
        charge.show();
        type(charge.txtNoReg, Registration);
        QTest::keyClick(charge.txtNoReg, Qt::Key_Return);
        type(charge.txtBayarTaglis, "1300000");
        // Both answers must be queued before the Return key below, because the key press runs the
        // payment and its boxes before it returns.
        MessageScript::queue(MessageButton::Ya);
        MessageScript::queue(MessageButton::OK);
        QTest::keyClick(charge.txtBayarTaglis, Qt::Key_Return);
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }

    // Runs after every test function and after every data row of one.
    void cleanup()
    {
        // An answer still waiting means that an expected box did not appear, so a test fails here
        // even if its own comparisons passed.
        QCOMPARE(MessageScript::pending(), 0);
        // The screen works on the connection the fixture set up, so it is destroyed before the
        // fixture is shut down.
        form.reset();
        fx.finish();
    }

    // Qt Test pairs each function with the one of the same name ending in _data and runs it once
    // per row. A new test must be declared among these private slots, or it will not be run.
    void mainRoad();
    void customerIds_data();
    void customerIds();
    void duplicates_data();
    void duplicates();
    void counts_data();
    void counts();
    void privateDataHeads_data();
    void privateDataHeads();
    void markersInARecordKeepTheColumns();
    void removal_data();
    void removal();
    void removalOnScreen();
    void printWithEmptyList();
    void anotherDay();
    void lookupFailures_data();
    void lookupFailures();
    void recordCutShort();
    void recordFailingTheChecksIsListed();
    void rowsNameTheirCustomer_data();
    void rowsNameTheirCustomer();
    void printerFailureKeepsRows();
    void unreadableBodyKeepsItsRow();
    void twoQuickClicks();
    void idField();
    void simulatorAnswers_data();
    void simulatorAnswers();
};

// The whole path in one test: two sales, a lookup, the grid, the printed copy and the log. The
// records come from the sales themselves, not from hand-built data, so the copy can be compared
// line by line with the receipt of the sale.
void TestPaidBillCheck::mainRoad()
{
    QVERIFY(start());
    buyToken();
    payCharge();
    QCOMPARE(fx.printedJobs().size(), 2);
    const QByteArray purchase = fx.printedJobs().first().bytes;
    // The sales raised boxes of their own; they are dropped here so that shownTexts() below covers
    // the lookup alone.
    MessageScript::clear();

    QCOMPARE(form->dtpTanggalTransaksi->date(), testsupport::FixedNow.date());
    const int mark = fx.mark();
    proses(Idpel);
    QCOMPARE(shownTexts(), QByteArrayList());
    const QList<QJsonObject> sent = lookups(mark);
    QCOMPARE(sent.size(), 2);
    // The count query is nine zeros, the ID padded to 20 and the date as ddMMyyyy: 9 + 20 + 8 = 37
    // characters.
    QCOMPARE(SimFixture::field(sent[0], 48),
             "000000000" + QByteArray(Idpel).leftJustified(20) + "15032024");
    // The record query replaces the nine zeros with the record number "001" and the six characters
    // taken from the count answer: count "001" and token "001". Without the token of a count the
    // simulator refuses a record query, as simulatorAnswers shows.
    QCOMPARE(SimFixture::field(sent[1], 48),
             "001" + QByteArray("001001") + QByteArray(Idpel).leftJustified(20) + "15032024");
    QCOMPARE(form->txtKodePembayaran->text(), QString());

    QCOMPARE(form->rows().size(), 1);
    const PaidBillRow &found = form->rows()[0];
    QCOMPARE(found.customerId, QByteArray(Idpel).leftJustified(20));
    QCOMPARE(found.name, QByteArray("AGUS SETIAWAN"));
    QCOMPARE(found.amount, QByteArray("20.000"));
    QCOMPARE(found.adminFee, QByteArray("2.500"));
    QCOMPARE(found.total, QByteArray("22.500"));
    QCOMPARE(found.date, QByteArray("15-03-2024"));
    QCOMPARE(form->sgMulti->rowCount(), 1);
    QCOMPARE(form->sgMulti->item(0, 2)->text(), QString("AGUS SETIAWAN"));
    QCOMPARE(form->sgMulti->item(0, 5)->text(), QString("22.500"));
    // Column 7 keeps the answer body the row came from. It is hidden from the cashier together
    // with columns 8 and 9.
    QCOMPARE(form->sgMulti->item(0, 7)->text().toLatin1(), found.body);
    for (int hidden : {7, 8, 9})
        QVERIFY(form->sgMulti->isColumnHidden(hidden));

    // Printing asks no question; the single OK closes the closing message.
    testsupport::pay(form->dxCetak, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList({DoneText}));
    QCOMPARE(MessageScript::last().code, QByteArray(InfoCode));
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 3);
    const QByteArrayList original = lines(purchase);
    const QByteArrayList copy = lines(jobs[2].bytes);
    QCOMPARE(copy.size(), original.size());
    int differing = 0;
    // A copy must equal the original except for one line, where "ASLI" is replaced by "COPY".
    // Putting "ASLI" back must give the original line exactly, so a shifted column or a changed
    // amount on that line is caught too.
    for (int i = 0; i < copy.size(); ++i) {
        if (copy[i] == original[i])
            continue;
        ++differing;
        QVERIFY2(original[i].contains("ASLI") && copy[i].contains("COPY"), copy[i].constData());
        QCOMPARE(QByteArray(copy[i]).replace("COPY", "ASLI"), original[i]);
    }
    QCOMPARE(differing, 1);
    // The log line carries the ID without the padding that the row's customerId has.
    QVERIFY(fx.activity().contains("siap cetak cek pelunasan: 532100000001"));
    // Rows whose copy was printed leave the list; printerFailureKeepsRows and
    // unreadableBodyKeepsItsRow cover the rows that stay.
    QVERIFY(form->rows().isEmpty());
    QCOMPARE(form->sgMulti->rowCount(), 0);
}

// An ID without a slash is taken as typed. With slashes it needs at least four parts; one or two
// slashes give Incomplete and an empty ID.
void TestPaidBillCheck::customerIds_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("check");
    QTest::addColumn<QByteArray>("id");
    using C = CustomerId::Check;
    QTest::newRow("empty") << QByteArray() << int(C::Empty) << QByteArray();
    QTest::newRow("plain") << QByteArray("532100000001") << int(C::Ok)
                           << QByteArray("532100000001");
    QTest::newRow("two parts") << QByteArray("a/b") << int(C::Incomplete) << QByteArray();
    QTest::newRow("three parts") << QByteArray("1/2/3") << int(C::Incomplete) << QByteArray();
    // The second part is brought to exactly three characters, so "2" becomes "2" and two blanks.
    QTest::newRow("four parts") << QByteArray("1/2/3/4") << int(C::Ok) << QByteArray("1/2  /3/4");
    // Parts after the fourth are dropped, so this gives the same ID as four parts.
    QTest::newRow("five parts") << QByteArray("1/2/3/4/5") << int(C::Ok)
                                << QByteArray("1/2  /3/4");
    // The ID itself keeps all 25 letters; the cut to 20 happens only when the query is built. The
    // duplicate check depends on this difference.
    QTest::newRow("longer than the query's 20")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY") << int(C::Ok)
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY");
    // The second part is cut as well as padded: "ABCDE" becomes "ABC", while the other parts keep
    // their length.
    QTest::newRow("long second part cut")
        << QByteArray("10/ABCDE/7/99") << int(C::Ok) << QByteArray("10/ABC/7/99");
}

void TestPaidBillCheck::customerIds()
{
    QFETCH(QByteArray, typed);
    QFETCH(int, check);
    QFETCH(QByteArray, id);
    const CustomerId got = customerId(typed);
    QCOMPARE(int(got.check), check);
    QCOMPARE(got.id, id);
    // A rebuilt ID goes out within the query's 20 characters, the query always 37.
    if (got.ok())
        QCOMPARE(countQuery(got.id, QDate(2024, 3, 15)).size(), QueryLength);
}

// The check compares the ID made from the typed text, after rebuilding, with column 1 of the
// listed rows, whose surrounding blanks do not count.
void TestPaidBillCheck::duplicates_data()
{
    QTest::addColumn<QByteArray>("listed"); // column 1 of the row already listed
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("blanks around column 1")
        << QByteArray("  990011223344      ") << QByteArray(Customer) << true;
    QTest::newRow("another case") << QByteArray("ab12") << QByteArray("ab12") << false;
    // A row lists only the 20 letters that fit the query, while the typed ID still has 25, so the
    // two differ and the lookup is sent again.
    QTest::newRow("an ID past 20 never matches its cut column 1")
        << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY") << false;
    QTest::newRow("typed as the rebuilt ID")
        << QByteArray("1/2  /3/4") << QByteArray("1/2/3/4") << true;
}

// The number of requests tells the two outcomes apart: a duplicate is stopped before anything is
// sent, while any other ID sends its count query. Neither outcome adds a row, because the world
// holds payments of Customer only and Customer is typed only in the duplicate case.
void TestPaidBillCheck::duplicates()
{
    QFETCH(QByteArray, listed);
    QFETCH(QByteArray, typed);
    QFETCH(bool, duplicate);
    QVERIFY(start(threeRecords()));
    form->AddPaidBillRow(row(listed));
    const int mark = fx.mark();
    // Typed letters are upper-cased: "ab12" goes out as "AB12", which is not listed.
    proses(typed, {MessageButton::OK});
    // Works out the ID the screen should have used. Text without small letters goes through
    // customerId, so "1/2/3/4" gets its padded second part; "ab12" is just upper-cased.
    const QByteArray sentId = typed.toUpper() == typed ? customerId(typed).id : typed.toUpper();
    if (duplicate) {
        QCOMPARE(shownTexts(), QByteArrayList({duplicateText(sentId)}));
        QCOMPARE(lookups(mark).size(), 0);
    } else {
        QCOMPARE(lookups(mark).size(), 1);
        // Characters 9 to 28 of the query are the ID. The last argument of leftJustified allows
        // cutting, which the 25-letter case needs to match the 20 letters sent.
        QCOMPARE(SimFixture::field(lookups(mark)[0], 48).mid(9, 20),
                 sentId.leftJustified(20, ' ', true));
        QCOMPARE(shownTexts(), QByteArrayList({"DATA TIDAK DITEMUKAN"}));
    }
    QCOMPARE(form->rows().size(), 1);
}

// The count is the three characters from position 3: "000003001" gives 3. Text that is no number,
// or a field too short to hold the count, gives 0 and not an error.
void TestPaidBillCheck::counts_data()
{
    QTest::addColumn<QByteArray>("field48");
    QTest::addColumn<int>("count");
    QTest::newRow("000") << QByteArray("000000001") << 0;
    QTest::newRow("abc") << QByteArray("000abc001") << 0;
    QTest::newRow("003") << QByteArray("000003001") << 3;
    QTest::newRow("short") << QByteArray("0000") << 0;
}

// Checks the parsing alone first, then its effect on the screen: the count decides how many record
// queries follow, and a count of 0 ends the lookup without a box.
void TestPaidBillCheck::counts()
{
    QFETCH(QByteArray, field48);
    QFETCH(int, count);
    QCOMPARE(paymentCount(field48), count);
    QVERIFY(start(threeRecords()));
    // Product "000" is the start of a count query, so the record queries are left alone. The "003"
    // case sends the same count and token the simulator gives by itself, which is why its three
    // records can then be fetched.
    QVERIFY(fx.sim->addFault({{"role", "admin"},
                              {"code", "502"},
                              {"product", "000"},
                              {"set_fields", QJsonObject{{"48", QString::fromLatin1(field48)}}}}));
    const int mark = fx.mark();
    proses(Customer);
    QCOMPARE(shownTexts(), QByteArrayList());
    // One count query plus one query per record, so the "003" case sends four.
    QCOMPARE(lookups(mark).size(), 1 + count);
    QCOMPARE(form->rows().size(), count);
}

// The head decides how many unique numbers stand before the other items. Read with the wrong
// number of them, the name and amount would be taken from columns 20 characters away.
void TestPaidBillCheck::privateDataHeads_data()
{
    QTest::addColumn<QByteArray>("field48");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("amount");
    // The row takes the first unique number as its customer ID; the second only moves the later
    // items back.
    QTest::newRow("100302: two unique numbers")
        << privateData("100302", {Customer, Meter}, "AGUS", 50000, 2500)
        << QByteArray(Customer).leftJustified(20) << QByteArray("AGUS") << QByteArray("50.000");
    QTest::newRow("77XXX1 read as 400001")
        << privateData("77XXX1", {Customer}, "BUDI", 75000, 3000)
        << QByteArray(Customer).leftJustified(20) << QByteArray("BUDI") << QByteArray("75.000");
    QTest::newRow("blank head read as 400001")
        << privateData(blank(6), {Customer}, "CITRA", 1000, 0)
        << QByteArray(Customer).leftJustified(20) << QByteArray("CITRA") << QByteArray("1.000");
    QTest::newRow("000000 is no number above 0")
        << privateData("000000", {Customer}, "DEWI", 1000, 0)
        << QByteArray(Customer).leftJustified(20) << QByteArray("DEWI") << QByteArray("1.000");
    // Only 19 characters: the head, the language and 12 of the ID's 20. The ID comes back without
    // padding because the text ends there.
    QTest::newRow("short record: items empty, still listed")
        << QByteArray("4000110") + Customer << QByteArray(Customer) << QByteArray()
        << QByteArray();
}

void TestPaidBillCheck::privateDataHeads()
{
    QFETCH(QByteArray, field48);
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, amount);
    // Every case gets 52500 in field 4, whatever its private data says.
    QVERIFY(start({{"2024-03-15", QJsonArray{paidRecord(field48, 52500, "STRUK")}}}));
    proses(Customer);
    QCOMPARE(shownTexts(), QByteArrayList());
    QCOMPARE(form->rows().size(), 1);
    const PaidBillRow &got = form->rows()[0];
    QCOMPARE(got.customerId, id);
    QCOMPARE(got.name, name);
    QCOMPARE(got.amount, amount);
    // For BUDI the parts would add up to 78.000, and for the short record there are none, yet the
    // total is 52.500: it comes from field 4 and is not a sum.
    QCOMPARE(got.total, QByteArray("52.500"));
}

// The text "<>" occurs inside both a name and a receipt here. It must stay plain data in the name,
// while the receipt's markers still yield the value of hidden column 9.
void TestPaidBillCheck::markersInARecordKeepTheColumns()
{
    const QByteArray receipt = "LFSTRUK <> LUNAS<>BLTH<>|";
    QVERIFY(start({{"2024-03-15",
                    QJsonArray{paidRecord(privateData("400011", {Customer}, "A<>B", 1000, 500),
                                          1500, receipt)}}}));
    proses(Customer);
    QCOMPARE(form->rows().size(), 1);
    QCOMPARE(form->rows()[0].name, QByteArray("A<>B"));
    QCOMPARE(form->rows()[0].total, QByteArray("1.500"));
    // Column 6 still holding the date shows that the "<>" in the name, four columns earlier, did
    // not push the later cells along.
    QCOMPARE(form->sgMulti->item(0, 6)->text(), QString("15-03-2024"));
    // The value of column 9 is the text between the second and third marker of this receipt.
    QCOMPARE(form->sgMulti->item(0, 9)->text(), QString("BLTH"));
    testsupport::pay(form->dxCetak, {MessageButton::OK});
    QVERIFY(fx.printed().contains("STRUK <> LUNAS<>BLTH<>"));
}

// Numbers count from 1, as in the grid's first column. The ids are expected by position and do not
// follow the customer: taking out the first of A/i1, B/i2, C/i3 leaves B with i1 and C with i2, so
// it is the last ids value that goes.
void TestPaidBillCheck::removal_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArrayList>("left");    // the IDs left, in order
    QTest::addColumn<QByteArrayList>("leftIds"); // column 8 of the rows left
    QTest::newRow("first") << 1 << QByteArrayList{"B", "C"} << QByteArrayList{"i1", "i2"};
    QTest::newRow("middle") << 2 << QByteArrayList{"A", "C"} << QByteArrayList{"i1", "i2"};
    QTest::newRow("last") << 3 << QByteArrayList{"A", "B"} << QByteArrayList{"i1", "i2"};
    // A number outside 1 to 3 changes nothing and makes removeRow return false.
    QTest::newRow("zero") << 0 << QByteArrayList{"A", "B", "C"}
                          << QByteArrayList{"i1", "i2", "i3"};
    QTest::newRow("past the end") << 4 << QByteArrayList{"A", "B", "C"}
                                  << QByteArrayList{"i1", "i2", "i3"};
}

void TestPaidBillCheck::removal()
{
    QFETCH(int, number);
    QFETCH(QByteArrayList, left);
    QFETCH(QByteArrayList, leftIds);
    QList<PaidBillRow> rows{row("A", "i1"), row("B", "i2"), row("C", "i3")};
    // The result must be true exactly when a row went, that is, when two of the three are left.
    QCOMPARE(removeRow(rows, number), left.size() == 2);
    QByteArrayList ids, hidden;
    for (const PaidBillRow &r : rows) {
        ids << r.customerId;
        hidden << r.ids;
        // The name moves up together with its customer ID, unlike the ids value.
        QCOMPARE(r.name, "NAMA " + r.customerId);
    }
    QCOMPARE(ids, left);
    QCOMPARE(hidden, leftIds);
    QCOMPARE(reprintLogLine(rows), "siap cetak cek pelunasan: " + left.join(", "));
}

// Rows are added straight to the screen, without a lookup; refresh() then brings them into the
// grid, where they can be selected.
void TestPaidBillCheck::removalOnScreen()
{
    QVERIFY(start());
    for (const char *id : {"A", "B", "C"})
        form->AddPaidBillRow(row(id));
    form->refresh();
    type(form->txtKodePembayaran, "XYZ");
    // Without a selected row the button only shows its message and empties the ID field; the list
    // stays as it was.
    testsupport::pay(form->buHapus, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList({NoSelectionText}));
    QCOMPARE(form->txtKodePembayaran->text(), QString());
    QCOMPARE(form->rows().size(), 3);

    // selectRow counts from 0, so this picks B, the row numbered 2. After the removal the first
    // column is numbered afresh as 1 and 2, without a gap.
    form->sgMulti->selectRow(1);
    QTest::mouseClick(form->buHapus, Qt::LeftButton);
    QCOMPARE(gridColumn(form->sgMulti, 0), QStringList({"1", "2"}));
    QCOMPARE(gridColumn(form->sgMulti, 1), QStringList({"A", "C"}));

    // Clearing takes the rows away but must leave the ten columns and their headings in place for
    // the next lookup.
    QTest::mouseClick(form->buClear, Qt::LeftButton);
    QVERIFY(form->rows().isEmpty());
    QCOMPARE(form->sgMulti->rowCount(), 0);
    QCOMPARE(form->sgMulti->columnCount(), 10);
    QCOMPARE(form->sgMulti->horizontalHeaderItem(1)->text(), QString("ID.PELANGGAN"));
}

// An empty list is caught before printing starts: there is no print job and no line in the
// activity log either.
void TestPaidBillCheck::printWithEmptyList()
{
    QVERIFY(start());
    testsupport::pay(form->dxCetak, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList({paidcheck::NothingToPrintText}));
    QVERIFY(fx.printedJobs().isEmpty());
    QVERIFY(fx.activity().isEmpty());
}

// The payment lies one day before the date the screen opens on, so the same ID is not found at
// first and is found once the date is changed. This shows that the date field, and not the clock,
// goes into the query.
void TestPaidBillCheck::anotherDay()
{
    QVERIFY(start({{"2024-03-14",
                    QJsonArray{paidRecord(privateData("400011", {Customer}, "KEMARIN", 1000, 500,
                                                      "14032024"),
                                          1500, "STRUK KEMARIN")}}}));
    QCOMPARE(form->dtpTanggalTransaksi->date(), QDate(2024, 3, 15));
    QCOMPARE(form->dtpTanggalTransaksi->displayFormat(), QString("dd-MM-yyyy"));
    proses(Customer, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList({"DATA TIDAK DITEMUKAN"}));
    QVERIFY(form->rows().isEmpty());

    MessageScript::clear();
    form->dtpTanggalTransaksi->setDate(QDate(2024, 3, 14));
    const int mark = fx.mark();
    proses(Customer);
    // The last 8 characters of the query are the date chosen on the screen.
    QCOMPARE(SimFixture::field(lookups(mark)[0], 48).right(8), QByteArray("14032024"));
    QCOMPARE(form->rows().size(), 1);
    QCOMPARE(form->rows()[0].date, QByteArray("14-03-2024"));
}

void TestPaidBillCheck::lookupFailures_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the count query
    QTest::addColumn<QByteArray>("text");   // the one box of the failure
    // A failed exchange has its own box, and the screen adds none.
    QTest::newRow("no answer") << QJsonObject{{"no_answer", true}}
                               << QByteArray(testsupport::AdminFailureBox);
    QTest::newRow("closed") << QJsonObject{{"close_unhandled", true}}
                            << QByteArray(testsupport::AdminFailureBox);
    QTest::newRow("cut") << QJsonObject{{"cut_bytes", 10}}
                         << QByteArray(testsupport::AdminFailureBox);
    QTest::newRow("field 42 fails the check")
        << QJsonObject{{"set_fields", QJsonObject{{"42", "LKT99999"}}}}
        << QByteArray(CheckFailedText);
    QTest::newRow("field 45 fails the check")
        << QJsonObject{{"set_fields", QJsonObject{{"45", "0000000000000000"}}}}
        << QByteArray(CheckFailedText);
    // When the count is refused, the text comes from field 48 even though field 62 is filled.
    // Refused records differ: rowsNameTheirCustomer has them show field 62 first.
    QTest::newRow("refused: field 48 shown")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"48", "SISTEM SEDANG SIBUK"},
                                                  {"62", "NOT THIS"}}}}
        << QByteArray("SISTEM SEDANG SIBUK");
}

// Whatever goes wrong with the count, the result must be the same: one box, no record query, the
// earlier row untouched and the ID field emptied.
void TestPaidBillCheck::lookupFailures()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, text);
    // The timeout is cut to 2 seconds so that the case without an answer does not hold up the run.
    QVERIFY(start(threeRecords(), 2));
    form->AddPaidBillRow(row("EARLIER"));
    // The row gives only the kind of fault; these keys limit it to count queries.
    fault.insert("role", "admin");
    fault.insert("code", "502");
    fault.insert("product", "000");
    QVERIFY(fx.sim->addFault(fault));
    MessageScript::queue(MessageButton::OK);
    const int mark = fx.mark();
    proses(Customer);
    QCOMPARE(shownTexts(), QByteArrayList{text});
    // The screen's own messages carry InfoCode; the box of a failed exchange comes from elsewhere,
    // so its code is not compared.
    if (text != testsupport::AdminFailureBox)
        QCOMPARE(MessageScript::last().code, QByteArray(InfoCode));
    QCOMPARE(lookups(mark).size(), 1);
    QCOMPARE(form->rows().size(), 1);
    QCOMPARE(form->rows()[0].customerId, QByteArray("EARLIER"));
    QCOMPARE(form->txtKodePembayaran->text(), QString());
}

// A failure in the middle of the records ends the lookup but does not undo it: the row already
// fetched stays listed.
void TestPaidBillCheck::recordCutShort()
{
    QVERIFY(start(threeRecords()));
    // The count and record 1 pass; record 2 is cut.
    QVERIFY(fx.sim->addFault({{"role", "admin"},
                              {"code", "502"},
                              {"customer", Customer},
                              {"skip", 2},
                              {"cut_bytes", 12}}));
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    type(form->txtKodePembayaran, Customer);
    QTest::mouseClick(form->dxProses, Qt::LeftButton);
    QCOMPARE(shownTexts(), QByteArrayList{testsupport::AdminFailureBox});
    QCOMPARE(lookups(mark).size(), 3); // the count, record 1, record 2; never record 3
    QCOMPARE(form->rows().size(), 1);
    QCOMPARE(form->rows()[0].name, QByteArray("SITI 1"));
}

// The same wrong field 42 that stops a count in lookupFailures is put into the answer for record
// 1. Here it raises no box and the row is listed, so that check applies to the count answer and
// not to record answers.
void TestPaidBillCheck::recordFailingTheChecksIsListed()
{
    QVERIFY(start(threeRecords()));
    QVERIFY(fx.sim->addFault({{"role", "admin"},
                              {"code", "502"},
                              {"product", "001"},
                              {"set_fields", QJsonObject{{"42", "LKT99999"}}}}));
    proses(Customer);
    QCOMPARE(shownTexts(), QByteArrayList());
    QCOMPARE(form->rows().size(), 3);
    QCOMPARE(form->rows()[0].name, QByteArray("SITI 1"));
}

// Each row gives the day's records, a ledger, the names expected in the list and the boxes
// expected on the way there.
void TestPaidBillCheck::rowsNameTheirCustomer_data()
{
    // The day's records of Customer: paid records, or a booking of the ledger that the host
    // never answered.
    QTest::addColumn<QJsonArray>("records");
    QTest::addColumn<QJsonArray>("ledger");
    QTest::addColumn<QByteArrayList>("names"); // of the rows listed
    QTest::addColumn<QByteArrayList>("texts"); // the boxes of the lookup
    const auto record = [](const QByteArray &Name, const QByteArrayList &Ids = {Customer}) {
        return paidRecord(privateData("400011", Ids, Name, 100000, 2500), 102500, "STRUK AIR");
    };
    // Refused with a text in field 62, which is what the box must show.
    QJsonObject refused = record("SITI 2");
    refused.insert("39", "63");
    refused.insert("62", "TRANSAKSI SUDAH DIBATALKAN");
    // Refused without field 62, so the box falls back on field 48 and shows it unaltered, digits
    // and all.
    QJsonObject refusedWithoutText = record("SITI 3");
    refusedWithoutText.insert("39", "05");
    refusedWithoutText.remove("62");
    refusedWithoutText.insert("48", QString::fromLatin1("05" + QByteArray(Customer)));
    QTest::newRow("a refused record gives its text, the others their rows")
        << QJsonArray{record("SITI 1"), refused, refusedWithoutText} << QJsonArray{}
        << QByteArrayList{"SITI 1"}
        << QByteArrayList{"TRANSAKSI SUDAH DIBATALKAN", "05" + QByteArray(Customer)};
    // An empty unique number becomes 20 blanks in the private data. The row must then take the ID
    // that was asked for, or the duplicate check could not find it later.
    QTest::newRow("a record without its unique number lists the ID asked")
        << QJsonArray{record("ID " + QByteArray(Customer), {""})} << QJsonArray{}
        << QByteArrayList{"ID " + QByteArray(Customer)} << QByteArrayList{};
    // The booking is marked as not answered and has an empty answer, so the simulator has to make
    // up the record from the booking itself: 100000 + 2500 = 102500.
    const QJsonObject booking{
        {"seq", 1},           {"product", "400011"},
        {"bill", -1},         {"customer_ids", QJsonArray{Customer}},
        {"name", "SITI TANPA JAWAB"}, {"amount", 102500},
        {"bill_amount", 100000}, {"admin_fee", 2500},
        {"cashier", "KASIR01"}, {"point", "LKT00001"},
        {"time", testsupport::FixedNow.toString(Qt::ISODate)},
        {"reference", "240315000009"}, {"balance", 0},
        {"receipt", "STRUK AIR"}, {"stub", ""},
        {"answered", false},  {"answer", QJsonObject{}}};
    QTest::newRow("a booking the host never answered")
        << QJsonArray{} << QJsonArray{booking} << QByteArrayList{"SITI TANPA JAWAB"}
        << QByteArrayList{};
}

// Covers records that arrive refused or incomplete. A refused one costs a box but does not stop
// the records after it, and every row that is listed has the customer's ID and a total.
void TestPaidBillCheck::rowsNameTheirCustomer()
{
    QFETCH(QJsonArray, records);
    QFETCH(QJsonArray, ledger);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArrayList, texts);
    // start() takes only paid records, and these cases also need a ledger in the world, so the
    // fixture and the screen are set up by hand in the same order.
    testsupport::CashierOptions options{.entry = ServiceEntry::ElectricityPrepaid};
    const QJsonObject days{{"2024-03-15", records}};
    // withRecords returns a function, which is applied to the world first; the ledger is added
    // only when the case has one.
    options.change = [days, ledger](QJsonObject &world) {
        withRecords(days)(world);
        if (!ledger.isEmpty())
            world.insert("_ledger", ledger);
    };
    QVERIFY2(fx.start(options), qPrintable(fx.errorString()));
    form = std::make_unique<TF_cekpelunasan>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // One OK for each expected box; cleanup reports any that was left over.
    for (qsizetype i = 0; i < texts.size(); ++i)
        MessageScript::queue(MessageButton::OK);
    proses(Customer);
    QCOMPARE(shownTexts(), texts);
    QByteArrayList listed;
    for (const PaidBillRow &r : form->rows()) {
        listed << r.name;
        QCOMPARE(r.customerId, QByteArray(Customer).leftJustified(20));
        QVERIFY(!r.total.isEmpty());
    }
    QCOMPARE(listed, names);
    QCOMPARE(form->sgMulti->rowCount(), int(names.size()));

    // The customer is listed: asking again is caught before any request.
    MessageScript::clear();
    const int mark = fx.mark();
    if (!names.isEmpty()) {
        proses(Customer, {MessageButton::OK});
        QCOMPARE(shownTexts(), QByteArrayList({duplicateText(Customer)}));
        QCOMPARE(lookups(mark).size(), 0);
    }
}

// A row may leave the list only when its copy was printed, so a failing printer must leave all
// three in place for another try.
void TestPaidBillCheck::printerFailureKeepsRows()
{
    QVERIFY(start(threeRecords()));
    proses(Customer);
    QCOMPARE(form->rows().size(), 3);
    // The path points into a folder that the test does not create, so every copy fails.
    fx.usePrinter(fx.home.filePath("missing/receipts.prn"));
    // Three failed copies give three printer boxes, and the screen adds one closing message: four
    // answers.
    for (int i = 0; i < 4; ++i)
        MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->dxCetak, Qt::LeftButton);
    QCOMPARE(MessageScript::pending(), 0);
    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 4); // the printer's box for each copy, then the screen's
    QVERIFY(shown[0].code != QByteArray(InfoCode));
    QCOMPARE(shown.last().text, QByteArray(CopiesFailedText));
    QVERIFY(!shownTexts().contains(DoneText));
    QCOMPARE(form->rows().size(), 3);
    QCOMPARE(form->sgMulti->rowCount(), 3);
}

// Mixes three good rows with one whose stored body cannot be read. The bad one must neither stop
// the others from printing nor disappear with them.
void TestPaidBillCheck::unreadableBodyKeepsItsRow()
{
    QVERIFY(start(threeRecords()));
    proses(Customer);
    PaidBillRow broken = row("BROKEN");
    broken.body = "0210\xFF";
    form->AddPaidBillRow(broken);
    form->refresh();
    testsupport::pay(form->dxCetak, {MessageButton::OK});
    // There is one message for the whole run, and it is the failure text although three copies did
    // come out.
    QCOMPARE(shownTexts(), QByteArrayList({CopiesFailedText}));
    QCOMPARE(fx.printedJobs().size(), 3);
    QCOMPARE(form->rows().size(), 1);
    QCOMPARE(form->rows()[0].customerId, QByteArray("BROKEN"));
    QCOMPARE(gridColumn(form->sgMulti, 0), QStringList({"1"}));
    // The log line names all four rows, including the one that was not printed.
    QVERIFY(fx.activity().contains("siap cetak cek pelunasan: 990011223344, 990011223344, "
                                   "990011223344, BROKEN"));
}

// The screen must ignore a second press of the button while the first lookup is still waiting for
// its answer.
void TestPaidBillCheck::twoQuickClicks()
{
    QVERIFY(start(threeRecords()));
    QVERIFY(fx.sim->addFault(
        {{"role", "admin"}, {"code", "502"}, {"product", "000"}, {"delay_ms", 600}}));
    type(form->txtKodePembayaran, Customer);
    const int mark = fx.mark();
    // The timer is set before the first click because that click does not return until the lookup
    // is over. At 150 ms the count answer, held back for 600 ms, is still outstanding, so the
    // second click falls into the wait.
    QTimer::singleShot(150, form.get(), [this] {
        QTest::mouseClick(form->dxProses, Qt::LeftButton);
    });
    QTest::mouseClick(form->dxProses, Qt::LeftButton);
    // Leaves time for a second lookup to show up, in case the click was only postponed.
    QTest::qWait(300);
    int counts = 0;
    // Only count queries start with nine zeros, so the three record queries do not add to the
    // number.
    for (const QJsonObject &r : lookups(mark))
        counts += SimFixture::field(r, 48).startsWith("000000000");
    QCOMPARE(counts, 1);
    QCOMPARE(form->rows().size(), 3);
}

void TestPaidBillCheck::idField()
{
    QVERIFY(start(threeRecords()));
    QCOMPARE(form->txtKodePembayaran->maxLength(), IdMaxLength);
    // Letters typed come out upper-case; "/" and digits pass.
    form->txtKodePembayaran->setFocus();
    QTest::keyClicks(form->txtKodePembayaran, "ab/1");
    QCOMPARE(form->txtKodePembayaran->text(), QString("AB/1"));
    // A control character pasted is refused, and nothing of the paste goes in.
    QApplication::clipboard()->setText(QStringLiteral("99\t01"));
    // The refusal raises a box, so its answer must be ready before the paste.
    MessageScript::queue(MessageButton::OK);
    form->txtKodePembayaran->paste();
    // The box may come up only once the event loop runs, hence the retrying comparison.
    QTRY_COMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(form->txtKodePembayaran->text(), QString("AB/1"));
    MessageScript::clear();

    // Enter runs Proses.
    form->txtKodePembayaran->clear();
    type(form->txtKodePembayaran, Customer);
    QTest::keyClick(form->txtKodePembayaran, Qt::Key_Return);
    QCOMPARE(shownTexts(), QByteArrayList());
    QCOMPARE(form->rows().size(), 3);
    QCOMPARE(form->txtKodePembayaran->text(), QString());
}

// The simulator is tested on its own here, since the tests above rely on its answers. An empty
// field48 means that the field is not compared.
void TestPaidBillCheck::simulatorAnswers_data()
{
    const QByteArray tail = QByteArray(Customer).leftJustified(20) + "15032024";
    QTest::addColumn<QByteArray>("data48");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("field48");
    QTest::newRow("count") << "000000000" + tail << QByteArray("00")
                           << "000003002" + tail; // the case's count was the first: token 002
    // Record number 003, count 003, token 001: the token belongs to the count that the test sends
    // beforehand.
    QTest::newRow("record 3 of the first count") << "003003001" + tail << QByteArray("00")
                                                 << privateData("400011", {Customer}, "SITI 3",
                                                                300000, 2500);
    // Number 004 with a count of 003 is refused with "14", just like the unknown token 777 in the
    // next row.
    QTest::newRow("record beyond the count") << "004003001" + tail << QByteArray("14")
                                             << QByteArray();
    QTest::newRow("token no count gave") << "001003777" + tail << QByteArray("14")
                                         << QByteArray();
    QTest::newRow("nobody paid") << "000000000" + QByteArray("123").leftJustified(20) + "15032024"
                                 << QByteArray("14") << QByteArray("DATA TIDAK DITEMUKAN");
    QTest::newRow("not 37 characters") << QByteArray("000") << QByteArray("30") << QByteArray();
}

// Sends requests through the data module without the screen. The first count opens token 001,
// which the record queries of the cases use. At the end field 45 must be filled exactly for count
// queries, which includes the refused count for the ID nobody paid under.
void TestPaidBillCheck::simulatorAnswers()
{
    QFETCH(QByteArray, data48);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, field48);
    QVERIFY(start(threeRecords()));
    QByteArray answer;
    fx.dm->SendAdminRequest(countQuery(Customer, QDate(2024, 3, 15)), "502", false, answer);
    QCOMPARE(testsupport::answerField(answer, 48).mid(3, 6), QByteArray("003001"));
    // The same variable takes the second answer; emptied first, it cannot pass the checks with
    // what the first request left in it.
    answer.clear();
    fx.dm->SendAdminRequest(data48, "502", false, answer);
    QCOMPARE(testsupport::answerField(answer, 39), code);
    if (!field48.isEmpty())
        QCOMPARE(testsupport::answerField(answer, 48), field48);
    // Only count answers are signed.
    QCOMPARE(!testsupport::answerField(answer, 45).isEmpty(), data48.startsWith("000000000"));
}

// QTEST_MAIN supplies the application object that the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPaidBillCheck)
#include "tst_paidBillCheck.moc"
