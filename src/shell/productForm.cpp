/*
 * Carries a product screen from inquiry to receipt. Key filters guard the entry fields, an inquiry
 * fills m_template, and pay() spends that template through a journaled single payment. The outcome
 * then goes to finishPayment(), which either prints, closes the journal and runs the after-payment
 * steps, or shows why nothing was accepted. The bill is kept as plain values in m_bill and copied
 * to the bound widgets by refresh(). The cash from checkCash() and the units set for journaling
 * wait in members until the next payment takes them.
 */
#include "shell/productForm.h"

#include "products/postpaidBill.h"

#include "shell/dmPorts.h"
#include "shell/paymentRunScreen.h"
#include "shell/u_MenuUtama.h"
#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "common/u_EMessage.h"
#include "platform/uProgramClock.h"
#include "transaction/paymentRunPayer.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>

#include <limits>
#include <utility>

namespace
{

// Appended to the screen's message area: with the area "U02" an info box has the code "U02:I-TR".
constexpr char InfoKind[] = ":I-TR";
constexpr char QuestionKind[] = ":C-TR";
constexpr quint8 PlainNumber = 100;
constexpr quint8 ShortCashNumber = 13;
constexpr quint8 DoneNumber = 64;

// The key and mouse rules of one control, as an event filter.
class KeyRules : public QObject
{
public:
    // The parent owns the filter. The callers below pass the watched widget itself, so the filter
    // lives exactly as long as the widget it guards.
    KeyRules(QObject *parent, bool digitsOnly, bool noPaste, std::function<void()> onEnter)
        : QObject(parent), m_digitsOnly(digitsOnly), m_noPaste(noPaste),
          m_onEnter(std::move(onEnter))
    {
    }

protected:
    // Returning true ends the event here and the widget does not see it; false hands it on to the
    // widget as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent *>(event));
        case QEvent::ShortcutOverride: {
            // Claim the paste keys so that no application shortcut takes them first.
            auto *key = static_cast<QKeyEvent *>(event);
            if (m_noPaste && isPaste(key)) {
                // An accepted override makes Qt deliver the keys as an ordinary key press, and
                // keyPress() then deals with the paste.
                event->accept();
                return true;
            }
            return false;
        }
        // The standard edit menu offers Paste, so a field that refuses pasting shows no menu at
        // all.
        case QEvent::ContextMenu:
            return m_noPaste;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button pastes the selection on X11.
            return m_noPaste && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (m_noPaste) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    static bool isPaste(const QKeyEvent *key)
    {
        // matches() wants the exact platform shortcut. The second test looks only for Ctrl among
        // the modifiers, so Ctrl+V with Shift or Alt also held counts as a paste too.
        return key->matches(QKeySequence::Paste) ||
               ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_V);
    }

    // What reaches the field as typed characters: digits, backspace (8), carriage return (13)
    // and the control characters 22 and 24; keys that type nothing (arrows, Delete) pass too.
    static bool digitKeyPasses(const QKeyEvent *key)
    {
        // Tab types character 9 and Delete may type 127, which the check below would refuse, so
        // they are let through by key. Only the first typed character is examined.
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->key() == Qt::Key_Delete)
            return true;
        const char16_t c = text.at(0).unicode();
        return (c >= u'0' && c <= u'9') || c == 8 || c == 13 || c == 22 || c == 24;
    }

    // The order of the tests matters: Ctrl+V types character 22, which digitKeyPasses() lets
    // through, so a paste has to be caught before the digit check.
    bool keyPress(QKeyEvent *key)
    {
        if (m_noPaste && isPaste(key)) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            // A clipboard without text, such as one holding an image, is left alone, but the key
            // is swallowed all the same.
            if (clipboard && !clipboard->text().isEmpty())
                clipboard->clear();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_onEnter) {
                m_onEnter();
                return true;
            }
            // Without a handler, a digits-only field swallows Enter, so it cannot reach the form's
            // default button; other widgets get it as usual, and a memo starts a new line.
            return m_digitsOnly;
        }
        if (m_digitsOnly && !digitKeyPasses(key))
            return true;
        return false;
    }

    bool m_digitsOnly;
    bool m_noPaste;
    std::function<void()> m_onEnter;
};

} // namespace

// --- The bill shown ---------------------------------------------------------------------------

QByteArray memoText(const QByteArrayList &Lines)
{
    return Lines.join('\n');
}

QByteArrayList memoLinesOf(const QByteArrayList &Lines)
{
    // Joining and splitting again counts lines as the memo does: {"a\nb", "c"} gives three. Empty
    // text is handled apart because split() would give one empty line instead of none.
    const QByteArray text = memoText(Lines);
    return text.isEmpty() ? QByteArrayList() : text.split('\n');
}

bool memoLongerThan(const QByteArrayList &Lines, int N, bool Trimmed)
{
    // The size is in bytes and includes the line breaks: {"ab", "cd"} is 5 long, so it is longer
    // than 4 but not longer than 5.
    const QByteArray text = memoText(Lines);
    return (Trimmed ? text.trimmed() : text).size() > N;
}

// --- TProductForm ----------------------------------------------------------------------------

TProductForm::TProductForm(QWidget *parent, const QString &title)
    : TWorkForm(parent, title), m_core(dmPorts())
{
}

TProductForm::TProductForm(QWidget *parent, const QString &title, TransactionPorts &Ports)
    : TWorkForm(parent, title), m_core(Ports)
{
}

TProductForm::~TProductForm() = default;

qint64 TProductForm::answerAmount(const QByteArray &Text)
{
    return digitsAmount(Text);
}

qint64 TProductForm::rupiahOf(const TvkRupiahEdit *Edit)
{
    return rupiahFromCurrency(Edit->GetNumerik());
}

void TProductForm::setRupiah(TvkRupiahEdit *Edit, qint64 Rupiah)
{
    Edit->SetNumerik(currencyFromRupiah(Rupiah));
}

QByteArrayList TProductForm::infoLines(const QByteArray &Field62)
{
    QByteArrayList lines;
    // For example "01A|00|B" loses "01" and gives the lines "A" and "B". A piece such as "000"
    // stays, since only an exact "00" is dropped.
    for (const QByteArray &piece : Explode("|", Field62.mid(2))) {
        if (piece != "00")
            lines.append(piece);
    }
    return lines;
}

QByteArray TProductForm::hostText(const QByteArray &Text)
{
    return receiptTextShown(Text);
}

QByteArray TProductForm::failureText(const QByteArray &ReceiptText)
{
    return hostText(ReplaceAll(ReceiptText, ReceiptStubMarker, QByteArray()));
}

QByteArray TProductForm::inquiryBlockText()
{
    // The :: is needed because this member hides the free function of the same name.
    return ::inquiryBlockText(InquiryLimit);
}

void TProductForm::showInquiryBlock()
{
    showInfo(inquiryBlockText());
}

void TProductForm::inquiryCountStep()
{
    // The counter and the limit do not belong to one form object, so inquiries made on different
    // product screens add up, and paymentConfirmed() on one of them restarts the count for the
    // others.
    if (!countInquiry(InquiryCounter, InquiryLimit, InquiryAllowed))
        showInquiryBlock();
}

void TProductForm::sendOpeningEcho()
{
    QByteArray ignored;
    // Neither the answer nor the result of the call is looked at, so a failed echo does not keep
    // the screen from opening.
    dataModule().SendHostEcho(AdminCode::HostEcho, ignored);
}

void TProductForm::numberKeys(QLineEdit *Edit, std::function<void()> OnEnter)
{
    Edit->setAcceptDrops(false);
    // Call this once per field. A second call adds another filter instead of replacing the first,
    // and Qt asks the newest filter first, so the older OnEnter would no longer run.
    Edit->installEventFilter(new KeyRules(Edit, true, true, std::move(OnEnter)));
}

void TProductForm::noPaste(QWidget *Widget, std::function<void()> OnEnter)
{
    Widget->setAcceptDrops(false);
    Widget->installEventFilter(new KeyRules(Widget, false, true, std::move(OnEnter)));
}

void TProductForm::noPaste(QPlainTextEdit *Memo)
{
    // The memo's menu and mouse events arrive at its viewport.
    noPaste(static_cast<QWidget *>(Memo));
    // The cast above selects the QWidget overload; without it this method would call itself
    // endlessly. The viewport's filter needs no OnEnter, because keys go to the memo itself.
    Memo->viewport()->installEventFilter(new KeyRules(Memo->viewport(), false, true, {}));
}

void TProductForm::enterRuns(QWidget *Widget, std::function<void()> OnEnter)
{
    Widget->installEventFilter(new KeyRules(Widget, false, false, std::move(OnEnter)));
}

void TProductForm::showInfo(const QByteArray &Text)
{
    ShowMessageCode(m_area + InfoKind, PlainNumber, Text);
}

TypedTextReport TProductForm::infoReport() const
{
    // The message code is put together at this call, so a report taken earlier keeps the old area
    // after setMessageArea().
    return messageBoxReport(m_area + InfoKind);
}

bool TProductForm::ask(const QByteArray &Text)
{
    return ShowMessageCode(m_area + QuestionKind, PlainNumber, Text) == MessageButton::Ya;
}

void TProductForm::logInquiry(TInquiryRequest &Request, const QByteArray &Id,
                              const std::optional<QByteArray> &Name)
{
    // Request.product is read here, so it must be set before this call. With id 123, no name and
    // product 50 the first line reads "Inquiry id.123 pc.50".
    const QByteArray head =
        "id." + Id + (Name ? " nm." + *Name : QByteArray()) + " pc." + Request.product;
    Request.logBefore = "Inquiry " + head;
    // The text is captured by value because the answer comes after Id and Name may be gone.
    Request.logAfter = [head](const THostAnswer &Answer) {
        return "Inquiry Resp " + head + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39);
    };
}

void TProductForm::dropsQuote(QComboBox *List, std::function<void()> ClearAmounts)
{
    // The signal also fires when code fills the list or sets its index, not just on the cashier's
    // choice, so a template kept before such a change is lost. With this form as context, the
    // connection ends when the form is destroyed.
    connect(List, &QComboBox::currentIndexChanged, this,
            [this, ClearAmounts = std::move(ClearAmounts)] {
                clearTemplate();
                if (ClearAmounts)
                    ClearAmounts();
            });
}

THostAnswer TProductForm::inquire(const TInquiryRequest &Request)
{
    return m_core.inquire(Request, m_template, ProcessingCode::Inquiry);
}

void TProductForm::dropConnection()
{
    // abort() closes at once and discards unsent data, so a late answer to the failed exchange
    // cannot be read as the answer to the next one.
    dataModule().cliSock->abort();
}

void TProductForm::showInquiryFailure(const THostAnswer &Answer, const QByteArray &EmptyText)
{
    dropConnection();
    QByteArray text = Answer.field(62);
    if (text.isEmpty())
        text = EmptyText;
    showInfo(hostText(text));
}

bool TProductForm::checkCash(TvkRupiahEdit *Cash, TvkRupiahEdit *Total, TvkRupiahEdit *Change)
{
    // With cash 50000 and total 47500 the change is 2500 and 50000 is kept for the journal. Equal
    // amounts pass with change 0. The change field and m_cash are written only when the cash
    // covers the total.
    const qint64 cash = rupiahOf(Cash);
    const qint64 total = rupiahOf(Total);
    if (cash < total) {
        if (cash == 0)
            showInfo("ANDA BELUM MEMASUKAN RUPIAH BAYAR");
        else
            ShowMessageCode(m_area + InfoKind, ShortCashNumber, Total->text().toLatin1());
        Cash->setFocus();
        return false;
    }
    setRupiah(Change, cash - total);
    m_cash = cash;
    return true;
}

void TProductForm::bindBill(QPlainTextEdit *Memo, TvkRupiahEdit *AdminFee, TvkRupiahEdit *Total)
{
    // Binding shows nothing by itself; showBill() or refresh() fills the widgets. The members are
    // QPointers, so a widget destroyed later turns null and is skipped.
    m_billMemo = Memo;
    m_billAdminFee = AdminFee;
    m_billTotal = Total;
}

void TProductForm::showBill(const ShownBill &Bill)
{
    m_bill = Bill;
    refresh();
}

void TProductForm::setBillTotal(qint64 Total)
{
    // Only the total is touched, so the memo and the admin fee on screen stay as they are.
    m_bill.total = Total;
    if (m_billTotal)
        setRupiah(m_billTotal, Total);
}

void TProductForm::refresh()
{
    if (m_billMemo)
        widgetkit::setMemoLines(m_billMemo, m_bill.lines);
    if (m_billAdminFee)
        setRupiah(m_billAdminFee, m_bill.adminFee);
    if (m_billTotal)
        setRupiah(m_billTotal, m_bill.total);
}

void TProductForm::paymentConfirmed()
{
    InquiryCounter = 0;
}

PaymentRules TProductForm::paymentRules(const ReceiptStyle &Style)
{
    PaymentRules rules;
    rules.receipt = Style;
    // The callbacks hold this form's pointer, so the rules must not outlive the screen.
    rules.show = [this](const QByteArray &Text) { showInfo(Text); };
    rules.showEnd = [this] { showPaymentDone(); };
    // Style is copied into this callback. Changing rules.receipt afterwards changes the printed
    // receipt but not the form in which a refusal is shown; for that, replace notPaid as well.
    rules.notPaid = [this, Style](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        return showOutcome(Outcome, Request, Style);
    };
    return rules;
}

PaymentOutcome TProductForm::pay(const TPaymentRequest &Request, QPushButton *Button)
{
    return pay(Request, Button, paymentRules());
}

PaymentOutcome TProductForm::pay(const TPaymentRequest &Request, QPushButton *Button,
                                 const PaymentRules &Rules)
{
    return pay(m_template, Request, Button, Rules);
}

PaymentOutcome TProductForm::pay(PaymentTemplate &Template, const TPaymentRequest &Request,
                                 QPushButton *Button, const PaymentRules &Rules)
{
    // A guarded pointer, since the button may be destroyed while the payment is under way. Its
    // earlier state is restored rather than simply enabled, so a button that was disabled before
    // stays disabled.
    const QPointer<QPushButton> button = Button;
    const bool wasEnabled = button && button->isEnabled();
    if (button)
        button->setEnabled(false);
    const PaymentOutcome outcome = journaledPay(Template, Request, Rules);
    // The host may hold the money: the panel says what it holds before the screen's box.
    if (outcome.unknown())
        PaymentByRules(m_core, Rules).afterUnknown();
    if (button)
        button->setEnabled(wasEnabled);
    return outcome;
}

PaymentOutcome TProductForm::journaledPay(PaymentTemplate &Template,
                                          const TPaymentRequest &Request,
                                          const PaymentRules &Rules)
{
    // Created at the first payment and reused for later ones. The clock is passed as a function,
    // so the time is read when it is needed and not fixed here.
    if (!m_payment)
        m_payment = std::make_unique<SinglePayment>(m_core, paymentJournalRoot(),
                                                    [] { return ProgramNow(); });
    // The cash and the following units are emptied as they are handed over, so they cannot slip
    // into another customer's journal. They are spent even when nothing is sent: a retry has to
    // set them again.
    const PaymentRunHeader header{UserId, PaymentPointId, TerminalId, std::exchange(m_cash, 0)};
    return m_payment->pay(Template, Request, Rules, header, std::exchange(m_following, {}));
}

void TProductForm::paymentPrinted(const PaymentOutcome &Outcome, bool Printed)
{
    if (!m_payment)
        return;
    PrintedReceipts printed;
    printed.receipt = Printed;
    printed.sheetsPrinted = Printed ? 1 : 0;
    // The result must be recorded before close() ends this payment's journal.
    m_payment->printed(Outcome, printed);
    m_payment->close();
}

std::unique_ptr<PaymentJournal> TProductForm::takePaymentJournal()
{
    // Null before the first payment, when there is no SinglePayment yet.
    return m_payment ? m_payment->takeJournal() : nullptr;
}

void TProductForm::completePayment(const PaymentOutcome &Outcome, const ReceiptStyle &Style)
{
    // The empty request is enough here because these single-payment rules print no customer
    // sheets.
    completePayment(Outcome, TPaymentRequest{}, paymentRules(Style));
}

void TProductForm::completePayment(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                                   const PaymentRules &Rules)
{
    PaymentByRules payment(m_core, Rules);
    // What printed goes into the payment's journal as it prints: a crash notice says what to
    // print again.
    payment.receipts(Outcome, Request, [&](const PrintedReceipts &Printed) {
        if (m_payment)
            m_payment->printed(Outcome, Printed);
    });
    // The journal is closed once the receipts are recorded and before afterPaid(), so the balance
    // refresh and the closing box do not hold it open.
    if (m_payment)
        m_payment->close();
    payment.afterPaid();
}

void TProductForm::showPaymentDone()
{
    ShowMessageCode(m_area + InfoKind, DoneNumber, QByteArray());
}

QByteArray TProductForm::showOutcome(const PaymentOutcome &Outcome,
                                     const TPaymentRequest &Request, const ReceiptStyle &Style)
{
    // There is no default case, so the compiler can warn when a new kind lacks its box. The return
    // after the switch serves only a value outside the listed kinds.
    switch (Outcome.kind()) {
    case PaymentOutcome::Kind::Accepted:
        return {};
    case PaymentOutcome::Kind::Refused:
        return showPaymentFailure(receiptText(Outcome.answer(), Style.form));
    case PaymentOutcome::Kind::Unknown:
        // The host may have taken the money: never a text that calls it a failure.
        return showPaymentFailure(unknownOutcomeText(Request.customer));
    case PaymentOutcome::Kind::NoBill:
        showInfo(NothingToPrintText);
        return NothingToPrintText;
    case PaymentOutcome::Kind::NoRoute:
        showInfo(NoRouteText);
        return NoRouteText;
    case PaymentOutcome::Kind::NotPacked:
        showInfo(NotPackedText);
        return NotPackedText;
    case PaymentOutcome::Kind::NotJournaled:
        showInfo(NotJournaledText);
        return NotJournaledText;
    case PaymentOutcome::Kind::HeldToday:
        showInfo(Outcome.heldText());
        return Outcome.heldText();
    }
    return {};
}

QByteArray TProductForm::finishPayment(const PaymentOutcome &Outcome,
                                       const TPaymentRequest &Request, const ReceiptStyle &Style)
{
    return finishPayment(Outcome, Request, paymentRules(Style));
}

QByteArray TProductForm::finishPayment(const PaymentOutcome &Outcome,
                                       const TPaymentRequest &Request, const PaymentRules &Rules)
{
    if (!Outcome.accepted())
        return PaymentByRules(m_core, Rules).notPaid(Request, Outcome);
    completePayment(Outcome, Request, Rules);
    return {};
}

QByteArray TProductForm::showPaymentFailure(const QByteArray &ReceiptText)
{
    // The converted text is both shown and returned, so what a caller records matches what the
    // cashier saw.
    const QByteArray text = failureText(ReceiptText);
    showInfo(text);
    return text;
}
