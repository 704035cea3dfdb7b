// What the simulator answers to the data module's requests: the login and its profile, the
// balance, the echoes, inquiries and payments of the world's bills (a bill is paid once), and
// the refusal of requests whose authentication fields are wrong.

#include "host/adminCodes.h"
#include "host/classColZuv.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "platform/uProgramClock.h"

#include "cashierWorld.h"
#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QtEndian>

namespace
{

// Twelve digits; the answers give it back padded with blanks to twenty.
const QByteArray Idpel = "512345678901";

// Reads the globals at call time, so a case that wants a wrong user, password or point must set
// them before login(). Seven values, with a '|' after the last one too.
QByteArray loginText()
{
    return UserId + '|' + UserPassword + "|1.0.0.1|127.0.0.1|" + QByteArray(32, 'A') + "|SOCKET|" +
           PaymentPointId + '|';
}

// Unpacks a raw reply for reading by field number. The two bytes ahead of the message type are cut
// off first, or every field would be read from the wrong place; index 0 gives the message type,
// such as "0210".
struct Answer {
    TIsoZUV m;
    explicit Answer(const QByteArray &text) { m.Unpack(text.mid(2)); }
    QByteArray operator[](int n) const { return m.GetBit(n); }
};

// An administration request signed as the builders sign it, for breaking one field.
TIsoZUV signedRequest(const QByteArray &code)
{
    // Returned unpacked so that a caller can still overwrite a field before admin() packs it.
    // User, password and session come from globals, so changes to those must be made before this
    // call.
    TIsoZUV m;
    m.SetBit(7, "0315102030");
    m.SetBit(32, PartnerCode);
    m.SetBit(35, UserId);
    m.SetBit(41, TerminalId);
    m.SetBit(42, PaymentPointId);
    m.SetBit(48, ".");
    // The digest takes the same time as field 7 and the same text as field 48. Changing either
    // field afterwards leaves a digest that no longer matches, which the "data48" row relies on.
    m.SetBit(55, MessageDigest("0315102030", "."));
    m.SetBit(56, TerminalFingerprint());
    m.SetBit(61, SessionText);
    m.SetBit(70, code);
    m.SetBit(127, "002");
    return m;
}

QByteArray inquiryPayload(const QByteArray &id)
{
    // A twelve-digit id gets eight blanks and then "00", 22 bytes in all. leftJustified does not
    // shorten, so an id over twenty characters would push the "00" out of place.
    return id.leftJustified(20, ' ') + "00";
}

} // namespace

class TestSimAnswers : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    // Borrowed from the fixture and null until initTestCase() has run.
    TDM *dm = nullptr;

    // Keeps field 61 in the global SessionText, which signedRequest() copies into later messages.
    // A refused login has an empty field 61, so it clears the session.
    QByteArray login()
    {
        QByteArray answer;
        dm->SendLogin(loginText(), answer);
        SessionText = Answer(answer)[61];
        return answer;
    }

    // The refreshed figure arrives through the global DepositBalance; a case comparing two
    // balances has to keep its own copy of the first.
    Currency balance()
    {
        dm->RefreshBalance();
        return DepositBalance;
    }

    // Gives the raw reply with its two leading bytes, because payments cut their template out of
    // it. The default product is the postpaid one.
    QByteArray inquiry(const QByteArray &id, const QByteArray &product = "100301")
    {
        QByteArray answer;
        dm->SendInquiry(inquiryPayload(id), product, "", "", answer);
        return answer;
    }

    // Packs the message as it stands now and returns just the answer code, field 39. The message
    // is not changed, so the same one can be sent again.
    QByteArray admin(const TIsoZUV &m)
    {
        QByteArray answer;
        dm->SendToAdmin(m.Pack(0, "0800"), false, answer);
        return Answer(answer)[39];
    }

    // The control command takes the opposite sense: relaxed true sends enabled false. A reply
    // without "ok" reads as false, so the caller's QVERIFY fails.
    bool relax(bool relaxed)
    {
        return fx.sim->control({{"cmd", "auth_checks"}, {"enabled", !relaxed}}).value("ok").toBool();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        dm = fx.dm;
    }

    // Qt Test runs this before every case and data row. The checks are switched on explicitly
    // because authChecks() ends with them relaxed.
    void init()
    {
        QVERIFY2(startCase(fx, "0"), qPrintable(fx.errorString()));
        QVERIFY(relax(false));
    }

    // Runs after every row; a message box that a case did not expect makes that row fail here.
    void cleanup()
    {
        QVERIFY(MessageScript::shown().isEmpty());
        fx.finish(false);
    }

    void loginGivesSignedProfile()
    {
        Answer answer(login());
        QCOMPARE(answer[39], QByteArray("00"));
        // Meant for this point and from a server that knows today's code.
        QVERIFY(checkAdminReply(answer.m));
        QCOMPARE(answer[7], QByteArray("0315102030"));
        QCOMPARE(answer[61].size(), 32);

        const QByteArray profile = answer[62];
        // Drops two bytes in front and three at the end before splitting: of 100 bytes, 95 remain.
        // The item numbers below count from zero in what is left.
        const QList<QByteArray> items = profile.mid(2, profile.size() - 5).split('|');
        QCOMPARE(items.size(), 24);
        QCOMPARE(items[1], QByteArray("7")); // the world's override
        QCOMPARE(items[5], QByteArray("KAB. BANDUNG"));
        QCOMPARE(items[6], QByteArray("lkt00001"));
        QCOMPARE(items[7], QByteArray("LOKET UJI CIBIRU"));
        QCOMPARE(items[15], QByteArray("LKT00101"));
        QCOMPARE(items[17], QByteArray("2"));
        QCOMPARE(items[18], QByteArray("0#5"));

        // The next login gives a new session; the old one no longer counts.
        const QByteArray first = SessionText;
        login();
        QVERIFY(SessionText != first);
        // login() has just overwritten the global, so the saved value is put back for
        // signedRequest() to send the earlier session.
        SessionText = first;
        QCOMPARE(admin(signedRequest(AdminCode::Balance)), QByteArray("63"));
    }

    void loginRefused_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QByteArray>("code");
        // A wrong password has its own code, 55, while an unknown cashier and an unknown point
        // share 15.
        QTest::newRow("wrong password") << QByteArray("kasir01") << QByteArray("salah")
                                        << QByteArray("lkt00001") << QByteArray("55");
        QTest::newRow("unknown cashier") << QByteArray("kasir99") << QByteArray("rahasia9")
                                         << QByteArray("lkt00001") << QByteArray("15");
        QTest::newRow("unknown point") << QByteArray("kasir01") << QByteArray("rahasia9")
                                       << QByteArray("lkt99999") << QByteArray("15");
    }

    void loginRefused()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, point);
        UserId = user;
        UserPassword = password;
        PaymentPointId = point;
        Answer answer(login());
        QTEST(answer[39], "code");
        // A refusal still brings a text to show in field 62, but no session in field 61.
        QVERIFY(!answer[62].trimmed().isEmpty());
        QVERIFY(answer[61].isEmpty());
    }

    void echoes()
    {
        QByteArray answer;
        // No login comes first in this case, yet both echoes are answered with 00.
        dm->SendHostEcho(AdminCode::HostEcho, answer);
        QCOMPARE(Answer(answer)[39], QByteArray("00"));
        dm->SendHostEcho(AdminCode::BranchlessEcho, answer);
        QCOMPARE(Answer(answer)[39], QByteArray("00"));
        QCOMPARE(Answer(answer)[62], QByteArray("127.0.0.1:2121"));
    }

    void inquiryAnswer_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QList<QByteArray>>("uniqueNumbers");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("amount");
        // The total is the amount plus the 2500 admin fee: 152500 + 2500 = 155000 for postpaid,
        // and 0 + 2500 = 2500 for the token, whose amount is not chosen yet.
        QTest::addColumn<QByteArray>("total");
        QTest::newRow("postpaid") << QByteArray("100301") << Idpel
                                  << QList<QByteArray>{Idpel.leftJustified(20, ' ')}
                                  << QByteArray("BUDI SANTOSO") << QByteArray("000000152500")
                                  << QByteArray("000000155000");
        // The token customer named by the second unique number, the meter.
        QTest::newRow("token by meter")
            << QByteArray("100302") << QByteArray("14012345678")
            << QList<QByteArray>{QByteArray("532100000001").leftJustified(20, ' '),
                                 QByteArray("14012345678").leftJustified(20, ' ')}
            << QByteArray("AGUS SETIAWAN") << QByteArray("000000000000")
            << QByteArray("000000002500");
    }

    void inquiryAnswer()
    {
        QFETCH(QByteArray, product);
        QFETCH(QByteArray, id);
        // Without a session the inquiry would be refused with 63, as inquiryRefused() shows.
        login();
        Answer answer(inquiry(id, product));
        QCOMPARE(answer[0], QByteArray("0210"));
        QCOMPARE(answer[3], QByteArray("380000"));
        QCOMPARE(answer[39], QByteArray("00"));
        QTEST(answer[4], "total");
        QCOMPARE(answer[11], QByteArray("151020"));
        QCOMPARE(answer[37].size(), 12);
        QVERIFY(answer[37] != "000000000000");

        TColZUV record(1);
        record.ParsePrivateData(answer[48]);
        // 151 bytes plus twenty for each unique number: 171 for the postpaid customer with one,
        // 191 for the token customer with two.
        QCOMPARE(answer[48].size(), 151 + 20 * qsizetype(record.UniqueCount));
        QCOMPARE(record.ProductCode, product);
        QTEST(record.UniqueNumbers, "uniqueNumbers");
        QFETCH(QByteArray, name);
        QCOMPARE(record.CustomerName, name.leftJustified(30, ' '));
        QTEST(record.Amount, "amount");
        QCOMPARE(record.AdminFee, QByteArray("000000002500"));
        QCOMPARE(record.TransDate, QByteArray("20240315"));
        QCOMPARE(record.TransTime, QByteArray("102030"));
    }

    void inquiryRefused_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("unknown customer")
            << QByteArray("100301") << QByteArray("519999999999") << true << QByteArray("14");
        // Uses the customer that the postpaid inquiry finds, so the refusal comes from the product
        // and not from the id.
        QTest::newRow("product without bills")
            << QByteArray("100311") << Idpel << true << QByteArray("12");
        QTest::newRow("no session") << QByteArray("100301") << Idpel << false << QByteArray("63");
    }

    void inquiryRefused()
    {
        QFETCH(QByteArray, product);
        QFETCH(QByteArray, id);
        QFETCH(bool, loggedIn);
        if (loggedIn)
            login();
        QTEST(Answer(inquiry(id, product))[39], "code");
    }

    // A bill is paid once: the second payment of its inquiry is refused and the balance falls
    // by the bill's total only once.
    void billIsPaidOnce()
    {
        login();
        const Currency before = balance();
        const QByteArray inquired = inquiry(Idpel);
        // The inquiry answer without its two leading bytes is the template from which SendPayment
        // takes the fields to repeat.
        const QByteArray templ = inquired.mid(2);
        QCOMPARE(Answer(inquired)[39], QByteArray("00"));

        // Counted before paying, so that the wait below ends once the payment has been recorded
        // and lastRequest() does not return the inquiry.
        const int requests = int(fx.sim->requests().size());
        QByteArray paid;
        dm->SendPayment(templ, "155000", "", ProcessingCode::Payment, "", "", paid);
        QVERIFY(fx.sim->waitForRequests(requests + 1));
        // The payment carries the inquiry answer's 11, 37 and 48, but not its 39.
        const QJsonObject request = fx.sim->lastRequest();
        for (int n : {11, 37, 48})
            QCOMPARE(SimFixture::field(request, n), Answer(inquired)[n]);
        QVERIFY(!request.value("fields").toObject().contains("39"));

        Answer receipt(paid);
        QCOMPARE(receipt[0], QByteArray("0210"));
        QCOMPARE(receipt[3], QByteArray("180000"));
        QCOMPARE(receipt[39], QByteArray("00"));
        QCOMPARE(receipt[37], Answer(inquired)[37]);
        QVERIFY(receipt[62].contains(Idpel));
        QVERIFY(receipt[62].endsWith('|'));
        QVERIFY(receipt[63].contains("Rp 155.000"));
        // The whole 155000 leaves the balance, admin fee included.
        QCOMPARE(balance(), before - currencyFromRupiah(155000));

        QByteArray again;
        dm->SendPayment(templ, "155000", "", ProcessingCode::Payment, "", "", again);
        QCOMPARE(Answer(again)[39], QByteArray("88"));
        QVERIFY(!Answer(again)[62].isEmpty());
        // A new inquiry of the paid bill gets the same 88 as the second payment, so it cannot open
        // the bill again.
        QCOMPARE(Answer(inquiry(Idpel))[39], QByteArray("88"));
        QCOMPARE(balance(), before - currencyFromRupiah(155000));
    }

    void paymentOfAnotherAmountRefused()
    {
        login();
        const Currency before = balance();
        const QByteArray templ = inquiry("512345678902").mid(2);
        QByteArray answer;
        // 850 short of the bill's 89850. The refusal does not use up the inquiry: the same
        // template pays below with the right amount.
        dm->SendPayment(templ, "89000", "", ProcessingCode::Payment, "", "", answer);
        QCOMPARE(Answer(answer)[39], QByteArray("13"));
        QCOMPARE(balance(), before);
        // The bill stays open.
        dm->SendPayment(templ, "89850", "", ProcessingCode::Payment, "", "", answer);
        QCOMPARE(Answer(answer)[39], QByteArray("00"));
    }

    // Prepaid purchases stay open: each one is booked on its own.
    void repeatablePurchase()
    {
        login();
        const Currency before = balance();
        const QByteArray templ = inquiry("532100000001", "100302").mid(2);
        // Both purchases use one inquiry answer, and together they take 22500 + 52500 = 75000.
        for (const QByteArray amount : {"22500", "52500"}) {
            QByteArray answer;
            dm->SendPayment(templ, amount, "", ProcessingCode::Payment, "", "", answer);
            QCOMPARE(Answer(answer)[39], QByteArray("00"));
        }
        QCOMPARE(balance(), before - currencyFromRupiah(75000));
        // Beyond the balance: refused, nothing booked.
        QByteArray answer;
        // Asks for the whole starting balance after 75000 of it is spent. From 1000000, for
        // instance, 925000 would be left, too little by 75000.
        dm->SendPayment(templ, QByteArray::number(rupiahFromCurrency(before)), "",
                        ProcessingCode::Payment, "", "", answer);
        QCOMPARE(Answer(answer)[39], QByteArray("51"));
        QCOMPARE(balance(), before - currencyFromRupiah(75000));
    }

    void authChecks_data()
    {
        QTest::addColumn<QByteArray>("breakage");
        QTest::newRow("digest of another password") << QByteArray("password");
        QTest::newRow("field 48 changed after signing") << QByteArray("data48");
        QTest::newRow("fingerprint under another key") << QByteArray("fingerprint");
        QTest::newRow("fingerprint not hex") << QByteArray("fingerprint text");
        QTest::newRow("session of no login") << QByteArray("session");
    }

    // A broken request is refused as the servers would; with the checks relaxed it passes.
    void authChecks()
    {
        QFETCH(QByteArray, breakage);
        login();
        if (breakage == "password")
            UserPassword = "salah";
        if (breakage == "session")
            SessionText = "0123456789ABCDEF0123456789ABCDEF";
        // Signed after the password and session were changed, since signing reads both globals;
        // the breakages below overwrite a finished field instead.
        TIsoZUV m =
            signedRequest(breakage == "session" ? AdminCode::Balance : AdminCode::InformationText);
        if (breakage == "data48")
            m.SetBit(48, "||");
        if (breakage == "fingerprint") {
            const QByteArray text = fingerprintText();
            // The fingerprint is the text's length as four little-endian bytes, then the encrypted
            // text, all in hex. A ten-byte text gives 0A 00 00 00 and one 16-byte block. The
            // length stays right here, so the key alone is wrong.
            QByteArray length(4, '\0');
            qToLittleEndian(quint32(text.size()), length.data());
            m.SetBit(56, BytesToHex(length + aes256EcbZeroPadded("kunci yang lain", text)));
        }
        if (breakage == "fingerprint text")
            m.SetBit(56, "KASIR01-PC");

        // The identical message goes out twice with just the setting changed in between, so the
        // second answer shows that relaxing the checks covers this very breakage.
        const QByteArray refused = admin(m);
        QCOMPARE(refused, QByteArray("63"));
        QVERIFY(relax(true));
        QCOMPARE(admin(m), QByteArray("00"));
    }

    void worldKeyRelaxesChecks()
    {
        QFile file(worldFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject world = QJsonDocument::fromJson(file.readAll()).object();
        // Changes the copy in memory; the world file itself stays as it is for the other cases.
        world["check_auth"] = false;
        SimFixture relaxed;
        QVERIFY2(relaxed.startWithWorld(world), qPrintable(relaxed.errorString()));
        // Sends the administration requests to this second simulator instead of the fixture's,
        // whose checks are still on.
        AdminEndpoint = relaxed.endpoint(0, 5);
        // Password and session are both wrong, so neither the request nor the balance refresh
        // could pass with the checks on.
        UserPassword = "salah";
        SessionText = "no login";
        QCOMPARE(admin(signedRequest(AdminCode::InformationText)), QByteArray("00"));
        dm->RefreshBalance();
        QCOMPARE(rupiahFromCurrency(DepositBalance), 1000000);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp and not in a header.
QTEST_MAIN(TestSimAnswers)
#include "tst_simAnswers.moc"
