// Pay all, the other families against loket-sim: health (payload "01", the receipt as one
// part, entry 33), multibiller (each row's entry and echo, field 62 alone, the category code
// never sent), labour (an open contribution sent back, a calculated one built byte for byte
// from the stored row, each member's own programme list; a member of unknown outcome kept out
// of every later run that day; a row without usable stored data never sent), and each family
// against every simulator fault on the second of three members.

#include "kolektif/collectiveSync.h"
#include "kolektif/u_PaymentKolektifBPJSKes.h"
#include "kolektif/u_PaymentKolektifBPJSTK.h"
#include "kolektif/u_PaymentKolektifMB.h"
#include "kolektif/u_PaymentKolektifPLN.h"

#include "common/uSettingsState.h"
#include "vkunit/vkStrings.h"

#include "payAllFixture.h"

#include "shell/paymentRunScreen.h"
#include "platform/uProgramClock.h"
#include "transaction/paymentJournal.h"

#include <QApplication>
#include <algorithm>
#include <memory>
#include <tuple>
#include <QPushButton>
#include <QTest>

using namespace payall;
using testsupport::CashierOptions;

namespace
{

// These NIKs are also what the simulator's faults and the payment counts below search for, so they
// must match the simulator's labour members as well as the stored rows.
constexpr char SitiNik[] = "3201010101850003";  // the demo's open contribution of 150.000
constexpr char DewiNik[] = "3201010101850005";  // nothing open: calculated
constexpr char EkoNik[] = "3201010101850007";   // nothing open: calculated

// Gives the requests one entry received since the mark, in sending order, as MTI and code: an echo
// reads "0800 001" from field 70, an inquiry "0200 380000" from field 3. Comparing the whole list
// therefore checks the order and also that nothing else went to that entry.
QByteArrayList requestsOn(const testsupport::CashierFixture &Fx, int Since, int Entry)
{
    QByteArrayList seen;
    for (const QJsonObject &r : Fx.requests(Since)) {
        if (r.value("entry").toInt() == Entry)
            seen << r.value("mti").toString().toLatin1() + ' ' +
                        (r.value("mti").toString() == "0800" ? SimFixture::field(r, 70)
                                                             : SimFixture::field(r, 3));
    }
    return seen;
}

// Rebuilds the local tables with one collector and the given labour rows in the given order, which
// the tests rely on for grid rows 1, 2 and 3. Whatever an earlier test stored is dropped first.
void storeLabour(const QList<QByteArrayList> &Rows)
{
    DeleteLocalTables();
    CreateLocalTables();
    AddCollector(Collector, "KOLEKTOR TK", "999981", StatusInStep);
    // The row is taken by value because the collector is put in front of it; the shared Dewi, Eko
    // and Siti lists must stay as they are for the next test.
    for (QByteArrayList row : Rows) {
        row.prepend(Collector);
        AddLabourMember(row, StatusInStep);
    }
    // A pay-all screen that finds the tables not synchronised asks the host for its collectors
    // first, as the new-point test shows. Without this mark the screen would not start from the
    // rows stored here alone.
    MarkCollectiveTablesSynchronised();
}

// The third column switches JHT on or off and the fourth is the count sent with the programmes:
// "true" and "3" become JHT=Y:03 in the calculation and 000003 in field 11 of the payment. The
// column at index 4 is the income, which one test sets to 0.
const QByteArrayList Dewi{DewiNik, "DEWI ANGGRAINI", "true", "3", "4000000", "32", "3201",
                          "07:30", "16:00", "STAF"};
const QByteArrayList Eko{EkoNik, "EKO PRASETYO", "false", "6", "3000000", "32", "3273",
                         "08:00", "17:00", "BURUH"};
const QByteArrayList Siti{SitiNik, "SITI AMINAH", "true", "1", "5000000", "32", "3201",
                          "07:00", "15:00", "GURU"};

} // namespace

// Each test starts the simulator itself through start(), because the bills or labour settings
// differ, and cleanup() ends it. Qt Test runs the private slots as tests and calls a slot ending
// in _data first to get the rows for the slot of the same name.
class TestPayAllFamilies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void healthPaysWithPayload01AndOnePartReceipts();
    void multibillerRowsGoToTheirOwnEntry();
    void demoMultibillerMemberIsPaidAfterTheFirstSynchronisation();
    void newPointSynchronisesAtItsFirstPayAllScreen_data();
    void newPointSynchronisesAtItsFirstPayAllScreen();
    void labourOpenAndCalculatedContributions();
    void labourOfUnknownOutcomeStaysOutThatDay();
    void labourRowWithoutUsableDataIsNeverSent();
    void faultOnTheSecondMember_data();
    void faultOnTheSecondMember();

private:
    bool start(std::function<void(QJsonObject &)> Change = {});
    // One fixture for the whole class: set up once, then started and finished around every test
    // and every data row.
    testsupport::CashierFixture fx;
};

void TestPayAllFamilies::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so they need no check of their own
    // that the fixture was set up.
    QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
}

// Starts the simulator and the cashier on the second point, with Eko added to the demo's labour
// members. The two-second timeout is what makes the 3500 ms delay of the fault rows count as no
// answer; raising it above that would turn the row into an ordinary late payment.
bool TestPayAllFamilies::start(std::function<void(QJsonObject &)> Change)
{
    CashierOptions options;
    options.point = testsupport::SecondPointId;
    options.timeoutSeconds = 2;
    options.change = [Change](QJsonObject &world) {
        // Qt's JSON values are copies, so the member list and the labour object each have to be
        // put back into the object they came from, or the added member would be lost.
        QJsonObject labour = world.value("labour").toObject();
        QJsonArray members = labour.value("members").toArray();
        // Eko's first code is already LUNAS and his second is "0", so the host has nothing open
        // for him and his contribution must be calculated.
        members.append(QJsonObject{{"nik", EkoNik}, {"name", "EKO PRASETYO"}, {"code_a", "800131"},
                                   {"status_a", "LUNAS"}, {"code_b", "0"}, {"status_b", "-"}});
        labour.insert("members", members);
        world.insert("labour", labour);
        // The test's own change runs last and so sees the world with Eko in it and may override
        // it. The default argument is an empty function, and calling that would throw.
        if (Change)
            Change(world);
    };
    return fx.start(options);
}

void TestPayAllFamilies::cleanup()
{
    // Qt Test calls cleanup() also after a test that left early on a failed check, so the next
    // start never meets a simulator still in use by this one.
    fx.finish();
}

// Follows two health members from the grid to the receipts. The host's bill names are longer than
// the stored ones, so the grid check tells which of the two is shown: NINA is stored, NINA KARLINA
// appears.
void TestPayAllFamilies::healthPaysWithPayload01AndOnePartReceipts()
{
    QVERIFY2(start([](QJsonObject &w) {
                 setBills(w, {{"900001", "88880001111", "NINA KARLINA", 152500},
                              {"900001", "88880002222", "ROBERT SILALAHI", 302500}});
             }),
             qPrintable(fx.errorString()));
    storeMembers("900001", {{"88880001111", "NINA", "900001", "081234567890"},
                            {"88880002222", "ROBERT", "900001", "081298765432"}});
    Tf_PaymentKolektifBPJSKes form;
    form.show();
    chooseCollector(form);
    QCOMPARE(form.rows().size(), 2);
    QCOMPARE(gridCell(form, 0, 3), QByteArray("NO HP"));
    QCOMPARE(gridCell(form, 1, 2), QByteArray("NINA KARLINA"));
    QCOMPARE(gridCell(form, 1, 3), QByteArray("081234567890"));
    QCOMPARE(gridCell(form, 1, 4), QByteArray("152.500"));
    // Row 0 holds the headings and rows 1 and 2 the members, so the sum is in row 3: 152.500 +
    // 302.500 = 455.000.
    QCOMPARE(gridCell(form, 3, 4), QByteArray("455.000"));

    // Taken after loading, so the inquiries that filled the grid are not counted with those of the
    // run.
    const int mark = fx.mark();
    const int activityBefore = int(fx.activity().size());
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    const QList<QJsonObject> nina = fx.requests(mark, "88880001111");
    // Paying asks the host again before it pays: the first request is the inquiry and the second
    // the payment built on its answer.
    QCOMPARE(nina.size(), 2);
    // Field 48 is the product 900001, a "0", the customer number padded to 20 characters and then
    // the payload "01".
    QCOMPARE(SimFixture::field(nina[0], 48), "9000010" + PadRight("88880001111", 20) + "01");
    QCOMPARE(nina[0].value("entry").toInt(), 33);
    QCOMPARE(payments(fx, mark).size(), 2);
    const QList<PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 2);
    // 62 then 63 with no stub mark: printed as one part, the stub's lines after the receipt's.
    const qsizetype main = jobs[0].bytes.indexOf("TOTAL BAYAR");
    const qsizetype stub = jobs[0].bytes.indexOf("TOTAL : Rp");
    // indexOf gives -1 for text that is not there. The first half rules that out for the receipt,
    // and the comparison then rules it out for the stub as well.
    QVERIFY(main >= 0 && stub > main);
    const QByteArray activity = fx.activity().mid(activityBefore).join('\n');
    QVERIFY(activity.contains("Inquiry id.88880001111 pc.900001 Resp 0.0210 3.380000 39.00"));
    QVERIFY(activity.contains("payment id.88880001111 pc.900001 4.000000152500"));
    // The summary opens with three heading lines and a blank one, so the count of successes is at
    // index 4. value() gives an empty line if the summary is shorter, which fails the check
    // without stopping the program.
    QVERIFY(summaryLines(form).value(4).startsWith("CETAK SUKSES :      2 Lbr"));
}

// Two products with different entries, 520011 on entry 4 and 204111 on entry 9, and a third member
// with only the category code XXXXXX. The third gets no grid row, so RUMAH moves up to row 2.
void TestPayAllFamilies::multibillerRowsGoToTheirOwnEntry()
{
    QVERIFY2(start([](QJsonObject &w) {
                 setBills(w, {{"520011", "0227310001", "TOKO MAKMUR", 187500},
                              {"204111", "7700112233", "RUMAH SEHAT", 99000}});
             }),
             qPrintable(fx.errorString()));
    // RUMAH came back from the host under the category code; its check's product is kept.
    storeMembers("XXXXXX", {{"0227310001", "TOKO", "520011"},
                            {"0227319999", "BARU", "XXXXXX"},
                            {"7700112233", "RUMAH", "XXXXXX"}});
    // Must come before the collector is chosen, because loading decides from it which product
    // RUMAH is asked under. Without it RUMAH would be left out just as BARU is.
    QVERIFY(RememberCheckedProduct(Collector, "7700112233", "204111"));
    const int loadMark = fx.mark();
    Tf_PaymentKolektifMB form;
    form.show();
    chooseCollector(form);
    QCOMPARE(form.rows().size(), 2);
    QCOMPARE(gridCell(form, 1, 4), QByteArray("520011"));
    QCOMPARE(gridCell(form, 2, 4), QByteArray("204111"));
    // The category code with no product kept names no biller: nothing is sent for it, and the
    // cashier is told to check it again.
    QVERIFY(fx.requests(loadMark, "0227319999").isEmpty());
    QVERIFY(form.txtSummary->toPlainText().contains(
        QByteArray("0227319999 BARU: ") + UncheckedMemberText));
    // Loading sends one echo to the entry and then the inquiry, nothing more. The run below starts
    // with an echo again, so the echo at loading does not serve for it.
    QCOMPARE(requestsOn(fx, loadMark, 4), (QByteArrayList{"0800 001", "0200 380000"}));

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    QCOMPARE(requestsOn(fx, mark, 4), (QByteArrayList{"0800 001", "0200 380000", "0200 180000"}));
    // The second row lies on another entry and gets an echo there before its own inquiry and
    // payment; the echo sent to entry 4 does not cover it.
    QCOMPARE(requestsOn(fx, mark, 9), (QByteArrayList{"0800 001", "0200 380000", "0200 180000"}));
    const QList<PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 2);
    QVERIFY(jobs[0].bytes.contains("0227310001"));
    QVERIFY(!jobs[0].bytes.contains("TOTAL : Rp")); // field 62 alone
    QVERIFY(summaryLines(form).value(4).startsWith("CETAK SUKSES :      2 Lbr"));
}

// Takes the member through the real synchronisation against the simulator's demo data, where the
// other multibiller tests write the rows directly. It shows that the product a synchronisation
// stores is enough to reach the right entry, number 6 here.
void TestPayAllFamilies::demoMultibillerMemberIsPaidAfterTheFirstSynchronisation()
{
    QVERIFY2(start(), qPrintable(fx.errorString()));
    DeleteLocalTables();
    CreateLocalTables();
    // The tables were just emptied, so a synchronisation that failed would leave no collector to
    // choose; it is checked here to fail at its cause.
    QVERIFY(ProcessCollective());
    Tf_PaymentKolektifMB form;
    form.show();
    chooseCollector(form);
    // The water member is stored with its checked product, so its own water host is asked.
    QCOMPARE(form.rows().size(), 1);
    QCOMPARE(gridCell(form, 1, 4), QByteArray("400431"));

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    QCOMPARE(payments(fx, mark, "220012345").size(), 1);
    QCOMPARE(requestsOn(fx, mark, 6), (QByteArrayList{"0800 001", "0200 380000", "0200 180000"}));
}

// The family number selects the screen in the test's switch and the text is the collector's code
// and name as the list shows them. A new row needs both to match.
void TestPayAllFamilies::newPointSynchronisesAtItsFirstPayAllScreen_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("collector");
    QTest::newRow("electricity") << 0 << "LKTCBR001001-KOLEKTOR LISTRIK CIBIRU";
    QTest::newRow("multibiller") << 1 << "LKTCBR001201-KOLEKTOR MULTIBILLER CIBIRU";
    QTest::newRow("health") << 2 << "LKTCBR001401-KOLEKTOR BPJS KES CIBIRU";
    QTest::newRow("labour") << 3 << "LKTCBR001601-KOLEKTOR BPJS TK CIBIRU";
}

// A new point: start-up made the tables, empty, and nothing synchronised them yet. A pay-all
// screen opened first fills them as a list screen would, and lists the host's collectors; the
// next screen asks no more.
void TestPayAllFamilies::newPointSynchronisesAtItsFirstPayAllScreen()
{
    QFETCH(int, family);
    QFETCH(QString, collector);
    QVERIFY2(start(), qPrintable(fx.errorString()));
    DeleteLocalTables();
    CreateLocalTables();
    // The screen is only built here and never shown: the pull is counted right after construction,
    // so the synchronisation must already happen in the constructor.
    const auto make = [](int Family) -> std::unique_ptr<TPayAllForm> {
        switch (Family) {
        case 0: return std::make_unique<Tf_PaymentKolektifPLN>();
        case 1: return std::make_unique<Tf_PaymentKolektifMB>();
        case 2: return std::make_unique<Tf_PaymentKolektifBPJSKes>();
        default: return std::make_unique<Tf_PaymentKolektifBPJSTK>();
        }
    };
    // Counts the "510" management messages whose field 48 starts with "001". Others of the same
    // code are left out, so one synchronisation counts as one however many messages it takes.
    const auto pulls = [this](int Since) {
        int count = 0;
        for (const QJsonObject &r : fx.management("510", Since))
            count += SimFixture::field(r, 48).startsWith("001") ? 1 : 0;
        return count;
    };
    const int mark = fx.mark();
    std::unique_ptr<TPayAllForm> form = make(family);
    QCOMPARE(pulls(mark), 1);
    QVERIFY(CollectiveTablesSynchronised());
    QStringList items;
    for (int i = 0; i < form->cbxTambahAnggota->count(); ++i)
        items << form->cbxTambahAnggota->itemText(i);
    // The host's collectors of the other three families were pulled too, so an exact match also
    // checks that the screen lists those of its own family alone.
    QCOMPARE(items, QStringList{collector});
    QCOMPARE(form->cbxTambahAnggota->currentIndex(), -1);

    const int again = fx.mark();
    // Destroys the first screen before the next is built; a plain assignment would build the new
    // one while the old one still existed.
    form.reset();
    // The next family in turn, with 3 going round to 0: after labour comes electricity. A
    // different family shows that the one synchronisation served all four.
    form = make((family + 1) % 4);
    QCOMPARE(pulls(again), 0);
}

// Compares the messages of an open contribution and of two calculated ones field by field. Siti,
// Dewi and Eko are grid rows 1, 2 and 3 in the order they are stored.
void TestPayAllFamilies::labourOpenAndCalculatedContributions()
{
    QVERIFY2(start(), qPrintable(fx.errorString()));
    storeLabour({Siti, Dewi, Eko});
    const int loadMark = fx.mark();
    Tf_PaymentKolektifBPJSTK form;
    form.show();
    chooseCollector(form);
    QCOMPARE(form.rows().size(), 3);
    QCOMPARE(gridCell(form, 1, 1), QByteArray(SitiNik));
    // The whole NIK shows.
    QVERIFY(form.gridPelanggan->columnWidth(1) >=
            form.gridPelanggan->fontMetrics().horizontalAdvance(QString(SitiNik)));
    QCOMPARE(gridCell(form, 1, 3), QByteArray("150.000"));

    // Each calculated member's own programme list.
    const QList<QJsonObject> dewiLoad = fx.requests(loadMark, DewiNik);
    // A member with nothing open takes two requests at loading: the inquiry that finds this out,
    // and the calculation, which is at index 1.
    QCOMPARE(dewiLoad.size(), 2);
    // The programme list starts at position 97 and is padded to 64 characters, so the next part
    // begins at 161. Its ten characters, the district 3201 right-aligned, bring the field to 171.
    QCOMPARE(SimFixture::field(dewiLoad[1], 48).mid(97, 64),
             QByteArray("JHT=Y:03#JKK=Y:03#JKM=Y:03").leftJustified(64, ' '));
    QCOMPARE(SimFixture::field(dewiLoad[1], 48).mid(161), QByteArray("      3201"));
    const QList<QJsonObject> ekoLoad = fx.requests(loadMark, EkoNik);
    // Eko's row has JHT off and a count of 6, so his list differs in both parts. Lists carried
    // over from the member before would show up here.
    QCOMPARE(SimFixture::field(ekoLoad[1], 48).mid(97, 64),
             QByteArray("JHT=N:06#JKK=Y:06#JKM=Y:06").leftJustified(64, ' '));
    QVERIFY(fx.activity().join('\n').contains("Hitung Iuran " + QByteArray(DewiNik) +
                                              "   Nama : " + PadRight("DEWI ANGGRAINI", 30) +
                                              "   pc.999991  prov.(32)"));

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    // The open contribution: the "08" answer sent back as 0200 with 92 "00" and 127 "002".
    const QList<QJsonObject> siti = payments(fx, mark, "800202");
    QCOMPARE(siti.size(), 1);
    QCOMPARE(SimFixture::field(siti[0], 92), QByteArray("00"));
    QCOMPARE(SimFixture::field(siti[0], 127), QByteArray("002"));
    QCOMPARE(SimFixture::field(siti[0], 4).toLongLong(), 150000);

    // The calculated contribution, built from the stored row.
    const QList<QJsonObject> dewi = payments(fx, mark, DewiNik);
    QCOMPARE(dewi.size(), 1);
    const QByteArray data48 = SimFixture::field(dewi[0], 48);
    // The parts are 7, 20, 2, 14, 30, 12, 12 and 74 characters, together 171. The blank 74 take
    // the place of the programme list and district, which stood from position 97 in the
    // calculation.
    QCOMPARE(data48, "9999810" + PadRight(DewiNik, 20) + "02" + "15032024102030" +
                         QByteArray(30, ' ') + QByteArray(12, '0') + "000000002500" +
                         QByteArray(74, ' '));
    QCOMPARE(data48.size(), 171);
    QCOMPARE(SimFixture::field(dewi[0], 11), QByteArray("000003"));
    // Field 63 names the programmes that are switched on, joined by "#". Dewi has three; Eko, with
    // JHT off, has two and no empty place for the third.
    QCOMPARE(SimFixture::field(dewi[0], 63), QByteArray("JHT2030000#JKK2030000#JKM2030000"));
    const QByteArray detail = SimFixture::field(dewi[0], 120);
    // These parts come from the stored row: district, name, job and working hours. The message
    // shows the field itself when the start differs.
    QVERIFY2(detail.startsWith("3201|DEWI ANGGRAINI|STAF|07:30|16:00|IUR0403-2024|"),
             detail.constData());
    // What is paid must be what the cashier saw, so the expected amount is read back from Dewi's
    // grid cell and not written as a number.
    QCOMPARE(SimFixture::field(dewi[0], 4).toLongLong(),
             rupiahFromCurrency(DottedToInt(gridCell(form, 2, 3))));
    const QList<QJsonObject> eko = payments(fx, mark, EkoNik);
    QCOMPARE(SimFixture::field(eko[0], 63), QByteArray("JKK2030000#JKM2030000"));
    QCOMPARE(SimFixture::field(eko[0], 11), QByteArray("000006"));
    // Every field of a calculated contribution: the request envelope with its own reference,
    // field 90 and no expiry, settlement or security fields.
    for (const QJsonObject &paid : {dewi[0], eko[0]}) {
        // QJsonObject gives its keys in text order, where "120" comes before "3". They are sorted
        // as numbers to match the list below, and the exact comparison catches an extra field as
        // well as an absent one.
        QStringList sent = paid.value("fields").toObject().keys();
        std::sort(sent.begin(), sent.end(), [](const QString &A, const QString &B) {
            return A.toInt() < B.toInt();
        });
        QCOMPARE(sent, (QStringList{"3", "4", "7", "11", "12", "13", "18", "32", "35", "37",
                                    "41", "42", "43", "48", "55", "56", "61", "63", "90", "120",
                                    "127"}));
        QCOMPARE(SimFixture::field(paid, 3), QByteArray("180000"));
        QCOMPARE(SimFixture::field(paid, 90), QByteArray(42, '0'));
        QCOMPARE(SimFixture::field(paid, 127), QByteArray("002"));
        QCOMPARE(SimFixture::field(paid, 37).size(), 12);
        // A reference of twelve zeros would pass the length check, so it is ruled out by itself;
        // the comparison after the loop rules out one reference shared by both members.
        QVERIFY(SimFixture::field(paid, 37) != QByteArray(12, '0'));
    }
    QVERIFY(SimFixture::field(dewi[0], 37) != SimFixture::field(eko[0], 37));
    QCOMPARE(fx.printedJobs().size(), 3);
    QVERIFY(summaryLines(form).value(4).startsWith("CETAK SUKSES :      3 Lbr"));
}

// Lets Dewi's payment be booked without an answer, then tries to pay her again from the same grid
// and from two new screens. The mark is taken before the first screen, so the counts at the end
// cover all four clicks.
void TestPayAllFamilies::labourOfUnknownOutcomeStaysOutThatDay()
{
    // With the host's repeat check off, only the client keeps a second contribution out.
    QVERIFY2(start([](QJsonObject &w) {
                 QJsonObject labour = w.value("labour").toObject();
                 labour.insert("repeat_contributions", true);
                 w.insert("labour", labour);
             }),
             qPrintable(fx.errorString()));
    storeLabour({Dewi, Eko});
    QVERIFY(fx.sim->addFault({{"code", "180000"}, {"customer", DewiNik}, {"no_answer", true}}));
    const int mark = fx.mark();
    {
        // The block destroys this screen before the reloads, so what keeps Dewi out afterwards
        // cannot be the screen's own memory.
        Tf_PaymentKolektifBPJSTK form;
        form.show();
        chooseCollector(form);
        MessageScript::queue(MessageButton::Ya);
        MessageScript::queue(MessageButton::Ya); // the question after the unknown row
        form.btnBayarKolektif->click();
        QVERIFY(form.txtSummary->toPlainText().contains("BLM DIKETAHUI:      1 Lbr"));
        // The same grid again: nothing more.
        MessageScript::queue(MessageButton::Ya);
        form.btnBayarKolektif->click();
    }
    // With the fault gone a second payment would be answered normally. What holds it back now is
    // the client's own record of the unknown outcome.
    QVERIFY(fx.sim->clearFaults());
    // Loaded twice to show that reading the record, and pressing the button on the empty grid,
    // does not use it up.
    for (int reload = 0; reload < 2; ++reload) {
        Tf_PaymentKolektifBPJSTK form;
        form.show();
        chooseCollector(form);
        QVERIFY(form.rows().isEmpty());
        QVERIFY(form.txtSummary->toPlainText().contains("  " + QByteArray(DewiNik)));
        MessageScript::queue(MessageButton::Ya);
        form.btnBayarKolektif->click();
    }
    QCOMPARE(payments(fx, mark, DewiNik).size(), 1);
    QCOMPARE(payments(fx, mark, EkoNik).size(), 1);
}

// Eko's income of 0 makes his contribution impossible to calculate, so he is named in the summary
// and gets no grid row. Dewi shows the opposite case: her data was good at loading and stays good
// for the run.
void TestPayAllFamilies::labourRowWithoutUsableDataIsNeverSent()
{
    QVERIFY2(start(), qPrintable(fx.errorString()));
    // A copy, so the shared Eko row keeps its income for the other tests.
    QByteArrayList noIncome = Eko;
    noIncome[4] = "0";
    storeLabour({Dewi, noIncome});
    const int mark = fx.mark();
    Tf_PaymentKolektifBPJSTK form;
    form.show();
    chooseCollector(form);
    // The mark is from before the screen was built, so this also covers loading: not even the
    // inquiry goes out for a member whose row could not be used.
    QVERIFY(fx.requests(mark, EkoNik).isEmpty());
    QVERIFY(form.txtSummary->toPlainText().contains(QByteArray(EkoNik) + " EKO PRASETYO: DATA ANGGOTA TIDAK LENGKAP"));
    QCOMPARE(form.rows().size(), 1);
    // A synchronisation takes the member out of the table: the row read at loading still pays.
    DeleteLabourMemberRow(Collector, DewiNik);
    // Makes sure the row is really gone from the table; otherwise the payment below could have
    // been built from it and would prove nothing.
    QVERIFY(LabourMemberRow(Collector, DewiNik).isEmpty());
    MessageScript::queue(MessageButton::Ya);
    form.btnBayarKolektif->click();
    QCOMPARE(payments(fx, mark, DewiNik).size(), 1);
    // The full 171 characters, the same length as in the byte-for-byte test, show that the message
    // was complete although the stored row no longer exists.
    QCOMPARE(SimFixture::field(payments(fx, mark, DewiNik)[0], 48).size(), 171);
    QVERIFY(payments(fx, mark, EkoNik).isEmpty());
}

// Carried as int in the test data and compared with these names again in the test.
enum Family { Health, Multibiller, Labour };

// Ten faults for three families give 30 rows. The booked flag is false for "closed unhandled"
// alone, where the simulator closes before it handles the payment.
void TestPayAllFamilies::faultOnTheSecondMember_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QJsonObject>("effect");
    QTest::addColumn<bool>("booked"); // the host booked the payment it gave no word on

    const QList<std::tuple<const char *, QJsonObject, bool>> faults{
        {"booked, no answer", {{"no_answer", true}}, true},
        {"closed unhandled", {{"close_unhandled", true}}, false},
        {"cut", {{"cut_bytes", 20}}, true},
        {"delayed past the timeout", {{"delay_ms", 3500}}, true},
        {"00 with a wrong MTI", {{"set_fields", QJsonObject{{"0", "0200"}}}}, true},
        {"00 with the inquiry's field 3", {{"set_fields", QJsonObject{{"3", "380000"}}}}, true},
        {"00 for another amount", {{"set_fields", QJsonObject{{"4", "000000000001"}}}}, true},
        {"header short by 1", {{"header_delta", -1}}, true},
        {"header long by 10", {{"header_delta", 10}}, true},
        {"garbage", {{"raw_hex", "0022" + QString(64, 'F')}}, true},
    };
    for (const auto &[family, name] : {std::pair{Health, "health"},
                                       std::pair{Multibiller, "multibiller"},
                                       std::pair{Labour, "labour"}}) {
        // The row is named after both, such as "health, cut", so a failure tells the family and
        // the fault.
        for (const auto &[fault, effect, booked] : faults)
            QTest::newRow(QByteArray(name).append(", ").append(fault))
                << int(family) << effect << booked;
    }
}

// Every fault the simulator can put on the second of three members' payment: each member is
// sent once, the second is of unknown outcome in the summary, the grid and the journal (never
// paid, never handed back), the host's ledger holds what it booked, and a reload offers nobody.
void TestPayAllFamilies::faultOnTheSecondMember()
{
    QFETCH(int, family);
    QFETCH(QJsonObject, effect);
    QFETCH(bool, booked);

    QByteArrayList ids;  // the members as the journal names them
    QByteArrayList wire; // what names each member's payment on the wire
    // Called twice, for the run and for the reload, so the second screen knows only what the
    // program kept outside the first.
    const auto make = [family]() -> std::unique_ptr<TPayAllForm> {
        if (family == Health)
            return std::make_unique<Tf_PaymentKolektifBPJSKes>();
        if (family == Multibiller)
            return std::make_unique<Tf_PaymentKolektifMB>();
        return std::make_unique<Tf_PaymentKolektifBPJSTK>();
    };
    if (family == Health) {
        QVERIFY2(start([](QJsonObject &w) {
                     setBills(w, {{"900001", "88880001111", "NINA KARLINA", 152500},
                                  {"900001", "88880002222", "ROBERT SILALAHI", 302500},
                                  {"900001", "88880003333", "SRI WAHYUNI", 52500}});
                 }),
                 qPrintable(fx.errorString()));
        ids = {"88880001111", "88880002222", "88880003333"};
        storeMembers("900001", {{ids[0], "NINA", "900001", "081234567890"},
                                {ids[1], "ROBERT", "900001", "081298765432"},
                                {ids[2], "SRI", "900001", "081211112222"}});
        wire = ids;
    } else if (family == Multibiller) {
        // The three members share one product and so one entry, which keeps the change of entry
        // out of what this row tests.
        QVERIFY2(start([](QJsonObject &w) {
                     setBills(w, {{"520011", "0227310001", "TOKO MAKMUR", 187500},
                                  {"520011", "0227310002", "WARUNG SARI", 77500},
                                  {"520011", "0227310003", "BENGKEL JAYA", 102500}});
                 }),
                 qPrintable(fx.errorString()));
        ids = {"0227310001", "0227310002", "0227310003"};
        storeMembers("XXXXXX", {{ids[0], "TOKO", "520011"},
                                {ids[1], "WARUNG", "520011"},
                                {ids[2], "BENGKEL", "520011"}});
        wire = ids;
    } else {
        QVERIFY2(start(), qPrintable(fx.errorString()));
        storeLabour({Siti, Dewi, Eko});
        ids = {SitiNik, DewiNik, EkoNik};
        wire = {"800202", DewiNik, EkoNik}; // the open contribution goes back under its code
    }
    std::unique_ptr<TPayAllForm> form = make();
    form->show();
    chooseCollector(*form);
    QCOMPARE(form->rows().size(), 3);
    QJsonObject fault = effect;
    // The fault is limited to the payment code and the second member, so inquiries and the other
    // members' payments pass untouched. For labour the second is Dewi, whose payment carries her
    // NIK; Siti's would have to be aimed at by her code.
    fault.insert("code", "180000");
    fault.insert("customer", QString::fromLatin1(ids[1]));
    QVERIFY2(fx.sim->addFault(fault), qPrintable(fx.sim->errorString()));

    const int mark = fx.mark();
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::Ya); // the question after the unknown member
    form->btnBayarKolektif->click();
    // Both queued answers were used, so the question after the unknown member really came. Without
    // this a run that went on without asking would pass.
    QCOMPARE(MessageScript::pending(), 0);
    for (const QByteArray &member : wire)
        QCOMPARE(payments(fx, mark, member).size(), 1);
    const QByteArray summary = form->txtSummary->toPlainText().toLatin1();
    QVERIFY2(summary.contains("CETAK SUKSES :      2 Lbr"), summary.constData());
    QVERIFY2(summary.contains("BLM DIKETAHUI:      1 Lbr"), summary.constData());
    // The families have different columns, such as the phone number for health, but the outcome is
    // in the last one for all three.
    const int status = form->gridPelanggan->columnCount() - 1;
    QVERIFY2(gridCell(*form, 2, status).startsWith("BELUM DIKETAHUI"),
             gridCell(*form, 2, status).constData());

    QHash<QByteArray, UnitState> journal;
    for (const JournalUnit &unit :
         PaymentJournal::dayUnits(paymentJournalRoot(), ProgramNow().date()))
        journal.insert(unit.key.customerId, unit.result.state);
    // A member the journal does not hold reads as NotSent, so a missing record fails here just as
    // a wrong state does.
    QCOMPARE(journal.value(ids[0], UnitState::NotSent), UnitState::Paid);
    QCOMPARE(journal.value(ids[1], UnitState::NotSent), UnitState::Unknown);
    QCOMPARE(journal.value(ids[2], UnitState::NotSent), UnitState::Paid);
    const QJsonArray bookings = fx.sim->control({{"cmd", "ledger"}}).value("bookings").toArray();
    // The first and third payments are booked in every row, and the second is added when the host
    // booked it without the client learning so.
    QCOMPARE(int(bookings.size()), booked ? 3 : 2);

    QVERIFY(fx.sim->clearFaults());
    std::unique_ptr<TPayAllForm> again = make();
    again->show();
    chooseCollector(*again);
    // The two paid members and the unknown one are kept out alike. This holds also where the host
    // booked nothing and would still call the bill open.
    QVERIFY(again->rows().isEmpty());
    QVERIFY(again->txtSummary->toPlainText().toLatin1().contains("  " + ids[1]));
}

// The class with Q_OBJECT is declared in this source file, so moc's output is included below;
// without it the program would not link.
QTEST_MAIN(TestPayAllFamilies)
#include "tst_payAllFamilies.moc"
