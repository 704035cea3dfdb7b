// The paid-bill report screen against loket-sim: after a token purchase and a non-bill payment
// the cashier opens LAPORAN > PELUNASAN, gets the day's list in the viewer and prints it; the
// monthly recap; the report-kind rights; and every way a report can fail to come: no answer, a
// refusal, a file name that is not plain, a cut download, and an empty file.

#include "billers/u_plnprepaidvx.h"

#include "shell/menuBar.h"
#include "shell/menuTable.h"
#include "shell/shellScreens.h"
#include "shell/u_LapMultibillerFTP.h"
#include "shell/u_MenuUtama.h"

#include "common/uReceipt.h"
#include "common/u_Laporan.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "platform/uProgramClock.h"

#include "cashierFixture.h"
#include "testSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using testsupport::answerField;

namespace
{

// Padded to 20 characters for the inquiry in buyAndPay, and handed on unpadded when the token
// payment's data is built.
constexpr char AgusMeter[] = "14012345678";
constexpr char Registration[] = "5392211000123";
// Fills the second 20-character slot of the token inquiry, so the closing "00" stands at offset
// 40. The non-bill inquiry has no such slot, and its "00" follows the padded number at offset 20.
const QByteArray Blank20(20, ' ');

// Loads an expected report from tests/shell/data. Raw gives the whole file as one entry, for
// comparing printer bytes; otherwise each line becomes an entry. A file that cannot be opened
// gives one entry naming it, so the comparison fails with the path in its message.
QByteArrayList lines(const QString &Path, bool Raw)
{
    QFile file(testsupport::sourceDir() + "/tests/shell/data/" + Path);
    if (!file.open(QIODevice::ReadOnly))
        return {"<missing " + Path.toLatin1() + ">"};
    const QByteArray all = file.readAll();
    if (Raw)
        return {all};
    QByteArrayList out;
    // Each stored line ends in a marker character, which keeps trailing blanks visible: "AB  $"
    // gives "AB  ". A blank report line is stored as "$" alone and survives as an empty entry,
    // while the empty piece after the last newline is dropped.
    for (QByteArray line : all.split('\n')) {
        if (line.isEmpty())
            continue;
        line.chop(1); // "$"
        out << line;
    }
    return out;
}

// Gives the message for a failed list comparison. It runs to the longer list's end, and value()
// gives an empty entry past the shorter one, so a missing line shows as []. Lists that differ only
// by empty entries at the end give an empty text, which is why callers compare the lists
// themselves.
QByteArray firstDifference(const QByteArrayList &Have, const QByteArrayList &Want)
{
    for (int i = 0; i < qMax(Have.size(), Want.size()); ++i) {
        if (Have.value(i) != Want.value(i))
            return "line " + QByteArray::number(i + 1) + ":\n have [" + Have.value(i) +
                   "]\n want [" + Want.value(i) + "]";
    }
    return QByteArray();
}

QByteArrayList items(const QComboBox *Combo)
{
    QByteArrayList out;
    for (int i = 0; i < Combo->count(); ++i)
        out << Combo->itemText(i).toLatin1();
    return out;
}

// What the viewer showed, read while it was up.
struct Viewed {
    // Stays false when no viewer ever came up, which is how failures() tells that no report was
    // shown.
    bool shown = false;
    QByteArray title;
    QByteArrayList lines;
};

// Reads the viewer once it is up, lets Act work on it, then closes it.
std::unique_ptr<QTimer> readViewer(Viewed *Out, std::function<void(TF_Laporan *)> Act = {})
{
    // The caller must hold the returned timer until the viewer has closed. Destroying it earlier
    // ends the polling, and a modal viewer would then wait with nobody to close it.
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, Out, Act] {
        // The cast gives null while no modal window is up or while another kind of dialog is, and
        // the next tick, 10 ms later, looks again.
        auto *viewer = qobject_cast<TF_Laporan *>(QApplication::activeModalWidget());
        if (!viewer)
            return;
        // Stopped before Act runs, so that a tick arriving while Act processes events cannot read
        // and close the viewer a second time.
        t->stop();
        Out->shown = true;
        Out->title = viewer->ReportTitle;
        Out->lines = viewer->reportLines();
        if (Act)
            Act(viewer);
        viewer->BitBtn2->click();
    });
    t->start(10);
    return timer;
}

} // namespace

class TestPaidBillReports : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_LapMultibillerFTP> screen;

    // The screen opened on its own, as the main window would make it.
    void open()
    {
        screen = std::make_unique<Tf_LapMultibillerFTP>();
        screen->show();
    }

    // A token of 20.000 bought and a non-bill charge paid, straight through the data module.
    void buyAndPay()
    {
        QByteArray inquired;
        // The first two characters of the inquiry's answer are left off before it goes into the
        // payment. The amount is the sum of the two figures given to tokenPaymentData48: 20000 +
        // 2500 = 22500.
        fx.dm->SendInquiry(QByteArray(AgusMeter).leftJustified(20) + Blank20 + "00", "100302", "",
                           "", inquired);
        QByteArray paid;
        fx.dm->SendPayment(inquired.mid(2), "22500",
                           tokenPaymentData48(inquired.mid(2), AgusMeter, '0', '0', 20000, 2500),
                           "180000", "", "", paid);
        // A failed QCOMPARE returns from this helper only. The calling test is marked as failed
        // but runs on without its payments.
        QCOMPARE(answerField(paid, 39), QByteArray("00"));
        fx.dm->SendInquiry(QByteArray(Registration).leftJustified(20) + "00", "100311", "", "",
                           inquired);
        fx.dm->SendPayment(inquired.mid(2), "1252500", "", "180000", "", "", paid);
        QCOMPARE(answerField(paid, 39), QByteArray("00"));
    }

    // Runs the report chosen and gives what the viewer showed.
    Viewed run(std::function<void(TF_Laporan *)> Act = {})
    {
        // The watch has to exist before the click, because the click does not return while the
        // modal viewer is up and the timer ticks inside that wait. When a message box comes
        // instead, the click returns and Viewed keeps its defaults.
        Viewed viewed;
        const auto watch = readViewer(&viewed, Act);
        screen->Button3->click();
        return viewed;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        F_ProsesThread = new TF_ProsesThread;
        RegisterShellScreens();
    }

    // Starts a session for every test and every data row. A test that needs another world or
    // timeout must call fx.finish() before its own fx.start(). The right "0" leaves only the daily
    // list, as the table in reportKindRight_data shows.
    void init()
    {
        QVERIFY2(fx.start({.entry = ServiceEntry::ElectricityPrepaid}),
                 qPrintable(fx.errorString()));
        VersionText = "1.0.0.1";
        ReportKindRight = "0";
    }

    // The screen goes before the session it talks through. A queued answer still pending means
    // that an expected message box never appeared, and the progress window must not have been left
    // open.
    void cleanup()
    {
        screen.reset();
        QCOMPARE(MessageScript::pending(), 0);
        QVERIFY(!F_ProsesThread->isVisible());
        fx.finish();
    }

    void mainRoad();
    void recapOn28April();
    void reportKindRight_data();
    void reportKindRight();
    void filterListsRefused();
    void failures_data();
    void failures();
    void emptyFileGivesZeros();
};

// Goes the cashier's whole way: payments, menu, the lists fetched on opening, the daily request,
// the viewer and the printed bytes. Each mark is taken just before the click it measures, so each
// count covers that step alone.
void TestPaidBillReports::mainRoad()
{
    buyAndPay();
    // LAPORAN > PELUNASAN, with both report kinds allowed.
    TF_MenuUtama window;
    TMenuBar *reports = window.bar(menutable::BarLaporan);
    // The mask is ten comma-separated groups, one for each menu column. The LAPORAN group gets a
    // "1" for each item and one more character after them, and that extra "2" is what
    // ReportKindRight must hold once CekMenuUtama has run. Columns count from 1, hence the - 1.
    QByteArrayList rights(10, "1111111111111");
    rights[menutable::BarLaporan - 1] = QByteArray(reports->itemCount(), '1') + "2";
    rights[8] = "1";
    PlnMenuMask = rights.join(',');
    window.CekMenuUtama();
    window.show();
    QCoreApplication::processEvents(); // the first filling enables the menu column
    QCOMPARE(ReportKindRight, QByteArray("2"));
    int mark = fx.mark();
    reports->item(2)->click();
    auto *form = qobject_cast<Tf_LapMultibillerFTP *>(window.form("Tf_LapMultibillerFTP"));
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral(" LAPORAN PELUNASAN "));

    // Opening the screen sends a single 509 request with "001" in field 48, and the filter boxes
    // are filled from its answer. The same code carries the reports, told apart by the prefix:
    // "003" for the daily list and "007" for the recap.
    const QList<QJsonObject> lists = fx.management("509", mark);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(SimFixture::field(lists[0], 48), QByteArray("001"));
    QCOMPARE(items(form->cmbPetugas), (QByteArrayList{"SEMUA", "KASIR01"}));
    QCOMPARE(items(form->cmbProduk),
             (QByteArrayList{"SEMUA", "100301-PLN POSTPAID", "100302-PLN PREPAID",
                             "100311-PLN NONTAGLIS", "520011-TELKOM", "900001-BPJS KESEHATAN"}));
    QCOMPARE(items(form->cmbLoket), (QByteArrayList{"SEMUA", "1"}));
    // With the right "2" the screen starts on the recap, which takes no filters, so the filter
    // group stays off until the daily list is chosen.
    QVERIFY(form->rbRekap->isChecked() && form->rbDaftar->isVisibleTo(form));
    QVERIFY(!form->gbFilter->isEnabled());

    form->rbDaftar->click();
    QVERIFY(form->gbFilter->isEnabled());
    mark = fx.mark();
    Viewed viewed;
    {
        // Printing is started from inside the viewer, before readViewer closes it, so one showing
        // yields both the lines and the print job.
        const auto watch = readViewer(&viewed, [](TF_Laporan *viewer) {
            viewer->setPrinterOption(TF_Laporan::DotMatrix);
            viewer->BitBtn3->click();
        });
        form->Button3->click();
    }
    const QList<QJsonObject> daily = fx.management("509", mark);
    QCOMPARE(daily.size(), 1);
    // The daily request carries two dates and then the filters. The dates are the same day here,
    // and "SEMUA" stands for each list left unfiltered.
    QCOMPARE(SimFixture::field(daily[0], 48),
             QByteArray("0032024-03-15|2024-03-15|0|SEMUA|SEMUA|SEMUA"));
    QVERIFY(viewed.shown);
    QCOMPARE(viewed.title, QByteArray("[KAVO] -PP 01, 15/03/2024 10:20:30"));
    const QByteArrayList want = lines("report-daily.txt", false);
    QVERIFY2(viewed.lines == want, firstDifference(viewed.lines, want).constData());
    // The viewer hid the menu column while it showed.
    QVERIFY(window.pkiri->isVisible());

    // One page: the init line, the report filled to 81 lines, the page line and the feed line.
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].bytes, lines("report-daily.prn", true).first());
    QVERIFY(MessageScript::shown().isEmpty());
}

void TestPaidBillReports::recapOn28April()
{
    // init() has already started a session on the unchanged world, so it is ended before one with
    // paid reports of its own is started.
    fx.finish();
    const auto day = [](const QByteArray &product, int sheets, int admin, int total) {
        return QJsonObject{{"product", QString::fromLatin1(product)},
                           {"customer_id", "512345678901"},
                           {"name", "BUDI"},
                           {"sheets", sheets},
                           {"admin_fee", admin},
                           {"total", total},
                           {"cashier", "KASIR01"}};
    };
    QVERIFY2(fx.start({.change =
                           [&](QJsonObject &world) {
                               // Qt's JSON containers hand out copies, so the changed point is put
                               // back into the array and the array back into the world. Without
                               // both steps the simulator would start without these reports.
                               QJsonArray points = world.value("payment_points").toArray();
                               QJsonObject point = points[0].toObject();
                               // Two of the days lie in April, before the date asked for. The
                               // record of 30 March lies outside that month, and its odd total of
                               // 9 would stand out if it reached the recap.
                               point.insert(
                                   "paid_reports",
                                   QJsonObject{
                                       {"2024-04-02", QJsonArray{day("100301", 2, 5000, 180000),
                                                                 day("100311", 1, 2500, 1102500)}},
                                       {"2024-04-27", QJsonArray{day("100302", 1, 2500, 102500)}},
                                       {"2024-03-30", QJsonArray{day("100302", 1, 2500, 9)}}});
                               points[0] = point;
                               world.insert("payment_points", points);
                           }}),
             qPrintable(fx.errorString()));
    VersionText = "1.0.0.1";
    ReportKindRight = "2";
    // The clock is set before the screen is made, since 28 April is the date the recap is expected
    // to fall back to.
    SetProgramClockForTest(QDateTime(QDate(2024, 4, 28), QTime(9, 0, 0)));
    open();
    // A date picked for the daily list does not carry into the recap.
    screen->rbDaftar->click();
    screen->dt1->setDate(QDate(2024, 3, 30));
    screen->rbRekap->click();
    QCOMPARE(screen->dt1->date(), QDate(2024, 4, 28));
    const int mark = fx.mark();
    const Viewed viewed = run();

    // The recap sends one date and no filters. value(0) gives an empty object if no request went
    // out, so the comparison fails instead of reading past the list.
    QCOMPARE(SimFixture::field(fx.management("509", mark).value(0), 48),
             QByteArray("0072024-04-28"));
    QVERIFY(viewed.shown);
    const QByteArrayList want = lines("report-recap.txt", false);
    QVERIFY2(viewed.lines == want, firstDifference(viewed.lines, want).constData());
}

// "chosen" is the report kind's index, 0 for daily and 1 for recap. "after" is what
// ReportKindRight holds once the screen has opened: an empty right is replaced by "-1", and the
// other values stay as they were.
void TestPaidBillReports::reportKindRight_data()
{
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<bool>("dailyShown");
    QTest::addColumn<bool>("recapShown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("empty") << QByteArray("") << true << true << 0 << QByteArray("-1");
    QTest::newRow("0: daily only") << QByteArray("0") << true << false << 0 << QByteArray("0");
    QTest::newRow("1: recap only") << QByteArray("1") << false << true << 1 << QByteArray("1");
    QTest::newRow("2: both, recap") << QByteArray("2") << true << true << 1 << QByteArray("2");
    QTest::newRow("9: both, recap") << QByteArray("9") << true << true << 1 << QByteArray("9");
    QTest::newRow("x: as designed") << QByteArray("x") << true << true << 0 << QByteArray("x");
}

void TestPaidBillReports::reportKindRight()
{
    QFETCH(QByteArray, right);
    QFETCH(bool, dailyShown);
    QFETCH(bool, recapShown);
    QFETCH(int, chosen);
    QFETCH(QByteArray, after);
    ReportKindRight = right;
    open();
    QCOMPARE(screen->rbDaftar->isVisibleTo(screen.get()), dailyShown);
    QCOMPARE(screen->rbRekap->isVisibleTo(screen.get()), recapShown);
    QCOMPARE(screen->jenisLapIndex(), chosen);
    // The filters belong to the daily list only, so their state has to follow the kind chosen on
    // opening.
    QCOMPARE(screen->gbFilter->isEnabled(), chosen == 0);
    QCOMPARE(screen->cmbPetugas->isEnabled(), chosen == 0);
    QCOMPARE(ReportKindRight, after);
}

void TestPaidBillReports::filterListsRefused()
{
    // The fault counts once, so it is used up by the request the screen sends on opening. The OK
    // is queued before open() because the box comes up during it. After a refusal the lists hold
    // nothing, not even "SEMUA".
    QVERIFY(fx.sim->addFault({{"code", "509"},
                              {"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK"}}},
                              {"count", 1}}));
    MessageScript::queue(MessageButton::OK);
    open();
    QCOMPARE(MessageScript::last().code, QByteArray("F21:I-TR"));
    QCOMPARE(MessageScript::last().number, 100);
    QVERIFY(MessageScript::last().text.contains("DITOLAK"));
    QCOMPARE(screen->cmbPetugas->count(), 0);
    QCOMPARE(screen->cmbLoket->count(), 0);
}

// A fault without "cmd" goes to the simulator as a fault on code 509, and "ftp_fault" is sent as a
// control command. "none" sends nothing: that row fails through its date or its file name.
void TestPaidBillReports::failures_data()
{
    QTest::addColumn<QJsonObject>("fault"); // a fault of the simulator, or a command
    QTest::addColumn<QJsonObject>("files"); // "report_files" of the world
    QTest::addColumn<bool>("recap");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("text");

    const QJsonObject none;
    // The exchange's own box, no empty one after it.
    QTest::newRow("no answer") << QJsonObject{{"code", "509"}, {"no_answer", true}} << none << false
                               << QByteArray("U03:W-TR")
                               << QByteArray("Gagal Koneksi Ke Server Reporting");
    QTest::newRow("no bills that day")
        << QJsonObject{{"cmd", "none"}} << none << false << QByteArray("F21:I-TR")
        << QByteArray("DATA TIDAK DITEMUKAN");
    // With field 62 empty there is no host text to show, so the screen's own sentence is expected.
    QTest::newRow("recap refused without a text")
        << QJsonObject{{"code", "509"}, {"set_fields", QJsonObject{{"39", "05"}, {"62", ""}}}}
        << none << true << QByteArray("F21:I-TR")
        << QByteArray("GAGAL MENERIMA RESPONSE DARI SERVER ADMINISTRASI");
    // A failed transfer is no empty report.
    QTest::newRow("name not plain")
        << QJsonObject{{"cmd", "none"}} << QJsonObject{{"003", "../x"}} << false
        << QByteArray("F21:I-TR") << QByteArray(ReportFetchFailedText);
    QTest::newRow("download cut")
        << QJsonObject{{"cmd", "ftp_fault"}, {"name", "cut.txt"}, {"cut_bytes", 10}, {"count", 0}}
        << QJsonObject{{"003", "cut.txt"}} << false << QByteArray("F21:I-TR")
        << QByteArray(ReportFetchFailedText);
}

void TestPaidBillReports::failures()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QJsonObject, files);
    QFETCH(bool, recap);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, text);
    fx.finish();
    QVERIFY2(fx.start({.change = [&](QJsonObject &world) { world.insert("report_files", files); },
                       .entry = ServiceEntry::ElectricityPrepaid,
                       .timeoutSeconds = 2}),
             qPrintable(fx.errorString()));
    // Rows that must get as far as a real day's list or a file need payments first. Rows that
    // fault the 509 exchange itself do not.
    if (!files.isEmpty() || fault.contains("cmd"))
        buyAndPay();
    ReportKindRight = "2";
    open();
    if (!recap)
        screen->rbDaftar->click();
    // The fault is set only after open(), because opening sends a 509 request too and would
    // otherwise use up or suffer the fault meant for the report.
    if (fault.value("cmd") == "ftp_fault")
        QVERIFY(fx.sim->control(fault).value("ok").toBool());
    else if (!fault.contains("cmd"))
        QVERIFY(fx.sim->addFault(fault));
    // The payments fall on 15 March, so the day before has none.
    if (files.isEmpty() && fault.contains("cmd"))
        screen->dt1->setDate(QDate(2024, 3, 14)); // a day without payments
    MessageScript::queue(MessageButton::OK);

    const Viewed viewed = run();
    QVERIFY(!viewed.shown);
    QCOMPARE(MessageScript::shown().size(), 1);
    if (!code.isEmpty()) {
        QCOMPARE(MessageScript::last().code, code);
        // The failed exchange reports number 99, and the refusals and failed transfers report 100.
        QCOMPARE(MessageScript::last().number, code == "U03:W-TR" ? 99 : 100);
        QVERIFY2(MessageScript::last().text.contains(text), MessageScript::last().text.constData());
    }
    QVERIFY(fx.printedJobs().isEmpty());
}

void TestPaidBillReports::emptyFileGivesZeros()
{
    fx.finish();
    QVERIFY2(fx.start({.change =
                           [](QJsonObject &world) {
                               // Here the entry gives both a name and a text, where failures_data
                               // gives a bare name. The transfer itself succeeds with nothing in
                               // it, so the viewer opens and no box appears.
                               world.insert("report_files",
                                            QJsonObject{{"003", QJsonObject{{"file", "kosong.txt"},
                                                                            {"text", ""}}}});
                           }}),
             qPrintable(fx.errorString()));
    open();
    const Viewed viewed = run();
    QVERIFY(viewed.shown);
    QVERIFY(MessageScript::shown().isEmpty());
    // The frame, no record, and the total line of zeros between the body's two rules.
    const int rule = int(viewed.lines.lastIndexOf(QByteArray(158, '-')));
    QCOMPARE(viewed.lines.value(rule - 2), QByteArray(158, '-'));
    QCOMPARE(viewed.lines.value(rule - 3), QByteArray(158, '-'));
    QCOMPARE(viewed.lines.value(rule - 1).simplified(), QByteArray("T O T A L 0 0 0 0"));
}

QTEST_MAIN(TestPaidBillReports)
#include "tst_paidBillReports.moc"
