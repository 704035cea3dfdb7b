/*
 * Checks the purchase of a prepaid token from the chosen nominal to the decision whether an advice
 * must follow. The inquiry's record is packed into a message, and the purchase's field 48 is built
 * from it with the cashier's choices put in. A manual advice builds the same 191-byte layout from
 * a number and a time alone. The last tests run host answers through PaymentOutcome::judge() and
 * ask whether the result calls for an advice. Expected records are written out block by block,
 * since every field is found by its position.
 */
#include "products/tokenPurchase.h"

#include "host/classIsoZUV.h"

#include <QtTest>

namespace
{

// A token inquiry answer as the screen keeps it for the purchase, with field 48 as given.
QByteArray inquiryTemplate(const QByteArray &Record)
{
    TIsoZUV m;
    m.SetBit(3, "380000");
    m.SetBit(39, "00");
    m.SetBit(48, Record);
    // The stored inquiry is kept without the first two bytes of the packed message, and
    // tokenPaymentData48() is given it in that form.
    return m.Pack(0, "0210").mid(2);
}

// Gives the judged outcome of an answered purchase. An empty text leaves its field out of the
// message altogether, so a case can have field 62, field 63, both or neither.
PaymentOutcome paymentAnswer(const QByteArray &Code, const QByteArray &Text62,
                             const QByteArray &Text63 = {})
{
    TIsoZUV m;
    m.SetBit(3, "180000");
    m.SetBit(39, Code);
    if (!Text62.isEmpty())
        m.SetBit(62, Text62);
    if (!Text63.isEmpty())
        m.SetBit(63, Text63);
    return PaymentOutcome::judge(THostAnswer("XX" + m.Pack(0, "0210").mid(2)), "180000",
                                 AcceptanceRule::Full);
}

// Field 48 has two number blocks of 20, IDPEL first and meter second. The one not used is sent as
// blanks so that nothing behind it moves.
const QByteArray Blank20(20, ' ');

} // namespace

class TestTokenPurchase : public QObject
{
    Q_OBJECT

private slots:
    void nominalOfText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("rupiah");
        // The dots only group thousands and are dropped: "1.000.000" is 1000000. The first and
        // last rows use the list's own items, so a reordered list shows up here.
        QTest::newRow("first item") << QByteArray(NominalVoucherItems[0]) << qint64(20000);
        QTest::newRow("millions") << QByteArray("1.000.000") << qint64(1000000);
        QTest::newRow("last item") << QByteArray(NominalVoucherItems[8]) << qint64(50000000);
    }
    void nominalOfText()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, rupiah);
        // The leading :: is needed because the test slot has the same name as the function under
        // test and would otherwise be found first.
        QCOMPARE(::nominalOfText(text), rupiah);
    }

    void unsoldTokenBuyFlag_data()
    {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<qint64>("nominal");
        QTest::addColumn<char>("flag");
        // The flag is '1' only when a line is a token line and its amount equals the nominal
        // bought. The rows below break one condition at a time: another amount, then the right
        // amount on a TARIF line.
        QTest::newRow("unsold of that nominal")
            << QByteArrayList{"NAMA : AGUS", "TOKEN UNSOLD : Rp 20.000"} << qint64(20000) << '1';
        QTest::newRow("second avail line")
            << QByteArrayList{"TOKEN AVAIL2 : Rp 50.000"} << qint64(50000) << '1';
        QTest::newRow("another nominal")
            << QByteArrayList{"TOKEN UNSOLD : Rp 20.000"} << qint64(50000) << '0';
        QTest::newRow("not a token line")
            << QByteArrayList{"TARIF : Rp 20.000"} << qint64(20000) << '0';
        QTest::newRow("no lines") << QByteArrayList{} << qint64(20000) << '0';
    }
    void unsoldTokenBuyFlag()
    {
        QFETCH(QByteArrayList, lines);
        QFETCH(qint64, nominal);
        QFETCH(char, flag);
        QCOMPARE(::unsoldTokenBuyFlag(lines, nominal), flag);
    }

    // The purchase's field 48 is the inquiry's record with the cashier's choices: a 12-character
    // number in the IDPEL block, any other in the meter block; a short record shifts nothing.
    void tokenPaymentData48_data()
    {
        // The widths are 7, two number blocks of 20, 2 flags, date 8, time 6, name 30, amounts 24,
        // two references of 32 and a closing 10: 191 bytes. The purchase replaces the number
        // blocks, the flags and the amounts and copies the rest.
        const QByteArray record = QByteArray("1003020") + Blank20 + "12345678901         " +
                                  "00" + "18122026" + "093015" +
                                  QByteArray("AGUS SANTOSO").leftJustified(30, ' ') +
                                  QByteArray(24, '0') + QByteArray("REF-ONE").leftJustified(32) +
                                  QByteArray("REF-TWO").leftJustified(32) + "0000000001";
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<char>("buyFlag");
        QTest::addColumn<char>("payKind");
        QTest::addColumn<QByteArray>("data48");
        QTest::newRow("meter number")
            << record << QByteArray("12345678901") << '0' << '0'
            << QByteArray("1003020") + Blank20 + "12345678901         " + "00" + "18122026" +
                   "093015" + QByteArray("AGUS SANTOSO").leftJustified(30) + "000000020000" +
                   "000000002500" + QByteArray("REF-ONE").leftJustified(32) +
                   QByteArray("REF-TWO").leftJustified(32) + "0000000001";
        // Twelve characters make the number an IDPEL, so it fills the first block, and the meter
        // number that the inquiry had in the second is blanked.
        QTest::newRow("IDPEL, unsold token bought")
            << record << QByteArray("512345678901") << '1' << '1'
            << QByteArray("1003020") + "512345678901        " + Blank20 + "11" + "18122026" +
                   "093015" + QByteArray("AGUS SANTOSO").leftJustified(30) + "000000020000" +
                   "000000002500" + QByteArray("REF-ONE").leftJustified(32) +
                   QByteArray("REF-TWO").leftJustified(32) + "0000000001";
        // 57 bytes reach exactly to the end of the date. The missing time, name and references
        // become blanks of their full width, while the amounts come from the arguments 20000 and
        // 2500.
        QTest::newRow("record cut after the date")
            << record.left(57) << QByteArray("12345678901") << '0' << '0'
            << QByteArray("1003020") + Blank20 + "12345678901         " + "00" + "18122026" +
                   QByteArray(6, ' ') + QByteArray(30, ' ') + "000000020000" + "000000002500" +
                   QByteArray(64, ' ') + "0000000001";
    }
    void tokenPaymentData48()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, number);
        QFETCH(char, buyFlag);
        QFETCH(char, payKind);
        QFETCH(QByteArray, data48);
        const QByteArray built =
            ::tokenPaymentData48(inquiryTemplate(record), number, buyFlag, payKind, 20000, 2500);
        QCOMPARE(built, data48);
        // The length is checked on its own as well, so it must be 191 for a cut record too.
        QCOMPARE(built.size(), 191);
    }

    void manualAdviceData48_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("blocks");
        QTest::newRow("meter number") << QByteArray("12345678901")
                                      << Blank20 + "12345678901         ";
        QTest::newRow("IDPEL") << QByteArray("512345678901") << QByteArray("512345678901        ") + Blank20;
    }
    void manualAdviceData48()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, blocks);
        // Hour, minute and second are single digits on purpose: they must be sent as "070509",
        // because a lost zero would shift every field after the time.
        const QDateTime now(QDate(2026, 12, 18), QTime(7, 5, 9));
        // Without an inquiry there is no name, amount or reference to copy, so those blocks are
        // blanks, zeros and blanks of the usual widths.
        QCOMPARE(::manualAdviceData48(number, now),
                 QByteArray("1003020") + blocks + "3P" + "18122026" + "070509" +
                     QByteArray(30, ' ') + QByteArray(24, '0') + QByteArray(64, ' ') +
                     "0000000001");
    }

    // The advice follows a purchase the host may have taken, or one it refuses asking for it,
    // whichever of its texts says so; never a plain refusal or an accepted purchase.
    void tokenAdviceNeeded_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("text62");
        QTest::addColumn<QByteArray>("text63");
        QTest::addColumn<bool>("needed");
        // Without an answer the purchase may have gone through, so the advice is needed. The code
        // and texts of this row are not used.
        QTest::newRow("no answer") << false << QByteArray() << QByteArray() << QByteArray() << true;
        QTest::newRow("16 asking in its text")
            << true << QByteArray("16") << QByteArray("SILAHKAN LAKUKAN ADVICE") << QByteArray() << true;
        QTest::newRow("16 asking in lower case")
            << true << QByteArray("16") << QByteArray("silahkan advice") << QByteArray() << true;
        // Field 62 only says GAGAL here; the request stands in field 63, so both fields have to be
        // searched.
        QTest::newRow("16 asking on its stub")
            << true << QByteArray("16") << QByteArray("GAGAL") << QByteArray("LAKUKAN ADVICE") << true;
        QTest::newRow("16 not asking")
            << true << QByteArray("16") << QByteArray("SALDO TIDAK CUKUP") << QByteArray() << false;
        // The request for an advice counts only with code 16. The same words under 05, or ADVICE
        // under an accepted 00, lead to none.
        QTest::newRow("another refusal asking")
            << true << QByteArray("05") << QByteArray("LAKUKAN ADVICE") << QByteArray() << false;
        QTest::newRow("accepted") << true << QByteArray("00") << QByteArray("ADVICE") << QByteArray() << false;
    }
    void tokenAdviceNeeded()
    {
        QFETCH(bool, answered);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, text62);
        QFETCH(QByteArray, text63);
        QFETCH(bool, needed);
        const PaymentOutcome outcome =
            answered ? paymentAnswer(code, text62, text63)
                     : PaymentOutcome::judge(THostAnswer(), "180000", AcceptanceRule::Full);
        QCOMPARE(::tokenAdviceNeeded(outcome), needed);
        // A purchase that was never sent leaves nothing to ask the host about, whatever the row
        // says.
        QVERIFY(!::tokenAdviceNeeded(PaymentOutcome::notSent(PaymentOutcome::Kind::NoBill)));
    }
};

QTEST_GUILESS_MAIN(TestTokenPurchase)
#include "tst_tokenPurchase.moc"
