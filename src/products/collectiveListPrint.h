// The printed bill list of a collector, without widgets: one work row per member (its answer
// code, id, name or the host's reason, billing period and amounts), the billing-period readers
// of each family's answers, the bill date parts from fields 13 and 14, and the lines of the
// list as the report viewer shows and prints them.
#pragma once

#include "transaction/hostAnswer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QList>

namespace collectivelist
{

enum class ListKind { Electricity, Multibiller, Health, Labour };

// The reason of a member whose exchanges got no answer, and of a stored row that does not read.
inline constexpr char NoAnswerText[] = "  Transaksi Gagal  ";
inline constexpr char NoAnswerCode[] = "17";
inline constexpr char IncompleteMemberText[] = "DATA PESERTA TIDAK LENGKAP";
// The code a row gets that the client refused itself (nothing sent or nothing readable).
inline constexpr char ClientCode[] = "99";

// One member of the list. Accepted: rc "00" with name, billing period and amounts (grouped);
// any other rc: name holds the reason. A blank rc is listed nowhere.
struct WorkRow {
    QByteArray rc, id, name, blth, bill, admin, total;
    bool accepted() const { return rc == "00"; }
};

// The day, month and year of the list's date, taken from the first accepted answer of a print.
struct BillDate {
    QByteArray day, month, year;
    bool anyEmpty() const { return day.isEmpty() || month.isEmpty() || year.isEmpty(); }
    // When a part is empty: day and month from field 13 ("MMDD"), year "20" + the first two of
    // field 14; a field shorter than 4 characters leaves the parts as they were.
    void fillFrom(const QByteArray &Field13, const QByteArray &Field14);
    // At the end of a print: the parts today's date gives when one is still empty (the
    // multibiller list only month and year, and only when one of them is empty).
    void fillToday(const QDate &Today, ListKind Kind);
    // The month's name; empty for a month outside 01 to 12.
    QByteArray monthName() const;
};

// --- Billing periods ---------------------------------------------------------------------------

// First and last item of Text split at ",", joined by "-" (no ",": the text twice).
QByteArray firstAndLast(const QByteArray &Text);
// Electricity: field 62.
QByteArray electricityPeriod(const QByteArray &Field62);
// Multibiller: a water product (beginning "4") the trimmed references, any other field 70.
QByteArray multibillerPeriod(const QByteArray &Product, const QByteArray &Reference1,
                             const QByteArray &Reference2, const QByteArray &Field70);
// Labour: the 7 characters Offset after the start of "BLTH" in Text; Fallback (field 13 as it
// came) when Text holds no "BLTH" or too little after it.
QByteArray labourPeriod(const QByteArray &Text, int Offset, const QByteArray &Fallback);
inline constexpr int OpenContributionOffset = 7; // field 119: "BLTH : 03-2024"
inline constexpr int CalculationOffset = 5;      // field 63

// --- Answers into work rows --------------------------------------------------------------------

// A bill inquiry's answer of the electricity, multibiller and health lists: no answer (or a
// cut one) "17"; "00" the bill (Date filled); any other code the host's text without "|".
WorkRow billRow(ListKind Kind, const QByteArray &Id, const QByteArray &Product,
                const THostAnswer &Answer, BillDate &Date);
// A refused answer's row: its code and field 62 without "|".
WorkRow refusedRow(const QByteArray &Id, const THostAnswer &Answer);
WorkRow noAnswerRow(const QByteArray &Id);
WorkRow reasonRow(const QByteArray &Id, const QByteArray &Reason);
// The labour member's accepted open contribution ("08") and calculation ("04", its amount due
// AmountDue, its admin fee AdminFee).
WorkRow openContributionRow(const QByteArray &Nik, const THostAnswer &Answer, BillDate &Date);
WorkRow calculationRow(const QByteArray &Nik, const THostAnswer &Answer, qint64 AdminFee,
                       qint64 AmountDue, BillDate &Date);

// --- The lines -----------------------------------------------------------------------------------

struct ListHeader {
    QByteArray programVersion;
    QByteArray collectorText; // the collector box's text
    QByteArray pointId;
    QByteArray locationName;
    QByteArray regionName;
    QByteArray userId;
    BillDate date;
};

// The title and the width of the rule lines of a kind.
QByteArray listTitle(ListKind Kind);
int ruleWidth(ListKind Kind);

// Every line of the list: the heading, the accepted rows and their sum, the rows that cannot be
// processed, the counts, place and date and the signature lines.
QByteArrayList collectiveListLines(ListKind Kind, const QList<WorkRow> &Rows,
                                   const ListHeader &Header);

} // namespace collectivelist
