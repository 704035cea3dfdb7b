/*
 * Takes payment for one booked train ticket. The constructor parses the booking answer and keeps
 * it as the template; the first show turns it into a bill with the insurance premiums on top and
 * looks the booking up in the day's journals. The cash gate then calls pay(), which sends the
 * payment, buys the insurance on approval and returns to the search. InsuredPassengers is shared
 * with the passenger form that filled it, and both buttons' handlers here empty it so that the
 * next booking starts without these entries.
 */
#include "travel/u_keretaapi_payment.h"

#include "travel/dropKeys.h"
#include "travel/oldTrainLink.h"
#include "travel/u_asuransiConfirm.h"
#include "travel/u_keretaApi.h"

#include "shell/paymentRunScreen.h"
#include "shell/runCashGate.h"
#include "shell/widgetKit.h"

#include "host/serviceEntries.h"

#include "common/uLoginState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{

constexpr char Area[] = "F21";
constexpr char InfoCode[] = "F21:I-TR";
constexpr char QuestionCode[] = "F21:C-DB";
constexpr quint8 PlainNumber = 100;
constexpr quint8 LeaveQuestion = 42;
constexpr char DoneText[] = "\r\nTRANSAKSI SELESAI";

} // namespace

Tf_kai_payment::Tf_kai_payment(QWidget *parent, const QByteArray &Answer)
    : TProductForm(parent, QString(), oldTrainPaymentPorts()), m_booking(Answer)
{
    setObjectName(QStringLiteral("Tf_kai_payment"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    setTitle(QStringLiteral("Pemesanan Tiket Kereta Api"));
    // The screen leaves through "K&eluar" or its payment.
    closeButton()->setVisible(false);
    setMessageArea(Area);
    resize(700, 560);
    buildControls();
    // The booking data is the one template: spent by the payment that leaves.
    keepTemplate(Answer);
    // Set without asking m_booking.accepted(): a refused answer is caught in FormShow(), which
    // then shows no bill, and pay() asks for a shown bill as well as a payable state.
    m_state.inquiryAccepted();
    FormCreate();
}

void Tf_kai_payment::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 8);
    lblJudul = named(new QLabel(QStringLiteral(".:: Transaksi Tiket Pembayaran KAI ::."), this),
                     "lblJudul");
    QFont titleFont(QStringLiteral("Tahoma"), 10);
    titleFont.setBold(true);
    lblJudul->setFont(titleFont);
    layout->addWidget(lblJudul);
    display_payment = widgetkit::infoMemo(this, "display_payment");
    new DropKeys(display_payment);
    layout->addWidget(display_payment, 1);

    auto *amounts = new QGridLayout;
    layout->addLayout(amounts);
    txtTotal = widgetkit::rupiahEdit(this, "txtTotal");
    txtTotal->setReadOnly(true);
    txtBayar = widgetkit::rupiahEdit(this, "txtBayar");
    txtKembali = widgetkit::rupiahEdit(this, "txtKembali");
    txtKembali->setReadOnly(true);
    amounts->addWidget(new QLabel(QStringLiteral("Total Tagihan Rp."), this), 0, 0);
    amounts->addWidget(txtTotal, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("Bayar Rp."), this), 1, 0);
    amounts->addWidget(txtBayar, 1, 1);
    amounts->addWidget(new QLabel(QStringLiteral("Kembali Rp."), this), 2, 0);
    amounts->addWidget(txtKembali, 2, 1);
    dxKeluar = named(new QPushButton(QStringLiteral("K&eluar"), this), "dxKeluar");
    dxClose = named(new QPushButton(QStringLiteral("&Batal"), this), "dxClose");
    // Hidden and outside the layout; pay() calls its handler directly as the way back to the
    // search.
    dxClose->setVisible(false);
    amounts->addWidget(dxKeluar, 3, 1);
    amounts->setColumnStretch(2, 1);
    connect(dxKeluar, &QPushButton::clicked, this, guarded([this] { dxKeluarClick(); }));
    connect(dxClose, &QPushButton::clicked, this, guarded([this] { dxCloseClick(); }));

    mmo1 = named(new QPlainTextEdit(this), "mmo1");
    mmo1->setVisible(false);
    mmo1->setPlainText(QString::fromLatin1(m_booking.body()));

    noPaste(txtBayar);
    // The gate takes pointers to the three edits, so it is built after them. It is the only caller
    // of pay() on this screen.
    m_gate = new TRunCashGate(txtBayar, txtTotal, txtKembali, guarded([this] { pay(); }),
                              InfoCode);
    bindBill(display_payment, nullptr, txtTotal);
}

void Tf_kai_payment::FormCreate()
{
    setFooterVisible(false);
}

// Qt can deliver more than one show event to a form, hence the m_shown check in FormShow().
void Tf_kai_payment::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    FormShow();
}

void Tf_kai_payment::closeEvent(QCloseEvent *event)
{
    TProductForm::closeEvent(event);
    setFooterVisible(true);
}

void Tf_kai_payment::FormShow()
{
    setFooterVisible(false);
    txtBayar->setFocus();
    // The rest runs once. A later show hides the footer and focuses the cash field, but neither
    // rebuilds the bill nor reads the journals again.
    if (m_shown)
        return;
    m_shown = true;
    if (!m_booking.accepted()) {
        showInfo(m_booking.refusal());
        return;
    }
    const int insured = int(insuredEntries(InsuredPassengers).size());
    const qint64 premium = rupiahFromCurrency(InsuranceValue);
    // Two insured passengers at a premium of 10000 rupiah give 20000 here, which pay() sends in
    // field 46. With nobody insured it is 0.
    m_premiums = insured * premium;
    ShownBill bill;
    // The call also writes bill.total, the amount pay() later sends.
    bill.lines = paymentDisplay(m_booking, insured, premium, &bill.total);
    bill.customer = m_booking.code();
    TravelBookingCode = m_booking.code();
    showBill(bill);
    // A booking the day's journals hold is never paid again.
    m_state.readJournals(paymentJournalRoot(), ProgramNow().date(),
                         {OldTrainProduct, m_booking.code()});
    // The bill stays readable on the screen, but without its template the booking cannot be paid
    // from here.
    if (m_state.held()) {
        clearTemplate();
        showInfo(ticketHeldText(m_booking.code()));
    }
}

void Tf_kai_payment::pay()
{
    if (!m_state.payable() || !billShown())
        return;
    // The form may be destroyed while the payment or a message is running, so self is checked
    // after such steps before a member is touched.
    const QPointer<Tf_kai_payment> self(this);
    const QByteArray code = m_booking.code();
    const QByteArray amount = QByteArray::number(bill().total);
    // Keeps the cashier from leaving while the payment is under way. It is not enabled again,
    // because the form closes at the end of pay() whatever the outcome.
    dxKeluar->setEnabled(false);
    setCashTaken(rupiahOf(txtBayar)); // as the cash gate found it enough

    TPaymentRequest request;
    request.fields.amount = amount;
    request.fields.data46 = m_premiums > 0 ? QByteArray::number(m_premiums) : QByteArray("0");
    request.fields.data120 = m_booking.field120();
    // What goes out, so that the approval is held against it.
    request.fields.data48 = trainPaymentData48(code);
    request.product = OldTrainProduct;
    request.customer = code;
    request.route = oldTrainRoute();
    request.logBefore = "Payment id." + code + " pc." + OldTrainProduct + " " + amount;
    request.logAfter = [code](const THostAnswer &Answer) {
        return "Payment Resp id." + code + " pc." + OldTrainProduct + " 0." + Answer.mti() +
               " 3." + Answer.field(3) + " 39." + Answer.field(39);
    };

    const ReceiptStyle style{ReceiptForm::With121};
    PaymentRules rules = paymentRules(style);
    // The balance and the end text come after the insurance purchases.
    rules.refreshBalance = false;
    rules.endText = false;
    // A refusal shows the host's receipt text. An unknown outcome, or a booking already held
    // today, shows the held text instead, since the ticket may have been paid. The rest goes to
    // showOutcome(). Each branch returns the text it showed.
    rules.notPaid = [this, code, style](const TPaymentRequest &Request,
                                        const PaymentOutcome &Outcome) -> QByteArray {
        if (Outcome.refused()) {
            const QByteArray text =
                paymentRefusalText(receiptText(Outcome.answer(), style.form));
            showInfo(text);
            return text;
        }
        if (Outcome.unknown() || Outcome.kind() == PaymentOutcome::Kind::HeldToday) {
            const QByteArray text = ticketHeldText(code);
            showInfo(text);
            return text;
        }
        return showOutcome(Outcome, Request, style);
    };

    // The policies are units of the ticket's journal, written before the ticket leaves.
    journalWithNextPayment(policyUnits());
    // The base class's pay() is named in full; this class's own pay() hides it.
    const PaymentOutcome outcome = TProductForm::pay(request, nullptr, rules);
    if (!self)
        return;
    // Recorded before finishPayment(), because leaving() answers from m_state.
    m_state.paid(outcome);
    finishPayment(outcome, request, rules);
    if (!self)
        return;
    // The order matters: the insurance purchase takes the journal of this payment,
    // InsuredPassengers is emptied only after it, and the one balance refresh then covers both
    // ticket and premiums.
    if (outcome.accepted()) {
        buyTravelInsurance(this, OlderTrainInsurance, takePaymentJournal());
        if (!self)
            return;
        InsuredPassengers.clear();
        core().ports().selectEntry(ServiceEntry::OldTrain);
        core().ports().refreshBalance();
        showInfo(DoneText);
    }
    // Reached for refused and unknown payments too, so a second attempt has to start from the
    // search.
    if (self)
        dxCloseClick();
}

TWorkForm::Leaving Tf_kai_payment::leaving() const
{
    return m_state.held() ? Leaving::HeldBooking : Leaving::Nothing;
}

void Tf_kai_payment::dxCloseClick()
{
    close();
    InsuredPassengers.clear();
    if (Tf_kai *search = oldTrainSearchForm())
        search->showAgain();
}

// Unlike dxCloseClick() this does not bring the search form back. Any reply but Ya leaves the
// screen and the insured entries as they were.
void Tf_kai_payment::dxKeluarClick()
{
    if (ShowMessageCode(QuestionCode, LeaveQuestion, QByteArray()) != MessageButton::Ya)
        return;
    InsuredPassengers.clear();
    close();
}
