/*
 * Builds the field 48 request texts for registration, deposit tickets and profile changes, and
 * takes apart the field 62 answers. Requests are fixed-width and answers are split at "|", so in
 * both a value is known only by its position. A contact change runs through several functions:
 * contactChange finds what differs, contactFits checks its width, contactQuestion words the
 * confirmation, and the step 1 text is then reused inside step 2. The functions keep no state, so
 * the caller must hold the step 1 text between the two requests.
 */
#include "products/agentAdmin.h"

#include "vkunit/vkStrings.h"

namespace agentadmin
{

QByteArray mobileRegisterData48(const QByteArray &AppNumber, const QByteArray &MaidenName,
                                const QByteArray &Card)
{
    // Padding keeps each value at a fixed offset: the card starts at 3 + 15 + 50 = 68 however
    // short the others are.
    return MobileRegisterSubCode + PadRight(AppNumber, AppNumberWidth) +
           PadRight(MaidenName, MaidenNameWidth) + PadRight(Card, CardWidth);
}

MobileAppItems mobileAppItems(const QByteArray &Field62)
{
    const TExplodeArray items = Explode("|", Field62);
    // value(n) gives an empty text past the end, so a short answer such as "A|B" fills two items
    // and leaves the rest empty.
    const auto item = [&items](int n) { return items.value(n); };
    return {item(0), item(1), item(2), item(3), item(4),
            item(5), item(6), item(7), item(8)};
}

// The minimum is tested first, so 9500, which breaks both rules, reports BelowMinimum; 10500
// reports NotMultiple and 10000 is Fine.
DepositAmount checkDepositAmount(qint64 Amount)
{
    if (Amount < MinimumDeposit)
        return DepositAmount::BelowMinimum;
    if (Amount % DepositMultiple != 0)
        return DepositAmount::NotMultiple;
    return DepositAmount::Fine;
}

QByteArray ticketData48(qint64 Amount)
{
    // An amount of 250000 gives "001000000250000".
    return "001" + ZeroPad(QByteArray::number(Amount), TicketAmountDigits);
}

std::optional<DepositTicket> readTicket(const QByteArray &Field62, const QByteArray &Field48)
{
    // Twelve digits at most always fit a qint64, so the conversion below needs no check of its
    // own.
    if (Field62.isEmpty() || Field62.size() > TicketAmountDigits || !IsAllDigits(Field62))
        return std::nullopt;
    return DepositTicket{Field62.toLongLong(), Field48};
}

QByteArrayList ticketInfoLines(const QByteArray &AccountVnq, const QByteArray &AccountBca,
                               const QByteArray &AccountWke)
{
    return {"Informasi Tiket Deposit",
            "",
            "Setelah melakukan proses Booking Tiket, anda akan mendapatkan kode unik yang telah "
            "dilekatkan ",
            "pada Nilai deposit, Selanjutnya lakukan transfer ke Rekening yang tertera dibawah ini "
            "dengan ",
            "nominal transfer sesuai dengan Total Deposit. Pastikan anda melakukan transfer "
            "sebelum Tgl ",
            "Expired",
            "",
            "1. " + AccountVnq + " (Rekening VNQ)",
            "2. " + AccountBca + " (Rekening BCA)",
            "3. " + AccountWke + " (Rekening WKE)"};
}

ProfileItems profileItems(const QByteArray &Field62)
{
    const TExplodeArray items = Explode("|", Field62);
    const auto item = [&items](int n) { return items.value(n); };
    // Filled by position: the order of ProfileItems' fields must stay the order of the answer.
    return {item(0), item(1), item(2), item(3), item(4), item(5), item(6)};
}

// With Length 4, code "3201" matches an entry ending in "3201". A code longer than Length never
// matches, and a shorter one matches only an entry that is exactly that code.
int entryByCode(const QByteArrayList &Entries, const QByteArray &Code, int Length)
{
    // Without this an empty code would match an empty entry.
    if (Code.isEmpty())
        return -1;
    for (int i = 0; i < Entries.size(); ++i) {
        if (Entries[i].right(Length) == Code)
            return i;
    }
    return -1;
}

ContactChange contactChange(const QByteArray &Phone, const QByteArray &Email,
                            const QByteArray &StoredPhone, const QByteArray &StoredEmail)
{
    // Only the typed values are trimmed, so blanks around an unchanged number do not count as a
    // change.
    const bool phone = Phone.trimmed() != StoredPhone;
    const bool email = Email.trimmed() != StoredEmail;
    if (phone && email)
        return ContactChange::Both;
    if (phone)
        return ContactChange::Phone;
    return email ? ContactChange::Email : ContactChange::None;
}

ContactFit contactFits(ContactChange Change, const QByteArray &Phone, const QByteArray &Email)
{
    if (Change == ContactChange::Phone && Phone.size() > ProfilePhoneWidth)
        return ContactFit::PhoneTooLong;
    if (Change == ContactChange::Email && Email.size() > ProfileEmailWidth)
        return ContactFit::EmailTooLong;
    return ContactFit::Fits;
}

QByteArray contactQuestion(ContactChange Change, const QByteArray &Phone, const QByteArray &Email)
{
    const bool email = Change == ContactChange::Email;
    return "ANDA YAKIN AKAN MELAKUKAN PERUBAHAN " + QByteArray(email ? "EMAIL" : "NO HP") +
           " MENJADI:\r\n\r\n" + (email ? "EMAIL : " + Email : "NO HP : " + Phone);
}

QByteArray contactStep1Data48(ContactChange Change, const QByteArray &Phone,
                              const QByteArray &Email, const QByteArray &StoredPhone,
                              const QByteArray &StoredEmail)
{
    const QByteArray item = Change == ContactChange::Email
                                ? "E" + PadRight(Email, ProfileEmailWidth)
                                : "P" + PadRight(Phone, ProfilePhoneWidth);
    return ContactStep1SubCode + PadRight(StoredPhone, ProfilePhoneWidth) +
           PadRight(StoredEmail, ProfileEmailWidth) + item;
}

QByteArray contactStep2Data48(const QByteArray &Code, const QByteArray &Step1)
{
    // mid(3) drops step 1's sub-code and keeps the rest unaltered, so Step1 must be the text
    // contactStep1Data48 gave: 80 characters become 3 + 10 + 77 = 90.
    return ContactStep2SubCode + PadRight(Code, ConfirmCodeWidth) + Step1.mid(3);
}

QByteArray infoText(const QByteArray &Field62)
{
    return ReplaceAll(Field62, "|", "\r");
}

} // namespace agentadmin
