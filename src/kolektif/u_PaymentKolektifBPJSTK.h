// Pay all, labour social insurance: each member of the collector's labour list checked
// ("06"), its open contribution ("08") or a contribution calculated from its stored row
// ("04"), listed; paying repeats the steps and pays the open contribution on its template or
// the calculated one built from the row read at loading. Field 62 alone as the receipt.
#pragma once

#include "kolektif/payAllForm.h"

class Tf_PaymentKolektifBPJSTK : public TPayAllForm
{
    Q_OBJECT
public:
    explicit Tf_PaymentKolektifBPJSTK(QWidget *parent = nullptr);

protected:
    QList<PayAllRow> members(const QByteArray &CollectorId) override;
    QByteArray notAsked(const PayAllRow &Member) override;
    PayAllLoad load(const PayAllRow &Member) override;
    UnitResult payRow(const PayAllRow &Row, PaymentOutcome &Outcome) override;
};
