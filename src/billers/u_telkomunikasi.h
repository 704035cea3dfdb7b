// The telecom postpaid screen: telephone and mobile bills of several customers and products
// inquired one by one into a list, each on its product's host, then paid in one run from the
// cash field (two Enters and "Cetak Rekening ?") on the shared payment run, each row on its own
// product's entry, with its receipt and the balance after it.
#pragma once

#include "billers/u_plnPostpaidVX.h"

#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "transaction/paymentRunList.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TRunCashGate;
class TvkRupiahEdit;

inline constexpr char TelecomTitle[] = "PEMBAYARAN TELEKOMUNIKASI";
inline constexpr char TelecomInquiryTroubleText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi. !";

// Makes the screen available to its menu action.
void RegisterTelecomForm();

class Tf_Telkomunikasi : public TProductForm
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

    QComboBox *cbxProduk;
    QLineEdit *txtIdpel;
    QPushButton *btnProses;
    QLabel *imgTelkom;
    QLabel *imgHalo;
    QLabel *imgMatrix;
    QLabel *imgXplore;
    QLabel *imgEsia;
    QLabel *imgSmart;
    QTableWidget *sgPerorangan;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    void FormCreate();
    void FormShow();
    void cbxProdukChange(int Index);
    void btnProsesClick();
    void buClearClick();

    // The product chosen (its code), empty when the list offers none.
    const QByteArray &product() const { return m_product; }
    const PaymentList &list() const { return m_list; }
    // The report of the last run, for the tests and the benchmark.
    const std::optional<PaymentRunReport> &lastRun() const { return m_lastRun; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void inquire(const QByteArray &Number);
    void addRow(const THostAnswer &Answer, const QByteArray &Number);
    void showDuplicate(const QByteArray &Id);
    // The grid and the total as the list holds them.
    void refresh();
    void payList();
    PaymentRules runRules();
    static TPaymentRequest unitRequest(const PaymentUnit &Unit);

    QByteArrayList m_codes; // the product list's codes, one per item
    QByteArray m_product;
    PaymentList m_list{PaymentList::Grouping::PerRow};
    QList<PostpaidBill> m_bills; // beside the list's rows, what the grid shows of each
    TPaymentRunScreen *m_runs;
    TRunCashGate *m_gate = nullptr;
    std::function<void()> m_inquiryAction;
    std::optional<PaymentRunReport> m_lastRun;
};
