// The pay-TV screen: bills with a fixed or open amount and, for voucher families, a second
// list from which the real product code is read. Each product goes to its own host.
#pragma once

#include "billers/openAmountForm.h"

class QComboBox;
class QLabel;

class Tf_Televisi : public TOpenAmountForm
{
    Q_OBJECT
public:
    explicit Tf_Televisi(QWidget *parent = nullptr);

    QLabel *lblKodeVoucer;
    QComboBox *cbxKodeVoucer;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    QByteArray inquiryProduct() const override;
    void cbxProductChange() override;
    bool purchase() const override { return !m_change.vouchers.isEmpty(); }

private:
    paytv::ProductChange m_change; // of the chosen product
};

// actTelevisi and actMultiFinance.
void RegisterPayTvForms();
