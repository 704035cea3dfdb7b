// The water host of loket-sim: pages of a long bill and what each carries, the page request's
// mark, a bill without periods, the payment of the whole bill and sheets with their second part
// in field 121.

#include "simFixture.h"
#include "simWire.h"

#include "host/classColZuv.h"

#include <QJsonArray>
#include <QTest>

namespace
{

using simwire::Cashier;
using simwire::Point;

// A zero penalty leaves the key out, so the bill has periods of both shapes: JANUARI24 still
// answers as 1000|0, MARET24 as 3000|500.
QJsonObject period(const char *name, qint64 bill, qint64 penalty = 0)
{
    QJsonObject o{{"period", name}, {"bill", double(bill)}};
    if (penalty)
        o.insert("penalty", double(penalty));
    return o;
}

QJsonObject world()
{
    QJsonObject w = simwire::pointWorld(1000000);
    // The tests' expected sums and marks are worked out from these numbers, so a change here must
    // be carried over there. The first bill has five periods at two a page, hence three pages; the
    // second has three pages of one period; the third has a plain amount.
    w.insert("bills", QJsonArray{QJsonObject{{"product", "400431"},
                                             {"unique_numbers", QJsonArray{"220033333"}},
                                             {"name", "AGUS SALIM"},
                                             {"admin_fee", 2000},
                                             {"page_size", 2},
                                             {"sheets", 2},
                                             {"periods", QJsonArray{period("JANUARI24", 1000),
                                                                    period("FEBRUARI24", 2000),
                                                                    period("MARET24", 3000, 500),
                                                                    period("APRIL24", 4000),
                                                                    period("MEI24", 5000)}}},
                                 QJsonObject{{"product", "400431"},
                                             {"unique_numbers", QJsonArray{"220055555"}},
                                             {"name", "TONO"},
                                             {"admin_fee", 1000},
                                             {"page_size", 1},
                                             {"first_mark_last", 2},
                                             {"periods", QJsonArray{period("JANUARI24", 1000),
                                                                    period("FEBRUARI24", 2000),
                                                                    period("MARET24", 3000)}}},
                                 QJsonObject{{"product", "400411"},
                                             {"unique_numbers", QJsonArray{"110012345"}},
                                             {"name", "HADI SUSILO"},
                                             {"amount", 85000},
                                             {"admin_fee", 2500}}});
    return w;
}

using simwire::Fields;

// Field 48 goes through the host code's own parser, so a shifted layout shows up as wrong periods,
// language or admin fee.
TColZUV record(const Fields &Answer)
{
    TColZUV r(1);
    r.ParsePrivateData(Answer.value(48));
    return r;
}

} // namespace

class TestSimWater : public QObject
{
    Q_OBJECT

private:
    // One simulator serves the whole class, so a bill paid in one test stays paid for the next. Qt
    // Test runs the slots in the order they are declared, and the paging tests need 220033333
    // unpaid, so payingTheWholeBill() has to stay after them.
    SimFixture sim;

    Fields inquiry(int entry, const QByteArray &product, const QByteArray &id,
                   const QByteArray &page = {})
    {
        // The id is padded to 20 characters, which puts the closing 00 at a fixed place;
        // leftJustified() does not cut a longer id. With a 6-digit product, field 48 has 6 + 1 +
        // 20 + 2 = 29 characters.
        Fields request{{3, "380000"},
                       {11, "000101"},
                       {35, Cashier},
                       {42, Point},
                       {48, product + "0" + id.leftJustified(20, ' ') + "00"}};
        // Asking for the first page means sending no field 120 at all.
        if (!page.isEmpty())
            request[120] = page;
        return simwire::exchange(sim.entryPort(entry), request);
    }

    Fields pay(int entry, const Fields &inquired, const QByteArray &amount)
    {
        // The payment starts as a copy of the inquiry's answer, so field 48 goes back as the host
        // gave it. What belongs to the answer alone, and its page mark in 120, must come out
        // before the copy is sent as a request.
        Fields request = inquired;
        for (int n : {0, 39, 62, 120})
            request.remove(n);
        request[3] = "180000";
        request[4] = amount;
        return simwire::exchange(sim.entryPort(entry), request);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.startWithWorld(world()), qPrintable(sim.errorString()));
    }

    // Three pages of two; each page's items, periods across both references, language and sum.
    void pagesOfALongBill_data()
    {
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("periods");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<qint64>("total");
        // A mark is the page and the last page, three digits each: 001003 is page 1 of 3, and
        // sending it back brings page 2. The total is the page's bills, penalties and one admin
        // fee: 1000 + 2000 + 2000 = 5000 here, 3000 + 500 + 4000 + 2000 = 9500 on the second page.
        QTest::newRow("first") << QByteArray() << QByteArray("001003")
                               << QByteArray("1000|0#2000|0") << QByteArray("JANUARI24,FEBRUARI24")
                               << QByteArray("0") << qint64(5000);
        QTest::newRow("second") << QByteArray("001003") << QByteArray("002003")
                                << QByteArray("3000|500#4000|0")
                                << QByteArray("MARET24,APRIL24") << QByteArray("1")
                                << qint64(9500);
        QTest::newRow("last") << QByteArray("002003") << QByteArray("003003")
                              << QByteArray("5000|0") << QByteArray("MEI24") << QByteArray("0")
                              << qint64(7000);
    }

    void pagesOfALongBill()
    {
        QFETCH(QByteArray, asked);
        const Fields page = inquiry(6, "400431", "220033333", asked);
        QCOMPARE(page.value(39), QByteArray("00"));
        QTEST(page.value(120), "mark");
        QTEST(page.value(62), "items");
        QTEST(page.value(4).toLongLong(), "total");
        const TColZUV r = record(page);
        QTEST((r.Reference1 + r.Reference2).trimmed(), "periods");
        QTEST(r.Language, "language");
        QCOMPARE(r.AdminFee.toLongLong(), 2000);
    }

    // A bill whose first page names too few pages: each page request must carry the mark the
    // answer before it gave, and the second names the true last page.
    void lastPageGrows_data()
    {
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("mark");
        // Three periods at one a page make three pages, but first_mark_last lets the first mark
        // say two.
        QTest::newRow("first") << QByteArray() << QByteArray("00") << QByteArray("001002");
        QTest::newRow("second") << QByteArray("001002") << QByteArray("00") << QByteArray("002003");
        QTest::newRow("last") << QByteArray("002003") << QByteArray("00") << QByteArray("003003");
        // The count of three is true, yet it gets 30 because the first page answered 001002. The
        // empty mark expected here also stands for an answer without field 120.
        QTest::newRow("first page's true count")
            << QByteArray("001003") << QByteArray("30") << QByteArray();
    }

    void lastPageGrows()
    {
        QFETCH(QByteArray, asked);
        const Fields page = inquiry(6, "400431", "220055555", asked);
        QTEST(page.value(39), "code");
        QTEST(page.value(120), "mark");
    }

    void badPageMarks_data()
    {
        QTest::addColumn<QByteArray>("asked");
        // Measured against a bill of three pages: nothing follows 003003, and 001009 claims nine.
        // The other two break the form of six digits.
        QTest::newRow("the last page") << QByteArray("003003");
        QTest::newRow("another bill's count") << QByteArray("001009");
        QTest::newRow("not a number") << QByteArray("00x003");
        QTest::newRow("short") << QByteArray("01003");
    }

    void badPageMarks()
    {
        QFETCH(QByteArray, asked);
        QCOMPARE(inquiry(6, "400431", "220033333", asked).value(39), QByteArray("30"));
    }

    // A bill without periods is one period of the servers' month, on one page.
    void billWithoutPeriods()
    {
        const Fields answer = inquiry(5, "400411", "110012345");
        QCOMPARE(answer.value(39), QByteArray("00"));
        // The plain amount becomes one item with no penalty, and field 4 adds the admin fee: 85000
        // + 2500 = 87500.
        QCOMPARE(answer.value(62), QByteArray("85000|0"));
        QCOMPARE(answer.value(4).toLongLong(), 87500);
        QVERIFY(!answer.contains(120));
        QCOMPARE(record(answer).Reference1.trimmed(), QByteArray("MAR24"));
    }

    // Only the whole bill pays: every period and every page's admin fee; its answer carries
    // 62 and 121, the paid periods and the sheets, and a sheet's second part is in 121.
    void payingTheWholeBill()
    {
        // All three payments are built from this one answer, so the two refusals must leave the
        // bill open for the third.
        const Fields first = inquiry(6, "400431", "220033333");
        // The first page's sum, or every period without the later pages' admin fees.
        QCOMPARE(pay(6, first, "5000").value(39), QByteArray("13"));
        // The periods with the penalty come to 15500. One admin fee makes 17500, but three pages
        // cost three fees: 15500 + 3 * 2000 = 21500.
        QCOMPARE(pay(6, first, "17500").value(39), QByteArray("13"));
        const Fields paid = pay(6, first, "21500");
        QCOMPARE(paid.value(39), QByteArray("00"));
        // In this answer field 120 holds the bill's number of sheets, not a page mark.
        QCOMPARE(paid.value(120), QByteArray("2"));
        QVERIFY(paid.value(62).contains("220033333"));
        QVERIFY(paid.value(121).contains("Rp 21.500"));
        QVERIFY(!paid.contains(63));
        const TColZUV r = record(paid);
        QCOMPARE((r.Reference1 + r.Reference2).trimmed(),
                 QByteArray("JANUARI24,FEBRUARI24,MARET24,APRIL24,MEI24"));
        // The joined comparison above would also pass with the whole list in Reference1; this
        // proves that it runs on into Reference2.
        QVERIFY(!r.Reference2.trimmed().isEmpty());

        // Field 48 of the payment's answer goes back with the sheet request. The number asked for
        // is one less than the printed one: 1 brings sheet 2/2.
        const Fields sheet = simwire::exchange(sim.entryPort(6), {{3, "170000"},
                                                                   {4, "0"},
                                                                   {11, "000202"},
                                                                   {35, Cashier},
                                                                   {42, Point},
                                                                   {48, paid.value(48)},
                                                                   {120, "1"}});
        QCOMPARE(sheet.value(39), QByteArray("00"));
        QVERIFY(sheet.value(121).contains("LEMBAR : 2/2"));
        QVERIFY(!sheet.contains(63));
        QCOMPARE(inquiry(6, "400431", "220033333").value(39), QByteArray("88"));
    }
};

QTEST_GUILESS_MAIN(TestSimWater)
#include "tst_simWater.moc"
