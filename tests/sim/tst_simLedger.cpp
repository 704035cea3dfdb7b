// The one booking routine and its ledger: what a payment may book (refusals 13, 51, 88), the
// reference rule, the balance it leaves, and what the ledger keeps of a booking and its answer.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simFaults.h"
#include "simLedger.h"
#include "simWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <optional>

namespace
{

// The starting point for each Desk, and the source of the numbers in the tests. The balance is
// 200000. The first bill totals 152500 + 2500 = 155000 and the paid one 87350 + 2500 = 89850. The
// bill of product 100302 has no amount, so the payer chooses it, and it can be found by either of
// its two numbers.
const QJsonObject World{
    {"clock", "2024-03-15T10:20:30"},
    {"check_auth", false},
    {"payment_points",
     QJsonArray{QJsonObject{
         {"id", "LKT00001"},
         {"partner_code", "LKT"},
         {"balance", 200000},
         {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}}}}},
    {"bills", QJsonArray{QJsonObject{{"product", "100301"},
                                     {"unique_numbers", QJsonArray{"512345678901"}},
                                     {"name", "BUDI SANTOSO"},
                                     {"amount", 152500},
                                     {"admin_fee", 2500}},
                         QJsonObject{{"product", "100301"},
                                     {"unique_numbers", QJsonArray{"512345678902"}},
                                     {"name", "SITI AMINAH"},
                                     {"amount", 87350},
                                     {"admin_fee", 2500},
                                     {"paid", true}},
                         QJsonObject{{"product", "100302"},
                                     {"unique_numbers", QJsonArray{"532100000001", "14012345678"}},
                                     {"name", "AGUS SETIAWAN"},
                                     {"admin_fee", 2500},
                                     {"repeatable", true}},
                         // Open: anything from 100000 to the total 155000 is booked as it is.
                         QJsonObject{{"product", "204111"},
                                     {"unique_numbers", QJsonArray{"8001112223"}},
                                     {"name", "EKO"},
                                     {"amount", 150000},
                                     {"admin_fee", 5000},
                                     {"minimum", 100000}}}}};

// A world with everything a handler needs around it, so that tests can call the booking functions
// directly. Bills and callers are looked up in the world at each call, which means a bill fetched
// earlier does not show what a later booking changed.
struct Desk {
    SimWorld world;
    SimPorts ports;
    SimFaults faults;
    // Members are initialised in the order of their declaration, so context has to stay below the
    // three it is built from.
    SimContext context{world, ports, faults};

    explicit Desk(const QJsonObject &json = World)
    {
        QString error;
        // Stops the whole test program: with a world that did not load, no later result would mean
        // anything.
        if (!world.loadJson(json, &error))
            qFatal("world: %s", qPrintable(error));
    }

    // The request carries neither an amount nor a customer number, because the tests hand both to
    // simBook() themselves. It does name the cashier in field 35 and the payment point in field
    // 42.
    SimRequest payment(const QByteArray &reference = QByteArray()) const
    {
        SimRequest r;
        r.mti = "0200";
        r.fields[3] = "180000";
        r.fields[11] = "000123";
        r.fields[35] = "KASIR01";
        r.fields[42] = "LKT00001";
        // Without a reference field 37 is left out altogether and not sent empty, which is the
        // case the "none" row of reference_data() needs.
        if (!reference.isEmpty())
            r.fields[37] = reference;
        return r;
    }

    // Resolves the cashier and payment point named in payment(). The result is used without a
    // check, so the world given to the Desk has to contain KASIR01 at LKT00001.
    SimCaller caller()
    {
        SimReply refusal;
        return *simCaller(context, payment(), &refusal);
    }

    // Needs a bill that exists, since the result is used without a check. It returns a copy, so
    // call it again after a booking to see the bill's new state.
    SimBill bill(const QByteArray &product, const QByteArray &id) const
    {
        return *simFindBill(world, product, {id});
    }

    // A payment of the bill of two sheets, booked and answered as a payment handler does.
    bool pay(const QByteArray &reference)
    {
        SimReply refused;
        const SimBill sheets = bill("100301", TwoSheets);
        const SimRequest request = payment(reference);
        // The order is fixed: simBook() makes the booking and settles its reference, then
        // simPaymentAnswer() needs that reference, and simSendBooking() records the answer with
        // the booking.
        const std::optional<SimBooking> booking =
            simBook(context, request, caller(), sheets, sheets.total(), &refused);
        // A refused booking ends the expression before the optional is read. True therefore means
        // both that the payment was booked and that an answer went out.
        return booking && simSendBooking(world, *booking, sheets,
                                         simPaymentAnswer(request, booking->reference))
                                  .kind == SimReply::Kind::Message;
    }

    // The reprint of that bill's second sheet: the reference it carries, or its refusal code.
    QByteArray reprint()
    {
        // Starts from a payment request to get the same cashier and payment point, then overwrites
        // what makes it a reprint. It has no field 37, so the reference in the reply must come
        // from the ledger.
        SimRequest sheet = payment();
        sheet.fields[4] = "0";
        sheet.fields[3] = "170000";
        // Field 48 is 29 characters long: seven for "1003010", the customer number padded with
        // blanks to 20, and "00". Without the padding the last two digits would move to another
        // position.
        sheet.fields[48] = "1003010" + TwoSheets.leftJustified(20, ' ') + "00";
        sheet.fields[120] = "1";
        // Unlike pay(), this goes through the dispatcher, so the ledger is read by the real
        // handler and not by a call from the test.
        const SimReply reply = dispatchSimRequest(context, sheet);
        // The refusal gets a word in front, as in "refused 14", so that it cannot be mistaken for
        // a reference.
        return reply.fields.value(39) == "00" ? reply.fields.value(37)
                                              : "refused " + reply.fields.value(39);
    }

    // Shared by sheetsWorld(), pay() and reprint(), which have to mean the same bill.
    static inline const QByteArray TwoSheets = "512345678903";
};

// The world of the desk with a repeatable bill of two sheets, at a clock with milliseconds, which
// the ledger keeps to the second.
QJsonObject sheetsWorld()
{
    QJsonObject world = World;
    world.insert("clock", "2024-03-15T10:20:30.250");
    // toArray() gives a copy, so the added bill takes effect only once the array is put back under
    // "bills".
    QJsonArray bills = world.value("bills").toArray();
    bills.append(QJsonObject{{"product", "100301"},
                             {"unique_numbers", QJsonArray{QString::fromLatin1(Desk::TwoSheets)}},
                             {"name", "RINA"},
                             {"amount", 50000},
                             {"admin_fee", 2500},
                             {"sheets", 2},
                             {"repeatable", true}});
    world.insert("bills", bills);
    return world;
}

// What a reader gets of each booking, milliseconds and the answer included.
QStringList described(const QList<SimBooking> &bookings)
{
    // One line of text per booking lets QCOMPARE show which one differs. The answer is represented
    // by the number of its fields, not by their contents.
    QStringList out;
    for (const SimBooking &b : bookings)
        out << QStringLiteral("%1 %2 %3 %4 %5 answer %6")
                   .arg(b.seq)
                   .arg(QString::fromLatin1(b.reference), b.time.toString(Qt::ISODateWithMs))
                   .arg(b.amount)
                   .arg(b.balance)
                   .arg(b.answer.size());
    return out;
}

// The world's ledger read afresh, as from its file.
QList<SimBooking> parsedAfresh(const SimWorld &world)
{
    // Writing the world out as text and parsing it again gives a ledger independent of
    // simLedger(), against which its result can be checked. A world without "_ledger" gives an
    // empty list.
    const QJsonObject copy = QJsonDocument::fromJson(QJsonDocument(world.json()).toJson()).object();
    QList<SimBooking> bookings;
    for (const QJsonValue &value : copy.value("_ledger").toArray())
        bookings << SimBooking::fromJson(value.toObject());
    return bookings;
}

// A ledger of two payments of the bill of two sheets, as a world file carries it.
QJsonArray otherLedger()
{
    // Booked on a separate Desk, so the entries are real ones. There are two of them, as many as
    // the test books on its own desk, so a reader that compared only the number of entries would
    // miss the exchange.
    Desk other(sheetsWorld());
    if (!other.pay("000000000331") || !other.pay("000000000332"))
        qFatal("the other ledger was not booked");
    const QJsonObject written = other.world.json();
    return QJsonDocument::fromJson(QJsonDocument(written).toJson())
        .object()
        .value("_ledger")
        .toArray();
}

} // namespace

// Every test builds its own Desk, so each starts from an untouched balance and an empty ledger and
// none depends on the bookings of another.
class TestSimLedger : public QObject
{
    Q_OBJECT

private slots:
    void booking_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QByteArray>("refusal"); // empty: booked
        // For a refused booking this is the starting balance of 200000, since a refusal must not
        // take any money.
        QTest::addColumn<qint64>("balanceAfter");

        // 152500 plus the fee of 2500 is 155000, which leaves 200000 - 155000 = 45000.
        QTest::newRow("booked, the total") << QByteArray("100301") << QByteArray("512345678901")
                                           << qint64(155000) << QByteArray() << qint64(45000);
        // The bill's amount without its fee is not enough: a bill with a fixed amount takes its
        // exact total.
        QTest::newRow("13, not the total") << QByteArray("100301") << QByteArray("512345678901")
                                           << qint64(152500) << QByteArray("13") << qint64(200000);
        QTest::newRow("13, nothing") << QByteArray("100302") << QByteArray("14012345678")
                                     << qint64(0) << QByteArray("13") << qint64(200000);
        // One more than the balance is refused, and the next row shows that exactly the balance is
        // accepted and leaves 0.
        QTest::newRow("51, over the balance")
            << QByteArray("100302") << QByteArray("14012345678") << qint64(200001)
            << QByteArray("51") << qint64(200000);
        QTest::newRow("booked, the whole balance")
            << QByteArray("100302") << QByteArray("14012345678") << qint64(200000) << QByteArray()
            << qint64(0);
        // One below the minimum of 100000, which itself is accepted in the next row.
        QTest::newRow("open, below the minimum")
            << QByteArray("204111") << QByteArray("8001112223") << qint64(99999)
            << QByteArray("13") << qint64(200000);
        QTest::newRow("open, the minimum") << QByteArray("204111") << QByteArray("8001112223")
                                           << qint64(100000) << QByteArray() << qint64(100000);
        QTest::newRow("open, inside") << QByteArray("204111") << QByteArray("8001112223")
                                      << qint64(123456) << QByteArray() << qint64(76544);
        QTest::newRow("open, the total") << QByteArray("204111") << QByteArray("8001112223")
                                         << qint64(155000) << QByteArray() << qint64(45000);
        // The balance of 200000 would cover this amount, so it is the bill's total of 155000 that
        // sets the upper limit.
        QTest::newRow("open, above the total")
            << QByteArray("204111") << QByteArray("8001112223") << qint64(155001)
            << QByteArray("13") << qint64(200000);
        // 89850 is the right total and the balance covers it, so nothing but the bill being paid
        // can cause the refusal.
        QTest::newRow("88, paid already") << QByteArray("100301") << QByteArray("512345678902")
                                          << qint64(89850) << QByteArray("88") << qint64(200000);
    }

    void booking()
    {
        QFETCH(QByteArray, product);
        QFETCH(QByteArray, id);
        QFETCH(qint64, amount);
        QFETCH(QByteArray, refusal);
        QFETCH(qint64, balanceAfter);
        Desk desk;
        SimReply refused;
        // The result is empty when the booking is refused, and the reason is then in field 39 of
        // the reply passed last.
        const std::optional<SimBooking> booking = simBook(
            desk.context, desk.payment(), desk.caller(), desk.bill(product, id), amount, &refused);
        QCOMPARE(booking.has_value(), refusal.isEmpty());
        if (!booking)
            QCOMPARE(refused.fields.value(39), refusal);
        else
            QCOMPARE(booking->balance, balanceAfter);
        // Checked after a refusal as well: neither the balance nor the ledger may have changed.
        QCOMPARE(desk.world.paymentPoints().first().balance, balanceAfter);
        QCOMPARE(int(simLedger(desk.world).size()), booking ? 1 : 0);
    }

    // An open bill's record says so: language "1" and the minimum as reference 2.
    void openBillRecord()
    {
        Desk desk;
        const SimBill bill = desk.bill("204111", "8001112223");
        QCOMPARE(bill.language, QByteArray("1"));
        QCOMPARE(bill.reference2, QByteArray("100000"));
        // 150000 plus the fee of 5000, the most that can be paid on this bill.
        QCOMPARE(bill.total(), qint64(155000));
        QVERIFY(!desk.bill("100301", "512345678901").minimum);
    }

    // A bill that is not repeatable is paid by its first booking; a repeatable one never is.
    void secondBookingOfABill()
    {
        Desk desk;
        SimReply refused;
        const SimBill bill = desk.bill("100301", "512345678901");
        QVERIFY(simBook(desk.context, desk.payment(), desk.caller(), bill, 155000, &refused));
        QVERIFY(desk.bill("100301", "512345678901").paid);
        // The bill passed in is the copy fetched before the first payment, so the refusal has to
        // come from the world's present state. The balance is down to 45000 by now, too little for
        // 155000, yet the code is 88 and not 51: a paid bill is reported ahead of a short balance.
        QVERIFY(!simBook(desk.context, desk.payment(), desk.caller(), bill, 155000, &refused));
        QCOMPARE(refused.fields.value(39), QByteArray("88"));

        const SimBill token = desk.bill("100302", "14012345678");
        QVERIFY(simBook(desk.context, desk.payment(), desk.caller(), token, 20000, &refused));
        QVERIFY(simBook(desk.context, desk.payment(), desk.caller(), token, 20000, &refused));
        // One payment of 155000 and two of 20000 leave 5000. The refused one cost nothing and, as
        // the next line shows, left no entry in the ledger.
        QCOMPARE(desk.world.paymentPoints().first().balance, qint64(200000 - 155000 - 40000));
        QCOMPARE(int(simLedger(desk.world).size()), 3);
    }

    void reference_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("reference");
        QTest::newRow("the request's own")
            << QByteArray("000000123456") << QByteArray("000000123456");
        // The new number can be written down here because every row has a fresh world, whose first
        // own reference is 700000000001.
        QTest::newRow("none: a new one") << QByteArray() << QByteArray("700000000001");
        // A field 37 of zeros or blanks is present but counts as no reference, so it gets the same
        // new number as a missing one.
        QTest::newRow("zeros: a new one")
            << QByteArray("000000000000") << QByteArray("700000000001");
        QTest::newRow("blanks: a new one")
            << QByteArray("            ") << QByteArray("700000000001");
    }

    void reference()
    {
        QFETCH(QByteArray, sent);
        Desk desk;
        SimReply refused;
        const std::optional<SimBooking> booking =
            simBook(desk.context, desk.payment(sent), desk.caller(),
                    desk.bill("100302", "14012345678"), 20000, &refused);
        QVERIFY(booking);
        QTEST(booking->reference, "reference");
    }

    // The ledger keeps who paid what for whom and when, and the answer that went out.
    void ledgerKeepsTheBookingAndItsAnswer()
    {
        Desk desk;
        SimReply refused;
        const SimRequest request = desk.payment("000000123456");
        const SimBill bill = desk.bill("100301", "512345678901");
        const std::optional<SimBooking> booking =
            simBook(desk.context, request, desk.caller(), bill, 155000, &refused);
        QVERIFY(booking);
        SimReply reply = simPaymentAnswer(request, booking->reference);
        // Receipt and stub have to be in the reply before simSendBooking(), which files field 62
        // as the receipt and field 63 as the stub.
        reply.fields[62] = "STRUK";
        reply.fields[63] = "POTONGAN";
        const SimReply sent = simSendBooking(desk.world, *booking, bill, reply);
        QCOMPARE(sent.fields.value(120), QByteArray("1"));

        // The ledger is read only now, since the booking returned by simBook() dates from before
        // the answer was recorded.
        const QList<SimBooking> ledger = simLedger(desk.world);
        QCOMPARE(ledger.size(), 1);
        const SimBooking &kept = ledger.first();
        QCOMPARE(kept.seq, 1);
        QCOMPARE(kept.product, QByteArray("100301"));
        QCOMPARE(kept.customerIds, QList<QByteArray>{"512345678901"});
        QCOMPARE(kept.name, QByteArray("BUDI SANTOSO"));
        // The amount paid is kept next to its two parts: 152500 for the bill and 2500 for the fee.
        QCOMPARE(kept.amount, qint64(155000));
        QCOMPARE(kept.billAmount, qint64(152500));
        QCOMPARE(kept.adminFee, qint64(2500));
        QCOMPARE(kept.cashier, QByteArray("KASIR01"));
        QCOMPARE(kept.point, QByteArray("LKT00001"));
        // The time is that of the world's clock, not of the machine, which is why it can be
        // compared exactly.
        QCOMPARE(kept.time, QDateTime::fromString("2024-03-15T10:20:30", Qt::ISODate));
        QCOMPARE(kept.reference, QByteArray("000000123456"));
        QCOMPARE(kept.balance, qint64(45000));
        QCOMPARE(kept.receipt, QByteArray("STRUK"));
        QCOMPARE(kept.stub, QByteArray("POTONGAN"));
        QVERIFY(kept.answered);
        // The fields of the reply do not include the message type. The ledger keeps it with them
        // under number 0, so it is added before comparing.
        QMap<int, QByteArray> answer = sent.fields;
        answer.insert(0, "0210");
        QCOMPARE(kept.answer, answer);

        QCOMPARE(simBookingByReference(desk.world, "000000123456")->seq, 1);
        // The number next to the booked one finds nothing, so references are matched exactly.
        QVERIFY(!simBookingByReference(desk.world, "000000123457"));
        QCOMPARE(simLastBooking(desk.world, bill)->reference, QByteArray("000000123456"));
        // Another bill of the same world has no last booking, although the ledger is not empty.
        QVERIFY(!simLastBooking(desk.world, desk.bill("100302", "14012345678")));
    }

    // A change of the world after the ledger was read: each reader (the ledger, the control
    // command, the reprint of a sheet) then sees exactly the ledger the world holds.
    void readsSeeTheLedgerTheWorldNowHolds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArrayList>("references"); // oldest first
        QTest::addColumn<QByteArray>("reprinted");

        const QByteArrayList before{"000000000111", "000000000112"};
        const QByteArrayList other{"000000000331", "000000000332"};
        // With two payments of the same bill the reprint carries the reference of the later one.
        QTest::newRow("none") << "none" << before << QByteArray("000000000112");
        // With no booking left for the bill the reprint is refused with 14.
        QTest::newRow("reset") << "reset" << QByteArrayList() << QByteArray("refused 14");
        QTest::newRow("reset, then a payment")
            << "reset and pay" << QByteArrayList{"000000000221"} << QByteArray("000000000221");
        QTest::newRow("reset to a world with as many bookings of its own")
            << "reset to other" << other << QByteArray("000000000332");
        QTest::newRow("the world loaded again")
            << "load" << QByteArrayList() << QByteArray("refused 14");
        QTest::newRow("the world's ledger replaced by as many bookings")
            << "replace" << other << QByteArray("000000000332");
        // The number of entries stays at two and only the last reference changes, from ...112 to
        // ...119. A reader has to notice changed contents, not just a changed length.
        QTest::newRow("one booking changed in the world's ledger")
            << "change one" << QByteArrayList{"000000000111", "000000000119"}
            << QByteArray("000000000119");
        QTest::newRow("the world's ledger removed")
            << "remove" << QByteArrayList() << QByteArray("refused 14");
        // The second desk has a ledger of its own with one booking. Reading it must not disturb
        // what is read for the first desk afterwards.
        QTest::newRow("another world's ledger read between")
            << "other desk" << before << QByteArray("000000000112");
    }

    void readsSeeTheLedgerTheWorldNowHolds()
    {
        QFETCH(QString, change);
        QFETCH(QByteArrayList, references);
        QFETCH(QByteArray, reprinted);
        Desk desk(sheetsWorld());
        QVERIFY(desk.pay("000000000111"));
        QVERIFY(desk.pay("000000000112"));
        // Ledger and reprint are read here before the change on purpose. Anything the readers
        // remember from this point would be out of date after the change and show up in the checks
        // below.
        QCOMPARE(described(simLedger(desk.world)), described(parsedAfresh(desk.world)));
        QCOMPARE(desk.reprint(), QByteArray("000000000112"));

        // Filled in one branch only, but declared out here so that the other desk is still alive
        // while the first one is read again.
        std::optional<Desk> otherDesk;
        if (change == "reset" || change == "reset and pay") {
            // A reset without a world goes back to the one that was loaded, which had no bookings.
            QVERIFY(runSimControl(desk.context, {{"cmd", "reset"}}).value("ok").toBool());
            if (change == "reset and pay")
                QVERIFY(desk.pay("000000000221"));
        } else if (change == "reset to other") {
            QJsonObject world = sheetsWorld();
            // The new world brings its bookings along under "_ledger", as a saved world file
            // would.
            world.insert("_ledger", otherLedger());
            QVERIFY(runSimControl(desk.context, {{"cmd", "reset"}, {"world", world}})
                        .value("ok")
                        .toBool());
        } else if (change == "load") {
            QString error;
            // Loads straight into the same SimWorld object without the control command, so its
            // address stays the same while its contents change.
            QVERIFY2(desk.world.loadJson(sheetsWorld(), &error), qPrintable(error));
        } else if (change == "replace") {
            // Writes into the world's JSON directly, past the booking routine, so no booking
            // function is told of the change.
            desk.world.json().insert("_ledger", otherLedger());
        } else if (change == "change one") {
            // Array and object are both copies: the changed entry has to go back into the array,
            // and the array into the world.
            QJsonArray ledger = desk.world.json().value("_ledger").toArray();
            QJsonObject last = ledger.last().toObject();
            last.insert("reference", "000000000119");
            // Index 1 is the last entry, as exactly two payments were booked above.
            ledger.replace(1, last);
            desk.world.json().insert("_ledger", ledger);
        } else if (change == "remove") {
            desk.world.json().remove("_ledger");
        } else if (change == "other desk") {
            otherDesk.emplace(sheetsWorld());
            QVERIFY(otherDesk->pay("000000000331"));
            QCOMPARE(simLedger(otherDesk->world).size(), 1);
            QCOMPARE(otherDesk->reprint(), QByteArray("000000000331"));
        }

        const QList<SimBooking> ledger = simLedger(desk.world);
        // This compares with the world's own JSON, while the references below compare with the
        // expected list. Together they catch a stale reader as well as a change that did not
        // arrive.
        QCOMPARE(described(ledger), described(parsedAfresh(desk.world)));
        QByteArrayList seen;
        for (const SimBooking &booking : ledger)
            seen << booking.reference;
        QCOMPARE(seen, references);
        QByteArrayList listed;
        for (const QJsonValue &booking :
             runSimControl(desk.context, {{"cmd", "ledger"}}).value("bookings").toArray())
            listed << booking.toObject().value("reference").toString().toLatin1();
        QCOMPARE(listed, references);
        QCOMPARE(desk.reprint(), reprinted);
        // Sequence numbers start at 1, so the last booking's number equals the length of the
        // ledger. After "reset and pay" it is 1 again, which shows that the numbering starts over
        // with the ledger.
        if (!references.isEmpty())
            QCOMPARE(simBookingByReference(desk.world, references.last())->seq,
                     int(references.size()));
    }

    // "no_answer": booked, kept with its receipt, and nothing goes out.
    void noAnswerBooksAndKeepsTheReceipt()
    {
        Desk desk;
        // The outcome is set by taking the bill's JSON out, adding the key and writing it back.
        QJsonObject json = simBillJson(desk.world, desk.bill("100301", "512345678901"));
        json.insert("payment_outcome", "no_answer");
        simSetBillJson(desk.world, desk.bill("100301", "512345678901"), json);
        // Fetched again after the change, because a copy made earlier would not carry the new
        // outcome.
        const SimBill bill = desk.bill("100301", "512345678901");
        SimReply refused;
        const std::optional<SimBooking> booking =
            simBook(desk.context, desk.payment(), desk.caller(), bill, 155000, &refused);
        QVERIFY(booking);
        SimReply reply = simPaymentAnswer(desk.payment(), booking->reference);
        reply.fields[62] = "STRUK";
        // The reply is complete when handed over, and it is simSendBooking() that turns it into
        // one of kind None.
        QCOMPARE(simSendBooking(desk.world, *booking, bill, reply).kind, SimReply::Kind::None);
        const SimBooking kept = simLedger(desk.world).first();
        // The entry stays in the ledger marked as unanswered, and its answer map is empty even
        // though a reply had been prepared.
        QVERIFY(!kept.answered);
        QVERIFY(kept.answer.isEmpty());
        QCOMPARE(kept.receipt, QByteArray("STRUK"));
        // The money is gone all the same: 200000 - 155000 leaves 45000, just as for an answered
        // payment.
        QCOMPARE(desk.world.paymentPoints().first().balance, qint64(45000));
    }
};

QTEST_GUILESS_MAIN(TestSimLedger)
#include "tst_simLedger.moc"
