// The train search screen against loket-sim: its controls as the cashier finds them, the search
// request on the train host, the schedule in the grids, the choice of trains filling the booking
// record and the clearing afterwards, the failures of the search and long or hostile schedules.

#include "cashierFixture.h"
#include "modalWindow.h"

#include "travel/travelScreens.h"
#include "travel/uKeretaApi.h"
#include "travel/u_KeretaApiBaru.h"
#include "travel/upDown.h"

#include "shell/formHost.h"
#include "shell/menuBar.h"
#include "shell/menuTable.h"
#include "shell/u_MenuUtama.h"

#include "common/U_TComboBox.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "vkunit/vkRupiahEdit.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testsupport::CashierFixture;
using testsupport::shownTexts;

namespace
{

// Station entries pair a code with a name. The request carries only the code before the dash,
// padded with blanks to four characters ("GMR ", "BD  "), while the booking record and the grid
// cells keep the whole entry.
const QString Gambir = "GMR-GAMBIR";
const QString Bandung = "BD-BANDUNG";
// The expected dates count from a today of 15 March 2024: the pickers' minimum is the 14th, and
// the 15th plus 90 days is 13 June. Another program date would break the request texts and the
// train keys as well.
const QDate Tomorrow(2024, 3, 16);
const QByteArray FailureText = "PROSES PENCARIAN JADWAL MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";

// A cell without an item and a cell with an empty text both give an empty string, so a comparison
// with QString() only says that nothing is written there.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Where a row's order button is: the middle of its "PESAN" cell, scrolled into view.
QPoint orderButton(QTableWidget *grid, int row)
{
    // Column 7 holds the order buttons. The scroll has to come before visualRect, which answers in
    // viewport coordinates of the current scroll position; a point kept from before a later scroll
    // would hit another row.
    const QModelIndex cell = grid->model()->index(row, 7);
    grid->scrollTo(cell);
    return grid->visualRect(cell).center();
}

// The colour painted inside a row's order button, clear of its border and caption.
QColor buttonFace(QTableWidget *grid, int row)
{
    // Unlike orderButton this does not scroll, so the row must already be in view. The offset is
    // applied to the grabbed image, whose pixels match widget coordinates at a device pixel ratio
    // of 1.
    const QRect cell = grid->visualRect(grid->model()->index(row, 7));
    return grid->viewport()->grab().toImage().pixelColor(cell.topLeft() + QPoint(6, 6));
}

// The train cells carry two forms of their content: the plain display text that cellText reads,
// and the formatted text under this role. Colours, sizes and escaping can only be checked in the
// second.
QString cellHtml(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->data(TrainCellHtmlRole).toString() : QString();
}

// The transaction requests (on any host, 0800 left out) since a mark.
QList<QJsonObject> trainRequests(const CashierFixture &fx, int since)
{
    // 0800 is the network management message of ISO 8583. Left in, such traffic would upset the
    // exact counts the cases make, for example one request for one search.
    QList<QJsonObject> sent;
    for (const QJsonObject &request : fx.requests(since)) {
        if (request.value("mti").toString() != "0800")
            sent.append(request);
    }
    return sent;
}

// The cashier on the train host (entry 13), in the demo world changed by change.
testsupport::CashierOptions onTrainHost(std::function<void(QJsonObject &)> change = {})
{
    return {.change = std::move(change), .entry = ServiceEntry::NewTrain};
}

// The demo world with the route GMR to BD replaced by these trains.
std::function<void(QJsonObject &)> gambirBandungTrains(const QJsonArray &trains)
{
    // The trains are captured by value because the function runs later, when the fixture builds
    // its world, and the caller's array may be gone by then.
    return [trains](QJsonObject &world) {
        QJsonArray routes = world.value("train_schedules").toArray();
        // Qt's JSON containers hand out copies, so a changed route has to be put back into the
        // array and the array back into the world. Without either step the world would keep its
        // own trains.
        for (int i = 0; i < routes.size(); ++i) {
            QJsonObject route = routes[i].toObject();
            if (route.value("origin") == "GMR" && route.value("destination") == "BD") {
                route.insert("trains", trains);
                routes[i] = route;
            }
        }
        world.insert("train_schedules", routes);
    };
}

QJsonObject simpleOffer(int n)
{
    // The offers differ in seats, fare and key, so a row can be told from its neighbours: n = 69
    // gives 79 seats, a fare of 100069 and a key part "N69". The seats start at 10, so no offer is
    // full and each button is enabled.
    return QJsonObject{
        {"class", "E"},         {"subclass", "A"},
        {"seats", 10 + n},      {"adult_fare", 100000 + n},
        {"infant_fare", 50000}, {"departure", "0800"},
        {"arrival", "1100"},    {"key_parts", QJsonArray{"KA", QString("N%1").arg(n), "X"}}};
}

} // namespace

// Each case runs on a simulator started by init and stopped by cleanup, and most drive one screen
// through open, search and choose. Results are read from the grids, the global KeretaApi record,
// the scripted message boxes and the requests sent since a mark, so the mark has to be taken
// before the action it measures. Box answers are queued before the click that needs them.
class TestKaiBaru : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the form, declared second, goes before the
    // fixture it works with.
    CashierFixture fx;
    std::unique_ptr<Tf_kaiBaru> form;

    // The fixture must have been started before this. The wait for exposure matters because the
    // cases click at positions, check visibility and grab pixels, which needs a window that is
    // really laid out and shown.
    bool open()
    {
        form = std::make_unique<Tf_kaiBaru>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Fills the search and clicks "CEK JADWAL"; boxes is the number of message boxes it will
    // show.
    void search(const QString &origin, const QString &destination, bool roundTrip = false,
                const QDate &back = QDate(), int boxes = 0)
    {
        // The text is set as if typed and not picked from the list, so a case can also enter
        // something the list does not hold, such as "GAMBIR".
        form->cbxSTAwal->setEditText(origin);
        form->cbxSTAkhir->setEditText(destination);
        (roundTrip ? form->rbPulangPergi : form->rbSekaliJalan)->click();
        // Without a valid date the return picker keeps what it had. searchChecks relies on this to
        // keep a return date it set earlier.
        if (back.isValid())
            form->dtpPulang->setDate(back);
        // The answers are queued first because the click returns only when the search is over,
        // boxes included. A number that is too high leaves answers behind, and cleanup fails the
        // case for it.
        for (int i = 0; i < boxes; ++i)
            MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->btncekJadwal, Qt::LeftButton);
    }

    // A click on the order button of a row of the grid, in the middle of its "PESAN" cell;
    // boxes is the number of message boxes it will show.
    void choose(QTableWidget *grid, int row, int boxes = 0)
    {
        // As in search, the box answers must be waiting before the click, since the choice is
        // handled inside it.
        for (int i = 0; i < boxes; ++i)
            MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          orderButton(grid, row));
    }

    // The last choice: the fare step opens the booking form, which "&BATAL" leaves.
    void chooseLast(QTableWidget *grid, int row)
    {
        // The watcher is set up before the click, because the booking form runs modally inside it
        // and choose would not return until something closes that form. A failed QVERIFY2 here
        // leaves only this helper; the calling case goes on to its next line.
        testsupport::ModalWindow booking("Tf_KeretaApi_Booking");
        booking.click("btnCancel");
        choose(grid, row);
        QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }

    // Each case begins in the unchanged demo world. One that needs another world calls restart
    // before it opens the screen.
    void init() { QVERIFY2(fx.start(onTrainHost()), qPrintable(fx.errorString())); }

    // A case of its own world: the simulator starts again on it.
    bool restart(const testsupport::CashierOptions &options)
    {
        // Qt Test runs as cases only private slots that take no arguments and return void, so this
        // one stays a helper although it stands among them. The simulator started by init has to
        // be finished before the next one starts.
        fx.finish();
        const bool started = fx.start(options);
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        return started;
    }

    void cleanup()
    {
        // An answer still queued means that an expected box never appeared, so the case fails even
        // if its own checks passed.
        QCOMPARE(MessageScript::pending(), 0);
        // The form goes first, while the fixture behind it is still up; a timer or exchange of the
        // form cannot then run into a finished fixture.
        form.reset();
        fx.finish();
    }

    void controlsOnOpening();
    void fitsANarrowWorkArea();
    void tripTypeAndDates();
    void countEdits();
    void openedFromTheMenu();
    void oneWaySearch();
    void searchChecks_data();
    void searchChecks();
    void noPassengersSentAsZero();
    void roundTripChoice();
    void orderButtonClicks();
    void sameDayReturnRefused();
    void searchFailures_data();
    void searchFailures();
    void nothingOffered_data();
    void nothingOffered();
    void hostTextsAreEscaped();
    void longSchedule();
    void secondSearchClearsBothGrids();
    void clearButton();
    void clickWhileSearchRuns();
};

void TestKaiBaru::controlsOnOpening()
{
    QVERIFY(open());
    QCOMPARE(form->windowTitle(), QString("Request Schedule - ( Cek Jadwal )"));
    QCOMPARE(form->title(), QString("PEMESANAN TIKET KERETA API"));
    QCOMPARE(form->closeButton()->text(), QString("&TUTUP"));
    QCOMPARE(form->buClear->text(), QString("&BATAL"));
    QCOMPARE(form->btncekJadwal->text(), QString("CEK JADWAL"));
    for (TComboBox *box : {form->cbxSTAwal, form->cbxSTAkhir}) {
        QCOMPARE(box->maxVisibleItems(), 7);
        QCOMPARE(box->GetAllItems().size(), 300);
        QCOMPARE(box->GetAllItems().first(), QString("AKB-AEKLOBA"));
        // No station is preselected, so an untouched screen has an empty departure. The search
        // refuses that with its own text, see the first row of searchChecks_data.
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString());
    }
    QCOMPARE(form->cbxKelas->currentText(), QString("SEMUA"));
    QCOMPARE(form->cbxKelas->count(), 4);
    QCOMPARE(form->txtDewasa->text(), QString("1"));
    QCOMPARE(form->txtBayi->text(), QString("0"));
    // These limits bind the arrows only. The edits can hold other numbers: noPassengersSentAsZero
    // sets 0 adults and searchChecks sets 5.
    QCOMPARE(form->UpDown1->minimum(), 1);
    QCOMPARE(form->UpDown1->maximum(), 4);
    QCOMPARE(form->UpDown2->minimum(), 0);
    QCOMPARE(form->UpDown2->maximum(), 4);
    QVERIFY(form->rbSekaliJalan->isChecked());
    QVERIFY(!form->dtpPulang->isEnabled());
    QVERIFY(!form->tmrRemove->isActive());
    QCOMPARE(form->tmrRemove->interval(), 500);
    for (QTableWidget *grid : {form->gridPergi, form->gridPulang}) {
        QCOMPARE(grid->columnCount(), 9);
        // An empty grid still has one blank row, so n offers make n + 1 rows. A row count of 1
        // therefore means "no offers" throughout these cases.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("KERETA"));
        QCOMPARE(grid->horizontalHeaderItem(8)->text(), QString("TRAIN ID"));
        // The hidden column keeps the key of the offer, the same text that a choice copies into
        // the booking record.
        QVERIFY(grid->isColumnHidden(8));
        QCOMPARE(grid->columnWidth(7), 130);
    }
    QVERIFY(form->gridPergi->isVisible());
    QVERIFY(!form->gridPulang->isVisible());
    // Both pickers on tomorrow, from yesterday to today + 90.
    for (QDateEdit *picker : {form->dtpPergi, form->dtpPulang}) {
        QCOMPARE(picker->date(), Tomorrow);
        QCOMPARE(picker->minimumDate(), QDate(2024, 3, 14));
        QCOMPARE(picker->maximumDate(), QDate(2024, 6, 13));
        QCOMPARE(picker->displayFormat(), QString("dd-MM-yyyy"));
    }
}

// On an 800-pixel display the work area does not stretch the screen and is narrower than it:
// the screen keeps inside the area, so the search and close buttons stay within reach.
void TestKaiBaru::fitsANarrowWorkArea()
{
    QWidget area;
    area.resize(586, 444);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The area owns the screen as its parent and destroys it at the end of the case, so the shared
    // form pointer stays unused here.
    auto *screen = new Tf_kaiBaru(&area);
    // If the screen were wider than the area, this would give a negative x and the containment
    // check below would fail.
    screen->move((area.width() - screen->width()) / 2, 2); // as the work area places it
    screen->show();
    QVERIFY(area.rect().contains(screen->geometry()));
    for (QWidget *control : std::initializer_list<QWidget *>{
             screen->btncekJadwal, screen->closeButton(), screen->buClear, screen->dtpPergi,
             screen->cbxSTAkhir, screen->rbPulangPergi, screen->txtBayi}) {
        // The controls may sit inside nested containers, so their own geometry would be relative
        // to the wrong parent. mapTo turns the top left corner into coordinates of the area.
        const QRect shown(control->mapTo(&area, QPoint(0, 0)), control->size());
        QVERIFY2(area.rect().contains(shown), qPrintable(control->objectName()));
    }
}

void TestKaiBaru::tripTypeAndDates()
{
    QVERIFY(open());
    form->rbPulangPergi->click();
    QVERIFY(form->dtpPulang->isEnabled());
    // The return date is 20 March when the travel date moves to the 18th, and it is pulled to the
    // 18th as well. The other way round nothing is corrected: searchChecks sets a return date
    // before the travel date and it stays.
    form->dtpPulang->setDate(QDate(2024, 3, 20));
    form->dtpPergi->setDate(QDate(2024, 3, 18));
    QCOMPARE(form->dtpPulang->date(), QDate(2024, 3, 18));
    form->rbSekaliJalan->click();
    QVERIFY(!form->dtpPulang->isEnabled());
    // Yesterday can be chosen; the host refuses it.
    form->dtpPergi->setDate(QDate(2024, 3, 14));
    QCOMPARE(form->dtpPergi->date(), QDate(2024, 3, 14));
    form->dtpPergi->setDate(QDate(2024, 3, 13));
    QCOMPARE(form->dtpPergi->date(), QDate(2024, 3, 14));

    // The station boxes take upper case.
    form->cbxSTAwal->setFocus();
    // The keys go to the inner line edit, where the box turns them into upper case. The result is
    // exactly what was typed, so no completion has added the rest of the station.
    QTest::keyClicks(form->cbxSTAwal->lineEdit(), "gmr-gam");
    QCOMPARE(form->cbxSTAwal->currentText(), QString("GMR-GAM"));
}

void TestKaiBaru::countEdits()
{
    QVERIFY(open());
    QLineEdit *adults = form->txtDewasa;
    adults->setFocus();
    adults->selectAll();
    // With the text selected, the refused "a" leaves the selection in place, the "3" replaces the
    // old "1", and the "-" is refused again.
    QTest::keyClicks(adults, "a3-");
    QCOMPARE(adults->text(), QString("3"));
    // Backspace has no effect here, so the edit cannot be emptied with this key.
    QTest::keyClick(adults, Qt::Key_Backspace);
    QCOMPARE(adults->text(), QString("3"));
    // The up-downs stop at their ends.
    for (int i = 0; i < 3; ++i)
        form->UpDown1->upButton()->click();
    // Three steps up from 3 would be 6 and the maximum of 4 holds; six steps down from there would
    // pass zero, and the minimum of 1 holds.
    QCOMPARE(adults->text(), QString("4"));
    for (int i = 0; i < 6; ++i)
        form->UpDown1->downButton()->click();
    QCOMPARE(adults->text(), QString("1"));
    form->UpDown2->downButton()->click();
    QCOMPARE(form->txtBayi->text(), QString("0"));
    for (int i = 0; i < 6; ++i)
        form->UpDown2->upButton()->click();
    QCOMPARE(form->txtBayi->text(), QString("4"));
}

void TestKaiBaru::openedFromTheMenu()
{
    // The menu registrations are global. They are cleared before this case so that only the travel
    // screens are registered, and again at its end so that nothing is left for a later case.
    clearMenuRegistrations();
    RegisterTravelScreens();
    // Another host selected: the menu action selects the train host itself.
    fx.dm->SelectHost(ServiceEndpoints[1]);
    auto window = std::make_unique<TF_MenuUtama>();
    window->show();
    QCoreApplication::processEvents(); // the first filling enables the menu column

    // The second "TIKET KERETA API" of MULTIBILLER.
    TMenuBar *bar = window->bar(menutable::BarMultibil);
    TMenuBarItem *item = nullptr;
    int found = 0;
    for (int i = 0; i < bar->itemCount(); ++i) {
        // The caption occurs more than once. The counter moves only on a matching caption, because
        // && skips the increment for the others, so item is set at the second match alone.
        if (bar->item(i)->text() == "TIKET KERETA API" && ++found == 2)
            item = bar->item(i);
    }
    QVERIFY(item);
    QCOMPARE(item->actionName(), QByteArray("actKAISeat"));
    item->click();

    auto *screen = qobject_cast<Tf_kaiBaru *>(window->form("Tf_kaiBaru"));
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    // The main window's lower panel gives way while a screen is open and comes back when the
    // screen is closed.
    QVERIFY(window->pBawah->isHidden());
    const int mark = fx.mark();
    screen->cbxSTAwal->setEditText(Gambir);
    screen->cbxSTAkhir->setEditText(Bandung);
    QTest::mouseClick(screen->btncekJadwal, Qt::LeftButton);
    const QList<QJsonObject> sent = trainRequests(fx, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(screen->gridPergi->rowCount(), 7);

    screen->closeButton()->click();
    QVERIFY(screen->isHidden());
    QVERIFY(!window->pBawah->isHidden());
    // The window is destroyed before the registrations its menu was built from are cleared.
    window.reset();
    clearMenuRegistrations();
}

void TestKaiBaru::oneWaySearch()
{
    QVERIFY(open());
    // The mark separates this search from traffic sent while the fixture started or the form
    // opened.
    const int mark = fx.mark();
    search(Gambir, Bandung);
    QCOMPARE(MessageScript::shown().size(), 0);

    const QList<QJsonObject> sent = trainRequests(fx, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("entry").toInt(), 13);
    QCOMPARE(sent[0].value("mti").toString(), QString("0200"));
    QCOMPARE(SimFixture::field(sent[0], 3), QByteArray("380000"));
    // The field is of fixed width, 7 + 8 + 12 + 2 = 29 bytes, so the run of blanks counts as much
    // as the digits.
    QCOMPARE(SimFixture::field(sent[0], 48),
             QByteArray("3073310") + "LKT00001" + QByteArray(12, ' ') + "00");
    // Travel date, return date, two station codes of four characters, then single digits: 1 for
    // one way, 1 adult, 0 infants. The return picker still stands on 16 March, which is why the
    // date appears twice.
    QCOMPARE(SimFixture::field(sent[0], 120), QByteArray("2024031620240316GMR BD  1100"));

    QCOMPARE(KeretaApi.Origin.text(), QByteArray("GMR-GAMBIR"));
    QCOMPARE(KeretaApi.Destination.text(), QByteArray("BD-BANDUNG"));
    QVERIFY(!KeretaApi.RoundTrip);
    QCOMPARE(KeretaApi.Adults, 1);
    QCOMPARE(KeretaApi.DepartDate.date(), Tomorrow);

    // Six offers of three trains, one empty row behind them.
    QTableWidget *grid = form->gridPergi;
    QCOMPARE(grid->rowCount(), 7);
    // Row 5 is the last offer, so the height is shown to reach the end of the list and not just
    // the first row.
    QCOMPARE(grid->rowHeight(5), 45);
    QCOMPARE(cellText(grid, 6, 1), QString());
    QCOMPARE(cellText(grid, 0, 0), QString("1"));
    QCOMPARE(cellText(grid, 0, 1), QString("ARGO PARAHYANGAN 021\nEKSEKUTIF\nSISA 25 KURSI"));
    QCOMPARE(cellText(grid, 0, 2), QString("08:00 WIB\nGMR-GAMBIR"));
    QCOMPARE(cellText(grid, 0, 3), QString("11:00 WIB\nBD-BANDUNG"));
    // A whole number of hours leaves out the minutes but keeps the blank after "J", as in 08:00 to
    // 11:00. With minutes it reads "3 J 15 M".
    QCOMPARE(cellText(grid, 0, 4), QString("3 J "));
    QCOMPARE(cellText(grid, 0, 5), QString("150.000"));
    QCOMPARE(cellText(grid, 0, 6), QString("75.000"));
    QCOMPARE(cellText(grid, 0, 8), QString("KA-20240316-GMRBD-021-E-A"));
    // The seat line is coloured by availability, green with seats left and red for "PENUH". The
    // colour exists only in the formatted text, so cellText could not show it.
    QVERIFY(cellHtml(grid, 0, 1).contains("color:#29a329;\">SISA 25 KURSI"));
    QVERIFY(cellHtml(grid, 0, 1).contains("font-size:7pt; color:#808080;\">EKSEKUTIF"));
    QVERIFY(cellHtml(grid, 0, 5).startsWith("<div align=\"right\">"));
    QCOMPARE(cellText(grid, 1, 1), QString("ARGO PARAHYANGAN 021\nEKONOMI\nPENUH"));
    QVERIFY(cellHtml(grid, 1, 1).contains("color:#ff0000;\">PENUH"));
    QCOMPARE(cellText(grid, 2, 1), QString("SERAYU 045\nBISNIS\nSISA 15 KURSI"));
    QCOMPARE(cellText(grid, 2, 4), QString("3 J 15 M"));
    QCOMPARE(cellText(grid, 3, 1), QString("SERAYU 045\nEKONOMI\nSISA 120 KURSI"));
    // The overnight train.
    QCOMPARE(cellText(grid, 4, 2), QString("22:30 WIB\nGMR-GAMBIR"));
    QCOMPARE(cellText(grid, 4, 3), QString("01:10 WIB\nBD-BANDUNG"));
    // The arrival is earlier on the clock than the departure, so the duration has to run over
    // midnight: 1:30 up to 24:00 and 1:10 after it make 2:40.
    QCOMPARE(cellText(grid, 4, 4), QString("2 J 40 M"));

    // Green buttons, a grey one for the full offer, none in the empty row.
    QCOMPARE(form->OutboundButtons.size(), 6);
    // The list has one entry for each offer and none for the blank row, so an index into it is
    // also the row number in the grid.
    QCOMPARE(form->OutboundButtons[0].caption, QString("PESAN TIKET PERGI"));
    QVERIFY(form->OutboundButtons[0].enabled);
    QVERIFY(!form->OutboundButtons[1].enabled);
    QCOMPARE(buttonFace(grid, 0), QColor(0x2e, 0xb8, 0x2e));
    QCOMPARE(buttonFace(grid, 1), QColor(0xc0, 0xc0, 0xc0));
    QCOMPARE(buttonFace(grid, 6), grid->palette().color(QPalette::Base));
    QVERIFY(!form->gridPulang->isVisible());
    QCOMPARE(form->gridPulang->rowCount(), 1);

    // A one-way choice ends the search: the record holds it, the grids empty soon after.
    chooseLast(grid, 4);
    // Row 4 is the overnight train checked above. The record takes its key, name, number and times
    // as separate texts.
    QCOMPARE(KeretaApi.OutboundKey.text(), QByteArray("KA-20240316-GMRBD-127-E-A"));
    QCOMPARE(KeretaApi.OutboundTrain.text(), QByteArray("MALABAR"));
    QCOMPARE(KeretaApi.OutboundTrainNo.text(), QByteArray("127"));
    QCOMPARE(KeretaApi.OutboundDeparture.text(), QByteArray("22:30"));
    QCOMPARE(KeretaApi.OutboundArrival.text(), QByteArray("01:10"));
    QVERIFY(form->tmrRemove->isActive());
    // The clearing hangs on a timer, so the row count is polled while events run. A plain
    // comparison right after the choice would still see the offers.
    QTRY_COMPARE_WITH_TIMEOUT(form->gridPergi->rowCount(), 1, 1500);
}

void TestKaiBaru::searchChecks_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("infants");
    QTest::addColumn<bool>("returnBeforeTravel");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("focus"); // the box that takes the focus, if any

    QTest::newRow("no departure") << "" << Bandung << 1 << 0 << false
                                  << QByteArray("STASIUN AWAL BELUM DIPILIH") << "";
    QTest::newRow("same stations") << Bandung << Bandung << 1 << 0 << false
                                   << QByteArray("STASIUN AWAL DAN AKHIR TIDAK BOLEH SAMA") << "";
    // The travel date is set to 20 March and the return date to the 18th. The search is one way
    // and its return picker is disabled, yet the two dates are still compared.
    QTest::newRow("hidden return date before travel, one way")
        << Gambir << Bandung << 1 << 0 << true
        << QByteArray("TANGGAL PERGI TIDAK BOLEH KURANG DARI TANGGAL PULANG") << "";
    QTest::newRow("more infants") << Gambir << Bandung << 1 << 2 << false
                                  << QByteArray("JUMLAH PENUMPANG BAYI TIDAK BOLEH MELEBIHI "
                                                "PENUMPANG DEWASA")
                                  << "";
    // Five is above the maximum of the arrows and gets in because the case sets the text directly.
    // The search has to check the number itself.
    QTest::newRow("five adults") << Gambir << Bandung << 5 << 0 << false
                                 << QByteArray("JUMLAH PENUMPANG DEWASA MAKSIMAL 4 PENUMPANG")
                                 << "";
    // The name alone is not an entry of the list. In this case and the next the focus also moves
    // to the station box at fault; the other rows leave that column empty and no focus is checked.
    QTest::newRow("partial departure") << "GAMBIR" << Bandung << 1 << 0 << false
                                       << QByteArray("STASIUN AWAL YANG DIINPUT TIDAK ADA DALAM "
                                                     "DAFTAR")
                                       << "cbxSTAwal";
    QTest::newRow("partial arrival") << Gambir << "BANDUNG" << 1 << 0 << false
                                     << QByteArray("STASIUN AKHIR YANG DIINPUT TIDAK ADA DALAM "
                                                   "DAFTAR")
                                     << "cbxSTAkhir";
}

// The first failing check shows its text; nothing is sent and the grids stay empty.
void TestKaiBaru::searchChecks()
{
    QFETCH(QString, origin);
    QFETCH(QString, destination);
    QFETCH(int, adults);
    QFETCH(int, infants);
    QFETCH(bool, returnBeforeTravel);
    QFETCH(QByteArray, text);
    QFETCH(QString, focus);

    QVERIFY(open());
    form->activateWindow();
    // hasFocus is true only in the active window, so the focus check at the end would fail without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The order matters: a later change of the travel date could pull the return date along with
    // it and the wrong order of dates would be lost.
    if (returnBeforeTravel) {
        form->dtpPergi->setDate(QDate(2024, 3, 20));
        form->rbPulangPergi->click();
        form->dtpPulang->setDate(QDate(2024, 3, 18));
    }
    form->txtDewasa->setText(QString::number(adults));
    form->txtBayi->setText(QString::number(infants));
    // The focus starts on the button, so finding it in a station box afterwards shows that the
    // check moved it there.
    form->btncekJadwal->setFocus();
    const int mark = fx.mark();
    search(origin, destination, false, QDate(), 1);

    QCOMPARE(shownTexts(), QByteArrayList{text});
    QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
    QCOMPARE(MessageScript::last().number, 100);
    QCOMPARE(trainRequests(fx, mark).size(), 0);
    QCOMPARE(form->gridPergi->rowCount(), 1);
    if (!focus.isEmpty())
        QVERIFY(form->findChild<QWidget *>(focus)->hasFocus());
}

void TestKaiBaru::noPassengersSentAsZero()
{
    QVERIFY(open());
    // Zero adults passes the checks: there are not more infants than adults, and not more than
    // four adults. The second of the closing digits in the request is then 0.
    form->txtDewasa->setText("0");
    const int mark = fx.mark();
    search(Gambir, Bandung);
    const QList<QJsonObject> sent = trainRequests(fx, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(SimFixture::field(sent[0], 120), QByteArray("2024031620240316GMR BD  1000"));
    QCOMPARE(KeretaApi.Adults, 0);
}

void TestKaiBaru::roundTripChoice()
{
    QVERIFY(open());
    form->txtDewasa->setText("2");
    form->txtBayi->setText("1");
    form->cbxKelas->setCurrentIndex(0);
    const int mark = fx.mark();
    search(Gambir, Bandung, true, QDate(2024, 3, 17));
    const QList<QJsonObject> sent = trainRequests(fx, mark);
    QCOMPARE(sent.size(), 1);
    // The closing digits now read 2 for a round trip, 2 adults and 1 infant, and the second date
    // is the return date.
    QCOMPARE(SimFixture::field(sent[0], 120), QByteArray("2024031620240317GMR BD  2210"));
    QVERIFY(KeretaApi.RoundTrip);
    QCOMPARE(form->gridPergi->rowCount(), 7);
    // Three return offers and the blank row. This grid is already filled by the search but stays
    // hidden until the outbound train is chosen.
    QCOMPARE(form->gridPulang->rowCount(), 4);
    QCOMPARE(cellText(form->gridPulang, 0, 2), QString("15:00 WIB\nBD-BANDUNG"));
    QCOMPARE(cellText(form->gridPulang, 0, 3), QString("18:00 WIB\nGMR-GAMBIR"));
    QCOMPARE(form->ReturnButtons.size(), 3);
    QCOMPARE(form->ReturnButtons[0].caption, QString("PESAN TIKET PULANG"));

    // In a round trip the first choice only swaps the grids and fills the outbound part of the
    // record. No booking form opens, so choose is enough here and chooseLast would wait for a
    // window that does not come.
    choose(form->gridPergi, 0);
    QVERIFY(!form->gridPergi->isVisible());
    QVERIFY(form->gridPulang->isVisible());
    QVERIFY(!form->tmrRemove->isActive());
    QCOMPARE(KeretaApi.OutboundKey.text(), QByteArray("KA-20240316-GMRBD-021-E-A"));

    // The clock starts before the last choice, because the clearing timer starts somewhere inside
    // it. The measured time thus includes the booking form, and a slow machine can only make it
    // longer.
    QElapsedTimer clock;
    clock.start();
    chooseLast(form->gridPulang, 2);
    QCOMPARE(KeretaApi.OutboundClass.text(), QByteArray("EKSEKUTIF"));
    QCOMPARE(KeretaApi.OutboundSubclass.text(), QByteArray("A"));
    QCOMPARE(KeretaApi.OutboundTrainNo.text(), QByteArray("021"));
    QCOMPARE(KeretaApi.OutboundTrain.text(), QByteArray("ARGO PARAHYANGAN"));
    QCOMPARE(KeretaApi.OutboundDeparture.text(), QByteArray("08:00"));
    QCOMPARE(KeretaApi.OutboundArrival.text(), QByteArray("11:00"));
    QCOMPARE(KeretaApi.ReturnKey.text(), QByteArray("KA-20240317-BDGMR-046-K-S"));
    QCOMPARE(KeretaApi.ReturnClass.text(), QByteArray("EKONOMI"));
    QCOMPARE(KeretaApi.ReturnSubclass.text(), QByteArray("S"));
    QCOMPARE(KeretaApi.ReturnTrainNo.text(), QByteArray("046"));
    QCOMPARE(KeretaApi.ReturnTrain.text(), QByteArray("SERAYU"));
    QCOMPARE(KeretaApi.ReturnDeparture.text(), QByteArray("06:00"));
    QCOMPARE(KeretaApi.ReturnArrival.text(), QByteArray("09:15"));
    QCOMPARE(MessageScript::shown().size(), 0);

    // The clicked row stays until the clearing; both grids are empty three quarters of a second
    // later, not before the first timer.
    QVERIFY(form->tmrRemove->isActive());
    QCoreApplication::processEvents();
    QCOMPARE(form->ReturnButtons.size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(form->gridPulang->rowCount() == 1, 1500);
    // The timer interval is 500 ms, so a clearing that was complete after one interval would
    // normally fall short of these 700 ms. The timeout of 1500 ms above is the upper bound.
    QVERIFY(clock.elapsed() >= 700);
    QCOMPARE(form->gridPergi->rowCount(), 1);
    QVERIFY(form->gridPergi->isVisible());
    QVERIFY(!form->gridPulang->isVisible());
    QVERIFY(form->OutboundButtons.isEmpty());
    QVERIFY(form->ReturnButtons.isEmpty());
    // The choice stays in the record for the fare step.
    QCOMPARE(KeretaApi.ReturnKey.text(), QByteArray("KA-20240317-BDGMR-046-K-S"));
}

// The painted buttons take the clicks the button widgets took: a grey button, a press released
// on another row's button and the empty row's cell choose nothing, and a press on a green button
// leaves the row's selection alone; Space on a green button's cell chooses its row.
void TestKaiBaru::orderButtonClicks()
{
    QVERIFY(open());
    search(Gambir, Bandung);
    QTableWidget *grid = form->gridPergi;
    QWidget *view = grid->viewport();
    // Gives the one selected row, or -1 when none or several are selected.
    const auto selected = [grid] {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows[0].row() : -1;
    };
    const int mark = fx.mark();

    choose(grid, 1); // full
    // A click on the train cell of row 2 selects that row. This gives the following press on a
    // button a selection that it could disturb.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(2, 1)).center());
    QCOMPARE(selected(), 2);
    // The button goes down on row 0 and comes up on row 3. Both offers can be ordered, so only the
    // rule that press and release must meet on the same button prevents a choice.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, orderButton(grid, 0));
    QTest::mouseMove(view, orderButton(grid, 3));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, orderButton(grid, 3));
    QCOMPARE(selected(), 2);
    choose(grid, 6); // the empty row
    grid->setFocus();
    // Row 1 is the full offer, so Space must do nothing on it. Moving the current cell can move
    // the selection too, which is why the selection is no longer checked from here on.
    grid->setCurrentIndex(grid->model()->index(1, 7));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(trainRequests(fx, mark).size(), 0);
    QVERIFY(KeretaApi.OutboundKey.isEmpty());
    QVERIFY(!form->tmrRemove->isActive());

    // Space on a green button leads to the booking form just as a click does, so the watcher must
    // be ready before the key, as in chooseLast.
    testsupport::ModalWindow booking("Tf_KeretaApi_Booking");
    booking.click("btnCancel");
    grid->setCurrentIndex(grid->model()->index(5, 7));
    QTest::keyClick(grid, Qt::Key_Space);
    QVERIFY2(booking.wait(), qPrintable(booking.errorString()));
    QCOMPARE(KeretaApi.OutboundKey.text(), QByteArray("KA-20240316-GMRBD-127-B-B"));
    // The count was still 0 before Space was pressed, so this one request belongs to the choice
    // itself.
    QCOMPARE(trainRequests(fx, mark).size(), 1);
    QVERIFY(form->tmrRemove->isActive());
}

void TestKaiBaru::sameDayReturnRefused()
{
    QVERIFY(open());
    search(Gambir, Bandung, true, Tomorrow);
    QCOMPARE(form->gridPulang->rowCount(), 4);
    choose(form->gridPergi, 0);     // arrives 11:00
    // The outbound train arrives at 11:00 and this one leaves at 06:00 on the same date, so the
    // choice is refused and the return grid stays open for another. In roundTripChoice the same
    // row is accepted, because there the return is a day later.
    choose(form->gridPulang, 2, 1); // leaves 06:00 the same day
    QCOMPARE(shownTexts(),
             QByteArrayList{"WAKTU BERANGKAT KERETA PULANG LIBIH AWAL DARI KERETA PERGI TIBA."});
    QVERIFY(!form->tmrRemove->isActive());
    QVERIFY(form->gridPulang->isVisible());

    chooseLast(form->gridPulang, 0); // leaves 15:00
    // Still the one box from the refusal: the accepted choice added none.
    QCOMPARE(MessageScript::shown().size(), 1);
    QCOMPARE(KeretaApi.ReturnDeparture.text(), QByteArray("15:00"));
    QVERIFY(form->tmrRemove->isActive());
}

void TestKaiBaru::searchFailures_data()
{
    QTest::addColumn<QJsonObject>("fault");    // a simulator fault, if any
    QTest::addColumn<QJsonObject>("answer");   // the world's scripted schedule answer
    QTest::addColumn<QJsonObject>("ftpFault"); // an FTP fault, if any
    QTest::addColumn<int>("boxes");            // every box shown
    QTest::addColumn<QByteArray>("text");      // the last one; empty: none shown

    // An empty object means that this kind of disturbance is left out of the row; the case tests
    // each of the three with isEmpty.
    const QJsonObject none;
    QTest::newRow("no answer") << QJsonObject{{"entry", 13}, {"mti", "0200"}, {"no_answer", true}}
                               << none << none << 1 << FailureText;
    QTest::newRow("cut answer") << QJsonObject{{"entry", 13}, {"mti", "0200"}, {"cut_bytes", 20}}
                                << none << none << 1 << FailureText;
    QTest::newRow("message cut inside its frame")
        << QJsonObject{{"entry", 13}, {"mti", "0200"}, {"body", "02102000000002000000380"}}
        << none << none << 1 << FailureText;
    // The bar in the host's text is a line break and reaches the box as a carriage return.
    QTest::newRow("refusal with text")
        << none << QJsonObject{{"code", "05"}, {"text", "JADWAL TIDAK ADA|COBA LAGI"}} << none << 1
        << QByteArray("JADWAL TIDAK ADA\rCOBA LAGI");
    // Without a text there is nothing to show, so the refusal passes without a box and only the
    // empty grid tells of it.
    QTest::newRow("refusal without text")
        << none << QJsonObject{{"code", "05"}, {"text", ""}} << none << 0 << QByteArray();
    // A file that cannot be fetched is an empty text: no rows and no box, which belongs to an
    // exchange without an answer.
    QTest::newRow("file name not plain")
        << none << QJsonObject{{"file", "../x"}} << none << 0 << QByteArray();
    QTest::newRow("empty file name")
        << none << QJsonObject{{"file", " "}} << none << 0 << QByteArray();
    QTest::newRow("empty file") << none << QJsonObject{{"file", "KOSONG.txt"}, {"text", ""}} << none
                                << 0 << QByteArray();
    // The fault is tied to the file name and to 100 bytes, so the search itself succeeds and only
    // the fetch of the schedule breaks off.
    QTest::newRow("download cut") << none << none
                                  << QJsonObject{{"cmd", "ftp_fault"},
                                                 {"name", "JADWAL000001.txt"},
                                                 {"cut_bytes", 100}}
                                  << 0 << QByteArray();
}

void TestKaiBaru::searchFailures()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QJsonObject, answer);
    QFETCH(QJsonObject, ftpFault);
    QFETCH(int, boxes);
    QFETCH(QByteArray, text);

    // The restart has to come first. Faults are given to the running simulator, and one added
    // earlier would go to the simulator that restart finishes.
    if (!answer.isEmpty())
        QVERIFY(restart(onTrainHost(
            [answer](QJsonObject &world) { world.insert("train_schedule_answer", answer); })));
    if (!fault.isEmpty())
        QVERIFY(fx.sim->addFault(fault));
    if (!ftpFault.isEmpty())
        QVERIFY(fx.sim->control(ftpFault).value("ok").toBool());

    QVERIFY(open());
    const int mark = fx.mark();
    search(Gambir, Bandung, false, QDate(), boxes);
    QCOMPARE(MessageScript::shown().size(), boxes);
    if (boxes > 0)
        QCOMPARE(MessageScript::last().text, text);
    // The request went out in each of these cases, so the empty grid comes from the answer or the
    // file and not from a check before sending.
    QCOMPARE(trainRequests(fx, mark).size(), 1);
    QCOMPARE(form->gridPergi->rowCount(), 1);
    QVERIFY(form->OutboundButtons.isEmpty());
    QVERIFY(!KeretaApi.RoundTrip);
    QVERIFY(KeretaApi.OutboundKey.isEmpty());
    // Nothing the host named reached the program's folders.
    QVERIFY(!QFile::exists(fx.home.filePath("x")));
    QVERIFY(!QFile::exists(fx.home.filePath("temp/x")));
}

void TestKaiBaru::nothingOffered_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("roundTrip");
    QTest::addColumn<int>("classIndex");
    QTest::addColumn<QByteArray>("text"); // the box shown, if any
    QTest::addColumn<int>("outboundRows");

    // The file's offers are shown, a direction without offers as no rows, and no box.
    QTest::newRow("no outbound offers") << "BD-BANDUNG"
                                        << "GMR-GAMBIR" << false << 2 << QByteArray() << 1;
    // Class index 2 leaves two of the six outbound offers, the "BISNIS" one in row 2 and the one
    // in row 5 whose key ends in "B-B". With the blank row that makes 3, while no return offer is
    // of that class.
    QTest::newRow("round trip without return offers")
        << Gambir << Bandung << true << 2 << QByteArray() << 3;
    QTest::newRow("unknown route")
        << "BD-BANDUNG"
        << "YK-YOGYAKARTA" << false << 0 << QByteArray("RUTE TIDAK TERSEDIA") << 1;
}

void TestKaiBaru::nothingOffered()
{
    QFETCH(QString, origin);
    QFETCH(QString, destination);
    QFETCH(bool, roundTrip);
    QFETCH(int, classIndex);
    QFETCH(QByteArray, text);
    QFETCH(int, outboundRows);
    QVERIFY(open());
    form->cbxKelas->setCurrentIndex(classIndex);
    // The return date is passed for the one-way rows too. It lies after the travel date of 16
    // March, so the date check, which also applies one way, lets the search through.
    search(origin, destination, roundTrip, QDate(2024, 3, 17), text.isEmpty() ? 0 : 1);
    QCOMPARE(shownTexts(), text.isEmpty() ? QByteArrayList{} : QByteArrayList{text});
    QCOMPARE(form->gridPergi->rowCount(), outboundRows);
    QCOMPARE(form->gridPulang->rowCount(), 1);
}

void TestKaiBaru::hostTextsAreEscaped()
{
    // The train name contains a tag and an ampersand, which would change the cell's look if they
    // reached the formatted text as they are.
    QVERIFY(restart(onTrainHost(gambirBandungTrains(QJsonArray{QJsonObject{
        {"name", "<b>X</b> & Y"}, {"number", "099"}, {"offers", QJsonArray{simpleOffer(1)}}}}))));
    QVERIFY(open());
    search(Gambir, Bandung);
    QCOMPARE(form->gridPergi->rowCount(), 2);
    QCOMPARE(cellText(form->gridPergi, 0, 1),
             QString("<b>X</b> & Y 099\nEKSEKUTIF\nSISA 11 KURSI"));
    const QString html = cellHtml(form->gridPergi, 0, 1);
    QVERIFY(html.contains("&lt;b&gt;X&lt;/b&gt; &amp; Y 099"));
    // Reading the formatted text back through a document shows what the cashier would see: the
    // name appears literally, and the line breaks match those of the plain text.
    QTextDocument shown;
    shown.setHtml(html);
    QCOMPARE(shown.toPlainText(), QString("<b>X</b> & Y 099\nEKSEKUTIF\nSISA 11 KURSI"));
}

void TestKaiBaru::longSchedule()
{
    QJsonArray offers;
    for (int i = 0; i < 70; ++i)
        offers.append(simpleOffer(i));
    QVERIFY(restart(onTrainHost(gambirBandungTrains(
        QJsonArray{QJsonObject{{"name", "PANJANG"}, {"number", "700"}, {"offers", offers}}}))));
    QVERIFY(open());
    search(Gambir, Bandung);
    // 70 offers and the blank row. The last offer has index 69, the running number 70 and the fare
    // 100000 + 69, shown as "100.069".
    QCOMPARE(form->gridPergi->rowCount(), 71);
    QCOMPARE(form->OutboundButtons.size(), 70);
    QCOMPARE(cellText(form->gridPergi, 69, 0), QString("70"));
    QCOMPARE(cellText(form->gridPergi, 69, 5), QString("100.069"));
    QVERIFY(form->OutboundButtons[69].enabled);
    // Scrolled down to it, as the cashier does.
    chooseLast(form->gridPergi, 69);
    // The key joins the offer's own parts, "KA", "N69" and "X", with the train number, the class
    // and the subclass. It shows that the click after scrolling hit row 69 and no neighbour.
    QCOMPARE(KeretaApi.OutboundKey.text(), QByteArray("KA-N69-X-700-E-A"));
}

void TestKaiBaru::secondSearchClearsBothGrids()
{
    QVERIFY(open());
    search(Gambir, Bandung, true, QDate(2024, 3, 17));
    QCOMPARE(form->gridPulang->rowCount(), 4);
    // The first search is left half way: the outbound train is in the record and the return grid
    // is on screen. The next search has to undo both.
    choose(form->gridPergi, 0);
    QVERIFY(form->gridPulang->isVisible());

    search(Gambir, "YK-YOGYAKARTA");
    QVERIFY(!KeretaApi.RoundTrip);
    QVERIFY(KeretaApi.OutboundKey.isEmpty());
    QCOMPARE(form->gridPulang->rowCount(), 1);
    QVERIFY(!form->gridPulang->isVisible());
    QVERIFY(form->gridPergi->isVisible());
    // The three offers of the new route and the blank row; none of the six earlier offers remain.
    QCOMPARE(form->gridPergi->rowCount(), 4);
    QCOMPARE(cellText(form->gridPergi, 0, 1), QString("TAKSAKA 072\nEKSEKUTIF\nSISA 12 KURSI"));
    QCOMPARE(form->OutboundButtons.size(), 3);
    QVERIFY(form->ReturnButtons.isEmpty());
}

void TestKaiBaru::clearButton()
{
    QVERIFY(open());
    search(Gambir, Bandung);
    QCOMPARE(form->gridPergi->rowCount(), 7);
    QTest::mouseClick(form->buClear, Qt::LeftButton);
    // The button empties the grid at once, within the click, so no waiting is needed as it is
    // after a choice.
    QCOMPARE(form->gridPergi->rowCount(), 1);
    QCOMPARE(cellText(form->gridPergi, 0, 1), QString());
    QVERIFY(form->OutboundButtons.isEmpty());
}

// One search or choice at a time: a second "CEK JADWAL" or an order button pressed while a
// search waits for the host starts nothing (the exchange lets timers run, so a click can reach
// the form then); a click on a button the clearing has freed finds nothing.
void TestKaiBaru::clickWhileSearchRuns()
{
    QVERIFY(open());
    search(Gambir, Bandung);
    // The position is taken while the first schedule is shown. During the second search the button
    // that was there has gone, and the click is aimed at the same spot.
    const QPoint old = orderButton(form->gridPergi, 0);
    // The delay must be clearly longer than the 150 ms of the timer below, so that the click falls
    // into the wait. It applies once, to the next search only.
    QVERIFY(fx.sim->addFault({{"entry", 13}, {"mti", "0200"}, {"delay_ms", 400}, {"count", 1}}));
    bool clicked = false;
    // The captures by reference are sound because search returns only after the delayed answer, so
    // the timer fires while this function is still running. The form as context drops the call if
    // the form is gone.
    QTimer::singleShot(150, form.get(), [&] {
        clicked = true;
        QTest::mouseClick(form->gridPergi->viewport(), Qt::LeftButton, Qt::NoModifier, old);
        form->btncekJadwal->click();
    });
    const int mark = fx.mark();
    search(Gambir, Bandung);
    // Without this check the case would pass even if the timer had never fired during the search.
    QVERIFY(clicked);
    QCOMPARE(trainRequests(fx, mark).size(), 1);
    QVERIFY(KeretaApi.OutboundKey.isEmpty());
    // The second search finished undisturbed by the clicks: its six offers and the blank row are
    // there.
    QCOMPARE(form->gridPergi->rowCount(), 7);
    QCOMPARE(form->OutboundButtons.size(), 6);
    QVERIFY(!form->tmrRemove->isActive());
}

QTEST_MAIN(TestKaiBaru)
#include "tst_kaiBaru.moc"
