// The travel insurance host of entry 32: product 900011, bought with a ticket (one purchase
// "180000" per insured passenger) or stand-alone for one person (Tf_Asuransi). Field 48 is the
// 171-character record: the booking code or the identity-card number its unique number, the
// premium its amount, the flow's label ("STAND ALONE" for the stand-alone sale) its second
// reference. Field 120 is the passenger's entry (name, identity, birth date, travel date, phone,
// destination, departure time, joined by "#"), or for the stand-alone sale the insured person's
// name, identity-card number, birth date, first day of cover and mobile number, each followed
// by " # ". Each purchase is a new policy, booked through simBook at the point's premium (login
// profile item 0) and answered 0210 "180000" with the policy as the receipt in field 62. The
// world's "travel_insurance" scripts the host's trouble by customer: a passenger's identity
// number or name, or the booking code.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include "host/classColZuv.h"

#include <QJsonObject>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"travel_insurance"});

constexpr char Product[] = "900011";
constexpr int Entry = 32;
constexpr int RecordLength = 171;
constexpr int EntryItems = 7;
const QList<QByteArray> Labels = {"KERETA API", "KERETA API II", "PESAWAT TERBANG"};
constexpr char StandAlone[] = "STAND ALONE";
constexpr int StandAloneItems = 5;
constexpr char ItemEnd[] = " # ";

struct Passenger {
    QByteArray name;
    QByteArray identity;
    QByteArray birth;      // ddMMyyyy
    QByteArray travelDate; // ddMMyyyy
    QByteArray destination;
    QByteArray departure; // hhmm
};

bool digits(const QByteArray &text, int length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<Passenger> passengerOf(const QByteArray &entry)
{
    const QList<QByteArray> items = entry.split('#');
    if (items.size() != EntryItems)
        return std::nullopt;
    Passenger p{items[0].trimmed(), items[1].trimmed(), items[2].trimmed(),
                items[3].trimmed(), items[5].trimmed(), items[6].trimmed()};
    if (p.name.isEmpty() || !digits(p.birth, 8) || !digits(p.travelDate, 8))
        return std::nullopt;
    return p;
}

// The premium the host sells at: the point's login profile item 0.
qint64 premiumOf(const SimWorld &world, const SimPaymentPoint &point)
{
    const QJsonObject o = simPointJson(world, point);
    QString text = o.value(QLatin1String("insurance_value")).toString();
    const QJsonValue item = o.value(QLatin1String("login_profile")).toObject().value("0");
    if (item.isString())
        text = item.toString();
    return text.remove(QLatin1Char('.')).toLongLong();
}

// The scripted keys of the first customer the world names: the passenger before the booking.
QJsonObject scriptOf(const SimWorld &world, const QByteArray &booking, const Passenger &p)
{
    const QJsonObject all = world.json().value(QLatin1String("travel_insurance")).toObject();
    for (const QByteArray &key : {p.identity, p.name, booking}) {
        if (key.isEmpty())
            continue;
        for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
            if (it.key().trimmed().compare(QString::fromLatin1(key), Qt::CaseInsensitive) == 0)
                return it.value().toObject();
        }
    }
    return QJsonObject();
}

QByteArray text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().toLatin1();
}

QByteArray dotted(const QByteArray &ddMMyyyy)
{
    return ddMMyyyy.left(2) + "-" + ddMMyyyy.mid(2, 2) + "-" + ddMMyyyy.mid(4);
}

SimReply badFormat(const SimRequest &request)
{
    return simRefusal(request, "30", "FORMAT SALAH");
}

// Field 120 of a stand-alone sale: exactly five items, each followed by " # "; the name, the
// identity-card number and both dates (8 digits) given. The first day of cover stands in the
// travel date.
std::optional<Passenger> insuredOf(const QByteArray &data120)
{
    QList<QByteArray> items;
    qsizetype at = 0;
    while (at < data120.size()) {
        const qsizetype end = data120.indexOf(ItemEnd, at);
        if (end < 0)
            return std::nullopt;
        items.append(data120.mid(at, end - at).trimmed());
        at = end + qsizetype(sizeof(ItemEnd) - 1);
    }
    if (items.size() != StandAloneItems)
        return std::nullopt;
    Passenger p{items[0], items[1], items[2], items[3], {}, {}};
    if (p.name.isEmpty() || p.identity.isEmpty() || !digits(p.birth, 8) || !digits(p.travelDate, 8))
        return std::nullopt;
    return p;
}

// The policy's receipt (field 62).
QByteArray policyText(const QByteArray &Booking, const Passenger &p, const QByteArray &label,
                      qint64 premium, const QByteArray &policy)
{
    QByteArray text = "CNPOLIS ASURANSI PERJALANAN|";
    if (!Booking.isEmpty())
        text += "LFKODE BOOKING  : " + Booking + "|";
    text += "LFNAMA          : " + p.name + "|LFNO IDENTITAS  : " + p.identity +
            "|LFTGL LAHIR     : " + dotted(p.birth);
    if (Booking.isEmpty()) {
        text += "|LFMULAI AKTIF   : " + dotted(p.travelDate);
    } else {
        text += "|LFBERANGKAT     : " + dotted(p.travelDate) + " " + p.departure +
                "|LFTUJUAN        : " + p.destination;
    }
    return text + "|LFPRODUK        : " + label + "|LFPREMI         : " + simRupiahText(premium) +
           "|LFNO POLIS      : " + policy + "|";
}

} // namespace

SIM_HANDLER(travelInsurancePurchase, (SimRoute{SimRole::Host, Entry, {}, "180000", Product}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray data = request.field(48);
    TColZUV record(1);
    record.ParsePrivateData(data);
    const QByteArray number = record.UniqueNumbers.value(0).trimmed();
    const bool standAlone = record.Reference2.trimmed() == StandAlone;
    // The stand-alone sale names the insured person by KTP, with buy flag "0" and pay kind "1".
    const QByteArray booking = standAlone ? QByteArray() : number;
    const std::optional<Passenger> passenger =
        standAlone ? insuredOf(request.field(120)) : passengerOf(request.field(120));
    if (data.size() != RecordLength || number.isEmpty() || !digits(record.Amount, 12) ||
        record.BuyFlag + record.JenisPay != (standAlone ? "01" : "00") ||
        !(standAlone || Labels.contains(record.Reference2.trimmed())) || !passenger)
        return badFormat(request);

    const qint64 premium = premiumOf(world, *caller->point);
    if (premium <= 0)
        return simRefusal(request, "12", "ASURANSI TIDAK TERSEDIA");
    bool ok = false;
    const qint64 amount = request.field(4).toLongLong(&ok);
    if (record.Amount.toLongLong() != premium || !ok || amount != premium)
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    const QJsonObject script = scriptOf(world, booking, *passenger);
    if (script.contains(QLatin1String("code")))
        return simRefusal(request, text(script, "code"), text(script, "text"));

    // Every policy is a new sale on the booking (or the KTP), as a repeatable bill is.
    SimBill bill;
    bill.product = Product;
    bill.uniqueNumbers = {number, passenger->name};
    bill.repeatable = true;
    bill.name = passenger->name;
    bill.amount = premium;
    bill.paymentOutcome = text(script, "payment_outcome");
    const std::optional<SimBooking> booked =
        simBook(context, request, *caller, bill, amount, &refusal);
    if (!booked)
        return refusal;

    SimReply reply = simPaymentAnswer(request, booked->reference);
    reply.fields[62] =
        policyText(booking, *passenger, record.Reference2.trimmed(), premium, booked->reference);
    return simSendBooking(world, *booked, bill, reply);
}
