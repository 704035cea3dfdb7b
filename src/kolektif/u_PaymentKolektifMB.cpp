/*
 * Configures the shared pay-all form for members of mixed products: multibillerFamily() sets
 * neither an entry nor a bill product, leaving both at their defaults, and adds the product code
 * as a column.
 */
#include "kolektif/u_PaymentKolektifMB.h"

namespace
{

TPayAllForm::Family multibillerFamily()
{
    TPayAllForm::Family f;
    f.category = "XXXXXX";
    f.title = QStringLiteral(" DAFTAR TAGIHAN MULTIBILLER ");
    f.columns = {"NO", "ID PELANGGAN", "NAMA", "TAGIHAN", "KODE PRODUK"};
    // Each member's own product, on its own host.
    f.bill.payTail = "00";
    f.bill.echoBefore = true;
    f.bill.logs = false;
    f.bill.receipt.form = ReceiptForm::MainOnly;
    return f;
}

} // namespace

Tf_PaymentKolektifMB::Tf_PaymentKolektifMB(QWidget *parent)
    : TPayAllForm(parent, multibillerFamily())
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifMB"));
}
