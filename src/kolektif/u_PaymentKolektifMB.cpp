#include "kolektif/u_PaymentKolektifMB.h"

#include "kolektif/u_PaymentKolektifPLN.h"

#include "vkunit/vkUtility.h"

namespace
{
constexpr char Category[] = "XXXXXX";
} // namespace

Tf_PaymentKolektifMB::Tf_PaymentKolektifMB(QWidget *parent)
    : TPayAllForm(parent, {Category, QStringLiteral(" DAFTAR TAGIHAN MULTIBILLER "), 0,
                           {"NO", "ID PELANGGAN", "NAMA", "TAGIHAN", "KODE PRODUK"}, 3})
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifMB"));
}

TPayAllForm::BillRules Tf_PaymentKolektifMB::rules(const PayAllRow &Row)
{
    BillRules r;
    r.product = Row.product;
    r.payTail = "00";
    r.route = Route::forProduct(Row.product);
    r.echoBefore = true;
    r.logs = false;
    r.receipt = ReceiptForm::MainOnly;
    return r;
}

QByteArrayList Tf_PaymentKolektifMB::cells(const PayAllRow &Row) const
{
    return {Row.customerId, Row.name, GroupThousandsCurr(currencyFromRupiah(Row.amount)),
            Row.product};
}

QList<PayAllRow> Tf_PaymentKolektifMB::members(const QByteArray &CollectorId)
{
    return storedMembers(CollectorId, {});
}

QByteArray Tf_PaymentKolektifMB::notAsked(const PayAllRow &Member)
{
    // Sent to whatever host was selected last, the category code would reach the wrong biller.
    if (Member.product == Category || Route::forProduct(Member.product).unroutable)
        return "KODE PRODUK " + Member.product + " TIDAK DAPAT DIBAYAR DI SINI";
    return {};
}

PayAllLoad Tf_PaymentKolektifMB::load(const PayAllRow &Member)
{
    return loadBill(Member, rules(Member));
}

UnitResult Tf_PaymentKolektifMB::payRow(const PayAllRow &Row, PaymentOutcome &Outcome)
{
    return payBill(Row, rules(Row), Outcome);
}

void Tf_PaymentKolektifMB::completeRow(const PayAllRow &Row, const PaymentOutcome &Outcome,
                                       UnitResult &Result,
                                       const std::function<void(const UnitResult &)> &Progress)
{
    completeBill(Row, rules(Row), Outcome, Result, Progress);
}
