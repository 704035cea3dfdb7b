/*
 * Takes a bank transaction through two host steps: checkClick asks about an account and amount,
 * and payClick pays what the answer showed. Between them the page keeps m_checked, the product,
 * account and sums of the check, and m_template, the body of its answer; a payment needs both, and
 * clear and dropCheck discard them together. The form lends the guarded handlers, the payment
 * rules and payOn, which holds the template only while the payment runs. A failed check or a
 * finished payment empties the page, so the next payment starts with a new check.
 */
#include "billers/branchlessPage.h"

#include "shell/widgetKit.h"

#include "host/serviceEntries.h"

#include "common/typedText.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace widgetkit;

namespace
{

constexpr int AccountLength = 20;
constexpr int PinLength = 6;

// Serves both the PIN and the OTP field. PinLength is only an upper limit.
QLineEdit *pinEdit(QWidget *Parent, const char *Name)
{
    auto *edit = named(new QLineEdit(Parent), Name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(PinLength);
    keepDigitsOnly(edit);
    return edit;
}

} // namespace

// Stands in when a refusal brings no text of its own: code "05" gives "TRANSAKSI DITOLAK (RC 05)".
QByteArray refusedWithoutText(const QByteArray &Code)
{
    return "TRANSAKSI DITOLAK (RC " + Code + ")";
}

TBranchlessForm::TBranchlessForm(QWidget *parent, const QString &title, const char *objectName)
    : TProductForm(parent, title)
{
    setObjectName(QString::fromLatin1(objectName));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    // The base form's own close button under another object name, not a second button.
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *frame = new QVBoxLayout(this);
    // The top margin clears the header strip, and the bottom one leaves room for the close button,
    // which is outside this layout.
    frame->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);
    m_body = new QVBoxLayout;
    frame->addLayout(m_body, 1);
    auto *buttons = new QHBoxLayout;
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));
    buttons->addStretch(1);
    buttons->addWidget(buClear);
    buttons->addSpacing(110); // "&TUTUP" stands in the frame's corner
    frame->addLayout(buttons);
}

// The handler below keeps its texts and style by value, because it runs after this call has
// returned; it also keeps the form's pointer, so the rules must not outlive the form.
PaymentRules TBranchlessForm::branchlessRules(const QByteArray &NoAnswerText,
                                              const QByteArray &LineBreak)
{
    const ReceiptStyle style{ReceiptForm::MainOnly, ReceiptFlagRule::Fixed, false};
    PaymentRules rules = paymentRules(style);
    // Each opening, deposit, withdrawal or transfer is new; only one whose outcome is unknown
    // holds the next.
    rules.sameDay = SameDayRule::AfterKnown;
    rules.notPaid = [this, NoAnswerText, LineBreak, style](const TPaymentRequest &Request,
                                                           const PaymentOutcome &Outcome) {
        QByteArray text;
        if (Outcome.unknown()) {
            // The bank may have moved the money: the helpdesk tells, never a second payment.
            text = NoAnswerText;
        } else if (Outcome.refused()) {
            // Field 62 separates its lines with "|": with "\r" as LineBreak, "A|B" is shown as two
            // lines. An empty field falls back to the response code.
            text = Outcome.answer().field(62);
            text = text.isEmpty() ? refusedWithoutText(Outcome.code())
                                  : ReplaceAll(text, "|", LineBreak);
        } else {
            // showOutcome supplies the text itself here, so the showInfo below is left to the
            // unknown and refused cases.
            return showOutcome(Outcome, Request, style);
        }
        showInfo(text);
        return text;
    };
    return rules;
}

// The template is set just before the payment and cleared before the outcome is returned, so no
// later request of this form can pick it up.
PaymentOutcome TBranchlessForm::payOn(const QByteArray &Template, const TPaymentRequest &Request,
                                      QPushButton *Button, const PaymentRules &Rules)
{
    keepTemplate(Template);
    const PaymentOutcome outcome = pay(Request, Button, Rules);
    clearTemplate();
    return outcome;
}

// Form is held by reference and must outlive the page. Product and Bank121 are kept as functions
// and called at each check, so they give the choice made at that moment.
BranchlessPage::BranchlessPage(TBranchlessForm &Form, QWidget *Parent, BranchlessPageWords Words,
                               std::function<QByteArray()> Product,
                               std::function<QByteArray()> Bank121)
    : QObject(Parent), m_form(Form), m_words(std::move(Words)), m_product(std::move(Product)),
      m_bank121(std::move(Bank121)), m_box(new QWidget(Parent))
{
    auto *grid = new QGridLayout(m_box);
    txtNorek = named(new QLineEdit(m_box), m_words.account);
    txtNorek->setMaxLength(AccountLength);
    keepDigitsOnly(txtNorek);
    txtNominal = rupiahEdit(m_box, m_words.amount);
    btnCekRek = named(new QPushButton(QStringLiteral("&CEK REKENING"), m_box), m_words.check);
    txtInfo = infoMemo(m_box, m_words.memo);
    m_form.noPaste(txtInfo);
    txtAdmin = rupiahEdit(m_box, m_words.adminFee);
    txtAdmin->setReadOnly(true);
    txtTotal = rupiahEdit(m_box, m_words.total);
    txtTotal->setReadOnly(true);
    txtPin = pinEdit(m_box, m_words.pin);
    // Without m_words.otp there is no OTP field, which is why txtPinOTP is tested before each use.
    if (m_words.otp)
        txtPinOTP = pinEdit(m_box, m_words.otp);
    btnBayar = named(new QPushButton(m_words.payText, m_box), m_words.pay);

    // Each guarded handler is made once and given to both the click and the Enter key, so both
    // ways take the same path.
    const auto check = m_form.guarded([this] { checkClick(); });
    const auto pay = m_form.guarded([this] { payClick(); });
    connect(btnCekRek, &QPushButton::clicked, this, check);
    connect(btnBayar, &QPushButton::clicked, this, pay);
    m_form.enterRuns(txtNorek, [this] { txtNominal->setFocus(); });
    m_form.noPaste(txtNominal, [this] { btnCekRek->setFocus(); });
    m_form.enterRuns(btnCekRek, check);
    if (txtPinOTP) {
        m_form.enterRuns(txtPin, [this] { txtPinOTP->setFocus(); });
        m_form.enterRuns(txtPinOTP, [this] { btnBayar->setFocus(); });
    } else {
        m_form.enterRuns(txtPin, [this] { btnBayar->setFocus(); });
    }
    m_form.enterRuns(btnBayar, pay);

    int row = 0;
    // Takes row by reference, so that the memo and the pay button, placed without it, continue the
    // same count.
    const auto addRow = [&](const QString &Label, QWidget *Field, QWidget *Beside = nullptr) {
        grid->addWidget(new QLabel(Label, m_box), row, 0);
        grid->addWidget(Field, row, 1);
        if (Beside)
            grid->addWidget(Beside, row, 2);
        ++row;
    };
    addRow(m_words.accountLabel, txtNorek);
    addRow(m_words.amountLabel, txtNominal, btnCekRek);
    grid->addWidget(txtInfo, row++, 0, 1, 3);
    addRow(QStringLiteral("ADMIN BANK"), txtAdmin);
    addRow(QStringLiteral("TOTAL Rp"), txtTotal);
    addRow(QStringLiteral("PIN WKE"), txtPin);
    if (txtPinOTP)
        addRow(QStringLiteral("PIN OTP"), txtPinOTP);
    grid->addWidget(btnBayar, row++, 1);
    // Row 2 is the memo, after account in row 0 and amount in row 1; a row added above it must
    // move this stretch too. Column 3 is empty and takes the spare width.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);
}

// Draws the memo and both sums from m_checked alone. Without a check a default answer replaces the
// old figures, so call this after each change of m_checked.
void BranchlessPage::refresh()
{
    const CheckAnswer shown = m_checked ? m_checked->shown : CheckAnswer{};
    setMemoLines(txtInfo, shown.lines);
    TProductForm::setRupiah(txtAdmin, shown.adminFee);
    TProductForm::setRupiah(txtTotal, shown.total);
}

void BranchlessPage::clear()
{
    m_checked.reset();
    m_template.drop();
    txtNorek->clear();
    TProductForm::setRupiah(txtNominal, 0);
    txtPin->clear();
    if (txtPinOTP)
        txtPinOTP->clear();
    refresh();
    txtNorek->setFocus();
}

// Unlike clear, leaves the typed fields and the focus alone, so a check can drop its predecessor
// while its own input stands.
void BranchlessPage::dropCheck()
{
    m_checked.reset();
    m_template.drop();
    refresh();
}

void BranchlessPage::checkClick()
{
    const QByteArray account = latin1(txtNorek);
    const qint64 amount = TProductForm::rupiahOf(txtNominal);
    if (account.isEmpty() || account.size() < MinimumAccountLength) {
        m_form.showInfo(account.isEmpty() ? EmptyAccountText : ShortAccountText);
        txtNorek->setFocus();
        return;
    }
    if (amount < 1) {
        m_form.showInfo(m_words.zeroAmountText);
        txtNominal->setFocus();
        return;
    }
    // Comes after the input tests, so a mistyped entry leaves the earlier check payable; once a
    // request goes out, the old one is gone whatever the answer.
    dropCheck();
    // Read once for both the request and m_checked, so a product chosen later does not change what
    // is paid.
    const QByteArray product = m_product();
    TStepRequest step;
    // No activity-log lines: the core's requests go without them on these screens.
    step.inquiry.product = product;
    step.inquiry.payload = checkPayload(account);
    // The amount goes here as plain digits, 150000 as "150000"; in the payment the same field
    // carries the PIN.
    step.inquiry.data120 = QByteArray::number(amount);
    // Bank121 is optional, and calling an empty std::function would throw.
    step.inquiry.data121 = m_bank121 ? m_bank121() : QByteArray();
    step.inquiry.route = Route{ServiceEntry::Branchless};
    step.rule = AcceptanceRule::Field39Only;
    const TStepResult result = m_form.core().step(step);
    if (result.noAnswer()) {
        m_form.showInfo(CheckFailedText);
        clear();
        return;
    }
    if (!result.accepted()) {
        m_form.showInquiryFailure(result.answer, refusedWithoutText(result.code));
        clear();
        return;
    }
    const std::optional<CheckAnswer> shown = readCheckAnswer(result.answer);
    if (!shown) {
        m_form.showInfo(CheckUnreadableText);
        clear();
        return;
    }
    // Template and check are stored together, and only once the answer has proved readable, since
    // payClick needs both.
    m_template.keep(result.answer.body());
    m_checked = BranchlessCheck{product, account, *shown};
    // The payment reads m_checked, not these fields, so they can be emptied and later typing does
    // not alter it.
    txtNorek->clear();
    TProductForm::setRupiah(txtNominal, 0);
    refresh();
    txtPin->setFocus();
}

void BranchlessPage::payClick()
{
    if (!m_checked || m_template.isEmpty()) {
        m_form.showInfo(NoCheckText);
        txtNorek->setFocus();
        return;
    }
    const QByteArray pin = latin1(txtPin);
    if (pin.isEmpty()) {
        m_form.showInfo(EmptyPinText);
        txtPin->setFocus();
        return;
    }
    const QByteArray otp = txtPinOTP ? latin1(txtPinOTP) : QByteArray();
    if (txtPinOTP && otp.isEmpty()) {
        m_form.showInfo(EmptyOtpText);
        txtPinOTP->setFocus();
        return;
    }
    // Copied out now because the question, the closing message and clear come at different times,
    // and clear resets m_checked.
    const qint64 cash = m_checked->shown.cash();
    if (!m_form.ask(m_words.handsOutCash ? withdrawalQuestion(m_words.question, cash)
                                         : m_words.question)) {
        // Declining discards the check as well, so paying after all takes a new one.
        clear();
        return;
    }
    TBranchlessForm::paymentConfirmed();
    TPaymentRequest request;
    request.product = m_checked->product;
    request.customer = m_checked->account;
    request.route = Route{ServiceEntry::Branchless};
    // The total the cashier was shown, as the amount field was emptied by the check.
    request.fields.amount = QByteArray::number(m_checked->shown.total);
    request.fields.data120 = pin;
    request.fields.data46 = otp;
    PaymentRules rules = m_form.branchlessRules(m_words.noAnswerText, "\r");
    if (m_words.handsOutCash)
        rules.showEnd = [this, cash] { m_form.showInfo(withdrawalDoneText(cash)); };
    // payOn runs first, as an argument, and finishPayment then works on its outcome. The clear
    // that follows does not depend on that outcome.
    m_form.finishPayment(m_form.payOn(m_template.take(), request, btnBayar, rules), request, rules);
    clear();
}
