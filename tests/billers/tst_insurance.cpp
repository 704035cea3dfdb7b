// The insurance screen against loket-sim: the stand-alone travel insurance's purchase with its
// field 48, field 120 and amount, the checks before it (names, dates, separators, a premium of
// 0), a purchase without a word and the hold on another for the same KTP, a refusal,
// an approval judged on field 39 alone, and the bill mode of an empty product list.

#include "billers/u_Asuransi.h"

#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "platform/uProgramClock.h"
#include "transaction/paymentOutcome.h"
#include "vkunit/vkRupiahEdit.h"

#include "cashierFixture.h"
#include "simFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using testsupport::FixedNow;
using testsupport::shownTexts;
using testsupport::type;

namespace
{

const QByteArray Ktp = "3201010101900001";
const QByteArray Mobile = "081234567890";
const QByteArray Name = "BUDI SANTOSO";
const QByteArray Question = "Yakin Akan melakukan pembelian asuransi ?";
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";

// The first point sells at 15.000; a KTP the host refuses.
std::function<void(QJsonObject &)> premium(const QString &value)
{
    return [value](QJsonObject &world) {
        QJsonArray points = world["payment_points"].toArray();
        QJsonObject first = points[0].toObject();
        QJsonObject profile = first["login_profile"].toObject();
        profile["0"] = value;
        first["login_profile"] = profile;
        points[0] = first;
        world["payment_points"] = points;
        world["travel_insurance"] = QJsonObject{
            {"3201010101900009", QJsonObject{{"code", "05"}, {"text", "KTP DITOLAK|HUBUNGI CS"}}}};
    };
}

} // namespace

class TestInsurance : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_Asuransi> form;

    // Restart: the simulator and the client's logs and journals as they are.
    bool start(const QString &value = "15000", bool restart = false)
    {
        const bool started = fx.start({.change = premium(value),
                                       .entry = ServiceEntry::Insurance,
                                       .keepSimulator = restart,
                                       .keepLogs = restart});
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        InsuranceMask = "1";
        // The fixture's login leaves the profile to the test: item 0 as the login reads it.
        InsuranceValue = currencyFromRupiah(value.toLongLong());
        return started;
    }

    bool open()
    {
        form = std::make_unique<Tf_Asuransi>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    void fill(const QByteArray &name, const QByteArray &ktp = Ktp)
    {
        form->txtNama->setText(QString::fromLatin1(name));
        form->txtNoKtp->setText(QString::fromLatin1(ktp));
        form->txtNoHp->setText(QString::fromLatin1(Mobile));
    }

    void buy(const QList<quint8> &answers) { testsupport::pay(form->btnBeli, answers); }

    QList<QJsonObject> purchases(int since) const { return fx.transactions("180000", since); }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init() { QVERIFY(start()); }
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void purchaseGolden();
    void checksBeforeThePurchase_data();
    void checksBeforeThePurchase();
    void coverDayAtMostThirtyDaysAhead();
    void premiumOfZero();
    void purchaseWithoutAWord();
    void refusalKeepsTheEntries();
    void approvalOfAnotherPayment_data();
    void approvalOfAnotherPayment();
    void emptyListIsBillMode();
};

// Premium 15.000 and a 31-character name at the fixed clock: field 48 with the name cut to 30,
// field 120 with it whole, field 4 the premium; the receipt is field 62 alone.
void TestInsurance::purchaseGolden()
{
    QVERIFY(open());
    QVERIFY(form->grpData->isVisible());
    QVERIFY(!form->grpInfo->isVisible());
    QCOMPARE(form->txtTotalBayar->text(), QString("15.000"));
    QCOMPARE(form->dtpAktifAsuransi->date(), QDate(2024, 3, 16));
    QCOMPARE(form->dtpTglLahir->date(), QDate(1999, 3, 15));
    const QByteArray name = "ANDI PRATAMA WIJAYA KUSUMA PUTR"; // 31
    QCOMPARE(name.size(), 31);
    fill(name);
    const int mark = fx.mark();
    buy({MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, Done}));
    const QList<QJsonObject> sent = purchases(mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("entry").toInt(), 32);
    QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 15000);
    QCOMPARE(SimFixture::field(sent[0], 48),
             "9000110" + Ktp.leftJustified(20) + "01" + "15032024102030" + name.left(30) +
                 "000000015000" + QByteArray(12, '0') + QByteArray(32, '0') +
                 QByteArray("STAND ALONE").leftJustified(32) + QByteArray(10, '0'));
    QCOMPARE(SimFixture::field(sent[0], 120),
             name + " # " + Ktp + " # 15031999 # 16032024 # " + Mobile + " # ");
    QCOMPARE(fx.printedJobs().size(), 1);
    QVERIFY(fx.printedJobs()[0].bytes.contains("POLIS"));
    QCOMPARE(fx.management("200", mark).size(), 1);
    QVERIFY(fx.activity().contains("Payment equity " + name + " ktp" + Ktp +
                                   " aktif 16032024 produk 900011 pay:15.000"));
    // Reset for the next customer.
    QVERIFY(form->txtNama->text().isEmpty());
}

void TestInsurance::checksBeforeThePurchase_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("ktp");
    QTest::addColumn<int>("coverDays");  // from today
    QTest::addColumn<QByteArray>("box"); // empty: the purchase goes
    QTest::newRow("no name") << QByteArray() << Ktp << 1
                             << QByteArray("NAMA PELANGGAN TIDAK BOLEH KOSONG.");
    QTest::newRow("no KTP") << Name << QByteArray() << 1
                            << QByteArray("NOMOR KTP TIDAK BOLEH KOSONG");
    QTest::newRow("blanks pass") << QByteArray("  ") << QByteArray(" ") << 1 << QByteArray();
    QTest::newRow("cover today") << Name << Ktp << 0
                                 << QByteArray("MASA AKTIF ASURANSI MINIMAL TANGGAL 16-03-2024");
    QTest::newRow("cover tomorrow") << Name << Ktp << 1 << QByteArray();
    QTest::newRow("cover in 30 days") << Name << Ktp << 30 << QByteArray();
    QTest::newRow("# in the name") << QByteArray("BUDI#SANTOSO") << Ktp << 1
                                   << QByteArray("NAMA tidak boleh mengandung karakter # !");
    QTest::newRow("# in the KTP") << Name << QByteArray("3201#") << 1
                                  << QByteArray("NO KTP tidak boleh mengandung karakter # !");
}

// Each check stops the purchase before anything is sent; an accepted one sends it.
void TestInsurance::checksBeforeThePurchase()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, ktp);
    QFETCH(int, coverDays);
    QFETCH(QByteArray, box);
    QVERIFY(open());
    fill(name, ktp);
    form->dtpAktifAsuransi->setDate(FixedNow.date().addDays(coverDays));
    const int mark = fx.mark();
    if (box.isEmpty()) {
        buy({MessageButton::Ya, MessageButton::OK});
        QCOMPARE(purchases(mark).size(), 1);
        QVERIFY(SimFixture::field(purchases(mark)[0], 120)
                    .contains(" # " +
                              FixedNow.date().addDays(coverDays).toString("ddMMyyyy").toLatin1() +
                              " # "));
        return;
    }
    buy({MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{box});
    QCOMPARE(fx.requests(mark).size(), 0);
    QCOMPARE(form->txtNama->text().toLatin1(), name); // the entries stay for correction
}

void TestInsurance::coverDayAtMostThirtyDaysAhead()
{
    QVERIFY(open());
    form->dtpAktifAsuransi->setDate(FixedNow.date().addDays(45));
    QCOMPARE(form->dtpAktifAsuransi->date(), FixedNow.date().addDays(30));
}

// A premium of 0 sends no purchase of nothing.
void TestInsurance::premiumOfZero()
{
    fx.finish();
    QVERIFY(start("0"));
    QVERIFY(open());
    fill(Name);
    const int mark = fx.mark();
    buy({MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{NoPremiumText});
    QCOMPARE(fx.requests(mark).size(), 0);
}

// No word on the purchase: the unknown text with the name and the time, the entries kept. The
// day's journal holds the next purchase for that KTP, on this screen and after a restart, with
// the held text and OK only; another KTP buys, and a paid purchase holds nothing.
void TestInsurance::purchaseWithoutAWord()
{
    QVERIFY(open());
    fill(Name);
    QVERIFY(fx.sim->addFault({{"code", "180000"},
                              {"customer", QString::fromLatin1(Ktp)},
                              {"no_answer", true},
                              {"count", 1}}));
    const int mark = fx.mark();
    buy({MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, unknownOutcomeText("KTP " + Ktp) +
                                                         "\r\nNAMA: " + Name + ", JAM: 10:20:30"}));
    QCOMPARE(purchases(mark).size(), 1);
    QCOMPARE(form->txtNama->text().toLatin1(), Name);
    QCOMPARE(form->txtNoKtp->text().toLatin1(), Ktp);

    const QByteArray held = "PEMBAYARAN ID PELANGGAN " + Ktp +
                            " HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM DIKETAHUI (Rp. 15.000)."
                            "\r\nPEMBAYARAN TIDAK DIKIRIM: CEK PELUNASAN DAHULU SEBELUM MEMBAYAR "
                            "LAGI !";
    // Held, nothing sent or printed since Since.
    const auto heldAgain = [&](int Since) {
        MessageScript::clear();
        buy({MessageButton::Ya, MessageButton::OK});
        QCOMPARE(shownTexts(), (QByteArrayList{Question, held}));
        QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
        QCOMPARE(purchases(Since).size(), 0);
        QCOMPARE(fx.printedJobs().size(), 0);
    };
    heldAgain(fx.mark());

    // The restart: nothing of this program run is left but the journal.
    form.reset();
    QVERIFY(start("15000", true));
    QVERIFY(open());
    fill(Name);
    const int restart = fx.mark();
    heldAgain(restart);

    const QByteArray other = "3201010101900002";
    for (int round = 1; round <= 2; ++round) {
        MessageScript::clear();
        fill(Name, other);
        buy({MessageButton::Ya, MessageButton::OK});
        QCOMPARE(shownTexts(), (QByteArrayList{Question, Done}));
        QCOMPARE(purchases(restart).size(), round);
    }
}

void TestInsurance::refusalKeepsTheEntries()
{
    QVERIFY(open());
    fill(Name, "3201010101900009");
    const int mark = fx.mark();
    buy({MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, "KTP DITOLAK\r\nHUBUNGI CS"}));
    QCOMPARE(purchases(mark).size(), 1);
    QCOMPARE(form->txtNama->text().toLatin1(), Name);
    QCOMPARE(fx.printedJobs().size(), 0);
}

void TestInsurance::approvalOfAnotherPayment_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::newRow("MTI 0200") << QJsonObject{{"0", "0200"}};
    QTest::newRow("field 3 of an inquiry") << QJsonObject{{"3", "380000"}};
    QTest::newRow("another amount") << QJsonObject{{"4", "000000115000"}};
}

// "00" on an answer that is not this purchase's says nothing of it: unknown, nothing printed.
void TestInsurance::approvalOfAnotherPayment()
{
    QFETCH(QJsonObject, fields);
    QVERIFY(open());
    fill(Name);
    QVERIFY(fx.sim->addFault({{"code", "180000"}, {"set_fields", fields}, {"count", 1}}));
    const int mark = fx.mark();
    buy({MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, unknownOutcomeText("KTP " + Ktp) +
                                                         "\r\nNAMA: " + Name + ", JAM: 10:20:30"}));
    QCOMPARE(purchases(mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    bool logged = false;
    for (const QByteArray &line : fx.activity())
        logged = logged || line.startsWith("[Conn S/W] Answer does not match the request 180000");
    QVERIFY(logged);
}

// No product offered: the bill mode, whose inquiry has no product to ask for.
void TestInsurance::emptyListIsBillMode()
{
    InsuranceMask = "0";
    QVERIFY(open());
    QCOMPARE(form->cbxProduct->count(), 0);
    QVERIFY(!form->standAlone());
    QVERIFY(!form->grpData->isVisible());
    QVERIFY(form->grpInfo->isVisible());
    QCOMPARE(form->lblIdpel->text(), QString("NO KONTRAK "));
    QVERIFY(!form->cbxPremi);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    type(form->txtIdpel, "1234567890");
    QTest::mouseClick(form->btnInqPostpaid, Qt::LeftButton);
    QCOMPARE(shownTexts(), QByteArrayList{NoProductText});
    QCOMPARE(fx.requests(mark).size(), 0);
}

QTEST_MAIN(TestInsurance)
#include "tst_insurance.moc"
