// The seat map against loket-sim, opened from the booking form's "&PILIH KURSI": the booking's
// seats red, a free seat only after one is freed, the one-wagon refusal, four and five across,
// "04" byte for byte for both legs and the return leg's "03", the payment after a saved map, a
// wagon switch without stale buttons, a failing return file that closes the map with nothing
// sent for the return leg, a file beyond the map's bounds, and a file that cannot be had.

#include "bookedTrain.h"
#include "cashierFixture.h"
#include "modalWindow.h"

#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPIBooking.h"
#include "travel/u_KeretaAPISeatMap.h"
#include "travel/u_Seat.h"

#include "common/uTravelState.h"

#include "host/serviceEntries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using testsupport::CashierFixture;
using testsupport::ModalWindow;

namespace
{

using Inside = std::function<void(Tf_KeretaApiSeatMap *)>;

// Row and Column count from 1: k(1, 1) is the button captioned "1 A" and k(2, 3) is "2 C". The
// same number indexes the widgets in seatButtons and the states that colourOf() reads.
int k(int Row, int Column)
{
    return seatButtonIndex(Row, Column);
}

// Asks the seat model, not the widget, so the answer follows from the booking in KeretaApi and the
// wagon the map currently shows.
SeatColour colourOf(Tf_KeretaApiSeatMap *Map, int Button)
{
    return Map->Seats.buttons(KeretaApi)[Button].colour;
}

// The wagons (from 1) whose picture on the strip is the red one, as it is painted.
QList<int> redPictures(Tf_KeretaApiSeatMap *Map)
{
    // The three images are brought to one format because QImage compares unequal when the formats
    // differ, even with the same pixels.
    const QImage red = Map->imgMerah->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage white = Map->imgPutih->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QList<int> wagons;
    for (int w = 0; w < Map->wagonPictures.size(); ++w) {
        // The icon is asked for at the size of the reference picture, since images of different
        // sizes would never match.
        const QImage shown = Map->wagonPictures[w]->icon().pixmap(red.size()).toImage().convertToFormat(
            QImage::Format_ARGB32);
        // A picture that is neither red nor white is entered as a negative number, wagon 2 as -2.
        // A comparison with a plain list such as {1} then fails instead of passing over it.
        if (shown == red)
            wagons.append(w + 1);
        else if (shown != white)
            wagons.append(-(w + 1)); // neither picture
    }
    return wagons;
}

// Builds the tail of the "04" data: four places of 30 characters, one per adult, the unused ones
// blank. codes("EKS-1", 2) gives 2 * 30 filled and 60 blank, 120 in all. Adults must lie between 0
// and 4.
QByteArray codes(const QByteArray &Code, int Adults)
{
    return QByteArray(Code).leftJustified(30).repeated(Adults) + QByteArray(30 * (4 - Adults), ' ');
}

void changeWagons(QJsonObject &World, const char *Train, const QJsonArray &Wagons)
{
    // value() hands out a copy, so the changed object has to be inserted into World again. The
    // other trains keep their wagons.
    QJsonObject all = World.value("train_wagons").toObject();
    all.insert(Train, QJsonObject{{"wagons", Wagons}});
    World.insert("train_wagons", all);
}

} // namespace

// The tests work on the global booking KeretaApi: book() fills it, the map changes it, and the
// checks read it back after the map has closed.
class TestSeatMap : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;

    // Takes a mark from fx.mark() as since. A mark set after book() keeps the booking's own
    // messages out of the counts.
    QList<QJsonObject> steps(int since, const char *step) const
    {
        return testsupport::trainSteps(fx, since, step);
    }

    void book(bool RoundTrip, int Adults)
    {
        QString why;
        QVERIFY2(testsupport::bookTrainAtSimulator(RoundTrip, Adults, &why), qPrintable(why));
        // The map tests build on this: the first adult sits in wagon 1 of the outbound train.
        QCOMPARE(KeretaApi.Passengers[1].OutboundSeat.Wagon, 1);
    }

    // "&PILIH KURSI" on a booking form with Steps on the map; false when no map opened.
    bool throughMap(const Inside &Steps, bool expectMap = true)
    {
        // A new booking form for each call, so a second call in one test shows what KeretaApi
        // holds and not what an earlier form remembered.
        Tf_KeretaApi_Booking booking;
        // The shorter limit is for cases where no map should appear and the whole wait would
        // otherwise be spent.
        ModalWindow map("Tf_KeretaApiSeatMap", expectMap ? 5000 : 1000);
        map.act([Steps](QWidget *w) { Steps(static_cast<Tf_KeretaApiSeatMap *>(w)); });
        // Closes a map that Steps left open, for otherwise the modal call behind the button would
        // not return. The visibility test spares a map that a save or "BATAL" has already closed.
        map.act([](QWidget *w) {
            if (w->isVisible())
                static_cast<QDialog *>(w)->done(QDialog::Rejected);
        });
        booking.btnPilihKursiClick();
        return map.wait();
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init() { QVERIFY2(fx.start({.entry = ServiceEntry::NewTrain}), qPrintable(fx.errorString())); }
    void cleanup()
    {
        // An answer queued for a box that never came fails the test, so each test must queue
        // exactly as many answers as it expects boxes.
        QCOMPARE(MessageScript::pending(), 0);
        MessageScript::clear();
        fx.finish();
    }

    void oneWayTwoAdults()
    {
        book(false, 2);
        const int mark = fx.mark();
        // These carry values out of the steps; they are compared after throughMap() has returned
        // and its booking form is gone.
        QStringList boxes;
        QString journey;
        int pictures = 0;
        const bool opened = throughMap([&](Tf_KeretaApiSeatMap *m) {
            journey = m->lblPerjalanan->text();
            pictures = int(m->wagonPictures.size());
            QCOMPARE(m->windowTitle(), QString("KAI"));
            QCOMPARE(m->seatButtons[k(1, 1)]->text(), QString("1 A"));
            // Held marks this booking's own seats, here those of the two adults. Taken, below,
            // marks a seat sold to somebody else.
            QCOMPARE(colourOf(m, k(1, 1)), SeatColour::Held);
            QCOMPARE(colourOf(m, k(1, 2)), SeatColour::Held);
            QCOMPARE(colourOf(m, k(3, 4)), SeatColour::Taken); // the world's "3D"
            // Four across: column 5 hidden, column 3 next to the aisle at 80.
            QVERIFY(!m->seatButtons[k(1, 5)]->isVisible());
            QCOMPARE(m->seatButtons[k(1, 3)]->y(), 80);
            // Every seat chosen: a free one is not taken.
            m->seatButtons[k(2, 1)]->click();
            QCOMPARE(colourOf(m, k(2, 1)), SeatColour::Free);
            m->seatButtons[k(1, 2)]->click(); // freed
            // The answer must be queued before the click, because the box comes up while the click
            // is still being handled.
            MessageScript::queue(MessageButton::OK);
            m->btnSimpan->click();            // one seat missing
            boxes << QString::fromLatin1(MessageScript::last().text);
            m->seatButtons[k(2, 3)]->click(); // "2 C" for the second adult
            QCOMPARE(colourOf(m, k(2, 3)), SeatColour::Held);
            MessageScript::queue(MessageButton::OK);
            m->btnSimpan->click();
            boxes << QString::fromLatin1(MessageScript::last().text);
        });
        QVERIFY(opened);
        QCOMPARE(journey, QString("PERJALANAN PERGI\nGMR-GAMBIR   KE   BD-BANDUNG"));
        QCOMPARE(pictures, 2);
        QCOMPARE(boxes.value(0), QString("MASIH TERDAPAT 1 PENUMPANG YANG BELUM MEMILIH KURSI,\r"
                                         "SILAHKAN PILIH KURSI UNTUK SEMUA PENUMPANG."));
        QVERIFY2(boxes.value(1).startsWith("KURSI BERHASIL DISIMPAN\r"), qPrintable(boxes.value(1)));
        // One "03" for the whole visit: choosing and freeing seats asks the host for nothing more.
        const QList<QJsonObject> files = steps(mark, "03");
        QCOMPARE(files.size(), 1);
        // The date, then both stations and the train number, each padded to 4 characters: "GMR ",
        // "BD  ", "021 ", and the closing "A".
        QCOMPARE(SimFixture::field(files[0], 120), QByteArray("20240317GMR BD  021 A"));
        QCOMPARE(SimFixture::field(files[0], 48), QByteArray("3073310LKT00001            03"));
        const QList<QJsonObject> saved = steps(mark, "04");
        QCOMPARE(saved.size(), 1);
        // The booking id takes the place that "LKT00001" has in the "03" above. Both are padded to
        // 20 characters, so the step stays in the last two.
        QCOMPARE(SimFixture::field(saved[0], 48), QByteArray("3073310KAI240315000001     04"));
        // Booking code, order number, wagon and the seats without their inner blank: "1 A" and "2
        // C" go out as "1A 2C". The seat part is filled with blanks to a fixed width whatever the
        // number of adults.
        QCOMPARE(SimFixture::field(saved[0], 120),
                 "1KB0001ORD000000000001EKS1 1A 2C       " + codes("EKS-1", 2));
        QVERIFY(KeretaApi.SeatsSaved);
        QVERIFY(KeretaApi.GoToPayment); // the booking form went on to the payment
        // The host moved the seat: a new map shows it as this booking's.
        QVERIFY(throughMap([&](Tf_KeretaApiSeatMap *m) {
            QCOMPARE(colourOf(m, k(2, 3)), SeatColour::Held);
            QCOMPARE(colourOf(m, k(1, 2)), SeatColour::Free);
            m->btnBatal->click();
        }));
        // The first map had set the flag. Opening the map again and leaving through "BATAL" clears
        // it, so it speaks for the latest visit alone.
        QVERIFY(!KeretaApi.SeatsSaved);
    }

    void oneWagonAndFiveAcross()
    {
        // Wagon 2 has a fifth column; a seat there is refused while the other adult sits in 1.
        fx.finish();
        // init() has already started the fixture with the usual world, so it is finished and
        // started again with the changed wagons.
        QVERIFY2(fx.start({.change =
                               [](QJsonObject &w) {
                                   // "1E" makes wagon 2 five across. "1B" and "2A" exist in wagon
                                   // 1 alone, which lets the test look for buttons left over after
                                   // the switch.
                                   changeWagons(w, "021",
                                                {QJsonObject{{"number", "1"}, {"code", "EKS-1"},
                                                             {"seats", QJsonArray{"1A", "1B", "2A"}}},
                                                 QJsonObject{{"number", "2"}, {"code", "EKS-2"},
                                                             {"seats", QJsonArray{"1A", "1E", "4A", "4B"}}}});
                               },
                           .entry = ServiceEntry::NewTrain}),
                 qPrintable(fx.errorString()));
        book(false, 2);
        QByteArray box;
        QVERIFY(throughMap([&](Tf_KeretaApiSeatMap *m) {
            // While both adults have a seat, a click on a free one does nothing, and the one-wagon
            // refusal could not be reached.
            m->seatButtons[k(1, 2)]->click(); // the second adult's seat freed
            // The strip is checked after each switch, there and back, so a picture that stays red
            // behind the chosen wagon shows up as a second entry.
            QCOMPARE(redPictures(m), QList<int>{1});
            m->wagonPictures[1]->click();
            QCOMPARE(m->Seats.currentWagon(), 2);
            QCOMPARE(redPictures(m), QList<int>{2});
            m->wagonPictures[0]->click();
            QCOMPARE(redPictures(m), QList<int>{1});
            m->wagonPictures[1]->click();
            QCOMPARE(redPictures(m), QList<int>{2});
            // No stale button of wagon 1: "1 B" and "2 A" are not in wagon 2.
            QVERIFY(!m->seatButtons[k(1, 2)]->isVisible());
            QVERIFY(!m->seatButtons[k(2, 1)]->isVisible());
            // In wagon 1 the same button was Held. Its state has to change with the wagon although
            // the button itself is reused.
            QCOMPARE(colourOf(m, k(1, 1)), SeatColour::Free); // wagon 2's "1 A"
            QVERIFY(m->seatButtons[k(1, 5)]->isVisible());
            QCOMPARE(m->seatButtons[k(1, 5)]->y(), 0);
            // With five across, column 3 lies at 120 instead of the 80 of a four-across wagon, as
            // the aisle moves.
            QCOMPARE(m->seatButtons[k(1, 3)]->y(), 120);
            MessageScript::queue(MessageButton::OK);
            // The first adult still sits in wagon 1, so the click is refused and the seat keeps
            // its colour.
            m->seatButtons[k(4, 1)]->click();
            box = MessageScript::last().text;
            QCOMPARE(MessageScript::last().code, QByteArray("U02:I-TR"));
            QCOMPARE(colourOf(m, k(4, 1)), SeatColour::Free);
            m->btnBatal->click();
        }));
        QCOMPARE(box, QByteArray(OneWagonText));
        // Wagon 0 means no seat. The seat freed in the steps stays freed after "BATAL", and the
        // refused click has put nothing in its place.
        QCOMPARE(KeretaApi.Passengers[2].OutboundSeat.Wagon, 0);
        QVERIFY(!KeretaApi.SeatsSaved);
    }

    void roundTrip()
    {
        book(true, 1);
        const int mark = fx.mark();
        QString back;
        QVERIFY(throughMap([&](Tf_KeretaApiSeatMap *m) {
            // One map window serves both legs: when this click returns, the outbound seats are
            // saved and the return train is already shown.
            MessageScript::queue(MessageButton::OK);
            m->btnSimpan->click();
            back = m->lblPerjalanan->text();
            QVERIFY(!m->Seats.outbound());
            // The return leg opens at the wagon of the booked seat, here wagon 3, and not at the
            // first one.
            QCOMPARE(m->Seats.currentWagon(), 3);
            QCOMPARE(colourOf(m, k(5, 1)), SeatColour::Held);     // the return seat "5 A"
            QCOMPARE(colourOf(m, k(5, 2)), SeatColour::Free);
            QVERIFY(!m->seatButtons[k(1, 1)]->isVisible()); // wagon 3 starts at row 5
            QCOMPARE(m->wagonLabels.value(2)->text(), QString("GERBONG 3"));
            // The only adult already has "5 A", so it must be freed before row 6, column 4, "6 D",
            // can be taken.
            m->seatButtons[k(5, 1)]->click();
            m->seatButtons[k(6, 4)]->click();
            MessageScript::queue(MessageButton::OK);
            m->btnSimpan->click();
        }));
        QCOMPARE(back, QString("PERJALANAN PULANG\nBD-BANDUNG   KE   GMR-GAMBIR"));
        const QList<QJsonObject> files = steps(mark, "03");
        QCOMPARE(files.size(), 2);
        QCOMPARE(SimFixture::field(files[1], 120), QByteArray("20240318BD  GMR 022 A"));
        const QList<QJsonObject> saved = steps(mark, "04");
        QCOMPARE(saved.size(), 2);
        // The leading digit is 2 for the outbound save of a round trip and 1 for the return save,
        // the same 1 as for a one-way booking.
        QCOMPARE(SimFixture::field(saved[0], 120),
                 "2KB0001ORD000000000001EKS1 1A          " + codes("EKS-1", 1));
        QCOMPARE(SimFixture::field(saved[1], 120),
                 "1KB0002ORD000000000002EKS3 6D          " + codes("EKS-3", 1));
        QVERIFY(KeretaApi.SeatsSaved);
        QVERIFY(KeretaApi.GoToPayment);
    }

    void failingReturnFile()
    {
        fx.finish();
        QVERIFY2(fx.start({.change =
                               [](QJsonObject &w) {
                                   // Only train 022 is refused; the file of the outbound train 021
                                   // arrives as usual, so the failure falls between the two legs.
                                   w.insert("train_seat_answer",
                                            QJsonObject{{"022", QJsonObject{{"code", "05"},
                                                                            {"text", "KERETA|PENUH"}}}});
                               },
                           .entry = ServiceEntry::NewTrain}),
                 qPrintable(fx.errorString()));
        book(true, 1);
        const int mark = fx.mark();
        QList<QByteArray> boxes;
        QVERIFY(throughMap([&](Tf_KeretaApiSeatMap *m) {
            // Two answers for a single click: the box of the outbound save, then the refusal of
            // the return file.
            MessageScript::queue(MessageButton::OK);
            MessageScript::queue(MessageButton::OK);
            m->btnSimpan->click();
            for (const ShownMessage &b : MessageScript::shown())
                boxes << b.text;
            QVERIFY(!m->isVisible()); // closed: the outbound seats could not pass as the return's
        }));
        QCOMPARE(boxes.size(), 2);
        // The bar in the host's text has become a line break.
        QCOMPARE(boxes.value(1), QByteArray("KERETA\rPENUH"));
        QCOMPARE(steps(mark, "04").size(), 1);
        // One saved leg is not enough: the flag and the way to the payment need both.
        QVERIFY(!KeretaApi.SeatsSaved);
        QVERIFY(!KeretaApi.GoToPayment);
    }

    void filesBeyondTheMap_data()
    {
        // The wagons column holds the number of wagon pictures expected, or -1 where no map may
        // open.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("wagons");
        // The wagon count comes first, then each wagon's code in 30 characters with its seats as
        // records ended by '*'. The first two records of a wagon lie on the map; the third, with
        // 30, and the fourth, with 9, lie beyond it. Hence the 2 visible buttons expected below.
        QByteArray sixteen = "16<#>1";
        for (int w = 1; w <= 16; ++w)
            sixteen += "<#>" + ("EKS-" + QByteArray::number(w)).leftJustified(30) +
                       "1|1|1|A|1*2|1|2|A|0*30|1|30|A|0*1|9|1|Z|0*";
        // Of the 16 wagons in the file the map shows 15; the last is dropped and the map still
        // opens.
        QTest::newRow("16 wagons and rows beyond")
            << QJsonObject{{"file", "KURSI16.txt"}, {"text", QString::fromLatin1(sixteen)}} << 15;
        QTest::newRow("a name the download refuses") << QJsonObject{{"file", "../x.txt"}} << -1;
        // The text has "X" where the number of wagons belongs.
        QTest::newRow("a file without wagons")
            << QJsonObject{{"file", "KOSONG.txt"}, {"text", "X<#>1"}} << -1;
        QTest::newRow("no file named") << QJsonObject{{"file", " "}} << -1;
    }
    void filesBeyondTheMap()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, wagons);
        fx.finish();
        QVERIFY2(fx.start({.change =
                               [answer](QJsonObject &w) {
                                   w.insert("train_seat_answer", QJsonObject{{"021", answer}});
                               },
                           .entry = ServiceEntry::NewTrain}),
                 qPrintable(fx.errorString()));
        book(false, 1);
        // Only the failing rows bring a box; an answer queued for the others would be left over
        // and caught by cleanup().
        if (wagons < 0)
            MessageScript::queue(MessageButton::OK);
        int shown = -1;
        int visible = 0;
        const bool opened = throughMap(
            [&](Tf_KeretaApiSeatMap *m) {
                shown = int(m->wagonPictures.size());
                for (const TSeatKey *b : m->seatButtons)
                    visible += b->isVisible() ? 1 : 0;
                m->btnBatal->click();
            },
            wagons > 0);
        QCOMPARE(opened, wagons > 0);
        if (wagons > 0) {
            QCOMPARE(shown, wagons);
            QCOMPARE(visible, 2);
        } else {
            // The failures share one text, whether the file was not named, had a refused name or
            // held no wagons.
            QCOMPARE(MessageScript::last().text, QByteArray(SeatListFailedText));
            QCOMPARE(MessageScript::last().code, QByteArray("U03:I-TR"));
        }
    }
};

QTEST_MAIN(TestSeatMap)
#include "tst_seatMap.moc"
