// Water bills without the screen: the payload, which pages are asked for, the rows of one
// answer with their admin shares, repeated periods and the grid hint, on answer bytes.

#include "products/waterBills.h"

#include "host/classIsoZUV.h"

#include <QTest>

#include <algorithm>

using namespace water;

namespace
{

// One customer's bill with values that make an acceptable answer. Tests change only the members
// they are about, and the fee of 2500 has to be counted into the total they pass to answer().
struct Record {
    QByteArray language = "0";
    QByteArray id = "110012345";
    QByteArray buyFlag = "0";
    QByteArray name = "HADI SUSILO";
    qint64 adminFee = 2500;
    QByteArray periods = "JAN24,FEB24";
};

// Field 48 of a water answer, every item at its width.
QByteArray field48(const Record &R)
{
    // The periods fill two references of 32 characters side by side, so a long list runs from the
    // first into the second. Padding does not cut, so more than 64 characters would shift what
    // follows.
    const QByteArray refs = R.periods.leftJustified(64, ' ');
    return "400411" + R.language + R.id.leftJustified(20, ' ') + R.buyFlag + "0" +
           QByteArray(8, ' ') + QByteArray(6, ' ') + R.name.leftJustified(30, ' ') +
           QByteArray(12, '0') + QByteArray::number(R.adminFee).rightJustified(12, '0') +
           refs + QByteArray(10, ' ');
}

// Packs the given fields into a message of the given type. QMap walks its keys in rising order, so
// the fields are set by number whatever order the caller lists them in.
QByteArray body(const QMap<int, QByteArray> &Fields, const QByteArray &Mti = "0210")
{
    TIsoZUV message;
    for (auto it = Fields.begin(); it != Fields.end(); ++it)
        message.SetBit(it.key(), it.value());
    // The first two bytes of the packed result are dropped, and the functions under test take what
    // follows them.
    return message.Pack(0, Mti).mid(2);
}

// The total is passed in and not worked out from the items, so a test can give one that does not
// add up.
QByteArray answer(const Record &R, const QByteArray &Items, const QByteArray &Total,
                  const QByteArray &Code39 = "00")
{
    return body({{3, "380000"}, {4, Total}, {39, Code39}, {48, field48(R)}, {62, Items}});
}

// The number named here is the one asked for, not the 110012345 in the record. shortAnswers()
// therefore asks with 12345.
const QByteArray ShortText = "DATA TAGIHAN DARI HOST TIDAK LENGKAP.\r\nID PELANGGAN : 12345"
                             "\r\nSilahkan ulangi lagi !";

} // namespace

class TestWaterBills : public QObject
{
    Q_OBJECT

private slots:
    void payloadAndEntry()
    {
        // The number is padded to 20 characters and followed by "00". A longer one is cut to 20,
        // so the two digits stay in place.
        QCOMPARE(inquiryPayload("12345"), QByteArray("12345               00"));
        QCOMPARE(inquiryPayload("123456789012345678901234"),
                 QByteArray("1234567890123456789000"));
        QCOMPARE(entryForProduct("400411"), 5);
        QCOMPARE(entryForProduct("400420"), 6);
        // The trailing blank does not hinder the match. An empty code or one with a letter gives
        // 0.
        QCOMPARE(entryForProduct("400431 "), 6);
        QCOMPARE(entryForProduct(""), 0);
        QCOMPARE(entryForProduct("40x431"), 0);
    }

    // Each row: whether the first answer was accepted, its field 120, then the field 120 of
    // every page answer in turn. Expected: the field 120 of each page request, and how the
    // paging ends.
    void paging_data()
    {
        // A mark is the current page in three digits followed by the last page. Each request sends
        // back the mark of the latest accepted answer, so "001003" asks for page 2 and is answered
        // by "002003".
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<int>("end");
        const int done = int(Paging::Step::Done), failed = int(Paging::Step::Failed);
        using L = QList<QByteArray>;
        QTest::newRow("three pages") << true << QByteArray("001003") << L{"002003", "003003"}
                                     << L{"001003", "002003"} << done;
        QTest::newRow("last page first") << true << QByteArray("003003") << L{} << L{} << done;
        QTest::newRow("no mark") << true << QByteArray("") << L{} << L{} << done;
        QTest::newRow("one page") << true << QByteArray("001001") << L{} << L{} << done;
        // An unreadable mark in the first answer means there is nothing more to fetch, so paging
        // is done. The same fault in a later page means the bill is incomplete, so paging has
        // failed.
        QTest::newRow("not a number") << true << QByteArray("00x003") << L{} << L{} << done;
        QTest::newRow("refused first") << false << QByteArray("001003") << L{} << L{} << done;
        // Page 1 again instead of page 2 would add the same periods twice or loop for ever, so
        // paging stops as failed.
        QTest::newRow("page repeated") << true << QByteArray("001003") << L{"001003"}
                                       << L{"001003"} << failed;
        QTest::newRow("page goes back") << true << QByteArray("002003") << L{"001003"}
                                        << L{"002003"} << failed;
        QTest::newRow("page no number") << true << QByteArray("001003") << L{"00x003"}
                                        << L{"001003"} << failed;
        QTest::newRow("page not six digits") << true << QByteArray("001003") << L{"02003"}
                                             << L{"001003"} << failed;
        // After page 1 of 2 comes page 3. It lies past the last page known so far, and the larger
        // last page it brings along does not make it valid.
        QTest::newRow("page past the last") << true << QByteArray("001002") << L{"003009"}
                                            << L{"001002"} << failed;
        // The latest answer's last page counts: a bill that grows is fetched whole.
        QTest::newRow("page grows the last")
            << true << QByteArray("001002") << L{"002003", "003003"} << L{"001002", "002003"}
            << done;
        QTest::newRow("page grows twice")
            << true << QByteArray("001002") << L{"002003", "003004", "004004"}
            << L{"001002", "002003", "003004"} << done;
        // The first answer raises the last page to 3, but the second is still page 2, so a grown
        // bill does not excuse a repeat.
        QTest::newRow("grown page repeated") << true << QByteArray("001002")
                                             << L{"002003", "002003"} << L{"001002", "002003"}
                                             << failed;
        // Page 2 of 2 ends the paging although the first answer spoke of four pages.
        QTest::newRow("page shrinks the last") << true << QByteArray("001004") << L{"002002"}
                                               << L{"001004"} << done;
        // In the wide form the current page keeps three digits and the last page takes six:
        // "001000002" is page 1 of 2.
        QTest::newRow("nine wide grows")
            << true << QByteArray("001000002") << L{"002000003", "003000003"}
            << L{"001000002", "002000003"} << done;
        QTest::newRow("nine wide past the last") << true << QByteArray("001000002")
                                                 << L{"003000009"} << L{"001000002"} << failed;
    }

    void paging()
    {
        QFETCH(bool, accepted);
        QFETCH(QByteArray, first);
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(int, end);
        // The width is taken from the first mark, so an empty or broken one falls back to 6.
        Paging paging(accepted, first, first.size() == 9 ? 9 : 6);
        QList<QByteArray> sent;
        // The limit keeps a paging that never stops from hanging the test; no row needs more than
        // three requests.
        for (int i = 0; i < 10; ++i) {
            const std::optional<QByteArray> next = paging.nextRequest();
            if (!next)
                break;
            sent.append(*next);
            // Checked before pages[i] is read, since an unexpected request would otherwise index
            // past the end of the list.
            QVERIFY2(i < pages.size(), "asked for a page the host does not have");
            paging.pageAccepted(pages[i]);
        }
        QCOMPARE(sent, requests);
        QCOMPARE(int(paging.state()), end);
    }

    // A host whose every page announces one more still ends: pages only go forward within the
    // mark's three digits.
    void growingBillEnds()
    {
        Paging paging(true, "001002");
        int requests = 0;
        while (const std::optional<QByteArray> next = paging.nextRequest()) {
            // Plays the host: a request that carries page n is answered with page n + 1.
            const int current = next->left(3).toInt() + 1;
            // The last page is held at 999, because 1000 would need a fourth digit and break the
            // mark. The answer to "998999" is therefore "999999", the first one whose page is also
            // the last.
            const QByteArray mark = QByteArray::number(current).rightJustified(3, '0') +
                                    QByteArray::number(std::min(current + 1, 999))
                                        .rightJustified(3, '0');
            QVERIFY2(++requests < 999, next->constData());
            paging.pageAccepted(mark);
        }
        // One request goes out for each of the pages 1 to 998, and page 999 needs none.
        QCOMPARE(requests, 998);
        QCOMPARE(paging.state(), Paging::Step::Done);
    }

    void failedPageEndsPaging()
    {
        Paging paging(true, "001003");
        // Two pages are still to come, yet a failed one ends the paging for good and no further
        // request is given out.
        paging.pageFailed();
        QCOMPARE(paging.nextRequest(), std::nullopt);
        QCOMPARE(paging.state(), Paging::Step::Failed);
    }

    void shares_data()
    {
        QTest::addColumn<qint64>("fee");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("shares");
        // Whole division gives 833 each, and the remaining 1 goes to the first row, so the shares
        // add up to the fee again.
        QTest::newRow("2500 over 3") << qint64(2500) << 3 << QList<qint64>{834, 833, 833};
        QTest::newRow("2500 over 2") << qint64(2500) << 2 << QList<qint64>{1250, 1250};
        // The whole remainder goes to the first row and is not spread as 1, 1, 0.
        QTest::newRow("2 over 3") << qint64(2) << 3 << QList<qint64>{2, 0, 0};
        QTest::newRow("none") << qint64(0) << 1 << QList<qint64>{0};
    }

    void shares()
    {
        QFETCH(qint64, fee);
        QFETCH(int, count);
        QFETCH(QList<qint64>, shares);
        QCOMPARE(adminShares(fee, count), shares);
    }

    // The rows of an accepted answer add up to its field 4, admin shares in whole rupiah.
    void rowsOfAnAnswer_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("periods");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<QList<qint64>>("rowTotals");
        QTest::addColumn<bool>("penalty");
        // Each row is bill plus penalty plus share: 50000 + 2000 + 834 = 52834, 60000 + 0 + 833 =
        // 60833 and 70000 + 1000 + 833 = 71833, together 185500.
        QTest::newRow("three items, penalties")
            << QByteArray("1") << QByteArray("JAN24,FEB24,MAR24")
            << QByteArray("50000|2000#60000|0#70000|1000") << QByteArray("185500")
            << QList<qint64>{52834, 60833, 71833} << true;
        // A missing penalty and an empty one after the bar both count as 0. Each row carries 1250
        // of the fee.
        QTest::newRow("two items, no penalty")
            << QByteArray("0") << QByteArray("JAN24,FEB24") << QByteArray("50000#60000|")
            << QByteArray("112500") << QList<qint64>{51250, 61250} << false;
        // The items decide the number of rows. The second period is left over, and the single row
        // carries the whole fee.
        QTest::newRow("more periods than items")
            << QByteArray("0") << QByteArray("JAN24,FEB24") << QByteArray("50000|0")
            << QByteArray("52500") << QList<qint64>{52500} << false;
    }

    void rowsOfAnAnswer()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, periods);
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, total);
        QFETCH(QList<qint64>, rowTotals);
        QFETCH(bool, penalty);
        Record r;
        r.language = language;
        r.periods = periods;
        const AnswerRows rows = billRows(answer(r, items, total), "110012345");
        // The refusal text is printed on failure, and the stop here keeps first() below from being
        // called on an empty list.
        QVERIFY2(rows.ok(), rows.refusal.constData());
        QCOMPARE(rows.penaltyShown, penalty);
        QCOMPARE(rows.customerId, QByteArray("110012345"));
        QList<qint64> totals;
        qint64 sum = 0;
        for (const BillRow &row : rows.rows) {
            totals.append(row.total());
            sum += row.total();
            QCOMPARE(row.name, QByteArray("HADI SUSILO"));
        }
        QCOMPARE(totals, rowTotals);
        // Shares that were rounded without passing on the remainder would show up here as a
        // difference of a few rupiah.
        QCOMPARE(sum, rows.total);
        QCOMPARE(rows.rows.first().period, QByteArray("JAN24"));
    }

    // Periods carried on across both references; a blank first unique number gives way to the
    // item after it.
    void periodsAcrossReferences()
    {
        Record r;
        // The literal is split where the first reference ends, after 32 characters. JUN24 is
        // readable only if both references are joined before the periods are separated at the
        // commas.
        r.periods = "JAN24,FEB24,MAR24,APR24,MAY24,JU" "N24,JUL24";
        r.id = "";
        r.buyFlag = "7";
        const AnswerRows rows =
            billRows(answer(r, "1#1#1#1#1#1#1", "2507"), "7");
        QVERIFY2(rows.ok(), rows.refusal.constData());
        QCOMPARE(rows.rows.size(), 7);
        QCOMPARE(rows.rows[5].period, QByteArray("JUN24"));
        QCOMPARE(rows.customerId, QByteArray("7"));
    }

    void shortAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        Record r;
        r.periods = "JAN24,FEB24";
        // Three items and two periods. The total is right, 1 + 2 + 3 + 2500 = 2506, so the missing
        // period alone causes the refusal.
        QTest::newRow("fewer periods than items") << answer(r, "1#2#3", "2506");
        QTest::newRow("no item") << answer(r, "", "2500");
        // The second item has a penalty but no bill. The sum would still be 2506, so an empty bill
        // must be refused and not read as 0.
        QTest::newRow("item without bill") << answer(r, "1|0#|5", "2506");
        QTest::newRow("bill no whole amount") << answer(r, "1.5#2", "2504");
        // With -1 taken as a number the sum would match, 1 - 1 + 2 + 2500 = 2502, so the sign
        // itself has to be refused.
        QTest::newRow("penalty no whole amount") << answer(r, "1|-1#2", "2502");
        // The items and the fee make 2503, and a difference of a single rupiah refuses the whole
        // answer.
        QTest::newRow("field 4 off") << answer(r, "1#2", "2504");
        QTest::newRow("field 4 no number") << answer(r, "1#2", "25x3");
        Record noId = r;
        noId.id = "";
        noId.buyFlag = "";
        QTest::newRow("no customer") << answer(noId, "1#2", "2503");
        // The full record has 171 characters. Cut at 150 it ends inside the second reference,
        // behind both periods, and is refused even though they are still readable.
        QTest::newRow("cut record")
            << body({{3, "380000"}, {4, "2503"}, {39, "00"}, {48, field48(r).left(150)},
                     {62, "1#2"}});
        QTest::newRow("cut message") << answer(r, "1#2", "2503").chopped(3);
        QTest::newRow("empty") << QByteArray();
    }

    void shortAnswers()
    {
        QFETCH(QByteArray, body);
        const AnswerRows rows = billRows(body, "12345");
        // Every kind of fault gives the same text, and no partial rows or total may come with it.
        QCOMPARE(rows.refusal, ShortText);
        QVERIFY(rows.rows.isEmpty());
        QCOMPARE(rows.total, 0);
    }

    void repeatedPeriodsRefuseTheAnswer()
    {
        Record r;
        r.periods = "JAN24,FEB24";
        // The record's own number becomes the customer id, not the "x" asked with, as the message
        // below shows.
        const AnswerRows first = billRows(answer(r, "1#2", "2503"), "x");
        QVERIFY(first.ok());
        QVERIFY(repeatedPeriods(first, {}).isEmpty());

        // A later answer of the same customer that repeats FEB24 adds nothing.
        r.periods = "FEB24,MAR24";
        const AnswerRows again = billRows(answer(r, "2#3", "2505"), "x");
        // Only FEB24 is reported. One repeated period gives one message, and the caller's rows are
        // passed in unchanged.
        QCOMPARE(repeatedPeriods(again, first.rows),
                 QList<QByteArray>{"Customer ID 110012345 dengan bulan tagihan FEB24\r"
                                   "Sudah ada dalam grid."});
        // Another customer's FEB24 is no repeat.
        QList<BillRow> other = first.rows;
        // Looping over the copy detaches it, so first.rows keeps its customer id.
        for (BillRow &row : other)
            row.customerId = "999";
        QVERIFY(repeatedPeriods(again, other).isEmpty());
        // A period repeated within one answer.
        r.periods = "MAR24,MAR24";
        // The grid is empty here, so the second MAR24 is found against the first one in the same
        // answer and reported once.
        QCOMPARE(repeatedPeriods(billRows(answer(r, "2#3", "2505"), "x"), {}).size(), 1);
    }

    void acceptance_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // Acceptance needs all three together: message type 0210, code 380000 in field 3 and "00"
        // in field 39. Each of the next three rows changes just one of them.
        QTest::newRow("accepted") << body({{3, "380000"}, {39, "00"}}) << true;
        QTest::newRow("refused") << body({{3, "380000"}, {39, "14"}}) << false;
        QTest::newRow("other code") << body({{3, "180000"}, {39, "00"}}) << false;
        QTest::newRow("other mti") << body({{3, "380000"}, {39, "00"}}, "0200") << false;
        // One byte missing at the end makes the message unreadable, so it counts as refused.
        QTest::newRow("cut") << body({{3, "380000"}, {39, "00"}}).chopped(1) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void acceptance()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QCOMPARE(inquiryAccepted(body), accepted);
    }

    void hint()
    {
        // Pieces are divided by bars and lose their first two characters, here "00" and "..".
        // Those that begin with REFF in either case are left out, and the last piece has nothing
        // after its two characters, so two lines remain.
        const QByteArray kept =
            body({{39, "00"}, {62, "00<b>x</b>|..NAMA : A&B|REFF 123|reff9|00"}});
        QCOMPARE(hintText(kept),
                 QByteArray("<FONT face=\"Courier New\" size=\"10\"><B>&lt;b&gt;x&lt;/b&gt;"
                            "</B></FONT><BR>"
                            "<FONT face=\"Courier New\" size=\"10\"><B>NAMA : A&amp;B"
                            "</B></FONT><BR>"));
        // Text that comes with a refused answer is not shown, and an empty body gives an empty
        // hint.
        QCOMPARE(hintText(body({{39, "14"}, {62, "00text"}})), QByteArray());
        QCOMPARE(hintText({}), QByteArray());
    }
};

// This main creates a core application without a GUI, so the tests run with no display.
QTEST_GUILESS_MAIN(TestWaterBills)
#include "tst_waterBills.moc"
