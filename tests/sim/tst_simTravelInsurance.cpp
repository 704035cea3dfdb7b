// The travel insurance host of entry 32 against loket-sim as a process: every insured passenger
// of a ticket a policy of its own, booked at the point's premium with the policy as the
// receipt; the record and the passenger's entry checked; trouble scripted by customer.

#include "simFixture.h"
#include "simWire.h"

#include <QJsonArray>
#include <QTest>

#include <functional>

namespace
{

using simwire::Cashier;
using simwire::Point;
constexpr int Entry = 32;
constexpr qint64 Balance = 1000000;

QJsonObject world()
{
    // The premium belongs to the payment point. The refusal rows below show that the host measures
    // both the record and field 4 against it.
    QJsonObject w = simwire::pointWorld(Balance, QJsonObject{{"insurance_value", "15000"}});
    // The keys are of three kinds: a passenger's name, an identity number and a booking code. A
    // value either refuses with a code and text or scripts the outcome of the payment.
    w.insert("travel_insurance",
             QJsonObject{{"SITI REFUSED", QJsonObject{{"code", "05"}, {"text", "DITOLAK"}}},
                         {"3201010101900009", QJsonObject{{"payment_outcome", "no_answer"}}},
                         {"KBFAIL", QJsonObject{{"code", "14"}, {"text", "BOOKING TIDAK ADA"}}}});
    return w;
}

// Field 48 of a purchase: the booking code, the flags, the premium and the flow's label.
QByteArray record(const QByteArray &booking, const QByteArray &premium = "000000015000",
                  const QByteArray &label = "KERETA API II", const QByteArray &flags = "00")
{
    // The parts add up to 171 characters: 7 for the product and its digit, 20 booking code, 2
    // flags, 14 time, 30 spaces, 12 premium, 12 and 32 zeros, 32 label and 10 zeros. Padding keeps
    // the later parts in place, and a change of any width shifts what the host reads after it.
    return "9000110" + booking.leftJustified(20, ' ') + flags + "15032024102030" +
           QByteArray(30, ' ') + premium + QByteArray(12, '0') + QByteArray(32, '0') +
           label.leftJustified(32, ' ') + QByteArray(10, '0');
}

QByteArray passenger(const QByteArray &name, const QByteArray &identity)
{
    // Seven items separated by " # ", the third being the birth date. The refusal rows break this
    // by dropping the last item or shortening the date.
    return name + " # " + identity + " # 01011990 # 20032024 # 081234567890 # BANDUNG # 0815";
}

using simwire::Fields;

} // namespace

// Sends purchases built from record() and passenger() to one simulator process and compares the
// answers with its ledger. The bookings pile up over the tests, so each test takes the ledger's
// size first and looks only at what came after.
class TestSimTravelInsurance : public QObject
{
    Q_OBJECT

private:
    SimFixture sim;

    // The defaults make a purchase at the right premium, so a test names just what it wants to
    // differ. An empty result means no answer within timeoutMs.
    Fields purchase(const QByteArray &data48, const QByteArray &entry120,
                    const QByteArray &amount = "15000", const QByteArray &stan = "000101",
                    int timeoutMs = 3000)
    {
        return simwire::exchange(sim.entryPort(Entry), {{3, "180000"},
                                                        {4, amount},
                                                        {11, stan},
                                                        {35, Cashier},
                                                        {42, Point},
                                                        {48, data48},
                                                        {120, entry120}},
                                 timeoutMs);
    }

    QList<QJsonObject> ledger() { return simwire::ledger(sim); }

private slots:
    void initTestCase() { QVERIFY2(sim.startWithWorld(world()), qPrintable(sim.errorString())); }

    // Three passengers of one booking: three policies on the same field 48, three receipts.
    void policyPerPassenger()
    {
        const int before = int(ledger().size());
        QByteArrayList references;
        const QByteArrayList names{"BUDI SANTOSO", "ANI SUSANTI", "RUDI"};
        for (int i = 0; i < names.size(); ++i) {
            // Gives "000200", "000201" and "000202", so an answer can be matched to its own
            // request.
            const QByteArray stan = "00020" + QByteArray::number(i);
            // The identity numbers end in 10, 11 and 12 and so stay clear of the scripted one
            // ending in 09.
            const Fields answer =
                purchase(record("KB7Q2M"), passenger(names[i], "32010101019000" + QByteArray::number(10 + i)),
                         "15000", stan);
            QCOMPARE(answer.value(0), QByteArray("0210"));
            QCOMPARE(answer.value(3), QByteArray("180000"));
            QCOMPARE(answer.value(39), QByteArray("00"));
            QCOMPARE(answer.value(11), stan);
            QVERIFY(answer.value(62).contains("KODE BOOKING  : KB7Q2M|"));
            QVERIFY(answer.value(62).contains("NAMA          : " + names[i] + "|"));
            QVERIFY(answer.value(62).contains("PREMI         : Rp 15.000|"));
            // The policy number on the receipt is the reference in field 37.
            QVERIFY(answer.value(62).contains("NO POLIS      : " + answer.value(37) + "|"));
            references << answer.value(37);
        }
        // A set drops duplicates, so three entries prove that no two passengers share a policy,
        // although field 48 was the same for them.
        QCOMPARE(QSet<QByteArray>(references.begin(), references.end()).size(), 3);
        // Leaves out what was booked before this test, so index i is passenger i.
        const QList<QJsonObject> bookings = ledger().mid(before);
        QCOMPARE(bookings.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bookings[i].value("product").toString(), QString("900011"));
            QCOMPARE(bookings[i].value("amount").toInteger(), 15000);
            QCOMPARE(bookings[i].value("customer_ids").toArray(),
                     (QJsonArray{"KB7Q2M", QString::fromLatin1(names[i])}));
            QCOMPARE(bookings[i].value("reference").toString(), QString::fromLatin1(references[i]));
        }
        // Two premiums of 15000 lie between the first and the third booking.
        QCOMPARE(bookings[2].value("balance").toInteger(),
                 bookings[0].value("balance").toInteger() - 30000);
    }

    void refusedAsTheHostReadsIt_data()
    {
        QTest::addColumn<QByteArray>("data48");
        QTest::addColumn<QByteArray>("entry120");
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QByteArray>("code");

        const QByteArray entry = passenger("BUDI", "3201010101900001");
        // One character short of the full 171.
        QTest::newRow("record of 170") << record("KB1").left(170) << entry << QByteArray("15000")
                                       << QByteArray("30");
        QTest::newRow("no booking code") << record("") << entry << QByteArray("15000")
                                         << QByteArray("30");
        // Flags and label are both exchanged here; the accepted purchases use "00" with "KERETA
        // API II".
        QTest::newRow("stand-alone flags") << record("KB1", "000000015000", "KERETA API", "01")
                                           << entry << QByteArray("15000") << QByteArray("30");
        QTest::newRow("unknown label") << record("KB1", "000000015000", "BUS") << entry
                                       << QByteArray("15000") << QByteArray("30");
        QTest::newRow("entry of six items")
            << record("KB1") << QByteArray("BUDI # 3201 # 01011990 # 20032024 # 0812 # BANDUNG")
            << QByteArray("15000") << QByteArray("30");
        QTest::newRow("entry without a birth date")
            << record("KB1") << QByteArray("BUDI # 3201 # 1990 # 20032024 # 0812 # BANDUNG # 0815")
            << QByteArray("15000") << QByteArray("30");
        // Record and field 4 agree with each other on 10000, so only the comparison with the
        // point's 15000 can refuse this.
        QTest::newRow("record premium not the point's")
            << record("KB1", "000000010000") << entry << QByteArray("10000") << QByteArray("13");
        // The reverse case: the record is right and field 4 holds two premiums, though a purchase
        // covers one passenger.
        QTest::newRow("field 4 not the premium")
            << record("KB1") << entry << QByteArray("30000") << QByteArray("13");
        // The name is sent in lower case and the script's key is in upper case, so the match must
        // ignore case. The identity is empty, which leaves the name as the only way to the script.
        QTest::newRow("passenger scripted") << record("KB1") << passenger("siti refused", "")
                                            << QByteArray("15000") << QByteArray("05");
        QTest::newRow("booking scripted") << record("KBFAIL") << entry << QByteArray("15000")
                                          << QByteArray("14");
    }

    // Each refusal books nothing.
    void refusedAsTheHostReadsIt()
    {
        QFETCH(QByteArray, data48);
        QFETCH(QByteArray, entry120);
        QFETCH(QByteArray, amount);
        QFETCH(QByteArray, code);
        const int before = int(ledger().size());
        const Fields answer = purchase(data48, entry120, amount);
        QCOMPARE(answer.value(39), code);
        // Refused rows must leave the ledger as it was, whether the format, the amount or a script
        // was the reason.
        QCOMPARE(int(ledger().size()), before);
    }

    // A passenger's script is taken before the booking's; "no_answer" books and stays silent.
    void noAnswerByIdentity()
    {
        const int before = int(ledger().size());
        // Both scripts apply to this purchase. If the booking's came first, "KBFAIL" would be
        // answered with "14" and the result would not be empty.
        QVERIFY(purchase(record("KBFAIL"), passenger("INFANT", "3201010101900009"), "15000",
                             "000301", 1500)
                    .isEmpty());
        const QList<QJsonObject> bookings = ledger();
        QCOMPARE(int(bookings.size()), before + 1);
        QVERIFY(!bookings.constLast().value("answered").toBool());
        // The policy was written for this passenger even though the client never heard of it.
        QVERIFY(bookings.constLast().value("receipt").toString().contains("INFANT"));
    }
};

QTEST_GUILESS_MAIN(TestSimTravelInsurance)
#include "tst_simTravelInsurance.moc"
