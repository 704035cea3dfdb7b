/*
 * Takes a plane booking from its code to a paid ticket or a cancellation. The first showing starts
 * a timer that runs the inquiry; an accepted inquiry shows the booking and its total, the cash
 * gate leads to the payment, and a paid ticket is followed by the insurance purchase and the
 * closing. Two states work side by side: m_state follows what the journals and the host say about
 * the payment, while m_payState decides what the cancel and close buttons ask. m_stepTemplate
 * holds the last host answer to build on, and the payment total and the insured passengers are
 * shared with other forms, so they are emptied on closing.
 */
#include "travel/u_pesawat_payment.h"

#include "travel/u_asuransiConfirm.h"
#include "travel/u_pesawat.h"
#include "travel/workAreaFit.h"

#include "shell/dmPorts.h"
#include "shell/paymentRunScreen.h"
#include "shell/runCashGate.h"
#include "shell/widgetKit.h"

#include "products/planeOffer.h"
#include "products/planePayment.h"
#include "products/planeSearch.h"

#include "host/serviceEntries.h"

#include "common/uLoginState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{

constexpr char InfoCode[] = "U02:I-TR";
constexpr char QuestionCode[] = "U02:C-DB";
constexpr quint8 PlainNumber = 100;
constexpr quint8 LeaveAllQuestion = 42;
// A code of 4 characters is refused on the spot; one of 5 goes to the host.
constexpr int MinimumCode = 5;
constexpr int CodeWidth = 20;
constexpr int AmountLength = 18;
constexpr char InquiryFailedText[] = "RC-03: GAGAL MEMPROSES RESPON MESSAGE";
constexpr char RetryCancelQuestion[] =
    "Apakah proses Booking akan dibatalkan?\r\r[Jika Ya, Anda tidak dapat melunasinya lagi]";
constexpr char CancelQuestion[] = "Yakin membatalkan proses pelunasan?\r\r[PELUNASAN AKAN DIBATALKAN !!!]";
const ReceiptStyle TicketReceipt{ReceiptForm::With121, ReceiptFlagRule::One};

void showBox(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, PlainNumber, Text);
}

// Only the yes button counts; any other way out of the box is a no.
bool askedYes(quint8 Number, const QByteArray &Text)
{
    return ShowMessageCode(QuestionCode, Number, Text) == MessageButton::Ya;
}

} // namespace

// Template is the answer the host steps are built on; if it is empty, the inquiry builds a request
// of its own. SearchForm is closed together with this form by the close button. Nothing is asked
// of the host here, as that waits for the first showing.
Tf_pesawat_payment::Tf_pesawat_payment(QWidget *parent, const QByteArray &Code,
                                       const QByteArray &Template, QWidget *SearchForm)
    : TProductForm(parent, QStringLiteral("PEMBAYARAN TIKET PESAWAT")),
      m_searchForm(SearchForm), m_codeEntry(Code.trimmed()), m_stepTemplate(Template)
{
    setObjectName(QStringLiteral("Tf_pesawat_payment"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(920, 453);
    buildControls();
    refresh();
}

void Tf_pesawat_payment::buildControls()
{
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 4, 8, 46);

    // The code always comes from the search form: the panel is never shown.
    Panel14 = named(new QWidget(this), "Panel14");
    auto *codeRow = new QHBoxLayout(Panel14);
    txtIdpel = named(new QLineEdit(Panel14), "txtIdpel");
    txtIdpel->setMaxLength(CodeWidth);
    btnProses = named(new QPushButton(QStringLiteral("&PROSES"), Panel14), "btnProses");
    codeRow->addWidget(new QLabel(QStringLiteral("KODE PEMBAYARAN"), Panel14));
    codeRow->addWidget(txtIdpel);
    codeRow->addWidget(btnProses);
    Panel14->hide();
    body->addWidget(Panel14);
    // textEdited fires for typing but not for setText, so the text that refresh puts into the
    // field does not come back as an entry.
    connect(txtIdpel, &QLineEdit::textEdited, this,
            [this](const QString &Text) { m_codeEntry = Text.toLatin1(); });
    connect(btnProses, &QPushButton::clicked, this, guarded([this] { btnProsesClick(); }));
    // Booking codes hold letters: Enter runs the inquiry, nothing is pasted.
    noPaste(txtIdpel, guarded([this] { btnProsesClick(); }));

    labelProses = named(new QLabel(QStringLiteral("DETAIL PEMESANAN"), this), "labelProses");
    QFont titleFont = labelProses->font();
    titleFont.setBold(true);
    labelProses->setFont(titleFont);
    body->addWidget(labelProses);

    auto *middle = new QHBoxLayout;
    wbInfo = named(new QTextBrowser(this), "wbInfo");
    // Links in the shown page are not followed, so a click cannot replace the booking details.
    wbInfo->setOpenLinks(false);
    middle->addWidget(wbInfo, 1);
    auto *amounts = widgetkit::listAmounts(this, &txtTotal, &txtBayar, &txtKembali);
    for (TvkRupiahEdit *edit : {txtTotal, txtBayar, txtKembali})
        edit->setMaxLength(AmountLength);
    auto *side = new QVBoxLayout;
    side->addLayout(amounts);
    side->addStretch(1);
    middle->addLayout(side);
    body->addLayout(middle, 1);

    // In no layout: resizeEvent puts this button beside the close button.
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));

    noPaste(txtBayar);
    // The gate owns the comparison of cash and total and calls payBooking when the cash is enough.
    m_gate = new TRunCashGate(txtBayar, txtTotal, txtKembali, [this] { payBooking(); }, InfoCode);
    // Installed after the gate, so it sees Enter first: one handler at a time, and none once the
    // form has closed.
    txtBayar->installEventFilter(this);

    tmrLazy = named(new QTimer(this), "tmrLazy");
    // The inquiry waits one second after the showing, which gives the form time to appear before
    // the host step begins.
    tmrLazy->setInterval(1000);
    tmrLazy->setSingleShot(true);
    connect(tmrLazy, &QTimer::timeout, this, guarded([this] { tmrLazyTimer(); }));
}

void Tf_pesawat_payment::resizeEvent(QResizeEvent *event)
{
    TProductForm::resizeEvent(event);
    const QRect close = BitBtn2->geometry();
    // The cancel button is at least as wide as the close button and ends 8 pixels to its left.
    // With the close button at 800 and both 90 wide, it starts at 702.
    const int width = std::max(close.width(), buClear->sizeHint().width());
    buClear->setGeometry(close.left() - width - 8, close.top(), width, close.height());
}

bool Tf_pesawat_payment::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtBayar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true afterwards keeps the same Enter from reaching the gate's own handling
            // a second time.
            guarded([this] { txtBayarEnter(); })();
            return true;
        }
    }
    return TProductForm::eventFilter(watched, event);
}

void Tf_pesawat_payment::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    keepInsideWorkArea(this);
    // Restoring a minimised window sends a spontaneous event, and a hidden form can be shown
    // again. Neither may repeat FormShow, which would clear the total and start another inquiry.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); })();
    }
}

void Tf_pesawat_payment::FormShow()
{
    m_payState = NothingToPay;
    // The total is shared state, so one left by an earlier booking must go before refresh shows
    // it.
    PlaneTotal.clear();
    refresh();
    if (!m_codeEntry.trimmed().isEmpty())
        tmrLazy->start();
}

// Puts the form's values on the controls. Methods change the members first and call this after, so
// the screen is not a source of the code, the total or the page.
void Tf_pesawat_payment::refresh()
{
    TProductForm::refresh();
    txtIdpel->setText(QString::fromLatin1(m_codeEntry));
    setRupiah(txtTotal, total());
    // Put anew only when it changed: a new page scrolls back to the top.
    if (m_page != m_shownPage) {
        // Remembered before it is shown, so the next refresh leaves the same page and its scroll
        // position alone.
        m_shownPage = m_page;
        if (m_page.isEmpty())
            wbInfo->clear();
        else
            ShowPlaneHtml(wbInfo, m_page);
    }
}

qint64 Tf_pesawat_payment::total() const
{
    // The total is kept as text in the shared value and turned into a number on each call. The
    // premiums of the insured passengers are already in it.
    return answerAmount(PlaneTotal);
}

bool Tf_pesawat_payment::changeShown() const
{
    return m_gate->armed();
}

// --- Inquiry -------------------------------------------------------------------------------------

void Tf_pesawat_payment::tmrLazyTimer()
{
    tmrLazy->stop();
    btnProsesClick();
}

void Tf_pesawat_payment::btnProsesClick()
{
    inquire(m_codeEntry.trimmed());
}

// Asks the host for the booking and sets both states from the answer. It serves the first inquiry
// as well as the pay key, which asks again after a payment of unknown outcome. An empty code, a
// closed form or a settled booking ends it without a message.
void Tf_pesawat_payment::inquire(const QByteArray &Code)
{
    if (Code.isEmpty() || m_closed || m_state.settled())
        return;
    TravelBookingCode = Code;
    if (Code.size() < MinimumCode) {
        showBox(PlaneCodeTooShortText);
        return;
    }
    const QByteArray failure = QByteArray(InquiryFailedText) + "\r\r[NO. PEMBAYARAN: " + Code + "]";
    const QPointer<Tf_pesawat_payment> self(this);
    m_bookingCode = Code;
    // The code now lives in m_bookingCode. With the entry empty, another press without new typing
    // stops at the test for an empty code.
    m_codeEntry.clear();
    if (m_stepTemplate.isEmpty())
        m_stepTemplate = BuildPlaneRequest({PanValue, MerchantType, PartnerCode, UserId, TerminalId,
                                            PaymentPointId, SessionText, ProgramNow()},
                                           QByteArray(20, ' ') + "00");
    refresh();
    // Chosen before the host step because other services, such as the insurance, use the same
    // ports.
    core().ports().selectEntry(ServiceEntry::Plane);
    const TStepResult result = planePaymentInquiry(core().ports(), m_stepTemplate, Code);
    if (!self)
        return;
    // The day's journals are read before the answer is entered into the state. This finds a
    // payment of this booking made earlier today, even by a form that has since closed.
    m_state.readJournals(paymentJournalRoot(), ProgramNow().date(), {PlaneProductCode, Code});
    // Taken before the answer can change the state; the end of the method needs to know that the
    // booking was held until now.
    const bool wasHeld = m_state.held();
    if (result.accepted())
        m_state.inquiryAccepted();
    else if (result.refused())
        m_state.inquiryRefused(answerSaysTicketPaid(result.answer.field(39),
                                                    result.answer.field(62)));
    else
        m_state.inquiryUnanswered();
    if (m_state.held()) {
        // The host may not see its own payment yet: whatever it answers, a held booking is
        // neither due again nor cancelled.
        m_payState = NothingToPay;
        showBox(ticketHeldText(Code));
        return;
    }
    if (result.accepted()) {
        const TPlaneBill bill = planeBill(result.answer.field(62));
        // The last leg's index goes into the summary: 0 for a single flight, 1 for a round trip of
        // two legs.
        const TRows legs = ParseOffer(bill.offer);
        // A summary that cannot be read leaves the passengers to show.
        const std::optional<QByteArray> summary =
            BookingSummaryHtml(legs, int(legs.size()) - 1, Code.trimmed(), InsuredPassengers,
                               rupiahFromCurrency(InsuranceValue));
        m_passengers = bill.passengers;
        m_page = summary.value_or(QByteArray()) + passengerTableHtml(m_passengers);
        PlaneTotal = ::planeTotal(result.answer.field(4), insuredPremiums());
        // Payment and cancellation are built on this answer, so it replaces the one the form was
        // opened with.
        m_stepTemplate = result.answer.body();
        keepTemplate(m_stepTemplate);
        // From here on the cancel button asks before it closes, and leaving reports a due booking.
        m_payState = Due;
        // Any earlier cash entry belongs to another total, so the gate starts anew before the
        // amount field gets the focus.
        m_gate->reset();
        refresh();
        txtBayar->setFocus();
        return;
    }
    // A refusal shows the host's own text. No answer, or a refusal without text, shows the general
    // failure with the booking code.
    const QByteArray text = result.refused() ? result.answer.field(62).trimmed() : QByteArray();
    showBox(text.isEmpty() ? failure : text);
    // The host says the held booking is paid: what a paid ticket brings, its ticket reprinted
    // through the paid-bill check.
    if (self && wasHeld && m_state.settled())
        ticketPaid();
}

// --- Payment -------------------------------------------------------------------------------------

void Tf_pesawat_payment::txtBayarEnter()
{
    if (m_closed || !isVisible() || m_state.settled())
        return;
    // While an earlier payment may have gone through, Enter asks the host about the booking
    // instead of sending the money again.
    if (m_state.payKeyInquires()) {
        inquire(m_bookingCode);
        return;
    }
    m_gate->enter();
}

// Builds the request and the rules, pays, and then sorts the outcome: an accepted payment goes to
// afterPaid, while a refused one is either left for a retry or closes the form.
void Tf_pesawat_payment::payBooking()
{
    // Tested again at the last moment: the booking must still be payable and the total above zero,
    // whatever the gate allowed.
    if (m_closed || !m_state.payable() || total() <= 0) {
        showBox(NothingToPrintText);
        return;
    }
    const QPointer<Tf_pesawat_payment> self(this);
    // A copy, because the failure handler keeps it and should not depend on later changes to the
    // member.
    const QByteArray code = m_bookingCode;
    const TPaymentRequest request = planePaymentRequest(code, total(), insuredPremiums());
    setCashTaken(rupiahOf(txtBayar)); // as the cash gate found it enough
    PaymentRules rules = paymentRules(TicketReceipt);
    // A booking of the day's journals, paid or of unknown outcome, is never paid again.
    rules.sameDay = SameDayRule::Once;
    rules.refreshBalance = false; // after the insurance, once
    rules.endText = false;
    // An unknown outcome and a booking already held today get the same text, which names the held
    // ticket. Other failures take the usual display.
    rules.notPaid = [this, code](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        if (Outcome.unknown() || Outcome.kind() == PaymentOutcome::Kind::HeldToday)
            return showPaymentFailure(ticketHeldText(code));
        return showOutcome(Outcome, Request, TicketReceipt);
    };
    // The policies are units of the ticket's journal, written before the ticket leaves.
    journalWithNextPayment(policyUnits());
    const PaymentOutcome outcome = pay(request, buClear, rules);
    if (!self)
        return;
    // The state learns the outcome before any branch, since the tests below and the cancel button
    // go by it.
    m_state.paid(outcome);
    if (outcome.accepted()) {
        afterPaid(outcome, request, rules);
        return;
    }
    // A refusal's answer is what the next try and the cancellation go on.
    if (outcome.refused()) {
        m_stepTemplate = outcome.answer().body();
        keepTemplate(m_stepTemplate);
    }
    refresh();
    finishPayment(outcome, request, rules);
    if (!self || m_state.held()) {
        m_payState = NothingToPay;
        return;
    }
    // Nothing reached the host, so the booking stands as it did before and m_payState is left
    // alone.
    if (!outcome.sent())
        return;
    if (outcome.refused() && !planePaymentRetryable(outcome.code())) {
        // A refusal that cannot be retried closes the form. Finished makes buClearClick pass over
        // its questions, and no cancellation is sent.
        m_payState = Finished;
        buClearClick();
        return;
    }
    // The cashier may press Enter again; the cancel button now begins with the retry question.
    m_payState = Retry;
}

// The template goes and the state becomes Finished before completePayment runs, so a press of the
// cancel button meanwhile finds nothing to cancel.
void Tf_pesawat_payment::afterPaid(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                                   const PaymentRules &Rules)
{
    const QPointer<Tf_pesawat_payment> self(this);
    clearTemplate();
    m_stepTemplate.clear();
    m_payState = Finished;
    refresh();
    completePayment(Outcome, Request, Rules);
    if (self)
        ticketPaid();
}

// The common end of a ticket just paid and of a held one that an inquiry found paid. The second
// way does not pass through afterPaid, so the clearing is done here as well.
void Tf_pesawat_payment::ticketPaid()
{
    const QPointer<Tf_pesawat_payment> self(this);
    clearTemplate();
    m_stepTemplate.clear();
    m_payState = Finished;
    refresh();
    // Bought only when there are insured passengers. The purchase takes over the ticket's payment
    // journal, in which the policies were entered before the payment.
    if (!insuredEntries(InsuredPassengers).isEmpty())
        buyTravelInsurance(this, PlaneInsurance, takePaymentJournal());
    if (!self)
        return;
    // The insurance may have chosen another entry. The balance is read once here for ticket and
    // policies together, which is why payBooking switched off the refresh of its own.
    core().ports().selectEntry(ServiceEntry::Plane);
    core().ports().refreshBalance();
    showPaymentDone();
    if (self)
        buClearClick();
}

// --- Leaving -------------------------------------------------------------------------------------

bool Tf_pesawat_payment::buClearClick()
{
    // A payment that may have gone through is neither cancelled nor asked about.
    if (m_state.payKeyInquires() || m_state.settled()) {
        clearAndClose();
        return true;
    }
    // A no to the retry question gives the booking up here: the form closes and no cancellation is
    // sent. A yes leads on to the cancel question as for a due booking, and a no there keeps the
    // form open.
    if (m_payState == Retry) {
        m_payState = Due;
        if (!askedYes(PlainNumber, RetryCancelQuestion))
            m_payState = NothingToPay;
    }
    if (m_payState == Due || m_payState == Closing) {
        // Closing is set by the close button, which also ends the search, so it asks a question of
        // its own.
        const bool yes = m_payState == Due ? askedYes(PlainNumber, CancelQuestion)
                                           : askedYes(LeaveAllQuestion, {});
        // False tells the close button that the form stays.
        if (!yes)
            return false;
        cancelBooking();
    }
    clearAndClose();
    return true;
}

// Tells what would be left behind if the form went away now. The order matters: a settled booking
// leaves nothing, and a held one is reported as held even if its amount still shows.
TWorkForm::Leaving Tf_pesawat_payment::leaving() const
{
    if (m_closed || m_state.settled())
        return Leaving::Nothing;
    if (m_state.held())
        return Leaving::HeldBooking;
    // What "&BATAL" cancels: a booking whose inquiry was accepted, or whose payment was refused.
    const bool due = m_state.cancellable() && (m_payState == Due || m_payState == Retry);
    return due ? Leaving::DueBooking : Leaving::Nothing;
}

// Cancels without asking anything itself, so the question belongs to the caller.
void Tf_pesawat_payment::cancelForAnotherScreen()
{
    cancelBooking();
    clearAndClose();
}

void Tf_pesawat_payment::cancelBooking()
{
    const QByteArray code = m_bookingCode.trimmed();
    // Read again just before the cancellation, because a payment may have been entered since the
    // inquiry. If the state no longer allows it, the method returns without a message and the
    // caller closes the form.
    m_state.readJournals(paymentJournalRoot(), ProgramNow().date(), {PlaneProductCode, code});
    if (code.isEmpty() || m_stepTemplate.isEmpty() || !m_state.cancellable())
        return;
    core().ports().selectEntry(ServiceEntry::Plane);
    const TStepResult result = planeCancellation(core().ports(), m_stepTemplate, code);
    // Without an answer there is no field to read, so the text stays empty and the fixed failure
    // text is shown.
    const QByteArray text = result.noAnswer() ? QByteArray() : result.answer.field(62).trimmed();
    if (result.accepted())
        showBox(text);
    else
        showBox(text.isEmpty() ? QByteArray(PlaneCancelFailedText) : text);
}

// Empties the form and the shared values, so the next booking does not start with this one's total
// or insured passengers.
void Tf_pesawat_payment::clearAndClose()
{
    m_codeEntry.clear();
    clearTemplate();
    m_stepTemplate.clear();
    m_page.clear();
    m_passengers.clear();
    PlaneTotal.clear();
    InsuredPassengers.clear();
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    m_gate->reset();
    refresh();
    // Set before the base class closes the form, so a late timer or Enter does nothing more.
    m_closed = true;
    // The base version is named on purpose: this form's override runs through BitBtn2Click and
    // buClearClick and would lead back here.
    TProductForm::dxButton1Click();
}

void Tf_pesawat_payment::dxButton1Click()
{
    guarded([this] { BitBtn2Click(); })();
}

// Does what the cancel button does and then closes the search form too. Closing only picks the
// other question; after a no it goes back to Due, so the booking can still be paid or cancelled.
void Tf_pesawat_payment::BitBtn2Click()
{
    if (m_payState == Due)
        m_payState = Closing;
    if (!buClearClick()) {
        if (m_payState == Closing)
            m_payState = Due;
        return;
    }
    InsuredPassengers.clear();
    if (m_searchForm)
        m_searchForm->close();
}
