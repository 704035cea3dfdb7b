// The widget-free parts of a payment run: rows grouped into units, the cash gate's two Enters,
// and the summary and crash-notice texts.

#include "transaction/paymentRunGate.h"
#include "transaction/paymentRunList.h"
#include "transaction/paymentRunSummary.h"

#include <QTest>

// Feeds plain values into the parts of a payment run and checks what comes back: rows go into a
// PaymentList and return as units, totals and cash pass through a PaymentRunGate, and finished
// outcomes go to the functions that build texts. The list and gate tests are tables of short text
// steps which the test body turns into calls, so a new case is one more table row. The summary and
// notice tests compare complete texts, so a change of wording, order or padding has to be made
// here too. Each test builds its own objects and shares no state with the others. The metatype
// lets a table column carry a Grouping.
Q_DECLARE_METATYPE(PaymentList::Grouping)

namespace
{

PaymentRow row(const QByteArray &product, const QByteArray &customer, qint64 amount,
               const QByteArray &answer = {})
{
    PaymentRow r;
    r.product = product;
    r.customerId = customer;
    r.amount = amount;
    // Without an answer a row gets one made from its customer and amount, "answer-A-100" for A and
    // 100. An answer passed as empty counts as not given, so this helper cannot build a row with
    // an empty one.
    r.answer = answer.isEmpty() ? "answer-" + customer + "-" + QByteArray::number(amount) : answer;
    return r;
}

// "number:customer:amount:rows" per unit, rows as "0+2".
QStringList describe(const QList<PaymentUnit> &units)
{
    // Units are written in the order units() returns them, so comparing the result checks that
    // order as well as the content.
    QStringList out;
    for (const PaymentUnit &u : units) {
        QStringList rows;
        // These are positions in the list as it stands now, not lasting ids: removing a row shifts
        // the ones after it.
        for (int r : u.rows)
            rows << QString::number(r);
        // Each arg() fills the lowest placeholder left, so a customer id containing something like
        // "%3" would be filled by a later value. The ids used here have no percent sign.
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(u.number)
                   .arg(QString::fromLatin1(u.key.customerId))
                   .arg(u.amount)
                   .arg(rows.join(u'+'));
    }
    return out;
}

// Only state and reference are set. The receipt and sheet fields keep their defaults until a test
// fills them in.
UnitResult result(UnitState state, const QByteArray &reference = {})
{
    UnitResult r;
    r.state = state;
    r.reference = reference;
    return r;
}

// The unit's number is not set, so the "1." to "4." expected in the summary cannot come from it.
// The key pairs a fixed product with the given customer.
UnitOutcome outcome(const QByteArray &customer, qint64 amount, UnitState state,
                    const QByteArray &name = {})
{
    UnitOutcome o;
    o.unit.key = {"100301", customer};
    o.unit.amount = amount;
    o.unit.customerName = name;
    o.result.state = state;
    return o;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the
// table for its namesake. Because Q_OBJECT stands in a .cpp file, the generated .moc has to be
// included at the end.
class TestPaymentRunParts : public QObject
{
    Q_OBJECT
private slots:
    void units_data();
    void units();
    void groupPaysWithFirstRowsTemplate();
    void gate_data();
    void gate();
    void summaryNamesEveryUnitAndTheAmounts();
    void summaryOfAFullyPaidRunHasNoAdvice();
    void noticeSortsUnitsByWhatHappened();
};

void TestPaymentRunParts::units_data()
{
    // Column names and types must match the QFETCH lines in units(), and each table row must give
    // its values in the order the columns are added.
    QTest::addColumn<PaymentList::Grouping>("grouping");
    // Steps: "add product customer amount", "remove index", "sent number", "clear".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    const auto perRow = PaymentList::Grouping::PerRow;
    const auto perCustomer = PaymentList::Grouping::PerCustomer;
    QTest::newRow("every row its own unit")
        << perRow << QStringList{"add P A 100", "add P B 50", "add P A 25"}
        << QStringList{"1:A:100:0", "2:B:50:1", "3:A:25:2"};
    // The rows of A are not adjacent, yet they form one unit of 100 + 25 = 125. It has number 1
    // because A's first row came before B's.
    QTest::newRow("rows of one key apart are one unit")
        << perCustomer << QStringList{"add P A 100", "add P B 50", "add P A 25"}
        << QStringList{"1:A:125:0+2", "2:B:50:1"};
    // The key is product and customer together, so the same customer under P and Q is paid in two
    // units.
    QTest::newRow("one customer, two products: two units")
        << perCustomer << QStringList{"add P A 100", "add Q A 50"}
        << QStringList{"1:A:100:0", "2:A:50:1"};
    // The underscores become blanks in units(), because a step is split at its blanks. The second
    // customer is thus " A ", and 100 + 50 land in one unit.
    QTest::newRow("customer ids compared trimmed")
        << perCustomer << QStringList{"add P A 100", "add P _A_ 50"}
        << QStringList{"1:A:150:0+1"};
    // A takes number 1 and B number 2. With B removed, C still gets 3, while its row index is 1
    // because the rows close up.
    QTest::newRow("a removed unit's number is not given again")
        << perCustomer << QStringList{"add P A 100", "add P B 50", "remove 1", "add P C 10"}
        << QStringList{"1:A:100:0", "3:C:10:1"};
    // With row 0 gone, B's row moves to 0 and A's remaining row to 1. Units follow their first
    // remaining row, so number 2 now stands before number 1, and A's amount falls from 125 to 25.
    QTest::newRow("removing one row of a group keeps the group")
        << perCustomer << QStringList{"add P A 100", "add P B 50", "add P A 25", "remove 0"}
        << QStringList{"2:B:50:0", "1:A:25:1"};
    // The key is the same, but unit 1 already has a result of Sent. Adding to it would change the
    // amount of a payment that has gone out, so the row opens unit 2.
    QTest::newRow("a sent unit takes no new row: a fresh inquiry is a new unit")
        << perCustomer << QStringList{"add P A 100", "sent 1", "add P A 100"}
        << QStringList{"1:A:100:0", "2:A:100:1"};
    // Numbers 1 and 2 were used before the clear, so the first unit afterwards is 3, although its
    // row index starts at 0 again.
    QTest::newRow("numbers go on after a clear")
        << perCustomer << QStringList{"add P A 100", "add P B 1", "clear", "add P A 100"}
        << QStringList{"3:A:100:0"};
}

void TestPaymentRunParts::units()
{
    QFETCH(PaymentList::Grouping, grouping);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    PaymentList list(grouping);
    for (const QString &step : steps) {
        // A word that is no known verb is skipped without a message, and toInt() turns an
        // unreadable number into 0, so a mistyped step can quietly test something else.
        const QStringList p = step.split(u' ');
        if (p[0] == "add") {
            QByteArray customer = p[2].toLatin1();
            customer.replace('_', ' ');
            list.addRow(row(p[1].toLatin1(), customer, p[3].toLongLong()));
        } else if (p[0] == "remove") {
            // "remove" takes a row index counted from 0, whereas "sent" below takes a unit number
            // counted from 1.
            list.removeRow(p[1].toInt());
        } else if (p[0] == "sent") {
            list.setResult(p[1].toInt(), result(UnitState::Sent));
        } else if (p[0] == "clear") {
            list.clear();
        }
    }
    QCOMPARE(describe(list.units()), expected);
    // The list's total has to equal the sum over its units in every case. Sent units count too: in
    // the case with "sent 1" both units of 100 are included, giving 200.
    qint64 sum = 0;
    for (const PaymentUnit &u : list.units())
        sum += u.amount;
    QCOMPARE(list.total(), sum);
}

// A grouped unit is paid with the answer of its first row but for the amount of all its rows:
// template "first" and 30000 + 20000 = 50000. B's row between them must affect neither.
void TestPaymentRunParts::groupPaysWithFirstRowsTemplate()
{
    PaymentList list(PaymentList::Grouping::PerCustomer);
    list.addRow(row("400101", "A", 30000, "first"));
    list.addRow(row("400101", "B", 10000, "other"));
    list.addRow(row("400101", "A", 20000, "second"));
    const std::optional<PaymentUnit> a = list.unit(1);
    // QVERIFY leaves the test when it fails, so the optional is not dereferenced below while
    // empty.
    QVERIFY(a);
    QCOMPARE(a->paymentTemplate, QByteArray("first"));
    QCOMPARE(a->amount, qint64(50000));
    // Three rows made only two units. Number 3 was not given out, and the lookup answers with an
    // empty optional.
    QVERIFY(!list.unit(3));
}

void TestPaymentRunParts::gate_data()
{
    // Steps: "enter TOTAL CASH" or "edit"; results of the Enters: "zero", "short",
    // "change N", "pay N".
    QTest::addColumn<QStringList>("steps");
    // There is one result for each "enter" and none for "edit", so a case with an edit has fewer
    // results than steps.
    QTest::addColumn<QStringList>("results");

    // A total of 0 is decided before the cash is looked at: even 5000 in cash gives "zero" and no
    // change.
    QTest::newRow("total of 0: never pays")
        << QStringList{"enter 0 0", "enter 0 0", "enter 0 5000"}
        << QStringList{"zero", "zero", "zero"};
    QTest::newRow("short cash: never pays")
        << QStringList{"enter 175500 100000", "enter 175500 100000"}
        << QStringList{"short", "short"};
    // Cash equal to the total is enough. The first Enter shows a change of 0 and the second pays.
    QTest::newRow("equal cash: change 0, then pay")
        << QStringList{"enter 175500 175500", "enter 175500 175500"}
        << QStringList{"change 0", "pay 0"};
    // The change is 200000 - 175500 = 24500, and the paying Enter reports the same figure.
    QTest::newRow("more cash: the change, then pay")
        << QStringList{"enter 175500 200000", "enter 175500 200000"}
        << QStringList{"change 24500", "pay 24500"};
    // The edit drops the change already shown, even though the same cash is entered again, so two
    // more Enters are needed before anything is paid.
    QTest::newRow("an edit between the Enters starts again")
        << QStringList{"enter 175500 200000", "edit", "enter 175500 200000",
                       "enter 175500 200000"}
        << QStringList{"change 24500", "change 24500", "pay 24500"};
    // A second Enter pays only for the figures just shown. With 180000 in place of 200000 it shows
    // 180000 - 175500 = 4500, and the third Enter pays.
    QTest::newRow("other cash at the second Enter starts again")
        << QStringList{"enter 175500 200000", "enter 175500 180000", "enter 175500 180000"}
        << QStringList{"change 24500", "change 4500", "pay 4500"};
    // The cash is unchanged but the total rose from 100000 to 150000, so the change shown before
    // no longer holds and 50000 is shown instead of paying.
    QTest::newRow("a new total at the second Enter starts again")
        << QStringList{"enter 100000 200000", "enter 150000 200000"}
        << QStringList{"change 100000", "change 50000"};
    // Paying uses up the shown change. A third identical Enter begins a new pair and shows the
    // change again, so one Enter too many does not pay twice.
    QTest::newRow("a pay re-arms nothing")
        << QStringList{"enter 1000 1000", "enter 1000 1000", "enter 1000 1000"}
        << QStringList{"change 0", "pay 0", "change 0"};
    QTest::newRow("short after a shown change")
        << QStringList{"enter 1000 1000", "edit", "enter 1000 500", "enter 1000 500"}
        << QStringList{"change 0", "short", "short"};
}

void TestPaymentRunParts::gate()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);

    // One gate lives through all steps of a case, since what an Enter does depends on the Enters
    // and edits before it.
    PaymentRunGate gate;
    QStringList got;
    for (const QString &step : steps) {
        const QStringList p = step.split(u' ');
        if (p[0] == "edit") {
            gate.cashEdited();
            continue;
        }
        const PaymentRunGate::Result r = gate.enter(p[1].toLongLong(), p[2].toLongLong());
        // A step without a case here would add nothing to the list, and the comparison below would
        // then fail on the number of results.
        switch (r.step) {
        case PaymentRunGate::Step::NothingToPay: got << "zero"; break;
        case PaymentRunGate::Step::ShortCash: got << "short"; break;
        case PaymentRunGate::Step::ShowChange: got << QStringLiteral("change %1").arg(r.change); break;
        case PaymentRunGate::Step::Pay: got << QStringLiteral("pay %1").arg(r.change); break;
        }
    }
    QCOMPARE(got, results);

    // Static calls that do not depend on the gate above. Of the three, only 0 together with false
    // gives true: either true or an amount other than 0 turns it off.
    QVERIFY(PaymentRunGate::replacesZero(0, false));
    QVERIFY(!PaymentRunGate::replacesZero(0, true));
    QVERIFY(!PaymentRunGate::replacesZero(5000, false));
}

void TestPaymentRunParts::summaryNamesEveryUnitAndTheAmounts()
{
    // One unit for each of four fates, so that every amount has to land in a different total.
    QList<UnitOutcome> units{outcome("111111111111", 100000, UnitState::Paid, "budi"),
                             outcome("222222222222", 50000, UnitState::Unknown),
                             outcome("333333333333", 25500, UnitState::Refused),
                             outcome("444444444444", 10000, UnitState::NotSent)};
    units[0].result.reference = "000000004711";
    units[0].result.receiptPrinted = true;
    units[0].result.sheetsPrinted = 2;
    units[0].result.sheets = 3;
    units[1].result.text = "TIDAK ADA JAWABAN";
    units[2].result.code = "51";
    // The bar is the host's line separator. The summary keeps a unit's result on one line, so a
    // blank is expected in its place.
    units[2].result.text = "SALDO|TIDAK CUKUP";

    const RunTotals t = runTotals(units, 200000);
    QCOMPARE(t.total, qint64(185500));
    QCOMPARE(t.paid, qint64(100000));
    QCOMPARE(t.unknown, qint64(50000));
    QCOMPARE(t.change, qint64(14500));
    // Handed back are the change, the refused and the unsent amounts: 14500 + 25500 + 10000 =
    // 50000. The unknown 50000 is held, which agrees with 200000 - 100000 paid - 50000 unknown.
    QCOMPARE(t.handBack, qint64(14500 + 25500 + 10000));
    QVERIFY(!everyUnitPaid(units));

    const QByteArray text = runSummaryText(units, 200000);
    // Splitting at the line feed leaves the carriage return on each line. The last element has
    // none, so the text must end with the advice and not with a line break.
    const QByteArrayList lines = text.split('\n');
    const QByteArrayList expected{
        "RINGKASAN PEMBAYARAN\r",
        QByteArray(60, '=') + '\r',
        "1. 100301 ID 111111111111 BUDI\r",
        "   Rp. 100.000  LUNAS, REF 000000004711, STRUK TERCETAK, LEMBAR 2 DARI 3\r",
        "2. 100301 ID 222222222222\r",
        "   Rp. 50.000  STATUS BELUM DIKETAHUI (TIDAK ADA JAWABAN)\r",
        "3. 100301 ID 333333333333\r",
        "   Rp. 25.500  DITOLAK (51) SALDO TIDAK CUKUP\r",
        "4. 100301 ID 444444444444\r",
        "   Rp. 10.000  TIDAK DIKIRIM\r",
        QByteArray(60, '=') + '\r',
        "UANG DITERIMA             : Rp. 200.000\r",
        "TOTAL TAGIHAN             : Rp. 185.500\r",
        "TOTAL LUNAS               : Rp. 100.000\r",
        "KEMBALIKAN KE PELANGGAN   : Rp. 50.000\r",
        "STATUS BELUM DIKETAHUI    : Rp. 50.000\r",
        UnknownAdvice,
    };
    QCOMPARE(lines, expected);
}

void TestPaymentRunParts::summaryOfAFullyPaidRunHasNoAdvice()
{
    QList<UnitOutcome> units{outcome("1", 1000, UnitState::Paid), outcome("2", 2000, UnitState::Paid)};
    QVERIFY(everyUnitPaid(units));
    QVERIFY(!runSummaryText(units, 0).contains(UnknownAdvice));
    // Sent is not Paid: one unit without an answer is enough to make the run not fully paid.
    QVERIFY(!everyUnitPaid({outcome("1", 1000, UnitState::Sent)}));
    // A unit sent without an answer counts as unknown, never as paid or handed back.
    const RunTotals t = runTotals({outcome("1", 1000, UnitState::Sent)}, 1000);
    QCOMPARE(t.unknown, qint64(1000));
    QCOMPARE(t.handBack, qint64(0));
}

// Each unit with its customer, name and amount under what happened to it, what of a paid
// unit's receipt was not printed, the amounts, and what to do about each kind.
void TestPaymentRunParts::noticeSortsUnitsByWhatHappened()
{
    JournalRun run;
    run.cashier = "kasir01";
    run.started = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
    run.cash = 300000;
    // Its single sheet is printed as well as its receipt, so its line in the notice ends at the
    // reference.
    UnitResult printed = result(UnitState::Paid, "REF1");
    printed.receiptPrinted = true;
    printed.sheetsPrinted = printed.sheets = 1;
    // One sheet of three was printed, so the notice has to name the rest as 2 to 3.
    UnitResult sheetsLeft = result(UnitState::Paid, "REF5");
    sheetsLeft.receiptPrinted = true;
    sheetsLeft.sheetsPrinted = 1;
    sheetsLeft.sheets = 3;
    // The units cover the remaining fates: unit 3 has a default result, which counts as not sent,
    // and unit 4 is paid but has neither a printed receipt nor a name. Paid are 100000 + 10000 +
    // 20000 = 130000.
    run.units = {JournalUnit{1, {"100301", "111"}, 100000, printed, "BUDI"},
                 JournalUnit{2, {"100301", "222"}, 50000, result(UnitState::Sent), "ANI"},
                 JournalUnit{3, {"100301", "333"}, 25000, {}, "CICI"},
                 JournalUnit{4, {"100301", "444"}, 10000, result(UnitState::Paid, "REF4"), {}},
                 JournalUnit{5, {"100301", "555"}, 20000, sheetsLeft, "EKO"}};
    const QByteArray text = leftOpenNotice(run);
    QCOMPARE(text.split('\n'),
             (QByteArrayList{"PEMBAYARAN SEBELUMNYA TERHENTI SEBELUM SELESAI\r",
                             "KASIR kasir01, 15-03-2024 10:20:30, UANG DITERIMA Rp. 300.000\r",
                             "\r",
                             "SUDAH LUNAS:\r",
                             "  100301 ID 111 BUDI  Rp. 100.000  REF REF1\r",
                             "  100301 ID 444  Rp. 10.000  REF REF4, STRUK BELUM TERCETAK\r",
                             "  100301 ID 555 EKO  Rp. 20.000  REF REF5, LEMBAR 2 SAMPAI 3 BELUM "
                             "TERCETAK\r",
                             "\r",
                             "TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\r",
                             "  100301 ID 222 ANI  Rp. 50.000\r",
                             "\r",
                             "TIDAK DIKIRIM:\r",
                             "  100301 ID 333 CICI  Rp. 25.000\r",
                             "\r",
                             "UANG DITERIMA             : Rp. 300.000\r",
                             "TOTAL LUNAS               : Rp. 130.000\r",
                             "STATUS BELUM DIKETAHUI    : Rp. 50.000  (DITAHAN SAMPAI STATUSNYA "
                             "DICEK)\r",
                             "TIDAK DIKIRIM             : Rp. 25.000\r",
                             // 300.000 - 130.000 - 50.000: the change and the never sent.
                             "KEMBALIKAN SEKARANG       : Rp. 120.000\r",
                             "\r",
                             QByteArray(UnprintedAdvice) + '\r',
                             "\r",
                             QByteArray(UnknownAdvice) + '\r',
                             "\r",
                             HandBackAdvice}));
    // Words that hold before any reprint screen: no menu named.
    QVERIFY(!text.contains("MENU"));

    // A run whose units all went through says nothing about money to hand back or to check.
    run.units = {JournalUnit{1, {"100301", "111"}, 100000, printed, "BUDI"}};
    // The cash is still 300000, so the line for money to hand back shows 300000 - 100000 = 200000,
    // while the advice paragraphs are left out.
    const QByteArray clean = leftOpenNotice(run);
    QVERIFY(!clean.contains(UnknownAdvice));
    QVERIFY(!clean.contains(UnprintedAdvice));
    QVERIFY(!clean.contains(HandBackAdvice));
    QVERIFY(clean.contains("KEMBALIKAN SEKARANG       : Rp. 200.000"));
    // Without the cash on record, what was not paid and is not held goes back.
    run.cash = 0;
    // With cash 0, subtracting the paid 100000 would give a negative sum. The notice adds up what
    // was not paid instead, here the refused 40000.
    run.units.append(JournalUnit{2, {"100301", "222"}, 40000, result(UnitState::Refused), "ANI"});
    const QByteArray noCash = leftOpenNotice(run);
    // The blanks after the words match the padded label of the amounts block, so this checks that
    // the cash line there is gone.
    QVERIFY(!noCash.contains("UANG DITERIMA     "));
    QVERIFY(noCash.contains("KEMBALIKAN SEKARANG       : Rp. 40.000"));
}

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestPaymentRunParts)
#include "tst_paymentRunParts.moc"
