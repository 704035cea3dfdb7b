// The newer train flow walked through the built program on the demo world, from the search to
// the printed ticket: a round trip from GAMBIR to BANDUNG for 2 adults and 1 infant, the fares,
// the orderer as the first adult, the booking with its order numbers and seats, the seat map of
// both legs (the first adult moved on the outbound one), the offer with one of its two rows
// unticked, and the payment form: the ticket paid on two sheets, then the one policy. A second
// walk leaves the payment form by "&TUTUP": the booking is cancelled, nothing paid. A third
// chooses menu items over the payment form: its own (the cashier stays), then another (the
// booking is cancelled, the other screen opens); the payment form is as wide as the search. A
// fourth pays without an answer: the booking is held until the host says it is paid, and then
// its policies are bought.

#include "demoRun.h"
#include "walkSteps.h"

#include "simFixture.h"

#include <QDate>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QTest>

namespace
{

const QString Search = QStringLiteral("Tf_kaiBaru/");
const QString Booking = QStringLiteral("Tf_KeretaApi_Booking/");
const QString Offer = QStringLiteral("Tf_asuransiConfirm/");
const QString Map = QStringLiteral("Tf_KeretaApiSeatMap/");
const QString Payment = QStringLiteral("Tf_KeretaAPI_inquiry/");

QByteArray key(const QDate &date, const char *route, const char *train)
{
    return ("KA-" + date.toString("yyyyMMdd").toLatin1() + "-" + route + "-" + train + "-E-A")
        .leftJustified(30);
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// The search, the booking form filled and booked, for the round trip of 2 adults and 1 infant.
QStringList toBooking(const QDate &out, const QDate &back)
{
    return {"menu actKAISeat",
            "choose " + Search + "cbxSTAwal GMR-GAMBIR",
            "choose " + Search + "cbxSTAkhir BD-BANDUNG",
            "tick " + Search + "rbPulangPergi",
            "date " + Search + "dtpPergi " + out.toString(Qt::ISODate),
            "date " + Search + "dtpPulang " + back.toString(Qt::ISODate),
            "click " + Search + "UpDown1Up",
            "click " + Search + "UpDown2Up",
            "click " + Search + "btncekJadwal",
            "wait " + Search + "gridPergi ARGO PARAHYANGAN",
            "cell " + Search + "gridPergi 0 7",
            "wait " + Search + "gridPulang ARGO PARAHYANGAN",
            "cell " + Search + "gridPulang 0 7",
            "type " + Booking + "txtNamaP BUDI SANTOSO",
            "type " + Booking + "txtAlamat budi@contoh.id",
            "type " + Booking + "txtTelepon 0812345678",
            "date " + Booking + "dtpTanggalLahir 1990-05-01",
            "tick " + Booking + "lbl_cbx1",
            "type " + Booking + "txt_kd_000 3201010101900001",
            "type " + Booking + "txt_nd_001 SITI AMINAH",
            "type " + Booking + "txt_kd_001 3201010302980002",
            "type " + Booking + "txt_nb_000 ANDI",
            "click " + Booking + "btnBooking",
            "wait " + Booking + "wbInfo NO PEMESANAN"};
}

QList<QJsonObject> steps(testsupport::DemoRun &run, const char *step)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : run.transactions("380000")) {
        if (SimFixture::field(request, 48).right(2) == step)
            found.append(request);
    }
    return found;
}

} // namespace

class TestTrainBooking : public QObject
{
    Q_OBJECT

private slots:
    void fareBookingAndOffer()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QDate today = QDate::currentDate();
        const QDate out = today.addDays(2);
        const QDate back = today.addDays(3);
        const qint64 balanceBefore = 2500000; // the demo point's
        QVERIFY2(run.walk(run.loginSteps() + toBooking(out, back) + QStringList{
                     "write " + Booking + "wbInfo",
                     "click " + Booking + "btnPilihKursi",
                     "wait " + Map + "lblPerjalanan PERGI",
                     "click " + Map + "K001",  // the first adult's "1 A" freed
                     "click " + Map + "K008",  // "2 C" in the same wagon
                     "click " + Map + "btnSimpan",
                     "answer OK",
                     "wait " + Map + "lblPerjalanan PULANG",
                     "click " + Map + "btnSimpan",
                     "answer OK",
                     "write " + Offer + "lblNama1",
                     "write " + Offer + "lblTujuan1",
                     "write " + Offer + "lblNama2",
                     "write " + Offer + "lblTujuan2",
                     "click " + Offer + "chkYa2",
                     "click " + Offer + "btnBooking",
                     "wait " + Payment + "txtInfoDetail BUDI SANTOSO",
                     "write " + Payment + "txtInfoDetail",
                     "type " + Payment + "txtBayar 1000000",
                     "click " + Payment + "buBayarSmart",
                     "answer Ya",
                     "answer OK",
                     "wait " + Search + "btncekJadwal CEK"}),
                 qPrintable(run.errorString()));

        QList<QJsonObject> fares, bookings;
        int others = 0;
        for (const QJsonObject &request : run.transactions("380000")) {
            const QByteArray step = SimFixture::field(request, 48).right(2);
            if (step == "01")
                fares.append(request);
            else if (step == "02")
                bookings.append(request);
            else if (step == "05")
                ++others;
        }
        QCOMPARE(fares.size(), 1);
        QCOMPARE(fares[0].value("entry").toInt(), 13);
        QCOMPARE(SimFixture::field(fares[0], 120),
                 key(out, "GMRBD", "021") + key(back, "BDGMR", "022") + "221");
        QCOMPARE(bookings.size(), 1);
        QCOMPARE(bookings[0].value("entry").toInt(), 13);
        const QByteArray secondBirth =
            today.addYears(-26).toString("yyyyMMdd").toLatin1();
        QCOMPARE(SimFixture::field(bookings[0], 120),
                 "221" + key(out, "GMRBD", "021") + key(back, "BDGMR", "022") + "#" +
                     "MR  BUDI SANTOSO" + blanks(38) + "budi@contoh.id" + blanks(16) +
                     "0812345678" + blanks(5) + "19900501#" + "MR  BUDI SANTOSO" + blanks(38) +
                     "19900501" + "3201010101900001" + blanks(4) + "0812345678" + blanks(5) +
                     "|" + "MR  SITI AMINAH" + blanks(39) + secondBirth + "3201010302980002" +
                     blanks(4) + blanks(15) + "|#" + "MR  ANDI" + blanks(46) +
                     today.toString("yyyyMMdd").toLatin1() + "|");
        QCOMPARE(others, 0); // no "05"

        // The seat files and the seats of both legs.
        const QList<QJsonObject> files = steps(run, "03");
        QCOMPARE(files.size(), 2);
        QCOMPARE(SimFixture::field(files[0], 120),
                 out.toString("yyyyMMdd").toLatin1() + "GMR BD  021 A");
        QCOMPARE(SimFixture::field(files[1], 120),
                 back.toString("yyyyMMdd").toLatin1() + "BD  GMR 022 A");
        const QList<QJsonObject> seats = steps(run, "04");
        QCOMPARE(seats.size(), 2);
        QCOMPARE(SimFixture::field(seats[0], 120),
                 "2KB0001ORD000000000001EKS1 2C 1B       " + QByteArray("EKS-1").leftJustified(30) +
                     QByteArray("EKS-1").leftJustified(30) + blanks(60));
        QCOMPARE(SimFixture::field(seats[1], 120),
                 "1KB0002ORD000000000002EKS3 5A 5B       " + QByteArray("EKS-3").leftJustified(30) +
                     QByteArray("EKS-3").leftJustified(30) + blanks(60));

        // The bill with one policy's premium, the ticket on two sheets, then the policy.
        const QList<QJsonObject> bills = steps(run, "06");
        QCOMPARE(bills.size(), 1);
        QCOMPARE(SimFixture::field(bills[0], 120),
                 "BUDI SANTOSO" + blanks(18) + QByteArray("000000010000"));
        const QList<QJsonObject> paid = run.transactions("180000");
        const QList<QJsonObject> tickets = walks::onEntry(paid, 13);
        const QList<QJsonObject> policies = walks::onEntry(paid, 32);
        QCOMPARE(tickets.size(), 1);
        QCOMPARE(policies.size(), 1);
        const qint64 total = 750000 + 7500 + 10000;
        QCOMPARE(SimFixture::field(tickets[0], 4).toLongLong(), total);
        const QList<QJsonObject> sheets = run.transactions("170000");
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(SimFixture::field(sheets[0], 120), QByteArray("0"));
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 3);
        QVERIFY(jobs[0].bytes.contains("TIKET KERETA API LEMBAR 1/2"));
        QVERIFY(jobs[1].bytes.contains("TIKET KERETA API LEMBAR 2/2"));
        QVERIFY(jobs[2].bytes.contains("POLIS ASURANSI PERJALANAN"));
        const QJsonArray ledger = run.ledger();
        QCOMPARE(ledger.size(), 2);
        QCOMPARE(ledger[0].toObject().value("product").toString(), QString("307331"));
        // The ticket is booked less the premium its policy books: the deposit falls by what
        // the customer paid.
        QCOMPARE(qint64(ledger[0].toObject().value("amount").toDouble()), total - 10000);
        QCOMPARE(ledger[1].toObject().value("product").toString(), QString("900011"));
        QCOMPARE(qint64(ledger[1].toObject().value("balance").toDouble()), balanceBefore - total);
        QVERIFY(run.texts(Payment + "txtInfoDetail").value(0).contains("BUDI SANTOSO"));

        const QString result = run.texts(Booking + "wbInfo").value(0);
        QVERIFY2(result.contains("ORD000000000001") && result.contains("ORD000000000002"),
                 qPrintable(result));
        QVERIFY(result.contains("1 A") && result.contains("1 B") && result.contains("5 A"));
        QCOMPARE(run.texts(Offer + "lblNama1"), QStringList{"BUDI SANTOSO "});
        QCOMPARE(run.texts(Offer + "lblNama2"), QStringList{"SITI AMINAH "});
        QCOMPARE(run.texts(Offer + "lblTujuan1"), QStringList{" BD-BANDUNG "});
        QCOMPARE(run.texts(Offer + "lblTujuan2"), QStringList{" BD-BANDUNG "});
    }

    // The ticket's payment gets no answer (the host booked it): the booking is held, and
    // "&BAYAR" asks the host again, which says it is paid: the policies the customer paid for
    // are bought, the deposit falls by what the customer paid, nothing is paid twice or
    // cancelled.
    void heldThenPaid()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change =
                                [](QJsonObject &world) {
                                    world.insert("faults", QJsonArray{QJsonObject{
                                                               {"code", "180000"},
                                                               {"entry", 13},
                                                               {"no_answer", true},
                                                               {"count", 1}}});
                                }}),
                 qPrintable(run.errorString()));
        const QDate out = QDate::currentDate().addDays(2);
        QVERIFY2(run.walk(run.loginSteps() + toBooking(out, out.addDays(1)) + QStringList{
                     "click " + Booking + "btnBayar",
                     "click " + Offer + "btnBooking",
                     "wait " + Payment + "txtInfoDetail BUDI SANTOSO",
                     "type " + Payment + "txtBayar 1000000",
                     "click " + Payment + "buBayarSmart",
                     "answer Ya",
                     "grab F_EMessage " + run.path("held.png"),
                     "answer OK", // the held booking's text
                     "click " + Payment + "buBayarSmart",
                     "answer OK", // "TIKET SUDAH DIBAYAR ..."
                     "answer OK", // "TRANSAKSI SELESAI"
                     "wait " + Search + "btncekJadwal CEK"}),
                 qPrintable(run.errorString()));
        const QList<QJsonObject> paid = run.transactions("180000");
        QCOMPARE(walks::onEntry(paid, 13).size(), 1);
        QCOMPARE(walks::onEntry(paid, 32).size(), 2);
        QCOMPARE(steps(run, "06").size(), 2);
        QVERIFY(steps(run, "05").isEmpty());
        const QByteArrayList boxes = run.boxes();
        QVERIFY2(boxes.size() >= 3, boxes.join('\n').constData());
        QVERIFY2(boxes[boxes.size() - 3].contains("STATUS PEMBAYARAN TIKET BELUM DIKETAHUI"),
                 boxes.join('\n').constData());
        QVERIFY2(boxes[boxes.size() - 2].contains("TIKET SUDAH DIBAYAR"), boxes.join('\n').constData());
        QVERIFY2(boxes.last().contains("TRANSAKSI SELESAI"), boxes.last().constData());
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 2);
        for (const testsupport::PrintedJob &job : jobs)
            QVERIFY(job.bytes.contains("POLIS ASURANSI PERJALANAN"));
        const qint64 total = SimFixture::field(walks::onEntry(paid, 13)[0], 4).toLongLong();
        const QJsonArray ledger = run.ledger();
        QCOMPARE(qint64(ledger.last().toObject().value("balance").toDouble()), 2500000 - total);
    }

    void leftUnpaid()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QDate out = QDate::currentDate().addDays(2);
        QVERIFY2(run.walk(run.loginSteps() + toBooking(out, out.addDays(1)) + QStringList{
                     "click " + Booking + "btnBayar",
                     "click " + Offer + "btnBooking",
                     "wait " + Payment + "txtInfoDetail BUDI SANTOSO",
                     "click " + Payment + "BitBtn2",
                     "wait " + Search + "btncekJadwal CEK"}),
                 qPrintable(run.errorString()));
        const QList<QJsonObject> cancelled = steps(run, "05");
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(SimFixture::field(cancelled[0], 120),
                 QByteArray("2ORD000000000001ORD000000000002"));
        QVERIFY(run.transactions("180000").isEmpty());
        QVERIFY(run.printedJobs().isEmpty());
    }

    void otherMenuOverPayment()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QDate out = QDate::currentDate().addDays(2);
        const QString searchShot = run.path("search.png");
        const QString paymentShot = run.path("payment.png");
        QVERIFY2(run.walk(run.loginSteps() + toBooking(out, out.addDays(1)) + QStringList{
                     "grab Tf_kaiBaru " + searchShot,
                     "click " + Booking + "btnBayar",
                     "click " + Offer + "btnBooking",
                     "wait " + Payment + "txtInfoDetail BUDI SANTOSO",
                     "grab Tf_KeretaAPI_inquiry " + paymentShot,
                     "menu actKAISeat",
                     "answer Tidak", // stay
                     "write " + Payment + "txtInfoDetail",
                     "menu actPDAM",
                     "answer Ya", // leave and cancel the booking
                     "enabled Tf_pdam/txtIdpel"}),
                 qPrintable(run.errorString()));
        const QList<QJsonObject> cancelled = steps(run, "05");
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(SimFixture::field(cancelled[0], 120),
                 QByteArray("2ORD000000000001ORD000000000002"));
        QVERIFY(run.transactions("180000").isEmpty());
        QVERIFY(run.printedJobs().isEmpty());
        QVERIFY(run.texts(Payment + "txtInfoDetail").value(0).contains("BUDI SANTOSO"));
        int asked = 0;
        for (const QByteArray &box : run.boxes())
            asked += box.contains("BOOKING AKAN DIBATALKAN") ? 1 : 0;
        QCOMPARE(asked, 2);
        const QImage search(searchShot);
        const QImage payment(paymentShot);
        QVERIFY(!search.isNull() && !payment.isNull());
        QCOMPARE(payment.size(), search.size());
    }
};

QTEST_GUILESS_MAIN(TestTrainBooking)
#include "tst_trainBooking.moc"
