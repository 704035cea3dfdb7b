// LAKU PANDAI walked through the built program on the demo world: KASIR01 opens a savings
// account with the customer's data, the four region lists, a PNG ID photo and a 1700 x 1700 face
// photo; deposits into and withdraws from the new account, the cash to hand out named; sends a
// transfer to the demo account at another bank; and logs out. Then a deposit without an answer,
// and a withdrawal approved for another amount: each of unknown outcome, not sent again on a
// fresh check.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Walks the savings and transfer screens with text steps and then checks both sides of each
// payment: the requests the simulator got and the boxes, receipts, stored photos and activity
// lines that came of them. A payment here is a pair, a check with code 380000 and then the payment
// with 180000, and the first six characters of field 48 name the product. The first test runs four
// products in a row, where the later steps need the account opened by the earlier ones. The
// second, run once for each data row, spoils one payment and proves by the list of codes that it
// is not sent twice.
const QString S = QStringLiteral("Tf_SavingAccount/");
const QString T = QStringLiteral("Tf_TransferUang/");
// The values below are both typed in the steps and looked for in the requests, so each is kept in
// one place.
const QByteArray Ktp = "3273011503900001";
const QByteArray NewAccount = "9000000001"; // next_account of the demo world
// The PINs and the one-time code are also searched for in the activity lines at the end of the
// first test, where none of them may appear.
const QByteArray Pin = "135790";
const QByteArray Otp = "765432"; // new_account_otp
const QByteArray OtherBank = "0081234567";
const QByteArray OtherPin = "818181";

// Writes a one-colour picture and gives its path. The height is three quarters of the side, with a
// quarter added above 1600: 1700 gives 1275 + 425 = 1700, a square, and 800 gives 800 x 600.
QString picture(const QTemporaryDir &Dir, const QString &Name, int Side, const char *Format)
{
    QImage image(Side, Side * 3 / 4 + (Side > 1600 ? Side / 4 : 0), QImage::Format_RGB32);
    image.fill(QColor(90, 160, 60));
    const QString path = Dir.filePath(Name);
    image.save(path, Format);
    return path;
}

const QByteArray Demo = "1234567890"; // SITI AMINAH at the partner bank

// A check of the demo account on a page ("Setor", "Tarik"), then its pay button.
QStringList checkAndPay(const QString &Page, const QString &Amount, bool Otp)
{
    // The check button of the withdrawal page is spelt with a small t, so its name cannot be built
    // from the page's name as the deposit's can (btnCekRekSetor).
    const QString check = Page == QLatin1String("Tarik") ? QStringLiteral("btnCekRektarik")
                                                         : "btnCekRek" + Page;
    // The wait for the holder's name lets the check's answer arrive before the PIN is typed and
    // the pay button clicked. The steps end at that click; the caller adds the answers to the
    // boxes.
    QStringList steps{"type " + S + "txtNorek" + Page + " " + QString::fromLatin1(Demo),
                      "type " + S + "txtNominal" + Page + " " + Amount, "click " + S + check,
                      "wait " + S + "txtInfo" + Page + " SITI AMINAH",
                      "type " + S + "txtPin" + Page + " 975310"};
    // The one-time code's box belongs to the withdrawal, so the caller asks for it on "Tarik"
    // alone.
    if (Otp)
        steps << "type " + S + "txtPinOTP 654321";
    return steps << "click " + S + "btnBayar" + Page;
}

// Counts the boxes that hold the text, not how often it occurs: a box with the text twice counts
// once.
int boxesHolding(const QByteArrayList &Boxes, const QByteArray &Text)
{
    int n = 0;
    for (const QByteArray &box : Boxes)
        n += box.contains(Text) ? 1 : 0;
    return n;
}

} // namespace

// Qt Test calls the slots one by one; the slot ending in _data supplies the rows for the one of
// the same name.
class TestWalkBranchless : public QObject
{
    Q_OBJECT

private slots:
    // Opens the account, uses it for a deposit and a withdrawal, and sends a transfer, all in one
    // login, then checks the requests by product.
    void openDepositWithdrawTransfer()
    {
        QElapsedTimer clock;
        clock.start();
        // Holds the two pictures until the client has read them. It is declared before the run and
        // so destroyed after it, even when a check returns early.
        QTemporaryDir photos;
        QVERIFY(photos.isValid());
        const QString face = picture(photos, "wajah.jpg", 1700, "JPG");
        const QString id = picture(photos, "ktp.png", 800, "PNG");
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QStringList steps = run.loginSteps();
        // The region lists are chosen from the province down to the village. Each "file" step
        // gives the path for the button clicked just before it, first the ID photo and then the
        // face photo, so these pairs must stay together.
        steps << "menu actLPSavingAccount"
              << "type " + S + "txtNama SITI NUR AMINAH"
              << "type " + S + "txtTmpLahir BANDUNG"
              << "date " + S + "dtpLahir 1990-03-15"
              << "tick " + S + "rbWanita"
              << "type " + S + "txtNoKTP " + QString::fromLatin1(Ktp)
              << "tick " + S + "rbSudahMenikah"
              << "type " + S + "txtNoHP 081234567890"
              << "choose " + S + "cbxProvinsi JAWA BARAT"
              << "choose " + S + "cbxKabupaten KOTA BANDUNG"
              << "choose " + S + "cbxKecamatan SUKAJADI"
              << "choose " + S + "cbxDesa SUKAWARNA"
              << "type " + S + "txtAlamat JL. MAWAR NO. 1"
              << "type " + S + "txtZipCode 40161"
              << "click " + S + "btnNext"
              << "choose " + S + "cbxPekerjaan Wiraswasta"
              << "type " + S + "txtSetoranAwal 250000"
              << "type " + S + "txtGaji 3500000"
              << "click " + S + "dxButton3"
              << "file " + id << "click " + S + "dxButton1"
              << "file " + face << "type " + S + "txtPinTransaksi " + QString::fromLatin1(Pin)
              << "grab Tf_SavingAccount " + run.folder() + "/opening.png"
              << "click " + S + "btnBukaRek"
              << "answer Ya"
              << "answer OK";
        // The deposit goes to the account number the opening is expected to have given, so it also
        // proves that the new account can be found.
        steps << "tab " + S + "PageControl1 SETOR TUNAI"
              << "type " + S + "txtNorekSetor " + QString::fromLatin1(NewAccount)
              << "type " + S + "txtNominalSetor 100000"
              << "click " + S + "btnCekRekSetor"
              << "wait " + S + "txtInfoSetor " + QString::fromLatin1(NewAccount)
              << "type " + S + "txtPinSetor " + QString::fromLatin1(Pin)
              << "click " + S + "btnBayarSetor"
              << "answer Ya"
              << "answer OK";
        // The one-time code is typed besides the PIN. The message box is grabbed before each
        // answer, because the answer closes it: first the question, then the result.
        steps << "tab " + S + "PageControl1 TARIK TUNAI"
              << "type " + S + "txtNorekTarik " + QString::fromLatin1(NewAccount)
              << "type " + S + "txtNominalTarik 50000"
              << "click " + S + "btnCekRektarik"
              << "wait " + S + "txtInfoTarik " + QString::fromLatin1(NewAccount)
              << "type " + S + "txtPinTarik " + QString::fromLatin1(Pin)
              << "type " + S + "txtPinOTP " + QString::fromLatin1(Otp)
              << "grab Tf_SavingAccount " + run.folder() + "/withdrawalPage.png"
              << "click " + S + "btnBayarTarik"
              << "grab F_EMessage " + run.folder() + "/withdrawal.png"
              << "answer Ya"
              << "grab F_EMessage " + run.folder() + "/withdrawn.png"
              << "answer OK";
        // The holder's name must show before the PIN is typed, as this account is at the other
        // bank. The two clicks at the end log the cashier out.
        steps << "menu actLPTransfer"
              << "choose " + T + "cbxbankTransfer BANK MANDIRI"
              << "type " + T + "txtNorekTransfer " + QString::fromLatin1(OtherBank)
              << "type " + T + "txtNominalTransfer 75000"
              << "click " + T + "btnCekRekTransfer"
              << "wait " + T + "txtInfoTransfer DEWI ANGGRAINI"
              << "grab Tf_TransferUang " + run.folder() + "/transfer.png"
              << "type " + T + "txtPinTransfer " + QString::fromLatin1(OtherPin)
              << "click " + T + "btnBayarTransfer"
              << "answer Ya"
              << "answer OK"
              << "click F_MenuUtama/buKeluar"
              << "click F_Logout/buIstirahat";
        QVERIFY2(run.walk(steps, 60000), qPrintable(run.errorString()));

        // The opening with its fields, the checks and the payments on entry 36.
        QList<QJsonObject> opening;
        // Groups the requests under the code in field 3 and the product, so that each check and
        // each payment can be looked up by its pair.
        QMap<QByteArray, QList<QJsonObject>> byProduct; // "380000 770021", ...
        for (const QJsonObject &r : run.requests()) {
            // Messages of type 0800 are network management, such as an echo, and carry no product;
            // other entries do not belong to these screens.
            if (r.value("entry").toInt() != 36 || r.value("mti").toString() == "0800")
                continue;
            const QByteArray product = SimFixture::field(r, 48).left(6);
            byProduct[SimFixture::field(r, 3) + " " + product].append(r);
        }
        // A missing key gives an empty list, so an opening that was never sent fails at the size
        // check and not at opening[0].
        opening = byProduct.value("180000 770011");
        QCOMPARE(opening.size(), 1);
        // The customer's data is one text divided over two fields, field 120 first and the rest in
        // 119. Joined the other way round, the parts would be cut and counted wrongly.
        const QByteArray items =
            SimFixture::field(opening[0], 120) + SimFixture::field(opening[0], 119);
        QVERIFY(SimFixture::field(opening[0], 48).startsWith("7700110" + Ktp));
        // Proves that the data was long enough to run on into the second field, so that the
        // joining above is really tested.
        QVERIFY(!SimFixture::field(opening[0], 119).isEmpty());
        // 29 parts have the indexes 0 to 28: the PIN is the last, and the two photo names stand
        // just before it at 26 and 27.
        const QByteArrayList parts = items.split('|');
        QCOMPARE(parts.size(), 29);
        QCOMPARE(parts.last(), Pin);
        for (const char *key : {"380000 770021", "180000 770021", "380000 770031", "180000 770031",
                                "380000 770051", "180000 770051"})
            QVERIFY2(byProduct.value(key).size() == 1, key);
        // The one-time code travels in field 46 of the payment. The key loop above has proved one
        // request for each pair, so [0] exists here and in the next two checks.
        QCOMPARE(SimFixture::field(byProduct.value("180000 770031")[0], 46), Otp);
        // The receiving bank's code goes with the check already, in field 121; the PIN goes with
        // the payment, in field 120.
        QCOMPARE(SimFixture::field(byProduct.value("380000 770051")[0], 121), QByteArray("008"));
        QCOMPARE(SimFixture::field(byProduct.value("180000 770051")[0], 120), OtherPin);

        // Both photos on the bank's server, the face photo resized to 1024 pixels.
        const QJsonObject idPhoto = run.control({{"cmd", "ftp_get"},
                                                 {"account", "branchless"},
                                                 {"name", QString::fromLatin1(parts[26])}});
        // Fetched under the name the opening request gave, so the name sent and the name stored
        // must agree.
        const QJsonObject facePhoto = run.control({{"cmd", "ftp_get"},
                                                   {"account", "branchless"},
                                                   {"name", QString::fromLatin1(parts[27])}});
        QVERIFY(idPhoto.value("exists").toBool());
        QVERIFY(facePhoto.value("exists").toBool());
        // Data that is no picture gives an empty image of size 0, which then fails against 1024.
        const QImage stored = QImage::fromData(
            QByteArray::fromBase64(facePhoto.value("base64").toString().toLatin1()));
        QCOMPARE(std::max(stored.width(), stored.height()), 1024);

        // One receipt for each of the four: opening, deposit, withdrawal and transfer; the end
        // boxes below must come to the same number.
        QCOMPARE(run.printedJobs().size(), 4);
        int done = 0;
        for (const QByteArray &box : run.boxes())
            done += box.contains("TRANSAKSI SELESAI") ? 1 : 0;
        QCOMPARE(done, 4);
        // Both texts name the 50.000 typed, each in exactly one box, so a fee must not change the
        // cash to hand out.
        QCOMPARE(boxesHolding(run.boxes(), "UANG TUNAI UNTUK NASABAH: Rp. 50.000"), 1);
        QCOMPARE(boxesHolding(run.boxes(), "SERAHKAN UANG TUNAI KEPADA NASABAH: Rp. 50.000"), 1);
        // The search is for a part of the line, so a secret inside a longer text is found too. A
        // failure prints the line that held it.
        for (const QByteArray &line : run.activity()) {
            for (const QByteArray &secret : {Pin, Otp, OtherPin})
                QVERIFY2(!line.contains(secret), line.constData());
        }
        qInfo("walk took %lld ms", clock.elapsed());
    }

    // Each row names a page, an amount and the fault for its payment. The code 180000 and the
    // product in the fault aim it at the payment, so the check before it is answered as usual.
    void unknownPaymentsAreNotSentAgain_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("answered"); // an answer came, not this payment's
        QTest::newRow("deposit without an answer")
            << "Setor" << "100000"
            << QJsonObject{{"code", "180000"}, {"product", "770021"}, {"no_answer", true}}
            << false;
        // 50.000 and its fee are 52.500; the approval names 152.500.
        QTest::newRow("withdrawal approved for another amount")
            << "Tarik" << "50000"
            << QJsonObject{{"code", "180000"},
                           {"product", "770031"},
                           {"set_fields", QJsonObject{{"4", "000000152500"}}}}
            << true;
    }

    // A payment of unknown outcome is not sent again: the fresh check goes, the payment on it
    // shows the held text. No receipt, no end box, no cash named to hand out.
    void unknownPaymentsAreNotSentAgain()
    {
        QFETCH(QString, page);
        QFETCH(QString, amount);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, answered);
        // Added here for both rows: the fault is meant for one payment, and the second round runs
        // without it.
        fault.insert("count", 1);
        testsupport::DemoRun run;
        QVERIFY2(run.start({.change = [&](QJsonObject &World) {
                     World.insert("faults", QJsonArray{fault});
                 }}),
                 qPrintable(run.errorString()));
        QStringList steps = run.loginSteps() + QStringList{"menu actLPSavingAccount"};
        // The page's short name also builds the control names in checkAndPay; the tab has its own
        // caption.
        steps << "tab " + S + "PageControl1 " + (page == "Setor" ? "SETOR TUNAI" : "TARIK TUNAI");
        // Both rounds take the same steps, with everything typed again. The first sends the
        // payment and meets the fault; the second gets a fresh check, and its "answer OK" closes
        // the box that says the payment was not sent.
        for (int round = 0; round < 2; ++round)
            steps << checkAndPay(page, amount, page == "Tarik") << "answer Ya" << "answer OK";
        QVERIFY2(run.walk(steps, 30000), qPrintable(run.errorString()));

        QByteArrayList codes;
        // Limited to the requests for the demo account, so the login and other traffic do not mix
        // in.
        for (const QJsonObject &r : run.requests(0, Demo))
            codes << SimFixture::field(r, 3);
        // Two checks and one payment: a fourth entry of 180000 would mean the customer could be
        // charged twice.
        QCOMPARE(codes, (QByteArrayList{"380000", "180000", "380000"}));
        const QByteArrayList boxes = run.boxes();
        // Once, for the second round; the first round's payment did go out. The zero counts below
        // cover both rounds.
        QCOMPARE(boxesHolding(boxes, "PEMBAYARAN TIDAK DIKIRIM"), 1);
        QCOMPARE(boxesHolding(boxes, "TRANSAKSI SELESAI"), 0);
        QCOMPARE(boxesHolding(boxes, "SERAHKAN UANG TUNAI"), 0);
        QCOMPARE(run.printedJobs().size(), 0);
        // Just the row with a wrong answer may log the mismatch. Where no answer came there was
        // nothing to compare, so the line must be absent.
        QCOMPARE(run.activity().join('\n').contains(
                     "[Conn S/W] Answer does not match the request 180000"),
                 answered);
    }
};

// Pictures are drawn and read here without a GUI application, which QImage allows; the windows are
// the client's own.
QTEST_GUILESS_MAIN(TestWalkBranchless)
#include "tst_branchless.moc"
