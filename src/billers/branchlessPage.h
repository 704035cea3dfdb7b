// The branchless-banking screens' shared parts: TBranchlessForm, the base of the savings and
// the transfer screens (their payment rules: field 39 alone decides, field 62 printed alone with
// the flag false, the helpdesk text for a payment without a usable answer, field 62 of a refusal
// with its "|" as the screen's line break); and BranchlessPage, the check-then-pay page (account,
// amount, "&CEK REKENING", memo, ADMIN BANK, TOTAL, PIN, an optional one-time code, the pay
// button) of the deposit, the withdrawal and the transfer. A page keeps its check answer in a
// template of its own and what it shows as a plain value that refresh() puts on the widgets; it
// hands the template to the form's core only for the one payment built on it.
#pragma once

#include "shell/productForm.h"

#include "products/branchless.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TvkRupiahEdit;

inline constexpr char CheckFailedText[] = "PENGECEKAN REKENING GAGAL,\rSILAHKAN DICOBA KEMBALI";
inline constexpr char CheckUnreadableText[] =
    "JAWABAN CEK REKENING TIDAK DAPAT DIBACA, SILAHKAN DICOBA KEMBALI";
inline constexpr char NoCheckText[] = "LAKUKAN CEK REKENING TERLEBIH DAHULU";
inline constexpr char EmptyAccountText[] = "NOMOR REKENING MASIH KOSONG";
inline constexpr char ShortAccountText[] = "NOMOR REKENING TERLALU PENDEK";
inline constexpr char EmptyPinText[] = "PIN MASIH KOSONG";
inline constexpr char EmptyOtpText[] = "PIN OTP KOSONG";

// "TRANSAKSI DITOLAK (RC " + Code + ")": a refusal without a text of the host's.
QByteArray refusedWithoutText(const QByteArray &Code);

class TBranchlessForm : public TProductForm
{
    Q_OBJECT
public:
    // The frame: the header strip titled Title, the screen's own rows (body()) and under them
    // "&BATAL" (buClear, running buClearClick()); "&TUTUP" (BitBtn2) in the corner.
    TBranchlessForm(QWidget *parent, const QString &title, const char *objectName);

    QPushButton *buClear;
    QPushButton *BitBtn2;

    virtual void buClearClick() = 0;

protected:
    friend class BranchlessPage;

    QVBoxLayout *body() const { return m_body; }

    // A payment's rules on these screens: accepted on field 39 alone, the receipt field 62 with
    // the flag false; no usable answer shows NoAnswerText; a refusal its field 62 with every "|"
    // as LineBreak (refusedWithoutText when it has none).
    PaymentRules branchlessRules(const QByteArray &NoAnswerText, const QByteArray &LineBreak);
    // Pays Request on Template (spent by it) under Rules through the form's core; the caller
    // ends it with finishPayment (receipt, balance and "TRANSAKSI SELESAI", or the rules' box).
    PaymentOutcome payOn(const QByteArray &Template, const TPaymentRequest &Request,
                         QPushButton *Button, const PaymentRules &Rules);

private:
    QVBoxLayout *m_body;
};

// What one page calls its controls and says.
struct BranchlessPageWords {
    const char *account;
    const char *amount;
    const char *check;
    const char *memo;
    const char *adminFee;
    const char *total;
    const char *pin;
    const char *otp; // nullptr: the page has no one-time code
    const char *pay;
    QString accountLabel;
    QString amountLabel;
    QString payText;
    QByteArray zeroAmountText;
    QByteArray question;
    QByteArray noAnswerText;
    bool handsOutCash = false; // the withdrawal: its confirmation and end box name the cash
};

// An accepted check: what the payment is built on and names.
struct BranchlessCheck {
    QByteArray product;
    QByteArray account;
    CheckAnswer shown;
};

class BranchlessPage : public QObject
{
    Q_OBJECT
public:
    // Product gives the check's product, Bank121 its field 121 (empty: none), both when the
    // check is sent.
    BranchlessPage(TBranchlessForm &Form, QWidget *Parent, BranchlessPageWords Words,
                   std::function<QByteArray()> Product, std::function<QByteArray()> Bank121 = {});

    QWidget *box() const { return m_box; }
    QLineEdit *txtNorek;
    TvkRupiahEdit *txtNominal;
    QPushButton *btnCekRek;
    QPlainTextEdit *txtInfo;
    TvkRupiahEdit *txtAdmin;
    TvkRupiahEdit *txtTotal;
    QLineEdit *txtPin;
    QLineEdit *txtPinOTP = nullptr;
    QPushButton *btnBayar;

    // "&CEK REKENING".
    void checkClick();
    // The pay button: the payment on the check, then BATAL whatever came of it.
    void payClick();
    // BATAL: the entries, what the check showed and its template emptied, the account focused.
    void clear();
    // The check is no longer the one shown (another bank chosen): dropped, its amounts emptied.
    void dropCheck();

    const std::optional<BranchlessCheck> &checked() const { return m_checked; }
    bool templateKept() const { return !m_template.isEmpty(); }

private:
    void refresh();

    TBranchlessForm &m_form;
    BranchlessPageWords m_words;
    std::function<QByteArray()> m_product;
    std::function<QByteArray()> m_bank121;
    QWidget *m_box;
    std::optional<BranchlessCheck> m_checked; // what the page shows
    PaymentTemplate m_template;               // the check answer the payment is built on
};
