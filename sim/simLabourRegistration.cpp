// Labour social insurance, product 999991 (the labour screen's registration and member check,
// the collective screens' lists and calculation): one route per processing code, dispatching
// on the step code of field 48.

#include "simLabour.h"

#include <QJsonArray>

namespace
{

// Absent or non-string values read as empty. The anonymous namespace keeps this apart from the
// function of the same name in simLabourMember.cpp.
QByteArray text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().toLatin1();
}

// Searches the identities, not the members, so a person can be shown before registration. The
// answer is a full record in 48 and the remaining personal data in 62.
SimReply identityAnswer(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const QJsonObject labour = simLabour(world);
    const int index = simLabourIdentity(labour, simLabourKey(request));
    if (index < 0)
        return simRefusal(request, "14", "NIK TIDAK TERDAFTAR|PERIKSA KEMBALI NOMOR KTP");
    const QJsonObject id = labour.value(QLatin1String("identities")).toArray().at(index).toObject();
    SimReply reply = simInquiryAnswer(world, request, 0);
    // Nothing is to be paid at this step, so the answer goes out without an amount.
    reply.fields.remove(4);
    // Again 171 positions: key 8-27, step 28-29, time 30-43, name 44-73, 24 zeros where an open
    // contribution has its amounts, district 98-129, village 130-161, ten zeros. Long texts are
    // cut to keep the later positions in place.
    reply.fields[48] = QByteArray(SimLabourRegistration) + "0" + text(id, "ktp").leftJustified(20) +
                       "00" + simNow(world).toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1() +
                       text(id, "name").leftJustified(30, ' ', true) + QByteArray(24, '0') +
                       text(id, "district").leftJustified(32, ' ', true) +
                       text(id, "village").leftJustified(32, ' ', true) + QByteArray(10, '0');
    // The items are told apart by position. One that is missing still leaves its separator:
    // without an email the text runs "city||address".
    reply.fields[62] = QByteArrayList{text(id, "birthplace"), text(id, "postal_code"),
                                      text(id, "city"),       text(id, "email"),
                                      text(id, "address"),    text(id, "sms_code")}
                           .join('|');
    return reply;
}

// Gives both codes with their states. For someone just registered, 62 reads as the new code
// followed by "|LUNAS|0|-".
SimReply memberCheck(SimContext &context, const SimRequest &request)
{
    const QJsonObject labour = simLabour(context.world());
    const int index = simLabourMemberBy(labour, "nik", simLabourKey(request));
    if (index < 0)
        return simRefusal(request, "14", "NIK BELUM TERDAFTAR SEBAGAI PESERTA");
    const QJsonObject m = simLabourMemberAt(labour, index);
    SimReply reply = simInquiryAnswer(context.world(), request, 0);
    reply.fields.remove(4);
    reply.fields[62] = QByteArrayList{text(m, "code_a"), text(m, "status_a"), text(m, "code_b"),
                                      text(m, "status_b")}
                           .join('|');
    return reply;
}

SimReply receiptCopy(SimContext &context, const SimRequest &request)
{
    const QJsonObject labour = simLabour(context.world());
    // A member holds one code A, the latest, so after a further contribution payment the earlier
    // code is no longer found here.
    const int index = simLabourMemberBy(labour, "code_a", simLabourKey(request));
    if (index < 0)
        return simRefusal(request, "14", "KODE IURAN TIDAK DITEMUKAN");
    const QJsonObject m = simLabourMemberAt(labour, index);
    SimReply reply = simInquiryAnswer(context.world(), request, 0);
    reply.fields.remove(4);
    QByteArray copy = text(m, "receipt_copy");
    // Without a stored copy a short one is built from the member, which keeps neither the amount
    // nor the reference of the payment.
    if (copy.isEmpty())
        copy = "BPJS KETENAGAKERJAAN|BUKTI PEMBAYARAN IURAN|NIK  : " + text(m, "nik") +
               "|NAMA : " + text(m, "name") + "|KODE : " + text(m, "code_a") + "|";
    reply.fields[62] = copy;
    return reply;
}

// Needs a known identity that is not yet a member. Both tests come before the booking, so neither
// refusal touches the deposit.
SimReply registrationPayment(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    const QJsonObject labour = simLabour(world);
    const QByteArray ktp = simLabourKey(request);
    const int index = simLabourIdentity(labour, ktp);
    if (index < 0)
        return simRefusal(request, "14", "NIK TIDAK TERDAFTAR");
    // The member added below has the KTP as its NIK, so a second registration with the same KTP is
    // found here and gets "88".
    if (simLabourMemberBy(labour, "nik", ktp) >= 0)
        return simRefusal(request, "88", "NIK SUDAH TERDAFTAR SEBAGAI PESERTA");
    const QJsonObject id = labour.value(QLatin1String("identities")).toArray().at(index).toObject();
    SimReply refusal;
    const std::optional<SimBooking> booking =
        simLabourBook(context, request, SimLabourRegistration, ktp, text(id, "name"), &refusal);
    if (!booking)
        return refusal;

    // Taken after the booking, so a refusal does not advance the counter.
    const QByteArray code = simLabourNewCode(world);
    QJsonObject member;
    member.insert("nik", QString::fromLatin1(ktp));
    member.insert("name", QString::fromLatin1(text(id, "name")));
    member.insert("code_a", QString::fromLatin1(code));
    member.insert("status_a", "LUNAS");
    // "0" marks that no contribution is open; openMember in simLabourMember.cpp refuses it as a
    // key. No paid_months is set, which reads there as an empty list, so the first month can be
    // paid.
    member.insert("code_b", "0");
    member.insert("status_b", "-");
    simLabourAddMember(world, member);
    const QByteArray receipt = "BPJS KETENAGAKERJAAN|REGISTRASI PESERTA BARU|NIK   : " + ktp +
                               "|NAMA  : " + text(id, "name") +
                               "|TOTAL : " + simRupiahText(booking->amount) +
                               "|KODE  : " + code + "|REF   : " + booking->reference + "|";
    return simLabourReceipt(world, request, *booking, receipt);
}

} // namespace

SIM_HANDLER(labourRegistrationInquiry,
            (SimRoute{SimRole::Host, SimLabourEntry, {}, "380000", SimLabourRegistration}))
{
    const QByteArray step = simLabourStep(request);
    // The identity request and the calculation send the whole record; the other steps end after
    // the step code.
    const bool record = step == "00" || step == "04";
    if (const std::optional<SimReply> fault = simLabourLayoutFault(request, record ? 171 : 29))
        return *fault;
    SimReply refusal;
    // Runs before the steps are told apart, so an unregistered point or cashier, or an invalid
    // session, is refused ahead of an unknown step.
    if (!simCaller(context, request, &refusal))
        return refusal;
    if (step == "00")
        return identityAnswer(context, request);
    if (step == "09" || step == "03" || step == "01")
        return simLabourListAnswer(context, request);
    if (step == "04") {
        // The collective screens calculate for members; a new registration pays its fee.
        const bool member = simLabourMemberBy(simLabour(context.world()), "nik",
                                              simLabourKey(request)) >= 0;
        return simLabourCalculation(context, request, !member);
    }
    if (step == "06")
        return memberCheck(context, request);
    if (step == "07")
        return receiptCopy(context, request);
    return simRefusal(request, "12");
}

SIM_HANDLER(labourRegistrationPayment,
            (SimRoute{SimRole::Host, SimLabourEntry, {}, "180000", SimLabourRegistration}))
{
    if (const std::optional<SimReply> fault = simLabourLayoutFault(request, 171))
        return *fault;
    // The meaning of a step depends on the processing code: "01" is the registration here, but
    // asks for a list file in the inquiry above.
    if (simLabourStep(request) != "01")
        return simRefusal(request, "12");
    return registrationPayment(context, request);
}
