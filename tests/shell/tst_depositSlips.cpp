// The deposit-slip screen in the main window against loket-sim: last month's shortfall printed
// as a mandatory slip on the bank's form, a manual slip at a prepaid-deposit counter, a recorded
// slip deleted, the page rules, and every way a slip can fail: a print that failed or was
// cancelled, a record or a sequence without an answer, a day's 100th slip, two quick clicks,
// separators and line breaks in the depositor's texts, and a summary that could not be read.

#include "shell/shellScreens.h"
#include "shell/u_InputBuktiSetorFtp.h"
#include "shell/u_MenuUtama.h"

#include "common/SystemConstants.h"
#include "common/uSharedState.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "vkunit/vkRupiahEdit.h"

#include "agentAdminCases.h"
#include "cashierFixture.h"
#include "testPdf.h"
#include "testSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using depositslip::DeletePage;
using depositslip::LastMonthPage;
using depositslip::MandatoryPage;
using depositslip::ManualPage;

using agentadmincases::field;
using agentadmincases::pointKeys;

namespace
{

// A slip number is the terminal, the day and a two-digit count within that day. On 15 March 2024
// the first slip is therefore 20240315 followed by 01. The same number is the key by which faults
// pick out the record request.
constexpr char SlipNumber[] = "LKT00001.20240315.01";
// Shown when the record went through but the print did not. It must stay apart from the success
// text, since the slip then exists on the server and has to be deleted before a new one is made.
constexpr char NotPrinted[] = "BUKTI SETOR LKT00001.20240315.01 SUDAH TERCATAT DI SERVER TETAPI "
                              "TIDAK TERCETAK.\r\nHAPUS DI MENU HAPUS BS LALU BUAT KEMBALI.";
constexpr char Printed[] = "Cetak Struk Penyetoran berhasil dilakukan";

// A file that cannot be opened gives a text with its name instead of empty bytes, so a comparison
// fails with the cause in view and cannot match an empty result.
QByteArray data(const QString &Name)
{
    QFile file(testsupport::sourceDir() + "/tests/shell/data/" + Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "<missing " + Name.toLatin1() + ">";
}

// "506 settings", "506 summary 2", "508 005", "500", ... in order.
QByteArrayList sent(const QList<QJsonObject> &Requests)
{
    // Requests other than type 0800 are left out. Code 506 serves three purposes, told apart by
    // field 48: settings start with app_client_set, a summary has exactly four separators, and
    // what remains counts as a record. So 2|LKT00001|2024-03-01|2024-03-15|1 becomes "506 summary
    // 2". For 508 the first three characters are the product.
    QByteArrayList codes;
    for (const QJsonObject &request : Requests) {
        if (request.value("mti").toString() != "0800")
            continue;
        const QByteArray code = field(request, 70);
        const QByteArray data48 = field(request, 48);
        if (code == "506" && data48.startsWith("app_client_set"))
            codes << "506 settings";
        else if (code == "506" && data48.count('|') == 4)
            codes << "506 summary " + data48.left(1);
        else if (code == "506")
            codes << "506 record";
        else if (code == "508")
            codes << "508 " + data48.left(3);
        else
            codes << code;
    }
    return codes;
}

// Qt gives the memo's lines with a single line feed, whatever line ends were put in, so expected
// texts and data files need plain line feeds.
QByteArray memoText(const QPlainTextEdit *Memo)
{
    return Memo->toPlainText().toLatin1();
}

// The colour is read from the label's own palette, so this holds only while the form marks a
// shortfall through the palette.
bool isRed(const QLabel *Label)
{
    return Label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

} // namespace

// One fixture serves the whole class, while the world, the login and the window are made anew for
// each case and each data row. A case that needs another world calls start() before open(),
// because opening already sends requests. Most checks take a mark, act, and then look only at the
// requests made after that mark.
class TestDepositSlips : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    // Holds the main window for one case. The form pointer below is looked up through it and owns
    // nothing, so it must not be used once the window is reset.
    std::unique_ptr<TF_MenuUtama> window;
    TF_InputBuktiSetorFtp *form = nullptr;

    // Each case's world is the demo world as loaded, changed as the case says: slips recorded
    // in one case are not in the next.
    bool start(const testsupport::CashierOptions &Options = {})
    {
        // init() has already started the plain demo world by now; a case calls this to start again
        // with its own changes or a shorter timeout.
        return agentadmincases::startCase(fx, Options);
    }

    // The main window shown and its first filling done, then UTILITY > CETAK BUKTI SETOR with
    // the boxes its opening shows answered.
    TF_InputBuktiSetorFtp *open(const QList<quint8> &Boxes = {})
    {
        // Answers are queued before the action because the boxes come up while it runs. The cast
        // gives null when the form is absent or of another type, so QVERIFY(open()) also proves
        // that the screen opened.
        window = std::make_unique<TF_MenuUtama>();
        window->show();
        QCoreApplication::processEvents();
        for (quint8 box : Boxes)
            MessageScript::queue(box);
        window->runAction("actSetorUangFtp");
        form = qobject_cast<TF_InputBuktiSetorFtp *>(window->form("TF_InputBuktiSetorFtp"));
        return form;
    }

    // The cashier picks a tab.
    void pick(int Page, const QList<quint8> &Boxes = {})
    {
        // Changing the index runs the form's page rules at once, and a refused page is left again
        // before this returns. Callers therefore check currentIndex() and not the page they asked
        // for.
        for (quint8 box : Boxes)
            MessageScript::queue(box);
        form->pg1->setCurrentIndex(Page);
    }

    // A record has 19 fields and so 18 separators, which sets it apart from settings and summaries
    // under the same code. A "|" let through in a depositor's text would raise the count, and the
    // record would be missing here.
    QList<QJsonObject> records(int Mark) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : fx.management("506", Mark)) {
            if (field(request, 48).count('|') == 18)
                out << request;
        }
        return out;
    }

    // Last month's slip, confirmed; the boxes after the confirmation answered OK.
    void printLastMonth(int BoxesAfter = 1)
    {
        // Confirmation comes first and takes Ya; each later box takes OK. One box follows a normal
        // or cancelled print, two follow a printer error: the error itself and the text that the
        // slip was recorded but not printed.
        testsupport::type(form->txtTelpPenyetor, "08123456789");
        QList<quint8> answers{MessageButton::Ya};
        for (int i = 0; i < BoxesAfter; ++i)
            answers << MessageButton::OK;
        testsupport::pay(form->buCetakWajib, answers);
    }

private slots:
    // Runs once, before any window exists. The screens have to be registered and F_ProsesThread
    // made by then, since every case opens a window and cleanup() reads F_ProsesThread.
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        QVERIFY2(testsupport::usePagePrintingModule(), "the page-printing module is not built");
        F_ProsesThread = new TF_ProsesThread;
        RegisterShellScreens();
    }

    // Qt Test calls this before each case and again before each data row, so a row never sees
    // slips recorded by the row before it.
    void init()
    {
        QVERIFY2(fx.start(), qPrintable(fx.errorString()));
        agentadmincases::loggedIn();
    }

    // The form pointer is dropped before its window goes. An answer still queued means that an
    // expected box never came up, so the pending counts fail such a case even when all its own
    // checks passed. The progress window must be hidden again too.
    void cleanup()
    {
        form = nullptr;
        window.reset();
        QCOMPARE(MessageScript::pending(), 0);
        QCOMPARE(DialogScript::pending(), 0);
        QVERIFY(!F_ProsesThread->isVisible());
        fx.finish();
    }

    void mainRoad();
    // Qt Test pairs a case with its table by name: the function ending in _data fills the rows,
    // then the case runs once per row. Renaming one without the other cuts the case off from its
    // rows.
    void manualSlip_data();
    void manualSlip();
    void deletion_data();
    void deletion();
    void emptySlipInList();
    void pageRules();
    void inkPrint_data();
    void inkPrint();
    void printFailure();
    void noAnswer_data();
    void noAnswer();
    void twoQuickClicks();
    void depositorTexts();
    void summaryNotRead_data();
    void summaryNotRead();
    void settingsFailureKeepsLocationName();
};

// Follows one shortfall from opening to settlement: last month is read and found short, this month
// is refused, the slip is numbered, recorded and printed, and the reread summaries then open this
// month's page. Globals such as ShortfallSeen are checked along with the widgets because the
// button depends on them.
void TestDepositSlips::mainRoad()
{
    // Taken before the window opens, so the list starts with the main window's own requests. The
    // first five are those, and mid(5) leaves what opening the form added.
    int mark = fx.mark();
    QVERIFY(open());
    QCOMPARE(form->title(), QStringLiteral(" INPUT DATA SETORAN KE BANK "));
    QCOMPARE(sent(fx.requests(mark)).mid(5), (QByteArrayList{"506 settings", "506 summary 2"}));
    const QList<QJsonObject> summary = fx.management("506", mark);
    // Entry 0 is the settings request and entry 1 the summary. The leading 2 asks for last month;
    // this month's summary starts with 1.
    QCOMPARE(field(summary[1], 48), QByteArray("2|LKT00001|2024-03-01|2024-03-15|1"));
    QCOMPARE(form->page(), LastMonthPage);
    QCOMPARE(form->pg1->currentIndex(), LastMonthPage);
    QCOMPARE(memoText(form->txtlalu), data("depositSlip-lastMonth.txt"));
    // A shortfall is negative: 100.000 too little deposited shows as -100.000 in red. A surplus
    // shows without a sign and not in red, as this month's 10.000 does at the end of this case.
    QCOMPARE(form->lblKrngBlnLalu->text(), QStringLiteral(" -100.000,-"));
    QVERIFY(isRed(form->lblKrngBlnLalu));
    QCOMPARE(form->TXTBLNLalu->text(),
             QStringLiteral("PENCETAKKAN BUKTI SETOR WAJIB (BULAN : FEBRUARI 2024)"));
    QVERIFY(ShortfallSeen);
    QCOMPARE(LastMonthShortfall, currencyFromRupiah(-100000));
    // The settings gave the depositor, the account and the slip comment.
    QCOMPARE(form->txtNamaPenyetor->text(), QStringLiteral("LOKET DEMO SUKAMAJU"));
    QCOMPARE(form->txtAlamatPenyetor->toPlainText(),
             QStringLiteral("JL. SUKAMAJU NO. 12 RT 03 RW 05"));
    QCOMPARE(DepositAccountNumber, QByteArray("0123456789"));
    QCOMPARE(LoginProfileItem9, QByteArray("BANK VNQ CABANG BANDUNG"));
    QCOMPARE(SlipComment, QByteArray("SETOR PALING LAMBAT PUKUL 14.00"));
    QVERIFY(form->buCetakWajib->isEnabled());
    QCOMPARE(form->buCetakWajib->text(), QStringLiteral("&CETAK BUKTI SETOR "));

    // This month stays closed while last month is short.
    pick(MandatoryPage, {MessageButton::OK});
    QCOMPARE(MessageScript::last().text,
             QByteArray("LAKUKAN CETAK BUKTI SETOR BULAN LALU TERLEBIH DAHULU."));
    QCOMPARE(form->pg1->currentIndex(), LastMonthPage);

    // Drops the refusal box, so that the list read after printing holds just the confirmation and
    // the result.
    MessageScript::clear();
    mark = fx.mark();
    printLastMonth();
    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].code, QByteArray("F05:C-TR"));
    // The comparison is byte for byte, with the mixed line ends and the padding included. The
    // amount appears without its minus sign, although LastMonthShortfall holds -100000.
    QCOMPARE(shown[0].text,
             QByteArray("- CETAK SETORAN WAJIB BULAN LALU -\r\nYakin akan mencetak struk setoran "
                        "dengan Informasi sbb?\r\r\nRemarks             : LKT00001.20240315.01\r\n"
                        "Nama Penyetor : LKT00001 / LOKET DEMO SUKAMAJU\r\nTelpon              "
                        "   : 08123456789\r\nFormat struk     : BANK VNQ \r\r\nSetoran          "
                        "     : Rp. 100.000,-"));
    QCOMPARE(shown[1].text, QByteArray(Printed));

    const QByteArrayList order = sent(fx.requests(mark));
    // The number is fetched first because the record carries it. After the record comes the main
    // window's chain, beginning with 500, and both months are read again, each after a fresh
    // settings request. Only the first eight requests are fixed here.
    QCOMPARE(order.mid(0, 8),
             (QByteArrayList{"508 005", "506 record", "500", "506 settings", "506 summary 2",
                             "506 settings", "506 summary 1", "501"}));
    // The dates are those of printing, 15 March, but the period is 202402, the month being
    // settled. The amount goes out positive as 100000, and the number stands in three fields.
    QCOMPARE(field(records(mark).first(), 48),
             QByteArray("2|LKT00001|LKT00001.20240315.01|LKT00001.20240315.01|2024-03-15||100000|"
                        "LOKET DEMO SUKAMAJU|JL. SUKAMAJU NO. 12 RT 03 RW 05|08123456789|"
                        "BS KASIR01|3|LKT00001.20240315.01|2024-03-15|2024-03-15|0|0|202402|"
                        "Setoran Wajib 202402 (v.1.0.0.1)"));

    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].bytes, data("depositSlip.prn"));
    // The form's first line sets 15 characters per inch with condensed cancelled; nothing after
    // it sets another pitch (condensed, 10 or 12 cpi) or cancels condensed again.
    const QByteArray setup = "\x1B\x40\x12\x1B\x67\x1B\x33\x24\n\r";
    // The search result has to be checked before use: a missing setup would give -1, and the cut
    // below would then start at a meaningless place.
    const qsizetype formStart = jobs[0].bytes.indexOf(setup);
    QVERIFY(formStart >= 0);
    // The cut starts behind the setup, whose own pitch commands would otherwise be found by the
    // loop below.
    const QByteArray slip = jobs[0].bytes.mid(formStart + setup.size());
    for (const QByteArray &pitch : {QByteArray("\x0F"), QByteArray("\x12"), QByteArray("\x1BM"),
                                    QByteArray("\x1BP"), QByteArray("\x1Bg"), QByteArray("\x1B@")})
        QVERIFY2(!slip.contains(pitch), pitch.toHex().constData());
    // The two empty lines, then the date line as the form has it.
    QVERIFY(slip.startsWith("\n\r\n\r    "));
    QVERIFY(slip.contains("KOTA BANDUNG, 15 Maret 2024\n\r\n\r"));
    // The check is an MD5 over terminal, account and slip number joined without separators,
    // followed by the check text: LKT00001, 0123456789, LKT00001.20240315.01. Changing the order
    // or adding a separator gives another value on every slip.
    const QByteArray check = QCryptographicHash::hash(
                                 "LKT000010123456789LKT00001.20240315.01" +
                                     SystemConstants::SlipCheckText(),
                                 QCryptographicHash::Md5)
                                 .toHex();
    QVERIFY(jobs[0].bytes.contains(check + "/1.0.0.1/wajib"));

    // Last month is settled, so this month shows; the button stays for the run.
    QCOMPARE(form->page(), MandatoryPage);
    // The total is worked out as deposited less due: 1.860.000 - 1.850.000 = 10.000, a surplus,
    // hence no red. The button is still enabled because ShortfallSeen was set by last month and is
    // not taken back.
    QCOMPARE(form->pg1->currentIndex(), MandatoryPage);
    QVERIFY(memoText(form->me).contains("   TOTAL   |     18 |      1.850.000 |      1.860.000 |"
                                        "         10.000"));
    QCOMPARE(form->lblKrngSetor->text(), QStringLiteral(" 10.000,-"));
    QVERIFY(!isRed(form->lblKrngSetor));
    QVERIFY(form->buCetakWajib->isEnabled());
}

// The recorded amount keeps the hundred thousands of what was typed and adds the deposit id.
// 100.000 with id 7 gives 100.007; 1.234.567 without an id gives 1.200.000, the 34.567 being
// dropped. 99.999 lies one rupiah under the minimum.
void TestDepositSlips::manualSlip_data()
{
    QTest::addColumn<qint64>("typed");
    QTest::addColumn<QString>("depositId");
    QTest::addColumn<QByteArray>("amount");  // in the record; empty: nothing recorded
    QTest::addColumn<QByteArray>("refusal"); // the box instead
    QTest::newRow("100.000 with id 7") << qint64(100000) << "7" << QByteArray("100007")
                                       << QByteArray();
    QTest::newRow("no id") << qint64(1234567) << "" << QByteArray("1200000") << QByteArray();
    QTest::newRow("99.999") << qint64(99999) << "7" << QByteArray()
                            << QByteArray("Setoran minimal adalah 100.000");
    // The 150.000 typed here is above the minimum, so the refusal can only come from the id.
    QTest::newRow("id of twelve characters")
        << qint64(150000) << "DS2403150001" << QByteArray()
        << QByteArray("ID SETOR DS2403150001 TIDAK VALID, SETORAN MANUAL TIDAK DAPAT DICATAT.");
}

void TestDepositSlips::manualSlip()
{
    QFETCH(qint64, typed);
    QFETCH(QString, depositId);
    QFETCH(QByteArray, amount);
    QFETCH(QByteArray, refusal);
    QVERIFY2(start({.change = pointKeys({{"deposit_id", depositId},
                                         {"login_profile", QJsonObject{{"19", "2"}}}})}),
             qPrintable(fx.errorString()));
    // Set before the window opens, because which tabs are visible is already settled when open()
    // returns.
    DepositSystem = true;
    int mark = fx.mark();
    QVERIFY(open());
    // Only the deletion and manual pages; no summary is asked.
    QVERIFY(!form->pg1->isTabVisible(MandatoryPage));
    QVERIFY(!form->pg1->isTabVisible(LastMonthPage));
    QCOMPARE(form->pg1->currentIndex(), ManualPage);
    QCOMPARE(sent(fx.requests(mark)).mid(5), QByteArrayList{"506 settings"});
    QVERIFY(form->buCetakWajib->isEnabled());

    // Puts the value in directly, without keystrokes, so the row's exact number reaches the form,
    // 99.999 included.
    form->vkRupiahEdit1->SetNumerik(currencyFromRupiah(typed));
    testsupport::type(form->txtTelpPenyetor, "0812");
    mark = fx.mark();
    // A refused amount or id is caught before the confirmation and before a number is fetched, so
    // there is a single OK box and no request at all. The button must be usable again for a
    // corrected try.
    if (!refusal.isEmpty()) {
        testsupport::pay(form->buCetakWajib, {MessageButton::OK});
        QCOMPARE(testsupport::shownTexts(), QByteArrayList{refusal});
        QVERIFY(fx.requests(mark).isEmpty());
        QVERIFY(form->buCetakWajib->isEnabled());
        return;
    }
    testsupport::pay(form->buCetakWajib, {MessageButton::Ya, MessageButton::OK});
    // Manual slips take their number from product 006, mandatory ones from 005.
    QCOMPARE(sent(fx.requests(mark)).mid(0, 3), (QByteArrayList{"508 006", "506 record", "500"}));
    const QByteArrayList record = field(records(mark).first(), 48).split('|');
    // Differs from a mandatory record in the kind, 3 for 2, in field 16, 1 for 0, in the period,
    // which is the current month 202403, and in the last field, which stays empty.
    QCOMPARE(record[0], QByteArray("3"));
    QCOMPARE(record[6], amount);
    QCOMPARE(record[16], QByteArray("1"));
    QCOMPARE(record[17], QByteArray("202403"));
    QCOMPARE(record[18], QByteArray());
    const QByteArrayList shown = testsupport::shownTexts();
    QVERIFY(shown[0].contains("Jumlah Setoran   :  " +
                              GroupThousands(amount) + "\r\r\n"));
    QCOMPARE(shown[1], QByteArray(Printed));
    const QByteArrayList lines = fx.printed().split('\n');
    const QByteArray words = NumberToWords(currencyFromRupiah(amount.toLongLong())) + " RUPIAH";
    if (typed == 100000)
        QVERIFY(fx.printed().contains("SERATUS RIBU TUJUH RUPIAH"));
    // Only the first 26 characters are looked for, so a line break later in the words does not
    // matter. The words for 100.007 have 25 characters and are compared whole.
    QVERIFY(fx.printed().contains(words.left(26)));
    QVERIFY(fx.printed().contains("/1.0.0.1/lain_deposit"));
}

// Each fault is laid on the reply to the delete request alone. A 0 in field 62 means that nothing
// was deleted, though the request itself was accepted; code 05 in field 39 is a plain refusal. The
// two lead to different texts for the cashier.
void TestDepositSlips::deletion_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArray>("text"); // after the confirmation; empty: deleted
    QTest::newRow("deleted") << QJsonObject() << QByteArray();
    QTest::newRow("approved meanwhile")
        << QJsonObject{{"set_fields", QJsonObject{{"62", "0"}}}}
        << QByteArray("Hapus Entri Setor Bank No LKT00001.20240314.01 Gagal dilakukan !\r"
                      "Kemungkinan setoran Ke Bank sudah di Approve oleh OPERATOR.\r"
                      "Informasi lebih lanjut hubungi OPERATOR.");
    QTest::newRow("refused") << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}}}}
                             << QByteArray("\r\nGagal hapus Bukti Setor dari server\r\nSilahkan "
                                           "ulangi kembali atau hubungi petugas OPERATOR.");
}

// The same button prints on the other pages and deletes on this one. Choosing a slip fetches its
// details, a press asks for confirmation, and the list is read again only after a deletion that
// worked.
void TestDepositSlips::deletion()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, text);
    const QJsonObject open_{{"number", "LKT00001.20240314.01"}, {"date", "2024-03-14"},
                            {"amount", 125000},  {"name", "SITI"},
                            {"address", "JL. A"}, {"phone", "0813"},
                            {"remarks", "Setoran Wajib 202402"}, {"approved", false}};
    // An approved slip can no longer be deleted, so the list must hold one entry out of the two in
    // this world.
    const QJsonObject approved{{"number", "LKT00001.20240301.01"}, {"approved", true}};
    QVERIFY2(start({.change = pointKeys({{"slips", QJsonArray{approved, open_}}})}),
             qPrintable(fx.errorString()));
    QVERIFY(open());
    int mark = fx.mark();
    pick(DeletePage);
    QCOMPARE(sent(fx.requests(mark)), QByteArrayList{"508 001"});
    QCOMPARE(form->txtListCN->count(), 1);
    QCOMPARE(form->txtListCN->itemText(0), QStringLiteral("LKT00001.20240314.01"));
    QCOMPARE(form->buCetakWajib->text(), QStringLiteral("&HAPUS BUKTI SETOR"));
    QVERIFY(!form->buRefresh->isEnabled());

    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so it
    // is emitted by hand to stand for the cashier's pick.
    emit form->txtListCN->activated(0);
    QCOMPARE(field(fx.management("508", mark).last(), 48), QByteArray("002|LKT00001.20240314.01"));
    QCOMPARE(form->txtInfoTglSetor->text(), QStringLiteral("2024-03-14"));
    QCOMPARE(form->txtInfoJumlahSetor->text(), QStringLiteral("125.000"));
    QCOMPARE(form->txtInfoRemarks->toPlainText(), QStringLiteral("Setoran Wajib 202402"));
    // The details overwrite the depositor fields that the settings had filled in.
    QCOMPARE(form->txtNamaPenyetor->text(), QStringLiteral("SITI"));
    QCOMPARE(form->txtTelpPenyetor->text(), QStringLiteral("0813"));

    // Added only now and tied to product 003, so the list and the details above were answered
    // normally.
    if (!fault.isEmpty()) {
        fault.insert("code", "508");
        fault.insert("product", "003");
        QVERIFY(fx.sim->addFault(fault));
    }
    mark = fx.mark();
    QList<quint8> answers{MessageButton::Ya};
    if (!text.isEmpty())
        answers << MessageButton::OK;
    testsupport::pay(form->buCetakWajib, answers);
    QByteArrayList shown = testsupport::shownTexts();
    // The confirmation is taken off first. What is left must be exactly the failure text, or
    // nothing after a deletion that worked.
    QCOMPARE(shown.takeFirst(), QByteArray("Yakin akan hapus entri setoran dari Server dengan "
                                           "Informasi :\rSetoran  : 125.000"));
    QCOMPARE(shown, text.isEmpty() ? QByteArrayList() : QByteArrayList{text});
    QByteArrayList order = sent(fx.requests(mark));
    QCOMPARE(order.takeFirst(), QByteArray("508 003"));
    if (text.isEmpty()) {
        // The list is asked again: the deleted slip is gone from it.
        QCOMPARE(order.takeFirst(), QByteArray("508 001"));
        // An emptied list still counts one entry, because the form shows it as a single blank
        // item. The text has to be checked, not the count alone.
        QCOMPARE(form->txtListCN->count(), 1);
        QVERIFY(form->txtListCN->itemText(0).isEmpty());
        QVERIFY(form->txtInfoTglSetor->text().isEmpty());
    } else {
        QCOMPARE(form->txtListCN->itemText(0), QStringLiteral("LKT00001.20240314.01"));
    }
    // The main window's chain follows in all three rows, whether the slip was deleted or not.
    QCOMPARE(order.mid(0, 2), (QByteArrayList{"500", "506 settings"}));
}

// The reply A.01|| splits at each separator into A.01 and two empty entries, which makes three
// items. Picking an empty one must stop at the box, without asking the server for details.
void TestDepositSlips::emptySlipInList()
{
    QVERIFY(open());
    QVERIFY(fx.sim->addFault(
        {{"code", "508"}, {"product", "001"}, {"set_fields", QJsonObject{{"62", "A.01||"}}}}));
    pick(DeletePage);
    QCOMPARE(form->txtListCN->count(), 3);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    emit form->txtListCN->activated(1);
    QCOMPARE(testsupport::shownTexts(), QByteArrayList{"Bukti Setor yang anda pilih Kosong !"});
    QVERIFY(fx.requests(mark).isEmpty());
    // Nothing chosen: nothing to delete, and nothing is sent.
    testsupport::pay(form->buCetakWajib, {MessageButton::OK});
    QCOMPARE(MessageScript::last().text,
             QByteArray("Tidak ada Setoran yang akan dihapus\rSilahkan pilih setoran yang akan "
                        "dihapus ke Server !"));
    QVERIFY(fx.requests(mark).isEmpty());
}

// Goes through the tabs with last month settled: which page opens, when the slip and refresh
// buttons are enabled, and which tab changes send requests. In both months the two amounts are
// equal, 5 and 5, then 9 and 9, so nothing is short.
void TestDepositSlips::pageRules()
{
    // A settled last month opens on this month at once.
    QVERIFY2(start({.change = pointKeys({{"deposit_summary",
                                          QJsonObject{{"previous", QJsonArray{QJsonArray{
                                                                       "01", 1, 5, 5, 0, ""}}},
                                                      {"current", QJsonArray{QJsonArray{
                                                                      "01", 1, 9, 9, 0, ""}}}}}})}),
             qPrintable(fx.errorString()));
    int mark = fx.mark();
    QVERIFY(open());
    // With last month settled, opening goes straight on to this month, so two summaries are read
    // instead of one.
    QCOMPARE(sent(fx.requests(mark)).mid(5), (QByteArrayList{"506 settings", "506 summary 2",
                                                             "506 settings", "506 summary 1"}));
    QCOMPARE(form->page(), MandatoryPage);
    QVERIFY(!ShortfallSeen);
    // No shortfall seen: only the manual slip may be printed.
    QVERIFY(!form->buCetakWajib->isEnabled());
    pick(ManualPage);
    QVERIFY(form->buCetakWajib->isEnabled());
    // Refresh belongs to the pages that show a summary; the manual page has none to read again.
    QVERIFY(!form->buRefresh->isEnabled());
    // Last month's page, already filled, asks nothing again.
    mark = fx.mark();
    pick(LastMonthPage);
    QVERIFY(fx.requests(mark).isEmpty());
    QVERIFY(form->buRefresh->isEnabled());
    // A press without a shortfall records nothing.
    MessageScript::clear();
    testsupport::type(form->txtTelpPenyetor, "0812");
    testsupport::pay(form->buCetakWajib, {}); // disabled: no shortfall was seen
    QVERIFY(MessageScript::shown().isEmpty());
    // The flag is forced so that the press gets past the disabled button. The form must then find
    // for itself that no amount is short. The mark taken earlier covers this press as well, so
    // neither press sent anything.
    ShortfallSeen = true;
    form->UpdateSlipButton();
    testsupport::pay(form->buCetakWajib, {MessageButton::OK});
    QCOMPARE(testsupport::shownTexts(),
             QByteArrayList{"TIDAK ADA KEKURANGAN SETORAN YANG HARUS DICETAK."});
    QVERIFY(fx.requests(mark).isEmpty());
    QVERIFY(form->buCetakWajib->isEnabled());
}

void TestDepositSlips::inkPrint_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("printed") << true;
    QTest::newRow("dialog cancelled") << false;
}

// Prints through the system dialog into a PDF, or cancels there. The record is sent before the
// outcome of the dialog is known, so a cancelled print leaves a recorded slip and must show the
// text that says so.
void TestDepositSlips::inkPrint()
{
    QFETCH(bool, confirmed);
    const QString out = fx.home.filePath(confirmed ? "slip.pdf" : "cancelled.pdf");
    qputenv("LPDEST", "pdf:" + QFile::encodeName(out));
    QVERIFY2(start({.change = pointKeys({{"location_name", "TOKO <b>MAJU</b>"},
                                         {"slip_comment", "SETOR < 14.00"}})}),
             qPrintable(fx.errorString()));
    // Set once more after start(), so the form finds this target even if the start has put another
    // one in its place.
    qputenv("LPDEST", "pdf:" + QFile::encodeName(out));
    QVERIFY(open());
    form->rbTinta->click();
    // Dialog answers have a queue of their own, apart from the message boxes that printLastMonth()
    // answers.
    DialogScript::queue(confirmed ? QMessageBox::Ok : QMessageBox::Cancel);
    const int mark = fx.mark();
    printLastMonth();
    QCOMPARE(DialogScript::last().kind, DialogKind::Print);
    // Recorded either way; the success text only after a print that went through.
    QCOMPARE(records(mark).size(), 1);
    QCOMPARE(testsupport::shownTexts().last(), QByteArray(confirmed ? Printed : NotPrinted));
    if (!confirmed) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    const testsupport::PdfText pdf = testsupport::readPdf(out);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(testsupport::pdfInfoField(pdf.info, "Title"), QByteArray("Cetak Bukti Setor"));
    // The name holds markup and the comment a "<". Both must come out letter for letter; a
    // renderer that took them for rich text would swallow the tags and lose the line.
    const QByteArray missing = testsupport::missingLine(
        {"KOTA BANDUNG, 15 Maret 2024", "0123456789", "LKT00001 / TOKO <b>MAJU</b> 100.000",
         "LKT00001.20240315.01", "SETOR < 14.00"},
        pdf.text);
    QVERIFY2(missing.isEmpty(), qPrintable("not in the PDF: [" + missing + "]\n" + pdf.text));
    // Printer commands of the matrix form begin with ESC and have no place in a page printed this
    // way.
    QVERIFY(!pdf.text.contains('\x1B'));
}

// The printer's file lies in a folder that cannot be written to, so the print fails after the
// record went through. Two boxes follow the confirmation, the printer error and then the
// not-printed text, and the one record stays.
void TestDepositSlips::printFailure()
{
    fx.usePrinter(fx.home.filePath("missing/slips.prn"));
    QVERIFY(open());
    const int mark = fx.mark();
    printLastMonth(2);
    const QList<ShownMessage> shown = MessageScript::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].code, QByteArray("U02:W-TR"));
    QCOMPARE(shown[2].text, QByteArray(NotPrinted));
    QCOMPARE(records(mark).size(), 1);
    // The main window's checks ran all the same.
    QVERIFY(sent(fx.requests(mark)).contains("500"));
}

// Here "recorded" means that the record request reached the server, whether or not it was
// answered. A failing number request stops everything before that point.
void TestDepositSlips::noAnswer_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArrayList>("texts"); // after the confirmation
    QTest::addColumn<bool>("recorded");
    const QByteArray infoFailed = "\r\nGagal mendapatkan info Bukti Setor dari server\r\nSilahkan "
                                  "ulangi kembali atau hubungi petugas OPERATOR.";
    QTest::newRow("record without an answer")
        << QJsonObject{{"code", "506"}, {"customer", SlipNumber}, {"no_answer", true}}
        << QByteArrayList{testsupport::AdminFailureBox} << true;
    QTest::newRow("sequence without an answer")
        << QJsonObject{{"code", "508"}, {"product", "005"}, {"close_unhandled", true}}
        << QByteArrayList{testsupport::AdminFailureBox} << false;
    QTest::newRow("sequence no number")
        << QJsonObject{{"code", "508"}, {"product", "005"},
                       {"set_fields", QJsonObject{{"62", "0X"}}}}
        << QByteArrayList{infoFailed} << false;
    // With 99 slips made, the next would be number 100, which the two digits at the end of a slip
    // number cannot hold.
    QTest::newRow("99 slips today")
        << QJsonObject{{"code", "508"}, {"product", "005"},
                       {"set_fields", QJsonObject{{"62", "99"}}}}
        << QByteArrayList{"BATAS 99 BUKTI SETOR SEHARI TERCAPAI."} << false;
}

void TestDepositSlips::noAnswer()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArrayList, texts);
    QFETCH(bool, recorded);
    // A one-second timeout keeps the rows without an answer short.
    QVERIFY2(start({.timeoutSeconds = 1}), qPrintable(fx.errorString()));
    QVERIFY(open());
    // Added after opening, so the form opens normally and only the press meets the fault.
    fault.insert("role", "admin");
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    testsupport::type(form->txtTelpPenyetor, "08123456789");
    // The number is fetched before the confirmation, which shows it. When that fails there is no
    // confirmation to answer, so Ya is queued only for the row that gets as far as the record.
    QList<quint8> answers;
    if (recorded)
        answers << MessageButton::Ya;
    for (int i = 0; i < texts.size(); ++i)
        answers << MessageButton::OK;
    testsupport::pay(form->buCetakWajib, answers);
    QByteArrayList shown = testsupport::shownTexts();
    if (recorded)
        shown.removeFirst(); // the confirmation
    QCOMPARE(shown, texts);
    // Without an answer to the record nothing may be printed, even though the server may hold the
    // slip.
    QVERIFY(fx.printed().isEmpty());
    QCOMPARE(records(mark).size(), recorded ? 1 : 0);
    // The chain runs after a confirmed action only.
    QCOMPARE(sent(fx.requests(mark)).contains("500"), recorded);
    // The log line names slip, date and amount, so the unclear record can be looked up later.
    if (recorded)
        QVERIFY(fx.activity().contains("Gagal insert data bukti_setor_2 ke server "
                                       "(LKT00001.20240315.01 / 2024-03-15 / 100000)"));
    QVERIFY(form->buCetakWajib->isEnabled());
}

// The record's answer is held back for 600 ms, and a timer clicks the button a second time at 300
// ms, while the first press is still waiting. The wait lets events through, so the disabled button
// is what keeps a second slip from being made.
void TestDepositSlips::twoQuickClicks()
{
    QVERIFY(open());
    QVERIFY(fx.sim->addFault(
        {{"role", "admin"}, {"code", "506"}, {"customer", SlipNumber}, {"delay_ms", 600}}));
    const int mark = fx.mark();
    bool disabled = false;
    // With the form as its context, the timer is dropped if the form goes first. The button's
    // state is read before the click, because afterwards it could no longer show what the click
    // met.
    QTimer::singleShot(300, form, [this, &disabled] {
        disabled = !form->buCetakWajib->isEnabled();
        QTest::mouseClick(form->buCetakWajib, Qt::LeftButton);
    });
    printLastMonth();
    // Gives a wrongly accepted second click time to show its effects before the requests are
    // counted.
    QTest::qWait(100);
    QVERIFY(disabled);
    QCOMPARE(records(mark).size(), 1);
    QCOMPARE(fx.management("508", mark).size(), 1);
    QCOMPARE(MessageScript::shown().size(), 2);
}

// Takes each text field through typing and pasting, then follows the cleaned values into the
// record and onto the slip. A "|" would shift the fields of the record, which is why it is stopped
// at the field and again at the press.
void TestDepositSlips::depositorTexts()
{
    QVERIFY(open());
    // Text put in another way is checked again before anything is sent.
    form->txtNamaPenyetor->setText(QStringLiteral("X|Y"));
    testsupport::type(form->txtTelpPenyetor, "0812");
    int mark = fx.mark();
    testsupport::pay(form->buCetakWajib, {MessageButton::OK});
    QCOMPARE(testsupport::shownTexts(),
             QByteArrayList{"Nama Penyetor tidak boleh mengandung karakter | !"});
    QVERIFY(fx.requests(mark).isEmpty());
    MessageScript::clear();
    // Emptied because the digits are entered again further down and would otherwise be added to
    // 0812.
    form->txtTelpPenyetor->clear();

    // Typed or pasted, a "|" or a line break never reaches the name.
    form->txtNamaPenyetor->setFocus();
    // The whole text is selected, so the first letter typed replaces X|Y.
    form->txtNamaPenyetor->selectAll();
    MessageScript::queue(MessageButton::OK);
    QTest::keyClicks(form->txtNamaPenyetor, "BUDI|");
    // The box may come up only after the keystrokes have returned, so the check keeps events
    // running until the count is reached. The count grows by one with each refusal in this case.
    QTRY_COMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(MessageScript::last().text,
             QByteArray("Nama Penyetor tidak boleh mengandung karakter | !"));
    QCOMPARE(form->txtNamaPenyetor->text(), QStringLiteral("BUDI"));
    QApplication::clipboard()->setText(QStringLiteral("SAN\nTOSO"));
    MessageScript::queue(MessageButton::OK);
    // A paste with a line break is refused as a whole: BUDI stays, with nothing of SAN or TOSO in
    // it.
    form->txtNamaPenyetor->paste();
    QTRY_COMPARE(MessageScript::shown().size(), 2);
    QCOMPARE(form->txtNamaPenyetor->text(), QStringLiteral("BUDI"));

    // The address: "|" refused, a line break stays the memo's and goes out as a blank.
    form->txtAlamatPenyetor->clear();
    form->txtAlamatPenyetor->setFocus();
    MessageScript::queue(MessageButton::OK);
    QTest::keyClicks(form->txtAlamatPenyetor, "JL. A|");
    QTRY_COMPARE(MessageScript::shown().size(), 3);
    QCOMPARE(form->txtAlamatPenyetor->toPlainText(), QStringLiteral("JL. A"));
    QTest::keyClick(form->txtAlamatPenyetor, Qt::Key_Return);
    QTest::keyClicks(form->txtAlamatPenyetor, "NO. 1");

    // Letters pasted into the phone leave only its digits; letters typed are swallowed.
    form->txtTelpPenyetor->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("08ab12-34"));
    form->txtTelpPenyetor->paste();
    QTest::keyClicks(form->txtTelpPenyetor, "x5");
    // The paste 08ab12-34 leaves 081234; of the keys x and 5 only the 5 is taken, which gives
    // 0812345.
    QCOMPARE(form->txtTelpPenyetor->text(), QStringLiteral("0812345"));

    MessageScript::clear();
    mark = fx.mark();
    testsupport::pay(form->buCetakWajib, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(records(mark).size(), 1);
    const QByteArrayList record = field(records(mark).first(), 48).split('|');
    QCOMPARE(record.size(), 19);
    QCOMPARE(record[7], QByteArray("BUDI"));
    // The memo holds JL. A and NO. 1 on two lines; the record joins them with one blank, so the
    // field stays on a single line.
    QCOMPARE(record[8], QByteArray("JL. A NO. 1"));
    QCOMPARE(record[9], QByteArray("0812345"));
    QCOMPARE(fx.printedJobs().size(), 1);
    QVERIFY(fx.printed().contains(QByteArray(29, ' ') + "JL. A NO. 1\n\r"));

}

void TestDepositSlips::summaryNotRead_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("download cut") << "cut";
    QTest::newRow("refused") << "refused";
    QTest::newRow("letters in an amount") << "letters";
}

// Makes the summary fail in three ways, all before the form opens, since opening reads it: a file
// cut short, a refused request, and an amount with the letter O in place of a zero. All three must
// end in the same text and the same closed state.
void TestDepositSlips::summaryNotRead()
{
    QFETCH(QString, how);
    const QByteArray text = "\r\nGagal mendapatkan data setoran bulan FEBRUARI 2024 dari server\r\n"
                            "Silahkan REFRESH INFO kembali.";
    if (how == "letters") {
        QVERIFY2(start({.change = pointKeys({{"deposit_summary",
                                              QJsonObject{{"previous",
                                                           QJsonArray{QJsonArray{
                                                               "01", 1, "5O000", 0, 0, ""}}}}}})}),
                 qPrintable(fx.errorString()));
    } else if (how == "cut") {
        const QJsonObject cut = fx.sim->control(
            {{"cmd", "ftp_fault"}, {"name", "BS2LKT00001.txt"}, {"cut_bytes", 10}, {"count", 0}});
        // The simulator's own answer is checked, so a fault that was not accepted fails here and
        // not as a puzzling result further down.
        QVERIFY2(cut.value("ok").toBool(), QJsonDocument(cut).toJson().constData());
    } else {
        QVERIFY(fx.sim->addFault({{"role", "admin"},
                                  {"code", "506"},
                                  {"product", "2|"},
                                  {"set_fields", QJsonObject{{"39", "14"}}}}));
    }
    QVERIFY(open({MessageButton::OK}));
    QCOMPARE(testsupport::shownTexts(), QByteArrayList{text});
    // Not settled: no slip from its page, and this month stays closed.
    QCOMPARE(form->page(), LastMonthPage);
    // The figures beside it show 0, which looks just like a settled month. Only the known flag
    // tells an unread month from one with nothing short, so page rules must ask the flag and not
    // the amount.
    QVERIFY(!form->lastMonth().known);
    QCOMPARE(form->lblKrngBlnLalu->text(), QStringLiteral("0,-"));
    QVERIFY(memoText(form->txtlalu).contains("   TOTAL   |      0 |"));
    pick(MandatoryPage, {MessageButton::OK});
    QCOMPARE(MessageScript::last().text, text);
    QCOMPARE(form->pg1->currentIndex(), LastMonthPage);

    // A refresh that reads the month opens the way again.
    if (how != "refused")
        return;
    // Only the refused row comes this far. Once the fault is gone the unchanged demo world gives
    // the usual shortfall of 100.000.
    fx.sim->clearFaults();
    MessageScript::clear();
    form->buRefresh->click();
    QVERIFY(MessageScript::shown().isEmpty());
    QVERIFY(form->lastMonth().known);
    QCOMPARE(form->lblKrngBlnLalu->text(), QStringLiteral(" -100.000,-"));
}

// A failed settings request must not blank the location name, which the depositor field still
// takes over, while the address is emptied.
void TestDepositSlips::settingsFailureKeepsLocationName()
{
    QVERIFY(fx.sim->addFault({{"role", "admin"},
                              {"code", "506"},
                              {"product", "app_client_set"},
                              {"set_fields", QJsonObject{{"39", "05"}, {"61", "XX12|GAGAL"}}}}));
    // An old value is planted so that the emptying can be seen; an address that was empty from the
    // start would prove nothing.
    PaymentPointAddress = "ALAMAT LAMA";
    QVERIFY(open({MessageButton::OK}));
    const ShownMessage box = MessageScript::shown().first();
    QCOMPARE(box.code, QByteArray("F05:I-RR"));
    // The number comes from the digits of the error text: XX12|GAGAL gives 12.
    QCOMPARE(box.number, 12);
    QCOMPARE(LocationName, QByteArray("LOKET DEMO SUKAMAJU"));
    QVERIFY(PaymentPointAddress.isEmpty());
    QCOMPARE(form->txtNamaPenyetor->text(), QStringLiteral("LOKET DEMO SUKAMAJU"));
    QVERIFY(fx.activity().contains("gagal proses akses data PP dari server"));
}

// Makes the QApplication that the widgets need and then runs the slots in the order of their
// declaration.
QTEST_MAIN(TestDepositSlips)
#include "tst_depositSlips.moc"
