/*
 * Checks that the program's shared variables have their documented start values, that
 * ResetSharedState brings them back, and that resets registered by other units run along with it.
 * The values are verified, all changed, reset and verified again. A small screen state with a
 * counting reset function stands for such a unit. The paper tests then check how a paper code and
 * the full height determine font size and receipt height.
 */
#include "common/uSharedState.h"

#include <QtTest>

namespace
{

// State of a screen unit of its own, as a product screen keeps its last customer.
QByteArray ScreenCustomer;
int ScreenResets = 0;
void resetScreen()
{
    ScreenCustomer.clear();
    ++ScreenResets;
}
// Initialising this constant registers the reset before main runs, so registration has to work
// during static initialisation. The two variables above are initialised earlier because they come
// first in the same source file.
const bool ScreenResetRegistered = RegisterSharedStateReset(resetScreen);

} // namespace

class TestSharedState : public QObject
{
    Q_OBJECT

private:
    // The start values, written out here rather than read from the code.
    static void verifyStartValues()
    {
        QVERIFY(PartnerCode.isEmpty());
        QVERIFY(PaymentPointId.isEmpty());
        QVERIFY(UserPassword.isEmpty());
        QVERIFY(SessionText.isEmpty());
        QCOMPARE(LoggedIn, false);
        QCOMPARE(DebugMode, false);
        QCOMPARE(InsuranceValue, Currency(0));
        QCOMPARE(InquiryLimit, 5);
        QCOMPARE(EditionCode, QByteArray("1"));
        QVERIFY(LocationName.isEmpty());

        QCOMPARE(DepositBalance, Currency(0));
        QCOMPARE(MenuRightsLoaded, true);
        QCOMPARE(InquiryAllowed, true);
        QCOMPARE(InquiryCounter, 0);
        QCOMPARE(IdleLockMinutes, 0);
        QVERIFY(PdamMask.isEmpty());

        QCOMPARE(FullPaperHeight, 278);
        QCOMPARE(ReadTimeoutMs, 60000);
        QCOMPARE(PanValue, QByteArray("00"));
        QVERIFY(MerchantType.isEmpty());
        QCOMPARE(PdamGroupCounter, 0);
        QVERIFY(PaperSetting.isEmpty());

        QVERIFY(AdminEndpoint.isEmpty());
        for (const QByteArray &endpoint : ServiceEndpoints)
            QVERIFY(endpoint.isEmpty());
        QVERIFY(BranchlessFtpEndpoint.isEmpty());

        QVERIFY(!ProductList.has_value());
        QVERIFY(!AirtimeList.has_value());
        QVERIFY(!ReceiptLines.has_value());

        QVERIFY(TravelBookingCode.isEmpty());
        QVERIFY(!TravelDepartureDate.isValid());
        QCOMPARE(TrainMenuFlag, false);

        QCOMPARE(ShortfallSeen, false);
        QVERIFY(OperatorName.isEmpty());
    }

    // Gives each variable checked by verifyStartValues a value other than its start value; one
    // left unchanged would pass even if the reset forgot it. A variable added there needs a line
    // here too. AirtimeList is set but empty, since has_value tells a missing list from an empty
    // one.
    static void changeEverything()
    {
        PartnerCode = "KVO";
        PaymentPointId = "ABC123";
        UserPassword = "secret";
        SessionText = "S";
        LoggedIn = true;
        DebugMode = true;
        InsuranceValue = currencyFromRupiah(5000);
        InquiryLimit = 9;
        EditionCode = "3";
        LocationName = "PASAR";
        DepositBalance = currencyFromRupiah(100);
        MenuRightsLoaded = false;
        InquiryAllowed = false;
        InquiryCounter = 4;
        IdleLockMinutes = 7;
        PdamMask = "0101";
        FullPaperHeight = 300;
        ReadTimeoutMs = 5;
        PanValue = "99";
        MerchantType = "5111";
        PdamGroupCounter = 3;
        ApplyPaperSetting("2");
        AdminEndpoint = "h:1:2";
        ServiceEndpoints[36] = "x:1:2";
        BranchlessFtpEndpoint = "f:21";
        ProductList.emplace().append("a|1");
        AirtimeList.emplace();
        ReceiptLines.emplace().append("line");
        TravelBookingCode = "BK";
        TravelDepartureDate = QDateTime::currentDateTime();
        TrainMenuFlag = true;
        ShortfallSeen = true;
        OperatorName = "op";
    }

private slots:
    // Has to stay the first test: the first verification looks at the values from program start,
    // before any reset has run. Qt Test calls the slots in declaration order, so a test placed
    // earlier could change them.
    void startValuesAndReset()
    {
        verifyStartValues();
        changeEverything();
        ResetSharedState();
        verifyStartValues();
    }

    // A registered reset runs with every ResetSharedState, once however often it registered.
    void screenStateResetWithTheRest()
    {
        QVERIFY(ScreenResetRegistered);
        // The second registration of the same function also returns true but must not add an
        // entry, or the counter below would rise by 2 instead of 1.
        QVERIFY(RegisterSharedStateReset(resetScreen));
        ScreenCustomer = "14012345678";
        const int before = ScreenResets;
        ResetSharedState();
        QVERIFY(ScreenCustomer.isEmpty());
        QCOMPARE(ScreenResets, before + 1);
    }

    void paperMapping_data()
    {
        QTest::addColumn<QByteArray>("paper");
        QTest::addColumn<int>("fullHeight");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<double>("height");

        QTest::newRow("A4/2") << QByteArray("0") << 278 << 10 << 139.0;
        // Written as 278.0 because integer division would give 92 instead of about 92.67.
        QTest::newRow("A4/3") << QByteArray("1") << 278 << 8 << 278.0 / 3;
        QTest::newRow("A4/4") << QByteArray("2") << 278 << 6 << 69.5;
        QTest::newRow("A4/4 two-part") << QByteArray("3") << 278 << 4 << 69.5;
        QTest::newRow("empty is 0") << QByteArray() << 278 << 10 << 139.0;
        QTest::newRow("other is 0") << QByteArray("7") << 278 << 10 << 139.0;
        // A code counts only as a whole: 21 is not read as 2, which would give size 6 and height
        // 69.5, but falls back to the values of 0.
        QTest::newRow("two chars is 0") << QByteArray("21") << 278 << 10 << 139.0;
        QTest::newRow("own full height") << QByteArray("1") << 300 << 8 << 100.0;
    }

    void paperMapping()
    {
        QFETCH(QByteArray, paper);
        QFETCH(int, fullHeight);
        QFETCH(int, fontSize);
        QFETCH(double, height);

        ResetSettingsState();
        // Must be set before ApplyPaperSetting, which works out the receipt height from it: 300
        // with code 1 gives 300 / 3 = 100.
        FullPaperHeight = fullHeight;
        ApplyPaperSetting(paper);
        // The code is stored as given, even when an unknown one such as 7 is treated like 0.
        QCOMPARE(PaperSetting, paper);
        QCOMPARE(ReceiptFontSize, fontSize);
        QCOMPARE(PaperFontSize(paper), fontSize);
        QCOMPARE(ReceiptPaperHeight, height);
        ResetSettingsState();
    }
};

QTEST_GUILESS_MAIN(TestSharedState)
#include "tst_sharedstate.moc"
