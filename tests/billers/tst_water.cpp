// The water screen against loket-sim: customers of both water hosts fetched page by page into one
// list and paid in one run from the cash field, one payment per customer on its first page's
// answer with every receipt sheet; the default company and the host it picks; the pages a first
// answer may lead to; rows that are refused whole; customers kept apart however the host names
// them; and faults on pages, payments and sheets.

#include "billers/u_pdam.h"

#include "products/pagedInquiry.h"

#include "common/uStatusState.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "platform/registry.h"
#include "shell/registrySettings.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentOutcome.h"
#include "vkunit/vkRupiahEdit.h"

#include "cashierFixture.h"
#include "listScreenDriving.h"
#include "runSummaryCatcher.h"
#include "simFixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using listscreen::cell;
using listscreen::key;
using testsupport::FixedNow;
using testsupport::shownTexts;
using testsupport::type;

namespace
{

constexpr char Kota[] = "400411"; // entry 5
constexpr char Kab[] = "400431";  // entry 6
constexpr char Dewi[] = "110054321";  // three periods with penalties, admin 2.500
constexpr char Rudi[] = "110077777";  // three periods, admin 2.500
constexpr char Hadi[] = "110012345";  // one period
constexpr char Agus[] = "220033333";  // three pages of three, admin 2.000 a page
constexpr char Sri[] = "220044444";   // two periods, three sheets
// This text must match a run's closing box byte for byte. mainRoad() and customersKeptApart()
// compare it with the complete list of boxes shown, so they also prove that no other box came up.
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";

// Sets Key of the demo bill of Id.
std::function<void(QJsonObject &)> billKey(const QString &Id, const QString &Key,
                                           const QJsonValue &Value)
{
    // The captures are copies because the returned function runs later, inside start(), when the
    // caller's arguments may be gone. If no bill carries Id, the world stays as it was and nothing
    // reports it.
    return [=](QJsonObject &world) {
        QJsonArray bills = world.value("bills").toArray();
        for (int i = 0; i < bills.size(); ++i) {
            QJsonObject bill = bills[i].toObject();
            // A bill can answer to several numbers and any of them finds it. The loop has no
            // break, so every bill that lists Id gets the new value.
            if (bill.value("unique_numbers").toArray().contains(Id)) {
                bill.insert(Key, Value);
                bills[i] = bill;
            }
        }
        // Qt's JSON values are copies, not references into the world. The bill has to go back into
        // the array and the array back into the world, or the change is lost.
        world.insert("bills", bills);
    };
}

} // namespace

// init() starts a simulator with the plain demo world before each case. A case that needs another
// world or a shorter timeout calls fx.finish() and then start() again, and does so before open(),
// because opening the form already talks to the host. Positions taken with fx.mark() limit later
// checks to the requests sent after them.
class TestWater : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_pdam> form;

    // Starts the simulator and puts the settings the form depends on back to known values. A
    // failure is only logged and returned here, so the caller has to wrap the call in QVERIFY.
    bool start(std::function<void(QJsonObject &)> change = {}, int timeoutSeconds = 5)
    {
        const bool started = fx.start({.change = std::move(change),
                                       .entry = ServiceEntry::ElectricityPostpaid,
                                       .timeoutSeconds = timeoutSeconds});
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        PdamMask = "11";
        // defaultCompany() writes other values here. The reset makes each case begin with the
        // empty value, which selects the first company, so mainRoad() can expect Kota without
        // choosing it.
        writeRegistryString(RegistryPath::DefaultWaterCompany, "");
        return started;
    }

    bool open() { return listscreen::open(form); }

    void choose(const QByteArray &code)
    {
        // QFAIL returns from this helper only. The case is marked failed, but inquire() still
        // carries on with typing and clicking.
        if (!listscreen::choose(form->cbxProduk, code))
            QFAIL("no such company");
    }

    // Drives the same widgets a cashier uses. The click returns only when the whole inquiry is
    // over, with its further pages, so a case that expects a box has to queue the answer before
    // this call and can check the results straight after it.
    void inquire(const QByteArray &code, const QByteArray &id)
    {
        choose(code);
        type(form->txtIdpel, QString::fromLatin1(id));
        QTest::mouseClick(form->btnProses, Qt::LeftButton);
    }

    void payAll(qint64 cash) { listscreen::payAll(form.get(), cash); }

    // With customer left empty, the requests of all customers with this processing code are
    // returned. paymentFaults() uses that to show that nobody else asked for sheets.
    QList<QJsonObject> sent(int since, const QByteArray &code, const QByteArray &customer = {})
    {
        return listscreen::sent(fx, since, code, customer);
    }

    QByteArrayList screenLog() const { return listscreen::screenLog(fx); }

private slots:
    void initTestCase()
    {
        QVERIFY2(listscreen::setUpProgram(fx, this), qPrintable(fx.errorString()));
    }
    // Clearing the dialog script lets a case read DialogScript::shown() from index 0 and find its
    // own dialogs there.
    void init()
    {
        QVERIFY(start());
        DialogScript::clear();
    }
    // Qt Test calls this after a failed case too, so a case may return early from a QVERIFY
    // without closing the form or the simulator itself.
    void cleanup() { listscreen::endCase(fx, form); }
    void cleanupTestCase() { listscreen::tearDownProgram(); }

    void mainRoad();
    void defaultCompany_data();
    void defaultCompany();
    void companyCodesAndHosts();
    void paging_data();
    void paging();
    void rows_data();
    void rows();
    void customersKeptApart();
    void failedPageClearsTheScreen_data();
    void failedPageClearsTheScreen();
    void paymentFaults_data();
    void paymentFaults();
    void hint();
    void keys_data();
    void keys();
    void separatorRefusedInTheId();
};

// A penalty customer of the first host and the three-page customer of the second, paid in one
// run: one payment each on its first page's answer for its own sum, receipts 62 + 121 and the
// sheets, the balance after every printed sheet, the exact log lines, the grid cleared.
void TestWater::mainRoad()
{
    // init() has already started a simulator with the unchanged world, so it is ended before the
    // second start. Two sheets for Agus mean that his payment is followed by exactly one "170000"
    // request.
    fx.finish();
    QVERIFY(start(billKey(Agus, "sheets", 2)));
    // Taken before open(), because the echo goes out while the form opens and would otherwise lie
    // before the mark.
    const int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(form->title(), QString(WaterTitle));
    QCOMPARE(form->product(), QByteArray(Kota));
    // The company's host is selected before the echo.
    const QList<QJsonObject> echoes = fx.management("001", mark);
    QCOMPARE(echoes.size(), 1);
    QCOMPARE(echoes[0].value("entry").toInt(), ServiceEntry::WaterLow);
    QVERIFY(PdamSecondHost == false);
    // Before any inquiry the penalty column is hidden along with the internal columns from
    // ColAnswer on. Only an answer with penalties brings it out.
    for (int c = 0; c < Tf_pdam::ColumnCount; ++c)
        QCOMPARE(form->sgPerorangan->isColumnHidden(c),
                 c >= Tf_pdam::ColAnswer || c == Tf_pdam::ColPenalty);

    inquire(Kota, Dewi);
    QVERIFY(!form->sgPerorangan->isColumnHidden(Tf_pdam::ColPenalty));
    inquire(Kab, Agus);
    // No one switched hosts by hand: inquiring for a company of the other host moves the
    // connection and the flag with it.
    QVERIFY(PdamSecondHost);
    QVERIFY(MessageScript::shown().isEmpty());
    // The last answer has no penalty: DENDA hidden again.
    QVERIFY(form->sgPerorangan->isColumnHidden(Tf_pdam::ColPenalty));

    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    // One request for Dewi and three for Agus. Each further request carries the mark of the page
    // just received: "001003" (page 1 of 3) asks for page 2, "002003" for page 3, and the "003003"
    // that answers it ends the series.
    QCOMPARE(inquiries.size(), 4);
    const QList<std::pair<int, QByteArray>> expectedInquiries{
        {5, ""}, {6, ""}, {6, "001003"}, {6, "002003"}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(inquiries[i].value("entry").toInt(), expectedInquiries[i].first);
        QCOMPARE(SimFixture::field(inquiries[i], 120), expectedInquiries[i].second);
    }
    // Field 48 is built at fixed widths: seven characters from the company code and a "0", the id
    // padded with blanks to 20, then "00". The id therefore starts at offset 7, which the request
    // list further down relies on.
    QCOMPARE(SimFixture::field(inquiries[0], 48),
             QByteArray("4004110") + QByteArray(Dewi).leftJustified(20) + "00");

    const QTableWidget *grid = form->sgPerorangan;
    QCOMPARE(grid->rowCount(), 12);
    // The fee is split per answer and its remainder goes to that answer's first row. Dewi: 2.500
    // over 3 gives 833 with 1 left, so 834, 833, 833, and row 1 is 48.000 + 5.000 + 834 = 53.834.
    // Agus: 2.000 a page gives 666 with 2 left, so 668 on the first row of a page and 666 on the
    // others.
    const QList<QByteArrayList> rows{
        {"1", Dewi, "DEWI KARTIKA", "JAN24", "48.000", "5.000", "834", "53.834"},
        {"2", Dewi, "DEWI KARTIKA", "FEB24", "52.000", "5.000", "833", "57.833"},
        {"3", Dewi, "DEWI KARTIKA", "MAR24", "50.500", "0", "833", "51.333"},
        {"4", Agus, "AGUS SALIM", "JAN24", "41.000", "0", "668", "41.668"},
        {"12", Agus, "AGUS SALIM", "SEP24", "41.500", "0", "666", "42.166"}};
    for (const QByteArrayList &row : rows) {
        const int r = row[0].toInt() - 1;
        for (int c = 0; c < row.size(); ++c)
            QCOMPARE(cell(grid, r, c), row[c]);
    }
    // The unit number ties rows to one payment. Rows 4 to 12 came from three separate answers and
    // still share a unit, while Dewi's rows have another.
    QCOMPARE(cell(grid, 0, Tf_pdam::ColUnit), cell(grid, 2, Tf_pdam::ColUnit));
    QCOMPARE(cell(grid, 3, Tf_pdam::ColUnit), cell(grid, 11, Tf_pdam::ColUnit));
    QVERIFY(cell(grid, 0, Tf_pdam::ColUnit) != cell(grid, 3, Tf_pdam::ColUnit));
    QCOMPARE(form->list().units().size(), 2);
    QCOMPARE(PdamGroupCounter, 2);
    // 163.000 for Dewi (53.834 + 57.833 + 51.333) and 389.500 for Agus. The two payments below
    // carry the same sums.
    QCOMPARE(form->txtTotal->text(), QString("552.500"));
    // Row index 3 is the first row of Agus's first page. The answer is copied now because the run
    // empties the list.
    const QByteArray firstPage = form->list().rows().at(3).answer;

    // Holds back the answer to the second payment so that the progress window stays up long enough
    // to be read.
    QVERIFY(fx.sim->addFault(
        {{"code", "180000"}, {"customer", QString::fromLatin1(Agus)}, {"delay_ms", 400}}));
    QString caption;
    // Has to be armed before payAll(), which does not return until the run is over. At 250 ms the
    // first payment should be done and the second still waiting out its 400 ms delay, so the
    // caption shows 2 of 2.
    QTimer::singleShot(250, form.get(), [&] { caption = F_ProsesThread->caption(); });
    const int paid = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // Must exist before the run starts in order to see its summary window. A run without any fault
    // is expected to show none.
    RunSummaryCatcher summary;
    payAll(600000);
    QCOMPARE(caption, QString("Proses 2 dari 2 : ") + Agus);
    QVERIFY(summary.titles.isEmpty());
    QCOMPARE(shownTexts(), QByteArrayList{Done});
    QCOMPARE(DialogScript::shown().value(0).text, QString("Cetak Rekening ?"));

    // Turns each request into one line so that a single comparison covers order, host, amount and
    // field 120. Converting field 4 to a number drops its leading zeros, and mid(7, 9) cuts the
    // nine-digit id out of field 48.
    QByteArrayList order;
    for (const QJsonObject &r : fx.requests(paid)) {
        order << (r.value("mti").toString() == "0800"
                      ? "admin " + SimFixture::field(r, 70)
                      : SimFixture::field(r, 3) + " " + SimFixture::field(r, 48).mid(7, 9) + " " +
                            QByteArray::number(r.value("entry").toInt()) + " " +
                            QByteArray::number(SimFixture::field(r, 4).toLongLong()) + " " +
                            SimFixture::field(r, 120));
    }
    // An "admin 200" message follows each payment and also the extra sheet, before the next
    // request goes out. Agus pays with "001003", the mark of his first page, although the last
    // page received was marked "003003". The sheet is asked for on the same host with amount 0 and
    // sheet number 1.
    QCOMPARE(order, (QByteArrayList{"180000 110054321 5 163000 ", "admin 200",
                                    "180000 220033333 6 389500 001003", "admin 200",
                                    "170000 220033333 6 0 1", "admin 200"}));
    // The three-page customer pays on its first page's answer.
    TIsoZUV first;
    first.Unpack(firstPage);
    QCOMPARE(SimFixture::field(sent(paid, "180000", Agus).value(0), 37), first.GetBit(37));

    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    // One receipt for each customer and one extra sheet for Agus.
    QCOMPARE(jobs.size(), 3);
    for (int j = 0; j < 2; ++j) {
        const QByteArray id = j == 0 ? Dewi : Agus;
        QVERIFY(jobs[j].bytes.contains("CNSTRUK PEMBAYARAN PDAM") || jobs[j].bytes.contains(id));
        // Field 121 follows field 62.
        QVERIFY2(jobs[j].bytes.contains("IDPEL : " + id), jobs[j].bytes.constData());
    }
    QVERIFY(jobs[2].bytes.contains("LEMBAR 2/2"));

    // The log is compared whole, so its wording and order are fixed. A customer's first page is
    // logged as "Inquiry" and later pages as "Next Inquiry".
    QByteArrayList expected{"Inquiry id." + QByteArray(Dewi) + " pc.400411",
                            "Inquiry Resp id." + QByteArray(Dewi) +
                                " pc.400411 0.0210 3.380000 39.00",
                            "Inquiry id." + QByteArray(Agus) + " pc.400431",
                            "Inquiry Resp id." + QByteArray(Agus) +
                                " pc.400431 0.0210 3.380000 39.00"};
    for (int page = 0; page < 2; ++page) {
        expected << "Next Inquiry id." + QByteArray(Agus) + " pc.400431"
                 << "Next Inquiry Resp id." + QByteArray(Agus) + " pc.400431 0.0210 3.380000 39.00";
    }
    // Amounts appear without leading zeros. The sheet's request line shows 3.170000 while its
    // response line shows 3.180000, and both are part of the expected text.
    expected << "Payment id." + QByteArray(Dewi) + " 4.163000"
             << "Payment Resp id." + QByteArray(Dewi) + " 0.0210 3.180000 120.1"
             << "Payment id." + QByteArray(Agus) + " 4.389500"
             << "Payment Resp id." + QByteArray(Agus) + " 0.0210 3.180000 120.2"
             << "Payment L id." + QByteArray(Agus) + " 3.170000 L.1"
             << "Payment Resp L id." + QByteArray(Agus) + " 0.0210 3.180000 39.00";
    QCOMPARE(screenLog(), expected);

    // After a run the grid, the list, the group counter and the total all have to be empty
    // together. A remainder in one of them would mix with the next customer's bill.
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(form->list().isEmpty());
    QCOMPARE(PdamGroupCounter, 0);
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    // A finished run leaves no journal entry open.
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
}

void TestWater::defaultCompany_data()
{
    QTest::addColumn<QByteArray>("value"); // the default-company value
    QTest::addColumn<int>("index");        // the company chosen
    QTest::addColumn<int>("echoEntry");    // where the echo goes (0: the connection open)
    QTest::newRow("second company") << QByteArray("1") << 1 << 6;
    // A value that is not a number falls back to the first company, as an empty one does. A number
    // outside the list, as in the rows below, chooses none.
    QTest::newRow("no number: the first") << QByteArray("x") << 0 << 5;
    QTest::newRow("none: the first") << QByteArray() << 0 << 5;
    QTest::newRow("past the list") << QByteArray("2") << -1 << 0;
    QTest::newRow("far past the list") << QByteArray("99") << -1 << 0;
    QTest::newRow("negative") << QByteArray("-1") << -1 << 0;
}

// The default company picks the host before the echo; with no company chosen, PROSES sends
// nothing. SET DEFAULT stores the index.
void TestWater::defaultCompany()
{
    QFETCH(QByteArray, value);
    QFETCH(int, index);
    QFETCH(int, echoEntry);
    // The form reads the value when it opens, so it must be written after init() has reset it and
    // before open().
    writeRegistryString(RegistryPath::DefaultWaterCompany, value);
    const int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(form->cbxProduk->currentIndex(), index);
    const QList<QJsonObject> echoes = fx.management("001", mark);
    // One echo goes out even when no company could be chosen. Where it goes is checked only for
    // rows that name an entry.
    QCOMPARE(echoes.size(), 1);
    if (echoEntry)
        QCOMPARE(echoes[0].value("entry").toInt(), echoEntry);
    // PROSES has to stop before anything is sent. The check counts requests of every kind, not
    // just inquiries.
    if (index < 0) {
        const int before = fx.mark();
        MessageScript::queue(MessageButton::OK);
        type(form->txtIdpel, QString::fromLatin1(Hadi));
        QTest::mouseClick(form->btnProses, Qt::LeftButton);
        QCOMPARE(MessageScript::last().text, QByteArray(NoProductText));
        QCOMPARE(fx.requests(before).size(), 0);
        return;
    }
    // Kab is the second company, so index 1 is stored as "1". In the first row that value was
    // there already; it is the rows "x" and empty that show the button writes it.
    choose(Kab);
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnSetDefault, Qt::LeftButton);
    QCOMPARE(MessageScript::last().number, 98);
    QCOMPARE(MessageScript::last().text, QByteArray("\"PDAM KAB BANDUNG\" DISIMPAN SEBAGAI DEFAULT"));
    QCOMPARE(readRegistryString(RegistryPath::DefaultWaterCompany), QByteArray("1"));
}

// 400420 itself goes to the second host; the inquiry of each company goes to its own host
// whatever was connected.
void TestWater::companyCodesAndHosts()
{
    fx.finish();
    QVERIFY(start([](QJsonObject &world) {
        QJsonObject catalogues = world.value("catalogues").toObject();
        // Companies are separated by "#", and name from code by "|". The closing CHK part is not a
        // company, so the box holds two. The codes 400419 and 400420 lie on either side of the
        // border between the hosts.
        catalogues.insert("616", QJsonObject{{"file", "LIST616.txt"},
                                             {"text", "PDAM A|400419#PDAM B|400420#CHK"}});
        world.insert("catalogues", catalogues);
    }));
    QVERIFY(open());
    QCOMPARE(form->cbxProduk->count(), 2);
    // The order matters. The form opens on the first company, 400419, and so on entry 5. Asking
    // for 400420 first forces a move to entry 6, and 400419 then forces the move back.
    for (const auto &[code, entry] : QList<std::pair<QByteArray, int>>{{"400420", 6}, {"400419", 5}}) {
        const int mark = fx.mark();
        MessageScript::queue(MessageButton::OK);
        inquire(code, "999");
        const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
        QCOMPARE(inquiries.size(), 1);
        QCOMPARE(inquiries[0].value("entry").toInt(), entry);
    }
}

void TestWater::paging_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the three-page customer's inquiries
    QTest::addColumn<QByteArrayList>("asked"); // field 120 of each request
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("box"); // empty: none

    // A count of 1 limits the fault to the first inquiry, so later pages would be answered
    // normally if the form asked for them.
    const auto first = [](const QJsonObject &set) {
        return QJsonObject{{"count", 1}, {"set_fields", set}};
    };
    QTest::newRow("three pages") << QJsonObject() << QByteArrayList{"", "001003", "002003"} << 9
                                 << QByteArray();
    // A mark is the page number followed by the number of pages, three digits each. "003003" is
    // page 3 of 3, so nothing is left to ask for and the three rows of this answer stand alone.
    QTest::newRow("last page first") << first({{"120", "003003"}}) << QByteArrayList{""} << 3
                                     << QByteArray();
    QTest::newRow("no mark") << first({{"120", ""}}) << QByteArrayList{""} << 3 << QByteArray();
    QTest::newRow("one page") << first({{"120", "001001"}}) << QByteArrayList{""} << 3
                              << QByteArray();
    // On a first answer an unreadable mark, like a missing one, means a bill of a single page and
    // raises no box. On a later page, as in the last two rows of this table, it refuses the whole
    // bill.
    QTest::newRow("mark no number") << first({{"120", "00x003"}}) << QByteArrayList{""} << 3
                                    << QByteArray();
    QTest::newRow("refused first page")
        << first({{"39", "14"}, {"62", "TIDAK ADA"}}) << QByteArrayList{""} << 0
        << QByteArray("TIDAK ADA");
    // The host answers the second page with the first page's mark: the bill goes.
    QTest::newRow("page repeated")
        << QJsonObject{{"fields", QJsonObject{{"120", "001003"}}},
                       {"set_fields", QJsonObject{{"120", "001003"}}}}
        << QByteArrayList{"", "001003"} << 0 << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.");
    QTest::newRow("page mark unreadable")
        << QJsonObject{{"fields", QJsonObject{{"120", "001003"}}},
                       {"set_fields", QJsonObject{{"120", "0020x3"}}}}
        << QByteArrayList{"", "001003"} << 0 << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.");
}

void TestWater::paging()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArrayList, asked);
    QFETCH(int, rows);
    QFETCH(QByteArray, box);
    QVERIFY(open());
    if (!fault.isEmpty()) {
        // Every fault in the table concerns Agus's inquiries, so these two keys are added here
        // rather than in each row. The plain row has no fault and skips this.
        fault.insert("code", "380000");
        fault.insert("customer", Agus);
        QVERIFY(fx.sim->addFault(fault));
    }
    const int mark = fx.mark();
    if (!box.isEmpty())
        MessageScript::queue(MessageButton::OK);
    inquire(Kab, Agus);
    QByteArrayList fields;
    for (const QJsonObject &r : fx.transactions("380000", mark))
        fields << SimFixture::field(r, 120);
    QCOMPARE(fields, asked);
    QCOMPARE(form->sgPerorangan->rowCount(), rows);
    // The grid and the list behind it must agree, since the payment works from the list and the
    // cashier sees the grid.
    QCOMPARE(form->list().size(), rows);
    // Only the beginning is compared, because the box goes on with the customer id and a request
    // to try again.
    if (!box.isEmpty())
        QVERIFY2(MessageScript::last().text.startsWith(box), MessageScript::last().text.constData());
    if (!rows)
        QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
}

void TestWater::rows_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QJsonObject>("set"); // fields of its first answer
    QTest::addColumn<QByteArrayList>("shares"); // column 6 of each row; empty: refused whole
    QTest::addColumn<bool>("penalty");          // DENDA shown
    QTest::addColumn<QByteArray>("box");

    // rows() compares the complete text, including the id and the closing line.
    const QByteArray incomplete = "DATA TAGIHAN DARI HOST TIDAK LENGKAP.\r\nID PELANGGAN : " +
                                  QByteArray(Rudi) + "\r\nSilahkan ulangi lagi !";
    QTest::newRow("2.500 over 3") << QByteArray(Rudi) << QJsonObject()
                                  << QByteArrayList{"834", "833", "833"} << false << QByteArray();
    // Field 4 agrees with the changed items: 61.000 + 58.000 + 2.500 = 121.500. Rudi has three
    // periods but only two items here, and that is accepted: two rows, each with 1.250 of the fee
    // and no remainder.
    QTest::newRow("2.500 over 2")
        << QByteArray(Rudi) << QJsonObject{{"62", "61000|0#58000|0"}, {"4", "000000121500"}}
        << QByteArrayList{"1.250", "1.250"} << false << QByteArray();
    QTest::newRow("language 1") << QByteArray(Dewi) << QJsonObject()
                                << QByteArrayList{"834", "833", "833"} << true << QByteArray();
    // Four items of 1 and the fee of 2.500 make 2.504, just what field 4 says. The sum is
    // therefore right, and the refusal can only come from the fourth item having no period.
    QTest::newRow("fewer periods than items")
        << QByteArray(Rudi) << QJsonObject{{"62", "1|0#1|0#1|0#1|0"}, {"4", "000000002504"}}
        << QByteArrayList{} << false << incomplete;
    QTest::newRow("no item") << QByteArray(Rudi) << QJsonObject{{"62", ""}} << QByteArrayList{}
                             << false << incomplete;
    // The middle item has an empty bill. Listing the other two would show the customer a bill with
    // a month left out, so the whole answer is refused.
    QTest::newRow("item without its bill")
        << QByteArray(Rudi) << QJsonObject{{"62", "61000|0#|0#60000|0"}} << QByteArrayList{}
        << false << incomplete;
    QTest::newRow("bill no whole amount")
        << QByteArray(Rudi) << QJsonObject{{"62", "61000.5|0#58000|0#60000|0"}}
        << QByteArrayList{} << false << incomplete;
    // Only field 4 is replaced and the items stay as they are, so this row tests the sum check
    // alone.
    QTest::newRow("field 4 other than the items")
        << QByteArray(Rudi) << QJsonObject{{"4", "000000181501"}} << QByteArrayList{} << false
        << incomplete;
}

// The admin fee in whole rupiah, the remainder on the first row; an answer that does not add up
// or leaves a part out adds no row and no total.
void TestWater::rows()
{
    QFETCH(QByteArray, id);
    QFETCH(QJsonObject, set);
    QFETCH(QByteArrayList, shares);
    QFETCH(bool, penalty);
    QFETCH(QByteArray, box);
    QVERIFY(open());
    if (!set.isEmpty()) {
        QVERIFY(fx.sim->addFault({{"code", "380000"},
                                  {"customer", QString::fromLatin1(id)},
                                  {"count", 1},
                                  {"set_fields", set}}));
    }
    if (!box.isEmpty())
        MessageScript::queue(MessageButton::OK);
    inquire(Kota, id);
    if (!box.isEmpty())
        QCOMPARE(MessageScript::last().text, box);
    const QTableWidget *grid = form->sgPerorangan;
    // The number of shares is also the number of rows expected, so an empty list stands for a
    // refused answer.
    QCOMPARE(grid->rowCount(), int(shares.size()));
    qint64 sum = 0;
    for (int r = 0; r < shares.size(); ++r) {
        QCOMPARE(cell(grid, r, Tf_pdam::ColAdmin), shares[r]);
        // The total is compared with the amounts in the list rather than with a fixed number. For
        // a refused answer both have to be 0.
        sum += form->list().rows().at(r).amount;
    }
    QCOMPARE(form->txtTotal->GetNumerik(), currencyFromRupiah(sum));
    // A refused answer adds no row, so the penalty column is checked only when there are rows.
    if (!shares.isEmpty())
        QCOMPARE(!grid->isColumnHidden(Tf_pdam::ColPenalty), penalty);
}

// "0012345" answered as "12345", then another customer, then "12345" and "012345" (also
// answered as "12345"): both refused, one before the request, one on its answer; each customer
// paid once with its own amount on its own answer. A period answered twice adds no row.
void TestWater::customersKeptApart()
{
    fx.finish();
    QVERIFY(start([](QJsonObject &world) {
        QJsonArray bills = world.value("bills").toArray();
        // One bill that answers to three numbers. The host names the customer "12345" whichever
        // was asked for, so the typed id and the answered id differ. Its payment comes to 10.000 +
        // 11.000 + 2.000 = 23.000.
        bills.append(QJsonObject{{"product", Kota},
                                 {"unique_numbers", QJsonArray{"12345", "0012345", "012345"}},
                                 {"name", "BUDI RENAMED"},
                                 {"admin_fee", 2000},
                                 {"reference1", ""},
                                 {"reference2", ""},
                                 {"periods", QJsonArray{QJsonObject{{"period", "JAN24"}, {"bill", 10000}},
                                                        QJsonObject{{"period", "FEB24"}, {"bill", 11000}}}}});
        // The same month twice in one answer, to see that the bill is dropped whole and not just
        // its second row.
        bills.append(QJsonObject{{"product", Kota},
                                 {"unique_numbers", QJsonArray{"777"}},
                                 {"name", "TWICE"},
                                 {"admin_fee", 2000},
                                 {"reference1", ""},
                                 {"reference2", ""},
                                 {"periods", QJsonArray{QJsonObject{{"period", "JAN24"}, {"bill", 5000}},
                                                        QJsonObject{{"period", "JAN24"}, {"bill", 5000}}}}});
        world.insert("bills", bills);
    }));
    QVERIFY(open());
    inquire(Kota, "0012345");
    inquire(Kota, Hadi);
    // Two rows for the customer answered as "12345" and one for Hadi. The grid shows the id from
    // the answer, not the "0012345" that was typed.
    QCOMPARE(form->sgPerorangan->rowCount(), 3);
    QCOMPARE(cell(form->sgPerorangan, 0, Tf_pdam::ColId), QByteArray("12345"));

    int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // This id equals one already listed, so it is refused without asking the host.
    inquire(Kota, "12345");
    QCOMPARE(MessageScript::last().text, QByteArray("Customer ID : 12345 sudah terdapat pada list !!!"));
    QCOMPARE(fx.requests(mark).size(), 0);
    MessageScript::queue(MessageButton::OK);
    // "012345" matches nothing in the list until the host answers it as "12345". The mark is still
    // the one from before the previous attempt, so the count of 1 covers both attempts.
    inquire(Kota, "012345");
    QCOMPARE(MessageScript::last().text, QByteArray("Customer ID : 12345 sudah terdapat pada list !!!"));
    QCOMPARE(fx.transactions("380000", mark).size(), 1);
    MessageScript::queue(MessageButton::OK);
    MessageScript::queue(MessageButton::OK);
    inquire(Kota, "777");
    // mid(2) skips the two refusals above. The row count stays at 3, so even the first JAN24 row
    // of this customer was not kept.
    QCOMPARE(shownTexts().mid(2), (QByteArrayList{
                                     "Customer ID 777 dengan bulan tagihan JAN24\rSudah ada dalam grid."}));
    QCOMPARE(form->sgPerorangan->rowCount(), 3);
    QCOMPARE(form->list().units().size(), 2);
    // Forgets the boxes of the inquiries, so that the check after the run sees only those of the
    // run.
    MessageScript::clear();

    mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    payAll(200000);
    QCOMPARE(shownTexts(), QByteArrayList{Done});
    const QList<QJsonObject> payments = sent(mark, "180000");
    QCOMPARE(payments.size(), 2);
    // The first payment is the 23.000 worked out above. The second is Hadi's single bill, and
    // neither amount contains any part of the refused inquiries.
    QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), 23000);
    QVERIFY(SimFixture::field(payments[0], 48).contains("12345"));
    QCOMPARE(SimFixture::field(payments[1], 4).toLongLong(), 87000);
    QVERIFY(SimFixture::field(payments[1], 48).contains(Hadi));
}

void TestWater::failedPageClearsTheScreen_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the second page's request
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("box");
    QTest::newRow("silent page") << QJsonObject{{"no_answer", true}} << QByteArray("U02:W-TR")
                                 << QByteArray(water::NoAnswerText);
    QTest::newRow("refused page")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", "HALAMAN GAGAL"}}}}
        << QByteArray("U02:I-TR") << QByteArray("HALAMAN GAGAL");
    // Without field 48 the page does not say whose bill it holds or for which periods, so it
    // counts as incomplete although its other fields are there.
    QTest::newRow("page without its record")
        << QJsonObject{{"set_fields", QJsonObject{{"48", ""}}}} << QByteArray("U02:I-TR")
        << QByteArray("DATA TAGIHAN DARI HOST TIDAK LENGKAP.");
}

// A page that fails takes the whole screen with it: no bill is ever listed in part.
void TestWater::failedPageClearsTheScreen()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, box);
    fx.finish();
    // Two seconds instead of the usual five, so that the row with the silent page does not wait
    // longer than needed.
    QVERIFY(start({}, 2));
    QVERIFY(open());
    // Hadi is listed without trouble first. His row must disappear as well, which shows that the
    // whole screen is cleared and not only the bill that failed.
    inquire(Kota, Hadi);
    fault.insert("code", "380000");
    fault.insert("customer", Agus);
    // Field 120 is "001003" only in the request for the second page. The first page is therefore
    // answered normally, and the failure comes when part of the bill is already there.
    fault.insert("fields", QJsonObject{{"120", "001003"}});
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    inquire(Kab, Agus);
    QCOMPARE(MessageScript::last().code, code);
    QVERIFY2(MessageScript::last().text.contains(box), MessageScript::last().text.constData());
    // The first page and the failed second one. The failed page is not asked for again, and the
    // third is never requested.
    QCOMPARE(fx.transactions("380000", mark).size(), 2);
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    QVERIFY(form->list().isEmpty());
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    QCOMPARE(PdamGroupCounter, 0);
}

void TestWater::paymentFaults_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArrayList>("boxes");
    QTest::addColumn<int>("payments");
    QTest::addColumn<QByteArrayList>("sheets"); // field 120 of each "170000" sent
    QTest::addColumn<int>("state"); // the unit's state in the day's journal (-1: not there)
    QTest::addColumn<bool>("summary");          // the run's summary window shown

    const QByteArray unknown = unknownOutcomeText(Agus);
    // The host has booked the payment but the form cannot know it. No answer and a cut answer are
    // handled alike: the unknown-outcome box, one single payment request, no sheets and the state
    // Unknown.
    QTest::newRow("booked and never answered")
        << QByteArray(Agus) << QJsonObject{{"code", "180000"}, {"no_answer", true}}
        << QByteArrayList{unknown} << 1 << QByteArrayList{} << int(UnitState::Unknown) << true;
    QTest::newRow("answer cut")
        << QByteArray(Agus) << QJsonObject{{"code", "180000"}, {"cut_bytes", 20}}
        << QByteArrayList{unknown} << 1 << QByteArrayList{} << int(UnitState::Unknown) << true;
    // Field 120 announces sheets, but a refused payment must not lead to any request for them. The
    // "|" in field 62 becomes a line break in the box. A refused payment leaves no unit in the
    // day's journal, hence -1.
    QTest::newRow("refused, announcing sheets")
        << QByteArray(Sri)
        << QJsonObject{{"code", "180000"},
                       {"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK|HOST"}, {"120", "3"}}}}
        << QByteArrayList{"DITOLAK\r\nHOST"} << 1 << QByteArrayList{} << -1
        << true;
    // The payment's own answer is sheet 1 of 3, and the numbers 1 and 2 ask for sheets 2 and 3.
    // Number 1 stays unanswered, so the box names sheet 2/3, yet number 2 is still requested. The
    // payment itself counts as Paid, and no summary window appears.
    QTest::newRow("second sheet missing")
        << QByteArray(Sri)
        << QJsonObject{{"code", "170000"}, {"fields", QJsonObject{{"120", "1"}}}, {"no_answer", true}}
        << QByteArrayList{"PEMBAYARAN IDPEL " + QByteArray(Sri) +
                              " BERHASIL, LEMBAR STRUK 2/3 TIDAK DITERIMA.\r\nJANGAN DIBAYAR "
                              "ULANG, CETAK ULANG LEWAT MENU CETAK ULANG.",
                          Done}
        << 1 << QByteArrayList{"1", "2"} << int(UnitState::Paid) << false;
}

// The run goes on to the other customer; an unknown payment is never resent nor told to retry;
// sheets follow only a payment that was accepted, and a missing one does not stop the next.
void TestWater::paymentFaults()
{
    QFETCH(QByteArray, id);
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArrayList, boxes);
    QFETCH(int, payments);
    QFETCH(QByteArrayList, sheets);
    QFETCH(int, state);
    QFETCH(bool, summary);
    fx.finish();
    QVERIFY(start({}, 2));
    QVERIFY(open());
    inquire(Kota, Hadi);
    inquire(Kab, id);
    // Without the customer key the fault would hit Hadi's payment too, and he has to be paid
    // normally.
    fault.insert("customer", QString::fromLatin1(id));
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    RunSummaryCatcher catcher;
    for (int b = 0; b < boxes.size(); ++b)
        MessageScript::queue(MessageButton::OK);
    payAll(1000000);
    const QByteArrayList shown = shownTexts();
    // The sizes are compared first because a mismatch ends the case here. The loop below can then
    // index shown without running past its end.
    QCOMPARE(shown.size(), boxes.size());
    for (int b = 0; b < boxes.size(); ++b)
        QVERIFY2(shown[b].startsWith(boxes[b]), shown[b].constData());
    // Checked on every box, as being told to try again could make the cashier pay twice. The
    // comparison respects case, so the "ULANG" in the sheet text does not trip it.
    for (const QByteArray &text : shown)
        QVERIFY(!text.contains("ulangi"));
    QCOMPARE(int(sent(mark, "180000", id).size()), payments);
    QCOMPARE(int(sent(mark, "180000", Hadi).size()), 1);
    QByteArrayList asked;
    // No customer is given, so a sheet request made for Hadi would show up here as well.
    for (const QJsonObject &r : sent(mark, "170000"))
        asked << SimFixture::field(r, 120);
    QCOMPARE(asked, sheets);
    QCOMPARE(!catcher.titles.isEmpty(), summary);
    const QList<JournalUnit> day =
        PaymentJournal::dayUnits(paymentJournalRoot(), FixedNow.date(), PaymentUnitKey{Kab, id});
    // The size is checked before day[0] is read. A unit that was refused is not found, and any
    // other is there exactly once.
    QCOMPARE(day.size(), state < 0 ? 0 : 1);
    if (state >= 0)
        QCOMPARE(int(day[0].result.state), state);
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
}

// The hint of the selected row: its answer's field 62 items as text, "00" and "reff" items left
// out.
void TestWater::hint()
{
    // The answer has to pass the sum check before there is a row to hint at: one item of 1.000 and
    // the fee of 2.500 make the 3.500 in field 4.
    QVERIFY(fx.sim->addFault({{"code", "380000"},
                              {"customer", Rudi},
                              {"count", 1},
                              {"set_fields", QJsonObject{{"62", "1000|0|XX<b>x</b>|00|REFF123"},
                                                         {"4", "000000003500"}}}}));
    QVERIFY(open());
    inquire(Kota, Rudi);
    QCOMPARE(form->sgPerorangan->rowCount(), 1);
    // The hint belongs to the current row, so one has to be selected first.
    form->sgPerorangan->setCurrentCell(0, 0);
    const QString hint = form->sgPeroranganGridHint();
    // Text from the host is escaped before it goes into the hint's own markup, so its tags appear
    // as plain characters. The item's leading XX is not part of the bold text.
    QVERIFY2(hint.contains("<B>&lt;b&gt;x&lt;/b&gt;</B>"), qPrintable(hint));
    QVERIFY(!hint.contains("<b>x"));
    // REFF123 is left out although it is written in capitals. Looking for only the tail would also
    // catch an item shown without its first characters.
    QVERIFY(!hint.contains("F123"));
    // Five items less the "00" and REFF ones leave three, which gives three line breaks.
    QCOMPARE(hint.count("<BR>"), 3);
}

void TestWater::keys_data()
{
    QTest::addColumn<QByteArray>("id");     // typed first
    QTest::addColumn<QString>("enterOn");   // where Enter is pressed
    QTest::addColumn<QString>("focus");     // where the focus ends
    QTest::addColumn<int>("inquiries");
    QTest::newRow("Enter in the id field goes to PROSES")
        << QByteArray(Hadi) << "txtIdpel" << "btnProses" << 0;
    QTest::newRow("Enter on PROSES inquires") << QByteArray(Hadi) << "btnProses" << "txtIdpel" << 1;
    QTest::newRow("Enter on SET DEFAULT inquires")
        << QByteArray(Hadi) << "btnSetDefault" << "txtIdpel" << 1;
    // With an empty id field, Enter on PROSES means that the cashier has finished adding
    // customers, so the focus moves on to the cash and nothing is sent.
    QTest::newRow("Enter on PROSES without an id goes to the cash")
        << QByteArray() << "btnProses" << "txtBayar" << 0;
    QTest::newRow("Enter on BATAL clears") << QByteArray(Hadi) << "buClear" << "txtIdpel" << 0;
}

void TestWater::keys()
{
    QFETCH(QByteArray, id);
    QFETCH(QString, enterOn);
    QVERIFY(open());
    const int mark = fx.mark();
    type(form->txtIdpel, QString::fromLatin1(id));
    // The button or field is looked up by its object name, so the names in the table must match
    // those set in the form.
    key(form->findChild<QWidget *>(enterOn), Qt::Key_Return);
    // Asking the form rather than the application gives the right widget even when the test window
    // is not the active one.
    QWidget *focused = form->focusWidget();
    // QTEST reads the expected value from the column named in its second argument, which is why
    // focus and inquiries are not fetched above.
    QTEST(focused ? focused->objectName() : QString("<none>"), "focus");
    QTEST(int(fx.transactions("380000", mark).size()), "inquiries");
    // Enter in the id field only moves the focus, so the id stays for PROSES to use. After each of
    // the other keys the field must be empty.
    QVERIFY(enterOn == "txtIdpel" || form->txtIdpel->text().isEmpty());
}

// A layout separator never reaches the request.
void TestWater::separatorRefusedInTheId()
{
    QVERIFY(open());
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // A typed "|" is dropped from the field and reported in a box. The box need not be there as
    // soon as the typing ends, so the check for it waits.
    type(form->txtIdpel, "1100|54321");
    QVERIFY(!form->txtIdpel->text().contains('|'));
    QTRY_COMPARE(MessageScript::shown().size(), 1);
    // setText() does not go through the key handling, so the "#" really gets into the field.
    // PROSES has to refuse it by a check of its own before any request is built.
    form->txtIdpel->setText("1100#54321"); // set, not typed
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnProses, Qt::LeftButton);
    QCOMPARE(fx.requests(mark).size(), 0);
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
}

// The test class is declared in this source file, so the code moc generates for it is included
// below. Without that the class would not link.
QTEST_MAIN(TestWater)
#include "tst_water.moc"
