// Pay all, multibiller: every member asked and paid under its stored product, on the entry the
// shared routing gives that product, with the echo "001" before each; field 62 alone as the
// receipt. Members stored with the category code, or with a product no entry serves, are named
// as not payable and nothing is sent for them.
#pragma once

#include "kolektif/payAllForm.h"

class Tf_PaymentKolektifMB : public TPayAllForm
{
    Q_OBJECT
public:
    explicit Tf_PaymentKolektifMB(QWidget *parent = nullptr);
};
