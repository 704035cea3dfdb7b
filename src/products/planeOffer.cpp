/*
 * Turns the host's "|"-separated offer text into one record per leg, renders those records as a
 * summary table or as grid cells, and builds and reads the fixed-width texts of the search polls.
 * ParseOffer splits the text and readLeg maps the pieces to fields, resolving airport codes,
 * transit wording and travel time on the way. BookingSummaryHtml and offerCells then work from the
 * finished records and do not split the text again. The polls start from firstPoll120; endMarker
 * and next120AfterNothing read the same field by position. The airport and airline lists are built
 * from literals on first use and stay unchanged afterwards, and their order matters to callers.
 */
#include "products/planeOffer.h"

#include "products/trainBooking.h"

#include "vkunit/vkUtility.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace
{

// The offered airports first, then those that only give names, in the program's order.
constexpr const char *AirportTable[][2] = {
    {"AMQ", "Ambon"},
    {"ABU", "Atambua"},
    {"BJW", "Bajawa"},
    {"DPS", "Bali,Denpasar"},
    {"BPN", "BalikPapan"},
    {"BTJ", "Banda Aceh"},
    {"BDO", "Bandung"},
    {"BDJ", "Banjarmasin"},
    {"DQJ", "Banyuwangi - BLIMBINGSARI"},
    {"BTH", "Batam"},
    {"BUW", "Baubau"},
    {"BKS", "Bengkulu"},
    {"BEJ", "Berau"},
    {"BIK", "Biak"},
    {"BMU", "Bima"},
    {"BWX", "BLIMBINGSARI"},
    {"WUB", "Buli"},
    {"UOL", "Buol"},
    {"ENE", "Ende"},
    {"FKQ", "FakFak"},
    {"GLX", "Galela"},
    {"GTO", "Gorontalo"},
    {"GNS", "GunungSitoli"},
    {"CGK", "Jakarta - Cengkareng"},
    {"HLP", "Jakarta - Halim"},
    {"DJB", "Jambi"},
    {"DJJ", "Jayapura"},
    {"KNG", "Kaimana"},
    {"KDI", "Kendari"},
    {"KTG", "Ketapang"},
    {"KBU", "Kotabaru"},
    {"KOE", "Kupang"},
    {"LBJ", "LabuanBajo"},
    {"LAH", "Labuha"},
    {"TKG", "Lampung"},
    {"LSW", "Lhokseumawe"},
    {"LOP", "Lombok, Mataram"},
    {"LUW", "Luwuk"},
    {"MLG", "Malang"},
    {"MLN", "Malinau"},
    {"MJU", "Mamuju"},
    {"MDC", "Manado"},
    {"MKW", "Manokwari"},
    {"MOF", "Maumere"},
    {"KNO", "Medan (Kuala Namu)"},
    {"MLK", "Melak"},
    {"MNA", "Melanguane"},
    {"MKQ", "Merauke"},
    {"MEQ", "Meulaboh"},
    {"OTI", "MOROTAI"},
    {"MTW", "Muara Teweh"},
    {"NBX", "Nabire"},
    {"NTX", "NatunaRanai"},
    {"NNX", "Nunukan"},
    {"PDG", "Padang"},
    {"PKY", "Palangka raya"},
    {"PLM", "Palembang"},
    {"PLW", "Palu"},
    {"PGK", "Pangkal pinang"},
    {"PKN", "Pangkalan Bun"},
    {"PKU", "Pekanbaru"},
    {"PUM", "Pomalaa"},
    {"PNK", "Pontianak"},
    {"PSJ", "Poso"},
    {"ARD", "Pulau Alor"},
    {"PSU", "Putussibau"},
    {"RTI", "Rote"},
    {"RTG", "Ruteng"},
    {"SRI", "Samarinda"},
    {"SMQ", "Sampit"},
    {"SXK", "Saumlaki"},
    {"YKR", "Selayar"},
    {"SRG", "Semarang"},
    {"RRZ", "Sibolga"},
    {"DTB", "Silangit"},
    {"SNX", "Sinabang"},
    {"SQG", "Sintang"},
    {"SOC", "Solo"},
    {"SOQ", "Sorong"},
    {"SWQ", "Sumbawa"},
    {"SUB", "Surabaya"},
    {"NAH", "Tahuna"},
    {"TMC", "Tambolaka"},
    {"TJQ", "Tanjung Pandan"},
    {"TNJ", "Tanjung Pinang"},
    {"TJS", "Tanjung Selor"},
    {"TJG", "Tanjung Warukin"},
    {"TRK", "Tarakan"},
    {"TTE", "Ternate"},
    {"TIM", "Timika"},
    {"KAZ", "Tobelo"},
    {"TLI", "TOLI TOLI"},
    {"LUV", "Tual"},
    {"UPG", "Ujungpandang, Makassar"},
    {"WGP", "Waingapu"},
    {"WNI", "Wakatobi"},
    {"WMX", "Wamena"},
    {"WGI", "Wangi wangi"},
    {"JOG", "Yogyakarta"},
    // Never offered: names only.
    {"FUK", "Fukuoka"},
    {"KOJ", "Kagoshima"},
    {"KMJ", "Kumamoto"},
    {"MYJ", "Matsuyama"},
    {"NGO", "Nagoya - Chubu"},
    {"OIT", "Oita"},
    {"OKA", "Okinawa"},
    {"KIX", "Osaka - Kansai"},
    {"CTS", "Sapporo - Chitose"},
    {"TAK", "Takamatsu"},
    {"HND", "Tokyo - Haneda"},
    {"NRT", "Tokyo - Narita"},
    {"DMK", "Bangkok - Don Mueang"},
    {"BKK", "Bangkok - Suvarnabhumi"},
    {"CNX", "Chiang Mai"},
    {"CEI", "Chiang Rai"},
    {"HDY", "Hat Yai"},
    {"KBV", "Krabi"},
    {"KOP", "Nakhon Phanom"},
    {"NST", "Nakhon Si Thammarat"},
    {"NAW", "Narathiwat"},
    {"HKT", "Phuket"},
    {"URT", "Surat Thani"},
    {"TST", "Trang"},
    {"UBP", "Ubon Ratchathani"},
    {"UTH", "Udon Thani"},
    {"ADL", "Adelaide"},
    {"ASP", "Alice Springs"},
    {"AVV", "Melbourne - Avalon"},
    {"BNK", "Ballina"},
    {"BNE", "Brisbane"},
    {"CNS", "Cairns"},
    {"CBR", "Canberra"},
    {"CFS", "Coffs Harbour"},
    {"DRW", "Darwin"},
    {"OOL", "Gold Coast"},
    {"HTI", "Hamilton Island"},
    {"HIS", "Hayman Island"},
    {"HBA", "Hobart"},
    {"LST", "Launceston"},
    {"MKY", "Mackay"},
    {"VIZ", "Melbourne"},
    {"NTL", "Newcastle"},
    {"PER", "Perth"},
    {"MCY", "Sunshine Coast"},
    {"SYD", "Sydney"},
    {"TSV", "Townsville"},
    {"AYQ", "Ayers Rock"},
    {"PPP", "Proserpine"},
    {"CGP", "Chittagong"},
    {"DEL", "New Delhi"},
    {"DAC", "Dhaka"},
    {"BWN", "Bandar Seri Begawan"},
    {"PNH", "Phnom Penh"},
    {"REP", "Siem Reap"},
    {"PEK", "Beijing"},
    {"CTU", "Chengdu"},
    {"CKG", "Chongqing"},
    {"CAN", "Guangzhou"},
    {"KWL", "Guilin"},
    {"HAK", "Haikou"},
    {"HGH", "Hangzhou"},
    {"KMG", "Kunming"},
    {"NNG", "Nanning"},
    {"NGB", "Ningbo"},
    {"TAO", "Qingdao"},
    {"PVG", "Shanghai - Pudong"},
    {"SWA", "Shantou"},
    {"SHE", "Shenyang"},
    {"SZX", "Shenzhen"},
    {"TSN", "Tianjin"},
    {"WUH", "Wuhan"},
    {"XIY", "Xi'an"},
    {"CMB", "Colombo"},
    {"NAN", "Nadi"},
    {"HKG", "Hong Kong"},
    {"AMD", "Ahmedabad"},
    {"BLR", "Bengaluru"},
    {"MAA", "Chennai"},
    {"HYD", "Hyderabad"},
    {"COK", "Kochi"},
    {"CCU", "Kolkata"},
    {"BOM", "Mumbai"},
    {"TRV", "Thiruvananthapuram"},
    {"TRZ", "Tiruchirappalli"},
    {"VTE", "Vientiane"},
    {"MFM", "Macau"},
    {"AOR", "Alor Setar"},
    {"BTU", "Bintulu"},
    {"JHB", "Johor Bahru"},
    {"KBR", "Kota Bharu"},
    {"BKI", "Kota Kinabalu"},
    {"KUL", "Kuala Lumpur"},
    {"TGG", "Kuala Terengganu"},
    {"KCH", "Kuching"},
    {"LGK", "Langkawi"},
    {"MKZ", "Malacca"},
    {"MYY", "Miri"},
    {"PEN", "Penang"},
    {"SDK", "Sandakan"},
    {"SBW", "Sibu"},
    {"SZB", "Kuala Lumpur - Subang"},
    {"IPH", "Ipoh"},
    {"TWU", "Tawau"},
    {"MDL", "Mandalay"},
    {"RGN", "Yangon"},
    {"KTM", "Kathmandu"},
    {"AKL", "Auckland"},
    {"CHC", "Christchurch"},
    {"DUD", "Dunedin"},
    {"ZQN", "Queenstown"},
    {"WLG", "Wellington"},
    {"BCD", "Bacolod"},
    {"CEB", "Cebu"},
    {"CRK", "Clark"},
    {"DVO", "Davao"},
    {"ILO", "Iloilo"},
    {"MNL", "Manila"},
    {"PPS", "Puerto Princesa"},
    {"TAC", "Tacloban"},
    {"JED", "Jeddah"},
    {"SIN", "Singapore"},
    {"PUS", "Busan"},
    {"ICN", "Seoul - Incheon"},
    {"TPE", "Taipei"},
    {"DIL", "Dili"},
    {"ABU", "Abu Dhabi"},
    {"HNL", "Honolulu"},
    {"BMV", "Buon Ma Thuot"},
    {"DAD", "Da Nang"},
    {"VDH", "Dong Hoi"},
    {"HPH", "Hai Phong"},
    {"SGN", "Ho Chi Minh City"},
    {"HUI", "Hue"},
    {"CXR", "Nha Trang"},
    {"HAN", "Hanoi"},
    {"PQC", "Phu Quoc"},
    {"UIH", "Quy Nhon"},
    {"THD", "Thanh Hoa"},
    {"TBB", "Tuy Hoa"},
    {"VII", "Vinh"},
};
// Guards the table's total size alone. The split between offered and name-only airports rests on
// position, so an airport added to the first group must also raise OfferedAirportCount in the
// header, or the last offered one drops out.
static_assert(std::size(AirportTable) == 240);

// planeAirlines cuts each entry by position, not at the dash: two characters of code, one
// separator, then the name. A code of another length would shift both parts.
constexpr char AirlineLiteral[] =
    "QG-Citilink|GA-Garuda|KD-Kalstar|JT-Lion Air|SY-Sky Aviation|SJ-Sriwijaya Air";

// Piece n of the split text, empty past its end.
QByteArray piece(const QList<QByteArray> &Pieces, int N)
{
    // Only the upper end is checked, so N must not be negative; readLeg passes a base of 0 or 17
    // plus a fixed offset.
    return N < Pieces.size() ? Pieces.at(N) : QByteArray();
}

// Reads one leg whose first piece stands at Base. The offsets are the same for both legs: the
// price is piece 15 for Base 0 and piece 32 (17 + 15) for Base 17. Missing pieces come out empty,
// so a short text still gives a record.
TRow readLeg(const QList<QByteArray> &Pieces, int Base, const QByteArray &Text)
{
    const auto at = [&](int n) { return piece(Pieces, Base + n); };
    TRow row;
    QByteArray origin = at(0);
    QByteArray destination = at(1);
    // Must come before the names are looked up, because after that the codes are no longer kept in
    // the record. Any value other than exactly "1" leaves the order as sent.
    if (at(5) == "1")
        std::swap(origin, destination);
    row.OriginName = airportName(origin);
    row.DestinationName = airportName(destination);
    row.PassengerCount = at(2);
    row.Piece3 = at(3);
    row.PairKey = at(4);
    row.Direction = at(5);
    row.Piece6 = at(6);
    row.FlightNo = at(7);
    row.Piece8 = at(8);
    row.Airline = at(9);
    row.Departure = at(10);
    row.Arrival = at(11);
    row.ClassCode = at(12);
    row.TransitText = transitText(at(13), at(14));
    row.Price = at(15);
    row.Admin = at(16);
    // Parsed from the fields filled above. A time that cannot be read does not reject the leg; it
    // only puts "ERROR" in place of the travel time, so the other fields stay usable.
    const QDateTime departs = offerMoment(row.Departure);
    const QDateTime arrives = offerMoment(row.Arrival);
    row.Duration = departs.isValid() && arrives.isValid() ? OfferDuration(arrives, departs)
                                                          : QByteArray("ERROR");
    // Both legs of a round trip carry the same complete text, not their own 17 pieces, so the full
    // offer can be recovered from either record.
    row.OfferText = Text;
    return row;
}

QByteArray rupiah(qint64 Amount)
{
    return GroupThousandsCurr(currencyFromRupiah(Amount));
}

// Label and Amount go into the markup as they are. Callers must hand over text that is already
// escaped, as BookingSummaryHtml does with the passenger count.
QByteArray footRow(const QByteArray &Label, const QByteArray &Amount, const char *LabelClass,
                   const char *AmountClass)
{
    return QByteArray("<tr class=\"last-child\"><td class=\"") + LabelClass + "\">" + Label +
           "</td><td class=\"" + AmountClass + "\">" + Amount + "</td></tr>";
}

} // namespace

const QList<TAirport> &planeAirports()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Table order is kept, which the offered count relies on.
    static const QList<TAirport> airports = [] {
        QList<TAirport> list;
        list.reserve(int(std::size(AirportTable)));
        for (const auto &entry : AirportTable)
            list.append(TAirport{entry[0], entry[1]});
        return list;
    }();
    return airports;
}

const QByteArrayList &AirportCodes()
{
    // Filled by walking planeAirports in order, as AirportNames is, so one index means the same
    // airport in both lists. Sorting or filtering one of them alone would break airportName.
    static const QByteArrayList codes = [] {
        QByteArrayList list;
        for (const TAirport &airport : planeAirports())
            list.append(airport.code);
        return list;
    }();
    return codes;
}

const QByteArrayList &AirportNames()
{
    static const QByteArrayList names = [] {
        QByteArrayList list;
        for (const TAirport &airport : planeAirports())
            list.append(airport.name);
        return list;
    }();
    return names;
}

QByteArray airportName(const QByteArray &Code)
{
    // The first entry of a code wins: "ABU" is Atambua.
    static const QHash<QByteArray, QByteArray> names = [] {
        QHash<QByteArray, QByteArray> table;
        for (qsizetype i = 0; i < AirportCodes().size(); ++i) {
            // QHash::insert replaces an existing value, so without this test the later "ABU" would
            // win and Atambua would show as Abu Dhabi.
            if (!table.contains(AirportCodes().at(i)))
                table.insert(AirportCodes().at(i), AirportNames().at(i));
        }
        return table;
    }();
    // The code doubles as the default, so an unknown code is shown as it stands and an empty one
    // stays empty. The lookup is case-sensitive.
    return names.value(Code, Code);
}

const QList<TAirline> &planeAirlines()
{
    static const QList<TAirline> airlines = [] {
        QList<TAirline> list;
        // "QG-Citilink" gives the code "QG" from left(2) and the name "Citilink" from mid(3),
        // which skips the dash at index 2.
        for (const QByteArray &entry : QByteArray(AirlineLiteral).split('|'))
            list.append(TAirline{entry.left(2), entry.mid(3)});
        return list;
    }();
    return airlines;
}

const QByteArrayList &AirlineCodes()
{
    static const QByteArrayList codes = [] {
        QByteArrayList list;
        for (const TAirline &airline : planeAirlines())
            list.append(airline.code);
        return list;
    }();
    return codes;
}

const QByteArrayList &AirlineNames()
{
    static const QByteArrayList names = [] {
        QByteArrayList list;
        for (const TAirline &airline : planeAirlines())
            list.append(airline.name);
        return list;
    }();
    return names;
}

TRows ParseOffer(const QByteArray &Text)
{
    // Splitting an empty text still yields one empty piece, which would become a record of blanks;
    // returning here keeps "no offer" as an empty list.
    if (Text.trimmed().isEmpty())
        return {};
    // Empty pieces are kept by split, which the fixed offsets in readLeg depend on.
    const QList<QByteArray> pieces = Text.split('|');
    TRows rows{readLeg(pieces, 0, Text)};
    // The size test comes first because at() needs a valid index. Pieces from 34 on are not read,
    // so there are at most two records.
    if (pieces.size() > OfferLegPieces && !pieces.at(OfferLegPieces).isEmpty())
        rows.append(readLeg(pieces, OfferLegPieces, Text));
    return rows;
}

QByteArray OfferDuration(const QDateTime &Arrival, const QDateTime &Departure)
{
    // The absolute value makes the argument order harmless. For 95400 seconds the divisions give 1
    // day, 26 % 24 = 2 hours and 1590 % 60 = 30 minutes: "  1 hari, 2 jam, 30 mnt", with two
    // leading blanks.
    const qint64 seconds = std::llabs(Departure.secsTo(Arrival));
    return QByteArray("  ") + QByteArray::number(seconds / 86400) + " hari, " +
           QByteArray::number(seconds / 3600 % 24) + " jam, " +
           QByteArray::number(seconds / 60 % 60) + " mnt";
}

QDateTime offerMoment(const QByteArray &Text)
{
    // "yyyy-m-d h:n": one to four digits of year, one or two of the others.
    const QList<QByteArray> parts = Text.trimmed().split(' ');
    // Exactly one blank may stand between date and time: a second one adds an empty part and the
    // text is refused. Likewise a time with seconds fails the two-part test below.
    if (parts.size() != 2)
        return {};
    const QList<QByteArray> date = parts.at(0).split('-');
    const QList<QByteArray> time = parts.at(1).split(':');
    if (date.size() != 3 || time.size() != 2)
        return {};
    // Gives -1 for anything empty, too wide or not digits, which QDate and QTime reject as a
    // month, day, hour or minute.
    const auto number = [](const QByteArray &Digits, int Width) {
        return !Digits.isEmpty() && Digits.size() <= Width && IsAllDigits(Digits) ? Digits.toInt()
                                                                                 : -1;
    };
    const QDate day(number(date.at(0), 4), number(date.at(1), 2), number(date.at(2), 2));
    const QTime clock(number(time.at(0), 2), number(time.at(1), 2));
    // The year needs its own test: QDate accepts negative years, so the -1 of an unreadable year
    // would otherwise pass as a valid date.
    if (!day.isValid() || !clock.isValid() || day.year() < 1)
        return {};
    // The host's times are the airports' own: wall-clock times, with no zone that could move
    // them.
    return QDateTime(day, clock, Qt::UTC);
}

// The zero test comes before kinds "1" and "2", so a count that groups as "0" reads "LANGSUNG"
// under any kind. Kind "1" with count "2" gives "2 TRANSIT"; an unknown kind shows the bare count.
QByteArray transitText(const QByteArray &Kind, const QByteArray &Count)
{
    const QByteArray grouped = GroupThousands(Count);
    if (Kind == "0" || grouped == "0")
        return "LANGSUNG";
    if (Kind == "1")
        return grouped + " TRANSIT";
    if (Kind == "2")
        return grouped + " MULTIPLE";
    return grouped;
}

// Nothing is kept apart from 0: an empty piece is no amount, while "0" is a valid one. The limit
// of 15 digits keeps the conversion within qint64 and leaves ample room for adding up legs. "
// 450000 " gives 450000; "450.000" gives nothing.
std::optional<qint64> offerAmount(const QByteArray &Piece)
{
    const QByteArray text = Piece.trimmed();
    if (text.isEmpty() || text.size() > 15 || !IsAllDigits(text))
        return std::nullopt;
    return text.toLongLong();
}

std::optional<QByteArray> BookingSummaryHtml(const TRows &Rows, int High,
                                             const QByteArray &PaymentCode,
                                             const QByteArray &Insured, qint64 Premium)
{
    // Has to precede the clamp, whose upper bound would be -1 for an empty list; std::clamp is
    // undefined when the upper bound lies below the lower.
    if (Rows.isEmpty())
        return std::nullopt;
    // Asking for two legs when there is one record falls back to the single leg, which also drops
    // the direction labels below.
    High = std::clamp(High, 0, int(Rows.size()) - 1);
    QByteArray html = "<table cellspacing=\"0\"><colgroup><col style=\"width:70%\"><col "
                      "style=\"width:30%\" /></colgroup>";
    if (!PaymentCode.isEmpty())
        html += "<thead><tr><td colspan=\"2\"><h1>NO. PEMBAYARAN: " + htmlText(PaymentCode) +
                "</h1></td></tr></thead>";
    qint64 prices = 0;
    qint64 admins = 0;
    for (int i = 0; i <= High; ++i) {
        const TRow &leg = Rows.at(i);
        const std::optional<qint64> price = offerAmount(leg.Price);
        const std::optional<qint64> admin = offerAmount(leg.Admin);
        // One unreadable amount discards the whole table, including the legs already written, so
        // no sum is shown that leaves a leg out.
        if (!price || !admin)
            return std::nullopt;
        // The label appears only when two legs are shown: index 0 is "PERGI", index 1 "PULANG".
        // This is ready markup, hence "&nbsp;", and goes in without htmlText.
        const QByteArray kind =
            High == 1 ? QByteArray("-= ") + (i == 1 ? "PULANG" : "PERGI") + " =-" : "&nbsp;";
        html += "<thead><tr><td class=\"airlines\">" + htmlText(leg.Airline) + " [" +
                htmlText(leg.FlightNo) + "]</td><td class=\"flight_type text-right\">" + kind +
                "</td></tr></thead><tbody><tr><td class=\"departure_port\">" +
                htmlText(leg.OriginName) + "</td><td class=\"departure_time text-right\">" +
                htmlText(leg.Departure) + "</td></tr><tr><td class=\"arrival_port\">" +
                htmlText(leg.DestinationName) + "</td><td class=\"arrival_time text-right\">" +
                htmlText(leg.Arrival) +
                "</td></tr><tr class=\"last-child highlight\"><td class=\"text-center\" "
                "colspan=\"2\">Transit: " +
                htmlText(leg.TransitText) + ", Waktu Tempuh: " + htmlText(leg.Duration) +
                "</td></tr></tbody>";
        prices += *price;
        admins += *admin;
    }
    // The head count comes from the first leg and stands for the whole trip. It is display text
    // only; no amount is multiplied by it.
    const QByteArray people = htmlText(GroupThousands(Rows.at(0).PassengerCount));
    // Counts separators, so each entry needs its own "|": "a|b|" is two insured passengers.
    const qint64 insured = Insured.isEmpty() ? 0 : Insured.count('|');
    // Leg prices include the admin fee, so it is taken off here and gets its own row. With prices
    // 1050000 and admins 50000 this row shows 1000000.
    html += "<tfoot>" + footRow("JUMLAH HARGA (" + people + " ORANG) :", rupiah(prices - admins),
                                "text-right border-top ", "amount subamount text-right");
    if (!Insured.isEmpty())
        html += footRow("ASURANSI (" + GroupThousands(QByteArray::number(insured)) + " ORANG) :",
                        rupiah(insured * Premium), "text-right border-top ",
                        "amount subamount text-right");
    if (admins > 0) {
        html += footRow("ADMIN (" + people + " ORANG) :", rupiah(admins), "text-right",
                        "amount subamount text-right");
        // The admin fee is already inside prices, so adding admins here would charge it twice. Two
        // insured at a premium of 20000 on prices of 1050000 give 1090000.
        html += footRow("TOTAL BAYAR :", rupiah(insured * Premium + prices), "text-right",
                        "amount text-right");
    }
    return html + "</tfoot></table>";
}

// Ends with an open body that planePage closes. Its class names are those the summary markup uses,
// so rename them in both places. The subamount rule must stay after amount: cells carry both
// classes, and the later 18px overrides the 20px. The header's extern declaration gives this const
// array external linkage.
const char PlaneHtmlStyle[] =
    "<html><style>*{margin:0;padding:0;}body{background:#eaf1f7;color:#333;overflow:auto;}body,"
    "td,th{font:12px Tahoma;font-weight:bold;}table{width:100%;border-collapse:separate;}th,td{"
    "border:0;padding:3px;}tbody{background:#fff}tr.highlight td{background:#8cbaff;}tr.last-"
    "child td{border-bottom:1px solid #666;}thead th,thead td{background:#4d7496;border-bottom:"
    "2px solid #2a4053;color:#fff}tfoot>tr.border-top>th,tfoot>tr.border-top>td{border-top:2px "
    "solid #333;}tfoot th,tfoot td{background:#eaf1f7;color:#333}.text-left{text-align:left "
    "!important;}.text-center{text-align:center !important;}.text-right{text-align:right "
    "!important;}.label{color:#999;}.amount{font-size:20px;color:#cd1919}.subamount{font-size:"
    "18px;}</style><body>";

// Html is inserted unchanged, so its host texts must already be escaped.
QByteArray planePage(const QByteArray &Html)
{
    return PlaneHtmlStyle + Html + "</body></html>";
}

// --- The search ----------------------------------------------------------------------------

QByteArray planeSearchPayload(const TPlaneSearchCriteria &Criteria)
{
    const auto day = [](const QDate &Date) {
        return Date.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    };
    // Codes are padded and then cut, so each takes exactly three characters. CGK to DPS for two
    // adults and one child starts "CGKDPS210", followed by the departure and, one way, eight
    // zeros. The chars append as characters because a QByteArray stands on their left; adding them
    // to each other first would sum their values. An invalid departure would format as empty text
    // and shorten the payload.
    return PadRight(Criteria.origin, 3).left(3) + PadRight(Criteria.destination, 3).left(3) +
           Criteria.adults + Criteria.children + Criteria.infants + day(Criteria.departure) +
           (Criteria.back ? day(*Criteria.back) : QByteArray("00000000"));
}

QByteArray firstPoll120(const QByteArray &AirlineCode)
{
    // With a two-character airline code this makes nine characters and puts the marker at
    // positions 7 to 9, where endMarker and next120AfterNothing look for it.
    return "0000" + AirlineCode + "000";
}

std::optional<QByteArray> next120AfterNothing(const QByteArray &Field120,
                                              const QByteArray &AirlineCode)
{
    if (AirlineCode == "00")
        return std::nullopt;
    // Fixing the length first lets the cuts below work on a short field. "000041000" becomes
    // "000042000". Straight after a first poll, "0000GA000" yields "0GA", which is no number, so
    // the count starts at 0 and the result is "000001000".
    const QByteArray padded = PadRightWith('0', Field120, 9).left(9);
    const QByteArray host = padded.mid(3, 3);
    const int cursor = IsAllDigits(host) ? host.toInt() : 0;
    // Three digits, as the host wrote them: past 999 the count starts again.
    return "000" + ZeroPad(QByteArray::number((cursor + 1) % 1000), 3) + padded.mid(6, 3);
}

std::optional<int> endMarker(const QByteArray &Field120)
{
    // A missing or unreadable marker must stay distinct from 0, which means more is to come.
    // "000012001" gives 1, "000012000" gives 0, and "00001200" gives nothing.
    if (Field120.size() < 9)
        return std::nullopt;
    const QByteArray marker = Field120.mid(6, 3);
    if (!IsAllDigits(marker))
        return std::nullopt;
    return marker.toInt();
}

// The cells follow PlaneGridColumn one for one, so a cell added or moved here needs the same
// change in the enum, or the hidden answer, offer text and pairing key are read from the wrong
// column.
QByteArrayList offerCells(const TRow &Row, const QByteArray &Answer, int Number, bool LegGrid)
{
    return {GroupThousandsCurr(currencyFromRupiah(Number)),
            LegGrid ? Row.Airline + " [" + Row.FlightNo + "]" : Row.Airline,
            Row.FlightNo,
            Row.Departure,
            Row.Arrival,
            Row.Duration,
            Row.ClassCode.left(2),
            Row.TransitText,
            GroupThousands(Row.Price),
            Answer,
            Row.OfferText,
            Row.PairKey};
}

QByteArray departureDigits(const QByteArray &Departure)
{
    // Separators are removed but nothing is padded: the result has twelve digits only when month,
    // day and hour come with two digits, although offerMoment also accepts single ones.
    return ReplaceAll(ReplaceAll(ReplaceAll(Departure, ":", ""), " ", ""), "-", "");
}
