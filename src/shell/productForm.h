// The shared behaviour of every product screen on top of the transaction core: the work-area
// frame, the key and paste rules, the cash check, the confirmation, the payment template the
// core spends, the receipt and balance refresh, the boxes for each outcome and the inquiry
// block. A screen keeps its own controls and the order of its steps.
#pragma once

#include "shell/workForm.h"

#include "transaction/journaledPayment.h"
#include "transaction/paymentRules.h"
#include "transaction/transactionCore.h"

#include "common/typedText.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TvkRupiahEdit;

// The box of a payment with no bill on screen.
inline constexpr char NothingToPrintText[] = "Tidak ada data yang akan dicetak!";

// The bill a single-bill screen shows, as plain values: the info memo's lines, the customer and
// the amounts. The screen decides from it; refresh() puts it on the widgets.
struct ShownBill {
    QByteArrayList lines;
    QByteArray customer;
    qint64 adminFee = 0;
    qint64 total = 0;
};

// The info memo as it holds Lines: its text ("\n" between the lines) and its lines again (a line
// with a line break in it is two lines there).
QByteArray memoText(const QByteArrayList &Lines);
QByteArrayList memoLinesOf(const QByteArrayList &Lines);
// "The memo holds more than N characters", of its text trimmed when Trimmed.
bool memoLongerThan(const QByteArrayList &Lines, int N, bool Trimmed);

class TProductForm : public TWorkForm
{
    Q_OBJECT
public:
    explicit TProductForm(QWidget *parent = nullptr, const QString &title = QString());
    // A screen whose exchanges go out through ports of its own.
    TProductForm(QWidget *parent, const QString &title, TransactionPorts &Ports);
    ~TProductForm() override;

    // The accepted inquiry answer the next payment is built on; empty when no bill is shown.
    const PaymentTemplate &paymentTemplate() const { return m_template; }

    // --- The bill shown ------------------------------------------------------------------------
    const ShownBill &bill() const { return m_bill; }
    // The memo of the bill holds more than N characters (its text trimmed when Trimmed).
    bool billShown(int N = 0, bool Trimmed = true) const
    {
        return memoLongerThan(m_bill.lines, N, Trimmed);
    }
    // Line N of the memo of the bill, from 0; empty past its end.
    QByteArray line(int N) const { return memoLinesOf(m_bill.lines).value(N); }

    // --- Amounts -------------------------------------------------------------------------------
    // An amount text of an answer: its value when it is digits only, else 0.
    static qint64 answerAmount(const QByteArray &Text);
    static qint64 rupiahOf(const TvkRupiahEdit *Edit);
    static void setRupiah(TvkRupiahEdit *Edit, qint64 Rupiah);

    // --- Texts -----------------------------------------------------------------------------------
    // Field 62 of an inquiry answer as memo lines: its first two characters dropped, split at
    // "|", every piece that is exactly "00" left out.
    static QByteArrayList infoLines(const QByteArray &Field62);
    // A host text for the message box: every "|" a line break, layout tags taken off.
    static QByteArray hostText(const QByteArray &Text);
    // A receipt text of a failed payment for the message box: "[*-*]" removed, "|" a line break.
    static QByteArray failureText(const QByteArray &ReceiptText);

    // --- Inquiry block ---------------------------------------------------------------------------
    // inquiryBlockText of the current InquiryLimit.
    static QByteArray inquiryBlockText();
    void showInquiryBlock();
    // The count step at the end of an inquiry handler: counts, blocks at the limit, and shows
    // the block message while blocked.
    void inquiryCountStep();

protected:
    // --- Frame -----------------------------------------------------------------------------------
    // The opening echo "001" to the selected transaction host; its answer is not read.
    static void sendOpeningEcho();

    // --- Key rules -------------------------------------------------------------------------------
    // Number field: only digits, backspace, Enter and the cut and paste keys reach it; Enter runs
    // OnEnter (when given). Paste and the context menu are refused as with noPaste().
    void numberKeys(QLineEdit *Edit, std::function<void()> OnEnter);
    // Ctrl+V (and the other paste gestures) empty a clipboard holding text and insert nothing; a
    // context menu is not shown. Enter runs OnEnter when given.
    void noPaste(QWidget *Widget, std::function<void()> OnEnter = {});
    void noPaste(QPlainTextEdit *Memo);
    // Enter (or the keypad's Enter) on a button runs OnEnter.
    void enterRuns(QWidget *Widget, std::function<void()> OnEnter);

    // --- Message box -----------------------------------------------------------------------------
    // The screen's message area: "U02" unless the screen sets another ("F02", "F20", "F21").
    const QByteArray &messageArea() const { return m_area; }
    void setMessageArea(const QByteArray &Area) { m_area = Area; }
    // Area + ":I-TR", 100.
    void showInfo(const QByteArray &Text);
    // Area + ":C-TR", 100: true when the cashier chose "&Ya".
    bool ask(const QByteArray &Text);
    // The typed-text checks' refusals in the screen's info box (as showInfo).
    TypedTextReport infoReport() const;

    // --- Inquiry ---------------------------------------------------------------------------------
    // The log lines of most screens: "Inquiry id." + Id [+ " nm." + Name] + " pc." + product,
    // and after the answer "Inquiry Resp id." ... + " 0." MTI " 3." field 3 " 39." field 39.
    static void logInquiry(TInquiryRequest &Request, const QByteArray &Id,
                           const std::optional<QByteArray> &Name = std::nullopt);
    // Through the core: the template is dropped and keeps the answer when it is accepted for
    // "380000". The caller shows it.
    THostAnswer inquire(const TInquiryRequest &Request);
    // A refused or missing inquiry answer: the connection is dropped and field 62 (or
    // EmptyText when it is empty) shown.
    void showInquiryFailure(const THostAnswer &Answer, const QByteArray &EmptyText);
    static void dropConnection();

    // A list that decides what is sold (voucher, denomination, bank): any change of it drops the
    // template, and ClearAmounts empties the amounts shown.
    void dropsQuote(QComboBox *List, std::function<void()> ClearAmounts);

    void keepTemplate(const QByteArray &Body) { m_template.keep(Body); }
    void clearTemplate() { m_template.drop(); }

    // The widgets that show the bill: its memo, admin fee and total (each may be null).
    void bindBill(QPlainTextEdit *Memo, TvkRupiahEdit *AdminFee, TvkRupiahEdit *Total);
    // Keeps Bill as the bill shown and refreshes.
    void showBill(const ShownBill &Bill);
    // No bill shown any more; the screen's reset empties its widgets as it always has.
    void clearBill() { m_bill = {}; }
    // The total changed (a chosen nominal): kept and shown.
    void setBillTotal(qint64 Total);
    // Puts the bill on the bound widgets.
    void refresh();

    // --- Payment ---------------------------------------------------------------------------------
    // Cash below total: "ANDA BELUM MEMASUKAN RUPIAH BAYAR" for no cash, else the short-cash
    // message with the total's text; the cash field takes the focus. True when the cash covers
    // the total, and then the change is shown.
    bool checkCash(TvkRupiahEdit *Cash, TvkRupiahEdit *Total, TvkRupiahEdit *Change);
    // The cash the cashier took for the next payment, on a screen that checks it itself
    // (checkCash keeps it too): its journal names it, and so does a crash notice.
    void setCashTaken(qint64 Cash) { m_cash = Cash; }
    // After "&Ya": the inquiry counter starts again before anything is sent.
    static void paymentConfirmed();
    // The screen's payment rules: a single payment's (the receipt in Style, "ASLI", no sheets, the
    // balance refreshed and "TRANSAKSI SELESAI" after it), with the screen's boxes in its message
    // area: a payment not accepted as showOutcome shows it. A screen changes the values it
    // needs; its runs take the same rules.
    PaymentRules paymentRules(const ReceiptStyle &Style = {});
    // Sends the payment on the template, which it spends (an empty one sends nothing), under
    // Rules (paymentRules() when not given). Button is disabled while the payment is under way,
    // then given its earlier state back. The payment is a run of one unit (SinglePayment): its
    // "sent" line on the disk before it leaves, then its outcome and receipts, with the cash
    // the last checkCash took; a customer the day's journals hold for the product under the
    // rules' same-day rule is not sent (HeldToday).
    PaymentOutcome pay(const TPaymentRequest &Request, QPushButton *Button = nullptr);
    PaymentOutcome pay(const TPaymentRequest &Request, QPushButton *Button,
                       const PaymentRules &Rules);
    // The same on a template of the screen's own (a built payment).
    PaymentOutcome pay(PaymentTemplate &Template, const TPaymentRequest &Request,
                       QPushButton *Button, const PaymentRules &Rules);
    // What the receipt of the last accepted payment printed, when the screen prints it itself:
    // journaled, and the payment's journal closed.
    void paymentPrinted(const PaymentOutcome &Outcome, bool Printed);
    // An accepted payment: the receipt "ASLI" printed in Style, the balance refreshed, "TRANSAKSI
    // SELESAI". A failed print has been shown by then and does not stop the rest.
    void completePayment(const PaymentOutcome &Outcome, const ReceiptStyle &Style = {});
    // The same under Rules: the receipt, the sheets of Request's customer where the rules ask
    // for them, and what follows a paid payment.
    void completePayment(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                         const PaymentRules &Rules);
    // The box of an outcome that is not accepted: a refusal's receipt text in Style
    // (failureText); for every unknown outcome (no answer, timed out, cut, mismatched) the one
    // unknown-outcome text and nothing that says to try again; "Tidak ada data yang akan
    // dicetak!" when there was no bill, NoRouteText, NotPackedText, NotJournaledText or the
    // day's payment of the customer when nothing was sent. Gives the text as shown.
    QByteArray showOutcome(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                           const ReceiptStyle &Style = {});
    // An accepted payment completes; any other outcome is shown as showOutcome does. Gives the
    // text as shown, empty after an accepted payment.
    QByteArray finishPayment(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                             const ReceiptStyle &Style = {});
    // The same under Rules (their box for an outcome not accepted).
    QByteArray finishPayment(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                             const PaymentRules &Rules);
    // "TRANSAKSI SELESAI" in the screen's message area.
    void showPaymentDone();
    // A refused or missing payment answer: the text shown; gives the text as shown.
    QByteArray showPaymentFailure(const QByteArray &ReceiptText);

    // Units journaled with the next payment after its own (numbered from 2), never sent by it:
    // what the screen pays once that payment is accepted (a ticket's policies). A crash in
    // between leaves them in its journal, and the next start names them.
    void journalWithNextPayment(const QList<PaymentUnit> &Units) { m_following = Units; }
    // After an accepted payment that had units journaled with it: its journal, still open, for
    // them; null otherwise.
    std::unique_ptr<PaymentJournal> takePaymentJournal();

    TransactionCore &core() { return m_core; }

private:
    PaymentOutcome journaledPay(PaymentTemplate &Template, const TPaymentRequest &Request,
                                const PaymentRules &Rules);

    TransactionCore m_core;
    PaymentTemplate m_template;
    ShownBill m_bill;
    QPointer<QPlainTextEdit> m_billMemo;
    QPointer<TvkRupiahEdit> m_billAdminFee;
    QPointer<TvkRupiahEdit> m_billTotal;
    QByteArray m_area = "U02";
    // The last payment, its journal open until its receipts are recorded (or, with units
    // journaled after it, until they are paid).
    std::unique_ptr<SinglePayment> m_payment;
    qint64 m_cash = 0; // the cash the last checkCash found enough, for the next payment
    QList<PaymentUnit> m_following; // journaled with the next payment
};
