// The water screen: open water bills of several customers of the chosen company, each fetched
// page by page into one list (a row per billing period), then paid in one run from the cash field
// (two Enters and "Cetak Rekening ?"), one payment per customer for the sum of its rows, with its
// receipt and every sheet the host announces.
#pragma once

#include "billers/listScreen.h"

#include "products/waterBills.h"

#include "common/uSharedState.h"

#include <QByteArray>
#include <QList>

class QPushButton;

inline constexpr char WaterTitle[] = "PEMBAYARAN PDAM";

// True while the second water host (codes from 400420) is the one this screen selected last;
// outlives the form.
inline bool PdamSecondHost = false;
inline const bool PdamSecondHostReset = RegisterSharedStateReset([] { PdamSecondHost = false; });

// Makes the screen available to its menu action.
void RegisterWaterForm();

class Tf_pdam : public TListScreen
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

    QPushButton *btnSetDefault;

    void FormCreate();
    void FormShow() override;
    void cbxProdukChange(int Index);
    void btnSetDefaultClick();
    void btnProsesClick();
    void buClearClick();

    // The chosen company's code, empty when none is chosen.
    QByteArray product() const;

private:
    void InquireCustomer(const QByteArray &Id, const QByteArray &Code);
    // One accepted answer's rows into the list; false (after its box) when none may be added.
    bool AddBillRows(const THostAnswer &Answer, const QByteArray &Id, const QByteArray &Code,
                     bool First);
    // The grid, the DENDA column and the total as the list holds them.
    void refresh();
    void payList();
    PaymentRules runRules();
    static TPaymentRequest unitRequest(const PaymentUnit &Unit);

    QByteArrayList m_codes;       // the company list's codes, one per item
    QList<water::BillRow> m_rows; // beside the list's rows, what the grid shows of each
    qint64 m_answersTotal = 0;    // field 4 of every answer whose rows were added
    bool m_penaltyShown = false;  // language "1" in the last answer taken
};
