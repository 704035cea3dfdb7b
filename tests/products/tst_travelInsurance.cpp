// Who may be insured with a ticket and when: the age bounds at exactly 1 and 69 years, the
// departure a day away on the program clock, the mask's position per flow, and the entry text.

#include "products/travelInsurance.h"

#include <QTest>

namespace
{

// The 30 seconds matter: departure times carry only hours and minutes, so a time in the same
// minute the next day falls 30 seconds short of 24 hours.
const QDateTime Now(QDate(2024, 3, 15), QTime(10, 20, 30));
const QDate Travel(2024, 3, 17);

} // namespace

class TestTravelInsurance : public QObject
{
    Q_OBJECT

private slots:
    void ages_data()
    {
        // Both bounds are exclusive, measured on the travel date and not on today. Someone who
        // turns 1 or 69 on that day is refused, while one day inside either bound is accepted.
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("insured");
        QTest::newRow("exactly 1 year") << QDate(2023, 3, 17) << false;
        QTest::newRow("a day over 1 year") << QDate(2023, 3, 16) << true;
        QTest::newRow("exactly 69 years") << QDate(1955, 3, 17) << false;
        QTest::newRow("a day under 69 years") << QDate(1955, 3, 18) << true;
        QTest::newRow("born on the travel date") << Travel << false;
        // An invalid date must be refused, not treated as some very old or very young age.
        QTest::newRow("no date") << QDate() << false;
    }
    void ages()
    {
        QFETCH(QDate, birth);
        QTEST(insurable(birth, Travel), "insured");
    }

    void departure_data()
    {
        QTest::addColumn<QDateTime>("departs");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("farEnough");
        QTest::newRow("23 h ahead") << Now.addSecs(23 * 3600) << QByteArray("hh:mm") << false;
        // The text becomes 10:20, read as 10:20:00 on the next day, which is 23 h 59 min 30 s
        // after Now.
        QTest::newRow("24 h ahead, same minute") << Now.addSecs(24 * 3600) << QByteArray("hh:mm")
                                                 << false;
        // Here 10:21:00 is 24 h and 30 s ahead, just enough. The time is written without a colon,
        // so both forms must be readable.
        QTest::newRow("24 h and a minute") << Now.addSecs(24 * 3600 + 60) << QByteArray("hhmm")
                                           << true;
        QTest::newRow("25 h ahead") << Now.addSecs(25 * 3600) << QByteArray("hh:mm") << true;
        // The format leaves only "10", with no minutes. Three days ahead would be far enough, but
        // a time that cannot be read refuses the insurance.
        QTest::newRow("time unreadable") << Now.addDays(3) << QByteArray("h") << false;
    }
    void departure()
    {
        QFETCH(QDateTime, departs);
        QFETCH(QByteArray, format);
        const QByteArray time = departs.time().toString(QString::fromLatin1(format)).toLatin1();
        QTEST(departsAfterOneDay(departs.date(), time, Now), "farEnough");
    }

    void mask_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<bool>("plane");
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("newer");
        QTest::newRow("all on") << QByteArray("1111") << true << true << true;
        QTest::newRow("plane off") << QByteArray("1011") << false << true << true;
        QTest::newRow("older train off") << QByteArray("1101") << true << false << true;
        QTest::newRow("newer train off") << QByteArray("1110") << true << true << false;
        // The flags sit at the second, third and fourth characters, for plane, older train and
        // newer train. A position past the end of the mask counts as off.
        QTest::newRow("short mask") << QByteArray("11") << true << false << false;
    }
    void mask()
    {
        QFETCH(QByteArray, mask);
        QTEST(insuranceEnabled(mask, InsuranceMaskPosition::Plane), "plane");
        QTEST(insuranceEnabled(mask, InsuranceMaskPosition::OlderTrain), "older");
        QTEST(insuranceEnabled(mask, InsuranceMaskPosition::NewerTrain), "newer");
    }

    void entries()
    {
        const QByteArray adult = insuranceEntry({"BUDI SANTOSO", "3201010101900001",
                                                 QDate(1990, 5, 1), Travel, "0812345678",
                                                 "BD-BANDUNG", "08:00"});
        // Dates go out as day, month, year without separators, and the time loses its colon.
        QCOMPARE(adult, QByteArray("BUDI SANTOSO # 3201010101900001 # 01051990 # 17032024 # "
                                   "0812345678 # BD-BANDUNG # 0800|"));
        const QByteArray infant =
            insuranceEntry({"ANDI", "", QDate(2022, 6, 7), Travel, "", "BD-BANDUNG", "08:00"});
        // Empty identity and phone keep their separators, so each later part stays at the same
        // number.
        QCOMPARE(infant, QByteArray("ANDI #  # 07062022 # 17032024 #  # BD-BANDUNG # 0800|"));

        // The closing bar is not part of the returned entry, hence the comparison with one
        // character chopped.
        QCOMPARE(insuredEntries(adult + infant),
                 (QList<QByteArray>{adult.chopped(1), infant.chopped(1)}));
        // The piece after the last "|" is no entry.
        QCOMPARE(insuredEntries(adult + "HALF #"), QList<QByteArray>{adult.chopped(1)});
        QCOMPARE(insuredEntries(QByteArray()), QList<QByteArray>{});
        // Parts are counted from 1 and cut at the "#" alone, so the blanks around it stay. An
        // entry has seven parts, and number 8 gives an empty text.
        QCOMPARE(entryPart(adult, 1), QByteArray("BUDI SANTOSO "));
        QCOMPARE(entryPart(adult, 6), QByteArray(" BD-BANDUNG "));
        QCOMPARE(entryPart(adult, 8), QByteArray());
        QCOMPARE(insurancePurchaseCustomer("KB7Q2M", 2), QByteArray("KB7Q2M/2"));
    }
};

QTEST_APPLESS_MAIN(TestTravelInsurance)
#include "tst_travelInsurance.moc"
