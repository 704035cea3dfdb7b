/*
 * Brings a leg's seat file from the host onto the seat map form and sends the chosen seats back.
 * FetchSeatFile gets the text, LoadSeatMap turns the text already held in the form into buttons
 * and wagon pictures, and SwitchWagon and ClickSeat change Form.Seats, then redraw through
 * refresh(). SaveSeats ends a leg: after the outbound one of a round trip it fetches the return
 * file and loads it into the same form. The booking itself is the shared KeretaApi record, from
 * which the stations and passenger counts are taken.
 */
#include "travel/u_Seat.h"

#include "travel/trainStations.h"
#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPISeatMap.h"

#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/u_EMessage.h"

#include "vkunit/vkStrings.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

using widgetkit::named;

namespace
{

constexpr char MapBox[] = "U03:I-TR";
constexpr char SeatBox[] = "U02:I-TR";
constexpr quint8 PlainNumber = 100;
constexpr int SeatSize = 40;
constexpr int PictureWidth = 190;
constexpr int PictureHeight = 50;

void showBox(const char *Code, const QByteArray &Text)
{
    ShowMessageCode(Code, PlainNumber, Text);
}

// The host separates lines with "|", the boxes with a carriage return: "A|B" is shown as "A", then
// "B".
QByteArray hostText(const QByteArray &Text)
{
    return ReplaceAll(Text, "|", "\r");
}

// Button names count from K001, while seatClick and seatButtons use the index from 0: K001 is
// index 0.
void makeSeatButtons(Tf_KeretaApiSeatMap &Form)
{
    Form.pnlKursi->setFont(QFont(QStringLiteral("Tahoma"), 8)); // the keys take it from there
    for (int k = 0; k < SeatButtonCount; ++k) {
        const int row = k / SeatMapColumns + 1;
        const int column = k % SeatMapColumns + 1;
        const QByteArray name = "K" + QByteArray::number(k + 1).rightJustified(3, '0');
        auto *b = named(new TSeatKey(Form.pnlKursi), name.constData());
        b->setText(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QStringLiteral("C %1, L %2")
                          .arg(column, 3, 10, QLatin1Char('0'))
                          .arg(row, 3, 10, QLatin1Char('0')));
        // The map lies on its side: rows run to the right, columns upwards. Row 1, column 1 is at
        // (9, 200), column 2 of that row at (9, 160), and row 2, column 1 at (49, 200).
        b->setGeometry(SeatSize * (row - 1) + 9, 200 - SeatSize * (column - 1), SeatSize, SeatSize);
        b->hide();
        QObject::connect(b, &QAbstractButton::clicked, &Form, [&Form, k] { Form.seatClick(k); });
        Form.seatButtons[k] = b;
    }
}

// The strip for the file's wagons: the earlier pictures and labels go.
void makeWagonStrip(Tf_KeretaApiSeatMap &Form)
{
    qDeleteAll(Form.wagonPictures);
    qDeleteAll(Form.wagonLabels);
    // qDeleteAll frees the widgets but leaves their pointers in the lists, so both must be emptied
    // before the new ones are appended.
    Form.wagonPictures.clear();
    Form.wagonLabels.clear();
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    for (int w = 1; w <= Form.Seats.wagonCount(); ++w) {
        const QByteArray number = QByteArray::number(w);
        auto *picture = named(new QPushButton(Form.pnlGerbong),
                              ("IMG" + number.rightJustified(3, '0')).constData());
        picture->setProperty("tag", w);
        picture->setFlat(true);
        picture->setAutoDefault(false);
        picture->setIcon(Form.imgPutih->pixmap());
        picture->setIconSize(QSize(PictureWidth, PictureHeight));
        // A step of 200 leaves a gap of 10 between pictures: wagon 1 starts at x 10, wagon 2 at
        // 210.
        picture->setGeometry(200 * w - 190, 1, PictureWidth, PictureHeight);
        QObject::connect(picture, &QPushButton::clicked, &Form, [&Form, w] { Form.wagonClick(w); });
        auto *label = named(new QLabel(QStringLiteral("GERBONG ") + QString::number(w), Form.pnlGerbong),
                            ("lbl" + number).constData());
        label->setFont(bold);
        label->move(picture->x() + 70, PictureHeight + 5);
        // Qt keeps a child hidden when it is added to a parent already on screen, as on the return
        // leg, until it is shown itself.
        picture->show();
        label->show();
        Form.wagonPictures.append(picture);
        Form.wagonLabels.append(label);
    }
    // Wagons are numbered from 1, so 0 matches none of the new pictures.
    Form.redWagon = 0;
    Form.pnlGerbong->resize(std::max(200 * Form.Seats.wagonCount() + 10, 10), 70);
}

} // namespace

QByteArray SeatJourneyText(bool Outbound)
{
    const QByteArray from = Outbound ? KeretaApi.Origin : KeretaApi.Destination;
    const QByteArray to = Outbound ? KeretaApi.Destination : KeretaApi.Origin;
    return QByteArray(Outbound ? "PERJALANAN PERGI\r" : "PERJALANAN PULANG\r") + from +
           "   KE   " + to;
}

bool FetchSeatFile(bool Outbound, QByteArray &Text)
{
    Text.clear();
    const QByteArray from = StationCode(Outbound ? KeretaApi.Origin : KeretaApi.Destination);
    const QByteArray to = StationCode(Outbound ? KeretaApi.Destination : KeretaApi.Origin);
    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).seatFile(
        PaymentPointId, seatFileRequest120(KeretaApi, Outbound, from, to));
    if (result.refused() || result.checkFailed()) {
        showBox(MapBox, hostText(result.text));
        return false;
    }
    // An answer that is not accepted gives an empty name and so ends in the same box as a failed
    // download.
    const QByteArray name = result.accepted() ? result.answer.field(62).trimmed() : QByteArray();
    // A file that cannot be had, or holds no wagon, leaves nothing to choose from.
    if (name.isEmpty() || !dataModule().DownloadReportFile(name, Text) ||
        parseSeatFile(Text).wagons.isEmpty()) {
        // The download may already have filled Text; the caller must not find a rejected file in
        // it.
        Text.clear();
        showBox(MapBox, SeatListFailedText);
        return false;
    }
    return true;
}

void LoadSeatMap(Tf_KeretaApiSeatMap &Form, bool Outbound)
{
    Form.Seats.load(Form.SeatFileText, Outbound);
    // The buttons are made all together, so the first pointer tells whether the set exists.
    if (!Form.seatButtons[0])
        makeSeatButtons(Form);
    makeWagonStrip(Form);
    Form.refresh();
}

void SwitchWagon(Tf_KeretaApiSeatMap &Form, int Wagon)
{
    Form.Seats.showWagon(Wagon);
    Form.refresh();
}

void ClickSeat(Tf_KeretaApiSeatMap &Form, int Button)
{
    switch (Form.Seats.click(Button, KeretaApi)) {
    case TSeatMap::Click::OneWagon:
        showBox(SeatBox, OneWagonText);
        break;
    case TSeatMap::Click::Taken:
        showBox(SeatBox, SeatTakenText);
        break;
    case TSeatMap::Click::Picked:
    case TSeatMap::Click::Freed:
    case TSeatMap::Click::Nothing:
        break;
    }
    Form.refresh();
}

void SaveSeats(Tf_KeretaApiSeatMap &Form)
{
    // With three seats to choose and two chosen, missing is 1 and nothing is sent yet.
    const int missing = TSeatMap::seatsToChoose(KeretaApi) - Form.Seats.seatsChosen(KeretaApi);
    if (missing != 0) {
        showBox(MapBox, "MASIH TERDAPAT " + QByteArray::number(missing) +
                            " PENUMPANG YANG BELUM MEMILIH KURSI,\r"
                            "SILAHKAN PILIH KURSI UNTUK SEMUA PENUMPANG.");
        return;
    }
    const bool outbound = Form.Seats.outbound();
    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).saveSeats(KeretaApi, outbound);
    if (result.refused() || result.checkFailed()) {
        showBox(MapBox, hostText(result.text));
        return;
    }
    if (!result.accepted()) {
        showBox(MapBox, outbound ? SeatSaveFailedText : ReturnSeatSaveFailedText);
        return;
    }
    showBox(MapBox, hostText(result.answer.field(62)));
    if (!outbound || !KeretaApi.RoundTrip) {
        Form.finish(true);
        return;
    }
    // The return leg only once its file is here: without it the map closes, the outbound seats
    // saved and the return leg keeping the host's seats.
    QByteArray text;
    if (!FetchSeatFile(false, text)) {
        Form.finish(false);
        return;
    }
    // LoadSeatMap reads the file from the form, so the form must have the return leg's text first.
    Form.setLeg(text, SeatJourneyText(false));
    LoadSeatMap(Form, false);
}
