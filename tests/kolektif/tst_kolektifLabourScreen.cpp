// The labour collective list and its member entry form against loket-sim's labour host: the NIK
// check "06", the entry form driven while it is modal (job locations "01", the contribution
// "04", storing), editing a listed member and the table rows that result.

#include "listScreenFixture.h"

#include "kolektif/u_kolektifBPJSTK.h"
#include "kolektif/u_kolektifBPJSTKInput.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

using namespace lists;
using namespace kolektif;

namespace
{

const QByteArray Dedi = "3273010101920005"; // a member of the labour host
// Sixteen digits like Dedi, so a check with it passes the length rule and reaches the host.
// nikKeys splits it into the first 15 and the last 1 to stand on both sides of that rule.
const QByteArray Unknown = "3201010101990009";
// The combo items hold a name, 100 blanks and a code in one text, as in "KAB BOGOR", the blanks,
// "3201". Expected items and log lines are built with this run.
const QByteArray Blank100(100, ' ');

// Runs Steps on the entry form once it is shown modally.
class WhenOpen
{
public:
    // The test function is held up in its click until the modal form closes, so a 20 ms timer
    // looks for the form from inside the running event loop and hands it to the steps. Build the
    // object before the click that opens the form and keep it alive until that click has returned.
    explicit WhenOpen(std::function<void(Tf_BPJSTKInput *)> Steps) : m_steps(std::move(Steps))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null both when nothing is modal and when the modal widget is of
            // another class, so the polling goes on until the entry form itself is in front.
            auto *form = qobject_cast<Tf_BPJSTKInput *>(QApplication::activeModalWidget());
            if (!form || m_ran)
                return;
            // Set before the steps run: they spin the event loop themselves, and a further tick
            // would otherwise start them a second time.
            m_ran = true;
            m_timer.stop();
            m_steps(form);
            // Whatever the steps left, the form goes so the test never hangs.
            if (form->isVisible())
                form->reject();
        });
        m_timer.start();
    }
    // Checked after the click, because assertions inside steps that never ran cannot fail.
    // memberCheckFails uses it the other way round, to show that the form stayed away.
    bool ran() const { return m_ran; }

private:
    // A QCOMPARE that fails in the steps returns from this function only. The form is then
    // rejected and the test function carries on after its click.
    std::function<void(Tf_BPJSTKInput *)> m_steps;
    QTimer m_timer;
    bool m_ran = false;
};

// Matches the start of an item because blanks and a code follow the name. The blank at the end of
// "JAWA BARAT " keeps a longer name with the same beginning from matching. Without a match the
// result is -1, which setCurrentIndex takes as no choice.
int indexOf(const QComboBox *box, const QByteArray &start)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).toLatin1().startsWith(start))
            return i;
    }
    return -1;
}

// The entries of a member: JAWA BARAT, KAB BOGOR, income, period "06 BULAN", PEDAGANG.
void fillEntries(Tf_BPJSTKInput *f, qint64 income = 3500000)
{
    // The province has to come first: choosing it fetches the job locations from the host, and the
    // next line searches the box that this fills.
    f->cbxProvinsiPekerjaan->setCurrentIndex(indexOf(f->cbxProvinsiPekerjaan, "JAWA BARAT "));
    f->cbxLokasiPekerjaan->setCurrentIndex(indexOf(f->cbxLokasiPekerjaan, "KAB BOGOR"));
    TProductForm::setRupiah(f->txtJmlPenghasilan, income);
    // The third entry, "06 BULAN": the calculation request then carries 06 for each programme and
    // the contributions cover six months.
    f->cbxPeriodeProgram->setCurrentIndex(2);
    testsupport::type(f->txtJenisPekerjaan, QStringLiteral("PEDAGANG"));
    f->dtpJamAwal->setTime(QTime(7, 30));
    f->dtpJamAkhir->setTime(QTime(16, 0));
}

// Reads column 1 of rows 1 to 6 as shown, with the points between thousands. The sixth row is the
// sum: 50.400 + 40.800 + 2.500 gives 93.700.
QByteArrayList amounts(const Tf_BPJSTKInput *f)
{
    QByteArrayList out;
    for (int r = 1; r <= 6; ++r)
        out.append(gridText(f->AdvStringGrid1, r, 1));
    return out;
}

} // namespace

// A test begins with one labour collector in the local table, opens the list itself and, where
// members are added or edited, prepares a WhenOpen before the click. The host's side is read from
// the simulator's record of requests, the local side from the member table by status.
class TestLabourScreen : public QObject
{
    Q_OBJECT

private:
    // Declared before the form, so that the form is destroyed first even when cleanup did not get
    // that far.
    Fixture fx;
    std::unique_ptr<Tf_KolektifBPPJSTK> form;

    // Only warns on trouble, because QVERIFY returns without a value and cannot be used in a
    // function that gives one. With false the collector box is left unchosen.
    Tf_KolektifBPPJSTK *open(bool chooses = true)
    {
        form = std::make_unique<Tf_KolektifBPPJSTK>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the labour list was not shown");
        if (chooses && !chooseCollector(form->cbxTambahAnggota, LabourCollector))
            qWarning("no labour collector to choose");
        return form.get();
    }

    // Empties the box first, as typed keys would add to what is there. When the check succeeds,
    // the call comes back only after the entry form has closed.
    void check(const QByteArray &nik, const QList<quint8> &answers = {})
    {
        form->txtIdpel->clear();
        type(form->txtIdpel, QString::fromLatin1(nik));
        click(form->btnTambahAnggota, answers);
    }

    // Leaves out the lines that begin with "[Conn", so that the tests search the screen's own
    // entries.
    QByteArrayList screenLog() const
    {
        QByteArrayList lines;
        for (const QByteArray &line : fx.activity()) {
            if (!line.startsWith("[Conn"))
                lines.append(line);
        }
        return lines;
    }

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }
    void init()
    {
        QVERIFY(fx.startAt());
        // open() looks for this collector in the box, so it must be in the table before a list is
        // opened.
        QVERIFY(AddCollector(LabourCollector, "KOLEKTOR BPJS TK CIBIRU", "999981", 0));
    }
    void cleanup()
    {
        // An answer still waiting means that a message box the test counted on never came.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes while the fixture it works with is still running.
        form.reset();
        fx.finish();
    }

    void nikKeys()
    {
        open();
        QCOMPARE(form->txtIdpel->maxLength(), 16);
        type(form->txtIdpel, QStringLiteral("32a73b"));
        QCOMPARE(form->txtIdpel->text(), QStringLiteral("3273"));
        form->txtIdpel->clear();

        // The mark notes how far the recorded traffic has come; later counts take in only what was
        // sent after it.
        const int mark = fx.mark();
        type(form->txtIdpel, QString::fromLatin1(Unknown.left(15)));
        QTest::keyClick(form->txtIdpel, Qt::Key_Return);
        // Enter with 15 digits is silent: neither a request nor a box.
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
        QCOMPARE(MessageScript::shown().size(), 0);

        // A click with 15 says so; Enter with 16 checks.
        click(form->btnTambahAnggota, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, QByteArray("PANJANG NIK HARUS 16 DIGIT"));
        QVERIFY(form->txtIdpel->hasFocus());
        // The answer has to wait in the queue before Enter is pressed, as the key press brings up
        // the box. The one digit typed next completes the 15 that are still in the box.
        MessageScript::queue(MessageButton::OK);
        type(form->txtIdpel, QString::fromLatin1(Unknown.right(1)));
        QTest::keyClick(form->txtIdpel, Qt::Key_Return);
        const QList<QJsonObject> sent = fx.transactions("380000", mark);
        QCOMPARE(sent.size(), 1);
        // Field 48 is a head of 7 characters, the NIK filled with blanks to 20 and the request
        // type 06, so 29 characters in all.
        QCOMPARE(SimFixture::field(sent[0], 48), "9999910" + PadRight(Unknown, 20) + "06");
        QCOMPARE(sent[0].value("entry").toInt(), 21);
    }

    void noCollectorRefusedUnsent()
    {
        open(false);
        const int mark = fx.mark();
        // A NIK the host knows, so that only the missing collector can stop the check.
        check(Dedi, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, QByteArray("KOLEKTOR / ID PELANGGAN MASIH KOSONG."));
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
    }

    void memberCheckFails_data()
    {
        QTest::addColumn<QByteArray>("nik");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("refused") << Unknown << false << QByteArray("NIK TIDAK DITEMUKAN");
        QTest::newRow("unanswered")
            << Dedi << true
            << QByteArray("Proses Registrasi mengalami gangguan,\r\rSilahkan ulangi lagi !");
    }

    void memberCheckFails()
    {
        QFETCH(QByteArray, nik);
        QFETCH(bool, silent);
        QFETCH(QByteArray, text);
        // init has already started the fixture with its usual wait. It is started again with a
        // limit of one second, which the silent row's 2500 ms delay overruns, and the collector is
        // then added for the new start.
        fx.finish();
        QVERIFY(fx.startAt({.timeoutSeconds = 1}));
        QVERIFY(AddCollector(LabourCollector, "KOLEKTOR BPJS TK CIBIRU", "999981", 0));
        if (silent)
            QVERIFY(fx.sim->addFault({{"role", "host"},
                                      {"customer", QString::fromLatin1(nik)},
                                      {"delay_ms", 2500}}));
        else
            QVERIFY(fx.sim->addFault({{"role", "host"},
                                      {"customer", QString::fromLatin1(nik)},
                                      {"set_fields", QJsonObject{{"39", "14"},
                                                                 {"62", "NIK TIDAK|DITEMUKAN"}}}}));
        open();
        // Steps that do nothing, kept for ran(). Should the form open after all, it is rejected at
        // once and the test fails instead of hanging.
        WhenOpen never([](Tf_BPJSTKInput *) {});
        check(nik, {MessageButton::OK});
        QCOMPARE(MessageScript::shown().size(), 1);
        // The bar in field 62 reaches the box as a line break, so the refused row is compared with
        // the text in two lines.
        QCOMPARE(MessageScript::last().text,
                 silent ? text : QByteArray("NIK TIDAK\r\nDITEMUKAN"));
        QVERIFY(!never.ran());
        QVERIFY(LabourMembersWithStatus(1).isEmpty());
    }

    void memberAddedThroughEntryForm()
    {
        open();
        const int mark = fx.mark();
        QByteArray seenNik, seenCollector, seenName;
        QByteArrayList shownAmounts;
        QByteArray locationsRequest, calculationRequest;
        // Starts as true, so that the later check for false passes only when the steps have really
        // read the button.
        bool saveEnabledBefore = true;
        WhenOpen steps([&](Tf_BPJSTKInput *f) {
            seenNik = f->nik();
            seenCollector = f->collectorId();
            seenName = f->memberName();
            QCOMPARE(f->windowTitle(), QStringLiteral("BPJS Ketenagakerjaan"));
            QCOMPARE(f->objectName(), QStringLiteral("f_BPJSTKInput"));
            QVERIFY(!f->chkJht->isChecked());
            QVERIFY(f->chkJKK->isChecked() && !f->chkJKK->isEnabled());
            QCOMPARE(f->txtJmlPenghasilan->text(), QStringLiteral("0"));
            saveEnabledBefore = f->btnSimpan->isEnabled();
            const int beforeList = fx.mark();
            fillEntries(f);
            // The request was sent by the province choice inside fillEntries. If none went out,
            // the string stays empty and the comparison after the click fails, without reading an
            // element that is not there.
            const QList<QJsonObject> lists = fx.transactions("380000", beforeList);
            if (!lists.isEmpty())
                locationsRequest = SimFixture::field(lists[0], 48) + "/" +
                                   SimFixture::field(lists[0], 120);
            QCOMPARE(boxItems(f->cbxLokasiPekerjaan),
                     (QByteArrayList{"KAB BOGOR" + Blank100 + "3201",
                                     "KOTA BANDUNG" + Blank100 + "3273"}));
            const int beforeCalc = fx.mark();
            QTest::mouseClick(f->btnHitungIuran, Qt::LeftButton);
            const QList<QJsonObject> calcs = fx.transactions("380000", beforeCalc);
            if (!calcs.isEmpty())
                calculationRequest = SimFixture::field(calcs[0], 48);
            shownAmounts = amounts(f);
            QVERIFY(f->btnSimpan->isEnabled());
            // For the success box that storing brings up.
            MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnSimpan, Qt::LeftButton);
        });
        // No answers are passed, because the only box comes while the entry form is open and the
        // steps queue for it themselves.
        check(Dedi);

        QVERIFY(steps.ran());
        QCOMPARE(seenNik, Dedi);
        QCOMPARE(seenCollector, QByteArray(LabourCollector));
        // The NIK check brings no name, which is why the stored row has nothing between its second
        // and third bar.
        QCOMPARE(seenName, QByteArray());
        QVERIFY(!saveEnabledBefore);
        // Request type 01 carries the province in field 120, set to the right in ten characters:
        // eight blanks and "32".
        QCOMPARE(locationsRequest,
                 "9999910" + PadRight(Dedi, 20) + "01/" + QByteArray(8, ' ') + "32");
        // JHT unticked, "06 BULAN", income 3.500.000, KAB BOGOR.
        QCOMPARE(calculationRequest,
                 "9999910" + PadRight(Dedi, 20) + "04" + "15032024102030" + QByteArray(30, ' ') +
                     "000003500000" + QByteArray(12, '0') +
                     PadRight("JHT=N:06#JKK=Y:06#JKM=Y:06", 64) + "      3201");
        // JKK 3.500.000 x 24 / 10000 x 6, JKM 6.800 x 6; a member pays no registration.
        QCOMPARE(shownAmounts,
                 (QByteArrayList{"0", "50.400", "40.800", "2.500", "0", "93.700"}));

        const QByteArray row =
            QByteArray(LabourCollector) + "|" + Dedi + "||False|6|3500000|32|3201|07:30|16:00|PEDAGANG";
        QCOMPARE(LabourMembersWithStatus(1), QByteArrayList{row});
        QCOMPARE(MessageScript::last().text, QByteArray("PENAMBAHAN ANGGOTA KOLEKTIF SUKSES."));
        // The hidden column 3 holds the whole stored row joined with "#". Editing and the lists
        // depend on that sign as a separator, so it may not occur in an entry.
        QCOMPARE(gridRows(form->gridPelanggan),
                 QByteArrayList{"1|" + Dedi + "||" + QByteArray(row).replace('|', '#')});
        QVERIFY(form->gridPelanggan->isColumnHidden(3));
        // The whole NIK shows: two members must not look the same.
        QVERIFY(form->gridPelanggan->columnWidth(1) >=
                form->gridPelanggan->fontMetrics().horizontalAdvance(QString::fromLatin1(Dedi)));
        QVERIFY(form->txtIdpel->text().isEmpty());
        // One request each for the NIK check, the job locations and the calculation; storing sends
        // nothing.
        QCOMPARE(fx.transactions("380000", mark).size(), 3);

        const QByteArrayList log = screenLog();
        QVERIFY2(log.contains("Registrasi " + Dedi + "   pc.999991"), log.join('\n').constData());
        QVERIFY(log.contains("Hitung Iuran " + Dedi + "   Nama : " + PadRight("kolektif", 30) +
                             "   pc.999991  prov.(JAWA BARAT" + Blank100 + "32)"));
    }

    void calculationChecksInOrder_data()
    {
        QTest::addColumn<qint64>("income");
        QTest::addColumn<int>("period");
        QTest::addColumn<QByteArray>("province");
        QTest::addColumn<bool>("location");
        QTest::addColumn<QByteArray>("text");
        // Everything is missing here and the income text still comes, which shows that the income
        // is tested first.
        QTest::newRow("no income") << qint64(0) << -1 << QByteArray() << false
                                   << QByteArray("JUMLAH PENGHASILAN PERBULAN BELUM DIISI.");
        QTest::newRow("no period") << qint64(2000000) << -1 << QByteArray("JAWA BARAT ") << true
                                   << QByteArray("PERIODE PROGRAM BELUM DIPILIH.");
        QTest::newRow("no location") << qint64(2000000) << 0 << QByteArray("JAWA BARAT ") << false
                                     << QByteArray("LOKASI PEKERJAAN MASIH KOSONG");
        // A province without a list leaves the job locations empty.
        QTest::newRow("empty list") << qint64(2000000) << 0 << QByteArray("BALI") << false
                                    << QByteArray("LOKASI PEKERJAAN MASIH KOSONG");
    }

    void calculationChecksInOrder()
    {
        QFETCH(qint64, income);
        QFETCH(int, period);
        QFETCH(QByteArray, province);
        QFETCH(bool, location);
        QFETCH(QByteArray, text);
        open();
        // Stays at -1 when the steps never got as far as counting, which the expected 0 tells
        // apart.
        int calculations = -1;
        WhenOpen steps([&](Tf_BPJSTKInput *f) {
            if (!province.isEmpty()) {
                // The failed list brings a box of its own, so this row uses two answers: one for
                // the province and one for the calculation.
                if (province == "BALI")
                    MessageScript::queue(MessageButton::OK); // the host has no list
                f->cbxProvinsiPekerjaan->setCurrentIndex(indexOf(f->cbxProvinsiPekerjaan, province));
            }
            if (location)
                f->cbxLokasiPekerjaan->setCurrentIndex(0);
            TProductForm::setRupiah(f->txtJmlPenghasilan, income);
            f->cbxPeriodeProgram->setCurrentIndex(period);
            const int mark = fx.mark();
            MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnHitungIuran, Qt::LeftButton);
            calculations = int(fx.transactions("380000", mark).size());
        });
        check(Dedi);
        QVERIFY(steps.ran());
        QCOMPARE(MessageScript::last().text, text);
        QCOMPARE(MessageScript::last().code, QByteArray("F21:I-TR"));
        QCOMPARE(calculations, 0);
    }

    void calculationShown_data()
    {
        QTest::addColumn<QJsonObject>("set");
        QTest::addColumn<qint64>("income");
        QTest::addColumn<QByteArrayList>("shown");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QByteArray>("text");
        // The host's fifth amount, 10000, is shown as 0 and taken off its total: 150000 becomes
        // 140.000.
        QTest::newRow("registration fee left out")
            << QJsonObject{{"62", "0#50000#40000#2500#10000#150000"}} << qint64(3500000)
            << QByteArrayList{"0", "50.000", "40.000", "2.500", "0", "140.000"} << true
            << QByteArray();
        QTest::newRow("refused") << QJsonObject{} << qint64(500000)
                                 << QByteArrayList{"0", "0", "0", "0", "0", "0"} << false
                                 << QByteArray("PENGHASILAN DI BAWAH UPAH MINIMUM");
    }

    void calculationShown()
    {
        QFETCH(QJsonObject, set);
        QFETCH(qint64, income);
        QFETCH(QByteArrayList, shown);
        QFETCH(bool, saves);
        QFETCH(QByteArray, text);
        // The pattern "*3201" picks out the calculation, whose field 48 ends in the location code;
        // the NIK check ends in 06 and the location request in 01. The refused row sets no fault
        // and gets the host's own answer.
        if (!set.isEmpty())
            QVERIFY(fx.sim->addFault({{"role", "host"},
                                      {"code", "380000"},
                                      {"fields", QJsonObject{{"48", "*3201"}}},
                                      {"set_fields", set}}));
        open();
        QByteArrayList seen;
        bool saveEnabled = false;
        WhenOpen steps([&](Tf_BPJSTKInput *f) {
            fillEntries(f, income);
            if (!text.isEmpty())
                MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnHitungIuran, Qt::LeftButton);
            seen = amounts(f);
            saveEnabled = f->btnSimpan->isEnabled();
        });
        check(Dedi);
        QVERIFY(steps.ran());
        QCOMPARE(seen, shown);
        QCOMPARE(saveEnabled, saves);
        if (!text.isEmpty())
            QCOMPARE(MessageScript::last().text, text);
        // Calculating alone stores nothing, whether it was accepted or refused.
        QVERIFY(LabourMembersWithStatus(1).isEmpty());
    }

    void removalNeedsSelection()
    {
        open();
        // The list has no members, so neither this button nor the edit button can find a selected
        // row.
        click(form->btnHapusAnggota, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text,
                 QByteArray("SEBELUM MELAKUKAN PENGHAPUSAM,\r\nPILIH DAHULU PELANGGAN YANG ADA "
                            "DALAM TABEL"));
        click(form->btnEdit, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text,
                 QByteArray("SEBELUM MELAKUKAN PEMBAHARUAN,\r\nPILIH DAHULU PELANGGAN YANG ADA "
                            "DALAM TABEL"));
        QCOMPARE(MessageScript::last().code, QByteArray("F20:I-TR"));
    }

    void memberRemoved()
    {
        QVERIFY(AddLabourMember({LabourCollector, Dedi, "DEDI", "TRUE", "1", "3500000", "32",
                                 "3201", "08:00", "16:00", "OJEK"},
                                0));
        open();
        form->gridPelanggan->setCurrentCell(0, 1);
        // The answers are used in order: "Ya" for the question, OK for the result.
        click(form->btnHapusAnggota, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MessageScript::shown()[0].text, "Yakin akan menghapus NIK " + Dedi + " ?");
        QCOMPARE(MessageScript::last().text, "NIK " + Dedi + " BERHASIL DIHAPUS.");
        // Removing gives the row status 2 and keeps it in the table, while the list stops showing
        // it.
        QCOMPARE(LabourMembersWithStatus(2).size(), 1);
        QCOMPARE(form->gridPelanggan->rowCount(), 0);
    }

    // Editing a listed member: its stored values chosen again, the period 2 none; stored over
    // it, one row with status 1.
    void memberEdited()
    {
        QVERIFY(AddLabourMember({LabourCollector, Dedi, "DEDI", "TRUE", "2", "3500000", "32",
                                 "3273", "07:00", "15:00", "OJEK"},
                                0));
        open();
        QCOMPARE(gridRows(form->gridPelanggan).size(), 1);
        form->gridPelanggan->setCurrentCell(0, 1);
        QByteArray province, location, job, nik, name;
        int period = 0;
        bool jht = false;
        QTime from, to;
        qint64 income = 0;
        QByteArray periodText;
        WhenOpen steps([&](Tf_BPJSTKInput *f) {
            province = f->cbxProvinsiPekerjaan->currentText().toLatin1();
            location = f->cbxLokasiPekerjaan->currentText().toLatin1();
            period = f->cbxPeriodeProgram->currentIndex();
            jht = f->chkJht->isChecked();
            from = f->dtpJamAwal->time();
            to = f->dtpJamAkhir->time();
            job = f->txtJenisPekerjaan->text().toLatin1();
            income = TProductForm::rupiahOf(f->txtJmlPenghasilan);
            nik = f->nik();
            name = f->memberName();
            // Meant for the first calculation, which is refused for want of a period. The second
            // one, with a period chosen, is given no answer.
            MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnHitungIuran, Qt::LeftButton);
            // Read at once, before a later box can take its place as the last one.
            periodText = MessageScript::last().text;
            // The first entry is stored as period 1, the one value that differs between the old
            // row and the new.
            f->cbxPeriodeProgram->setCurrentIndex(0);
            QTest::mouseClick(f->btnHitungIuran, Qt::LeftButton);
            QTest::mouseClick(f->btnSimpan, Qt::LeftButton);
        });
        click(form->btnEdit);
        QVERIFY(steps.ran());
        QCOMPARE(province, "JAWA BARAT" + Blank100 + "32");
        QCOMPARE(location, "KOTA BANDUNG" + Blank100 + "3273");
        QCOMPARE(period, -1);
        QCOMPARE(periodText, QByteArray("PERIODE PROGRAM BELUM DIPILIH."));
        QVERIFY(jht);
        QCOMPARE(from, QTime(7, 0));
        QCOMPARE(to, QTime(15, 0));
        QCOMPARE(job, QByteArray("OJEK"));
        QCOMPARE(income, qint64(3500000));
        QCOMPARE(nik, Dedi);
        QCOMPARE(name, QByteArray("DEDI"));

        // The row with status 0 is gone, so the edit has replaced it and not added a second one.
        QCOMPARE(LabourMembersWithStatus(0).size(), 0);
        QCOMPARE(LabourMembersWithStatus(1),
                 QByteArrayList{QByteArray(LabourCollector) + "|" + Dedi +
                                "|DEDI|True|1|3500000|32|3273|07:00|15:00|OJEK"});
        // Reloaded: nothing chosen, the grid empty.
        QCOMPARE(form->gridPelanggan->rowCount(), 0);
        QCOMPARE(form->cbxTambahAnggota->currentIndex(), -1);
    }

    // "SIMPAN" stays usable after the entries change; a row the table refuses then leaves the
    // member's old row and says why.
    void refusedStoreKeepsOldRow()
    {
        QVERIFY(AddLabourMember({LabourCollector, Dedi, "DEDI", "TRUE", "1", "3500000", "32",
                                 "3201", "07:00", "15:00", "OJEK"},
                                0));
        open();
        form->gridPelanggan->setCurrentCell(0, 1);
        bool stayed = false;
        WhenOpen steps([&](Tf_BPJSTKInput *f) {
            // The stored period is valid, so this calculation succeeds and enables the save
            // button. Only then is the period taken away, which leaves a row that the table
            // refuses.
            QTest::mouseClick(f->btnHitungIuran, Qt::LeftButton);
            f->cbxPeriodeProgram->setCurrentIndex(-1);
            MessageScript::queue(MessageButton::OK);
            QTest::mouseClick(f->btnSimpan, Qt::LeftButton);
            // The form stays open with stored() false, so the entries can still be corrected;
            // WhenOpen closes it afterwards.
            stayed = f->isVisible() && !f->stored();
        });
        click(form->btnEdit);
        QVERIFY(steps.ran());
        QVERIFY(stayed);
        QCOMPARE(MessageScript::last().text, QByteArray(Tf_BPJSTKInput::NotStoredDataText));
        QCOMPARE(MessageScript::last().code, QByteArray("F21:I-TR"));
        QCOMPARE(LabourMembersWithStatus(0).size(), 1);
        QCOMPARE(LabourMembersWithStatus(1).size(), 0);
    }

    // What the lists and the table could not carry is refused at entry.
    void entryLimits()
    {
        open();
        QByteArray kept, income;
        int jobLength = 0;
        WhenOpen steps([&](Tf_BPJSTKInput *f) {
            MessageScript::queue(MessageButton::OK);
            type(f->txtJenisPekerjaan, QStringLiteral("OJEK#SUPIR"));
            // The box for the "#" may come after the typing has returned, so the test waits until
            // its answer is used up before it reads the text.
            QTRY_COMPARE_WITH_TIMEOUT(MessageScript::pending(), 0, 2000);
            kept = f->txtJenisPekerjaan->text().toLatin1();
            jobLength = f->txtJenisPekerjaan->maxLength();
            // The box starts with "0"; selecting it lets the typed digits replace it. Of the ten
            // typed, the last is dropped.
            f->txtJmlPenghasilan->selectAll();
            type(f->txtJmlPenghasilan, QStringLiteral("1234567890"));
            income = f->txtJmlPenghasilan->text().toLatin1();
        });
        check(Dedi);
        QVERIFY(steps.ran());
        QCOMPARE(kept, QByteArray("OJEKSUPIR"));
        QCOMPARE(jobLength, 30);
        // Nine digits: the table's width.
        QCOMPARE(income, QByteArray("123.456.789"));
    }
};

// Provides main, so this source is a test program of its own. The moc output is included below
// because the class with Q_OBJECT is declared here and not in a header.
QTEST_MAIN(TestLabourScreen)
#include "tst_kolektifLabourScreen.moc"
