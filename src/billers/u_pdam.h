// The water screen: open water bills of several customers of the chosen company, each fetched
// page by page into one list (a row per billing period), then paid in one run from the cash field
// (two Enters and "Cetak Rekening ?"), one payment per customer for the sum of its rows, with its
// receipt and every sheet the host announces.
#pragma once

#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "products/waterBills.h"

#include "transaction/paymentRunList.h"

#include "common/uSharedState.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TRunCashGate;
class TvkRupiahEdit;

inline constexpr char WaterTitle[] = "PEMBAYARAN PDAM";

// True while the second water host (codes from 400420) is the one this screen selected last;
// outlives the form.
inline bool PdamSecondHost = false;
inline const bool PdamSecondHostReset = RegisterSharedStateReset([] { PdamSecondHost = false; });

// Makes the screen available to its menu action.
void RegisterWaterForm();

class Tf_pdam : public TProductForm
{
    Q_OBJECT
public:
    explicit Tf_pdam(QWidget *parent = nullptr);

    enum Column {
        ColNo,
        ColId,
        ColName,
        ColPeriod,
        ColBill,
        ColPenalty,
        ColAdmin,
        ColTotal,
        ColAnswer,
        ColUnit,
        ColumnCount
    };

    QComboBox *cbxProduk;
    QLineEdit *txtIdpel;
    QPushButton *btnProses;
    QPushButton *btnSetDefault;
    QTableWidget *sgPerorangan;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    void FormCreate();
    void FormShow();
    void cbxProdukChange(int Index);
    void btnSetDefaultClick();
    void btnProsesClick();
    void buClearClick();
    // The hint of the grid's selected row.
    QString sgPeroranganGridHint() const;

    // The chosen company's code, empty when none is chosen.
    QByteArray product() const;
    const PaymentList &list() const { return m_list; }
    // The report of the last run, for the tests and the benchmark.
    const std::optional<PaymentRunReport> &lastRun() const { return m_lastRun; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void InquireCustomer(const QByteArray &Id, const QByteArray &Code);
    // One accepted answer's rows into the list; false (after its box) when none may be added.
    bool AddBillRows(const THostAnswer &Answer, const QByteArray &Id, const QByteArray &Code,
                     bool First);
    void showDuplicate(const QByteArray &Id);
    // The grid, the DENDA column and the total as the list holds them.
    void refresh();
    bool sumMatches();
    void payList();
    PaymentRules runRules();
    static TPaymentRequest unitRequest(const PaymentUnit &Unit);

    QByteArrayList m_codes; // the company list's codes, one per item
    PaymentList m_list{PaymentList::Grouping::PerCustomer};
    QList<water::BillRow> m_rows; // beside the list's rows, what the grid shows of each
    qint64 m_answersTotal = 0;    // field 4 of every answer whose rows were added
    bool m_penaltyShown = false;  // language "1" in the last answer taken
    TPaymentRunScreen *m_runs;
    TRunCashGate *m_gate = nullptr;
    std::function<void()> m_inquiryAction;
    std::optional<PaymentRunReport> m_lastRun;
};
