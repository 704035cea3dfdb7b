// The travel-insurance offer and the add-on purchases after a paid ticket, against loket-sim:
// the offer's rows and ticks, Escape leaving it open; the purchases of each flow byte for byte
// (one record, a template and reference of its own each, one receipt each), the flow's rule on
// an answer with another field 3, a lost purchase that neither stops the next nor is sent again,
// and a run killed while a purchase waits, reported after the restart.

#include "cashierFixture.h"
#include "modalWindow.h"
#include "runSummaryCatcher.h"

#include "travel/u_asuransiConfirm.h"

#include "shell/dmPorts.h"
#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "products/insuranceRecord.h"

#include "transaction/paymentJournal.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/uTravelState.h"

#include "platform/uProgramClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

using testsupport::CashierFixture;
using testsupport::ModalWindow;

namespace
{

// The environment variable that turns this same executable into the child cashier: main looks for
// it, and childRun reads its value as JSON, the state it logs in with.
constexpr char ChildVariable[] = "LOKET_INSURANCE_CHILD";
// Fifteen characters; the record below adds five blanks to make 20, so a code of another length
// would shift the fields after it.
const QByteArray Booking = "KAI240315000001";

// Passengers differ here by name and id alone; birth date, departure, phone, destination and time
// are the same for each, so a mismatch between entries points to one of those two.
QByteArray entry(const QByteArray &Name, const QByteArray &Id)
{
    return insuranceEntry({Name, Id, QDate(1990, 5, 1), QDate(2024, 3, 17), "0812345678",
                           "BD-BANDUNG", "08:00"});
}

// One byte string with the entries end to end, as InsuredPassengers holds them. The order matters:
// SITI AMINAH is second, the purchase that is lost or killed in the later tests.
const QByteArray Entries = entry("BUDI SANTOSO", "3201010101900001") +
                           entry("SITI AMINAH", "3201010302980002") +
                           entry("AGUS SALIM", "3201010404850003");

// The payment form that calls the add-on.
class PayingForm : public TProductForm
{
public:
    PayingForm() { setObjectName(QStringLiteral("PayingForm")); }
};

// The record every purchase of the ticket carries.
QByteArray record(const char *Label)
{
    // Compared byte for byte, so the widths count: with a label of up to 32 characters it is 171
    // bytes. The time is day first, 15-03-2024 10:20:30, which holds because the program clock is
    // fixed; the premium 10000 is written in 12 digits.
    return "9000110" + Booking + "     00" + "15032024102030" + QByteArray(30, ' ') +
           "000000010000" + QByteArray(12, '0') + QByteArray(32, '0') +
           QByteArray(Label).leftJustified(32) + QByteArray(10, '0');
}

// The body of the child process. It returns 2 when the login fails, which the parent notices as
// purchases that never arrive.
int childRun()
{
    const QJsonObject state =
        QJsonDocument::fromJson(qgetenv(ChildVariable)).object();
    // The fixed clock belongs to a process, so the parent's does not reach the child and is set
    // again here, before the login and the purchases.
    SetProgramClockForTest(testsupport::FixedNow);
    TDM dm;
    if (!testsupport::loginAsParentCashier(state, dm))
        return 2;
    // The booking's globals are not inherited from the parent either; without these three the
    // child would have nobody to insure, no code and no premium.
    InsuredPassengers = Entries;
    TravelBookingCode = Booking;
    InsuranceValue = currencyFromRupiah(10000);
    PayingForm form;
    form.show();
    buyTravelInsurance(&form, NewerTrainInsurance);
    return 0; // not reached: the parent kills it during the second purchase
}

} // namespace

// QtTest runs init and cleanup around each data row, so a fault, a journal or a receipt count is
// checked against a newly started fixture; setUp runs once for the whole class.
class TestInsuranceOffer : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;

    // 180000 is the processing code of a policy purchase. Taking a mark first keeps requests from
    // before the step under test out of the count.
    QList<QJsonObject> purchases(int since) const { return fx.transactions("180000", since); }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        QVERIFY2(fx.start({.entry = ServiceEntry::NewTrain}), qPrintable(fx.errorString()));
        // Set after start, so that what the login puts in these globals does not replace the
        // test's values.
        TravelBookingCode = Booking;
        InsuranceValue = currencyFromRupiah(10000); // the demo point's, as the login sets it
    }
    void cleanup()
    {
        // A button queued for a message box that never appeared is still pending here, so the test
        // fails even if its own checks passed.
        QCOMPARE(MessageScript::pending(), 0);
        fx.finish();
    }

    // --- The offer -------------------------------------------------------------------------------

    void offerRows_data()
    {
        QTest::addColumn<bool>("offered"); // InsuranceOffer: the boxes start ticked
        QTest::newRow("boxes ticked") << true;
        QTest::newRow("boxes unticked") << false;
    }
    void offerRows()
    {
        QFETCH(bool, offered);
        InsuranceOffer = offered;
        InsuranceValue = currencyFromRupiah(10000);
        const QByteArray longName = "BUDI SANTOSO WIRAATMAJA PUTRA"; // 29 + the blank: 30
        // Five entries for a form with four rows, to show what happens to the one too many.
        InsuredPassengers = entry(longName, "1") + entry("B", "2") + entry("C", "3") +
                            entry("D", "4") + entry("E", "5");
        QByteArray shown;
        // Despite the name, true means each box began in the state the row expects: for the
        // unticked row, all four unticked.
        bool allTicked = true;
        ModalWindow offer("Tf_asuransiConfirm");
        offer.act([&](QWidget *Window) {
            auto *form = static_cast<Tf_asuransiConfirm *>(Window);
            QCOMPARE(form->windowTitle(), QString(".:: KONFIRMASI PEMBELIAN ASURANSI ::."));
            QCOMPARE(form->size(), QSize(536, 347));
            QCOMPARE(form->entries().size(), 4);
            shown = form->lblInfo->text().toLatin1();
            for (int i = 0; i < 4; ++i) {
                QVERIFY(form->chkYa[i]->isVisible());
                QVERIFY(form->lblNo[i]->isVisible());
                QCOMPARE(form->lblKode[i]->text(), QString::fromLatin1(Booking));
                QCOMPARE(form->lblTujuan[i]->text(), QString(" BD-BANDUNG "));
                allTicked = allTicked && form->chkYa[i]->isChecked() == offered;
            }
            // The label shows the first 23 characters: "BUDI SANTOSO WIRAATMAJA" is 4+1+7+1+10, so
            // " PUTRA" is cut. The entry itself keeps the full name, as the comparison at the end
            // shows.
            QCOMPARE(form->lblNama[0]->text(), QString::fromLatin1(longName.left(23)));
            // Plain text keeps a name holding markup characters from being rendered as rich text,
            // which a label would otherwise detect by itself.
            QCOMPARE(form->lblNama[0]->textFormat(), Qt::PlainText);
            // Escape and the window's close leave it open.
            QTest::keyClick(form, Qt::Key_Escape);
            form->close();
            QVERIFY(form->isVisible());
        });
        // The steps are queued before the offer is shown, because showInsuranceOffer returns only
        // after the button has closed the window. In the unticked row, unticking chkYa2 changes
        // nothing and no passenger is left.
        offer.tick("chkYa2", false).click("btnBooking");
        showInsuranceOffer(Booking, OfferLabelNewerTrain);
        QVERIFY2(offer.wait(), qPrintable(offer.errorString()));
        QVERIFY(allTicked);
        QVERIFY(shown.contains("PREMI HANYA <b>RP.10.000,-</b>/ORANG"));
        QVERIFY(shown.contains(offered ? "HAPUS CENTANG JIKA TIDAK INGIN"
                                       : "SILAHKAN CENTANG JIKA INGIN"));
        // Rows 1, 3 and 4 ticked or none; the fifth entry is dropped either way.
        QCOMPARE(InsuredPassengers,
                 offered ? entry(longName, "1") + entry("C", "3") + entry("D", "4")
                         : QByteArray());
    }

    // --- The add-on ------------------------------------------------------------------------------

    void flows_data()
    {
        // An index into the flows array that the tests build in the order older, newer, plane;
        // rows and arrays must be changed together.
        QTest::addColumn<int>("flow");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QByteArray>("templateAmount");
        QTest::newRow("older train") << 0 << QByteArray("KERETA API") << QByteArray("10000");
        QTest::newRow("newer train") << 1 << QByteArray("KERETA API II") << QByteArray("0");
        QTest::newRow("plane") << 2 << QByteArray("PESAWAT TERBANG") << QByteArray("0");
    }

    void threePurchases_data() { flows_data(); }
    void threePurchases()
    {
        QFETCH(int, flow);
        QFETCH(QByteArray, label);
        const TravelInsuranceFlow flows[] = {OlderTrainInsurance, NewerTrainInsurance,
                                             PlaneInsurance};
        InsuredPassengers = Entries;
        const qint64 before = fx.simBalance();
        const int mark = fx.mark();
        PayingForm form;
        form.show();
        buyTravelInsurance(&form, flows[flow]);

        const QList<QJsonObject> sent = purchases(mark);
        QCOMPARE(sent.size(), 3);
        // Splits the joined string back into one entry per passenger, to compare each with its own
        // request's field 120.
        const QList<QByteArray> entries = insuredEntries(Entries);
        // A set drops duplicates, so a size of 3 after the loop proves that no two purchases
        // shared a field 37.
        QSet<QByteArray> references;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sent[i].value("entry").toInt(), ServiceEntry::Insurance);
            QCOMPARE(sent[i].value("mti").toString(), QString("0200"));
            QCOMPARE(SimFixture::field(sent[i], 4).toLongLong(), 10000);
            // The record is the same in each purchase; the passenger travels in field 120.
            QCOMPARE(SimFixture::field(sent[i], 48), record(label.constData()));
            QCOMPARE(SimFixture::field(sent[i], 120), entries[i]);
            QVERIFY(SimFixture::field(sent[i], 46).isEmpty());
            references.insert(SimFixture::field(sent[i], 37));
        }
        QCOMPARE(references.size(), 3);
        const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
        QCOMPARE(jobs.size(), 3);
        QVERIFY(jobs[1].bytes.contains("SITI AMINAH"));
        QVERIFY(MessageScript::shown().isEmpty());
        // The simulator's balance falls by exactly 30000, so nothing was charged twice.
        QCOMPARE(fx.simBalance(), before - 3 * 10000);
        const QByteArrayList log = fx.activity();
        const QByteArray first = "Payment id." + Booking + " pc.900011 1";
        QVERIFY(log.contains(first));
        QVERIFY(log.contains("Payment Resp id." + Booking + " pc.900011 3 0.0210 3.180000 39.00"));
    }

    // In the ticket's journal, begun with the policies as its units after the ticket's: the
    // purchases are those units, the journal closed after the last; the log still counts them
    // from 1.
    void inTheTicketsJournal()
    {
        InsuredPassengers = Entries;
        const int mark = fx.mark();
        // Built from InsuredPassengers, so it must be filled first.
        const QList<PaymentUnit> policies = policyUnits();
        QCOMPARE(policies.size(), 3);
        // The journal takes its time from this function; with FixedNow its units are found under
        // the date that dayUnits is asked for below.
        auto journal = std::make_unique<PaymentJournal>(paymentJournalRoot(),
                                                        [] { return testsupport::FixedNow; });
        PaymentUnit ticket;
        ticket.number = 1;
        ticket.key = {"307331", Booking};
        ticket.amount = 187500;
        QVERIFY(journal->begin("KASIR1", "LKT00001", "T1", 0, QList<PaymentUnit>{ticket} + policies));
        UnitResult paid;
        paid.state = UnitState::Paid;
        // The ticket is settled before the add-on starts, leaving the three policies as the
        // journal's unfinished units.
        QVERIFY(journal->record(1, paid));
        // Kept now, because the journal is moved into buyTravelInsurance and the pointer is null
        // afterwards.
        const QString path = journal->path();
        PayingForm form;
        form.show();
        buyTravelInsurance(&form, NewerTrainInsurance, std::move(journal));

        QCOMPARE(purchases(mark).size(), 3);
        QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
        const QList<JournalUnit> day =
            PaymentJournal::dayUnits(paymentJournalRoot(), testsupport::FixedNow.date());
        QCOMPARE(day.size(), 4);
        // The ticket unit was given no name, hence the empty first one.
        const QByteArrayList names{"", "BUDI SANTOSO", "SITI AMINAH", "AGUS SALIM"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(day[i].number, i + 1);
            QCOMPARE(int(day[i].result.state), int(UnitState::Paid));
            QCOMPARE(day[i].name, names[i]);
        }
        // The suffix counts policies, not units: journal unit 4 is the booking's third policy.
        QCOMPARE(day[3].key.customerId, Booking + "/3");
        QVERIFY(!QFile::exists(path)); // one journal, closed under its finished name
        const QByteArrayList log = fx.activity();
        QVERIFY(log.contains("Payment id." + Booking + " pc.900011 1"));
        QVERIFY(log.contains("Payment Resp id." + Booking + " pc.900011 3 0.0210 3.180000 39.00"));
    }

    void otherProcessingCode_data() { flows_data(); }
    void otherProcessingCode()
    {
        QFETCH(int, flow);
        const TravelInsuranceFlow flows[] = {OlderTrainInsurance, NewerTrainInsurance,
                                             PlaneInsurance};
        // The simulator answers one purchase with field 3 changed from 180000 to 380000; the
        // request itself is untouched.
        QVERIFY(fx.sim->addFault({{"code", "180000"}, {"product", "900011"},
                                  {"set_fields", QJsonObject{{"3", "380000"}}}, {"count", 1}}));
        InsuredPassengers = entry("BUDI SANTOSO", "3201010101900001");
        // Queued before the purchase, since the message box comes up inside the call and takes its
        // answer from the script.
        MessageScript::queue(MessageButton::OK);
        PayingForm form;
        form.show();
        buyTravelInsurance(&form, flows[flow]);
        QCOMPARE(fx.printedJobs().size(), 0);
        // Another field 3 says nothing of the purchase, on every flow: its outcome is unknown.
        QCOMPARE(testsupport::shownTexts(),
                 QByteArrayList{policyUnknownText("BUDI SANTOSO", 10000)});
        QCOMPARE(MessageScript::shown().first().code, QByteArray(flows[flow].messageCode));
        bool logged = false;
        for (const QByteArray &line : fx.activity())
            logged = logged || line.startsWith("[Conn S/W] Answer does not match the request 180000");
        QVERIFY(logged);
    }

    void secondLost()
    {
        // Skip 1 and count 1 hit the second purchase alone: the first and third are answered
        // normally.
        QVERIFY(fx.sim->addFault({{"code", "180000"}, {"product", "900011"}, {"skip", 1},
                                  {"count", 1}, {"no_answer", true}}));
        InsuredPassengers = Entries;
        const int mark = fx.mark();
        MessageScript::queue(MessageButton::OK);
        PayingForm form;
        form.show();
        buyTravelInsurance(&form, NewerTrainInsurance);
        QCOMPARE(testsupport::shownTexts(),
                 QByteArrayList{"TERJADI KENDALA SAAT PEMBELIAN ASURANSI\r\nPENUMPANG: SITI AMINAH"
                                "\r\nPREMI: Rp. 10.000"});
        // Three requests for three passengers: a resend of the lost one would make four, and
        // stopping at it would leave two.
        QCOMPARE(purchases(mark).size(), 3);
        QCOMPARE(fx.printedJobs().size(), 2);
        // An unknown outcome still counts as recorded, so the run closes its journal and a restart
        // has nothing to report.
        QVERIFY(PaymentJournal::leftOpen(paymentJournalRoot()).isEmpty());
        const QList<JournalUnit> day =
            PaymentJournal::dayUnits(paymentJournalRoot(), testsupport::FixedNow.date());
        // No journal was passed in, so the run kept its own, with three policies and no ticket
        // unit.
        QCOMPARE(day.size(), 3);
        QCOMPARE(int(day[0].result.state), int(UnitState::Paid));
        QCOMPARE(int(day[1].result.state), int(UnitState::Unknown));
        QCOMPARE(int(day[2].result.state), int(UnitState::Paid));
        QCOMPARE(day[1].key.customerId, Booking + "/2");
    }

    void killedWhileTheSecondWaits()
    {
        // The first purchase is answered at once and later ones after 30 seconds, far longer than
        // the parent needs to see the second request and kill the child.
        QVERIFY(fx.sim->addFault({{"code", "180000"}, {"product", "900011"}, {"skip", 1},
                                  {"delay_ms", 30000}}));
        const int mark = fx.mark();
        QProcess child;
        testsupport::startChildCashier(child, ChildVariable);
        QVERIFY(child.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(purchases(mark).size(), 2, 20000);
        // A short pause, then a check that the child still runs, so the kill lands while it waits
        // for the answer and not after an early exit.
        QTest::qWait(200);
        QCOMPARE(child.state(), QProcess::Running);
        // SIGKILL runs no destructors or handlers, so the journal stays as last written to disk.
        child.kill(); // its pid, SIGKILL
        QVERIFY(child.waitForFinished(5000));

        // Made before the form is shown, so that it is already watching when the report appears.
        RunSummaryCatcher catcher;
        PayingForm form;
        form.show(); // a run screen shown reports what a crash left open
        reportLeftOpenRuns(&form);
        QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
        const QByteArray notice = catcher.texts.first();
        QVERIFY2(notice.contains("SUDAH LUNAS:\n  900011 ID " + Booking + "/1 BUDI SANTOSO"),
                 notice.constData());
        QVERIFY2(notice.contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\n"
                                 "  900011 ID " + Booking + "/2 SITI AMINAH"),
                 notice.constData());
        QVERIFY(notice.contains("TIDAK DIKIRIM:\n  900011 ID " + Booking + "/3 AGUS SALIM"));
        // Still two: the report after the restart neither resends the second purchase nor sends
        // the third.
        QCOMPARE(purchases(mark).size(), 2);
    }
};

// Written out in place of QTEST_MAIN because the executable has two roles, and the child must
// branch off before any test runs. Both need the QApplication, as the child shows a form too.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!qgetenv(ChildVariable).isEmpty())
        return childRun();
    TestInsuranceOffer test;
    // QTEST_MAIN would do this itself; it records the source path that QtTest uses to find test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_insuranceOffer.moc"
