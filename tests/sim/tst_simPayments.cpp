// Payments of generic products against loket-sim as a process: the answer that went out is the
// ledger's, "no_answer" books and stays silent, and the follow-up receipt sheets "170000".

#include "simFixture.h"
#include "simWire.h"

#include <QJsonArray>
#include <QTest>

namespace
{

using simwire::Cashier;
using simwire::Point;

// Builds one bill for the simulator's world. The printed name ends in the last two digits of the
// id, so "512300000001" becomes "PELANGGAN 01". The fee of 2500 comes on top of the amount, which
// is why a bill of 100000 is paid with "102500" below.
QJsonObject bill(const QByteArray &id, qint64 amount, const QJsonObject &extra = {})
{
    QJsonObject o{{"product", "100301"},
                  {"unique_numbers", QJsonArray{QString::fromLatin1(id)}},
                  {"name", "PELANGGAN " + QString::fromLatin1(id.right(2))},
                  {"amount", double(amount)},
                  {"admin_fee", 2500}};
    // insert() replaces a value already held under the same key, so extra can override the
    // defaults above as well as add keys such as "sheets".
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QJsonObject world()
{
    QJsonObject w = simwire::pointWorld(1000000);
    // One bill per scenario, because a paid bill answers its next inquiry with "88" and cannot
    // serve a second test. The third bill has two sheet texts for three sheets, as the first sheet
    // is the payment's own receipt. A plain text gives a receipt without a stub, an object gives
    // both. The fourth has sheets but no texts.
    w.insert("bills",
             QJsonArray{bill("512300000001", 100000),
                        bill("512300000002", 50000, {{"payment_outcome", "no_answer"}}),
                        bill("512300000003", 70000,
                             {{"sheets", 3},
                              {"sheet_receipts",
                               QJsonArray{"LEMBAR DUA|", QJsonObject{{"receipt", "LEMBAR TIGA|"},
                                                                     {"stub", "POTONGAN 3|"}}}}}),
                        bill("512300000004", 30000, {{"sheets", 2}})});
    return w;
}

using simwire::Fields;

} // namespace

// Runs inquiry, payment and sheet requests against one simulator process and then reads its
// ledger. The process and its ledger live through all the tests, so a test looks at the newest
// booking or counts from the size it found, never from an empty ledger.
class TestSimPayments : public QObject
{
    Q_OBJECT

private:
    SimFixture sim;
    // Filled once in initTestCase, since sheets() runs once per data row and the bill can be paid
    // only once.
    Fields threeSheets; // the answer of the payment of the bill with three sheets

    quint16 host() const { return sim.entryPort(1); }

    Fields inquiry(const QByteArray &id)
    {
        // Field 48 is the product code "100301" and a "0", then the id padded with spaces to 20
        // characters, then "00". An id of 12 digits gets 8 spaces.
        return simwire::exchange(host(), {{3, "380000"},
                                          {11, "000101"},
                                          {35, Cashier},
                                          {42, Point},
                                          {48, "1003010" + id.leftJustified(20, ' ') + "00"}});
    }

    // The payment as the client sends it: the inquiry answer with the amount and "180000".
    Fields pay(const Fields &inquired, const QByteArray &amount, int timeoutMs = 3000)
    {
        // Starts from the whole inquiry answer so that what the host handed out, such as the
        // reference in field 37 and the record in field 48, goes back unchanged. The message type
        // and the fields 39 and 62 belong to the answer and are taken out first.
        Fields request = inquired;
        request.remove(0);
        request.remove(39);
        request.remove(62);
        request[3] = "180000";
        request[4] = amount;
        return simwire::exchange(host(), request, timeoutMs);
    }

    // Asks for a further sheet by the field 48 of an earlier answer. The number counts the sheets
    // after the payment's own: "1" is the second sheet, "2" the third. The trace number differs
    // from the inquiry's "000101", so the test can see that the answer echoes this request.
    Fields sheet(const Fields &paid, const QByteArray &number)
    {
        return simwire::exchange(host(), {{3, "170000"},
                                          {4, "0"},
                                          {11, "000202"},
                                          {35, Cashier},
                                          {42, Point},
                                          {48, paid.value(48)},
                                          {120, number}});
    }

    QList<QJsonObject> ledger() { return simwire::ledger(sim); }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the remaining tests, so none of them runs
        // without a simulator or without the paid bill.
        QVERIFY2(sim.startWithWorld(world()), qPrintable(sim.errorString()));
        // 70000 plus the fee of 2500.
        threeSheets = pay(inquiry("512300000003"), "72500");
        QCOMPARE(threeSheets.value(39), QByteArray("00"));
        // In a payment's answer field 120 is the number of sheets, while in a sheet request it is
        // the number of the sheet wanted.
        QCOMPARE(threeSheets.value(120), QByteArray("3"));
    }

    // The answer the client got is the one the ledger keeps, with the booking's facts.
    void bookedPaymentAndItsAnswerInTheLedger()
    {
        const Fields inquired = inquiry("512300000001");
        QCOMPARE(inquired.value(39), QByteArray("00"));
        const Fields paid = pay(inquired, "102500");
        QCOMPARE(paid.value(39), QByteArray("00"));
        // The payment keeps the reference given out at the inquiry; the ledger is checked for the
        // same one below.
        QCOMPARE(paid.value(37), inquired.value(37));
        QCOMPARE(paid.value(120), QByteArray("1"));

        // The payment has been answered and nothing else pays in between, so the last entry is
        // this booking.
        const QJsonObject booking = ledger().constLast();
        QCOMPARE(booking.value("product").toString(), QString("100301"));
        QCOMPARE(booking.value("customer_ids").toArray(), QJsonArray{"512300000001"});
        QCOMPARE(booking.value("amount").toInteger(), 102500);
        QCOMPARE(booking.value("cashier").toString(), QString::fromLatin1(Cashier));
        QCOMPARE(booking.value("point").toString(), QString::fromLatin1(Point));
        // A fixed time can match only because the simulator books by the clock of its world, not
        // by that of the machine.
        QCOMPARE(booking.value("time").toString(), QString("2024-03-15T10:20:30"));
        QCOMPARE(booking.value("reference").toString(), QString::fromLatin1(paid.value(37)));
        QVERIFY(booking.value("answered").toBool());
        const QJsonObject answer = booking.value("answer").toObject();
        // Walks the fields that came over the wire, so the ledger must account for what the client
        // received.
        for (auto it = paid.constBegin(); it != paid.constEnd(); ++it) {
            // The codec pads numeric fields on the wire.
            const QByteArray kept = answer.value(QString::number(it.key())).toString().toLatin1();
            // Compares the bytes first and the numbers second: "102500" in the ledger and
            // "000000102500" on the wire agree by the second comparison.
            QVERIFY2(kept == it.value() || kept.toLongLong() == it.value().toLongLong(),
                     qPrintable(QString::number(it.key())));
        }
        QCOMPARE(inquiry("512300000001").value(39), QByteArray("88"));
    }

    // "no_answer" on a generic product: booked (debited, paid) and never answered.
    void noAnswerOnAGenericProduct()
    {
        const int before = int(ledger().size());
        const Fields inquired = inquiry("512300000002");
        QCOMPARE(inquired.value(39), QByteArray("00"));
        // An empty result means that no answer came. The test has to sit out the whole wait, hence
        // 1500 instead of the usual 3000.
        QVERIFY(pay(inquired, "52500", 1500).isEmpty());
        const QList<QJsonObject> bookings = ledger();
        QCOMPARE(int(bookings.size()), before + 1);
        QCOMPARE(bookings.constLast().value("amount").toInteger(), 52500);
        QVERIFY(!bookings.constLast().value("answered").toBool());
        // The ledger holds the receipt although the client never got it.
        QVERIFY(bookings.constLast().value("receipt").toString().contains("512300000002"));
        // The host holds it as paid: a fresh inquiry says so.
        QCOMPARE(inquiry("512300000002").value(39), QByteArray("88"));
    }

    void sheets_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("receipt");
        QTest::addColumn<QByteArray>("stub");
        QTest::newRow("sheet 1, a text")
            << QByteArray("1") << QByteArray("00") << QByteArray("LEMBAR DUA|") << QByteArray();
        QTest::newRow("sheet 2, receipt and stub")
            << QByteArray("2") << QByteArray("00") << QByteArray("LEMBAR TIGA|")
            << QByteArray("POTONGAN 3|");
        // Three sheets leave the numbers 1 and 2 for this request, so 3 is already past the end.
        QTest::newRow("sheet 3 of 3")
            << QByteArray("3") << QByteArray("14") << QByteArray() << QByteArray();
        QTest::newRow("sheet 0 is the payment's")
            << QByteArray("0") << QByteArray("14") << QByteArray() << QByteArray();
        QTest::newRow("not a number")
            << QByteArray("X") << QByteArray("14") << QByteArray() << QByteArray();
    }

    // Sheets of a paid bill answer like the payment: "180000", its reference, amount zero.
    void sheets()
    {
        QFETCH(QByteArray, number);
        const Fields answer = sheet(threeSheets, number);
        QCOMPARE(answer.value(0), QByteArray("0210"));
        QTEST(answer.value(39), "code");
        // A refused row ends here, as the checks below describe a sheet that was delivered.
        if (answer.value(39) != "00")
            return;
        QCOMPARE(answer.value(3), QByteArray("180000"));
        QCOMPARE(answer.value(11), QByteArray("000202"));
        QCOMPARE(answer.value(37), threeSheets.value(37));
        // Compared as a number, because the zero arrives padded.
        QCOMPARE(answer.value(4).toLongLong(), 0);
        QTEST(answer.value(62), "receipt");
        // value() gives an empty array for a field that is not there, so a sheet without a stub
        // passes whether field 63 is empty or left out.
        QTEST(answer.value(63), "stub");
    }

    // A bill not paid yet has no sheets; a paid one without texts gets sheets of its own.
    void sheetOfAnUnpaidBill()
    {
        const Fields inquired = inquiry("512300000004");
        // The inquiry answer carries a field 48 too, so the request itself is well formed and is
        // refused only because the bill is unpaid. This has to come before the payment.
        QCOMPARE(sheet(inquired, "1").value(39), QByteArray("14"));
        const Fields paid = pay(inquired, "32500");
        QCOMPARE(paid.value(120), QByteArray("2"));
        const Fields second = sheet(paid, "1");
        QCOMPARE(second.value(39), QByteArray("00"));
        // Number "1" of a bill with two sheets is its second, which the simulator marks "2/2" when
        // the world gives no text for it.
        QVERIFY(second.value(62).contains("512300000004"));
        QVERIFY(second.value(62).contains("2/2"));
    }
};

// Starts a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSimPayments)
#include "tst_simPayments.moc"
