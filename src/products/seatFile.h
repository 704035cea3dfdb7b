// The newer train flow's seat map without widgets: the seat file a good "03" answer names, read
// within the map's bounds, the map's plain state for one leg (the wagon shown, which of its 120
// buttons show which seat in which colour, what a click on a button does to the booking's
// seats), and the summary page under the map.
#pragma once

#include "products/trainBooking.h"

#include <QByteArray>
#include <QList>

#include <array>

inline constexpr int SeatMapWagons = 15;
inline constexpr int SeatMapRows = 24;
inline constexpr int SeatMapColumns = 5;
inline constexpr int SeatButtonCount = SeatMapRows * SeatMapColumns;
inline constexpr int WagonCodeWidth = 30;

// One seat record: row|column|number|letter|state.
struct TSeatRecord {
    int row = 0;    // 1-24
    int column = 0; // 1-5
    // The button's caption, and the seat as the booking names it: number, blank, letter ("12 A").
    QByteArray label;
    qsizetype numberSize = 0;
    char state = 0; // '0' free, '1' this booking's, '2' taken; 0 for any other value (taken)

    QByteArray number() const { return label.left(numberSize); }
    QByteArray letter() const { return label.mid(numberSize + 1); }
};

struct TSeatWagon {
    QByteArray code; // the first 30 characters of the wagon's part, as they stand
    QList<TSeatRecord> seats;
};

struct TSeatFile {
    QList<TSeatWagon> wagons; // wagon w is wagons[w - 1]
    int firstWagon = 1;       // the wagon shown first; 1 when the file names none it holds
};

// The file's text: CR and LF removed, split at "<#>": the wagon count, the first wagon, then one
// part per wagon (its code, then its records separated by "*", every piece but the last one
// record). At most 15 wagons are kept; a count that is no number gives none; records whose row
// or column falls outside the map, or that have fewer than five fields, are left out.
TSeatFile parseSeatFile(const QByteArray &Text);

enum class SeatColour { Free, Held, Taken };

// What one of the 120 buttons shows: button k stands for row k / 5 + 1 and column k % 5 + 1.
struct TSeatButton {
    bool visible = false;
    QByteArray caption;
    SeatColour colour = SeatColour::Taken;
};
using TSeatButtons = std::array<TSeatButton, SeatButtonCount>;

inline int seatButtonIndex(int Row, int Column)
{
    return (Row - 1) * SeatMapColumns + (Column - 1);
}

// The seat of person entry I on a leg.
TPasenger &legSeat(TKeretaPenumpang &Person, bool Outbound);
const TPasenger &legSeat(const TKeretaPenumpang &Person, bool Outbound);

// One leg's map: the file, the wagon shown and the leg. The seats chosen live in the booking's
// person entries; the map keeps no copy of them and decides every click from them.
class TSeatMap
{
public:
    enum class Click {
        Nothing,  // no seat there, or every seat is chosen already
        Picked,   // a free seat given to the first adult without one
        Freed,    // a seat of this booking given up
        OneWagon, // a free seat in another wagon than the one an adult of the leg sits in
        Taken,    // a seat someone else holds
    };

    // A new leg: its file, shown from its first wagon.
    void load(const QByteArray &Text, bool Outbound);

    const TSeatFile &file() const { return m_file; }
    bool outbound() const { return m_outbound; }
    int wagonCount() const { return int(m_file.wagons.size()); }
    // 1-based; 0 when the file holds no wagon.
    int currentWagon() const { return m_current; }
    QByteArray currentCode() const;
    // False for a wagon the file does not hold.
    bool showWagon(int Wagon);

    // Every button for the current wagon: the ones its records do not name are hidden, so no
    // button keeps another wagon's seat. A seat an adult of the leg holds in this wagon is
    // held; a free or freed one of the file free; the rest taken.
    TSeatButtons buttons(const TKeretaApi &Booking) const;
    // Five seats across (the aisle between columns 3 and 4) when a column-5 button shows.
    static bool fiveAcross(const TSeatButtons &Buttons);

    // The adults of the booking (1 to 4): one seat each on this leg.
    static int seatsToChoose(const TKeretaApi &Booking);
    // The adults holding a seat on this leg.
    int seatsChosen(const TKeretaApi &Booking) const;

    // A click on button Button (0-119) of the current wagon.
    Click click(int Button, TKeretaApi &Booking) const;

private:
    TSeatFile m_file;
    bool m_outbound = true;
    int m_current = 0;
};

// The summary under the map: four columns "Penumpang 1" to "Penumpang 4" with each entry's
// identity number, name, wagon and seat on the leg, and the colour legend. On the outbound leg
// a column without an outbound seat stays blank. Names and numbers are escaped.
QByteArray seatSummaryHtml(const TKeretaApi &Booking, bool Outbound);
