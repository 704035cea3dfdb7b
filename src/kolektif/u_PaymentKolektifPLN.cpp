/*
 * Configures the shared pay-all form for one product: plnFamily() fills the settings, with the
 * category doubling as the product asked, and the base constructor receives them.
 */
#include "kolektif/u_PaymentKolektifPLN.h"

namespace
{

TPayAllForm::Family plnFamily()
{
    TPayAllForm::Family f;
    f.category = "100301";
    f.title = QStringLiteral(" Daftar Tagihan PLN ");
    f.entry = 1;
    f.columns = {"NO", "ID PELANGGAN", "NAMA", "TAGIHAN"};
    f.bill.product = f.category;
    f.bill.groupingTail = true;
    f.bill.receipt.form = ReceiptForm::WithStub;
    f.bill.sheets = true;
    return f;
}

} // namespace

Tf_PaymentKolektifPLN::Tf_PaymentKolektifPLN(QWidget *parent) : TPayAllForm(parent, plnFamily())
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifPLN"));
}
