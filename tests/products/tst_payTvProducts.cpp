// Pay-TV and multifinance products without the screens: the product-change tables row by row,
// the voucher items and the codes they stand for, the list items, the payload, and the fixed
// and open amounts of an answer with the answers that cannot be paid.

#include "products/payTvProducts.h"

#include <QTest>

using namespace paytv;

// Lets the multifinance table carry AmountLabels in a data column, since QTest stores column
// values by meta type. The macro specialises a template of the global namespace, so it has to
// stand outside any namespace and before the first use of the column.
Q_DECLARE_METATYPE(paytv::AmountLabels)

namespace
{

// Field 48 of an answer: product, language, one unique number, the items up to the amounts,
// then reference 1 and 2 of 32 each.
QByteArray field48(const QByteArray &Language, qint64 AdminFee, const QByteArray &Reference2)
{
    // With a language of one character the admin fee fills offsets 85 to 96, reference 1 starts at
    // 97 and reference 2 at 129, 171 characters in all. A fee of 2500 becomes "000000002500".
    // leftJustified and rightJustified pad but do not cut, so a value longer than its field would
    // shift whatever follows it.
    return "520031" + Language + QByteArray("8001234567").leftJustified(20, ' ') + "00" +
           QByteArray(8, ' ') + QByteArray(6, ' ') + QByteArray("BUDI").leftJustified(30, ' ') +
           QByteArray(12, '0') + QByteArray::number(AdminFee).rightJustified(12, '0') +
           QByteArray(32, ' ') + Reference2.leftJustified(32, ' ') + QByteArray(10, ' ');
}

} // namespace

// QTest runs the private slots in the order declared. A slot ending in _data is not run as a test
// of its own but fills the rows for the slot of the same name, so both names must change together.
class TestPayTvProducts : public QObject
{
    Q_OBJECT

private slots:
    void payTvTable_data();
    void payTvTable();
    void multifinanceTable_data();
    void multifinanceTable();
    void picturesAreEachScreensOwn();
    void voucherCodes_data();
    void voucherCodes();
    void listItemEndsInItsCode();
    void payload_data();
    void payload();
    void quote_data();
    void quote();
    void boundsText();
};

void TestPayTvProducts::payTvTable_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("vouchers");
    QTest::addColumn<QByteArray>("firstVoucher");
    // The code doubles as the row's name, so a failure names the product. The defaults mean a
    // product without vouchers: a count of 0 and an empty first item.
    const auto row = [](const char *code, int entry, const char *picture, int vouchers = 0,
                        const char *first = "") {
        QTest::newRow(code) << QByteArray(code) << entry << QByteArray(picture) << vouchers
                            << QByteArray(first);
    };
    // The X's are literal characters of a family code. It offers voucher items, and the chosen
    // item later decides the product code, as voucherCodes checks.
    row("77XXX1", 15, "imgOrangeTV", 4, "OV050");
    row("78XXX1", 31, "imgGenflix", 6, "Voucher 25.000");
    row("57XXX1", 29, "imgGenflix", 5, "Voucher 5.000");
    row("560011", 19, "imgKvision");
    row("560051", 29, "imgOrangeTV");
    row("56XX21", 29, "imgSkyNindo", 12, "101 - FAMILY 1 BULAN");
    row("540011", 23, "imgNexMedia");
    row("540021", 24, "imgTopas");
    row("550011", 28, "imgCentrin");
    // An empty picture is an expected result too: this code sets the entry to 28 but names no
    // picture.
    row("550021", 28, "");
    row("550031", 28, "imgKvision");
    row("520071", 10, "imgBigTV");
    row("520081", 10, "imgBigTV");
    row("520091", 10, "imgInnovate");
    row("520031", 25, "imgindovision");
    row("520041", 17, "imgAora");
    row("520051", 17, "imgTelkomvision");
    row("520061", 17, "imgYestv");
    row("999991", 17, "");
}

void TestPayTvProducts::payTvTable()
{
    QFETCH(QByteArray, code);
    // One lookup per row gives all the values checked below, so the entry, the picture and the
    // vouchers are tested as one consistent change.
    const ProductChange change = payTvChange(code);
    QTEST(change.entry, "entry");
    QTEST(change.picture, "picture");
    // Checked against a constant and not a column, because no pay-TV row may touch the amount
    // labels; the multifinance products are the ones that switch them.
    QCOMPARE(change.labels, AmountLabels::Unchanged);
    // The cast brings the list's size type to the int of the column, because QTEST needs the same
    // type on both sides.
    QTEST(int(change.vouchers.size()), "vouchers");
    // value(0) gives an empty text for an empty list, so rows without vouchers can be compared
    // here as well; at(0) would assert on them.
    QTEST(change.vouchers.value(0), "firstVoucher");
}

void TestPayTvProducts::multifinanceTable_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("entry");
    QTest::addColumn<AmountLabels>("labels");
    QTest::addColumn<QByteArray>("picture");
    const auto row = [](const char *code, int entry, AmountLabels labels, const char *picture) {
        QTest::newRow(code) << QByteArray(code) << entry << labels << QByteArray(picture);
    };
    // The one row with open labels; the other listed finance codes expect fixed ones.
    row("204111", 9, AmountLabels::Open, "imgFif");
    row("212111", 8, AmountLabels::Fixed, "imgWom");
    row("206111", 10, AmountLabels::Fixed, "imgAdira");
    row("206121", 10, AmountLabels::Fixed, "imgColumbia");
    row("208011", 22, AmountLabels::Fixed, "imgBaf");
    row("208021", 22, AmountLabels::Fixed, "imgOTO");
    row("208031", 22, AmountLabels::Fixed, "imgVerena");
    row("208041", 22, AmountLabels::Fixed, "imgFinansia");
    row("209111", 34, AmountLabels::Fixed, "imgMNCFinance");
    row("201111", 29, AmountLabels::Fixed, "imgMegaFinance");
    // Any other code leaves the entry and the labels as they were.
    row("520031", 0, AmountLabels::Unchanged, "");
}

void TestPayTvProducts::multifinanceTable()
{
    QFETCH(QByteArray, code);
    const ProductChange change = multifinanceChange(code);
    QTEST(change.entry, "entry");
    QTEST(change.labels, "labels");
    QTEST(change.picture, "picture");
    QVERIFY(change.vouchers.isEmpty());
}

void TestPayTvProducts::picturesAreEachScreensOwn()
{
    // The rows of payTvTable_data name 13 different pictures when repeats such as imgBigTV count
    // once and empty names not at all. A new picture there changes this number too.
    QCOMPARE(payTvPictures().size(), 13);
    QCOMPARE(multifinancePictures().size(), 10);
    QCOMPARE(multifinancePictures().first(), "imgFif");
}

void TestPayTvProducts::voucherCodes_data()
{
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("code");
    const struct {
        const char *family;
        QByteArrayList codes;
    } families[] = {
        {"77XXX1", {"770501", "771001", "772001", "773001"}},
        {"78XXX1", {"780011", "780021", "780031", "780041", "780051", "780061"}},
        {"57XXX1", {"570011", "570021", "570031", "570041", "570051"}},
        {"56XX21",
         {"560121", "560221", "560321", "560421", "560521", "560621", "560721", "560821",
          "560921", "561021", "561121", "561221"}},
    };
    // Every item the product change offers, with the code it stands for.
    for (const auto &family : families) {
        // The items come from the product change itself and are paired with the codes by position.
        // An item that is renamed, moved or added in the product table therefore shows up here as
        // a wrong code or a wrong count.
        const QByteArrayList items = payTvChange(family.family).vouchers;
        // On a mismatch QCOMPARE leaves the function, so the loop below cannot index past the
        // shorter list.
        QCOMPARE(items.size(), family.codes.size());
        for (int i = 0; i < items.size(); ++i)
            QTest::addRow("%s %s", family.family, items[i].constData())
                << QByteArray(family.family) << items[i] << family.codes[i];
    }
    // An item that matches nothing gives no error: the family code comes back unchanged, X's
    // included.
    QTest::newRow("unmatched item keeps the family code")
        << QByteArray("77XXX1") << QByteArray("OV999") << QByteArray("77XXX1");
    // "Voucher " takes the first 8 characters, so "5.000   " is what remains; trimmed to "5.000"
    // it stands for 570011.
    QTest::newRow("an item read from the 9th character, trimmed")
        << QByteArray("57XXX1") << QByteArray("Voucher 5.000   ") << QByteArray("570011");
    // The leading blank makes the first three characters " 10" and not "101", so nothing matches
    // and the family code is kept.
    QTest::newRow("packages compare the first three untrimmed")
        << QByteArray("56XX21") << QByteArray(" 101 - FAMILY") << QByteArray("56XX21");
    QTest::newRow("no voucher family") << QByteArray("520031") << QByteArray("OV200")
                                       << QByteArray("520031");
}

void TestPayTvProducts::voucherCodes()
{
    QFETCH(QByteArray, family);
    QFETCH(QByteArray, item);
    QTEST(voucherProductCode(family, item), "code");
}

void TestPayTvProducts::listItemEndsInItsCode()
{
    // The bar separates the shown name from the code, and 150 blanks take its place: 9 + 150 + 6 =
    // 165 characters.
    const QByteArray item = listItem("ORANGE TV|77XXX1");
    QCOMPARE(item, "ORANGE TV" + QByteArray(150, ' ') + "77XXX1");
    QCOMPARE(itemCode(item), "77XXX1");
    // A text shorter than a code comes back whole, bar included, so itemCode does not split at the
    // bar.
    QCOMPARE(itemCode("A|B"), "A|B");
}

void TestPayTvProducts::payload_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("payload");
    // The number is brought to 20 characters and "00" follows, 22 in all: 6 digits + 14 blanks +
    // "00".
    QTest::newRow("padded") << QByteArray("123456") << QByteArray("123456" + QByteArray(14, ' ') + "00");
    // Of the 22 digits typed the first 20 are kept. The result ends in three zeros because the
    // 20th digit is itself a 0.
    QTest::newRow("cut") << QByteArray("1234567890123456789012")
                         << QByteArray("1234567890123456789000");
    QTest::newRow("letters as typed") << QByteArray("AB-12") << QByteArray("AB-12" + QByteArray(15, ' ') + "00");
}

void TestPayTvProducts::payload()
{
    QFETCH(QByteArray, number);
    QTEST(inquiryPayload(number), "payload");
}

void TestPayTvProducts::quote_data()
{
    QTest::addColumn<QByteArray>("field4");
    QTest::addColumn<QByteArray>("field48");
    QTest::addColumn<bool>("payable");
    QTest::addColumn<bool>("open");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    // A fixed quote has the admin fee from field 48 as its low and the total from field 4 as its
    // high, with the leading zeros dropped.
    QTest::newRow("fixed") << QByteArray("000000152500") << field48("0", 2500, "") << true << false
                           << qint64(2500) << qint64(152500);
    // The border case: a total equal to the fee can still be paid, while 2000 against 2500 in the
    // next row cannot.
    QTest::newRow("fixed, total equal to the fee")
        << QByteArray("2500") << field48("0", 2500, "") << true << false << qint64(2500)
        << qint64(2500);
    QTest::newRow("fixed, total below the fee") << QByteArray("2000") << field48("0", 2500, "")
                                                << false << false << qint64(0) << qint64(0);
    // With a fee of 0 the total is not below the fee, so this row shows that zero is refused for
    // its own sake.
    QTest::newRow("fixed, total zero") << QByteArray("0") << field48("0", 0, "") << false << false
                                       << qint64(0) << qint64(0);
    QTest::newRow("fixed, total not digits") << QByteArray("12a") << field48("0", 0, "") << false
                                             << false << qint64(0) << qint64(0);
    // In an open quote the low is the minimum from reference 2, blanks trimmed, and not the fee of
    // 5000; the high is field 4.
    QTest::newRow("open, language 1") << QByteArray("785000") << field48("1", 5000, " 100000 ")
                                      << true << true << qint64(100000) << qint64(785000);
    QTest::newRow("open, any other language") << QByteArray("785000")
                                              << field48("2", 5000, "785000") << true << true
                                              << qint64(785000) << qint64(785000);
    QTest::newRow("open, minimum above the maximum")
        << QByteArray("785000") << field48("1", 0, "785001") << false << true << qint64(0)
        << qint64(0);
    // Grouping dots are not accepted in the minimum: "1.000" is no amount, and the answer cannot
    // be paid.
    QTest::newRow("open, minimum no amount") << QByteArray("785000") << field48("1", 0, "1.000")
                                             << false << true << qint64(0) << qint64(0);
    QTest::newRow("open, minimum empty") << QByteArray("785000") << field48("1", 0, "") << false
                                         << true << qint64(0) << qint64(0);
    QTest::newRow("open, maximum zero") << QByteArray("000000000000") << field48("1", 0, "0")
                                        << false << true << qint64(0) << qint64(0);
    // The text ends before the language character, so it is not the "0" of a fixed amount, and
    // there is no reference 2 to give a minimum.
    QTest::newRow("short field 48 is open with no minimum")
        << QByteArray("1000") << QByteArray("204111") << false << true << qint64(0) << qint64(0);
}

void TestPayTvProducts::quote()
{
    QFETCH(QByteArray, field4);
    QFETCH(QByteArray, field48);
    QFETCH(bool, payable);
    const std::optional<Quote> got = readQuote(field4, field48);
    QCOMPARE(got.has_value(), payable);
    // An answer that cannot be paid has no quote to read. For those rows the open, low and high
    // columns are placeholders that are not compared.
    if (!got)
        return;
    QTEST(got->open, "open");
    QTEST(got->low, "low");
    QTEST(got->high, "high");
}

void TestPayTvProducts::boundsText()
{
    // The namespace is needed because this slot has the same name and would hide the function.
    // Each amount is grouped by dots and set right in 20 characters: 13 blanks + "100.000".
    QCOMPARE(paytv::boundsText(100000, 785000),
             "JUMLAH PEMBAYARAN \r\n MINIMAL    Rp " + QByteArray(13, ' ') + "100.000\r\n" +
                 " MAKSIMAL Rp " + QByteArray(13, ' ') + "785.000");
    QCOMPARE(unpayableText("8001"),
             "JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : 8001\r\nSilahkan ulangi lagi !");
}

QTEST_APPLESS_MAIN(TestPayTvProducts)
#include "tst_payTvProducts.moc"
