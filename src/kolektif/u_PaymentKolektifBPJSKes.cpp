#include "kolektif/u_PaymentKolektifBPJSKes.h"

#include "kolektif/u_PaymentKolektifPLN.h"

#include "vkunit/vkUtility.h"

namespace
{
constexpr char Product[] = "900001";
constexpr int Entry = 33;
} // namespace

Tf_PaymentKolektifBPJSKes::Tf_PaymentKolektifBPJSKes(QWidget *parent)
    : TPayAllForm(parent, {Product, QStringLiteral(" DAFTAR TAGIHAN BPJS KESEHATAN "), Entry,
                           {"NO", "ID PELANGGAN", "NAMA", "NO HP", "TAGIHAN"}, 4})
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifBPJSKes"));
}

TPayAllForm::BillRules Tf_PaymentKolektifBPJSKes::rules() const
{
    BillRules r;
    r.product = Product;
    r.payTail = "01";
    r.route = Route::openConnection();
    r.receipt = ReceiptForm::StubNoMarker;
    return r;
}

QByteArrayList Tf_PaymentKolektifBPJSKes::cells(const PayAllRow &Row) const
{
    return {Row.customerId, Row.name, Row.phone,
            GroupThousandsCurr(currencyFromRupiah(Row.amount))};
}

QList<PayAllRow> Tf_PaymentKolektifBPJSKes::members(const QByteArray &CollectorId)
{
    return storedMembers(CollectorId, Product);
}

PayAllLoad Tf_PaymentKolektifBPJSKes::load(const PayAllRow &Member)
{
    return loadBill(Member, rules());
}

UnitResult Tf_PaymentKolektifBPJSKes::payRow(const PayAllRow &Row, PaymentOutcome &Outcome)
{
    return payBill(Row, rules(), Outcome);
}

void Tf_PaymentKolektifBPJSKes::completeRow(const PayAllRow &Row, const PaymentOutcome &Outcome,
                                            UnitResult &Result,
                                            const std::function<void(const UnitResult &)> &Progress)
{
    completeBill(Row, rules(), Outcome, Result, Progress);
}
