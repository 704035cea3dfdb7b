/*
 * Supplies the texts and checks of a contribution panel and keeps no state between calls.
 * amountCells and zeroCells fill the same six rows, and calculationShown reads the total from them
 * by position, so it has to stay sixth.
 */
#include "products/labourPanels.h"

#include "vkunit/vkUtility.h"

namespace labour
{

namespace
{

QByteArray grouped(qint64 Rupiah)
{
    return GroupThousands(QByteArray::number(Rupiah));
}

} // namespace

const QByteArrayList &periodItems()
{
    static const QByteArrayList items{"01 BULAN", "03 BULAN", "06 BULAN", "09 BULAN", "12 BULAN"};
    return items;
}

QByteArrayList amountRowNames(bool WithMonth)
{
    QByteArrayList names{"PROGRAM JHT", "PROGRAM JKK", "PROGRAM JKM",
                         "ADMIN LOKET", "REGISTRASI ", "TOTAL BAYAR"};
    if (WithMonth)
        names.append("BLTH");
    return names;
}

QByteArrayList amountCells(const Amounts &A, CellForm Form)
{
    if (Form == CellForm::Registration) {
        return {grouped(A.jht),      grouped(A.jkk),             grouped(A.jkm),
                grouped(A.adminFee), grouped(A.registrationFee), grouped(A.total)};
    }
    return {grouped(A.jht), grouped(A.jkk), grouped(A.jkm), grouped(A.adminFee), "0",
            grouped(A.total - A.registrationFee)};
}

QByteArrayList zeroCells()
{
    return QByteArrayList(TotalRow, "0");
}

bool calculationShown(const QByteArrayList &Cells)
{
    // Cells start at row 1, hence the - 1. "0" and "999" do not count as shown, "1.000" with 5
    // characters does; a list that is too short gives an empty cell and so false.
    return Cells.value(TotalRow - 1).size() > 3;
}

PanelCheck calculationCheck(const PanelInputs &Inputs, bool JobTypeNeeded)
{
    if (Inputs.income == 0)
        return {PanelEntry::Income, "JUMLAH PENGHASILAN PERBULAN BELUM DIISI."};
    if (!Inputs.periodChosen)
        return {PanelEntry::Period, "PERIODE PROGRAM BELUM DIPILIH."};
    if (!Inputs.jobLocationChosen)
        return {PanelEntry::JobLocation, "LOKASI PEKERJAAN MASIH KOSONG"};
    if (JobTypeNeeded && Inputs.jobType.isEmpty())
        return {PanelEntry::JobType, "JENIS PEKERJAAN BELUM DIISI"};
    return {};
}

QByteArray officeMemoText(const QByteArray &OfficeItem)
{
    QByteArray text;
    for (const QByteArray &part : OfficeItem.split('#'))
        text += part + "\r\n";
    // The last part got a line break too, so the cut takes 2 + 8 characters: "A#B12345678" leaves
    // "A" and "B" on two lines. A text of 10 characters or fewer ends up empty.
    text.chop(10);
    return text;
}

} // namespace labour
