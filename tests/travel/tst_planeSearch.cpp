// The plane search screen against loket-sim: its controls on opening, the checks before a
// search, the polls on the plane host and the offers as they arrive, a round trip's two leg
// grids and summary, the host's scripted answers, and the cashier's hold on a running search:
// stopping it, selecting and sorting rows meanwhile, closing the screen in the middle.

#include "cashierFixture.h"
#include "heldInput.h"
#include "modalWindow.h"

#include "travel/travelScreens.h"
#include "travel/u_pesawat.h"
#include "travel/upDown.h"

#include "shell/formHost.h"
#include "shell/repaintThrottle.h"
#include "shell/u_MenuUtama.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uTravelState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

using testsupport::CashierFixture;

namespace
{

const QDate InThreeDays(2024, 3, 18);

// The polls (370000 on any host) since a mark.
QList<QJsonObject> polls(const CashierFixture &fx, int since)
{
    return fx.transactions("370000", since);
}

QStringList rows(const QTableView *grid)
{
    QStringList lines;
    const QAbstractItemModel *model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                cells.append(model->index(r, c).data().toString());
        }
        lines.append(cells.join(u'|'));
    }
    return lines;
}

QString cell(const QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// The demo world with these CGK to DPS flights and, when given, the route's poll script.
std::function<void(QJsonObject &)> cgkDps(int flights, const QJsonArray &script = {})
{
    return [flights, script](QJsonObject &world) {
        QJsonArray list;
        for (int i = 0; i < flights; ++i)
            list.append(QJsonObject{{"origin", "CGK"},
                                    {"destination", "DPS"},
                                    {"airline", i % 2 ? "GA" : "JT"},
                                    {"flight", QString("F-%1").arg(i + 1)},
                                    {"departure", QString("%1:00").arg(6 + i % 12, 2, 10, QChar('0'))},
                                    {"arrival", QString("%1:30").arg(8 + i % 12, 2, 10, QChar('0'))},
                                    {"fare", 500000 + 10000 * ((i * 7) % 13)},
                                    {"pair", "P"}});
        world.insert("flights", list);
        if (!script.isEmpty())
            world.insert("poll_script", QJsonObject{{"CGKDPS", script}});
    };
}

QJsonArray repeated(const QJsonObject &Entry, int Count)
{
    QJsonArray list;
    for (int i = 0; i < Count; ++i)
        list.append(Entry);
    return list;
}

} // namespace

class TestPlaneSearch : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;
    std::unique_ptr<Tf_pesawat> form;

    bool open()
    {
        form = std::make_unique<Tf_pesawat>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    bool restart(std::function<void(QJsonObject &)> change)
    {
        fx.finish();
        const bool started = fx.start({.change = std::move(change), .entry = ServiceEntry::Plane});
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        return started;
    }

    void choose(const QString &origin, const QString &destination)
    {
        form->cbbAsal->setCurrentIndex(form->cbbAsal->findText(origin));
        form->cbbTujuan->setCurrentIndex(form->cbbTujuan->findText(destination));
    }

    // CGK to DPS searched until the button reads "CEK &JADWAL" again; boxes: the boxes the
    // search shows.
    bool search(int boxes = 1, int timeoutMs = 15000)
    {
        choose("Jakarta - Cengkareng - CGK", "Bali,Denpasar - DPS");
        for (int i = 0; i < boxes; ++i)
            MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->btnCekJadwal, Qt::LeftButton);
        return waitEnd(timeoutMs);
    }

    bool waitEnd(int timeoutMs = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (form && form->searching() && clock.elapsed() < timeoutMs)
            QTest::qWait(10);
        return form && !form->searching();
    }

    QByteArrayList texts() const { return testsupport::shownTexts(); }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        QVERIFY2(fx.start({.entry = ServiceEntry::Plane}), qPrintable(fx.errorString()));
    }
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        fx.finish();
    }

    void controlsOnOpening();
    void searchChecks_data();
    void searchChecks();
    void oneWaySearch();
    void roundTrip();
    void pollScripts_data();
    void pollScripts();
    void oneAirlineAfterNothing();
    void stopWhilePolling_data();
    void stopWhilePolling();
    void staysResponsive();
    void paintsUnderTheLimit();
    void sortingLosesNothing();
    void closingMidSearch();
    void doubleClickEndsTheSearch();
    void openedFromTheMenu();
    void summaryPageShown();
};

void TestPlaneSearch::controlsOnOpening()
{
    QVERIFY(open());
    QCOMPARE(form->title(), QString("PEMESANAN TIKET PESAWAT"));
    QCOMPARE(form->btnCekJadwal->text(), QString("CEK &JADWAL"));
    QCOMPARE(form->searchTag(), 0);
    QVERIFY(form->btnBayar->isHidden());
    QCOMPARE(form->btnBayar->text(), QString("&BAYAR PEMESANAN"));
    QCOMPARE(form->btnClear->text(), QString("&HAPUS SEMUA"));
    QCOMPARE(form->closeButton()->text(), QString("&TUTUP"));
    for (QDateEdit *picker : {form->dtpTglPergi, form->dtpTglPulang}) {
        QCOMPARE(picker->date(), InThreeDays);
        QCOMPARE(picker->displayFormat(), QString("dd-MM-yyyy"));
    }
    QVERIFY(!form->chkPulang->isChecked());
    QVERIFY(form->dtpTglPulang->isHidden());
    form->chkPulang->click();
    QVERIFY(form->dtpTglPulang->isVisible());
    form->chkPulang->click();
    QVERIFY(form->dtpTglPulang->isHidden());
    // The return date follows a later departure.
    form->dtpTglPergi->setDate(QDate(2024, 3, 25));
    QCOMPARE(form->dtpTglPulang->date(), QDate(2024, 3, 25));

    for (QComboBox *box : {form->cbbAsal, form->cbbTujuan}) {
        QCOMPARE(box->count(), 99);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->itemText(0), QString("Ambon - AMQ"));
        QCOMPARE(box->itemText(98), QString("Yogyakarta - JOG"));
        QVERIFY(box->findText("Jakarta - Cengkareng - CGK") >= 0);
    }
    QCOMPARE(form->cbbMaskapai->count(), 7);
    QCOMPARE(form->cbbMaskapai->itemText(0), QString::fromUtf8("\u2014 SEMUA \u2014"));
    QCOMPARE(form->cbbMaskapai->itemText(2), QString("Garuda  -  GA"));
    QCOMPARE(form->txtDewasa->text(), QString("1"));
    QCOMPARE(form->txtAnak->text(), QString("0"));
    QCOMPARE(form->txtBayi->text(), QString("0"));
    QCOMPARE(form->txtDewasa->maxLength(), 1);
    for (TUpDown *upDown : {form->udDewasa, form->udAnak, form->udBayi}) {
        QCOMPARE(upDown->minimum(), 0);
        QCOMPARE(upDown->maximum(), 9);
    }
    QCOMPARE(form->labelProses->text(), QString("DAFTAR JADWAL PENERBANGAN"));
    QCOMPARE(form->labelProses->height(), 14);
    QCOMPARE(form->layoutMode(), 0);
    QVERIFY(form->grdData->isVisible());
    QVERIFY(form->pnlPP->isHidden());
    for (QTableView *grid : {form->grdData, form->grdPergi, form->grdPulang}) {
        QCOMPARE(grid->model()->columnCount(), 12);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->headerData(8, Qt::Horizontal).toString(), QString("HARGA"));
        QVERIFY(grid->isColumnHidden(9) && grid->isColumnHidden(10) && grid->isColumnHidden(11));
        QVERIFY(grid->isSortingEnabled());
    }
    QVERIFY(!form->grdData->isColumnHidden(2));
    QVERIFY(form->grdPergi->isColumnHidden(2) && form->grdPergi->isColumnHidden(5));
    QCOMPARE(form->grdData->toolTip(), QString("Double Klik : untuk Pemesanan Tiket !! ..."));
    // The header's double click shows and hides the pay button; with no booking it pays
    // nothing.
    QTest::mouseDClick(form->headerStrip(), Qt::LeftButton);
    QVERIFY(form->btnBayar->isVisible());
    form->btnBayar->click();
    QTest::mouseDClick(form->headerStrip(), Qt::LeftButton);
    QVERIFY(form->btnBayar->isHidden());
    // Opening sends nothing (no echo).
    QVERIFY(fx.requests(0).isEmpty() || polls(fx, 0).isEmpty());
}

void TestPlaneSearch::searchChecks_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<QDate>("back");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QByteArray>("text");
    const QString dps = "Bali,Denpasar - DPS";
    QTest::newRow("same airport") << "Jakarta - Cengkareng - CGK" << InThreeDays << QDate()
                                  << QStringList{"1", "0", "0"}
                                  << QByteArray("TEMPAT TUJUAN DAN TEMPAT ASAL TIDAK BOLEH SAMA");
    QTest::newRow("yesterday") << dps << QDate(2024, 3, 14) << QDate() << QStringList{"1", "0", "0"}
                               << QByteArray("PEMESANAN TIDAK BOLEH UNTUK HARI SEBELUMNYA");
    QTest::newRow("return first") << dps << QDate(2024, 3, 18) << QDate(2024, 3, 17)
                                  << QStringList{"1", "0", "0"}
                                  << QByteArray("TANGGAL PULANG TIDAK BOLEH SEBELUM TANGGAL PERGI");
    QTest::newRow("nobody") << dps << InThreeDays << QDate() << QStringList{"0", "0", "0"}
                            << QByteArray("SILAHKAN ISI JUMLAH TIKET YANG AKAN DIPESAN");
    QTest::newRow("five") << dps << InThreeDays << QDate() << QStringList{"2", "2", "1"}
                          << QByteArray("JUMLAH TIKET YANG DIPESAN TIDAK BOLEH MELEBIHI 4");
}

void TestPlaneSearch::searchChecks()
{
    QFETCH(QString, destination);
    QFETCH(QDate, departure);
    QFETCH(QDate, back);
    QFETCH(QStringList, counts);
    QVERIFY(open());
    form->dtpTglPergi->setDate(departure);
    if (back.isValid()) {
        form->chkPulang->setChecked(true);
        form->dtpTglPulang->setDate(back);
    }
    form->txtDewasa->setText(counts[0]);
    form->txtAnak->setText(counts[1]);
    form->txtBayi->setText(counts[2]);
    choose("Jakarta - Cengkareng - CGK", destination);
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnCekJadwal, Qt::LeftButton);
    QTEST(texts().value(0), "text");
    QCOMPARE(texts().size(), 1);
    QVERIFY(!form->searching());
    QCOMPARE(form->btnCekJadwal->text(), QString("CEK &JADWAL"));
    QVERIFY(polls(fx, mark).isEmpty());
    QCOMPARE(form->grdData->model()->rowCount(), 1);
    // Departing today is allowed.
    if (QTest::currentDataTag() == QByteArray("yesterday")) {
        form->dtpTglPergi->setDate(QDate(2024, 3, 15));
        QVERIFY(search());
        QCOMPARE(polls(fx, mark).size(), 4);
    }
}

void TestPlaneSearch::oneWaySearch()
{
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 60}}));
    QVERIFY(open());
    const int mark = fx.mark();
    // Offers show as they come: while poll n waits, the rows of the polls before it show.
    QList<QPair<int, int>> seen; // polls sent, rows shown
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (form->searching())
            seen.append({int(polls(fx, mark).size()), int(form->grdData->model()->rowCount())});
    });
    watch.start(15);
    QVERIFY(search());
    watch.stop();
    QCOMPARE(texts(), QByteArrayList{"PENCARIAN SELESAI!"});
    QCOMPARE(MessageScript::last().label.left(8), QByteArray("U02:I-TR"));

    const QList<QJsonObject> sent = polls(fx, mark);
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent[0].value("entry").toInt(), 26);
    QCOMPARE(sent[0].value("mti").toString(), QString("0200"));
    QCOMPARE(SimFixture::field(sent[0], 3), QByteArray("370000"));
    QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 0);
    QCOMPARE(SimFixture::field(sent[0], 48), QByteArray("3073210CGKDPS1001803202400000000"));
    QCOMPARE(SimFixture::field(sent[0], 120), QByteArray("000000000"));
    QCOMPARE(SimFixture::field(sent[0], 92), QByteArray("00"));
    QVERIFY(SimFixture::field(sent[0], 46).isEmpty());
    QVERIFY(SimFixture::field(sent[0], 127).startsWith("002"));
    for (int i = 1; i < sent.size(); ++i) {
        QCOMPARE(SimFixture::field(sent[i], 120),
                 QByteArray::number(i).rightJustified(6, '0') + "000");
        QCOMPARE(SimFixture::field(sent[i], 48),
                 "3073210CGKDPS100180320240000000000" + QByteArray::number(i).rightJustified(3, '0'));
        QCOMPARE(SimFixture::field(sent[i], 3), QByteArray("370000"));
    }
    bool partly = false;
    for (const auto &[sentThen, shownThen] : seen) {
        QVERIFY2(shownThen >= std::max(1, sentThen - 1) && shownThen <= std::max(1, sentThen),
                 qPrintable(QString("%1 polls, %2 rows").arg(sentThen).arg(shownThen)));
        partly = partly || (sentThen == 3 && shownThen == 2);
    }
    QVERIFY(partly);

    QCOMPARE(form->oneWayOffers().size(), 4);
    const QStringList shown = rows(form->grdData);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], QString("1|Garuda|GA-402|2024-03-18 06:00|2024-03-18 08:55|  0 hari, 2 "
                               "jam, 55 mnt|Y|LANGSUNG|1.260.000"));
    QCOMPARE(shown[3], QString("4|Sriwijaya Air|SJ-272|2024-03-18 21:40|2024-03-19 02:30|  0 hari, "
                               "4 jam, 50 mnt|Y|1 TRANSIT|830.000"));
    QCOMPARE(cell(form->grdData, 0, 11), QString("GA1"));
    QVERIFY(cell(form->grdData, 0, 10).startsWith("CGK|DPS|1|"));
    QCOMPARE(form->oneWayOffers()[0].answer, form->oneWayOffers()[0].answer.trimmed());
    QCOMPARE(form->btnCekJadwal->text(), QString("CEK &JADWAL"));
    QVERIFY(form->btnCekJadwal->isEnabled());
    QCOMPARE(TravelRouteText, QByteArray("CGK - DPS"));
    QCOMPARE(TravelDepartureDate.date(), InThreeDays);
    QCOMPARE(AdultCount, 1);
    QCOMPARE(PlaneDepartureDate.date(), InThreeDays);
    // Selecting a row gives the booking its departure.
    form->grdData->selectRow(2);
    QCOMPARE(TravelDepartureTime, QByteArray("202403180915"));

    // An empty route: both closing boxes, one poll.
    const int again = fx.mark();
    form->cbbTujuan->setCurrentIndex(form->cbbTujuan->findText("Yogyakarta - JOG"));
    MessageScript::clear();
    for (int i = 0; i < 2; ++i)
        MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btnCekJadwal, Qt::LeftButton);
    QVERIFY(waitEnd());
    QCOMPARE(texts(), (QByteArrayList{"JADWAL TIDAK TERSEDIA!", "PENCARIAN SELESAI!"}));
    QCOMPARE(polls(fx, again).size(), 1);
    QCOMPARE(form->grdData->model()->rowCount(), 1);
    QCOMPARE(cell(form->grdData, 0, 0), QString());
}

void TestPlaneSearch::roundTrip()
{
    QVERIFY(open());
    form->chkPulang->setChecked(true);
    form->dtpTglPulang->setDate(QDate(2024, 3, 20));
    const int mark = fx.mark();
    // While polling: the two leg grids alone.
    bool legsWhilePolling = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (form->searching() && !polls(fx, mark).isEmpty())
            legsWhilePolling = form->layoutMode() == 1 && form->pnlPP->isVisible() &&
                               form->grdData->isHidden();
    });
    watch.start(5);
    QVERIFY(search());
    watch.stop();
    QVERIFY(legsWhilePolling);
    QCOMPARE(texts(), QByteArrayList{"PENCARIAN SELESAI!"});
    const QList<QJsonObject> sent = polls(fx, mark);
    QCOMPARE(sent.size(), 7);
    QCOMPARE(SimFixture::field(sent[0], 48), QByteArray("3073210CGKDPS1001803202420032024"));

    QCOMPARE(form->outboundOffers().size(), 4);
    QCOMPARE(form->returnOffers().size(), 3);
    QCOMPARE(form->layoutMode(), 2);
    QVERIFY(form->grdData->isVisible() && form->pnlPP->isVisible());
    QCOMPARE(cell(form->grdPergi, 0, 1), QString("Garuda [GA-402]"));
    QCOMPARE(cell(form->grdPulang, 0, 1), QString("Garuda [GA-403]"));
    QCOMPARE(cell(form->grdPulang, 0, 3), QString("2024-03-20 10:00"));
    // The return grid shows the first outbound offer's pair; the summary sums both prices.
    QCOMPARE(form->grdPulang->model()->rowCount(), 1);
    const QStringList summary = rows(form->grdData);
    QCOMPARE(summary.size(), 2);
    QCOMPARE(summary[0], QString("PERGI|Garuda |GA-402|2024-03-18 06:00|2024-03-18 08:55|  0 hari, "
                                 "2 jam, 55 mnt|Y|LANGSUNG|2.420.000"));
    QCOMPARE(summary[1], QString("PULANG|Garuda |GA-403|2024-03-20 10:00|2024-03-20 10:50|  0 "
                                 "hari, 0 jam, 50 mnt|Y|LANGSUNG|"));
    QCOMPARE(form->grdData->rowSpan(0, 8), 2);
    form->grdData->selectRow(1);
    QCOMPARE(TravelDepartureTime, QByteArray("202403180600"));

    // Another outbound offer: the return grid filtered to its pair, the summary rebuilt.
    form->grdPergi->selectRow(2);
    QTest::mouseClick(form->grdPergi->viewport(), Qt::LeftButton, {},
                      form->grdPergi->visualRect(form->grdPergi->model()->index(2, 0)).center());
    QTRY_COMPARE(cell(form->grdData, 0, 1), QString("Citilink "));
    QCOMPARE(form->grdPulang->model()->rowCount(), 1);
    QCOMPARE(cell(form->grdPulang, 0, 2), QString("QG-681"));
    QCOMPARE(cell(form->grdData, 0, 8), QString("1.500.000"));
    // An outbound offer without a return of its pair: every return offer stays to choose.
    form->grdPergi->selectRow(3);
    QTest::keyClick(form->grdPergi, Qt::Key_Down);
    QTRY_COMPARE(form->grdPulang->model()->rowCount(), 3);
    QCOMPARE(cell(form->grdData, 0, 2), QString("SJ-272"));

    // "&HAPUS SEMUA": every grid back to one empty row, one way.
    form->btnClear->click();
    QCOMPARE(form->layoutMode(), 0);
    for (QTableView *grid : {form->grdData, form->grdPergi, form->grdPulang})
        QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(form->outboundOffers().isEmpty() && form->summary().isEmpty());
}

void TestPlaneSearch::pollScripts_data()
{
    QTest::addColumn<QJsonArray>("script");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("offers");
    QTest::addColumn<QByteArrayList>("boxes");

    const QByteArrayList done{"PENCARIAN SELESAI!"};
    const QByteArrayList none{"JADWAL TIDAK TERSEDIA!", "PENCARIAN SELESAI!"};
    QTest::newRow("end marker") << QJsonArray{} << 5 << 5 << done;
    QTest::newRow("blank offer") << QJsonArray{QJsonObject{}, QJsonObject{{"blank", true}}} << 2
                                 << 1 << done;
    QTest::newRow("three failures")
        << repeated(QJsonObject{{"code", "23"}, {"field_120", ""}}, 3) << 3 << 0
        << QByteArrayList{"GAGAL MEMPROSES RESPON MESSAGE", "JADWAL TIDAK TERSEDIA!",
                          "PENCARIAN SELESAI!"};
    QTest::newRow("at most 61 requests") << repeated(QJsonObject{{"code", "23"}}, 70) << 61 << 0
                                         << none;
    QTest::newRow("23 goes on")
        << QJsonArray{QJsonObject{{"code", "23"}}, QJsonObject{{"code", "29"}},
                      QJsonObject{{"code", "06"}}}
        << 8 << 5 << done;
    QTest::newRow("refusal in poll 1")
        << QJsonArray{QJsonObject{{"code", "05"}, {"text", "RUTE TIDAK DILAYANI"}}} << 1 << 0
        << QByteArrayList{"RUTE TIDAK DILAYANI", "JADWAL TIDAK TERSEDIA!", "PENCARIAN SELESAI!"};
    QTest::newRow("refusal in poll 5")
        << QJsonArray{QJsonObject{}, QJsonObject{}, QJsonObject{}, QJsonObject{},
                      QJsonObject{{"code", "05"}, {"text", "RUTE TIDAK DILAYANI"}}}
        << 6 << 5 << done;
    QTest::newRow("28 in poll 1") << QJsonArray{QJsonObject{{"code", "28"}, {"text", "TUTUP"}}}
                                  << 1 << 0 << QByteArrayList{"TUTUP"};
    QTest::newRow("28 ending") << QJsonArray{QJsonObject{}, QJsonObject{{"code", "28"},
                                                                        {"field_120", "000001001"}}}
                               << 2 << 1 << QByteArrayList();
    QTest::newRow("28 passed over") << QJsonArray{QJsonObject{}, QJsonObject{{"code", "28"}}}
                                    << 6 << 5 << done;
    QTest::newRow("002") << QJsonArray{QJsonObject{}, QJsonObject{{"marker", "002"}}} << 2 << 2
                         << done;
}

void TestPlaneSearch::pollScripts()
{
    QFETCH(QJsonArray, script);
    QFETCH(QByteArrayList, boxes);
    QVERIFY(restart(cgkDps(5, script)));
    QVERIFY(open());
    const int mark = fx.mark();
    QVERIFY(search(int(boxes.size()), 30000));
    QTEST(int(polls(fx, mark).size()), "requests");
    QTEST(int(form->oneWayOffers().size()), "offers");
    QCOMPARE(texts(), boxes);
    // Whatever ended it, the button is back and enabled.
    QCOMPARE(form->btnCekJadwal->text(), QString("CEK &JADWAL"));
    QVERIFY(form->btnCekJadwal->isEnabled());
}

// One airline asked for: a poll with no answer moves field 120 on and the search goes on; with
// all airlines the same answer ends it.
void TestPlaneSearch::oneAirlineAfterNothing()
{
    for (const bool oneAirline : {true, false}) {
        QVERIFY(restart(cgkDps(4)));
        QVERIFY(fx.sim->addFault({{"entry", 26}, {"no_answer", true}, {"count", 1}}));
        QVERIFY(open());
        if (oneAirline)
            form->cbbMaskapai->setCurrentIndex(form->cbbMaskapai->findText("Garuda  -  GA"));
        const int mark = fx.mark();
        QVERIFY(search(oneAirline ? 1 : 2));
        const QList<QJsonObject> sent = polls(fx, mark);
        if (oneAirline) {
            QCOMPARE(SimFixture::field(sent[0], 120), QByteArray("0000GA000"));
            QVERIFY(sent.size() >= 2);
            QCOMPARE(SimFixture::field(sent[1], 120), QByteArray("000001000"));
            // The template's own field 48 again: no answer has replaced it.
            QCOMPARE(SimFixture::field(sent[1], 48), QByteArray("3073210CGKDPS1001803202400000000"));
            QCOMPARE(texts(), QByteArrayList{"PENCARIAN SELESAI!"});
            QVERIFY(!form->oneWayOffers().isEmpty());
        } else {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(texts(), (QByteArrayList{"JADWAL TIDAK TERSEDIA!", "PENCARIAN SELESAI!"}));
        }
        QCOMPARE(MessageScript::pending(), 0);
        form.reset();
        MessageScript::clear();
    }
}

// The stop press sends nothing: the poll in flight comes back and no other goes out; until it
// does the button is disabled. A press the poll's exchange holds back (as it holds every click
// while it waits) is taken once the poll is back, before another is sent, and starts nothing.
void TestPlaneSearch::stopWhilePolling_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("pressed between two polls") << false;
    QTest::newRow("pressed during a poll, held by its exchange") << true;
}

void TestPlaneSearch::stopWhilePolling()
{
    QFETCH(bool, held);
    QVERIFY(restart(cgkDps(10)));
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 300}}));
    QVERIFY(open());
    const int mark = fx.mark();
    bool pressed = false;
    bool disabledAfterPress = false;
    QString captionAfterPress;
    QTimer press;
    connect(&press, &QTimer::timeout, this, [&] {
        if (pressed || polls(fx, mark).size() < 2)
            return;
        if (held && !TDM::exchangeRunning())
            return;
        pressed = true;
        QCOMPARE(form->btnCekJadwal->text(), QString("&SUDAHI PENCARIAN"));
        QCOMPARE(form->searchTag(), 1);
        if (held) {
            testsupport::queueClick(form->btnCekJadwal);
            return;
        }
        form->btnCekJadwal->click();
        disabledAfterPress = !form->btnCekJadwal->isEnabled();
        captionAfterPress = form->btnCekJadwal->text();
    });
    press.start(20);
    QVERIFY(search());
    press.stop();
    QVERIFY(pressed);
    if (!held) {
        QVERIFY(disabledAfterPress);
        QCOMPARE(captionAfterPress, QString("CEK &JADWAL"));
    }
    QTest::qWait(400);
    QCOMPARE(polls(fx, mark).size(), 2);
    QCOMPARE(form->oneWayOffers().size(), 2);
    QCOMPARE(texts(), QByteArrayList{"PENCARIAN SELESAI!"});
    QCOMPARE(form->btnCekJadwal->text(), QString("CEK &JADWAL"));
    QVERIFY(form->btnCekJadwal->isEnabled());
    QVERIFY(!form->searching());
}

// Between polls the event loop runs: timers fire and the cashier can select a row.
void TestPlaneSearch::staysResponsive()
{
    QVERIFY(restart(cgkDps(20)));
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 20}}));
    QVERIFY(open());
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(20);
    bool selectedMidSearch = false;
    QTimer select;
    connect(&select, &QTimer::timeout, this, [&] {
        if (!form->searching() || form->oneWayOffers().size() < 3 || selectedMidSearch)
            return;
        form->grdData->selectRow(1);
        selectedMidSearch = form->grdData->selectionModel()->isRowSelected(1, {});
    });
    select.start(10);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(search());
    const qint64 took = clock.elapsed();
    QVERIFY(selectedMidSearch);
    QCOMPARE(form->oneWayOffers().size(), 20);
    // At least every other tick of the search's length came.
    QVERIFY2(ticks >= took / 40, qPrintable(QString("%1 ticks in %2 ms").arg(ticks).arg(took)));
    QVERIFY(form->grdData->selectionModel()->isRowSelected(1, {}));
}

// The polls come from a timer, not from a click: the grid still paints at most once per
// interval of the limit while they run, and its last rows once the search is over.
void TestPlaneSearch::paintsUnderTheLimit()
{
    QVERIFY(restart(cgkDps(20)));
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 5}}));
    QVERIFY(open());
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } count;
    QWidget *viewport = form->grdData->viewport();
    viewport->installEventFilter(&count);
    bool heldMidSearch = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (form->searching() && !form->oneWayOffers().isEmpty())
            heldMidSearch = heldMidSearch || RepaintThrottle::holds(form->window());
    });
    probe.start(1);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(search());
    const qint64 took = clock.elapsed();
    const int during = count.paints;
    viewport->removeEventFilter(&count);
    QCOMPARE(form->oneWayOffers().size(), 20);
    QVERIFY2(during <= took / RepaintThrottle::DefaultIntervalMs + 3,
             qPrintable(QString("%1 paints in %2 ms").arg(during).arg(took)));
    QVERIFY(heldMidSearch);
    QVERIFY(!RepaintThrottle::holds(form->window()));
}

void TestPlaneSearch::sortingLosesNothing()
{
    QVERIFY(restart(cgkDps(12)));
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 10}}));
    QVERIFY(open());
    QTimer sort;
    connect(&sort, &QTimer::timeout, this, [&] {
        if (form->oneWayOffers().size() == 3)
            form->grdData->sortByColumn(8, Qt::DescendingOrder);
        if (form->oneWayOffers().size() == 7)
            form->grdData->sortByColumn(1, Qt::AscendingOrder);
    });
    sort.start(5);
    QVERIFY(search());
    form->grdData->sortByColumn(8, Qt::AscendingOrder);
    QCOMPARE(form->grdData->model()->rowCount(), 12);
    QStringList flights;
    qint64 last = 0;
    for (int r = 0; r < 12; ++r) {
        flights.append(cell(form->grdData, r, 2));
        const qint64 price = cell(form->grdData, r, 8).remove('.').toLongLong();
        QVERIFY(price >= last);
        last = price;
    }
    flights.sort();
    flights.removeDuplicates();
    QCOMPARE(flights.size(), 12);
    // The number column sorts as numbers: 10 after 9.
    form->grdData->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(cell(form->grdData, 9, 0), QString("10"));
}

void TestPlaneSearch::closingMidSearch()
{
    QVERIFY(restart(cgkDps(10)));
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 150}}));
    QVERIFY(open());
    const int mark = fx.mark();
    // Closed while poll 2 waits: that poll is the last.
    qsizetype atClose = -1;
    QTimer close;
    connect(&close, &QTimer::timeout, this, [&] {
        if (atClose >= 0 || polls(fx, mark).size() < 2)
            return;
        atClose = polls(fx, mark).size();
        form->closeButton()->click();
    });
    close.start(10);
    choose("Jakarta - Cengkareng - CGK", "Bali,Denpasar - DPS");
    QTest::mouseClick(form->btnCekJadwal, Qt::LeftButton);
    QTRY_VERIFY(atClose >= 0);
    QTest::qWait(700);
    close.stop();
    QVERIFY(form->isHidden());
    QVERIFY(!form->searching());
    QCOMPARE(polls(fx, mark).size(), atClose);
    QCOMPARE(form->btnCekJadwal->text(), QString("CEK &JADWAL"));
    QVERIFY(texts().isEmpty());

    // Freed between two polls: nothing more goes out either.
    form->show();
    const int again = fx.mark();
    QPointer<Tf_pesawat> alive(form.get());
    // Freed as the main window frees it: later, once the poll in flight is back.
    QTimer drop;
    drop.setSingleShot(true);
    connect(&drop, &QTimer::timeout, this, [&] { form.release()->deleteLater(); });
    drop.start(250);
    QTest::mouseClick(form->btnCekJadwal, Qt::LeftButton);
    QTest::qWait(900);
    QVERIFY(!alive);
    const qsizetype sent = polls(fx, again).size();
    QVERIFY(sent >= 1 && sent <= 3);
    QTest::qWait(400);
    QCOMPARE(polls(fx, again).size(), sent);
}

// A double click during a search ends it as the stop press does; its booking opens once the poll
// in flight is back, and no poll goes out while it is open.
void TestPlaneSearch::doubleClickEndsTheSearch()
{
    QVERIFY(restart(cgkDps(10)));
    QVERIFY(fx.sim->addFault({{"entry", 26}, {"delay_ms", 100}}));
    QVERIFY(open());
    const int mark = fx.mark();
    QTimer dbl;
    connect(&dbl, &QTimer::timeout, this, [&] {
        if (form->oneWayOffers().size() < 2 || !form->searching())
            return;
        dbl.stop();
        const QRect cellRect = form->grdData->visualRect(form->grdData->model()->index(0, 1));
        // A view takes a double click on the cell its press chose.
        QTest::mouseClick(form->grdData->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(form->grdData->viewport(), Qt::LeftButton, {}, cellRect.center());
    });
    dbl.start(10);
    testsupport::ModalWindow booking("Tf_pesawat_order", 10000);
    qsizetype whileOpen = -1;
    bool searchOver = false;
    booking.act([&](QWidget *) {
        searchOver = !form->searching();
        QTest::qWait(300);
        whileOpen = polls(fx, mark).size();
        MessageScript::queue(MessageButton::Ya);
    });
    booking.click("btnCancel");
    QVERIFY(search());
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    QVERIFY(searchOver);
    const qsizetype sent = polls(fx, mark).size();
    QVERIFY2(sent >= 2 && sent <= 4, qPrintable(QString::number(sent)));
    QCOMPARE(whileOpen, sent);
    QCOMPARE(form->oneWayOffers().size(), sent);
    QVERIFY(form->btnCekJadwal->isEnabled());
}

void TestPlaneSearch::openedFromTheMenu()
{
    clearMenuRegistrations();
    RegisterTravelScreens();
    fx.dm->SelectHost(ServiceEndpoints[1]);
    auto window = std::make_unique<TF_MenuUtama>();
    window->show();
    QCoreApplication::processEvents();
    QVERIFY(workFormFactory("actTiketPesawat"));
    window->runAction("actTiketPesawat");
    auto *screen = qobject_cast<Tf_pesawat *>(window->form("Tf_pesawat"));
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    QVERIFY(window->pBawah->isHidden());
    const int mark = fx.mark();
    screen->cbbAsal->setCurrentIndex(screen->cbbAsal->findText("Jakarta - Cengkareng - CGK"));
    screen->cbbTujuan->setCurrentIndex(screen->cbbTujuan->findText("Bali,Denpasar - DPS"));
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(screen->btnCekJadwal, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->searching(), 15000);
    QCOMPARE(polls(fx, mark).size(), 4);
    QCOMPARE(polls(fx, mark)[0].value("entry").toInt(), 26);
    screen->closeButton()->click();
    QVERIFY(!window->pBawah->isHidden());
    window.reset();
    clearMenuRegistrations();
}

void TestPlaneSearch::summaryPageShown()
{
    QTextBrowser view;
    const TRows rows = ParseOffer("CGK|DPS|1|1|K|0|0|GA-1|0|<i>Garuda</i>|2024-03-18 06:00|"
                                  "2024-03-18 08:55|Y|0|0|1010000|10000");
    ShowPlaneHtml(&view, *BookingSummaryHtml(rows, 0, "PAY1", {}, 0));
    const QString shown = view.toPlainText();
    QVERIFY(shown.contains("NO. PEMBAYARAN: PAY1"));
    QVERIFY(shown.contains("<i>Garuda</i> [GA-1]"));
    QVERIFY(shown.contains("TOTAL BAYAR :"));
    QVERIFY(shown.contains("1.010.000"));
}

QTEST_MAIN(TestPlaneSearch)
#include "tst_planeSearch.moc"
