// The one reader of administration answers: what counts as no answer, which answers must pass
// the checks of fields 42 and 45, and what a failed check reads as.

#include "host/uHostAuth.h"

#include "platform/uProgramClock.h"

#include "cashierFixture.h"

#include <QTest>

namespace
{

// Logged in as the payment point by init() and sent as field 42 of a good answer; the two must
// stay equal, or the rows with a good field 42 would fail their check.
constexpr char Point[] = "LKT00001";

enum class Sign { Good, BadTerminal, BadDailyCode };

// Builds a packed 0810 answer whose first two bytes are replaced by "XX", the form
// readAdminReply() is given. Each bad sign spoils one field only, so a row shows which check
// caught it.
QByteArray answerOf(const QByteArray &code39, Sign sign)
{
    TIsoZUV m;
    m.SetBit(39, code39);
    m.SetBit(42, sign == Sign::BadTerminal ? QByteArray("LKT00002") : QByteArray(Point));
    // User, partner and date must match the login state and clock that init() sets, or even a good
    // answer would carry a wrong field 45.
    const QByteArray daily = dailyCode("KASIR01", "MITRA01", testsupport::FixedNow.date());
    // The bad code differs from the good one in letter case alone, so the comparison has to be
    // case-sensitive. This needs a daily code with at least one lower-case letter on that date.
    m.SetBit(45, sign == Sign::BadDailyCode ? daily.toUpper() : daily);
    m.SetBit(62, "DATA OK");
    return "XX" + m.Pack(0, "0810").mid(2);
}

} // namespace

class TestAdminReply : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so no row depends on the state an earlier one left.
    void init()
    {
        testsupport::setLoginState({"MITRA01", Point, "KASIR01", "kasir123", "SESI"});
        SetProgramClockForTest(testsupport::FixedNow);
    }
    void cleanup() { ResetProgramClock(); }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("code");    // of the request
        QTest::addColumn<QByteArray>("subCode"); // of the request
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("code39");
        QTest::addColumn<QByteArray>("text");

        const QByteArray failed = ReplyCheckFailedText;
        QTest::newRow("no answer") << QByteArray() << QByteArray("503") << QByteArray() << false
                                   << QByteArray() << QByteArray();
        // The two-byte prefix with no message behind it counts as no answer, just like empty
        // input.
        QTest::newRow("XX alone") << QByteArray("XX") << QByteArray("505") << QByteArray() << false
                                  << QByteArray() << QByteArray();
        QTest::newRow("signed, checked") << answerOf("00", Sign::Good) << QByteArray("503")
                                         << QByteArray() << true << QByteArray("00")
                                         << QByteArray("DATA OK");
        // The host's 00 becomes 99 and its "DATA OK" gives way to the failure text.
        QTest::newRow("bad field 42") << answerOf("00", Sign::BadTerminal) << QByteArray("001")
                                      << QByteArray() << true << QByteArray("99") << failed;
        QTest::newRow("bad field 45") << answerOf("00", Sign::BadDailyCode) << QByteArray("505")
                                      << QByteArray() << true << QByteArray("99") << failed;
        // Only a success is turned: 55 keeps its code and text despite the wrong field 42, though
        // 505 is a checked code.
        QTest::newRow("refusal is not turned")
            << answerOf("55", Sign::BadTerminal) << QByteArray("505") << QByteArray() << true
            << QByteArray("55") << QByteArray("DATA OK");
        QTest::newRow("unchecked code") << answerOf("00", Sign::BadTerminal) << QByteArray("619")
                                        << QByteArray() << true << QByteArray("00")
                                        << QByteArray("DATA OK");
        // The same answer and code as the next row; the sub-code alone decides whether field 45 is
        // checked.
        QTest::newRow("profile reading unchecked")
            << answerOf("00", Sign::BadDailyCode) << QByteArray("620") << QByteArray("001") << true
            << QByteArray("00") << QByteArray("DATA OK");
        QTest::newRow("contact change checked")
            << answerOf("00", Sign::BadDailyCode) << QByteArray("620") << QByteArray("003") << true
            << QByteArray("99") << failed;
        QTest::newRow("add collector checked")
            << answerOf("00", Sign::BadTerminal) << QByteArray("510") << QByteArray("002") << true
            << QByteArray("99") << failed;
        QTest::newRow("collective list unchecked")
            << answerOf("00", Sign::BadTerminal) << QByteArray("510") << QByteArray("001") << true
            << QByteArray("00") << QByteArray("DATA OK");
    }

    void reads()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, subCode);
        const AdminReply reply = readAdminReply(answer, code, subCode);
        QTEST(reply.answered, "answered");
        QTEST(reply.code, "code39");
        QTEST(reply.text, "text");
        // After a failed check the unpacked message must read 99 in field 39 too, so callers
        // reading either one see the same result.
        QCOMPARE(reply.message.GetBit(39), reply.code);
    }
};

QTEST_GUILESS_MAIN(TestAdminReply)
#include "tst_adminReply.moc"
