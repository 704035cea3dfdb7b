// The telecom postpaid screen: telephone and mobile bills of several customers and products
// inquired one by one into a list, each on its product's host, then paid in one run from the
// cash field (two Enters and "Cetak Rekening ?") on the shared payment run, each row on its own
// product's entry, with its receipt and the balance after it.
#pragma once

#include "billers/listScreen.h"
#include "billers/u_plnPostpaidVX.h"

#include <QByteArray>
#include <QList>

class QLabel;

inline constexpr char TelecomTitle[] = "PEMBAYARAN TELEKOMUNIKASI";
inline constexpr char TelecomInquiryTroubleText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi. !";

// Makes the screen available to its menu action.
void RegisterTelecomForm();

class Tf_Telkomunikasi : public TListScreen
{
    Q_OBJECT
public:
    explicit Tf_Telkomunikasi(QWidget *parent = nullptr);

    enum Column {
        ColNo,
        ColId,
        ColName,
        ColSheets,
        ColBill,
        ColAdmin,
        ColTotal,
        ColTemplate,
        ColumnCount
    };

    QLabel *imgTelkom;
    QLabel *imgHalo;
    QLabel *imgMatrix;
    QLabel *imgXplore;
    QLabel *imgEsia;
    QLabel *imgSmart;

    void FormCreate();
    void FormShow() override;
    void cbxProdukChange(int Index);
    void btnProsesClick();
    void buClearClick();

    // The product chosen (its code), empty when the list offers none.
    const QByteArray &product() const { return m_product; }

private:
    void inquire(const QByteArray &Number);
    void addRow(const THostAnswer &Answer, const QByteArray &Number);
    // The grid and the total as the list holds them.
    void refresh();
    void payList();
    PaymentRules runRules();
    static TPaymentRequest unitRequest(const PaymentUnit &Unit);

    QByteArrayList m_codes; // the product list's codes, one per item
    QByteArray m_product;
    QList<PostpaidBill> m_bills; // beside the list's rows, what the grid shows of each
};
