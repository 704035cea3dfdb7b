// The token tab of the electricity prepaid screen against loket-sim: what the cashier sees, what
// the host received, what was printed and what the activity log holds, from the inquiry to the
// printed receipt, with the refusals, the unsold-token offer, the inquiry block, the hand-over to
// manual advice and a second click while the payment runs.

#include "prepaidFixture.h"

#include "shell/formHost.h"
#include "shell/menuBar.h"
#include "shell/u_MenuUtama.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

using namespace prepaid;

namespace
{

// Width of one number slot in field 48. The tests expect two such slots side by side, and the one
// not in use is filled with blanks, never left out, so what follows keeps its position.
const QByteArray Blank20(20, ' ');

// Builds the whole confirmation box for an exact comparison, so the padding, the CRLFs and the
// space before the question mark all count. The nominal is passed already grouped, such as
// "100.000", and is the token's value without the admin fee, not the total.
QByteArray confirmation(const QByteArray &number, const QByteArray &nominal)
{
    return "Yakin Akan melakukan transaksi Pembelian Voucher Prepaid PLN:\r\n\r\nNo.Meter/Idpel "
           ": " +
           number + "\r\nNominal                : " + nominal +
           "\r\n\r\nPastikan KERTAS STRUK sudah terpasang ?";
}

// Compared whole with the box's text, so the blank at each end and the one after the CRLF are part
// of the expectation.
const QByteArray BlockText = " LOKET DIBLOKIR DIKARENAKAN INQUIRY 5X BERTURUT-TURUT TANPA ADA "
                             "PEMBAYARAN,\r\n SILAHKAN TUTUP DAN BUKA KEMBALI APLIKASI UNTUK "
                             "MEMBUKA BLOKIRNYA ";

} // namespace

// One fixture serves the whole run, while each test or data row makes its own form. Payments run
// to the end inside a button click, so the answers to their boxes are queued beforehand and the
// results are read straight after the click.
class TestToken : public QObject
{
    Q_OBJECT

private:
    // Started and finished around each data row by init() and cleanup(). A test that needs another
    // setting, such as lostPaymentGoesToManualAdvice(), finishes and restarts it itself.
    Fixture fx;
    // Null until open() runs. It stays null in openedFromTheMenu(), where the main window makes
    // the screen.
    std::unique_ptr<TF_plnprepaidvx> form;

    // Returns false when the window is not exposed in time, so callers wrap it in QVERIFY. Widget
    // members can be used only after it has run, because the form does not exist before.
    bool open(int mode = 1)
    {
        // The mode is a global that has to be set before the form is made and shown, since the
        // title and tabs depend on it.
        MenuItemTag = mode;
        form = std::make_unique<TF_plnprepaidvx>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Types the number and presses the button instead of Enter. Callers read the memo and the
    // counter on the next line, so they count on the inquiry being over when the click returns. A
    // box the inquiry will bring must be queued before this call.
    void inquire(const QByteArray &number)
    {
        type(form->txtNoMeterSmart, QString::fromLatin1(number));
        QTest::mouseClick(form->buProsesSmart, Qt::LeftButton);
    }

    // Gives Latin-1 bytes, to compare with the byte arrays of the expectations. A plain text edit
    // returns its line ends as "\n", so expected memo texts use that and not CRLF.
    QByteArray memo() const { return form->txtResponseSmart->toPlainText().toLatin1(); }

    // A bill of the customer on screen with the nominal chosen and the cash typed.
    void quote(const QByteArray &number, int nominalIndex, const QString &cash)
    {
        // The inquiry comes first because the nominal list is disabled until a bill is shown.
        // Index 0 is 20.000, 1 is 50.000 and 2 is 100.000. With the fee of 2.500, index 1 makes a
        // total of 52.500.
        inquire(number);
        form->cmbNominalVoucher->setCurrentIndex(nominalIndex);
        type(form->txtBayarPrepaid, cash);
    }

    // Takes the answers in the order in which the boxes will appear, for example Ya for the
    // confirmation, then OK for the closing text. One answer too many is caught by cleanup().
    void pay(const QList<quint8> &answers)
    {
        for (quint8 answer : answers)
            MessageScript::queue(answer);
        QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
    }

    // The lines of the activity log that the screen wrote (the exchange's own failures left out).
    QByteArrayList screenLog() const
    {
        QByteArrayList lines;
        for (const QByteArray &line : fx.activity()) {
            // Connection lines depend on how an exchange failed. Without them, tests can pick the
            // screen's own lines by position, as lostPaymentGoesToManualAdvice() does with mid(2).
            if (!line.startsWith("[Conn"))
                lines.append(line);
        }
        return lines;
    }

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }

    // Runs before every data row, so the counts start afresh: numberKinds() expects InquiryCounter
    // to be 1 after one inquiry, and inquiryBlock() counts up from 1.
    void init() { QVERIFY(fx.start()); }

    void cleanup()
    {
        // An answer still queued means that a box the test expected never came, even if all its
        // other checks passed.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes before the fixture ends, so no screen is left alive while the things it
        // talks to are taken down.
        form.reset();
        fx.finish();
    }

    void modes_data();
    void modes();
    void openedFromTheMenu_data();
    void openedFromTheMenu();
    void tokenBought_data();
    void tokenBought();
    void numberKinds_data();
    void numberKinds();
    void switchingKindEmptiesNumber();
    void newNumberOverShownBill();
    void cashChecks_data();
    void cashChecks();
    void nothingToPrint();
    void unsoldTokenOffer_data();
    void unsoldTokenOffer();
    void pasteAndRightClickDoNothing_data();
    void pasteAndRightClickDoNothing();
    void onlyDigitsReachNumberField();
    void separatorsRefusedInNumberFields_data();
    void separatorsRefusedInNumberFields();
    void inquiryBlock();
    void confirmedPaymentResetsCounter_data();
    void confirmedPaymentResetsCounter();
    void lostPaymentGoesToManualAdvice_data();
    void lostPaymentGoesToManualAdvice();
    void unpackablePaymentIsNotSent();
    void secondPaymentWhileOneRuns_data();
    void secondPaymentWhileOneRuns();
    void printerFailureStillTellsPaid();
    void noPaymentOnTemplateSpentByAdvice();
    void closeHidesAndKeepsForm();
};

void TestToken::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    // Visibility by page index of pg2. Page 0 is the token tab and page 1 the non-bill tab, which
    // is why mode 2 also expects 1 as the current index.
    QTest::addColumn<QList<bool>>("tabs");
    QTest::addColumn<int>("current");
    QTest::newRow("1 prepaid") << 1 << " PEMBELIAN PLN (PREPAID PLN) "
                               << QList<bool>{true, false, true} << 0;
    QTest::newRow("2 non-bill") << 2 << " PEMBAYARAN PLN (NONTAGLIS PLN) "
                                << QList<bool>{false, true, false} << 1;
    QTest::newRow("3 prepaid") << 3 << " PREPAID PLN  " << QList<bool>{true, false, true} << 0;
    // Stands for a mode outside 1 to 3: an empty title and all three tabs visible.
    QTest::newRow("other") << 7 << "" << QList<bool>{true, true, true} << 0;
}

// The mode chooses title and tabs on every showing; the echo goes once per creation.
void TestToken::modes()
{
    QFETCH(int, mode);
    // Taken before the form exists, because the echo goes out while open() runs. A mark taken
    // later would miss it.
    const int before = fx.mark();
    QVERIFY(open(mode));
    QTEST(form->title(), "title");
    QFETCH(QList<bool>, tabs);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form->pg2->isTabVisible(i), tabs[i]);
    QTEST(form->pg2->currentIndex(), "current");
    QCOMPARE(form->findChild<QWidget *>("dxContainer1"), form->headerStrip());
    QCOMPARE(form->closeButton()->text(), QString("&TUTUP"));

    // A second showing of the same form. The count below runs from before its creation, so it
    // covers both showings and still has to be 1.
    form->hide();
    form->show();
    QCOMPARE(fx.management("001", before).size(), 1);
}

void TestToken::openedFromTheMenu_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("item");
    // The entry at which the simulator received the echo. It is not the item's position in the
    // bar: item 11 of bar 2 has to arrive at entry 35. The titles are those of modes 1, 2 and 3,
    // so each row also shows which mode its item sets.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("PLN PREPAID") << 1 << 1 << 2 << " PEMBELIAN PLN (PREPAID PLN) ";
    QTest::newRow("PLN NONTAGLIS") << 1 << 2 << 3 << " PEMBAYARAN PLN (NONTAGLIS PLN) ";
    QTest::newRow("blank multibiller item") << 2 << 11 << 35 << " PREPAID PLN  ";
}

// The main window opens the screen on the entry of its mode; the screen's echo goes there.
void TestToken::openedFromTheMenu()
{
    QFETCH(int, bar);
    QFETCH(int, item);
    QFETCH(int, entry);
    // The registrations are global. Clearing them first leaves just the prepaid forms registered,
    // and clearing them again at the end keeps them out of the tests that follow.
    clearMenuRegistrations();
    RegisterPrepaidForms();
    // Entries are numbered from 1, so the loop includes the last number. Giving each entry its own
    // simulator endpoint is what lets the test tell from the received echo which one the screen
    // used.
    for (int n = 1; n <= ServiceEndpointCount; ++n)
        ServiceEndpoints[std::size_t(n)] = fx.sim->endpoint(n, 5);
    auto window = std::make_unique<TF_MenuUtama>();
    window->show();
    QCoreApplication::processEvents(); // the first filling enables the menu column
    const int mark = fx.mark();
    window->bar(bar)->item(item)->click();

    auto *screen = qobject_cast<TF_plnprepaidvx *>(window->form("TF_plnprepaidvx"));
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    QCOMPARE(screen->parentWidget(), window->pUtama);
    QTEST(screen->title(), "title");
    const QList<QJsonObject> echoes = fx.management("001", mark);
    QCOMPARE(echoes.size(), 1);
    // Shows that the echo took the endpoint of the clicked item and not that of another service.
    QCOMPARE(echoes[0].value("entry").toInt(), entry);
    QVERIFY(window->pBawah->isHidden());

    // Closing hides the screen and has to bring back pBawah, which was hidden while the screen was
    // open.
    screen->closeButton()->click();
    QVERIFY(screen->isHidden());
    QVERIFY(!window->pBawah->isHidden());
    // The screen is a child of pUtama and is destroyed with the window, so the screen pointer must
    // not be used after this. The window goes before the registrations are cleared.
    window.reset();
    clearMenuRegistrations();
}

void TestToken::tokenBought_data()
{
    QTest::addColumn<bool>("idpel");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("numberBlocks"); // positions 8-47 of the payment's field 48

    // Positions count from 1. The head "1003020" fills 1-7, so the first slot is 8-27 and the
    // second 28-47. In a payment the kind of number decides the slot, and the other slot stays
    // blank.
    QTest::newRow("meter number at 28-47")
        << false << QByteArray(AgusMeter) << Blank20 + QByteArray(AgusMeter).leftJustified(20);
    QTest::newRow("IDPEL at 8-27")
        << true << QByteArray(AgusIdpel) << QByteArray(AgusIdpel).leftJustified(20) + Blank20;
}

void TestToken::tokenBought()
{
    QFETCH(bool, idpel);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, numberBlocks);
    const qint64 before = fx.simBalance();
    QVERIFY(open());
    // Without a bill, neither the pay button nor the nominal list may be used.
    QVERIFY(!form->buBayarSmart->isEnabled());
    QVERIFY(!form->cmbNominalVoucher->isEnabled());

    if (idpel)
        form->rbIdpel->click();
    type(form->txtNoMeterSmart, QString::fromLatin1(number));
    // Enter in the number field starts the inquiry just as the button does, and the field is
    // emptied once the bill is shown.
    QTest::keyClick(form->txtNoMeterSmart, Qt::Key_Return);
    QCOMPARE(form->txtNoMeterSmart->text(), QString());
    // The same memo is expected for both rows, because the meter number and the IDPEL belong to
    // one customer.
    QCOMPARE(memo(), QByteArray("NO METER     : 14012345678\nIDPEL        : 532100000001\n"
                                "NAMA         : AGUS SETIAWAN\nTARIF/DAYA   : R1M/1300 VA\n"
                                "TOKEN UNSOLD : Rp 20.000"));
    QCOMPARE(form->txtAdminFeeSmart->text(), QString("2.500"));
    // The first nominal is preselected: 20.000 plus the fee of 2.500 gives 22.500. Choosing
    // 100.000 below has to recalculate this to 102.500.
    QCOMPARE(form->txtTotalPrepaid->text(), QString("22.500"));
    QVERIFY(form->buBayarSmart->isEnabled());
    QVERIFY(form->cmbNominalVoucher->isEnabled());

    form->cmbNominalVoucher->setCurrentIndex(2); // 100.000
    QCOMPARE(form->txtTotalPrepaid->text(), QString("102.500"));
    type(form->txtBayarPrepaid, "110000");

    const int mark = fx.mark();
    pay({MessageButton::Ya, MessageButton::OK});

    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].label, QByteArray("U02:C-TR:10"));
    // The box repeats the number as the cashier typed it, so the IDPEL row expects the IDPEL here
    // although the memo shows both.
    QCOMPARE(shown[0].text, confirmation(number, "100.000"));
    QCOMPARE(shown[1].label, QByteArray("U02:I-TR:64"));
    QCOMPARE(shown[1].text, QByteArray("\r\nTRANSAKSI SELESAI\r\n"));

    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments[0].value("mti").toString(), QString("0200"));
    // The full amount taken, nominal plus fee, padded with zeros to 12 digits: 100000 + 2500 =
    // 102500.
    QCOMPARE(SimFixture::field(payments[0], 4), QByteArray("000000102500"));
    // Built from fixed widths, so one wrong width shifts all that follows: 7 for the head, 40 for
    // the two slots, 2 flags, 8 + 6 for date and time, 30 for the name, 12 + 12 for nominal and
    // fee, 32 + 32 and 10, which is 191 bytes. Nominal and fee are carried apart here, while field
    // 4 holds their sum.
    const QByteArray expected48 = "1003020" + numberBlocks + "00" + "20240315" + "102030" +
                                  QByteArray("AGUS SETIAWAN").leftJustified(30) + "000000100000" +
                                  "000000002500" + "0PRA210Z8Q7Y6X5W4V3U2T1S0R9P8O7A" +
                                  QByteArray("R1M|1300").leftJustified(32) + "0000000001";
    QCOMPARE(SimFixture::field(payments[0], 48), expected48);

    // The balance was asked for again after the payment and shows the purchase.
    QCOMPARE(fx.management("200", mark).size(), 1);
    QCOMPARE(rupiahFromCurrency(DepositBalance), before - 102500);

    const QByteArray printed = fx.printed();
    // Holds the same date and time as field 48, 20240315 and 102030, so the receipt can be matched
    // to its payment.
    QVERIFY(printed.contains("*** ASLI/20240315102030/"));
    QVERIFY(printed.contains("STRUK PEMBELIAN LISTRIK PRABAYAR"));
    QVERIFY(printed.contains("NO METER     : 14012345678"));
    QVERIFY(printed.contains("TOTAL BAYAR  : Rp 102.500"));
    QVERIFY(printed.contains("STROOM/TOKEN : "));

    // Two inquiry lines; the token payment writes none.
    QCOMPARE(fx.activity(), QByteArrayList({"Inquiry id." + number + " nm. pc.100302",
                                            "Inquiry Resp id." + number +
                                                " nm. pc.100302 0.0210 3.380000 39.00"}));

    // With the template spent and the button disabled, a further press has no purchase left to
    // send. The counter is back at 0 because a confirmed payment ends the row of unpaid inquiries.
    QVERIFY(form->paymentTemplate().isEmpty());
    QVERIFY(memo().isEmpty());
    QVERIFY(!form->buBayarSmart->isEnabled());
    QVERIFY(CurrentNoMeter.isEmpty());
    QCOMPARE(InquiryCounter, 0);
}

void TestToken::numberKinds_data()
{
    QTest::addColumn<bool>("idpel");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("refusal"); // empty: the inquiry goes out
    const QByteArray meterRefused =
        "\r\nNOMOR METER YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
    const QByteArray idpelRefused = "\r\nIDPEL YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
    QTest::newRow("meter of 10 digits") << false << QByteArray("1401234567") << meterRefused;
    QTest::newRow("meter of 11 digits") << false << QByteArray(AgusMeter) << QByteArray();
    // An 11-digit number that passes as a meter number is refused as an IDPEL. The radio button
    // decides which length is valid, not the number itself.
    QTest::newRow("IDPEL of 11 digits") << true << QByteArray(AgusMeter) << idpelRefused;
    QTest::newRow("IDPEL of 12 digits") << true << QByteArray(AgusIdpel) << QByteArray();
}

void TestToken::numberKinds()
{
    QFETCH(bool, idpel);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, refusal);
    QVERIFY(open());
    if (idpel)
        form->rbIdpel->click();
    const int mark = fx.mark();
    if (!refusal.isEmpty())
        MessageScript::queue(MessageButton::OK);
    inquire(number);

    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    if (refusal.isEmpty()) {
        QCOMPARE(inquiries.size(), 1);
        // An inquiry puts either kind of number in the first slot. A payment differs: there a
        // meter number moves to the second slot, as tokenBought_data() shows.
        QCOMPARE(SimFixture::field(inquiries[0], 48),
                 "1003020" + number.leftJustified(20) + Blank20 + "00");
        QVERIFY(MessageScript::shown().isEmpty());
        QVERIFY(!memo().isEmpty());
        QCOMPARE(InquiryCounter, 1);
    } else {
        // A wrong length is caught before anything is sent. The number is cleared and the attempt
        // does not count towards the inquiry block.
        QVERIFY(inquiries.isEmpty());
        QCOMPARE(MessageScript::last().label, QByteArray("U02:I-TR:10"));
        QCOMPARE(MessageScript::last().text, refusal);
        QCOMPARE(form->txtNoMeterSmart->text(), QString());
        QCOMPARE(InquiryCounter, 0);
    }
}

void TestToken::switchingKindEmptiesNumber()
{
    QVERIFY(open());
    type(form->txtNoMeterSmart, "1401234567");
    form->rbIdpel->click();
    QCOMPARE(form->txtNoMeterSmart->text(), QString());
    // Thirteen digits are typed and twelve kept, so the last 9 is dropped. Back on the meter
    // number the limit is eleven, and the 12-digit number below loses its final 1.
    type(form->txtNoMeterSmart, "5321000000019");
    QCOMPARE(form->txtNoMeterSmart->text(), QString("532100000001"));
    form->rbNoMeter->click();
    QCOMPARE(form->txtNoMeterSmart->text(), QString());
    type(form->txtNoMeterSmart, "532100000001");
    QCOMPARE(form->txtNoMeterSmart->text(), QString("53210000000"));
}

void TestToken::newNumberOverShownBill()
{
    QVERIFY(open());
    inquire(AgusMeter);
    QVERIFY(memo().contains("AGUS SETIAWAN"));
    const int mark = fx.mark();
    inquire(DewiMeter);

    const QList<QJsonObject> inquiries = fx.transactions("380000", mark);
    QCOMPARE(inquiries.size(), 1);
    // mid() counts from 0, so mid(7, 20) is the slot at positions 8-27.
    QCOMPARE(SimFixture::field(inquiries[0], 48).mid(7, 20),
             QByteArray(DewiMeter).leftJustified(20));
    QVERIFY(memo().contains("DEWI LESTARI"));
    // The new bill replaces the old one. Text left from the first customer could lead the cashier
    // to take money for the wrong meter.
    QVERIFY(!memo().contains("AGUS"));
    QCOMPARE(CurrentNoMeter, QByteArray(DewiMeter));
    // Both inquiries count, as no payment came between them.
    QCOMPARE(InquiryCounter, 2);
}

void TestToken::cashChecks_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no cash") << "" << QByteArray("U02:I-TR:10")
                             << QByteArray("ANDA BELUM MEMASUKAN RUPIAH BAYAR");
    // The total is 50.000 + 2.500 = 52.500, so this row is one rupiah short and the next one is
    // exact. Together they fix the comparison at "less than the total".
    QTest::newRow("short cash") << "52499" << QByteArray("U02:I-TR:13")
                                << QByteArray(
                                       "Uang yang di bayar kurang dari jumlah tagihan 52.500");
    // Cash equal to the total goes on to the confirmation, declined here.
    QTest::newRow("exact cash") << "52500" << QByteArray("U02:C-TR:10")
                                << confirmation(AgusMeter, "50.000");
}

void TestToken::cashChecks()
{
    QFETCH(QString, cash);
    QFETCH(QByteArray, label);
    QVERIFY(open());
    quote(AgusMeter, 1, cash);
    const int mark = fx.mark();
    // The label tells the kind of box: "U02:C-TR:10" is the question and needs Tidak, while
    // "U02:I-TR:10" and "U02:I-TR:13" just inform and take OK.
    const bool asks = label.startsWith("U02:C");
    pay({asks ? MessageButton::Tidak : MessageButton::OK});

    // One box means that the checks stopped at the first refusal, or that declining brought
    // nothing further.
    QCOMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(MessageScript::last().label, label);
    QTEST(MessageScript::last().text, "text");
    QVERIFY(fx.transactions("180000", mark).isEmpty());
    if (asks) {
        // Declined: the tab starts again.
        QVERIFY(memo().isEmpty());
        QVERIFY(form->paymentTemplate().isEmpty());
        QCOMPARE(form->txtKembaliPrepaid->text(), QString("0"));
    } else {
        // The bill stays for a second try.
        QVERIFY(!memo().isEmpty());
        QVERIFY(!form->paymentTemplate().isEmpty());
        QVERIFY(form->buBayarSmart->isEnabled());
    }
}

void TestToken::nothingToPrint()
{
    QVERIFY(open());
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    // The pay button is disabled; Enter in the cash field still runs the payment's checks.
    QTest::keyClick(form->txtBayarPrepaid, Qt::Key_Return);
    QCOMPARE(MessageScript::last().text, QByteArray("Tidak ada data yang akan dicetak!"));
    // An unchanged mark shows that the simulator received nothing.
    QCOMPARE(fx.mark(), mark);
}

void TestToken::unsoldTokenOffer_data()
{
    QTest::addColumn<int>("nominalIndex");
    // A button's code fits in a quint8 and cannot be negative, so -1 is free to mean that the
    // question must not come.
    QTest::addColumn<int>("unsoldAnswer"); // -1: not asked
    QTest::addColumn<QByteArray>("flags"); // positions 48-49 of field 48
    // The first flag says that the unsold token was offered, the second that it was taken. The
    // customer's unsold token is worth 20.000, so the question comes for that nominal and not for
    // 50.000.
    QTest::newRow("20.000 offered, taken") << 0 << int(MessageButton::Ya) << QByteArray("11");
    QTest::newRow("20.000 offered, declined") << 0 << int(MessageButton::Tidak) << QByteArray("10");
    QTest::newRow("50.000 not offered") << 1 << -1 << QByteArray("00");
}

void TestToken::unsoldTokenOffer()
{
    QFETCH(int, nominalIndex);
    QFETCH(int, unsoldAnswer);
    QVERIFY(open());
    quote(AgusMeter, nominalIndex, "100000");
    const int mark = fx.mark();
    // The order has to match the boxes: the confirmation, then the unsold-token question if it is
    // expected, then the closing text.
    QList<quint8> answers{MessageButton::Ya};
    if (unsoldAnswer >= 0)
        answers.append(quint8(unsoldAnswer));
    answers.append(MessageButton::OK);
    pay(answers);

    const QByteArrayList texts = shownTexts();
    QCOMPARE(texts.size(), answers.size());
    if (unsoldAnswer >= 0)
        QCOMPARE(texts[1], QByteArray("Apakah Ingin membeli UNSOLD TOKEN ?"));
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    QCOMPARE(payments.size(), 1);
    QTEST(SimFixture::field(payments[0], 48).mid(47, 2), "flags");
    // Holds for all three rows: -1 is not Ya either, so a receipt without the offer must not have
    // the line.
    QCOMPARE(fx.printed().contains("UNSOLD TOKEN : YA"), unsoldAnswer == MessageButton::Ya);
}

void TestToken::pasteAndRightClickDoNothing_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name : {"txtNoMeterSmart", "txtBayarPrepaid", "txtNoReg", "txtBayarTaglis",
                             "txtManualAdvice", "txtInfoTaglis"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestToken::pasteAndRightClickDoNothing()
{
    QFETCH(QString, control);
    // The fields belong to different tabs, so the form is opened outside modes 1 to 3, each of
    // which hides some tab.
    QVERIFY(open(0));
    QWidget *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    auto *memoControl = qobject_cast<QPlainTextEdit *>(widget);
    auto text = [&] {
        if (memoControl)
            return memoControl->toPlainText();
        return qobject_cast<QLineEdit *>(widget)->text();
    };
    const QString before = text();

    for (const QKeyCombination paste : {QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                                        QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)}) {
        // Refilled for each shortcut, because the screen is expected to empty the clipboard when
        // it refuses a paste. The text is all digits, so in the number fields the digit filter
        // would not explain its absence.
        QApplication::clipboard()->setText("123456");
        widget->setFocus();
        QTest::keyClick(widget, paste.key(), paste.keyboardModifiers());
        QCOMPARE(text(), before);
        QVERIFY(QApplication::clipboard()->text().isEmpty());
    }

    // A plain text edit gets its context menu events through its viewport, a line edit gets them
    // directly.
    QWidget *target = memoControl ? memoControl->viewport() : widget;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &menu);
    // A context menu would now be the active popup.
    QVERIFY(!QApplication::activePopupWidget());
}

void TestToken::onlyDigitsReachNumberField()
{
    QVERIFY(open());
    // The letter, the hyphen, the blank and the point are dropped one by one and the digits around
    // them kept: 14, 0, 1, 2, 3 become "140123". Backspace must still get through the filter.
    type(form->txtNoMeterSmart, "14a0-1 2.3");
    QCOMPARE(form->txtNoMeterSmart->text(), QString("140123"));
    QTest::keyClick(form->txtNoMeterSmart, Qt::Key_Backspace);
    QCOMPARE(form->txtNoMeterSmart->text(), QString("14012"));
}

void TestToken::separatorsRefusedInNumberFields_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("bad"); // what reaches the edit past its key rules
    QTest::addColumn<bool>("composed"); // through an input method, else set by the program
    QTest::addColumn<QByteArray>("message");
    // Each field gets the same three rows, nine in all. The third member is the field's name as
    // its message spells it, and the spelling differs: the token tab has "NO METER/IDPEL", the
    // advice tab "NO METER / IDPEL" with blanks.
    const struct {
        const char *control;
        const char *button;
        const char *field;
    } edits[] = {{"txtNoMeterSmart", "buProsesSmart", "NO METER/IDPEL"},
                 {"txtNoReg", "btnInqTaglis", "NO REGISTRASI"},
                 {"txtManualAdvice", "btnMAdv", "NO METER / IDPEL"}};
    for (const auto &e : edits) {
        const QByteArray field(e.field);
        QTest::addRow("%s: composed |", e.control)
            << e.control << e.button << "|5" << true
            << field + " tidak boleh mengandung karakter | !";
        QTest::addRow("%s: composed tab", e.control)
            << e.control << e.button << "\t5" << true
            << field + " tidak boleh mengandung karakter kontrol !";
        QTest::addRow("%s: set with #", e.control)
            << e.control << e.button << "#5" << false
            << field + " tidak boleh mengandung karakter # !";
    }
}

// The number fields take digits from the keys; what gets past them (an input method, text
// the program puts there) is refused by the shared typed-text check before any request.
void TestToken::separatorsRefusedInNumberFields()
{
    QFETCH(QString, control);
    QFETCH(QString, button);
    QFETCH(QString, bad);
    QFETCH(bool, composed);
    QFETCH(QByteArray, message);
    QVERIFY(open(0));
    auto *edit = form->findChild<QLineEdit *>(control);
    auto *press = form->findChild<QPushButton *>(button);
    QVERIFY(edit && press);
    // Works because each edit sits directly on its tab page. The page has to be the current one,
    // or the edit could not get the focus that is checked below.
    form->pg2->setCurrentWidget(edit->parentWidget());
    // Ten digits, one below the meter number's limit, which leaves room for the bad character.
    type(edit, "1401234567");
    const int mark = fx.mark();
    const int counter = InquiryCounter;
    MessageScript::queue(MessageButton::OK);

    if (composed) {
        // Committed text arrives without key events, so the key filter never sees it. It is
        // refused as a whole: of "|5" not even the 5 is kept.
        QInputMethodEvent commit;
        commit.setCommitString(bad);
        QApplication::sendEvent(edit, &commit);
        QCOMPARE(edit->text(), QString("1401234567"));
        // The box and the return of the focus may come after sendEvent() is back, so both are
        // waited for.
        QTRY_COMPARE(shownTexts(), QByteArrayList{message});
        QTRY_VERIFY(edit->hasFocus());
    } else {
        // Text set by the program raises nothing by itself. The refusal comes when the button is
        // pressed.
        edit->setText("1401234567" + bad);
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(shownTexts(), QByteArrayList{message});
        QVERIFY(edit->hasFocus());
        // Only the non-bill tab counts every press, refused ones too.
        QCOMPARE(InquiryCounter, counter + (control == "txtNoReg" ? 1 : 0));
    }
    QCOMPARE(fx.mark(), mark);
}

// With the limit 5 the fifth inquiry in a row is answered, then blocks: nothing is sent any more.
void TestToken::inquiryBlock()
{
    // The loop below is written for a limit of 5. With another limit this line fails first and
    // names the cause.
    QCOMPARE(InquiryLimit, 5);
    QVERIFY(open());
    for (int i = 1; i <= 4; ++i) {
        inquire(AgusMeter);
        QVERIFY(MessageScript::shown().isEmpty());
        QCOMPARE(InquiryCounter, i);
    }
    // The fifth answer is still shown, and the block follows in the same step. That is why one box
    // is queued here and none for the first four.
    MessageScript::queue(MessageButton::OK);
    inquire(AgusMeter);
    QVERIFY(memo().contains("AGUS SETIAWAN"));
    QCOMPARE(MessageScript::last().text, BlockText);
    QVERIFY(!InquiryAllowed);

    // Both ways on are tried: paying the bill still shown, with enough cash, and a new inquiry.
    // Each brings the block text, which with the first makes three, and nothing is sent.
    const int mark = fx.mark();
    type(form->txtBayarPrepaid, "60000");
    pay({MessageButton::OK});
    MessageScript::queue(MessageButton::OK);
    inquire(AgusMeter);
    QCOMPARE(shownTexts(), QByteArrayList({BlockText, BlockText, BlockText}));
    QCOMPARE(fx.mark(), mark);
}

void TestToken::confirmedPaymentResetsCounter_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("payment confirmed") << true;
    QTest::newRow("payment declined") << false;
}

void TestToken::confirmedPaymentResetsCounter()
{
    QFETCH(bool, confirmed);
    QVERIFY(open());
    // Three inquiries and the one inside quote() make four, one short of the limit. The next
    // inquiry tells the rows apart: after a confirmed payment it is number 1, after a declined one
    // it is the fifth and blocks.
    for (int i = 0; i < 3; ++i)
        inquire(AgusMeter);
    quote(AgusMeter, 1, "60000");
    QCOMPARE(InquiryCounter, 4);
    if (confirmed)
        pay({MessageButton::Ya, MessageButton::OK});
    else
        pay({MessageButton::Tidak});
    QCOMPARE(InquiryCounter, confirmed ? 0 : 4);

    if (!confirmed)
        MessageScript::queue(MessageButton::OK);
    inquire(AgusMeter);
    QCOMPARE(InquiryAllowed, confirmed);
    QCOMPARE(MessageScript::last().text == BlockText, !confirmed);
}

void TestToken::lostPaymentGoesToManualAdvice_data()
{
    QTest::addColumn<QByteArray>("meter");
    QTest::addColumn<QByteArrayList>("failure"); // the boxes before the advice runs
    // No box calls the lost purchase a failure: the one unknown-outcome text, then the advice.
    QTest::newRow("no answer") << QByteArray(RudiMeter)
                               << QByteArrayList{unknownOutcomeText(RudiMeter)};
    QTest::newRow("code 16 asking for advice")
        << QByteArray(DewiMeter)
        << QByteArrayList{"TRANSAKSI ANDA TERTUNDA\r\nSILAHKAN LAKUKAN MANUAL ADVICE"};
}

void TestToken::lostPaymentGoesToManualAdvice()
{
    QFETCH(QByteArray, meter);
    QFETCH(QByteArrayList, failure);
    // init() has already started the fixture with its default setting, so that run is ended before
    // another one begins. The starting balance is read after the restart.
    fx.finish();
    QVERIFY(fx.start(2));
    const qint64 before = fx.simBalance();
    QVERIFY(open());
    quote(meter, 1, "52500");

    const int mark = fx.mark();
    QList<quint8> answers{MessageButton::Ya};
    // One OK for each box that the failure brings, so the table can list any number of them.
    for (int i = 0; i < failure.size(); ++i)
        answers.append(MessageButton::OK);
    answers.append(MessageButton::OK); // "TRANSAKSI SELESAI" of the advice
    pay(answers);

    // mid(1) skips the confirmation, which cashChecks() compares in full.
    QCOMPARE(shownTexts().mid(1), failure + QByteArrayList{"\r\nTRANSAKSI SELESAI\r\n"});
    QCOMPARE(form->pg2->currentWidget(), form->tabAdvice);

    // The purchase, then the advice's echo and the advice itself for the same meter.
    const QList<QJsonObject> payments = fx.transactions("180000", mark);
    // The advice uses the same code 180000 as the purchase, so both are in this list: index 0 is
    // the purchase, index 1 the advice.
    QCOMPARE(payments.size(), 2);
    QCOMPARE(fx.management("001", mark).size(), 1);
    const QByteArray advice48 = SimFixture::field(payments[1], 48);
    // The same 191 bytes as a payment's field 48.
    QCOMPARE(advice48.size(), 191);
    QCOMPARE(advice48.left(7), QByteArray("1003020"));
    QCOMPARE(advice48.mid(7, 40), Blank20 + meter.leftJustified(20));
    // "3P" stands where a payment has its two flags. The date is written day first here, 15032024,
    // while the payment in tokenBought() carries 20240315.
    QCOMPARE(advice48.mid(47, 16), QByteArray("3P15032024102030"));
    // The advice asks about a purchase and buys nothing, so its amount is zero. The balance check
    // below confirms one debit of 50.000 + 2.500.
    QCOMPARE(SimFixture::field(payments[1], 4), QByteArray("000000000000"));

    // The advice printed the receipt of the token that was booked, which was debited once.
    const QByteArray printed = fx.printed();
    QVERIFY(printed.contains("NO METER     : " + meter));
    QVERIFY(printed.contains("STROOM/TOKEN : "));
    QCOMPARE(fx.simBalance(), before - 52500);

    const QByteArrayList log = screenLog();
    // The first two lines are those of the inquiry. Comparing the whole rest also catches extra
    // lines.
    QCOMPARE(log.mid(2),
             QByteArrayList(
                 {"Advice Manual id." + meter + " pc.100302", "RC :00 sBit0:0210 sBit3:180000",
                  "Advice Manual Resp id." + meter + " pc.100302 0.0210 3.180000 39.00"}));
    QVERIFY(CurrentNoMeter.isEmpty());
    QVERIFY(form->paymentTemplate().isEmpty());
}

// A purchase whose request cannot be packed never left: the cashier is told so, and no advice
// goes out for a purchase the host never saw.
void TestToken::unpackablePaymentIsNotSent()
{
    const qint64 before = fx.simBalance();
    QVERIFY(open());
    quote(AgusMeter, 1, "60000");
    const QByteArray session = SessionText;
    // Set after quote(), so the inquiry packs normally and just the payment is one byte too long.
    SessionText = QByteArray(1000, 'S'); // field 61 holds at most 999
    const int mark = fx.mark();
    pay({MessageButton::Ya, MessageButton::OK});
    // Put back before the first check. A failing QCOMPARE returns at once and would leave the
    // oversized text to the tests that follow.
    SessionText = session;

    QCOMPARE(shownTexts().mid(1), QByteArrayList{NotPackedText});
    QCOMPARE(fx.mark(), mark);
    // A lost payment moves to the advice tab. One that was never sent must stay here.
    QCOMPARE(form->pg2->currentWidget(), form->tabPrepaid);
    QVERIFY(fx.printed().isEmpty());
    QCOMPARE(fx.simBalance(), before);
    const QByteArrayList log = fx.activity();
    QVERIFY2(log.contains("[Pack] 0200 not sent: field 61: 1000 bytes, at most 999"),
             log.join('\n').constData());
    for (const QByteArray &line : log)
        QVERIFY2(!line.startsWith("Advice Manual"), line.constData());
}

void TestToken::secondPaymentWhileOneRuns_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("second click on BAYAR") << false;
    QTest::newRow("second Enter in the cash field") << true;
}

// While the payment waits for the host, a second click or Enter sends nothing.
void TestToken::secondPaymentWhileOneRuns()
{
    QFETCH(bool, enter);
    QVERIFY(open());
    quote(AgusMeter, 1, "60000");
    // Holds back one answer to the payment by 600 ms. The timer below fires after 200 ms, while
    // the first payment is still waiting and its click has not returned.
    QVERIFY(
        fx.sim->addFault({{"role", "host"}, {"code", "180000"}, {"delay_ms", 600}, {"count", 1}}));
    const int mark = fx.mark();

    bool fired = false;
    bool buttonDisabled = false;
    QTimer::singleShot(200, form.get(), [&] {
        fired = true;
        buttonDisabled = !form->buBayarSmart->isEnabled();
        if (enter)
            QTest::keyClick(form->txtBayarPrepaid, Qt::Key_Return);
        else
            QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
    });
    pay({MessageButton::Ya, MessageButton::OK});

    // Without this check the test could pass although the second press never happened.
    QVERIFY(fired);
    QVERIFY(buttonDisabled);
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    // The confirmation and the closing text of the one payment. A second run would have brought a
    // box of its own.
    QCOMPARE(MessageScript::shown().size(), 2);
}

void TestToken::printerFailureStillTellsPaid()
{
    // The directory in this path is not created by the test, so the receipt cannot be written
    // there.
    fx.usePrinter(fx.home.filePath("missing/receipt.prn"));
    QVERIFY(open());
    quote(AgusMeter, 1, "60000");
    const int mark = fx.mark();
    // One answer more than for a normal purchase: the printer warning comes between the
    // confirmation and the closing text.
    pay({MessageButton::Ya, MessageButton::OK, MessageButton::OK});

    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].code, QByteArray("U02:W-TR"));
    QCOMPARE(shown[2].text, QByteArray("\r\nTRANSAKSI SELESAI\r\n"));
    // The printer problem must not cause a second payment, and the balance is still asked for
    // again.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.management("200", mark).size(), 1);
}

// The token and advice tabs share one template. An advice spends it while the token tab still
// shows its bill: "&BAYAR" there must send nothing and say there is nothing to print.
void TestToken::noPaymentOnTemplateSpentByAdvice()
{
    QVERIFY(open());
    // The 20.000 nominal is chosen because it is the one that also brings the unsold-token
    // question, so both questions have to stay away later.
    quote(AgusMeter, 0, "30000");
    QVERIFY(form->buBayarSmart->isEnabled());

    form->pg2->setCurrentWidget(form->tabAdvice);
    type(form->txtManualAdvice, QString::fromLatin1(DewiMeter));
    MessageScript::queue(MessageButton::OK); // the advice is refused: no token booked
    QTest::mouseClick(form->btnMAdv, Qt::LeftButton);
    form->pg2->setCurrentWidget(form->tabPrepaid);
    QVERIFY(!form->txtResponseSmart->toPlainText().isEmpty());

    // Before the fix the confirmation and the unsold-token question came, and "&Ya", "&Ya"
    // sent a payment with no date, trace, reference, terminal or point. Now only the box comes.
    MessageScript::clear();
    pay({MessageButton::OK});

    // Passes when no such payment is found. If there is one, the message gives the number of its
    // first empty field.
    for (const QJsonObject &request : fx.sim->requests()) {
        if (request.value("mti").toString() != "0200" || SimFixture::field(request, 3) != "180000")
            continue;
        for (int n : {7, 11, 37, 41, 42})
            QVERIFY2(!SimFixture::field(request, n).isEmpty(), qPrintable(QString::number(n)));
    }
    QCOMPARE(shownTexts(), QByteArrayList{"Tidak ada data yang akan dicetak!"});
    // The refusal also clears the stale bill and disables the button, so the cashier has to start
    // with a new inquiry.
    QVERIFY(form->txtResponseSmart->toPlainText().isEmpty());
    QVERIFY(!form->buBayarSmart->isEnabled());
}

void TestToken::closeHidesAndKeepsForm()
{
    QVERIFY(open());
    // A QPointer turns null when its object is deleted, so the last check shows that closing just
    // hides the form. The unique_ptr still owns it and deletes it in cleanup().
    const QPointer<TF_plnprepaidvx> alive(form.get());
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    QVERIFY(form->isHidden());
    QVERIFY(alive);
}

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestToken)
#include "tst_token.moc"
