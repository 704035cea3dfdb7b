/*
 * Translates between the train service's fixed-width host fields and the values shown, checked and
 * sent for a ticket. A search reads its first page with readFirstPage, and TSchedulePaging then
 * tracks the further pages. A chosen row feeds bookingPayload, whose answer goes through
 * readFirstBooking and create_bit48 into the booking request, with the passengers in create_bit47.
 * TOldTrainBooking reads the booked answer for the display and for the payment. Layout positions
 * count from 1, and a schedule row keeps its raw text because the booking copies from it.
 */
#include "products/oldTrain.h"

#include "host/serviceEntries.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <algorithm>

namespace
{

constexpr int CodeWidth = 10;
constexpr int PhoneWidth = 30;
constexpr int FeeWidth = 9;
constexpr int LocationWidth = 40;
constexpr int PaymentTailBlanks = 32;

// Positions From to To (1-based, both included) of Text, as far as Text reaches.
QByteArray span(const QByteArray &Text, int From, int To)
{
    // A start past the end gives empty text, while an end past it gives a shorter piece. Positions
    // 4 to 13 are ten characters from offset 3.
    if (From < 1 || To < From || From > Text.size())
        return {};
    return Text.mid(From - 1, To - From + 1);
}

// The same, blank-padded to its width: a layout copied at fixed widths.
QByteArray fixed(const QByteArray &Text, int From, int To)
{
    // Missing characters become blanks, so the parts that follow in a joined layout keep their
    // offsets.
    return PadRight(span(Text, From, To), To - From + 1);
}

bool allDigits(const QByteArray &Text)
{
    // Empty text is ruled out explicitly, so a missing page number or count is not read as 0.
    return !Text.isEmpty() && IsAllDigits(Text);
}

qint64 rupiahOf(const QByteArray &Text)
{
    const QByteArray trimmed = Text.trimmed();
    // Fifteen digits fit a qint64 with room to spare. Signs, separators, longer or empty text give
    // 0, which a caller cannot tell from a real zero amount.
    return allDigits(trimmed) && trimmed.size() <= 15 ? trimmed.toLongLong() : 0;
}

QByteArray countText(int Count)
{
    // The clamp holds the count to two digits, so later parts of the payload do not shift: 120
    // gives "99" and -1 gives "00".
    return ZeroPad(QByteArray::number(std::clamp(Count, 0, 99)), 2);
}

QByteArray grouped(qint64 Rupiah)
{
    return GroupThousands(QByteArray::number(std::max<qint64>(Rupiah, 0)));
}

} // namespace

Route oldTrainRoute()
{
    Route route;
    route.entry = ServiceEntry::OldTrain;
    return route;
}

// --- Texts ---------------------------------------------------------------------------------------

QByteArray cutHostText(const QByteArray &Text, int Head, int Tail)
{
    // Trimming comes first, so Head and Tail count from the visible text. With 2 and 3,
    // "05GAGAL001" gives "GAGAL"; a text with nothing between the two cuts gives empty.
    const QByteArray trimmed = Text.trimmed();
    if (trimmed.size() <= Head + Tail)
        return {};
    return trimmed.mid(Head, trimmed.size() - Head - Tail);
}

QByteArray refusalText(const QByteArray &Field62, const QByteArray &Fallback)
{
    // Two leading and three trailing characters are dropped; if nothing is left between them the
    // caller's own wording is used.
    const QByteArray text = cutHostText(Field62, 2, 3);
    return text.isEmpty() ? Fallback : text;
}

// --- Schedule ------------------------------------------------------------------------------------

TScheduleRow readScheduleRow(const QByteArray &Field62)
{
    TScheduleRow row;
    // The whole field is kept because bookingPayload later copies its positions from it. A short
    // field is no error here: parts past its end stay empty.
    row.raw = Field62;
    row.trainNumber = span(Field62, 4, 13);
    row.trainName = span(Field62, 14, 43);
    row.arrivalDate = span(Field62, 44, 53);
    row.arrivalTime = span(Field62, 54, 57);
    row.departureDate = span(Field62, 58, 67);
    row.departureTime = span(Field62, 68, 71);
    row.adultFare = span(Field62, 72, 83);
    row.childFare = span(Field62, 84, 95);
    row.infantFare = span(Field62, 96, 107);
    row.subclass = span(Field62, 108, 117);
    row.classCode = span(Field62, 118, 127);
    row.seats = span(Field62, 128, 131);
    return row;
}

QByteArray oldTrainClassWord(const QByteArray &ClassCode)
{
    const QByteArray code = ClassCode.trimmed();
    if (code == "E")
        return "EKSEKUTIF";
    if (code == "K")
        return "EKONOMI";
    if (code == "B")
        return "BISNIS";
    // An unknown class code is shown as it came, trimmed.
    return code;
}

QByteArray clockOf(const QByteArray &Hhmm)
{
    // "0730" becomes "07:30"; text of another length passes unchanged, so an empty time stays
    // empty.
    return Hhmm.size() == 4 ? Hhmm.left(2) + ':' + Hhmm.mid(2) : Hhmm;
}

TScheduleCells scheduleCells(int R, const TScheduleRow &Row)
{
    TScheduleCells cells;
    auto &t = cells.text;
    t[OtNo] = QByteArray::number(R);
    t[OtTrain] = Row.trainName.trimmed() + " [" + Row.trainNumber.trimmed() + "]";
    t[OtClass] = Row.subclass.trimmed() + "/" + oldTrainClassWord(Row.classCode);
    t[OtDeparture] = clockOf(Row.departureTime);
    t[OtArrival] = clockOf(Row.arrivalTime);
    // The number read here feeds both the shown cell and seatsFree, so the two cannot disagree.
    const int seats = ToInt(Row.seats);
    t[OtSeats] = GroupThousands(QByteArray::number(seats));
    t[OtAdultFare] = GroupThousands(QByteArray::number(rupiahOf(Row.adultFare)));
    t[OtChildFare] = GroupThousands(QByteArray::number(rupiahOf(Row.childFare)));
    t[OtInfantFare] = GroupThousands(QByteArray::number(rupiahOf(Row.infantFare)));
    // This cell holds the raw host field rather than a formatted value.
    t[OtMsg] = Row.raw;
    t[OtTime1] = Row.departureDate + " " + clockOf(Row.departureTime);
    t[OtTime2] = Row.arrivalDate + " " + clockOf(Row.arrivalTime);
    cells.seatsFree = seats > 0;
    return cells;
}

std::optional<TSchedulePage> readSchedulePage(const QByteArray &Field48)
{
    // 53 is the last position read below, so a shorter field is refused before any part is cut.
    if (Field48.size() < 53)
        return std::nullopt;
    const QByteArray page = span(Field48, 36, 38);
    const QByteArray count = span(Field48, 39, 41);
    if (!allDigits(page) || !allDigits(count))
        return std::nullopt;
    // The count is kept both as a number and as the host's text. An unreadable amount does not
    // reject the page; it becomes 0.
    return TSchedulePage{page.toInt(), count.toInt(), count, rupiahOf(span(Field48, 42, 53))};
}

QByteArray routePart(const QByteArray &ArrivalCode, const QByteArray &DepartureCode)
{
    // Arrival comes before departure, as in bookingPayload, although the functions taking list
    // items name departure first.
    return PadRight(ArrivalCode, CodeWidth) + PadRight(DepartureCode, CodeWidth);
}

QByteArray schedulePagePayload(const QByteArray &Route, const QDate &Date, int Page,
                               const QByteArray &CountText)
{
    // Page and count are each padded to three digits after the date, so page 2 with count "7" ends
    // in "002007".
    return Route + "00" + Date.toString(QStringLiteral("ddMMyyyy")).toLatin1() +
           ZeroPad(QByteArray::number(Page), 3) + ZeroPad(CountText, 3);
}

std::optional<QByteArray> searchRefusal(const QDate &Travel, const QDate &Today,
                                        const QByteArray &DepartureItem,
                                        const QByteArray &ArrivalItem)
{
    // The order of the checks decides which text wins when several rules are broken: a past date
    // with equal stations reports the stations. Exactly 90 days ahead is still accepted.
    if (Travel > Today.addDays(90))
        return QByteArray("PEMESANAN HANYA DAPAT DILAKUKAN MAX H-90");
    if (DepartureItem.left(3) == ArrivalItem.left(3))
        return QByteArray("STASIUN TUJUAN DAN ASAL TIDAK BOLEH SAMA");
    if (Travel < Today)
        return QByteArray("PEMESANAN TIDAK BOLEH UNTUK HARI SEBELUMNYA");
    return std::nullopt;
}

QByteArray travelRouteText(const QByteArray &DepartureItem, const QByteArray &ArrivalItem)
{
    // Dropping the hyphen handles a two-letter code, where the first three characters take in the
    // separator: "BD-" gives "BD".
    return QByteArray(DepartureItem.left(3)).replace("-", "") + " - " +
           QByteArray(ArrivalItem.left(3)).replace("-", "");
}

TFirstPage readFirstPage(const TStepResult &Result)
{
    TFirstPage first;
    // A cut answer is tested before the general refusal, because it is not accepted either and
    // would otherwise be reported with the refusal wording.
    if (Result.noAnswer() && Result.why == StepFailure::Cut) {
        first.kind = TFirstPage::Kind::Unreadable;
        first.text = UnreadablePageText;
        return first;
    }
    if (!Result.accepted()) {
        first.text = refusalText(Result.answer.field(62), PagingFailedText);
        return first;
    }
    const std::optional<TSchedulePage> page = readSchedulePage(Result.answer.field(48));
    if (!page) {
        first.kind = TFirstPage::Kind::Unreadable;
        first.text = UnreadablePageText;
        return first;
    }
    // The page is stored before the "000" test, so the page data is filled for an empty schedule
    // as well.
    first.page = *page;
    const QByteArray field62 = Result.answer.field(62);
    if (field62 == "000") {
        first.kind = TFirstPage::Kind::NoSchedule;
        first.text = NoScheduleText;
        return first;
    }
    first.kind = TFirstPage::Kind::Row;
    first.row = readScheduleRow(field62);
    return first;
}

TSchedulePaging::TSchedulePaging(const TSchedulePage &First)
    : m_count(First.count), m_next(First.page + 1), m_last(First.page), m_countText(First.countText)
{
    // The first page has already been read, so asking starts at the one after it: page 1 of 3
    // leaves m_next at 2 and running. A first page that is also the last ends the paging at once.
    m_running = First.page != First.count;
    finishIfDone();
}

int TSchedulePaging::rows() const
{
    // The number of rows is bounded by MaxPages whatever count the host names; take() uses the
    // same bound before it reports a row.
    return std::clamp(m_count, 0, MaxPages);
}

void TSchedulePaging::finishIfDone()
{
    // This only ever stops the paging and never restarts it, so it may be called after m_running
    // is already false.
    if (m_next > std::min(m_count, MaxPages) || m_next < 1)
        m_running = false;
}

TSchedulePaging::Turn TSchedulePaging::take(const TStepResult &Result)
{
    Turn turn;
    // The position moves on before the answer is looked at, so a refused or silent page is skipped
    // and not asked for again.
    m_last = m_next;
    ++m_next;
    // Cut and mismatched answers are kept apart from plain silence: something came but cannot be
    // used, so the paging fails at once instead of counting towards MaxSilentPages.
    const bool cut = Result.noAnswer() &&
                     (Result.why == StepFailure::Cut || Result.why == StepFailure::Mismatched);
    std::optional<TSchedulePage> page;
    if (Result.accepted())
        page = readSchedulePage(Result.answer.field(48));
    if (cut || (Result.accepted() && !page)) {
        turn.kind = Turn::Kind::Failed;
        turn.text = PagingFailedText;
        m_running = false;
        return turn;
    }
    if (!page) {
        // Nothing came, or a refusal: no row. A host that stays silent ends the paging.
        if (Result.noAnswer() && ++m_silent >= MaxSilentPages) {
            turn.kind = Turn::Kind::Failed;
            turn.text = PagingFailedText;
            m_running = false;
            return turn;
        }
        finishIfDone();
        return turn;
    }
    // A readable page resets the silent count, so silences before and after it do not add up. A
    // refusal neither raises nor resets the count.
    m_silent = 0;
    m_countText = page->countText;
    // The row is placed by the page number the answer names, not by the one asked for. A number
    // outside the rows gives no row, but the paging goes on.
    if (page->page >= 1 && page->page <= rows()) {
        turn.kind = Turn::Kind::Row;
        turn.row = page->page;
        turn.values = readScheduleRow(Result.answer.field(62));
    }
    // The answer's own count can end the paging earlier than the count taken from the first page,
    // which stays in m_count.
    if (page->page == page->count)
        m_running = false;
    finishIfDone();
    return turn;
}

// --- Booking --------------------------------------------------------------------------------------

QByteArray bookingPayload(const TBookingChoice &Choice)
{
    const QByteArray &raw = Choice.row.raw;
    // The date's ten characters are copied without positions 60 and 63, its separators:
    // "12-34-5678" becomes "12345678".
    const QByteArray date = fixed(raw, 58, 59) + fixed(raw, 61, 62) + fixed(raw, 64, 67);
    // The parts have no separators, so order and widths are the whole layout. Train and class
    // parts are copied from the raw row with fixed(), which keeps their host padding, while the
    // phone and the fee come from the entered text.
    return fixed(raw, 4, 13) + fixed(raw, 14, 43) + PadRight(Choice.arrivalCode, CodeWidth) +
           PadRight(Choice.departureCode, CodeWidth) + date + "0000000000" +
           countText(Choice.adults) + countText(Choice.children) + countText(Choice.infants) +
           PadRight(Choice.phone.trimmed(), PhoneWidth) +
           ZeroPad(DigitsOnly(Choice.feeText), FeeWidth) + "000000000000" + fixed(raw, 108, 117) +
           fixed(raw, 118, 127) + fixed(raw, 68, 71);
}

QByteArrayList bookingSummary(const TScheduleCells &Cells, const QByteArray &FeeText)
{
    return {"",
            " Nama Kereta    : " + Cells.text[OtTrain],
            " Keberangkatan  : " + Cells.text[OtTime1],
            " Kedatangan     : " + Cells.text[OtTime2],
            " Dewasa         : Rp " + Cells.text[OtAdultFare],
            " Bayi           : Rp " + Cells.text[OtInfantFare],
            " Admin Bank     : Rp " + FeeText,
            " SubClass/Class : " + Cells.text[OtClass],
            " Jml.Kursi      : " + Cells.text[OtSeats]};
}

std::optional<TCountRefusal> checkBookingCounts(const QByteArray &Phone, int Adults, int Infants)
{
    // Adults and infants count alike towards the limit of 4: three adults and two infants make 5
    // and are refused. A missing phone is reported before too many tickets.
    const int total = Adults + Infants;
    if (Phone.trimmed().isEmpty() || total <= 0)
        return TCountRefusal{"NO.TELP PEMESAN ATAU JUMLAH TIKET HARUS DIISI !!!",
                             TCountRefusal::Focus::Phone};
    if (total > 4)
        return TCountRefusal{"MAAF, JUMLAH TIKET TIDAK BOLEH LEBIH DARI 4 TIKET DALAM SEKALI "
                             "PROSES BOOKING !",
                             TCountRefusal::Focus::Adults};
    return std::nullopt;
}

std::optional<TFirstBooking> readFirstBooking(const THostAnswer &Answer)
{
    TFirstBooking booking{Answer.field(48), Answer.field(62), Answer.field(4), Answer.field(120)};
    // A part shorter than the positions read would book blanks.
    if (booking.field48.size() < 161 || booking.field62.size() < 175 ||
        booking.field120.isEmpty())
        return std::nullopt;
    return booking;
}

// The parts of two fields are interleaved in the order the booking request needs, not in the order
// they were received. The widths add up to 215 characters, and fixed() keeps that total even for a
// short field.
QByteArray create_bit48(const TFirstBooking &Booking)
{
    const QByteArray &f48 = Booking.field48;
    const QByteArray &f62 = Booking.field62;
    return fixed(f48, 76, 85) + fixed(f62, 11, 20) + fixed(f62, 125, 134) + fixed(f62, 115, 124) +
           fixed(f62, 21, 30) + fixed(f62, 31, 34) + fixed(f62, 35, 44) + fixed(f62, 45, 48) +
           fixed(f62, 49, 54) + fixed(f48, 92, 121) + fixed(f62, 85, 114) + fixed(f62, 145, 154) +
           fixed(f62, 135, 144) + fixed(f48, 122, 161) + fixed(f62, 155, 163) +
           fixed(f62, 164, 175);
}

// --- Passengers ---------------------------------------------------------------------------------

std::optional<int> TPassengerList::freeSlot(PassengerKind Kind) const
{
    // Any kind other than Infant looks in the adult grid. The lowest empty slot is returned, so a
    // gap is filled before the slots after it.
    const auto &grid = Kind == PassengerKind::Infant ? infants : adults;
    for (int i = 0; i < PassengerSlots; ++i) {
        if (!grid[i])
            return i;
    }
    return std::nullopt;
}

void TPassengerList::clear()
{
    adults = {};
    infants = {};
}

QByteArray create_bit47(const TPassengerList &Passengers)
{
    // An invalid date gives empty text, which the padding below turns into eight blanks.
    const auto birth = [](const QDate &Date) {
        return Date.isValid() ? Date.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray();
    };
    QByteArray out;
    out.reserve(PassengerDataWidth);
    for (const std::optional<TPassenger> &adult : Passengers.adults) {
        // An empty slot is written as a default passenger instead of being skipped, so each adult
        // takes 30 + 8 + 15 + 16 = 69 characters and later records stay in place.
        const TPassenger p = adult.value_or(TPassenger{});
        out += PadRight(p.name, 30) + PadRight(birth(p.birth), 8) + PadRight(p.phone, 15) +
               PadRight(p.id, 16);
    }
    // The child block still takes 38 blanks per slot; without it the infants' records would move
    // forward into its place.
    out += QByteArray(PassengerSlots * 38, ' '); // the child entry is not offered
    for (const std::optional<TPassenger> &infant : Passengers.infants) {
        const TPassenger p = infant.value_or(TPassenger{});
        out += PadRight(p.name, 30) + PadRight(birth(p.birth), 8);
    }
    return out;
}

int calendarAge(const QDate &Birth, const QDate &Today)
{
    // Only the years are compared: a child born in December counts as 1 in the next January.
    return Today.year() - Birth.year();
}

std::optional<TAddRefusal> checkPassenger(PassengerKind Kind, const TPassenger &Passenger,
                                          const QDate &Today, const TPassengerList &List)
{
    using Focus = TAddRefusal::Focus;
    const bool adult = Kind == PassengerKind::Adult;
    // Phone and id are required of adults only; an infant needs just a name here. These checks
    // come before the age, so an incomplete entry is reported as such first.
    if (Passenger.name.trimmed().isEmpty() ||
        (adult && (Passenger.phone.trimmed().isEmpty() || Passenger.id.trimmed().isEmpty())))
        return TAddRefusal{"PENGISIAN DATA BELUM LENGKAP !", Focus::Name};
    const int age = calendarAge(Passenger.birth, Today);
    const QByteArray ageText = "\r\r\nUMUR = " + QByteArray::number(age) + " TAHUN," + "\r\n";
    // The two age limits meet without a gap: age 2 is still an infant, and age 3 is already an
    // adult.
    if (Kind == PassengerKind::Infant && age > 2)
        return TAddRefusal{ageText + "TIDAK TERMASUK DALAM KATEGORI USIA BAYI !!!", Focus::Birth};
    if (adult && age < 3)
        return TAddRefusal{ageText + "TIDAK TERMASUK DALAM KATEGORI USIA DEWASA !!!",
                           Focus::Birth};
    if (adult && Passenger.id.trimmed().size() < 5)
        return TAddRefusal{"\r\r\nPENGISIAN NO.ID MINIMAL 5 KARAKTER !!!", Focus::Id};
    // The free slot is tested last, so a full list is reported only for an otherwise valid
    // passenger. PassengerKind::None has no grid and skips this test.
    if (Kind != PassengerKind::None && !List.freeSlot(Kind))
        return TAddRefusal{adult ? "\r\r\nDATA PENUMPANG DEWASA SUDAH MAKSIMAL !!!"
                                 : "\r\r\nDATA PENUMPANG BAYI SUDAH MAKSIMAL !!!",
                           Focus::Name};
    return std::nullopt;
}

// --- Payment --------------------------------------------------------------------------------------

TOldTrainBooking::TOldTrainBooking(const QByteArray &Body)
    : m_body(Body), m_answer(Body.isEmpty() ? QByteArray() : "XX" + Body)
{
}

QByteArray TOldTrainBooking::refusal() const
{
    return "RC-" + m_answer.field(39) + ": " + m_answer.field(62);
}

QByteArray TOldTrainBooking::code() const
{
    // These ten positions are also the first item of displayLine, so the code shown and the code
    // paid come from the same place.
    return span(m_answer.field(48), 8, 17);
}

QByteArray TOldTrainBooking::field4() const
{
    return m_answer.field(4);
}

QByteArray TOldTrainBooking::field120() const
{
    return m_answer.field(120);
}

QByteArray TOldTrainBooking::data47() const
{
    const QByteArray f48 = m_answer.field(48);
    // Two stretches are joined, leaving out positions 1 to 17, which include the booking code, and
    // 76 to 81. The result is 58 + 141 = 199 characters even when field 48 is short.
    return fixed(f48, 18, 75) + fixed(f48, 82, 222);
}

qint64 TOldTrainBooking::amount() const
{
    return rupiahOf(field4());
}

QByteArray TOldTrainBooking::displayLine() const
{
    const QByteArray f48 = m_answer.field(48);
    const QByteArray time = span(f48, 58, 61);
    const auto money = [](const QByteArray &Text) {
        return PadLeft(GroupThousands(QByteArray::number(rupiahOf(Text))), 13);
    };
    // The item order is a contract with paymentDisplay, which splits this line at the bars and
    // picks items by index. Items 6, 7 and 8 are the amount before admin, the admin fee and field
    // 4.
    return QByteArrayList{span(f48, 8, 17),
                          span(f48, 82, 111),
                          span(f48, 112, 141),
                          span(f48, 18, 27),
                          span(f48, 48, 57) + " / " + time.left(2) + ":" + time.mid(2, 2),
                          span(f48, 38, 47).trimmed() + "-" + span(f48, 28, 37).trimmed(),
                          money(span(f48, 211, 222)),
                          money(span(f48, 202, 210)),
                          money(field4())}
        .join('|');
}

QByteArrayList paymentDisplay(const TOldTrainBooking &Booking, int Insured, qint64 Premium,
                              qint64 *Total)
{
    const QByteArrayList item = Booking.displayLine().split('|');
    const QByteArray rule = "               --------------------- +";
    QByteArrayList lines{"------------------------------------",
                         " INFORMASI BOOKING TIKET KERETA API",
                         "------------------------------------",
                         " KODE BOOKING  : " + item.value(0),
                         " NAMA PEMESAN  : " + item.value(1),
                         " NAMA KERETA   : " + item.value(2),
                         " NO.KERETA     : " + item.value(3),
                         " TGL/WAKTU KA  : " + item.value(4),
                         " RUTE          : " + item.value(5),
                         "",
                         " JUMLAH BAYAR  : Rp. " + item.value(6) + ",-"};
    // A negative number of insured counts as none. The product is computed in 64 bits because
    // Premium is a qint64.
    const qint64 premiums = Insured > 0 ? Insured * Premium : 0;
    // The premiums come on top of field 4: two insured at 10000 on a booking of 150000 make
    // 170000.
    const qint64 total = Booking.amount() + premiums;
    if (Insured > 0) {
        lines << " ASURANSI      : Rp. " +
                     PadLeft(GroupThousandsCurr(currencyFromRupiah(premiums)), 13) + ",-"
              << " ADMIN         : Rp. " + item.value(7) + ",-" << rule
              << " TOTAL BAYAR   : Rp. " + PadLeft(grouped(total), 13) + ",-";
    } else {
        // Without insurance the total shown is the field 4 item itself, as no premium has to be
        // added.
        lines << " ADMIN         : Rp. " + item.value(7) + ",-" << rule
              << " TOTAL BAYAR   : Rp. " + item.value(8) + ",-";
    }
    lines << "";
    // Total may be null when the caller needs only the lines; otherwise it is set with or without
    // insurance.
    if (Total)
        *Total = total;
    return lines;
}

QByteArray paymentRefusalText(const QByteArray &ReceiptText)
{
    // If nothing is left between the cut ends, the text starts with the line break followed by the
    // failure word.
    return cutHostText(ReceiptText, 2, 6) + "\r\r\n" + PaymentFailedWord;
}

// --- Requests -------------------------------------------------------------------------------------

namespace
{

// Sets what inquiry, booking and payment share; the callers add their own fields to the returned
// request.
TrainRequest trainRequest(const char *Mti, const char *ProcessingCode, const QByteArray &Data48)
{
    TrainRequest request;
    request.mti = Mti;
    request.processingCode = ProcessingCode;
    request.fields[18] = OldTrainMerchantType;
    request.fields[48] = Data48;
    return request;
}

QByteArray amountField(const QByteArray &Amount)
{
    // An amount longer than 12 characters is passed on unchanged, and shorter ones are filled with
    // zeros: "150000" gives "000000150000".
    return Amount.size() > 12 ? Amount : ZeroPad(Amount, 12);
}

} // namespace

TrainRequest trainInquiryRequest(const QByteArray &Payload, const QByteArray &ProductCode)
{
    return trainRequest("0200", "380000", ProductCode + "0" + Payload);
}

TrainRequest trainBookingRequest(const QByteArray &Payload, const QByteArray &Data47,
                                 const QByteArray &Data120, const QByteArray &Amount,
                                 const QByteArray &ProductCode)
{
    TrainRequest request = trainRequest("0201", "380000", ProductCode + "0" + Payload);
    // An empty amount stays empty, so a request without an amount is not sent as one for twelve
    // zeros.
    request.fields[4] = Amount.isEmpty() ? QByteArray() : amountField(Amount);
    request.fields[47] = Data47;
    request.fields[120] = Data120;
    return request;
}

QByteArray trainPaymentData48(const QByteArray &Payload, const QByteArray &ProductCode)
{
    // The blanks fill out the end of the field; sendPayment passes the booking code as the payload
    // in front of them.
    return ProductCode + "0" + Payload + QByteArray(PaymentTailBlanks, ' ');
}

TrainRequest trainPaymentRequest(const QByteArray &Amount, const QByteArray &Payload,
                                 const QByteArray &Data120, const QByteArray &Data47,
                                 const QByteArray &ProductCode, const QByteArray &Data46,
                                 const QByteArray &Partner, const QByteArray &Location)
{
    // The payment shares its message type with the inquiry, so the processing code is what tells
    // the two apart.
    TrainRequest request =
        trainRequest("0200", "180000", trainPaymentData48(Payload, ProductCode));
    request.fields[4] = Amount.isEmpty() ? QByteArray() : amountField(Amount);
    request.fields[32] = Partner;
    request.fields[43] = PadRight(Location, LocationWidth);
    request.fields[46] = Data46;
    request.fields[47] = Data47;
    request.fields[120] = Data120;
    // A payment without an answer has an unknown outcome: no box that says to try again.
    request.timeoutBox = false;
    return request;
}

// --- Steps ----------------------------------------------------------------------------------------

namespace
{

// The core's ports for one step whose inquiry goes out as a train request.
class TrainStepPorts : public ForwardingPorts
{
public:
    using Build = std::function<TrainRequest(const QByteArray &, const QByteArray &,
                                             const QByteArray &)>;
    TrainStepPorts(TransactionPorts &Base, OldTrainLink &Link, Build Make)
        : ForwardingPorts(Base), m_link(Link), m_make(std::move(Make))
    {
    }

    // Replaces just the inquiry; the rest comes from ForwardingPorts. The unnamed last argument is
    // not used, since the request is built from the payload, product and data120 alone.
    HostReply sendInquiry(const QByteArray &payload, const QByteArray &product,
                          const QByteArray &data120, const QByteArray &) override
    {
        return m_link.send(m_make(payload, product, data120));
    }

private:
    // Held by reference, so the link must outlive this object.
    OldTrainLink &m_link;
    Build m_make;
};

} // namespace

TStepResult OldTrainSteps::page(const QByteArray &Payload)
{
    // A schedule page is the data module's inquiry of the product (MTI "0601"). Its answer is
    // read by its fields 39, 48 and 62 only.
    TStepRequest step;
    step.inquiry = {OldTrainProduct, Payload, {}, {}, oldTrainRoute(), {}, {}};
    step.rule = AcceptanceRule::Field39Only;
    // The step runs on the plain ports here, without the train request adapter that send() puts
    // around them.
    return TransactionCore(m_ports).step(step);
}

TStepResult OldTrainSteps::send(const QByteArray &Payload, const QByteArray &Data120, Build Make)
{
    // The adapter lives for this one call, and the step's result is returned by value, so nothing
    // refers to the adapter afterwards.
    TrainStepPorts ports(m_ports, m_link, std::move(Make));
    TStepRequest step;
    step.inquiry = {OldTrainProduct, Payload, Data120, {}, oldTrainRoute(), {}, {}};
    step.rule = AcceptanceRule::Field39Only;
    return TransactionCore(ports).step(step);
}

TStepResult OldTrainSteps::SendTrainInquiry(const QByteArray &Payload,
                                            const QByteArray &ProductCode)
{
    // ProductCode is captured by copy, so the stored builder does not depend on the caller's text.
    // The payload comes back as P through the core.
    return send(Payload, {}, [ProductCode](const QByteArray &P, const QByteArray &,
                                           const QByteArray &) {
        return trainInquiryRequest(P, ProductCode);
    });
}

TStepResult OldTrainSteps::SendTrainBooking(const QByteArray &Payload, const QByteArray &Data47,
                                            const QByteArray &Data120, const QByteArray &Amount,
                                            const QByteArray &ProductCode)
{
    // Data47 and Amount travel inside the builder because sendInquiry has no argument for them,
    // while Data120 goes through the step and returns as D120.
    return send(Payload, Data120,
                [=](const QByteArray &P, const QByteArray &, const QByteArray &D120) {
                    return trainBookingRequest(P, Data47, D120, Amount, ProductCode);
                });
}

HostReply OldTrainPaymentPorts::sendPayment(const QByteArray &templ, const PaymentFields &fields)
{
    // The template is the booking's answer body; the booking code and field 47 of the payment are
    // cut from it again here.
    const TOldTrainBooking booking(templ);
    // A field 120 given with the payment takes precedence; otherwise the booking's own is sent
    // back.
    const QByteArray data120 = fields.data120.isEmpty() ? booking.field120() : fields.data120;
    // Without a point source, the partner code is that of a default OldTrainPoint. The source is
    // asked at each payment, so a changed point takes effect on the next one.
    const OldTrainPoint point = m_point ? m_point() : OldTrainPoint{};
    return m_link.send(trainPaymentRequest(fields.amount, booking.code(), data120,
                                           booking.data47(), OldTrainProduct, fields.data46,
                                           point.partnerCode, point.locationName));
}
