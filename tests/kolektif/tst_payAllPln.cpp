// Pay all, electricity, against loket-sim: the main road (grid, sum, the run's requests byte for
// byte, receipts and sheets, summary, balance, activity log); the checkpoint at the fifth row;
// faults on the third row's payment, each asking at once and never paying a bill twice, also
// after a reload; a run killed in its third payment and the screen that opens after it; two
// quick clicks; a bill whose amount changed between loading and paying.

#include "kolektif/u_PaymentKolektifPLN.h"

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "platform/uProgramClock.h"
#include "shell/paymentRunScreen.h"
#include "vkunit/vkStrings.h"

#include "payAllFixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>

#include <array>

using namespace payall;
using testsupport::CashierFixture;
using testsupport::CashierOptions;

namespace
{

// The one electricity product behind the bills, the stored members and the field 48 checks.
constexpr char Product[] = "100301";
// When this environment variable is set, main() runs the child cashier and not the tests; its
// value is the parent's login state as JSON.
constexpr char ChildVariable[] = "LOKET_PAYALL_CHILD";

// Makes n open bills with different numbers and totals: the first is 540000000011 with 101.000,
// the seventh 540000000017 with 107.000. As the totals differ, a wrong row shows up in a sum.
// Numbers keep their twelve digits up to 89 bills.
QList<Bill> bills(int n)
{
    QList<Bill> list;
    for (int i = 1; i <= n; ++i)
        list.append({Product, "5400000000" + QByteArray::number(10 + i), "PELANGGAN " + QByteArray::number(i),
                     100000 + 1000 * i});
    return list;
}

// Gives the bills' number, name and product as rows for storeMembers, in the same order, so bill i
// stands in grid row i + 1.
QList<QByteArrayList> membersOf(const QList<Bill> &Bills)
{
    QList<QByteArrayList> members;
    for (const Bill &b : Bills)
        members.append({b.id, b.name, Product});
    return members;
}

// Writes a rupiah amount the way the grid and the summary do: 103000 becomes "103.000".
QByteArray grouped(qint64 v)
{
    return GroupThousandsCurr(currencyFromRupiah(v));
}

// The child of the kill test: logs in as the parent's cashier, loads the collector and pays.
int runChild(const QJsonObject &state)
{
    // What counts as paid today depends on the program's date, so the child needs a fixed clock of
    // its own; the one set in the parent does not reach another process.
    SetProgramClockForTest(testsupport::FixedNow);
    TDM dm;
    if (!testsupport::loginAsParentCashier(state, dm))
        return 2;
    // A global of the parent's process is not passed on, so the value start() uses is set here
    // again before the screen loads.
    ReceiptGrouping = "0";
    Tf_PaymentKolektifPLN form;
    form.show();
    chooseCollector(form);
    // Queued before the click, because click() returns only when the run is over and nobody could
    // answer the question in between.
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    return 0; // not reached: the parent kills the run in its third payment
}

} // namespace

// Each test builds its own bills, starts the simulator with them through start() and then works
// the real screen. Most keep one mark from before the first click and count payments from there,
// so a bill paid twice shows up whichever run or screen did it.
class TestPayAllPln : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void mainRoad();
    void checkpointStopsBeforeTheFifthRow();
    void faultOnTheThirdPayment_data();
    void faultOnTheThirdPayment();
    void killedRunIsNeverPaidAgain();
    void twoQuickClicksGiveOneRun();
    void amountChangedBeforePaymentIsNotPaid();
    void emptyCollectorAndTakingTheOnlyRowOut();
    void loadingKeepsOneBusyWindow();

private:
    // More runs after the bills are set and can change the rest of the simulator's world.
    bool start(const QList<Bill> &Bills, int TimeoutSeconds = 2,
               std::function<void(QJsonObject &)> More = {});

    CashierFixture fx;
};

void TestPayAllPln::initTestCase()
{
    QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
}

// Puts the same bills on both sides, as open bills at the simulator and as members of the
// collector in the local tables. Returns false, with the reason in the fixture, if the simulator
// or the login fails.
bool TestPayAllPln::start(const QList<Bill> &Bills, int TimeoutSeconds,
                          std::function<void(QJsonObject &)> More)
{
    CashierOptions options;
    options.point = testsupport::SecondPointId;
    options.timeoutSeconds = TimeoutSeconds;
    options.change = [Bills, More](QJsonObject &world) {
        setBills(world, Bills);
        if (More)
            More(world);
    };
    if (!fx.start(options))
        return false;
    // Set for every test because it is a global and mainRoad() changes it to "1" in this same
    // process.
    ReceiptGrouping = "0";
    QList<QByteArrayList> members;
    for (const Bill &b : Bills)
        members.append({b.id, b.name, b.product});
    storeMembers(Product, members);
    return true;
}

void TestPayAllPln::cleanup()
{
    // Also reached when a check failed halfway, and after each data row.
    fx.finish();
}

// One full run checked from all sides: the grid, the requests, the receipts, the summary, the
// balance and the activity log. The first bill has three sheets, the second one, and the third is
// already paid.
void TestPayAllPln::mainRoad()
{
    const QList<Bill> world{{Product, "512345678921", "HENDRA WIJAYA", 217500, 3},
                            {Product, "512345678922", "YULIANA PUTRI", 101250},
                            {Product, "512345678923", "SLAMET RIYADI", 122500, 1, true}};
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    // After start(), which sets it to "0", and before loading and paying, whose inquiries carry
    // it.
    ReceiptGrouping = "1";
    const qint64 before = fx.simBalance();

    Tf_PaymentKolektifPLN form;
    form.show();
    QCOMPARE(form.cbxTambahAnggota->count(), 1);
    QCOMPARE(form.cbxTambahAnggota->currentIndex(), -1);
    // An empty grid has two rows, the headings and the sum. With two open bills it grows to four,
    // and the sum moves to row 3.
    QCOMPARE(form.gridPelanggan->rowCount(), 2);
    chooseCollector(form);

    // The paid bill gets no row.
    QCOMPARE(form.gridPelanggan->rowCount(), 4);
    QCOMPARE(gridCell(form, 0, 3), QByteArray("TAGIHAN"));
    QCOMPARE(gridCell(form, 1, 0), QByteArray("1"));
    QCOMPARE(gridCell(form, 1, 1), QByteArray("512345678921"));
    QCOMPARE(gridCell(form, 1, 2), QByteArray("HENDRA WIJAYA"));
    QCOMPARE(gridCell(form, 1, 3), QByteArray("217.500"));
    QCOMPARE(gridCell(form, 2, 3), QByteArray("101.250"));
    QCOMPARE(gridCell(form, 3, 0), QByteArray());
    // 217.500 + 101.250; the 122.500 of the paid bill must not be in it.
    QCOMPARE(gridCell(form, 3, 3), QByteArray("318.750"));

    const int mark = fx.mark();
    const int activityBefore = int(fx.activity().size());
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    QCOMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(MessageScript::shown()[0].text, QByteArray(PayAllQuestion));

    // The echo first, then per row the inquiry with the receipt grouping and the payment on its
    // answer.
    const QList<QJsonObject> requests = fx.requests(mark);
    // One echo, an inquiry and a payment for each of two rows, and two further sheets make seven.
    // More are allowed because the run also sends other messages, such as the management ones
    // checked below.
    QVERIFY(requests.size() >= 7);
    QCOMPARE(requests[0].value("mti").toString(), QString("0800"));
    QCOMPARE(SimFixture::field(requests[0], 70), QByteArray("001"));
    for (int i = 0; i < 2; ++i) {
        const QByteArray id = world[i].id;
        const QList<QJsonObject> own = fx.requests(mark, id);
        QVERIFY(own.size() >= 2);
        QCOMPARE(SimFixture::field(own[0], 3), QByteArray("380000"));
        // The product, a "0", the number padded to 20 characters and the payload, which is "10"
        // while the receipt grouping is "1".
        QCOMPARE(SimFixture::field(own[0], 48), "1003010" + PadRight(id, 20) + "10");
        QCOMPARE(SimFixture::field(own[1], 3), QByteArray("180000"));
        // The amount paid is the bill's total at the simulator, sheets included; asking for sheets
        // adds nothing to it.
        QCOMPARE(SimFixture::field(own[1], 4).toLongLong(), world[i].total);
        QCOMPARE(payments(fx, mark, id).size(), 1);
    }
    // The first row announced three sheets: sheets 1 and 2 asked for.
    const QList<QJsonObject> sheets = fx.transactions("170000", mark);
    // The payment itself brings the first sheet, so three sheets need two more requests. Field 120
    // counts from the payment as 0: request "1" is printed as LEMBAR 2/3 and "2" as LEMBAR 3/3.
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(SimFixture::field(sheets[0], 120), QByteArray("1"));
    QCOMPARE(SimFixture::field(sheets[1], 120), QByteArray("2"));
    QVERIFY(payments(fx, mark, "512345678923").isEmpty());

    // Receipts in order: the first row's payment and its two sheets, then the second row.
    const QList<PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 4);
    QVERIFY(jobs[0].bytes.contains("512345678921"));
    QVERIFY(jobs[1].bytes.contains("LEMBAR 2/3"));
    QVERIFY(jobs[2].bytes.contains("LEMBAR 3/3"));
    QVERIFY(jobs[3].bytes.contains("512345678922"));

    const QByteArrayList summary = summaryLines(form);
    // Compared line by line with its spacing. The two successes stand for two bills, although four
    // receipts were printed.
    const QByteArrayList expected{
        "===========================",
        "** STATUS CETAK KOLEKTIF **",
        "===========================",
        "",
        "CETAK SUKSES :      2 Lbr      Rp.      318.750,-",
        "CETAK GAGAL  :      0 Lbr      Rp.            0,-",
        "              ------------------------------------ +",
        "TOTAL        :      2 Lbr      Rp.      318.750,-",
        "BLM DIKETAHUI:      0 Lbr      Rp.            0,-"};
    QCOMPARE(summary, expected);
    QVERIFY(gridCell(form, 1, 4).startsWith("LUNAS, REF "));
    // The outcome column fits the widest text it showed: a paid row's while its receipt was
    // not printed yet.
    const QString waiting =
        QString::fromLatin1(gridCell(form, 2, 4) + ", STRUK BELUM TERCETAK");
    // The column was widened while the longer text stood in it and must not have been narrowed
    // since; the 16 pixels are room beside the text.
    QVERIFY(form.gridPelanggan->columnWidth(4) >=
            form.gridPelanggan->fontMetrics().horizontalAdvance(waiting) + 16);
    // The balance falls by the sum of the two paid bills exactly, so neither the sheets nor the
    // already paid bill cost anything.
    QCOMPARE(fx.simBalance(), before - 318750);
    QVERIFY(!fx.management("200", mark).isEmpty());

    const QByteArrayList activity = fx.activity().mid(activityBefore);
    const QByteArrayList wanted{
        "Inquiry id.512345678921 pc.100301 Resp 0.0210 3.380000 39.00",
        "payment id.512345678921 pc.100301 4.000000217500",
        "Payment L pc.100301 id.512345678921 3.170000 L.1",
        "Payment L pc.100301 id.512345678921 39.00",
        "Payment L pc.100301 id.512345678921 3.170000 L.2",
        "Payment L pc.100301 id.512345678921 39.00",
        "Inquiry id.512345678922 pc.100301 Resp 0.0210 3.380000 39.00",
        "payment id.512345678922 pc.100301 4.000000101250"};
    // Walks through the log once and moves on at each wanted line, so the eight must come in this
    // order but may have others between them. Comparing line ends leaves out whatever precedes the
    // text in a log line.
    int at = 0;
    for (const QByteArray &line : activity) {
        if (at < wanted.size() && line.endsWith(wanted[at]))
            ++at;
    }
    QVERIFY2(at == wanted.size(), activity.join('\n').constData());

    // The same grid once more: every row is paid, nothing goes out.
    const int again = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    QVERIFY(payments(fx, again).isEmpty());
}

// Seven rows are more than one stretch: the run asks again before row 5, and the answer Tidak
// leaves rows 5 to 7 open in the same grid.
void TestPayAllPln::checkpointStopsBeforeTheFifthRow()
{
    const QList<Bill> world = bills(7);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    Tf_PaymentKolektifPLN form;
    form.show();
    chooseCollector(form);
    QCOMPARE(form.rows().size(), 7);

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::Tidak); // before row 5
    form.btnBayarKolektif->click();
    QCOMPARE(MessageScript::shown().size(), 2);
    QCOMPARE(payments(fx, mark).size(), 4);
    // 101.000 + 102.000 + 103.000 + 104.000 = 410.000. The total line must show the same, so rows
    // that were never tried are not counted as failed.
    qint64 four = 0;
    for (int i = 0; i < 4; ++i)
        four += world[i].total;
    const QByteArrayList summary = summaryLines(form);
    QCOMPARE(summary.value(4), "CETAK SUKSES :      4 Lbr      Rp.      " + grouped(four) + ",-");
    QCOMPARE(summary.value(7), "TOTAL        :      4 Lbr      Rp.      " + grouped(four) + ",-");
    QCOMPARE(fx.management("200", mark).size(), 4); // after each paid row, none at the stop

    // A second run pays rows 5 to 7 only.
    MessageScript::clear();
    // One answer is enough here: three rows are left, and the next question would come before a
    // fifth.
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    // Still counted from the first mark: four from the first run and three from this one. The loop
    // below then shows that none of the seven was paid twice.
    QCOMPARE(payments(fx, mark).size(), 7);
    for (const Bill &b : world)
        QCOMPARE(payments(fx, mark, b.id).size(), 1);
    // The summary starts afresh with each run, so it says 3 and not 7. The first 22 characters end
    // just after the number.
    QCOMPARE(summaryLines(form).value(4).left(22), QByteArray("CETAK SUKSES :      3 "));
}

// Ten faults, each with both answers to the question that follows, give 20 rows. The host column
// is what the reload must report: code 88 where the payment was booked in spite of the fault, and
// 00 for "closed unhandled", where it was not.
void TestPayAllPln::faultOnTheThirdPayment_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("boxes");      // the host link's own boxes of a failed exchange
    QTest::addColumn<bool>("goOn");      // the answer to the question that comes at once
    QTest::addColumn<QByteArray>("host"); // what the host says of row 3 at the reload

    // Taken from bills(4), the same list the test starts with; a different numbering there would
    // leave the fault aimed at nobody.
    const QByteArray third = bills(4)[2].id;
    const QJsonObject aim{{"code", "180000"}, {"customer", QString::fromLatin1(third)}};
    // Copies the aim and adds one effect, so the rows do not influence each other.
    auto with = [&aim](const char *key, const QJsonValue &value) {
        QJsonObject f = aim;
        f.insert(key, value);
        return f;
    };
    const QByteArray paid = "HOST 88 TAGIHAN SUDAH TERBAYAR";
    const QByteArray open = "HOST 00 ";
    for (bool goOn : {false, true}) {
        const char *how = goOn ? ", Ya" : ", Tidak";
        QTest::newRow(QByteArray("booked, no answer").append(how))
            << with("no_answer", true) << 0 << goOn << paid;
        QTest::newRow(QByteArray("closed unhandled").append(how))
            << with("close_unhandled", true) << 0 << goOn << open;
        // A payment without an answer gets no box of the host link, whatever the kind.
        QTest::newRow(QByteArray("cut").append(how)) << with("cut_bytes", 20) << 0 << goOn << paid;
        QTest::newRow(QByteArray("delayed past the timeout").append(how))
            << with("delay_ms", 3500) << 0 << goOn << paid;
        QTest::newRow(QByteArray("00 with a wrong MTI").append(how))
            << with("set_fields", QJsonObject{{"0", "0200"}}) << 0 << goOn << paid;
        QTest::newRow(QByteArray("00 with the inquiry's field 3").append(how))
            << with("set_fields", QJsonObject{{"3", "380000"}}) << 0 << goOn << paid;
        QTest::newRow(QByteArray("00 for another amount").append(how))
            << with("set_fields", QJsonObject{{"4", "000000000001"}}) << 0 << goOn << paid;
        QTest::newRow(QByteArray("header short by 1").append(how))
            << with("header_delta", -1) << 0 << goOn << paid;
        QTest::newRow(QByteArray("header long by 10").append(how))
            << with("header_delta", 10) << 0 << goOn << paid;
        QTest::newRow(QByteArray("garbage").append(how))
            << with("raw_hex", "0022" + QString(64, 'F')) << 0 << goOn << paid;
    }
}

// Breaks the third of four payments, answers the question, then loads the collector again and pays
// what is offered. Whatever the fault and the answer, each bill must have been sent for payment
// once in the end.
void TestPayAllPln::faultOnTheThirdPayment()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, boxes);
    QFETCH(bool, goOn);
    QFETCH(QByteArray, host);

    const QList<Bill> world = bills(4);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    Tf_PaymentKolektifPLN form;
    form.show();
    chooseCollector(form);
    QVERIFY2(fx.sim->addFault(fault), qPrintable(fx.sim->errorString()));

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    // Boxes of the host link would come before the run's own question, so their answers are queued
    // in that order.
    for (int i = 0; i < boxes; ++i)
        MessageScript::queue(MessageButton::OK);
    MessageScript::queue(goOn ? MessageButton::Ya : MessageButton::Tidak);
    form.btnBayarKolektif->click();
    // No answer is left over, so the question came at once after row 3 and not at the checkpoint,
    // which four rows do not reach.
    QCOMPARE(MessageScript::pending(), 0);
    QCOMPARE(MessageScript::last().text, QByteArray(PayAllQuestion));
    // With Ya the run goes on to row 4; with Tidak it stops and row 4 has not been sent at all.
    QCOMPARE(payments(fx, mark, world[3].id).size(), goOn ? 1 : 0);
    const QByteArray summary = form.txtSummary->toPlainText().toLatin1();
    QVERIFY2(summary.contains("BLM DIKETAHUI:      1 Lbr"), summary.constData());
    QVERIFY2(summary.contains("  " + world[2].id + ' ' + world[2].name), summary.constData());
    // Row 0 holds the headings, so grid row 3 is world[2], the bill with the fault.
    QVERIFY(gridCell(form, 3, 4).startsWith("BELUM DIKETAHUI"));

    // A reload names row 3 with what the host says now and offers only what is open.
    QVERIFY(fx.sim->clearFaults());
    const int reload = fx.mark();
    Tf_PaymentKolektifPLN again;
    again.show();
    chooseCollector(again);
    const QByteArray notes = again.txtSummary->toPlainText().toLatin1();
    // The unknown bill is named with its amount, 103.000, and the host's present answer. The
    // reload asks the host about it but does not settle it from that answer.
    QVERIFY2(notes.contains("  " + world[2].id + ' ' + world[2].name + " Rp." +
                            grouped(world[2].total) + ": " + host),
             notes.constData());
    QVERIFY(notes.contains("SUDAH DIBAYAR HARI INI:\n  " + world[0].id));
    // After Ya nothing is left. After Tidak row 4 is, since it was never sent. Row 3 is not
    // offered even where the host still calls it open.
    QCOMPARE(again.rows().size(), goOn ? 0 : 1);
    MessageScript::queue(MessageButton::Ya);
    again.btnBayarKolektif->click();
    // Counts requests and not bookings, so the payment the simulator closed without handling
    // counts as its bill's one attempt.
    for (const Bill &b : world)
        QCOMPARE(payments(fx, mark, b.id).size(), 1);
    QVERIFY(payments(fx, reload, world[2].id).isEmpty());
}

// The run is in another process so that it can be killed in the middle without ending the test.
// The parent then logs in again and must find out from what the child left behind that two bills
// are paid and one is unknown.
void TestPayAllPln::killedRunIsNeverPaidAgain()
{
    const QList<Bill> world = bills(5);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    // Holds back the answer to the third payment for 30 seconds, far longer than the kill needs,
    // so the child cannot learn the outcome.
    QVERIFY(fx.sim->addFault({{"code", "180000"},
                              {"customer", QString::fromLatin1(world[2].id)},
                              {"delay_ms", 30000}}));
    const int mark = fx.mark();
    QProcess child;
    testsupport::startChildCashier(child, ChildVariable);
    QVERIFY(child.waitForStarted(5000));
    // Waits for the simulator to have the third payment. Killing earlier would leave a bill that
    // was never sent, which is a different case.
    QTRY_COMPARE_WITH_TIMEOUT(payments(fx, mark, world[2].id).size(), 1, 20000);
    QTest::qWait(200);
    // The child must still be waiting at this point; a run that had ended by itself would make the
    // kill meaningless.
    QCOMPARE(child.state(), QProcess::Running);
    const qint64 pid = child.processId();
    QVERIFY(pid > 0);
    child.kill(); // SIGKILL to the child's own pid
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const int printedBefore = int(fx.printedJobs().size());
    // The receipts of the first two rows, printed by the child. The two of the second run are
    // added to them below.
    QCOMPARE(printedBefore, 2);

    QVERIFY(fx.sim->clearFaults());
    SessionText.clear();
    QVERIFY2(fx.login(), qPrintable(fx.errorString()));
    RunSummaryCatcher catcher; // the notice of the run the kill left open
    Tf_PaymentKolektifPLN form;
    form.show();
    // The notice arrives through the event loop, so the check is repeated until it is there. The
    // catcher has to exist before the screen is shown or it could miss it.
    QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
    chooseCollector(form);
    const QByteArray notes = form.txtSummary->toPlainText().toLatin1();
    QVERIFY2(notes.contains("SUDAH DIBAYAR HARI INI:\n  " + world[0].id), notes.constData());
    QVERIFY(notes.contains("  " + world[1].id + ' ' + world[1].name));
    // The simulator had booked the third payment before it held back the answer, so it now reports
    // the bill as paid with code 88.
    QVERIFY(notes.contains("  " + world[2].id + ' ' + world[2].name + " Rp." +
                           grouped(world[2].total) + ": HOST 88"));
    QCOMPARE(form.rows().size(), 2);
    // Rows 4 and 5 were never reached and are offered again, starting with the fourth.
    QCOMPARE(form.rows()[0].customerId, world[3].id);

    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    for (const Bill &b : world)
        QCOMPARE(payments(fx, mark, b.id).size(), 1);
    const QList<PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 4);
    QSet<QByteArray> seen;
    for (const PrintedJob &job : jobs) {
        for (const Bill &b : world) {
            // The number is looked for together with its label, as the receipt's own customer
            // line. A bill seen in a second receipt fails at once.
            if (job.bytes.contains("IDPEL       : " + b.id)) {
                QVERIFY2(!seen.contains(b.id), b.id.constData());
                seen.insert(b.id);
            }
        }
    }
    // Four of the five bills have one receipt. The third has none, because its payment was never
    // confirmed to the client.
    QCOMPARE(seen.size(), 4);
}

// Presses the button again by mouse and by keyboard, and the remove button too, while the first
// payment is still waiting for its answer.
void TestPayAllPln::twoQuickClicksGiveOneRun()
{
    const QList<Bill> world = bills(3);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    Tf_PaymentKolektifPLN form;
    form.show();
    chooseCollector(form);
    // The delay of 600 ms keeps the run inside its first payment when the timer fires at 200 ms,
    // and is well within the two-second timeout.
    QVERIFY(fx.sim->addFault({{"code", "180000"},
                              {"customer", QString::fromLatin1(world[0].id)},
                              {"delay_ms", 600}}));
    const int mark = fx.mark();
    // Set before the click, which does not return until the run is over; the timer fires in the
    // event loop the run keeps going while it waits.
    QTimer::singleShot(200, form.btnBayarKolektif, [&form] {
        QTest::mouseClick(form.btnBayarKolektif, Qt::LeftButton);
        // Posted and not sent, so the key waits in the queue as a real one would. Qt deletes a
        // posted event itself, which is why it is created with new.
        QCoreApplication::postEvent(form.btnBayarKolektif,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Space,
                                                  Qt::NoModifier, " "));
        QTest::mouseClick(form.btnHapusAnggota, Qt::LeftButton);
    });
    MessageScript::queue(MessageButton::Ya);
    QTest::mouseClick(form.btnBayarKolektif, Qt::LeftButton);
    // Gives a key press still in the queue the time to arrive; if it could start a second run, it
    // would do so before the checks.
    QTest::qWait(100);
    // One question, three payments and three rows: the second click asked nothing, the key paid
    // nothing and the remove button took nothing out. The button must be usable again afterwards.
    QCOMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(payments(fx, mark).size(), 3);
    QCOMPARE(form.rows().size(), 3);
    QVERIFY(form.btnBayarKolektif->isEnabled());
}

// The grid keeps the amount from loading, while the host's bill changes before the run. The
// inquiry made just before the payment finds the difference, so that bill is skipped and the next
// one is still paid.
void TestPayAllPln::amountChangedBeforePaymentIsNotPaid()
{
    const QList<Bill> world = bills(2);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    Tf_PaymentKolektifPLN form;
    form.show();
    chooseCollector(form);
    const QJsonObject changed = fx.sim->control({{"cmd", "bill_amount"},
                                                 {"product", Product},
                                                 {"customer", QString::fromLatin1(world[0].id)},
                                                 {"amount", 150000}});
    // Confirms that the simulator accepted the change; without it the first bill would be paid and
    // the checks below would point to the wrong cause.
    QVERIFY2(changed.value("ok").toBool(), QJsonDocument(changed).toJson().constData());
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    QVERIFY(payments(fx, mark, world[0].id).isEmpty());
    QCOMPARE(payments(fx, mark, world[1].id).size(), 1);
    const QByteArray summary = form.txtSummary->toPlainText().toLatin1();
    // The text names the old and the new total. The amount set above was 150.000 and the total
    // reads 152.500, so the simulator's total is 2.500 above the amount.
    QVERIFY2(summary.contains("  " + world[0].id + ' ' + world[0].name + " Rp." +
                              grouped(world[0].total) + ": TAGIHAN BERUBAH DARI Rp." +
                              grouped(world[0].total) + " MENJADI Rp.152.500, TIDAK DIBAYAR"),
             summary.constData());
    QVERIFY(summary.contains("CETAK SUKSES :      1 Lbr"));
}

void TestPayAllPln::emptyCollectorAndTakingTheOnlyRowOut()
{
    const QList<Bill> world = bills(1);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    // Replaces the member start() stored, while the bill stays open at the simulator: what fills
    // the grid is the local list, not the host's bills.
    storeMembers(Product, {});
    {
        Tf_PaymentKolektifPLN form;
        form.show();
        chooseCollector(form);
        QCOMPARE(form.gridPelanggan->rowCount(), 2);
        QCOMPARE(gridCell(form, 1, 3), QByteArray("0"));
    }
    storeMembers(Product, membersOf(world));
    Tf_PaymentKolektifPLN form;
    form.show();
    chooseCollector(form);
    // Headings, one bill and the sum, so the bill is in row 1.
    QCOMPARE(form.gridPelanggan->rowCount(), 3);
    // The remove button acts on the current cell's row, so one has to be chosen first. Taking the
    // only row out must leave the same empty grid as a collector without members.
    form.gridPelanggan->setCurrentCell(1, 1);
    form.btnHapusAnggota->click();
    QCOMPARE(form.gridPelanggan->rowCount(), 2);
    QCOMPARE(gridCell(form, 1, 3), QByteArray("0"));
    QVERIFY(form.rows().isEmpty());
}

namespace
{

// Counts the busy window's shows and the animations it started.
class ShowCounter : public QObject
{
public:
    // Only counts, and passes each event on to the base class, so the window behaves as it would
    // without the filter.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && Watched == F_ProsesThread)
            ++shows;
        // The panel's only children are the animations it is given.
        if (Event->type() == QEvent::ChildAdded && Watched == F_ProsesThread->Panel1)
            ++animations;
        return QObject::eventFilter(Watched, Event);
    }
    int shows = 0;
    int animations = 0;
};

} // namespace

// One busy window for all the loading's inquiries, hidden once the grid is filled: one per
// member started an animation each that stayed until the event loop was reached again.
void TestPayAllPln::loadingKeepsOneBusyWindow()
{
    const QList<Bill> world = bills(4);
    QVERIFY2(start(world), qPrintable(fx.errorString()));
    // The program reaches this window through a global, so the test puts one there before the
    // screens load.
    F_ProsesThread = new TF_ProsesThread;
    // Runs also when a check leaves the function early. The pointer is cleared as well, so that
    // later code does not use a deleted window.
    const auto gone = qScopeGuard([] {
        delete F_ProsesThread;
        F_ProsesThread = nullptr;
    });
    // The same shows and animations for one member as for four.
    std::array<ShowCounter, 2> counted;
    for (int members : {1, 4}) {
        storeMembers(Product, membersOf(world.first(members)));
        // Each round has its own counter, so the round with four members can be compared with the
        // round with one.
        ShowCounter &counter = counted[members == 1 ? 0 : 1];
        F_ProsesThread->installEventFilter(&counter);
        F_ProsesThread->Panel1->installEventFilter(&counter);
        Tf_PaymentKolektifPLN form;
        form.show();
        const int mark = fx.mark();
        chooseCollector(form);
        // The filters are taken off after each round, or the first counter would go on counting
        // during the second.
        F_ProsesThread->removeEventFilter(&counter);
        F_ProsesThread->Panel1->removeEventFilter(&counter);
        QCOMPARE(form.rows().size(), members);
        // One request per member shows that the inquiries really went out separately, although
        // they share one busy window.
        QCOMPARE(fx.requests(mark).size(), members);
        QVERIFY(!F_ProsesThread->isVisible());
        // Every start of the busy state was matched by an end; a depth left above 0 would mean one
        // of them was not closed.
        QCOMPARE(F_ProsesThread->busyDepth(), 0);
    }
    // Without this the comparisons below would also hold if no busy window had appeared in either
    // round.
    QVERIFY(counted[0].shows > 0);
    QCOMPARE(counted[1].shows, counted[0].shows);
    QCOMPARE(counted[1].animations, counted[0].animations);
}

// Written out in place of QTEST_MAIN because the program has two roles, the tests and the child
// cashier of the kill test. Both build widgets, so the application object comes before the choice.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // qgetenv gives an empty array when the variable is not set, which is the ordinary test run.
    const QByteArray child = qgetenv(ChildVariable);
    if (!child.isEmpty())
        return runChild(QJsonDocument::fromJson(child).object());
    TestPayAllPln test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_payAllPln.moc"
