#include "kolektif/u_PaymentKolektifPLN.h"

#include "kolektif/localTables.h"

#include "common/uSettingsState.h"

namespace
{
constexpr char Product[] = "100301";
constexpr int Entry = 1;
} // namespace

QList<PayAllRow> storedMembers(const QByteArray &CollectorId, const QByteArray &Product)
{
    QList<PayAllRow> rows;
    for (const QByteArray &line : MembersOfCollector(CollectorId)) {
        const QList<QByteArray> f = line.split('|');
        if (f.size() < 7)
            continue;
        PayAllRow row;
        row.customerId = f[1].trimmed();
        row.name = f[2].trimmed();
        row.product = Product.isEmpty() ? f[3].trimmed() : Product;
        row.phone = f[6].trimmed();
        rows.append(row);
    }
    return rows;
}

Tf_PaymentKolektifPLN::Tf_PaymentKolektifPLN(QWidget *parent)
    : TPayAllForm(parent, {Product, QStringLiteral(" Daftar Tagihan PLN "), Entry,
                           {"NO", "ID PELANGGAN", "NAMA", "TAGIHAN"}, 3})
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifPLN"));
}

TPayAllForm::BillRules Tf_PaymentKolektifPLN::rules() const
{
    BillRules r;
    r.product = Product;
    r.payTail = ReceiptGrouping.left(1).leftJustified(1, '0') + "0";
    r.route = Route::openConnection();
    r.receipt = ReceiptForm::WithStub;
    r.sheets = true;
    return r;
}

QList<PayAllRow> Tf_PaymentKolektifPLN::members(const QByteArray &CollectorId)
{
    return storedMembers(CollectorId, Product);
}

PayAllLoad Tf_PaymentKolektifPLN::load(const PayAllRow &Member)
{
    return loadBill(Member, rules());
}

UnitResult Tf_PaymentKolektifPLN::payRow(const PayAllRow &Row, PaymentOutcome &Outcome)
{
    return payBill(Row, rules(), Outcome);
}

void Tf_PaymentKolektifPLN::completeRow(const PayAllRow &Row, const PaymentOutcome &Outcome,
                                        UnitResult &Result,
                                        const std::function<void(const UnitResult &)> &Progress)
{
    completeBill(Row, rules(), Outcome, Result, Progress);
}
