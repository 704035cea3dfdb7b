// Pay all, state health insurance: the collector's members asked under "900001" on entry 33,
// the grid with each member's stored mobile number, each row paid on a fresh inquiry with
// payload "01" and its receipt printed as one part (62 then 63, no stub mark).
#pragma once

#include "kolektif/payAllForm.h"

class Tf_PaymentKolektifBPJSKes : public TPayAllForm
{
    Q_OBJECT
public:
    explicit Tf_PaymentKolektifBPJSKes(QWidget *parent = nullptr);
};
