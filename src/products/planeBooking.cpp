/*
 * Checks plane passengers, writes them into a booking request and reads the booking's answer for
 * display and payment. The request starts from the offer answer: planeBookingRequest unpacks it,
 * changes fields 62, 92 and 120 and packs it again, so the other fields carry over. For a round
 * trip, roundTripOfferAnswer first rebuilds that answer with both flights in field 62. Afterwards
 * planeBookingCode cuts the code that planePayment48 sends, and planeBill splits field 62 into the
 * bill text and the passengers passengerTableHtml shows. Nothing is kept between calls.
 */
#include "products/planeBooking.h"

#include "products/planeOffer.h"
#include "products/trainBooking.h"

#include "host/classIsoZUV.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

namespace
{

constexpr int CodeWidth = 15;

QByteArray day(const QDate &Date)
{
    return Date.toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

QByteArray repacked(const TIsoZUV &Message)
{
    PackFault fault;
    // Without its first two characters the packed message can be unpacked here again, as a rebuilt
    // offer answer must be when it goes into planeBookingRequest.
    return Message.Pack(1, "0200", &fault).mid(2);
}

} // namespace

char passengerKindLetter(PlanePassengerKind Kind)
{
    // A is the child (anak), not the adult, who is D (dewasa); B is the infant (bayi).
    switch (Kind) {
    case PlanePassengerKind::Adult: return 'D';
    case PlanePassengerKind::Child: return 'A';
    case PlanePassengerKind::Infant: return 'B';
    }
    return 'D';
}

bool ageAccepted(PlanePassengerKind Kind, const QDate &Birth, const QDate &Departure)
{
    if (!Birth.isValid() || !Departure.isValid())
        return false;
    // The windows meet: the day after one kind's last birth date is the next kind's first, so
    // every birth date belongs to one kind.
    switch (Kind) {
    // For a departure on 15 June 2024 an infant is born from 16 June 2022 to 15 March 2024, a
    // child from 16 June 2012 to 15 June 2022, and an adult on 15 June 2012 or before. A baby
    // under three months fits no kind and is refused.
    case PlanePassengerKind::Infant:
        return Departure.addMonths(-24) < Birth && Birth <= Departure.addMonths(-3);
    case PlanePassengerKind::Child:
        return Departure.addMonths(-144) < Birth && Birth <= Departure.addMonths(-24);
    case PlanePassengerKind::Adult:
        return Birth <= Departure.addMonths(-144);
    }
    return false;
}

QByteArray ageRefusalText(PlanePassengerKind Kind)
{
    switch (Kind) {
    case PlanePassengerKind::Infant:
        return "MAAF, KATEGORI BAYI JIKA MASIH BERUMUR 3BLN - 23BLN SAAT KEBERANGKATAN";
    case PlanePassengerKind::Child:
        return "MAAF, KATEGORI ANAK UNTUK UMUR 2THN - 12THN SAAT KEBERANGKATAN";
    case PlanePassengerKind::Adult:
        return "MAAF, KATEGORI DEWASA JIKA SUDAH 12THN LEBIH SAAT KEBERANGKATAN";
    }
    return {};
}

std::optional<QByteArray> infantParentRefusal(QByteArray &Number, int Adults)
{
    // The caller's own text is cleaned, even when it is then refused: "1." comes back as 1, and an
    // empty one as 0, which the range check turns down.
    Number = ReplaceAll(Number, ".", "").trimmed();
    if (Number.isEmpty())
        Number = "0";
    if (Adults <= 0)
        return QByteArray("1 BAYI HARUS MEMILIKI 1 PENDAMPING DEWASA");
    // "1-" and the like are no number at all: refused as a wrong one.
    const int parent = IsAllDigits(Number) && Number.size() <= 9 ? Number.toInt() : 0;
    if (parent <= 0 || parent > Adults)
        return "SILAHKAN ISI NOMOR URUT ORANG TUA/WALI BAYI (1" +
               (Adults > 1 ? "-" + QByteArray::number(Adults) : QByteArray()) + ")";
    return std::nullopt;
}

QByteArray passengerLine(PlanePassengerKind Kind, const QByteArray &Title, const QByteArray &Name,
                         const QByteArray &Id, const QDate &Birth, const QByteArray &Phone)
{
    // A child's or infant's line keeps the empty phone item at its end, so each line has six
    // items.
    return QByteArrayList{QByteArray(1, passengerKindLetter(Kind)), Title, Name, Id, day(Birth),
                          Kind == PlanePassengerKind::Adult ? Phone : QByteArray()}
        .join('|');
}

QByteArray ordererLine(const QByteArray &Title, const QByteArray &Name, const QByteArray &Email,
                       const QByteArray &Phone, const QDate &Birth, int Passengers)
{
    return QByteArrayList{Title, Name, Email, Phone, day(Birth), QByteArray::number(Passengers)}
        .join('|');
}

QByteArray planeBookingRequest(const QByteArray &OfferAnswer, const QByteArrayList &Lines)
{
    TIsoZUV m;
    m.Unpack(OfferAnswer);
    // The lines go behind what the offer answer already had: field 62 X with lines P and Q becomes
    // X#P#Q. Double quotes are taken out of the whole text, the host's part included.
    m.SetBit(62, ReplaceAll(m.GetBit(62) + "#" + Lines.join('#'), "\"", ""));
    m.SetBit(92, "00");
    // Forces the ninth character to 2 and drops what follows it: an empty field gives 000000002,
    // and 123 gives 123000002.
    m.SetBit(120, PadRightWith('0', m.GetBit(120), 9).left(8) + "2");
    return repacked(m);
}

std::optional<QByteArray> planeBookingCode(const QByteArray &Field48)
{
    if (Field48.size() < CodeWidth)
        return std::nullopt;
    const QByteArray code = Field48.right(CodeWidth);
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // Returned with any blanks it came with; only a wholly blank code is refused.
    return code;
}

QByteArray roundTripOfferAnswer(const QByteArray &OfferAnswer, const QByteArray &Outbound,
                                const QByteArray &Back)
{
    TIsoZUV m;
    m.Unpack(OfferAnswer);
    // Replaces the whole of field 62, so the passenger lines added later follow the second flight
    // behind a "#".
    m.SetBit(62, Outbound + "|" + Back);
    return repacked(m);
}

TArrayPenumpang ParsePassengers(const QByteArray &Text)
{
    TArrayPenumpang passengers;
    for (const QByteArray &part : Text.split('#')) {
        if (part.isEmpty())
            continue;
        // A short record is read as far as it goes.
        const QByteArrayList fields = part.split('|');
        // value() gives an empty item where the record has none; items past the fifth are ignored.
        passengers.append({fields.value(0), fields.value(1), fields.value(2), fields.value(3),
                           fields.value(4)});
    }
    return passengers;
}

QByteArray passengerTableHtml(const TArrayPenumpang &Passengers)
{
    QByteArray html = "<table cellspacing=\"0\">"
                      "<colgroup><col style=\"width:1%\">"
                      "<col style=\"width:50%\">"
                      "<col style=\"width:50%\"></colgroup>"
                      "<thead>"
                      "<tr><td class=\"text-center\" colspan=\"5\">.: DAFTAR PENUMPANG :.</td></tr>"
                      "</thead>"
                      "<tbody>"
                      "<tr class=\"last-child highlight\"><td style=\"border-right:1px solid "
                      "#666;\">NO.</td><td>NAMA</td>"
                      "<td>NO KTP/SIM/PASPOR</td></tr>";
    for (const TPenumpang &p : Passengers)
        html += "<tr class=\"last-child\"><td style=\"border-right:1px solid #666;\">" +
                htmlText(p.PaxNo) + ".</td><td>" + htmlText(p.PaxTitle) + " " +
                htmlText(p.PaxName) + "</td><td>" + htmlText(p.PaxId) + "&nbsp;</td></tr>";
    return html + "</tbody></table>";
}

TPlaneBill planeBill(const QByteArray &Field62)
{
    // Only the first "#" separates bill and passengers; later ones separate the passengers from
    // each other. Without one, the whole field is the bill text and the list is empty.
    const qsizetype cut = Field62.indexOf('#');
    if (cut < 0)
        return {Field62, {}};
    return {Field62.left(cut), ParsePassengers(Field62.mid(cut + 1))};
}

QByteArray planePayment48(const QByteArray &Code)
{
    // A code from planeBookingCode has 15 characters and gets five blanks behind it.
    return QByteArray(PlaneProductCode) + "0" + PadRight(Code, 20) + "00";
}

QByteArray planeTotal(const QByteArray &Field4, qint64 Premiums)
{
    const QByteArray amount = Field4.trimmed();
    // More than 15 digits is no amount a point pays.
    if (amount.isEmpty() || !IsAllDigits(amount) || amount.size() > 15)
        return {};
    // At most 15 digits leave ample room in a qint64 for adding the premiums. 000001500000 with
    // premiums of 50000 gives 1550000, without the leading zeros.
    return QByteArray::number(amount.toLongLong() + Premiums);
}

bool planePaymentRetryable(const QByteArray &Field39)
{
    static const QByteArrayList codes{"07", "13", "18", "19", "26", "58", "61", "73", "88"};
    // The match is exact, so an empty or blank-padded field 39 does not count as retryable.
    return codes.contains(Field39);
}
