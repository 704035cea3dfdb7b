// The batch multipayment screen: bills of several products and customers (electricity, multi
// finance, telecom, pay-TV, water) inquired into one list, each on its own product's host (a
// water bill page by page), then paid in one run from the cash field, one payment per customer
// and product on that product's host with every receipt sheet, and a result window at the end.
#pragma once

#include "billers/listScreen.h"

#include "products/multipaymentRows.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <utility>

class QComboBox;

inline constexpr char MultipaymentTitle[] = "PEMBAYARAN MULTI PAYMENT";

// Makes the screen available to its menu action.
void RegisterMultipaymentForm();

class Tf_multipayment : public TListScreen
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

    void FormCreate();
    void FormShow() override;
    void cbxkategoriChange(int Index);
    void cbxProdukChange(int Index);
    void btnProsesClick();
    void buClearClick();

    // The chosen product's code and name, empty when the category offers none.
    QByteArray product() const;
    QByteArray productName() const;
    // The result lines of the last run, in run order.
    const QByteArrayList &lastLines() const { return m_lines; }

private:
    void fillProducts();
    void route();
    void inquire(const QByteArray &Id, const QByteArray &Code);
    bool addRows(const THostAnswer &Answer, const QByteArray &Id, const QByteArray &Code,
                 bool First);
    void refresh();
    void payList();
    PaymentRules runRules();
    TPaymentRequest unitRequest(const PaymentUnit &Unit);
    QByteArrayList resultLines(const PaymentRunReport &Report) const;

    QByteArrayList m_items;          // the category's rows, "name|code"
    QList<multipayment::Row> m_rows; // beside the list's rows
    QByteArrayList m_names;          // each row's product name
    qint64 m_answersTotal = 0;
    // Of the run: the period each payment's answer names, and the sheets that did not come.
    QHash<QByteArray, QByteArray> m_paidPeriods;
    QHash<QByteArray, QByteArray> m_runProducts; // product code -> name, of the last run's list
    QHash<QByteArray, QList<std::pair<int, int>>> m_missingSheets;
    QByteArrayList m_lines;
};
