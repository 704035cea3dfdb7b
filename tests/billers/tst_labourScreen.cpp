// The labour social insurance screen against loket-sim's labour host: a registration from the
// identity to its receipt, the payment page's check, open contribution, calculated contribution
// and receipt copy, the checks before a request, what a changed entry leaves of a calculation,
// the JHT box, the faults of the three payments and answers that do not read.

#include "billers/u_Bpjs.h"

#include "products/labourRequests.h"
#include "shell/paymentRunScreen.h"
#include "platform/uProgramClock.h"
#include "transaction/paymentOutcome.h"
#include "transaction/paymentRunSummary.h"
#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"

#include "cashierFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

using testsupport::CashierFixture;
using Panel = Tf_BPJSKetenagakerjaan::Panel;

namespace
{

// The first, second and fourth identities have 16 digits, the third has 18. Templates pad them to
// 20 with blanks, and the long one serves the case in which the calculation request cuts an
// identity to 17.
const QByteArray Budi = "3201010101900001";
const QByteArray Siti = "3201010101850003";
const QByteArray Ahmad = "320101010185000412";
const QByteArray Dewi = "3201010101850005";
const QByteArray BudiName = "BUDI SANTOSO";
const QByteArray Mobile = "081234567890";
const QByteArray SmsCode = "482913";
// Compared as a whole, so the line breaks before and after the words count as well.
const QByteArray Done = "\r\nTRANSAKSI SELESAI\r\n";
const QByteArray NoAnswer = "Proses Registrasi mengalami gangguan,\r\rSilahkan ulangi lagi !";
const QByteArray NotCalculated = "IURAN BELUM DIHITUNG";
const QByteArray Recalculate = "IURAN HARUS DIHITUNG ULANG, SETELAH DILAKUKAN PERUBAHAN";
// An entry of the province and town boxes holds its name, a run of blanks and then its code. The
// log writes the entry whole, and this constant is the gap expected there.
const QByteArray Blanks100(100, ' ');

// Matches the start of an entry only, because the code stands far behind the name in the same
// text. A blank at the end of start makes the name end there: "JAWA BARAT " does not match a
// longer name that begins alike.
int indexOf(const QComboBox *box, const QByteArray &start)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).toLatin1().startsWith(start))
            return i;
    }
    // Passed on to setCurrentIndex, -1 leaves the box without a selection, so a missing entry
    // shows up in a later check and not here.
    return -1;
}

// Column 1 from row 1 down, so position n of the result is grid row n + 1. Position 0 is the JHT
// amount and position 5 the total. The payment page's grid has a seventh value, the month. Each of
// these cells must hold an item, since QTableWidget::item gives null for a cell without one.
QByteArrayList gridCells(const QTableWidget *grid)
{
    QByteArrayList out;
    for (int r = 1; r < grid->rowCount(); ++r)
        out.append(grid->item(r, 1)->text().toLatin1());
    return out;
}

QByteArray field(const QJsonObject &request, int n)
{
    return SimFixture::field(request, n);
}

// Total comes in already grouped with dots, as in "22.700". The texts are compared whole, blanks
// and line breaks included.
QByteArray confirmation(const QByteArray &What, const QByteArray &Nik, const QByteArray &Total)
{
    return "YAKIN AKAN MELAKUKAN " + What + " IURAN BPJS-TK:\r\n\r\nNIK               : " + Nik +
           "\r\nNOMINAL    : Rp." + Total + "\r\n\r\nPASTIKAN KERTAS STRUK SUDAH TERPASANG ?";
}

// The data tables keep these values as int, and the cases cast them back after QFETCH.
enum class Pay { Registration, Contribution, Open };

// What a start after a crash would report of the journals on the disk right now, the ones this
// process has open included.
QByteArray crashNotice()
{
    // Stays empty when no journal of the month has anything to report, so a caller has to look for
    // the expected words in it.
    QByteArray text;
    // The folder goes by the program's clock and not by the system's, because the cases run on a
    // program date of their own.
    const QDir month(PaymentJournal::monthFolder(paymentJournalRoot(), ProgramNow().date()));
    for (const QString &name : month.entryList({QStringLiteral("*.open")}, QDir::Files)) {
        QFile file(month.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const JournalRun run = parseJournal(file.readAll());
        // A journal that was closed, or that holds no units, adds nothing to the notice.
        if (!run.closed && !run.units.isEmpty())
            text += leftOpenNotice(run);
    }
    return text;
}

} // namespace

// One fixture serves the whole run, while each case has its own simulator session and its own
// form. The helpers build on each other: toPanelD goes through toPanelC, toPanelF through
// checkNik. A failed QCOMPARE in a helper normally leaves that helper only, so the case runs on
// and may report follow-up failures; the first one reported is the one to read.
class TestLabourScreen : public QObject
{
    Q_OBJECT

private:
    // Declared before form and therefore destroyed after it, the same order that cleanup() keeps.
    CashierFixture fx;
    std::unique_ptr<Tf_BPJSKetenagakerjaan> form;

    // Called by the cases and not by init(), because opening the screen already sends a request
    // that registration() wants to count from a mark set earlier.
    void open()
    {
        form = std::make_unique<Tf_BPJSKetenagakerjaan>();
        form->show();
        // Later checks read focus, visibility and button sizes, which mean something only once the
        // window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // The answers are given in the order in which the boxes appear. A payment takes two: Ya for
    // the confirmation and OK for the message that ends it.
    static void click(QAbstractButton *button, const QList<quint8> &answers = {})
    {
        testsupport::pay(button, answers);
    }

    // Code "380000" carries the queries and calculations, "180000" the payments. Which query it is
    // stands in field 48 behind the 7-digit prefix and the 20-byte identity: "00" identity, "01"
    // job locations, "04" calculation, "09" towns, "03" offices, "06" member check, "08" open
    // contribution, "07" receipt copy.
    QList<QJsonObject> sent(const QByteArray &code, int mark) const
    {
        return fx.transactions(code, mark);
    }

    // The screen's own lines of the activity log.
    QByteArrayList screenLog() const
    {
        QByteArrayList lines;
        for (const QByteArray &line : fx.activity()) {
            // Lines that begin with a bracket come from elsewhere in the program and would disturb
            // the exact comparisons.
            if (!line.startsWith('['))
                lines.append(line);
        }
        return lines;
    }

    // Panel A to panel C for BUDI SANTOSO.
    void toPanelC()
    {
        // Starts from panel A of the registration page with empty entries, as a new form shows it
        // and as a finished or unanswered payment leaves it.
        testsupport::type(form->txtNoeKTP, QString::fromLatin1(Budi));
        testsupport::type(form->txtNamaLengkap, QString::fromLatin1(BudiName));
        testsupport::type(form->txtNoHandphone, QString::fromLatin1(Mobile));
        click(form->btnProses);
        QCOMPARE(form->registrationPanel(), Panel::B);
        // The expected code came with the identity's answer and is kept in NotificationCode; panel
        // C opens only for the same digits.
        testsupport::type(form->txtNotifikasi, QString::fromLatin1(SmsCode));
        click(form->dxButton1);
        QCOMPARE(form->registrationPanel(), Panel::C);
    }

    // JAWA BARAT, KAB BOGOR, 3.500.000 for "01 BULAN", the job type; on either page's panel.
    static void fill(QComboBox *province, QComboBox *location, TvkRupiahEdit *income,
                     QComboBox *period, QLineEdit *jobType, const QByteArray &job = "PEDAGANG")
    {
        // The province has to come first, as the location is looked up in the list that belongs to
        // it. In the other order the search would run through an empty or foreign list.
        province->setCurrentIndex(indexOf(province, "JAWA BARAT "));
        location->setCurrentIndex(indexOf(location, "KAB BOGOR"));
        // Goes out as twelve digits, "000003500000".
        TProductForm::setRupiah(income, 3500000);
        // The first period is the ":01" behind each programme in the calculation request, as in
        // "JKK=Y:01".
        period->setCurrentIndex(0);
        // Cleared first so that the entry is exactly job, whatever stood there before.
        jobType->clear();
        testsupport::type(jobType, QString::fromLatin1(job));
    }
    void fillRegistration()
    {
        fill(form->cbxProvinsiPekerjaan, form->cbxLokasiPekerjaan, form->txtJmlPenghasilan,
             form->cbxPeriodeProgram, form->txtJenisPekerjaan);
    }
    // The job type differs from the registration page's "PEDAGANG", so the payment's field 120
    // shows which page's entry was sent.
    void fillPayment(const QByteArray &job = "OJEK")
    {
        fill(form->cbxProvinsiPekerjaanPay, form->cbxLokasiPekerjaanPay,
             form->txtJumlahPenghasilanPay, form->cbxPeriodeProgramPay, form->txtJenisPekerjaanPay,
             job);
    }

    // Panel C calculated, then panel D with the first office of KABUPATEN BOGOR.
    void toPanelD()
    {
        toPanelC();
        fillRegistration();
        // Has to come before dxButton2, which stays on panel C with a message as long as nothing
        // has been calculated.
        click(form->btnHitungIuran);
        click(form->dxButton2);
        QCOMPARE(form->registrationPanel(), Panel::D);
        chooseOffice();
    }
    // Each choice loads the next box: the province asks for its towns with "09", the town for its
    // offices with "03". The order can't be changed, and it makes two requests in all.
    void chooseOffice()
    {
        form->cbxProvinsi->setCurrentIndex(indexOf(form->cbxProvinsi, "JAWA BARAT "));
        form->cbxKota->setCurrentIndex(indexOf(form->cbxKota, "KABUPATEN BOGOR"));
        form->cbxcabang->setCurrentIndex(0);
    }

    // The payment page's member check of Nik, then "BAYAR IURAN".
    void checkNik(const QByteArray &nik)
    {
        form->PageControl1->setCurrentIndex(1);
        // buClear leads from panel F or G back to panel E, where the NIK is entered. On panel E it
        // is not pressed, so there the helper does not empty the entry.
        if (form->paymentPanel() != Panel::E)
            click(form->buClear);
        testsupport::type(form->txtNik, QString::fromLatin1(nik));
        click(form->btnCekNik);
    }
    // Works for a member without an open contribution. For one who has one, the same button leads
    // to panel G and the check below fails.
    void toPanelF(const QByteArray &nik = Dewi)
    {
        checkNik(nik);
        click(form->btnDetail);
        QCOMPARE(form->paymentPanel(), Panel::F);
        fillPayment();
    }

private slots:
    // Runs once for the whole class, before the first init().
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        // The two seconds limit how long a case without an answer waits. They must stay above the
        // 900 ms delay that paymentFaults() gives the simulator.
        QVERIFY2(fx.start({.entry = ServiceEntry::LabourInsurance, .timeoutSeconds = 2}),
                 qPrintable(fx.errorString()));
    }
    // Runs after each data row too, so no form or simulator session passes from one row to the
    // next.
    void cleanup()
    {
        // An answer that no box took means that a box expected by the case never came.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes first, while the fixture it talks to is still running.
        form.reset();
        fx.finish();
    }

    // Panel A to the receipt: every step's bytes, the payment's fields, the receipt, the end
    // message, the reset, one balance refresh and the log lines.
    void registration()
    {
        // Set before the form exists, because opening it is what sends the "001" counted below.
        const int start = fx.mark();
        open();
        QCOMPARE(fx.management("001", start).size(), 1);
        QCOMPARE(form->headerStrip()->title(), QStringLiteral("BPJS KETENAGAKERJAAN"));
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QVERIFY(form->txtNoeKTP->hasFocus());
        QCOMPARE(gridCells(form->AdvStringGrid1), QByteArrayList(6, "0"));

        // Marked anew before each step, so that the sizes and indexes below count the requests of
        // that step alone.
        int mark = fx.mark();
        toPanelC();
        QList<QJsonObject> steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // The 14 digits are the birth date 15-03-1989 followed by the time 10:20:30. A full
        // template has 171 bytes: here 7 + 20 + 2 + 14 + 30 + 24 + 64 + 10. The calculation and
        // the payments fill the same length with other items.
        QCOMPARE(field(steps[0], 48), "9999910" + PadRight(Budi, 20) + "00" + "15031989102030" +
                                          PadRight(BudiName, 30) + QByteArray(24, '0') +
                                          PadRight(Mobile, 64) + QByteArray(10, '0'));
        QCOMPARE(field(steps[0], 120), BudiName);
        QCOMPARE(form->txtNoKtp->text().toLatin1(), Budi);
        QCOMPARE(form->txtTmpLahir->text(), QStringLiteral("BOGOR"));
        QCOMPARE(form->txtKecamatan->text(), QStringLiteral("BOGOR TENGAH"));
        QCOMPARE(form->txtKelurahan->text(), QStringLiteral("PABATON"));
        QCOMPARE(form->txtHandphone->text().toLatin1(), Mobile);
        QCOMPARE(NotificationCode, SmsCode);
        // A line break typed into the address goes out as a blank within its item.
        form->txtAlamat->moveCursor(QTextCursor::End);
        // The break lands behind "JL MAWAR NO 5", and the payment's field 120 below must hold "JL
        // MAWAR NO 5 RT 01".
        QTest::keyClick(form->txtAlamat, Qt::Key_Return);
        QTest::keyClicks(form->txtAlamat, QStringLiteral("RT 01"));

        mark = fx.mark();
        fillRegistration();
        steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // Short queries end after the step digits, at 29 bytes; the province or town asked for
        // travels in field 120.
        QCOMPARE(field(steps[0], 48), "9999910" + PadRight(Budi, 20) + "01");
        // Codes are set to the right in ten bytes: eight blanks and "32" here, six blanks and
        // "3201" for a town.
        QCOMPARE(field(steps[0], 120), QByteArray("        32"));
        // The answer to the registration page's province fills the payment page's location box as
        // well.
        QCOMPARE(form->cbxLokasiPekerjaanPay->count(), 2);

        mark = fx.mark();
        click(form->btnHitungIuran);
        steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // Here the 14 digits are again the birth date and time; the payment page sends today's
        // date in their place. "JHT=N" stands for the unticked box, and the last ten bytes hold
        // the job location.
        QCOMPARE(field(steps[0], 48),
                 "9999910" + PadRight(Budi, 20) + "04" + "15031989102030" + PadRight(BudiName, 30) +
                     "000003500000" + QByteArray(12, '0') +
                     PadRight("JHT=N:01#JKK=Y:01#JKM=Y:01", 64) + "      3201");
        // The last value is the sum of the others: 0 + 8.400 + 6.800 + 2.500 + 5.000 = 22.700.
        QCOMPARE(gridCells(form->AdvStringGrid1),
                 (QByteArrayList{"0", "8.400", "6.800", "2.500", "5.000", "22.700"}));
        // This record is kept from the calculation, and the payment sends it back unchanged at the
        // end of field 120.
        QVERIFY(ContributionRecord.startsWith("IUR0403-2024"));

        click(form->dxButton2);
        QCOMPARE(form->registrationPanel(), Panel::D);
        mark = fx.mark();
        chooseOffice();
        steps = sent("380000", mark);
        // One for the towns and one for the offices; picking the office itself sends nothing.
        QCOMPARE(steps.size(), 2);
        QCOMPARE(field(steps[0], 48), "9999910" + PadRight(Budi, 20) + "09");
        QCOMPARE(field(steps[0], 120), QByteArray("        32"));
        QCOMPARE(field(steps[1], 48), "9999910" + PadRight(Budi, 20) + "03");
        QCOMPARE(field(steps[1], 120), QByteArray("      3201"));
        QCOMPARE(form->Memo1->toPlainText().toLatin1(),
                 "KANTOR CABANG BOGOR\nJL PAJAJARAN NO 1\nBOGOR" + QByteArray(99, ' '));

        mark = fx.mark();
        // Both answers are handed over beforehand, since the confirmation and the end message open
        // while the click is still being handled.
        click(form->btnDaftar, {MessageButton::Ya, MessageButton::OK});
        const QList<ShownMessage> boxes = MessageScript::shown();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].code, QByteArray("F02:C-TR"));
        QCOMPARE(boxes[0].text, confirmation("REGISTRASI DAN PEMBAYARAN", Budi, "22.700"));
        QCOMPARE(boxes[1].code, QByteArray("F02:I-TR"));
        QCOMPARE(boxes[1].number, 64);
        QCOMPARE(boxes[1].text, Done);

        const QList<QJsonObject> paid = sent("180000", mark);
        QCOMPARE(paid.size(), 1);
        QCOMPARE(field(paid[0], 4), QByteArray("000000022700"));
        QCOMPARE(field(paid[0], 11), QByteArray("000001"));
        // The total is sent in two parts: 8.400 + 6.800 = 15.200 and 2.500 + 5.000 = 7.500,
        // together the 22.700 of field 4. The 2.500 and the 5.000 then follow singly in 16 digits
        // each. The 14 digits are now the program's date and time, no longer the birth date.
        QCOMPARE(field(paid[0], 48),
                 "9999910" + PadRight(Budi, 20) + "01" + "15032024102030" + PadRight(BudiName, 30) +
                     "000000015200" + "000000007500" + PadRight(Mobile, 32) +
                     ZeroPad("2500", 16) + ZeroPad("5000", 16) + QByteArray(10, '0'));
        QCOMPARE(field(paid[0], 63), QByteArray("JKK2030000#JKM2030000"));
        QCOMPARE(field(paid[0], 92), QByteArray("00"));
        QCOMPARE(field(paid[0], 127), QByteArray("002"));
        // Office code and name as chosen on panel D; the code alone is repeated in field 120.
        QCOMPARE(field(paid[0], 121), QByteArray("K320101 - KANTOR CABANG BOGOR"));
        // Items are parted by "|" and the pieces of the address by "#". A "|" within the address
        // would shift the items behind it, which is why the memo refuses one; see
        // addressSeparators().
        QCOMPARE(field(paid[0], 120),
                 Mobile + "|" + BudiName + "|15-03-1989|K320101|PEDAGANG|3201|08:00|17:00|" +
                     "KOTA BOGOR#JL MAWAR NO 5 RT 01#BOGOR TENGAH#PABATON#16111|" +
                     ContributionRecord);

        const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
        QCOMPARE(jobs.size(), 1);
        // "ASLI" marks the first receipt; the reprint on the payment page carries "COPY" instead.
        QVERIFY(jobs[0].bytes.contains("ASLI"));
        QCOMPARE(form->registrationPanel(), Panel::A);
        QVERIFY(form->txtNoeKTP->text().isEmpty());
        QCOMPARE(gridCells(form->AdvStringGrid1), QByteArrayList(6, "0"));
        QCOMPARE(fx.management("200", mark).size(), 1);

        const QByteArray name = PadRight(BudiName, 30);
        // Compared as a whole list, so an extra, missing or moved line fails. The six lines follow
        // the six requests: identity, job locations, calculation, towns, offices and payment. The
        // calculation's brackets are empty because panel D, with its province box, has not been
        // reached by then.
        QCOMPARE(screenLog(),
                 (QByteArrayList{
                     "Registrasi " + Budi + "   Nama : " + name + "   pc.999991",
                     "Registrasi " + Budi + "   pc.999991",
                     "Hitung Iuran " + Budi + "   Nama : " + name + "   pc.999991  prov.()",
                     "Registrasi " + Budi + "   Nama : " + name + "   pc.999991  prov.(JAWA BARAT" +
                         Blanks100 + "32)",
                     "Registrasi " + Budi + "   Nama : " + name +
                         "   pc.999991  prov.(KABUPATEN BOGOR" + Blanks100 + "3201)",
                     "Registrasi " + Budi + "   Nama : " + name + "   pc.999991   4.22700",
                 }));
    }

    // The payment page: SITI AMINAH's open contribution, DEWI ANGGRAINI's calculated one,
    // AHMAD FAUZI's NIK cut to 17 in "04", and a receipt copy.
    void paymentPage()
    {
        open();
        // A fixed size, with the events handled before the button is measured, so that the layout
        // has settled and the two measurements can be compared.
        form->resize(1100, 640);
        form->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        const QSize checkButton = form->btnCekNik->size();
        int mark = fx.mark();
        checkNik(Siti);
        QCoreApplication::processEvents();
        // The check's answer shows its columns beside the button, which keeps its size.
        QCOMPARE(form->btnCekNik->size(), checkButton);
        QCOMPARE(form->btnCetakUlang->width(), checkButton.width());
        QList<QJsonObject> steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // The member check is a short query too: 29 bytes and no entries beyond the NIK.
        QCOMPARE(field(steps[0], 48), "9999910" + PadRight(Siti, 20) + "06");
        QVERIFY(form->btnDetail->isVisible());
        // The answer shows two contributions side by side. The first column's code, 800101, is the
        // one reprinted further down, the second column's, 800202, the one still to be paid.
        QCOMPARE(form->lblKodeIuran1->text(), QStringLiteral("800101"));
        QCOMPARE(form->lblStatusIuran2->text(), QStringLiteral("BELUM BAYAR"));
        QCOMPARE(CheckedNik, Siti);

        mark = fx.mark();
        click(form->btnDetail);
        steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // From here the contribution's code takes the place of the NIK in the 20 bytes, and the
        // prefix is "9999810".
        QCOMPARE(field(steps[0], 48), "9999810" + PadRight("800202", 20) + "08");
        // An unpaid contribution leads to panel G, where its amount is fixed and nothing is
        // calculated.
        QCOMPARE(form->paymentPanel(), Panel::G);
        QVERIFY(form->txtResponse->toPlainText().contains(QStringLiteral("\nTOTAL : Rp 150.000")));
        // Kept in the twelve digits in which the payment sends it as field 4.
        QCOMPARE(OpenContributionAmount, QByteArray("000000150000"));
        QVERIFY(TmpResponse.startsWith("XX"));

        mark = fx.mark();
        click(form->dxButton5, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::shown()[0].text, confirmation("PEMBAYARAN", Siti, "150.000"));
        QCOMPARE(MessageScript::last().text, Done);
        QList<QJsonObject> paid = sent("180000", mark);
        QCOMPARE(paid.size(), 1);
        QCOMPARE(field(paid[0], 4), QByteArray("000000150000"));
        QCOMPARE(field(paid[0], 92), QByteArray("00"));
        QCOMPARE(field(paid[0], 127), QByteArray("002"));
        QCOMPARE(form->paymentPanel(), Panel::E);
        QVERIFY(form->txtNik->text().isEmpty());

        // The list of shown boxes grows until it is cleared, and the next payment reads its
        // confirmation at index 0.
        MessageScript::clear();
        checkNik(Dewi);
        click(form->btnDetail);
        QCOMPARE(form->paymentPanel(), Panel::F);
        QCOMPARE(form->lblNik->text().toLatin1(), Dewi);
        fillPayment();
        mark = fx.mark();
        click(form->btnHitungIuranPay);
        steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // The name's 30 bytes stay blank, and the date is the program's own, as this page asks for
        // neither name nor birth date.
        QCOMPARE(field(steps[0], 48), "9999810" + PadRight(Dewi, 20) + "04" + "15032024102030" +
                                          QByteArray(30, ' ') + "000003500000" +
                                          QByteArray(12, '0') +
                                          PadRight("JHT=N:01#JKK=Y:01#JKM=Y:01", 64) + "      3201");
        // The fifth amount, 5.000 on the registration page, is 0 here, so the total is 8.400 +
        // 6.800 + 2.500 = 17.700. The month follows as a seventh value.
        QCOMPARE(gridCells(form->AdvStringGrid2),
                 (QByteArrayList{"0", "8.400", "6.800", "2.500", "0", "17.700", "03-2024"}));
        QCOMPARE(form->lblblth->text(), QStringLiteral("03-2024"));
        // Set by a calculation whose inputs have not changed since, the state in which btnBayar
        // pays without asking for a new one.
        QVERIFY(ContributionCurrent);

        mark = fx.mark();
        click(form->btnBayar, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::shown()[0].text, confirmation("PEMBAYARAN", Dewi, "17.700"));
        QCOMPARE(MessageScript::last().text, Done);
        paid = sent("180000", mark);
        QCOMPARE(paid.size(), 1);
        QCOMPARE(field(paid[0], 4), QByteArray("000000017700"));
        QCOMPARE(field(paid[0], 11), QByteArray("000001"));
        // Only the 2.500 is sent as an amount here, after twelve zeros; the whole 17.700 stands in
        // field 4. The month comes twice, once padded with blanks to 32 bytes and once with zeros
        // on its left to 42, which brings the template to 171 bytes again.
        QCOMPARE(field(paid[0], 48), "9999810" + PadRight(Dewi, 20) + "02" + "15032024102030" +
                                         QByteArray(30, ' ') + QByteArray(12, '0') +
                                         "000000002500" + PadRight("03-2024", 32) +
                                         QByteArray("03-2024").rightJustified(42, '0'));
        // No name: the payment page has none of its own.
        QCOMPARE(field(paid[0], 120), "3201||OJEK|08:00|17:00|" + ContributionRecord);
        // This page has no office to choose, while a registration sends the office's code and name
        // here.
        QVERIFY(field(paid[0], 121).isEmpty());

        MessageScript::clear();
        checkNik(Ahmad);
        click(form->btnDetail);
        fillPayment();
        mark = fx.mark();
        click(form->btnHitungIuranPay);
        steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // The entry has 18 digits and the calculation sends the first 17, padded to 20. Only the
        // first 29 bytes, up to the step digits, are compared.
        QCOMPARE(field(steps[0], 48).left(29), "9999810" + PadRight(Ahmad.left(17), 20) + "04");

        // The two payments above have printed already, so the copy is counted from here.
        const int jobs = int(fx.printedJobs().size());
        MessageScript::clear();
        checkNik(Siti);
        mark = fx.mark();
        click(form->btnCetakUlang);
        steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        // The copy is asked for by the first column's code, not by the NIK.
        QCOMPARE(field(steps[0], 48), "9999910" + PadRight("800101", 20) + "07");
        QCOMPARE(fx.printedJobs().size(), jobs + 1);
        QVERIFY(fx.printedJobs().last().bytes.contains("COPY"));
        // A copy prints without a question or an end message. The list was cleared before the
        // member check, so that check raised no box either.
        QCOMPARE(MessageScript::shown().size(), 0);

        // Only the last two lines, those of the member check and the copy; the earlier steps have
        // logged lines of their own.
        QCOMPARE(screenLog().mid(screenLog().size() - 2),
                 (QByteArrayList{"Registrasi " + Siti + "   pc.999991",
                                 "cetak ulang 800101   pc.999991"}));
    }

    // The checks before a request: their texts, and nothing sent.
    void refusedUnsent_data()
    {
        // The number decides how far refusedUnsent() walks: 0 and 1 stay before panel C, 2 to 4 go
        // through it, 5 and above use the payment page. A new row has to fit into these ranges.
        QTest::addColumn<int>("what");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no KTP") << 0 << QByteArray("DATA YANG ANDA MASUKAN KURANG LENGKAP");
        QTest::newRow("wrong SMS code")
            << 1 << QByteArray("KODE NOTIFIKASI SMS YANG DIINPUTKAN TIDAK SESUAI.");
        QTest::newRow("on before a calculation") << 2 << NotCalculated;
        QTest::newRow("no job type on panel C") << 3 << QByteArray("FIELD JENIS PEKERJAAN BELUM DIISI");
        QTest::newRow("no office") << 4 << QByteArray("DATA YANG ANDA MASUKAN BELUM LENGKAP");
        QTest::newRow("no NIK") << 5 << QByteArray("MASUKAN NIK TERLEBIH DAHULU");
        QTest::newRow("no job type on panel F") << 6 << QByteArray("JENIS PEKERJAAN BELUM DIISI");
        QTest::newRow("short job type on panel F") << 7 << QByteArray("DATA YANG ANDA MASUKAN BELUM LENGKAP");
    }
    void refusedUnsent()
    {
        QFETCH(int, what);
        QFETCH(QByteArray, text);
        open();
        // The branches only set the stage, the button, its answers and the panel expected
        // afterwards. The press and the checks at the end are shared by the rows.
        Panel stays = Panel::A;
        QList<quint8> answers{MessageButton::OK};
        QAbstractButton *button = nullptr;
        if (what == 0) {
            button = form->btnProses;
        } else if (what == 1) {
            testsupport::type(form->txtNoeKTP, QString::fromLatin1(Budi));
            click(form->btnProses);
            // One digit off the code the host sent, 482913.
            testsupport::type(form->txtNotifikasi, QStringLiteral("482914"));
            button = form->dxButton1;
            stays = Panel::B;
        } else if (what <= 4) {
            toPanelC();
            fillRegistration();
            stays = Panel::C;
            button = form->dxButton2;
            if (what == 3) {
                // Calculated first, and a changed job type leaves the calculation standing. What
                // stops dxButton2 is then the empty entry and not a missing calculation.
                click(form->btnHitungIuran);
                form->txtJenisPekerjaan->clear();
            } else if (what == 4) {
                click(form->btnHitungIuran);
                click(form->dxButton2);
                stays = Panel::D;
                button = form->btnDaftar;
                // The confirmation comes before the office is checked, so one more answer is
                // needed, ahead of the OK.
                answers.prepend(MessageButton::Ya);
            }
        } else {
            form->PageControl1->setCurrentIndex(1);
            stays = Panel::E;
            button = form->btnCekNik;
            if (what >= 6) {
                toPanelF();
                stays = Panel::F;
                form->txtJenisPekerjaanPay->clear();
                button = form->btnHitungIuranPay;
                if (what == 7) {
                    // With the entry empty this is the refusal of the row before. It is pressed
                    // again once "OJ" stands there: two letters are enough to calculate, but not
                    // to pay.
                    click(form->btnHitungIuranPay, {MessageButton::OK});
                    testsupport::type(form->txtJenisPekerjaanPay, QStringLiteral("OJ"));
                    click(form->btnHitungIuranPay);
                    button = form->btnBayar;
                    answers.prepend(MessageButton::Ya);
                }
            }
        }
        // The walk to the button has sent requests and may have raised boxes. From here on only
        // the press itself counts.
        MessageScript::clear();
        const int mark = fx.mark();
        click(button, answers);
        QCOMPARE(MessageScript::last().text, text);
        QCOMPARE(MessageScript::last().code, QByteArray("F02:I-TR"));
        QCOMPARE(fx.requests(mark).size(), 0);
        // Relies on the order of the Panel values: A to D belong to the registration page, E and
        // the later ones to the payment page.
        if (stays <= Panel::D)
            QCOMPARE(form->registrationPanel(), stays);
        else
            QCOMPARE(form->paymentPanel(), stays);
        if (what == 6)
            QVERIFY(form->txtJenisPekerjaanPay->hasFocus());
    }

    // An entry changed after a calculation: the inputs of "04" spend it, job type and hours
    // keep it.
    void changedAfterCalculation_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("pays");
        // Five changes on each of the two pages make ten rows; the result depends on the change
        // and not on the page.
        for (bool reg : {true, false}) {
            const char *page = reg ? "registration: " : "payment: ";
            QTest::addRow("%sincome", page) << reg << 0 << false;
            QTest::addRow("%speriod", page) << reg << 1 << false;
            QTest::addRow("%sjob location", page) << reg << 2 << false;
            QTest::addRow("%sjob type", page) << reg << 3 << true;
            QTest::addRow("%shours", page) << reg << 4 << true;
        }
    }
    void changedAfterCalculation()
    {
        QFETCH(bool, registration);
        QFETCH(int, change);
        QFETCH(bool, pays);
        open();
        if (registration) {
            toPanelC();
            fillRegistration();
            click(form->btnHitungIuran);
        } else {
            toPanelF();
            click(form->btnHitungIuranPay);
        }
        // The pointers choose the page once, so the switch below makes the same change on either.
        QComboBox *period = registration ? form->cbxPeriodeProgram : form->cbxPeriodeProgramPay;
        QComboBox *location = registration ? form->cbxLokasiPekerjaan : form->cbxLokasiPekerjaanPay;
        TvkRupiahEdit *income = registration ? form->txtJmlPenghasilan : form->txtJumlahPenghasilanPay;
        QLineEdit *job = registration ? form->txtJenisPekerjaan : form->txtJenisPekerjaanPay;
        QTimeEdit *from = registration ? form->dtpJamAwal : form->dtpJamAwalPay;
        QTableWidget *grid = registration ? form->AdvStringGrid1 : form->AdvStringGrid2;
        switch (change) {
        case 0:
            TProductForm::setRupiah(income, 5000000);
            break;
        case 1:
            // Has to differ from the index 0 set by the fill, as QComboBox reports nothing when
            // the same index is set again.
            period->setCurrentIndex(4);
            break;
        case 2:
            location->setCurrentIndex(indexOf(location, "KOTA BANDUNG"));
            break;
        case 3:
            testsupport::type(job, QStringLiteral(" SUPIR"));
            break;
        case 4:
            // The hours start at 08:00, so this is a real change.
            from->setTime(QTime(7, 0));
            break;
        }
        // A spent calculation shows at once as a total of "0", before any button is pressed; one
        // that still stands keeps its total.
        QCOMPARE(gridCells(grid).at(5) == "0", !pays);

        const int mark = fx.mark();
        if (registration) {
            if (pays) {
                click(form->dxButton2);
                chooseOffice();
                click(form->btnDaftar, {MessageButton::Ya, MessageButton::OK});
            } else {
                // The registration page stops here already, on panel C, so the office and the
                // confirmation are never reached.
                click(form->dxButton2, {MessageButton::OK});
            }
        } else {
            // The payment page asks for the confirmation first, so both outcomes take two answers:
            // the OK closes either the end message or the call for a new calculation.
            click(form->btnBayar, {MessageButton::Ya, MessageButton::OK});
        }
        QCOMPARE(sent("180000", mark).size(), pays ? 1 : 0);
        QCOMPARE(MessageScript::last().text,
                 pays ? Done : (registration ? NotCalculated : Recalculate));
    }

    // A calculation of the payment page does not let the registration page go on: each page
    // pays on its own calculation.
    void oneRecordTwoPages()
    {
        open();
        toPanelF();
        click(form->btnHitungIuranPay);
        // The record is shared by the two pages. This makes sure it is filled, or the refusal
        // below would prove nothing.
        QVERIFY(!ContributionRecord.isEmpty());
        form->PageControl1->setCurrentIndex(0);
        toPanelC();
        fillRegistration();
        // Marked after the fill, which sends requests of its own.
        const int mark = fx.mark();
        click(form->dxButton2, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, NotCalculated);
        QCOMPARE(form->registrationPanel(), Panel::C);
        QCOMPARE(sent("380000", mark).size(), 0);
        // The payment page kept what it showed while the other page was used.
        form->PageControl1->setCurrentIndex(1);
        // The page was left on panel F after its calculation and is found on its first panel, E.
        QCOMPARE(form->paymentPanel(), Panel::E);
    }

    // The JHT box: nothing before a calculation, a recalculation after one, and when that gets
    // no answer the box goes back and the payment needs a new calculation.
    void jhtBox()
    {
        open();
        toPanelF();
        int mark = fx.mark();
        // Before a calculation the box only changes its state; the tick is then sent with the
        // calculation.
        form->chkJhtPay->click();
        QVERIFY(form->chkJhtPay->isChecked());
        QCOMPARE(sent("380000", mark).size(), 0);

        click(form->btnHitungIuranPay);
        QCOMPARE(gridCells(form->AdvStringGrid2).at(0), QByteArray("70.000"));
        mark = fx.mark();
        // Takes the tick away again. With "JHT=N" the first amount falls from 70.000 to 0 and the
        // total is 17.700.
        form->chkJhtPay->click();
        QList<QJsonObject> steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        QVERIFY(field(steps[0], 48).contains("JHT=N:01#"));
        QCOMPARE(gridCells(form->AdvStringGrid2).at(0), QByteArray("0"));
        QCOMPARE(gridCells(form->AdvStringGrid2).at(5), QByteArray("17.700"));

        // Added only now, because the fault goes by the code "380000" and the member, and the
        // earlier check and calculations would have met it too.
        QVERIFY(fx.sim->addFault({{"code", "380000"},
                                  {"customer", QString::fromLatin1(Dewi)},
                                  {"no_answer", true}}));
        mark = fx.mark();
        // The box is clicked directly and not through the helper, so the answer to the message has
        // to be queued by hand beforehand.
        MessageScript::queue(MessageButton::OK);
        form->chkJhtPay->click();
        QCOMPARE(MessageScript::last().text, NoAnswer);
        QVERIFY(!form->chkJhtPay->isChecked());
        // Putting the box back changes its state once more. The flag must be on again afterwards,
        // and the single request below shows that the way back started no second calculation.
        QVERIFY(JhtRecalcEnabled);
        QCOMPARE(sent("380000", mark).size(), 1);
        QCOMPARE(gridCells(form->AdvStringGrid2).at(5), QByteArray("0"));

        mark = fx.mark();
        click(form->btnBayar, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::last().text, Recalculate);
        QCOMPARE(sent("180000", mark).size(), 0);
    }

    // The registration page's JHT box recalculates after a calculation only.
    void jhtBoxRegistration()
    {
        open();
        toPanelC();
        fillRegistration();
        int mark = fx.mark();
        form->chkJht->click();
        QCOMPARE(sent("380000", mark).size(), 0);
        // Back to unticked, so that the calculation runs without JHT and the next click is the one
        // that brings "JHT=Y".
        form->chkJht->click();
        click(form->btnHitungIuran);
        mark = fx.mark();
        form->chkJht->click();
        const QList<QJsonObject> steps = sent("380000", mark);
        QCOMPARE(steps.size(), 1);
        QVERIFY(field(steps[0], 48).contains("JHT=Y:01#"));
        QCOMPARE(gridCells(form->AdvStringGrid1).at(0), QByteArray("70.000"));
    }

    // The three payments without an answer and refused once.
    void paymentFaults_data()
    {
        QTest::addColumn<int>("payment");
        QTest::addColumn<bool>("answered");
        // Two faults for three payments, six rows.
        for (bool answered : {false, true}) {
            const char *how = answered ? "refused" : "no answer";
            QTest::addRow("registration, %s", how) << int(Pay::Registration) << answered;
            QTest::addRow("contribution, %s", how) << int(Pay::Contribution) << answered;
            QTest::addRow("open contribution, %s", how) << int(Pay::Open) << answered;
        }
    }
    void paymentFaults()
    {
        QFETCH(int, payment);
        QFETCH(bool, answered);
        const Pay pay = Pay(payment);
        open();
        QByteArray id;
        QPushButton *button = nullptr;
        // From the page's first panel to its payment button.
        const auto toPayment = [&] {
            if (pay == Pay::Registration) {
                toPanelD();
                // Set along with the button on each call, since the unanswered rows walk this way
                // a second time.
                id = Budi;
                button = form->btnDaftar;
            } else if (pay == Pay::Contribution) {
                toPanelF();
                click(form->btnHitungIuranPay);
                id = Dewi;
                button = form->btnBayar;
            } else {
                checkNik(Siti);
                click(form->btnDetail);
                id = Siti;
                button = form->dxButton5;
            }
        };
        toPayment();
        // The simulator finds a payment by the identity in its template, and for an open
        // contribution that is the contribution's code. The messages to the cashier still name the
        // NIK.
        const QByteArray aim = pay == Pay::Open ? QByteArray("800202") : id;
        // The refusal applies once, so a second payment gets the simulator's own answer. The "|"
        // in field 62 comes out as a line break in the message.
        if (answered)
            QVERIFY(fx.sim->addFault({{"code", "180000"},
                                      {"customer", QString::fromLatin1(aim)},
                                      {"count", 1},
                                      {"set_fields", QJsonObject{{"39", "05"},
                                                                 {"62", "DITOLAK|COBA LAGI"}}}}));
        else
            // Never seen by the host, so nothing there stops a second one: only the day's
            // journal can.
            QVERIFY(fx.sim->addFault({{"code", "180000"},
                                      {"customer", QString::fromLatin1(aim)},
                                      {"delay_ms", 900},
                                      {"close_unhandled", true}}));
        int mark = fx.mark();
        // Read while the payment waits for its answer: what a crash then would leave.
        QByteArray notice;
        // Declared after notice and so destroyed before it, as the timer's function writes to
        // notice by reference.
        QTimer reading; // ends with this case, whether it fired or not
        reading.setSingleShot(true);
        connect(&reading, &QTimer::timeout, [&notice] { notice = crashNotice(); });
        // 300 ms falls between sending the payment and the 900 ms after which the simulator closes
        // the connection. It fires inside the click below, whose wait for the answer handles
        // events.
        reading.start(300);
        click(button, {MessageButton::Ya, MessageButton::OK});
        QList<QJsonObject> paid = sent("180000", mark);
        QCOMPARE(paid.size(), 1);
        QVERIFY(button->isEnabled());
        // Taken from the request itself, so the checks below hold for the three payments with
        // their different totals.
        const qint64 amount = field(paid[0], 4).toLongLong();
        // A refusal may arrive before the timer fires, so the notice is read in the unanswered
        // rows only.
        if (!answered) {
            QVERIFY2(notice.contains("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):\r\n"),
                     notice.constData());
            QVERIFY2(notice.contains(" ID " + aim + " "), notice.constData());
            QVERIFY2(notice.contains("STATUS BELUM DIKETAHUI    : " + rupiahText(amount)),
                     notice.constData());
        }
        QCOMPARE(fx.printedJobs().size(), 0);
        const bool registration = pay == Pay::Registration;
        const Panel first = registration ? Panel::A : Panel::E;
        const Panel panel = registration ? form->registrationPanel() : form->paymentPanel();
        if (!answered) {
            // The payment page can point to its reprint button for finding out what became of the
            // payment; the registration page has none to offer.
            QCOMPARE(MessageScript::last().text,
                     unknownOutcomeText(id, registration ? "KTP" : "NIK",
                                        registration ? OutcomeCheck::NetworkOnly
                                                     : OutcomeCheck::ReprintButton));
            QCOMPARE(panel, first);
            mark = fx.mark();
            MessageScript::clear();
            // The page is back on its first panel and the button's own panel is gone. A press that
            // still reaches it must neither ask nor send.
            button->click();
            QCOMPARE(MessageScript::shown().size(), 0);
            QCOMPARE(sent("180000", mark).size(), 0);
            // Asked again from the start, the day's journal holds the member's payment.
            toPayment();
            mark = fx.mark();
            // Now the confirmation appears as usual, and the journal stops the payment after it,
            // before anything is sent.
            click(button, {MessageButton::Ya, MessageButton::OK});
            QVERIFY2(MessageScript::last().text.contains(
                         " HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM DIKETAHUI (" +
                         rupiahText(amount) + ")"),
                     MessageScript::last().text.constData());
            QCOMPARE(sent("180000", mark).size(), 0);
            return;
        }
        QCOMPARE(MessageScript::last().text, QByteArray("DITOLAK\r\nCOBA LAGI"));
        // A refusal is a known outcome, so the screen stays on the payment's panel.
        QVERIFY(panel != first);
        mark = fx.mark();
        // A registration or contribution has used up its calculation with the refused payment, so
        // pressing again asks for a new one. An open contribution has no calculation to lose and
        // is sent again.
        click(button, {MessageButton::Ya, MessageButton::OK});
        if (pay == Pay::Open) {
            // The same template again, from the kept answer. The simulator had booked the
            // first one behind its refused answer, and says so.
            const QList<QJsonObject> again = sent("180000", mark);
            QCOMPARE(again.size(), 1);
            // The whole request is compared, not just its amount or template.
            QCOMPARE(SimFixture::rawBytes(again[0]), SimFixture::rawBytes(paid[0]));
            QCOMPARE(MessageScript::last().text, QByteArray("IURAN SUDAH TERBAYAR"));
        } else {
            QCOMPARE(MessageScript::last().text, registration ? NotCalculated : Recalculate);
            QCOMPARE(sent("180000", mark).size(), 0);
        }
    }

    // Declining a confirmation: panel D and F stay as they are, panel G resets its page.
    void declined_data()
    {
        QTest::addColumn<int>("payment");
        QTest::newRow("registration") << int(Pay::Registration);
        QTest::newRow("contribution") << int(Pay::Contribution);
        QTest::newRow("open contribution") << int(Pay::Open);
    }
    void declined()
    {
        QFETCH(int, payment);
        open();
        QPushButton *button = nullptr;
        Panel after = Panel::D;
        if (Pay(payment) == Pay::Registration) {
            toPanelD();
            button = form->btnDaftar;
        } else if (Pay(payment) == Pay::Contribution) {
            toPanelF();
            click(form->btnHitungIuranPay);
            button = form->btnBayar;
            after = Panel::F;
        } else {
            checkNik(Siti);
            click(form->btnDetail);
            button = form->dxButton5;
            after = Panel::E;
        }
        const int mark = fx.mark();
        // A single answer, since after Tidak no further box follows.
        click(button, {MessageButton::Tidak});
        QCOMPARE(fx.requests(mark).size(), 0);
        QCOMPARE(Pay(payment) == Pay::Registration ? form->registrationPanel() : form->paymentPanel(),
                 after);
        // The calculation survives as well, so the payment can be pressed again without a new one.
        if (after == Panel::F)
            QCOMPARE(gridCells(form->AdvStringGrid2).at(5), QByteArray("17.700"));
    }

    // Answers that do not read as the screen expects.
    void badAnswers_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("code B no number") << 0;
        QTest::newRow("identity of five items") << 1;
        QTest::newRow("five amounts") << 2;
    }
    void badAnswers()
    {
        QFETCH(int, what);
        open();
        int mark = fx.mark();
        if (what == 0) {
            // The third item should be a number. The check itself accepts the answer, and only
            // btnDetail finds it unreadable, before sending anything.
            QVERIFY(fx.sim->addFault({{"code", "380000"},
                                      {"customer", QString::fromLatin1(Siti)},
                                      {"set_fields", QJsonObject{{"62", "800101|LUNAS|ABC|-"}}}}));
            checkNik(Siti);
            mark = fx.mark();
            click(form->btnDetail, {MessageButton::OK});
            QCOMPARE(MessageScript::last().text, QByteArray(labour::RefusedEmptyText));
            QCOMPARE(form->paymentPanel(), Panel::E);
            QCOMPARE(fx.requests(mark).size(), 0);
        } else if (what == 1) {
            // Too few items for an identity. Panel B opens all the same, but no SMS code has been
            // taken from the answer.
            QVERIFY(fx.sim->addFault({{"code", "380000"},
                                      {"customer", QString::fromLatin1(Budi)},
                                      {"set_fields",
                                       QJsonObject{{"62", "BOGOR|16111|KOTA BOGOR|b@c.id|JL MAWAR"}}}}));
            testsupport::type(form->txtNoeKTP, QString::fromLatin1(Budi));
            click(form->btnProses);
            QCOMPARE(form->registrationPanel(), Panel::B);
            QVERIFY(NotificationCode.isEmpty());
            // An empty code is never matched, not even by an empty entry.
            click(form->dxButton1, {MessageButton::OK});
            QCOMPARE(MessageScript::last().text,
                     QByteArray("KODE NOTIFIKASI SMS YANG DIINPUTKAN TIDAK SESUAI."));
            QCOMPARE(form->registrationPanel(), Panel::B);
        } else {
            toPanelF();
            // Five amounts, with the total missing. Added after toPanelF(), whose member check
            // goes by the same code and NIK and would have received this answer.
            QVERIFY(fx.sim->addFault({{"code", "380000"},
                                      {"customer", QString::fromLatin1(Dewi)},
                                      {"set_fields", QJsonObject{{"62", "0#8400#6800#2500#0"}}}}));
            click(form->btnHitungIuranPay, {MessageButton::OK});
            QCOMPARE(MessageScript::last().text, QByteArray(labour::RefusedEmptyText));
            // An answer that does not read leaves no amounts behind, so the payment below is
            // refused as if nothing had been calculated.
            QCOMPARE(gridCells(form->AdvStringGrid2).at(5), QByteArray("0"));
            mark = fx.mark();
            click(form->btnBayar, {MessageButton::Ya, MessageButton::OK});
            QCOMPARE(MessageScript::last().text, Recalculate);
            QCOMPARE(sent("180000", mark).size(), 0);
        }
    }

    // "|" typed or pasted into the address memo is refused and leaves it as it was.
    void addressSeparators()
    {
        open();
        testsupport::type(form->txtNoeKTP, QString::fromLatin1(Budi));
        click(form->btnProses);
        const QString before = form->txtAlamat->toPlainText();
        form->txtAlamat->moveCursor(QTextCursor::End);
        // Queued before the key is pressed. The text is compared at once, while the message is
        // waited for, as it may open only when events are handled.
        MessageScript::queue(MessageButton::OK);
        QTest::keyClicks(form->txtAlamat, QStringLiteral("|"));
        QCOMPARE(form->txtAlamat->toPlainText(), before);
        QTRY_COMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().text,
                 QByteArray("Alamat tidak boleh mengandung karakter | !"));
        QGuiApplication::clipboard()->setText(QStringLiteral("RT 01 | RW 02"));
        MessageScript::queue(MessageButton::OK);
        form->txtAlamat->paste();
        // The whole paste is refused, not merely the "|" within it.
        QCOMPARE(form->txtAlamat->toPlainText(), before);
        // Two, because the box from the typed character is still in the list.
        QTRY_COMPARE(MessageScript::shown().size(), 2);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLabourScreen)
#include "tst_labourScreen.moc"
