/*
 * Configures the shared pay-all form for one category: healthFamily() fills the settings and the
 * base constructor receives them, so a change to columns, payload or receipt belongs in that
 * function.
 */
#include "kolektif/u_PaymentKolektifBPJSKes.h"

namespace
{

TPayAllForm::Family healthFamily()
{
    TPayAllForm::Family f;
    f.category = "900001";
    f.title = QStringLiteral(" DAFTAR TAGIHAN BPJS KESEHATAN ");
    f.entry = 33;
    f.columns = {"NO", "ID PELANGGAN", "NAMA", "NO HP", "TAGIHAN"};
    f.bill.product = f.category;
    f.bill.payTail = "01";
    f.bill.receipt.form = ReceiptForm::StubNoMarker;
    return f;
}

} // namespace

Tf_PaymentKolektifBPJSKes::Tf_PaymentKolektifBPJSKes(QWidget *parent)
    : TPayAllForm(parent, healthFamily())
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifBPJSKes"));
}
