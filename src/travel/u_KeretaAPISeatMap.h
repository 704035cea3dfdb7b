// The newer train flow's seat map, Tf_KeretaApiSeatMap: a strip of wagon pictures, the seats of
// the wagon shown as 120 buttons, the summary of the leg's seats, and "BATAL" and "SIMPAN"
// (step "04"; on a round trip the return leg's map follows the outbound one). The booking form
// opens it from "&PILIH KURSI". What it shows is its plain state (the leg's map in Seats and the
// booking's person entries), put on the widgets by refresh(); the routines of its events are in
// travel/u_Seat.h.
#pragma once

#include "travel/travelDialog.h"

#include "products/seatFile.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QList>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QWidget;

// One seat of the map: a 40 x 40 key in the seat's colour with its caption. It paints itself:
// a map holds 120 of them and shows a wagon at every switch.
class TSeatKey : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TSeatKey(QWidget *parent = nullptr) : QAbstractButton(parent) {}

    SeatColour colour() const { return m_colour; }
    void setColour(SeatColour Colour);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SeatColour m_colour = SeatColour::Taken;
};

class Tf_KeretaApiSeatMap : public TTravelDialog
{
    Q_OBJECT
public:
    explicit Tf_KeretaApiSeatMap(QWidget *parent = nullptr);

    QScrollArea *sbGerbong;  // the wagon strip
    QWidget *pnlGerbong;
    QScrollArea *sbKursi;    // the seat area
    QWidget *pnlKursi;
    QTextBrowser *wbKursi;   // the summary
    QLabel *lblPerjalanan;
    QPushButton *btnBatal;
    QPushButton *btnSimpan;
    QLabel *imgPutih;        // hidden: the wagon pictures
    QLabel *imgMerah;
    // Made once, on the first load: "K001" to "K120".
    std::array<TSeatKey *, SeatButtonCount> seatButtons{};
    // One picture ("IMG" + 3 digits) and label ("lbl" + w) per wagon of the current file.
    QList<QPushButton *> wagonPictures;
    QList<QLabel *> wagonLabels;
    // The wagon whose picture is red, 0 for a strip just made (every picture white).
    int redWagon = 0;

    // The leg's seat file as it came; the leg shown, its file read and its wagon. The seats
    // themselves are KeretaApi's.
    QByteArray SeatFileText;
    TSeatMap Seats;

    // The outbound leg's file and journey text, before the form is shown.
    void setLeg(const QByteArray &SeatFileText, const QByteArray &Journey);

    void FormCreate();
    void FormShow();
    void wagonClick(int Wagon);
    void seatClick(int Button);
    void btnSimpanClick();
    void btnBatalClick();

    // Closes the map (the leg saved, given up, or its return file not to be had).
    void finish(bool Saved);

    // Puts the map's state on the widgets: every seat button, the pictures, the summary.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
    QByteArray m_summary; // the page the summary shows
};
