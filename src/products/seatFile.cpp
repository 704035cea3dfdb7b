/*
 * Turns a seat file's text into wagons of seat records, then works out from them and the booking
 * what one leg's map shows and what a click changes. load parses the text and picks the wagon;
 * buttons derives captions and colours afresh on each call, and click acts on that same picture.
 * The map takes the chosen seats from the booking's entries, so a change there shows at the next
 * call of buttons. Until load has read a file with a wagon, the map shows nothing and clicks do
 * nothing.
 */
#include "products/seatFile.h"


#include <QByteArrayView>

namespace
{

constexpr int SeatFields = 5;
constexpr QByteArrayView WagonSeparator("<#>");

// A whole number of at most 4 digits (blanks around it allowed); -1 otherwise.
int smallNumber(QByteArrayView Text)
{
    // Four digits at most keep the value within 9999, so the int cannot overflow. The callers need
    // no separate test for -1: it fails their range checks, and as a wagon count it runs no loop.
    const QByteArrayView t = Text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return -1;
    int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// One record's five fields, or false when it has fewer, or its row or column is off the map.
bool seatRecord(QByteArrayView Piece, TSeatRecord &Record)
{
    std::array<QByteArrayView, SeatFields> f;
    qsizetype from = 0;
    for (int i = 0; i < SeatFields; ++i) {
        // The first four fields must end at a bar; the last takes the rest of the piece, for which
        // bar stays -1. "3|2|12|A|0" gives "3", "2", "12", "A" and "0".
        const qsizetype bar = i + 1 < SeatFields ? Piece.indexOf('|', from) : -1;
        if (i + 1 < SeatFields && bar < 0)
            return false;
        f[i] = Piece.sliced(from, (bar < 0 ? Piece.size() : bar) - from);
        from = bar + 1;
    }
    // A fifth "|" starts fields the map does not read: the state ends there.
    if (const qsizetype bar = f[4].indexOf('|'); bar >= 0)
        f[4] = f[4].first(bar);
    Record.row = smallNumber(f[0]);
    Record.column = smallNumber(f[1]);
    if (Record.row < 1 || Record.row > SeatMapRows || Record.column < 1 ||
        Record.column > SeatMapColumns)
        return false;
    Record.label.reserve(f[2].size() + 1 + f[3].size());
    Record.label.append(f[2]).append(' ').append(f[3]);
    // The length marks where the number ends, even if the number holds a blank: "12" and "A" give
    // "12 A" with size 2, from which number() and letter() cut both again.
    Record.numberSize = f[2].size();
    // The field must be exactly one character: "00" or " 1" becomes 0, which the map colours as
    // taken.
    Record.state = f[4].size() == 1 && f[4][0] >= '0' && f[4][0] <= '2' ? f[4][0] : 0;
    return true;
}

QList<TSeatRecord> seatRecords(QByteArrayView List)
{
    QList<TSeatRecord> records;
    records.reserve(List.count('*'));
    qsizetype from = 0;
    // Every piece but the last is a record.
    for (qsizetype star; (star = List.indexOf('*', from)) >= 0; from = star + 1) {
        TSeatRecord r;
        if (seatRecord(List.sliced(from, star - from), r))
            records.append(std::move(r));
    }
    return records;
}

} // namespace

TSeatFile parseSeatFile(const QByteArray &Text)
{
    // The pieces cut below are views into this copy, so it must stay unchanged until the result,
    // which holds its own bytes, is built.
    QByteArray text = Text;
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    QList<QByteArrayView> parts;
    const QByteArrayView all(text);
    qsizetype from = 0;
    for (qsizetype at; (at = all.indexOf(WagonSeparator, from)) >= 0; from = at + WagonSeparator.size())
        parts.append(all.sliced(from, at - from));
    parts.append(all.sliced(from));
    TSeatFile file;
    // Part 0 is the count and part 1 the first wagon, so wagon w is part 1 + w. With a count of 3
    // but only four parts, wagons 1 and 2 come from parts 2 and 3, and the loop stops at 1 + 3 =
    // 4.
    const int count = std::min(smallNumber(parts.value(0)), SeatMapWagons);
    for (int w = 1; w <= count && 1 + w < parts.size(); ++w) {
        const QByteArrayView part = parts.at(1 + w);
        file.wagons.append(TSeatWagon{part.first(std::min<qsizetype>(part.size(), WagonCodeWidth)).toByteArray(),
                                      seatRecords(part.size() > WagonCodeWidth ? part.sliced(WagonCodeWidth)
                                                                               : QByteArrayView())});
    }
    // Checked against the wagons really kept, not against the count in the text: a first wagon of
    // 5 with 2 wagons read falls back to 1.
    const int first = smallNumber(parts.value(1));
    file.firstWagon = first >= 1 && first <= file.wagons.size() ? first : 1;
    return file;
}

TPasenger &legSeat(TKeretaPenumpang &Person, bool Outbound)
{
    return Outbound ? Person.OutboundSeat : Person.ReturnSeat;
}

const TPasenger &legSeat(const TKeretaPenumpang &Person, bool Outbound)
{
    return Outbound ? Person.OutboundSeat : Person.ReturnSeat;
}

// --- The map of one leg ------------------------------------------------------------------------

namespace
{

constexpr int SummaryPersons = 4;

bool holds(const TPasenger &Seat, int Wagon, const QByteArray &Label)
{
    // Wagon 0 marks an entry without a seat. Labels are compared byte for byte, so whatever fills
    // an entry, click or seatOf, must spell the seat as number, blank, letter.
    return Seat.Wagon != 0 && Seat.Wagon == Wagon && Seat.SeatLabel == Label;
}

} // namespace

void TSeatMap::load(const QByteArray &Text, bool Outbound)
{
    m_file = parseSeatFile(Text);
    m_outbound = Outbound;
    m_current = m_file.wagons.isEmpty() ? 0 : m_file.firstWagon;
}

QByteArray TSeatMap::currentCode() const
{
    return m_current > 0 ? m_file.wagons.at(m_current - 1).code : QByteArray();
}

bool TSeatMap::showWagon(int Wagon)
{
    if (Wagon < 1 || Wagon > wagonCount())
        return false;
    m_current = Wagon;
    return true;
}

int TSeatMap::seatsToChoose(const TKeretaApi &Booking)
{
    return std::clamp(Booking.Adults, 0, SummaryPersons);
}

int TSeatMap::seatsChosen(const TKeretaApi &Booking) const
{
    int chosen = 0;
    for (int i = 1; i <= seatsToChoose(Booking); ++i) {
        if (legSeat(Booking.Passengers[i], m_outbound).Wagon != 0)
            ++chosen;
    }
    return chosen;
}

TSeatButtons TSeatMap::buttons(const TKeretaApi &Booking) const
{
    TSeatButtons shown;
    if (m_current == 0)
        return shown;
    for (const TSeatRecord &r : m_file.wagons.at(m_current - 1).seats) {
        // seatRecord has bounded row and column, so the index stays within 0-119: row 3, column 2
        // is 2 * 5 + 1 = 11. A later record of the same place overwrites the earlier one.
        TSeatButton &b = shown[seatButtonIndex(r.row, r.column)];
        b.visible = true;
        b.caption = r.label;
        // State '1' starts out free as well, because the booking's entries decide below what is
        // held. A seat given up since the file was read therefore turns free at once.
        b.colour = r.state == '0' || r.state == '1' ? SeatColour::Free : SeatColour::Taken;
        for (int i = 1; i <= SummaryPersons; ++i) {
            if (holds(legSeat(Booking.Passengers[i], m_outbound), m_current, b.caption))
                b.colour = SeatColour::Held;
        }
    }
    return shown;
}

bool TSeatMap::fiveAcross(const TSeatButtons &Buttons)
{
    for (int row = 1; row <= SeatMapRows; ++row) {
        if (Buttons[seatButtonIndex(row, SeatMapColumns)].visible)
            return true;
    }
    return false;
}

TSeatMap::Click TSeatMap::click(int Button, TKeretaApi &Booking) const
{
    if (Button < 0 || Button >= SeatButtonCount)
        return Click::Nothing;
    const TSeatButton b = buttons(Booking)[Button];
    if (!b.visible)
        return Click::Nothing;
    switch (b.colour) {
    case SeatColour::Taken:
        return Click::Taken;
    case SeatColour::Held:
        // The entry whose seat on this leg is this one, in this wagon: a label may recur in
        // another wagon.
        for (int i = 1; i <= SummaryPersons; ++i) {
            TPasenger &seat = legSeat(Booking.Passengers[i], m_outbound);
            if (holds(seat, m_current, b.caption)) {
                // The emptied entry is again one without a seat, so the next pick goes to the
                // first such adult, not necessarily to this one.
                seat = TPasenger();
                return Click::Freed;
            }
        }
        return Click::Nothing;
    case SeatColour::Free:
        break;
    }
    const int wanted = seatsToChoose(Booking);
    if (seatsChosen(Booking) >= wanted)
        return Click::Nothing;
    // seatSaveRequest120 sends a single wagon number for the whole leg, so the adults must all sit
    // in one wagon. To change wagon, their seats have to be freed first.
    for (int i = 1; i <= wanted; ++i) {
        const TPasenger &seat = legSeat(Booking.Passengers[i], m_outbound);
        if (seat.Wagon != 0 && seat.Wagon != m_current)
            return Click::OneWagon;
    }
    for (int i = 1; i <= wanted; ++i) {
        TPasenger &seat = legSeat(Booking.Passengers[i], m_outbound);
        if (seat.Wagon != 0)
            continue;
        const TSeatRecord *record = nullptr;
        for (const TSeatRecord &r : m_file.wagons.at(m_current - 1).seats) {
            if (seatButtonIndex(r.row, r.column) == Button)
                record = &r; // the last record of a place is the one shown
        }
        seat.Wagon = m_current;
        seat.SeatLabel = b.caption;
        seat.SeatRow = record ? record->number() : QByteArray();
        seat.SeatLetter = record ? record->letter() : QByteArray();
        seat.WagonCode = currentCode();
        return Click::Picked;
    }
    return Click::Nothing;
}

// --- Summary -----------------------------------------------------------------------------------

QByteArray seatSummaryHtml(const TKeretaApi &Booking, bool Outbound)
{
    QByteArray html = "<table width=\"912\" style=\"font-family:Tahoma; font-size:12px\"><tr>";
    for (int i = 1; i <= SummaryPersons; ++i)
        html += "<th align=\"left\" width=\"25%\">Penumpang " + QByteArray::number(i) + "</th>";
    html += "</tr><tr>";
    for (int i = 1; i <= SummaryPersons; ++i) {
        const TKeretaPenumpang &p = Booking.Passengers[i];
        const TPasenger &seat = legSeat(p, Outbound);
        html += "<td valign=\"top\">";
        // Only the outbound leg leaves a cell blank; on the return leg an entry without a seat
        // still shows its person, with wagon 0.
        if (!Outbound || !seat.SeatLabel.isEmpty()) {
            html += "ID : " + htmlText(p.IdNumber) + "<br>Nama : " + htmlText(p.Name) +
                    "<br><br>Gerbong : " + QByteArray::number(seat.Wagon) +
                    "<br>Kursi : " + htmlText(seat.SeatLabel);
        }
        html += "</td>";
    }
    html += "</tr></table>"
            "<table style=\"font-family:Tahoma; font-size:12px\"><tr><td colspan=\"3\"><b>"
            "KETERANGAN WARNA</b></td></tr><tr>"
            "<td style=\"color:#ffffff; background-color:#4e4eb1\">KURSI SUDAH TERISI</td>"
            "<td style=\"background-color:#ff7676\">KURSI ANDA</td>"
            "<td style=\"background-color:#78b878\">KURSI MASIH KOSONG</td></tr></table>";
    return html;
}
