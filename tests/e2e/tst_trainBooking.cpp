// The newer train flow walked through the built program on the demo world, from the search to
// the insurance offer: a round trip from GAMBIR to BANDUNG for 2 adults and 1 infant, the fares,
// the orderer as the first adult, the booking with its order numbers and seats, and the offer
// with one of its two rows unticked. The train host got one fare step and one booking, nothing
// was cancelled or paid, nothing printed.

#include "demoRun.h"

#include "simFixture.h"

#include <QDate>
#include <QFile>
#include <QTest>

namespace
{

const QString Search = QStringLiteral("Tf_kaiBaru/");
const QString Booking = QStringLiteral("Tf_KeretaApi_Booking/");
const QString Offer = QStringLiteral("Tf_asuransiConfirm/");

QByteArray key(const QDate &date, const char *route, const char *train)
{
    return ("KA-" + date.toString("yyyyMMdd").toLatin1() + "-" + route + "-" + train + "-E-A")
        .leftJustified(30);
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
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
        QVERIFY2(run.walk(run.loginSteps() + QStringList{
                     "menu actKAISeat",
                     "choose " + Search + "cbxSTAwal GMR-GAMBIR",
                     "choose " + Search + "cbxSTAkhir BD-BANDUNG",
                     "tick " + Search + "rbPulangPergi",
                     "date " + Search + "dtpPergi " + out.toString(Qt::ISODate),
                     "date " + Search + "dtpPulang " + back.toString(Qt::ISODate),
                     "click " + Search + "UpDown1Up",
                     "click " + Search + "UpDown2Up",
                     "click " + Search + "btncekJadwal",
                     "wait " + Search + "gridPergi ARGO PARAHYANGAN",
                     "click " + Search + "BTN_PRG_000",
                     "wait " + Search + "gridPulang ARGO PARAHYANGAN",
                     "click " + Search + "BTN_PLG_000",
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
                     "wait " + Booking + "wbInfo NO PEMESANAN",
                     "write " + Booking + "wbInfo",
                     "click " + Booking + "btnBayar",
                     "write " + Offer + "lblNama1",
                     "write " + Offer + "lblTujuan1",
                     "write " + Offer + "lblNama2",
                     "write " + Offer + "lblTujuan2",
                     "click " + Offer + "chkYa2",
                     "click " + Offer + "btnBooking"}),
                 qPrintable(run.errorString()));

        QList<QJsonObject> fares, bookings;
        int others = 0;
        for (const QJsonObject &request : run.transactions("380000")) {
            const QByteArray step = SimFixture::field(request, 48).right(2);
            if (step == "01")
                fares.append(request);
            else if (step == "02")
                bookings.append(request);
            else if (step != "00")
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
        QVERIFY(run.transactions("180000").isEmpty());

        const QString result = run.texts(Booking + "wbInfo").value(0);
        QVERIFY2(result.contains("ORD000000000001") && result.contains("ORD000000000002"),
                 qPrintable(result));
        QVERIFY(result.contains("1 A") && result.contains("1 B") && result.contains("5 A"));
        QCOMPARE(run.texts(Offer + "lblNama1"), QStringList{"BUDI SANTOSO "});
        QCOMPARE(run.texts(Offer + "lblNama2"), QStringList{"SITI AMINAH "});
        QCOMPARE(run.texts(Offer + "lblTujuan1"), QStringList{" BD-BANDUNG "});
        QCOMPARE(run.texts(Offer + "lblTujuan2"), QStringList{" BD-BANDUNG "});
        QVERIFY(run.boxes().isEmpty());
        QVERIFY(run.printedJobs().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrainBooking)
#include "tst_trainBooking.moc"
