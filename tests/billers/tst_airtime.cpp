// The airtime screen against loket-sim on the demo world's "615" list and prices: the list
// loaded once per run and only when whole, the payload and the host of each provider, the keys
// of both number fields, every purchase outcome for WIFI ID and another provider, and the status
// check of a WIFI ID purchase.

#include "billers/u_praindosat.h"

#include "common/uSharedLists.h"
#include "transaction/paymentOutcome.h"
#include "transaction/routing.h"
#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include "cashierFixture.h"
#include "simFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using testsupport::shownTexts;
using testsupport::type;

namespace
{

const QByteArray Buy = "Yakin Akan melakukan pembelian ?";
const QByteArray Check = "Yakin Akan melakukan cek transaksi ?";
// Two customers of the demo world: a purchase for Number is accepted, while one for Pending is
// answered "16", still in process, without a fault being set.
const QByteArray Number = "08123456789";
const QByteArray Pending = "081299990000";
// The two spaces at each end belong to the text: the tests compare the box's text whole, so
// trimming them here would fail the refusal rows.
const QByteArray Failure = "  Terjadi Kegagalan saat proses pembelian pulsa prabayar  ";

} // namespace

// Drives the airtime screen through its widgets and judges it by the boxes shown, the requests the
// simulator received and the jobs printed. A case runs start(), open(), choose() and checkPrice()
// before it pays, because the pay button is enabled by a price. Most counts are taken from a mark
// set just before the step under test, so that earlier traffic does not add to them.
class TestAirtime : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_praindosat> form;

    // The change edits the demo world before the simulator serves it. The timeout is how long the
    // screen waits for an answer; purchase() lowers it to 2 seconds because its rows without an
    // answer wait it out.
    bool start(std::function<void(QJsonObject &)> change = {}, int timeoutSeconds = 5)
    {
        // The main window has selected the airtime host.
        if (!fx.start({.change = std::move(change),
                       .entry = ServiceEntry::Airtime,
                       .timeoutSeconds = timeoutSeconds})) {
            // QVERIFY(start()) can report no more than a false, so the fixture's reason is printed
            // here.
            qWarning("%s", qPrintable(fx.errorString()));
            return false;
        }
        return true;
    }

    // The screen asks for its lists while it opens, so a box expected from a bad list must have
    // its answer queued before this call.
    bool open()
    {
        form = std::make_unique<Tf_praindosat>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Picks the provider by its exact name and leaves the denomination to the screen, which offers
    // that provider's first one: 101005 for TELKOMSEL, 501020 for WIFI ID. A name the list lacks
    // gives false and leaves the selection alone.
    bool choose(const QByteArray &Provider)
    {
        const int i = form->cbx_provider->findText(QString::fromLatin1(Provider));
        if (i < 0)
            return false;
        form->cbx_provider->setCurrentIndex(i);
        return true;
    }

    // Goes through the button because Enter refuses a number that does not begin with "08". The
    // answer is handled before the click returns, so price() can be read straight afterwards.
    void checkPrice(const QByteArray &Typed)
    {
        type(form->EMsisdn, QString::fromLatin1(Typed));
        QTest::mouseClick(form->dxButton2, Qt::LeftButton);
    }

    // The fault is narrowed to one processing code and one customer: a fault on "180000" leaves
    // the price check "380000" before it untouched. Fault is taken by value since the two keys are
    // added to it.
    bool aim(const QByteArray &Customer, const QByteArray &Code, QJsonObject Fault)
    {
        Fault.insert("code", QString::fromLatin1(Code));
        Fault.insert("customer", QString::fromLatin1(Customer));
        return fx.sim->addFault(Fault);
    }

    // What a finished sale must leave behind: an open, empty number field, and no price or receipt
    // template that a further click could sell again. A failed check returns from this function
    // but not from its caller, so it is called as the last step.
    void verifyReset()
    {
        QVERIFY(form->EMsisdn->text().isEmpty());
        QCOMPARE(form->price(), qint64(0));
        QVERIFY(!form->dxButton3->isEnabled());
        QVERIFY(form->EMsisdn->isEnabled());
        QVERIFY(form->paymentTemplate().isEmpty());
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    // Runs after each case and each data row. An answer still queued means that an expected box
    // never came. The screen is destroyed before the fixture ends the simulator it talks to.
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void listLoadedOnce();
    void incompleteListIsNotStored();
    void payloadAndHost_data();
    void payloadAndHost();
    void keys();
    void purchase_data();
    void purchase();
    void noPriceNoPurchase();
    void statusCheck();
    void inProcessHoldsASecondSale();
    void statusCheckSettlesTheHeldSale_data();
    void statusCheckSettlesTheHeldSale();
};

void TestAirtime::listLoadedOnce()
{
    QVERIFY(start());
    // Both lists are requested during opening, so the mark has to be taken before it.
    int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(fx.management("615", mark).size(), 1);
    QCOMPARE(form->cbx_provider->count(), 3);
    QCOMPARE(form->cbx_provider->itemText(2), QString("WIFI ID"));
    // An item holds the shown denomination, 161 spaces and then the product code; the request's
    // payload starts with that same code.
    QCOMPARE(form->CBDenom->itemText(0), "5.000" + QString(161, ' ') + "101005");
    QCOMPARE(fx.management("001", mark).size(), 1);
    mark = fx.mark();
    // The second screen is built before the assignment destroys the first. It finds the list
    // already in AirtimeList, so no further "615" goes out and the three providers are there at
    // once.
    form = std::make_unique<Tf_praindosat>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(fx.management("615", mark).size(), 0);
    QCOMPARE(form->cbx_provider->count(), 3);
}

void TestAirtime::incompleteListIsNotStored()
{
    // toObject() returns a copy, so the edited catalogues have to be put back into the world;
    // changing the copy alone would leave the full list in force.
    QVERIFY(start([](QJsonObject &world) {
        QJsonObject lists = world["catalogues"].toObject();
        lists["615"] = QJsonObject{{"file", "LIST615.txt"}, {"text", "XL AXIATA|5.000|102005#"}};
        world["catalogues"] = lists;
    }));
    MessageScript::queue(MessageButton::OK);
    QVERIFY(open());
    QCOMPARE(shownTexts(), QByteArrayList{"DAFTAR HARGA PULSA YANG DI TERIMA TIDAK LENGKAP,\r\n"
                                          "COBA ULANGI KEMBALI."});
    // Nothing of the refused list may remain: a stored part would pass for a loaded list at the
    // next opening, and "615" would not be asked again.
    QVERIFY(!AirtimeList);
    QCOMPARE(form->cbx_provider->count(), 0);
    // No denomination: CEK HARGA sends nothing.
    const int mark = fx.mark();
    // Drops the box of the opening from the record, so that shownTexts() holds just the one from
    // CEK HARGA.
    MessageScript::clear();
    MessageScript::queue(MessageButton::OK);
    checkPrice(Number);
    QCOMPARE(shownTexts(), QByteArrayList{NoProductText});
    QCOMPARE(fx.transactions("380000", mark).size(), 0);
    // The next opening asks again.
    MessageScript::queue(MessageButton::OK);
    form = std::make_unique<Tf_praindosat>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(fx.management("615", mark).size(), 1);
    MessageScript::clear();
}

void TestAirtime::payloadAndHost_data()
{
    QTest::addColumn<QByteArray>("provider");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("entry");
    // Both rows start from the same selected entry, so the differing entry numbers in the requests
    // show that the provider decides the host.
    QTest::newRow("TELKOMSEL on 11") << QByteArray("TELKOMSEL") << QByteArray("101005") << 11;
    QTest::newRow("WIFI ID on 29") << QByteArray("WIFI ID") << QByteArray("501020") << 29;
}

void TestAirtime::payloadAndHost()
{
    QFETCH(QByteArray, provider);
    QFETCH(QByteArray, code);
    QFETCH(int, entry);
    QVERIFY(start());
    QVERIFY(open());
    QVERIFY(choose(provider));
    const int mark = fx.mark();
    // A five-digit number makes the padding visible, and the button accepts it although it is
    // short.
    checkPrice("08123");
    const QList<QJsonObject> sent = fx.transactions("380000", mark);
    QCOMPARE(sent.size(), 1);
    // Field 48 has a fixed width: the 6-character product code, "0", the number padded with spaces
    // to 20 and "00". Here 08123 takes 5 places and gets 15 spaces, which makes 29 characters in
    // all.
    QCOMPARE(SimFixture::field(sent[0], 48), code + "0" + "08123" + QByteArray(15, ' ') + "00");
    QCOMPARE(sent[0]["entry"].toInt(), entry);
    QVERIFY(form->price() > 0);
}

void TestAirtime::keys()
{
    QVERIFY(start());
    QVERIFY(open());
    int mark = fx.mark();
    // Enter checks only a number beginning "08"; the button checks any.
    type(form->EMsisdn, QStringLiteral("0712345678"));
    QTest::keyClick(form->EMsisdn, Qt::Key_Return);
    QCOMPARE(fx.transactions("380000", mark).size(), 0);
    // The host's reply to this number may bring a box; its text does not matter here, and the
    // clear() below removes both the record and an unused answer.
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->dxButton2, Qt::LeftButton);
    QCOMPARE(fx.transactions("380000", mark).size(), 1);
    MessageScript::clear();
    type(form->EMsisdn, QString::fromLatin1(Number));
    QTest::keyClick(form->EMsisdn, Qt::Key_Return);
    // The mark has not moved, so the count of two is the button's earlier request plus this one
    // from Enter.
    QCOMPARE(fx.transactions("380000", mark).size(), 2);
    QCOMPARE(form->price(), qint64(6500));
    // Number and provider are locked while a price is held; otherwise the cashier could buy for a
    // number or provider other than the one priced.
    QVERIFY(!form->EMsisdn->isEnabled());
    QVERIFY(!form->cbx_provider->isEnabled());

    // A paste keeps its digits.
    form->reset();
    QApplication::clipboard()->setText(QStringLiteral("08a12"));
    form->EMsisdn->setFocus();
    QTest::keyClick(form->EMsisdn, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form->EMsisdn->text(), QString("0812"));

    // Enter on the status page checks the status of that page's number.
    form->PageControl1->setCurrentIndex(1);
    mark = fx.mark();
    type(form->txtmsisdnCekTRX, QString::fromLatin1(Number));
    // Ya answers the question whether to check, OK closes the box with the result.
    MessageScript::queue(MessageButton::Ya);
    MessageScript::queue(MessageButton::OK);
    QTest::keyClick(form->txtmsisdnCekTRX, Qt::Key_Return);
    QCOMPARE(fx.transactions("170000", mark).size(), 1);
    QCOMPARE(fx.transactions("380000", mark).size(), 0);
}

void TestAirtime::purchase_data()
{
    QTest::addColumn<QByteArray>("provider");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QJsonObject>("fault");
    // How many receipts the sale must print; the balance column tells whether one "200" request
    // must follow it.
    QTest::addColumn<int>("printed");
    QTest::addColumn<QByteArray>("shown"); // empty: the host's receipt text, line by line
    QTest::addColumn<bool>("balance");
    const QJsonObject none;
    const QJsonObject noAnswer{{"no_answer", true}};
    const QJsonObject cut{{"cut_bytes", 20}};
    // Field 39 carries the response code and field 62 the host's text, whose "|" becomes a line
    // break in the box: "DITOLAK|HOST" is shown as DITOLAK and HOST on two lines.
    const QJsonObject refusedText{{"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK|HOST"}}}};
    // With an empty field 62 the screen has nothing of the host's to show and falls back to its
    // own Failure text.
    const QJsonObject refusedBare{{"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}};
    // For WIFI ID the text calls the number "ID PELANGGAN" and sends the cashier to the status
    // page; the other provider's rows expect the text with its default arguments.
    const QByteArray wifiUnknown =
        unknownOutcomeText(Number, "ID PELANGGAN", OutcomeCheck::StatusPage);
    QTest::newRow("WIFI ID, accepted") << QByteArray("WIFI ID") << Number << none << 1
                                       << QByteArray("TRANSAKSI SUKSES") << true;
    // "16" counts as a sale here: it prints a receipt and asks the balance just as the accepted
    // row does. The TELKOMSEL row with "16" does neither.
    QTest::newRow("WIFI ID, 16") << QByteArray("WIFI ID") << Pending << none << 1
                                 << QByteArray("TRANSAKSI SEDANG DI PROSES") << true;
    QTest::newRow("WIFI ID, refused with a text") << QByteArray("WIFI ID") << Number << refusedText
                                                  << 0 << QByteArray("DITOLAK\r\nHOST") << false;
    QTest::newRow("WIFI ID, refused without one") << QByteArray("WIFI ID") << Number << refusedBare
                                                  << 0 << Failure << false;
    // Of unknown outcome: the host may hold the money, so the balance is asked.
    QTest::newRow("WIFI ID, no answer") << QByteArray("WIFI ID") << Number << noAnswer << 0
                                        << wifiUnknown << true;
    QTest::newRow("WIFI ID, cut") << QByteArray("WIFI ID") << Number << cut << 0 << wifiUnknown
                                  << true;
    // An accepted TELKOMSEL sale shows the receipt text in the box and prints nothing, hence 0
    // jobs and the empty text that purchase() reads as a receipt naming the number.
    QTest::newRow("TELKOMSEL, accepted") << QByteArray("TELKOMSEL") << Number << none << 0
                                         << QByteArray() << true;
    QTest::newRow("TELKOMSEL, 16") << QByteArray("TELKOMSEL") << Pending << none << 0
                                   << QByteArray("STRUK PEMBELIAN") << false;
    QTest::newRow("TELKOMSEL, refused with a text")
        << QByteArray("TELKOMSEL") << Number << refusedText << 0 << QByteArray("DITOLAK\r\nHOST")
        << false;
    QTest::newRow("TELKOMSEL, refused without one")
        << QByteArray("TELKOMSEL") << Number << refusedBare << 0 << Failure << false;
    QTest::newRow("TELKOMSEL, no answer") << QByteArray("TELKOMSEL") << Number << noAnswer << 0
                                          << unknownOutcomeText(Number) << true;
    QTest::newRow("TELKOMSEL, cut") << QByteArray("TELKOMSEL") << Number << cut << 0
                                    << unknownOutcomeText(Number) << true;
}

void TestAirtime::purchase()
{
    QFETCH(QByteArray, provider);
    QFETCH(QByteArray, number);
    QFETCH(QJsonObject, fault);
    QFETCH(int, printed);
    QFETCH(QByteArray, shown);
    QFETCH(bool, balance);
    QVERIFY(start({}, 2));
    QVERIFY(open());
    QVERIFY(choose(provider));
    checkPrice(number);
    QVERIFY(form->price() > 0);
    QVERIFY(form->dxButton3->isEnabled());
    if (!fault.isEmpty())
        QVERIFY(aim(number, "180000", fault));
    // Taken after the price check, so the counts below cover the purchase and what follows it.
    const int mark = fx.mark();
    testsupport::pay(form->dxButton3, {MessageButton::Ya, MessageButton::OK});
    const QByteArrayList texts = shownTexts();
    // The count is checked first because texts[0] and texts[1] are read without a further test of
    // the size.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], Buy);
    // The host's receipt text is shown without its layout tags.
    if (shown.isEmpty()) {
        QVERIFY(texts[1].startsWith("STRUK PEMBELIAN\r\nNO HP   : " + number));
    } else if (shown == "STRUK PEMBELIAN") {
        QVERIFY(texts[1].startsWith(shown));
    } else {
        QCOMPARE(texts[1], shown);
    }
    // Exactly one request, also when the answer is missing or cut: repeating a purchase of unknown
    // outcome could charge the customer twice.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), printed);
    QCOMPARE(fx.management("200", mark).size(), balance ? 1 : 0);
    verifyReset();
}

void TestAirtime::noPriceNoPurchase()
{
    QVERIFY(start());
    QVERIFY(open());
    // The check succeeds but its amount, field 4, is zero. The screen takes its price from that
    // field, so there is nothing to sell.
    QVERIFY(aim(Number, "380000", {{"set_fields", QJsonObject{{"4", "000000000000"}}}}));
    checkPrice(Number);
    QCOMPARE(form->price(), qint64(0));
    QVERIFY(!form->dxButton3->isEnabled());
    QVERIFY(form->paymentTemplate().isEmpty());
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // The disabled button would swallow a click, so the handler is called directly to reach its
    // own check for a zero amount.
    form->dxButton3Click();
    QCOMPARE(shownTexts(), QByteArrayList{"Jumlah tagihan NOL, silahkan ulangi kembali!"});
    QVERIFY(form->EMsisdn->isEnabled());
    QCOMPARE(fx.requests(mark).size(), 0);
}

// A purchase answered "16" is confirmed by the status check with its receipt; a number with no
// WIFI ID purchase gets the host's text.
void TestAirtime::statusCheck()
{
    QVERIFY(start());
    QVERIFY(open());
    QVERIFY(choose("WIFI ID"));
    checkPrice(Pending);
    testsupport::pay(form->dxButton3, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(fx.printedJobs().size(), 1);

    // Brings up the status page first, since a field on a hidden tab page cannot take the focus or
    // be typed in.
    form->PageControl1->setCurrentIndex(1);
    MessageScript::clear();
    int mark = fx.mark();
    type(form->txtmsisdnCekTRX, QString::fromLatin1(Pending));
    testsupport::pay(form->dxButton6, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Check, "TRANSAKSI SUKSES"}));
    const QList<QJsonObject> sent = fx.transactions("170000", mark);
    QCOMPARE(sent.size(), 1);
    // The layout is that of a purchase, with "5XXX01" in the place of the product code: 7
    // characters, the 12-digit number with 8 spaces, and "00", again 29 in all.
    QCOMPARE(SimFixture::field(sent[0], 48), "5XXX010" + Pending + QByteArray(8, ' ') + "00");
    QCOMPARE(SimFixture::field(sent[0], 3), QByteArray("170000"));
    // A status check asks about a sale and moves no money, so its amount is zero.
    QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 0);
    QCOMPARE(sent[0]["entry"].toInt(), 29);
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    // The purchase printed the first job; the confirmed status check adds the second, and the
    // check of an unknown number below must add none.
    QCOMPARE(jobs.size(), 2);
    QVERIFY(jobs[1].bytes.contains(Pending));
    QVERIFY(form->txtmsisdnCekTRX->text().isEmpty());

    MessageScript::clear();
    mark = fx.mark();
    type(form->txtmsisdnCekTRX, QString::fromLatin1(Number));
    testsupport::pay(form->dxButton6, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Check, "TRANSAKSI TIDAK DITEMUKAN"}));
    QCOMPARE(fx.printedJobs().size(), 2);
}

// A WIFI ID purchase still in process may yet be paid: the same sale is not sent again that day
// until its outcome is known, and the cashier is told to check first.
void TestAirtime::inProcessHoldsASecondSale()
{
    QVERIFY(start());
    QVERIFY(open());
    QVERIFY(choose("WIFI ID"));
    // Remembered because the screen is reset after the sale: the second attempt must have the same
    // denomination as well as the same number to be the same sale.
    const QString denomination = form->CBDenom->currentText();
    checkPrice(Pending);
    testsupport::pay(form->dxButton3, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts().value(1), QByteArray("TRANSAKSI SEDANG DI PROSES"));

    MessageScript::clear();
    QVERIFY(choose("WIFI ID"));
    form->CBDenom->setCurrentIndex(form->CBDenom->findText(denomination));
    checkPrice(Pending);
    // The hold does not stop the price check; it takes effect when the purchase is confirmed, with
    // its text in the second box.
    QVERIFY(form->dxButton3->isEnabled());
    const int mark = fx.mark();
    testsupport::pay(form->dxButton3, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
    const QByteArrayList texts = shownTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[1].contains("STATUSNYA BELUM DIKETAHUI") && texts[1].contains(Pending),
             texts[1].constData());
    QCOMPARE(fx.printedJobs().size(), 1);
}

// A sale held for its unknown outcome is settled by the status check: confirmed or failed, the
// same sale goes out again; still in process, or no answer, it stays held.
void TestAirtime::statusCheckSettlesTheHeldSale_data()
{
    QTest::addColumn<QJsonObject>("status"); // a fault on the status check's answer
    QTest::addColumn<bool>("sentAgain");
    // An empty object sets no fault, so the simulator gives its own answer, which confirms the
    // sale.
    QTest::newRow("confirmed") << QJsonObject() << true;
    QTest::newRow("failed")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}, {"62", "GAGAL"}}}} << true;
    QTest::newRow("still in process")
        << QJsonObject{{"set_fields", QJsonObject{{"39", "16"}, {"62", "PROSES"}}}} << false;
    QTest::newRow("no answer") << QJsonObject{{"no_answer", true}} << false;
}

void TestAirtime::statusCheckSettlesTheHeldSale()
{
    QFETCH(QJsonObject, status);
    QFETCH(bool, sentAgain);
    QVERIFY(start());
    QVERIFY(open());
    QVERIFY(choose("WIFI ID"));
    const QString denomination = form->CBDenom->currentText();
    checkPrice(Pending);
    testsupport::pay(form->dxButton3, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts().value(1), QByteArray("TRANSAKSI SEDANG DI PROSES"));

    if (!status.isEmpty()) {
        // No customer is named, so the fault would hit any status check; clearFaults() below
        // removes it before the sale is tried again.
        status.insert("code", "170000");
        QVERIFY(fx.sim->addFault(status));
    }
    form->PageControl1->setCurrentIndex(1);
    MessageScript::clear();
    type(form->txtmsisdnCekTRX, QString::fromLatin1(Pending));
    // The number of boxes differs with the row and is not checked. Answers left over are dropped
    // by the clear() below, before cleanup() counts them.
    testsupport::pay(form->dxButton6, {MessageButton::Ya, MessageButton::OK, MessageButton::OK});
    QVERIFY(fx.sim->clearFaults());

    form->PageControl1->setCurrentIndex(0);
    MessageScript::clear();
    QVERIFY(choose("WIFI ID"));
    form->CBDenom->setCurrentIndex(form->CBDenom->findText(denomination));
    checkPrice(Pending);
    const int mark = fx.mark();
    testsupport::pay(form->dxButton3, {MessageButton::Ya, MessageButton::OK});
    // One request shows that the hold was lifted, none that it still stands; in the latter case
    // the box must also say why.
    QCOMPARE(fx.transactions("180000", mark).size(), sentAgain ? 1 : 0);
    if (!sentAgain)
        QVERIFY(shownTexts().value(1).contains("STATUSNYA BELUM DIKETAHUI"));
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestAirtime)
#include "tst_airtime.moc"
