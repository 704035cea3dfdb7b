// The labour contribution panel without widgets: what the amounts grid shows for each page, the
// order of the calculation's checks, and the branch-office memo.

#include "products/labourPanels.h"

#include <QTest>

using namespace labour;

// Works only on the values handed to the panel's functions and the texts they return; no widget is
// created.
class TestLabourPanels : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        // The form travels as an int and is cast back in cells(), so the enum needs no meta-type
        // declaration.
        QTest::addColumn<int>("form");
        QTest::addColumn<qint64>("registrationFee");
        QTest::addColumn<QByteArrayList>("cells");
        // The registration page shows the host's six amounts; a member's page shows no
        // registration fee and a total without it.
        QTest::newRow("registration")
            << int(CellForm::Registration) << qint64(5000)
            << QByteArrayList{"70.000", "8.400", "6.800", "2.500", "5.000", "92.700"};
        // The fee of 5000 shows as 0, and the total becomes 92700 - 5000 = 87700.
        QTest::newRow("member")
            << int(CellForm::Member) << qint64(5000)
            << QByteArrayList{"70.000", "8.400", "6.800", "2.500", "0", "87.700"};
        // The fee is taken off the host's total; the cells are not added up again. With a fee of 0
        // the total stays 92.700, although the four amounts shown come to only 87.700.
        QTest::newRow("member without a fee")
            << int(CellForm::Member) << qint64(0)
            << QByteArrayList{"70.000", "8.400", "6.800", "2.500", "0", "92.700"};
    }
    void cells()
    {
        QFETCH(int, form);
        QFETCH(qint64, registrationFee);
        QFETCH(QByteArrayList, cells);
        const Amounts amounts{70000, 8400, 6800, 2500, registrationFee, 92700};
        QCOMPARE(amountCells(amounts, CellForm(form)), cells);
        QVERIFY(calculationShown(cells));
        QVERIFY(!calculationShown(zeroCells()));
        // A total alone does not count as a calculation: the other five cells are all "0", so the
        // 900 is not enough.
        QVERIFY(!calculationShown({"0", "0", "0", "0", "0", "900"}));
    }

    // Each row fills in one more entry than the one before, which fixes the order income, period,
    // location, job type.
    void checks_data()
    {
        QTest::addColumn<qint64>("income");
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("location");
        QTest::addColumn<QByteArray>("jobType");
        QTest::addColumn<bool>("jobTypeNeeded");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QByteArray>("text");
        // Each check names its entry, in this order; the first that fails ends the action.
        QTest::newRow("nothing") << qint64(0) << false << false << QByteArray() << true
                                 << int(PanelEntry::Income)
                                 << QByteArray("JUMLAH PENGHASILAN PERBULAN BELUM DIISI.");
        QTest::newRow("no period") << qint64(3500000) << false << false << QByteArray() << true
                                   << int(PanelEntry::Period)
                                   << QByteArray("PERIODE PROGRAM BELUM DIPILIH.");
        QTest::newRow("no location") << qint64(3500000) << true << false << QByteArray() << true
                                     << int(PanelEntry::JobLocation)
                                     << QByteArray("LOKASI PEKERJAAN MASIH KOSONG");
        QTest::newRow("no job type") << qint64(3500000) << true << true << QByteArray() << true
                                     << int(PanelEntry::JobType)
                                     << QByteArray("JENIS PEKERJAAN BELUM DIISI");
        // The job type is just as empty as in the row above; it passes only because this caller
        // does not ask for it.
        QTest::newRow("job type not asked")
            << qint64(3500000) << true << true << QByteArray() << false << int(PanelEntry::None)
            << QByteArray();
        QTest::newRow("all there") << qint64(3500000) << true << true << QByteArray("OJEK")
                                   << true << int(PanelEntry::None) << QByteArray();
    }
    void checks()
    {
        QFETCH(qint64, income);
        QFETCH(bool, period);
        QFETCH(bool, location);
        QFETCH(QByteArray, jobType);
        QFETCH(bool, jobTypeNeeded);
        QFETCH(int, entry);
        QFETCH(QByteArray, text);
        const PanelCheck check = calculationCheck({income, period, location, jobType}, jobTypeNeeded);
        // Success is PanelEntry::None together with an empty text, so either one can be tested.
        QCOMPARE(int(check.entry), entry);
        QCOMPARE(check.text, text);
    }

    // An item holds the office's lines separated by "#", then a run of blanks and the office code.
    // The memo puts CR LF in place of each "#" and drops the code.
    void officeMemo_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("memo");
        // One of these 100 blanks goes with the code, so the memo's last line keeps 99 of them;
        // they are not trimmed.
        const QByteArray blanks(100, ' ');
        // The cut takes the final line break and the blank and code behind the last line.
        QTest::newRow("three lines")
            << "KANTOR CABANG BOGOR#JL PAJAJARAN NO 1#BOGOR" + blanks + "K320101"
            << "KANTOR CABANG BOGOR\r\nJL PAJAJARAN NO 1\r\nBOGOR" + QByteArray(99, ' ');
        QTest::newRow("one line") << "KANTOR CABANG CIBINONG" + blanks + "K320102"
                                  << "KANTOR CABANG CIBINONG" + QByteArray(99, ' ');
        // With no office chosen there is nothing to cut from, and the memo stays empty.
        QTest::newRow("none chosen") << QByteArray() << QByteArray();
    }
    void officeMemo()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, memo);
        QCOMPARE(officeMemoText(item), memo);
    }
};

// The panel's rules need no display, so a QCoreApplication is enough and the test can run on a
// machine without a screen.
QTEST_GUILESS_MAIN(TestLabourPanels)
#include "tst_labourPanels.moc"
