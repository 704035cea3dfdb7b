// The batch multipayment screen against loket-sim: electricity, telecom and water bills inquired
// into one list, each on its product's host in the multipayment form, and paid in one run, each
// unit on its own host with field 18 "0001", then the result window; every inquiry routed by the
// chosen product; one customer once per product; the 100-row rule; the nine-character page
// mark; and faults that end in the result window's lines, never in a second payment.

#include "billers/u_Multipayment.h"

#include "common/uStatusState.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "transaction/paymentJournal.h"
#include "transaction/paymentRunPayer.h"
#include "vkunit/vkRupiahEdit.h"

#include "cashierFixture.h"
#include "listScreenDriving.h"
#include "modalWindow.h"
#include "simFixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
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

// The values are used as indexes into the category box, so their order must match the order in
// which the screen fills it.
enum Category { Pln, Finance, Telecom, PayTv, Water };

// The three demo bills of mainRoad() add up to 155000 + 247500 + 87000 = 489500, the total its
// result window must show.
constexpr char Budi[] = "512345678901";  // electricity, 155.000
constexpr char Toko[] = "0227654321";    // telecom 520011, 247.500
constexpr char TokoProduct[] = "TELKOM PSTN /  SPEEDY / FLEXY"; // its product as listed
constexpr char Hadi[] = "110012345";     // water 400411, 87.000
constexpr char Dewi[] = "110054321";     // water 400411, three periods
constexpr char Agus[] = "220033333";     // water 400431, three pages

// toArray() returns a copy, so the extended array has to be inserted again to change the world.
// New bills go behind the demo ones, which stay in place.
void addBills(QJsonObject &world, const QJsonArray &more)
{
    QJsonArray bills = world.value("bills").toArray();
    for (const QJsonValue &bill : more)
        bills.append(bill);
    world.insert("bills", bills);
}

} // namespace

// The tests drive the real form: choose a product, type a customer, click, then pay through
// payAll(). What happened is read from three sides: the sim's request log after a mark, the form's
// list and grid, and the scripted messages. Tests that need another world or timeout stop the sim
// that init() started and start their own.
class TestMultipayment : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_multipayment> form;

    // The change function edits the demo world before the sim is started with it. The masks are
    // globals and are written again on each start, so the longer water mask of routing() does not
    // reach the next case.
    bool start(std::function<void(QJsonObject &)> change = {}, int timeoutSeconds = 5)
    {
        // The program begins connected to the prepaid electricity entry, which serves none of the
        // bills paid in these tests. A request on the right entry therefore shows that the screen
        // switched hosts itself.
        const bool started = fx.start({.change = std::move(change),
                                       .entry = ServiceEntry::ElectricityPrepaid,
                                       .timeoutSeconds = timeoutSeconds});
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        PlnMenuMask = "111";
        TelecomMask = "111111";
        PdamMask = "11";
        MultifinanceMask = "1111111111";
        return started;
    }

    bool open() { return listscreen::open(form); }

    void choose(int category, const QByteArray &code)
    {
        // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice. It
        // is emitted by hand so that the form fills the product box before a code is looked up in
        // it.
        form->cbxkategori->setCurrentIndex(category);
        emit form->cbxkategori->activated(category);
        if (!listscreen::choose(form->cbxProduk, code))
            QFAIL(qPrintable("no product " + code));
    }

    // The whole road of one inquiry. The product stays chosen afterwards, so a test may go on
    // typing customers without choosing again.
    void inquire(int category, const QByteArray &code, const QByteArray &id)
    {
        choose(category, code);
        type(form->txtIdpel, QString::fromLatin1(id));
        QTest::mouseClick(form->btnProses, Qt::LeftButton);
    }

    // The two Enters, OK on "Cetak Rekening ?", and the result window read and closed.
    QString payAll(qint64 cash)
    {
        form->txtBayar->SetNumerik(currencyFromRupiah(cash));
        key(form->txtBayar, Qt::Key_Return);
        // The OK and the handler of the result window must both be ready before the second Enter,
        // because that key press runs the whole payment and does not return while a modal window
        // is open.
        DialogScript::queue(QMessageBox::Ok);
        QString page;
        testsupport::ModalWindow result("f_infoMultiPayment");
        // The text is copied inside the handler, before btnBooking closes the window; afterwards
        // the label may be gone.
        result.act([&](QWidget *window) {
            page = window->findChild<QLabel *>("lblInfo")->text();
        }).click("btnBooking");
        QTest::keyClick(form->txtBayar, Qt::Key_Return);
        // A window that never came gives a warning and an empty page, so callers that look for
        // text in the page fail there.
        if (!result.wait())
            qWarning("%s", qPrintable(result.errorString()));
        return page;
    }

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
    // Each case and each data row gets its own sim with unpaid bills, since paying or faulting one
    // would disturb the next.
    void init()
    {
        QVERIFY(start());
        DialogScript::clear();
    }
    void cleanup() { listscreen::endCase(fx, form); }
    void cleanupTestCase() { listscreen::tearDownProgram(); }

    void mainRoad();
    void routing_data();
    void routing();
    void oncePerProduct();
    void hundredRows();
    void pageMarks_data();
    void pageMarks();
    void recordOffTheTotal();
    void faults_data();
    void faults();
    void oneIdTwoProductsTwoPayments();
};

// Electricity, telecom and water: each inquiry in the multipayment form on its product's entry,
// each payment on its entry with field 18 "0001", receipts of field 62 alone, one balance
// refresh, the result window with its lines, the exact log lines, the list cleared.
void TestMultipayment::mainRoad()
{
    // Taken before the form opens, so the echo sent on opening falls inside the range that is
    // checked.
    const int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(form->title(), QString(MultipaymentTitle));
    // The echo goes to the connection open before anything is routed.
    QCOMPARE(fx.management("001", mark).value(0).value("entry").toInt(),
             ServiceEntry::ElectricityPrepaid);
    // Columns from ColCode on are hidden from the cashier but still hold data: the product code of
    // a row is read from there further down.
    for (int c = 0; c < Tf_multipayment::ColumnCount; ++c)
        QCOMPARE(form->sgPerorangan->isColumnHidden(c), c >= Tf_multipayment::ColCode);
    QCOMPARE(form->cbxkategori->count(), 5);
    inquire(Pln, "100301", Budi);
    inquire(Telecom, "520011", Toko);
    inquire(Water, "400411", Hadi);
    QVERIFY(MessageScript::shown().isEmpty());
    QCOMPARE(form->sgPerorangan->rowCount(), 3);
    QCOMPARE(cell(form->sgPerorangan, 0, Tf_multipayment::ColProduct), QByteArray("PLN POSTPAID"));
    QCOMPARE(cell(form->sgPerorangan, 2, Tf_multipayment::ColCode), QByteArray("400411"));

    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 3);
    // Entry and field 48 of each inquiry: the code, a 0, the customer padded to 20, and a tail.
    // Electricity puts the receipt grouping before its last 0, the other two end in 00.
    const QList<std::pair<int, QByteArray>> expected{
        {1, "1003010" + QByteArray(Budi).leftJustified(20) + ReceiptGrouping + "0"},
        {4, "5200110" + QByteArray(Toko).leftJustified(20) + "00"},
        {5, "4004110" + QByteArray(Hadi).leftJustified(20) + "00"}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(inquiries[i].value("entry").toInt(), expected[i].first);
        QCOMPARE(SimFixture::field(inquiries[i], 48), expected[i].second);
        QCOMPARE(SimFixture::field(inquiries[i], 18), QByteArray("0001"));
        QCOMPARE(SimFixture::field(inquiries[i], 37), QByteArray("000000000001"));
    }

    // The second payment is held for 400 ms so that the progress window can be caught in the
    // middle of the run.
    QVERIFY(fx.sim->addFault(
        {{"code", "180000"}, {"customer", QString::fromLatin1(Toko)}, {"delay_ms", 400}}));
    QString caption;
    // Fires while payAll() is still busy, as the run keeps processing events. At 250 ms the first
    // unit has to be done and the second still waiting, so this delay and the 400 ms above must be
    // changed together.
    QTimer::singleShot(250, form.get(), [&] { caption = F_ProsesThread->caption(); });
    const int paid = fx.mark();
    const QString page = payAll(500000);
    QCOMPARE(caption, QString("Proses 2 dari 3 : ") + Toko);
    QVERIFY(MessageScript::shown().isEmpty());
    // Writes each request as one short text, so a single comparison checks order, entry and amount
    // together. 180000 4 247500 0001 is a payment on entry 4 with 247500 in field 4 and 0001 in
    // field 18.
    QByteArrayList order;
    for (const QJsonObject &r : fx.requests(paid)) {
        order << (r.value("mti").toString() == "0800"
                      ? "admin " + SimFixture::field(r, 70)
                      : SimFixture::field(r, 3) + " " + QByteArray::number(r.value("entry").toInt()) +
                            " " + QByteArray::number(SimFixture::field(r, 4).toLongLong()) + " " +
                            SimFixture::field(r, 18));
    }
    // The balance after each unit.
    QCOMPARE(order, (QByteArrayList{"180000 1 155000 0001", "admin 200", "180000 4 247500 0001",
                                    "admin 200", "180000 5 87000 0001", "admin 200"}));
    // One print job for each unit, in the order of payment, so the jobs can be matched with the
    // ids by index.
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 3);
    const QByteArrayList ids{Budi, Toko, Hadi};
    for (int j = 0; j < 3; ++j) {
        QVERIFY(jobs[j].bytes.contains(ids[j]));
        // Field 62 alone: the host's second part is not printed.
        QVERIFY(!jobs[j].bytes.contains("IDPEL : " + ids[j]));
    }
    QCOMPARE(form->lastLines().size(), 3);
    // Telecom bills carry no period label, which leaves the two blanks after PERIODE.
    QCOMPARE(form->lastLines()[1], "SUKSES " + QByteArray(TokoProduct) +
                                       " IDPEL <font color=\"#115f07\"><b>" + QByteArray(Toko) +
                                       "</b></font>, PERIODE  BERHASIL");
    for (const QByteArray &id : ids)
        QVERIFY2(page.contains(QString::fromLatin1(id)), qPrintable(page));
    QVERIFY(page.contains("TOTAL LUNAS : Rp. 489.500"));

    // The log names values by field number: 4.155000 is the amount in field 4, 39.00 the response
    // code, and 0.0210 the type of the answer. The inquiries come first in pairs of request and
    // response, then the payments likewise.
    QByteArrayList log;
    const QList<std::pair<QByteArray, QByteArray>> units{
        {Budi, "100301"}, {Toko, "520011"}, {Hadi, "400411"}};
    for (const auto &[id, code] : units) {
        log << "mp.Inquiry id." + id + " pc." + code
            << "mp.Inquiry Resp id." + id + " pc." + code + " 0.0210 3.380000 39.00";
    }
    const QList<qint64> amounts{155000, 247500, 87000};
    // The payment's request line gives the amount and no product code; its response line gives the
    // code and no amount.
    for (int i = 0; i < 3; ++i) {
        log << "mp.Payment id." + units[i].first + " 4." + QByteArray::number(amounts[i])
            << "mp.Payment id." + units[i].first + " pc." + units[i].second +
                   " 0.0210 3.180000 39.00";
    }
    QCOMPARE(screenLog(), log);
    // A finished run leaves nothing behind: no rows, no total and no journal entry still open, so
    // the next customer starts clean.
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
    QCOMPARE(form->txtTotal->GetNumerik(), Currency(0));
    QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());

    // After the run the next inquiry goes to the product chosen, whatever is connected.
    fx.dm->SelectHost(fx.sim->endpoint(ServiceEntry::ElectricityPrepaid, 5));
    // The run ended on the water entry, so without the switch back to electricity just above, the
    // last check would pass even if the screen did no routing.
    const int next = fx.mark();
    MessageScript::queue(MessageButton::OK); // paid already
    type(form->txtIdpel, QString::fromLatin1(Hadi));
    QTest::mouseClick(form->btnProses, Qt::LeftButton);
    QCOMPARE(fx.transactions("380000", next).value(0).value("entry").toInt(), 5);
}

// The water rows sit around the border at 400420: the code below it goes to entry 5, while 400420
// itself and the one above go to entry 6. Telecom and multifinance have two rows each because
// their products are split over two entries.
void TestMultipayment::routing_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("entry"); // 0: nothing sent, NoRouteText
    QTest::newRow("electricity") << int(Pln) << QByteArray("100301") << 1;
    QTest::newRow("non-bill") << int(Pln) << QByteArray("100311") << 3;
    QTest::newRow("TELKOM") << int(Telecom) << QByteArray("520011") << 4;
    QTest::newRow("HALO") << int(Telecom) << QByteArray("520021") << 16;
    QTest::newRow("multifinance 204111") << int(Finance) << QByteArray("204111") << 9;
    QTest::newRow("multifinance 212111") << int(Finance) << QByteArray("212111") << 8;
    QTest::newRow("water below") << int(Water) << QByteArray("400411") << 5;
    QTest::newRow("400420") << int(Water) << QByteArray("400420") << 6;
    QTest::newRow("water above") << int(Water) << QByteArray("400431") << 6;
    // The code is on offer in the catalogue that routing() installs, so it can be chosen although
    // no entry serves it.
    QTest::newRow("unknown code") << int(Water) << QByteArray("999999") << 0;
}

// Every inquiry goes to its product's entry whatever is connected; a code no entry serves sends
// nothing.
void TestMultipayment::routing()
{
    QFETCH(int, category);
    QFETCH(QByteArray, code);
    QFETCH(int, entry);
    fx.finish();
    // Replaces the water catalogue with four products written as name|code and separated by #.
    // That puts the border code 400420 and the unserved 999999 into the product box.
    QVERIFY(start([](QJsonObject &world) {
        QJsonObject catalogues = world.value("catalogues").toObject();
        catalogues.insert(
            "616", QJsonObject{{"file", "LIST616.txt"},
                               {"text", "PDAM KOTA BOGOR|400411#PDAM B|400420#PDAM KAB BANDUNG|"
                                        "400431#PDAM X|999999#CHK"}});
        world.insert("catalogues", catalogues);
    }));
    // Four ones for the four products above. This must follow start(), which has just written the
    // two-character default, and come before the form is opened.
    PdamMask = "1111";
    QVERIFY(open());
    // The steps of inquire() are spelled out because the connection has to be moved between
    // choosing the product and clicking. Routing done at the choice alone would be undone here, so
    // the click itself must route.
    choose(category, code);
    fx.dm->SelectHost(fx.sim->endpoint(ServiceEntry::ElectricityPrepaid, 5));
    const int mark = fx.mark();
    // The typed customer need not have a bill. Whatever message the answer brings is confirmed,
    // and just the entry of the request is compared.
    MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, "999000111");
    QTest::mouseClick(form->btnProses, Qt::LeftButton);
    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    if (!entry) {
        QCOMPARE(MessageScript::last().text, QByteArray(NoRouteText));
        // Counts requests of every kind, so not even an echo may go out for a code without a
        // route.
        QCOMPARE(fx.requests(mark).size(), 0);
        return;
    }
    QCOMPARE(inquiries.size(), 1);
    QCOMPARE(inquiries[0].value("entry").toInt(), entry);
    MessageScript::clear();
}

// One id for two products is two rows; twice for one product is refused before the request,
// and again when the host names an already listed customer.
void TestMultipayment::oncePerProduct()
{
    fx.finish();
    // The added water bill answers to two numbers, Budi's id and the same id with a leading 0. The
    // second one gets past the check on the typed text and is recognised only when the host's
    // answer names Budi.
    QVERIFY(start([](QJsonObject &world) {
        addBills(world, {QJsonObject{{"product", "400411"},
                                     {"unique_numbers", QJsonArray{Budi, "0" + QString(Budi)}},
                                     {"name", "BUDI SANTOSO"},
                                     {"amount", 30000},
                                     {"admin_fee", 2000},
                                     {"reference1", ""},
                                     {"reference2", ""}}});
    }));
    QVERIFY(open());
    inquire(Pln, "100301", Budi);
    inquire(Water, "400411", Budi);
    // Units are bills and rows are their periods: the two units counted here are shown as three
    // rows in the grid.
    QCOMPARE(form->list().units().size(), 2);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    inquire(Water, "400411", Budi);
    // The text names the product as well as the customer, because the same id is allowed again
    // under another product.
    QCOMPARE(MessageScript::last().text, "Customer ID : " + QByteArray(Budi) +
                                             " untuk produk PDAM KOTA BOGOR sudah terdapat pada list !!!");
    QCOMPARE(fx.requests(mark).size(), 0);
    MessageScript::queue(MessageButton::OK);
    inquire(Water, "400411", "0" + QByteArray(Budi));
    QCOMPARE(MessageScript::last().text, "Customer ID : " + QByteArray(Budi) +
                                             " untuk produk PDAM KOTA BOGOR sudah terdapat pada list !!!");
    // The mark was taken before both repeats. The one inquiry seen is the leading-zero repeat, as
    // the first was refused without sending.
    QCOMPARE(fx.transactions("380000", mark).size(), 1);
    // One row of electricity and two of water, the same as before the repeats.
    QCOMPARE(form->sgPerorangan->rowCount(), 3);
}

// 99 rows, then a three-period water answer: accepted whole; the next inquiry is refused.
void TestMultipayment::hundredRows()
{
    // Ninety-nine one-row telecom bills, with ids from 0229010000 to 0229010098, fill the list to
    // one short of the limit.
    fx.finish();
    QVERIFY(start([](QJsonObject &world) {
        QJsonArray more;
        for (int i = 0; i < 99; ++i) {
            more.append(QJsonObject{{"product", "520011"},
                                    {"unique_numbers", QJsonArray{QString("02290%1").arg(10000 + i)}},
                                    {"name", "PELANGGAN"},
                                    {"amount", 10000},
                                    {"admin_fee", 2500},
                                    {"reference1", ""},
                                    {"reference2", ""}});
        }
        addBills(world, more);
    }));
    QVERIFY(open());
    // Chosen once for the whole loop; typing and clicking alone repeat the inquiry for the same
    // product.
    choose(Telecom, "520011");
    for (int i = 0; i < 99; ++i) {
        type(form->txtIdpel, QString("02290%1").arg(10000 + i));
        QTest::mouseClick(form->btnProses, Qt::LeftButton);
    }
    QCOMPARE(form->list().size(), 99);
    inquire(Water, "400411", Dewi);
    // The limit is tested before an inquiry is sent and not on its answer. With 99 rows the
    // inquiry may go, and its three periods are kept whole, which takes the list to 102.
    QCOMPARE(form->list().size(), 102);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    inquire(Water, "400411", Hadi);
    // With the limit passed, the refusal comes before any request, although Hadi's bill has just
    // one row.
    QCOMPARE(MessageScript::last().text, QByteArray(multipayment::MaximumRowsText));
    QCOMPARE(fx.requests(mark).size(), 0);
}

// A mark such as 001000003 says page 1 with page 3 as the last. The first request leaves field 120
// empty and each further one returns the mark of the page before, so three pages give the three
// values listed. A page brings three rows, hence 9 for the whole bill.
void TestMultipayment::pageMarks_data()
{
    QTest::addColumn<QJsonObject>("fault"); // on the first answer
    QTest::addColumn<int>("firstMarkLast");  // of the bill in the world, 0: its true last page
    QTest::addColumn<QByteArrayList>("asked");
    QTest::addColumn<int>("rows");
    QTest::newRow("nine characters page")
        << QJsonObject() << 0 << QByteArrayList{"", "001000003", "002000003"} << 9;
    // The count of 1 changes the first answer only. Its shorter mark is not taken as a page mark,
    // so no further page is asked for and the three rows of the first page remain.
    QTest::newRow("six characters do not")
        << QJsonObject{{"count", 1}, {"set_fields", QJsonObject{{"120", "001003"}}}} << 0
        << QByteArrayList{""} << 3;
    // The first page names two pages, the second three: the whole bill is listed.
    QTest::newRow("the last page grows")
        << QJsonObject() << 2 << QByteArrayList{"", "001000002", "002000003"} << 9;
}

void TestMultipayment::pageMarks()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, firstMarkLast);
    QFETCH(QByteArrayList, asked);
    QFETCH(int, rows);
    // Rows with a changed bill need a new world and so a new sim; the others keep the one from
    // init().
    if (firstMarkLast > 0) {
        fx.finish();
        QVERIFY(start([firstMarkLast](QJsonObject &world) {
            QJsonArray bills = world.value("bills").toArray();
            // The loop variable refers into the array, but toObject() gives a copy. The changed
            // object must be assigned back to the element, and the array inserted into the world
            // again.
            for (QJsonValueRef bill : bills) {
                QJsonObject b = bill.toObject();
                if (b.value("unique_numbers").toArray().first().toString() == QLatin1String(Agus))
                    b.insert("first_mark_last", firstMarkLast);
                bill = b;
            }
            world.insert("bills", bills);
        }));
    }
    QVERIFY(open());
    if (!fault.isEmpty()) {
        // Code and customer are added here so that the fault meets just this customer's inquiry;
        // the data rows give only what differs.
        fault.insert("code", "380000");
        fault.insert("customer", Agus);
        QVERIFY(fx.sim->addFault(fault));
    }
    const int mark = fx.mark();
    inquire(Water, "400431", Agus);
    QByteArrayList fields;
    for (const QJsonObject &r : fx.transactions("380000", mark))
        fields << SimFixture::field(r, 120);
    QCOMPARE(fields, asked);
    QCOMPARE(form->list().size(), rows);
    // However many pages were fetched, they belong to one bill and will be paid as one unit.
    QCOMPARE(form->list().units().size(), 1);
}

// A record whose bill and admin fee are not the answer's total is refused at the inquiry, in the
// telecom screen's words, and never listed.
void TestMultipayment::recordOffTheTotal()
{
    QVERIFY(open());
    // Field 48 is replaced by 999 nines, so the bill and fee read from the record no longer agree
    // with the amount the answer states as its total.
    QVERIFY(fx.sim->addFault({{"code", "380000"},
                              {"customer", Toko},
                              {"set_fields", QJsonObject{{"48", QString(999, QLatin1Char('9'))}}}}));
    MessageScript::queue(MessageButton::OK);
    inquire(Telecom, "520011", Toko);
    QCOMPARE(MessageScript::last().text,
             QByteArray("JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : 0227654321\r\n"
                        "Silahkan ulangi lagi !"));
    // Both the list and the grid are checked, since a row in either could lead the cashier to
    // collect money for a bill that cannot be trusted to add up.
    QCOMPARE(form->list().size(), 0);
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
}

// The sheets column holds field 120 of the 170000 requests expected after the payment. The paid
// column decides whether the line must start with SUKSES and whether a balance refresh follows.
void TestMultipayment::faults_data()
{
    QTest::addColumn<QByteArray>("id");   // the faulty unit, after Hadi's water bill
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArray>("line"); // its result line
    QTest::addColumn<QByteArrayList>("sheets");
    QTest::addColumn<bool>("paid");

    // Each line names its unit's product as the list shows it.
    const QByteArray head = QByteArray(TokoProduct) + " IDPEL <font color=\"#";
    // Shared up to the colour, which differs by outcome: b35c00 when the result is unknown, FF0000
    // when refused, and 115f07 for a paid unit in the other tests.
    QTest::newRow("booked and never answered")
        << QByteArray(Toko) << QJsonObject{{"code", "180000"}, {"no_answer", true}}
        << "BELUM " + head + "b35c00\"><b>" + Toko +
               "</b></font>, PERIODE  BELUM DIKETAHUI [<b>TIDAK ADA JAWABAN</b>]"
        << QByteArrayList{} << false;
    // Two traps in one answer. Its field 120 announces three sheets, but a refused payment must
    // fetch none. Its field 62 carries markup and the word SUKSES, which must appear escaped as
    // plain text and not pass for a success.
    QTest::newRow("refused, announcing sheets")
        << QByteArray(Toko)
        << QJsonObject{{"code", "180000"},
                       {"set_fields", QJsonObject{{"39", "05"}, {"62", "<b>x</b><br>SUKSES"}, {"120", "3"}}}}
        << "GAGAL " + head + "FF0000\"><b>" + Toko +
               "</b></font>, PERIODE  GAGAL [<b>&lt;b&gt;x&lt;/b&gt;&lt;br&gt;SUKSES</b>]"
        << QByteArrayList{} << false;
    // The first sheet comes with the payment, so asking for 1 means sheet 2 of 3. After that
    // silence sheet 2 is still asked for, and the unit counts as paid with a warning not to pay it
    // again.
    QTest::newRow("a sheet missing")
        << QByteArray("512345678903")
        << QJsonObject{{"code", "170000"}, {"fields", QJsonObject{{"120", "1"}}}, {"no_answer", true}}
        << QByteArray("LEMBAR STRUK 2/3 TIDAK DITERIMA, JANGAN DIBAYAR ULANG")
        << QByteArrayList{"1", "2"} << true;
}

// The run goes on; the faulty unit's line tells its outcome; nobody is paid twice.
void TestMultipayment::faults()
{
    QFETCH(QByteArray, id);
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, line);
    QFETCH(QByteArrayList, sheets);
    QFETCH(bool, paid);
    fx.finish();
    // Two seconds instead of five, because some rows wait for an answer that never comes.
    QVERIFY(start({}, 2));
    QVERIFY(open());
    inquire(Water, "400411", Hadi);
    // The id decides the product: Toko is a telecom customer, the other faulty id an electricity
    // one.
    if (id == Toko)
        inquire(Telecom, "520011", id);
    else
        inquire(Pln, "100301", id);
    QCOMPARE(form->list().units().size(), 2);
    // Narrows the fault to the second unit, so Hadi's payment before it goes through undisturbed.
    fault.insert("customer", QString::fromLatin1(id));
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    const QString page = payAll(1000000);
    QVERIFY(MessageScript::shown().isEmpty());
    QCOMPARE(form->lastLines().size(), 2);
    QVERIFY(form->lastLines()[0].startsWith("SUKSES"));
    QVERIFY2(form->lastLines()[1].contains(line), form->lastLines()[1].constData());
    QCOMPARE(form->lastLines()[1].startsWith("SUKSES"), paid);
    // The host's markup must not reach the window unescaped, where it would be shown as
    // formatting.
    QVERIFY(!page.contains("<b>x</b>"));
    QCOMPARE(sent(mark, "180000", id).size(), 1);
    QCOMPARE(sent(mark, "180000", Hadi).size(), 1);
    // Collected without a customer filter, so a sheet request for the wrong unit would show up
    // here as well.
    QByteArrayList asked;
    for (const QJsonObject &r : sent(mark, "170000"))
        asked << SimFixture::field(r, 120);
    QCOMPARE(asked, sheets);
    // The balance after each unit paid (its sheets done) or of unknown outcome.
    const bool unknown = QByteArray(QTest::currentDataTag()) == "booked and never answered";
    // Hadi's payment accounts for one refresh. The second unit adds another if it was paid or its
    // outcome is unknown, since the balance may have changed; a refusal adds none.
    QCOMPARE(fx.management("200", mark).size(), paid || unknown ? 2 : 1);
    // The grid is emptied even when a unit failed, so the same list cannot be paid again by
    // another Enter; the result lines are what remains of the run.
    QCOMPARE(form->sgPerorangan->rowCount(), 0);
}

// The demo id with an electricity and a water bill: two payments, each on its own template and
// amount, and the water line names the periods of its payment's answer, not the grid's.
void TestMultipayment::oneIdTwoProductsTwoPayments()
{
    QVERIFY(open());
    inquire(Pln, "100301", Budi);
    inquire(Water, "400411", Budi);
    QCOMPARE(form->list().units().size(), 2);
    // Row 0 is the electricity bill and row 1 the first water period. Its label is FEB24 alone,
    // while the result line below has FEB24,MAR24, so the line cannot have been taken from this
    // row.
    QCOMPARE(form->list().rows().at(1).label, QByteArray("FEB24"));
    const int mark = fx.mark();
    payAll(500000);
    const QList<QJsonObject> payments = sent(mark, "180000", Budi);
    // Payments are filtered by customer alone and both units share the id, so the entry, amount
    // and product code that follow are what tells them apart.
    QCOMPARE(payments.size(), 2);
    QCOMPARE(payments[0].value("entry").toInt(), 1);
    QCOMPARE(SimFixture::field(payments[0], 4).toLongLong(), 155000);
    QCOMPARE(payments[1].value("entry").toInt(), 5);
    // The amount covers the water bill's two periods in one payment.
    QCOMPARE(SimFixture::field(payments[1], 4).toLongLong(), 79500);
    QVERIFY(SimFixture::field(payments[1], 48).startsWith("400411"));
    // One id, two products: each line says which bill it is.
    QVERIFY2(form->lastLines()[0].startsWith("SUKSES PLN POSTPAID IDPEL <font color=\"#115f07\"><b>" +
                                             QByteArray(Budi)),
             form->lastLines()[0].constData());
    QCOMPARE(form->lastLines()[1], "SUKSES PDAM KOTA BOGOR IDPEL <font color=\"#115f07\"><b>" +
                                       QByteArray(Budi) + "</b></font>, PERIODE FEB24,MAR24 BERHASIL");
    QVERIFY(form->list().isEmpty());
}

QTEST_MAIN(TestMultipayment)
#include "tst_multipayment.moc"
