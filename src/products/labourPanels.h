// The programme-and-contribution panel of the labour screens, without its widgets: the period
// items, the amounts grid's row names and the cells it shows for a calculation, the checks of
// "HITUNG IURAN" in their order, and the branch-office memo. The labour screen's registration
// and payment pages and the collective member entry show the same panel.
#pragma once

#include "products/labourRequests.h"

#include <QByteArray>
#include <QByteArrayList>

namespace labour
{

// "01 BULAN" ... "12 BULAN".
const QByteArrayList &periodItems();

// The grid's row names from row 1: "PROGRAM JHT" ... "TOTAL BAYAR", and "BLTH" when WithMonth.
QByteArrayList amountRowNames(bool WithMonth);
inline constexpr int TotalRow = 6; // "TOTAL BAYAR"
inline constexpr int MonthRow = 7; // "BLTH"

// What rows 1 to 6 show for an accepted calculation, grouped with ".". Registration: the six
// amounts as the host gave them. Member (an existing member's or a collective one's
// contribution): JHT, JKK, JKM and admin fee, "0" for the registration fee, and the total less
// the registration fee.
enum class CellForm { Registration, Member };
QByteArrayList amountCells(const Amounts &Amounts, CellForm Form);
// Rows 1 to 6 with no calculation: "0" each.
QByteArrayList zeroCells();
// "A calculation was shown": the "TOTAL BAYAR" cell holds more than 3 characters.
bool calculationShown(const QByteArrayList &Cells);

// The entries "HITUNG IURAN" checks, as the cashier left them.
struct PanelInputs {
    qint64 income = 0;
    bool periodChosen = false;
    bool jobLocationChosen = false;
    QByteArray jobType;
};
enum class PanelEntry { None, Income, Period, JobLocation, JobType };
struct PanelCheck {
    PanelEntry entry = PanelEntry::None; // the entry to fix; None: the calculation may go
    QByteArray text;
};
// In this order: income 0, no period, no job location, and when JobTypeNeeded an empty job type.
PanelCheck calculationCheck(const PanelInputs &Inputs, bool JobTypeNeeded);

// The memo of a branch-office item: its "#"-separated parts one a line, the whole text then cut
// by its last 10 characters (the final line break and the 8 characters where the code stands).
// Lines are separated by "\r\n".
QByteArray officeMemoText(const QByteArray &OfficeItem);

} // namespace labour
