// The agent's own administration without the screens: the mobile-app registration's request and
// the nine items of its information answer ("614"), the deposit ticket's amount rules, request,
// answer and information lines ("619"), and the profile's items, the selection of its regions by
// code, the contact change and its two requests ("620"). Every value comes in as an argument; nothing
// here reads the login state, the settings or the clock.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace agentadmin
{

// --- Mobile-app registration ("614") -----------------------------------------------------------

inline constexpr char MobileInfoData48[] = "001";
inline constexpr char MobileRegisterSubCode[] = "002";
inline constexpr int AppNumberWidth = 15;
inline constexpr int MaidenNameWidth = 50;
inline constexpr int CardWidth = 20;
inline constexpr int MobileRegisterLength = 3 + AppNumberWidth + MaidenNameWidth + CardWidth;

// "002" + the three values as they stand, each blank-padded on the right and cut to its width:
// always MobileRegisterLength characters.
QByteArray mobileRegisterData48(const QByteArray &AppNumber, const QByteArray &MaidenName,
                                const QByteArray &Card);

// The nine items of the information answer's field 62, in the answer's order; an item the
// answer leaves out is empty, and items after the ninth are not read.
struct MobileAppItems {
    QByteArray village;
    QByteArray district;
    QByteArray regency;
    QByteArray province;
    QByteArray phone;
    QByteArray contact;
    QByteArray maidenName;
    QByteArray appNumber;
    QByteArray card;
};
MobileAppItems mobileAppItems(const QByteArray &Field62);

// --- Deposit ticket ("619") ---------------------------------------------------------------------

inline constexpr qint64 MinimumDeposit = 10000;
inline constexpr qint64 DepositMultiple = 1000;
inline constexpr int TicketAmountDigits = 12;

enum class DepositAmount { Fine, BelowMinimum, NotMultiple };
DepositAmount checkDepositAmount(qint64 Amount);

// "001" + the amount zero-padded to twelve digits: 15 characters for any amount of at most
// twelve digits.
QByteArray ticketData48(qint64 Amount);

// An accepted ticket: the total to transfer and the expiry as received.
struct DepositTicket {
    qint64 total = 0;
    QByteArray expiry;
};
// Nullopt unless Field62 is 1 to 12 decimal digits and nothing else.
std::optional<DepositTicket> readTicket(const QByteArray &Field62, const QByteArray &Field48);

// The information memo's lines: the heading, the four text lines and the three accounts
// ("1. " + number + " (Rekening VNQ)", ...), with the empty lines between them.
QByteArrayList ticketInfoLines(const QByteArray &AccountVnq, const QByteArray &AccountBca,
                               const QByteArray &AccountWke);

// --- The payment point's profile ("620") --------------------------------------------------------

inline constexpr char ProfileData48[] = "001";
inline constexpr char ContactStep1SubCode[] = "002";
inline constexpr char ContactStep2SubCode[] = "003";
inline constexpr int ProfilePhoneWidth = 13;
inline constexpr int ProfileEmailWidth = 50;
inline constexpr int ConfirmCodeWidth = 10;

// The seven items of the profile answer's field 62; an item the answer leaves out is empty.
struct ProfileItems {
    QByteArray province; // 2 digits
    QByteArray regency;  // 4
    QByteArray district; // 6
    QByteArray village;  // 8
    QByteArray address;
    QByteArray phone;
    QByteArray email;
};
ProfileItems profileItems(const QByteArray &Field62);

// The first entry whose last Length characters are Code; -1 when none is (an empty code names
// none).
int entryByCode(const QByteArrayList &Entries, const QByteArray &Code, int Length);

// What the agent changed: the fields trimmed against the values the opening stored, exactly
// (case counts).
enum class ContactChange { None, Phone, Email, Both };
ContactChange contactChange(const QByteArray &Phone, const QByteArray &Email,
                            const QByteArray &StoredPhone, const QByteArray &StoredEmail);

// A new value that PadRight would cut: nothing may be sent then.
enum class ContactFit { Fits, PhoneTooLong, EmailTooLong };
ContactFit contactFits(ContactChange Change, const QByteArray &Phone, const QByteArray &Email);

// "ANDA YAKIN AKAN MELAKUKAN PERUBAHAN NO HP MENJADI:\r\n\r\nNO HP : " + the number as typed, or
// the same with "EMAIL" and the e-mail; Change is Phone or Email.
QByteArray contactQuestion(ContactChange Change, const QByteArray &Phone, const QByteArray &Email);

// Step 1: "002" + the stored number padded to 13 + the stored e-mail padded to 50, then "E" + the
// e-mail as typed padded to 50 for an e-mail change, else "P" + the number padded to 13: 117 or
// 80 characters.
QByteArray contactStep1Data48(ContactChange Change, const QByteArray &Phone,
                              const QByteArray &Email, const QByteArray &StoredPhone,
                              const QByteArray &StoredEmail);
// Step 2: "003" + the code padded to 10 (a longer one cut) + step 1 after its "002".
QByteArray contactStep2Data48(const QByteArray &Code, const QByteArray &Step1);

// A step-1 "INFO" text as shown: every "|" a CR.
QByteArray infoText(const QByteArray &Field62);

} // namespace agentadmin
