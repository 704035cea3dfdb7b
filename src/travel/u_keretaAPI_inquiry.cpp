/*
 * Runs the payment of one train booking: inquiry, cash, ticket, then the insurance policies and
 * the way back to the search form. m_state decides what each step may do, by whether the booking
 * is settled, held, payable or cancellable. It learns from the day's journals, the inquiry answers
 * and the payment outcome, so the journals are read before the first inquiry and again before a
 * cancellation. A paid ticket ends in ticketPaid, reached from the payment or from an inquiry that
 * finds a held booking paid. The booking's data come from the shared KeretaApi, which is reset
 * once the ticket is paid.
 */
#include "travel/u_keretaAPI_inquiry.h"

#include "travel/uKeretaApi.h"
#include "travel/u_asuransiConfirm.h"

#include "shell/paymentRunScreen.h"
#include "shell/widgetKit.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/uTravelState.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int NumberWidth = 20;
constexpr int BillShown = 10; // details of more than this many characters hold a bill
// One style for the ticket, the texts of a failed payment and the second sheet, so all of them
// print alike.
const ReceiptStyle TicketReceipt{ReceiptForm::MainOnly, ReceiptFlagRule::Fixed, false};

} // namespace

Tf_KeretaAPI_inquiry::Tf_KeretaAPI_inquiry(QWidget *parent, const QByteArray &BookingId,
                                           QWidget *SearchForm)
    : TProductForm(parent, QStringLiteral("PEMBAYARAN TIKET KERETA API")),
      m_bookingId(BookingId.trimmed()), m_searchForm(SearchForm)
{
    setObjectName(QStringLiteral("Tf_KeretaAPI_inquiry"));
    setWindowTitle(QStringLiteral("kereta api"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(697, 522);

    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);
    auto *number = new QGridLayout;
    txtIdpel = named(new QLineEdit(this), "txtIdpel");
    txtIdpel->setMaxLength(NumberWidth);
    // The number comes from the constructor and is written by refresh(); it cannot be typed here.
    txtIdpel->setReadOnly(true);
    numberKeys(txtIdpel, guarded([this] {
                   // Enter here swallows whatever the inquiry throws.
                   try {
                       btnInqPostpaidClick();
                   } catch (...) {
                   }
               }));
    btnInqPostpaid = named(new QPushButton(QStringLiteral("PROSES"), this), "btnInqPostpaid");
    connect(btnInqPostpaid, &QPushButton::clicked, this,
            guarded([this] { btnInqPostpaidClick(); }));
    enterRuns(btnInqPostpaid, guarded([this] { btnInqPostpaidClick(); }));
    number->addWidget(new QLabel(QStringLiteral("NO PEMESANAN"), this), 0, 0);
    number->addWidget(txtIdpel, 0, 1);
    number->addWidget(btnInqPostpaid, 0, 2);
    number->setColumnStretch(3, 1);
    body->addLayout(number);

    grpInfo = named(new QGroupBox(QStringLiteral("  INFO PEMBAYARAN   "), this), "grpInfo");
    auto *info = new QGridLayout(grpInfo);
    txtInfoDetail = infoMemo(grpInfo, "txtInfoDetail");
    noPaste(txtInfoDetail);
    txtAdminFee = rupiahEdit(grpInfo, "txtAdminFee");
    txtAdminFee->setReadOnly(true);
    txtTotal = rupiahEdit(grpInfo, "txtTotal");
    txtTotal->setReadOnly(true);
    txtBayar = rupiahEdit(grpInfo, "txtBayar");
    noPaste(txtBayar, guarded([this] { buBayarSmartClick(); }));
    txtKembali = rupiahEdit(grpInfo, "txtKembali");
    txtKembali->setReadOnly(true);
    buBayarSmart = named(new QPushButton(QStringLiteral("&BAYAR"), grpInfo), "buBayarSmart");
    connect(buBayarSmart, &QPushButton::clicked, this, guarded([this] { buBayarSmartClick(); }));
    lblAdminBank = named(new QLabel(QStringLiteral("(* sudah termasuk adminbank)"), grpInfo),
                         "lblAdminBank");
    auto *fields = new QGridLayout;
    addAmountRows(fields, grpInfo,
                  {{"CONVENIENCE FEE", txtAdminFee},
                   {"TOTAL Rp.", txtTotal},
                   {"BAYAR Rp.", txtBayar},
                   {"KEMBALI Rp.", txtKembali}},
                  buBayarSmart);
    auto *amounts = new QVBoxLayout;
    amounts->addLayout(fields);
    amounts->addWidget(lblAdminBank);
    amounts->addStretch(1);
    info->addWidget(txtInfoDetail, 0, 0);
    info->addLayout(amounts, 0, 1);
    info->setColumnStretch(0, 1);
    body->addWidget(grpInfo, 1);

    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));
    // Hidden, but its handler is still used: payBooking calls buClearClick when the cashier
    // declines the confirmation.
    buClear->hide();
    txtTmpResponse = named(new QLineEdit(this), "txtTmpResponse");
    txtTmpResponse->hide();
    bindBill(txtInfoDetail, txtAdminFee, txtTotal);
    refresh();
}

// Starts the form's work once. Spontaneous show events come from the window system, for example
// when a minimized window is restored; neither they nor a later show may send another inquiry.
void Tf_KeretaAPI_inquiry::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        // guarded() returns a callable, and the last pair of parentheses runs it.
        guarded([this] { FormShow(); })();
    }
}

void Tf_KeretaAPI_inquiry::FormShow()
{
    txtIdpel->setFocus();
    // Read before the inquiry, so that a booking the journals show as paid or of unknown outcome
    // is already settled or held when inquireBooking asks m_state.
    readJournals();
    btnInqPostpaidClick();
}

// The two edits only mirror m_bookingId and the payment template, so code that changes either must
// call this afterwards.
void Tf_KeretaAPI_inquiry::refresh()
{
    TProductForm::refresh();
    txtIdpel->setText(QString::fromLatin1(m_bookingId));
    txtTmpResponse->setText(QString::fromLatin1(paymentTemplate().bytes()));
}

// --- Inquiry -------------------------------------------------------------------------------------

void Tf_KeretaAPI_inquiry::btnInqPostpaidClick()
{
    inquireBooking();
}

// Asks the host for the bill and leaves one of three results: a bill that can be paid, a held
// booking, or no bill with a message. A settled booking is not asked about again.
void Tf_KeretaAPI_inquiry::inquireBooking()
{
    if (m_state.settled())
        return;
    // policyUnits and buyTravelInsurance take the booking code from this global, so it must be set
    // before a payment.
    TravelBookingCode = KeretaApi.BookingId;
    // The old bill and template go before the host is asked, so a failed inquiry leaves nothing
    // that could still be paid.
    clearBill();
    clearTemplate();
    setRupiah(txtKembali, 0);
    refresh();

    const QByteArray number = m_bookingId;
    TInquiryRequest request;
    request.product = TrainProduct;
    request.payload = PadRight(number, NumberWidth) + PaymentInquiryStep;
    // The premiums of the insured passengers are part of the inquiry, so the offer must have been
    // answered before this form opens.
    request.data120 = paymentInquiry120(KeretaApi, insuredPremiums());
    request.logBefore = "Inquiry " + number + ":" + TrainProduct;
    request.logAfter = [number](const THostAnswer &Answer) {
        return "Inquiry Resp id." + number + " 0." + Answer.mti() + " 3." + Answer.field(3) +
               " 4." + Answer.field(4) + " 39." + Answer.field(39);
    };
    const THostAnswer answer = inquire(request);
    const qint64 fee = answerAdminFee(answer);
    const qint64 total = answerAmount(answer.field(4));
    // Taken before the answer changes m_state; the last step compares the two to notice a held
    // booking that has turned out paid.
    const bool wasHeld = m_state.held();
    // A fee of 7,500 in a total of 150,000 passes; the same fee with a total of 0 does not, and
    // the answer is treated as unusable.
    if (!paymentTemplate().isEmpty() && fee <= total) {
        m_state.inquiryAccepted();
        if (m_state.held()) {
            // The host may not see its own payment yet: a held booking is never due again.
            clearTemplate();
            refresh();
            showInfo(ticketHeldText(number));
            return;
        }
        ShownBill bill;
        bill.customer = number;
        bill.lines = Explode("|", answer.field(62));
        bill.adminFee = fee;
        bill.total = total;
        showBill(bill);
        refresh();
        txtBayar->setFocus();
        return;
    }
    // Nothing to pay on: a refusal, no or a cut answer, or a fee above the total.
    clearTemplate();
    clearBill();
    refresh();
    // Only a complete answer with a code other than "00" counts as a refusal. A cut answer, or
    // "00" with a fee above the total, says nothing certain about the booking and is recorded as
    // unanswered.
    const bool refused = answer.whole() && answer.field(39) != "00";
    if (refused)
        m_state.inquiryRefused(answerSaysTicketPaid(answer.field(39), answer.field(62)));
    else
        m_state.inquiryUnanswered();
    if (answer.received())
        dropConnection();
    if (m_state.held()) {
        showInfo(ticketHeldText(number));
        return;
    }
    // The host's own words are used only for a refusal; if they are empty, or there was no
    // refusal, the general text stands in.
    const QByteArray text = refused ? answer.field(62) : QByteArray();
    showInfo(ReplaceAll(text.isEmpty() ? QByteArray(TrainInquiryFailedText) : text, "|", "\r"));
    // The host says the held booking is paid: what a paid ticket brings, its ticket reprinted
    // through the paid-bill check.
    if (wasHeld && m_state.settled())
        ticketPaid();
}

void Tf_KeretaAPI_inquiry::readJournals()
{
    m_state.readJournals(paymentJournalRoot(), ProgramNow().date(), {TrainProduct, m_bookingId});
}

// --- Payment -------------------------------------------------------------------------------------

void Tf_KeretaAPI_inquiry::buBayarSmartClick()
{
    if (m_state.settled())
        return;
    // The same key either repeats the inquiry or pays, depending on the state, so the cashier can
    // go on without leaving the form.
    if (m_state.payKeyInquires()) {
        inquireBooking();
        return;
    }
    payBooking();
}

// Checks bill, state, total and cash in that order, and each failed check returns before anything
// is sent or journaled.
void Tf_KeretaAPI_inquiry::payBooking()
{
    if (!billShown(BillShown) || !m_state.payable()) {
        showInfo(NothingToPrintText);
        txtIdpel->setFocus();
        return;
    }
    const qint64 total = bill().total;
    if (total <= 0) {
        showInfo(ZeroBillText);
        return;
    }
    const qint64 cash = rupiahOf(txtBayar);
    // Exact cash is enough: 150,000 for a total of 150,000 gives change of 0, and 200,000 gives
    // 50,000.
    if (total > cash) {
        showInfo(CashWrongText);
        return;
    }
    setRupiah(txtKembali, cash - total);
    if (!ask("Yakin Akan melakukan pembayaran ?")) {
        // Declining does more than go back: buClearClick cancels the booking if it may be
        // cancelled, and leaves the form.
        buClearClick();
        return;
    }
    paymentConfirmed();
    setCashTaken(cash);

    // The local has the same name as the method, hence this->. The log texts use this copy, since
    // the bill may be gone when the answer arrives.
    const QByteArray line = this->line(2);
    TPaymentRequest request;
    request.product = TrainProduct;
    request.customer = m_bookingId;
    request.route = Route{ServiceEntry::NewTrain};
    request.fields.amount = QByteArray::number(total);
    request.fields.data48 = trainPayment48(KeretaApi, total, bill().adminFee, ProgramNow());
    request.fields.data120 = trainPayment120(KeretaApi);
    request.logBefore =
        "Payment  " + line + " produk " + TrainProduct + " pay:" + txtBayar->text().toLatin1();
    request.logAfter = [line](const THostAnswer &Answer) {
        return "Payment id." + line + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39);
    };

    PaymentRules rules = paymentRules(TicketReceipt);
    // A booking of the day's journals, paid or of unknown outcome, is never paid again.
    rules.sameDay = SameDayRule::Once;
    rules.refreshBalance = false; // after the insurance, once
    rules.endText = false;
    const QByteArray number = m_bookingId;
    rules.notPaid = [this, number](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        QByteArray text;
        if (Outcome.refused())
            text = ReplaceAll(Outcome.answer().field(62), "|", "\r\n");
        else if (Outcome.unknown() || Outcome.kind() == PaymentOutcome::Kind::HeldToday)
            text = ticketHeldText(number);
        else
            return showOutcome(Outcome, Request, TicketReceipt);
        showInfo(text);
        return text;
    };
    // The policies are units of the ticket's journal, written before the ticket leaves.
    journalWithNextPayment(policyUnits());
    const PaymentOutcome outcome = pay(request, buBayarSmart, rules);
    // Recorded before the branches, so that leaving() and cancelBooking() judge by the outcome
    // whichever way this ends.
    m_state.paid(outcome);
    if (outcome.accepted()) {
        afterPaid(outcome, request, rules);
        return;
    }
    // A refusal hands its template back: paying the same bill again is safe.
    if (outcome.refused())
        keepTemplate(outcome.templateBytes());
    refresh();
    finishPayment(outcome, request, rules);
}

void Tf_KeretaAPI_inquiry::afterPaid(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                                     const PaymentRules &Rules)
{
    // The request was built from KeretaApi before the payment, so the booking can be reset while
    // Outcome and Request still serve the receipt.
    ResetTrainBooking();
    clearTemplate();
    refresh();
    completePayment(Outcome, Request, Rules);
    // A "2" in field 120 announces a second sheet, which is fetched by a step of its own. Whether
    // it prints, is refused or fails, the ticket stays paid and ticketPaid still runs.
    if (Outcome.answer().field(120).trimmed() == "2") {
        const PaymentOutcome sheet = trainSecondSheet(core(), Outcome);
        if (sheet.accepted())
            core().printReceipt(sheet.answer(), TicketReceipt, "ASLI");
        else if (sheet.refused())
            showInfo(ReplaceAll(sheet.answer().field(62), "|", "\r"));
        else
            showInfo(SecondSheetFailedText);
    }
    ticketPaid();
}

// Also called straight from inquireBooking, without afterPaid, and so repeats the reset and the
// clearing; after afterPaid they change nothing more.
void Tf_KeretaAPI_inquiry::ticketPaid()
{
    ResetTrainBooking();
    clearTemplate();
    refresh();
    // The ticket's journal is handed over with its ownership, so that the policies are paid as its
    // remaining units.
    if (!insuredEntries(InsuredPassengers).isEmpty())
        buyTravelInsurance(this, NewerTrainInsurance, takePaymentJournal());
    // The purchases go to the insurance entry, so the train host is selected again before the
    // balance is asked for, once for the ticket and all policies.
    dataModule().SelectHost(ServiceEndpointOf(ServiceEntry::NewTrain));
    core().ports().refreshBalance();
    showPaymentDone();
    leave();
}

// --- Leaving -------------------------------------------------------------------------------------

TWorkForm::Leaving Tf_KeretaAPI_inquiry::leaving() const
{
    // A form whose number buClearClick has emptied has nothing left to protect and can be left
    // like a paid one.
    if (m_state.settled() || m_bookingId.isEmpty())
        return Leaving::Nothing;
    if (m_state.held())
        return Leaving::HeldBooking;
    // "&TUTUP" cancels whatever has not been paid.
    return m_state.cancellable() ? Leaving::DueBooking : Leaving::Nothing;
}

void Tf_KeretaAPI_inquiry::cancelForAnotherScreen()
{
    BitBtn2Click();
}

void Tf_KeretaAPI_inquiry::cancelBooking()
{
    // Read again at the last moment, so that a payment journaled since the form opened is taken
    // into account before the host is told to cancel.
    readJournals();
    if (m_state.cancellable())
        TrainBookingSteps(core()).cancel(KeretaApi); // its answer is only logged
}

void Tf_KeretaAPI_inquiry::dxButton1Click()
{
    guarded([this] { BitBtn2Click(); })();
}

void Tf_KeretaAPI_inquiry::BitBtn2Click()
{
    cancelBooking();
    leave();
}

void Tf_KeretaAPI_inquiry::buClearClick()
{
    // Comes first, because the journals are looked up by m_bookingId, which is emptied below.
    cancelBooking();
    clearBill();
    clearTemplate();
    m_bookingId.clear();
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    refresh();
    txtIdpel->setFocus();
    leave();
}

void Tf_KeretaAPI_inquiry::leave()
{
    // The base class's handler has to be named: this class's dxButton1Click goes through
    // BitBtn2Click back to leave() and would never end.
    TProductForm::dxButton1Click();
    if (m_searchForm)
        m_searchForm->show();
}
