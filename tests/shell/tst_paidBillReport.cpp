// The paid-bill reports without a screen: the three report-file parsers (trailing pieces, line
// ends, short and bad records, the recap's last character), the "509" field 48 of each request,
// and the daily list and monthly recap laid out against golden texts written from the layout
// rules by hand.

#include "shell/paidBillReport.h"

#include "common/reportLayout.h"
#include "common/uSharedState.h"

#include "testSupport.h"

#include <QFile>
#include <QtTest>

#include <limits>

using reportfile::PaidBill;
using reportfile::RecapDay;

// QTest keeps the values of a data column by meta type, so the list that dailyFile_data() stores
// and dailyFile() fetches needs this declaration. It has to stay at global scope, before its first
// use.
Q_DECLARE_METATYPE(QList<PaidBill>)

namespace
{

// One whole rupiah as a Currency, which counts ten-thousandths. Every expected amount is written
// as a multiple of it, sheet counts included, so 3 sheets are 3 * Rp.
constexpr Currency Rp = CurrencyScale;

// A golden text: one line per line, "$" after its last byte (the program line names 1.0.0.1).
QByteArrayList golden(const QString &Name)
{
    QFile file(testsupport::sourceDir() + "/tests/shell/data/" + Name);
    // A file that can't be opened becomes a one-line list naming it. The comparison in the calling
    // test then fails and firstDifference() prints that name.
    if (!file.open(QIODevice::ReadOnly))
        return {"<missing " + Name.toLatin1() + ">"};
    QByteArrayList lines;
    for (QByteArray line : file.readAll().split('\n')) {
        // split() leaves an empty piece after the file's last line feed. A blank report line is
        // not lost here, because the file holds it as a lone "$".
        if (line.isEmpty())
            continue;
        // The file is opened without text translation, so a golden file saved with CR LF ends its
        // lines in "\r" and is reported here.
        if (!line.endsWith('$'))
            return {"<line without $ in " + Name.toLatin1() + ">"};
        // Only the marker goes. Blanks before it stay part of the line, so the comparison also
        // covers trailing spaces.
        line.chop(1);
        lines << line;
    }
    return lines;
}

// The shared state is reset before the demo values are set, so the reset can't undo them. A test
// that needs another value sets it after this call.
void demoPoint()
{
    ResetSharedState();
    VersionText = "1.0.0.1";
    RegionName = "KOTA BANDUNG";
    PaymentPointId = "LKT00001";
    LocationName = "LOKET DEMO SUKAMAJU";
    UserId = "KASIR01";
}

// The first line where two texts differ, for a readable failure.
QByteArray firstDifference(const QByteArrayList &Have, const QByteArrayList &Want)
{
    // The loop runs to the longer list. value(i) gives an empty array past the end of the shorter
    // one, so lists of unequal length can be compared without reading out of range.
    for (int i = 0; i < qMax(Have.size(), Want.size()); ++i) {
        if (Have.value(i) != Want.value(i))
            return "line " + QByteArray::number(i + 1) + ":\n have [" + Have.value(i) +
                   "]\n want [" + Want.value(i) + "]";
    }
    return QByteArray();
}

} // namespace

// QTest runs the private slots as tests. A slot named with _data fills a table, and its partner
// without that ending then runs once for each row.
class TestPaidBillReport : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init() before every test function and every data row, so each starts from the
    // same shared state.
    void init() { demoPoint(); }

    void filterFile_data();
    void filterFile();
    void dailyFile_data();
    void dailyFile();
    void recapFileLosesItsLastCharacter();
    void amount_data();
    void amount();
    void requests();
    void dailyGolden();
    void recapGolden();
    void recapFiller_data();
    void recapFiller();
    void emptyReports();
    void longTextsAreCut();
    void amountText_data();
    void amountText();
};

// The rows pin the filter file's form: three records, each closed by "#", with items that each end
// in "|". What follows a record's last "|" is dropped whatever it holds: "1|2|2#" gives the items
// 1 and 2.
void TestPaidBillReport::filterFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("cashiers");
    QTest::addColumn<QByteArrayList>("products");
    QTest::addColumn<QByteArrayList>("counters");
    QTest::addColumn<bool>("complete");

    QTest::newRow("trailing pieces dropped")
        << QByteArray("KASIR01|KASIR02|2#100302-PLN PREPAID|1#1|2|2#\r\n")
        << QByteArrayList{"KASIR01", "KASIR02"} << QByteArrayList{"100302-PLN PREPAID"}
        << QByteArrayList{"1", "2"} << true;
    // Without a piece after its last "|", a record's last item is kept.
    QTest::newRow("no trailing pieces")
        << QByteArray("KASIR01|#100302-PLN PREPAID|#1|#") << QByteArrayList{"KASIR01"}
        << QByteArrayList{"100302-PLN PREPAID"} << QByteArrayList{"1"} << true;
    // With no "|" in a record, its whole text is the trailing piece, so the lists stay empty. The
    // file still counts as complete, because all three records are closed.
    QTest::newRow("items without a bar are trailing pieces")
        << QByteArray("KASIR01#100302#1#") << QByteArrayList{} << QByteArrayList{}
        << QByteArrayList{} << true;
    // The line ends the transfer adds belong to no item.
    QTest::newRow("line ends inside")
        << QByteArray("KASIR01|\r\nKASIR02|x#\r\nP|x#C|x#") << QByteArrayList{"KASIR01", "KASIR02"}
        << QByteArrayList{"P"} << QByteArrayList{"C"} << true;
    // Only two "#" are present. The closed records are kept, the unclosed third one gives no
    // counters, and complete is false.
    QTest::newRow("two records") << QByteArray("KASIR01|x#P|x#C|x") << QByteArrayList{"KASIR01"}
                                 << QByteArrayList{"P"} << QByteArrayList{} << false;
    QTest::newRow("empty") << QByteArray() << QByteArrayList{} << QByteArrayList{}
                           << QByteArrayList{} << false;
}

void TestPaidBillReport::filterFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, cashiers);
    QFETCH(QByteArrayList, products);
    QFETCH(QByteArrayList, counters);
    QFETCH(bool, complete);
    const reportfile::FilterLists lists = reportfile::parseFilterFile(text);
    QCOMPARE(lists.cashiers, cashiers);
    QCOMPARE(lists.products, products);
    QCOMPARE(lists.counters, counters);
    QCOMPARE(lists.complete, complete);
}

void TestPaidBillReport::dailyFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<PaidBill>>("bills");

    // The values stand in the file's field order: product code and name, customer id and name,
    // sheets, admin fee, total, cashier.
    const PaidBill token{"100302", "PLN PREPAID", "532100000001", "AGUS SETIAWAN",
                         1 * Rp,   2500 * Rp,     22500 * Rp,     "KASIR01"};
    // A record counts only once its "#" is read, so the text after the second one gives no third
    // bill. "2500.00" must read the same as "2500".
    QTest::newRow("two records, the piece after the last # not read")
        << QByteArray("100302|PLN PREPAID|532100000001|AGUS SETIAWAN|1|2500|22500|KASIR01#"
                      "100311|PLN NONTAGLIS|5392211000123|HENDRA WIJAYA|1|2500.00|1252500|"
                      "KASIR01#100301|NOT|READ\r\n")
        << QList<PaidBill>{token,
                           {"100311", "PLN NONTAGLIS", "5392211000123", "HENDRA WIJAYA", 1 * Rp,
                            2500 * Rp, 1252500 * Rp, "KASIR01"}};
    QTest::newRow("line ends between records")
        << QByteArray("100302|PLN PREPAID|532100000001|AGUS SETIAWAN|1|2500|22500|KASIR01#\r\n")
        << QList<PaidBill>{token};
    // CR and LF are taken out even in the middle of a field: "1003\r02" reads as 100302 and
    // "25\r\n00" as 2500.
    QTest::newRow("line ends inside a record are no part of it")
        << QByteArray("\r\n1003\r02|PLN PRE\nPAID|532100000001|AGUS SETIAWAN|1|25\r\n00|22500|"
                      "KASIR01\r\n#\n\r")
        << QList<PaidBill>{token};
    QTest::newRow("short record gives empty cells")
        << QByteArray("100302|PLN PREPAID|5321#")
        << QList<PaidBill>{{"100302", "PLN PREPAID", "5321", "", 0, 0, 0, ""}};
    // A bad amount does not reject its record. The bill stays in the list with 0 in that field.
    QTest::newRow("amounts that are no number count 0")
        << QByteArray("100302|P|1|N|satu|2.500,00|22,500|K#")
        << QList<PaidBill>{{"100302", "P", "1", "N", 0, 0, 0, "K"}};
    QTest::newRow("blank records are no bills") << QByteArray("##\r\n#") << QList<PaidBill>{};
    QTest::newRow("empty file") << QByteArray() << QList<PaidBill>{};
}

void TestPaidBillReport::dailyFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<PaidBill>, bills);
    const QList<PaidBill> parsed = reportfile::parseDailyFile(text);
    // QCOMPARE leaves the function on failure, so the sizes are compared first and the loop below
    // can't index past the parsed list.
    QCOMPARE(parsed.size(), bills.size());
    for (int i = 0; i < bills.size(); ++i) {
        QCOMPARE(parsed[i].productCode, bills[i].productCode);
        QCOMPARE(parsed[i].productName, bills[i].productName);
        QCOMPARE(parsed[i].customerId, bills[i].customerId);
        QCOMPARE(parsed[i].customerName, bills[i].customerName);
        QCOMPARE(parsed[i].sheets, bills[i].sheets);
        QCOMPARE(parsed[i].adminFee, bills[i].adminFee);
        QCOMPARE(parsed[i].total, bills[i].total);
        QCOMPARE(parsed[i].cashier, bills[i].cashier);
    }
    // The screen's views into the file read the same records.
    const reportfile::DailyFile file(text);
    QCOMPARE(file.bills().size(), bills.size());
    for (int i = 0; i < bills.size(); ++i) {
        // The text fields here are views into the text of file, which must outlive them.
        // toByteArray() makes the copy that is compared with the expected bytes.
        const reportfile::PaidBillView &b = file.bills()[i];
        QCOMPARE(b.productCode.toByteArray(), bills[i].productCode);
        QCOMPARE(b.productName.toByteArray(), bills[i].productName);
        QCOMPARE(b.customerId.toByteArray(), bills[i].customerId);
        QCOMPARE(b.customerName.toByteArray(), bills[i].customerName);
        QCOMPARE(b.sheets, bills[i].sheets);
        QCOMPARE(b.adminFee, bills[i].adminFee);
        QCOMPARE(b.total, bills[i].total);
        QCOMPARE(b.cashier.toByteArray(), bills[i].cashier);
    }
}

void TestPaidBillReport::recapFileLosesItsLastCharacter()
{
    // The downloaded text ends its line in CR LF: the character dropped is that LF, and every
    // record up to the last "#" is read.
    const QList<RecapDay> days =
        reportfile::parseRecapFile("01-12-2024|3|7500|407500#02-12-2024|1|2500|52500#\r\n");
    QCOMPARE(days.size(), 2);
    QCOMPARE(days[1].day, QByteArray("02-12-2024"));
    // The sums show that both records were read in full: 3 + 1 sheets, and 407500 + 52500 =
    // 460000.
    QCOMPARE(days[0].sheets + days[1].sheets, 4 * Rp);
    QCOMPARE(days[0].total + days[1].total, 460000 * Rp);
    // A file of several lines: the line ends between records are no part of them.
    const QList<RecapDay> lines =
        reportfile::parseRecapFile("01-12-2024|3|7500|407500#\r\n02-12-2024|1|2500|52500#\r\n");
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].day, QByteArray("02-12-2024"));
    // Dropping the last character leaves "#\r", whose only record is blank and so no day. The
    // empty text two lines on checks that there may be nothing to drop.
    QCOMPARE(reportfile::parseRecapFile("#\r\n").size(), 0);
    QCOMPARE(reportfile::parseRecapFile("\r\n").size(), 0);
    QCOMPARE(reportfile::parseRecapFile("").size(), 0);
}

// An amount is an optional single sign, digits, and at most one dot with digits after it; blanks
// around it are ignored. Anything else counts 0, not the part that could be read.
void TestPaidBillReport::amount_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Currency>("value");
    QTest::newRow("whole") << QByteArray(" 22500 ") << 22500 * Rp;
    // The half rupiah is 5000 of the 10000 parts in one rupiah.
    QTest::newRow("decimal") << QByteArray("2500.5") << 2500 * Rp + 5000;
    QTest::newRow("negative") << QByteArray("-7") << -7 * Rp;
    QTest::newRow("plus sign") << QByteArray("+7") << 7 * Rp;
    // The places are cut, not rounded: 1.123456 becomes 10000 + 1234 parts.
    QTest::newRow("places beyond four dropped") << QByteArray("1.123456") << Rp + 1234;
    QTest::newRow("two signs") << QByteArray("+-7") << Currency(0);
    QTest::newRow("empty") << QByteArray("") << Currency(0);
    QTest::newRow("grouped") << QByteArray("22.500.000") << Currency(0);
    QTest::newRow("comma") << QByteArray("22,5") << Currency(0);
    QTest::newRow("dot only") << QByteArray("12.") << Currency(0);
    // Scaled by 10000, this number no longer fits a Currency. It must give 0, not a wrapped value.
    QTest::newRow("beyond a Currency") << QByteArray("999999999999999999") << Currency(0);
}

void TestPaidBillReport::amount()
{
    QFETCH(QByteArray, text);
    QFETCH(Currency, value);
    QCOMPARE(reportfile::amount(text), value);
}

void TestPaidBillReport::requests()
{
    QCOMPARE(paidbill::filterListsData48(), QByteArray("001"));
    // The arguments are date, counter, product and cashier. The date goes out twice, and the three
    // filters follow in the order given, with SEMUA passed on as it is.
    QCOMPARE(paidbill::dailyData48("2024-03-15", "SEMUA", "SEMUA", "SEMUA"),
             QByteArray("0032024-03-15|2024-03-15|0|SEMUA|SEMUA|SEMUA"));
    // The product comes in as the filter list holds it, code and name together, but only the code
    // 100302 goes into the request.
    QCOMPARE(paidbill::dailyData48("2024-03-15", "1", "100302-PLN PREPAID", "KASIR01"),
             QByteArray("0032024-03-15|2024-03-15|0|1|100302|KASIR01"));
    QCOMPARE(paidbill::recapData48("2024-04-28"), QByteArray("0072024-04-28"));
}

void TestPaidBillReport::dailyGolden()
{
    const QList<PaidBill> bills{{"100302", "PLN PREPAID", "532100000001", "AGUS SETIAWAN", 1 * Rp,
                                 2500 * Rp, 22500 * Rp, "KASIR01"},
                                {"100311", "PLN NONTAGLIS", "5392211000123", "HENDRA WIJAYA",
                                 1 * Rp, 2500 * Rp, 1252500 * Rp, "KASIR01"}};
    const paidbill::DailyFilter filter{"2024-03-15", "SEMUA", "SEMUA", "SEMUA"};
    // The print date is passed in, so the text does not depend on the day the test runs.
    const QByteArrayList lines =
        memoLines(paidbill::dailyReport(filter, bills, QDate(2024, 3, 15)));
    const QByteArrayList want = golden("report-daily.txt");
    QVERIFY2(lines == want, firstDifference(lines, want).constData());
    // The screen lays the same report out from the file's text.
    const reportfile::DailyFile file(
        "100302|PLN PREPAID|532100000001|AGUS SETIAWAN|1|2500|22500|KASIR01#\r\n"
        "100311|PLN NONTAGLIS|5392211000123|HENDRA WIJAYA|1|2500.00|1252500|KASIR01#\r\n");
    // This is laid out from a DailyFile, not a list of bills, and must match the same golden text.
    // The line ends between records and the "2500.00" may not change a byte.
    const QByteArrayList fromFile =
        memoLines(paidbill::dailyReport(filter, file, QDate(2024, 3, 15)));
    QVERIFY2(fromFile == want, firstDifference(fromFile, want).constData());
}

void TestPaidBillReport::recapGolden()
{
    const QList<RecapDay> days{{"02-04-2024", 3 * Rp, 7500 * Rp, 1282500 * Rp},
                               {"27-04-2024", 1 * Rp, 2500 * Rp, 102500 * Rp}};
    const QByteArrayList lines = memoLines(paidbill::recapReport(days, QDate(2024, 4, 28)));
    const QByteArrayList want = golden("report-recap.txt");
    QVERIFY2(lines == want, firstDifference(lines, want).constData());
}

void TestPaidBillReport::recapFiller_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QByteArrayList>("filler");
    // Filler lines run from the day after today to the 31st, so on the 31st none are left.
    QTest::newRow("31st: none") << QDate(2024, 3, 31) << QByteArrayList{};
    // The days go up to 31 even where the month is shorter, and take month and year from today,
    // not from the recap's own days.
    QTest::newRow("28th of February, kept to 31")
        << QDate(2023, 2, 28) << QByteArrayList{"29-02-2023", "30-02-2023", "31-02-2023"};
    // The list in this row is not compared. On the 1st the filler runs from 2 to 31, and
    // recapFiller() checks only that count of 30.
    QTest::newRow("1st") << QDate(2024, 5, 1) << QByteArrayList{};
}

void TestPaidBillReport::recapFiller()
{
    QFETCH(QDate, today);
    QFETCH(QByteArrayList, filler);
    // One day is needed, because an empty recap gets no filler. Its date lies outside the months
    // tested, so it can't be mistaken for a filler line.
    const QList<RecapDay> days{{"01-01-2024", 1 * Rp, 0, 10 * Rp}};
    const QByteArrayList body = paidbill::recapBody(days, today);
    QByteArrayList found;
    // The first line is the recap day itself. The filler follows it up to the "=" line above the
    // total.
    for (const QByteArray &line : body.mid(1)) {
        if (line.startsWith('='))
            break;
        found << line.mid(7, 14).trimmed();
        QVERIFY(line.endsWith("   0"));
    }
    if (today.day() == 1)
        QCOMPARE(found.size(), 30);
    else
        QCOMPARE(found, filler);
}

void TestPaidBillReport::emptyReports()
{
    // An empty file: the frame and a total line of zeros; the recap also without filler.
    const QByteArrayList daily = paidbill::dailyBody({}, "2024-03-15");
    // Three lines: the total between its two frame lines. simplified() folds the blanks, so this
    // test checks the figures and not the column widths.
    QCOMPARE(daily.size(), 3);
    QCOMPARE(daily[1].simplified(), QByteArray("T O T A L 0 0 0 0"));
    const QByteArrayList recap = paidbill::recapBody({}, QDate(2024, 4, 28));
    QVERIFY(recap[0].startsWith("====="));
    QCOMPARE(recap[1].simplified(), QByteArray("T O T A L 0 0 0 0"));
    // Short and bad records add what was read.
    const QByteArrayList odd =
        paidbill::dailyBody(reportfile::parseDailyFile("1|P#2|Q|ID|N|x|500|1500|K#"), "2024-03-15");
    // Two bills and the three closing lines. The short bill adds nothing and the "x" counts as 0
    // sheets. The second figure is the total without the admin fee: 1500 - 500 = 1000.
    QCOMPARE(odd.size(), 5);
    QCOMPARE(odd[3].simplified(), QByteArray("T O T A L 0 1.000 500 1.500"));
}

void TestPaidBillReport::longTextsAreCut()
{
    // Every text is longer than its column, and the total prints as "12.345.678.901.234", 18
    // characters for a column of 15.
    const QList<PaidBill> bills{{"1003020", QByteArray(30, 'P'), QByteArray(30, 'I'),
                                 QByteArray(30, 'N'), 1 * Rp, 2500 * Rp, 12345678901234 * Rp,
                                 QByteArray(30, 'K')}};
    const QByteArray line = paidbill::dailyBody(bills, "2024-03-15").first();
    // The eleven column widths plus ten single blanks between them make 159. A column that grew
    // with its content would shift all those after it.
    QCOMPARE(line.size(), 5 + 6 + 20 + 20 + 25 + 8 + 10 + 15 + 10 + 15 + 15 + 10);
    QVERIFY(line.contains(" 100302 " + QByteArray(20, 'P') + " " + QByteArray(20, 'I') + " " +
                          QByteArray(25, 'N') + " "));
    QVERIFY(line.endsWith(" " + QByteArray(15, 'K')));
    QCOMPARE(paidbill::amountText(-2500 * Rp), QByteArray("-2.500"));
    // The half rupiah is dropped, not rounded up.
    QCOMPARE(paidbill::amountText(2500 * Rp + 5000), QByteArray("2.500"));
}

void TestPaidBillReport::amountText_data()
{
    QTest::addColumn<Currency>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << Currency(0) << QByteArray("0");
    QTest::newRow("three digits") << 999 * Rp << QByteArray("999");
    QTest::newRow("four digits") << 1000 * Rp << QByteArray("1.000");
    // Nine digits fill three groups exactly, so no dot may stand in front of the first.
    QTest::newRow("full groups") << 123456789 * Rp << QByteArray("123.456.789");
    QTest::newRow("one ahead") << 1234567 * Rp << QByteArray("1.234.567");
    QTest::newRow("negative") << -1000000 * Rp << QByteArray("-1.000.000");
    // Half a rupiah below zero has no whole part left, and the 0 must not carry a minus sign.
    QTest::newRow("fraction of a rupiah below zero") << Currency(-5000) << QByteArray("0");
    QTest::newRow("largest") << std::numeric_limits<Currency>::max()
                             << QByteArray("922.337.203.685.477");
    // The smallest value has no positive counterpart in its own type, so negating it before
    // printing would overflow.
    QTest::newRow("smallest") << std::numeric_limits<Currency>::min()
                              << QByteArray("-922.337.203.685.477");
}

void TestPaidBillReport::amountText()
{
    QFETCH(Currency, value);
    QFETCH(QByteArray, text);
    QCOMPARE(paidbill::amountText(value), text);
    // A daily line prints it in the total column, right-aligned.
    const QList<PaidBill> bills{{"1", "P", "I", "N", 0, 0, value, "K"}};
    const QByteArray line = paidbill::dailyBody(bills, "2024-03-15").first();
    QCOMPARE(line.mid(5 + 6 + 20 + 20 + 25 + 8 + 10 + 15 + 10 + 9, 15),
             text.rightJustified(15, ' ', true));
}

// The test class is defined in this source file, so the moc output for its Q_OBJECT has to be
// included after it, at the end.
QTEST_MAIN(TestPaidBillReport)
#include "tst_paidBillReport.moc"
