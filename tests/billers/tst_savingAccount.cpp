// The savings screen against loket-sim: the photos chosen (too small, kept, resized, converted,
// either extension's case, a text file under a picture's name; the chosen files never changed),
// the opening with both photos on the bank's server under the names of field 119 and fields 48
// and 119 golden, every missing entry refused with nothing sent or uploaded, the confirmation
// declined, an upload that fails and a photo server the host named badly; separators refused in
// the typed texts; the deposit and the withdrawal on their checks with the PIN and the one-time
// code where they belong and nowhere else, the balances moved once, the withdrawal's cash named;
// a check answer whose total moves nothing; a page change and a payment without an answer.

#include "billers/u_WKESavingAccount.h"

#include "common/uConnectionState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "vkunit/vkRupiahEdit.h"

#include "branchlessDriving.h"
#include "cashierFixture.h"
#include "simFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::shownTexts;
using testsupport::type;

namespace
{

const QByteArray Ktp = "3273011503900001";
const QByteArray Pin = "864209";
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
// The digits 102030 also end the fixed clock's 15032024102030 in field 48, so both names hold only
// while that clock and Ktp stay as they are.
const QByteArray IdName = "HXL_3273011503900001_ktp_reg_102030000.jpg";
const QByteArray FaceName = "HXL_3273011503900001_102030000.jpg";
const QByteArray Question =
    "YAKIN MEMBUKA REKENING ATAS NAMA SITI NUR AMINAH DENGAN SETORAN AWAL Rp 250.000 ?";

// The format decides the content whatever the suffix says, which is how photoChoice_data() gets a
// JPEG named photo.gif. An existing file of that name is overwritten.
QString picture(const QTemporaryDir &dir, const QString &name, int width, int height,
                const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

// A file that cannot be opened gives an empty array and not an error.
QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Scripted answers stand in for the message boxes and the file dialogs, so a test queues them
// before the click that opens one. Results are read from three places: the form, the simulator's
// record of requests, balances and uploaded files, and the printed jobs.
class TestSavingAccount : public QObject
{
    Q_OBJECT

private:
    testsupport::CashierFixture fx;
    std::unique_ptr<Tf_SavingAccount> form;
    // Shared by the tests of this class and kept until it ends. fillOpening() writes its two
    // pictures here under the same names each time.
    QTemporaryDir pictures;

    bool open()
    {
        form = std::make_unique<Tf_SavingAccount>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // init() calls this with the plain world. A test that needs another host setting calls it
    // again with a change, before it opens the form.
    bool start(const std::function<void(QJsonObject &)> &change = {})
    {
        const bool started = fx.start({.change = change, .entry = ServiceEntry::Branchless});
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        return started;
    }

    // The path is queued first because the dialog is opened, and needs its answer, inside the
    // click.
    void choose(QPushButton *button, const QString &path)
    {
        DialogScript::queueFile(path);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Everything the opening needs but Skip, the photos a PNG (ID) and a large JPEG (face).
    void fillOpening(const QString &Skip = {})
    {
        // The words compared with Skip are the row names of openingRefusedWhenIncomplete_data(). A
        // row name that matches none of them would fill in the whole form, so both places must
        // change together.
        if (Skip != "name")
            type(form->txtNama, "SITI NUR AMINAH");
        type(form->txtTmpLahir, "BANDUNG");
        form->dtpLahir->setDate(QDate(1990, 3, 15));
        if (Skip != "sex")
            form->findChild<QRadioButton *>("rbWanita")->click();
        if (Skip != "KTP")
            type(form->txtNoKTP, QString::fromLatin1(Ktp));
        form->dtpDueDateID->setDate(QDate(2029, 3, 15));
        if (Skip != "marital")
            form->findChild<QRadioButton *>("rbSudahMenikah")->click();
        type(form->txtNoTelpRMH, "022123456789");
        type(form->txtNoHP, "081234567890");
        // The regions go from the province downwards. chooseRegion() can pick only a name its list
        // already holds, and fails the test otherwise.
        chooseRegion(form->cbxProvinsi, "JAWA BARAT");
        chooseRegion(form->cbxKabupaten, "KOTA BANDUNG");
        chooseRegion(form->cbxKecamatan, "SUKAJADI");
        chooseRegion(form->cbxDesa, "SUKAWARNA");
        type(form->txtAlamat, "JL. MAWAR NO. 1");
        type(form->txtZipCode, "40161");
        // Pressed before the occupation, deposit, photo and PIN entries below, which follow the
        // personal and address ones.
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        form->cbxPekerjaan->setCurrentIndex(11); // Wiraswasta 12
        if (Skip != "deposit")
            type(form->txtSetoranAwal, "250000");
        type(form->txtGaji, "3500000");
        // A PNG for the ID and a JPEG over the size limit for the face, so one opening covers both
        // the converted and the resized copy.
        if (Skip != "ID photo")
            choose(form->dxButton3, picture(pictures, "ktp.png", 800, 500, "PNG"));
        if (Skip != "face photo")
            choose(form->dxButton1, picture(pictures, "wajah.jpg", 1700, 1700, "JPG"));
        if (Skip != "PIN")
            type(form->txtPinTransaksi, QString::fromLatin1(Pin));
    }

    // Takes the first entry that starts with the name once surrounding spaces are trimmed, so text
    // after the name does not matter.
    void chooseRegion(QComboBox *list, const QString &name)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemText(i).trimmed().startsWith(name)) {
                list->setCurrentIndex(i);
                // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by
                // the user. It is emitted by hand, after the index is set, so that slots connected
                // to it see the new entry.
                emit list->activated(i);
                return;
            }
        }
        // QFAIL leaves only this helper. The calling test goes on, already marked as failed.
        QFAIL(qPrintable("no region " + name));
    }

    // The page shown, its check of the demo account for Amount; the PIN (and code) typed.
    BranchlessPage *checked(int Page, const QString &Amount, bool WithCode = true)
    {
        // The page is changed before anything is typed, because a page change empties the entries
        // and drops a check.
        form->PageControl1->setCurrentIndex(Page);
        BranchlessPage *p = Page == 1 ? form->setor : form->tarik;
        type(p->txtNorek, "1234567890");
        type(p->txtNominal, Amount);
        // The check runs within this click, so a fault or an answer meant for it has to be set up
        // before checked() is called.
        QTest::mouseClick(p->btnCekRek, Qt::LeftButton);
        type(p->txtPin, "975310");
        // The pointer is tested first because a page may have no code field. WithCode false leaves
        // an existing one empty, which withdrawalNeedsTheCode() uses.
        if (p->txtPinOTP && WithCode)
            type(p->txtPinOTP, "654321");
        return p;
    }

    // Asks the simulator for an uploaded file by name. The reply tells in "exists" whether it is
    // there and holds its content in "base64".
    QJsonObject stored(const QByteArray &name)
    {
        return fx.sim->control(
            {{"cmd", "ftp_get"}, {"account", "branchless"}, {"name", QString::fromLatin1(name)}});
    }

    // Looks for the two names of the fixed clock and Ktp, so it suits only tests that fill in the
    // form by fillOpening().
    bool storedNothing()
    {
        return !stored(IdName)["exists"].toBool() && !stored(FaceName)["exists"].toBool();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        QVERIFY(pictures.isValid());
    }
    void init() { QVERIFY(start()); }
    // A message or file answer left over means that an expected box or dialog never opened. The
    // form is destroyed before the fixture it works against is stopped.
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        QCOMPARE(DialogScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void photoChoice_data();
    void photoChoice();
    void photoDialogCancelled();
    void openingGolden();
    void openingRefusedWhenIncomplete_data();
    void openingRefusedWhenIncomplete();
    void openingDeclined();
    void uploadFails();
    void badPhotoServer();
    void separatorsRefused_data();
    void separatorsRefused();
    void depositAndWithdrawal_data();
    void depositAndWithdrawal();
    void unusableCheckAnswer_data();
    void unusableCheckAnswer();
    void withdrawalNeedsTheCode();
    void pageChangeClears();
    void withdrawalWithoutAnAnswer();
    void approvalOfAnotherPayment_data();
    void approvalOfAnotherPayment();
};

void TestSavingAccount::photoChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("format"); // empty: a text file
    QTest::addColumn<QByteArray>("text");   // the box; empty: kept
    QTest::addColumn<int>("uploadSide");    // the longer side of the copy uploaded
    // One short side is enough for a refusal: 299 is below the limit although 400 is not. The 300
    // x 300 row below is the smallest size accepted.
    QTest::newRow("299 x 400 refused")
        << "small.jpg" << 299 << 400 << QByteArray("JPG") << QByteArray(PhotoTooSmallText) << 0;
    QTest::newRow("300 x 300 kept")
        << "edge.jpg" << 300 << 300 << QByteArray("JPG") << QByteArray() << 300;
    QTest::newRow("1700 x 1700 resized")
        << "large.jpg" << 1700 << 1700 << QByteArray("JPG") << QByteArray() << 1024;
    // Only the width passes 1600, so the picture keeps its size and the longer side stays 1700.
    // With 1700 x 1700 both sides pass and the copy shrinks to 1024.
    QTest::newRow("1700 x 1500 kept")
        << "wide.jpg" << 1700 << 1500 << QByteArray("JPG") << QByteArray() << 1700;
    QTest::newRow("PNG converted")
        << "face.png" << 400 << 500 << QByteArray("PNG") << QByteArray() << 500;
    QTest::newRow(".JPG chosen") << "UPPER.JPG" << 1700 << 1700 << QByteArray("JPG") << QByteArray()
                                 << 1024;
    QTest::newRow("text named .jpg")
        << "note.jpg" << 0 << 0 << QByteArray() << QByteArray(NotAPhotoText) << 0;
    // The content is a readable JPEG, so this row shows that the suffix alone can refuse a file.
    QTest::newRow("picture named .gif")
        << "photo.gif" << 400 << 400 << QByteArray("JPG") << QByteArray(NotAPhotoText) << 0;
}

// The copy uploaded is a JPEG in the program's temporary folder, resized only when both sides
// pass 1600; the chosen file is never changed and nothing is written beside it.
void TestSavingAccount::photoChoice()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, text);
    QFETCH(int, uploadSide);
    // A folder of its own for each row, so the listing after the choice can prove that no other
    // file was written beside the chosen one.
    QTemporaryDir chosenFolder;
    QString path = chosenFolder.filePath(name);
    if (format.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    } else {
        path = picture(chosenFolder, name, width, height, format.constData());
    }
    const QByteArray before = bytes(path);
    QVERIFY(open());
    // Only the refused rows show a message. An answer queued for an accepted row would be left
    // over and fail in cleanup().
    if (!text.isEmpty())
        MessageScript::queue(MessageButton::OK);
    choose(form->dxButton1, path);
    QCOMPARE(bytes(path), before);
    QCOMPARE(QDir(chosenFolder.path()).entryList(QDir::Files), QStringList{name});
    if (!text.isEmpty()) {
        QCOMPARE(shownTexts(), QByteArrayList{text});
        // A refusal leaves no half choice: both the path on the form and the copy for the upload
        // are empty.
        QVERIFY(form->txtPasFoto->text().isEmpty());
        QVERIFY(form->facePhoto().isEmpty());
        return;
    }
    QCOMPARE(form->txtPasFoto->text(), path);
    const QString upload = form->facePhoto().upload;
    QVERIFY(upload.startsWith(TempFolder()));
    QImageReader reader(upload);
    // Without this the reader would go by the suffix first. Reading the content proves that the
    // PNG row was really converted and not just renamed.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // The longer side is compared, so 400 x 500 gives 500 and the resized 1700 x 1700 gives 1024.
    QCOMPARE(std::max(reader.size().width(), reader.size().height()), uploadSide);
}

void TestSavingAccount::photoDialogCancelled()
{
    QVERIFY(open());
    choose(form->dxButton1, picture(pictures, "first.jpg", 400, 400, "JPG"));
    const ChosenPhoto first = form->facePhoto();
    // choose() would queue a file, so the cancelled dialog is scripted directly.
    DialogScript::queueCancel();
    QTest::mouseClick(form->dxButton1, Qt::LeftButton);
    // Cancelling keeps the earlier choice whole: the copy to upload and the path shown both stay
    // those of the first picture.
    QCOMPARE(form->facePhoto().upload, first.upload);
    QCOMPARE(form->txtPasFoto->text(), first.chosen);
}

// Both photos reach the server under the names field 119 gives, as the converted and the resized
// copies; fields 48 and 119 at the fixed clock; field 4 the first deposit; field 62 printed.
void TestSavingAccount::openingGolden()
{
    QVERIFY(open());
    QCOMPARE(BranchlessFtpEndpoint.isEmpty(), false);
    QCOMPARE(form->cbxPekerjaan->count(), 23);
    fillOpening();
    // Both paths are read before the payment, because a finished opening empties the form's photos
    // and they could not be asked for afterwards.
    const QString idUpload = form->idPhoto().upload;
    const QString faceUpload = form->facePhoto().upload;
    QVERIFY(faceUpload.endsWith(".JPG"));
    const qint64 pointBefore = fx.simBalance();
    const int mark = fx.mark();
    testsupport::pay(form->btnBukaRek, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, Done}));
    const QList<QJsonObject> sent = fx.transactions("180000", mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("entry").toInt(), 36);
    // Fixed widths: the 16 digits of the KTP are padded with spaces to 20, the 15 characters of
    // the name to 30, and the deposit is filled with zeros to 12 digits. With the 86 closing zeros
    // the field is 171 characters long.
    QCOMPARE(SimFixture::field(sent[0], 48), "7700110" + Ktp.leftJustified(20) + "A2" +
                                                 "15032024102030" +
                                                 QByteArray("SITI NUR AMINAH").leftJustified(30) +
                                                 "000000250000" + QByteArray(86, '0'));
    // Phone numbers are split after four digits, so 022123456789 becomes 0221|23456789. Dates are
    // day, month, year without separators, amounts have dots, and the PIN is the last item. The
    // second part of the name keeps its trailing space.
    QCOMPARE(SimFixture::field(sent[0], 119),
             "SITI|NUR |AMINAH|BANDUNG|1|12|0221|23456789|||15031990|1|0812|34567890|||12|"
             "127301|JL. MAWAR NO. 1|1273|73010001|40161|3.500.000|250.000|1|15032029|" +
                 IdName + "|" + FaceName + "|" + Pin);
    // The PIN travels in field 119 here, unlike the deposit and the withdrawal, which send it in
    // field 120.
    QVERIFY(SimFixture::field(sent[0], 120).isEmpty());
    QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 250000);
    const QJsonObject id = stored(IdName);
    const QJsonObject face = stored(FaceName);
    QVERIFY(id["exists"].toBool() && face["exists"].toBool());
    // Compared byte for byte with the local copy, so a transfer that altered the file, for example
    // by converting line ends, would fail.
    QCOMPARE(QByteArray::fromBase64(id["base64"].toString().toLatin1()), bytes(idUpload));
    QCOMPARE(QByteArray::fromBase64(face["base64"].toString().toLatin1()), bytes(faceUpload));
    QCOMPARE(QImage::fromData(QByteArray::fromBase64(face["base64"].toString().toLatin1())).width(),
             1024);
    QCOMPARE(fx.printedJobs().size(), 1);
    QVERIFY(fx.printed().contains("9000000001"));
    // The first deposit leaves the point's balance in full and arrives in full on the new account,
    // so no fee is taken: 250000 on both sides.
    QCOMPARE(fx.simBalance(), pointBefore - 250000);
    QCOMPARE(testsupport::branchlessBalance(*fx.sim, "9000000001"), 250000);
    // BATAL: the entries emptied, the address group back, the choices kept.
    QVERIFY(form->txtNama->text().isEmpty());
    QVERIFY(form->txtPinTransaksi->text().isEmpty());
    QVERIFY(form->facePhoto().isEmpty());
    QVERIFY(!form->grpLainnya->isVisible());
    QCOMPARE(form->kelamin->checkedId(), 1);
    QCOMPARE(form->cbxProvinsi->currentIndex(), -1);
    QCOMPARE(form->cbxKabupaten->count(), 0);
    // No file under the fixture's home may hold the PIN, whichever log or journal it would be in.
    QCOMPARE(testsupport::filesHolding(fx.home.path(), Pin), QStringList());
}

// The row names double as the Skip argument of fillOpening(), so renaming a row means changing the
// word compared there too.
void TestSavingAccount::openingRefusedWhenIncomplete_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("name") << QByteArray("NAMA BELUM DIISI");
    QTest::newRow("KTP") << QByteArray("NO KTP / SIM BELUM DIISI");
    QTest::newRow("sex") << QByteArray("JENIS KELAMIN BELUM DIPILIH");
    QTest::newRow("marital") << QByteArray("STATUS PERKAWINAN BELUM DIPILIH");
    QTest::newRow("ID photo") << QByteArray("FOTO KTP BELUM DIPILIH");
    QTest::newRow("face photo") << QByteArray("PAS FOTO BELUM DIPILIH");
    QTest::newRow("deposit") << QByteArray("SETORAN AWAL TIDAK BOLEH 0");
    QTest::newRow("PIN") << QByteArray("PIN TRANSAKSI BELUM DIISI");
}

// Each entry the opening needs, left out alone: its text, nothing uploaded, nothing sent.
void TestSavingAccount::openingRefusedWhenIncomplete()
{
    QVERIFY(open());
    fillOpening(QString::fromLatin1(QTest::currentDataTag()));
    const int mark = fx.mark();
    // One OK is enough because the refusal comes before the confirmation question is asked.
    testsupport::pay(form->btnBukaRek, {MessageButton::OK});
    QCOMPARE(shownTexts().size(), 1);
    // QTEST compares with the column "text" of the current row.
    QTEST(shownTexts().last(), "text");
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
    QVERIFY(storedNothing());
}

void TestSavingAccount::openingDeclined()
{
    QVERIFY(open());
    fillOpening();
    const int mark = fx.mark();
    // Nothing may be uploaded after a Tidak, which proves that the question comes before the
    // photos are sent. The entries stay, so the opening can be tried again without typing it all.
    testsupport::pay(form->btnBukaRek, {MessageButton::Tidak});
    QCOMPARE(shownTexts(), QByteArrayList{Question});
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
    QVERIFY(storedNothing());
    QCOMPARE(form->txtNama->text(), QString("SITI NUR AMINAH"));
    QVERIFY(!form->facePhoto().isEmpty());
}

void TestSavingAccount::uploadFails()
{
    // Listening for a moment makes the system hand out a free port. Once it is closed nobody
    // answers there, so the upload fails at the connection.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    // Starts the fixture again in place of the one from init(), as the address is part of the
    // host's world. The port is captured by value.
    QVERIFY(start([port](QJsonObject &world) { world["branchless_ftp"] = "127.0.0.1:" + port; }));
    QVERIFY(open());
    fillOpening();
    const int mark = fx.mark();
    // Ya comes first, as the upload starts only after the confirmation. The OK is for the failure
    // message.
    testsupport::pay(form->btnBukaRek, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{Question, IdPhotoNotSentText}));
    // The photos go before the payment request, so a failed upload ends the opening with no money
    // moved.
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
    QCOMPARE(form->txtNama->text(), QString("SITI NUR AMINAH"));
}

void TestSavingAccount::badPhotoServer()
{
    QVERIFY(start([](QJsonObject &world) { world["branchless_ftp"] = "127.0.0.1:0"; }));
    QVERIFY(open());
    // Port 0 cannot be connected to, so the program keeps no address at all instead of a bad one.
    QVERIFY(BranchlessFtpEndpoint.isEmpty());
    fillOpening();
    const int mark = fx.mark();
    // Only an OK is needed: the absent address is noticed before the confirmation question, not at
    // the upload.
    testsupport::pay(form->btnBukaRek, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{BadPhotoServerText});
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
    QVERIFY(storedNothing());
}

void TestSavingAccount::separatorsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // Each typed text has its separator in the middle or near the end, so a check of the first
    // character alone would not pass.
    QTest::newRow("| in the name") << "txtNama"
                                   << "SITI|1";
    QTest::newRow("| in the place of birth") << "txtTmpLahir"
                                             << "BAN|DUNG";
    QTest::newRow("| in the address") << "txtAlamat"
                                      << "JL.|1";
    QTest::newRow("# in the address") << "txtAlamat"
                                      << "JL.#1";
    QTest::newRow("tab in the name") << "txtNama"
                                     << "SITI\t1";
}

// A separator would shift every later item of field 119, the PIN among them.
void TestSavingAccount::separatorsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QVERIFY(open());
    // Found by object name, and its class differs: the address is a QPlainTextEdit and the others
    // are line edits. Both casts below depend on that.
    QWidget *edit = form->findChild<QWidget *>(field);
    QVERIFY(edit);
    // Queued before the text goes in, although the message appears only later, once control is
    // back in the event loop.
    MessageScript::queue(MessageButton::OK);
    edit->setFocus();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(edit))
        memo->insertPlainText(typed);
    else
        qobject_cast<QLineEdit *>(edit)->insert(typed);
    // The refusal is shown once the change is undone.
    QTRY_COMPARE(shownTexts().size(), 1);
    // Only the absence of separators is checked, not what remains of the text.
    const QString text = qobject_cast<QPlainTextEdit *>(edit)
                             ? qobject_cast<QPlainTextEdit *>(edit)->toPlainText()
                             : qobject_cast<QLineEdit *>(edit)->text();
    QVERIFY(!text.contains('|') && !text.contains('#') && !text.contains('\t'));
}

void TestSavingAccount::depositAndWithdrawal_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<qint64>("pointMove");
    QTest::addColumn<qint64>("accountMove");
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QByteArray>("done");
    // Amount 100000 with a fee of 2500. The point pays 102500 and the account gains 100000.
    QTest::newRow("deposit") << 1 << QByteArray("770021") << qint64(-102500) << qint64(100000)
                             << QByteArray("YAKIN MELAKUKAN PENYETORAN ?") << Done;
    // The account pays the fee here: it loses 102500 and the point gains the same, while the
    // customer is handed 100000 in cash.
    QTest::newRow("withdrawal")
        << 2 << QByteArray("770031") << qint64(102500) << qint64(-102500)
        << QByteArray("YAKIN MELAKUKAN PENARIKAN ?\r\nUANG TUNAI UNTUK NASABAH: Rp. 100.000")
        << QByteArray("\r\nTRANSAKSI SELESAI\r\nSERAHKAN UANG TUNAI KEPADA NASABAH: Rp. 100.000");
}

// The amount in 120 on the check, the PIN in 120 on the payment, the code in 46 only on the
// withdrawal; the point's and the account's balances moved once; neither PIN nor code kept.
// The withdrawal names the cash to hand out, beside the total and the fee.
void TestSavingAccount::depositAndWithdrawal()
{
    QFETCH(int, page);
    QFETCH(QByteArray, product);
    QFETCH(qint64, pointMove);
    QFETCH(qint64, accountMove);
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, done);
    QVERIFY(open());
    const qint64 pointBefore = fx.simBalance();
    const qint64 accountBefore = testsupport::branchlessBalance(*fx.sim, "1234567890");
    const int mark = fx.mark();
    BranchlessPage *p = checked(page, "100000");
    const QList<QJsonObject> asked = fx.transactions("380000", mark);
    QCOMPARE(asked.size(), 1);
    // The product code, a 0, the account number padded with spaces to 20 characters, then A4.
    QCOMPARE(SimFixture::field(asked[0], 48), product + "0" + "1234567890          A4");
    QCOMPARE(SimFixture::field(asked[0], 120), QByteArray("100000"));
    QVERIFY(!asked[0].value("fields").toObject().contains("121"));
    // The figures come from the answer to the check: 100.000 asked for plus 2.500 makes 102.500.
    QCOMPARE(p->txtTotal->text(), QString("102.500"));
    QCOMPARE(p->txtAdmin->text(), QString("2.500"));
    testsupport::pay(p->btnBayar, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts(), (QByteArrayList{question, done}));
    const QList<QJsonObject> paid = fx.transactions("180000", mark);
    QCOMPARE(paid.size(), 1);
    QCOMPARE(SimFixture::field(paid[0], 120), QByteArray("975310"));
    // The deposit must not carry field 46. The comparison with an empty array covers that page.
    QCOMPARE(SimFixture::field(paid[0], 46), page == 2 ? QByteArray("654321") : QByteArray());
    QCOMPARE(fx.simBalance(), pointBefore + pointMove);
    QCOMPARE(testsupport::branchlessBalance(*fx.sim, "1234567890"), accountBefore + accountMove);
    QCOMPARE(fx.printedJobs().size(), 1);
    // Both values are looked for in the files on disk and in the messages shown, since either
    // place would keep them readable after the payment.
    for (const QByteArray &secret : {QByteArray("975310"), QByteArray("654321")}) {
        QCOMPARE(testsupport::filesHolding(fx.home.path(), secret), QStringList());
        for (const QByteArray &text : shownTexts())
            QVERIFY(!text.contains(secret));
    }
    // A template that stayed would let a second press of BAYAR pay again on the same check.
    QVERIFY(!p->templateKept());
    QVERIFY(p->txtPin->text().isEmpty());
}

void TestSavingAccount::unusableCheckAnswer_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("total");
    QTest::newRow("deposit, total 0") << 1 << "000000000000";
    QTest::newRow("withdrawal, total 0") << 2 << "000000000000";
    // The total only covers the fee: 2500 less 2500 leaves no cash to hand out, so this is refused
    // like a total of 0.
    QTest::newRow("withdrawal, total the fee") << 2 << "000000002500";
}

// An approved check whose total moves nothing is no check: no template, and BAYAR sends nothing.
void TestSavingAccount::unusableCheckAnswer()
{
    QFETCH(int, page);
    QFETCH(QString, total);
    QVERIFY(open());
    // Changes field 4 of the answer and leaves the rest, so the check still arrives as approved
    // and only its total is unusable.
    QVERIFY(fx.sim->addFault({{"code", "380000"}, {"set_fields", QJsonObject{{"4", total}}}}));
    const int mark = fx.mark();
    // Queued before checked(), because the message comes up during the check itself.
    MessageScript::queue(MessageButton::OK);
    BranchlessPage *p = checked(page, "100000");
    QCOMPARE(shownTexts(), QByteArrayList{CheckUnreadableText});
    QCOMPARE(fx.transactions("380000", mark).size(), 1);
    QVERIFY(!p->templateKept());
    QCOMPARE(p->txtTotal->text(), QString("0"));
    MessageScript::clear();
    // The PIN is typed again so that an empty one cannot be the reason for the refusal. What stops
    // the payment is the absent check.
    type(p->txtPin, "975310");
    testsupport::pay(p->btnBayar, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{NoCheckText});
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
}

void TestSavingAccount::withdrawalNeedsTheCode()
{
    QVERIFY(open());
    BranchlessPage *p = checked(2, "50000", false);
    const int mark = fx.mark();
    testsupport::pay(p->btnBayar, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{EmptyOtpText});
    QCOMPARE(fx.transactions("180000", mark).size(), 0);
    // A forgotten code does not cost the check: the template stays, so the cashier can type the
    // code and pay without asking the host again.
    QVERIFY(p->templateKept());
    QCOMPARE(p->txtPinOTP->echoMode(), QLineEdit::Password);
}

// Another page clicks BATAL: the check is gone and the deposit needs a fresh one.
void TestSavingAccount::pageChangeClears()
{
    QVERIFY(open());
    BranchlessPage *p = checked(1, "50000");
    QVERIFY(p->templateKept());
    // Going to the other page and back ends on the same page, so its empty state comes from the
    // change and not from looking at another page.
    form->PageControl1->setCurrentIndex(2);
    form->PageControl1->setCurrentIndex(1);
    QVERIFY(!p->templateKept());
    QVERIFY(p->txtInfo->toPlainText().isEmpty());
    testsupport::pay(p->btnBayar, {MessageButton::OK});
    QCOMPARE(shownTexts(), QByteArrayList{NoCheckText});
}

void TestSavingAccount::withdrawalWithoutAnAnswer()
{
    QVERIFY(open());
    BranchlessPage *p = checked(2, "50000");
    // Set after the check, and for one request only, so the check is approved and just the payment
    // stays without an answer.
    QVERIFY(fx.sim->addFault({{"code", "180000"}, {"no_answer", true}, {"count", 1}}));
    const int mark = fx.mark();
    testsupport::pay(p->btnBayar, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts().last(), QByteArray(WithdrawalNoAnswerText));
    // Exactly one request: a payment without an answer is not sent again, since the host may
    // already have moved the money.
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    // The outcome is unknown, so the check is dropped and another payment needs a fresh one.
    QVERIFY(!p->templateKept());
    QCOMPARE(fx.printedJobs().size(), 0);
}

void TestSavingAccount::approvalOfAnotherPayment_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QByteArray>("text");
    // Each row alters one field of an otherwise good approval: the message type, the processing
    // code or the amount. The altered 202500 stands against the 102500 that was asked for.
    for (const int page : {1, 2}) {
        const char *what = page == 1 ? "deposit" : "withdrawal";
        // The expected text is the one for no answer at all, as an approval of something else says
        // just as little about this payment.
        const QByteArray text = page == 1 ? DepositNoAnswerText : WithdrawalNoAnswerText;
        QTest::addRow("%s, MTI 0200", what) << page << QJsonObject{{"0", "0200"}} << text;
        QTest::addRow("%s, field 3 of an inquiry", what)
            << page << QJsonObject{{"3", "380000"}} << text;
        QTest::addRow("%s, another amount", what)
            << page << QJsonObject{{"4", "000000202500"}} << text;
    }
}

// An approval that is not this payment's is of unknown outcome: nothing printed, no cash
// handed out, the page's unknown-outcome text and its "[Conn S/W]" line.
void TestSavingAccount::approvalOfAnotherPayment()
{
    QFETCH(int, page);
    QFETCH(QJsonObject, fields);
    QFETCH(QByteArray, text);
    QVERIFY(open());
    BranchlessPage *p = checked(page, "100000");
    // Added after checked(), so the template comes from an unaltered check and only the payment's
    // approval is changed.
    QVERIFY(fx.sim->addFault({{"code", "180000"}, {"set_fields", fields}, {"count", 1}}));
    const int mark = fx.mark();
    testsupport::pay(p->btnBayar, {MessageButton::Ya, MessageButton::OK});
    QCOMPARE(shownTexts().last(), text);
    // Every message is searched and not just the last, because a success text shown earlier would
    // already make the cashier hand out cash.
    for (const QByteArray &shown : shownTexts())
        QVERIFY2(!shown.contains("TRANSAKSI SELESAI") && !shown.contains("SERAHKAN UANG"),
                 shown.constData());
    QCOMPARE(fx.transactions("180000", mark).size(), 1);
    QCOMPARE(fx.printedJobs().size(), 0);
    // Other lines may come before or after it in the log, so all are searched, and only the start
    // of the line is compared.
    bool logged = false;
    for (const QByteArray &line : fx.activity())
        logged = logged || line.startsWith("[Conn S/W] Answer does not match the request 180000");
    QVERIFY(logged);
}

QTEST_MAIN(TestSavingAccount)
#include "tst_savingAccount.moc"
