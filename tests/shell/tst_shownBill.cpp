// The rules a single-bill screen reads from the bill it shows, without a host: "the memo holds
// more than N characters" (trimmed or not) and "the memo's third line", computed from the bill's
// lines, agree with what an info memo holding those lines would say.

#include "shell/productForm.h"
#include "shell/widgetKit.h"

#include <QPlainTextEdit>
#include <QTest>

class TestShownBill : public QObject
{
    Q_OBJECT
private slots:
    void memoRules_data();
    void memoRules();
};

void TestShownBill::memoRules_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("shown");      // trimmed text not empty (a token bill on screen)
    QTest::addColumn<bool>("anyText");    // untrimmed text not empty (the token payment's check)
    QTest::addColumn<bool>("moreThan10"); // trimmed, the non-bill and detail inquiries' check
    QTest::addColumn<bool>("more10Raw");  // untrimmed, their payments' check
    QTest::addColumn<QByteArray>("third");

    QTest::newRow("no bill") << QByteArrayList{} << false << false << false << false
                             << QByteArray();
    QTest::newRow("blank lines only: text, but no bill")
        << QByteArrayList{"", "   ", ""} << false << true << false << false << QByteArray();
    QTest::newRow("eleven blanks around a short word")
        << QByteArrayList{"     ABC     "} << true << true << false << true << QByteArray();
    QTest::newRow("exactly ten characters") << QByteArrayList{"0123456789"} << true << true
                                            << false << false << QByteArray();
    QTest::newRow("eleven across two lines (the break counts)")
        << QByteArrayList{"01234", "56789"} << true << true << true << true << QByteArray();
    QTest::newRow("non-bill record: the third line is the customer")
        << QByteArrayList{"NO REG : 5392141234567", "NAMA   : AGUS", "5392141234567",
                          "TOTAL  : Rp.150.000"}
        << true << true << true << true << QByteArray("5392141234567");
    QTest::newRow("a piece with a line break is two memo lines")
        << QByteArrayList{"A\nB", "C"} << true << true << false << false << QByteArray("C");
    QTest::newRow("a leading empty line is a line")
        << QByteArrayList{"", "NAMA   : AGUS", "5392141234567"} << true << true << true << true
        << QByteArray("5392141234567");
    QTest::newRow("one empty line is no text") << QByteArrayList{""} << false << false << false
                                               << false << QByteArray();
    QTest::newRow("an empty second line still counts")
        << QByteArrayList{"TOKEN UNSOLD : Rp 20.000", "", "LINE 3"} << true << true << true
        << true << QByteArray("LINE 3");
}

void TestShownBill::memoRules()
{
    QFETCH(QByteArrayList, lines);
    QTEST(memoLongerThan(lines, 0, true), "shown");
    QTEST(memoLongerThan(lines, 0, false), "anyText");
    QTEST(memoLongerThan(lines, 10, true), "moreThan10");
    QTEST(memoLongerThan(lines, 10, false), "more10Raw");
    QTEST(memoLinesOf(lines).value(2), "third");

    // The memo the screen shows holds the same.
    QPlainTextEdit memo;
    widgetkit::setMemoLines(&memo, lines);
    QCOMPARE(memo.toPlainText().toLatin1(), memoText(lines));
    QCOMPARE(widgetkit::memoLines(&memo), memoLinesOf(lines));
}

QTEST_MAIN(TestShownBill)
#include "tst_shownBill.moc"
