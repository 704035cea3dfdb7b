// The older train flow walked through the built program on the demo world: the schedule from
// GAMBIR to BANDUNG in the day after tomorrow, page by page until the third train shows; the
// first row booked for two adults, both entered and insured, the second booking, the offer, and
// the payment from the cash field with two Enters. The train host got three pages, both
// bookings and one payment; the insurance host two policies; the ticket printed before them. A
// second walk's payment gets no answer: the booking is held, no policy bought, nothing paid
// again.

#include "demoRun.h"

#include "simFixture.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace
{

const QString Search = QStringLiteral("Tf_kai/");
const QString Dialog = QStringLiteral("Tf_kai_book/");
const QString Passengers = QStringLiteral("Tf_kai_update_book/");
const QString Offer = QStringLiteral("Tf_asuransiConfirm/");
const QString Payment = QStringLiteral("Tf_kai_payment/");

QStringList passenger(const QString &Name, const QString &Id)
{
    return {"choose " + Passengers + "cmbUsia DEWASA",
            "type " + Passengers + "txtNama " + Name,
            "date " + Passengers + "dtBirth 1990-05-01",
            "type " + Passengers + "txtTelp 0812345678",
            "type " + Passengers + "txtID " + Id,
            "click " + Passengers + "dxButton2"};
}

} // namespace

class TestOldTrainWalk : public QObject
{
    Q_OBJECT

    // The login, the search, the booking for two insured adults, to the payment screen; with
    // LOKET_WALK_KEEP the run's folder keeps a picture of each screen.
    static QStringList toPayment(const testsupport::DemoRun &run)
    {
        const QDate day = QDate::currentDate().addDays(2);
        const auto grab = [&run](const char *Name, const QString &Window = "F_MenuUtama") {
            return qEnvironmentVariableIsSet("LOKET_WALK_KEEP")
                       ? QStringList{"grab " + Window + " " + run.path(QString(Name) + ".png")}
                       : QStringList{};
        };
        QStringList steps = run.loginSteps();
        steps << "menu actKAI"
              << "date " + Search + "Datepicker " + day.toString(Qt::ISODate)
              << "choose " + Search + "cbxSTAwal GMR-GAMBIR"
              << "choose " + Search + "cbxSTAkhir BD-BANDUNG"
              << "click " + Search + "btncekJadwal"
              << "wait " + Search + "AdvStringGrid1 MALABAR"
              << "write " + Search + "AdvStringGrid1";
        steps << grab("search");
        steps << "row " + Search + "AdvStringGrid1 0"
              << "type " + Dialog + "txt_NoTelp 081234567890"
              << "click " + Dialog + "UpDownDewasaUp";
        steps << grab("dialog", "Tf_kai_book");
        steps << "click " + Dialog + "dxButton1"
              << "answer Ya";
        steps << passenger("BUDI SANTOSO", "3201010101900001")
              << passenger("SITI AMINAH", "3201010302980002");
        steps << grab("passengers");
        steps << "click " + Passengers + "btnBooking"
              << "click " + Offer + "btnBooking"
              << "write " + Payment + "display_payment";
        steps << grab("payment");
        return steps;
    }

private slots:
    void searchBookPay()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QStringList steps = toPayment(run);
        steps << "type " + Payment + "txtBayar 400000"
              << "key " + Payment + "txtBayar Enter"
              << "key " + Payment + "txtBayar Enter"
              << "answer OK"
              << "answer OK"
              << "write " + Search + "AdvStringGrid1";
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));

        // The train host: three pages, both bookings, one payment; the insurance host two.
        QList<QJsonObject> pages, first, second, paid, policies;
        for (const QJsonObject &request : run.requests()) {
            const QString mti = request.value("mti").toString();
            const QByteArray code = SimFixture::field(request, 3);
            const int entry = request.value("entry").toInt();
            if (mti == "0601")
                pages.append(request);
            else if (mti == "0200" && code == "380000" && entry == 18)
                first.append(request);
            else if (mti == "0201")
                second.append(request);
            else if (mti == "0200" && code == "180000" && entry == 18)
                paid.append(request);
            else if (mti == "0200" && code == "180000" && entry == 32)
                policies.append(request);
        }
        QCOMPARE(pages.size(), 3);
        QCOMPARE(first.size(), 1);
        QCOMPARE(SimFixture::field(first[0], 18), QByteArray("5511"));
        QCOMPARE(second.size(), 1);
        QCOMPARE(paid.size(), 1);
        QCOMPARE(policies.size(), 2);
        QCOMPARE(SimFixture::field(paid[0], 46), QByteArray("20000"));
        QCOMPARE(SimFixture::field(paid[0], 4), QByteArray("000000327500"));
        QCOMPARE(SimFixture::field(paid[0], 47).size(), 199);
        QVERIFY(SimFixture::field(paid[0], 47).contains("ARGO PARAHYANGAN"));

        // What the payment screen showed: the premiums and the total that went out.
        const QString display = run.texts(Payment + "display_payment").value(0);
        QVERIFY2(display.contains(" ASURANSI      : Rp.        20.000,-"), qPrintable(display));
        QVERIFY2(display.contains(" TOTAL BAYAR   : Rp.       327.500,-"), qPrintable(display));

        // The ticket, then the two policies.
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 3);
        QVERIFY(jobs[0].bytes.contains("KODE BOOKING : KB00000001"));
        QVERIFY(jobs[0].bytes.contains("TERIMA KASIH"));

        // Three rows, then the search back with an empty grid.
        const QStringList grid = run.texts(Search + "AdvStringGrid1");
        QVERIFY2(grid.size() >= 4, qPrintable(grid.join('\n')));
        QVERIFY(grid.at(0).contains("ARGO PARAHYANGAN"));
        QVERIFY(grid.at(1).contains("SERAYU"));
        QVERIFY(grid.at(2).contains("MALABAR"));
        for (const QString &row : grid.mid(3))
            QVERIFY2(!row.contains("ARGO") && !row.contains("MALABAR"), qPrintable(row));
        bool done = false;
        for (const QByteArray &box : run.boxes())
            done = done || box.contains("TRANSAKSI SELESAI");
        QVERIFY2(done, run.boxes().join('\n').constData());
    }

    // The payment gets no answer (the host booked it): the booking is held, its one text shown,
    // no policy bought, and the screen goes back to the search: nothing pays it again.
    void paymentHeld()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change =
                                [](QJsonObject &world) {
                                    world.insert("faults", QJsonArray{QJsonObject{
                                                               {"code", "180000"},
                                                               {"entry", 18},
                                                               {"no_answer", true},
                                                               {"count", 1}}});
                                }}),
                 qPrintable(run.errorString()));
        QStringList steps = toPayment(run);
        steps << "type " + Payment + "txtBayar 400000"
              << "key " + Payment + "txtBayar Enter"
              << "key " + Payment + "txtBayar Enter"
              << "answer OK"
              << "grab F_EMessage " + run.path("held.png")
              << "answer OK"
              << "enabled " + Search + "btncekJadwal";
        QVERIFY2(run.walk(steps), qPrintable(run.errorString()));
        int tickets = 0, policies = 0;
        for (const QJsonObject &request : run.transactions("180000"))
            ++(request.value("entry").toInt() == 32 ? policies : tickets);
        QCOMPARE(tickets, 1);
        QCOMPARE(policies, 0);
        QVERIFY(run.printedJobs().isEmpty());
        const QByteArray held = run.boxes().last();
        QVERIFY2(held.contains("STATUS PEMBAYARAN TIKET BELUM DIKETAHUI") &&
                     held.contains("KODE BOOKING: KB00000001"),
                 held.constData());
    }
};

QTEST_GUILESS_MAIN(TestOldTrainWalk)
#include "tst_oldTrain.moc"
