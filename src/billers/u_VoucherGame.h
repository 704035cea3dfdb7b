// The game-voucher screen: a game and one of its denominations from the host's price list,
// priced by the host for the customer's phone number, paid at that price on the game host
// (entry 27). The pay-TV screens' base with a fixed price and no brand pictures.
#pragma once

#include "billers/openAmountForm.h"

#include "products/priceLists.h"

class QComboBox;
class QLabel;

class Tf_VoucherGame : public TOpenAmountForm
{
    Q_OBJECT
public:
    explicit Tf_VoucherGame(QWidget *parent = nullptr);

    QLabel *lblKodeVoucer;
    QComboBox *cbxKodeVoucer;

    void FormShow();
    void setDenom();

protected:
    void showEvent(QShowEvent *event) override;
    QByteArray inquiryProduct() const override;
    QByteArray loggedProduct() const override { return inquiryProduct(); }
    void cbxProductChange() override;
    bool purchase() const override { return true; }

private:
    QList<pricelist::PriceEntry> m_games;
};

// actVoucherGame.
void RegisterGameVoucherForms();
