// A new payment point's requests without a host: field 48 of the registration, reset and
// enrolment at their widths, the id a registration answer may give, the readers of both "618"
// answers, and the enrolment's one retry, on a scripted administration link.

#include "products/registration.h"

#include "host/adminCodes.h"

#include "fakePorts.h"

#include <QTest>

namespace
{

// Checks the request builders byte for byte, then drives the exchanges through FakeAdminLink,
// which logs what is sent and hands back prepared replies. adminAnswer builds those replies,
// adminExchangeStep carries one request over the link, and readRegistration or readPasswordReset
// turns the outcome into the result compared with the data row. Enrolment is called directly on
// the link, so its retries show in the log. Replies must be queued before the call under test, and
// each test makes its own link, so neither queue nor log carries over.
class FakeAdminLink : public AdminLink
{
public:
    QList<HostReply> replies; // taken in order; none left: no answer
    // Field 48 and the administration code of each request, in the order sent, including requests
    // that get no answer.
    QList<QPair<QByteArray, QByteArray>> sent;

    HostReply send(const QByteArray &Data48, const QByteArray &Code) override
    {
        sent.append({Data48, Code});
        return replies.isEmpty() ? HostReply{} : replies.takeFirst();
    }
};

QByteArray adminAnswer(const QByteArray &code39, const QByteArray &field42 = {},
                       const QByteArray &field62 = {})
{
    QMap<int, QByteArray> fields{{39, code39}, {70, "618"}};
    // Null and empty differ here: a null field42 leaves the field out, while "" puts an empty one
    // in. The rows "00 without field 42" and "00 with an empty id" depend on this, so isEmpty
    // would merge the two cases.
    if (!field42.isNull())
        fields.insert(42, field42);
    // For the text no such difference is kept: null and empty both leave field 62 out.
    if (!field62.isEmpty())
        fields.insert(62, field62);
    return fake::answer("0810", fields);
}

// 32 characters, so that with the leading "001" the enrolment data comes to 35.
const QByteArray Identity = "0123456789ABCDEF0123456789ABCDEF";

} // namespace

// Needed for the HostReply columns below, and it must stand outside any namespace and before their
// first use. QList<HostReply> then works as a column type without a declaration of its own.
Q_DECLARE_METATYPE(HostReply)

class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void registrationWidths_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray email37 = "pemilik.loket.baru@contoh-mitra.co.id";
        // The row "name of 3, phone of 9" adds exactly three blanks to this address to fill 40, so
        // its length is checked before the row is built.
        QVERIFY(email37.size() == 37);
        const QByteArray name30(30, 'n');
        // The expected data is laid out as 3 for "001", 30 for the name, 20 for the phone, 40 for
        // the e-mail and 10 for each of the two last values, 113 in all. The lower-case "atg7002"
        // and upper-case "ATG7002" differ only in case, so a swap of the two would show.
        QTest::newRow("name of 2, phone of 8")
            << QByteArray("ab") << QByteArray("08123456") << QByteArray("a@b.c")
            << "001" + QByteArray("ab").leftJustified(30) + QByteArray("08123456").leftJustified(20) +
                   QByteArray("a@b.c").leftJustified(40) + "atg7002   " + "ATG7002   ";
        QTest::newRow("name of 3, phone of 9")
            << QByteArray("ani") << QByteArray("081234567") << email37
            << "001" + QByteArray("ani").leftJustified(30) +
                   QByteArray("081234567").leftJustified(20) + email37 + "   " + "atg7002   " +
                   "ATG7002   ";
        // A name that fills its 30 leaves no blank before the phone, and an empty e-mail still
        // takes up its 40 blanks.
        QTest::newRow("name of 30") << name30 << QByteArray("081234567890") << QByteArray()
                                    << "001" + name30 + QByteArray("081234567890").leftJustified(20) +
                                           QByteArray(40, ' ') + "atg7002   " + "ATG7002   ";
        // Widths count Latin-1 bytes: an accented letter is one.
        QTest::newRow("latin-1 name") << QByteArray("jos\xe9") << QByteArray("081234567")
                                      << QByteArray()
                                      << "001" + QByteArray("jos\xe9").leftJustified(30) +
                                             QByteArray("081234567").leftJustified(20) +
                                             QByteArray(40, ' ') + "atg7002   " + "ATG7002   ";
    }

    void registrationWidths()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, phone);
        QFETCH(QByteArray, email);
        QFETCH(QByteArray, expected);
        const QByteArray data = registrationData48({name, phone, email, "atg7002"}, "ATG7002");
        // The size is compared first, so a wrong width is reported as a number before the long
        // strings are compared.
        QCOMPARE(data.size(), 113);
        QCOMPARE(data, expected);
    }

    void resetAndEnrolmentWidths()
    {
        // A cashier code of 37 characters (what the field takes) is cut to 20.
        const QByteArray cashier37 = "kasir.loket.demo.sukamaju.bandung.001";
        QCOMPARE(cashier37.size(), 37);
        // The layout is 3 for "002", 20 for the phone and 20 for the cashier code, 43 in all.
        // Without the cut the 37 characters would make it 60.
        const QByteArray reset = resetData48("081311112222", cashier37);
        QCOMPARE(reset.size(), 43);
        QCOMPARE(reset, "002" + QByteArray("081311112222").leftJustified(20) + cashier37.left(20));
        // Written out in full rather than built with leftJustified: 12 digits and 8 blanks, then 7
        // characters and 13 blanks.
        QCOMPARE(resetData48("081311112222", "kasir01"),
                 QByteArray("002081311112222        kasir01             "));

        QCOMPARE(enrolmentData48(Identity), "001" + Identity);
        QCOMPARE(enrolmentData48(Identity).size(), 35);
    }

    void pointIdRule_data()
    {
        QTest::addColumn<QByteArray>("field42");
        QTest::addColumn<QByteArray>("id"); // null: no id
        QTest::newRow("plain") << QByteArray("HXL00001") << QByteArray("HXL00001");
        // Blanks around the id are dropped, but its case is kept.
        QTest::newRow("blank-padded, lower case") << QByteArray(" lkt00777 ")
                                                  << QByteArray("lkt00777");
        QTest::newRow("padded to 15") << QByteArray("HXL00001       ") << QByteArray("HXL00001");
        QTest::newRow("empty") << QByteArray("") << QByteArray();
        QTest::newRow("blanks only") << QByteArray("      ") << QByteArray();
        QTest::newRow("a path") << QByteArray("lkt/../1") << QByteArray();
        // Only outer blanks are forgiven; one inside the id rejects the whole value instead of
        // being removed.
        QTest::newRow("a blank inside") << QByteArray("LKT 0001") << QByteArray();
        QTest::newRow("a separator") << QByteArray("LKT0001|") << QByteArray();
        QTest::newRow("a control character") << QByteArray("LKT\t0001") << QByteArray();
        QTest::newRow("beyond ASCII") << QByteArray("LKT\xe9") << QByteArray();
    }

    void pointIdRule()
    {
        QFETCH(QByteArray, field42);
        QFETCH(QByteArray, id);
        const std::optional<QByteArray> got = registeredPointId(field42);
        // The null id in a row stands for "no value", so has_value is compared first, and the id
        // itself is read only when there is one.
        QCOMPARE(got.has_value(), !id.isNull());
        if (got)
            QCOMPARE(*got, id);
    }

    void registrationAnswers_data()
    {
        QTest::addColumn<HostReply>("reply");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("badId");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("pointId");

        const QByteArray failed = registration::RegistrationFailedText;
        const QByteArray done = "REGISTRASI BERHASIL";
        QTest::newRow("none") << HostReply{} << false << false << failed << QByteArray();
        // An answer that is just "XX" must end like no answer at all: not registered, the standard
        // failure text, and no bad id reported.
        QTest::newRow("closed without a word")
            << HostReply{"XX"} << false << false << failed << QByteArray();
        QTest::newRow("refused, no text")
            << HostReply{adminAnswer("05")} << false << false << failed << QByteArray();
        QTest::newRow("refused with a text")
            << HostReply{adminAnswer("05", {}, "NO HP SUDAH TERDAFTAR")} << false << false
            << QByteArray("NO HP SUDAH TERDAFTAR") << QByteArray();
        QTest::newRow("00, padded lower-case id")
            << HostReply{adminAnswer("00", " lkt00777 ", done)} << true << false << done
            << QByteArray("lkt00777");
        // Code 00 alone does not register. Without a usable id the result is badId, and the host's
        // success text gives way to the failure text, so the user is not told of a success that
        // has no point id.
        QTest::newRow("00 without field 42")
            << HostReply{adminAnswer("00", QByteArray(), done)} << false << true << failed
            << QByteArray();
        QTest::newRow("00 with an empty id")
            << HostReply{adminAnswer("00", "", done)} << false << true << failed << QByteArray();
        QTest::newRow("00 with a path")
            << HostReply{adminAnswer("00", "lkt/../1", done)} << false << true << failed
            << QByteArray();
    }

    void registrationAnswers()
    {
        QFETCH(HostReply, reply);
        QFETCH(bool, registered);
        QFETCH(bool, badId);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, pointId);
        FakeAdminLink link;
        link.replies = {reply};
        // The request's content plays no part in the expected results; it only has to go out once,
        // under code "618", for the reply to be read.
        const TRegistration got = readRegistration(adminExchangeStep(
            link, registrationData48({"ani", "081234567", "", ""}, "ATG7002"),
            AdminCode::Registration));
        QCOMPARE(got.registered, registered);
        QCOMPARE(got.badId, badId);
        QCOMPARE(got.text, text);
        QCOMPARE(got.pointId, pointId);
        QCOMPARE(link.sent.size(), 1);
        QCOMPARE(link.sent.first().second, QByteArray("618"));
        // Field 42 as it came: the wire gives its 15 characters.
        if (registered)
            QCOMPARE(got.field42, QByteArray(" lkt00777      "));
    }

    void resetAnswers_data()
    {
        QTest::addColumn<HostReply>("reply");
        // The kind travels as an int because TPasswordReset::Kind is not declared as a metatype
        // here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text");
        using K = TPasswordReset::Kind;
        // Silence has a kind of its own with an empty text, unlike a refusal without a text, which
        // gets ResetFailedText.
        QTest::newRow("none") << HostReply{} << int(K::Silent) << QByteArray();
        QTest::newRow("00") << HostReply{adminAnswer("00", {}, "PASSWORD BARU TERKIRIM")}
                            << int(K::Done) << QByteArray("PASSWORD BARU TERKIRIM");
        QTest::newRow("14 with its text")
            << HostReply{adminAnswer("14", {}, "DATA TIDAK DITEMUKAN")} << int(K::Refused)
            << QByteArray("DATA TIDAK DITEMUKAN");
        QTest::newRow("refused, no text") << HostReply{adminAnswer("05")} << int(K::Refused)
                                          << QByteArray(registration::ResetFailedText);
    }

    void resetAnswers()
    {
        QFETCH(HostReply, reply);
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        FakeAdminLink link;
        link.replies = {reply};
        // Reset goes out under the same "618" as registration; the two requests differ in the
        // start of field 48, "002" here against "001" there.
        const TPasswordReset got = readPasswordReset(
            adminExchangeStep(link, resetData48("081311112222", "kasir01"), "618"));
        QCOMPARE(int(got.kind), kind);
        QCOMPARE(got.text, text);
    }

    void enrolmentRetry_data()
    {
        QTest::addColumn<QList<HostReply>>("replies");
        QTest::addColumn<int>("requests");
        const HostReply refused{adminAnswer("05", {}, "GAGAL")};
        QTest::newRow("00") << QList<HostReply>{HostReply{adminAnswer("00")}} << 1;
        QTest::newRow("05") << QList<HostReply>{refused, refused} << 2;
        // With nothing queued the link gives an empty reply to both requests, so silence leads to
        // the retry just as a refusal does.
        QTest::newRow("none") << QList<HostReply>{} << 2;
        // The second answer is not read: a refusal after a refusal sends nothing more.
        QTest::newRow("05, then 00") << QList<HostReply>{refused, HostReply{adminAnswer("00")}}
                                     << 2;
    }

    void enrolmentRetry()
    {
        QFETCH(QList<HostReply>, replies);
        QFETCH(int, requests);
        FakeAdminLink link;
        link.replies = replies;
        // The returned count is checked against the link's own log, so a third request or a
        // miscounted one would both fail.
        QCOMPARE(enrolAfterRegistration(link, Identity), requests);
        QCOMPARE(link.sent.size(), requests);
        for (const auto &[data48, code] : link.sent) {
            // The retry must repeat the first request unchanged, with the same identity and the
            // same code "613".
            QCOMPARE(data48, "001" + Identity);
            QCOMPARE(code, QByteArray("613"));
        }
    }

    void enrolmentGivesTheTextAndWhetherAnAnswerCame()
    {
        FakeAdminLink link;
        link.replies = {HostReply{adminAnswer("05", {}, "TERMINAL SUDAH TERDAFTAR")}};
        // EnrolTerminal without an identity argument sends this global, so it has to be set before
        // the call. It keeps the value afterwards; the other enrolment test passes its identity
        // explicitly and does not depend on it.
        TerminalIdentityCode = Identity;
        const TStepResult refused = EnrolTerminal(link);
        // A refusal counts as an answer: noAnswer is false and the host's text can be read from
        // field 62.
        QVERIFY(!refused.noAnswer());
        QCOMPARE(refused.answer.field(62), QByteArray("TERMINAL SUDAH TERDAFTAR"));
        QCOMPARE(link.sent.first().first, "001" + Identity);
        // The only reply was used up by the first call, so this one meets silence. The identity
        // given as an argument goes out in place of the global, which still holds the other value.
        QVERIFY(EnrolTerminal(link, "FEDCBA9876543210FEDCBA9876543210").noAnswer());
        QCOMPARE(link.sent.last().first, QByteArray("001FEDCBA9876543210FEDCBA9876543210"));
    }
};

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
