// Which ServiceEndpoints entry serves which product.

#include "host/serviceEntries.h"

#include "common/uConnectionState.h"

#include <QTest>

// Checks the lookups from a product code, a prepaid tag or an airtime provider to an entry number,
// and from that number to the endpoint text. No server is involved; only the last test touches
// shared state.
class TestProfileEntries : public QObject
{
    Q_OBJECT

private slots:
    void productEntry_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("entry");
        // Neighbouring codes pin the limits of the table: 771231 has entry 15 while 771230 has
        // none. Codes with letters, with a seventh character or without any text must give 0 as
        // well.
        const struct {
            const char *code;
            int entry;
        } rows[] = {
            {"100301", 1},
            {"100311", 3},
            {"520011", 4},
            {"104111", 4},
            {"400419", 5},
            {"400001", 5},
            {"400421", 6},
            {"400420", 6},
            {"212111", 8},
            {"204111", 9},
            {"206111", 10},
            {"206121", 10},
            {"520071", 10},
            {"520091", 10},
            {"771231", 15},
            {"770001", 15},
            {"520021", 16},
            {"520061", 17},
            {"560011", 19},
            {"102111", 20},
            {"208041", 22},
            {"540011", 23},
            {"560041", 23},
            {"540021", 24},
            {"520031", 25},
            {"550031", 28},
            {"550051", 28},
            {"201111", 29},
            {"560031", 29},
            {"560051", 29},
            {"571231", 29},
            {"561221", 29},
            {"550041", 30},
            {"781111", 31},
            {"209111", 34},
            // not in the table
            {"771230", 0},
            {"77A1B1", 0},
            {"560021X", 0},
            {"999999", 0},
            {"", 0},
            {"4ABCDE", 0},
        };
        // The empty code gets a row name of its own so that it can be recognised in the test
        // output.
        for (const auto &r : rows)
            QTest::newRow(r.code[0] ? r.code : "empty") << QByteArray(r.code) << r.entry;
    }

    void productEntry()
    {
        QFETCH(QByteArray, code);
        QTEST(ServiceEntryForProduct(code), "entry");
    }

    void menuEntries()
    {
        QCOMPARE(ServiceEntryForPrepaidTag(1), 2);
        QCOMPARE(ServiceEntryForPrepaidTag(2), 3);
        QCOMPARE(ServiceEntryForPrepaidTag(3), 35);
        // A tag past the last known one gives no entry, not a neighbouring one.
        QCOMPARE(ServiceEntryForPrepaidTag(4), ServiceEntry::None);
        QCOMPARE(ServiceEntryForAirtimeProvider("WIFI ID"), 29);
        QCOMPARE(ServiceEntryForAirtimeProvider("TELKOMSEL"), 11);
    }

    void endpointOfEntry()
    {
        // After the reset only the first and the last entry are filled. Numbers 0 and 37 lie just
        // outside the range 1 to 36 and must give an empty text instead of reaching past the
        // array.
        ResetConnectionState();
        ServiceEndpoints[1] = "a:1:1";
        ServiceEndpoints[36] = "b:2:2";
        QCOMPARE(ServiceEndpointOf(1), QByteArray("a:1:1"));
        QCOMPARE(ServiceEndpointOf(36), QByteArray("b:2:2"));
        QCOMPARE(ServiceEndpointOf(0), QByteArray());
        QCOMPARE(ServiceEndpointOf(37), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestProfileEntries)
#include "tst_profileEntries.moc"
