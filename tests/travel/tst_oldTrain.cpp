// The older train flow against loket-sim: the schedule asked page by page (the first page's bytes,
// the rows as they come, "STOP", a silent host, pages out of bounds, 100 pages at most), the
// booking dialog and the first booking, the passengers with their insurance entries and the
// second booking, and the payment with its receipt, insurance purchases and every outcome.

#include "cashierFixture.h"
#include "heldInput.h"
#include "modalWindow.h"

#include "travel/travelScreens.h"
#include "travel/u_asuransiConfirm.h"
#include "travel/u_keretaApi.h"
#include "travel/u_keretaApi_booking.h"
#include "travel/u_keretaapi_payment.h"
#include "travel/u_keretaapi_update_booking.h"

#include "shell/formHost.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using testsupport::CashierFixture;
using testsupport::ModalWindow;
using testsupport::shownTexts;

namespace
{

// The clock of these tests stands at 15 March 2024, so the travel day is two days off: past the
// day that must lie before departure for insurance, and well inside the 90 days of searchChecks.
const QDate TravelDay(2024, 3, 17); // FixedNow + 2
// Field 48 of a first page request: the destination padded to ten characters, then the origin, so
// BD stands before GMR in a search from GMR to BD. The date follows as ddMMyyyy. The last six
// digits are page and page count, both zero here because the count is not known until the first
// answer.
const QByteArray FirstPage48 = "3073110BD        GMR       0017032024000000";

QByteArray field(const QJsonObject &Request, int N)
{
    return SimFixture::field(Request, N);
}

// The demo world with the route GMR to BD carrying Count trains (Seats free on each).
std::function<void(QJsonObject &)> trains(int Count, int Seats = 20)
{
    // Captured by value: the function is handed to the simulator's options and runs after trains()
    // has returned, when its parameters are gone. A Count of 0 still gives the route, with an
    // empty train list, which noSchedule uses.
    return [Count, Seats](QJsonObject &world) {
        QJsonArray list;
        // Counting from 1 keeps numbers and pages in step: page 2 brings number 102, "KERETA 2",
        // and the grid shows it as "KERETA 2 [102]".
        for (int i = 1; i <= Count; ++i)
            list.append(QJsonObject{{"number", QString("%1").arg(100 + i)},
                                    {"name", QString("KERETA %1").arg(i)},
                                    {"seats", Seats},
                                    {"adult_fare", 100000},
                                    {"infant_fare", 50000},
                                    {"departure", "0800"},
                                    {"arrival", "1100"}});
        QJsonObject route{{"origin", "GMR"}, {"destination", "BD"}, {"fee", 7500},
                          {"trains", list}};
        // Replaces the whole list of schedules, so trains of the demo world such as ARGO
        // PARAHYANGAN cannot turn up in a test that uses trains().
        world.insert("old_train_schedules", QJsonArray{route});
    };
}

// Finds an open screen by its object name and gives null when none is visible. Callers use null as
// a result of its own: a refused booking, or a dialog that must not have opened.
template <typename T> T *topLevel(const char *Name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The visibility test matters because a screen that has been left can still exist hidden,
        // as the passenger screen does once the payment screen is up.
        if (w->objectName() == QLatin1String(Name) && w->isVisible())
            return qobject_cast<T *>(w);
    }
    return nullptr;
}

QString cell(const QTableWidget *Grid, int Row, int Column)
{
    // item() is null for a cell that was not filled and for a row out of range. Both come back as
    // an empty text, so a test that cares about the number of rows has to check rowCount() as
    // well.
    const QTableWidgetItem *item = Grid->item(Row, Column);
    return item ? item->text() : QString();
}

} // namespace

// Each test gets a fresh simulator from init() and builds on the helpers in the order of the flow:
// open(), search(), bookFirstRow(), addPassenger(), then toPayment() and payCash(). Answers to
// message boxes are queued before the action that raises them, and requests are counted from a
// mark taken just before that action, so earlier traffic does not count.
class TestOldTrainFlow : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;
    // Stays null in tests that build a later screen on their own, such as insuranceEntries.
    // cleanup() destroys it while the fixture is still running.
    std::unique_ptr<Tf_kai> form;

    // Schedule requests are told apart by their message type 0601 alone. One request is one page,
    // so the size of the list is the number of pages asked.
    QList<QJsonObject> pages(int since = 0) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : fx.requests(since)) {
            if (r.value("mti").toString() == "0601")
                out.append(r);
        }
        return out;
    }

    // The message type is not enough here: 0200 carries both the first booking (code 380000) and
    // the payment (180000), so field 3 is compared as well. The entry is left open, which is why
    // insurance purchases are counted together with the ticket payment.
    QList<QJsonObject> byMti(const char *Mti, const char *Code, int since = 0) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : fx.requests(since)) {
            if (r.value("mti").toString() == Mti && field(r, 3) == Code)
                out.append(r);
        }
        return out;
    }

    // Runs Act once the simulator holds page N of the search since Mark, while its answer is
    // still on the way (the fault delays it): a click of the cashier during that page.
    void whenPageAsked(int N, int Mark, std::function<void()> Act)
    {
        // Has to be armed before search(), which does not return until the paging has ended. The
        // timer belongs to the form, so it cannot outlive the form it acts on. Ten milliseconds is
        // short against the delays of 500 and 800 the tests set, so Act falls within the page's
        // wait.
        auto *poll = new QTimer(form.get());
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, poll, [this, poll, N, Mark, Act] {
            if (pages(Mark).size() < N)
                return;
            // Stopped before Act runs, since Act may let events through and the timer would then
            // fire a second time. deleteLater() and not delete: the running lambda, with Act in
            // it, belongs to this timer's connection.
            poll->stop();
            poll->deleteLater();
            Act();
        });
        poll->start();
    }

    bool open()
    {
        // Comes after restart() in tests that change the world, so the form is opened against the
        // simulator it will talk to. A new form also starts with an empty grid.
        form = std::make_unique<Tf_kai>();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // GMR to BD on the travel day; waits until the paging has ended.
    void search(const QDate &Date = TravelDay, int Boxes = 0)
    {
        form->Datepicker->setDate(Date);
        // The boxes are not editable, so setCurrentText() picks the entry with exactly this text
        // and leaves the index where it was if there is none.
        form->cbxSTAwal->setCurrentText("GMR-GAMBIR");
        form->cbxSTAkhir->setCurrentText("BD-BANDUNG");
        // Boxes is the number of message boxes the search is expected to raise. One too many
        // leaves an answer in the queue, which cleanup() reports.
        for (int i = 0; i < Boxes; ++i)
            MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->btncekJadwal, Qt::LeftButton);
        // The limit is generous because hundredPagesAtMost runs through a hundred exchanges. On a
        // timeout the macro leaves this helper only; the test is marked as failed, but the caller
        // goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!form->paging(), 20000);
    }

    // Row 1 booked through the dialog: phone and counts typed, "&Booking", the question "Ya".
    Tf_kai_update_book *bookFirstRow(int Adults = 1, int Infants = 0, int BoxesAfter = 0)
    {
        // The grid counts rows from 0 and AdvStringGrid1DblClickCell from 1, so row 0 here goes
        // with argument 1 below. rowChecks pairs 1 with 2 in the same way.
        form->AdvStringGrid1->setCurrentCell(0, 1);
        // The script for the dialog is complete before the double click, because the modal dialog
        // holds up that call until it is closed.
        ModalWindow dialog("Tf_kai_book");
        dialog.act([Adults, Infants](QWidget *w) {
                  auto *d = static_cast<Tf_kai_book *>(w);
                  d->txtRpDewasa->setText(QString::number(Adults));
                  d->txtRpBayi->setText(QString::number(Infants));
              })
            .type("txt_NoTelp", "081234567890")
            .click("dxButton1");
        // The confirming question comes first and the boxes of BoxesAfter follow it, so the
        // answers are queued in that order. A refused booking needs one more, for the host's text.
        MessageScript::queue(MessageButton::Ya);
        for (int i = 0; i < BoxesAfter; ++i)
            MessageScript::queue(MessageButton::OK);
        form->AdvStringGrid1DblClickCell(1);
        if (!dialog.wait()) {
            qWarning("%s", qPrintable(dialog.errorString()));
            return nullptr;
        }
        // Null when no passenger screen came up, which firstBookingRefused takes as its expected
        // result.
        return topLevel<Tf_kai_update_book>("Tf_kai_update_book");
    }

    void addPassenger(Tf_kai_update_book *P, int Kind, const QString &Name, const QDate &Birth,
                      const QString &Phone = "0812345678", const QString &Id = "3201010101")
    {
        // Kind is the index in the box: 0 for an adult, 1 for an infant. The screen opens with
        // nothing chosen (-1), so it has to be set for each test's first passenger.
        P->cmbUsia->setCurrentIndex(Kind);
        P->txtNama->setText(Name);
        P->dtBirth->setDate(Birth);
        // An infant has no phone or identity number. The booking message reflects this: 69 bytes
        // for an adult, 38 for an infant, just name and birth date.
        if (Kind == 0) {
            P->txtTelp->setText(Phone);
            P->txtID->setText(Id);
        }
        QTest::mouseClick(P->dxButton2, Qt::LeftButton);
    }

    // From the search to the payment screen: one adult (or Adults), "B&ooking", the offer left
    // towards the payment when someone is insured.
    Tf_kai_payment *toPayment(int Adults = 1)
    {
        // Runs the whole flow up to the payment. Null means that the booking failed, the insurance
        // offer could not be worked through, or the payment screen did not appear, so callers
        // verify the result before using it.
        search();
        Tf_kai_update_book *passengers = bookFirstRow(Adults);
        if (!passengers)
            return nullptr;
        for (int i = 0; i < Adults; ++i)
            addPassenger(passengers, 0, QString("PENUMPANG %1").arg(i + 1), QDate(1990, 1, 1));
        // The offer appears only if addPassenger() left somebody in InsuredPassengers. Without
        // that the payment screen opens directly, and a script waiting for the dialog would fail;
        // hence the optional.
        std::optional<ModalWindow> offer;
        if (!InsuredPassengers.isEmpty()) {
            offer.emplace("Tf_asuransiConfirm");
            // The offer has one check box for each insured entry, numbered from 1: two insured
            // adults give chkYa1 and chkYa2. All of them are ticked, so each passenger's premium
            // enters the total.
            for (int i = 1; i <= int(insuredEntries(InsuredPassengers).size()); ++i)
                offer->tick(QString("chkYa%1").arg(i));
            offer->click("btnBooking");
        }
        QTest::mouseClick(passengers->btnBooking, Qt::LeftButton);
        if (offer && !offer->wait()) {
            qWarning("%s", qPrintable(offer->errorString()));
            return nullptr;
        }
        return topLevel<Tf_kai_payment>("Tf_kai_payment");
    }

    // Cash typed into the payment screen, Enter twice, "Cetak Rekening ?" answered OK.
    void payCash(Tf_kai_payment *P, qint64 Cash)
    {
        // The first Enter has the amount checked, the second leads to the print question, so its
        // answer is queued between the two. The box that closes the payment comes up inside the
        // second Enter; the caller has to queue its answer before calling this.
        P->txtBayar->setFocus();
        P->txtBayar->SetNumerik(currencyFromRupiah(Cash));
        QTest::keyClick(P->txtBayar, Qt::Key_Return);
        DialogScript::queue(QMessageBox::Ok);
        QTest::keyClick(P->txtBayar, Qt::Key_Return);
    }

    // Replaces the simulator started by init(), since the world is changed as it starts. Faults
    // and marks belong to the running simulator and are set after this call. The options start
    // afresh, so the callers name the OldTrain entry again.
    bool restart(const testsupport::CashierOptions &Options)
    {
        fx.finish();
        const bool started = fx.start(Options);
        if (!started)
            qWarning("%s", qPrintable(fx.errorString()));
        return started;
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }

    void init()
    {
        QVERIFY2(fx.start({.entry = ServiceEntry::OldTrain}), qPrintable(fx.errorString()));
        // With this mask nobody is insured and the booking goes straight to the payment. Tests
        // about insurance set "0010" or "1111" themselves, before the passengers are entered.
        InsuranceMask = "0000";
        InsuranceValue = currencyFromRupiah(10000); // the demo point's premium
    }

    void cleanup()
    {
        // An answer left over means that an expected box or question did not come. Without this
        // check the test would pass, and the answer could be taken by a box of the next test.
        QCOMPARE(MessageScript::pending(), 0);
        QCOMPARE(DialogScript::pending(), 0);
        // The later screens are windows of their own, not held by the form pointer, and a test may
        // end with one still open. topLevelWidgets() returns its own list, so deleting a widget
        // does not disturb the loop's container.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<Tf_kai_update_book *>(w) || qobject_cast<Tf_kai_payment *>(w))
                delete w;
        }
        form.reset();
        fx.finish();
    }

    void controlsOnOpening();
    void openedFromTheMenu();
    void threePagesOnTheWire();
    void onePageStartsNoPaging();
    void noSchedule();
    void searchChecks_data();
    void searchChecks();
    void stopDuringAPage_data();
    void stopDuringAPage();
    void deadHostFromPageTwo();
    void pagePastTheCount();
    void hundredPagesAtMost();
    void closingEndsThePaging();
    void doubleClickStopsThePaging();
    void rowChecks();
    void firstBookingOnTheWire();
    void dialogChecks();
    void firstBookingRefused();
    void insuranceEntries_data();
    void insuranceEntries();
    void pastedDelimitersRefused();
    void shortFirstAnswer();
    void secondBookingOnTheWire();
    void secondBookingRefusedChangesNothing();
    void cancelBooking();
    void paymentWithInsurance();
    void paymentShortCash();
    void paymentRefused();
    void unknownPaymentOutcome_data();
    void unknownPaymentOutcome();
};

void TestOldTrainFlow::controlsOnOpening()
{
    QVERIFY(open());
    QCOMPARE(form->windowTitle(), QString("Request Schedule - ( Cek Jadwal )"));
    QCOMPARE(form->title(), QString("Pemesanan Tiket Kereta Api"));
    QCOMPARE(form->lblJudul->text(), QString("DAFTAR JADWAL KERETA API"));
    // The date offered is tomorrow: the clock stands at 15 March.
    QCOMPARE(form->Datepicker->date(), QDate(2024, 3, 16));
    QCOMPARE(form->Datepicker->displayFormat(), QString("dd-MM-yyyy"));
    for (QComboBox *box : {form->cbxSTAwal, form->cbxSTAkhir}) {
        QCOMPARE(box->count(), 300);
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!box->isEditable());
    }
    QCOMPARE(form->btncekJadwal->text(), QString("CEK JADWAL"));
    QCOMPARE(form->BitBtn2->text(), QString("&TUTUP"));
    QCOMPARE(form->buClear->text(), QString("&HAPUS SEMUA"));
    QCOMPARE(form->AdvStringGrid1->columnCount(), 12);
    QCOMPARE(form->AdvStringGrid1->horizontalHeaderItem(OtChildFare)->text(), QString("HRG ANAK"));
    // The hidden columns are part of the twelve counted above. They keep values of the row that
    // the cashier does not see.
    for (int column : {OtChildFare, OtMsg, OtTime1, OtTime2})
        QVERIFY(form->AdvStringGrid1->isColumnHidden(column));
    QVERIFY(!form->AdvStringGrid1->isColumnHidden(OtSeats));
    QCOMPARE(form->AdvStringGrid1->toolTip(), QString("Double Klik : untuk Pemesanan Tiket !! ..."));
    QVERIFY(!form->Memo1->isVisible());
}

void TestOldTrainFlow::openedFromTheMenu()
{
    // Cleared first, so that "actKAI" can only come from RegisterTravelScreens() and not from an
    // earlier registration in this process.
    clearMenuRegistrations();
    RegisterTravelScreens();
    const WorkFormFactory factory = workFormFactory("actKAI");
    QVERIFY(factory);
    // Made without a parent, so nothing else deletes the widget; the unique_ptr does.
    std::unique_ptr<QWidget> made(factory(nullptr));
    QCOMPARE(made->objectName(), QString("Tf_kai"));
}

void TestOldTrainFlow::threePagesOnTheWire()
{
    QVERIFY(open());
    const int mark = fx.mark();
    search();
    const QList<QJsonObject> sent = pages(mark);
    QCOMPARE(sent.size(), 3);
    // The first request cannot name a page count, so it ends in zeros; the answer brings the count
    // and the paging goes on from there.
    QCOMPARE(field(sent[0], 48), FirstPage48);
    // MTI 0601 in EBCDIC right behind the length header.
    QCOMPARE(SimFixture::rawBytes(sent[0]).mid(2, 4), QByteArray("\xF0\xF6\xF0\xF1"));
    // Three digits for the page and three for the count: 002003 is page 2 of 3, and the next
    // request is 003003. Three trains therefore make exactly three requests.
    QCOMPARE(field(sent[1], 48).right(6), QByteArray("002003"));
    QCOMPARE(field(sent[2], 48).right(6), QByteArray("003003"));
    QCOMPARE(form->rows().size(), 3);
    QTableWidget *grid = form->AdvStringGrid1;
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(cell(grid, 0, OtTrain), QString("ARGO PARAHYANGAN [0020]"));
    QCOMPARE(cell(grid, 1, OtTrain), QString("SERAYU [0044]"));
    QCOMPARE(cell(grid, 2, OtTrain), QString("MALABAR [0126]"));
    QCOMPARE(cell(grid, 2, OtClass), QString("B/BISNIS"));
    QCOMPARE(cell(grid, 0, OtAdultFare), QString("150.000"));
    // SERAYU is the train without a free seat. The colour is the cashier's warning; the double
    // click on that row is refused in rowChecks.
    QCOMPARE(grid->item(1, OtSeats)->background().color(), QColor(Qt::red));
    QCOMPARE(grid->item(0, OtSeats)->background().color(), QColor(Qt::green));
    QCOMPARE(form->feeText(), QByteArray("7.500"));
    QCOMPARE(TravelRouteText, QByteArray("GMR - BD"));
    // The date is kept at midnight. The hour is held apart in TravelDepartureTime and is set when
    // a row is double-clicked.
    QCOMPARE(TravelDepartureDate, QDateTime(TravelDay, QTime(0, 0)));
    QCOMPARE(form->btncekJadwal->text(), QString("CEK JADWAL"));
    QVERIFY(shownTexts().isEmpty());
}

void TestOldTrainFlow::onePageStartsNoPaging()
{
    QVERIFY(restart({.change = trains(1), .entry = ServiceEntry::OldTrain}));
    QVERIFY(open());
    const int mark = fx.mark();
    search();
    // The first answer says that there is one page, so that answer is the whole schedule and no
    // request ending in 002 may follow.
    QCOMPARE(pages(mark).size(), 1);
    QCOMPARE(cell(form->AdvStringGrid1, 0, OtTrain), QString("KERETA 1 [101]"));
}

void TestOldTrainFlow::noSchedule()
{
    QVERIFY(restart({.change = trains(0), .entry = ServiceEntry::OldTrain}));
    QVERIFY(open());
    search(TravelDay, 1);
    QCOMPARE(shownTexts(), QByteArrayList{"MAAF, JADWAL KERETA API TIDAK TERSEDIA"});
    QVERIFY(form->rows().isEmpty());
    // The grid keeps one blank row when nothing was found, while rows() is empty. A test for an
    // empty result has to look at rows() or at the cell, not at the row count alone.
    QCOMPARE(form->AdvStringGrid1->rowCount(), 1);
    QCOMPARE(cell(form->AdvStringGrid1, 0, OtTrain), QString());
}

void TestOldTrainFlow::searchChecks_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QByteArray>("text");
    // Counted from 15 March: 16 days are left in March, 30 in April and 31 in May, which makes 77,
    // and 13 more lead to 13 June. That is the last day accepted, and 14 June is the first
    // refused.
    QTest::newRow("H+90 accepted") << QDate(2024, 6, 13) << "BD-BANDUNG" << QByteArray();
    QTest::newRow("H+91 refused") << QDate(2024, 6, 14) << "BD-BANDUNG"
                                  << QByteArray("PEMESANAN HANYA DAPAT DILAKUKAN MAX H-90");
    QTest::newRow("the same station") << TravelDay << "GMR-GAMBIR"
                                      << QByteArray("STASIUN TUJUAN DAN ASAL TIDAK BOLEH SAMA");
}

void TestOldTrainFlow::searchChecks()
{
    QFETCH(QDate, date);
    QFETCH(QString, to);
    QFETCH(QByteArray, text);
    QVERIFY(open());
    const int mark = fx.mark();
    form->Datepicker->setDate(date);
    form->cbxSTAwal->setCurrentText("GMR-GAMBIR");
    form->cbxSTAkhir->setCurrentText(to);
    // An empty text marks the row of the table where the search is accepted. In that case no box
    // is expected, and an unexpected one shows up in the comparison below.
    if (!text.isEmpty())
        MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(form->btncekJadwal, Qt::LeftButton);
    QTRY_VERIFY(!form->paging());
    // Both sides are either true or false: a refused search must send nothing at all, and an
    // accepted one must send at least its first page.
    QCOMPARE(pages(mark).isEmpty(), !text.isEmpty());
    QCOMPARE(shownTexts(), text.isEmpty() ? QByteArrayList{} : QByteArrayList{text});
}

void TestOldTrainFlow::stopDuringAPage_data()
{
    QTest::addColumn<int>("trainCount");
    QTest::addColumn<bool>("held"); // the click held back by the page's exchange
    QTest::newRow("page 2 of 5, clicked") << 5 << false;
    QTest::newRow("page 2 of 5, held") << 5 << true;
    // With two trains page 2 is the last. The held click arrives when the exchange is over and the
    // button is about to mean "CEK JADWAL" again, so it could start a new search instead of
    // stopping this one.
    QTest::newRow("the last page, held: no second search") << 2 << true;
}

void TestOldTrainFlow::stopDuringAPage()
{
    QFETCH(int, trainCount);
    QFETCH(bool, held);
    QVERIFY(restart({.change = trains(trainCount), .entry = ServiceEntry::OldTrain}));
    // For five trains this is "*002005", so the fault matches the request for page 2 of 5 and
    // leaves the other pages at full speed.
    const QString secondPage = "*002" + QString::number(trainCount).rightJustified(3, '0');
    QVERIFY(fx.sim->addFault(
        {{"mti", "0601"}, {"fields", QJsonObject{{"48", secondPage}}}, {"delay_ms", 800}}));
    QVERIFY(open());
    const int mark = fx.mark();
    // "STOP" clicked while page 2 waits for its answer.
    QPointer<QPushButton> button = form->btncekJadwal;
    // The label has to be read at the moment of the click, since it is back to "CEK JADWAL" by the
    // time search() returns.
    bool sawStop = false;
    whenPageAsked(2, mark, [&] {
        sawStop = button && button->text() == "STOP";
        if (!button)
            return;
        // A held click goes into the queue and waits for the exchange to finish; the other is
        // delivered at once, in the middle of it. Both must end the paging after the page on its
        // way.
        if (held)
            testsupport::queueClick(button);
        else
            QTest::mouseClick(button, Qt::LeftButton);
    });
    search();
    QVERIFY(sawStop);
    QCOMPARE(pages(mark).size(), 2);
    // The page in flight when "STOP" was clicked is still shown. Only the pages after it are
    // dropped, so the third row stays empty.
    QCOMPARE(cell(form->AdvStringGrid1, 1, OtTrain), QString("KERETA 2 [102]"));
    QCOMPARE(cell(form->AdvStringGrid1, 2, OtTrain), QString());
    QCOMPARE(form->btncekJadwal->text(), QString("CEK JADWAL"));
    // Time for a late click to do harm: a second search would add a request and clear the rows, so
    // the counts and the cell are checked once more afterwards.
    QTest::qWait(300);
    QCOMPARE(pages(mark).size(), 2);
    QVERIFY(!form->paging());
    QCOMPARE(cell(form->AdvStringGrid1, 1, OtTrain), QString("KERETA 2 [102]"));
}

void TestOldTrainFlow::deadHostFromPageTwo()
{
    QVERIFY(restart({.change = trains(6), .entry = ServiceEntry::OldTrain}));
    // skip lets the first page through, and each later one stays unanswered.
    QVERIFY(fx.sim->addFault({{"mti", "0601"}, {"skip", 1}, {"no_answer", true}}));
    QVERIFY(open());
    const int mark = fx.mark();
    search(TravelDay, 1);
    const QList<QJsonObject> sent = pages(mark);
    // One silent page does not end the search: pages 2, 3 and 4 are asked in turn, and after the
    // third silence the paging gives up with a single box. Pages 5 and 6 are not asked, and the
    // row already received stays.
    QCOMPARE(sent.size(), 4); // the first page, then three silent ones
    QCOMPARE(field(sent.last(), 48).right(6), QByteArray("004006"));
    QCOMPARE(shownTexts(), QByteArrayList{"RC-03: GAGAL MEMPROSES RESPON MESSAGE"});
    QCOMPARE(cell(form->AdvStringGrid1, 0, OtTrain), QString("KERETA 1 [101]"));
}

void TestOldTrainFlow::pagePastTheCount()
{
    // The answer to page 2 claims to be page 009 of 003; after these six digits comes the fee,
    // 000000007500. Used as a row index, 9 would lie outside the three rows.
    QVERIFY(fx.sim->addFault(
        {{"mti", "0601"},
         {"fields", QJsonObject{{"48", "*002003"}}},
         {"set_fields",
          QJsonObject{{"48", "3073110BD        GMR       17032024009003000000007500"}}}}));
    QVERIFY(open());
    search();
    QCOMPARE(form->AdvStringGrid1->rowCount(), 3);
    // The false page is dropped and its row stays empty, yet the paging goes on, and page 3 lands
    // in its own row and not in the gap.
    QVERIFY(!form->rows().at(1));
    QCOMPARE(cell(form->AdvStringGrid1, 1, OtTrain), QString());
    QCOMPARE(cell(form->AdvStringGrid1, 2, OtTrain), QString("MALABAR [0126]"));
}

void TestOldTrainFlow::hundredPagesAtMost()
{
    // One train more than the limit, so the test shows that the paging stops at 100 and not merely
    // at the end of the list. The last train shown has number 100 + 100 = 200.
    QVERIFY(restart({.change = trains(101), .entry = ServiceEntry::OldTrain}));
    QVERIFY(open());
    const int mark = fx.mark();
    search();
    QCOMPARE(pages(mark).size(), 100);
    QCOMPARE(form->AdvStringGrid1->rowCount(), 100);
    QCOMPARE(cell(form->AdvStringGrid1, 99, OtTrain), QString("KERETA 100 [200]"));
}

void TestOldTrainFlow::closingEndsThePaging()
{
    QVERIFY(restart({.change = trains(5), .entry = ServiceEntry::OldTrain}));
    QVERIFY(fx.sim->addFault({{"mti", "0601"}, {"skip", 1}, {"delay_ms", 500}}));
    QVERIFY(open());
    const int mark = fx.mark();
    whenPageAsked(2, mark, [this] { form->close(); });
    search();
    // Longer than the delay of 500, so the answer to page 2 has had time to arrive. A paging still
    // alive would have asked page 3 by then.
    QTest::qWait(600);
    QCOMPARE(pages(mark).size(), 2);
}

void TestOldTrainFlow::doubleClickStopsThePaging()
{
    QVERIFY(restart({.change = trains(5), .entry = ServiceEntry::OldTrain}));
    QVERIFY(fx.sim->addFault({{"mti", "0601"}, {"skip", 1}, {"delay_ms", 500}}));
    QVERIFY(open());
    const int mark = fx.mark();
    // During the paging a double click acts as a stop, not as a choice of a row. The dialog must
    // not open over an exchange that is still running.
    whenPageAsked(2, mark, [this] { form->AdvStringGrid1DblClickCell(1); });
    search();
    // The page in flight came; nothing was asked after it and no dialog opened over it.
    QCOMPARE(pages(mark).size(), 2);
    QVERIFY(!topLevel<Tf_kai_book>("Tf_kai_book"));
}

void TestOldTrainFlow::rowChecks()
{
    QVERIFY(open());
    search();
    // No row chosen.
    MessageScript::queue(MessageButton::OK);
    // The search leaves no row chosen, so the argument alone does not select a train: the form
    // asks for a current cell first.
    form->AdvStringGrid1DblClickCell(1);
    // SERAYU has no seat left.
    form->AdvStringGrid1->setCurrentCell(1, 1);
    MessageScript::queue(MessageButton::OK);
    form->AdvStringGrid1DblClickCell(2);
    QCOMPARE(shownTexts(), (QByteArrayList{"DAFTAR SCHEDULE BELUM DIPILIH !!!",
                                           "TEMPAT KURSI TIDAK TERSEDIA !!!"}));
    // 1330 belongs to SERAYU, the refused row. The travel values are taken over before the seats
    // are checked, so after a refusal they describe the last row tried, not a booking.
    QCOMPARE(TravelDepartureTime, QByteArray("1330"));
    // An empty grid.
    form->buClearClick();
    MessageScript::queue(MessageButton::OK);
    form->AdvStringGrid1DblClickCell(1);
    QCOMPARE(shownTexts().last(), QByteArray("DAFTAR SCHEDULE KOSONG !!!"));
}

void TestOldTrainFlow::firstBookingOnTheWire()
{
    QVERIFY(open());
    search();
    const int mark = fx.mark();
    Tf_kai_update_book *passengers = bookFirstRow(2, 1);
    QVERIFY(passengers);
    QVERIFY(!form->isVisible());
    // The mark was taken after the search, and the code keeps the booking apart from a payment,
    // which is also an 0200.
    const QList<QJsonObject> sent = byMti("0200", "380000", mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("entry").toInt(), 18);
    QCOMPARE(field(sent[0], 18), QByteArray("5511"));
    // Fixed widths throughout: the train number takes 10 characters, its name 30, destination and
    // origin 10 each, with the destination first again. 020001 stands for two adults and one
    // infant, the phone is filled up to 30, and the fee is 000007500. A field one character short
    // would shift everything behind it.
    QCOMPARE(field(sent[0], 48),
             QByteArray("3073110"
                        "0020      ARGO PARAHYANGAN              BD        GMR       "
                        "17032024"
                        "0000000000"
                        "020001"
                        "081234567890                  "
                        "000007500"
                        "000000000000"
                        "A         E         0800"));
    // The answer is kept from its message type on, without the length header.
    // secondBookingOnTheWire has to put two bytes in front before it can be parsed.
    QCOMPARE(passengers->bookingAnswer().left(4), QByteArray("0210"));
    QCOMPARE(passengers->title(), QString("Pemesanan Tiket Kereta Api"));
    QCOMPARE(passengers->windowTitle(), QString("INPUT INFORMASI DATA PENUMPANG"));
    QCOMPARE(passengers->cmbUsia->currentIndex(), -1);
    // The birth date offered is exactly twenty years before the clock's day.
    QCOMPARE(passengers->dtBirth->date(), QDate(2004, 3, 15));
    QVERIFY(!passengers->GridBayi->isEnabled());
    QVERIFY(!passengers->btnHapus->isVisible());
}

void TestOldTrainFlow::dialogChecks()
{
    QVERIFY(open());
    search();
    form->AdvStringGrid1->setCurrentCell(0, 1);
    // Filled while the dialog is open, because its memo cannot be read after it has closed.
    QStringList summary;
    ModalWindow dialog("Tf_kai_book");
    // The checks run inside the open dialog. Each press of dxButton1 is preceded by the answer to
    // the one box it raises, so the order of the texts below is the order of these steps.
    dialog.act([&](QWidget *w) {
              auto *d = static_cast<Tf_kai_book *>(w);
              summary = d->Memo1->toPlainText().split('\n');
              QCOMPARE(d->txtRpDewasa->text(), QString("1"));
              QCOMPARE(d->txtRpBayi->text(), QString("0"));
              QCOMPARE(d->txt_NoTelp->maxLength(), 13);
              QVERIFY(!d->txt_NamePurchase->isVisible());
              MessageScript::queue(MessageButton::OK);
              d->dxButton1Click(); // no phone
              d->txt_NoTelp->setText("0812");
              d->txtRpDewasa->setText("0");
              MessageScript::queue(MessageButton::OK);
              d->dxButton1Click(); // no ticket
              d->txtRpDewasa->setText("3");
              // Adults and infants count together: 3 + 2 = 5 is refused, while 3 + 1 = 4 below is
              // still allowed and reaches the question.
              d->txtRpBayi->setText("2");
              MessageScript::queue(MessageButton::OK);
              d->dxButton1Click(); // five
              d->txtRpBayi->setText("1");
              MessageScript::queue(MessageButton::Tidak);
              d->dxButton1Click(); // the question declined: the dialog stays
              QVERIFY(d->isVisible());
          })
        .click("dxButton2");
    // Taken before the dialog opens, so that the last checks can show that none of the refused or
    // declined attempts sent a booking.
    const int mark = fx.mark();
    form->AdvStringGrid1DblClickCell(1);
    QVERIFY2(dialog.wait(), qPrintable(dialog.errorString()));
    QCOMPARE(summary.value(1), QString(" Nama Kereta    : ARGO PARAHYANGAN [0020]"));
    QCOMPARE(summary.value(6), QString(" Admin Bank     : Rp 7.500"));
    QCOMPARE(summary.value(8), QString(" Jml.Kursi      : 25"));
    const QByteArrayList shown = shownTexts();
    // The first three texts are refusals; the question that was declined comes after them and is
    // checked by its code.
    QCOMPARE(shown.mid(0, 3),
             (QByteArrayList{"NO.TELP PEMESAN ATAU JUMLAH TIKET HARUS DIISI !!!",
                             "NO.TELP PEMESAN ATAU JUMLAH TIKET HARUS DIISI !!!",
                             "MAAF, JUMLAH TIKET TIDAK BOLEH LEBIH DARI 4 TIKET DALAM SEKALI "
                             "PROSES BOOKING !"}));
    QCOMPARE(MessageScript::last().code, QByteArray("U02:C-DB"));
    QVERIFY(byMti("0200", "380000", mark).isEmpty());
    QVERIFY(form->isVisible());
}

void TestOldTrainFlow::firstBookingRefused()
{
    // One seat on each train: enough to pass the check on the row, which refuses a train with
    // none, but too few for two adults. The refusal therefore comes after the confirming question,
    // and the search form stays open.
    QVERIFY(restart({.change = trains(3, 1), .entry = ServiceEntry::OldTrain}));
    QVERIFY(open());
    search();
    QVERIFY(!bookFirstRow(2, 0, 1)); // more than the seats left
    QCOMPARE(shownTexts().last(), QByteArray("TEMPAT DUDUK TIDAK TERSEDIA"));
    QVERIFY(form->isVisible());
}

// The insurance entries: born 1 and 69 years before the travel day (never insured, the edges
// are strict), and departures 23 and 25 hours away.
void TestOldTrainFlow::insuranceEntries_data()
{
    QTest::addColumn<QDateTime>("departure");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("insured");
    // The clock stands at 10:20 on 15 March. Both departures are on the 16th, so the ages are
    // measured against the same day and only the hour decides whether more than a day is left.
    const QDateTime in25h(QDate(2024, 3, 16), QTime(11, 20));
    const QDateTime in23h(QDate(2024, 3, 16), QTime(9, 20));
    QTest::newRow("adult, 25 hours away") << in25h << QDate(1990, 5, 1) << 0 << true;
    QTest::newRow("adult, 23 hours away") << in23h << QDate(1990, 5, 1) << 0 << false;
    // Born on 16 March 2023, the infant is exactly one year old on the travel day, which is not
    // enough. One day older passes. At the other end, exactly 69 years is already too old and one
    // day younger passes.
    QTest::newRow("infant born a year before") << in25h << QDate(2023, 3, 16) << 1 << false;
    QTest::newRow("infant a day older") << in25h << QDate(2023, 3, 15) << 1 << true;
    QTest::newRow("adult born 69 years before") << in25h << QDate(1955, 3, 16) << 0 << false;
    QTest::newRow("adult a day younger") << in25h << QDate(1955, 3, 17) << 0 << true;
}

void TestOldTrainFlow::insuranceEntries()
{
    QFETCH(QDateTime, departure);
    QFETCH(QDate, birth);
    QFETCH(int, kind);
    QFETCH(bool, insured);
    InsuranceMask = "0010";
    // In the full flow the search and the double click on a row set these values. They are set by
    // hand here, before the screen is built, so that it can be tested without a booking.
    TravelDepartureDate = QDateTime(departure.date(), QTime(0, 0));
    TravelDepartureTime = departure.toString("HHmm").toLatin1();
    TravelRouteText = "GMR - BD";
    Tf_kai_update_book passengers;
    passengers.show();
    QVERIFY(QTest::qWaitForWindowExposed(&passengers));
    QCOMPARE(passengers.isAsuransi->isChecked(), departure == QDateTime(QDate(2024, 3, 16), QTime(11, 20)));
    addPassenger(&passengers, kind, "SITI", birth);
    // The passenger is entered in the list whether insured or not; the limits on age and hours
    // decide only about the insurance entry.
    QVERIFY((kind == 0 ? passengers.passengers().adults : passengers.passengers().infants)[0]);
    QCOMPARE(!InsuredPassengers.isEmpty(), insured);
    // The entry joins name, identity number, birth date, travel date, phone, route and hour with "
    // # " and ends in "|". The exact text is compared for the adult, whose phone and identity
    // number are known.
    if (insured && kind == 0)
        QCOMPARE(InsuredPassengers,
                 "SITI # 3201010101 # " + birth.toString("ddMMyyyy").toLatin1() +
                     " # 16032024 # 0812345678 # GMR - BD # 1120|");
    // The fields are emptied for the next one.
    QCOMPARE(passengers.txtNama->text(), QString());
}

void TestOldTrainFlow::pastedDelimitersRefused()
{
    Tf_kai_update_book passengers;
    passengers.show();
    QVERIFY(QTest::qWaitForWindowExposed(&passengers));
    passengers.cmbUsia->setCurrentIndex(0);
    // "#" separates the parts of an insurance entry, so an identity number that contains it would
    // split into two parts and push the later ones out of place. The passenger is refused as a
    // whole and adults[0] stays empty.
    passengers.txtID->setText("32010#1010"); // set, as a paste the guard missed would
    passengers.txtNama->setText("SITI");
    passengers.txtTelp->setText("0812");
    passengers.dtBirth->setDate(QDate(1990, 1, 1));
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(passengers.dxButton2, Qt::LeftButton);
    QVERIFY(!passengers.passengers().adults[0]);
    QVERIFY(shownTexts().last().contains("#"));
}

void TestOldTrainFlow::shortFirstAnswer()
{
    QVERIFY(open());
    search();
    // The code limits the fault to booking messages, so the payment, also an 0200, is not touched.
    // The passenger screen still opens with the short answer; the lack is noticed at the next
    // step.
    QVERIFY(fx.sim->addFault({{"mti", "0200"}, {"code", "380000"},
                              {"set_fields", QJsonObject{{"62", "SHORT"}}}}));
    Tf_kai_update_book *passengers = bookFirstRow();
    QVERIFY(passengers);
    addPassenger(passengers, 0, "SITI", QDate(1990, 1, 1));
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(passengers->btnBooking, Qt::LeftButton);
    QCOMPARE(shownTexts().last(),
             QByteArray("INFORMASI MESSAGE TIDAK LENGKAP,\rSILAHKAN MENCOBA BOOKING KEMBALI"));
    // The second booking is built from fields of the first answer. With these incomplete nothing
    // may be sent, and the cashier has to begin again from the search.
    QVERIFY(byMti("0201", "380000", mark).isEmpty());
    // Back to the search, with an empty grid.
    QTRY_VERIFY(form->isVisible());
    QVERIFY(form->rows().isEmpty());
}

void TestOldTrainFlow::secondBookingOnTheWire()
{
    QVERIFY(open());
    search();
    Tf_kai_update_book *passengers = bookFirstRow(2, 1);
    QVERIFY(passengers);
    // One adult of two: the host decides, nothing here compares.
    addPassenger(passengers, 0, "SITI AMINAH", QDate(1990, 5, 1), "0812345678", "3201010101900001");
    addPassenger(passengers, 1, "ANDI", QDate(2023, 6, 7));
    // The same date has three forms: 1990-05-01 in the grid, 19900501 in the booking message, and
    // ddMMyyyy in an insurance entry.
    QCOMPARE(passengers->GridDewasa->item(0, 2)->text(), QString("1990-05-01"));
    QCOMPARE(passengers->GridBayi->item(0, 1)->text(), QString("ANDI"));
    const int mark = fx.mark();
    QTest::mouseClick(passengers->btnBooking, Qt::LeftButton);
    const QList<QJsonObject> sent = byMti("0201", "380000", mark);
    QCOMPARE(sent.size(), 1);
    const QByteArray first = passengers->bookingAnswer();
    // bookingAnswer() begins at the message type, and the two characters take the place of the
    // length header in front of it.
    const THostAnswer firstAnswer("XX" + first);
    // The amount and field 120 are handed back as the host sent them in the first answer, so they
    // are compared with that answer and not with fixed values.
    QCOMPARE(field(sent[0], 4), firstAnswer.field(4));
    QCOMPARE(field(sent[0], 120), firstAnswer.field(120));
    QCOMPARE(field(sent[0], 18), QByteArray("5511"));
    const QByteArray data48 = field(sent[0], 48);
    QCOMPARE(data48.size(), 7 + 215);
    QCOMPARE(data48.left(17), QByteArray("3073110KB00000001"));
    const QByteArray data47 = field(sent[0], 47);
    // Four adults of 69 bytes make 276, a blank block of 152 reaches to 428, and four infants of
    // 38 bytes (152 again) end at 580. The length stays the same however few passengers were
    // entered.
    QCOMPARE(data47.size(), 580);
    // An adult is the name in 30 characters, the birth date in 8, the phone in 15 and the identity
    // number in 16, together 69.
    QCOMPARE(data47.left(69), QByteArray("SITI AMINAH                   19900501"
                                         "0812345678     3201010101900001"));
    QCOMPARE(data47.mid(276, 152), QByteArray(152, ' '));
    QCOMPARE(data47.mid(428, 38), QByteArray("ANDI                          20230607"));
    // Nobody insured: no offer, the payment screen.
    Tf_kai_payment *payment = topLevel<Tf_kai_payment>("Tf_kai_payment");
    QVERIFY(payment);
    QVERIFY(!passengers->isVisible());
}

void TestOldTrainFlow::secondBookingRefusedChangesNothing()
{
    QVERIFY(open());
    search();
    Tf_kai_update_book *passengers = bookFirstRow();
    QVERIFY(passengers);
    addPassenger(passengers, 0, "SITI", QDate(1990, 1, 1));
    // Each fault is good for one request, so the three clicks meet a refusal, then silence, then a
    // normal answer. In the refusal the box shows "DITOLAK", without the code in front and the
    // part from the bar on.
    QVERIFY(fx.sim->addFault({{"mti", "0201"}, {"count", 1},
                              {"set_fields", QJsonObject{{"39", "05"}, {"62", "05DITOLAK|00"}}}}));
    QVERIFY(fx.sim->addFault({{"mti", "0201"}, {"count", 1}, {"no_answer", true}}));
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(passengers->btnBooking, Qt::LeftButton);
    MessageScript::queue(MessageButton::OK);
    QTest::mouseClick(passengers->btnBooking, Qt::LeftButton);
    // The first text is the confirming question from bookFirstRow(), so the comparison starts at
    // the second.
    QCOMPARE(shownTexts().mid(1), (QByteArrayList{"DITOLAK",
                                           "TIDAK MENDAPATKAN INFORMASI MESSAGE,\rSILAHKAN "
                                           "MENCOBA UPDATE BOOKING KEMBALI"}));
    QVERIFY(passengers->isVisible());
    // The passengers entered survive both failures, so the cashier can press the button again
    // without typing them anew.
    QCOMPARE(passengers->GridDewasa->item(0, 1)->text(), QString("SITI"));
    QCOMPARE(passengers->trace().size(), 2);
    // Once more: it goes through.
    QTest::mouseClick(passengers->btnBooking, Qt::LeftButton);
    QVERIFY(topLevel<Tf_kai_payment>("Tf_kai_payment"));
}

void TestOldTrainFlow::cancelBooking()
{
    QVERIFY(open());
    search();
    Tf_kai_update_book *passengers = bookFirstRow();
    QVERIFY(passengers);
    // Put in by hand because the mask set by init() insures nobody. Without an entry, the check
    // that cancelling empties the list would prove nothing.
    InsuredPassengers = "X # 1 # 01011990 # 17032024 # 1 # GMR - BD # 0800|";
    MessageScript::queue(MessageButton::Ya);
    QTest::mouseClick(passengers->btnBatal, Qt::LeftButton);
    QCOMPARE(MessageScript::last().code, QByteArray("U03:C-DB"));
    QVERIFY(InsuredPassengers.isEmpty());
    QTRY_VERIFY(form->isVisible());
    QVERIFY(form->rows().isEmpty());
}

void TestOldTrainFlow::paymentWithInsurance()
{
    InsuranceMask = "1111";
    QVERIFY(open());
    Tf_kai_payment *payment = toPayment(2);
    QVERIFY(payment);
    QCOMPARE(insuredEntries(InsuredPassengers).size(), 2);
    const QByteArrayList lines = payment->bill().lines;
    QCOMPARE(lines.value(3), QByteArray(" KODE BOOKING  : KB00000001"));
    // Two adults at 150.000 make 300.000, two premiums of 10.000 make 20.000, and with the fee of
    // 7.500 the total is 327.500.
    QCOMPARE(lines.value(10), QByteArray(" JUMLAH BAYAR  : Rp.       300.000,-"));
    QCOMPARE(lines.value(11), QByteArray(" ASURANSI      : Rp.        20.000,-"));
    QCOMPARE(lines.value(14), QByteArray(" TOTAL BAYAR   : Rp.       327.500,-"));
    QCOMPARE(payment->bill().total, 327500);
    QCOMPARE(TravelBookingCode, QByteArray("KB00000001"));
    QCOMPARE(payment->txtTotal->text(), QString("327.500"));

    const int mark = fx.mark();
    const qint64 before = fx.simBalance();
    MessageScript::queue(MessageButton::OK);
    payCash(payment, 350000);
    QCOMPARE(DialogScript::last().text, QString("Cetak Rekening ?"));
    const QList<QJsonObject> paid = byMti("0200", "180000", mark);
    // One payment for the ticket through entry 18 and one purchase for each of the two insured
    // through entry 32. The ticket comes first; unknownPaymentOutcome shows that without a
    // confirmed payment no insurance is bought.
    QCOMPARE(paid.size(), 3);
    QCOMPARE(paid[0].value("entry").toInt(), 18);
    // Field 4 holds the whole total in twelve digits, premiums included; field 46 names the 20000
    // of it that is insurance.
    QCOMPARE(field(paid[0], 4), QByteArray("000000327500"));
    QCOMPARE(field(paid[0], 46), QByteArray("20000"));
    QCOMPARE(field(paid[0], 18), QByteArray("5511"));
    QCOMPARE(field(paid[0], 32), QByteArray("MITRA01"));
    QCOMPARE(field(paid[0], 43), QByteArray("LOKET DEMO SUKAMAJU").leftJustified(40));
    QCOMPARE(field(paid[0], 48), "3073110KB00000001" + QByteArray(32, ' '));
    QCOMPARE(field(paid[0], 47), payment->booking().data47());
    QCOMPARE(paid[1].value("entry").toInt(), 32);
    QCOMPARE(paid[2].value("entry").toInt(), 32);
    const QList<testsupport::PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 3);
    QVERIFY(jobs[0].bytes.contains("KODE BOOKING : KB00000001"));
    QVERIFY(jobs[0].bytes.contains("TERIMA KASIH"));
    QCOMPARE(shownTexts().last(), QByteArray("\r\nTRANSAKSI SELESAI"));
    QVERIFY(InsuredPassengers.isEmpty());
    // The ticket takes 327500 - 20000 = 307500 from the balance and the two purchases take the
    // 20000, so the premiums are not charged twice although field 4 includes them.
    QCOMPARE(fx.simBalance(), before - 307500 - 20000);
    QVERIFY(fx.activity().contains("Payment id.KB00000001 pc.307311 327500"));
    QVERIFY(fx.activity().contains(
        "Payment Resp id.KB00000001 pc.307311 0.0210 3.180000 39.00"));
    // Back to the search with an empty grid; the screen is gone.
    QTRY_VERIFY(form->isVisible());
    QVERIFY(form->rows().isEmpty());
    QVERIFY(!topLevel<Tf_kai_payment>("Tf_kai_payment"));
}

void TestOldTrainFlow::paymentShortCash()
{
    QVERIFY(open());
    Tf_kai_payment *payment = toPayment();
    QVERIFY(payment);
    const int mark = fx.mark();
    // payCash() is not used here: it would queue an answer for the print question, which is not
    // reached. 1.000 against a bill of 157.500 is refused at the first Enter.
    payment->txtBayar->setFocus();
    payment->txtBayar->SetNumerik(currencyFromRupiah(1000));
    MessageScript::queue(MessageButton::OK);
    QTest::keyClick(payment->txtBayar, Qt::Key_Return);
    QCOMPARE(MessageScript::last().number, 13);
    QCOMPARE(MessageScript::last().code, QByteArray("F21:I-TR"));
    QVERIFY(byMti("0200", "180000", mark).isEmpty());
    QVERIFY(payment->isVisible());
}

void TestOldTrainFlow::paymentRefused()
{
    QVERIFY(open());
    Tf_kai_payment *payment = toPayment();
    QVERIFY(payment);
    // The entry limits the fault to the ticket payment. The code 51 in front of the text in field
    // 62 does not appear in the box.
    QVERIFY(fx.sim->addFault({{"mti", "0200"}, {"code", "180000"}, {"entry", 18},
                              {"set_fields", QJsonObject{{"39", "51"}, {"62", "51SALDO TIDAK CUKUP"},
                                                         {"121", "|00000"}}}}));
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    payCash(payment, 300000);
    // A refusal is a definite answer: the payment is not sent again, nothing is printed, and the
    // cashier is taken back to the search.
    QCOMPARE(byMti("0200", "180000", mark).size(), 1);
    QCOMPARE(shownTexts().last(), QByteArray("SALDO TIDAK CUKUP\r\r\nPELUNASAN GAGAL"));
    QVERIFY(fx.printedJobs().isEmpty());
    QTRY_VERIFY(form->isVisible());
}

void TestOldTrainFlow::unknownPaymentOutcome_data()
{
    QTest::addColumn<QJsonObject>("fault");
    // What the rows share is that the cashier cannot tell whether the money was taken. Reporting a
    // failure would invite a second payment, so the ticket is held instead.
    QTest::newRow("debit, then no answer") << QJsonObject{{"no_answer", true}};
    QTest::newRow("a cut answer") << QJsonObject{{"cut_bytes", 30}};
    // The payment has code 180000, but this answer carries 380000, the code of a booking. Its 00
    // therefore does not count as a confirmation of the payment.
    QTest::newRow("a 00 for another request")
        << QJsonObject{{"set_fields", QJsonObject{{"3", "380000"}}}};
}

void TestOldTrainFlow::unknownPaymentOutcome()
{
    QFETCH(QJsonObject, fault);
    InsuranceMask = "1111";
    QVERIFY(open());
    Tf_kai_payment *payment = toPayment();
    QVERIFY(payment);
    QVERIFY(!InsuredPassengers.isEmpty());
    // Copied while the payment screen exists; it is gone after the payment, and the booking is
    // needed again to open the second screen below.
    const QByteArray booking = payment->booking().body();
    fault.insert("mti", "0200");
    fault.insert("code", "180000");
    fault.insert("entry", 18);
    QVERIFY(fx.sim->addFault(fault));
    const int mark = fx.mark();
    MessageScript::queue(MessageButton::OK);
    payCash(payment, 300000);
    const QList<QJsonObject> paid = byMti("0200", "180000", mark);
    QCOMPARE(paid.size(), 1); // no insurance bought
    QCOMPARE(shownTexts().last(), ticketHeldText("KB00000001"));
    QVERIFY(fx.printedJobs().isEmpty());
    // One ticket at 150000, one premium of 10000 and the fee of 7500. The line with the amount is
    // in the activity log even though no usable answer came.
    QVERIFY(fx.activity().contains("Payment id.KB00000001 pc.307311 167500"));
    QTRY_VERIFY(form->isVisible());
    QVERIFY(!topLevel<Tf_kai_payment>("Tf_kai_payment"));

    // The same booking on a payment screen again (a restart): held by the day's journals,
    // nothing paid on it.
    MessageScript::queue(MessageButton::OK);
    // The new screen shares nothing with the first but the booking, so the hold it shows cannot
    // come from the old screen's memory.
    Tf_kai_payment again(nullptr, booking);
    again.show();
    QCOMPARE(shownTexts().last(), ticketHeldText("KB00000001"));
    QVERIFY(again.state().held());
    payCash(&again, 300000);
    // Counted from the same mark as before, so it is still the one request of the first attempt.
    QCOMPARE(byMti("0200", "180000", mark).size(), 1);

    // Another menu item chosen over it: the form stays, with the box that says why.
    TWorkArea area;
    TFormHost host(&area, nullptr);
    // again is a local object, and as a child of area it would be deleted by area's destructor and
    // then destroyed a second time. The guard is declared after area, so it runs first and takes
    // the screen out of it.
    const auto unparent = qScopeGuard([&again] { again.setParent(nullptr); });
    again.setParent(&area);
    area.show();
    // setParent() hides a widget, so it has to be shown again to count as the open form.
    again.show();
    MessageScript::queue(MessageButton::OK);
    // False means that the host may not put another form in its place. The box is part of the
    // rule: the cashier has to be told that the outcome is still unknown.
    QVERIFY(!host.formsLetGo());
    QVERIFY(MessageScript::last().text.contains("BELUM DIKETAHUI"));
    QVERIFY(again.isVisible());
    QCOMPARE(byMti("0200", "180000", mark).size(), 1);
}

QTEST_MAIN(TestOldTrainFlow)
#include "tst_oldTrain.moc"
