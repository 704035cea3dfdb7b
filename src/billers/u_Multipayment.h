// The batch multipayment screen: bills of several products and customers (electricity, multi
// finance, telecom, pay-TV, water) inquired into one list, each on its own product's host (a
// water bill page by page), then paid in one run from the cash field, one payment per customer
// and product on that product's host with every receipt sheet, and a result window at the end.
#pragma once

#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "products/multipaymentRows.h"

#include "transaction/paymentRunList.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TRunCashGate;
class TvkRupiahEdit;

inline constexpr char MultipaymentTitle[] = "PEMBAYARAN MULTI PAYMENT";

// Makes the screen available to its menu action.
void RegisterMultipaymentForm();

class Tf_multipayment : public TProductForm
{
    Q_OBJECT
public:
    explicit Tf_multipayment(QWidget *parent = nullptr);

    enum Column {
        ColNo,
        ColId,
        ColProduct,
        ColName,
        ColSheets,
        ColPeriod,
        ColBill,
        ColAdmin,
        ColTotal,
        ColCode,
        ColUnit,
        ColAnswer,
        ColumnCount
    };

    QComboBox *cbxkategori;
    QComboBox *cbxProduk;
    QLineEdit *txtIdpel;
    QPushButton *btnProses;
    QTableWidget *sgPerorangan;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    void FormCreate();
    void FormShow();
    void cbxkategoriChange(int Index);
    void cbxProdukChange(int Index);
    void btnProsesClick();
    void buClearClick();
    QString sgPeroranganGridHint() const;

    // The chosen product's code and name, empty when the category offers none.
    QByteArray product() const;
    QByteArray productName() const;
    const PaymentList &list() const { return m_list; }
    const std::optional<PaymentRunReport> &lastRun() const { return m_lastRun; }
    // The result lines of the last run, in run order.
    const QByteArrayList &lastLines() const { return m_lines; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillProducts();
    void route();
    void inquire(const QByteArray &Id, const QByteArray &Code);
    bool addRows(const THostAnswer &Answer, const QByteArray &Id, const QByteArray &Code,
                 bool First);
    void refresh();
    bool sumMatches();
    void payList();
    PaymentRules runRules();
    TPaymentRequest unitRequest(const PaymentUnit &Unit);
    QByteArrayList resultLines(const PaymentRunReport &Report) const;

    QByteArrayList m_items; // the category's rows, "name|code"
    PaymentList m_list{PaymentList::Grouping::PerCustomer};
    QList<multipayment::Row> m_rows; // beside the list's rows
    QByteArrayList m_names;          // each row's product name
    qint64 m_answersTotal = 0;
    // Of the run: the period each payment's answer names, and the sheets that did not come.
    QHash<QByteArray, QByteArray> m_paidPeriods;
    QHash<QByteArray, QList<std::pair<int, int>>> m_missingSheets;
    QByteArrayList m_lines;
    TPaymentRunScreen *m_runs;
    TRunCashGate *m_gate = nullptr;
    std::function<void()> m_inquiryAction;
    std::optional<PaymentRunReport> m_lastRun;
};
