// The request builders of the data module as the simulator decodes them from the wire: MTI,
// bitmap and every field, with the program clock fixed, and the rules by which a payment
// re-packs its template and the balance answer is read.

#include "host/adminCodes.h"
#include "host/classIsoZUV.h"
#include "host/ebcdic.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "platform/uProgramClock.h"

#include "cashierWorld.h"
#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testSupport.h"

#include <QTest>

using Fields = QMap<int, QByteArray>;

namespace
{

// Placeholders of expected values that only the running test knows.
const QByteArray Session = "$session";
// Replaced last in resolved(), because the digest is computed from the expected fields 7 and 48.
const QByteArray Digest = "$digest";
const QByteArray Fingerprint = "$fingerprint";
// Stands for the value the built template has in the same field, such as the reference in field
// 37, which differs with every build.
const QByteArray FromTemplate = "$template";

// Expected in field 61 of the login request. init() compares it with the fixture's own text, so a
// change in either place shows up before the builder tests run.
const QByteArray LoginText =
    "kasir01|rahasia9|1.0.0.1|127.0.0.1|0123456789ABCDEF0123456789ABCDEF|SOCKET|lkt00001|";

// The bitmap digits for a set of field numbers.
QByteArray bitmapOf(const QList<int> &numbers)
{
    // Any field above 64 needs the second half of the bitmap. The bitmap then has 128 bits, and
    // bit 1 announces the second half.
    const bool secondary =
        std::any_of(numbers.cbegin(), numbers.cend(), [](int n) { return n > 64; });
    QByteArray bits(secondary ? 128 : 64, '0');
    if (secondary)
        bits[0] = '1';
    // Field numbers count from 1, positions in the text from 0.
    for (int n : numbers)
        bits[n - 1] = '1';
    // Four bits make one hex digit. Fields 3, 4 and 7 alone give 0011 0010 at the start, which is
    // "32".
    QByteArray digits;
    for (int i = 0; i < bits.size(); i += 4)
        digits += QByteArray::number(bits.mid(i, 4).toInt(nullptr, 2), 16).toUpper();
    return digits;
}

// Turns the simulator's log into a map like the expected one. The text keys become numbers, so the
// map is ordered by field number and not by text, where "11" would come before "2".
Fields decodedFields(const QJsonObject &request)
{
    Fields fields;
    const QJsonObject logged = request.value("fields").toObject();
    for (auto it = logged.constBegin(); it != logged.constEnd(); ++it)
        fields.insert(it.key().toInt(), it.value().toString().toLatin1());
    return fields;
}

// Reads the bitmap from the raw bytes instead of the decoded fields, so that it can be compared
// with them on its own.
QByteArray wireBitmap(const QJsonObject &request)
{
    // Drops the two bytes of the length header; the message type then fills positions 0 to 3 and
    // the bitmap starts at 4.
    const QByteArray body = EbcdicToAscii(SimFixture::rawBytes(request).mid(2));
    // A first digit of 8 or more has its top bit set, which announces the second bitmap: 32 digits
    // instead of 16.
    const bool secondary = body.size() > 4 && QByteArray("89ABCDEF").contains(body.at(4));
    return body.mid(4, secondary ? 32 : 16);
}

// Field 42 has a fixed width of 15, so shorter identifiers are filled up with blanks on the right.
QByteArray field42(const QByteArray &id)
{
    return id.leftJustified(15, ' ');
}

// Common fields of the requests with the placeholders of the authentication fields.
Fields inquiryFields(const QByteArray &data48)
{
    return {{2, "00"},         {3, "380000"},
            {7, "0315102030"}, {11, "151020"},
            {12, "102030"},    {13, "0315"},
            {14, "2403"},      {15, "0315"},
            {18, "5111"},      {32, "MITRA01"},
            {35, "kasir01"},   {37, "000000000000"},
            {41, "LKT00101"},  {42, field42("LKT00001")},
            {48, data48},      {55, Digest},
            {56, Fingerprint}, {61, Session},
            {127, "002"}};
}

// Partner and payment point are in lower case here, unlike in inquiryFields(). Field 11 is left
// out because only the login and balance rows expect it; they add it through with().
Fields managementFields(const QByteArray &code, const QByteArray &data48)
{
    return {{7, "0315102030"},
            {32, "mitra01"},
            {35, "kasir01"},
            {41, "LKT00101"},
            {42, field42("lkt00001")},
            {48, data48},
            {55, Digest},
            {56, Fingerprint},
            {61, Session},
            {70, code},
            {127, "002"}};
}

// A null value removes a field, any other value sets it. An empty but non-null text would
// therefore stay as a present field. The base map is a copy and can be reused by other rows.
Fields with(Fields fields, const Fields &changes)
{
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isNull())
            fields.remove(it.key());
        else
            fields.insert(it.key(), it.value());
    }
    return fields;
}

// The answer starts with two bytes that are not part of the body, and Unpack() expects the body
// alone.
QByteArray unpackedField(const QByteArray &answer, int n)
{
    TIsoZUV m;
    m.Unpack(answer.mid(2));
    return m.GetBit(n);
}

} // namespace

// A row names a builder of TDM; send() runs it and returns what the simulator logged, and the test
// compares message type, bitmap and fields with the expected map. Expected maps hold placeholders
// that resolved() fills in from the running session. Later tests cover the payment template, the
// balance answer and failed or unsendable requests.
class TestRequests : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    TDM *dm = nullptr;

    // Runs a builder; the request the simulator logged for it.
    QJsonObject send(const std::function<void()> &builder)
    {
        // The login in init() has already been logged, so the new request is recognised by the
        // count going up by one.
        const int before = int(fx.sim->requests().size());
        builder();
        // No request in time gives an empty object, which the callers check with isEmpty().
        if (!fx.sim->waitForRequests(before + 1))
            return QJsonObject();
        return fx.sim->lastRequest();
    }

    // Fills in the placeholders. The template body matters only to rows that use FromTemplate; the
    // other rows pass an empty one.
    Fields resolved(Fields expected, const QByteArray &templateBody) const
    {
        TIsoZUV templ;
        templ.Unpack(templateBody);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (it.value() == Session)
                it.value() = SessionText;
            else if (it.value() == Fingerprint)
                it.value() = TerminalFingerprint();
            else if (it.value() == FromTemplate)
                it.value() = templ.GetBit(it.key());
        }
        // Runs after the loop and uses the final fields 7 and 48. Rows without field 55, such as
        // the echoes, are left as they are.
        if (expected.value(55) == Digest)
            expected[55] = MessageDigest(expected.value(7), expected.value(48));
        return expected;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        dm = fx.dm;
    }

    // Logs in anew before every row, so each one has its own session in SessionText.
    void init()
    {
        QVERIFY2(startCase(fx, "1"), qPrintable(fx.errorString()));
        // The session is the one the simulator gave.
        QCOMPARE(testsupport::CashierFixture::loginText(), LoginText);
        QVERIFY2(fx.login(), qPrintable(fx.errorString()));
    }

    void cleanup()
    {
        // No test may leave a message box behind. One that expects a box has to clear the script
        // itself before it ends.
        QVERIFY(MessageScript::shown().isEmpty());
        fx.finish(false);
    }

    void builders_data()
    {
        QTest::addColumn<QByteArray>("builder");
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QByteArray>("mti");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QByteArray>("answer39"); // empty: the answer is not looked at

        const QByteArray idpel = QByteArray("512345678901").leftJustified(20, ' ');
        // Field 48 is the product code, a 0 and then the data as the caller passed it: 100301, 0,
        // the padded number, 00.
        QTest::newRow("inquiry") << QByteArray("inquiry")
                                 << QList<QByteArray>{idpel + "00", "100301", "", ""}
                                 << QByteArray("0200") << inquiryFields("1003010" + idpel + "00")
                                 << QByteArray("00");
        // This product goes out as 0601, not 0200, and the last two arguments travel in fields 120
        // and 121.
        QTest::newRow("inquiry 307311 with 120 and 121")
            << QByteArray("inquiry") << QList<QByteArray>{"KAI001", "307311", "P120", "P121"}
            << QByteArray("0601")
            << with(inquiryFields("3073110KAI001"), {{120, "P120"}, {121, "P121"}})
            << QByteArray("12");
        // The MP at the end of the data is a mark for the builder and is not sent. For 100301 it
        // is replaced by 10, and fields 18 and 37 change along with it.
        QTest::newRow("multipayment 100301 with grouping 1")
            << QByteArray("inquiry") << QList<QByteArray>{idpel + "MP", "100301", "", ""}
            << QByteArray("0200")
            << with(inquiryFields("1003010" + idpel + "10"), {{18, "0001"}, {37, "000000000001"}})
            << QByteArray("00");
        // For other products the same mark becomes 00: 0012345MP goes out as 400011, 0, 0012345,
        // 00.
        QTest::newRow("multipayment other product")
            << QByteArray("inquiry") << QList<QByteArray>{"0012345MP", "400011", "", ""}
            << QByteArray("0200")
            << with(inquiryFields("40001100012345"
                                  "00"),
                    {{18, "0001"}, {37, "000000000001"}})
            << QByteArray("12");
        // An echo carries neither the session nor the digest and fingerprint, so nothing here
        // needs a placeholder.
        QTest::newRow("echo 001")
            << QByteArray("echo") << QList<QByteArray>{"001"} << QByteArray("0800")
            << Fields{{7, "0315102030"}, {11, "151020"}, {70, "001"}, {127, "002"}}
            << QByteArray("00");
        QTest::newRow("echo 002")
            << QByteArray("echo") << QList<QByteArray>{"002"} << QByteArray("0800")
            << Fields{{7, "0315102030"}, {11, "151020"}, {70, "002"}, {127, "002"}}
            << QByteArray("00");
        // Field 11: the first six digits of the numeric id of "20240315" (1768121186).
        QTest::newRow("login") << QByteArray("login") << QList<QByteArray>{LoginText}
                               << QByteArray("0800")
                               << with(managementFields("001", "."),
                                       {{11, "176812"}, {61, LoginText}})
                               << QByteArray("00");
        // RefreshBalance() hands no answer back to the caller, so the last column stays empty.
        // What it does with the answer is checked in refreshBalance().
        QTest::newRow("balance") << QByteArray("balance") << QList<QByteArray>{}
                                 << QByteArray("0800")
                                 << with(managementFields("200", "."), {{11, "000000"}})
                                 << QByteArray();
        QTest::newRow("admin request")
            << QByteArray("admin") << QList<QByteArray>{"||", "504"} << QByteArray("0800")
            << managementFields("504", "||") << QByteArray("00");
        // Empty data goes out as a single dot, so field 48 is always present in this row's message
        // type.
        QTest::newRow("admin request without data")
            << QByteArray("admin") << QList<QByteArray>{"", "503"} << QByteArray("0800")
            << managementFields("503", ".") << QByteArray("00");
        QTest::newRow("report request")
            << QByteArray("report") << QList<QByteArray>{"001", "509"} << QByteArray("0800")
            << managementFields("509", "001") << QByteArray("00");
        // A payment on a built template: the template's fields as it made them, field 3, 4
        // and 32 as the payment sets them; 2, 14 and 15 never there; 62 not either. The
        // simulator has no bills of the product, so "12" (not "63") shows the digest passed.
        const QByteArray record = "9999990" + QByteArray("512345678902").leftJustified(20, ' ');
        // The template is built with code 380000 and amount 1. The payment replaces them with
        // 180000 and 89850, the latter filled up to the twelve digits 000000089850.
        QTest::newRow("payment on a built template")
            << QByteArray("payment")
            << QList<QByteArray>{"0200", "380000", "1", record, "P119", "P120", "89850"}
            << QByteArray("0200")
            << Fields{{3, "180000"},
                      {4, "000000089850"},
                      {7, "0315102030"},
                      {11, "151020"},
                      {12, "102030"},
                      {13, "0315"},
                      {18, "5111"},
                      {32, "MITRA01"},
                      {35, "kasir01"},
                      {37, FromTemplate},
                      {41, "LKT00101"},
                      {42, field42("lkt00001")},
                      {43, QByteArray("LOKET UJI CIBIRU").leftJustified(40, ' ')},
                      {48, record},
                      {55, Digest},
                      {56, Fingerprint},
                      {61, Session},
                      {90, QByteArray(42, '0')},
                      {119, "P119"},
                      {120, "P120"},
                      {127, "002"}}
            << QByteArray("12");
    }

    void builders()
    {
        QFETCH(QByteArray, builder);
        QFETCH(QList<QByteArray>, args);
        QFETCH(QByteArray, mti);
        QFETCH(Fields, fields);
        QFETCH(QByteArray, answer39);

        QByteArray answer;
        QByteArray templateBody;
        // Runs inside send(), so that the request count is taken before anything goes out. The
        // payment row also leaves its template behind for resolved().
        const QJsonObject request = send([&] {
            if (builder == "inquiry")
                dm->SendInquiry(args[0], args[1], args[2], args[3], answer);
            else if (builder == "echo")
                dm->SendHostEcho(args[0], answer);
            else if (builder == "login")
                dm->SendLogin(args[0], answer);
            else if (builder == "balance")
                dm->RefreshBalance();
            else if (builder == "admin")
                dm->SendAdminRequest(args[0], args[1], true, answer);
            else if (builder == "report")
                dm->SendReportRequest(args[0], args[1], answer);
            else if (builder == "payment") {
                templateBody =
                    TDM::BuildIsoRequest(args[0], args[1], args[2], args[3], args[4], args[5]);
                dm->SendPayment(templateBody, args[6], "", ProcessingCode::Payment, "", "", answer);
            }
        });
        QVERIFY(!request.isEmpty());
        // Has to wait until the builder has run, since the payment's template does not exist
        // before.
        const Fields expected = resolved(fields, templateBody);
        QCOMPARE(request.value("mti").toString().toLatin1(), mti);
        // The expected bitmap follows from the expected field numbers, so a bit set without its
        // field, or the other way round, is noticed.
        QCOMPARE(wireBitmap(request), bitmapOf(expected.keys()));
        QCOMPARE(decodedFields(request), expected);
        QCOMPARE(request.value("role").toString(),
                 QString(builder == "inquiry" || builder == "echo" || builder == "payment"
                             ? "host"
                             : "admin"));
        // The answer has XX in the two places of the length header; unpackedField() skips them.
        if (!answer39.isEmpty()) {
            QVERIFY2(answer.startsWith("XX"), answer.constData());
            QCOMPARE(unpackedField(answer, 39), answer39);
        }
    }

    void buildIsoRequest_data()
    {
        QTest::addColumn<QByteArray>("mti");
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QByteArray>("field4");
        QTest::newRow("padded") << QByteArray("0200") << QByteArray("21600")
                                << QByteArray("000000021600");
        // An empty amount becomes twelve zeros, so field 4 is present in either case.
        QTest::newRow("empty amount")
            << QByteArray("0600") << QByteArray() << QByteArray("000000000000");
    }

    void buildIsoRequest()
    {
        QFETCH(QByteArray, mti);
        QFETCH(QByteArray, amount);
        QFETCH(QByteArray, field4);
        const QByteArray body = TDM::BuildIsoRequest(mti, "380000", amount, "1003010ABC", "", "");
        // The body without its length header, ready for Unpack.
        QVERIFY(body.startsWith(mti));
        TIsoZUV m;
        m.Unpack(body);
        QCOMPARE(m.GetBit(4), field4);
        QCOMPARE(m.GetBit(90), QByteArray(42, '0'));
        // The reference is checked only for its form, twelve digits, because its value is new with
        // each build.
        QCOMPARE(m.GetBit(37).size(), 12);
        QVERIFY(std::all_of(m.GetBit(37).cbegin(), m.GetBit(37).cend(),
                            [](char c) { return c >= '0' && c <= '9'; }));
        // The program clock is fixed, so the time in field 7 is known and the digest can be
        // computed here.
        QCOMPARE(m.GetBit(55), MessageDigest("0315102030", "1003010ABC"));
        for (int absent : {2, 14, 15, 119, 120})
            QVERIFY2(!m.Elements.GetElement(absent)->Present, qPrintable(QString::number(absent)));
        // Every built request gets a fresh reference.
        TIsoZUV other;
        // The same arguments again: only the reference may tell the two requests apart, and it
        // must.
        other.Unpack(TDM::BuildIsoRequest(mti, "380000", amount, "1003010ABC", "", ""));
        QVERIFY(other.GetBit(37) != m.GetBit(37));
    }

    // A payment re-packs its template: what it keeps, what it drops, what it adds.
    void paymentTemplate_data()
    {
        QTest::addColumn<Fields>("templateChanges");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QList<QByteArray>>("args"); // Data48, Data120, Data46
        QTest::addColumn<Fields>("changes");         // on the wire, against the template

        const QByteArray location = QByteArray("LOKET UJI CIBIRU").leftJustified(40, ' ');
        // with() takes a null value as the order to remove the field. QByteArray("") would not do,
        // since it is empty but not null.
        const QByteArray none; // null: absent
        const QList<QByteArray> noArgs{"", "", ""};
        QTest::newRow("keeps 11 37 48, drops 39 and 62")
            << Fields{} << 10 << noArgs << Fields{{62, none}};
        // Layout 4 makes the payment add field 40; layouts 8 and 10 in the neighbouring rows do
        // not.
        QTest::newRow("two-part layout adds 40")
            << Fields{} << 4 << noArgs << Fields{{40, "001"}, {62, none}};
        QTest::newRow("layout 8 has no 40") << Fields{} << 8 << noArgs << Fields{{62, none}};
        QTest::newRow("Data48 replaces 48")
            << Fields{} << 10 << QList<QByteArray>{"9999990NEW", "", ""}
            << Fields{{48, "9999990NEW"}, {62, none}};
        // Field 92 decides here: 00 keeps field 62 and adds the location in field 43, while 01 in
        // the next row does neither.
        QTest::newRow("field 92 00 adds 43 and keeps 62")
            << Fields{{92, "00"}} << 10 << noArgs << Fields{{43, location}};
        QTest::newRow("field 92 01 drops 62")
            << Fields{{92, "01"}} << 10 << noArgs << Fields{{62, none}};
        // The product code is read from the template's own field 48. The next row passes 204111
        // only as Data48, and there field 62 is dropped as usual.
        QTest::newRow("204111 without 92 keeps 62")
            << Fields{{48, "2041110INFO"}} << 10 << noArgs << Fields{};
        QTest::newRow("204111 only by Data48 drops 62")
            << Fields{} << 10 << QList<QByteArray>{"2041110NEW", "", ""}
            << Fields{{48, "2041110NEW"}, {62, none}};
        // A replacement that starts with 40 brings in the location, and so does one with 52 in the
        // next row. The old field 48 starts with 99 and would not.
        QTest::newRow("Data48 40 adds 43")
            << Fields{} << 10 << QList<QByteArray>{"4000010PDAM", "", ""}
            << Fields{{48, "4000010PDAM"}, {43, location}, {62, none}};
        QTest::newRow("Data48 52 adds 43")
            << Fields{} << 10 << QList<QByteArray>{"5200010TV", "", ""}
            << Fields{{48, "5200010TV"}, {43, location}, {62, none}};
        // No replacement is passed, so the template's own field 48, which starts with 7, brings in
        // the location.
        QTest::newRow("template 48 of 7 adds 43")
            << Fields{{48, "7000010MF"}} << 10 << noArgs << Fields{{43, location}, {62, none}};
        // The second argument goes into field 120 and the third into field 46; an empty first one
        // leaves field 48 alone.
        QTest::newRow("Data120 and Data46") << Fields{} << 10 << QList<QByteArray>{"", "2", "D46"}
                                            << Fields{{120, "2"}, {46, "D46"}, {62, none}};
    }

    void paymentTemplate()
    {
        QFETCH(Fields, templateChanges);
        QFETCH(int, layout);
        QFETCH(QList<QByteArray>, args);
        QFETCH(Fields, changes);

        // An inquiry answer of a product the simulator has no bills of, from another minute.
        const Fields answer = with({{3, "380000"},
                                    {4, "000000021600"},
                                    {7, "0314093000"},
                                    {11, "140930"},
                                    {12, "093000"},
                                    {37, "123456789012"},
                                    {39, "00"},
                                    {41, "LKT00101"},
                                    {42, field42("LKT00001")},
                                    {48, "9999990OLD"},
                                    {62, "INFO|TEXT"}},
                                   templateChanges);
        TIsoZUV templ;
        for (auto it = answer.constBegin(); it != answer.constEnd(); ++it)
            templ.SetBit(it.key(), it.value());
        // Despite its name, this value selects the layout that decides about field 40.
        ReceiptFontSize = layout;

        QByteArray reply;
        const QJsonObject request = send([&] {
            // Pack() puts two header bytes in front, and the template is passed without them. Its
            // type 0210 must come out as 0200 on the wire.
            dm->SendPayment(templ.Pack(0, "0210").mid(2), "21600", args[0], "180000", args[1],
                            args[2], reply);
        });
        QVERIFY(!request.isEmpty());
        QCOMPARE(unpackedField(reply, 39), QByteArray("12")); // no bills; the digest passed
        // The expected request is the answer with the row's changes, then the fields every payment
        // sets. Field 39 belongs to answers only and is removed.
        Fields expected = with(answer, changes);
        expected.remove(39);
        expected[3] = "180000";
        expected[32] = "MITRA01";
        expected[61] = SessionText;
        expected[56] = TerminalFingerprint();
        // The digest covers the template's time and the final field 48.
        expected[55] = MessageDigest("0314093000", expected.value(48));
        QCOMPARE(request.value("mti").toString(), QString("0200"));
        QCOMPARE(decodedFields(request), expected);
        QCOMPARE(wireBitmap(request), bitmapOf(expected.keys()));
    }

    void refreshBalance_data()
    {
        QTest::addColumn<QJsonObject>("answerFields");
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<qint64>("balance"); // rupiah
        QTest::addColumn<bool>("lowBalance");

        // Two characters in front and three behind enclose the balance and the minimum, with dots
        // between thousands: 150.000 and 50.000 are 150000 and 50000. The balance is not below the
        // minimum, so there is no warning.
        QTest::newRow("above the minimum")
            << QJsonObject{{"62", "xx150.000|50.000abc"}} << true << qint64(150000) << false;
        QTest::newRow("below the minimum")
            << QJsonObject{{"62", "xx150.000|200.000abc"}} << true << qint64(150000) << true;
        QTest::newRow("empty minimum counts as 0")
            << QJsonObject{{"62", "xx150.000|abc"}} << true << qint64(150000) << false;
        // The minimum is 0 here, so the balance raised to 0 is not below it and no warning is
        // given.
        QTest::newRow("negative is 0 for the window")
            << QJsonObject{{"62", "xx-5.000|0abc"}} << true << qint64(0) << false;
        // Text that is no number counts as 0, which lies below the minimum of 50000 and sets the
        // warning.
        QTest::newRow("no number counts as 0")
            << QJsonObject{{"62", "xxlima|50.000abc"}} << true << qint64(0) << true;
        // Nobody listens to the signal, so the balance stays negative and the warning stays off,
        // although -5000 is below 200000.
        QTest::newRow("without the window only the balance")
            << QJsonObject{{"62", "xx-5.000|200.000abc"}} << false << qint64(-5000) << false;
        // An answer code other than 00 leaves the 777 from the test untouched, and the low balance
        // in field 62 raises no warning.
        QTest::newRow("refused answer keeps the stored balance")
            << QJsonObject{{"39", "05"}, {"62", "xx150.000|200.000abc"}} << true << qint64(777)
            << false;
        QTest::newRow("the world's balance and minimum")
            << QJsonObject{} << true << qint64(1000000) << false;
    }

    void refreshBalance()
    {
        QFETCH(QJsonObject, answerFields);
        QFETCH(bool, mainWindow);
        QFETCH(qint64, balance);
        QFETCH(bool, lowBalance);
        // Without answer fields no fault is set, and the simulator answers with its own balance.
        if (!answerFields.isEmpty())
            QVERIFY(fx.sim->addFault(
                {{"code", AdminCode::Balance}, {"count", 1}, {"set_fields", answerFields}}));
        // An odd amount that no answer contains, so a kept balance can be told from a newly read
        // one.
        DepositBalance = currencyFromRupiah(777);
        LowBalance = false;
        int shown = 0;
        // Stands in for the main window as a receiver of the signal. It ends with the row and
        // takes the connection with it; otherwise the data module, which lives on, would still
        // call a lambda that refers to a counter already gone.
        QObject window;
        if (mainWindow)
            connect(dm, &TDM::balanceChanged, &window, [&] { ++shown; });
        dm->RefreshBalance();
        QCOMPARE(rupiahFromCurrency(DepositBalance), balance);
        QCOMPARE(LowBalance, lowBalance);
        QCOMPARE(shown, mainWindow ? 1 : 0);
    }

    // A value the wire cannot carry: nothing goes out, the caller gets its usual empty answer
    // and the activity log names the field.
    void unfitRequestIsNotSent_data()
    {
        QTest::addColumn<QByteArray>("builder");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("logLine");
        // The builder puts the six-digit product code and a 0 in front, so 993 characters become
        // 1000, one more than the field can hold.
        QTest::newRow("inquiry with field 48 past 999")
            << QByteArray("inquiry") << QByteArray(993, '1')
            << QByteArray("[Pack] 0200 not sent: field 48: 1000 bytes, at most 999");
        // The amount has 13 digits; it is refused and not cut to the 12 that field 4 can hold.
        QTest::newRow("payment of 13 digits")
            << QByteArray("payment") << QByteArray("1000000999999")
            << QByteArray("[Pack] 0200 not sent: field 4: 13 bytes, at most 12");
        QTest::newRow("login text past 999")
            << QByteArray("login") << QByteArray(1001, 'k')
            << QByteArray("[Pack] 0800 not sent: field 61: 1001 bytes, at most 999");
        QTest::newRow("admin request with field 48 past 999")
            << QByteArray("admin") << QByteArray(1200, 'a')
            << QByteArray("[Pack] 0800 not sent: field 48: 1200 bytes, at most 999");
        QTest::newRow("report request with field 48 past 999")
            << QByteArray("report") << QByteArray(1000, 'r')
            << QByteArray("[Pack] 0800 not sent: field 48: 1000 bytes, at most 999");
        // Here the template itself cannot be built, and BuildIsoRequest() returns an empty text
        // without any exchange.
        QTest::newRow("template of 13 digits")
            << QByteArray("template") << QByteArray("1000000999999")
            << QByteArray("[Pack] 0200 not sent: field 4: 13 bytes, at most 12");
    }

    void unfitRequestIsNotSent()
    {
        QFETCH(QByteArray, builder);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, logLine);
        // A valid template, so that in the payment row only the amount can be the reason for the
        // refusal.
        const QByteArray templ = TDM::BuildIsoRequest("0200", ProcessingCode::Inquiry, "1",
                                                      "1003010ABC", "", "");
        QVERIFY(!templ.isEmpty());
        const qsizetype before = fx.sim->requests().size();
        // Old content shows that the builder empties the answer and does not merely leave it
        // alone.
        QByteArray answer = "stale";
        if (builder == "inquiry")
            dm->SendInquiry(value, "100301", "", "", answer);
        else if (builder == "payment") {
            bool notSent = false;
            // An empty answer alone could also mean a failed exchange; the flag tells the caller
            // that nothing went out.
            dm->SendPayment(templ, value, "", ProcessingCode::Payment, "", "", answer, &notSent);
            QVERIFY(notSent);
        } else if (builder == "login")
            dm->SendLogin(value, answer);
        else if (builder == "admin")
            dm->SendAdminRequest(value, "504", true, answer);
        else if (builder == "report")
            dm->SendReportRequest(value, "509", answer);
        else
            answer = TDM::BuildIsoRequest("0200", ProcessingCode::Payment, value, "X", "", "");
        QCOMPARE(answer, QByteArray());
        // One request more would be the simulator's: give it time to show up.
        QTest::qWait(100);
        QCOMPARE(fx.sim->requests().size(), before);
        // The refusal has to be the last line of the log, with the message type, field, size and
        // limit in it.
        QCOMPARE(fx.activity().last(), logLine);
        QVERIFY(MessageScript::shown().isEmpty());
    }

    // A payment or a paid bill's follow-up sheet without an answer shows no "try again" box:
    // the screen says what stands. A status check (no sheet number) keeps it.
    void failedPaymentExchangeBox_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("data120");
        QTest::addColumn<bool>("boxShown");
        QTest::newRow("payment") << QByteArray("180000") << QByteArray() << false;
        // The follow-up sheet and the status check share the code 170000; only the sheet number in
        // Data120 tells them apart.
        QTest::newRow("follow-up sheet") << QByteArray("170000") << QByteArray("1") << false;
        QTest::newRow("status check") << QByteArray("170000") << QByteArray() << true;
    }

    void failedPaymentExchangeBox()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, data120);
        QFETCH(bool, boxShown);
        TIsoZUV templ;
        for (const auto &[n, value] : std::initializer_list<std::pair<int, QByteArray>>{
                 {3, "380000"}, {4, "000000021600"}, {7, "0314093000"}, {11, "140930"},
                 {39, "00"}, {41, "LKT00101"}, {42, field42("LKT00001")}, {48, "9999990OLD"}})
            templ.SetBit(n, value);
        // Cuts the answer to this code short, so the request does go out but the exchange fails.
        QVERIFY(fx.sim->addFault({{"code", QString::fromLatin1(code)}, {"count", 1},
                                  {"cut_bytes", 5}}));
        // Only the status check gets an answer queued, since only there a box is expected.
        if (boxShown)
            MessageScript::queue(MessageButton::OK);
        QByteArray answer;
        dm->SendPayment(templ.Pack(0, "0210").mid(2), "0", "", code, data120, "", answer);
        QCOMPARE(answer, QByteArray());
        QCOMPARE(MessageScript::shown().size(), boxShown ? 1 : 0);
        // The status check has shown a box on purpose; without this line the check in cleanup()
        // would fail.
        MessageScript::clear();
    }

    // A failed exchange gives nothing, not the exchange's "ERROR" text.
    void failedExchangeGivesEmptyAnswer()
    {
        // Product 100301 is served by entry 1, so the cut answer meets exactly the inquiry below.
        QVERIFY(fx.sim->addFault({{"entry", 1}, {"count", 1}, {"cut_bytes", 5}}));
        QByteArray answer = "stale";
        dm->SendInquiry("X", "100301", "", "", answer);
        QCOMPARE(answer, QByteArray());
        QVERIFY(MessageScript::shown().isEmpty()); // the inquiry shows no timeout box
    }
};

QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
