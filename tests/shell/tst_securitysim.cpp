// The simulator's "505" as the client meets it: signed answers, the rules of a change, and a
// change that lasts for the run.

#include "common/uSharedState.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "cashierFixture.h"

#include <QDate>
#include <QJsonArray>
#include <QTest>

// Every test talks to one running simulator, so the order of the slots matters: Qt Test runs them
// as declared. The change that is accepted comes last and touches kasir02, while the reading and
// the refusals use kasir01, so their expected first policy stays valid.
class TestSecuritySim : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    QJsonObject world;

    // Left at its defaults when no usable answer came back, so the comparison with an expected
    // code fails in the test instead of reading a message that is not there.
    struct Reply {
        QByteArray code;
        QByteArray text;
        bool signedForUs = false;
    };

    // Sends one request text through the data module and takes the answer apart: field 39 is the
    // code, field 62 the text. The signature counts as good when both the terminal in field 42 and
    // the daily code in field 45 pass the client's own checks.
    Reply send(const QByteArray &data48)
    {
        QByteArray answer;
        fx.dm->SendAdminRequest(data48, "505", false, answer);
        Reply reply;
        if (answer.size() < 2)
            return reply;
        // Unpack takes the message without its first two bytes, which is why shorter answers have
        // already been turned away.
        TIsoZUV m;
        m.Unpack(answer.mid(2));
        reply.code = m.GetBit(39);
        reply.text = m.GetBit(62);
        reply.signedForUs = CheckReplyTerminal(m.GetBit(42)) && CheckReplyDailyCode(m.GetBit(45));
        return reply;
    }

    // Dates are counted from the fixture's fixed clock, not from the real one, so the limits
    // tested below give the same result on whatever day the test runs.
    static QByteArray day(int offset)
    {
        return testsupport::FixedNow.date().addDays(offset).toString("yyyyMMdd").toLatin1();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        // The IDs are stored in upper case while the requests name kasir01 and kasir02: the
        // simulator has to find a cashier without regard to case.
        const QJsonArray cashiers{
            QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}},
            QJsonObject{{"id", "KASIR02"}, {"password", "kasir123"}},
        };
        world = {{"payment_points", QJsonArray{QJsonObject{{"id", "LKT00001"},
                                                           {"partner_code", "MITRA01"},
                                                           {"cashiers", cashiers}}}}};
    }

    // One simulator for the program: an accepted change lasts for the run.
    void init()
    {
        QVERIFY2(fx.start({.world = world, .keepSimulator = true}), qPrintable(fx.errorString()));
    }

    void cleanup() { fx.finish(false); }

    void getGivesTheDefaultPolicySigned()
    {
        const Reply reply = send("get|kasir01|kasir123");
        QCOMPARE(reply.code, QByteArray("00"));
        QVERIFY(reply.signedForUs);
        const QList<QByteArray> items = reply.text.split('|');
        // Has to come before the at() calls, which need an existing index; a failed comparison
        // leaves the test here.
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.at(0), QByteArray("1"));
        QCOMPARE(items.at(3), QByteArray("0"));
        QCOMPARE(items.at(4), QByteArray("5"));
    }

    void refusedChange_data()
    {
        // A change reads set, cashier, old password, new password, schedule, end date,
        // auto-logoff. A row spoils one part and keeps the others valid, so the text that comes
        // back shows which rule refused it.
        QTest::addColumn<QByteArray>("data48");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("wrong old password")
            << "set|kasir01|salah|baru|0|" + day(30) + "|5" << QByteArray("55")
            << QByteArray("PASSWORD LAMA SALAH");
        QTest::newRow("empty new password")
            << "set|kasir01|kasir123||0|" + day(30) + "|5" << QByteArray("55")
            << QByteArray("PASSWORD BARU TIDAK BOLEH KOSONG");
        QTest::newRow("schedule 3")
            << "set|kasir01|kasir123|baru|3|" + day(30) + "|5" << QByteArray("30")
            << QByteArray("JADWAL PERUBAHAN PASSWORD TIDAK VALID");
        QTest::newRow("schedule 2, today")
            << "set|kasir01|kasir123|baru|2|" + day(0) + "|5" << QByteArray("30")
            << QByteArray("TANGGAL BERAKHIR MAKSIMAL 2 BULAN");
        // No two calendar months are longer than 62 days, so 70 days lies past the limit whatever
        // date the fixed clock holds.
        QTest::newRow("schedule 2, past two months")
            << "set|kasir01|kasir123|baru|2|" + day(70) + "|5" << QByteArray("30")
            << QByteArray("TANGGAL BERAKHIR MAKSIMAL 2 BULAN");
        // Eight digits in the right form, but month 13 and day 45 do not exist.
        QTest::newRow("date no date") << QByteArray("set|kasir01|kasir123|baru|0|20241345|5")
                                      << QByteArray("30") << QByteArray("TANGGAL TIDAK VALID");
        QTest::newRow("auto-logoff no number")
            << "set|kasir01|kasir123|baru|0|" + day(30) + "|lima" << QByteArray("30")
            << QByteArray("WAKTU AUTO LOGOFF TIDAK VALID");
        // The extra separator inside the new password makes eight parts out of seven.
        QTest::newRow("a field too many") << "set|kasir01|kasir123|ba|ru|0|" + day(30) + "|5"
                                          << QByteArray("30") << QByteArray("FORMAT DATA SALAH");
        QTest::newRow("unknown cashier") << "set|kasir09|kasir123|baru|0|" + day(30) + "|5"
                                         << QByteArray("15") << QByteArray("USER TIDAK TERDAFTAR");
        QTest::newRow("unknown request")
            << QByteArray("put|kasir01") << QByteArray("30") << QByteArray("FORMAT DATA SALAH");
    }

    void refusedChange()
    {
        QFETCH(QByteArray, data48);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, text);
        const Reply reply = send(data48);
        QCOMPARE(reply.code, code);
        QCOMPARE(reply.text, text);
        // Refusals must be signed as well.
        QVERIFY(reply.signedForUs);
        // Nothing changed: the policy is still the first one.
        QCOMPARE(send("get|kasir01|kasir123").text.left(2), QByteArray("1|"));
    }

    void acceptedChangeLastsForTheRun()
    {
        // The shared UserId has to name the same cashier as the request text; the same goes for
        // UserPassword once the password has changed.
        UserId = "kasir02";
        // The stored password is kasir123, so the old password is also accepted in the other case.
        const Reply set = send("set|kasir02|KASIR123|baru99|1|" + day(30) + "|12");
        QCOMPARE(set.code, QByteArray("00"));
        QVERIFY(set.signedForUs);

        UserPassword = "baru99";
        const Reply get = send("get|kasir02|baru99");
        QCOMPARE(get.code, QByteArray("00"));
        const QList<QByteArray> items = get.text.split('|');
        QCOMPARE(items.value(0), QByteArray("1"));
        QCOMPARE(items.value(1), testsupport::FixedNow.date().toString("yyyy-MM-dd").toLatin1());
        // With schedule 1 the end date is the day after the change; the date 30 days ahead that
        // was sent is not the one kept.
        QCOMPARE(items.value(2), testsupport::FixedNow.date().addDays(1).toString("yyyy-MM-dd").toLatin1());
        QCOMPARE(items.value(3), QByteArray("1"));
        QCOMPARE(items.value(4), QByteArray("12"));

        // Requests signed with the old password are refused by the servers' checks now.
        UserPassword = "kasir123";
        QCOMPARE(send("get|kasir02|kasir123").code, QByteArray("63"));
    }
};

QTEST_MAIN(TestSecuritySim)
#include "tst_securitysim.moc"
