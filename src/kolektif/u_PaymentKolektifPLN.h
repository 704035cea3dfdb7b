// Pay all, electricity postpaid: the collector's members asked under "100301" on entry 1, each
// row paid on a fresh inquiry with the receipt grouping, its receipt (62, stub, 63) and the
// follow-up sheets the payment announces.
#pragma once

#include "kolektif/payAllForm.h"

class Tf_PaymentKolektifPLN : public TPayAllForm
{
    Q_OBJECT
public:
    explicit Tf_PaymentKolektifPLN(QWidget *parent = nullptr);

protected:
    QList<PayAllRow> members(const QByteArray &CollectorId) override;
    PayAllLoad load(const PayAllRow &Member) override;
    UnitResult payRow(const PayAllRow &Row, PaymentOutcome &Outcome) override;
    void completeRow(const PayAllRow &Row, const PaymentOutcome &Outcome, UnitResult &Result,
                     const std::function<void(const UnitResult &)> &Progress) override;

private:
    BillRules rules() const;
};

// The members of MembersOfCollector as rows: id, stored name, the product given (or, when
// empty, the stored one) and the stored reserved text.
QList<PayAllRow> storedMembers(const QByteArray &CollectorId, const QByteArray &Product);
