// The location as the administration server takes it, shared by the login form and the profile
// screen: the address's length rule (a line break counts two), its CR LF lines with every LF made
// a blank, and the four codes, each the entry's last characters padded to 10 (none chosen: 10
// blanks), on the login form's own rows.

#include "products/locationRequest.h"

#include <QTest>

using namespace locationrequest;

namespace
{

const QByteArray Blanks120(120, ' ');

} // namespace

class TestLocationRequest : public QObject
{
    Q_OBJECT

private slots:
    void addressLength_data()
    {
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<bool>("complete");
        QTest::newRow("10 characters") << QByteArray("Jl. Raya 1") << false;
        QTest::newRow("11 characters") << QByteArray("Jl. Raya 12") << true;
        QTest::newRow("8, a line break and 1: 11") << QByteArray("Jl. Raya\n1") << true;
        QTest::newRow("7, a line break and 1: 10") << QByteArray("Jl. Ray\n1") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void addressLength()
    {
        QFETCH(QByteArray, memo);
        QFETCH(bool, complete);
        QCOMPARE(addressComplete(memo), complete);
    }

    void data48_data()
    {
        QTest::addColumn<QByteArray>("province");
        QTest::addColumn<QByteArray>("regency");
        QTest::addColumn<QByteArray>("district");
        QTest::addColumn<QByteArray>("village");
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<QByteArray>("data48");
        QTest::newRow("the login form's two lines")
            << "JAWA BARAT" + Blanks120 + "32" << "Kab. Bogor" + Blanks120 + "-3201"
            << "Cibinong" + Blanks120 + "-320101" << "Pakansari" + Blanks120 + "-32010101"
            << QByteArray("Jl. Raya 1\nRT 02")
            << QByteArray("002") + "32        " + "3201      " + "320101    " + "32010101  " +
                   "Jl. Raya 1\r RT 02";
        QTest::newRow("nothing chosen: blanks")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray()
            << QByteArray("JALAN PANJANG SEKALI")
            << "002" + QByteArray(40, ' ') + "JALAN PANJANG SEKALI";
        QTest::newRow("three lines") << QByteArray("X-32") << QByteArray("-3273")
                                     << QByteArray("-327301") << QByteArray("-32730101")
                                     << QByteArray("A\nB\nC")
                                     << QByteArray("00232        3273      327301    32730101  "
                                                   "A\r B\r C");
    }

    void data48()
    {
        QFETCH(QByteArray, province);
        QFETCH(QByteArray, regency);
        QFETCH(QByteArray, district);
        QFETCH(QByteArray, village);
        QFETCH(QByteArray, memo);
        QFETCH(QByteArray, data48);
        QCOMPARE(locationData48({province, regency, district, village}, memo), data48);
    }
};

QTEST_GUILESS_MAIN(TestLocationRequest)
#include "tst_locationRequest.moc"
