// Deposit slips without the screen: the requests' texts, the month summary file and its table,
// the slip number and its sequence, the slip record, the manual amount, the readers of the "508"
// answers, the lines of the bank's slip form and the screen's button and page rules. Every value
// comes in as an argument; nothing here reads the login state or the clock.
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QList>

#include <optional>

namespace depositslip
{

// --- Requests ---------------------------------------------------------------------------------

// "506": the settings (field 48 below), the month summary and the slip record, told apart by
// field 48. "508": the slips, by the sub-codes below.
inline constexpr char SettingsData48[] = "app_client_set|tgl_libur_setor|comment_BS";
inline constexpr char ListSlips[] = "001|";
inline constexpr char SlipDetailsOf[] = "002|";
inline constexpr char DeleteSlip[] = "003|";
inline constexpr char LastMandatorySequence[] = "005";
inline constexpr char LastManualSequence[] = "006";

enum class Month { Current, Previous };

// Kind ("1" current, "2" previous) | point | the first day of Today's month | Today | "1".
// Both months send the same dates.
QByteArray summaryData48(Month Kind, const QByteArray &PointId, const QDate &Today);

// The month a slip of Kind settles, "yyyymm".
QByteArray monthText(Month Kind, const QDate &Today);

// Kind's month as the screen names it, "FEBRUARI 2024".
QByteArray monthName(Month Kind, const QDate &Today);

// "PENCETAKKAN BUKTI SETOR WAJIB (BULAN : " + monthName + ")".
QByteArray monthTitle(Month Kind, const QDate &Today);

// --- The month summary ------------------------------------------------------------------------

// One day of the summary file: day|sheets|paid|deposit part 1|deposit part 2|not read.
struct DayRecord {
    QByteArray day; // shown as it came
    Currency sheets = 0;
    Currency paid = 0;
    Currency deposited = 0; // both parts
    // Negative: the point deposited too little.
    Currency shortfall() const { return deposited - paid; }
};

// The records before each "#" (line ends dropped); the piece after the last "#" is not read and
// an empty file has none. Nullopt when a record has fewer than five fields or a number field
// that is no decimal number: such a file says nothing about the month.
std::optional<QList<DayRecord>> readSummaryFile(const QByteArray &Text);

// Amount grouped with ".", "-" in front when below zero.
QByteArray signedGrouped(Currency Value);

// The table of a month in 70 columns: rule, heading, rule, a line per day, rule, the totals,
// rule, then the note on the signs. With no records the frame carries zero totals.
struct MonthTable {
    QByteArrayList lines;
    Currency shortfall = 0;
    // The page's label after the table: " " + the sum + ",-"; "0,-" when no day was read.
    QByteArray label = "0,-";
};
MonthTable monthTable(const QList<DayRecord> &Records);

// --- Slip number ------------------------------------------------------------------------------

// The point's slip prefix: the point id; for partner "TMA" SlipCodePrefix + the point id's last
// six characters.
QByteArray slipPrefix(const QByteArray &Partner, const QByteArray &PointId,
                      const QByteArray &SlipCodePrefix);

// Prefix + "." + Today "yyyymmdd" + "." + Sequence in two digits.
QByteArray slipNumber(const QByteArray &Prefix, const QDate &Today, int Sequence);

// The next sequence from the answer to "005" or "006" (field 62: today's highest, "0" when
// none). A refusal starts at 1. No answer, or "00" with a field 62 that is no whole number,
// gives no sequence: counting from 1 again would give a slip number already used. Nor does a
// day past its 99th slip, whose number would not fit two digits.
struct NextSequence {
    enum class Failure { None, NoAnswer, NotANumber, DayFull };
    int sequence = 0;
    Failure failure = Failure::None;
    bool ok() const { return failure == Failure::None; }
};
NextSequence nextSequence(bool Answered, const QByteArray &Code39, const QByteArray &Field62);

// --- Slip record ------------------------------------------------------------------------------

enum class SlipKind { Mandatory, Manual };

struct SlipRecord {
    SlipKind kind = SlipKind::Mandatory;
    QByteArray pointId;
    QByteArray number;
    QDate today;
    QByteArray profileItem8;
    Currency amount = 0;
    QByteArray name;
    QByteArray address;
    QByteArray phone;
    QByteArray userId;
    QByteArray month; // "yyyymm" of the deposit
    QByteArray version;
};

// Field 48 of the recording "506": the 19 fields joined by "|". The depositor's texts go in as
// they are; the screen refuses "|" and control characters in them before it gets here.
QByteArray slipRecordText(const SlipRecord &Record);

// --- Manual slip ------------------------------------------------------------------------------

inline constexpr Currency MinimumManualAmount = currencyFromRupiah(100000);

// The typed whole amount with its last five digits replaced by DepositId zero-padded to five
// (1.500.000 with id 1234 gives 1.501.234; an empty id gives 00000). Nullopt for an id of more
// than five characters or one that is not all digits: cut or padded it would record another id.
std::optional<Currency> manualAmount(Currency Typed, const QByteArray &DepositId);

// --- "508" answers ----------------------------------------------------------------------------

// "001|": every "|"-separated part of field 62, empty parts too.
QByteArrayList slipListOf(const QByteArray &Field62);

// "002|": date|amount|name|address|phone|remarks; missing parts stay empty.
struct SlipDetails {
    QByteArray date;
    QByteArray amount; // as it came
    QByteArray name;
    QByteArray address;
    QByteArray phone;
    QByteArray remarks;
    // The amount grouped with "." when it is a whole number, else as it came.
    QByteArray amountShown() const;
};
SlipDetails slipDetailsOf(const QByteArray &Field62);

// "003|" answered "00": field 62 "1" when the slip was deleted.
bool slipDeleted(const QByteArray &Field62);

// --- The bank's slip form ---------------------------------------------------------------------

// What one printed slip shows, from the slip just recorded and the point's values.
struct SlipForm {
    QByteArray number;
    Currency amount = 0; // whole rupiah
    QByteArray name;
    QByteArray address;
    QByteArray phone;
    SlipKind kind = SlipKind::Mandatory;
    QByteArray pointId;
    QByteArray regionName;
    QByteArray accountNumber;
    QByteArray accountName;
    QByteArray profileItem9;
    QByteArray addressLine3; // the point's third address item
    QByteArray comment;      // the settings' slip comment
    QByteArray version;
    QByteArray checkText; // the shared 26-character text of the check code
    QByteArray dateText;  // today, "dd mmmm yyyy"
};

// Point id + " / " + Name, the name's first five characters dropped when they equal the id.
QByteArray depositorName(const QByteArray &PointId, const QByteArray &Name);

// Md5Hex of the point id, account number, slip number and check text, joined.
QByteArray slipCheckCode(const SlipForm &Slip);

// The amount in words + " RUPIAH", cut into characters 1-26, 27-74 and 75-122.
QByteArrayList amountWordPieces(Currency Amount);

// The slip's lines. Dot matrix: 22 lines, the first the printer's set-up sequence, bold on and
// off around the account number, the amount of line 15, the slip number and the comment. Ink:
// the same 21 lines after it without any sequence byte, every value in the same column (the
// amount of line 15 right-aligned in the 18 columns it shows in on the dot-matrix form).
QByteArrayList slipLines(const SlipForm &Slip, bool DotMatrix);

// --- The screen's rules -------------------------------------------------------------------------

// The pages of the screen, by index.
enum Page { MandatoryPage = 0, DeletePage = 1, ManualPage = 2, LastMonthPage = 3 };

struct SlipButton {
    bool enabled = false;
    QByteArray caption;
};
// The slip button on Page: the mandatory pages for a counter without a prepaid deposit once a
// shortfall was seen; the deletion page always; the manual page for a prepaid-deposit counter or
// while no shortfall was seen.
SlipButton slipButton(int Page, bool DepositSystem, bool ShortfallSeen);

// Whether the cashier may open the current month's page: not while last month's shortfall is
// below zero, nor while last month is not known.
enum class CurrentMonthGate { Open, LastMonthShortfall, LastMonthUnknown };
CurrentMonthGate currentMonthGate(bool LastMonthKnown, Currency LastMonthShortfall);

} // namespace depositslip
