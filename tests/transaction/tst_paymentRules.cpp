// One set of payment rules, two ways to pay on it: a single payment and a run of one unit send
// the same bytes to the same entry, print the same receipt and sheets, log the same lines and
// show the same boxes; after them a single payment and a run differ only where a run ends.

#include "transaction/paymentSend.h"
#include "transaction/paymentRunPayer.h"

#include "fakePorts.h"

#include <QTemporaryDir>
#include <QTest>

// Lets the test tables carry these types as columns.
Q_DECLARE_METATYPE(QList<HostReply>)
Q_DECLARE_METATYPE(ReceiptForm)

namespace
{

// The expected rows below spell the customer and the amount out as text (512345678901, 52500), so
// a change here must be made there too.
constexpr char Product[] = "100301";
constexpr char Customer[] = "512345678901";
constexpr qint64 Amount = 52500;
const QByteArray Template = "TEMPLATE-BODY";

// A positive or refused answer of the host, depending on code39. Field 120 is put in only when
// given: it is the number of receipt sheets, the one in this answer included, so "3" makes the
// payer ask for two more. The other fields are the same in each answer, which is why STAN 000123
// and REF000000001 come back in each expected print.
QByteArray answer(const QByteArray &code39, const QByteArray &field62,
                  const QByteArray &field120 = {})
{
    QMap<int, QByteArray> fields{{3, "180000"}, {11, "000123"}, {37, "REF000000001"},
                                 {39, code39},  {48, "DATA48"}, {62, field62},
                                 {63, "STUB"}};
    if (!field120.isEmpty())
        fields.insert(120, field120);
    return fake::answer("0210", fields);
}

// The screen's request for the unit, with its log lines, as a list screen gives it.
TPaymentRequest unitRequest(const PaymentUnit &Unit)
{
    // Product, customer and route stay unset here: a run fills them in for its unit, while
    // paySingle sets them itself.
    TPaymentRequest request;
    const QByteArray id = Unit.key.customerId;
    request.fields.amount = QByteArray::number(Unit.amount);
    request.logBefore = "payment id." + id + " 4." + request.fields.amount;
    // Captures id by value, since the line is built when the answer is in, long after this
    // function has returned.
    request.logAfter = [id](const THostAnswer &A) { return "payment Resp id." + id + " 39." + A.field(39); };
    return request;
}

// What the repack rule does to the template before it is sent: not set at all, adds a suffix that
// shows up in the sent bytes, or returns nothing, which stands for a template that cannot be
// packed. The tables carry it as an int.
enum class Variant { Plain, Repacked, RepackFails };

// What the two ways leave behind.
struct Trace {
    QList<fake::Exchange> payments;
    QList<fake::Print> prints;
    QByteArrayList log;
    QByteArrayList shown;
    int refreshes = 0;
};

// Rules whose boxes are written to Shown instead of the screen, in the order they come up. The
// hooks keep a reference to Shown, so the list must live as long as whatever uses the rules.
PaymentRules rulesFor(ReceiptForm Form, Variant How, QByteArrayList &Shown)
{
    PaymentRules rules;
    rules.receipt.form = Form;
    rules.sheets = true;
    rules.show = [&Shown](const QByteArray &Text) { Shown << "box: " + Text; };
    rules.showEnd = [&Shown] { Shown << "TRANSAKSI SELESAI"; };
    // Records the text and also hands it back, as the rule has to return it. Without an answer the
    // code is empty, so the line ends in a blank: "not paid: 512345678901 ".
    rules.notPaid = [&Shown](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        const QByteArray text = "not paid: " + Request.customer + " " + Outcome.code();
        Shown << text;
        return text;
    };
    if (How == Variant::Repacked)
        rules.repack = [](const QByteArray &T) { return T + "-REPACKED"; };
    if (How == Variant::RepackFails)
        rules.repack = [](const QByteArray &) { return QByteArray(); };
    return rules;
}

// The same product, customer, amount and template as the row payRun puts in its list. If the two
// drift apart, the comparison of the single payment with the run fails for that reason alone.
PaymentUnit theUnit()
{
    PaymentUnit unit;
    unit.number = 1;
    unit.key = {Product, Customer};
    unit.amount = Amount;
    unit.paymentTemplate = Template;
    return unit;
}

// Copies everything out, because the ports end with the function that paid.
Trace traceOf(const fake::Ports &Ports, const QByteArrayList &Shown)
{
    return {Ports.payments, Ports.prints, Ports.log, Shown, Ports.balanceRefreshes};
}

// Pays as a single-bill screen does: keep the template, send by the rules, then finish with the
// outcome. Left receives what is still kept of the template afterwards, which tells whether the
// bill could be paid again.
Trace paySingle(const QList<HostReply> &Replies, ReceiptForm Form, Variant How,
                QByteArray *Left)
{
    fake::Ports ports;
    ports.replies = Replies;
    TransactionCore core(ports);
    QByteArrayList shown;
    PaymentByRules payment(core, rulesFor(Form, How, shown));
    // What a single-bill screen gives: the whole request, as a run fills it in for its unit.
    TPaymentRequest request = unitRequest(theUnit());
    request.product = Product;
    request.customer = Customer;
    request.route = Route::forProduct(Product);
    PaymentTemplate templ;
    templ.keep(Template);
    payment.finish(sendByRules(payment, templ, request), request);
    *Left = templ.bytes();
    return traceOf(ports, shown);
}

// Pays the same bill as a run over a list of one row. The scripted replies and the rules are built
// just as in paySingle, so a difference between the two traces comes from the way of paying. The
// journal is written under Root.
Trace payRun(const QList<HostReply> &Replies, ReceiptForm Form, Variant How,
             const QString &Root)
{
    fake::Ports ports;
    ports.replies = Replies;
    TransactionCore core(ports);
    QByteArrayList shown;
    PaymentList list;
    PaymentRow row;
    row.product = Product;
    row.customerId = Customer;
    row.amount = Amount;
    row.answer = Template;
    list.addRow(row);
    CoreUnitPayer payer(core, rulesFor(Form, How, shown), unitRequest);
    // A fixed clock, so the journal's day does not depend on when the test runs.
    PaymentJournal journal(Root, [] { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); });
    const PaymentRunReport report = PaymentRun(list, journal, payer).run({"k", "p", "t", 0});
    // The counterpart of payment.finish in paySingle; the trace is taken after it so that it
    // reaches to the last box.
    payer.finish(report);
    return traceOf(ports, shown);
}

// Flattens each exchange to one line that the tables can spell out, for example "1 TEMPLATE-BODY
// 52500 180000 48: 120: 46:". The labels stay when a field is empty, so a field that was filled by
// mistake shows as a difference.
QByteArrayList sentBytes(const QList<fake::Exchange> &Payments)
{
    QByteArrayList sent;
    for (const fake::Exchange &e : Payments) {
        sent << QByteArray::number(e.entry) + " " + e.templ + " " + e.fields.amount + " " +
                    e.fields.processingCode + " 48:" + e.fields.data48 + " 120:" +
                    e.fields.data120 + " 46:" + e.fields.data46;
    }
    return sent;
}

// One line per print: text, copy name, STAN, RRN and the flag as 1 or 0, for example "LEMBAR|2
// ASLI 000123 REF000000001 1".
QByteArrayList printed(const QList<fake::Print> &Prints)
{
    QByteArrayList out;
    for (const fake::Print &p : Prints)
        out << p.text + " " + p.copyName + " " + p.stan + " " + p.rrn + (p.flag ? " 1" : " 0");
    return out;
}

} // namespace

// The first test pays the same bill both ways and compares, the second checks the wording of the
// missing-sheet box by itself, and the third runs three units to see when the balance is
// refreshed.
class TestPaymentRules : public QObject
{
    Q_OBJECT
private slots:
    void singleAndRunAlike_data();
    void singleAndRunAlike();
    void missingSheetText_data();
    void missingSheetText();
    void balanceUnitByUnit_data();
    void balanceUnitByUnit();
};

// Each row scripts the host's replies in the order they are used up and states what the single
// payment must leave. The run has no columns of its own, as it is compared with the single
// payment.
void TestPaymentRules::singleAndRunAlike_data()
{
    QTest::addColumn<QList<HostReply>>("replies");
    QTest::addColumn<ReceiptForm>("form");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QByteArrayList>("sent");    // entry, template, amount, code, 48, 120, 46
    QTest::addColumn<QByteArrayList>("prints");
    QTest::addColumn<QByteArrayList>("log");
    QTest::addColumn<QByteArrayList>("shown");
    QTest::addColumn<bool>("paid");

    // The payment itself: entry 1, the full amount, code 180000 and fields 48, 120 and 46 empty. A
    // sheet request differs in amount 0, code 170000, the answer's field 48 and the sheet's number
    // in 120.
    const QByteArray pay = "1 " + Template + " 52500 180000 48: 120: 46:";
    const QByteArrayList payLog{"payment id.512345678901 4.52500", "payment Resp id.512345678901 39.00"};
    const QByteArray sheetHead = "Payment L pc.100301 id.512345678901";

    // WithStub joins field 63 to the receipt text behind the [*-*] mark. Field 120 is absent, so
    // no further sheet is asked for.
    QTest::newRow("paid, one receipt with its stub")
        << QList<HostReply>{{answer("00", "STRUK|A")}} << ReceiptForm::WithStub
        << int(Variant::Plain) << QByteArrayList{pay}
        << QByteArrayList{"STRUK|A[*-*]STUB ASLI 000123 REF000000001 1"} << payLog
        << QByteArrayList{"TRANSAKSI SELESAI"} << true;

    // Field 120 says 3 sheets. The first comes with the payment's answer, and requests 1 and 2
    // fetch the others. Request 1 is printed; request 2 is answered with code 05, so nothing is
    // printed for it and the box names sheet 3/3, with the host's text below, its "|" turned into
    // a line break. The payment still counts as paid.
    QTest::newRow("paid, three sheets: one printed, one refused, one without answer")
        << QList<HostReply>{{answer("00", "STRUK|A", "3")}, {answer("00", "LEMBAR|2")},
                            {answer("05", "GAGAL|LEMBAR")}}
        << ReceiptForm::MainOnly << int(Variant::Plain)
        << QByteArrayList{pay, "1 " + Template + " 0 170000 48:DATA48 120:1 46:",
                          "1 " + Template + " 0 170000 48:DATA48 120:2 46:"}
        << QByteArrayList{"STRUK|A ASLI 000123 REF000000001 1",
                          "LEMBAR|2 ASLI 000123 REF000000001 1"}
        << QByteArrayList{payLog[0], payLog[1], sheetHead + " 3.170000 L.1", sheetHead + " 39.00",
                          sheetHead + " 3.170000 L.2", sheetHead + " 39.05"}
        << QByteArrayList{"box: PEMBAYARAN IDPEL 512345678901 BERHASIL, LEMBAR STRUK 3/3 TIDAK "
                          "DITERIMA.\r\nJANGAN DIBAYAR ULANG, CETAK ULANG LEWAT MENU CETAK "
                          "ULANG.\r\n\r\nGAGAL\r\nLEMBAR",
                          "TRANSAKSI SELESAI"}
        << true;

    // An empty reply stands for no answer: the sheet's log line ends in a bare "39." and the box
    // closes after the fixed sentences, as there is no host text to add.
    QTest::newRow("paid, a sheet without answer")
        << QList<HostReply>{{answer("00", "STRUK", "2")}, {}} << ReceiptForm::WithStub
        << int(Variant::Plain)
        << QByteArrayList{pay, "1 " + Template + " 0 170000 48:DATA48 120:1 46:"}
        << QByteArrayList{"STRUK[*-*]STUB ASLI 000123 REF000000001 1"}
        << QByteArrayList{payLog[0], payLog[1], sheetHead + " 3.170000 L.1", sheetHead + " 39."}
        << QByteArrayList{"box: PEMBAYARAN IDPEL 512345678901 BERHASIL, LEMBAR STRUK 2/2 TIDAK "
                          "DITERIMA.\r\nJANGAN DIBAYAR ULANG, CETAK ULANG LEWAT MENU CETAK "
                          "ULANG.",
                          "TRANSAKSI SELESAI"}
        << true;

    // A refusal prints nothing and shows the not-paid text alone, without the closing TRANSAKSI
    // SELESAI.
    QTest::newRow("refused")
        << QList<HostReply>{{answer("51", "SALDO KURANG")}} << ReceiptForm::WithStub
        << int(Variant::Plain) << QByteArrayList{pay} << QByteArrayList{}
        << QByteArrayList{payLog[0], "payment Resp id.512345678901 39.51"}
        << QByteArrayList{"not paid: 512345678901 51"} << false;

    // A payment that timed out is told from a refused one by its empty code, both in the log and
    // in the not-paid text.
    QTest::newRow("no answer")
        << QList<HostReply>{{QByteArray(), ExchangeFailure::TimedOut}} << ReceiptForm::WithStub
        << int(Variant::Plain) << QByteArrayList{pay} << QByteArrayList{}
        << QByteArrayList{payLog[0], "payment Resp id.512345678901 39."}
        << QByteArrayList{"not paid: 512345678901 "} << false;

    // The suffix appears exactly once in both requests: the sheet is asked for with the template
    // as it was sent, not with one packed a second time.
    QTest::newRow("template packed anew, also under the sheets")
        << QList<HostReply>{{answer("00", "STRUK", "2")}, {answer("00", "LEMBAR")}}
        << ReceiptForm::MainOnly << int(Variant::Repacked)
        << QByteArrayList{"1 " + Template + "-REPACKED 52500 180000 48: 120: 46:",
                          "1 " + Template + "-REPACKED 0 170000 48:DATA48 120:1 46:"}
        << QByteArrayList{"STRUK ASLI 000123 REF000000001 1", "LEMBAR ASLI 000123 REF000000001 1"}
        << QByteArrayList{payLog[0], payLog[1], sheetHead + " 3.170000 L.1", sheetHead + " 39.00"}
        << QByteArrayList{"TRANSAKSI SELESAI"} << true;

    // The reply is scripted but must stay unused. Not even the log line that goes before a payment
    // may appear, since nothing leaves.
    QTest::newRow("template that cannot be packed: nothing sent")
        << QList<HostReply>{{answer("00", "STRUK")}} << ReceiptForm::WithStub
        << int(Variant::RepackFails) << QByteArrayList{} << QByteArrayList{} << QByteArrayList{}
        << QByteArrayList{"not paid: 512345678901 "} << false;
}

void TestPaymentRules::singleAndRunAlike()
{
    QFETCH(QList<HostReply>, replies);
    QFETCH(ReceiptForm, form);
    QFETCH(int, variant);
    QFETCH(bool, paid);
    // A new folder for each row. The rows pay the same customer on the same fixed day, and a
    // journal left by an earlier row would hold the next payment back as already made.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QByteArray left;
    const Trace single = paySingle(replies, form, Variant(variant), &left);
    const Trace run = payRun(replies, form, Variant(variant), dir.path() + "/logging/");

    // QTEST compares with the named column of the current row. Checking the single payment against
    // the table first and the run against the single payment afterwards shows which of the two
    // went wrong.
    QTEST(sentBytes(single.payments), "sent");
    QTEST(printed(single.prints), "prints");
    QTEST(single.log, "log");
    QTEST(single.shown, "shown");
    QCOMPARE(sentBytes(run.payments), sentBytes(single.payments));
    QCOMPARE(printed(run.prints), printed(single.prints));
    QCOMPARE(run.log, single.log);
    QCOMPARE(run.shown, single.shown);
    // A single payment refreshes the balance after a paid payment (after one of unknown
    // outcome the screens' base does); a run after each unit paid or of unknown outcome, and
    // not again at its end.
    const bool unknown = QByteArray(QTest::currentDataTag()) == "no answer";
    QCOMPARE(single.refreshes, paid ? 1 : 0);
    QCOMPARE(run.refreshes, paid || unknown ? 1 : 0);
    // Nothing sent: the bill stays payable; anything sent: spent.
    QCOMPARE(left, variant == int(Variant::RepackFails) ? Template : QByteArray());
}

void TestPaymentRules::missingSheetText_data()
{
    QTest::addColumn<QByteArray>("receipt");
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::addColumn<QByteArray>("shown");
    // The bill stands paid: the sheet is printed again, never paid again.
    const auto paid = [](const QByteArray &Break) {
        return "PEMBAYARAN IDPEL 5123 BERHASIL, LEMBAR STRUK 2/3 TIDAK DITERIMA." + Break +
               "JANGAN DIBAYAR ULANG, CETAK ULANG LEWAT MENU CETAK ULANG.";
    };
    QTest::newRow("no answer") << QByteArray() << QByteArray("\r\n") << paid("\r\n");
    // A receipt that holds nothing but the stub mark counts as empty: no blank line is added after
    // the fixed text.
    QTest::newRow("stub mark alone") << QByteArray("[*-*]") << QByteArray("\r\n")
                                     << paid("\r\n");
    // The "|" becomes a line break while the mark is simply taken out, so the main text and the
    // stub run together as LEMBARSTUB.
    QTest::newRow("list screen") << QByteArray("GAGAL|LEMBAR[*-*]STUB") << QByteArray("\r\n")
                                 << paid("\r\n") + "\r\n\r\nGAGAL\r\nLEMBARSTUB";
    // The given break is used throughout: between the sentences, twice before the host's text, and
    // for its "|".
    QTest::newRow("pay-all: CR alone") << QByteArray("GAGAL|LEMBAR") << QByteArray("\r")
                                       << paid("\r") + "\r\rGAGAL\rLEMBAR";
}

void TestPaymentRules::missingSheetText()
{
    QFETCH(QByteArray, receipt);
    QFETCH(QByteArray, lineBreak);
    // The leading :: is needed, as inside the class the plain name means this test function and
    // not the one under test.
    QTEST(::missingSheetText("5123", 1, 3, receipt, lineBreak), "shown");
}

namespace
{

// Ports that also keep the order of prints and balance refreshes.
class OrderedPorts : public fake::Ports
{
public:
    // One list for both kinds of event. The base class keeps prints and refreshes apart, which
    // loses their order relative to each other; it is still called, so its own records stay
    // complete.
    QByteArrayList order;
    bool printReceipt(const QByteArray &Text, const QByteArray &CopyName, const QByteArray &Stan,
                      const QByteArray &Rrn, bool Flag) override
    {
        order << "print " + Text;
        return fake::Ports::printReceipt(Text, CopyName, Stan, Rrn, Flag);
    }
    void refreshBalance() override
    {
        order << "balance";
        fake::Ports::refreshBalance();
    }
};

} // namespace

// The balance after each unit the host may have taken money for (paid, after its receipts, or
// of unknown outcome), none for a refused one and none more at the run's end; where every sheet
// refreshes it, a paid unit is not refreshed twice.
void TestPaymentRules::balanceUnitByUnit_data()
{
    QTest::addColumn<QList<HostReply>>("replies"); // of the three units
    QTest::addColumn<bool>("eachSheet");
    QTest::addColumn<QByteArrayList>("order");
    const HostReply paid1{answer("00", "STRUK 1")}, paid3{answer("00", "STRUK 3")};
    // The refused unit in the middle leaves no trace in the order, and the run goes on to the
    // third.
    QTest::newRow("paid, refused, paid")
        << QList<HostReply>{paid1, {answer("51", "SALDO KURANG")}, paid3} << false
        << QByteArrayList{"print STRUK 1", "balance", "print STRUK 3", "balance"};
    // The unit without answer prints nothing but does refresh: the host may have taken the money.
    QTest::newRow("paid, no answer, paid")
        << QList<HostReply>{paid1, {}, paid3} << false
        << QByteArrayList{"print STRUK 1", "balance", "balance", "print STRUK 3", "balance"};
    // Expects the same order as the row before, although the refresh of a paid unit now comes from
    // its sheet and no longer from the unit.
    QTest::newRow("every sheet refreshes: paid, no answer, paid")
        << QList<HostReply>{paid1, {}, paid3} << true
        << QByteArrayList{"print STRUK 1", "balance", "balance", "print STRUK 3", "balance"};
}

void TestPaymentRules::balanceUnitByUnit()
{
    QFETCH(QList<HostReply>, replies);
    QFETCH(bool, eachSheet);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    OrderedPorts ports;
    ports.replies = replies;
    TransactionCore core(ports);
    PaymentList list;
    // Three different customers, so that each row is a unit of its own and none is held back by
    // the journal entry of another.
    for (const char *id : {"0227310001", "0227310002", "0227310003"}) {
        PaymentRow row;
        row.product = "520011";
        row.customerId = id;
        row.amount = Amount;
        row.answer = Template;
        list.addRow(row);
    }
    PaymentRules rules;
    rules.receipt.form = ReceiptForm::MainOnly;
    // Moves the refresh from the unit to the sheet. The unit of unknown outcome has no sheet, yet
    // its refresh is still expected with refreshBalance off.
    if (eachSheet) {
        rules.refreshBalance = false;
        rules.refreshBalanceEachSheet = true;
    }
    CoreUnitPayer payer(core, rules, unitRequest);
    PaymentJournal journal(dir.path() + "/logging/",
                           [] { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); });
    const PaymentRunReport report = PaymentRun(list, journal, payer).run({"k", "p", "t", 0});
    // Runs before the order is compared, so that a further refresh at the run's end would be seen.
    payer.finish(report);
    QTEST(ports.order, "order");
    // Neither a refusal nor a missing answer keeps the later units from being sent.
    QCOMPARE(ports.payments.size(), 3);
    // Product 520011 goes to entry 4, while 100301 in the first test goes to entry 1: the run
    // takes the route from the unit's product.
    QCOMPARE(ports.payments[0].entry, 4);
}

// Needs no display. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestPaymentRules)
#include "tst_paymentRules.moc"
