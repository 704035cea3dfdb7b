// The agent's own administration without the screens: the mobile-app registration's request and
// the nine items of its information answer ("614"), and the deposit ticket's amount rules,
// request, answer and information lines ("619"). Every value comes in as an argument; nothing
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

} // namespace agentadmin
