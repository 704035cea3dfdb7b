// The plane payment form against loket-sim, on a booking of the world: the inquiry's field 48
// byte for byte, the page with its passengers, the premiums of the insured added to the total
// and sent in field 46, the two Enters and "Cetak Rekening ?", the receipt of fields 62 and 121,
// the insurance after it, the log lines; what each payment answer leaves (another try, or closed
// without a cancellation), the questions and the cancellation of "&BATAL" and "&TUTUP"; and every
// fault on one payment: no answer after the debit and a cut answer (the booking is held: the next
// Enter asks the host again, nothing is paid twice or cancelled whatever it answers, and a paid
// answer buys the policies), two quick Enters, no answer to the inquiry or to
// the cancellation, a code too short to ask for.

#include "cashierFixture.h"

#include "travel/u_pesawat_payment.h"

#include "shell/formHost.h"

#include "products/travelInsurance.h"

#include "common/uLoginState.h"
#include "common/uTravelState.h"

#include "host/serviceEntries.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextBrowser>

using testsupport::CashierFixture;

namespace
{

const QByteArray Code = "PNR000000000007";
const QByteArray Offer = "CGK|DPS|2|1|GA1|0|0|GA-402|GA|Garuda|2024-03-18 06:00|2024-03-18 08:55|"
                         "Y|0|0|1500000|10000";

// The booking the world holds: two adults, 1.500.000 due.
void booked(QJsonObject &World)
{
    QJsonArray bills = World.value("bills").toArray();
    bills.append(QJsonObject{
        {"product", "307321"},
        {"unique_numbers", QJsonArray{QString::fromLatin1(Code)}},
        {"name", "SITI AMINAH"},
        {"amount", 1500000},
        {"plane_booking",
         QJsonObject{{"offer", QString::fromLatin1(Offer)},
                     {"passengers", QJsonArray{"D|MR|BUDI <SANTOSO>|3201010101900001|18031969|0811",
                                               "D|MRS|SITI AMINAH|3202|15031994|0812"}}}}});
    World.insert("bills", bills);
    // The premium the insurance host books at.
    QJsonArray points = World.value("payment_points").toArray();
    QJsonObject first = points.at(0).toObject();
    first.insert("insurance_value", "25000");
    points.replace(0, first);
    World.insert("payment_points", points);
}

QJsonObject fault(const char *ProcessingCode, int Entry, const QJsonObject &Effect)
{
    QJsonObject f = Effect;
    f.insert("entry", Entry);
    f.insert("code", ProcessingCode);
    f.insert("customer", QString::fromLatin1(Code));
    if (!f.contains("count"))
        f.insert("count", 1);
    return f;
}

// An inquiry answer 100.000 short of the bill: the host refuses its payment with "13" and
// books nothing.
QJsonObject shortTotal()
{
    return fault("380000", 26, {{"set_fields", QJsonObject{{"4", "000001400000"}}}});
}

QByteArray insured(const char *Name)
{
    return insuranceEntry({Name, "3201", QDate(1969, 3, 18), QDate(2024, 3, 18), "0811", "CGK - DPS",
                           "06:00"});
}

} // namespace

class TestPlanePayment : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;
    std::unique_ptr<QWidget> search;
    std::unique_ptr<Tf_pesawat_payment> form;

    // The world with the booking (and Faults), InsuredPassengers two entries or none, the form
    // shown for CodeShown and its inquiry answered; BoxesOnInquiry answers what the inquiry shows.
    void open(const QJsonArray &Faults = {}, bool Insured = true, const QByteArray &CodeShown = Code,
              const QList<quint8> &BoxesOnInquiry = {})
    {
        fx.finish();
        QVERIFY2(fx.start({.change =
                               [Faults](QJsonObject &w) {
                                   booked(w);
                                   w.insert("faults", Faults);
                               },
                           .entry = ServiceEntry::Plane}),
                 qPrintable(fx.errorString()));
        InsuranceValue = currencyFromRupiah(25000);
        InsuredPassengers = Insured ? insured("BUDI SANTOSO") + insured("SITI AMINAH") : QByteArray();
        search = std::make_unique<QWidget>();
        search->show();
        form = std::make_unique<Tf_pesawat_payment>(nullptr, CodeShown, QByteArray(), search.get());
        for (quint8 answer : BoxesOnInquiry)
            MessageScript::queue(answer);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The inquiry runs once, a second after the form is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!form->tmrLazy->isActive(), 3000);
        QTRY_VERIFY(!form->handlerRunning());
    }

    void enter()
    {
        QTest::keyClick(form->txtBayar, Qt::Key_Return);
    }

    // Cash, the change on the first Enter, OK on "Cetak Rekening ?" and the boxes after it.
    void pay(const QList<quint8> &Boxes = {})
    {
        testsupport::type(form->txtBayar, "2000000");
        enter();
        QVERIFY(form->changeShown());
        DialogScript::queue(QMessageBox::Ok);
        for (quint8 answer : Boxes)
            MessageScript::queue(answer);
        enter();
    }

    QList<QJsonObject> onEntry(const char *ProcessingCode, int Entry) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &r : fx.transactions(ProcessingCode)) {
            if (r.value("entry").toInt() == Entry)
                found.append(r);
        }
        return found;
    }
    QList<QJsonObject> tickets() const { return onEntry("180000", 26); }
    QList<QJsonObject> cancellations() const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &r : fx.transactions("370000")) {
            if (SimFixture::field(r, 120) == "000999999")
                found.append(r);
        }
        return found;
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init() {}
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        QCOMPARE(DialogScript::pending(), 0);
        MessageScript::clear();
        DialogScript::clear();
        form.reset();
        search.reset();
        fx.finish();
    }

    void paidWithInsurance()
    {
        open();
        const qint64 before = fx.simBalance();
        const QList<QJsonObject> asked = fx.transactions("380000");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].value("entry").toInt(), 26);
        QCOMPARE(SimFixture::field(asked[0], 48), "3073210" + Code + "     00");
        QCOMPARE(SimFixture::field(asked[0], 4).toLongLong(), 0);
        QCOMPARE(form->payState(), int(Tf_pesawat_payment::Due));
        QCOMPARE(form->planeTotal(), QByteArray("1550000"));
        QCOMPARE(form->txtTotal->text(), QString("1.550.000"));
        QCOMPARE(form->passengers().size(), 2);
        const QString page = form->wbInfo->toPlainText();
        QVERIFY2(page.contains(".: DAFTAR PENUMPANG :.") && page.contains("MR BUDI <SANTOSO>") &&
                     page.contains("3202") && page.contains("Garuda [GA-402]") &&
                     page.contains("NO. PEMBAYARAN: " + QString::fromLatin1(Code)),
                 qPrintable(page));
        QVERIFY(!form->page().contains("<SANTOSO>")); // escaped, not markup
        QCOMPARE(TravelBookingCode, Code);

        pay({MessageButton::OK}); // "TRANSAKSI SELESAI"
        const QList<QJsonObject> paid = tickets();
        QCOMPARE(paid.size(), 1);
        QCOMPARE(SimFixture::field(paid[0], 4).toLongLong(), 1550000);
        QCOMPARE(SimFixture::field(paid[0], 46), QByteArray("50000"));
        QCOMPARE(SimFixture::field(paid[0], 48), "3073210" + Code + "     00");
        QCOMPARE(onEntry("180000", 32).size(), 2);
        const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
        QCOMPARE(jobs.size(), 3);
        // Fields 62 and 121 on the ticket.
        QVERIFY(jobs[0].bytes.contains("TIKET PESAWAT") && jobs[0].bytes.contains("PENUMPANG 2"));
        // The title centred by its tag, not printed with a tag the layout does not know.
        QVERIFY(!jobs[0].bytes.contains("CETIKET"));
        QVERIFY(jobs[0].bytes.contains("          TIKET PESAWAT          "));
        QVERIFY(jobs[2].bytes.contains("POLIS ASURANSI PERJALANAN"));
        QCOMPARE(MessageScript::last().number, 64);
        QCOMPARE(fx.simBalance(), before - 1500000 - 2 * 25000);
        QVERIFY(!form->isVisible());
        QVERIFY(search->isVisible());
        QVERIFY(cancellations().isEmpty());
        QVERIFY(InsuredPassengers.isEmpty());

        const QByteArrayList log = fx.activity();
        const QByteArrayList wanted{"Inquiry id." + Code + " pc.307321",
                                    "Payment id." + Code + " pc.307321 1550000",
                                    "Payment Resp id." + Code + " 0.0210 3.180000 39.00"};
        qsizetype at = 0;
        for (const QByteArray &line : wanted) {
            while (at < log.size() && !log.at(at).contains(line))
                ++at;
            QVERIFY2(at < log.size(), line.constData());
        }
    }

    // What a ticket payment's answer leaves: another try, or the form closed, never a cancellation.
    void payStates_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QList<quint8>>("boxes");
        QTest::newRow("13: another try") << QJsonArray{shortTotal()} << true
            << QList<quint8>{MessageButton::OK};
        QTest::newRow("05: closed")
            << QJsonArray{fault("180000", 26, {{"set_fields", QJsonObject{{"39", "05"}}}})} << false
            << QList<quint8>{MessageButton::OK};
        // The purchase's own box, then the end text.
        QTest::newRow("00, an insurance purchase refused")
            << QJsonArray{fault("180000", 32, {{"set_fields", QJsonObject{{"39", "13"}}}})}
            << false << QList<quint8>{MessageButton::OK, MessageButton::OK};
    }
    void payStates()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(bool, stays);
        QFETCH(QList<quint8>, boxes);
        open(faults);
        pay(boxes);
        QCOMPARE(tickets().size(), 1);
        QCOMPARE(form->isVisible(), stays);
        QVERIFY(cancellations().isEmpty());
        if (stays) {
            QCOMPARE(form->payState(), int(Tf_pesawat_payment::Retry));
            QVERIFY(form->state().payable());
            QVERIFY(!form->paymentTemplate().isEmpty());
        }
    }

    void leaving_data()
    {
        QTest::addColumn<bool>("refusedFirst"); // a payment refused with "13" before
        QTest::addColumn<QList<quint8>>("answers");
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<bool>("stays");
        QTest::newRow("after the inquiry: asked once, cancelled")
            << false << QList<quint8>{MessageButton::Ya, MessageButton::OK} << 1 << false;
        QTest::newRow("after the inquiry, declined: the form stays")
            << false << QList<quint8>{MessageButton::Tidak} << 0 << true;
        QTest::newRow("after a refusal: asked twice, cancelled")
            << true << QList<quint8>{MessageButton::Ya, MessageButton::Ya, MessageButton::OK} << 1
            << false;
        QTest::newRow("after a refusal, the first declined: closed, nothing cancelled")
            << true << QList<quint8>{MessageButton::Tidak} << 0 << false;
    }
    void leaving()
    {
        QFETCH(bool, refusedFirst);
        QFETCH(QList<quint8>, answers);
        QFETCH(int, cancelled);
        QFETCH(bool, stays);
        open(refusedFirst ? QJsonArray{shortTotal()} : QJsonArray{});
        if (refusedFirst) {
            pay({MessageButton::OK});
            QCOMPARE(form->payState(), int(Tf_pesawat_payment::Retry));
        }
        const int questionsBefore = int(MessageScript::shown().size());
        for (quint8 answer : answers)
            MessageScript::queue(answer);
        QTest::mouseClick(form->buClear, Qt::LeftButton);
        const QList<QJsonObject> sent = cancellations();
        QCOMPARE(sent.size(), cancelled);
        if (cancelled) {
            QCOMPARE(SimFixture::field(sent[0], 48), "3073210" + Code + "     00");
            QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 0);
            QCOMPARE(sent[0].value("entry").toInt(), 26);
            QCOMPARE(MessageScript::last().text, "PEMBATALAN BOOKING " + Code + " BERHASIL");
            QVERIFY(fx.activity().join('\n').contains("Cancel id." + Code + " pc.307321"));
        }
        QCOMPARE(form->isVisible(), stays);
        QCOMPARE(MessageScript::shown().at(questionsBefore).label.left(8), QByteArray("U02:C-DB"));
        QVERIFY(search->isVisible());
    }

    void closing_data()
    {
        QTest::addColumn<quint8>("answer");
        QTest::newRow("&Ya: cancelled, both forms closed") << quint8(MessageButton::Ya);
        QTest::newRow("&Tidak: both forms stay") << quint8(MessageButton::Tidak);
    }
    void closing()
    {
        QFETCH(quint8, answer);
        open();
        const bool yes = answer == MessageButton::Ya;
        MessageScript::queue(answer);
        if (yes)
            MessageScript::queue(MessageButton::OK); // the cancellation's text
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        QCOMPARE(MessageScript::shown().value(0).number, 42);
        QCOMPARE(cancellations().size(), yes ? 1 : 0);
        QCOMPARE(form->isVisible(), !yes);
        QCOMPARE(search->isVisible(), !yes);
        QCOMPARE(InsuredPassengers.isEmpty(), yes);
        if (!yes)
            QCOMPARE(form->payState(), int(Tf_pesawat_payment::Due));
    }

    // Another menu item chosen over the form: a booking still due is cancelled as "&BATAL"
    // cancels it, once the cashier says so; one whose payment may have gone through never is, and
    // the form stays.
    void anotherScreenOver_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QList<quint8>>("paid"); // a payment first, its boxes answered so
        QTest::addColumn<QList<quint8>>("answers");
        QTest::addColumn<bool>("letGo");
        const QList<quint8> none;
        QTest::newRow("due: leave and cancel")
            << QJsonArray{} << none << QList<quint8>{MessageButton::Ya, MessageButton::OK} << true;
        QTest::newRow("due: stay") << QJsonArray{} << none
                                   << QList<quint8>{MessageButton::Tidak} << false;
        QTest::newRow("refused payment: leave and cancel")
            << QJsonArray{shortTotal()} << QList<quint8>{MessageButton::OK}
            << QList<quint8>{MessageButton::Ya, MessageButton::OK} << true;
        QTest::newRow("payment of unknown outcome: stays")
            << QJsonArray{fault("180000", 26, {{"no_answer", true}})}
            << QList<quint8>{MessageButton::OK} << QList<quint8>{MessageButton::OK} << false;
    }
    void anotherScreenOver()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(QList<quint8>, paid);
        QFETCH(QList<quint8>, answers);
        QFETCH(bool, letGo);
        open(faults, false);
        if (!paid.isEmpty())
            pay(paid);
        const bool unknown = form->state().payKeyInquires();
        const int ticketsBefore = int(tickets().size());
        TWorkArea area;
        TFormHost host(&area, nullptr);
        area.resize(1366, 700);
        const auto unparent = qScopeGuard([this] { form->setParent(nullptr); });
        form->setParent(&area);
        area.show();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        const int shownBefore = int(MessageScript::shown().size());
        for (quint8 answer : answers)
            MessageScript::queue(answer);
        QCOMPARE(host.formsLetGo(), letGo);
        QCOMPARE(MessageScript::pending(), 0);
        const ShownMessage asked = MessageScript::shown().value(shownBefore);
        QCOMPARE(asked.label.left(8), QByteArray(unknown ? "U02:I-TR" : "U02:C-DB"));
        QVERIFY2(asked.text.contains(unknown ? "BELUM DIKETAHUI" : "BOOKING AKAN DIBATALKAN"),
                 asked.text.constData());
        const QList<QJsonObject> sent = cancellations();
        QCOMPARE(sent.size(), letGo ? 1 : 0);
        if (letGo) {
            QCOMPARE(SimFixture::field(sent[0], 48), "3073210" + Code + "     00");
            QCOMPARE(MessageScript::last().text, "PEMBATALAN BOOKING " + Code + " BERHASIL");
            QVERIFY(InsuredPassengers.isEmpty());
        }
        QCOMPARE(form->isVisible(), !letGo);
        QCOMPARE(int(tickets().size()), ticketsBefore);
        if (!letGo) {
            // Asked again, the same answer: the form is still there to be finished.
            for (quint8 answer : answers)
                MessageScript::queue(answer);
            QCOMPARE(host.formsLetGo(), false);
            QVERIFY(cancellations().isEmpty());
        }
    }

    // A payment that may have gone through: its one text, the next Enter asks the host again,
    // which says it is paid: the policies are bought, the balance refreshed, the end text shown;
    // nothing paid twice or cancelled.
    void unknownOutcome_data()
    {
        QTest::addColumn<QJsonObject>("effect");
        QTest::newRow("debit, then no answer") << QJsonObject{{"no_answer", true}};
        QTest::newRow("a cut answer") << QJsonObject{{"cut_bytes", 12}};
    }
    void unknownOutcome()
    {
        QFETCH(QJsonObject, effect);
        open({fault("180000", 26, effect)});
        const qint64 before = fx.simBalance();
        pay({MessageButton::OK});
        QCOMPARE(MessageScript::last().text, ticketHeldText(Code));
        QVERIFY(form->state().held());
        QVERIFY(form->paymentTemplate().isEmpty());
        QVERIFY(form->isVisible());
        QVERIFY(onEntry("180000", 32).isEmpty());
        MessageScript::queue(MessageButton::OK);
        MessageScript::queue(MessageButton::OK); // "TRANSAKSI SELESAI"
        enter();
        QCOMPARE(MessageScript::shown().at(1).text, QByteArray("TIKET SUDAH DIBAYAR"));
        QCOMPARE(MessageScript::last().number, 64);
        QCOMPARE(tickets().size(), 1);
        const QList<QJsonObject> asked = fx.transactions("380000");
        QCOMPARE(asked.size(), 2);
        QCOMPARE(SimFixture::field(asked[1], 48), "3073210" + Code + "     00");
        QCOMPARE(onEntry("180000", 32).size(), 2);
        QVERIFY(!form->isVisible());
        QVERIFY(cancellations().isEmpty());
        // The ticket and the two policies the customer paid for, the balance asked again.
        QCOMPARE(fx.simBalance(), before - 1500000 - 2 * 25000);
        QCOMPARE(fx.printedJobs().size(), 2);
        QVERIFY(fx.activity().join('\n').contains("Payment id." + Code + " pc.307321 1550000"));
    }

    // A held booking stays held whatever the host answers next, on this form or on a new one
    // (a restart): no second payment, no cancellation, no question on leaving.
    void heldWhateverTheInquirySays_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<bool>("newForm");
        // The host took the payment without seeing it: its inquiry says the booking is due.
        const QJsonObject unseen = fault("180000", 26, {{"close_unhandled", true}});
        QTest::newRow("due again") << QJsonArray{unseen} << false;
        QTest::newRow("due again, on a new form") << QJsonArray{unseen} << true;
        QTest::newRow("refused")
            << QJsonArray{fault("180000", 26, {{"no_answer", true}}),
                          fault("380000", 26,
                                {{"skip", 1},
                                 {"count", 0}, // every inquiry after the first
                                 {"set_fields", QJsonObject{{"39", "14"}, {"62", "BOOKING KADALUARSA"}}}})}
            << false;
        QTest::newRow("no answer")
            << QJsonArray{fault("180000", 26, {{"no_answer", true}}),
                          fault("380000", 26, {{"no_answer", true}, {"skip", 1}, {"count", 0}})}
            << false;
    }
    void heldWhateverTheInquirySays()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(bool, newForm);
        open(faults, false);
        pay({MessageButton::OK});
        QVERIFY(form->state().held());
        if (newForm) {
            form = std::make_unique<Tf_pesawat_payment>(nullptr, Code, QByteArray(), search.get());
            MessageScript::queue(MessageButton::OK);
            form->show();
            QTRY_VERIFY_WITH_TIMEOUT(fx.transactions("380000").size() == 2, 3000);
            QTRY_VERIFY(!form->handlerRunning());
        } else {
            MessageScript::queue(MessageButton::OK);
            enter();
        }
        QCOMPARE(MessageScript::last().text, ticketHeldText(Code));
        QVERIFY(form->state().held());
        QCOMPARE(form->payState(), int(Tf_pesawat_payment::NothingToPay));
        QVERIFY(form->paymentTemplate().isEmpty());
        // Enter asks again; a payment never goes.
        testsupport::type(form->txtBayar, "2000000");
        MessageScript::queue(MessageButton::OK);
        enter();
        QCOMPARE(MessageScript::last().text, ticketHeldText(Code));
        QCOMPARE(tickets().size(), 1);
        const int shown = int(MessageScript::shown().size());
        QTest::mouseClick(form->buClear, Qt::LeftButton);
        QCOMPARE(int(MessageScript::shown().size()), shown);
        QVERIFY(cancellations().isEmpty());
        QVERIFY(!form->isVisible());
    }

    // After an unknown outcome, leaving cancels nothing; an unanswered inquiry leaves it unknown.
    void unknownThenLeft()
    {
        open({fault("180000", 26, {{"no_answer", true}}),
              fault("380000", 26, {{"no_answer", true}, {"skip", 1}})},
             false);
        pay({MessageButton::OK});
        MessageScript::queue(MessageButton::OK);
        enter(); // the inquiry without an answer
        QVERIFY(form->state().payKeyInquires());
        QCOMPARE(tickets().size(), 1);
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        QVERIFY(cancellations().isEmpty());
        QVERIFY(!form->isVisible());
        QVERIFY(!search->isVisible());
    }

    void twoQuickEnters()
    {
        open({}, false);
        testsupport::type(form->txtBayar, "2000000");
        enter();
        DialogScript::queue(QMessageBox::Ok);
        MessageScript::queue(MessageButton::OK);
        for (int i = 0; i < 2; ++i)
            QCoreApplication::postEvent(form->txtBayar,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QTRY_VERIFY(!form->isVisible());
        QTest::qWait(200);
        QCOMPARE(tickets().size(), 1);
        QCOMPARE(fx.printedJobs().size(), 1);
    }

    void inquiryFails_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("inquiries");
        QTest::newRow("no answer")
            << QJsonArray{fault("380000", 26, {{"no_answer", true}})} << Code
            << "RC-03: GAGAL MEMPROSES RESPON MESSAGE\r\r[NO. PEMBAYARAN: " + Code + "]" << 1;
        QTest::newRow("refused with a text")
            << QJsonArray{fault("380000", 26, {{"set_fields", QJsonObject{{"39", "14"}, {"62", "BOOKING KADALUARSA "}}}})}
            << Code << QByteArray("BOOKING KADALUARSA") << 1;
        QTest::newRow("a code of 4") << QJsonArray{} << QByteArray("PNR1")
                                     << QByteArray("Kode Pembayaran yang Anda masukan terlalu pendek.") << 0;
    }
    void inquiryFails()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, text);
        QFETCH(int, inquiries);
        open(faults, true, code, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, text);
        QCOMPARE(fx.transactions("380000").size(), inquiries);
        QCOMPARE(form->payState(), int(Tf_pesawat_payment::NothingToPay));
        // Nothing to pay: Enter says so, "&BATAL" closes without a question or a cancellation.
        MessageScript::queue(MessageButton::OK);
        enter();
        QCOMPARE(MessageScript::last().text, QByteArray("Jumlah tagihan NOL, tidak dapat dicetak!"));
        QTest::mouseClick(form->buClear, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(cancellations().isEmpty());
        QVERIFY(tickets().isEmpty());
    }

    void cancellationUnanswered()
    {
        open({fault("370000", 26, {{"no_answer", true}})});
        MessageScript::queue(MessageButton::Ya);
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->buClear, Qt::LeftButton);
        QCOMPARE(cancellations().size(), 1);
        QCOMPARE(MessageScript::last().text, QByteArray(PlaneCancelFailedText));
        QVERIFY(!form->isVisible());
    }

    void shortCash()
    {
        open({}, false);
        testsupport::type(form->txtBayar, "1000");
        MessageScript::queue(MessageButton::OK);
        enter();
        QCOMPARE(MessageScript::last().number, 13);
        QVERIFY(!form->changeShown());
        // Typing between the two Enters starts again at the change.
        form->txtBayar->selectAll();
        testsupport::type(form->txtBayar, "2000000");
        enter();
        QVERIFY(form->changeShown());
        QCOMPARE(TProductForm::rupiahOf(form->txtKembali), qint64(500000));
        QTest::keyClick(form->txtBayar, Qt::Key_0);
        QVERIFY(!form->changeShown());
        QVERIFY(tickets().isEmpty());
    }
};

QTEST_MAIN(TestPlanePayment)
#include "tst_planePayment.moc"
