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
};
