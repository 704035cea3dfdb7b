// The electricity postpaid list screen (product 100301): customers inquired one by one into a
// list, then paid in one run on the shared payment run (journal, run lock, summary), each with
// its receipt and the follow-up sheets its answer announces. The bill of an answer is read by
// readPostpaidBill (products/postpaidBill.h).
#pragma once

#include "products/postpaidBill.h"

#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "transaction/paymentRunPayer.h"

#include <QByteArray>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class TvkRupiahEdit;

inline constexpr char PostpaidTitle[] = "PEMBAYARAN REKENING LISTRIK";
inline constexpr char IdpelWrongText[] = "IDPEL YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
inline constexpr char InquiryTroubleText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";

// The inquiry payload: the IDPEL left-aligned in 20, ReceiptGrouping, "0".
QByteArray postpaidPayload(const QByteArray &Idpel);

// The box of a list row whose payment was not accepted: a refusal's receipt text in Form, the
// unknown-outcome text (never "try again"), NoRouteText, else the standard failure text naming
// the id and OperatorName; without the stub mark, "|" left for the screen's line breaks.
QByteArray rowFailureText(const QByteArray &Id, const PaymentOutcome &Outcome, ReceiptForm Form);

// Makes both postpaid screens available to their menu actions.
void RegisterPostpaidForms();

class Tf_pln_postpaidvx : public TProductForm
{
    Q_OBJECT
public:
    explicit Tf_pln_postpaidvx(QWidget *parent = nullptr);

    enum Column {
        ColNo,
        ColId,
        ColName,
        ColPeriod,
        ColTariff,
        ColPower,
        ColSheets,
        ColBill,
        ColAdmin,
        ColTotal,
        ColTemplate,
        ColumnCount
    };

    QLineEdit *txtIdpel;
    QPushButton *btnInqPostpaid;
    QTableWidget *sgPerorangan;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *btnBayar;
    QPushButton *btnHapus;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    void FormCreate();
    void FormShow();
    void buClearClick();
    void btnInqPostpaidClick();
    void btnHapusClick();
    void btnBayarClick();

    const PaymentList &list() const { return m_list; }
    // The report of the last run, for the tests and the benchmark.
    const std::optional<PaymentRunReport> &lastRun() const { return m_lastRun; }

protected:
    void showEvent(QShowEvent *event) override;
    void dxButton1Click() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void addRow(const THostAnswer &Answer, const QByteArray &Number);
    void renumber();
    void showTotal();
    // The row's failure box during a run; gives the text shown.
    QByteArray showRowFailure(const QByteArray &Id, const PaymentOutcome &Outcome);
    // The payment rules of the run: the receipt with its stub, the sheets, a box per row not paid.
    PaymentRules runRules();
    static TPaymentRequest unitRequest(const PaymentUnit &Unit);
    static void placeMessageInfo();

    PaymentList m_list;
    TPaymentRunScreen *m_runs;
    std::optional<PaymentRunReport> m_lastRun;
};
