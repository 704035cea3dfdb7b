// The multifinance screen: an instalment by contract number, the pay-TV screen's twin. The
// contract number takes any character the typed-text check lets through, and every showing
// sends the echo again.
#pragma once

#include "billers/openAmountForm.h"

class Tf_MultiFinance : public TOpenAmountForm
{
    Q_OBJECT
public:
    explicit Tf_MultiFinance(QWidget *parent = nullptr);

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    void cbxProductChange() override;
    bool numberAccepted() override;
};
