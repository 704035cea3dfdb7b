// The electricity postpaid list screen (product 100301): customers inquired one by one into a
// list, then paid in one run on the shared payment run (journal, run lock, summary), each with
// its receipt and the follow-up sheets its answer announces. Also what the detail screen shares
// with it: the bill read from an accepted inquiry answer.
#pragma once

#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "transaction/paymentRunPayer.h"

#include <QByteArray>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class TvkRupiahEdit;

inline constexpr char PostpaidProduct[] = "100301";
inline constexpr char PostpaidTitle[] = "PEMBAYARAN REKENING LISTRIK";
inline constexpr char IdpelWrongText[] = "IDPEL YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
inline constexpr char InquiryTroubleText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";

// One bill as an accepted inquiry answer gives it.
struct PostpaidBill {
    QByteArray id;
    QByteArray name;
    QByteArray periods; // field 62
    QByteArray tariff;  // the pieces of Reference2; a missing piece stays empty
    QByteArray power;
    QByteArray sheets;
    QByteArray marker; // the fourth piece of exactly four, trimmed ("JPA")
    QByteArray reference1; // trimmed
    qint64 adminFee = 0;
    qint64 amount = 0; // field 4
    qint64 bill() const { return amount - adminFee; }
};

// The bill of an accepted answer, or the text that tells why it cannot be used (a record
// shorter than its layout, no customer in it, field 4 not a whole positive amount or below the
// admin fee). Number: what the cashier typed, for the text.
std::optional<PostpaidBill> readPostpaidBill(const THostAnswer &Answer, const QByteArray &Number,
                                             QByteArray *Why);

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
