/*
 * Checks a schedule search, builds its request text and turns the host's reply into trains and
 * offers. The reply is cut from the outside in: "<*>" between directions, "#" after each train,
 * "$" before its offers, "|" after each offer, then fixed positions inside an offer. The time
 * functions combine an offer's digits with dates; text they can't read gives an empty or invalid
 * result, which callers must check for. Nothing is kept between calls.
 */
#include "travel/trainSchedule.h"

#include "vkunit/vkStrings.h"

namespace
{

constexpr int NameWidth = 30;
constexpr int NumberWidth = 3;
constexpr int StationCodeWidth = 4;

// Positions past the end are clipped, not an error: 3 to 5 of a four-character text gives two
// characters, and a start beyond the end gives none.
QByteArray slice(const QByteArray &Text, int From, int To) // 1-based, inclusive
{
    return Text.mid(From - 1, To - From + 1);
}

// Every piece before the last separator: a list ends with its separator.
QList<QByteArray> closedPieces(const QByteArray &Text, char Separator)
{
    // "A#B#" splits into "A", "B" and an empty piece, which is dropped; an unclosed tail, as in
    // "A#B", is dropped too. Splitting an empty text still gives one piece, so removeLast always
    // has something to remove.
    QList<QByteArray> pieces = Text.split(Separator);
    pieces.removeLast();
    return pieces;
}

QList<TScheduleTrain> parseDirection(const QByteArray &Part)
{
    QList<TScheduleTrain> trains;
    for (const QByteArray &piece : closedPieces(Part, '#')) {
        const qsizetype dollar = piece.indexOf('$');
        // A train without "$" is still listed, only with no offers.
        const QByteArray header = dollar < 0 ? piece : piece.left(dollar);
        TScheduleTrain train;
        train.name = PadRight(header, NameWidth).trimmed();
        train.number = header.right(NumberWidth);
        if (dollar >= 0) {
            // The offers end at the next "$", should the host send one.
            QByteArray offers = piece.mid(dollar + 1);
            const qsizetype next = offers.indexOf('$');
            if (next >= 0)
                offers.truncate(next);
            for (const QByteArray &text : closedPieces(offers, '|')) {
                train.offers.append(parseTrainOffer(text));
            }
        }
        trains.append(train);
    }
    return trains;
}

} // namespace

// The first broken rule is the one returned, so the order decides which message the user sees.
// Equal dates pass, and so do as many infants as adults.
std::optional<TSearchRefusal> checkScheduleSearch(const TScheduleSearch &Search)
{
    using Focus = TSearchRefusal::Focus;
    if (Search.origin.isEmpty())
        return TSearchRefusal{"STASIUN AWAL BELUM DIPILIH"};
    if (Search.destination.isEmpty())
        return TSearchRefusal{"STASIUN AKHIR BELUM DIPILIH"};
    if (Search.origin == Search.destination)
        return TSearchRefusal{"STASIUN AWAL DAN AKHIR TIDAK BOLEH SAMA"};
    if (Search.returnDate < Search.departDate)
        return TSearchRefusal{"TANGGAL PERGI TIDAK BOLEH KURANG DARI TANGGAL PULANG"};
    if (Search.infants > Search.adults)
        return TSearchRefusal{"JUMLAH PENUMPANG BAYI TIDAK BOLEH MELEBIHI PENUMPANG DEWASA"};
    if (Search.adults > 4)
        return TSearchRefusal{"JUMLAH PENUMPANG DEWASA MAKSIMAL 4 PENUMPANG"};
    if (Search.adults + Search.infants > 8)
        return TSearchRefusal{"JUMLAH PENUMPANG MAKSIMAL 8,\r4 PENUMPANG DEWASA, 4 PENUMPANG BAYI"};
    // The match is exact, case included, so a typed station must be written as its list has it.
    if (!Search.originItems.contains(Search.origin, Qt::CaseSensitive))
        return TSearchRefusal{"STASIUN AWAL YANG DIINPUT TIDAK ADA DALAM DAFTAR", Focus::Origin};
    if (!Search.destinationItems.contains(Search.destination, Qt::CaseSensitive))
        return TSearchRefusal{"STASIUN AKHIR YANG DIINPUT TIDAK ADA DALAM DAFTAR",
                              Focus::Destination};
    return std::nullopt;
}

QByteArray scheduleRequest120(const QDate &DepartDate, const QDate &ReturnDate,
                              const QByteArray &Origin, const QByteArray &Destination,
                              bool RoundTrip, int Adults, int Infants, int ClassIndex)
{
    const QString format = QStringLiteral("yyyyMMdd");
    // The fields have no separators, so each must keep its width. Two adults, one infant and class
    // index 0 on a round trip end the text with "2210". The counts and the index aren't padded: a
    // value of 10 would shift all that follows.
    return DepartDate.toString(format).toLatin1() + ReturnDate.toString(format).toLatin1() +
           PadRight(Origin, StationCodeWidth) + PadRight(Destination, StationCodeWidth) +
           (RoundTrip ? "2" : "1") + QByteArray::number(Adults) + QByteArray::number(Infants) +
           QByteArray::number(ClassIndex);
}

// Counts offers, not trains: a train without offers adds nothing.
int TScheduleFile::offerCount(const QList<TScheduleTrain> &Trains)
{
    int count = 0;
    for (const TScheduleTrain &train : Trains)
        count += int(train.offers.size());
    return count;
}

TTrainOffer parseTrainOffer(const QByteArray &Piece)
{
    // Read by position as the host lays it out: a short offer (a key not padded to its 30
    // characters) gives shorter fields, and is shown all the same.
    TTrainOffer offer;
    // A missing letter becomes a space, so both characters are set even for an empty piece.
    offer.classLetter = Piece.isEmpty() ? ' ' : Piece.at(0);
    offer.subclass = Piece.size() < 2 ? ' ' : Piece.at(1);
    offer.seats = slice(Piece, 3, 5);
    offer.adultFare = slice(Piece, 6, 11);
    offer.infantFare = slice(Piece, 12, 17);
    offer.departure = slice(Piece, 18, 21);
    offer.arrival = slice(Piece, 22, 25);
    offer.arrivalDate = slice(Piece, 26, 33);
    offer.key = slice(Piece, 34, 63).trimmed();
    return offer;
}

TScheduleFile parseScheduleFile(const QByteArray &Text, bool RoundTrip)
{
    QByteArray text = Text;
    // Line breaks go before any cutting, since one inside an offer would shift every later
    // position.
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    const TExplodeArray parts = Explode("<*>", text);
    TScheduleFile file;
    file.outbound = parseDirection(parts.value(0));
    // A second direction is ignored for a one-way search; a round trip whose reply lacks it gets
    // an empty inbound list.
    if (RoundTrip && parts.size() > 1)
        file.inbound = parseDirection(parts.at(1));
    return file;
}

std::optional<QByteArray> classWord(char Letter)
{
    switch (Letter) {
    case 'E':
        return QByteArray("EKSEKUTIF");
    case 'B':
        return QByteArray("BISNIS");
    case 'K':
        return QByteArray("EKONOMI");
    default:
        return std::nullopt;
    }
}

QByteArray classText(char Letter)
{
    // A letter without a word stands for itself: 'X' gives "X".
    return classWord(Letter).value_or(QByteArray(1, Letter));
}

QByteArray trainKeyPart(const QByteArray &Key, int N)
{
    // N counts from 1: part 2 of "A-B-C" is "B", and a part past the end is empty.
    return Explode("-", Key).value(N - 1);
}

QByteArray clockText(const QByteArray &Hhmm)
{
    // "0730" becomes "07:30"; any other length is returned as it came.
    return Hhmm.size() == 4 ? Hhmm.left(2) + ':' + Hhmm.mid(2) : Hhmm;
}

namespace
{

// The time of "hhmm", colons left out wherever they stand; invalid unless four digits make a
// time of day.
QTime clockTime(const QByteArray &Hhmm)
{
    int digits[4];
    int count = 0;
    for (const char c : Hhmm) {
        if (c == ':')
            continue;
        // The count test also keeps a fifth digit from being written past the array.
        if (c < '0' || c > '9' || count == 4)
            return {};
        digits[count++] = c - '0';
    }
    if (count != 4)
        return {};
    // QTime does the range check: "2460" has four digits but comes out invalid.
    return QTime(digits[0] * 10 + digits[1], digits[2] * 10 + digits[3]);
}

// The date of eight digits "yyyyMMdd", read by hand: the schedule's dates take most of a grid's
// filling through the format parser. Invalid when the digits name no date.
QDate digitsDate(const QByteArray &Yyyymmdd)
{
    if (Yyyymmdd.size() != 8 || !IsAllDigits(Yyyymmdd))
        return {};
    // The length and digit checks above make these reads and subtractions valid. "20240229" gives
    // 2024, 2 and 29; QDate itself turns down a day such as 20230229.
    const auto number = [&Yyyymmdd](int From, int Length) {
        int value = 0;
        for (int i = From; i < From + Length; ++i)
            value = value * 10 + (Yyyymmdd.at(i) - '0');
        return value;
    };
    return QDate(number(0, 4), number(4, 2), number(6, 2));
}

} // namespace

QDateTime offerMoment(const QDate &Date, const QByteArray &Hhmm)
{
    const QTime time = clockTime(Hhmm);
    if (!Date.isValid() || !time.isValid())
        return {};
    return QDateTime(Date, time);
}

QDateTime offerMoment(const QByteArray &Yyyymmdd, const QByteArray &Hhmm)
{
    const QDate date = digitsDate(Yyyymmdd);
    return date.isValid() ? offerMoment(date, Hhmm) : QDateTime();
}

// Leaving at 22:00 and arriving at 05:30 the next day is 1440 minutes for the day less 990 for the
// clock times: 450, shown as "7 J 30 M". Full hours leave the minutes out but keep the space after
// "J". An unreadable moment, or an arrival not later than the departure, gives an empty text.
QByteArray travelTimeText(const QDate &TravelDate, const QByteArray &Departure,
                          const QByteArray &ArrivalDate, const QByteArray &Arrival)
{
    const QDateTime leaves = offerMoment(TravelDate, Departure);
    const QDateTime arrives = offerMoment(ArrivalDate, Arrival);
    if (!leaves.isValid() || !arrives.isValid())
        return {};
    // Whole days of wall-clock time: a clock change between the two must not shift the hours.
    const qint64 minutes = (qint64(leaves.date().daysTo(arrives.date())) * 24 * 60) +
                           (leaves.time().secsTo(arrives.time()) / 60);
    if (minutes <= 0)
        return {};
    QByteArray text = QByteArray::number(minutes / 60) + " J ";
    if (minutes % 60 != 0)
        text += QByteArray::number(minutes % 60) + " M";
    return text;
}

// Strictly later: a return leaving at the very minute of arrival gives false, as does a moment
// that can't be read.
bool returnLeavesAfterArrival(const QDateTime &OutboundArrival, const QDate &ReturnDate,
                              const QByteArray &ReturnDeparture)
{
    const QDateTime leaves = offerMoment(ReturnDate, ReturnDeparture);
    if (!OutboundArrival.isValid() || !leaves.isValid())
        return false;
    return OutboundArrival < leaves;
}
