// Which requests a scripted fault picks: by customer, by field values and suffixes, after
// letting the first few pass, and by the sub-code of network-management requests; routes pick
// sub-codes the same way.

#include "simDispatch.h"
#include "simFaults.h"

#include <QJsonArray>
#include <QTest>

namespace
{

// "host 0200 380000 48=1003010512345678901" style: role, MTI, code, then n=value fields.
SimRequest request(const QByteArray &text)
{
    // A single blank separates the words, so a value cannot hold a blank itself. The requests
    // write an underscore in its place, which is turned back when the field is filled.
    const QList<QByteArray> parts = text.split(' ');
    SimRequest r;
    parseSimRole(parts.value(0), &r.role);
    // Host requests get entry 1 and every other role gets 0, so a request text does not have to
    // name an entry.
    r.entry = r.role == SimRole::Host ? 1 : 0;
    r.mti = parts.value(1);
    // The third word goes to field 70 when the MTI starts with "08" and to field 3 otherwise. That
    // is why "admin 0800 510" and "host 0200 180000" can share one notation.
    r.fields[r.mti.startsWith("08") ? 70 : 3] = parts.value(2);
    for (const QByteArray &part : parts.mid(3)) {
        // The first '=' ends the field number, so a value may contain further '=' signs.
        const qsizetype eq = part.indexOf('=');
        r.fields[part.left(eq).toInt()] = part.mid(eq + 1).replace('_', ' ');
    }
    return r;
}

// One character per request: 'x' when the fault took it, '-' when it passed.
QByteArray picks(const QJsonObject &json, const QList<QByteArray> &requests)
{
    // The fault and its list are built anew on each call, so the counts behind "skip" and "count"
    // start from zero in every data row.
    SimFault fault;
    QString error;
    // A fault that cannot be parsed comes back as text, so the comparison in the row fails and
    // shows the parser's message.
    if (!SimFault::fromJson(json, &fault, &error))
        return "refused: " + error.toLatin1();
    SimFaults faults;
    faults.add(fault);
    QByteArray out;
    // The order of the requests matters, because each take() can use up part of a fault's "skip"
    // or "count".
    for (const QByteArray &text : requests)
        out += faults.take(request(text)) ? 'x' : '-';
    return out;
}

} // namespace

class TestSimFaults : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QByteArray>("expected");

        // The two requests differ in the last digit of the customer number. The blanks and "00"
        // after it show that the customer is still found when the number is padded.
        const QByteArray first = "host 0200 180000 48=1003010512345678901_______00";
        const QByteArray second = "host 0200 180000 48=1003010512345678902_______00";
        QTest::newRow("customer in field 48")
            << QJsonObject{{"customer", "512345678902"}}
            << QList<QByteArray>{first, second, "host 0200 380000 48=1003010512345678902"}
            << QByteArray("-xx");
        QTest::newRow("customer and code")
            << QJsonObject{{"customer", "512345678902"}, {"code", "180000"}}
            << QList<QByteArray>{"host 0200 380000 48=1003010512345678902", second}
            << QByteArray("-x");
        // Without a star the whole value has to be equal: "2" does not take "12", and a request
        // that lacks field 120 passes too.
        QTest::newRow("field value, whole")
            << QJsonObject{{"fields", QJsonObject{{"120", "2"}}}}
            << QList<QByteArray>{"host 0200 170000 120=2", "host 0200 170000 120=12",
                                 "host 0200 170000"}
            << QByteArray("x--");
        // A leading star compares the end of the value. 307331002 ends in 02 and is taken, while
        // 02307331 holds 02 only at its start and passes.
        QTest::newRow("field suffix")
            << QJsonObject{{"fields", QJsonObject{{"48", "*02"}}}}
            << QList<QByteArray>{"host 0200 380000 48=307331001", "host 0200 380000 48=307331002",
                                 "host 0200 380000 48=02307331"}
            << QByteArray("-x-");
        QTest::newRow("two fields, both needed")
            << QJsonObject{{"fields", QJsonObject{{"48", "*02"}, {"4", "0"}}}}
            << QList<QByteArray>{"host 0200 180000 48=x02 4=0", "host 0200 180000 48=x02 4=5"}
            << QByteArray("x-");
        // Requests 1 and 3 use up the skip of 2, request 2 has another code and does not count,
        // request 4 is taken, and request 5 passes because the count of 1 is spent.
        QTest::newRow("skip, then count")
            << QJsonObject{{"code", "180000"}, {"skip", 2}, {"count", 1}}
            << QList<QByteArray>{first, "host 0200 380000 48=100301", second, first, second}
            << QByteArray("---x-");
        // The first and third requests belong to another customer and leave the skip alone. The
        // second uses it up, so the fourth is the one taken.
        QTest::newRow("skip counts matching requests only")
            << QJsonObject{{"customer", "512345678902"}, {"skip", 1}}
            << QList<QByteArray>{first, second, first, second} << QByteArray("---x");
        // For an 08xx request "product" is compared with the start of field 48: 008 takes both
        // "008" and "0081234". The last request has the right sub-code but code 511, so it passes.
        QTest::newRow("08xx sub-code")
            << QJsonObject{{"mti", "0800"}, {"code", "510"}, {"product", "008"}}
            << QList<QByteArray>{"admin 0800 510 48=008", "admin 0800 510 48=002",
                                 "admin 0800 510 48=0081234", "admin 0800 511 48=008"}
            << QByteArray("x-x-");
        // For a 0200 request the product is the first six digits of field 48, so 1003020 belongs
        // to 100302 and passes. The 0800 request carries no field 48 and cannot match.
        QTest::newRow("product still the transaction's")
            << QJsonObject{{"product", "100301"}}
            << QList<QByteArray>{"host 0200 380000 48=1003010", "host 0200 380000 48=1003020",
                                 "host 0800 001"}
            << QByteArray("x--");
    }

    void matching()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QList<QByteArray>, requests);
        QTEST(picks(fault, requests), "expected");
    }

    // A request one fault lets pass is left to the faults behind it.
    void skippedRequestGoesToTheNextFault()
    {
        SimFaults faults;
        // The order of adding is the order of asking, so "late" is asked before "early". It has a
        // skip but no count, and "early" has a count but no skip.
        for (const QJsonObject &json : {QJsonObject{{"skip", 1}, {"note", "late"}},
                                        QJsonObject{{"count", 1}, {"note", "early"}}}) {
            SimFault fault;
            QString error;
            QVERIFY2(SimFault::fromJson(json, &fault, &error), qPrintable(error));
            faults.add(fault);
        }
        const SimRequest echo = request("host 0800 001");
        // The first echo uses up the skip of "late" and falls to "early". From the second on
        // "late" takes them itself, and the third shows that a fault without a count goes on
        // taking.
        QCOMPARE(faults.take(echo)->source.value("note").toString(), QString("early"));
        QCOMPARE(faults.take(echo)->source.value("note").toString(), QString("late"));
        QCOMPARE(faults.take(echo)->source.value("note").toString(), QString("late"));
    }

    void badMatchKeysAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("fields not an object") << QJsonObject{{"fields", "120=2"}};
        QTest::newRow("fields key not a number")
            << QJsonObject{{"fields", QJsonObject{{"x", "2"}}}};
        QTest::newRow("fields value not a text")
            << QJsonObject{{"fields", QJsonObject{{"120", QJsonArray{2}}}}};
        QTest::newRow("skip negative") << QJsonObject{{"skip", -1}};
        QTest::newRow("customer not a text") << QJsonObject{{"customer", QJsonArray{}}};
    }

    void badMatchKeysAreRefused()
    {
        QFETCH(QJsonObject, fault);
        SimFault parsed;
        QString error;
        // A refusal has two parts that callers rely on: the false result and a message that is not
        // empty.
        QVERIFY(!SimFault::fromJson(fault, &parsed, &error));
        QVERIFY(!error.isEmpty());
    }

    // A route aimed at a sub-code takes its requests and beats the route of the whole code.
    void routeMatchesTheSubCode()
    {
        // The last member is the sub-code. Left empty, as here, it matches whatever field 48
        // holds.
        const SimRoute whole{SimRole::Admin, SimAnyEntry, "0800", "510", {}};
        const SimRoute sub{SimRole::Admin, SimAnyEntry, "0800", "510", "008"};
        // The sub-code is compared with the start of field 48, so the "|A1" behind it does not
        // matter.
        QVERIFY(sub.matches(request("admin 0800 510 48=008|A1")));
        QVERIFY(!sub.matches(request("admin 0800 510 48=002|A1")));
        QVERIFY(whole.matches(request("admin 0800 510 48=002|A1")));
        // Both routes match a request with sub-code 008, so the higher specificity has to settle
        // which one gets it.
        QVERIFY(sub.specificity() > whole.specificity());
    }
};

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simFaults.moc"
