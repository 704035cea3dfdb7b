// The newer train flow's payment form against loket-sim: "06" with and without insured
// passengers, the payment's fields 48, 120 and 4 byte for byte, the ticket's receipt and its
// second sheet only for exactly 2, the insurance bought after it, the log lines in order, the
// cancellation when the cashier declines or leaves, and every payment fault on one payment: no
// answer after the debit, a cut answer and a wrong MTI (the booking is held: the pay key asks the
// host again, nothing is paid again or cancelled whatever it answers, and a paid answer buys the
// policies), a refusal paid after a deposit, two quick clicks, a total of 0 and a fee
// above the total.

#include "bookedTrain.h"
#include "cashierFixture.h"
#include "runSummaryCatcher.h"

#include "shell/paymentRunScreen.h"

#include "travel/u_keretaAPI_inquiry.h"

#include "shell/formHost.h"

#include "products/travelInsurance.h"

#include "common/uLoginState.h"
#include "common/uTravelState.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using testsupport::CashierFixture;
using testsupport::type;

namespace
{

// Fifteen characters: field 48 carries it in a slot of 20, which is why the byte checks below put
// blanks(5) after it.
const QByteArray Booking = "KAI240315000001";

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// The four matching keys are written after Effect is copied, so they replace whatever Effect holds
// under those names. A caller that wants another count has to insert it into the returned object,
// as the held-booking rows do with count 0.
QJsonObject fault(const char *Code, const QJsonObject &Effect)
{
    QJsonObject f = Effect;
    f.insert("entry", 13);
    f.insert("code", Code);
    f.insert("customer", QString::fromLatin1(Booking));
    f.insert("count", 1);
    return f;
}

// QJsonObject is a value type, so all and train are copies. Each changed level has to be inserted
// back into the one above it, the inner one first, or World would keep its old sheet count.
void trainSheets(QJsonObject &World, int Sheets)
{
    QJsonObject all = World.value("train_wagons").toObject();
    QJsonObject train = all.value("021").toObject();
    train.insert("sheets", Sheets);
    all.insert("021", train);
    World.insert("train_wagons", all);
}

// The same executable is both test and child cashier: main() takes the child's path when this
// variable is not empty. Its value is the parent cashier's state as JSON, which childRun() reads
// back.
constexpr char ChildVariable[] = "LOKET_TRAIN_PAYMENT_CHILD";

// A cashier of its own (the parent kills it by pid): two insured adults booked, the ticket paid.
int childRun()
{
    const QJsonObject state = QJsonDocument::fromJson(qgetenv(ChildVariable)).object();
    // Set before the login and the booking, so that whatever reads the program clock there already
    // gets the fixed time.
    SetProgramClockForTest(testsupport::FixedNow);
    TDM dm;
    // Each stage that can fail ends with its own code, 2 for the login, 3 for the booking and 4
    // for the form. The parent puts the code in its failure message, so a child that ended early
    // shows how far it came.
    if (!testsupport::loginAsParentCashier(state, dm))
        return 2;
    dm.SelectHost(ServiceEndpoints[std::size_t(ServiceEntry::NewTrain)]);
    QString why;
    if (!testsupport::bookTrainAtSimulator(false, 2, &why))
        return 3;
    // The premium and the two passengers have to match what killedBeforeThePolicies() looks for in
    // the notice: entries /1 and /2 at Rp. 10.000 each. Passengers is read from index 1 on.
    InsuranceValue = currencyFromRupiah(10000);
    InsuredPassengers.clear();
    for (int i = 1; i <= 2; ++i) {
        const TKeretaPenumpang &p = KeretaApi.Passengers[i];
        InsuredPassengers += insuranceEntry({p.Name, p.IdNumber, p.BirthDate.date(),
                                             QDate(2024, 3, 17), p.Phone, "BD-BANDUNG", "08:00"});
    }
    // Declared before the form, which gets a pointer to it, so it is destroyed after the form.
    QWidget search;
    Tf_KeretaAPI_inquiry form(nullptr, KeretaApi.BookingId.text(), &search);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 4;
    type(form.txtBayar, "1000000");
    // The answers are queued before the click because the click runs the payment, its boxes
    // included, before it returns. One Ya is for the question; the eight OKs are a generous
    // supply, so that no box stops the child before the request it is meant to wait at.
    MessageScript::queue(MessageButton::Ya);
    for (int i = 0; i < 8; ++i)
        MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form.buBayarSmart, Qt::LeftButton);
    return 0; // not reached: the parent kills it on the way
}

} // namespace

class TestTrainPayment : public QObject
{
    Q_OBJECT

private:
    // One fixture for the whole class: set up once in initTestCase(), while its simulator is
    // started and finished around each test row.
    CashierFixture fx;
    // The form holds a pointer to this widget. Members are destroyed in reverse order, so
    // declaring it first lets it outlive the form; cleanup() keeps the same order by hand.
    std::unique_ptr<QWidget> search;
    std::unique_ptr<Tf_KeretaAPI_inquiry> form;

    QList<QJsonObject> steps(int since, const char *step) const
    {
        return testsupport::trainSteps(fx, since, step);
    }
    // Ticket payments and insurance policies share the code 180000 and only the entry tells them
    // apart: 32 for a policy here, 13 for a ticket in tickets(). There is no mark to count from,
    // so this covers everything since the simulator was started.
    QList<QJsonObject> policies() const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &r : fx.transactions("180000")) {
            if (r.value("entry").toInt() == 32)
                found.append(r);
        }
        return found;
    }
    QList<QJsonObject> tickets(int since) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &r : fx.transactions("180000", since)) {
            if (r.value("entry").toInt() == 13)
                found.append(r);
        }
        return found;
    }

    // The hand-over: a booking of Adults, Insured of them ticked in the offer, the search form
    // hidden and the payment form shown (its "06" sent).
    void open(int Adults, int Insured, const std::function<void(QJsonObject &)> &Change = {},
              const QList<quint8> &BoxesOnShow = {})
    {
        // init() has already started a simulator with the plain world. Change is applied as a
        // simulator starts, so that one is finished and another started before anything is booked.
        if (Change) {
            fx.finish();
            QVERIFY2(fx.start({.change = Change, .entry = ServiceEntry::NewTrain}),
                     qPrintable(fx.errorString()));
        }
        QString why;
        QVERIFY2(testsupport::bookTrainAtSimulator(false, Adults, &why), qPrintable(why));
        // The premium and the insured passengers are globals that must be in place before the form
        // is shown, because the "06" sent at that moment already carries the premium sum. The list
        // is cleared first so that an earlier row's passengers are not charged again. Insured must
        // not exceed Adults: the entries are taken from the passengers just booked, counted from
        // 1.
        InsuranceValue = currencyFromRupiah(10000); // the demo point's premium
        InsuredPassengers.clear();
        for (int i = 1; i <= Insured; ++i) {
            const TKeretaPenumpang &p = KeretaApi.Passengers[i];
            InsuredPassengers += insuranceEntry({p.Name, p.IdNumber, p.BirthDate.date(),
                                                 QDate(2024, 3, 17), p.Phone, "BD-BANDUNG",
                                                 "08:00"});
        }
        // Left hidden on purpose: a test that later finds it visible knows that the payment form
        // brought it back on closing.
        search = std::make_unique<QWidget>();
        search->setObjectName("Tf_kaiBaru");
        form = std::make_unique<Tf_KeretaAPI_inquiry>(nullptr, KeretaApi.BookingId.text(), search.get());
        // Queued before show(), since the inquiry runs as the form appears and a box it raises
        // needs its answer waiting.
        for (quint8 answer : BoxesOnShow)
            MessageScript::queue(answer);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // "&BAYAR" with enough cash, the question and the boxes after it answered in order.
    void pay(const QList<quint8> &Answers = {MessageButton::Ya})
    {
        // 1,000,000 is above each total paid through this helper, the largest being 327,500, so a
        // shortage of cash does not get in the way of what a test is after.
        type(form->txtBayar, "1000000");
        for (quint8 answer : Answers)
            MessageScript::queue(answer);
        QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init() { QVERIFY2(fx.start({.entry = ServiceEntry::NewTrain}), qPrintable(fx.errorString())); }
    void cleanup()
    {
        // An answer still queued means that a box the test expected did not appear. This is how
        // tests that only queue answers also check the number of boxes, so queue exactly as many
        // as the flow shows.
        QCOMPARE(MessageScript::pending(), 0);
        MessageScript::clear();
        form.reset();
        search.reset();
        fx.finish();
    }

    // The totals are fare, premiums and fee together. One adult pays 150,000 + 7,500 = 157,500;
    // two insured adults pay 2 x 150,000 + 2 x 10,000 + 7,500 = 327,500.
    void paidTicket_data()
    {
        QTest::addColumn<int>("adults");
        QTest::addColumn<int>("insured");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<qint64>("total");
        QTest::newRow("one adult, no insurance, 2 sheets") << 1 << 0 << 2 << qint64(157500);
        QTest::newRow("two adults insured, 1 sheet") << 2 << 2 << 1 << qint64(327500);
        QTest::newRow("one adult, 3 sheets: only the first") << 1 << 0 << 3 << qint64(157500);
    }
    void paidTicket()
    {
        QFETCH(int, adults);
        QFETCH(int, insured);
        QFETCH(int, sheets);
        QFETCH(qint64, total);
        open(adults, insured, [sheets](QJsonObject &w) { trainSheets(w, sheets); });
        const qint64 before = fx.simBalance();
        // open() has just started a fresh simulator, so counting from 0 takes in the whole run.
        const int mark = 0;
        QCOMPARE(form->txtIdpel->text(), QString::fromLatin1(Booking));
        QVERIFY(form->txtInfoDetail->toPlainText().contains("PEMESAN      : BUDI SANTOSO"));
        QCOMPARE(TProductForm::rupiahOf(form->txtTotal), total);
        QCOMPARE(TProductForm::rupiahOf(form->txtAdminFee), qint64(7500));
        QVERIFY(form->state().payable());
        const QList<QJsonObject> bills = steps(mark, "06");
        QCOMPARE(bills.size(), 1);
        // Twelve digits, padded with zeros on the left: two insured give 2 x 10,000 as
        // "000000020000", none gives twelve zeros.
        const QByteArray premium =
            QByteArray::number(insured * rupiahFromCurrency(InsuranceValue)).rightJustified(12, '0');
        // The name is filled up to 30 characters (12 + 18) and the premium sum follows directly,
        // so an uninsured booking still sends 42 characters.
        QCOMPARE(SimFixture::field(bills[0], 120), "BUDI SANTOSO" + blanks(18) + premium);
        // 7 characters of prefix, the booking in its slot of 20 and the step: 29 in all. The
        // payment below has the same layout with "00" as its step.
        QCOMPARE(SimFixture::field(bills[0], 48), "3073310" + Booking + blanks(5) + "06");

        pay({MessageButton::Ya, MessageButton::OK}); // "TRANSAKSI SELESAI" last
        const QList<QJsonObject> paid = tickets(mark);
        QCOMPARE(paid.size(), 1);
        const QByteArray f48 = SimFixture::field(paid[0], 48);
        QCOMPARE(f48.size(), 171);
        QCOMPARE(f48.left(29), "3073310" + Booking + blanks(5) + "00");
        // Bytes 29 to 42 are left unchecked. From 43 on come the name (30), the amount without the
        // fee (12), the fee (12), the train name (32), 32 blanks and ten zeros, 128 bytes that
        // complete the 171. For two insured adults the amount is "000000320000": the premiums
        // count in it, the fee does not.
        QCOMPARE(f48.mid(43), "BUDI SANTOSO" + blanks(18) +
                                  QByteArray::number(total - 7500).rightJustified(12, '0') +
                                  "000000007500" + "ARGO PARAHYANGAN" + blanks(16) + blanks(32) +
                                  "0000000000");
        QCOMPARE(SimFixture::field(paid[0], 4).toLongLong(), total);
        const QByteArray f120 = SimFixture::field(paid[0], 120);
        QCOMPARE(f120.size(), 312);
        // Field 120 has four passenger slots of 78 bytes, 312 together: name 50, date 8 and a last
        // part of 20 with the identity number and its padding. An unused slot is not all blank, it
        // keeps the date 20240315.
        const QByteArray resetSlot = blanks(50) + "20240315" + blanks(20);
        QCOMPARE(f120.left(78), "BUDI SANTOSO" + blanks(38) + "19900501" + "3201010101900001" + blanks(4));
        QCOMPARE(f120.right(78), resetSlot);
        // Only with one adult are the second and third slots unused too; with two, the second
        // holds a passenger and just the last slot is compared.
        if (adults == 1)
            QCOMPARE(f120.mid(78), resetSlot + resetSlot + resetSlot);

        // The ticket's sheets, then one policy per insured passenger.
        const QList<QJsonObject> second = fx.transactions("170000", mark);
        QCOMPARE(second.size(), sheets == 2 ? 1 : 0);
        // The request for the second sheet repeats the payment's field 48 byte for byte and sends
        // a lone "0" as field 120 in place of the passenger slots.
        if (!second.isEmpty()) {
            QCOMPARE(SimFixture::field(second[0], 120), QByteArray("0"));
            QCOMPARE(SimFixture::field(second[0], 48), f48);
        }
        QCOMPARE(policies().size(), insured);
        const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
        // One job per ticket sheet and one per policy. A train with 3 sheets prints one like a
        // train with 1, so two insured adults on one sheet make 1 + 2 = 3 jobs.
        QCOMPARE(jobs.size(), (sheets == 2 ? 2 : 1) + insured);
        QVERIFY(jobs[0].bytes.contains("TIKET KERETA API LEMBAR 1/"));
        QVERIFY(!jobs[0].bytes.contains("[*-*]"));
        if (sheets == 2)
            QVERIFY(jobs[1].bytes.contains("LEMBAR 2/2"));
        if (insured)
            QVERIFY(jobs.last().bytes.contains("POLIS ASURANSI PERJALANAN"));
        // The deposit falls by what the customer paid: the premiums are in the total.
        QCOMPARE(fx.simBalance(), before - total);

        // The log lines in order; the search form back, the booking reset.
        const QByteArrayList log = fx.activity();
        QByteArrayList wanted{"Inquiry " + Booking + ":307331",
                              "Inquiry Resp id." + Booking + " 0.0210 3.380000 4." +
                                  QByteArray::number(total).rightJustified(12, '0') + " 39.00",
                              "Payment  " + Booking + " produk 307331 pay:" +
                                  form->txtBayar->text().toLatin1(),
                              "Payment id." + Booking + " 0.0210 3.180000 39.00"};
        if (sheets == 2)
            wanted.append("Payment L id." + f48 + " 3.170000 L.2");
        // The position only moves forward: other log lines may stand between the wanted ones, but
        // a line logged before its predecessor is not found and fails the test by name.
        qsizetype at = 0;
        for (const QByteArray &line : std::as_const(wanted)) {
            while (at < log.size() && !log.at(at).contains(line))
                ++at;
            QVERIFY2(at < log.size(), line.constData());
        }
        QVERIFY(search->isVisible());
        QVERIFY(!form->isVisible());
        QVERIFY(KeretaApi.BookingId.isEmpty());
        QVERIFY(steps(mark, "05").isEmpty());
        QCOMPARE(MessageScript::last().number, 64);
    }

    // Both ways out of a booking that is still due have to send the same single "05" and no
    // payment, and bring the search form back.
    void leavingCancels_data()
    {
        QTest::addColumn<bool>("decline");
        QTest::newRow("the question declined") << true;
        QTest::newRow("&TUTUP") << false;
    }
    void leavingCancels()
    {
        QFETCH(bool, decline);
        open(1, 0);
        if (decline)
            pay({MessageButton::Tidak});
        else
            QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        const QList<QJsonObject> cancelled = steps(0, "05");
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(SimFixture::field(cancelled[0], 120), QByteArray("1ORD000000000001"));
        QVERIFY(tickets(0).isEmpty());
        QVERIFY(search->isVisible());
        QVERIFY(!form->isVisible());
    }

    // Another menu item chosen over the form: a booking still due is cancelled as "&TUTUP"
    // cancels it, once the cashier says so; one whose payment may have gone through never is, and
    // the form stays.
    void anotherScreenOver_data()
    {
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<quint8>("answer");
        QTest::addColumn<bool>("letGo");
        QTest::newRow("leave and cancel") << false << quint8(MessageButton::Ya) << true;
        QTest::newRow("stay") << false << quint8(MessageButton::Tidak) << false;
        QTest::newRow("payment of unknown outcome") << true << quint8(MessageButton::OK) << false;
    }
    void anotherScreenOver()
    {
        QFETCH(bool, unknown);
        QFETCH(quint8, answer);
        QFETCH(bool, letGo);
        if (unknown)
            open(1, 0, [](QJsonObject &w) {
                w.insert("faults", QJsonArray{fault("180000", QJsonObject{{"no_answer", true}})});
            });
        else
            open(1, 0);
        if (unknown)
            pay({MessageButton::Ya, MessageButton::OK});
        // Taken after the payment, so that the counts below hold only what the request to leave
        // causes; the unknown row has already sent its one ticket.
        const int mark = fx.mark();
        TWorkArea area;
        TFormHost host(&area, nullptr);
        area.resize(1366, 700);
        // area would delete the form as its child while the unique_ptr also owns it. Declared
        // after area, the guard runs first and takes the form out again, also when a check returns
        // early.
        const auto unparent = qScopeGuard([this] { form->setParent(nullptr); });
        form->setParent(&area);
        area.show();
        // setParent() hides a widget, so the form has to be shown again inside the area.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        MessageScript::queue(answer);
        QCOMPARE(host.formsLetGo(), letGo);
        QCOMPARE(MessageScript::pending(), 0);
        // The start of the label tells the two boxes apart: one only informs that the outcome is
        // unknown, the other asks whether to leave and cancel.
        QCOMPARE(MessageScript::last().label.left(8),
                 QByteArray(unknown ? "U02:I-TR" : "U02:C-DB"));
        QVERIFY2(MessageScript::last().text.contains(unknown ? "BELUM DIKETAHUI" : "BOOKING AKAN DIBATALKAN"),
                 MessageScript::last().text.constData());
        const QList<QJsonObject> cancelled = steps(mark, "05");
        QCOMPARE(cancelled.size(), letGo ? 1 : 0);
        if (letGo)
            QCOMPARE(SimFixture::field(cancelled[0], 120), QByteArray("1ORD000000000001"));
        QCOMPARE(form->isVisible(), !letGo);
        QCOMPARE(tickets(mark).size(), 0);
        if (!letGo) {
            // Asked again, the same answer: the form is still there to be finished.
            MessageScript::queue(answer);
            QCOMPARE(host.formsLetGo(), false);
            QVERIFY(steps(mark, "05").isEmpty());
        }
    }

    void unknownOutcome_data()
    {
        QTest::addColumn<QJsonObject>("effect");
        QTest::newRow("debit, then no answer") << QJsonObject{{"no_answer", true}};
        QTest::newRow("a cut answer") << QJsonObject{{"cut_bytes", 12}};
        // The response code says approved, but 0200 is not the type of an answer; a good one is
        // logged as 0210. It must therefore count as unknown, not as paid.
        QTest::newRow("00 with MTI 0200") << QJsonObject{{"set_fields", QJsonObject{{"0", "0200"}}}};
    }
    void unknownOutcome()
    {
        QFETCH(QJsonObject, effect);
        open(1, 1, [effect](QJsonObject &w) {
            w.insert("faults", QJsonArray{fault("180000", effect)});
        });
        const qint64 before = fx.simBalance();
        pay({MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::last().text, ticketHeldText(Booking));
        QVERIFY(form->state().held());
        QVERIFY(form->isVisible());
        // The policy waits until the ticket is known to be paid; it is bought only after the
        // second inquiry below.
        QVERIFY(policies().isEmpty());
        // "&BAYAR" asks the host again: paid, so its text, the policy the customer paid for, the
        // end text, and the form closes with no "05".
        MessageScript::queue(MessageButton::OK);
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
        // Index 2 is the third box of the run: the question, the held text, then this one. The end
        // text, number 64, comes after it.
        QCOMPARE(MessageScript::shown().at(2).text,
                 QByteArray("TIKET SUDAH DIBAYAR\rSILAHKAN CETAK ULANG DI CEK PELUNASAN"));
        QCOMPARE(MessageScript::last().number, 64);
        QCOMPARE(tickets(0).size(), 1);
        QCOMPARE(policies().size(), 1);
        // One "06" from showing the form and one from the second press of the pay key, which sent
        // no second payment.
        QCOMPARE(steps(0, "06").size(), 2);
        QVERIFY(!form->isVisible());
        QVERIFY(search->isVisible());
        QVERIFY(steps(0, "05").isEmpty());
        // The deposit falls by what the customer paid: the ticket with its premium.
        QCOMPARE(fx.simBalance(), before - 167500);
        // A single job in all, where ticket and policy together would make two: the box above
        // sends the cashier elsewhere to reprint the ticket.
        QCOMPARE(fx.printedJobs().size(), 1);
    }

    // A held booking stays held whatever the host answers next, on this form or on a new one
    // (a restart): no second payment and no "05".
    void heldWhateverTheInquirySays_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<bool>("newForm");
        // The host took the payment without seeing it: its "06" says the booking is due.
        const QJsonObject unseen = fault("180000", QJsonObject{{"close_unhandled", true}});
        QTest::newRow("due again") << QJsonArray{unseen} << false;
        QTest::newRow("due again, on a new form") << QJsonArray{unseen} << true;
        // skip lets the first "06" through, the one sent as the form opens. Without it the booking
        // would be refused before any payment could be tried.
        QJsonObject refused = fault("380000", QJsonObject{{"skip", 1},
                                                          {"set_fields", QJsonObject{{"39", "14"}, {"62", "BOOKING KADALUARSA"}}}});
        // Narrows the fault to requests whose field 48 ends in the step "06".
        refused.insert("fields", QJsonObject{{"48", "*06"}});
        refused.insert("count", 0); // every "06" after the first
        QTest::newRow("refused")
            << QJsonArray{fault("180000", QJsonObject{{"no_answer", true}}), refused} << false;
        QJsonObject lost = fault("380000", QJsonObject{{"skip", 1}, {"no_answer", true}});
        lost.insert("fields", QJsonObject{{"48", "*06"}});
        lost.insert("count", 0);
        QTest::newRow("no answer")
            << QJsonArray{fault("180000", QJsonObject{{"no_answer", true}}), lost} << false;
    }
    void heldWhateverTheInquirySays()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(bool, newForm);
        open(1, 0, [faults](QJsonObject &w) { w.insert("faults", faults); });
        pay({MessageButton::Ya, MessageButton::OK});
        QVERIFY(form->state().held());
        MessageScript::queue(MessageButton::OK);
        if (newForm) {
            // The new form gets just the booking number and the search form, nothing of the old
            // form's state, so being held has to be known outside the form object.
            form = std::make_unique<Tf_KeretaAPI_inquiry>(nullptr, Booking, search.get());
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        } else {
            QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
        }
        // The same count on both paths: the second "06" comes either from the new form being shown
        // or from the pay key on the old one.
        QCOMPARE(steps(0, "06").size(), 2);
        QCOMPARE(MessageScript::last().text, ticketHeldText(Booking));
        QVERIFY(form->state().held());
        // A held booking offers nothing to send as a payment, whereas after a plain refusal the
        // template is still there, as refusedThenPaid() checks.
        QVERIFY(form->paymentTemplate().isEmpty());
        // "&BAYAR" asks again; a payment never goes.
        type(form->txtBayar, "1000000");
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
        QCOMPARE(MessageScript::last().text, ticketHeldText(Booking));
        QCOMPARE(tickets(0).size(), 1);
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        QVERIFY(steps(0, "05").isEmpty());
        QVERIFY(!form->isVisible());
        QVERIFY(search->isVisible());
    }

    void unknownThenLeft()
    {
        // "&TUTUP" after an unknown outcome cancels nothing.
        open(1, 0, [](QJsonObject &w) {
            w.insert("faults", QJsonArray{fault("180000", QJsonObject{{"no_answer", true}})});
        });
        pay({MessageButton::Ya, MessageButton::OK});
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        QVERIFY(steps(0, "05").isEmpty());
        QVERIFY(search->isVisible());
    }

    // A kill after the ticket was paid and before its policies were: the restart names the
    // policies not bought, per passenger with the premium, and buys nothing by itself.
    void killedBeforeThePolicies_data()
    {
        QTest::addColumn<QJsonObject>("waiting");
        QTest::addColumn<QByteArray>("firstPolicy"); // the first policy's heading in the notice
        // The two rows stop the child on either side of the first policy's request. In the first
        // no policy has left yet, so both are listed as not sent; in the second the first policy
        // was sent without an answer and only the second was not. The delay of 30 s keeps the
        // child at that request long enough for the parent to see it and kill it.
        QTest::newRow("the ticket's second sheet waits")
            << QJsonObject{{"code", "170000"}, {"delay_ms", 30000}}
            << QByteArray("TIDAK DIKIRIM:\n");
        QTest::newRow("the first policy waits")
            << QJsonObject{{"code", "180000"}, {"entry", 32}, {"delay_ms", 30000}}
            << QByteArray("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\n");
    }
    void killedBeforeThePolicies()
    {
        QFETCH(QJsonObject, waiting);
        QFETCH(QByteArray, firstPolicy);
        fx.finish();
        // Started here and not through open(), because the child makes the booking and the
        // payment. Two sheets are needed in both rows so that the 170000 request is sent at all.
        QVERIFY2(fx.start({.change = [waiting](QJsonObject &w) {
                               trainSheets(w, 2);
                               w.insert("faults", QJsonArray{waiting});
                           },
                           .entry = ServiceEntry::NewTrain}),
                 qPrintable(fx.errorString()));
        const QByteArray code = waiting.value("code").toString().toLatin1();
        // The row for the second sheet names no entry, so the train's 13 is taken.
        const int entry = waiting.value("entry").toInt(13);
        const auto reached = [&] {
            for (const QJsonObject &r : fx.transactions(code.constData())) {
                if (r.value("entry").toInt() == entry)
                    return true;
            }
            return false;
        };
        QProcess child;
        testsupport::startChildCashier(child, ChildVariable);
        QVERIFY(child.waitForStarted(5000));
        // Also stops waiting when the child has ended, so that an early failure is reported with
        // its exit code and not after the full 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(reached() || child.state() != QProcess::Running, 20000);
        QVERIFY2(reached(), qPrintable(QString("the child ended with %1").arg(child.exitCode())));
        // Seeing the request is not enough: the child must still be running a moment later, which
        // shows that it waits for the answer and the kill falls in the middle of the run.
        QTest::qWait(200);
        QCOMPARE(child.state(), QProcess::Running);
        child.kill(); // its pid, SIGKILL
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(tickets(0).size(), 1);

        // Made before the report is asked for, so that the notice is caught. The parent has paid
        // nothing itself; the notice is about the run the child left open.
        RunSummaryCatcher catcher;
        QWidget screen;
        screen.show();
        reportLeftOpenRuns(&screen);
        QTRY_COMPARE(catcher.titles, QByteArrayList{LeftOpenTitle});
        const QByteArray notice = catcher.texts.first();
        // Bytes 7 to 26 of field 48 are the booking's slot; trimming removes the blanks that fill
        // it up.
        const QByteArray booking = SimFixture::field(tickets(0)[0], 48).mid(7, 20).trimmed();
        QVERIFY2(notice.contains("SUDAH LUNAS:\n  307331 ID " + booking), notice.constData());
        QVERIFY2(notice.contains(firstPolicy + "  900011 ID " + booking + "/1 BUDI SANTOSO  Rp. 10.000"),
                 notice.constData());
        QVERIFY2(notice.contains("TIDAK DIKIRIM:") &&
                     notice.contains("  900011 ID " + booking + "/2 SITI AMINAH  Rp. 10.000"),
                 notice.constData());
        // Nothing bought by itself.
        QCOMPARE(policies().size(), firstPolicy.startsWith("TIDAK") ? 0 : 1);
    }

    void refusedThenPaid()
    {
        // The deposit of 100,000 is less than the ticket's 157,500, so the host refuses the first
        // payment. A refusal is a known outcome: unlike no answer, it leaves the form payable and
        // its template filled.
        open(1, 0, [](QJsonObject &w) {
            QJsonArray points = w.value("payment_points").toArray();
            QJsonObject first = points.at(0).toObject();
            first.insert("balance", 100000);
            points.replace(0, first);
            w.insert("payment_points", points);
        });
        pay({MessageButton::Ya, MessageButton::OK});
        QCOMPARE(tickets(0).size(), 1);
        QVERIFY(form->isVisible());
        QVERIFY(form->state().payable());
        QVERIFY(!form->paymentTemplate().isEmpty());
        QVERIFY(fx.sim->control({{"cmd", "deposit"}, {"point", "LKT00001"}, {"amount", 500000}})
                    .value("ok").toBool());
        pay({MessageButton::Ya, MessageButton::OK});
        // The refused attempt counts as well, hence 2. Only the second one takes money: 100,000 +
        // 500,000 - 157,500 = 442,500.
        QCOMPARE(tickets(0).size(), 2);
        QCOMPARE(fx.simBalance(), 600000 - 157500);
        QVERIFY(!form->isVisible());
        QVERIFY(steps(0, "05").isEmpty());
    }

    void twoQuickClicks()
    {
        open(1, 0, [](QJsonObject &w) { trainSheets(w, 1); });
        type(form->txtBayar, "200000");
        MessageScript::queue(MessageButton::Ya);
        MessageScript::queue(MessageButton::OK);
        // Queued, so that both clicks are waiting before the first one is handled; two direct
        // clicks would run one after the other. Answers are there for one payment only.
        QMetaObject::invokeMethod(form->buBayarSmart, "click", Qt::QueuedConnection);
        QMetaObject::invokeMethod(form->buBayarSmart, "click", Qt::QueuedConnection);
        QTRY_VERIFY(!form->isVisible());
        // Gives a late effect of the second click time to show before tickets and print jobs are
        // counted. With one sheet and no insurance, one payment prints exactly one job.
        QTest::qWait(200);
        QCOMPARE(tickets(0).size(), 1);
        QCOMPARE(fx.printedJobs().size(), 1);
    }

    void amountsThatCannotBePaid_data()
    {
        QTest::addColumn<QByteArray>("field4");
        QTest::addColumn<QByteArray>("box");
        QTest::newRow("a total of 0") << QByteArray("000000000000") << QByteArray(ZeroBillText);
        QTest::newRow("a fee above the total") << QByteArray("000000001000")
                                               << QByteArray(NothingToPrintText);
        // Text in the amount field ends in the same box as a total of 0.
        QTest::newRow("a total that is no number") << QByteArray("ABC") << QByteArray(ZeroBillText);
    }
    void amountsThatCannotBePaid()
    {
        QFETCH(QByteArray, field4);
        QFETCH(QByteArray, box);
        const bool feeAbove = field4 == "000000001000";
        open(
            1, 0,
            [field4, feeAbove](QJsonObject &w) {
                // With the fee left in place, a total of 0 would also be below the fee. Setting it
                // to 0 keeps these rows apart from the one for a fee above the total.
                if (!feeAbove)
                    w.insert("train_admin_fee", 0);
                // The amount is changed in the answer to the first "06", the one sent while the
                // form opens, so the form starts with it.
                w.insert("faults",
                         QJsonArray{fault("380000",
                                          QJsonObject{{"fields", QJsonObject{{"48", "*06"}}},
                                                      {"set_fields", QJsonObject{{"4", QString::fromLatin1(field4)}}}})});
            },
            feeAbove ? QList<quint8>{MessageButton::OK} : QList<quint8>{}); // the inquiry's box
        // This case already raises a box during the inquiry, which is why open() got an answer for
        // it, and the form shows a total of 0 instead of the 1,000 received.
        if (feeAbove) {
            QCOMPARE(MessageScript::last().text, QByteArray(TrainInquiryFailedText));
            QCOMPARE(TProductForm::rupiahOf(form->txtTotal), qint64(0));
        }
        // Cash typed as 0 matches the total of 0, and the pay key must still stop with the box and
        // send no payment.
        type(form->txtBayar, "0");
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->buBayarSmart, Qt::LeftButton);
        QCOMPARE(MessageScript::last().text, box);
        QVERIFY(tickets(0).isEmpty());
        QVERIFY(form->isVisible());
    }
};

int main(int argc, char **argv)
{
    // Created ahead of the branch because the child shows widgets too.
    QApplication app(argc, argv);
    if (!qgetenv(ChildVariable).isEmpty())
        return childRun();
    TestTrainPayment test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_trainPayment.moc"
