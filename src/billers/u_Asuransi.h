// The insurance screen: the stand-alone travel insurance (product 900011 on entry 32) bought for
// one person at the login profile's premium, and the bill flow for a product paid by contract
// number when the product list offers no travel insurance.
#pragma once

#include "billers/contributionForm.h"

#include <QByteArray>
#include <QByteArrayList>

class QDateEdit;

inline constexpr char NoPremiumText[] = "PREMI ASURANSI BELUM TERSEDIA, TRANSAKSI TIDAK DIKIRIM.";

// Field 120 of a stand-alone purchase: name, KTP, birth date and first day of cover
// ("ddMMyyyy"), mobile number, each followed by " # "; the texts as typed.
QByteArray standAloneData120(const QByteArray &Name, const QByteArray &Ktp, const QDate &Birth,
                             const QDate &Cover, const QByteArray &Mobile);

class Tf_Asuransi : public TContributionForm
{
    Q_OBJECT
public:
    explicit Tf_Asuransi(QWidget *parent = nullptr);

    QComboBox *cbxProduct;
    QGroupBox *grpData;
    QLineEdit *txtNama;
    QLineEdit *txtNoKtp;
    QDateEdit *dtpTglLahir;
    QDateEdit *dtpAktifAsuransi;
    TvkRupiahEdit *txtTotalBayar;
    QLineEdit *txtNoHp;
    QPushButton *btnBeli;

    void FormCreate();
    void cbxProductChange();
    void btnBeliClick();

    bool standAlone() const { return productCode() == "900011"; }

protected:
    void ResetScreen() override;

private:
    QByteArrayList m_codes; // the product list's codes, one per item
};
