// The transaction core on fake ports: the three-way outcome under both acceptance rules, the
// template a payment spends, the receipt forms, the inquiry's log lines, the follow-up sheets
// and the routing by product.

#include "transaction/paymentSend.h"
#include "transaction/transactionCore.h"

#include "host/serviceEntries.h"

#include "fakePorts.h"

#include <QTest>

using Fields = QMap<int, QByteArray>;
using Kind = PaymentOutcome::Kind;

// Plays the host with prepared replies and checks what the core sends, logs, prints and concludes.
// Most payment tests follow one path: a bill is kept in a PaymentTemplate, sendPayment() takes it
// through a TransactionCore, and the PaymentOutcome says what became of it and is the input for
// follow-up sheets. The bill must be kept before paying, because a payment that is sent spends it.
// The fake ports hold the replies and record the exchanges, prints and log lines, so a test can
// also prove that nothing was sent. The metatypes let these types be used as columns of the test
// tables.
Q_DECLARE_METATYPE(AcceptanceRule)
Q_DECLARE_METATYPE(PaymentOutcome::Kind)
Q_DECLARE_METATYPE(UnknownReason)
Q_DECLARE_METATYPE(HostReply)
Q_DECLARE_METATYPE(ReceiptForm)
Q_DECLARE_METATYPE(ReceiptFlagRule)

namespace
{

// Picks lines by their start and keeps their order, so a test can count the exchange failures
// apart from other log lines.
QByteArrayList linesStarting(const QByteArrayList &lines, const QByteArray &start)
{
    QByteArrayList out;
    for (const QByteArray &line : lines) {
        if (line.startsWith(start))
            out.append(line);
    }
    return out;
}

// The bill most tests keep and later look for, byte for byte, in what was sent. It begins at the
// MTI, without the two bytes that stand in front of a complete message.
const QByteArray Bill = "0210B23A40012E818000000000000400000001180000";

// Builds an approval or a refusal that fits the request by default, so a test names only what
// differs. Fields 4 and 48 are absent unless given, which leaves the core no amount or customer to
// compare.
QByteArray paymentAnswer(const QByteArray &code39, const Fields &more = {},
                         const QByteArray &mti = "0210", const QByteArray &field3 = "180000")
{
    Fields fields{{3, field3}, {11, "000123"}, {37, "REF000000001"}, {39, code39},
                  {62, "LUNAS|TERIMA KASIH"}, {63, "STRUK"}};
    // Inserting into a QMap replaces the value already there, so {62, "SHEET"} overrides the
    // default text instead of adding a second field 62.
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        fields.insert(it.key(), it.value());
    return fake::answer(mti, fields);
}

// The amount and customer are repeated in the expected log lines of approvalRepeatsRequest_data(),
// so they have to be changed together. No route is set.
TPaymentRequest payment()
{
    TPaymentRequest request;
    request.fields.amount = "52500";
    request.product = "100302";
    request.customer = "14012345678";
    return request;
}

// Shortens the calls by defaulting to the strict rule. The template is passed by reference because
// sending empties the caller's object.
PaymentOutcome pay(TransactionCore &Core, PaymentTemplate &Template,
                   const TPaymentRequest &Request, AcceptanceRule Rule = AcceptanceRule::Full)
{
    return sendPayment(Core, Template, Request, Rule);
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope and not inside the
// unnamed namespace above.
Q_DECLARE_METATYPE(OutcomeCheck)

class TestTransactionCore : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data();
    void outcome();
    void templates_data();
    void templates();
    void approvalRepeatsRequest_data();
    void approvalRepeatsRequest();
    void emptyOrSpentTemplateSendsNothing();
    void requestNotPackedIsNotSent();
    void cutInquiryAnswerIsNoBill();
    void receiptTextShown_data();
    void receiptTextShown();
    void unknownOutcomeNamesCustomer_data();
    void unknownOutcomeNamesCustomer();
    void receipt_data();
    void receipt();
    void inquiryLogAndTemplate_data();
    void inquiryLogAndTemplate();
    void sheetRequests_data();
    void sheetRequests();
    void noSheetsAfterRefusal();
    void missingSheetLeavesPaymentPaid();
    void routing_data();
    void routing();
    void productItems_data();
    void productItems();
    void inquiryBlock();
};

// The table has the same kinds of reply under both rules. Missing, cut and late answers are
// Unknown under either, and 51 is a refusal under either. The rules part only where a 00 comes
// with another MTI or field 3.
void TestTransactionCore::outcome_data()
{
    QTest::addColumn<AcceptanceRule>("rule");
    QTest::addColumn<HostReply>("reply");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<UnknownReason>("reason");

    const HostReply none;
    const HostReply closed{"XX"}; // the host closed with no word
    // Fourteen bytes are the two in front, the four of the MTI and eight more, so the answer ends
    // before it has said which fields it holds.
    const HostReply cutBitmap{paymentAnswer("00").left(14)};
    // Field 39 has already arrived as 00 when the message breaks off. It must still not count as
    // an approval, because the answer is not whole.
    const HostReply cut{paymentAnswer("00").chopped(3)}; // inside field 63
    // No bytes but a stated failure, unlike the default reply above, which has neither. The reason
    // must therefore be Timeout and not NoAnswer.
    const HostReply timeout{QByteArray(), ExchangeFailure::TimedOut};
    // This and the next reply are approvals that differ from the request in one thing each, the
    // MTI here and field 3 below, so each check is tested by itself.
    const HostReply wrongMti{paymentAnswer("00", {}, "0200")};
    const HostReply wrongCode{paymentAnswer("00", {}, "0210", "380000")};
    const HostReply refused{paymentAnswer("51")};
    const HostReply accepted{paymentAnswer("00")};

    const auto full = AcceptanceRule::Full;
    QTest::newRow("full: no answer") << full << none << Kind::Unknown << UnknownReason::NoAnswer;
    QTest::newRow("full: closed, no word")
        << full << closed << Kind::Unknown << UnknownReason::NoAnswer;
    QTest::newRow("full: cut") << full << cut << Kind::Unknown << UnknownReason::Cut;
    QTest::newRow("full: cut in the bitmap")
        << full << cutBitmap << Kind::Unknown << UnknownReason::Cut;
    QTest::newRow("full: timeout") << full << timeout << Kind::Unknown << UnknownReason::Timeout;
    // A 00 that does not belong to this request proves neither payment nor refusal, so the outcome
    // is Unknown and not Refused.
    QTest::newRow("full: 00 with MTI 0200")
        << full << wrongMti << Kind::Unknown << UnknownReason::Mismatch;
    QTest::newRow("full: 00 with another field 3")
        << full << wrongCode << Kind::Unknown << UnknownReason::Mismatch;
    QTest::newRow("full: 51") << full << refused << Kind::Refused << UnknownReason::None;
    QTest::newRow("full: 00") << full << accepted << Kind::Accepted << UnknownReason::None;

    const auto alone = AcceptanceRule::Field39Only;
    QTest::newRow("39 alone: no answer")
        << alone << none << Kind::Unknown << UnknownReason::NoAnswer;
    QTest::newRow("39 alone: cut") << alone << cut << Kind::Unknown << UnknownReason::Cut;
    QTest::newRow("39 alone: timeout")
        << alone << timeout << Kind::Unknown << UnknownReason::Timeout;
    // Here a 00 counts whatever the MTI or field 3 says. The answer still has to be whole, as the
    // cut case above shows.
    QTest::newRow("39 alone: 00 with MTI 0200")
        << alone << wrongMti << Kind::Accepted << UnknownReason::None;
    QTest::newRow("39 alone: 00 with another field 3")
        << alone << wrongCode << Kind::Accepted << UnknownReason::None;
    QTest::newRow("39 alone: 51") << alone << refused << Kind::Refused << UnknownReason::None;
    QTest::newRow("39 alone: 00") << alone << accepted << Kind::Accepted << UnknownReason::None;
}

void TestTransactionCore::outcome()
{
    QFETCH(AcceptanceRule, rule);
    QFETCH(HostReply, reply);
    fake::Ports ports;
    // One reply is enough, since a payment is sent once and is not repeated after a failure. The
    // count of payments below checks that.
    ports.replies = {reply};
    TransactionCore core(ports);
    PaymentTemplate templ;
    templ.keep(Bill);

    const PaymentOutcome outcome = pay(core, templ, payment(), rule);
    QTEST(outcome.kind(), "kind");
    QTEST(outcome.reason(), "reason");
    QCOMPARE(ports.payments.size(), 1);
    QCOMPARE(ports.payments[0].templ, Bill);
    QCOMPARE(ports.payments[0].fields.amount, QByteArray("52500"));
    // An answer that came and cannot count, or a close with no word, is logged as exchange
    // failures are, with what came; a failed exchange has logged itself.
    const bool unusable = outcome.unknown() && !reply.answer.isEmpty();
    // The default and the timeout reply carry no bytes, so the core adds no line for them. The
    // "XX" reply has bytes and does get one.
    const QByteArrayList conn = linesStarting(ports.log, "[Conn S/W] ");
    QCOMPARE(conn.size(), unusable ? 1 : 0);
    if (unusable) {
        // With Cut and Mismatch ruled out, the reason left for an unusable answer is NoAnswer,
        // which here is the "XX" reply.
        const char *expected = outcome.reason() == UnknownReason::Cut ? "Answer cut short"
                               : outcome.reason() == UnknownReason::Mismatch
                                   ? "Answer does not match the request 180000"
                                   : "Connection closed without an answer to 180000";
        QVERIFY2(conn.first().contains(expected), conn.first().constData());
    }
}

// An inquiry answer that breaks off must not become a bill, although its field 39 reads 00: a
// payment built on it would rest on incomplete data.
void TestTransactionCore::cutInquiryAnswerIsNoBill()
{
    fake::Ports ports;
    QByteArray inquiry = paymentAnswer("00", {}, "0210", "380000");
    // Five bytes is the length of "STRUK", the text of field 63, the last field. The answer
    // therefore stops at element 63 with everything before it complete, as the log line below
    // says.
    ports.replies = {HostReply{inquiry.chopped(5)}};
    TransactionCore core(ports);
    PaymentTemplate templ;
    TInquiryRequest request;
    const THostAnswer answer = core.inquire(request, templ, "380000");
    QVERIFY(!answer.whole());
    QVERIFY(!answer.acceptedFor("380000"));
    QVERIFY(templ.isEmpty());
    // Logged as exchange failures are, with the element where it broke off.
    QCOMPARE(linesStarting(ports.log, "[Conn S/W] "),
             QByteArrayList{"[Conn S/W] Answer cut short at element 63 (MTI 0210, 3 380000, 39 00)"});

    // A whole refusal is no exchange failure.
    ports.replies = {HostReply{paymentAnswer("14", {}, "0210", "380000")}};
    core.inquire(request, templ, "380000");
    // Still the one line from the cut answer. The shorter prefix would also catch a failure logged
    // in a slightly different form.
    QCOMPARE(linesStarting(ports.log, "[Conn").size(), 1);
}

void TestTransactionCore::templates_data()
{
    QTest::addColumn<HostReply>("reply");
    QTest::addColumn<bool>("handedBack");
    QTest::newRow("accepted spends") << HostReply{paymentAnswer("00")} << false;
    // An unanswered payment may have been booked by the host, so its template is spent just like
    // that of an accepted one.
    QTest::newRow("unknown spends") << HostReply{} << false;
    QTest::newRow("refused hands back") << HostReply{paymentAnswer("51")} << true;
}

// The template is gone after every payment that was sent; only a refusal hands it back, and
// only the screen puts it back.
void TestTransactionCore::templates()
{
    QFETCH(HostReply, reply);
    QFETCH(bool, handedBack);
    fake::Ports ports;
    ports.replies = {reply};
    TransactionCore core(ports);
    PaymentTemplate templ;
    templ.keep(Bill);

    const PaymentOutcome outcome = pay(core, templ, payment());
    // The template is empty even after a refusal. The core only returns the bytes in the outcome,
    // and it is for the caller to keep them again.
    QVERIFY(templ.isEmpty());
    QCOMPARE(outcome.refused(), handedBack);
    // The outcome carries the bytes in all three cases, so a caller must go by refused(), not by
    // whether there are bytes, before putting the bill back.
    QCOMPARE(outcome.templateBytes(), Bill);

    // A second payment on the same template sends nothing.
    QCOMPARE(pay(core, templ, payment()).kind(), Kind::NoBill);
    QCOMPARE(ports.payments.size(), 1);
}

// A field 48 of the postpaid layout naming one customer.
static QByteArray postpaidData48(const QByteArray &customer)
{
    // The customer begins at offset 7 and is padded to 20 characters, 7 + 20 + 144 = 171 in all.
    // leftJustified() does not shorten, so a number over 20 characters would push the rest along.
    return "1003010" + customer.leftJustified(20, ' ') + QByteArray(144, ' ');
}

void TestTransactionCore::approvalRepeatsRequest_data()
{
    QTest::addColumn<QByteArray>("template48"); // field 48 of the bill paid
    QTest::addColumn<QByteArray>("data48");     // the payment's own field 48, if any
    QTest::addColumn<bool>("amountKnown");
    QTest::addColumn<Fields>("answer");
    QTest::addColumn<QByteArray>("code39");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("logged"); // the tail of the "[Conn S/W]" line, if any

    // Two fields that differ only in the customer. The request made by payment() names the first
    // of them.
    const QByteArray own = postpaidData48("14012345678");
    const QByteArray other = postpaidData48("14099999999");
    // This layout carries two numbers, at offsets 7 and 27, each padded to 20 characters. The
    // customer of payment() is the second.
    const QByteArray tokenOwn = "1003020" + QByteArray("32010101010").leftJustified(20, ' ') +
                                QByteArray("14012345678").leftJustified(20, ' ') +
                                QByteArray(144, ' ');
    // The answer's "000000052500" and the request's "52500" are the same amount, so they are
    // compared as numbers and not as text.
    QTest::newRow("same amount and customer")
        << own << QByteArray() << true << Fields{{4, "000000052500"}, {48, own}}
        << QByteArray("00") << Kind::Accepted << QByteArray();
    QTest::newRow("another amount")
        << own << QByteArray() << true << Fields{{4, "000000052000"}, {48, own}}
        << QByteArray("00") << Kind::Unknown << QByteArray("4 000000052000, asked 52500)");
    QTest::newRow("another customer")
        << own << QByteArray() << true << Fields{{4, "000000052500"}, {48, other}}
        << QByteArray("00") << Kind::Unknown
        << QByteArray("48 names 14099999999, asked 14012345678)");
    // The bill names another customer, but the payment's own field 48 takes its place, so that is
    // what the answer is compared with.
    QTest::newRow("the payment's own field 48 names the customer")
        << other << own << true << Fields{{4, "000000052500"}, {48, own}} << QByteArray("00")
        << Kind::Accepted << QByteArray();
    // The bill names two numbers and the answer repeats just the second, which is enough for a
    // match.
    QTest::newRow("one of two numbers is enough")
        << tokenOwn << QByteArray() << true << Fields{{4, "000000052500"}, {48, own}}
        << QByteArray("00") << Kind::Accepted << QByteArray();
    // Customer from the request when the bill's field 48 names none.
    QTest::newRow("no field 48 sent: the request's customer")
        << QByteArray() << QByteArray() << true << Fields{{4, "52500"}, {48, other}}
        << QByteArray("00") << Kind::Unknown << QByteArray("48 names 14099999999, asked 14012345678)");
    // Only what the answer contains is compared. A host that leaves out fields 4 and 48 can still
    // approve.
    QTest::newRow("answer without fields 4 and 48")
        << own << QByteArray() << true << Fields{} << QByteArray("00") << Kind::Accepted
        << QByteArray();
    // With amountKnown false the host sets the amount, so 100000 against the 52500 sent is no
    // mismatch.
    QTest::newRow("advice: the amount is the host's")
        << own << QByteArray() << false << Fields{{4, "000000100000"}, {48, own}}
        << QByteArray("00") << Kind::Accepted << QByteArray();
    // Leaving the amount open does not leave the customer open: an approval naming someone else is
    // still Unknown.
    QTest::newRow("advice: still the customer's")
        << own << QByteArray() << false << Fields{{4, "000000100000"}, {48, other}}
        << QByteArray("00") << Kind::Unknown
        << QByteArray("48 names 14099999999, asked 14012345678)");
    // A refusal pays nothing, whatever it names.
    QTest::newRow("refusal for another amount")
        << own << QByteArray() << true << Fields{{4, "000000000000"}, {48, other}}
        << QByteArray("88") << Kind::Refused << QByteArray();
}

// An approval is this payment's only when it repeats the amount sent and one of the customers
// sent; otherwise the payment's fate is unknown, and the log says what differed.
void TestTransactionCore::approvalRepeatsRequest()
{
    QFETCH(QByteArray, template48);
    QFETCH(QByteArray, data48);
    QFETCH(bool, amountKnown);
    QFETCH(Fields, answer);
    QFETCH(QByteArray, code39);
    QFETCH(QByteArray, logged);

    TIsoZUV bill;
    bill.SetBit(3, "380000");
    bill.SetBit(4, "000000052500");
    // Field 48 is left out altogether when the case has none, so the core has to fall back on the
    // customer in the request.
    if (!template48.isEmpty())
        bill.SetBit(48, template48);
    // Pack() puts two bytes in front of the MTI. A template is kept without them, so they are cut
    // off here.
    const QByteArray billBytes = bill.Pack(0, "0210").mid(2);

    // Each case runs under both rules with fresh ports and a fresh template, as the first payment
    // would otherwise have spent the bill. The columns "kind" and "logged" describe the strict
    // rule only.
    for (const AcceptanceRule rule : {AcceptanceRule::Full, AcceptanceRule::Field39Only}) {
        fake::Ports ports;
        ports.replies = {HostReply{paymentAnswer(code39, answer)}};
        TransactionCore core(ports);
        PaymentTemplate templ;
        templ.keep(billBytes);
        TPaymentRequest request = payment();
        // An empty field 48 here means that the payment has none of its own and the bill's is
        // used.
        request.fields.data48 = data48;
        request.amountKnown = amountKnown;

        const PaymentOutcome outcome = pay(core, templ, request, rule);
        const QByteArrayList conn = linesStarting(ports.log, "[Conn S/W] ");
        if (rule == AcceptanceRule::Field39Only) {
            // The host of such a screen is not held to the request.
            QCOMPARE(outcome.kind(), code39 == "00" ? Kind::Accepted : Kind::Refused);
            QVERIFY(conn.isEmpty());
            continue;
        }
        QTEST(outcome.kind(), "kind");
        if (outcome.unknown())
            QCOMPARE(outcome.reason(), UnknownReason::Mismatch);
        QCOMPARE(conn.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            // The start is the same for all mismatches and stops right before the part that
            // differs. The end is then compared with the case's own text, so both the request and
            // the cause are checked.
            QVERIFY2(conn.first().startsWith(
                         "[Conn S/W] Answer does not match the request 180000 (MTI 0210, 3 "
                         "180000, 39 00, "),
                     conn.first().constData());
            QVERIFY2(conn.first().endsWith(logged), conn.first().constData());
        }
    }
}

// Three calls, one sending: a template never filled and one already spent both end in NoBill
// before the port is reached. Without this, a second call could pay the same bill twice.
void TestTransactionCore::emptyOrSpentTemplateSendsNothing()
{
    fake::Ports ports;
    ports.replies = {HostReply{paymentAnswer("00")}};
    TransactionCore core(ports);
    PaymentTemplate templ;

    const PaymentOutcome empty = pay(core, templ, payment());
    QCOMPARE(empty.kind(), Kind::NoBill);
    QVERIFY(!empty.sent());

    templ.keep(Bill);
    QVERIFY(pay(core, templ, payment()).accepted());
    const PaymentOutcome spent = pay(core, templ, payment());
    QCOMPARE(spent.kind(), Kind::NoBill);
    QCOMPARE(ports.payments.size(), 1);
    // The request asks for no log lines, and neither an accepted payment nor a NoBill adds one by
    // itself.
    QVERIFY(ports.log.isEmpty());
}

// A request the port could not pack never left: no outcome to guess at, no answer line, no
// exchange failure, and the bill stays payable.
void TestTransactionCore::requestNotPackedIsNotSent()
{
    fake::Ports ports;
    // The third value marks the request as not packed. There are no bytes and no exchange failure,
    // so without it the reply would look like a missing answer and the outcome would be Unknown.
    ports.replies = {HostReply{QByteArray(), ExchangeFailure::None, true},
                     HostReply{paymentAnswer("00")}};
    TransactionCore core(ports);
    PaymentTemplate templ;
    templ.keep(Bill);
    TPaymentRequest request = payment();
    request.logBefore = "payment id.14012345678";
    // Must not be called here, as there is no answer to describe. The log checked below holds the
    // line from before the sending and nothing else.
    request.logAfter = [](const THostAnswer &a) { return "Resp 39." + a.field(39); };

    const PaymentOutcome outcome = pay(core, templ, request);
    QCOMPARE(outcome.kind(), Kind::NotPacked);
    QVERIFY(!outcome.sent());
    QVERIFY(!outcome.unknown());
    QVERIFY(!outcome.answer().received());
    QCOMPARE(outcome.templateBytes(), Bill);
    // Unlike after a refusal, the bill is back in the template itself, so the caller can pay again
    // without restoring it.
    QCOMPARE(templ.bytes(), Bill);
    QCOMPARE(ports.log, QByteArrayList{"payment id.14012345678"});

    // Nothing went out, so a payment on the same bill is the first one.
    request.fields.amount = "50000";
    QVERIFY(pay(core, templ, request).accepted());
    QVERIFY(templ.isEmpty());
    // The fake port recorded the attempt that could not be packed as well, so the payment that
    // went out is at index 1.
    QCOMPARE(ports.payments.size(), 2);
    QCOMPARE(ports.payments[1].templ, Bill);
}

void TestTransactionCore::receiptTextShown_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    // The two-letter tag at the start of each line goes, and each bar becomes a line break. The
    // dot that ends the RG line goes too, so "12.500." is shown as "12.500".
    QTest::newRow("every layout tag")
        << QByteArray("CNSTRUK PEMBELIAN|LFNO HP   : 081234567890|RGTOTAL : 12.500.|LBLUNAS|"
                      "CBTERIMA KASIH")
        << QByteArray("STRUK PEMBELIAN\r\nNO HP   : 081234567890\r\nTOTAL : 12.500\r\nLUNAS\r\n"
                      "TERIMA KASIH");
    QTest::newRow("a host's text without tags")
        << QByteArray("DITOLAK|HOST") << QByteArray("DITOLAK\r\nHOST");
    // CN inside a line or after other letters is ordinary text. Removing it there would damage
    // what the host wrote.
    QTest::newRow("only a line's start is a tag")
        << QByteArray("NOMOR CN01|XXCNTOH") << QByteArray("NOMOR CN01\r\nXXCNTOH");
    // A line of one letter is too short to hold a tag and stays as it is. A bare tag leaves an
    // empty line, and the final bar still gives a line break.
    QTest::newRow("short lines") << QByteArray("C|CN|") << QByteArray("C\r\n\r\n");
}

// A receipt text shown in a box reads as the receipt prints it, not with its layout tags.
void TestTransactionCore::receiptTextShown()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    // The leading colons are needed: inside the class the name alone would find the test slot,
    // which hides the function under test.
    QCOMPARE(::receiptTextShown(text), shown);
}

void TestTransactionCore::unknownOutcomeNamesCustomer_data()
{
    // Each row gives the label of the customer's number and the complete last line expected for
    // that check.
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<OutcomeCheck>("check");
    QTest::addColumn<QByteArray>("where");
    QTest::newRow("reprint menu") << QByteArray("ID PELANGGAN") << OutcomeCheck::ReprintMenu
                                  << QByteArray("CEK STATUSNYA DI MENU CETAK ULANG ATAU TANYAKAN KE "
                                                "PETUGAS JARINGAN !");
    QTest::newRow("status page") << QByteArray("ID PELANGGAN") << OutcomeCheck::StatusPage
                                 << QByteArray("CEK STATUSNYA DI HALAMAN CEK TRANSAKSI ATAU "
                                               "TANYAKAN KE PETUGAS JARINGAN !");
    QTest::newRow("screen's reprint button")
        << QByteArray("NIK") << OutcomeCheck::ReprintButton
        << QByteArray("CEK STATUSNYA DENGAN TOMBOL CETAK ULANG ATAU TANYAKAN KE PETUGAS JARINGAN !");
    // With no check on offer at the counter, the text sends the cashier to the network staff only
    // and names no menu, page or button.
    QTest::newRow("network only") << QByteArray("KODE BOOKING") << OutcomeCheck::NetworkOnly
                                  << QByteArray("TANYAKAN STATUSNYA KE PETUGAS JARINGAN !");
}

// One text per screen: the money is kept, the bill not paid again, and only a check the screen
// has is named; nothing reads as leave to pay again or to inquire where there is no inquiry.
void TestTransactionCore::unknownOutcomeNamesCustomer()
{
    QFETCH(QByteArray, label);
    QFETCH(OutcomeCheck, check);
    QFETCH(QByteArray, where);
    const QByteArray text = unknownOutcomeText("14012345678", label, check);
    QCOMPARE(text, "STATUS TRANSAKSI BELUM DIKETAHUI, " + label + ": 14012345678\r\n"
                   "SIMPAN UANG PELANGGAN, JANGAN DIKEMBALIKAN DAN JANGAN DIBAYAR ULANG.\r\n" +
                       where);
    // The whole text was already compared above. This keeps the rule when someone rewrites both
    // texts: wording that could lead to a second payment still fails the test.
    for (const char *misleading : {"INQUIRY", "MEMBAYAR LAGI", "ULANGI", "COBA LAGI"})
        QVERIFY2(!text.contains(misleading), misleading);
    // Checks the default arguments, which stand for this label and the reprint menu. It runs for
    // both rows with this label, whichever check the row itself names.
    if (label == "ID PELANGGAN")
        QCOMPARE(unknownOutcomeText("14012345678"),
                 unknownOutcomeText("14012345678", label, OutcomeCheck::ReprintMenu));
}

void TestTransactionCore::receipt_data()
{
    QTest::addColumn<ReceiptForm>("form");
    QTest::addColumn<ReceiptFlagRule>("flagRule");
    QTest::addColumn<QByteArray>("field102");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("flag");

    const auto stub = ReceiptForm::WithStub;
    const auto emptyOrOne = ReceiptFlagRule::EmptyOrOne;
    // Under EmptyOrOne a missing field 102 counts like "1". Of the values tried, only "0" turns
    // the flag off.
    QTest::newRow("62 [*-*] 63, 102 empty")
        << stub << emptyOrOne << QByteArray() << QByteArray("MAIN[*-*]STUB") << true;
    QTest::newRow("62 [*-*] 63, 102 is 1")
        << stub << emptyOrOne << QByteArray("1") << QByteArray("MAIN[*-*]STUB") << true;
    QTest::newRow("62 [*-*] 63, 102 is 0")
        << stub << emptyOrOne << QByteArray("0") << QByteArray("MAIN[*-*]STUB") << false;
    // Under One a missing field 102 turns the flag off, the opposite of the rule above, so the two
    // cannot be swapped for a host that leaves the field out.
    QTest::newRow("62 alone, 102 must be 1: empty")
        << ReceiptForm::MainOnly << ReceiptFlagRule::One << QByteArray() << QByteArray("MAIN")
        << false;
    QTest::newRow("62 alone, 102 must be 1: 1")
        << ReceiptForm::MainOnly << ReceiptFlagRule::One << QByteArray("1") << QByteArray("MAIN")
        << true;
    // Under Fixed the answer's field 102 is not asked: it is "0" here and the flag is still true.
    QTest::newRow("62 + 121, fixed")
        << ReceiptForm::With121 << ReceiptFlagRule::Fixed << QByteArray("0")
        << QByteArray("MAINEXTRA") << true;
    // The same two fields as in the first form, joined directly. Only the form decides whether the
    // marker stands between them.
    QTest::newRow("62 + 63 without marker")
        << ReceiptForm::StubNoMarker << emptyOrOne << QByteArray() << QByteArray("MAINSTUB")
        << true;
}

void TestTransactionCore::receipt()
{
    QFETCH(ReceiptForm, form);
    QFETCH(ReceiptFlagRule, flagRule);
    QFETCH(QByteArray, field102);
    Fields fields{{3, "180000"}, {11, "000777"}, {37, "RRN000000009"}, {39, "00"},
                  {62, "MAIN"},  {63, "STUB"},   {121, "EXTRA"}};
    // An empty value means that the answer has no field 102 at all, not that it has an empty one.
    if (!field102.isEmpty())
        fields.insert(102, field102);
    fake::Ports ports;
    TransactionCore core(ports);
    const ReceiptStyle style{form, flagRule, true};
    // The printer fails on purpose. printReceipt() has to report that as false, while the fake
    // still records the attempt, so its text and flag can be checked.
    ports.printerWorks = false;

    QVERIFY(!core.printReceipt(THostAnswer(fake::answer("0210", fields)), style));
    QCOMPARE(ports.prints.size(), 1);
    QTEST(ports.prints[0].text, "text");
    QTEST(ports.prints[0].flag, "flag");
    QCOMPARE(ports.prints[0].copyName, QByteArray("ASLI"));
    QCOMPARE(ports.prints[0].stan, QByteArray("000777"));
    QCOMPARE(ports.prints[0].rrn, QByteArray("RRN000000009"));
    // No answer: no text in any form.
    QVERIFY(receiptText(THostAnswer(), form).isEmpty());
}

void TestTransactionCore::inquiryLogAndTemplate_data()
{
    QTest::addColumn<QByteArray>("field39");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("withAfter");
    QTest::addColumn<QByteArrayList>("log");
    QTest::addColumn<bool>("kept");
    QTest::newRow("accepted, two lines")
        << QByteArray("00") << QByteArray("Inquiry id.5392211000123 pc.100311") << true
        << QByteArrayList{"Inquiry id.5392211000123 pc.100311", "Resp 0.0210 39.00"} << true;
    // A refusal is logged with the same two lines as an acceptance. Only the template tells them
    // apart afterwards.
    QTest::newRow("refused, two lines")
        << QByteArray("14") << QByteArray("Inquiry id.5392211000123 pc.100311") << true
        << QByteArrayList{"Inquiry id.5392211000123 pc.100311", "Resp 0.0210 39.14"} << false;
    QTest::newRow("accepted, no lines")
        << QByteArray("00") << QByteArray() << false << QByteArrayList{} << true;
}

void TestTransactionCore::inquiryLogAndTemplate()
{
    QFETCH(QByteArray, field39);
    QFETCH(QByteArray, before);
    QFETCH(bool, withAfter);
    fake::Ports ports;
    const QByteArray answer = fake::answer("0210", {{3, "380000"}, {39, field39}, {48, "X"}});
    ports.replies = {HostReply{answer}};
    TransactionCore core(ports);
    PaymentTemplate templ;
    // An older bill is already there, so a refused inquiry must clear it and not merely keep
    // nothing new. Otherwise the next payment would go out on the previous customer's bill.
    templ.keep("an older bill");

    TInquiryRequest request;
    request.product = "100311";
    request.payload = "5392211000123       00";
    request.logBefore = before;
    // When this is not set, the core gets an empty function and has to leave the line out instead
    // of calling it.
    if (withAfter)
        request.logAfter = [](const THostAnswer &a) {
            return "Resp 0." + a.mti() + " 39." + a.field(39);
        };
    core.inquire(request, templ);

    QTEST(ports.log, "log");
    QCOMPARE(ports.inquiries.size(), 1);
    QCOMPARE(ports.inquiries[0].product, QByteArray("100311"));
    QFETCH(bool, kept);
    // An accepted answer is kept whole except for the two bytes in front of the MTI, the form a
    // payment expects of its template.
    QCOMPARE(templ.bytes(), kept ? answer.mid(2) : QByteArray());
}

void TestTransactionCore::sheetRequests_data()
{
    QTest::addColumn<QByteArray>("field120");
    QTest::addColumn<int>("requests");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("1") << QByteArray("1") << 0;
    // Field 120 gives the number of all sheets. The first belongs to the payment itself, so 3
    // means two more requests.
    QTest::newRow("3") << QByteArray("3") << 2;
    // Text that is no number, a negative count and one too large for a 32-bit int all lead to no
    // requests, so a bad field cannot start a long run of them.
    QTest::newRow("x") << QByteArray("x") << 0;
    QTest::newRow("-2") << QByteArray("-2") << 0;
    QTest::newRow("99999999999") << QByteArray("99999999999") << 0;
}

void TestTransactionCore::sheetRequests()
{
    QFETCH(QByteArray, field120);
    QFETCH(int, requests);
    fake::Ports ports;
    Fields more{{48, "PAID-48"}};
    if (!field120.isEmpty())
        more.insert(120, field120);
    ports.replies = {HostReply{paymentAnswer("00", more)}};
    // Five sheet answers are more than the two that any case needs. A surplus request would be
    // answered and show up in the counts below.
    for (int i = 0; i < 5; ++i)
        ports.replies.append(HostReply{paymentAnswer("00", {{62, "SHEET"}})});
    TransactionCore core(ports);
    PaymentTemplate templ;
    templ.keep(Bill);

    const PaymentOutcome paid = pay(core, templ, payment());
    QVERIFY(paid.accepted());
    SheetPlan plan;
    plan.logBefore = [](int sheet) { return "Payment " + QByteArray::number(sheet); };
    const SheetRun run = core.followUpSheets(paid, plan);

    // The payment itself is the first exchange recorded, so it is taken off. run.count includes
    // its sheet, which is why it is one more than the requests.
    QCOMPARE(ports.payments.size() - 1, requests);
    QCOMPARE(run.count, requests + 1);
    QVERIFY(run.missing.isEmpty());
    for (int sheet = 1; sheet <= requests; ++sheet) {
        // Index 0 is the payment, so the index of each sheet request equals its sheet number.
        const fake::Exchange &e = ports.payments[sheet];
        // The payment has spent the template, so the bill's bytes come from the outcome handed to
        // followUpSheets().
        QCOMPARE(e.templ, Bill);
        QCOMPARE(e.fields.processingCode, QByteArray("170000"));
        // A sheet request moves no money: its amount is 0 and its processing code differs from the
        // payment's 180000.
        QCOMPARE(e.fields.amount, QByteArray("0"));
        // Field 48 is the one from the payment's answer, not from the bill, while field 120 below
        // carries the number of the sheet wanted.
        QCOMPARE(e.fields.data48, QByteArray("PAID-48"));
        QCOMPARE(e.fields.data120, QByteArray::number(sheet));
        QCOMPARE(ports.log.value(sheet - 1), "Payment " + QByteArray::number(sheet));
    }
    // Only the follow-up sheets are printed here. Printing the receipt of the payment itself is a
    // separate call.
    QCOMPARE(ports.prints.size(), requests);
}

// The refusal claims three sheets in field 120, so only the outcome's kind can stop the requests.
// The one exchange recorded is the payment.
void TestTransactionCore::noSheetsAfterRefusal()
{
    fake::Ports ports;
    ports.replies = {HostReply{paymentAnswer("51", {{120, "3"}})}};
    TransactionCore core(ports);
    PaymentTemplate templ;
    templ.keep(Bill);
    const PaymentOutcome refused = pay(core, templ, payment());
    QVERIFY(refused.refused());
    core.followUpSheets(refused, {});
    QCOMPARE(ports.payments.size(), 1);
}

// Sheet 1 of 3 gets no answer: the payment stays paid, sheet 2 is still asked and printed.
void TestTransactionCore::missingSheetLeavesPaymentPaid()
{
    fake::Ports ports;
    // Replies are used in order: the payment with three sheets, nothing for sheet 1, then sheet 2.
    // Asking for a sheet a second time would shift the last reply and fail the test.
    ports.replies = {HostReply{paymentAnswer("00", {{120, "3"}})}, HostReply{},
                     HostReply{paymentAnswer("00", {{62, "SHEET 2"}, {63, ""}})}};
    TransactionCore core(ports);
    PaymentTemplate templ;
    templ.keep(Bill);
    const PaymentOutcome paid = pay(core, templ, payment());

    QList<int> reported;
    SheetPlan plan;
    plan.refreshBalanceEachSheet = true;
    // Called for the missing sheet too, with printed false. A QCOMPARE that fails in here leaves
    // only the lambda, so the run goes on although the test is marked as failed.
    plan.onSheet = [&](int sheet, const PaymentOutcome &outcome, bool printed) {
        reported.append(sheet);
        QCOMPARE(outcome.accepted(), sheet == 2);
        QCOMPARE(printed, sheet == 2);
    };
    const SheetRun run = core.followUpSheets(paid, plan);

    QVERIFY(paid.accepted());
    QCOMPARE(run.count, 3);
    QCOMPARE(run.missing, QList<int>{1});
    // Three sheets less the missing one. The sheet that came with the payment counts as received,
    // so the result is 2 although only one follow-up arrived.
    QCOMPARE(run.received(), 2);
    QCOMPARE(reported, (QList<int>{1, 2}));
    QCOMPARE(ports.payments.size(), 3);
    QCOMPARE(ports.prints.size(), 1);
    // Field 63 is empty here, yet the marker is still printed after the main text.
    QCOMPARE(ports.prints[0].text, QByteArray("SHEET 2[*-*]"));
    // The balance is refreshed once for each sheet asked for, including the one without an answer.
    QCOMPARE(ports.balanceRefreshes, 2);
}

void TestTransactionCore::routing_data()
{
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<int>("connected");
    QTest::addColumn<int>("entry"); // 0: nothing sent
    // The entry follows from the product and not from the connection: 100311 goes to entry 3
    // although 2 is connected.
    QTest::newRow("non-bill, prepaid connected") << QByteArray("100311") << 2 << 3;
    QTest::newRow("postpaid, water connected") << QByteArray("100301") << 6 << 1;
    // This row and the next stand on either side of a boundary, 400420 to entry 6 and 400419 to
    // entry 5. Each is connected to the other's entry, so using the connection by mistake would
    // fail both.
    QTest::newRow("400420 goes to entry 6") << QByteArray("400420") << 5 << 6;
    QTest::newRow("400419 goes to entry 5") << QByteArray("400419") << 6 << 5;
    QTest::newRow("unknown code sends nothing") << QByteArray("999999") << 2 << 0;
}

void TestTransactionCore::routing()
{
    QFETCH(QByteArray, product);
    QFETCH(int, connected);
    QFETCH(int, entry);
    fake::Ports ports;
    ports.connected = connected;
    ports.replies = {HostReply{fake::answer("0210", {{3, "380000"}, {39, "00"}})},
                     HostReply{paymentAnswer("00")}};
    TransactionCore core(ports);
    PaymentTemplate templ;

    TInquiryRequest inquiry;
    inquiry.product = product;
    inquiry.route = Route::forProduct(product);
    core.inquire(inquiry, templ);
    TPaymentRequest request = payment();
    request.product = product;
    request.route = Route::forProduct(product);
    // The inquiry above may have changed the template, so the known bill is kept again for the
    // payment.
    templ.keep(Bill);
    const PaymentOutcome outcome = pay(core, templ, request);

    if (entry == 0) {
        QVERIFY(ports.inquiries.isEmpty());
        QVERIFY(ports.payments.isEmpty());
        // Without an entry for the product the payment stops before sending. That has a kind of
        // its own, so it is not taken for a missing bill or an unknown outcome.
        QCOMPARE(outcome.kind(), Kind::NoRoute);
        QCOMPARE(templ.bytes(), Bill); // nothing sent, nothing spent
        return;
    }
    QCOMPARE(ports.inquiries.size(), 1);
    QCOMPARE(ports.inquiries[0].entry, entry);
    QCOMPARE(ports.payments.size(), 1);
    QCOMPARE(ports.payments[0].entry, entry);
}

void TestTransactionCore::productItems_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("entry");
    // An item is a name, padding blanks and a six-digit code at the end. The padding is not part
    // of the name, while single blanks inside it stay.
    QTest::newRow("water below 400420")
        << QByteArray("PDAM KOTA BOGOR            400101") << true
        << QByteArray("PDAM KOTA BOGOR") << QByteArray("400101") << 5;
    QTest::newRow("400420") << QByteArray("PDAM TIRTA                 400420") << true
                            << QByteArray("PDAM TIRTA") << QByteArray("400420") << 6;
    QTest::newRow("telecom") << QByteArray("TELEPON RUMAH 520011") << true
                             << QByteArray("TELEPON RUMAH") << QByteArray("520011") << 4;
    // The item is well formed, but no entry serves its code, so reading it gives nothing instead
    // of a product that could not be sent.
    QTest::newRow("code no entry serves")
        << QByteArray("PRODUK LAIN     999999") << false << QByteArray() << QByteArray() << 0;
    QTest::newRow("no blank before the code")
        << QByteArray("PDAM400101") << false << QByteArray() << QByteArray() << 0;
    // Five digits and a blank fill the last six places, so there is no complete code to read.
    QTest::newRow("code too short") << QByteArray("PDAM  40010 ") << false << QByteArray()
                                    << QByteArray() << 0;
    QTest::newRow("empty") << QByteArray() << false << QByteArray() << QByteArray() << 0;
}

void TestTransactionCore::productItems()
{
    QFETCH(QByteArray, item);
    QFETCH(bool, read);
    const std::optional<ProductItem> parsed = readProductItem(item);
    QCOMPARE(parsed.has_value(), read);
    // Rows that cannot be read end here. The empty name, empty code and entry 0 in their table
    // rows are fillers and are not compared.
    if (!parsed)
        return;
    QTEST(parsed->name, "name");
    QTEST(parsed->code, "code");
    QTEST(parsed->entry, "entry");
}

void TestTransactionCore::inquiryBlock()
{
    int counter = 3;
    bool allowed = true;
    // The counter is raised in place. With a limit of 5, going from 3 to 4 is still allowed, and
    // the call that reaches 5 is already refused.
    QVERIFY(countInquiry(counter, 5, allowed));
    QCOMPARE(counter, 4);
    QVERIFY(!countInquiry(counter, 5, allowed));
    QCOMPARE(counter, 5);
    // At the limit the call is refused again and the counter stays at 5 instead of counting on.
    QVERIFY(!countInquiry(counter, 5, allowed));
    QCOMPARE(counter, 5);
    QCOMPARE(inquiryBlockText(5),
             QByteArray(" LOKET DIBLOKIR DIKARENAKAN INQUIRY 5X BERTURUT-TURUT TANPA ADA "
                        "PEMBAYARAN,\r\n SILAHKAN TUTUP DAN BUKA KEMBALI APLIKASI UNTUK "
                        "MEMBUKA BLOKIRNYA "));
}

// Runs without a GUI application. The .moc included after it holds the generated code for the test
// class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTransactionCore)
#include "tst_transactionCore.moc"
