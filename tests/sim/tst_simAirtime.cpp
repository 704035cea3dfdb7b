// The airtime, WIFI ID and game-voucher hosts of loket-sim: who is a customer, the price in
// field 4, a purchase at that price only, a pending WIFI ID number answered "16" and booked, the
// status check of the last WIFI ID purchase, and a code without a price left to the bills.

#include "simFixture.h"
#include "simWire.h"

#include <QJsonArray>
#include <QTest>

namespace
{

using simwire::Cashier;
using simwire::Point;

// Two priced codes, one number whose WIFI ID purchase stays pending, and a bill for a product that
// has no price. The balance of 100000 covers every purchase made here, the dearest being 20000.
QJsonObject world()
{
    QJsonObject w = simwire::pointWorld(100000);
    w.insert("airtime_prices", QJsonObject{{"101010", 11500}, {"501020", 20000}});
    w.insert("airtime_pending", QJsonArray{"081299990000"});
    w.insert("bills", QJsonArray{QJsonObject{{"product", "560121"},
                                             {"unique_numbers", QJsonArray{"4044556677"}},
                                             {"name", "AHMAD"},
                                             {"amount", 95000},
                                             {"repeatable", true}}});
    return w;
}

using simwire::Fields;

} // namespace

// A purchase takes two messages: inquiry asks the price, and pay turns the fields of that answer
// into the payment. status asks afterwards about a number, and ledger shows what was booked.
class TestSimAirtime : public QObject
{
    Q_OBJECT

private:
    SimFixture sim;


    // Field 48 has a fixed layout: the code, "0", the number filled with spaces to 20 characters,
    // its first digit and "0". Code 101010 with 08123456789 gives 6 + 1 + 20 + 1 + 1 = 29
    // characters, nine of them spaces.
    Fields inquiry(int entry, const QByteArray &code, const QByteArray &number)
    {
        return simwire::exchange(sim.entryPort(entry),
                                 {{3, "380000"},
                                  {11, "000101"},
                                  {35, Cashier},
                                  {42, Point},
                                  {48, code + "0" + number.leftJustified(20, ' ') +
                                           number.left(1) + "0"}});
    }

    Fields pay(int entry, const Fields &inquired, const QByteArray &amount)
    {
        Fields request = inquired;
        // The MTI, the answer code and field 62 belong to the answer and are not sent back.
        // exchange sets the MTI anew, and the other fields, 48 among them, go as the simulator
        // gave them.
        for (int n : {0, 39, 62})
            request.remove(n);
        request[3] = "180000";
        request[4] = amount;
        return simwire::exchange(sim.entryPort(entry), request);
    }

    // Asks entry 29 with amount zero; the number lies in the same 20 places of field 48 as in
    // inquiry, after seven characters.
    Fields status(const QByteArray &number)
    {
        return simwire::exchange(sim.entryPort(29),
                                 {{3, "170000"},
                                  {4, "000000000000"},
                                  {11, "000303"},
                                  {35, Cashier},
                                  {42, Point},
                                  {48, "5XXX010" + number.leftJustified(20, ' ') + "00"}});
    }

    QJsonArray ledger() { return sim.control({{"cmd", "ledger"}}).value("bookings").toArray(); }

private slots:
    void initTestCase() { QVERIFY2(sim.startWithWorld(world()), qPrintable(sim.errorString())); }
    // The simulator is shared, so it is reset before each test and data row; the ledger counts of
    // 1 below rely on it.
    void init() { QVERIFY2(sim.reset(), qPrintable(sim.errorString())); }

    void priceAndPurchase_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("airtime on 11") << 11 << QByteArray("08123456789") << QByteArray("00");
        QTest::newRow("game on 27") << 27 << QByteArray("08123456789") << QByteArray("00");
        QTest::newRow("WIFI ID pending on 29") << 29 << QByteArray("081299990000")
                                               << QByteArray("16");
    }

    void priceAndPurchase()
    {
        QFETCH(int, entry);
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, answer);
        const QByteArray code = entry == 29 ? "501020" : "101010";
        const qint64 price = entry == 29 ? 20000 : 11500;
        const Fields quoted = inquiry(entry, code, number);
        QCOMPARE(quoted.value(39), QByteArray("00"));
        QCOMPARE(quoted.value(4).toLongLong(), price);
        // One less than the price, such as 11499 for 11500, is refused with "13". The single
        // booking checked below shows that this try booked nothing.
        QCOMPARE(pay(entry, quoted, QByteArray::number(price - 1)).value(39), QByteArray("13"));
        const Fields paid = pay(entry, quoted, QByteArray::number(price));
        QCOMPARE(paid.value(39), answer);
        QVERIFY(paid.value(62).contains(number));
        QCOMPARE(paid.value(48), quoted.value(48));
        const QJsonArray booked = ledger();
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked[0].toObject().value("amount").toInteger(), price);
    }

    void whoIsACustomer()
    {
        // This code has a price, so "14" is about the number. The last check turns it round: a
        // good number with a code that has neither price nor bill.
        QCOMPARE(inquiry(11, "101010", "0712345678").value(39), QByteArray("14"));
        // A code without a price goes to the bills.
        QCOMPARE(inquiry(29, "560121", "4044556677").value(39), QByteArray("00"));
        QCOMPARE(inquiry(11, "999999", "08123456789").value(39), QByteArray("12"));
    }

    void statusOfTheLastWifiPurchase()
    {
        // Nothing is bought for this number yet, hence "14". After the pending purchase the same
        // question gives "00" and the purchase's own field 62.
        QCOMPARE(status("081299990000").value(39), QByteArray("14"));
        const Fields paid = pay(29, inquiry(29, "501020", "081299990000"), "20000");
        QCOMPARE(paid.value(39), QByteArray("16"));
        const Fields checked = status("081299990000");
        QCOMPARE(checked.value(0), QByteArray("0210"));
        QCOMPARE(checked.value(3), QByteArray("170000"));
        QCOMPARE(checked.value(39), QByteArray("00"));
        QCOMPARE(checked.value(62), paid.value(62));
        QCOMPARE(ledger().size(), 1); // nothing more booked
        // An airtime purchase on 11 is no WIFI ID purchase.
        QCOMPARE(pay(11, inquiry(11, "101010", "08123456789"), "11500").value(39), QByteArray("00"));
        QCOMPARE(status("08123456789").value(39), QByteArray("14"));
    }
};

QTEST_GUILESS_MAIN(TestSimAirtime)
#include "tst_simAirtime.moc"
