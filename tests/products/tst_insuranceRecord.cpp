// The travel insurance purchase record byte for byte, for the ticket flows and the stand-alone
// sale, read back with the host's cutter; texts that do not fit are cut, a premium that does
// not fit is never sent.

#include "products/insuranceRecord.h"

#include "host/classColZuv.h"

#include <QTest>

namespace
{

// Fixed so that every expected record carries 15032024102030, the date as day, month, year and
// then the time.
const QDateTime Now(QDate(2024, 3, 15), QTime(10, 20, 30));

} // namespace

// Checks the record in two ways: against a literal text, and by cutting it up again with TColZUV.
// An error in the literal's column widths would show up in the second.
class TestInsuranceRecord : public QObject
{
    Q_OBJECT

private slots:
    // The literals are broken at field borders. The widths are 6 + 1 + 20 + 2 + 14 + 30 + 12 + 12
    // + 32 + 32 + 10 = 171, with texts padded by blanks on the right and the premium by zeros on
    // the left.
    void record_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("flags"); // buy flag, pay kind
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<qint64>("premium"); // rupiah
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QByteArray>("expected");

        // The name is empty and still takes its 30 blanks; 15000 becomes 000000015000, followed by
        // twelve more zeros.
        QTest::newRow("older train")
            << QByteArray("ABC123") << QByteArray("00") << QByteArray() << qint64(15000)
            << QByteArray(InsuranceLabelTrain)
            << QByteArray("9000110ABC123              0015032024102030"
                          "                              "
                          "000000015000000000000000"
                          "00000000000000000000000000000000"
                          "KERETA API                      "
                          "0000000000");
        QTest::newRow("newer train")
            << QByteArray("KB7Q2M") << QByteArray("00") << QByteArray() << qint64(10000)
            << QByteArray(InsuranceLabelTrainNew)
            << QByteArray("9000110KB7Q2M              0015032024102030"
                          "                              "
                          "000000010000000000000000"
                          "00000000000000000000000000000000"
                          "KERETA API II                   "
                          "0000000000");
        // Both fields are exactly full: the 20 characters of the number run straight into the
        // flags, and twelve nines leave no leading zero.
        QTest::newRow("plane, number of 20, largest premium")
            << QByteArray("PNR12345678901234567") << QByteArray("00") << QByteArray()
            << qint64(999999999999) << QByteArray(InsuranceLabelPlane)
            << QByteArray("9000110PNR123456789012345670015032024102030"
                          "                              "
                          "999999999999000000000000"
                          "00000000000000000000000000000000"
                          "PESAWAT TERBANG                 "
                          "0000000000");
        // The X is the 31st character and is dropped. Only this row has a name and the flags "01",
        // so it also shows that the two flags are not swapped.
        QTest::newRow("stand-alone, name of 31 cut")
            << QByteArray("3201010101900001") << QByteArray("01")
            << QByteArray("MUHAMMAD RIZKY PRATAMA SURYADIX") << qint64(25000)
            << QByteArray(InsuranceLabelStandAlone)
            << QByteArray("90001103201010101900001    0115032024102030"
                          "MUHAMMAD RIZKY PRATAMA SURYADI"
                          "000000025000000000000000"
                          "00000000000000000000000000000000"
                          "STAND ALONE                     "
                          "0000000000");
        // The 21st character, the 8, is cut, which gives the same number field as in the plane row
        // above. A premium of 0 is still written as a record and not refused.
        QTest::newRow("number of 21 cut, premium 0")
            << QByteArray("PNR123456789012345678") << QByteArray("00") << QByteArray()
            << qint64(0) << QByteArray(InsuranceLabelPlane)
            << QByteArray("9000110PNR123456789012345670015032024102030"
                          "                              "
                          "000000000000000000000000"
                          "00000000000000000000000000000000"
                          "PESAWAT TERBANG                 "
                          "0000000000");
    }

    void record()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, flags);
        QFETCH(QByteArray, name);
        QFETCH(qint64, premium);
        QFETCH(QByteArray, label);
        QFETCH(QByteArray, expected);
        // The two flags are one column in the table and are passed as single characters here: "01"
        // becomes "0" and "1".
        const QByteArray data = insurancePrivateData(number, flags.left(1), flags.mid(1), Now, name,
                                                     currencyFromRupiah(premium), label);
        QCOMPARE(data, expected);
        QCOMPARE(data.size(), 171);

        TColZUV cut(1);
        cut.ParsePrivateData(data);
        QCOMPARE(cut.ProductCode, QByteArray("900011"));
        // The padding is trimmed off and the number cut to 20 before comparing, since the record
        // cannot give back characters it never held.
        QCOMPARE(cut.UniqueNumbers.value(0).trimmed(), number.left(20));
        QCOMPARE(cut.BuyFlag + cut.JenisPay, flags);
        QCOMPARE(cut.TransDate + cut.TransTime, QByteArray("15032024102030"));
        QCOMPARE(cut.CustomerName.trimmed(), name.left(30));
        // The cutter returns the premium as digits in whole rupiah, so it is compared with the
        // table's value and not with the Currency one.
        QCOMPARE(cut.Amount.toLongLong(), premium);
        QCOMPARE(cut.Reference2.trimmed(), label);
        QCOMPARE(cut.RecId, QByteArray(10, '0'));
    }

    // A cut premium would buy at another amount: nothing to send.
    void premiumNotFitting_data()
    {
        // Unlike in record_data this column is already in Currency, because whole rupiah could not
        // express the row with a fraction.
        QTest::addColumn<qint64>("premium"); // Currency
        // One rupiah above the largest premium that fits: 999999999999 has twelve digits, this one
        // has thirteen.
        QTest::newRow("13 digits") << currencyFromRupiah(1000000000000);
        // The 5000 is added in Currency units after the conversion and is less than one rupiah, so
        // the premium is no longer whole.
        QTest::newRow("a fraction") << currencyFromRupiah(15000) + 5000;
        QTest::newRow("negative") << currencyFromRupiah(-1);
    }

    void premiumNotFitting()
    {
        QFETCH(qint64, premium);
        // Refusal is an empty result and not an error code, so a caller has to test for it before
        // sending.
        QCOMPARE(insurancePrivateData("ABC123", "0", "0", Now, {}, premium, InsuranceLabelTrain),
                 QByteArray());
    }
};

// The record is built from plain values, so no application object or event loop is created.
QTEST_APPLESS_MAIN(TestInsuranceRecord)
#include "tst_insuranceRecord.moc"
