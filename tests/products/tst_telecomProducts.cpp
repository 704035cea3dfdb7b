// The telecom products: each list item's brand picture and host entry, so that a product's
// inquiries and payments reach that product's own host.

#include "products/telecomProducts.h"

#include "host/serviceEntries.h"

#include <QTest>

Q_DECLARE_METATYPE(TelecomBrand)

class TestTelecomProducts : public QObject
{
    Q_OBJECT
private slots:
    void brandAndEntry_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<TelecomBrand>("brand");
        QTest::addColumn<int>("entry");
        QTest::newRow("TELKOM") << QByteArray("520011") << TelecomBrand::Telkom << 4;
        QTest::newRow("HALO") << QByteArray("520021") << TelecomBrand::Halo << 16;
        QTest::newRow("MATRIX") << QByteArray("102111") << TelecomBrand::Matrix << 20;
        QTest::newRow("XPLOR") << QByteArray("550041") << TelecomBrand::Xplore << 30;
        QTest::newRow("SMART") << QByteArray("560031") << TelecomBrand::Smart << 29;
        QTest::newRow("ESIA") << QByteArray("550051") << TelecomBrand::Esia << 28;
        // A code of another family has its own host but no telecom picture.
        QTest::newRow("pay-TV code") << QByteArray("520031") << TelecomBrand::None << 25;
        QTest::newRow("unknown code") << QByteArray("999999") << TelecomBrand::None << 0;
        QTest::newRow("empty") << QByteArray() << TelecomBrand::None << 0;
    }
    void brandAndEntry()
    {
        QFETCH(QByteArray, code);
        QTEST(telecomBrand(code), "brand");
        QTEST(ServiceEntryForProduct(code), "entry");
    }
};

QTEST_GUILESS_MAIN(TestTelecomProducts)
#include "tst_telecomProducts.moc"
