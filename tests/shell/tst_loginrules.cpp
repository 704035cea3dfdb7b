// The login's own rules that need no server: how versions compare, which year the host's
// month-and-day clock lands in, and how the grace date of the version gate is read.

#include "shell/u_LoginUSER.h"

#include <QtTest>

// Runs table-driven checks on three login functions: version comparison, turning the host's
// ten-digit clock into an instant, and reading the grace date. Each slot ending in _data fills
// rows of raw byte strings with the expected result, and Qt Test then calls the slot of the same
// name without the suffix once per row. The current time is passed in as an argument, so no result
// depends on the machine's clock and no row relies on another.
class TestLoginRules : public QObject
{
    Q_OBJECT

private slots:
    void versionsCompareNumberByNumber_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        // Compared as text, "10" would sort below "9"; the parts have to be compared as numbers.
        QTest::newRow("major 10 above 9") << QByteArray("10.0.0.1") << QByteArray("9.9.9.9") << 1;
        QTest::newRow("same") << QByteArray("1.0.0.1") << QByteArray("1.0.0.1") << 0;
        QTest::newRow("build 10 above 9") << QByteArray("1.0.0.10") << QByteArray("1.0.0.9") << 1;
        QTest::newRow("older minor") << QByteArray("1.2.9.9") << QByteArray("1.10.0.0") << -1;
        QTest::newRow("missing parts are 0") << QByteArray("1.2") << QByteArray("1.2.0.0") << 0;
        QTest::newRow("longer is newer") << QByteArray("1.2.0.1") << QByteArray("1.2") << 1;
        QTest::newRow("leading zeros") << QByteArray("01.002.0.1") << QByteArray("1.2.0.1") << 0;
        QTest::newRow("blanks around") << QByteArray(" 1.0.0.2 ") << QByteArray("1.0.0.1") << 1;
        // The first part has more digits than a 64-bit integer holds, so a plain conversion would
        // fail and could rank it below 9.
        QTest::newRow("too big for a number")
            << QByteArray("99999999999999999999999.0") << QByteArray("9.0") << 1;
        QTest::newRow("letters as text") << QByteArray("1.0.0a") << QByteArray("1.0.0b") << -1;
        QTest::newRow("empty below any") << QByteArray("") << QByteArray("0.0.0.1") << -1;
    }

    void versionsCompareNumberByNumber()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        QCOMPARE(compareVersions(a, b), order);
        // Swapping the arguments must negate the result, so each row covers both directions, and
        // an equal pair must give 0 both ways.
        QCOMPARE(compareVersions(b, a), -order);
    }

    void hostClockTakesTheNearestYear_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("field7");
        QTest::addColumn<QDateTime>("expected");
        const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
        };
        // The field reads month, day, hour, minute, second. Taken in 2024, 1 January would lie a
        // year back; in 2025 it is 15 seconds ahead, so 2025 wins. The milliseconds, 321 here, are
        // carried over from now.
        QTest::newRow("host already in the new year")
            << at(2024, 12, 31, 23, 59, 50, 321) << QByteArray("0101000005")
            << at(2025, 1, 1, 0, 0, 5, 321);
        QTest::newRow("host still in the old year")
            << at(2025, 1, 1, 0, 0, 10) << QByteArray("1231235955") << at(2024, 12, 31, 23, 59, 55);
        QTest::newRow("same year, months apart")
            << at(2024, 6, 15, 12, 0, 0) << QByteArray("0131235959") << at(2024, 1, 31, 23, 59, 59);
        // An instant ahead of now is accepted too: 10:30:00 against 10:00:00, again with now's 7
        // milliseconds.
        QTest::newRow("later the same day")
            << at(2024, 3, 1, 10, 0, 0, 7) << QByteArray("0301103000")
            << at(2024, 3, 1, 10, 30, 0, 7);
        QTest::newRow("leap day in a leap year")
            << at(2024, 3, 1, 10, 0, 0) << QByteArray("0229100000") << at(2024, 2, 29, 10, 0, 0);
    }

    void hostClockTakesTheNearestYear()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, field7);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> instant = hostClockInstant(field7, now);
        // QVERIFY leaves the slot on failure, so the dereference below is not reached with an
        // empty optional.
        QVERIFY(instant);
        QCOMPARE(*instant, expected);
    }

    void hostClockRefusesWhatIsNoInstant_data()
    {
        QTest::addColumn<QByteArray>("field7");
        QTest::newRow("month 13") << QByteArray("1301000000");
        QTest::newRow("day 32") << QByteArray("0132000000");
        QTest::newRow("31 April") << QByteArray("0431000000");
        QTest::newRow("hour 24") << QByteArray("0101240000");
        QTest::newRow("minute 60") << QByteArray("0101006000");
        // Eight digits instead of ten: the seconds are missing, and they are not assumed to be 00.
        QTest::newRow("short") << QByteArray("01010000");
        QTest::newRow("letters") << QByteArray("01010000ab");
        QTest::newRow("empty") << QByteArray();
    }

    void hostClockRefusesWhatIsNoInstant()
    {
        QFETCH(QByteArray, field7);
        QVERIFY(!hostClockInstant(field7, QDateTime(QDate(2024, 6, 1), QTime(12, 0))));
    }

    void graceDateIsYearMonthDay_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("slash") << QByteArray("2025/01/31") << '/' << QDate(2025, 1, 31);
        // Month and day may be written without a leading zero.
        QTest::newRow("dash") << QByteArray("2025-1-5") << '-' << QDate(2025, 1, 5);
        // The separator must be the one asked for; anything unreadable gives a null QDate, not an
        // error.
        QTest::newRow("other separator") << QByteArray("2025-01-31") << '/' << QDate();
        QTest::newRow("day first") << QByteArray("31/01/2025") << '/' << QDate();
        QTest::newRow("no such day") << QByteArray("2025/02/30") << '/' << QDate();
        QTest::newRow("letters") << QByteArray("2025/aa/01") << '/' << QDate();
        QTest::newRow("empty") << QByteArray() << '/' << QDate();
    }

    void graceDateIsYearMonthDay()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, separator);
        QFETCH(QDate, expected);
        QCOMPARE(graceDate(text, separator), expected);
    }
};

// This main creates a QCoreApplication only, so the checks run without a display.
QTEST_GUILESS_MAIN(TestLoginRules)
#include "tst_loginrules.moc"
