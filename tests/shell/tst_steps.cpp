// The step runner over fake ports, and administration answers read as steps: what each kind of
// answer, or its absence, ends in, and the log lines of a step in their order.

#include "shell/adminStep.h"

#include "transaction/transactionCore.h"

#include "host/adminCodes.h"
#include "host/authChecks.h"
#include "platform/uProgramClock.h"

#include "cashierFixture.h"
#include "fakePorts.h"

#include <QTest>

namespace
{

// init puts this terminal into the login state and adminAnswer writes it into field 42, so a Good
// answer depends on both using the same value.
constexpr char Point[] = "LKT00001";

// Field 3 is the same in each answer, so the rows differ only in message type, field 39 and text.
QByteArray hostAnswer(const QByteArray &mti, const QByteArray &code39,
                      const QByteArray &text62 = {})
{
    QMap<int, QByteArray> fields{{3, "380000"}, {39, code39}};
    // An empty text leaves field 62 out altogether instead of adding it empty; the row "refused,
    // no text" needs that.
    if (!text62.isEmpty())
        fields.insert(62, text62);
    return fake::answer(mti, fields);
}

enum class Sign { Good, BadTerminal, BadDailyCode };

// Builds an 0810 answer with at most one wrong signature field, so a failing check can be put down
// to that field. BadTerminal changes field 42 and leaves 45 right; BadDailyCode does the reverse.
QByteArray adminAnswer(const QByteArray &code39, Sign sign)
{
    // Cashier, partner and date must equal what init sets, or even a Good answer would carry the
    // wrong code. The bad variant differs in letter case alone, so the comparison has to be
    // case-sensitive.
    const QByteArray daily = dailyCode("KASIR01", "MITRA01", testsupport::FixedNow.date());
    return fake::answer("0810", {{39, code39},
                                 {42, sign == Sign::BadTerminal ? "LKT00002" : Point},
                                 {45, sign == Sign::BadDailyCode ? daily.toUpper() : daily},
                                 {62, "DATA OK"}});
}

} // namespace

// Lets these types serve as column types in addColumn and be read back by QFETCH.
Q_DECLARE_METATYPE(HostReply)
Q_DECLARE_METATYPE(AcceptanceRule)
Q_DECLARE_METATYPE(TStepResult::Kind)
Q_DECLARE_METATYPE(StepFailure)

class TestSteps : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no row inherits a clock or login state
    // changed by an earlier one.
    void init()
    {
        testsupport::setLoginState({"MITRA01", Point, "KASIR01", "kasir123", "SESI"});
        // The daily code depends on the date; the clock has to stand on the same day that
        // adminAnswer uses.
        SetProgramClockForTest(testsupport::FixedNow);
    }
    void cleanup() { ResetProgramClock(); }

    // adminCode empty: a transaction step on fake ports; else the reply read as the answer to
    // an administration request with that code.
    void results_data()
    {
        QTest::addColumn<QByteArray>("adminCode");
        QTest::addColumn<HostReply>("reply");
        QTest::addColumn<AcceptanceRule>("rule");
        QTest::addColumn<TStepResult::Kind>("kind");
        QTest::addColumn<StepFailure>("why");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("text");

        using K = TStepResult::Kind;
        using W = StepFailure;
        const auto full = AcceptanceRule::Full;
        const auto only39 = AcceptanceRule::Field39Only;
        // Used whole in one row and shortened in another, so the two differ only by the missing
        // tail.
        const QByteArray refusal = hostAnswer("0210", "14", "IDPEL|TIDAK DITEMUKAN");
        const QByteArray none;

        // An accepted step reports neither code nor text: the 00 of field 39 is not handed on.
        QTest::newRow("accepted") << none << HostReply{hostAnswer("0210", "00")} << full
                                  << K::Accepted << W::None << none << none;
        QTest::newRow("refused with code and text")
            << none << HostReply{refusal} << full << K::Refused << W::None << QByteArray("14")
            << QByteArray("IDPEL|TIDAK DITEMUKAN");
        QTest::newRow("refused, no text") << none << HostReply{hostAnswer("0210", "05")} << full
                                          << K::Refused << W::None << QByteArray("05") << none;
        QTest::newRow("no answer") << none << HostReply{} << full << K::NoAnswer << W::NoAnswer
                                   << none << none;
        // Same kind as "no answer"; only the reason tells a timeout from silence.
        QTest::newRow("timed out") << none << HostReply{{}, ExchangeFailure::TimedOut} << full << K::NoAnswer
                                   << W::TimedOut << none << none;
        // The code 14 is not reported, even under the rule that looks at field 39 alone: a cut
        // answer counts as no answer.
        QTest::newRow("cut") << none << HostReply{refusal.left(refusal.size() - 5)} << only39
                             << K::NoAnswer << W::Cut << none << none;
        QTest::newRow("closed") << none << HostReply{"XX"} << full << K::NoAnswer << W::Closed
                                << none << none;
        QTest::newRow("not packed") << none << HostReply{{}, ExchangeFailure::None, true} << full << K::NoAnswer
                                    << W::NoAnswer << none << none;
        // Code 00 does not help under the full rule when the message type is 0230 instead of 0210;
        // the next row accepts the same bytes under the narrower rule.
        QTest::newRow("another MTI") << none << HostReply{hostAnswer("0230", "00")} << full
                                     << K::NoAnswer << W::Mismatched << none << none;
        QTest::newRow("another MTI, field 39 alone counts")
            << none << HostReply{hostAnswer("0230", "00")} << only39 << K::Accepted << W::None
            << none << none;

        // A failed check replaces what the answer said: it carried 00 and "DATA OK", the result
        // carries 99 and this text.
        const QByteArray failed = ReplyCheckFailedText;
        // In the rows with an admin code the rule column has no effect, since results() uses it
        // only for a transaction step.
        QTest::newRow("admin: XX with no body") << QByteArray("503") << HostReply{"XX"} << only39
                                                << K::NoAnswer << W::Closed << none << none;
        QTest::newRow("admin: no answer") << QByteArray("503") << HostReply{} << only39
                                          << K::NoAnswer << W::NoAnswer << none << none;
        QTest::newRow("admin: signed, checked")
            << QByteArray("503") << HostReply{adminAnswer("00", Sign::Good)} << only39
            << K::Accepted << W::None << none << none;
        QTest::newRow("admin: bad field 42")
            << QByteArray("001") << HostReply{adminAnswer("00", Sign::BadTerminal)} << only39
            << K::CheckFailed << W::CheckFailed << QByteArray("99") << failed;
        QTest::newRow("admin: bad field 45")
            << QByteArray("505") << HostReply{adminAnswer("00", Sign::BadDailyCode)} << only39
            << K::CheckFailed << W::CheckFailed << QByteArray("99") << failed;
        // The terminal is wrong here too, yet code 55 and its own text stay: the check can spoil
        // only an answer that would have been accepted.
        QTest::newRow("admin: a refusal is not turned")
            << QByteArray("505") << HostReply{adminAnswer("55", Sign::BadTerminal)} << only39
            << K::Refused << W::None << QByteArray("55") << QByteArray("DATA OK");
        // The same answer that fails for 001 passes for 619, so whether fields are checked depends
        // on the request's code.
        QTest::newRow("admin: unchecked code")
            << QByteArray("619") << HostReply{adminAnswer("00", Sign::BadTerminal)} << only39
            << K::Accepted << W::None << none << none;
    }

    void results()
    {
        QFETCH(QByteArray, adminCode);
        QFETCH(HostReply, reply);
        QFETCH(AcceptanceRule, rule);
        QFETCH(TStepResult::Kind, kind);
        QFETCH(StepFailure, why);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, text);

        TStepResult result;
        if (adminCode.isEmpty()) {
            fake::Ports ports;
            ports.replies = {reply};
            TransactionCore core(ports);
            TStepRequest request;
            request.inquiry.product = "100001";
            request.inquiry.payload = "PAYLOAD";
            request.rule = rule;
            result = core.step(request);
            // One inquiry in each row, failed ones included: the core does not send again by
            // itself.
            QCOMPARE(ports.inquiries.size(), 1);
        } else {
            // Only the bytes are passed, so a failure set in the HostReply would be lost on this
            // path; the admin rows set none.
            result = adminStep(reply.answer, adminCode);
        }
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.why, why);
        QCOMPARE(result.code, code);
        QCOMPARE(result.text, text);
        // The body starts after the first two bytes of the reply. It is kept for refused, cut and
        // mismatched answers as well, and is empty for "XX" and for no reply.
        QCOMPARE(result.answer.body(), reply.answer.mid(2));
    }

    // The screen's lines around the core's: before, after with the answer, the core's line for
    // a cut answer, then the screen's line with the result; the entry is selected first.
    void logLinesInOrder()
    {
        fake::Ports ports;
        const QByteArray whole = hostAnswer("0210", "00");
        // Three bytes short, so the core has to find the answer cut.
        ports.replies = {HostReply{whole.left(whole.size() - 3)}};
        TransactionCore core(ports);
        TStepRequest request;
        request.inquiry.product = "100001";
        request.inquiry.route.entry = 21;
        request.inquiry.logBefore = "before";
        request.inquiry.logAfter = [](const THostAnswer &a) {
            return "after " + QByteArray::number(a.body().size());
        };
        // Gives text only for a cut answer, so the last log line also proves that the result was
        // settled before this was called.
        request.logResult = [](const TStepResult &r) {
            return r.why == StepFailure::Cut ? QByteArray("step cut") : QByteArray();
        };
        const TStepResult result = core.step(request);
        QCOMPARE(result.why, StepFailure::Cut);
        // value(0) yields a default inquiry if none was sent, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(ports.inquiries.value(0).entry, 21);
        // Must come before the indexing below: a failed QCOMPARE leaves the function.
        QCOMPARE(ports.log.size(), 4);
        QCOMPARE(ports.log[0], QByteArray("before"));
        // Five less than the whole: three bytes cut off above and the two leading bytes that are
        // not part of the body.
        QCOMPARE(ports.log[1], "after " + QByteArray::number(whole.size() - 5));
        QVERIFY2(ports.log[2].startsWith("[Conn S/W] Answer cut short"), ports.log[2]);
        QCOMPARE(ports.log[3], QByteArray("step cut"));
    }

    // An unroutable step sends nothing and writes no line.
    void unroutableSendsNothing()
    {
        fake::Ports ports;
        // A good answer lies ready, so a step that did send would end as accepted and fail the
        // checks.
        ports.replies = {HostReply{hostAnswer("0210", "00")}};
        TransactionCore core(ports);
        TStepRequest request;
        request.inquiry.route.unroutable = true;
        // Set so that the empty log below means the line was held back, not that there was none to
        // write.
        request.inquiry.logBefore = "before";
        const TStepResult result = core.step(request);
        QCOMPARE(result.kind, TStepResult::Kind::NoAnswer);
        QCOMPARE(result.why, StepFailure::NoAnswer);
        QVERIFY(ports.inquiries.isEmpty());
        QVERIFY(ports.log.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSteps)
#include "tst_steps.moc"
