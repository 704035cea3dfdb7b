// The plane search walked through the built program on the demo world: CGK to DPS one way, the
// second offer booked for one adult with the travel insurance, paid on the payment form (the
// ticket, then the policy printed), then the same search with a return five days on. The plane
// host got one poll per demo offer, the first with the search's payload, each later one with the
// answer before it; the grids showed every offer and, for the round trip, the summary of the
// first pair with the summed price. A second walk books again and leaves the payment form by
// "&BATAL": the booking is cancelled, nothing paid. A third chooses menu items over the payment
// form: its own (the cashier stays), then another (the booking is cancelled, the other screen
// opens); the payment form covers the search form, both as wide as the work area. A fourth pays
// without an answer: the booking is held until the host says it is paid, and then its policy is
// bought.

#include "demoRun.h"
#include "walkSteps.h"

#include "simFixture.h"

#include <QDate>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace
{

const QString Screen = QStringLiteral("Tf_pesawat/");
const QString Order = QStringLiteral("Tf_pesawat_order/");
const QString Payment = QStringLiteral("Tf_pesawat_payment/");

QByteArray day(const QDate &date)
{
    return date.toString("ddMMyyyy").toLatin1();
}

QString iso(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The one-way search CGK to DPS, over.
QStringList oneWaySearch()
{
    return {"choose " + Screen + "cbbAsal Jakarta - Cengkareng - CGK",
            "choose " + Screen + "cbbTujuan Bali,Denpasar - DPS",
            "click " + Screen + "btnCekJadwal",
            "answer OK",
            "wait " + Screen + "btnCekJadwal CEK &JADWAL"};
}

// The second offer booked for one adult, the insurance offer taken, the payment form asked.
QStringList booking()
{
    return {"row " + Screen + "grdData 1",
            "type " + Order + "txtNama SITI AMINAH",
            "type " + Order + "txtAlamat siti@contoh.id",
            "type " + Order + "txtTelepon 0812345678",
            "type " + Order + "dwstxtNama1 BUDI SANTOSO",
            "type " + Order + "dwstxtId1 3201010101900001",
            "type " + Order + "dwstxtTelp1 0811111",
            "click " + Order + "btnBooking",
            "answer Ya",
            "answer OK",
            "click Tf_asuransiConfirm/btnBooking",
            "wait " + Payment + "wbInfo DAFTAR PENUMPANG"};
}

QList<QJsonObject> cancellations(const testsupport::DemoRun &Run)
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : Run.transactions("370000")) {
        if (SimFixture::field(r, 120) == "000999999")
            found.append(r);
    }
    return found;
}

} // namespace

class TestWalkPlane : public QObject
{
    Q_OBJECT

private slots:
    void search()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QDate out = QDate::currentDate().addDays(3);
        const QDate back = QDate::currentDate().addDays(5);
        const QStringList oneWay = oneWaySearch() + QStringList{"write " + Screen + "grdData"};
        // The ticket paid with cash above the total; the policy follows it.
        const QStringList payment{"write " + Payment + "wbInfo",
                                  "type " + Payment + "txtBayar 1000000",
                                  "key " + Payment + "txtBayar Enter",
                                  "key " + Payment + "txtBayar Enter",
                                  "answer OK",  // "Cetak Rekening ?"
                                  "answer OK"}; // "TRANSAKSI SELESAI"
        const QStringList roundTrip{"tick " + Screen + "chkPulang",
                                    "date " + Screen + "dtpTglPulang " + iso(back),
                                    "click " + Screen + "btnCekJadwal",
                                    "answer OK",
                                    "wait " + Screen + "btnCekJadwal CEK &JADWAL",
                                    "write " + Screen + "grdPergi",
                                    "write " + Screen + "grdPulang",
                                    "write " + Screen + "grdData"};
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu actTiketPesawat"} + oneWay +
                          booking() + payment + roundTrip),
                 qPrintable(run.errorString()));

        // Four offers one way, four out and three back: one poll each, on the plane host; between
        // the two searches one booking of the second offer.
        QList<QJsonObject> polls;
        QList<QJsonObject> bookings;
        for (const QJsonObject &request : run.transactions("370000"))
            (SimFixture::field(request, 62).contains('#') ? bookings : polls).append(request);
        QCOMPARE(bookings.size(), 1);
        const QByteArray booked = SimFixture::field(bookings[0], 62);
        QVERIFY2(booked.startsWith("CGK|DPS|1|2|JT1|0|0|JT-34|JT|Lion Air|"), booked.constData());
        QVERIFY2(booked.endsWith("#MR|SITI AMINAH|siti@contoh.id|0812345678|" +
                                 day(QDate::currentDate().addYears(-30)) +
                                 "|1#D|MR|BUDI SANTOSO|3201010101900001|" +
                                 day(out.addMonths(-660)) + "|0811111"),
                 booked.constData());
        QCOMPARE(SimFixture::field(bookings[0], 120), QByteArray("000002002"));

        // The payment: the inquiry on the booking's code, the ticket with the premium of the one
        // insured passenger, then the policy; nothing cancelled.
        const QByteArray code = "PNR000000000001";
        const QList<QJsonObject> asked = run.transactions("380000");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(SimFixture::field(asked[0], 48), "3073210" + code + "     00");
        const QList<QJsonObject> paid = run.transactions("180000");
        const QList<QJsonObject> tickets = walks::onEntry(paid, 26);
        QCOMPARE(tickets.size(), 1);
        QCOMPARE(SimFixture::field(tickets[0], 4).toLongLong(), 900000 + 10000);
        QCOMPARE(SimFixture::field(tickets[0], 46), QByteArray("10000"));
        QCOMPARE(walks::onEntry(paid, 32).size(), 1);
        QVERIFY(cancellations(run).isEmpty());
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 2);
        QVERIFY(jobs[0].bytes.contains("TIKET PESAWAT") && jobs[0].bytes.contains("PENUMPANG 1"));
        QVERIFY(jobs[1].bytes.contains("POLIS ASURANSI PERJALANAN"));
        const QString page = run.texts(Payment + "wbInfo").value(0);
        QVERIFY2(page.contains(".: DAFTAR PENUMPANG :.") && page.contains("MR BUDI SANTOSO") &&
                     page.contains("3201010101900001") && page.contains("NO. PEMBAYARAN: " + code),
                 qPrintable(page));
        QCOMPARE(polls.size(), 4 + 7);
        for (const QJsonObject &poll : polls)
            QCOMPARE(poll.value("entry").toInt(), 26);
        QCOMPARE(SimFixture::field(polls[0], 48),
                 "3073210CGKDPS100" + day(out) + "00000000");
        QCOMPARE(SimFixture::field(polls[0], 120), QByteArray("000000000"));
        QCOMPARE(SimFixture::field(polls[4], 48), "3073210CGKDPS100" + day(out) + day(back));
        QCOMPARE(SimFixture::field(polls[4], 120), QByteArray("000000000"));
        for (int i : {1, 2, 3, 5, 6, 7, 8, 9, 10}) {
            const int first = i < 4 ? 0 : 4;
            QCOMPARE(SimFixture::field(polls[i], 120),
                     QByteArray::number(i - first).rightJustified(6, '0') + "000");
        }

        const QString o = iso(out);
        const QString b = iso(back);
        const QString next = iso(out.addDays(1));
        const QStringList texts = run.texts(Screen + "grdData");
        QCOMPARE(texts.size(), 4 + 2);
        QCOMPARE(texts[0], "1\tGaruda\tGA-402\t" + o + " 06:00\t" + o +
                               " 08:55\t  0 hari, 2 jam, 55 mnt\tY\tLANGSUNG\t1.260.000");
        QCOMPARE(texts[1], "2\tLion Air\tJT-34\t" + o + " 07:30\t" + o +
                               " 10:20\t  0 hari, 2 jam, 50 mnt\tY\tLANGSUNG\t900.000");
        QCOMPARE(texts[2], "3\tCitilink\tQG-680\t" + o + " 09:15\t" + o +
                               " 12:05\t  0 hari, 2 jam, 50 mnt\tY\tLANGSUNG\t770.000");
        QCOMPARE(texts[3], "4\tSriwijaya Air\tSJ-272\t" + o + " 21:40\t" + next +
                               " 02:30\t  0 hari, 4 jam, 50 mnt\tY\t1 TRANSIT\t830.000");
        // The summary: the first outbound offer and its pair, the prices summed.
        QCOMPARE(texts[4], "PERGI\tGaruda \tGA-402\t" + o + " 06:00\t" + o +
                               " 08:55\t  0 hari, 2 jam, 55 mnt\tY\tLANGSUNG\t2.420.000");
        QCOMPARE(texts[5], "PULANG\tGaruda \tGA-403\t" + b + " 10:00\t" + b +
                               " 10:50\t  0 hari, 0 jam, 50 mnt\tY\tLANGSUNG\t");
        const QStringList outbound = run.texts(Screen + "grdPergi");
        QCOMPARE(outbound.size(), 4);
        QCOMPARE(outbound[1], "2\tLion Air [JT-34]\t" + o + " 07:30\t" + o +
                                  " 10:20\tY\tLANGSUNG\t900.000");
        // The return grid shows the pair of the first outbound offer.
        const QStringList returns = run.texts(Screen + "grdPulang");
        QCOMPARE(returns.size(), 1);
        QCOMPARE(returns[0], "1\tGaruda [GA-403]\t" + b + " 10:00\t" + b +
                                 " 10:50\tY\tLANGSUNG\t1.160.000");
        const QByteArrayList boxes = run.boxes();
        QCOMPARE(boxes.size(), 6);
        for (int i : {0, 5})
            QVERIFY2(boxes[i].endsWith("PENCARIAN SELESAI!"), boxes[i].constData());
        QVERIFY2(boxes[2].endsWith("PROSES BOOKING BERHASIL"), boxes[2].constData());
        QCOMPARE(boxes[3], QByteArray("Cetak Rekening ?"));
        QVERIFY2(boxes[4].contains("TRANSAKSI SELESAI"), boxes[4].constData());
    }

    // The ticket's payment gets no answer (the host booked it): the booking is held; Enter asks
    // the host again, which says it is paid: the policy the customer paid for is bought, nothing
    // paid twice or cancelled.
    void heldThenPaid()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change =
                                [](QJsonObject &world) {
                                    world.insert("faults", QJsonArray{QJsonObject{
                                                               {"code", "180000"},
                                                               {"entry", 26},
                                                               {"no_answer", true},
                                                               {"count", 1}}});
                                }}),
                 qPrintable(run.errorString()));
        const QStringList held{"type " + Payment + "txtBayar 1000000",
                               "key " + Payment + "txtBayar Enter",
                               "key " + Payment + "txtBayar Enter",
                               "answer OK", // "Cetak Rekening ?"
                               "grab F_EMessage " + run.path("held.png"),
                               "answer OK", // the held booking's text
                               "key " + Payment + "txtBayar Enter",
                               "answer OK", // "TIKET SUDAH DIBAYAR"
                               "answer OK", // "TRANSAKSI SELESAI"
                               "hidden " + Screen + "btnBayar"};
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu actTiketPesawat"} + oneWaySearch() +
                          booking() + held),
                 qPrintable(run.errorString()));
        const QList<QJsonObject> paid = run.transactions("180000");
        QCOMPARE(walks::onEntry(paid, 26).size(), 1);
        QCOMPARE(walks::onEntry(paid, 32).size(), 1);
        QCOMPARE(run.transactions("380000").size(), 2);
        QVERIFY(cancellations(run).isEmpty());
        const QByteArrayList boxes = run.boxes();
        QVERIFY2(boxes.size() >= 3, boxes.join('\n').constData());
        QVERIFY2(boxes[boxes.size() - 3].contains("STATUS PEMBAYARAN TIKET BELUM DIKETAHUI"),
                 boxes.join('\n').constData());
        QVERIFY2(boxes[boxes.size() - 2].contains("TIKET SUDAH DIBAYAR"), boxes.join('\n').constData());
        QVERIFY2(boxes.last().contains("TRANSAKSI SELESAI"), boxes.last().constData());
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 1);
        QVERIFY(jobs[0].bytes.contains("POLIS ASURANSI PERJALANAN"));
    }

    void leftUnpaid()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu actTiketPesawat"} + oneWaySearch() +
                          booking() +
                          QStringList{"click " + Payment + "buClear",
                                      "answer Ya",  // "Yakin membatalkan proses pelunasan?"
                                      "answer OK",  // the cancellation's text
                                      "hidden " + Screen + "btnBayar"}),
                 qPrintable(run.errorString()));
        const QList<QJsonObject> cancelled = cancellations(run);
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(SimFixture::field(cancelled[0], 48), QByteArray("3073210PNR000000000001     00"));
        QVERIFY(run.transactions("180000").isEmpty());
        QVERIFY(run.printedJobs().isEmpty());
        QVERIFY2(run.boxes().last().contains("PEMBATALAN BOOKING PNR000000000001 BERHASIL"),
                 run.boxes().last().constData());
    }

    void otherMenuOverPayment()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        const QString searchShot = run.path("search.png");
        const QString paymentShot = run.path("payment.png");
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu actTiketPesawat"} + oneWaySearch() +
                          QStringList{"grab Tf_pesawat " + searchShot} + booking() +
                          QStringList{"grab Tf_pesawat_payment " + paymentShot,
                                      "menu actTiketPesawat",
                                      "answer Tidak", // stay
                                      "write " + Payment + "wbInfo",
                                      "menu actPDAM",
                                      "answer Ya", // leave and cancel the booking
                                      "answer OK", // the cancellation's text
                                      "enabled Tf_pdam/txtIdpel",
                                      "menu actTiketPesawat",
                                      "write " + Screen + "grdData"}),
                 qPrintable(run.errorString()));
        const QList<QJsonObject> cancelled = cancellations(run);
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(SimFixture::field(cancelled[0], 48), QByteArray("3073210PNR000000000001     00"));
        QVERIFY(run.transactions("180000").isEmpty());
        QVERIFY(run.printedJobs().isEmpty());
        // Still on the payment form after "stay": its page as it was.
        QVERIFY(run.texts(Payment + "wbInfo").value(0).contains("NO. PEMBAYARAN: PNR000000000001"));
        const QByteArrayList boxes = run.boxes();
        QVERIFY2(boxes.last().contains("PEMBATALAN BOOKING PNR000000000001 BERHASIL"),
                 boxes.last().constData());
        int asked = 0;
        for (const QByteArray &box : boxes)
            asked += box.contains("BOOKING AKAN DIBATALKAN") ? 1 : 0;
        QCOMPARE(asked, 2);
        // The search opened anew is empty.
        const QStringList grid = run.texts(Screen + "grdData");
        QVERIFY2(grid.join(QString()).trimmed().isEmpty(), qPrintable(grid.join(u'\n')));
        const QImage search(searchShot);
        const QImage payment(paymentShot);
        QVERIFY(!search.isNull() && !payment.isNull());
        QCOMPARE(payment.size(), search.size());
    }
};

QTEST_GUILESS_MAIN(TestWalkPlane)
#include "tst_planeSearch.moc"
