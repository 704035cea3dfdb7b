/*
 * Shows the seat choice for one leg: a strip of wagons, the seat grid, a summary and the save and
 * cancel buttons. The form holds the leg's text and the map state in Seats, while loading, wagon
 * switches, seat clicks and saving are handed to functions that take the form. refresh() puts
 * Seats and KeretaApi on the widgets. setLeg() must run before the form is shown, because the
 * first show starts the loading. finish() leaves the outcome in KeretaApi.SeatsSaved.
 */
#include "travel/u_KeretaAPISeatMap.h"

#include "travel/uKeretaApi.h"
#include "travel/u_Seat.h"

#include "shell/widgetKit.h"

#include "host/u_DM.h"

#include "common/uColors.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextBrowser>

using widgetkit::named;

namespace
{

constexpr int ClientWidth = 995;
constexpr int ClientHeight = 545;
constexpr int StripHeight = 73;
constexpr int SeatAreaHeight = 258;
constexpr int SummaryHeight = 174;
constexpr int PictureWidth = 190;
constexpr int PictureHeight = 50;
constexpr int SeatSize = 40;

// A wagon seen from the side: its body in Body, windows and wheels dark.
QPixmap wagonPicture(const QColor &Body)
{
    QPixmap picture(PictureWidth, PictureHeight);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Body);
    p.drawRoundedRect(QRectF(3, 4, PictureWidth - 6, PictureHeight - 16), 8, 8);
    p.setBrush(QColor(90, 130, 170));
    // Windows start at 16, 46, 76, 106 and 136; a sixth at 166 would end at 188, past the limit of
    // 180.
    for (int x = 16; x + 22 < PictureWidth - 10; x += 30)
        p.drawRect(QRectF(x, 11, 22, 12));
    p.setBrush(QColor(50, 50, 50));
    for (int x : {28, 52, PictureWidth - 52, PictureWidth - 28})
        p.drawEllipse(QPointF(x, PictureHeight - 8), 6, 6);
    return picture;
}

QColor colourOf(SeatColour Colour)
{
    switch (Colour) {
    case SeatColour::Free:
        return QColor(0x78, 0xb8, 0x78);
    case SeatColour::Held:
        return QColor(0xff, 0x76, 0x76);
    case SeatColour::Taken:
        // Leaves the switch for the return below, which also serves a value outside the enum.
        break;
    }
    return QColor(0x4e, 0x4e, 0xb1);
}

} // namespace

void TSeatKey::setColour(SeatColour Colour)
{
    // refresh() sets every button's colour each time, so an unchanged one is not painted again.
    if (Colour == m_colour)
        return;
    m_colour = Colour;
    update();
}

void TSeatKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so without
    // this the right and bottom edges would be cut off.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, isDown() ? colourOf(m_colour).darker(120) : colourOf(m_colour));
    p.setPen(QColor(60, 60, 60));
    p.drawRect(r);
    p.setPen(m_colour == SeatColour::Taken ? Qt::white : Qt::black);
    p.drawText(r, Qt::AlignCenter, text());
}

Tf_KeretaApiSeatMap::Tf_KeretaApiSeatMap(QWidget *parent) : TTravelDialog(parent)
{
    setObjectName(QStringLiteral("Tf_KeretaApiSeatMap"));
    setWindowTitle(QStringLiteral("KAI"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ClientWidth, ClientHeight);

    sbGerbong = named(new QScrollArea(this), "sbGerbong");
    sbGerbong->setGeometry(0, 0, ClientWidth, StripHeight);
    sbGerbong->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlGerbong = new QWidget;
    sbGerbong->setWidget(pnlGerbong);

    sbKursi = named(new QScrollArea(this), "sbKursi");
    sbKursi->setGeometry(0, StripHeight, ClientWidth, SeatAreaHeight);
    pnlKursi = new QWidget;
    pnlKursi->resize(SeatMapRows * SeatSize + 20, SeatMapColumns * SeatSize + 44); // column 1 at 200
    sbKursi->setWidget(pnlKursi);

    wbKursi = named(new QTextBrowser(this), "wbKursi");
    wbKursi->setGeometry(0, StripHeight + SeatAreaHeight, ClientWidth, SummaryHeight);

    // 73 + 258 + 174 = 505, which leaves 40 of the 545 pixels for the journey text and the
    // buttons.
    const int footer = StripHeight + SeatAreaHeight + SummaryHeight;
    lblPerjalanan = named(new QLabel(this), "lblPerjalanan");
    lblPerjalanan->setAlignment(Qt::AlignCenter);
    QFont bold = lblPerjalanan->font();
    bold.setBold(true);
    lblPerjalanan->setFont(bold);
    lblPerjalanan->setGeometry(300, footer + 2, 395, ClientHeight - footer - 4);
    btnBatal = named(new QPushButton(QStringLiteral("BATAL"), this), "btnBatal");
    btnBatal->setGeometry(ClientWidth - 230, footer + 6, 105, 28);
    btnSimpan = named(new QPushButton(QStringLiteral("SIMPAN"), this), "btnSimpan");
    btnSimpan->setGeometry(ClientWidth - 115, footer + 6, 105, 28);
    for (QPushButton *b : {btnBatal, btnSimpan})
        b->setAutoDefault(false);

    // These two labels are never shown. They keep the white and the red wagon picture ready for
    // refresh() to use as icons.
    imgPutih = named(new QLabel(this), "imgPutih");
    imgPutih->setPixmap(wagonPicture(Qt::white));
    imgPutih->hide();
    imgMerah = named(new QLabel(this), "imgMerah");
    imgMerah->setPixmap(wagonPicture(QColor(220, 40, 40)));
    imgMerah->hide();

    connect(btnSimpan, &QPushButton::clicked, this, guarded([this] { btnSimpanClick(); }));
    connect(btnBatal, &QPushButton::clicked, this, guarded([this] { btnBatalClick(); }));
    FormCreate();
}

void Tf_KeretaApiSeatMap::FormCreate()
{
    Seats = TSeatMap();
}

void Tf_KeretaApiSeatMap::setLeg(const QByteArray &Text, const QByteArray &Journey)
{
    // Only stored here; the map is loaded from FormShow().
    SeatFileText = Text;
    // The journey's carriage return as a line break of the label.
    lblPerjalanan->setText(QString::fromLatin1(Journey).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void Tf_KeretaApiSeatMap::showEvent(QShowEvent *event)
{
    TTravelDialog::showEvent(event);
    // Show events from the window system, such as restoring a minimised window, and later shows
    // must not load the map again, which would go over the seats chosen so far.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tf_KeretaApiSeatMap::FormShow()
{
    LoadSeatMap(*this, true);
}

void Tf_KeretaApiSeatMap::wagonClick(int Wagon)
{
    SwitchWagon(*this, Wagon);
}

void Tf_KeretaApiSeatMap::seatClick(int Button)
{
    ClickSeat(*this, Button);
}

void Tf_KeretaApiSeatMap::btnSimpanClick()
{
    SaveSeats(*this);
}

void Tf_KeretaApiSeatMap::btnBatalClick()
{
    finish(false);
}

void Tf_KeretaApiSeatMap::finish(bool Saved)
{
    // Set before the form closes, since the booking form reads it once exec() returns. Cancelling
    // sets it to false.
    KeretaApi.SeatsSaved = Saved;
    leave(Saved ? Accepted : Rejected);
}

void Tf_KeretaApiSeatMap::refresh()
{
    const TSeatButtons shown = Seats.buttons(KeretaApi);
    const bool five = TSeatMap::fiveAcross(shown);
    for (int k = 0; k < SeatButtonCount; ++k) {
        TSeatKey *b = seatButtons[k];
        // Not every position need have a button, so gaps are passed over.
        if (!b)
            continue;
        const TSeatButton &s = shown[k];
        const int row = k / SeatMapColumns + 1;
        const int column = k % SeatMapColumns + 1;
        // The wagon lies on its side: rows run to the right and columns upwards, from 200 for
        // column 1 to 0 for column 5. The aisle is the 40-pixel step left free, at 120 with four
        // across (column 3 at 80) and at 80 with five across (column 3 at 120).
        int top = 200 - SeatSize * (column - 1);
        if (column == 5)
            top = 0;
        else if (column == 4)
            top = 40;
        else if (column == 3)
            top = five ? 120 : 80;
        b->move(SeatSize * (row - 1) + 9, top);
        b->setText(s.visible ? QString::fromLatin1(s.caption) : b->objectName());
        b->setColour(s.colour);
        // With four across, column 5 stays hidden even if its entry is marked visible.
        b->setVisible(s.visible && (five || column != 5));
    }
    // Only the pictures that change colour are drawn again.
    if (redWagon != Seats.currentWagon()) {
        // Wagons count from 1 and the pictures from 0. A number without a picture gives null here
        // and is skipped.
        if (QPushButton *was = wagonPictures.value(redWagon - 1))
            was->setIcon(imgPutih->pixmap());
        redWagon = Seats.currentWagon();
        if (QPushButton *now = wagonPictures.value(redWagon - 1))
            now->setIcon(imgMerah->pixmap());
    }
    // A wagon switch leaves the summary as it is.
    const QByteArray summary = seatSummaryHtml(KeretaApi, Seats.outbound());
    if (summary != m_summary) {
        m_summary = summary;
        TDM::ShowHtml(wbKursi, summary);
    }
}
